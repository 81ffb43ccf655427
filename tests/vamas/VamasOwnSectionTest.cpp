// The block's own comment section: what a save keeps of the analysis and
// how it reads back.
#include "quant/QuantRegion.h"
#include "pages/processing/ProcessingPrSh.h"
#include "processing/Processing.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTextStream.h"
#include "VamasTestSupport.h"

using namespace vamas_test;

namespace {

// The comment part of one written block: its count and its lines.
std::vector<std::string> WrittenComment(CVamasBlock& block, int& count)
{
    CVamasExp header;
    std::ostringstream out;
    CVamasTextWriter writer(out);
    // The smallest block that still writes: one corresponding variable with one ordinate. The
    // comment lines, history and regions set by the test are left alone, so only they decide what
    // the comment part holds.
    block.m_number_of_ordinate_values = 1;
    block.SetNumberOfCorrespondingVariables(1);
    block.AllocateOrdinates(1);
    block.WriteBlock(writer, header);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    std::string line;
    // getline takes off the "\n"; the one character still left at the end of each written line is
    // cut as well, so that the tests can compare bare texts.
    while (std::getline(in, line))
        lines.push_back(line.substr(0, line.size() - 1));
    // identifier, sample, 7 date items, then the count
    count = std::stoi(lines.at(9));
    // The identifier has index 0, the sample 1 and the date items 2 to 8, which puts the count at
    // 9 and the first comment line at 10. An item added ahead of the comment would move both
    // numbers.
    return std::vector<std::string>(lines.begin() + 10, lines.begin() + 10 + count);
}

// Sets just the name and the limits. The other fields keep their defaults, which the history test
// below spells out in its expected region line (Shirley, NoTag and the numbers between), so a
// changed default shows up there.
CQuantRegion VamasOwnSectionRegion(const char* name, double start, double end)
{
    CQuantRegion r(2);
    r.SetName(name);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    return r;
}

// Writes `file` and reads it back into `back`.
void SaveAndReopen(CVamasFile& file, CVamasFile& back, const CScratchDir& dir)
{
    // The ASSERT macros return from the function they stand in, so this helper has to be void and
    // hands the reopened file out through `back`.
    const std::string path = dir / "saved.vms";
    ASSERT_TRUE(file.Write(path).Ok()) << file.GetLastError();
    ASSERT_EQ(ReadVamasFile(back, path), 1) << back.GetLastError();
}

}  // namespace

// The section is a heading followed by four counted lists in a fixed order: history, annotations,
// regions, components. With nothing to save, that is the heading and four zeros; the plain comment
// follows as the sixth line and is not part of CountOwnCommentLines. Without element markers their
// heading is not written at all.
TEST(VamasOwnSection, ABlockWithoutAnalysisWritesFiveLines)
{
    CScopedSettings settings;
    CVamasBlock block;
    block.AddCommentLine("plain");
    int count = 0;
    const auto lines = WrittenComment(block, count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(lines, (std::vector<std::string>{"Quor Info Follows", "0", "0", "0", "0", "plain"}));
    EXPECT_EQ(block.CountOwnCommentLines(), 5);
}

TEST(VamasOwnSection, HistoryIsSavedWithoutCalculationsAndCalibrationMarks)
{
    CScopedSettings settings;
    CVamasBlock block;
    // Index -1 appends, so the lines keep this order. The last one contains the word "Regions" but
    // is no calibration line, so it has to be saved unchanged.
    for (const char* line : {"Sm SG (5) ", "calc signaltonoise", "PCA Factors", "Calib M = 284.5 A = 285 BE Regions Comps",
                             "Note Regions kept"})
        block.InsertHistoryEntry(-1, line);
    block.AddRegion(VamasOwnSectionRegion("C 1s", 280, 290));
    block.m_element_markers = {"C", "O"};
    // Heading and four counts, three of the five history lines, one region. The element markers
    // are not in this number, although the block has two of them: their own heading, count and two
    // names are the 4 added below.
    EXPECT_EQ(block.CountOwnCommentLines(), 5 + 3 + 1);
    int count = 0;
    const auto lines = WrittenComment(block, count);
    EXPECT_EQ(count, 9 + 4);
    // The history count is that of the lines really written, 3 and not 5; a count taken from
    // memory would make a reader swallow the annotation and region counts as history.
    EXPECT_EQ(lines, (std::vector<std::string>{"Quor Info Follows", "3", "Sm SG (5) ", "Calib M = 284.5 A = 285 BE",
                                               "Note Regions kept", "0", "1",
                                               "QUOR region (*C 1s*) (*Shirley*) 280 290 1 1 0 0 299 542 275 9.3 (*NoTag*) 0 0 0",
                                               "0", "Quor Element Marker Info Follows", "2", "C", "O"}));
    std::string stored;
    // Index 3 is the calibration line's place in memory, where the two calculation lines before it
    // still count; in the file it is the second history line.
    block.GetHistoryEntry(3, stored);
    EXPECT_EQ(stored, "Calib M = 284.5 A = 285 BE Regions Comps") << "only the file loses the marks";
    EXPECT_EQ(block.GetNumberOfHistoryEntries(), 5) << "calculation lines stay in memory";
}

// The history page rebuilds a block from its lines (after a row is removed):
// a calibration line that had lost its marks in the save would leave the
// regions behind the shifted data.
TEST(VamasOwnSection, ARebuildAfterASaveKeepsRegionsWithTheCalibration)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/minimal.vms")), 1);
    CVamasBlock& b = *file.GetBlock(0);
    b.AddRegion(VamasOwnSectionRegion("C 1s", 1200.2, 1200.8));
    // Taken before the calibration is applied, so that the stored data are the unshifted ones.
    b.SaveOriginalData();
    std::string line = "Calib M = 1200 A = 1200.5 Regions";
    // Applying an entry and recording it are separate steps. M = 1200 and A = 1200.5 give a shift
    // of 0.5, and the mark "Regions" makes the region move along, from 1200.2 to 1200.7.
    CProcessing().ApplyHistoryEntry(line, &b);
    b.InsertHistoryEntry(-1, line);
    b.InsertHistoryEntry(-1, "Sm SG (5) ");
    const double placed = b.GetRegion(0)->GetStart();
    ASSERT_NEAR(placed, 1200.7, 1e-9);
    ASSERT_TRUE(file.Write(dir / "saved.vms").Ok()) << file.GetLastError();
    // Rebuilds from the calibration line alone, as if the smoothing row had been removed. The line
    // is taken from the block after the save, so any change the save made to it would take effect
    // here.
    CProcessingPrSh::RebuildBlock(b, {b.m_history.front()});
    // The rebuild has to arrive at the same place again. Adding the shift on top of the first one
    // would give a start of 1201.2 and a shift of 1.0.
    EXPECT_NEAR(b.GetRegion(0)->GetStart(), placed, 1e-9);
    EXPECT_EQ(b.GetCalibrationShift(), 0.5);
}

TEST(VamasOwnSection, TheWholeAnalysisSurvivesSaveAndReopen)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/minimal.vms")), 1);
    // The second block is used so that the first, which stays without analysis, can show at the
    // end that nothing landed in the wrong block.
    CVamasBlock& b = *file.GetBlock(1);
    b.InsertHistoryEntry(-1, "Sm SG (5) ");
    b.InsertHistoryEntry(-1, "calc signaltonoise");
    // Only recorded, not applied: the regions added below keep the positions they are given.
    b.InsertHistoryEntry(-1, "Calib M = 1200 A = 1201 Regions Comps");
    b.InsertAnnotation(-1, "annot text Display 0.1 0.9", "First");
    b.InsertAnnotation(-1, "annot title", "");
    b.AddRegion(VamasOwnSectionRegion("O 1s", 1200, 1201));
    // "*)" is what closes a name in a region line, as in (*C 1s*), so a name containing it would
    // end too early. The save puts a space between the two characters, and the name comes back as
    // "O* ) odd".
    b.AddRegion(VamasOwnSectionRegion("O*) odd", 1200.25, 1200.75));
    b.SetNumberOfComponents(2);
    b.GetComponent(0)->m_name = "O-C";
    b.GetComponent(0)->m_position = 1200.5;
    b.GetComponent(1)->m_lineshape_text = "LA(1.53,243)";
    b.m_element_markers = {"O", "C"};

    CVamasFile back;
    SaveAndReopen(file, back, dir);
    const CVamasBlock& r = *back.GetBlock(1);
    // Two of three: the calculation line was not saved, so the calibration line moves up to index
    // 1.
    ASSERT_EQ(r.GetNumberOfHistoryEntries(), 2);
    std::string line;
    r.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Sm SG (5) ");
    // The file holds the line without the marks; the replay on reading sets them again.
    r.GetHistoryEntry(1, line);
    EXPECT_EQ(line, "Calib M = 1200 A = 1201 Regions Comps");
    ASSERT_EQ(r.GetNumberOfAnnotations(), 2);
    std::string command, text;
    // An annotation takes two lines, command and text. The empty text must still fill its line, or
    // the region count after it would be read as the text.
    r.GetAnnotationText(1, command, text);
    EXPECT_EQ(command, "annot title");
    EXPECT_EQ(text, "");
    ASSERT_EQ(r.GetNumberOfRegions(), 2);
    EXPECT_EQ(r.GetRegion(1)->GetName(), "O* ) odd");
    // The saved position is already final. The replay of the calibration on reading must not move
    // the region by its shift of 1, which would give 1201.25.
    EXPECT_EQ(r.GetRegion(1)->GetStart(), 1200.25);
    ASSERT_EQ(r.GetNumberOfComponents(), 2);
    EXPECT_EQ(r.GetComponent(0)->m_name, "O-C");
    EXPECT_EQ(r.GetComponent(0)->m_position, 1200.5);
    EXPECT_EQ(r.GetComponent(1)->m_lineshape_text, "LA(1.53,243)");
    EXPECT_EQ(r.m_element_markers, (std::vector<std::string>{"O", "C"}));
    std::vector<std::string> comments;
    r.GetCommentLines(comments);
    EXPECT_EQ(comments, std::vector<std::string>{"second comment"});
    EXPECT_EQ(back.GetBlock(0)->GetNumberOfRegions(), 0);
}

TEST(VamasOwnSection, TextsThatLookLikeTheFormatStayText)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/minimal.vms")), 1);
    CVamasBlock& b = *file.GetBlock(0);
    b.ClearCommentLines();
    // Plain comments that copy both headings, with a number after the first. Read as a section,
    // they would announce two element markers.
    b.AddCommentLine("Quor Element Marker Info Follows");
    b.AddCommentLine("2");
    b.AddCommentLine("Quor Info Follows");
    // In the file an item ends where its line ends, so a break inside a text would push all later
    // items down. Each "\n" and each "\r" becomes one space, which is why "\r\n" leaves two.
    b.SetSampleIdentifier("two\nlines\r\nhere");
    b.InsertAnnotation(-1, "annot text\nDisplay 0.1 0.9", "line\rbreak");

    CVamasFile back;
    SaveAndReopen(file, back, dir);
    const CVamasBlock& r = *back.GetBlock(0);
    std::vector<std::string> comments;
    r.GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"Quor Element Marker Info Follows", "2", "Quor Info Follows"}));
    EXPECT_TRUE(r.m_element_markers.empty());
    EXPECT_EQ(r.GetSampleIdentifier(), "two lines  here");
    std::string command, text;
    r.GetAnnotationText(0, command, text);
    EXPECT_EQ(command, "annot text Display 0.1 0.9");
    EXPECT_EQ(text, "line break");
    // The second block is found under its own name only if the first one took up exactly the lines
    // expected.
    EXPECT_EQ(back.GetBlock(1)->GetBlockIdentifier(), "Block B");
}

// The heading opens a section only as the first comment line. Here it comes second, so it and the
// "0" after it are kept as text.
TEST(VamasOwnSection, ACommentStartingWithPlainTextIsAllPlain)
{
    CScopedSettings settings;
    CScratchDir dir;
    std::string text = ReadText(Fixture("vamas/minimal.vms"));
    text.replace(text.find("1\nplain comment\n"), 16, "3\nplain comment\nQuor Info Follows\n0\n");
    WriteText(dir / "in.vms", text);
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, dir / "in.vms"), 1);
    std::vector<std::string> comments;
    file.GetBlock(0)->GetCommentLines(comments);
    EXPECT_EQ(comments, (std::vector<std::string>{"plain comment", "Quor Info Follows", "0"}));
}

TEST(VamasOwnSection, UnreadableLinesFailTheWholeFile)
{
    // The first two sections have a region line and a component line with too few numbers; the
    // third has a word in place of the history count. That last error gives the line within the
    // whole file, so a fixture with more or fewer lines ahead of this comment changes the number.
    struct Case {
        const char* section;
        const char* error;
    } cases[] = {
        {"Quor Info Follows\n0\n0\n1\nQUOR region (*C*) (*Linear*) 1 2 3 4 5\n0\n", "Error reading Quor Info : Regions."},
        {"Quor Info Follows\n0\n0\n0\n1\nQUOR comp (*C*) (*GL(30)*) Area 1 2\n", "Error reading Quor Info : Components."},
        {"Quor Info Follows\nmany\n", "Error reading VAMAS file: integer expected at line 30"},
    };
    for (const Case& c : cases) {
        CScopedSettings settings;
        CScratchDir dir;
        std::string text = ReadText(Fixture("vamas/minimal.vms"));
        // The block's comment count is worked out from the section, so that the read fails on the
        // damaged line itself and not on a wrong count.
        int lines = 0;
        for (const char* p = c.section; *p; ++p)
            lines += *p == '\n';
        text.replace(text.find("1\nplain comment\n"), 16, std::to_string(lines) + "\n" + c.section);
        WriteText(dir / "in.vms", text);
        CVamasFile file;
        EXPECT_EQ(ReadVamasFile(file, dir / "in.vms"), 0) << c.error;
        EXPECT_EQ(file.GetLastError(), c.error);
    }
}

TEST(VamasOwnSection, OldFilesGetTheirAnnotationFontsConverted)
{
    CScopedSettings settings;
    CScratchDir dir;
    const std::string font_command = "annot text Display 0.1 0.9 Font(10,0,400,0,Arial)";
    // The marker goes into the comment of the file, not of the block: what is written there
    // decides whether the fonts in the blocks' annotations are converted.
    for (const char* marker : {"Quor Info Follows", "Quor Info Follows QuorXPS Version 2.3.27PR7.6"}) {
        std::string text = ReadText(Fixture("vamas/minimal.vms"));
        text.replace(text.find("1\na file comment\n"), 17, std::string("3\n") + marker + "\n0\na file comment\n");
        // Seven lines: heading, no history, one annotation with its command and label, no regions,
        // no components.
        text.replace(text.find("1\nplain comment\n"), 16, "7\nQuor Info Follows\n0\n1\n" + font_command + "\nlabel\n0\n0\n");
        WriteText(dir / "in.vms", text);
        CVamasFile file;
        ASSERT_EQ(ReadVamasFile(file, dir / "in.vms"), 1) << file.GetLastError();
        std::string command, label;
        file.GetBlock(0)->GetAnnotationText(0, command, label);
        EXPECT_EQ(label, "label");
        if (std::string(marker).find("Version") != std::string::npos)
            EXPECT_EQ(command, font_command) << "current files keep their fonts";
        else
            EXPECT_NE(command, font_command) << "files without a version have their font rewritten";
    }
}
