// Region summary files, "[Info]" region text files and sweep text files.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A region summary file: `channels` per region, each region with its own
// "RgnInfo" section, decreasing binding energies 1200, 1199, ...
std::string SummaryFile(int channels, int regions, int points, const char* version = "2.01")
{
    std::string t = std::string(";v") + version + "\n;  Scan Summary\n;  Aq. Start: 10:00\nSummary of scan\nskip\n";
    t += std::to_string(channels) + " channels\ns\ns\ns\ns\n" + std::to_string(regions) + " regions\ns\ns\n";
    t += "more comment\nPhiDescr line\ns\ns\ns\ns\ns\ns\n1486.6 excitation\ns\ns\n";
    for (int r = 0; r < regions; ++r) {
        t += "RgnInfo\n" + std::to_string(points) + "\n4\n100\nskip\n20\nskip\n";
        for (int p = 0; p < points; ++p)
            t += std::to_string(1200 - p) + "\n";
        t += "data follows\n";
        for (int p = 0; p < points; ++p) {
            for (int c = 0; c < channels; ++c)
                t += std::to_string(2.5 + 100 * r + 10 * c + p) + " ";
            t += "\n";
        }
    }
    return t;
}

TEST(RegionSummary, RegionsAndChannelsBecomeBlocksScaledByDwellAndScans)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    std::string path = dir.Write("scan.txt", SummaryFile(2, 3, 4));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(path, dir.Path("scan.txt.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    for (int b = 0; b < 6; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        const int r = b / 2, c = b % 2;
        EXPECT_EQ(convtest::Species(block), "Region" + std::to_string(r));
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        ASSERT_EQ(y.size(), 4u);
        EXPECT_NEAR(x[0], 1486.6 - 1200, 1e-9);
        EXPECT_NEAR(x[1] - x[0], 1.0, 1e-9);
        // value x dwell 0.1 s x 4 scans x 1000
        EXPECT_NEAR(y[0], (2.5 + 100 * r + 10 * c) * 400, 1e-6);
        EXPECT_NEAR(y[3], (2.5 + 100 * r + 10 * c + 3) * 400, 1e-6);
        EXPECT_EQ(block.GetBlockIdentifier(), "scan.txt");
    }
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(path, "vamas");
        ASSERT_EQ(oracle.size(), 6u);
        EXPECT_NEAR(oracle[5].columns.at(1).at(0), (2.5 + 200 + 10) * 400, 1e-3);
    }

    // A file refused says why.
    const std::string good = SummaryFile(1, 2, 3);
    const auto edit = [&good](const std::string& from, const std::string& to) {
        return convtest::Replaced(good, from, to, true);
    };
    struct Bad {
        const char* name;
        std::string text;
        int result;
        const char* why;
    } bad[] = {
        {"version 2.00", SummaryFile(2, 1, 3, "2.00"), CInputFilter::kNotThisFormat, "its first line is not \";v2.01\""},
        {"values cut short", good.substr(0, good.size() - 12), CInputFilter::kNotConverted,
         "the file ends inside the values, at point 3 of region 2 of 2"},
        {"a value that is no number", edit("102.500000", "x"), CInputFilter::kNotConverted,
         "line 50: the value of channel 1 at point 1 of region 2 of 2 does not read as a number"},
        {"too many blocks", SummaryFile(1000, 1000, 1), CInputFilter::kBadValue,
         "its header gives 1000 channels and 1000 regions, more than the 200000 blocks it converts"},
        {"no points", SummaryFile(1, 1, 0), CInputFilter::kBadValue, "line 25: region 1 of 1 gives 0 points"},
        {"no summary line", ";v2.01\nother\n", CInputFilter::kNotConverted, "the file ends before its \"Summary\" line"},
        {"a channel count that is no number", edit("1 channels", "one channel"), CInputFilter::kNotConverted,
         "the number of channels (2 lines after the \"Summary\" of line 4) or of regions (7 lines after it) does not "
         "read"},
        {"no PhiDescr line", good.substr(0, good.find("PhiDescr")), CInputFilter::kNotConverted,
         "the file ends before its \"PhiDescr\" line"},
        {"an excitation energy that is no number", edit("1486.6 excitation", "Al"), CInputFilter::kNotConverted,
         "the excitation energy (7 lines after the \"PhiDescr\" of line 15) does not read"},
        {"a region without its RgnInfo line", good.substr(0, good.rfind("RgnInfo")), CInputFilter::kNotConverted,
         "the file ends before the \"RgnInfo\" line of region 2 of 2"},
        {"a dwell that is no number", edit("\n100\n", "\nlong\n"), CInputFilter::kNotConverted,
         "the points, scans, dwell time or pass energy after the \"RgnInfo\" of line 39 (region 2 of 2) do not read"},
        {"an energy that is no number", edit("1199\n", "x\n"), CInputFilter::kNotConverted,
         "the 3 energies after the \"RgnInfo\" of line 39 (region 2 of 2) do not read"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string p = dir.Write("bad.txt", b.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertScanSummaryFile(p), b.result);
        EXPECT_EQ(f.m_error_text, b.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
    // A last data line without its line end converts, and says the file may
    // be cut inside its last value.
    const std::string whole = SummaryFile(2, 1, 3);
    for (const std::size_t cut : {std::size_t{1}, std::size_t{3}}) {
        std::string q = dir.Write("unended.txt", whole.substr(0, whole.size() - cut));
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertScanSummaryFile(q), CInputFilter::kConverted) << cut;
        EXPECT_EQ(f.m_warning_text, "line 38, the last, has no line end: the file may be cut inside its last value")
            << cut;
    }
    std::string q = dir.Write("ended.txt", whole);
    CInputFilter ended(settings, ShownReporter());
    EXPECT_EQ(ended.ConvertScanSummaryFile(q), CInputFilter::kConverted);
    EXPECT_EQ(ended.m_warning_text, "");
    // A huge point count against a short file is the file ending early,
    // found before allocating.
    std::string huge = SummaryFile(1, 1, 2);
    huge.replace(huge.find("RgnInfo\n2\n"), 10, "RgnInfo\n2000000000\n");
    std::string p = dir.Write("huge.txt", huge);
    CInputFilter huge_filter(settings, ShownReporter());
    EXPECT_EQ(huge_filter.ConvertScanSummaryFile(p), CInputFilter::kNotConverted);
    EXPECT_EQ(huge_filter.m_error_text,
              "line 25: region 1 of 1 gives 2000000000 points of 1 channels, more than the rest of the file holds");
}

std::string RegionText(const std::string& lead, const std::string& regions)
{
    return "[Info]\nNumber of Regions=" + lead + regions;
}

TEST(RegionText, TheThreeLayoutsSetTheirBlocks)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string region1 =
        "[Region 1]\nRegion Name=C 1s\nSample=Au foil\nComments=first\nDate=today\nExcitation Energy=1486.6\n"
        "Energy Scale=Binding\nLow Energy=280\nHigh Energy=290\nEnergy Step=0.5\nStep Time=250\nTotal Time=9\n"
        "Number of Sweeps=3\nPass Energy= 20\nDimension 1 size=3\nDimension 1 scale=\n1200 1200.5\n1201\n"
        "[Data 1]\n1200 10\n1200.5 11\n1201 12\n";
    const std::string region2 = "[Region 2]\nRegion Name=O 1s\nLow Energy=500\n[Data 2]\n1 20\n2 21\n3 22\n";

    std::string v122 = dir.Write("v122.txt", RegionText("2\nVersion=1.2.2\n", region1 + region2));
    CInputFilter f122(settings, ShownReporter());
    ASSERT_EQ(f122.ConvertSniffedTextFile(v122, 0), CInputFilter::kConverted);
    auto file = convtest::ReadVamas(v122);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    CVamasBlock& b0 = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(b0, x, y);
    EXPECT_EQ(y, (std::vector<double>{10, 11, 12}));
    EXPECT_DOUBLE_EQ(x[0], 280);  // V122 knows no binding scale
    EXPECT_DOUBLE_EQ(b0.GetSignalCollectionTime(), 0.25);
    EXPECT_EQ(b0.GetNumberOfScans(), 3);
    EXPECT_EQ(b0.GetSampleIdentifier(), "Au foil");
    EXPECT_EQ(b0.GetNumberOfCommentLines(), 0);
    CVamasBlock& b1 = *file->GetBlock(1);
    double pass = 0.0;
    b1.GetAnalyserPassEnergy(pass);
    EXPECT_DOUBLE_EQ(pass, 20.0);  // kept from the first region
    EXPECT_EQ(b1.GetSampleIdentifier(), "");
    EXPECT_EQ(b1.GetBlockIdentifier(), "O 1s");

    std::string det = dir.Write("det.txt", RegionText("2\n", "Detector First X-Channel=1\n" + region1 + region2));
    CInputFilter fdet(settings, ShownReporter());
    ASSERT_EQ(fdet.ConvertSniffedTextFile(det, 0), CInputFilter::kConverted);
    file = convtest::ReadVamas(det);
    ASSERT_TRUE(file);
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_NEAR(x[0], 1486.6 - 1200, 1e-9);
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfCommentLines(), 2);

    const std::string v131_region =
        "[Region 1]\nRegion Name=Map\nExcitation Energy=1486.6\nEnergy Scale=Binding\nLow Energy=280\n"
        "Energy Step=1\nStep Time=100\nNumber of Sweeps=1\nPass Energy=50\n"
        "Dimension 1 size=2\nDimension 1 scale=1 2\nDimension 2 size=3\nDimension 2 scale=0 1 2\n"
        "[Data 1]\n1 5 6 7\n2 8 9 10\n";
    std::string v131 = dir.Write("v131.txt", RegionText("1\n", "Version=1.3.1\n" + v131_region));
    CInputFilter f131(settings, ShownReporter());
    ASSERT_EQ(f131.ConvertSniffedTextFile(v131, 0), CInputFilter::kConverted);
    if (convtest::HaveProgram("python3")) {
        const auto blocks = convtest::ReadWithPython(v131);
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_EQ(blocks[0].columns.size(), 4u);
        EXPECT_EQ(blocks[0].columns[3], (std::vector<double>{7, 10}));
        EXPECT_NEAR(blocks[0].columns[0][0], 1486.6 - 280, 1e-9);
    }
    std::string kinetic = dir.Write(
        "kin.txt", RegionText("1\n", "Version=1.3.1\n" + std::string(v131_region).insert(v131_region.find("Low"),
                                                                                              "Energy Unit=Kinetic\n")));
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertRegionFileV131(kinetic), CInputFilter::kConverted);
    file = convtest::ReadVamas(kinetic);
    ASSERT_TRUE(file);
    convtest::BlockXY(*file->GetBlock(0), x, y);
    EXPECT_DOUBLE_EQ(x[0], 280);

    // A file refused says why.
    struct Bad {
        const char* name;
        std::string text;
        int result;
        const char* why;
    } bad[] = {
        {"version 1.2.3", RegionText("1\nVersion=1.2.3\n", region1), CInputFilter::kNotThisFormat,
         "its third line is not \"Version=1.2.2\""},
        {"more regions than present", RegionText("3\nVersion=1.2.2\n", region1 + region2), CInputFilter::kNotConverted,
         "line 33: the file ends before the [Data] section of region 3 of the 3 its \"Number of Regions=\" gives"},
        {"blank before a key", RegionText("1\nVersion=1.2.2\n", "  Low Energy=280\n" + region1),
         CInputFilter::kNotConverted, "line 4: \"Low Energy=280\" does not begin with \"Low Energy=\""},
        {"step time without number", RegionText("1\nVersion=1.2.2\n", "Step Time=\n" + region1),
         CInputFilter::kNotConverted, "line 4: \"Step Time=\" does not hold a number"},
        {"region count", RegionText("300000\nVersion=1.2.2\n", region1), CInputFilter::kBadValue, "line 2: \"Number of Regions=300000\" holds a number out of range"},
        {"no points", RegionText("1\nVersion=1.2.2\n", "[Data 1]\n1 2\n"), CInputFilter::kBadValue, "line 5: region 1 gives no points (\"Dimension 1 size=\")"},
        {"short rows", RegionText("1\nVersion=1.2.2\n", region1.substr(0, region1.size() - 8)),
         CInputFilter::kNotConverted, "line 25: the file ends in row 3 of the 3 of region 1 (C 1s)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string p = dir.Write("bad.txt", b.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertRegionFileV122(p), b.result);
        EXPECT_EQ(f.m_error_text, b.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
}

std::string RealScientaText()
{
    std::ifstream in(std::string(QUORXPS_TESTDATA_DIR) + "/scienta-Ag_0001.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The instrument's own version 1.3.1 export: a binding-scale line followed by
// "Energy Unit=Kinetic", so the kinetic low energy starts the abscissa.
TEST(RegionText, RealScientaExportConvertsEveryRow)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string text = RealScientaText();
    ASSERT_FALSE(text.empty());
    std::vector<double> rows;
    {
        std::istringstream data(text.substr(text.find("[Data 1]") + 9));
        double x = 0.0, y = 0.0;
        while (data >> x >> y)
            rows.push_back(y);
    }
    ASSERT_EQ(rows.size(), 361u);
    std::string path = dir.Write("Ag_0001.txt", text);
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(path, dir.Path("Ag_0001.txt.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    ASSERT_EQ(y.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(y[i], rows[i], 1e-9 * rows[i]) << i;
    EXPECT_DOUBLE_EQ(x.front(), 138);
    EXPECT_NEAR(x.back(), 156, 1e-9);
    double pass = 0.0, source = 0.0;
    block.GetAnalyserPassEnergy(pass);
    block.GetSourceEnergy(source);
    EXPECT_EQ(pass, 50);
    EXPECT_EQ(source, 520);
    EXPECT_EQ(block.GetNumberOfScans(), 2);
    EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.203);
    EXPECT_EQ(block.GetBlockIdentifier(), "Ag3d");
    EXPECT_EQ(block.GetSampleIdentifier(), "Ag");
    std::vector<std::string> comments;
    block.GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{";", "2023-03-08"}));

}

// Damaged variants of the real export: refused with the line and what was
// wrong there, or converted with a warning where the last value may be cut.
TEST(RegionText, DamagedRealScientaExports)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    const std::string text = RealScientaText();
    auto edit = [&text](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Bad {
        const char* name;
        std::string text;
        int result;
        const char* error;
        const char* warning;
    } bad[] = {
        {"data section cut after ten rows", text.substr(0, text.find("[Data 1]") + 10 + 10 * 44),
         CInputFilter::kNotConverted, "line 47: region 1 (Ag3d) gives 361 rows of 1 values, more than the rest of the file holds",
         ""},
        {"cut inside the last value", text.substr(0, text.rfind("\r\n\r\n") - 3), CInputFilter::kConverted, "",
         "line 407, the last, has no line end: the file may be cut inside its last value"},
        {"sweeps beyond an int", edit("Number of Sweeps=2", "Number of Sweeps=99999999999999999999"),
         CInputFilter::kNotConverted, "line 15: \"Number of Sweeps=99999999999999999999\" holds a number out of range", ""},
        {"a letter for the pass energy", edit("Pass Energy=50", "Pass Energy=fifty"), CInputFilter::kNotConverted,
         "line 14: \"Pass Energy=fifty\" does not hold a number", ""},
        {"size beyond its scale", edit("Dimension 1 size=361", "Dimension 1 size=3610"), CInputFilter::kNotConverted,
         "line 9: the scale of dimension 1 holds 361 of the 3610 numbers its size gives (\"Dimension 1 size=3610\")", ""},
        // One flipped bit turns the exponent's last digit 2 into r.
        {"a flipped bit in a value", edit("3.81900000000000E+0002", "3.81900000000000E+000r"),
         CInputFilter::kNotConverted, "line 49: \"r\" in row 3 of the 361 of region 1 (Ag3d) is not a number", ""},
        {"more regions than the file holds", edit("Number of Regions=0001", "Number of Regions=0002"),
         CInputFilter::kNotConverted,
         "line 409: the file ends before the [Data] section of region 2 of the 2 its \"Number of Regions=\" gives", ""},
        {"a key with blanks before it", edit("Pass Energy=50", "  Pass Energy=50"), CInputFilter::kNotConverted,
         "line 14: \"Pass Energy=50\" does not begin with \"Pass Energy=\"", ""},
        {"a dimension line without its number", edit("Dimension 1 size=361", "Dimension x size=361"),
         CInputFilter::kNotConverted, "line 8: \"Dimension x size=361\" is not \"Dimension\", a number, \"size=\" and a number",
         ""},
        {"no regions", "[Info]\nNumber of Regions=0\nVersion=1.3.1\n", CInputFilter::kBadValue,
         "it holds no spectra, so no VAMAS file was written", ""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string p = dir.Write("bad.txt", b.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertSniffedTextFile(p, 0), b.result);
        EXPECT_EQ(f.m_error_text, b.error);
        EXPECT_EQ(f.m_warning_text, b.warning);
        EXPECT_EQ(std::filesystem::exists(dir.Path("bad.txt.vms")), b.result == CInputFilter::kConverted);
        std::filesystem::remove(dir.Path("bad.txt.vms"));
    }
}

std::string SweepFile(int sweeps, int sections, int columns)
{
    std::string t = "[Region 1]\nSES Wrapper Version=2.3.2\nRegion Name=Fermi\nSample=  \nExcitation Energy=21.2\n"
                     "Low Energy (eV)=15\nHigh Energy (eV)=16\nEnergy Step (eV)=0.5\nDwell Time (ms)=100\n"
                     "Number of Sweeps=" + std::to_string(sweeps) + "\nPass Energy (eV)=5\nNumber of Data Points=3\n";
    for (int s = 0; s < sections; ++s) {
        t += "[DATA " + std::to_string(s) + "]\n";
        for (int p = 0; p < 3; ++p)
            t += std::to_string(15 + 0.5 * p) + (columns == 3 ? " 0 " : " ") + std::to_string(100 * s + p) + "\n";
        t += "between sections\n";
    }
    return t;
}

TEST(SweepText, TheLayoutDecidesTheBlocksAndTheirVariable)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    struct Case {
        int sections, columns;
        int blocks;
        double first_value;
        std::vector<int> scans;
    } cases[] = {
        {5, 2, 5, 0.0, {4, 1, 1, 1, 1}},
        {4, 3, 4, 1.0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::string path = dir.Write("sweep.txt", SweepFile(4, c.sections, c.columns));
        CInputFilter filter(settings, ShownReporter());
        ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted) << c.columns;
        auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), c.blocks);
        for (int b = 0; b < c.blocks; ++b) {
            CVamasBlock& block = *file->GetBlock(b);
            EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), c.first_value + b);
            EXPECT_EQ(block.GetNumberOfScans(), c.scans[static_cast<std::size_t>(b)]);
            std::vector<double> x, y;
            convtest::BlockXY(block, x, y);
            EXPECT_EQ(y, (std::vector<double>{100.0 * b, 100.0 * b + 1, 100.0 * b + 2}));
            EXPECT_EQ(x, (std::vector<double>{15, 15.5, 16}));
            EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.1);
            EXPECT_EQ(block.GetBlockIdentifier(), "Fermi");
            EXPECT_EQ(block.GetSampleIdentifier(), "sweep.txt Dir:" + dir.Path(""));
        }
        std::filesystem::remove(path + ".vms");
    }
    // A file refused says why, in both layouts.
    const std::string good = SweepFile(4, 5, 2);
    const auto edit = [&good](const std::string& from, const std::string& to) {
        return convtest::Replaced(good, from, to);
    };
    const struct {
        const char* name;
        std::string text;
        int result;
        const char* three_columns;
        const char* two_columns;
    } bad[] = {
        {"no sweeps", SweepFile(0, 2, 2), CInputFilter::kNotConverted,
         "its \"Number of Sweeps=\" gives 0; 1 to 10000 convert", "its \"Number of Sweeps=\" gives 0; 1 to 10000 convert"},
        {"too many sweeps", SweepFile(10001, 2, 2), CInputFilter::kNotConverted,
         "its \"Number of Sweeps=\" gives 10001; 1 to 10000 convert",
         "its \"Number of Sweeps=\" gives 10001; 1 to 10000 convert"},
        {"a point count beyond the data", edit("Points=3", "Points=3000"), CInputFilter::kNotConverted,
         "its 4 blocks of 3000 points are more values than the rest of the file holds",
         "its 5 blocks of 3000 points are more values than the rest of the file holds"},
        {"a step that is no number", edit("Step (eV)=0.5", "Step (eV)=half"), CInputFilter::kNotConverted,
         "line 8: \"Energy Step (eV)=half\" is not its key at the start of the line and a number",
         "line 8: \"Energy Step (eV)=half\" is not its key at the start of the line and a number"},
        {"no data line", good.substr(0, good.find("[DATA")), CInputFilter::kNotConverted,
         "no \"[DATA\" line begins its values", "no \"[DATA\" line begins its values"},
        {"no points", edit("Points=3", "Points=0"), CInputFilter::kBadValue,
         "its \"Number of Data Points=\" gives 0", "its \"Number of Data Points=\" gives 0"},
        // Three numbers a point run on across the line ends of a table of two.
        {"a section missing", SweepFile(4, 3, 2), CInputFilter::kNotConverted,
         "line 17: point 2 of block 1 is not 3 numbers",
         "the file ends before the \"[DATA\" line of block 4 of 5"},
        {"a value that is no number", edit("15.500000 1\n", "15.500000 x\n"), CInputFilter::kNotConverted,
         "line 17: point 2 of block 1 is not 3 numbers", "line 15: point 2 of block 1 is not 2 numbers"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter three(settings, ShownReporter());
        EXPECT_EQ(three.ConvertSweepFile(p, 1), c.result);
        EXPECT_EQ(three.m_error_text, c.three_columns);
        CInputFilter two(settings, ShownReporter());
        EXPECT_EQ(two.ConvertSweepFile(p, 0), c.result);
        EXPECT_EQ(two.m_error_text, c.two_columns);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
}

}  // namespace
