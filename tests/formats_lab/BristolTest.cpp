// Bristol keyword files: ".SP_" folders through a ".bri" selector with its
// options, ".seq" sequences with etch times, the keyword table's edges.
#include "formats/lab/BristolFile.h"

#include "LabFixtures.h"
#include "formats/lab/LabStream.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

// A keyword file of `points` points from 280 by 0.5 eV; `extra` lines come
// before the data.
std::string Keywords(const std::string& label, int points, double v0, const std::string& extra = "")
{
    // Data points alternate in layout: an even point has abscissa and value on one line, an odd
    // point breaks the line between them, so a reader has to take numbers across line ends.
    // std::to_string writes six decimals, such as "280.500000", and the edge cases below search
    // for exactly that text. X_AXIS_MAX is the last abscissa: 4 points give 280 + 0.5 * 3 = 281.5.
    std::string t = "SOFTWARE_VERSION 99.6\nINSTRUMENT  ESCALAB\nOPERATOR ann\nSAMPLE  wafer 3\nLABEL " + label +
                    "\nDATE 12 / 03 / 99\nTIME 10 : 20 : 30\nCOMMENT first\nX_AXIS_LABEL Kinetic Energy\n"
                    "MODE XPS\nX_AXIS_UNITS eV\nY_AXIS_LABEL Counts\nPARAMETERS\nDWELL_TIME 250\nPASSE_RR 20\n" +
                    extra + "X_AXIS_MIN 280\nX_AXIS_MAX " + std::to_string(280 + 0.5 * (points - 1)) + "\nDATA_BLOCK\n";
    for (int i = 0; i < points; ++i)
        t += std::to_string(280 + 0.5 * i) + (i % 2 ? "\n" : "   ") + std::to_string(v0 + i) + "\n";
    return t;
}

// What one call of Parse leaves behind. The result is 1 or 0 as the reader returns it, or -1 when
// the stream threw; after a throw, exp and block may be partly filled, so look at them only when
// the result is 1.
struct Parsed {
    int result = 0;
    CVamasExp exp;
    CVamasBlock block;
};

// The reader comes in by reference because it keeps state from one file to the next; the caller
// decides whether two texts share a reader. A read failure is an exception, turned here into -1 so
// that a table can list it beside the return values 0 and 1.
Parsed Parse(CBristolFile& reader, const std::string& text)
{
    Parsed p;
    CLabStream in(text);
    try {
        p.result = reader.ParseKeywordFile(in, p.exp, p.block);
    } catch (const CLabStreamError&) {
        p.result = -1;
    }
    return p;
}

// googletest builds a new fixture for each test, so files and collected messages don't carry over
// from one test to another. Within a test the messages pile up until Clear is called.
class Bristol : public ::testing::Test {
protected:
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
};

TEST_F(Bristol, KeywordFile)
{
    CBristolFile reader(ShownReporter());
    // The extra line gives a source energy of 1253.6, which has to come back as the label "Mg";
    // without such a line the cases in KeywordEdges expect "Al".
    const Parsed p = Parse(reader, Keywords("C 1s", 5, 10, "SOURCE_E 1253.6\n"));
    ASSERT_EQ(p.result, 1);
    EXPECT_EQ(labtest::Values(p.block), (std::vector<double>{10, 11, 12, 13, 14}));
    EXPECT_DOUBLE_EQ(p.block.GetAbscissaStart(), 280.0);
    EXPECT_DOUBLE_EQ(p.block.GetAbscissaIncrement(), 0.5);
    EXPECT_EQ(p.block.GetSampleIdentifier(), "wafer 3");
    EXPECT_EQ(p.block.m_species_label, "C 1s");
    EXPECT_EQ(p.block.m_analysis_source_label, "Mg");
    // DWELL_TIME 250 is in milliseconds and the block holds seconds, hence 0.25.
    EXPECT_DOUBLE_EQ(p.block.GetSignalCollectionTime(), 0.25);
    // "12 / 03 / 99" is read as day, month, year, and the two-digit year 99 becomes 1999.
    EXPECT_EQ(p.block.m_year, 1999);
    EXPECT_EQ(p.block.m_month, 3);
    EXPECT_EQ(p.block.m_day, 12);
    EXPECT_EQ(p.block.m_seconds, 30);
    std::string instrument;
    p.exp.GetInstrumentModelIdentifier(instrument);
    EXPECT_EQ(instrument, "ESCALAB");
}

TEST_F(Bristol, KeywordEdges)
{
    // One row of the table. The values, label and year are compared only when the result is 1, so
    // in rows with 0 or -1 those columns have no effect.
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<double> values;
        const char* label;
        int year;
    };
    const std::string base = Keywords("x", 4, 1);
    // Drops everything up to and including the first line end, which is the SOFTWARE_VERSION line.
    std::string no_version = base.substr(base.find('\n') + 1);
    std::string equal = base;
    // The second abscissa now equals the first, so the step is zero; the file still reads with
    // result 1 but yields no values.
    equal.replace(equal.find("280.500000"), 10, "280.000000");
    // The base data already end at X_AXIS_MAX, 281.5. The two added points lie at and beyond that
    // limit, and neither 9 nor 10 may turn up among the values.
    std::string past = base + "281.500000 9\n282.000000 10\n";
    // The last value is 1 + 3 = 4, so cutting at the last "4.000000" leaves the abscissa 281.5
    // without a value, and three values remain.
    std::string cut = base.substr(0, base.rfind("4.000000"));
    std::string late_y = base;
    // The count 20 is the length of "Y_AXIS_LABEL Counts" with its line end. Moving the line
    // behind the data leaves the file readable but without values, so the label has to come before
    // the data.
    late_y.erase(late_y.find("Y_AXIS_LABEL Counts\n"), 20);
    late_y += "Y_AXIS_LABEL Counts\n";
    std::string year = base;
    year.replace(year.find("/ 99"), 4, "/ 2005");
    std::string bad = base;
    // The replaced text is the third of the four numbers that open the data (280, 1, 280.5, 2), so
    // this is a read failure and not a short block.
    bad.replace(bad.find("280.500000"), 10, "abc");
    // The end of the file cuts the last value short: it is not counted; among
    // the four numbers that open the data it is a read failure.
    const std::string unended = base.substr(0, base.size() - 1);
    // The offset 11 is the length of "DATA_BLOCK" with its line end, which keeps the whole header.
    // The fourth opening number, 2, then runs into the end of the file.
    std::string opening = base.substr(0, base.find("DATA_BLOCK\n") + 11) + "280 1\n280.5 2";
    // Lines in the extra argument follow the header's own "MODE XPS", so in the Auger row the
    // later MODE line decides the source. The value 1488.6 is 2 eV above the aluminium line at
    // 1486.6, and 1488 is 1.4 eV above it.
    const Case cases[] = {
        {"plain", base, 1, {1, 2, 3, 4}, "Al", 1999},
        {"no version", no_version, 0, {1, 2, 3, 4}, "Al", 1999},
        {"equal abscissae", equal, 1, {}, "Al", 1999},
        {"past the limit", past, 1, {1, 2, 3, 4}, "Al", 1999},
        {"cut short", cut, 1, {1, 2, 3}, "Al", 1999},
        {"y label after the data", late_y, 1, {}, "Al", 1999},
        {"four-digit year", year, 1, {1, 2, 3, 4}, "Al", 2005},
        {"near Al", Keywords("x", 4, 1, "SOURCE_E 1488\n"), 1, {1, 2, 3, 4}, "Al", 1999},
        {"exactly 2 eV away", Keywords("x", 4, 1, "MODE XPS\nSOURCE_E 1488.6\n"), 1, {1, 2, 3, 4}, "Al", 1999},
        {"Auger", Keywords("x", 4, 1, "MODE Auger\n"), 1, {1, 2, 3, 4}, "Electron Gun", 1999},
        {"non-number in the data", bad, -1, {}, "", 1999},
        {"last value ended by the file", unended, 1, {1, 2, 3}, "Al", 1999},
        {"opening numbers ended by the file", opening, -1, {}, "", 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own reader: with a shared one, the "Electron Gun" of the Auger row
        // would stay on and break the later row that expects "Al".
        CBristolFile reader(ShownReporter());
        const Parsed p = Parse(reader, c.text);
        EXPECT_EQ(p.result, c.result);
        if (p.result != 1)
            continue;
        EXPECT_EQ(labtest::Values(p.block), c.values);
        EXPECT_EQ(p.block.m_analysis_source_label, c.label);
        EXPECT_EQ(p.block.m_year, c.year);
    }
    // The source carries to the next file of the conversion.
    CBristolFile reader(ShownReporter());
    // Only the effect on the reader matters here, so the result is dropped. The second file says
    // "MODE XPS" and names no source energy, which does not undo the electron gun set by the
    // first.
    Parse(reader, Keywords("a", 4, 1, "MODE Auger\n"));
    const Parsed second = Parse(reader, Keywords("b", 4, 1, "MODE XPS\n"));
    EXPECT_EQ(second.block.m_analysis_source_label, "Electron Gun");
}

TEST_F(Bristol, FolderThroughSelectorWithOptions)
{
    // The files are written out of name order and with extensions in different case. Both must be
    // found, with A.sp_ as block 0 and b.SP_ as block 1, while notes.txt is passed over.
    dir.Write("b.SP_", Keywords("O 1s", 4, 20));
    dir.Write("A.sp_", Keywords("C 1s", 4, 10));
    dir.Write("notes.txt", "x");
    const std::string c_input = labtest::Bytes(dir.Path("A.sp_"));
    // Options travel in the same string as the path. ConvertBri changes that string in place to
    // the path of the written file, without the options, so the path has to be built again before
    // another conversion.
    std::string path = dir.Path("set.bri") + " -anode MG -col";
    CBristolFile reader(ShownReporter());
    ASSERT_EQ(reader.ConvertBri(path), 1);
    EXPECT_EQ(path, dir.Path("set.vms"));
    EXPECT_EQ(labtest::Bytes(dir.Path("A.sp_")), c_input);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->m_species_label, "C 1s");
    EXPECT_EQ(file->GetBlock(1)->m_analysis_source_label, "Mg");
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(0), 1.0);
    ASSERT_EQ(file->GetNumberOfRowLabels(), 2);
    // Row labels and block comments name the files in lower case.
    EXPECT_EQ(file->GetRowLabel(1), qx::ToLower(dir.Path("b.SP_")));
    labtest::ExpectXyconvAgrees(path, *file);

    // "Mg" keeps aluminium; a folder without data files writes no blocks.
    path = dir.Path("set.bri") + " -anode Mg";
    // The value of -anode is matched by case: "MG" above gave magnesium, while "Mg" leaves the
    // source at "Al".
    ASSERT_EQ(CBristolFile(ShownReporter()).ConvertBri(path), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetBlock(0)->m_analysis_source_label, "Al");
    // A VAMAS file holds at least one block: an empty folder writes nothing
    // and says why.
    std::filesystem::create_directories(dir.Path("empty"));
    dir.Write("empty/x.bri", "");
    path = dir.Path("empty/x.bri");
    EXPECT_EQ(CBristolFile(ShownReporter()).ConvertBri(path), 0);
    // Stops the test if no message came, since calling back() on an empty list is undefined.
    ASSERT_FALSE((*desktop).Messages().empty());
    EXPECT_EQ((*desktop).Messages().back(),
              "No .SP_ file in " + dir.Path("empty") + ", so no VAMAS file was written");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("empty/x.vms")));
    // A bad data file fails the conversion, naming the file and its fault,
    // and leaves the earlier output.
    const std::string earlier = labtest::Bytes(dir.Path("set.vms"));
    // In name order c.sp_ comes after the two good files, so good data ahead of a bad file don't
    // lead to a partial output.
    dir.Write("c.sp_", "no version\n");
    path = dir.Path("set.bri");
    EXPECT_EQ(CBristolFile(ShownReporter()).ConvertBri(path), 0);
    EXPECT_EQ(desktop->Messages().back(),
              "set.bri: c.sp_, it has no line \"SOFTWARE_VERSION 99.6\", so no VAMAS file was written");
    // The bytes compared are those of the "-anode Mg" conversion, the last one that wrote set.vms.
    EXPECT_EQ(labtest::Bytes(dir.Path("set.vms")), earlier);
}

// A data file that gives no block is left out of the written file, and
// the conversion names it.
TEST_F(Bristol, FilesWithoutValuesAreNamed)
{
    std::filesystem::create_directories(dir.Path("f"));
    dir.Write("f/a.SP_", Keywords("C 1s", 4, 10));
    // Without its Y_AXIS_LABEL line the file still parses, but it gives no values and therefore no
    // block.
    std::string no_label = Keywords("O 1s", 4, 20);
    no_label.erase(no_label.find("Y_AXIS_LABEL Counts\n"), 20);
    dir.Write("f/b.SP_", no_label);
    dir.Write("f/c.SP_", no_label);
    std::string path = dir.Path("f/set.bri");
    ASSERT_EQ(CBristolFile(ShownReporter()).ConvertBri(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"set.bri: 2 data files (b.SP_, c.SP_) cannot be opened or "
                                                            "give no values under a \"Y_AXIS_LABEL\", so they have no "
                                                            "block"});
    // The next check compares the whole list of messages, so those of the first conversion must go
    // first.
    desktop->Clear();
    // The folders in the sequence are ignored: "C:\a.sp_" is looked up by file name beside
    // depth.seq and matches a.SP_ whatever the case. A single missing file also brings out the
    // singular wording of the message.
    path = dir.Write("f/depth.seq", "-Next in Sequence 60\nC:\\missing.sp_\nC:\\a.sp_\n");
    ASSERT_EQ(CBristolFile(ShownReporter()).ConvertSeq(path), 1);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"depth.seq: 1 data file (missing.sp_) cannot be opened or "
                                                            "gives no values under a \"Y_AXIS_LABEL\", so it has no "
                                                            "block"});
}

// Data past the most a block holds are left out, and the conversion says
// where they begin; data that stop at it say nothing.
TEST_F(Bristol, ValuesPastTheMostABlockHoldsAreSaidToBeLeftOut)
{
    std::filesystem::create_directories(dir.Path("big"));
    const auto data = [](int points) {
        std::string t = "SOFTWARE_VERSION 99.6\nY_AXIS_LABEL Counts\nDATA_BLOCK 200000\n";
        for (int i = 0; i < points; ++i)
            t += std::to_string(i) + " 1\n";
        return t;
    };
    dir.Write("big/a.SP_", data(CBristolFile::kMaxValues + 2));
    dir.Write("big/b.SP_", data(CBristolFile::kMaxValues));
    std::string path = dir.Path("big/set.bri");
    ASSERT_EQ(CBristolFile(ShownReporter()).ConvertBri(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetBlock(0)->GetPointsPerOrdinate(), CBristolFile::kMaxValues);
    EXPECT_EQ(file->GetBlock(1)->GetPointsPerOrdinate(), CBristolFile::kMaxValues);
    // The whole list is compared, so this also checks that b.SP_, which holds exactly the maximum,
    // adds no message.
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"set.bri: a.SP_, only the first 132000 values of the data were converted, as a "
                                       "block holds at most 132000: the values from line 132004 on are left out"});
}

// At most 400 files become blocks, the first in name order, and the
// conversion says so.
TEST_F(Bristol, FourHundredFilesAtMost)
{
    std::filesystem::create_directories(dir.Path("many"));
    // The loop makes 401 files and names them downwards, from f1400 to f1000, so the order of
    // writing is the reverse of name order. All numbers have four digits, so name order is also
    // number order, and f1400 is the one left out.
    for (int i = 0; i <= 400; ++i)
        dir.Write("many/f" + std::to_string(1400 - i) + ".SP_", Keywords("C 1s", 2, i));
    std::string path = dir.Path("many/set.bri");
    ASSERT_EQ(CBristolFile(ShownReporter()).ConvertBri(path), 1);
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"set.bri: only the first 400 of the 401 \".SP_\" files listed in its folder, in "
                                       "name order, were converted: a file holds at most 400"});
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 400);
    std::vector<std::string> comments;
    file->GetBlock(0)->GetCommentLines(comments);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], qx::ToLower(dir.Path("many/f1000.SP_")));
    // The same vector is used again; the check of its first entry relies on GetCommentLines
    // replacing the earlier lines and not adding to them.
    file->GetBlock(399)->GetCommentLines(comments);
    EXPECT_EQ(comments[0], qx::ToLower(dir.Path("many/f1399.SP_")));
}

TEST_F(Bristol, SequenceBesideItsFiles)
{
    std::filesystem::create_directories(dir.Path("run"));
    dir.Write("run/a.sp_", Keywords("C 1s", 4, 10));
    dir.Write("run/bad.sp_", "SAMPLE x\n");
    dir.Write("run/cut.sp_", Keywords("x", 4, 1).substr(0, Keywords("x", 4, 1).find("DATA_BLOCK") + 11) + "280 1\nx 2\n");
    dir.Write("run/B.SP_", Keywords("O 1s", 4, 20));
    // An etch time holds for all files named after it until the next "-Next in Sequence" line, so
    // the blocks get 120, 120 and 240. The text also covers a leading line to skip, both kinds of
    // path separator, a file named twice and a last line without a line end.
    std::string path = dir.Write("run/depth.seq", "header\n-Next in Sequence 120\nC:\\old\\a.sp_\nD:\\x\\b.sp_\n"
                                                  "-Next in Sequence 240\n/elsewhere/a.sp_");
    CBristolFile reader(ShownReporter());
    ASSERT_EQ(reader.ConvertSeq(path), 1);
    EXPECT_EQ(path, dir.Path("run/depth.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    const double times[] = {120, 120, 240};
    for (int b = 0; b < 3; ++b)
        EXPECT_DOUBLE_EQ(file->GetBlock(b)->GetExperimentalVariableValueAt(0), times[b]);
    EXPECT_EQ(file->GetBlock(1)->m_species_label, "O 1s");
    // A data file that cannot be opened is left out; the others are written.
    path = dir.Write("run/gap.seq", "-Next in Sequence 60\nC:\\missing.sp_\nC:\\a.sp_\n");
    ASSERT_EQ(CBristolFile(ShownReporter()).ConvertSeq(path), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(file->GetBlock(0)->m_species_label, "C 1s");

    // Every failure writes nothing and says why.
    const std::string seq = dir.Path("run/bad.seq");
    // Each row holds the text of bad.seq and the one message it must cause; a null text means that
    // the sequence file does not exist. In the first row the path stands before any "-Next in
    // Sequence" line, so it does not count as a data file.
    const struct {
        const char* text;
        std::string message;
    } failures[] = {
        {"C:\\a.sp_\n-Next in Sequence 10\n", seq + " names no data file, so no VAMAS file was written"},
        {"-Next in Sequence 10\nnot a path\n", seq + " names no data file, so no VAMAS file was written"},
        {"-Next in Sequence x\nC:\\a.sp_\n",
         "bad.seq: line 1: no etch time follows \"-Next in Sequence\", so no VAMAS file was written"},
        {"-Next in Sequence 10\nC:\\bad.sp_\n",
         "bad.seq: bad.sp_, it has no line \"SOFTWARE_VERSION 99.6\", so no VAMAS file was written"},
        {"-Next in Sequence 10\nC:\\cut.sp_\n",
         "bad.seq: cut.sp_, line 20: a value is not a number, so no VAMAS file was written"},
        // A missing data file gives no block.
        {"-Next in Sequence 10\nC:\\missing.sp_\n",
         "No data file that " + seq + " names holds data, so no VAMAS file was written"},
        {nullptr, "Cannot open file : " + seq},
    };
    for (const auto& c : failures) {
        // Clears the previous row's file so that the null row really finds none. Removing a file
        // that does not exist is not an error, which the first pass relies on.
        std::filesystem::remove(seq);
        if (c.text != nullptr)
            dir.Write("run/bad.seq", c.text);
        // ConvertSeq takes a string it may change, so each row works on a copy and seq stays
        // usable for the next.
        std::string bad = seq;
        // Messages from earlier conversions are still in the list, so the check is that the count
        // grows by exactly one.
        const std::size_t before = (*desktop).Messages().size();
        EXPECT_EQ(CBristolFile(ShownReporter()).ConvertSeq(bad), 0) << c.message;
        ASSERT_EQ((*desktop).Messages().size(), before + 1) << c.message;
        EXPECT_EQ((*desktop).Messages().back(), c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("run/bad.vms")));
    }
}

}  // namespace
