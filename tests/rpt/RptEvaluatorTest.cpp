/*
 * Runs report template lines through the rpt functions against in-memory sources and compares the
 * text they build, down to each tab and line end. CFakeItems answers for one file, and ReportOver
 * feeds several of them into one growing string, flagging the first. CFakeDocuments puts a list of
 * batch marks over such files to test which documents are reported and re-marked. The fakes keep
 * plain public fields, so a test sets names, block counts or marks before the call and reads the
 * marks back after it.
 */
#include "rpt/RptEvaluator.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A file with one block, one region and one component and a few known items.
class CFakeItems : public IRptItemSource {
public:
    int blocks = 1;
    // Lookups need the exact item text. MASS and RSF have no entry, which the missing-item cases
    // below rely on.
    std::map<std::string, double> values = {
        {"vb0;INTENSITY;r0", 1234.5678}, {"vb0;POSITION;c0", 284.987654},
        {"vb0;FWHM;c0", 1.23456}, {"vb0;RAW_AREA;r0", 10.0}};
    std::string name = "a.vms";

    int GetBlockCount() const override { return blocks; }
    int GetRegionCount(int) const override { return 1; }
    int GetComponentCount(int) const override { return 1; }
    bool GetItemValue(const std::string& item, double& value) const override
    {
        auto it = values.find(item);
        // A missing item still returns true and hands back 1e237, so the marker takes part in the
        // arithmetic: INTENSITY * 0 + MASS becomes 0 + 1e237 and prints as 1e+237.
        value = it == values.end() ? 1e237 : it->second;
        return true;
    }
    std::string EvaluateFileItem(const std::string& line) const override
    {
        if (line.find("vmsfile") != std::string::npos)
            return name;
        if (line.find("version") != std::string::npos)
            return "V1";
        if (line.find("header;dir") != std::string::npos)
            return "/data";
        return "Undefined";
    }
    std::string EvaluateBlockItem(const std::string& line) const override
    {
        // The answer carries the file name, so a report row shows which source was asked.
        if (line.find("sampleid") != std::string::npos)
            return "S-" + name;
        return "Undefined";
    }
};

// Passes the same string for each file, because the evaluator appends to the report it is given.
// Index 0 alone counts as the first file, and that flag decides whether lines such as header and
// newline produce output.
std::string ReportOver(const std::vector<std::string>& lines, const std::vector<const CFakeItems*>& files,
                CRptDecimals decimals = {})
{
    std::string report;
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(rpt::EvaluateRptForFile(files[i], i == 0, lines, report, decimals));
    return report;
}

TEST(RptEvaluator, LineRulesOverTwoFiles)
{
    CFakeItems a;
    CFakeItems b;
    b.name = "b.vms";
    // Each cell ends with a tab and each row with CR LF. A text line loses its first five
    // characters, the length of "text;", so "  text;AbC" drops two blanks and "tex" and leaves
    // "t;AbC". A header that names a block item is evaluated, but a blank after its semicolon
    // turns it into plain text. When a template holds nothing but headers, the second file still
    // adds an empty row.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* expected;
    } cases[] = {
        {"text and file items give one row per file", {"text;Sample", "vf;vmsfile"},
         "Sample\ta.vms\t\r\nSample\tb.vms\t\r\n"},
        {"headers before values share the first row", {"header;Name", "header;Area", "vf;vmsfile"},
         "Name\tArea\ta.vms\t\r\nb.vms\t\r\n"},
        {"newline makes a header row for the first file only", {"header;Name", "newline", "vf;vmsfile"},
         "Name\t\r\na.vms\t\r\nb.vms\t\r\n"},
        {"nextrow breaks every row", {"vf;vmsfile", "nextrow", "text;x"},
         "a.vms\t\r\nx\t\r\nb.vms\t\r\nx\t\r\n"},
        {"version and directory in the first row only", {"vf;version", "  VF;header;dir", "vf;vmsfile"},
         "V1\t/data\ta.vms\t\r\nb.vms\t\r\n"},
        {"an unknown file item", {"vf;nothing"}, "Undefined\t\r\nUndefined\t\r\n"},
        {"blank gives an empty cell", {"blank", "text;y"}, "\ty\t\r\n\ty\t\r\n"},
        {"text keeps the case as written; leading blanks cut into the keyword", {"  text;AbC", "TEXT;Up"},
         "t;AbC\tUp\t\r\nt;AbC\tUp\t\r\n"},
        {"a header naming a block sample id", {"header;vb0;sampleid", "header; vb0;exp_var"},
         "S-a.vms\t vb0;exp_var\t\r\n\r\n"},
        {"a block item line", {"vb0;sampleid", "vb0;fit;chi", "vb0;blockid"},
         "S-a.vms\tUndefined\tUndefined\t\r\nS-b.vms\tUndefined\tUndefined\t\r\n"},
        {"a formula that does not evaluate", {"vb0;INTENSITY;r0 +"},
         "Error in Formula: vb0;INTENSITY;r0 +\t\r\nError in Formula: vb0;INTENSITY;r0 +\t\r\n"},
        {"an item of a missing region shows its marker value", {"vb0;INTENSITY;r0*0 + vb0;MASS;r0"},
         "1e+237\t\r\n1e+237\t\r\n"},
        {"items of a block, region or component the file lacks read as the marker value",
         {"vb3;INTENSITY;r0", "vb0;RSF;r5 * 0 + 2", "vb0;MASS;c4 * 0 + vb0;FWHM;v0 * 0 + 3"},
         "1e+237\t2\t3\t\r\n1e+237\t2\t3\t\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportOver(c.lines, {&a, &b}), c.expected) << c.what;
}

TEST(RptEvaluator, NumberFormatsFollowTheLine)
{
    CFakeItems file;
    const struct {
        const char* line;
        // Places for results, POSITION and FWHM, in that order. A count of 8 is honoured, while 9
        // and -1 both fall back to two places, so 1234.5678 prints as 1234.57.
        CRptDecimals decimals;
        const char* expected;
    } cases[] = {
        {"vb0;INTENSITY;r0", {2, 0, 0}, "1234.57\t\r\n"},
        {"vb0;INTENSITY;r0", {0, 5, 5}, "1235\t\r\n"},
        {"vb0;INTENSITY;r0", {9, 0, 0}, "1234.57\t\r\n"},
        {"vb0;INTENSITY;r0", {-1, 0, 0}, "1234.57\t\r\n"},
        {"vb0;INTENSITY;r0", {8, 0, 0}, "1234.56780000\t\r\n"},
        {"vb0;RAW_AREA;r0", {1, 4, 4}, "10.0\t\r\n"},
        {"vb0;POSITION;c0", {0, 3, 1}, "284.988\t\r\n"},
        {"vb0;FWHM;c0", {0, 0, 2}, "1.23\t\r\n"},
        // POSITION is tested before FWHM; INTENSITY anywhere uses the result places.
        {"vb0;FWHM;c0 + vb0;POSITION;c0 * 0", {0, 1, 3}, "1.2\t\r\n"},
        {"vb0;FWHM;c0 + vb0;INTENSITY;r0 * 0", {0, 3, 3}, "1\t\r\n"},
        {"2*3", {1, 0, 0}, "6.0\t\r\n"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, since the evaluator would append to the previous result.
        std::string report;
        EXPECT_TRUE(rpt::EvaluateRptForFile(&file, true, {c.line}, report, c.decimals));
        EXPECT_EQ(report, c.expected) << c.line;
    }
}

TEST(RptEvaluator, FilesWithoutBlocksOrLines)
{
    CFakeItems empty;
    empty.blocks = 0;
    std::string report = "kept";
    // Without blocks even 1+1 is reported as a formula error, yet the file item after it is still
    // answered and the call succeeds.
    EXPECT_TRUE(rpt::EvaluateRptForFile(&empty, true, {"1+1", "vf;vmsfile"}, report, {}));
    EXPECT_EQ(report, "keptError in Formula: 1+1\ta.vms\t\r\n");

    report = "kept";
    // A null source or an empty line list fails before the report is touched.
    EXPECT_FALSE(rpt::EvaluateRptForFile(nullptr, true, {"text;a"}, report, {}));
    EXPECT_FALSE(rpt::EvaluateRptForFile(&empty, true, {}, report, {}));
    EXPECT_EQ(report, "kept");
}

TEST(RptEvaluator, ItemReferencesListEachBlocksRegionsComponentsThenTheBlock)
{
    CFakeItems file;
    file.blocks = 2;
    const std::vector<std::string> names = rpt::ItemReferences(file);
    const std::size_t k = rpt::Keywords().size();
    ASSERT_EQ(k, 17u);
    // Two blocks, three kinds of reference (r0, c0, v0) and 17 keywords make 102 names. Block 0
    // takes 0 to 50, with c0 starting at 17 and v0 at 34, and block 1 starts at 51.
    ASSERT_EQ(names.size(), 2 * 3 * k);
    EXPECT_EQ(names[0], "vb0;INTENSITY;r0");
    EXPECT_EQ(names[k], "vb0;INTENSITY;c0");
    EXPECT_EQ(names[2 * k - 1], "vb0;PASS_ENERGY;c0");
    EXPECT_EQ(names[2 * k], "vb0;INTENSITY;v0");
    EXPECT_EQ(names[3 * k - 1], "vb0;PASS_ENERGY;v0");
    EXPECT_EQ(names[3 * k], "vb1;INTENSITY;r0");
    EXPECT_EQ(names.back(), "vb1;PASS_ENERGY;v0");
}

TEST(RptEvaluator, ReadingLinesLikeAFixedBuffer)
{
    EXPECT_EQ(rpt::ReadRptLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(rpt::ReadRptLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(rpt::ReadRptLines("").empty());
    // The longest line accepted has 1023 characters. One more ends the reading there, so the "z"
    // after the long line is lost too, while the lines before it are kept.
    const std::string fits(1023, 'x');
    const std::string over(1024, 'y');
    EXPECT_EQ(rpt::ReadRptLines(fits + "\nz"), (std::vector<std::string>{fits, "z"}));
    EXPECT_EQ(rpt::ReadRptLines("a\n" + over + "\nz\n"), (std::vector<std::string>{"a"}));
}

class CFakeDocuments : public IRptDocumentList {
public:
    bool has_template = true;
    // Parallel to files: both are indexed by document number and must have the same length, and a
    // null file stands for a document without items.
    std::vector<std::string> marks;
    std::vector<const CFakeItems*> files;

    bool HasVamasTemplate() const override { return has_template; }
    int GetDocumentCount() const override { return static_cast<int>(marks.size()); }
    std::string GetBatchMark(int i) const override { return marks[i]; }
    void SetBatchMark(int i, const std::string& mark) override { marks[i] = mark; }
    const IRptItemSource* GetFileItems(int i) const override { return files[i]; }
};

TEST(RptEvaluator, MarkedDocumentsInOrderFirstFileOnce)
{
    CFakeItems a, b, c;
    a.name = "a.vms";
    b.name = "b.vms";
    c.name = "c.vms";
    CFakeDocuments docs;
    docs.marks = {"Batch", "Other", "Batch", "Batch"};
    docs.files = {&a, &b, nullptr, &c};
    std::string report = "old";
    // Document 1 has another mark and document 2 has no items, so it keeps "Batch". Document 3
    // follows as a later file and gets no header. The old report text is replaced, not extended.
    EXPECT_TRUE(rpt::EvaluateRptForMarkedDocuments(docs, "Batch", {"header;File", "vf;vmsfile"}, report, {}));
    EXPECT_EQ(report, "File\ta.vms\t\r\nc.vms\t\r\n");
    EXPECT_EQ(docs.marks, (std::vector<std::string>{"Done", "Other", "Batch", "Done"}));

    // Without a template the call fails, but it still empties the report and leaves the marks
    // alone.
    docs.has_template = false;
    report = "old";
    EXPECT_FALSE(rpt::EvaluateRptForMarkedDocuments(docs, "Other", {"vf;vmsfile"}, report, {}));
    EXPECT_EQ(report, "");
    EXPECT_EQ(docs.marks[1], "Other");
}

} // namespace
