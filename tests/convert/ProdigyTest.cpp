// SpecsLab Prodigy (SpecsLab2) xy exports: the real export and synthetic
// files for snapshot mode, external channels and cycle lines.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using convtest::ReadVamas;

// Gives the path of the sample itself. The tests that convert it first copy its bytes to a
// temporary directory, because the output is written beside the input.
std::string RealFile()
{
    return std::string(QUORXPS_TESTDATA_DIR) + "/specs-mm-specs.xy";
}

// Converts real and synthetic exports in a temporary directory and checks the blocks read back
// from the written file. Each test starts with fresh settings, and the excitation energy of a
// converted file is left in them.
class Prodigy : public ::testing::Test {
protected:
    // Changes the path to the written file on success. The filter is gone on return, so tests that
    // check its error or warning text build their own.
    int Convert(std::string& path)
    {
        CInputFilter filter(settings, ShownReporter());
        return filter.ConvertSniffedTextFile(path, 0);
    }

    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
};

TEST_F(Prodigy, RealExportMatchesTheIndependentReaders)
{
    // Binary mode keeps the sample's line ends as they are, so the copy is byte for byte the same.
    std::ifstream in(RealFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string path = dir.Write("specs-mm-specs.xy", text.str());
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    EXPECT_EQ(path, dir.Path("specs-mm-specs.xy.vms"));
    // The energy in the file, 1486.61, takes the place of the one in the settings and is the one
    // the scale below is computed from.
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 1486.61);

    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetScanMode(), kScanRegular);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.GetBlockIdentifier(), "P 2p");
    EXPECT_EQ(block.GetSampleIdentifier(), "specs-mm-specs.xy");
    EXPECT_EQ(block.GetNumberOfScans(), 50);
    EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.1);
    std::string source;
    block.GetAnalysisSourceLabel(source);
    EXPECT_EQ(source, "Al");
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    ASSERT_EQ(y.size(), 401u);
    // Binding energies become kinetic ones: 1486.61 - 139.87 = 1346.74, rising by 0.05 as the
    // binding energy falls.
    EXPECT_NEAR(x[0], 1486.61 - 139.87, 1e-9);
    EXPECT_NEAR(x[1] - x[0], 0.05, 1e-9);
    // Counts per second times dwell times scans; the transmission is 1
    // whatever the file's transmission column holds.
    EXPECT_NEAR(y[0], 661.88211 * 5.0, 1e-6);
    int n = 0;
    const double* transmission = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(1, n, transmission));
    ASSERT_EQ(n, 401);
    EXPECT_EQ(std::vector<double>(transmission, transmission + n), std::vector<double>(401, 1.0));

    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv not installed";
    // The outside reader takes in both the original export and the converted file, so the
    // conversion is checked without relying on the project's own reader.
    const auto input = convtest::ReadWithXyconv(RealFile(), "specsxy");
    const auto output = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(input.size(), 1u);
    ASSERT_EQ(output.size(), 1u);
    ASSERT_EQ(input[0].columns.at(0).size(), 401u);
    ASSERT_EQ(output[0].columns.at(1).size(), 401u);
    for (std::size_t i = 0; i < 401; ++i) {
        EXPECT_NEAR(output[0].columns[0][i], 1486.61 - input[0].columns[0][i], 1e-6) << i;
        // The tolerance grows with the count rate, because a fixed one would be too strict for
        // large values or too loose for small ones.
        EXPECT_NEAR(output[0].columns[1][i], input[0].columns[1][i] * 5.0, 1e-6 * input[0].columns[1][i]) << i;
        EXPECT_NEAR(y[i], output[0].columns[1][i], 1e-9 * y[i]) << i;
    }
}

// A two-region export: the first in snapshot mode (no "# Scan Mode:" line
// before it), kinetic axis, an external channel curve that is skipped.
const char* const kSnapshot =
    "# Created by:        SpecsLab Prodigy, Version 4.0\n"
    "#   Energy Axis:      Kinetic Energy\n"
    "#   Count Rate:       Counts\n"
    "# Region:  C1s\n"
    "# Values/Curve:      3\n"
    "# Dwell Time:        0.5\n"
    "# Number of Scans:   2\n"
    "# Kinetic Energy:    1200\n"
    "# Excitation Energy: 1253.6\n"
    "# Source:            X-Ray\n"
    "# Cycle: 1, Scan: 2, Channel: 5\n"
    "# ColumnLabels: energy counts\n#\n"
    "1200 10\n1201 20\n1202 30\n"
    "# External Channel Data Cycle: 0\n"
    "# ColumnLabels: energy counts\n#\n"
    "1200 99\n1201 99\n1202 99\n"
    "# Region:O1s\n"
    "# Source:            Beamline 3\n"
    "# Cycle: 0, Curve: 3\n"
    "# ColumnLabels: energy counts\n#\n"
    "900 1\n901 2\n902 3\n";

TEST_F(Prodigy, SnapshotRegionsAndCycles)
{
    // The second region repeats neither the values per curve nor the excitation energy, so both
    // must carry over from the first.
    std::string path = dir.Write("snap.xy", kSnapshot);
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetScanMode(), kScanIrregular);
    // Two blocks from three tables: the external channel curve, with its 99s, gives no block.
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    const char* names[] = {"C1s", "1s"};
    // The two variables come from the cycle line. "Scan: 2, Channel: 5" gives channel 5 and scan
    // 2; "Curve: 3" has no channel, which gives 0, and its 3 takes the place of the scan.
    const double channel[] = {5, 0};
    const double scan[] = {2, 3};
    // The X-ray source is named after its energy, 1253.6 giving Mg, while the beamline source
    // becomes Sync.
    const char* sources[] = {"Mg", "Sync"};
    for (int b = 0; b < 2; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.GetBlockIdentifier(), names[b]);
        // In snapshot layout each block carries its energies as an ordinate too, so there are
        // three: kinetic energy, intensity and transmission.
        EXPECT_EQ(block.GetNumberOfCorrespondingVariables(), 3);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), channel[b]);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(1), scan[b]);
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, sources[b]);
    }
    if (!convtest::HaveProgram("python3"))
        GTEST_SKIP() << "python3 not installed";
    const auto blocks = convtest::ReadWithPython(path);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].labels, (std::vector<std::string>{"Kinetic Energy", "Intensity", "Transmission"}));
    // Kinetic axis: the energies as read; counts taken as they are.
    EXPECT_EQ(blocks[0].columns[0], (std::vector<double>{1200, 1201, 1202}));
    // Intensity is the second label but sits in column 2, because the columns begin with the
    // abscissa and the labels do not.
    EXPECT_EQ(blocks[0].columns[2], (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(blocks[1].columns[2], (std::vector<double>{1, 2, 3}));
}

TEST_F(Prodigy, FilesWithoutAValueToConvertWriteNothing)
{
    struct Case {
        const char* name;
        std::string content;
        int expected;
        const char* reason;
    };
    // The three header lines that every case starts with; on its own this is a file that stops
    // before any curve.
    const std::string head = "# Created by: SpecsLab2\n# Scan Mode: FixedAnalyzerTransmission\n# Region: A\n";
    const Case cases[] = {
        {"no curve", head, CInputFilter::kNotConverted, "the file ends in the header of region A, before any curve"},
        {"text ends after the column labels", head + "# Values/Curve: 3\n# ColumnLabels: e c\n",
         CInputFilter::kNotConverted, "the file ends after the column labels of region A"},
        {"no value before a line that is no pair", head + "# Values/Curve: 3\n# ColumnLabels: e c\n\nx\n3 4\n",
         CInputFilter::kNotConverted, "line 7 is not two numbers, inside curve 1 (region A), before its first value"},
        {"no count of values", head + "# Values/Curve: 0\n# ColumnLabels: e c\n\n1 2\n", CInputFilter::kBadValue,
         "region A gives 0 values a curve (\"# Values/Curve:\"), which is no count of values"},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("bad.xy", c.content);
        const std::string before = path;
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertSniffedTextFile(path, 0), c.expected) << c.name;
        // Searching backwards from position 0 can match only at the start, so this checks how the
        // text begins and lets it go on after the reason.
        EXPECT_EQ(filter.m_error_text.rfind(c.reason, 0), 0u) << c.name << ": " << filter.m_error_text;
        EXPECT_EQ(path, before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(before + ".vms")) << c.name;
    }
}

// A count of values far beyond what the text holds: the curve takes the
// pairs there are, and nothing is allocated for the rest.
TEST_F(Prodigy, ACountBeyondTheTextKeepsThePairsThereAre)
{
    // The count still fits a 32-bit int, so it is not refused as out of range; it has to be
    // limited by the two rows that follow.
    const std::string text = "# Created by: SpecsLab2\n# Scan Mode: FixedAnalyzerTransmission\n# Region: A\n"
                             "# Values/Curve: 2000000000\n# ColumnLabels: e c\n\n290 1\n289 2\n";
    std::string path = dir.Write("count.xy", text);
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(filter.m_warning_text,
              "region A gives 2000000000 values a curve (\"# Values/Curve:\"); its curve 1 has the 2 the file holds");
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    std::vector<double> x, y;
    convtest::BlockXY(*file->GetBlock(0), x, y);
    // The block has two points only. It is not filled up with zeros to the count, as a curve cut
    // inside its table is in the tests below.
    EXPECT_EQ(y, (std::vector<double>{1, 2}));
}

// One O 1s curve of three points, its energies kinetic (955.4 up) or
// binding (531.2 down), under the export settings given.
std::string AxisFile(const std::string& settings, bool kinetic)
{
    // The two axes describe the same points, since 1486.6 - 531.2 = 955.4, and the rows run so
    // that the kinetic energy rises in both. Dwell time and scans give a factor of 0.5 * 4 = 2 for
    // count rates.
    return "# Created by:        SpecsLab2, Version 2.48\n# XY-Serializer Export Settings: as follows\n" + settings +
           "# Region:            O 1s\n# Scan Mode:         FixedAnalyzerTransmission\n# Number of Scans:   4\n"
           "# Values/Curve:      3\n# Dwell Time:        0.5\n# Excitation Energy: 1486.6\n" +
           (kinetic ? "# Kinetic Energy:    955.4\n" : "# Binding Energy:    531.2\n") +
           "# Cycle: 0, Curve: 0\n# ColumnLabels: energy counts\n#\n" +
           (kinetic ? "955.4 10\n955.5 20\n955.6 30\n" : "531.2 10\n531.1 20\n531.0 30\n");
}

TEST_F(Prodigy, BothSpellingsOfTheAxisAndCountRateSettings)
{
    struct Case {
        const char* name;
        std::string settings;
        bool kinetic;
        double factor;  // dwell times scans for count rates
    };
    // Each spelling is tried with both axes and with both kinds of intensity, so a setting that is
    // not recognised shows up as a wrong scale or a wrong factor.
    const Case cases[] = {
        {"older export, kinetic axis and count rates",
         "#   Kinetic Energy Axis:      yes\n#   Counts Per Second:        yes\n", true, 2.0},
        {"older export, binding axis and counts", "#   Kinetic Energy Axis:      no\n#   Counts Per Second:        no\n",
         false, 1.0},
        {"newer export, kinetic axis and counts", "#   Energy Axis:              Kinetic Energy\n#   Count Rate:   Counts\n",
         true, 1.0},
        {"newer export, binding axis and count rates",
         "#   Energy Axis:              Binding Energy\n#   Count Rate:   Counts per Second\n", false, 2.0},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("o1s.xy", AxisFile(c.settings, c.kinetic));
        ASSERT_EQ(Convert(path), CInputFilter::kConverted) << c.name;
        auto file = ReadVamas(path);
        ASSERT_TRUE(file) << c.name;
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(0), x, y);
        ASSERT_EQ(x.size(), 3u) << c.name;
        // Kinetic energies either way: O 1s at 955.4 eV, 531.2 eV below the photons.
        EXPECT_NEAR(x[0], 955.4, 1e-9) << c.name;
        EXPECT_NEAR(x[2], 955.6, 1e-9) << c.name;
        // Counts stay as they are, and rates are multiplied by 2, so the first row gives 10 or 20.
        EXPECT_EQ(y, (std::vector<double>{10 * c.factor, 20 * c.factor, 30 * c.factor})) << c.name;
    }
}

TEST_F(Prodigy, AFileThatEndsInALaterRegionHeaderKeepsTheEarlierCurvesAndSaysSo)
{
    const std::string whole = AxisFile("", false);
    // Appends the region once more, from its "# Region:" line on, to make an export with two
    // curves and one file header.
    std::string text = whole + whole.substr(whole.find("# Region:"));
    // Searching from the end finds the count line of the second region, so that region keeps its
    // name but has neither a count nor a table. The warning can therefore name it.
    text.resize(text.rfind("# Values/Curve:"));
    std::string path = dir.Write("cut.xy", text);
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(filter.m_warning_text,
              "the file ends early, in the header of region O 1s; the 1 curve(s) before it were converted");
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetNumberOfBlocks(), 1);
}

// One region of three points in the scan mode given, in an export of
// binding energies, some with a transmission column.
std::string ScanModeFile(const std::string& mode, const std::string& labels, const std::string& region_energy,
                         const std::string& rows)
{
    // The intensities are declared as counts and no dwell time is given, so the ordinates in the
    // rows are expected back unchanged.
    return "# Created by:        SpecsLab Prodigy, Version 4.86\n"
           "#   Energy Axis:              Binding Energy\n#   Count Rate:   Counts\n"
           "# Region:            Scan\n# Scan Mode:         " + mode + "\n# Values/Curve:      3\n"
           "# Excitation Energy: 525\n" + region_energy + "\n# Cycle: 0, Curve: 0\n# ColumnLabels: " + labels +
           "\n#\n" + rows;
}

// The abscissa is what the curve's first column holds, named as what it
// is; the transmission is 1 whatever the file's transmission column holds.
TEST_F(Prodigy, EachScanModeGetsTheAxisItsCurveHolds)
{
    struct Case {
        const char* name;
        std::string text;
        const char* label;
        std::vector<double> x, transmission;
    };
    // The file header declares binding energies for all three, but only the third curve holds
    // them. Its scale is converted, 525 - 290 = 235, while the photon energies and the point
    // indexes must be left as read.
    const Case cases[] = {
        // The photon energy is scanned at a fixed kinetic energy of 50 eV.
        {"constant final state",
         ScanModeFile("ConstantFinalState", "energy counts transmission", "# Kinetic Energy:    50",
                      "525 1 78.8\n540 2 78.8\n555 3 78.8\n"),
         "Photon Energy", {525, 540, 555}, {1, 1, 1}},
        // Points counted at fixed energies.
        {"fixed energies", ScanModeFile("FixedEnergies", "index counts", "# Kinetic Energy:    706", "0 1\n1 2\n2 3\n"),
         "Point Index", {0, 1, 2}, {1, 1, 1}},
        // Binding energies 290 down from 525 eV photons: kinetic 235 up.
        {"fixed analyser transmission",
         ScanModeFile("FixedAnalyzerTransmission", "energy counts/s transmission", "# Binding Energy:    290",
                      "290 1 2.5\n289.5 2 2.25\n289 3 2\n"),
         "Kinetic Energy", {235, 235.5, 236}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("mode.xy", c.text);
        ASSERT_EQ(Convert(path), CInputFilter::kConverted);
        auto file = ReadVamas(path);
        ASSERT_TRUE(file);
        CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.GetAbscissaLabel(), c.label);
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        ASSERT_EQ(x.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(x[i], c.x[i], 1e-9) << i;
        EXPECT_EQ(y, (std::vector<double>{1, 2, 3}));
        int n = 0;
        const double* t = nullptr;
        ASSERT_TRUE(block.GetOrdinateArray(1, n, t));
        // The transmission columns of the first and third case hold 78.8 and about 2, so ones here
        // show that these values are not taken over.
        EXPECT_EQ(std::vector<double>(t, t + n), c.transmission);
    }
    // Each region keeps its own mode: a constant-final-state region after
    // an ordinary one, in snapshot layout too.
    const std::string two = ScanModeFile("FixedAnalyzerTransmission", "energy counts", "# Binding Energy:    290",
                                         "290 1\n289.5 2\n289 3\n") +
                            "# Region:            CFS\n# Scan Mode:         ConstantFinalState\n"
                            "# Kinetic Energy:    50\n# ColumnLabels: energy counts\n#\n525 4\n540 5\n555 6\n";
    // The second region gives no values per curve and has no cycle line. It uses the 3 of the
    // region before it, but not that region's scan mode.
    std::string path = dir.Write("two.xy", two);
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Kinetic Energy");
    EXPECT_EQ(file->GetBlock(1)->GetAbscissaLabel(), "Photon Energy");
    // Treated as a binding energy, the 525 would give 525 - 525 = 0, so this start shows that the
    // photon energies were not converted.
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetAbscissaStart(), 525);
}

// Damaged variants of the real export: each is refused with its line, or
// converted with a warning that says what may be wrong.
// An angle-resolved UPS export: each curve's non-energy ordinate (its
// emission angle) is kept in its block's comments, and the analysis method
// and the UV source of the header give the blocks' technique and source
// label.
TEST_F(Prodigy, AngleResolvedUpsCurvesKeepTheirAngleMethodAndSource)
{
    // The header names both method and source, so technique and label can be checked against the
    // file instead of the settings.
    std::string text = "# Created by:        SpecsLab Prodigy, Version 4.86\n"
                       "#   Energy Axis:              Kinetic Energy\n#   Count Rate:   Counts\n"
                       "# Region:            Valence Band\n# Analysis Method:   UPS\n"
                       "# Analyzer:          PHOIBOS 150\n# Analyzer Lens:     WideAngleMode:40V\n"
                       "# Scan Mode:         FixedAnalyzerTransmission\n# Curves/Scan:       2\n"
                       "# Values/Curve:      3\n# Excitation Energy: 21.2182\n# Kinetic Energy:    15\n"
                       "# Pass Energy:       10\n# Source:            UVS\n# Comment:           \n#\n";
    const char* angles[] = {"-12.5", "-12.25"};
    for (int c = 0; c < 2; ++c) {
        // Each curve has its own angle line between its cycle line and its column labels, so the
        // angle must be taken anew for each block.
        text += "# Cycle: 0, Curve: " + std::to_string(c) + "\n# NonEnergyOrdinate: " + angles[c] +
                "\n#\n# ColumnLabels: energy counts\n#\n";
        for (int i = 0; i < 3; ++i)
            text += std::to_string(15 + 0.1 * i) + " " + std::to_string(100 * (c + 1) + i) + "\n";
        text += "#\n";
    }
    std::string path = dir.Write("arpes.xy", text);
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        CVamasBlock& block = *file->GetBlock(b);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        // Searches all the comment lines, so the test does not depend on where among them the
        // angle is put.
        EXPECT_NE(std::find(comments.begin(), comments.end(), std::string("NonEnergyOrdinate: ") + angles[b]),
                  comments.end());
        EXPECT_EQ(block.GetTechnique(), kTechniqueUPS);
        std::string source;
        block.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, "He I");
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), 15.0);
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        // Plain counts: the first curve gives 100, 101, 102 and the second 200, 201, 202, so
        // values mixed between curves would be noticed.
        EXPECT_EQ(y, (std::vector<double>{100.0 * (b + 1), 100.0 * (b + 1) + 1, 100.0 * (b + 1) + 2}));
    }
    // The real XPS export keeps its technique and its X-ray source named by the energy.
    std::string real = RealFile();
    std::ifstream in(real, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The settings still hold what the UPS file left in them, so this also checks that the XPS
    // export is not labelled by its predecessor.
    path = dir.Write("xps.xy", bytes.str());
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto xps = ReadVamas(path);
    ASSERT_TRUE(xps);
    std::string source;
    xps->GetBlock(0)->GetAnalysisSourceLabel(source);
    EXPECT_EQ(source, "Al");
    EXPECT_EQ(xps->GetBlock(0)->GetTechnique(), kTechniqueXPS);
}

TEST_F(Prodigy, DamagedRealExports)
{
    std::ifstream in(RealFile(), std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string good = whole.str();
    // Works on a copy and changes the first match only. If the text is not in the sample, replace
    // throws, so a case cannot go through without its damage.
    auto edit = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Cut inside the last value (2.4232947 becomes 2.4232, without a line end).
    const std::string cut = good.substr(0, good.rfind("\r\n\r\n") - 3);
    struct Case {
        const char* name;
        std::string text;
        int expected;
        const char* error;
        const char* warning;
    };
    const Case cases[] = {
        {"cut inside the last value", cut, CInputFilter::kConverted, "",
         "line 440, the last, has no line end: the file may be cut inside its last value"},
        {"scans beyond an int", edit("# Number of Scans:   50", "# Number of Scans:   99999999999999999999"),
         CInputFilter::kBadValue, "line 21 (\"# Number of Scans:   99999999999999999999\") holds a number out of range",
         ""},
        {"negative scans", edit("# Number of Scans:   50", "# Number of Scans:   -1"), CInputFilter::kBadValue,
         "line 21 (\"# Number of Scans:   -1\") holds a number out of range", ""},
        {"dwell beyond a double", edit("# Dwell Time:        0.1", "# Dwell Time:        1e999"),
         CInputFilter::kBadValue, "line 24 (\"# Dwell Time:        1e999\") holds a number out of range", ""},
        {"transmission value missing", edit("139.82  660.66791  2.4412355", "139.82  660.66791"),
         CInputFilter::kConverted, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("damaged.xy", c.text);
        CInputFilter filter(settings, ShownReporter());
        EXPECT_EQ(filter.ConvertSniffedTextFile(path, 0), c.expected);
        EXPECT_EQ(filter.m_error_text, c.error);
        EXPECT_EQ(filter.m_warning_text, c.warning);
        EXPECT_EQ(std::filesystem::exists(dir.Path("damaged.xy.vms")), c.expected == CInputFilter::kConverted);
        // All cases use the same file name, so an output left here would make the next refused
        // case look as if it had written one.
        std::filesystem::remove(dir.Path("damaged.xy.vms"));
    }
    // The row without its transmission is still the curve's second point.
    std::string path = dir.Write("row.xy", edit("139.82  660.66791  2.4412355", "139.82  660.66791"));
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    int n = 0;
    const double* y = nullptr;
    const double* t = nullptr;
    ASSERT_TRUE(file->GetBlock(0)->GetOrdinateArray(0, n, y));
    ASSERT_TRUE(file->GetBlock(0)->GetOrdinateArray(1, n, t));
    ASSERT_EQ(n, 401);
    // The second row is at 139.82, and its rate is multiplied by 5 as in the undamaged file; a
    // skipped row would put the third value here.
    EXPECT_NEAR(y[1], 660.66791 * 5.0, 1e-9);
    EXPECT_EQ(std::vector<double>(t, t + 3), (std::vector<double>{1.0, 1.0, 1.0}));
}

// The real export cut inside its table: the curve keeps the values read
// before the cut, on the whole curve's scale, and the rest are 0.
TEST_F(Prodigy, RealExportCutInsideItsTableKeepsTheValuesBeforeTheCut)
{
    std::ifstream in(RealFile(), std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string good = whole.str();
    // The undamaged export is converted first, to give the reference that the cut ones are
    // compared with.
    std::string path = dir.Write("whole.xy", good);
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto full = ReadVamas(path);
    ASSERT_TRUE(full);
    std::vector<double> full_x, full_y;
    convtest::BlockXY(*full->GetBlock(0), full_x, full_y);
    ASSERT_EQ(full_y.size(), 401u);

    // Row 200 (line 240) is "129.87  1711.4248  2.432238".
    std::size_t row200 = 0;
    for (int line = 1; line < 240; ++line)
        row200 = good.find('\n', row200) + 1;
    // The cuts below count characters within this row, so the test stops if the sample has a
    // different one here.
    ASSERT_EQ(good.compare(row200, 9, "129.87  1"), 0);
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t read;
        const char* warning;
    };
    // Seven characters of the row leave "129.87 ", one number and no pair, so 200 values are read.
    // Nine leave "129.87  1", which reads as a pair with the intensity 1, so 201 are read and the
    // last one may be cut.
    const Case cases[] = {
        {"after 200 whole rows", row200, 200,
         "the file ends inside curve 1 (region P 2p), after 200 of its 401 values; the rest are 0"},
        {"inside the first number of row 200", row200 + 7, 200,
         "the file ends inside curve 1 (region P 2p), after 200 of its 401 values; the rest are 0"},
        // The part row reads as its two numbers.
        {"before the transmission of row 200", row200 + 9, 201,
         "the file ends inside curve 1 (region P 2p), after 201 of its 401 values; the rest are 0; "
         "line 240, the last, has no line end: the file may be cut inside its last value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cut = dir.Write("cut.xy", good.substr(0, c.size));
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(cut, 0), CInputFilter::kConverted);
        EXPECT_EQ(filter.m_warning_text, c.warning);
        auto file = ReadVamas(cut);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        CVamasBlock& block = *file->GetBlock(0);
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        // The block keeps its full length even though the rows are missing, unlike a curve whose
        // count goes far beyond the text.
        ASSERT_EQ(y.size(), 401u);
        int n = 0;
        const double* t = nullptr;
        ASSERT_TRUE(block.GetOrdinateArray(1, n, t));
        for (std::size_t i = 0; i < 401; ++i) {
            // The scale is compared over all 401 points, including those never read: it goes on
            // with the step of the curve.
            EXPECT_NEAR(x[i], full_x[i], 1e-6) << i;
            if (i < 200) {
                EXPECT_EQ(y[i], full_y[i]) << i;
            } else {
                // Points that were not read still get a transmission of 1; only their intensity is
                // 0.
                EXPECT_EQ(t[i], 1.0) << i;
                // With 201 values read, point 200 holds the cut intensity 1 times the factor 5;
                // every other point from 200 on is 0.
                EXPECT_EQ(y[i], i < c.read ? 1.0 * 5.0 : 0.0) << i;
            }
        }
    }
}

// A line that is no pair ends the reading: the curve keeps what was read
// before it and later curves are not converted; a text that ends before a
// curve's values keeps the curves before it.
TEST_F(Prodigy, ReadingEndsAtALineThatIsNoPairOrAtTheEndOfTheText)
{
    const std::string one = AxisFile("", false);
    const std::string region = one.substr(one.find("# Region:"));
    std::string no_pair = one + region;
    no_pair.insert(no_pair.find("531.0 30"), "x\n");
    std::string labels_only = one + region;
    // The last lone # stands between the second region's column labels and its rows, so the text
    // now ends with those labels.
    labels_only.resize(labels_only.rfind("#\n"));
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> y;
        const char* warning;
    };
    // No axis or rate settings are given, and the values are expected as rates: 10 becomes 20
    // through the factor 0.5 * 4. In the first case the third value was never reached and is 0.
    const Case cases[] = {
        {"no pair", no_pair, {20, 40, 0},
         "line 15 is not two numbers, inside curve 1 (region O 1s), after 2 of its 3 values; the rest are 0; "
         "the 1 curve(s) after it were not converted"},
        {"ends after the column labels", labels_only, {20, 40, 60},
         "the file ends after the column labels of region O 1s; the 1 curve(s) before it were converted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write("stop.xy", c.text);
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
        EXPECT_EQ(filter.m_warning_text, c.warning);
        auto file = ReadVamas(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        std::vector<double> x, y;
        convtest::BlockXY(*file->GetBlock(0), x, y);
        EXPECT_EQ(y, c.y);
        ASSERT_EQ(x.size(), 3u);
        // The scale comes from the rows that were read: 1486.6 - 531.2 = 955.4, and the next point
        // is at 955.5.
        EXPECT_NEAR(x[0], 1486.6 - 531.2, 1e-9);
        EXPECT_NEAR(x[1], 1486.6 - 531.1, 1e-9);
    }

    // Snapshot layout: the kinetic energies not read go on along the curve's scale.
    const std::string snapshot = kSnapshot;
    // The cut leaves two of the three rows of the first region and takes away everything after
    // them, so one block remains.
    std::string path = dir.Write("snap.xy", snapshot.substr(0, snapshot.find("1202 30")));
    ASSERT_EQ(Convert(path), CInputFilter::kConverted);
    auto file = ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    int n = 0;
    const double* kinetic = nullptr;
    const double* intensity = nullptr;
    // In snapshot layout ordinate 0 is the kinetic energy and ordinate 1 the intensity; in the
    // regular layout they are the counts and the transmission.
    ASSERT_TRUE(file->GetBlock(0)->GetOrdinateArray(0, n, kinetic));
    ASSERT_TRUE(file->GetBlock(0)->GetOrdinateArray(1, n, intensity));
    // Only 1200 and 1201 were read. The 1202 continues their step of 1, while the intensity
    // belonging to it stays 0.
    EXPECT_EQ(std::vector<double>(kinetic, kinetic + n), (std::vector<double>{1200, 1201, 1202}));
    EXPECT_EQ(std::vector<double>(intensity, intensity + n), (std::vector<double>{10, 20, 0}));
}

}  // namespace
