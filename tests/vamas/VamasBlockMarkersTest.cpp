/*
 * Checks the read-only look-ups of a spectrum block, its element markers and its conversions
 * between mass, time bin and scattered-ion energy. Each test builds its own block, mostly with a
 * start and step that give x = 10, 12, 14 and so on, and then compares results with numbers worked
 * out by hand. Marker positions bring the parts together: the block supplies the element names, a
 * library indexed for one X-ray source supplies the lines, and the block's own calibration moves
 * them to time bins when it is a ToF spectrum. Most look-ups report refusal through a 0 result, so
 * the tests also pin what the output arguments hold then.
 */
#include "geometry/BlockTransform.h"
#include "elements/ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "elements/blocks/BlockElementMarkers.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasTestSupport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void FillData(CVamasBlock& b, const std::vector<double>& values, double start = 10.0, double step = 2.0)
{
    vamas_test::FillBlock(b, values, start, step);
}

TEST(VamasBlockLookUps, Histogram)
{
    CVamasBlock b;
    FillData(b, {0.0, 5.0, 10.0});
    std::vector<int> counts;
    double low = 0.0, high = 0.0;
    // The bin is trunc((v - low) / (high - low) x 9) for ten bins: 5 gives 4.5 and so bin 4, and
    // 10 gives exactly 9. Scaling by 10 instead would put 5 in bin 5 and push 10 past the end.
    ASSERT_EQ(b.GetDataHistogram(10, counts, low, high), 1);
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 0, 1})) << "the largest value in the last bin";
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 10.0);
    // Four bins are refused for data that ten bins accept, and the counts of the previous call are
    // cleared rather than left behind.
    EXPECT_EQ(b.GetDataHistogram(4, counts, low, high), 0);
    EXPECT_TRUE(counts.empty());
    FillData(b, {3.0, 3.0, 3.0});
    EXPECT_EQ(b.GetDataHistogram(10, counts, low, high), 0) << "no spread";
    FillData(b, {3.0});
    EXPECT_EQ(b.GetDataHistogram(10, counts, low, high), 0);
}

TEST(VamasBlockLookUps, BracketsAndNearestChannel)
{
    CVamasBlock b;
    FillData(b, {100.0, 110.0, 120.0, 130.0, 140.0});  // x = 10, 12, ..., 18
    double left = 0.0, step = 0.0, lv = 0.0, rv = 0.0;
    ASSERT_EQ(b.GetDataBracket(11.0, left, step, lv, rv), 1);
    EXPECT_EQ(left, 10.0);
    EXPECT_EQ(step, 2.0);
    EXPECT_EQ(lv, 100.0);
    EXPECT_EQ(rv, 110.0);
    // 17.5 lies in the last interval, 16 to 18, so the right value comes from the final channel.
    ASSERT_EQ(b.GetDataBracket(17.5, left, step, lv, rv), 1);
    EXPECT_EQ(rv, 140.0);
    // 18.0 is the last channel itself and has no right neighbour, so it is refused like a point
    // outside the range. A refusal overwrites the values with 0 and 1, so a caller can't rely on
    // the earlier bracket surviving.
    for (double x : {18.0, 25.0, 9.9}) {
        EXPECT_EQ(b.GetDataBracket(x, left, step, lv, rv), 0) << x;
        EXPECT_EQ(lv, 0.0);
        EXPECT_EQ(rv, 1.0);
    }
    // (13.2 - 10) / 2 = 1.6, which rounds to channel 2. A position beyond the data gives 0 instead
    // of the nearest end value.
    EXPECT_EQ(b.GetDataAtNearestChannel(13.2), 120.0);
    EXPECT_EQ(b.GetDataAtNearestChannel(40.0), 0.0);

    // An explicit abscissa in the second variable.
    CVamasBlock irregular;
    irregular.SetNumberOfCorrespondingVariables(2);
    irregular.InitialiseOrdinates(4);
    int n = 0;
    double* y = nullptr;
    double* x = nullptr;
    // The pointers refer to the block's own storage, so they are fetched after InitialiseOrdinates
    // has sized it, and writing through them fills the block.
    irregular.GetOrdinateArray(0, n, y);
    irregular.GetOrdinateArray(1, n, x);
    const double xs[] = {1.0, 2.0, 4.0, 8.0};
    for (int i = 0; i < 4; ++i) {
        y[i] = 10.0 * (i + 1);
        x[i] = xs[i];
    }
    irregular.SetAbscissaFromVariable(1);
    irregular.SetAbscissaVariableIndex(1);
    double right = 0.0, mid = 0.0;
    // At a channel's own position the bracket spans its two neighbours: 4.0 is channel 2, so left
    // and right are 2.0 and 8.0, and mid is the value at the channel itself. The end channels lack
    // one neighbour and are refused.
    ASSERT_EQ(irregular.GetDataBracketIrregular(4.0, left, right, lv, rv, mid), 1);
    EXPECT_EQ(left, 2.0);
    EXPECT_EQ(right, 8.0);
    EXPECT_EQ(lv, 20.0);
    EXPECT_EQ(mid, 30.0);
    EXPECT_EQ(rv, 40.0);
    EXPECT_EQ(irregular.GetDataBracketIrregular(1.0, left, right, lv, rv, mid), 0) << "first channel";
    EXPECT_EQ(irregular.GetDataBracketIrregular(8.0, left, right, lv, rv, mid), 0) << "last channel";
}

TEST(VamasBlockMarkers, AddRemoveAndLineCount)
{
    CVamasBlock b;
    EXPECT_EQ(b.GetElementMarkerLineCount(), 0);
    EXPECT_EQ(b.AddElementMarker("Fe"), 1);
    EXPECT_EQ(b.AddElementMarker("Fe"), 0);
    EXPECT_EQ(b.AddElementMarker("O"), 1);
    EXPECT_EQ(b.AddElementMarker("fe"), 1) << "compared with case";
    // Three markers give five lines and an empty list gives 0, so this count must not be used as
    // the number of markers.
    EXPECT_EQ(b.GetElementMarkerLineCount(), 5);
    EXPECT_EQ(b.HasElementMarker("O"), 1);
    EXPECT_EQ(b.RemoveElementMarker("O"), 1);
    EXPECT_EQ(b.RemoveElementMarker("O"), 0);
    EXPECT_EQ(b.HasElementMarker("O"), 0);
    EXPECT_EQ(b.m_element_markers, (std::vector<std::string>{"Fe", "fe"}));
}

// Builds a library entry whose name is the element and transition joined by a space. An empty
// transition leaves a trailing space in the name.
CElLibEntry Line(const std::string& element, const std::string& transition, int kind, double energy, double rsf,
                 const std::string& source)
{
    CElLibEntry entry;
    entry.m_element = element;
    entry.m_transition = transition;
    entry.m_name = element + " " + transition;
    entry.m_kind = kind;
    entry.m_energy = energy;
    entry.m_rsf = rsf;
    entry.m_source = source;
    return entry;
}

TEST(VamasBlockMarkers, PositionsFromTheMainLibrary)
{
    CVamasBlock b;
    b.AddElementMarker("O");
    b.AddElementMarker("C");
    std::vector<std::string> names;
    std::vector<double> positions, values;
    EXPECT_EQ(GetElementMarkerPositions(b, nullptr, names, positions, values), 0) << "no library";

    CElementLib lib;
    // The list tests the selection: Si has no marker, and C 1s appears for two sources with
    // different rsf values so that the result shows which one was used.
    lib.m_entries = {Line("C", "1s", 0, 284.8, 1.0, "Al"), Line("O", "1s", 0, 531.0, 2.93, "Al"),
                     Line("O", "KLL", 1, 510.0, 0.5, "Any"), Line("Si", "2p", 0, 99.3, 0.8, "Al"),
                     Line("C", "1s", 0, 284.8, 1.1, "Mg")};
    const CBlockTransform al = eltest::EnergyScale(1486.6);
    lib.BuildIndex("Al", &al);
    // Three lines remain: the Mg entry is left out because the index was built for Al, while the
    // one marked Any is kept. The value 1.0 for C 1s, not 1.1, confirms it. The names come back in
    // neither the library's order nor alphabetical order, and the three output lists run in
    // parallel.
    ASSERT_EQ(GetElementMarkerPositions(b, &lib, names, positions, values), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"O KLL", "O 1s", "C 1s"}));
    EXPECT_DOUBLE_EQ(positions[1], 1486.6 - 531.0);
    EXPECT_EQ(values, (std::vector<double>{0.5, 2.93, 1.0}));

    // A calibrated ToF spectrum: masses become time bins.
    b.SetTechnique(7);
    b.SetAbscissaLabel("Time Bin");
    b.m_tof_alpha = 1.0;
    b.m_tof_beta = 0.0;
    b.m_tof_gamma = 5.0;
    lib.m_entries = {Line("Na", "", 1, 21.0, 1.0, "Any")};
    lib.BuildIndex("Al", &al);
    b.m_element_markers = {"Na"};
    ASSERT_EQ(GetElementMarkerPositions(b, &lib, names, positions, values), 1);
    // With mass = alpha t² + beta t + gamma, the Na mass 21 = t² + 5 gives t = 4.
    EXPECT_DOUBLE_EQ(positions[0], 4.0);
}

TEST(VamasBlockConversions, ToFMassCalibration)
{
    CVamasBlock b;
    EXPECT_EQ(b.TimeBinToMass(7.0), 7.0) << "identity by default";
    EXPECT_EQ(b.MassToTimeBin(7.0), 7.0);
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 0);
    // Each row solves mass = alpha t² + beta t + gamma for t. The third is linear: 2 x 10 + 10 =
    // 30. The second would need t² = -4. The loop sets no technique or label, so the conversion
    // depends on the coefficients alone.
    const struct {
        double alpha, beta, gamma, mass, bin;
    } cases[] = {
        {1.0, 0.0, 5.0, 21.0, 4.0},
        {1.0, 0.0, 5.0, 1.0, 1.0},  // no real root: the mass stays
        {0.0, 2.0, 10.0, 30.0, 10.0},
        {0.0, 0.0, 10.0, 30.0, 30.0},  // no inverse
    };
    for (const auto& c : cases) {
        b.m_tof_alpha = c.alpha;
        b.m_tof_beta = c.beta;
        b.m_tof_gamma = c.gamma;
        EXPECT_DOUBLE_EQ(b.MassToTimeBin(c.mass), c.bin) << c.alpha << " " << c.beta << " " << c.mass;
    }
    b.m_tof_alpha = 1.0;
    b.m_tof_beta = 0.5;
    b.SetTechnique(7);
    b.SetAbscissaLabel("time bin");
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 0) << "the label is compared with case";
    b.SetAbscissaLabel("Time Bin");
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 1);
    // Technique and label still match here, so a zero gamma by itself is enough to make the
    // spectrum count as uncalibrated.
    b.m_tof_gamma = 0.0;
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 0);
}

TEST(VamasBlockConversions, IssKinematicsAtNinetyDegrees)
{
    CVamasBlock b;
    b.SetTechnique(6);
    b.SetSourceEnergy(1000.0);
    // Two polar angles of 45 degrees with opposite azimuths put source and analyser 90 degrees
    // apart, where the scattering formula reduces to the simple ratio checked below.
    b.SetSourcePolarAngle(45.0);
    b.SetSourceAzimuth(0.0);
    b.SetAnalyserTakeOffPolarAngle(45.0);
    b.SetAnalyserTakeOffAzimuth(180.0);
    b.SetSputteringIonAtomicNumber(2);
    b.SetSputteringIonAtomCount(1);
    EXPECT_EQ(b.ISSEnergyForMass(20.0), -1.0) << "no settings installed";

    CScopedSettings settings;
    const double m1 = CElementLib::GetAverageAtomicMass("He");
    EXPECT_EQ(b.IsISS(), 1);
    // For m = 4 M1 the ratio is 3 / 5, so 1000 eV becomes 600 eV.
    EXPECT_NEAR(b.ISSEnergyForMass(4.0 * m1), 600.0, 1e-9) << "E0 (m - M1) / (m + M1)";
    EXPECT_EQ(b.ISSEnergyForMass(0.5 * m1), -1.0) << "lighter than the ion";
    EXPECT_NEAR(b.ISSMassForEnergy(600.0) / m1, 4.0, 2e-4);
    // Solving the formula exactly for 999 eV would give 1999 M1, but the search stops at 300 M1.
    EXPECT_NEAR(b.ISSMassForEnergy(999.0) / m1, 300.0, 1e-3) << "the top of the searched range";

    b.SetSputteringIonAtomCount(0);
    EXPECT_EQ(b.ISSEnergyForMass(20.0), -1.0);
    // The atom count is restored so that the azimuth alone causes the next refusals. The two
    // directions fail differently: the energy is -1, while the mass look-up hands its argument
    // back unchanged.
    b.SetSputteringIonAtomCount(1);
    b.SetSourceAzimuth(1e37);
    EXPECT_EQ(b.ISSEnergyForMass(20.0), -1.0);
    EXPECT_EQ(b.ISSMassForEnergy(600.0), 600.0);
}

TEST(VamasBlockLookUps, FactorAnalysisRecord)
{
    CVamasBlock b;
    b.SetFactorLoadings(2.5, {3, 7}, {0.6, -0.8});
    double eigen = 0.0;
    std::vector<int> indices;
    std::vector<double> coefficients;
    b.GetFactorLoadings(eigen, indices, coefficients);
    EXPECT_EQ(eigen, 2.5);
    EXPECT_EQ(indices, (std::vector<int>{3, 7}));
    EXPECT_EQ(coefficients, (std::vector<double>{0.6, -0.8}));
    b.SetPCADataSettings(1, 2, 4.5);
    int flag = 0, mode = 0;
    double norm = 0.0;
    // The result tells whether a PCA abscissa has been set, not whether the settings were read:
    // the outputs are filled even when it is 0.
    EXPECT_EQ(b.GetPCADataSettings(flag, mode, norm), 0) << "not resampled";
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(norm, 4.5);
    b.SetPCAAbscissa(100.0, 0.5);
    EXPECT_EQ(b.GetPCADataSettings(flag, mode, norm), 1);
    EXPECT_EQ(b.HasPCAAbscissa(), 1);
}

}  // namespace
