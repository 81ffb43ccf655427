// Questions a file answers about its blocks by index, and block data access.
#include "settings/Settings.h"
#include "fit/Component.h"
#include "geometry/DataPoint.h"
#include "elements/ElementLib.h"
#include "elements/ElementTestSupport.h"
#include "elements/blocks/FileLibraryRsfs.h"
#include "quant/QuantRegion.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A file of `count` XPS blocks with an "Etch Time" variable and 21 points
// from 280 eV in steps of 0.5, values 0..20.
void VamasFileQueriesMakeFile(CVamasFile& file, int count)
{
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(count);
    for (int i = 0; i < count; ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetNumberOfCorrespondingVariables(1);
        b.InitialiseOrdinates(21);
        int n = 0;
        double* y = nullptr;
        // The array pointer leads into the block's own storage, so the loop below fills the block
        // itself. Channel k holds the value k, which lets later checks read a channel number
        // straight from a value.
        b.GetOrdinateArray(0, n, y);
        for (int k = 0; k < n; ++k)
            y[k] = k;
        // With 21 points the last abscissa is 280 + 20 * 0.5 = 290; the window and range checks
        // further down rest on these numbers.
        b.SetAbscissaStart(280.0);
        b.SetAbscissaIncrement(0.5);
        b.SetExperimentalVariableValue(0.0);
    }
}

}  // namespace

// Follows the label variable from its choice among several variables, through the texts made from
// its values, to the name shown for it. The steps share one file, so each sees the values left by
// the step before.
TEST(VamasFileQueries, LabelVariable)
{
    CScopedSettings settings;
    CVamasFile file;
    VamasFileQueriesMakeFile(file, 4);
    CVamasExp& e = file.GetExperiment();
    e.AddExperimentalVariable("Angle", kUnitsDegree);
    e.AddExperimentalVariable("Dose", kUnitsDimensionless);
    // The file now has three variables, Etch Time 0, Angle 1 and Dose 2. Starting at the last one
    // shows that stepping wraps round both ways: next goes from 2 to 0, and previous from 0 back
    // to 2.
    e.SetLabelVariableIndex(2);
    file.NextLabelVariable();
    EXPECT_EQ(e.GetLabelVariableIndex(), 0);
    file.PreviousLabelVariable();
    EXPECT_EQ(e.GetLabelVariableIndex(), 2);
    e.SetLabelVariableIndex(0);

    // The value 90 stands at both ends so that the enumeration below has a duplicate to number.
    const double times[] = {90, 60, 5, 90};
    for (int i = 0; i < 4; ++i)
        file.SetBlockLabelVariableValue(i, times[i]);
    std::string text;
    ASSERT_EQ(file.FormatBlockLabelVariableText(0, text), 1);
    // A time above a minute gets its minutes added, 90 / 60 = 1.5. Exactly 60 seconds gets no such
    // addition, as the next check shows.
    EXPECT_EQ(text, "Etch Time 90 s  (= 1.5 mins)");
    file.FormatBlockLabelVariableText(1, text);
    EXPECT_EQ(text, "Etch Time 60 s");
    // Two decimal places give fixed notation, "5.00". Both 9 and -1 give the plain "5", so neither
    // acts as a count of decimals. The number handed back through the pointer is 5.0 whatever the
    // format.
    for (const auto& [places, expected] : {std::pair{2, "5.00"}, {9, "5"}, {-1, "5"}}) {
        settings.SetExpVarDecimalPlaces(places);
        double value = 0.0;
        file.FormatBlockLabelVariableValue(2, &value, text);
        EXPECT_EQ(text, expected) << places;
        EXPECT_EQ(value, 5.0);
    }
    // Overwrites the stored values with numbers counted from 0, equal values sharing one: 90, 60,
    // 5, 90 become 0, 1, 2, 0. The etch times are gone from the blocks afterwards.
    file.EnumerateLabelVariableValues();
    double v[4];
    for (int i = 0; i < 4; ++i)
        file.GetBlockLabelVariableValue(i, &v[i]);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{0, 1, 2, 0}));

    EXPECT_EQ(file.GetLabelVariableName(text), 1);
    EXPECT_EQ(text, "Etch Time");
    // The row label mode takes precedence over the label variable: in mode 1 the name is that of
    // the sample identifier, although Etch Time is still the variable chosen.
    file.m_row_label_mode = 1;
    file.GetLabelVariableName(text);
    EXPECT_EQ(text, "Sample Identifier");
    // In mode 0 the name comes from the label variable, and a file without variables answers
    // "None" rather than an empty text.
    CVamasFile empty;
    empty.m_row_label_mode = 0;
    empty.GetLabelVariableName(text);
    EXPECT_EQ(text, "None");
    // The file has four blocks, so index 7 is out of range and the call reports 0.
    EXPECT_EQ(file.FormatBlockLabelVariableText(7, text), 0);
}

TEST(VamasFileQueries, UnsetLabelValuesAreWrittenLikeAnyOther)
{
    // 1e37 marks a value nobody set (a copied block, a result image); its
    // texts follow the same formats as every other value.
    CScopedSettings settings;
    CVamasFile file;
    VamasFileQueriesMakeFile(file, 2);
    // Only block 0 gets the marker, and the queries below all ask about that block.
    file.SetBlockLabelVariableValue(0, CVamasBlock::kUnset);
    const struct {
        int places;
        std::string value;
    } cases[] = {{-1, "1e+37"}, {9, "1e+37"}, {0, qx::Format("%.0lf", 1e37)}, {3, qx::Format("%.3lf", 1e37)}};
    // Each setting is taken through every way of writing the value, so the plain, labelled and
    // bracketed texts must agree on its digits. The fixed formats are expected as printf writes
    // them, with all the digits of the double nearest to 1e37.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        settings.SetExpVarDecimalPlaces(c.places);
        // The old text makes a call that leaves its output untouched show up as a mismatch.
        std::string text = "old";
        double value = 0.0;
        ASSERT_EQ(file.FormatBlockLabelVariableValue(0, &value, text), 1);
        EXPECT_EQ(text, c.value);
        EXPECT_EQ(value, CVamasBlock::kUnset);
        // The value pointer may be null when just the text is wanted.
        ASSERT_EQ(file.FormatBlockLabelVariableOrEigenvalue(0, nullptr, text), 1);
        EXPECT_EQ(text, c.value);
        ASSERT_EQ(file.FormatBlockLabelVariableText(0, text), 1);
        // The marker is far above 60 seconds, so it gets the minutes addition too, from 1e37 / 60.
        EXPECT_EQ(text, "Etch Time " + c.value + " s" + qx::Format("  (= %lg mins)", 1e37 / 60.0));
        std::string all;
        file.GetBlock(0)->FormatExperimentalVariableValues(all);
        // The list of all variables puts the values in brackets without units; this file has a
        // single variable, so there is one entry.
        EXPECT_EQ(all, "[" + c.value + "]");
    }
}

// Looks for the date stamp by variable name, first in a file that has none and then in one where
// two names qualify.
TEST(VamasFileQueries, DateStampTakesTheFirstVariableSoNamed)
{
    CScopedSettings settings;
    CVamasFile file;
    VamasFileQueriesMakeFile(file, 2);
    std::string text = "old";
    // Without such a variable the call returns 0 and also clears the text, so a caller can't go on
    // showing the one it had.
    EXPECT_EQ(file.FormatBlockDateStamp(0, nullptr, text), 0);
    EXPECT_EQ(text, "");
    // Both names contain "Date Stamp". The one that comes first in the variable list wins, even
    // though its name begins with another word.
    file.GetExperiment().AddExperimentalVariable("Acq Date Stamp", kUnitsDimensionless);
    file.GetExperiment().AddExperimentalVariable("Date Stamp 2", kUnitsDimensionless);
    // Values belong to variables by position: 90 to Etch Time, 44000.25 to the first date stamp
    // and 1 to the second. Getting 44000.25 back therefore proves which variable was used.
    file.GetBlock(0)->m_exp_var_values = {90.0, 44000.25, 1.0};
    double value = 0.0;
    ASSERT_EQ(file.FormatBlockDateStamp(0, &value, text), 1);
    // The text keeps six significant digits, so 44000.25 shows as 44000.2, while the returned
    // number keeps its full precision. With three decimal places set, the text becomes 44000.250.
    EXPECT_EQ(text, "44000.2");
    EXPECT_EQ(value, 44000.25);
    settings.SetExpVarDecimalPlaces(3);
    file.FormatBlockDateStamp(0, nullptr, text);
    EXPECT_EQ(text, "44000.250");
    EXPECT_EQ(file.FormatBlockDateStamp(5, nullptr, text), 0);
}

TEST(VamasFileQueries, TextsUnitsAndTimes)
{
    CScopedSettings settings;
    CVamasFile file;
    VamasFileQueriesMakeFile(file, 4);
    const char* ids[] = {"A", "B", "A", "C"};
    for (int i = 0; i < 4; ++i)
        file.GetBlock(i)->SetSampleIdentifier(ids[i]);
    std::vector<std::string> names;
    std::vector<int> first;
    // Blocks 0 and 2 share "A", so four blocks give three names. The second list holds the index
    // of the first block with each name: 0, 1 and 3.
    EXPECT_EQ(file.GetDistinctSampleIdentifiers(names, first), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(first, (std::vector<int>{0, 1, 3}));

    // A file comment counts only if its marker opens the line. The marker is removed but the blank
    // after it stays, hence " run 1", and file comments come before those of the block.
    file.GetExperiment().AddCommentLine("**FILE_COMMENT: run 1");
    file.GetExperiment().AddCommentLine("x **FILE_COMMENT: not at the start");
    file.GetBlock(0)->AddCommentLine("block line");
    std::vector<std::string> comments;
    EXPECT_EQ(file.GetBlockComments(0, comments, 1), 1);
    EXPECT_EQ(comments, (std::vector<std::string>{" run 1", "block line"}));

    CVamasBlock& b = *file.GetBlock(0);
    // The abscissa label has a blank before the bracketed units and the ordinate label has none.
    // Dimensionless units add no brackets at all.
    b.SetAbscissaLabel("Kinetic Energy");
    b.SetAbscissaUnits(kUnitsEV);
    std::string label;
    file.GetBlockAbscissaLabel(0, label);
    EXPECT_EQ(label, "Kinetic Energy (eV)");
    b.SetCorrespondingVariable(0, "Intensity", kUnitsCountsPerSecond);
    file.GetBlockOrdinateLabel(0, label);
    EXPECT_EQ(label, "Intensity(c/s)");
    b.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    file.GetBlockOrdinateLabel(0, label);
    EXPECT_EQ(label, "Intensity");

    b.SetSignalCollectionTime(0.5);
    b.SetNumberOfScans(2);
    double seconds = 0.0;
    for (int i = 1; i < 4; ++i)
        file.GetBlock(i)->SetSignalCollectionTime(0.5);
    EXPECT_EQ(file.GetTotalAcquisitionTime(seconds), 1);
    // Time is scans * seconds per point * points. Block 0 gives 2 * 0.5 * 21 = 21 s and the other
    // three, with one scan each, 10.5 s apiece: 52.5 s in total.
    EXPECT_EQ(seconds, 2 * 0.5 * 21 + 3 * 0.5 * 21);
    // One block without scans makes the whole total unknown: the call fails and sets the seconds
    // to 0 instead of returning a partial sum.
    file.GetBlock(3)->SetNumberOfScans(0);
    EXPECT_EQ(file.GetTotalAcquisitionTime(seconds), 0);
    EXPECT_EQ(seconds, 0.0);
}

TEST(VamasFileQueries, SpectralRegionList)
{
    CScopedSettings settings;
    CVamasFile file;
    VamasFileQueriesMakeFile(file, 3);
    const char* species[] = {"C", "O", "C"};
    for (int i = 0; i < 3; ++i) {
        file.GetBlock(i)->SetSpeciesLabel(species[i]);
        file.GetBlock(i)->SetTransitionLabel("1s");
    }
    // Region names are species and transition joined by a blank. Blocks 0 and 2 share "C 1s", so
    // three blocks give two regions.
    file.BuildSpectralRegionList();
    EXPECT_EQ(file.GetExperiment().GetSpectralRegionNames(), (std::vector<std::string>{"C 1s", "O 1s"}));
    EXPECT_EQ(file.GetExperiment().GetNumberOfSpectralRegions(), 2);
    int region = -1;
    std::string text;
    EXPECT_EQ(file.FindBlockSpectralRegion(2, &region, text), 1);
    EXPECT_EQ(region, 0);
    EXPECT_EQ(file.GetBlock(2)->GetSpectralRegionIndex(), 0);

    // All blocks at once, as one at a time: a label with blanks at its ends
    // finds its region, a label not in the list none.
    CVamasFile mixed;
    VamasFileQueriesMakeFile(mixed, 4);
    const char* more_species[] = {"C", "O", "C", " C"};
    for (int i = 0; i < 4; ++i) {
        mixed.GetBlock(i)->SetSpeciesLabel(more_species[i]);
        mixed.GetBlock(i)->SetTransitionLabel("1s");
    }
    mixed.BuildSpectralRegionList();
    // The label changes after the list was built, so "N 1s" is not in it and block 1 must come out
    // as -1.
    mixed.GetBlock(1)->SetSpeciesLabel("N");
    const std::vector<int> regions = mixed.FindSpectralRegionOfEachBlock();
    EXPECT_EQ(regions, (std::vector<int>{0, -1, 0, 0}));
    for (int i = 0; i < 4; ++i) {
        // Reset on each pass so that a region found for the previous block can't pass for this
        // one's.
        region = -1;
        const int found = mixed.FindBlockSpectralRegion(i, &region, text);
        EXPECT_EQ(found ? region : -1, regions[static_cast<std::size_t>(i)]) << i;
    }

    // For a file without blocks the two counts differ: the list of regions is empty, but the
    // experiment still gives its number of regions as 1.
    CVamasFile empty;
    empty.BuildSpectralRegionList();
    EXPECT_EQ(empty.GetSpectralRegionCount(), 0);
    EXPECT_EQ(empty.GetExperiment().GetNumberOfSpectralRegions(), 1);
}

// Checks the abscissa values first, then the data range under a window, units, a change of source
// energy and a background. Later steps build on the settings made to both blocks by earlier ones.
TEST(VamasFileData, AbscissaBufferAndDataRange)
{
    CScopedSettings settings;
    CVamasFile file;
    VamasFileQueriesMakeFile(file, 2);
    int n = 0;
    double* x = nullptr;
    ASSERT_EQ(file.GetBlockAbscissaValues(0, n, x), 1);
    ASSERT_EQ(n, 21);
    EXPECT_EQ(x[0], 280.0);
    EXPECT_EQ(x[20], 290.0);
    // A second pointer to the buffer is kept because the failing call below receives x itself and
    // might change it.
    double* kept = x;
    EXPECT_EQ(file.GetBlockAbscissaValues(5, n, x), 0);
    EXPECT_EQ(kept[20], 290.0) << "a bad index keeps the buffer";

    // The points carry the window in as x and the range out as y. 282 eV is channel (282 - 280) /
    // 0.5 = 4 and 284 eV is channel 8, so the values run from 4 to 8. On return x holds the whole
    // abscissa range, 280 to 290, so the window must be set again before another windowed call.
    CDataPoint lower(282.0, 0.0), upper(284.0, 0.0);
    int subtract = 1;
    ASSERT_EQ(file.GetBlockActiveDataRange(0, 0, subtract, lower, upper, 1, 0), 1);
    EXPECT_EQ(subtract, 0) << "no regions: nothing to subtract";
    EXPECT_EQ(lower.GetY(), 4.0);
    EXPECT_EQ(upper.GetY(), 8.0);
    EXPECT_EQ(lower.GetX(), 280.0);
    EXPECT_EQ(upper.GetX(), 290.0);
    lower = CDataPoint(282.0, 0.0);
    upper = CDataPoint(284.0, 0.0);
    // With 0 in the window argument the whole block counts, and the maximum is its last value, 20.
    file.GetBlockActiveDataRange(0, 0, subtract, lower, upper, 0, 0);
    EXPECT_EQ(upper.GetY(), 20.0);

    CVamasBlock& b = *file.GetBlock(1);
    b.SetCorrespondingVariable(0, "Intensity", kUnitsCountsPerSecond);
    // Count rates are turned into counts: 20 scans * 0.5 s = 10 s, so the largest value becomes 20
    // * 10 = 200.
    b.SetNumberOfScans(20);
    b.SetSignalCollectionTime(0.5);
    file.GetBlockActiveDataRange(1, 1, subtract, lower, upper, 0, 0);
    EXPECT_EQ(upper.GetY(), 200.0);

    // The window follows a change of excitation source.
    file.GetBlock(0)->SetSourceEnergy(1486.6);
    // The window is given on the scale of block 0 and the data come from block 1. The sources
    // differ by 1486.6 - 1253.6 = 233 eV, so 515 to 517 becomes 282 to 284, channels 4 to 8.
    b.SetSourceEnergy(1253.6);
    // Back to plain counts, or the values would again be multiplied by the 10 s of acquisition.
    b.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    lower = CDataPoint(515.0, 0.0);
    upper = CDataPoint(517.0, 0.0);
    file.GetBlockActiveDataRange(0, 1, subtract, lower, upper, 1, 0);
    EXPECT_EQ(lower.GetY(), 4.0);
    EXPECT_EQ(upper.GetY(), 8.0);

    // With regions and a background the range can be that of data less background.
    CVamasBlock& a = *file.GetBlock(0);
    a.AddRegion(CQuantRegion(1));
    // A constant background of 2, one value per channel, moves the range from 0..20 to -2..18. The
    // subtract flag stays 1 this time because there is something to subtract.
    a.m_background = std::make_unique<std::vector<double>>(21, 2.0);
    subtract = 1;
    file.GetBlockActiveDataRange(0, 0, subtract, lower, upper, 0, 0);
    EXPECT_EQ(subtract, 1);
    EXPECT_EQ(lower.GetY(), -2.0);
    EXPECT_EQ(upper.GetY(), 18.0);
    subtract = 0;
    file.GetBlockActiveDataRange(0, 0, subtract, lower, upper, 0, 1);
    EXPECT_EQ(lower.GetY(), 0.0);
    EXPECT_EQ(upper.GetY(), 20.0);

    // A file in mapping mode gives no abscissa values, even for a block index that worked before.
    file.GetExperiment().SetScanMode(kScanMapping);
    EXPECT_EQ(file.GetBlockAbscissaValues(0, n, x), 0);

    double values[] = {3, 1, 2};
    std::qsort(values, 3, sizeof(double), CompareDoublesAscending);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
    std::qsort(values, 3, sizeof(double), CompareDoublesDescending);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{3, 2, 1}));
}

// Takes the sensitivity factor for regions and components from a library with one entry, finding
// the entry by name.
TEST(VamasFileQueries, SensitivityFactorsComeFromTheElementLibrary)
{
    eltest::FakeView view;
    view.transform = eltest::EnergyScale(1486.6);
    view.file.emplace();
    CElementLib library;
    CElLibEntry entry;
    entry.m_element = "Si";
    entry.m_transition = "2p";
    entry.m_name = "Si 2p";
    entry.m_energy = 99.3;
    entry.m_fwhm = 1.2;
    entry.m_line_shape = "GL(30)";
    entry.m_rsf = 0.5;
    entry.m_source = "Al";
    // The index is built from the entries, so they must be in place before BuildIndex is called.
    library.m_entries = {entry};
    library.BuildIndex("Al", &*view.transform);

    CVamasFile file;
    VamasFileQueriesMakeFile(file, 1);
    CVamasBlock& b = *file.GetBlock(0);
    // The first name differs from the entry in case and outer blanks. It must still match, and is
    // then rewritten the library's way as "Si 2p".
    for (const char* name : {" si 2p ", "Unknown"}) {
        CQuantRegion r(1);
        r.SetName(name);
        b.AddRegion(r);
    }
    b.SetNumberOfComponents(1);
    b.GetComponent(0)->SetName("Si 2p");
    EXPECT_EQ(UpdateRSFsFromElementLibrary(file, &library), 1);
    EXPECT_EQ(b.GetRegion(0)->GetRSF(), 0.5);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "Si 2p");
    EXPECT_EQ(b.GetRegion(1)->GetRSF(), 1.0) << "a name the library does not know stays";
    EXPECT_EQ(b.GetComponent(0)->GetRsf(), 0.5);
}
