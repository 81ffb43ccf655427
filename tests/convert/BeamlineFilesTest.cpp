// Infrared "#HDR" text, beamline CATCHER plot files and MDA text files.
#include "convert/InputFilter.h"

#include "ConvertFixtures.h"
#include "settings/Settings.h"
#include "support/ShownReporter.h"
#include "vamas/VamasBlock.h"

#include <filesystem>

namespace {

// Checks the conversion of three instrument text formats by generating each file, converting it
// and reading the VAMAS output back. InfraredFile, CatcherFile and MdaFile write values that
// follow from the row or column number, so an expected point can be worked out by hand and a
// misplaced one shows. The first good file of each format goes through ConvertSniffedTextFile; the
// tables of malformed cases call the format's own converter and compare result code, exact message
// and the absence of output. The converters also write to the caller's settings, so one conversion
// can change what the next starts from.
std::string InfraredFile(int points, int data_points)
{
    std::string t = "PE IR\nline 2\nline 3\n12/03/2020\n10:15\nline 6\nline 7\nline 8\n  Polymer film  \n";
    t += "#HDR\na\nb\nc\n Wavenumber \n %T \nd\ne\n4000\n-2\n" + std::to_string(points) + "\n#DATA\n";
    // points is what the header claims and data_points what is really written, so a test can make
    // the two disagree.
    for (int p = 0; p < data_points; ++p)
        t += std::to_string(4000 - 2 * p) + " " + std::to_string(50 + p) + "\n";
    return t;
}

TEST(InfraredText, TheDecreasingAxisIsNegatedAndTheTechniqueStays)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    // Starts from another technique, so that kFTIR after the conversion proves the converter wrote
    // it into the caller's settings.
    settings.FilterTechniqueState = CInputFilter::kXPS;
    std::string path = dir.Write("ir.txt", InfraredFile(3, 3));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    EXPECT_EQ(settings.FilterTechniqueState, CInputFilter::kFTIR);
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    // The axis falls from 4000 in steps of 2; with the sign changed it rises, and the intensities
    // can keep the order of the file.
    EXPECT_EQ(x, (std::vector<double>{-4000, -3998, -3996}));
    EXPECT_EQ(y, (std::vector<double>{50, 51, 52}));
    EXPECT_EQ(block.GetBlockIdentifier(), "Polymer film");
    EXPECT_EQ(block.GetAbscissaLabel(), "Wavenumber");
    std::vector<std::string> comments;
    block.GetCommentLines(comments);
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[1], "12/03/2020: 10:15");

    // A file refused says why.
    const auto edit = [](const std::string& text, const std::string& from, const std::string& to) {
        return convtest::Replaced(text, from, to);
    };
    // A count of 5 over 3 pairs is refused here, not filled up with zeros. The result is kBadValue
    // when there is no usable count (0, or no "#HDR" section) and kNotConverted in the other
    // cases.
    const struct {
        const char* name;
        std::string text;
        int expected;
        const char* why;
    } bad[] = {
        {"values short of the count", InfraredFile(5, 3), CInputFilter::kNotConverted,
         "the file ends inside the table, after 3 of its 5 points"},
        {"a count beyond the text", InfraredFile(5000, 3), CInputFilter::kNotConverted,
         "its \"#HDR\" section gives 5000 points, more than the rest of the file holds"},
        {"no points", InfraredFile(0, 3), CInputFilter::kBadValue,
         "its \"#HDR\" section gives 0 points; 1 to 20000000 convert"},
        {"no header section", "PE IR\n#DATA\n1 2\n", CInputFilter::kBadValue,
         "no \"#HDR\" section before its \"#DATA\" line gives its number of points"},
        {"a header section cut short", "PE IR\n#HDR\na\nb\n", CInputFilter::kNotConverted,
         "the file ends inside the \"#HDR\" section of line 2"},
        {"a step that is no number", edit(InfraredFile(3, 3), "\n-2\n", "\nx\n"), CInputFilter::kNotConverted,
         "the \"#HDR\" section of line 10 does not give its abscissa start, step and number of points (lines 18 to "
         "20)"},
        {"no data line", edit(InfraredFile(3, 3), "#DATA", "#NODATA"), CInputFilter::kNotConverted,
         "no \"#DATA\" line begins its table"},
        {"a value that is no number", edit(InfraredFile(3, 3), "3998 51", "3998 x"), CInputFilter::kNotConverted,
         "line 23: point 2 of the table is not two numbers"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::string p = dir.Write("bad.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertInfraredFile(p), c.expected);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
}

std::string CatcherFile(const std::string& positioner, int rows, int numbers, const std::string& extra = "")
{
    std::string t = "; VERSION: CATCHER_V1\n; PVNAME x\n; Comment:  gold  \n; Time Stamp: noon\n; Title: Survey 1\n"
                    "; Y Label: Counts\n" + extra + "; SCAN Data:\nskip\nIndex " + positioner + " more\nskip\nskip\n";
    for (int r = 0; r < rows; ++r) {
        t += std::to_string(r) + " " + std::to_string(280.0 + 0.1 * r);
        for (int k = 3; k <= numbers; ++k)
            t += " " + std::to_string(k == 3 || k == 4 ? 2.0 : r + 0.001 * k);
        t += "\n";
    }
    return t;
}

TEST(CatcherPlot, LayoutsRowsAndTheStep)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    settings.FilterExcitationEnergy = 1486.6;
    std::string path = dir.Write("plot.txt", CatcherFile("4xps:energyCalcRBV.C", 200, 15));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> x, y;
    convtest::BlockXY(block, x, y);
    ASSERT_EQ(y.size(), 200u);
    // Row 199 has the largest energy, 280 + 19.9 = 299.9, and so the smallest kinetic energy,
    // 1186.7; the points are stored from there upwards.
    EXPECT_NEAR(x[0], 1486.6 - 299.9, 1e-9);
    EXPECT_NEAR(x[1] - x[0], 0.1, 1e-12);
    // Row 0 holds 0.015 as its number 15, which times 100000 is 1500.
    EXPECT_NEAR(y[199], 0.015 * 100000, 1e-6);  // the first row lands last
    EXPECT_EQ(block.GetSampleIdentifier(), "gold");
    EXPECT_EQ(block.GetBlockIdentifier(), "Survey 1 plot.txt");
    EXPECT_EQ(convtest::Species(block), "Survey");
    if (convtest::HaveProgram("xyconv")) {
        const auto oracle = convtest::ReadWithXyconv(path, "vamas");
        ASSERT_EQ(oracle.size(), 1u);
        EXPECT_NEAR(oracle[0].columns.at(1).at(199), 1500, 1e-6);
    }

    // Layout 1: four blocks normalised by the third number; a zero norm gives 0.
    std::string triax = CatcherFile("4idc1:Triax:1:M:pos", 3, 15);
    triax.replace(triax.rfind("\n2 "), 1, "\n");
    std::string p1 = dir.Write("triax.txt", triax);
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertCatcherFile(p1), CInputFilter::kConverted);
    file = convtest::ReadVamas(p1);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(convtest::Species(*file->GetBlock(3)), "R3");
    convtest::BlockXY(*file->GetBlock(1), x, y);
    // Point 1 of block 1 comes from number 13 of row 1, divided by the norm 2: 1.013 * 100000 / 2
    // = 50650. With three rows, row 1 is the middle one in either order.
    EXPECT_NEAR(y[1], (1 + 0.013) * 100000 / 2.0, 1e-6);

    std::string sgm = dir.Write("sgm.txt", CatcherFile("4idc1:SGM1:EnergyRBV", 2, 16, "; 4idc1:SGM1:EnergyRBV 700.5\n"));
    CInputFilter f2(settings, ShownReporter());
    ASSERT_EQ(f2.ConvertCatcherFile(sgm), CInputFilter::kConverted);
    // The energy given in the extra line replaces the 1486.6 set above and stays in settings, so
    // the later conversions of this test start from 700.5.
    EXPECT_DOUBLE_EQ(settings.FilterExcitationEnergy, 700.5);
    file = convtest::ReadVamas(sgm);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetNumberOfBlocks(), 6);

    // Rows 0..99 and then another 0 give 100 points; the step is rounded.
    std::string restart = CatcherFile("4xps:energyCalcRBV.C", 100, 15) + "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n";
    std::string p3 = dir.Write("restart.txt", restart);
    ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertCatcherFile(p3), CInputFilter::kConverted);
    file = convtest::ReadVamas(p3);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfOrdinateValues(), 100);

    // A file refused says why.
    struct Bad {
        const char* name;
        std::string text;
        int result;
        const char* why;
    } bad[] = {
        {"no positioner", CatcherFile("other", 3, 15), CInputFilter::kBadValue,
         "line 9: the column titles name none of the positioners it converts (4xps:energyCalcRBV.C, "
         "4idc1:Triax:1:M:pos, 4idc1:SGM1:EnergyRBV)"},
        {"no rows", CatcherFile("4xps:energyCalcRBV.C", 0, 15), CInputFilter::kBadValue,
         "no row numbered from 0 follows the column titles of line 9"},
        {"short row", CatcherFile("4xps:energyCalcRBV.C", 3, 10), CInputFilter::kBadValue,
         "line 12: row 1 of the 3 holds fewer than the 15 numbers a row holds"},
        {"bad energy line", CatcherFile("4xps:energyCalcRBV.C", 3, 15, "; 4idc1:SGM1:EnergyRBV x\n"),
         CInputFilter::kBadValue, "line 7: \"; 4idc1:SGM1:EnergyRBV\" does not begin the line with a number after it"},
        {"no scan data", "; VERSION: CATCHER_V1\n; PVNAME\n", CInputFilter::kNotConverted,
         "no \"; SCAN Data:\" line begins its table"},
        {"titles cut short", "; VERSION: CATCHER_V1\n; SCAN Data:\nskip\n", CInputFilter::kNotConverted,
         "the file ends inside the column titles after its \"; SCAN Data:\" line"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::string p = dir.Write("bad.txt", b.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertCatcherFile(p), b.result);
        EXPECT_EQ(f.m_error_text, b.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
    // A short row is refused with its line, not read on from the next line.
    std::string p = dir.Write("short.txt", CatcherFile("4xps:energyCalcRBV.C", 3, 10));
    CInputFilter short_row(settings, ShownReporter());
    EXPECT_EQ(short_row.ConvertCatcherFile(p), CInputFilter::kBadValue);
    EXPECT_NE(short_row.m_error_text.find(": row 1 of the 3 holds fewer than the 15 numbers a row holds"), std::string::npos)
        << short_row.m_error_text;
}

// The step between the first two rows is taken to the nearest thousandth
// below 0.5, so that a step printed as 0.09999999 spans the same energies
// as 0.1; larger steps stay as they are.
TEST(CatcherPlot, SmallStepsAreTakenToTheNearestThousandth)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    // An excitation energy of 0 leaves the energies as printed, so the start stays 280 and the
    // increment is the step itself.
    settings.FilterExcitationEnergy = 0.0;
    const struct {
        const char* second;
        double step;
    } cases[] = {{"280.09999999", 0.1}, {"280.1004", 0.1}, {"280.0996", 0.1}, {"280.75", 0.75}, {"282", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        std::string text = CatcherFile("4xps:energyCalcRBV.C", 2, 15);
        // Finds the energy of row 1: three characters past the line break in front of "1 " is its
        // first digit, and the next space ends it. Searching from the end of the text lands in the
        // table and not in the header.
        const std::size_t row1 = text.rfind("\n1 ") + 3;
        text.replace(row1, text.find(' ', row1) - row1, c.second);
        std::string path = dir.Write("step.txt", text);
        ASSERT_EQ(CInputFilter(settings, ShownReporter()).ConvertCatcherFile(path), CInputFilter::kConverted);
        auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetAbscissaStart(), 280.0);
        EXPECT_NEAR(file->GetBlock(0)->GetAbscissaIncrement(), c.step, 1e-12);
    }
}

std::string MdaFile(const std::vector<std::string>& columns, int rows, double first = 200, double step = 0.5)
{
    std::string t = "# MDA File Version = 1.3\n# PV: name\n# Scan number = 17\n"
                    "# 4idc1:userStringCalc1.AA, Comment:, \"\"\n# Column Descriptions:\n";
    for (std::size_t c = 0; c < columns.size(); ++c)
        t += "  #  " + std::to_string(c + 1) + "  " + columns[c] + "\n";
    t += "\n# 1-D Scan Values\n";
    for (int r = 0; r < rows; ++r) {
        t += std::to_string(r + 1) + " " + std::to_string(first + step * r);
        for (std::size_t c = 2; c < columns.size(); ++c)
            t += " " + std::to_string(100 * c + r);
        t += "\n";
    }
    return t;
}

TEST(MdaText, DetectorColumnsBecomeLetteredBlocks)
{
    CScopedSettings app_settings;
    qxtest::CTempDir dir;
    CInputFilterSettings settings;
    settings.FilterExcitationEnergy = 1486.6;
    // Five columns less the index and the positioner leave three blocks; the fifth column becomes
    // one of them although it carries a positioner's name.
    std::string path = dir.Write("scan.mda.txt", MdaFile({"index", "4idc1:Triax:1:M:pos", "d1", "d2", "4xps:energyCalcRBV.C"}, 101));
    CInputFilter filter(settings, ShownReporter());
    ASSERT_EQ(filter.ConvertSniffedTextFile(path, 0), CInputFilter::kConverted);
    auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const char* letters[] = {"A", "B", "C"};
    for (int b = 0; b < 3; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(convtest::Species(block), letters[b]);
        // The value is the number in the "# Scan number = 17" line.
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), 17.0);
        EXPECT_EQ(block.GetSampleIdentifier(), "scan.mda.txt Dir:" + dir.Path(""));
        std::vector<double> x, y;
        convtest::BlockXY(block, x, y);
        ASSERT_EQ(y.size(), 101u);
        // The last of the 101 rows is at 200 + 0.5 * 100 = 250, and 1486.6 - 250 = 1236.6.
        EXPECT_NEAR(x[0], 1236.6, 1e-9);
        // Block b takes column b + 2, whose row 0 holds 100 (b + 2), so block 0 ends with 200.
        EXPECT_DOUBLE_EQ(y[100], 100.0 * (b + 2));  // layout 0: the first row lands last
    }
    // The letters count from 0 as spreadsheet columns do: 25 is the last single letter, 26 starts
    // the pairs and 52 moves the first letter on to B.
    EXPECT_EQ(CInputFilter::ColumnLetters(26), "AA");
    EXPECT_EQ(CInputFilter::ColumnLetters(51), "AZ");
    EXPECT_EQ(CInputFilter::ColumnLetters(52), "BA");

    // A file refused says why.
    const std::string good = MdaFile({"index", "pos", "d1"}, 3);
    const auto edit = [&good](const std::string& from, const std::string& to) {
        return convtest::Replaced(good, from, to);
    };
    const struct {
        const char* name;
        std::string text;
        int expected;
        const char* why;
    } bad[] = {
        {"misnumbered columns", edit("#  3", "#  4"), CInputFilter::kBadValue,
         "line 8 is not the description of column 3 (\"#  3 ...\")"},
        {"rows not numbered from 1", edit("Values\n1 ", "Values\n5 "), CInputFilter::kBadValue,
         "no row numbered from 1 follows its \"# 1-D Scan Values\" line"},
        {"no values line", edit("# 1-D Scan Values", "# Values"), CInputFilter::kNotConverted,
         "no \"# 1-D Scan Values\" line begins its table"},
        {"a scan number that is no number", edit("# Scan number = 17", "# Scan number = x"), CInputFilter::kBadValue,
         "line 3: \"# Scan number =\" gives no number"},
        {"an energy line too short", "# MDA\nx: 4idc1:SGM1:EnergyRBV, short\n" + good, CInputFilter::kBadValue,
         "line 2: \"4idc1:SGM1:EnergyRBV\" gives no energy that reads"},
    };
    // The last case puts two lines ahead of the unedited good text, so an energy line that does
    // not read is enough to refuse the whole file.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        std::string bad_path = dir.Write("bad.txt", c.text);
        CInputFilter f(settings, ShownReporter());
        EXPECT_EQ(f.ConvertMdaFile(bad_path), c.expected);
        EXPECT_EQ(f.m_error_text, c.why);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.txt.vms")));
    }
    std::string p;
    // Only the index and positioner columns: no spectra, a reason and no
    // file (a VAMAS file holds at least one block).
    p = dir.Write("positioner.txt", MdaFile({"index", "pos"}, 3));
    CInputFilter empty(settings, ShownReporter());
    EXPECT_EQ(empty.ConvertSniffedTextFile(p, 0), CInputFilter::kBadValue);
    EXPECT_EQ(empty.m_error_text, "it holds no spectra, so no VAMAS file was written");
    // A refused file leaves path at the input name, so a caller must look at the result before
    // treating path as the output.
    EXPECT_EQ(p, dir.Path("positioner.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("positioner.txt.vms")));
}

}  // namespace
