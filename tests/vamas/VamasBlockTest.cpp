/*
 * Checks an in-memory spectrum block: its defaults, the times and energies derived from them,
 * access to its lists, and the ordinate arrays held for each corresponding variable. A block is
 * built in a fixed order, first the number of variables and then the number of points, because
 * InitialiseOrdinates throws when no variable is set. FillBlock does both and writes values that
 * name their variable and channel. Tests that depend on application settings install them with
 * CScopedSettings, which they then change in place.
 */
#include "app/QuorXPSApp.h"
#include "settings/Settings.h"
#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Writes 100 * v + i, so variable 2 holds 203 in channel 3 and a mixed-up array shows at once. The
// function has to return void because ASSERT_EQ leaves it with a plain return; a failure there
// ends the helper, not the calling test.
void FillBlock(CVamasBlock& b, int variables, int points)
{
    b.SetNumberOfCorrespondingVariables(variables);
    b.InitialiseOrdinates(points);
    for (int v = 0; v < variables; ++v) {
        double* y = nullptr;
        int n = 0;
        ASSERT_EQ(b.GetOrdinateArray(v, n, y), 1);
        for (int i = 0; i < n; ++i)
            y[i] = 100.0 * v + i;
    }
}

// An unset real item is mostly held as 1e37 and an unset integer item as -1. The raw fields keep
// these marks, while some accessors translate them.
TEST(VamasBlockRecord, DefaultBlockHoldsEveryItemsDefault)
{
    const CVamasBlock b;
    EXPECT_EQ(b.GetTechnique(), 12);
    std::string text;
    b.GetAnalysisSourceLabel(text);
    EXPECT_EQ(text, "Al");
    b.GetSpeciesLabel(text);
    EXPECT_EQ(text, "Unknown");
    b.GetTransitionLabel(text);
    EXPECT_EQ(text, "Unknown");
    EXPECT_EQ(b.GetBlockIdentifier(), "Not Specified");
    EXPECT_EQ(b.GetSampleIdentifier(), "Not Specified");
    EXPECT_EQ(b.GetAbscissaLabel(), "Not Specified");
    EXPECT_EQ(b.GetAbscissaUnits(), kUnitsDimensionless);
    EXPECT_EQ(b.GetAbscissaStart(), 0.0);
    EXPECT_EQ(b.GetAbscissaIncrement(), 1.0);
    EXPECT_EQ(b.GetNumberOfScans(), 1);
    EXPECT_EQ(b.GetSignalMode(), 1);
    EXPECT_EQ(b.GetFitChiSquare(), -1.0);
    EXPECT_EQ(b.GetFitStatisticType(), 1);
    EXPECT_EQ(b.GetTransmissionVariableIndex(), -1);
    EXPECT_EQ(b.GetNumberOfCorrespondingVariables(), 0);
    EXPECT_EQ(b.GetEscapeDepthType(), 1);
    // Unset ISO items.
    EXPECT_EQ(b.m_source_energy, 1e37);
    EXPECT_EQ(b.m_field_of_view_x, 1e37);
    EXPECT_EQ(b.m_sample_rotation, 1e37);
    EXPECT_EQ(b.m_sputter_azimuth, 1e37);
    EXPECT_EQ(b.m_x_coordinate, -1);
    EXPECT_EQ(b.m_last_linescan_finish_y, -1);
    EXPECT_EQ(b.m_sputter_ion_charge, -1);
    EXPECT_EQ(b.m_detected_particle_charge, -1);
    EXPECT_EQ(b.m_tof_beta, 1.0);
    EXPECT_EQ(b.m_peak_model_position, -1);
    // Starts at a value that is neither the mark nor the answer, which proves that GetSourceEnergy
    // writes its argument: the stored 1e37 comes out as 0.
    double e = -5.0;
    b.GetSourceEnergy(e);
    EXPECT_EQ(e, 0.0);
    double dwell = 0.0;
    EXPECT_EQ(b.GetTotalDwellTime(dwell), 1);
    EXPECT_EQ(dwell, 1e37) << "an unset collection time passes the test";
}

// The settings are changed before the block is constructed, since the test expects the default
// block to take its escape depth type from them. With no settings installed the type is 1, as the
// test above shows.
TEST(VamasBlockRecord, EscapeDepthTypeComesFromTheApplication)
{
    CScopedSettings settings;
    settings.m_escape_depth_type = 4;
    const CVamasBlock b;
    EXPECT_EQ(b.GetEscapeDepthType(), 4);
}

// Dwell time is scans times collection time, 4 * 0.25 = 1. Acquisition time multiplies that by the
// points, 10 * 1 = 10, unless the file holds a map, where the dwell time alone is the answer.
TEST(VamasBlockRecord, DwellAndAcquisitionTime)
{
    CVamasBlock b;
    double t = 0.0;
    // Zero scans give the failure result 0, but the output is still set, to 1.
    b.SetNumberOfScans(0);
    EXPECT_EQ(b.GetTotalDwellTime(t), 0);
    EXPECT_EQ(t, 1.0);
    b.SetNumberOfScans(4);
    b.SetSignalCollectionTime(0.25);
    EXPECT_EQ(b.GetTotalDwellTime(t), 1);
    EXPECT_DOUBLE_EQ(t, 1.0);
    FillBlock(b, 1, 10);
    CVamasFile file;
    EXPECT_EQ(b.GetTotalAcquisitionTime(nullptr, t), 0);
    EXPECT_EQ(b.GetTotalAcquisitionTime(&file, t), 1);
    EXPECT_DOUBLE_EQ(t, 10.0);
    file.GetExperiment().SetExperimentMode(kModeMAPSV);
    EXPECT_EQ(b.GetTotalAcquisitionTime(&file, t), 1);
    EXPECT_DOUBLE_EQ(t, 1.0);
}

// The result is source energy less reference energy: 1486.6 - 285 = 1201.6. The answer falls back
// to 1 when there is no block, no settings or no reference, and also when the difference is not
// positive, as in 280 - 285 = -5.
TEST(VamasBlockRecord, ReferenceKineticEnergy)
{
    CVamasBlock b;
    b.SetSourceEnergy(1486.6);
    EXPECT_EQ(CVamasBlock::GetReferenceKineticEnergy(&b), 1.0) << "no settings installed";
    CScopedSettings settings;
    EXPECT_EQ(CVamasBlock::GetReferenceKineticEnergy(&b), 1.0) << "reference unset";
    settings.m_mfp_reference_energy = 285.0;
    EXPECT_NEAR(CVamasBlock::GetReferenceKineticEnergy(&b), 1201.6, 1e-9);
    b.SetSourceEnergy(280.0);
    EXPECT_EQ(CVamasBlock::GetReferenceKineticEnergy(&b), 1.0);
    EXPECT_EQ(CVamasBlock::GetReferenceKineticEnergy(nullptr), 1.0);
}

TEST(VamasBlockRecord, TechniqueByName)
{
    struct Case {
        const char* text;
        int result;
        int technique;
    } cases[] = {{"  XPS  ", 1, 12}, {"SIMS", 1, 7}, {"AES", 1, 0}, {"", 1, 0}, {"energy spec", 1, 5}, {"NMR", 0, 5}};
    // One block serves all the cases, so their order counts: the unknown "NMR" must leave the 5
    // set by the case before it.
    CVamasBlock b;
    for (const Case& c : cases) {
        EXPECT_EQ(b.SetTechniqueByName(c.text), c.result) << c.text;
        EXPECT_EQ(b.GetTechnique(), c.technique) << c.text;
    }
    std::string name;
    // A technique number without a name gives 0 and an empty text.
    b.SetTechnique(14);
    EXPECT_EQ(b.GetTechniqueName(name), 0);
    EXPECT_EQ(name, "");
    b.SetTechnique(6);
    EXPECT_EQ(b.GetTechniqueName(name), 1);
    EXPECT_EQ(name, "ISS");
}

// Technique 0 counts as differential by itself. Technique 1 does so only once the history holds a
// differentiation entry, and technique 12 does not even with that entry present.
TEST(VamasBlockRecord, DifferentialSpectrumAndFileNames)
{
    CVamasBlock b;
    b.SetTechnique(0);
    EXPECT_EQ(b.IsDifferentialSpectrum(), 1);
    b.SetTechnique(1);
    EXPECT_EQ(b.IsDifferentialSpectrum(), 0);
    b.InsertHistoryEntry(-1, "Smooth SG 5");
    b.InsertHistoryEntry(-1, "Diff SG 7");
    EXPECT_EQ(b.IsDifferentialSpectrum(), 1);
    b.SetTechnique(12);
    EXPECT_EQ(b.IsDifferentialSpectrum(), 0);

    // Holds the nine characters that are replaced, each by one underscore; the blank near the end
    // must survive.
    std::string text = "a:b*c?d\"e\\f/g<h>i|j k";
    CVamasBlock::MakeValidFileName(text);
    EXPECT_EQ(text, "a_b_c_d_e_f_g_h_i_j k");
}

TEST(VamasBlockRecord, ListAccessorsAnswerNullOutsideTheLists)
{
    CVamasBlock b;
    EXPECT_EQ(b.GetRegion(0), nullptr);
    EXPECT_EQ(b.GetComponent(-1), nullptr);
    EXPECT_EQ(b.GetAnnotation(0), nullptr);
    b.SetNumberOfRegions(2);
    b.SetNumberOfComponents(3);
    b.InsertAnnotation(-1, "annot text Display 0.5 0.5", "hello");
    EXPECT_NE(b.GetRegion(1), nullptr);
    EXPECT_EQ(b.GetRegion(2), nullptr);
    EXPECT_EQ(b.GetRegion(-1), nullptr);
    EXPECT_NE(b.GetComponent(2), nullptr);
    EXPECT_EQ(b.GetComponent(3), nullptr);
    EXPECT_NE(b.GetAnnotation(0), nullptr);
    EXPECT_EQ(b.GetAnnotation(1), nullptr);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "No Name");
    EXPECT_EQ(b.GetComponent(0)->GetLineShapeText(), "GL(30)");
    // A negative count is refused with -1 and the two existing regions stay.
    EXPECT_EQ(b.SetNumberOfRegions(-1), -1);
    EXPECT_EQ(b.GetNumberOfRegions(), 2);

    // The two peak lists must have equal length to count. With two indices and one companion the
    // count is 0, although GetPeakIndex still answers from the index list alone.
    b.m_peak_indices = {3, 7};
    b.m_peak_companions = {1};
    EXPECT_EQ(b.GetPeakCount(), 0);
    EXPECT_EQ(b.GetPeakIndex(1), 7);
    EXPECT_EQ(b.GetPeakIndex(2), -1);
    b.m_peak_companions = {1, 2};
    EXPECT_EQ(b.GetPeakCount(), 2);
    b.ClearPeakList();
    EXPECT_EQ(b.GetPeakCount(), 0);
}

TEST(VamasBlockRecord, CommentLinesKeepTheirCount)
{
    CVamasBlock b;
    b.AddCommentLine("one");
    b.AddCommentLine("two");
    b.InsertCommentLine("zero");
    // The old entry shows that GetCommentLines replaces the content of the vector and does not
    // append to it.
    std::vector<std::string> lines = {"stale"};
    b.GetCommentLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"zero", "one", "two"}));
    EXPECT_EQ(b.GetNumberOfCommentLines(), 3);
    b.ClearCommentLines();
    EXPECT_EQ(b.GetNumberOfCommentLines(), 0);
}

// --- Corresponding variables and ordinate arrays ------------------------------------

// AllocateOrdinates gives zeros; AllocateOrdinatesToFill sizes every
// variable the same way and drops saved originals, for callers that set
// every value.
TEST(VamasBlockVariables, AllocationWithAndWithoutZeros)
{
    for (const bool fill : {false, true}) {
        CVamasBlock b;
        b.SetNumberOfCorrespondingVariables(2);
        b.AllocateOrdinates(3);
        // Makes saved copies of 3 points, which the allocation of 5 points below has to drop
        // because they no longer match the arrays.
        b.SaveOriginalData();
        if (fill)
            b.AllocateOrdinatesToFill(5);
        else
            b.AllocateOrdinates(5);
        EXPECT_EQ(b.GetPointsPerOrdinate(), 5);
        for (int v = 0; v < 2; ++v) {
            int n = 0;
            double* y = nullptr;
            ASSERT_EQ(b.GetOrdinateArray(v, n, y), 1);
            ASSERT_NE(y, nullptr);
            EXPECT_EQ(n, 5);
            const double* original = nullptr;
            b.GetOriginalOrdinateArray(v, n, original);
            EXPECT_EQ(original, nullptr) << "saved copy of the old length kept";
            for (int i = 0; i < n; ++i) {
                // Only AllocateOrdinates promises zeros, so in the other case the values are set
                // before they are read.
                if (!fill) {
                    EXPECT_EQ(y[i], 0.0);
                }
                y[i] = 10.0 * v + i;
            }
        }
        const double* y = nullptr;
        int n = 0;
        ASSERT_EQ(static_cast<const CVamasBlock&>(b).GetOrdinateArray(1, n, y), 1);
        EXPECT_EQ(y[4], 14.0);
    }
}

TEST(VamasBlockVariables, SetNumberOfVariables)
{
    CVamasBlock b;
    b.SetNumberOfCorrespondingVariables(0);
    b.SetNumberOfCorrespondingVariables(-1);
    EXPECT_EQ(b.GetNumberOfCorrespondingVariables(), 0);
    // The active index lies beyond the two variables set next and must end on the last of them, 1.
    b.SetActiveVariableIndex(3);
    b.SetNumberOfCorrespondingVariables(2);
    EXPECT_EQ(b.GetActiveVariableIndex(), 1);
    std::string label;
    e_units units = kUnitsEV;
    b.GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "Intensity");
    EXPECT_EQ(units, kUnitsDimensionless);
    int n = -1;
    // A dummy non-null pointer, never dereferenced. The call must replace it with null, because
    // the variable exists but has no ordinates yet, which still counts as success.
    double* y = reinterpret_cast<double*>(&n);
    EXPECT_EQ(b.GetOrdinateArray(1, n, y), 1);
    EXPECT_EQ(y, nullptr);
    EXPECT_EQ(b.GetOrdinateArray(2, n, y), 0);
    b.GetCorrespondingVariable(5, label, units);
    EXPECT_EQ(label, "Not Specified");
    // Label and units together make this a profile axis; the untouched "Intensity" variable and an
    // index out of range both answer 0.
    b.SetCorrespondingVariable(0, "Etch Time", kUnitsSecond);
    EXPECT_EQ(b.IsProfileAxisVariable(0), 1);
    EXPECT_EQ(b.IsProfileAxisVariable(1), 0);
    EXPECT_EQ(b.IsProfileAxisVariable(7), 0);
    EXPECT_EQ(b.GetCorrespondingVariableUnits(0, units), 1);
    EXPECT_EQ(units, kUnitsSecond);
    EXPECT_EQ(b.GetCorrespondingVariableUnits(2, units), 0);
}

// The number of variables is checked before the number of points, so the second message can appear
// only once variables exist.
TEST(VamasBlockVariables, InitialiseOrdinatesRaisesTheTwoMessages)
{
    CVamasBlock b;
    try {
        b.InitialiseOrdinates(10);
        FAIL() << "no exception";
    } catch (const CVamasException& e) {
        EXPECT_STREQ(e.GetMessage(), "Illegal Number of Corresponding Variables.");
        EXPECT_TRUE(e.IsFatal());
    }
    EXPECT_EQ(b.GetNumberOfOrdinateValues(), 0);
    EXPECT_TRUE(b.m_minimum_ordinates.empty());
    b.SetNumberOfCorrespondingVariables(2);
    try {
        b.InitialiseOrdinates(0);
        FAIL() << "no exception";
    } catch (const CVamasException& e) {
        EXPECT_STREQ(e.GetMessage(), "Illegal Number of Data Points per Ordinate set.");
    }
    // The limits are already set to 0 and 1 for each variable when the point count is refused. The
    // block stays usable, and the next call allocates 2 * 50 = 100 values.
    EXPECT_EQ(b.m_minimum_ordinates, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(b.m_maximum_ordinates, (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(b.InitialiseOrdinates(50), 1);
    EXPECT_EQ(b.GetNumberOfOrdinateValues(), 100);
    EXPECT_EQ(b.GetPointsPerOrdinate(), 50);
}

// SaveOriginalData makes a copy only if there is none, UpdateOriginalData refreshes an existing
// copy, and RestoreOriginalData writes it back in place. The pointer y therefore stays valid
// throughout.
TEST(VamasBlockVariables, SavedOriginalsRestoreAndUpdate)
{
    CVamasBlock b;
    FillBlock(b, 2, 5);
    b.UpdateOriginalData();
    const double* original = nullptr;
    int n = 0;
    ASSERT_EQ(b.GetOriginalOrdinateArray(0, n, original), 1);
    EXPECT_EQ(original, nullptr) << "UpdateOriginalData makes no copy";
    b.SaveOriginalData();
    double* y = nullptr;
    b.GetOrdinateArray(0, n, y);
    y[2] = -7.0;
    b.SaveOriginalData();  // keeps the first copy
    // Restoring must also undo the state that belongs to processed data, here the resampled mark
    // and the factor coefficients.
    b.m_resampled = 1;
    b.m_factor_coefficients = {1.0};
    b.RestoreOriginalData();
    EXPECT_EQ(y[2], 2.0);
    EXPECT_EQ(b.HasPCAAbscissa(), 0);
    EXPECT_TRUE(b.m_factor_coefficients.empty());
    b.RestoreOriginalData();
    EXPECT_EQ(y[2], 2.0);
    // The 9 goes into the saved copy, so restoring brings back 9 and not the first value, 2.
    y[2] = 9.0;
    b.UpdateOriginalData();
    y[2] = 0.0;
    b.RestoreOriginalData();
    EXPECT_EQ(y[2], 9.0);
}

// Steps stop at the ends: 1 - 5 gives 0 and 0 + 5 gives 2, the last of three variables.
TEST(VamasBlockVariables, ActiveVariableSteps)
{
    CVamasBlock b;
    FillBlock(b, 3, 4);
    b.SetActiveVariableIndex(1);
    b.StepActiveVariable(-5);
    EXPECT_EQ(b.GetActiveVariableIndex(), 0);
    b.StepActiveVariable(5);
    EXPECT_EQ(b.GetActiveVariableIndex(), 2);
    b.SetActiveVariableIndex(0);
    b.SelectLastVariable();
    EXPECT_EQ(b.GetActiveVariableIndex(), 2);
    EXPECT_EQ(b.GetMaximumOrdinate(), 203.0);
    CVamasBlock empty;
    EXPECT_EQ(empty.GetMaximumOrdinate(), 0.0);
}

// Adding needs existing data, else the answer is -1. Adding the noise variable again returns the
// index of the existing one, so the count goes from 3 to 4 only once and the values to 4 * 100.
TEST(VamasBlockVariables, MonteCarloVariables)
{
    CVamasBlock b;
    EXPECT_EQ(b.AddMonteCarloNoiseVariable(), -1);
    FillBlock(b, 3, 100);
    EXPECT_EQ(b.FindMonteCarloNoiseVariable(), -1);
    EXPECT_EQ(b.AddMonteCarloNoiseVariable(), 3);
    EXPECT_EQ(b.AddMonteCarloNoiseVariable(), 3);
    EXPECT_EQ(b.GetNumberOfCorrespondingVariables(), 4);
    EXPECT_EQ(b.GetNumberOfOrdinateValues(), 400);
    EXPECT_EQ(b.AddMonteCarloEnvelopeVariable(), 4);
    EXPECT_EQ(b.FindMonteCarloEnvelopeVariable(), 4);
    const double* y = nullptr;
    int n = 0;
    ASSERT_EQ(b.GetOrdinateArray(4, n, y), 1);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(n, 100);
    EXPECT_EQ(y[99], 0.0);
    // The variables are found by their label, and a trailing blank or another letter case is
    // enough to lose them.
    b.SetCorrespondingVariable(4, "Monte Carlo Envelope ", kUnitsDimensionless);
    EXPECT_EQ(b.FindMonteCarloEnvelopeVariable(), -1) << "exact comparison";
    b.SetCorrespondingVariable(4, "monte carlo envelope", kUnitsDimensionless);
    EXPECT_EQ(b.FindMonteCarloEnvelopeVariable(), -1);
}

// With mode 1 the running sum is cut to a whole number after each channel: 0.6 three times stays
// 0, while 1.5 gives 1, then 1 + 2.5 = 3.5 gives 3.
TEST(VamasBlockVariables, IntegratedCountsTruncateEveryPartialSumWithoutOverflow)
{
    CVamasBlock b;
    FillBlock(b, 1, 3);
    double* y = nullptr;
    int n = 0;
    b.GetOrdinateArray(0, n, y);
    y[0] = 0.6;
    y[1] = 0.6;
    y[2] = 0.6;
    EXPECT_EQ(b.GetIntegratedCounts(1), 0.0);
    y[0] = 1.5;
    y[1] = 2.5;
    y[2] = 0.0;
    EXPECT_EQ(b.GetIntegratedCounts(1), 3.0);
    // Mended: a total beyond the 32-bit range no longer wraps.
    y[0] = 2.0e9;
    y[1] = 2.0e9;
    y[2] = 2.0e9;
    EXPECT_EQ(b.GetIntegratedCounts(1), 6.0e9);
    // A NaN channel is left out of the sum, leaving 2e9 + 2e9; added in, it would make the whole
    // total NaN.
    y[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(b.GetIntegratedCounts(1), 4.0e9);
    // Other modes: total x step / dwell, truncated.
    y[0] = 10.0;
    y[1] = 20.0;
    y[2] = 5.0;
    b.SetAbscissaIncrement(0.5);
    b.SetNumberOfScans(2);
    b.SetSignalCollectionTime(2.0);
    EXPECT_EQ(b.GetIntegratedCounts(0), 4.0);  // 35 * 0.5 / 4 = 4.375
}

}  // namespace
