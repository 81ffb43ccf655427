// The TAB/CSV export commands and the clipboard copies driven headless over
// the example file: layouts chosen in the options dialog, separators from
// the path, headers, and the bad inputs (empty selection, unwritable
// folder, cancelled dialog, identifiers with path separators).
#include "exports/ExportTestSupport.h"
#include "processing/ReadVamasFile.h"
#include "support/TestEnvironment.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "exports/ExportStream.h"
#include "exports/SeparateTableFiles.h"
#include "exports/SpectraTableWriter.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "reports/export/ExportHost.h"
#include "reports/export/TabExportCommands.h"
#include "reports/export/TabSpacedExportDlg.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using exporttest::FakeHost;
using exporttest::ReadAll;

// Each test gets its own headless desktop, host and temporary folder. Dialog answers are queued
// before the command runs, and the written file is then compared byte for byte, mostly with what
// the table writer itself produces.
class ExportCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetDesktop(&m_desktop);
        ASSERT_EQ(ReadVamasFile(m_host.m_file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"), 1);
        // The descending order shows that blocks are exported in the order of the selection, not
        // in the order of the file.
        m_host.m_selected = {2, 0};
        // The remembered layouts are static and outlive a test, so they are reset here to keep the
        // tests independent of their order.
        CTabExportCommands::s_selection_layout = 0;
        CTabExportCommands::s_tiles_layout = 0;
    }
    // The desktop set in SetUp is a member of the fixture, so another one must be in place before
    // the fixture is destroyed.
    void TearDown() override { test::RestoreEnvironmentDesktop(); }

    // Confirms the options dialog with `layout` (and `code` for separate files).
    void Choose(int layout, int code = 0)
    {
        // The captures are by value because the answer runs only when the command opens its
        // dialog, after Choose has returned.
        m_desktop.QueueDialog([layout, code](qx::CDialogDriver& d) {
            // The layout buttons have consecutive ids from kIdLayout, so the layout number is also
            // the offset: 0 for rows of tables, 1 for columns of tables.
            d.Click(CTabSpacedExportDlg::kIdLayout + layout);
            if (code & CSeparateTableFiles::kNumberAsPrefix)
                d.Click(CTabSpacedExportDlg::kIdNumberAsPrefix);
            if (code & CSeparateTableFiles::kIncludeSampleId)
                d.Click(CTabSpacedExportDlg::kIdIncludeSampleId);
            if (code & CSeparateTableFiles::kIncludeBlockId)
                d.Click(CTabSpacedExportDlg::kIdIncludeBlockId);
            d.Click(qx::IDOK);
        });
    }
    // Runs the table writer directly, without header or dialog, to get the text a command should
    // have put in its file. Every layout other than kColumnsOfTables is written as rows, so it
    // does not serve for separate files.
    std::string Expected(char separator, int layout, const std::vector<int>& blocks)
    {
        CExportStream out(separator);
        CSpectraTableWriter writer(m_host.m_file, CBlockTransform(), out);
        if (layout == CTabSpacedExportDlg::kColumnsOfTables)
            writer.WriteColumnOfTables(1, blocks);
        else
            writer.WriteRowOfTables(blocks);
        return out.GetText();
    }

    qx::CHeadlessDesktop m_desktop;
    FakeHost m_host;
    qxtest::CTempDir m_dir;
};

TEST_F(ExportCommands, SelectionInEveryLayoutAndSeparator)
{
    // The path decides the separator: ".csv" gives commas even with ".txt" after it, while the
    // mixed-case ".Csv" stays with TAB.
    struct Case {
        const char* name;
        int layout;
        char separator;
    } cases[] = {{"out.csv", 1, ','}, {"out.Csv", 1, '\t'}, {"out.csv.txt", 0, ','}, {"out.txt", 0, '\t'}};
    for (const Case& c : cases) {
        Choose(c.layout);
        const std::string path = m_dir.Path(c.name);
        EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, path, 0, ""), 1) << c.name;
        EXPECT_EQ(ReadAll(path), Expected(c.separator, c.layout, {2, 0})) << c.name;
    }
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST_F(ExportCommands, EachCommandRemembersItsOwnLayout)
{
    Choose(CTabSpacedExportDlg::kColumnsOfTables);
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, m_dir.Path("a.txt"), 0, ""), 1);
    // The starting value is neither checked nor unchecked, so the first expectation fails if the
    // dialog never opens.
    int offered = -1;
    m_desktop.QueueDialog([&offered](qx::CDialogDriver& d) {
        offered = d.Checked(CTabSpacedExportDlg::kIdLayout + 1);
        d.Click(qx::IDCANCEL);
    });
    // Cancelled: only the layout offered counts.
    static_cast<void>(CTabExportCommands::ExportSelectionTab(m_host, m_dir.Path("b.txt"), 0, ""));
    EXPECT_EQ(offered, 1);
    // The tiles command has its own remembered layout, still the 0 from SetUp, although the
    // selection command has just been used with layout 1.
    m_desktop.QueueDialog([&offered](qx::CDialogDriver& d) {
        offered = d.Checked(CTabSpacedExportDlg::kIdLayout);
        d.Click(qx::IDCANCEL);
    });
    static_cast<void>(CTabExportCommands::ExportDisplayedTilesTab(m_host, m_dir.Path("c.txt"), 0, "", {0}));
    EXPECT_EQ(offered, 1);
}

// A cancelled options dialog counts as success: the command returns 1 and tells nothing. What is
// on disk then depends on whether the file was there before.
TEST_F(ExportCommands, CancelKeepsAnEarlierFileElseLeavesTheHeader)
{
    const std::string path = m_dir.Write("keep.txt", "earlier");
    m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, path, 0, "Report"), 1);
    EXPECT_EQ(ReadAll(path), "earlier");
    for (const char* header : {"Report", ""}) {
        const std::string fresh = m_dir.Path(std::string("fresh") + header + ".txt");
        m_desktop.QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
        EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, fresh, 0, header), 1);
        // A header is followed by the exact bytes CR LF CR CR LF CR, which is why the files are
        // read in binary mode. An empty header writes none of them, but the file is still created.
        EXPECT_EQ(ReadAll(fresh), *header ? "Report\r\n\r\r\n\r" : "") << header;
        EXPECT_TRUE(std::filesystem::exists(fresh));
    }
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST_F(ExportCommands, HeaderAndRowFormatWithoutDialog)
{
    // "RowFormat" in the file name selects one line per block, and no dialog answer is queued
    // because none is asked for. The name also shows that an upper-case ".CSV" gives commas.
    const std::string path = m_dir.Path("RowFormat.CSV");
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, path, 0, "a\tb\r\nc"), 1);
    CExportStream rows(',');
    // The first argument 0 asks the writer for the row format, and 1 for full tables. In the
    // header above it the TAB has become a comma while the line break inside it is kept.
    CSpectraTableWriter(m_host.m_file, CBlockTransform(), rows).WriteColumnOfTables(0, {2, 0});
    EXPECT_EQ(ReadAll(path), "a,b\r\nc\r\n\r\r\n\r" + rows.GetText());
}

TEST_F(ExportCommands, EmptySelectionWritesTheHeaderAndEmptyTables)
{
    m_host.m_selected.clear();
    // Without blocks only the row layout still writes something: the six line ends between its
    // seven fixed lines.
    struct Case {
        int layout;
        const char* tables;
    } cases[] = {{CTabSpacedExportDlg::kColumnsOfTables, ""},
                 {CTabSpacedExportDlg::kRowsOfTables, "\r\n\r\n\r\n\r\n\r\n\r\n"},
                 {CTabSpacedExportDlg::kSeparateFiles, ""}};
    for (const Case& c : cases) {
        Choose(c.layout);
        // The layout number in the name gives each case a new file, so nothing from the case
        // before can be mistaken for its output.
        const std::string path = m_dir.Path("none" + std::to_string(c.layout) + ".txt");
        EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, path, 0, "Head"), 1) << c.layout;
        EXPECT_EQ(ReadAll(path), std::string("Head\r\n\r\r\n\r") + c.tables) << c.layout;
    }
    // An irregular profile file: two line ends and the path.
    m_host.m_file.GetExperiment().SetScanMode(kScanIrregular);
    // Irregular scan mode together with this experiment mode makes the same command write
    // profiles. No layout is chosen for them, so no dialog answer is queued.
    m_host.m_file.GetExperiment().SetExperimentMode(kModeSDPSV);
    const std::string profiles = m_dir.Path("profiles.txt");
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, profiles, 0, ""), 1);
    EXPECT_EQ(ReadAll(profiles), "\r\n\r\n" + m_host.m_file.GetFileName());
    EXPECT_TRUE(m_desktop.Messages().empty());
}

// A block whose background does not fit its data stops the export: the
// tables before it stay in a new file; an earlier file is kept whole.
TEST_F(ExportCommands, AFailingWriterLeavesItsTablesInANewFileAndKeepsAnEarlierOne)
{
    // One background value against a longer spectrum makes the writer fail at block 0. The
    // selection is {2, 0}, so the table of block 2 is complete by then and is the part expected in
    // the new file.
    m_host.m_file.GetBlock(0)->m_background = std::make_unique<std::vector<double>>(1, 0.0);
    const std::string fresh = m_dir.Path("fresh.txt");
    Choose(CTabSpacedExportDlg::kColumnsOfTables);
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, fresh, 0, ""), 0);
    EXPECT_EQ(m_desktop.Messages().back(), CTabExportCommands::kWriteFailed);
    EXPECT_EQ(ReadAll(fresh), Expected('\t', CTabSpacedExportDlg::kColumnsOfTables, {2}));

    const std::string earlier = m_dir.Write("earlier.txt", "earlier");
    // Each export that opens the dialog uses up one queued answer, so the choice is queued again.
    Choose(CTabSpacedExportDlg::kColumnsOfTables);
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, earlier, 0, ""), 0);
    EXPECT_EQ(ReadAll(earlier), "earlier");
    // One message for each of the two failed exports.
    EXPECT_EQ(m_desktop.Messages().size(), 2u);
}

TEST_F(ExportCommands, BadInputs)
{
    // A folder that does not exist.
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, m_dir.Path("missing/out.txt"), 0, ""), 0);
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{CTabExportCommands::kOpenFailed});
    // An empty list of displayed blocks: the row format and every layout fail.
    for (int layout : {-1, 0, 1, 2}) {
        if (layout >= 0)
            Choose(layout);
        const std::string path = m_dir.Path(layout < 0 ? "tiles-rowformat.txt" : "tiles.txt");
        EXPECT_EQ(CTabExportCommands::ExportDisplayedTilesTab(m_host, path, 0, "", {}), 0) << layout;
        EXPECT_EQ(m_desktop.Messages().back(), CTabExportCommands::kWriteFailed) << layout;
    }
    // One message for the folder that could not be opened and one for each of the four empty
    // lists.
    EXPECT_EQ(m_desktop.Messages().size(), 5u);
    // No document: nothing told; the header stays in the file.
    m_host.m_has_file = false;
    const std::string path = m_dir.Path("x.txt");
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, path, 0, "Head"), 0);
    // The header is written before the document is asked for, which is why it is in the file
    // although the command returns 0.
    EXPECT_EQ(ReadAll(path), "Head\r\n\r\r\n\r");
    EXPECT_EQ(m_desktop.Messages().size(), 5u);
}

TEST_F(ExportCommands, NaNValuesAreWrittenAsTheyAre)
{
    CVamasBlock& block = *m_host.m_file.GetBlock(1);
    double* y = nullptr;
    int n = 0;
    ASSERT_TRUE(block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y));
    // y points at the block's own values, so this assignment changes what the export reads.
    y[3] = std::nan("");
    m_host.m_selected = {1};
    const std::string path = m_dir.Path("RowFormat.txt");
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, path, 0, ""), 1);
    // The value must come out as the text "nan" in a cell of its own; it neither stops the export
    // nor raises a message.
    EXPECT_NE(ReadAll(path).find("\tnan\t"), std::string::npos);
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST_F(ExportCommands, SeparateFilesStayInTheChosenFolder)
{
    // Slashes and the colon become "#" in the file name, while dots stay: "../a/b:c" gives
    // "..#a#b#c". With no separator left, the name cannot lead out of the folder.
    m_host.m_file.GetBlock(0)->SetBlockIdentifier("../a/b:c");
    m_host.m_file.GetBlock(2)->SetSampleIdentifier(" Fe: oxide ");
    // Block 9 does not exist and is skipped without using up a number, so block 2 gets 0002 and
    // not 0003.
    m_host.m_selected = {0, 9, 2};
    Choose(CTabSpacedExportDlg::kSeparateFiles, CSeparateTableFiles::kIncludeBlockId);
    // The chosen file becomes the index. Its name without the extension, put in lower case, starts
    // the names of the block files: "Run.TXT" gives "run".
    const std::string index = m_dir.Path("Run.TXT");
    EXPECT_EQ(CTabExportCommands::ExportSelectionTab(m_host, index, 0, ""), 1);
    const std::string first = m_dir.Path("run_..#a#b#c_0001.txt");
    // The second name below is built from this identifier, with its space turned into an
    // underscore.
    ASSERT_EQ(m_host.m_file.GetBlock(2)->GetBlockIdentifier(), "O 1s");
    const std::string second = m_dir.Path("run_O_1s_0002.txt");
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second)) << second;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path("")))
        files += entry.is_regular_file() ? 1 : 0;
    // Two block files and the index; a block file written elsewhere or one too many would change
    // the count.
    EXPECT_EQ(files, 3u);
    const std::string text = ReadAll(index);
    // The index starts with the full path of the first block file. The identifier further down is
    // the original one, since only the file name has its characters replaced.
    EXPECT_EQ(text.substr(0, first.size() + 2), first + "\r\n");
    EXPECT_NE(text.find("\r\n../a/b:c\r\n"), std::string::npos);
    // The block file holds the block's table.
    CExportStream one('\t');
    CSpectraTableWriter(m_host.m_file, CBlockTransform(), one).WriteColumnOfTables(1, {0});
    EXPECT_EQ(ReadAll(first), one.GetText());
}

TEST_F(ExportCommands, SaveCommandAsksForThePath)
{
    const std::string path = m_dir.Path("saved.csv");
    // Both answers must be queued before the command, the path first and then the layout. The
    // second call finds no path queued, which counts as cancelled.
    m_desktop.QueueSaveFile(path);
    Choose(CTabSpacedExportDlg::kColumnsOfTables);
    CTabExportCommands::SaveTabSpacedAsciiFile(m_host, "Head");
    EXPECT_EQ(ReadAll(path), "Head\r\n\r\r\n\r" + Expected(',', CTabSpacedExportDlg::kColumnsOfTables, {2, 0}));
    // Cancelled: nothing written, nothing told.
    CTabExportCommands::SaveTabSpacedAsciiFile(m_host, "");
    EXPECT_TRUE(m_desktop.Messages().empty());
}

TEST(SeparateTableNames, EveryCode)
{
    // The code is a sum of bits: 1 adds the sample, 2 the block and 4 puts the number first, so 5
    // gives "0001_S_run". Identifiers are trimmed, spaces become "_" and the colon "#". With code
    // 3 an empty sample drops both parts, while an empty block leaves a double underscore. Code 9
    // gives the plain name even though bit 1 is set in it.
    struct Case {
        int code;
        const char* sample;
        const char* block;
        const char* name;
    } cases[] = {
        {0, "S", "B", "/d/run0001.csv"},
        {1, " Fe: oxide ", "B", "/d/run_Fe#_oxide_0001.csv"},
        {1, "  ", "B", "/d/run0001.csv"},
        {2, "S", "C 1s", "/d/run_C_1s_0001.csv"},
        {2, "S", "", "/d/run0001.csv"},
        {3, "S", "", "/d/run_S__0001.csv"},
        {3, "", "B", "/d/run0001.csv"},
        {4, "S", "B", "/d/0001_run.csv"},
        {5, "S", "B", "/d/0001_S_run.csv"},
        {6, "S", "B", "/d/0001_B_run.csv"},
        {7, "S", "B", "/d/0001_S_B_run.csv"},
        {7, "", "B", "/d/0001_run.csv"},
        {9, "S", "B", "/d/run0001.csv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSeparateTableFiles::BuildFileName("/d/run", c.code, 1, c.sample, c.block, ','), c.name) << c.code;
    // Numbers are padded to four digits but not cut: 10000 takes five.
    EXPECT_EQ(CSeparateTableFiles::BuildFileName("/d/run", 0, 10000, "", "", '\t'), "/d/run10000.txt");
    // Only the file name is put in lower case and loses its extension; the folders keep theirs,
    // even one called "x.csv".
    EXPECT_EQ(CSeparateTableFiles::BaseFromPath("/Data/Out/Spectra.TXT"), "/Data/Out/spectra");
    EXPECT_EQ(CSeparateTableFiles::BaseFromPath("/Data/x.csv/data.csv.txt"), "/Data/x.csv/data");
    EXPECT_EQ(CSeparateTableFiles::BaseFromPath("/Data/run"), "/Data/run");
}

TEST_F(ExportCommands, ClipboardCopies)
{
    CTabExportCommands::CopySpectraToClipboard(m_host);
    ASSERT_TRUE(m_desktop.ClipboardText().has_value());
    EXPECT_EQ(m_desktop.ClipboardText()->substr(0, m_host.m_file.GetFileName().size() + 2),
              m_host.m_file.GetFileName() + "\r\n");
    // Block 1 is the C 1s block, which has the components and background that a peak model needs.
    m_host.m_active = 1;
    CTabExportCommands::CopyPeakModelToClipboard(m_host);
    ASSERT_TRUE(m_desktop.ClipboardText().has_value());
    EXPECT_NE(m_desktop.ClipboardText()->find("\tStep Size eV\t0.05\tNo Steps\t"), std::string::npos);
    EXPECT_TRUE(m_desktop.Messages().empty());
}

}  // namespace
