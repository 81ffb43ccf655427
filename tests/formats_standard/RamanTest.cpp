// Raman map texts (.ren) and Raman XML folders (.xml), built here from
// their layouts, read back by our reader.
#include "formats/standard/NistSTDFiles.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

// Rows of a raster of `nx` x `ny` positions (X fastest unless `y_fast`),
// two points per position: shift 100 + k, intensity 10 x position + k.
std::string Raster(int nx, int ny, bool y_fast, const std::string& end = "\n")
{
    // The title line ends with `end` like the rows do, so one argument switches the whole text
    // between LF and CRLF.
    std::string text = "X Y Shift Intensity" + end;
    // The outer loop walks the slow axis. Raster(3, 2, false) gives outer 2 and inner 3, so X runs
    // through its three values before Y moves on.
    const int outer = y_fast ? nx : ny, inner = y_fast ? ny : nx;
    // Counts positions in scan order and is not reset per line of the raster, so the block at
    // index b is expected to hold the intensities 10b and 10b + 1 whichever axis is fast.
    int position = 0;
    for (int o = 0; o < outer; ++o)
        for (int i = 0; i < inner; ++i, ++position) {
            // Turns loop counters back into X and Y indices. At y = 0 the product -2.0 * y is a
            // negative zero, which %g prints as "-0"; the species check in the first map test
            // relies on that text.
            const int x = y_fast ? o : i, y = y_fast ? i : o;
            for (int k = 0; k < 2; ++k)
                text += qx::Format("%g\t%g\t%d\t%d", 1.5 * x, -2.0 * y, 100 + k, 10 * position + k) + end;
        }
    return text;
}

// Gives each test its own settings scope, headless desktop and temporary folder. Members are
// destroyed in reverse order, so the folder goes first, while the desktop and the settings still
// exist.
class Raman : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT macros cannot be used in a function that returns a value. A
    // failed read therefore comes back as null, and callers must check the pointer before they use
    // it.
    std::unique_ptr<CVamasFile> Read(const std::string& path)
    {
        auto file = convtest::ReadVamas(path);
        EXPECT_NE(file, nullptr) << path;
        return file;
    }
    std::vector<std::string> Messages() { return (*desktop).Messages(); }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(Raman, MapGivesOneBlockPerPositionWithRasterIndices)
{
    // Combines an upper-case extension with CRLF line ends, so both have to be accepted for the
    // test to pass.
    std::string path = dir.Write("m.REN", Raster(3, 2, false, "\r\n"));
    // The converter replaces `path` with the name of the file it wrote. That is why `path` is a
    // modifiable string, and why Read(path) afterwards opens the .vms file and not the source.
    ASSERT_TRUE(CNistSTDFiles(ShownReporter()).ConvertRamanMap(path));
    EXPECT_EQ(path, dir.Path("m.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    const CVamasExp& header = file->GetExperiment();
    EXPECT_EQ(header.GetExperimentMode(), kModeMAP);
    EXPECT_EQ(header.GetScanMode(), kScanIrregular);
    ASSERT_EQ(header.GetNumberOfExperimentalVariables(), 2);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    // Identifiers hold raster indices, X first, not the coordinates: "1 , 1" is the position 1.5,
    // -2.
    const char* ids[] = {"0 , 0", "1 , 0", "2 , 0", "0 , 1", "1 , 1", "2 , 1"};
    // With three X positions per row, b % 3 is the X index and b / 3 the Y index. Block 4 gives 1
    // and 1, hence X = 1.5 and Y = -2.
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.GetBlockIdentifier(), ids[b]);
        std::string label;
        e_units units{};
        block.GetCorrespondingVariable(1, label, units);
        // Written without the leading blank of " %d , %d Counts".
        EXPECT_EQ(label, std::string(ids[b]) + " Counts");
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), 1.5 * (b % 3));
        EXPECT_EQ(block.GetExperimentalVariableValueAt(1), -2.0 * (b / 3));
        // The species is the Y coordinate as text, so the first row keeps the sign of its negative
        // zero.
        EXPECT_EQ(convtest::Species(block), b < 3 ? "-0" : "-2");
        EXPECT_EQ(convtest::SourceLabel(block), "Raman");
        EXPECT_EQ(block.GetAbscissaLabel(), "Raman Shift (1/cm)");
        double fx = 0.0, fy = 0.0;
        block.GetFieldOfView(fx, fy);
        // The field of view is the extent of the raster: X runs from 0 to 3 and Y from 0 to -2,
        // given as a positive size. These numbers happen to equal the 3 x 2 position counts;
        // MapStopsAfterItsLastSpectrumPlace tells extent and count apart.
        EXPECT_EQ(fx, 3.0);
        EXPECT_EQ(fy, 2.0);
        // The parentheses around the vector are needed, since the preprocessor would otherwise
        // split the macro's arguments at the comma inside the braces.
        EXPECT_EQ(Values(block, 0), (std::vector<double>{100, 101}));
        EXPECT_EQ(Values(block, 1), (std::vector<double>{10.0 * b, 10.0 * b + 1}));
    }
}

// Same 3 x 2 raster with Y as the fast axis. Blocks stay in file order, so the second index now
// changes first, while the identifier still names X before Y: block 1 is "0 , 1".
TEST_F(Raman, MapScannedAlongYIndexesYFastest)
{
    std::string path = dir.Write("m.ren", Raster(3, 2, true));
    ASSERT_TRUE(CNistSTDFiles(ShownReporter()).ConvertRamanMap(path));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    const char* ids[] = {"0 , 0", "0 , 1", "1 , 0", "1 , 1", "2 , 0", "2 , 1"};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(file->GetBlock(b)->GetBlockIdentifier(), ids[b]) << b;
}

// Runs small texts through the whole conversion and compares the number of points in each block. A
// refused text must also leave no output file behind.
TEST_F(Raman, MapEdges)
{
    struct Case {
        const char* name;
        std::string text;
        bool result;
        std::vector<std::size_t> points;  // per block
    };
    // One row plus 64,005 more make 64,006 rows at one position. The expected single block of
    // 64,000 points shows that the six surplus rows are dropped and do not open a second block.
    std::string long_spectrum = "0 0 1 1\n";
    for (int k = 0; k < 64005; ++k)
        long_spectrum += "0 0 2 2\n";
    // An empty `points` list belongs to a refused text. In the case with the line "end", the row
    // after it is valid but is not read, and the conversion still succeeds with what came before.
    const Case cases[] = {
        {"two title lines are refused", "a\nb\n0 0 1 1\n0 0 2 2\n", false, {}},
        {"no title line", "0 0 1 1\n0 0 2 2\n1 0 1 1\n", true, {2, 1}},
        {"a position seen again gets its own block", "t\n0 0 1 1\n1 0 1 1\n0 0 1 1\n", true, {1, 1, 1}},
        {"positions compare exactly", "t\n10 0 1 1\n10.000001 0 1 1\n", true, {1, 1}},
        {"a last row without a line end is read", "t\n0 0 1 1\n0 0 2 2\n0 0 3 3", true, {3}},
        {"a last row without a line end may start a spectrum", "t\n0 0 1 1\n0 0 2 2\n1 0 3 3", true, {2, 1}},
        {"five numbers a row: the first four", "t\n0 0 1 1 9\n0 0 2 2 9\n", true, {2}},
        {"a line that is no row ends the map", "t\n0 0 1 1\nend\n1 0 1 1\n", true, {1}},
        {"a spectrum keeps its first 64,000 points", long_spectrum, true, {64000}},
        {"an empty file", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file name. Without this removal, the output of an earlier case would
        // still be there when a refused case checks that nothing was written.
        fs::remove(dir.Path("e.vms"));
        std::string path = dir.Write("e.ren", c.text);
        ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertRamanMap(path), c.result);
        EXPECT_EQ(fs::exists(dir.Path("e.vms")), c.result);
        if (!c.result)
            continue;
        auto file = Read(path);
        ASSERT_TRUE(file);
        // Must stop the test on a mismatch, because the loop below uses the same index for the
        // file's blocks and for c.points.
        ASSERT_EQ(static_cast<std::size_t>(file->GetNumberOfBlocks()), c.points.size());
        for (std::size_t b = 0; b < c.points.size(); ++b)
            EXPECT_EQ(Values(*file->GetBlock(static_cast<int>(b)), 1).size(), c.points[b]) << b;
    }
    // A named string is needed here, as the converter takes a path that it can change.
    std::string missing = dir.Path("none.ren");
    EXPECT_FALSE(CNistSTDFiles(ShownReporter()).ConvertRamanMap(missing));
    EXPECT_FALSE(fs::exists(dir.Path("none.vms")));
}

// Calls the text reader directly, without files, to check the upper limit on spectra. Surplus
// positions are dropped without making the read fail.
TEST_F(Raman, MapStopsAfterItsLastSpectrumPlace)
{
    std::string text = "t\n";
    // Each row has a new X, so each is a spectrum of one point, and the text holds three more than
    // the limit.
    for (int i = 0; i < CNistSTDFiles::kMaxMapSpectra + 3; ++i)
        text += qx::Format("%d 0 1 1\n", i);
    CNistSTDFiles reader(ShownReporter());
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    ASSERT_TRUE(reader.ReadRamanMap(text, header, blocks));
    EXPECT_EQ(static_cast<int>(blocks.size()), CNistSTDFiles::kMaxMapSpectra);
    double fx = 0.0, fy = 0.0;
    blocks.back().GetFieldOfView(fx, fy);
    // The kept positions run from 0 to kMaxMapSpectra - 1. The extent is thus one less than the
    // block count, and the three dropped positions do not widen it.
    EXPECT_EQ(fx, CNistSTDFiles::kMaxMapSpectra - 1.0);
}

// ---- .xml ----

// One spectrum of a Raman XML export: properties, the actual-measurement
// section and `points` data lines (shift 100.5 + k, intensity 2000 + k).
std::string XmlSpectrum(const std::string& properties, const std::string& actual, int points, bool end = true)
{
    // Properties stand before the SpectrumData element, while `actual` goes inside ActualInfo.
    // Both may carry an X and a Y, and the reader has to keep the two pairs apart.
    std::string text = "<Spectrum>\n" + properties + "  <SpectrumData>\n    <ActualInfo>\n" + actual +
                       "    </ActualInfo>\n";
    for (int k = 0; k < points; ++k)
        text += qx::Format("    <I WL=\"%g\" R=\"%d\"/>\n", 100.5 + k, 2000 + k);
    // With `end` false the text stops right after the last data line, so a caller can append a
    // further line to the same spectrum.
    if (end)
        text += "  </SpectrumData>\n</Spectrum>\n";
    return text;
}

// The X and Y here end up in the block identifier. Time comes first in the text but last in the
// comment line built from it, so that line does not follow the order of the input.
const std::string kProperties = "  <Property Name=\"Time\">10:00</Property>\n"
                                "  <Property Name=\"SiteName\">W12</Property>\n"
                                "  <Property Name=\"SlotNum\">3</Property>\n"
                                "  <Property Name=\"X\">1.5</Property>\n"
                                "  <Property Name=\"Y\">-2</Property>\n";
// The two path elements are opened but not closed. The angle is the first line after
// IlluminationPath but the second after CollectionPath, and both are expected to be found.
const std::string kActual = "      <ExcitationWavelength MeasurementUnits=\"nm\">532</ExcitationWavelength>\n"
                            "      <X>10</X>\n      <Y>20</Y>\n      <Z>0</Z>\n"
                            "      <IlluminationPath>\n        <PolarizerAngle MeasurementUnits=\"deg\">45</PolarizerAngle>\n"
                            "        <a/>\n        <b/>\n"
                            "      <CollectionPath>\n        <c/>\n        <PolarizerAngle MeasurementUnits=\"deg\">90</PolarizerAngle>\n"
                            "        <d/>\n";

std::vector<std::string> BlockComments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

// Converts a folder of two files with two spectra each. Blocks must follow the file names and then
// the order within each file.
TEST_F(Raman, XmlFolderGivesOneBlockPerSpectrum)
{
    // b.xml is written before a.xml, yet the blocks of a.xml are expected first, so creation order
    // must not matter.
    dir.Write("b.xml", XmlSpectrum(kProperties, kActual, 3) + XmlSpectrum("", "", 4));
    dir.Write("a.xml", XmlSpectrum("  <Property Name=\"Time\">09:00</Property>\n", "", 3) + XmlSpectrum("", kActual, 3));
    // No run.XML is written. The path only supplies the folder to search and the name of the
    // output, run.vms.
    std::string path = dir.Path("run.XML");
    ASSERT_NE(CNistSTDFiles(ShownReporter()).ConvertRamanXml(path, 1), 0);
    EXPECT_EQ(path, dir.Path("run.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    const CVamasExp& header = file->GetExperiment();
    EXPECT_EQ(header.GetScanMode(), kScanIrregular);
    EXPECT_EQ(file->GetRowLabel(0), qx::ToLower(dir.Path("a.xml")));
    EXPECT_EQ(file->GetRowLabel(1), qx::ToLower(dir.Path("b.xml")));
    ASSERT_EQ(file->GetNumberOfBlocks(), 4);
    // The first variable is the number of the file, counted from one; the species is the number of
    // the spectrum and starts again at "1" in each file.
    const double sets[] = {1, 1, 2, 2};
    const char* species[] = {"1", "2", "1", "2"};
    for (int b = 0; b < 4; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), sets[b]) << b;
        EXPECT_EQ(convtest::Species(block), species[b]) << b;
        EXPECT_EQ(block.GetSampleIdentifier(), qx::ToLower(dir.Path(b < 2 ? "a.xml" : "b.xml"))) << b;
    }
    // Block 2 is the first spectrum of b.xml, the one that has both the full properties and the
    // measurement section.
    const CVamasBlock& full = *file->GetBlock(2);
    EXPECT_EQ(full.GetBlockIdentifier(), "W12 1.5 -2");
    EXPECT_EQ(BlockComments(full)[0], "Slot No.: 3 Site Name: W12 Time: 10:00");
    EXPECT_EQ(Values(full, 0), (std::vector<double>{100.5, 101.5, 102.5}));
    EXPECT_EQ(Values(full, 1), (std::vector<double>{2000, 2001, 2002}));
    // A spectrum without properties takes the last ones read.
    EXPECT_EQ(file->GetBlock(3)->GetBlockIdentifier(), "W12 1.5 -2");
    EXPECT_EQ(Values(*file->GetBlock(3), 1).size(), 4u);
}

// Checks the text reader without a folder. Missing values must leave their labels and separators
// in place, so each block keeps five comment lines in a fixed order.
TEST_F(Raman, XmlCommentLinesKeepTheirFixedBeginnings)
{
    CNistSTDFiles reader(ShownReporter());
    // Stands in for the folder search. The capital A makes it visible that the sample identifier
    // and the row label are in lower case.
    reader.m_file_list = {"/d/A.xml"};
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    const std::string text =
        XmlSpectrum("  <Property Name=\"Time\">09:00</Property>\n", "", 3) + XmlSpectrum("", kActual, 3);
    // The result is 3 although two blocks are read, so it must not be taken for the block count.
    ASSERT_EQ(reader.ReadRamanXmlText(text, header, blocks, 0), 3);
    ASSERT_EQ(blocks.size(), 2u);
    // Only a time: the site line begins with two blanks; the second spectrum keeps it.
    EXPECT_EQ(BlockComments(blocks[0]),
              (std::vector<std::string>{"  Time: 09:00", "Illumination Path Polarisation Angle: ",
                                        "Collection Path Polarisation Angle: ", "", "   "}));
    // Site name, X and Y are joined by blanks; with all three empty, the two separators remain.
    EXPECT_EQ(blocks[0].GetBlockIdentifier(), "  ");
    EXPECT_EQ(blocks[0].GetSampleIdentifier(), "/d/a.xml");
    EXPECT_EQ(BlockComments(blocks[1]),
              (std::vector<std::string>{"  Time: 09:00", "Illumination Path Polarisation Angle: 45",
                                        "Collection Path Polarisation Angle: 90", "Excitation Wavelength:532",
                                        "X:10   Y:20"}));
    std::vector<std::string> comments;
    header.GetCommentLines(comments);
    // The row label is added once for the file, not once for each of its spectra.
    EXPECT_EQ(comments, (std::vector<std::string>{"QuorRowLabel:/d/a.xml"}));
}

// Covers where a spectrum ends, the minimum of three points and the messages shown when no file is
// written.
TEST_F(Raman, XmlEdges)
{
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::size_t> points;
        std::string message;
    };
    // A line without a line end still counts as a point: two points plus such a line reach the
    // minimum of three. A foreign element among the points rejects the file even though three good
    // points came before it.
    const Case cases[] = {
        {"two points without an end line give no block", XmlSpectrum(kProperties, "", 2, false), 0, {},
         "e.xml: no .xml file of its folder holds a spectrum of three points or more, so no VAMAS file was written"},
        {"three points without an end line give a block", XmlSpectrum(kProperties, "", 3, false), 1, {3}, ""},
        {"a last line without a line end is read",
         XmlSpectrum(kProperties, "", 3, false) + "    <I WL=\"1\" R=\"2\"/>", 1, {4}, ""},
        {"two points and a last line without a line end give a block",
         XmlSpectrum(kProperties, "", 2, false) + "    <I WL=\"1\" R=\"2\"/>", 1, {3}, ""},
        {"an empty line ends the spectrum", XmlSpectrum(kProperties, "", 3, false) + "\n" + XmlSpectrum("", "", 3), 1,
         {3, 3}, ""},
        {"another element among the points fails the file",
         XmlSpectrum(kProperties, "", 3, false) + "    <J/>\n  </SpectrumData>\n", 0, {},
         "e.xml: line @: it is no data point (an element I with attributes WL and R), so no VAMAS file was written"},
        {"no spectrum at all", "<Root>\n</Root>\n", 0, {}, "e.xml: it is an XML file without Raman spectrum data (<SpectrumData>), the only XML this program converts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        // The converter reads the .xml files of the folder, so each case starts with an empty
        // subfolder, free of earlier sources and outputs.
        fs::remove_all(dir.Path("x"));
        fs::create_directories(dir.Path("x"));
        dir.Write("x/e.xml", c.text);
        std::string path = dir.Path("x/e.xml");
        ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertRamanXml(path, 1) != 0, c.result != 0);
        EXPECT_EQ(fs::exists(dir.Path("x/e.vms")), c.result != 0);
        // "@" stands for the number of the text's last line.
        std::string message = c.message;
        if (const std::size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, std::to_string(std::count(c.text.begin(), c.text.end(), '\n') - 1));
        // An empty `message` is compared with an empty list, so an unexpected message fails the
        // successful cases too.
        EXPECT_EQ(Messages(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        if (c.result == 0)
            continue;
        auto file = Read(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(static_cast<std::size_t>(file->GetNumberOfBlocks()), c.points.size());
        for (std::size_t b = 0; b < c.points.size(); ++b)
            EXPECT_EQ(Values(*file->GetBlock(static_cast<int>(b)), 1).size(), c.points[b]) << b;
    }
}

}  // namespace
