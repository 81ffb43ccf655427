// The Report Spec. page's Name/Formula table: the active file's own table,
// the entry editor, the header clicks (new entry, definition files with
// their macros), Clear and Set TAGs.
#include "reports/ReportViewFixture.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/ListCtrl.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant_report/QuantReportFixture.h"
#include "reports/ReportDefinitionFile.h"
#include "reports/ReportEntryDlg.h"
#include "reports/ReportSpecPage.h"
#include "reports/SetTagDlg.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace quant_report_test;
using report_view_test::CFakeReportHost;

namespace {

using Names = std::vector<std::string>;

struct SpecPage : ::testing::Test {
    void SetUp() override
    {
        first = MakeFile({{{"C 1s", 100.0, 1.0, 285.0}}, {{"O 1s", 50.0, 2.0, 531.0}}});
        second = MakeFile({{{"Si 2p", 10.0, 1.0, 99.0}}});
        first->SetReportSpec({"Carbon", "Oxygen", "Ratio"}, {"C 1s", "O 1s", "C 1s / O 1s"});
        Show(first.get(), {{0, 1}});
        sheet.AddPage(page);
        ASSERT_TRUE(sheet.Create());
    }
    void TearDown() override { sheet.DestroyWindow(); }

    // The active browser shows `file` with these lines selected.
    void Show(CVamasFile* file, const std::vector<std::vector<int>>& lines)
    {
        host.file = file;
        host.selection = Select(file, lines);
    }
    ReportTable Stored(const CVamasFile& file) const
    {
        ReportTable table;
        file.GetReportSpec(table.names, table.formulas);
        return table;
    }
    qx::CListCtrl& Table() { return *page.Control(CReportSpecPage::kTable)->list; }
    void RightClick(int row)
    {
        const qx::CRect r = Table().GetItemRect(row);
        Table().Click(qx::CPoint(r.left + 4, (r.top + r.bottom) / 2), qx::ListMouse::RightDown);
    }
    int Dialogs(const qx::CHeadlessDesktop& desktop) const
    {
        int n = 0;
        for (const qx::DesktopCall& call : desktop.Calls())
            n += call.kind == "Dialog";
        return n;
    }

    CQuorXPSApp app;
    CFakeReportHost host;
    std::unique_ptr<CVamasFile> first, second;
    qx::CPropertySheet sheet{"Quantification"};
    CReportSpecPage page{&host};
};

}  // namespace

TEST_F(SpecPage, EachFileShowsItsOwnTable)
{
    EXPECT_EQ(page.GetTable().names, (Names{"Carbon", "Oxygen", "Ratio"}));
    EXPECT_EQ(Table().GetItemCount(), 3);
    // Another file whose table is empty: the page shows an empty table, and
    // a commit or a report does not carry the first file's table into it.
    Show(second.get(), {{0}});
    page.RefreshLists();
    EXPECT_TRUE(page.GetTable().names.empty());
    EXPECT_EQ(Table().GetItemCount(), 0);
    page.CommitTable();
    EXPECT_TRUE(Stored(*second).names.empty());
    page.ComputeCustomReport(CCustomReport::MODE_AREA, 0.0);
    EXPECT_TRUE(Stored(*second).names.empty());
    EXPECT_EQ(Stored(*first).names.size(), 3u);

    // Without an active browser the page keeps what it shows; a new page
    // shows the default table until a refresh finds a file.
    host.browser = false;
    page.RefreshLists();
    EXPECT_TRUE(page.GetTable().names.empty());
    CReportSpecPage fresh(&host);
    EXPECT_EQ(fresh.GetTable().names, (Names{"Carbon", "Oxygen", "Aluminium"}));
    EXPECT_EQ(fresh.GetTable().formulas[2], "Al 2p 1/2 + Al 2p 3/2");
}

TEST_F(SpecPage, RightClickOpensTheEntryEditor)
{
    qx::CHeadlessDesktopScope desktop;
    struct Case {
        int button;
        Names names;
        Names formulas;
    };
    // Insert on row 1: the new row at 1, the opened one moves to 2.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Report Entry Editor");
        EXPECT_EQ(d.Text(CReportEntryDlg::kName), "Oxygen");
        EXPECT_EQ(d.Text(CReportEntryDlg::kFormula), "O 1s");
        d.SetText(CReportEntryDlg::kName, "Twice C");
        d.SetText(CReportEntryDlg::kFormula, "2 * C 1s");
        d.Click(CReportEntryDlg::kInsert);
    });
    RightClick(1);
    EXPECT_EQ(Stored(*first).names, (Names{"Carbon", "Twice C", "Oxygen", "Ratio"}));
    EXPECT_EQ(Stored(*first).formulas, (Names{"C 1s", "2 * C 1s", "O 1s", "C 1s / O 1s"}));
    EXPECT_EQ(host.modified, 1);
    EXPECT_EQ(Table().GetItemCount(), 4);

    // OK edits the row in place; Delete removes it; Cancel changes nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CReportEntryDlg::kFormula, "O 1s * 2");
        d.Click(qx::IDOK);
    });
    RightClick(2);
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(CReportEntryDlg::kDelete); });
    RightClick(0);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CReportEntryDlg::kName, "ignored");
        d.Click(qx::IDCANCEL);
    });
    RightClick(0);
    EXPECT_EQ(Stored(*first).names, (Names{"Twice C", "Oxygen", "Ratio"}));
    EXPECT_EQ(Stored(*first).formulas, (Names{"2 * C 1s", "O 1s * 2", "C 1s / O 1s"}));

    // Below the last row, or on an empty table: no editor.
    const int shown = Dialogs(*desktop);
    RightClick(3);
    Table().Click(qx::CPoint(4, Table().GetClientSize().cy - 2), qx::ListMouse::RightDown);
    page.EditEntry(-1);
    EXPECT_EQ(Dialogs(*desktop), shown);
}

TEST_F(SpecPage, NamesHeaderAppendsEntries)
{
    Table().ClickColumn(0);
    Table().ClickColumn(0);
    EXPECT_EQ(Stored(*first).names, (Names{"Carbon", "Oxygen", "Ratio", "New Entry", "New Entry"}));
    EXPECT_EQ(Stored(*first).formulas.back(), "New Formula");
    EXPECT_EQ(Table().GetItemCount(), 5);
}

TEST_F(SpecPage, FormulaHeaderLoadsADefinitionFile)
{
    qxtest::CTempDir dir;
    std::filesystem::create_directories(dir.Path("QuorXPS.CQL"));
    dir.Write("QuorXPS.CQL/ratios.txt", "// oxide\r\n\r\n<Both>\r\nC 1s + O 1s\r\nHalf\r\n<Both> / 2\r\nLost\r\n");
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    first->SetReportSpec({"Carbon", "Empty"}, {"C 1s", ""});
    page.RefreshLists();

    qx::CHeadlessDesktopScope desktop;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Select the Custom Report Definition File");
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(0);
        d.Click(CFileInfoBrowserDlg::kSelectId);
    });
    desktop->QueueAnswer(qx::MsgAnswer::No);  // keep the table
    Table().ClickColumn(1);
    ASSERT_EQ(desktop->Messages(), (Names{"Clear Table before loading file?"}));
    // The kept row, then the one entry of the file; the macro and the empty
    // formula are gone.
    EXPECT_EQ(Stored(*first).names, (Names{"Carbon", "Half"}));
    EXPECT_EQ(Stored(*first).formulas, (Names{"C 1s", "(C 1s + O 1s) / 2"}));

    // Cancelled in the file browser: nothing changes.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    Table().ClickColumn(1);
    EXPECT_EQ(Stored(*first).names.size(), 2u);
}

TEST(ReportDefinitionFile, EntriesAndMacros)
{
    struct Case {
        std::string text;
        Names names;
        Names formulas;
    };
    const std::string long_line(1023, 'x');
    const Case cases[] = {
        // Pairs trimmed; comments (also indented) and blank lines skipped; LF or CR LF.
        {"  A  \n\t// note\n  a + b \r\n\nB\nb\n", {"A", "B"}, {"a + b", "b"}},
        // A macro used before its definition is not expanded; the macro row goes.
        {"First\n<m> / 2\n<m>\na + b\n", {"First"}, {"<m> / 2"}},
        // Macros use earlier macros; every occurrence is replaced.
        {"<a>\nx\n<b>  \n<a> + <a>\nY\n<b> * <a>\n", {"Y"}, {"((x) + (x)) * (x)"}},
        // A name whose first ">" is not its last character is no macro.
        {"<a>b\nx\nZ\n<a>b\n", {"<a>b", "Z"}, {"x", "<a>b"}},
        // An over-long line ends the reading.
        {"A\na\nB\n" + long_line + "\nC\nc\n", {"A"}, {"a"}},
    };
    for (const Case& c : cases) {
        ReportTable table;
        CReportDefinitionFile::AppendEntries(c.text, table);
        CReportDefinitionFile::ExpandMacros(table);
        EXPECT_EQ(table.names, c.names) << c.text;
        EXPECT_EQ(table.formulas, c.formulas) << c.text;
    }
    // Nested macros stop growing at the formula limit.
    std::string nested = "<m0>\nx\n";
    for (int i = 1; i < 6; ++i) {
        nested += "<m" + std::to_string(i) + ">\n";
        for (int k = 0; k < 40; ++k)
            nested += (k ? " + <m" : "<m") + std::to_string(i - 1) + ">";
        nested += "\n";
    }
    nested += "All\n<m5>\n";
    ReportTable table;
    CReportDefinitionFile::AppendEntries(nested, table);
    CReportDefinitionFile::ExpandMacros(table);
    ASSERT_EQ(table.names, (Names{"All"}));
    EXPECT_LE(table.formulas[0].size(), CReportDefinitionFile::kMaxFormulaLength);
}

TEST_F(SpecPage, ClearAsksFirst)
{
    qx::CHeadlessDesktopScope desktop;
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.OnCommand(CReportSpecPage::kClear, qx::Notify::Clicked);
    EXPECT_EQ(Stored(*first).names.size(), 3u);
    page.OnCommand(CReportSpecPage::kClear, qx::Notify::Clicked);  // Yes
    EXPECT_EQ(desktop->Messages(), (Names{"Clear all entries in the Name/Formula Table?",
                                          "Clear all entries in the Name/Formula Table?"}));
    EXPECT_TRUE(Stored(*first).names.empty());

    // The fill buttons without a browser empty the page's table only.
    first->SetReportSpec({"Carbon"}, {"C 1s"});
    page.RefreshLists();
    host.browser = false;
    page.OnCommand(CReportSpecPage::kFillRegions, qx::Notify::Clicked);
    EXPECT_TRUE(page.GetTable().names.empty());
    EXPECT_EQ(Stored(*first).names, (Names{"Carbon"}));
}

TEST_F(SpecPage, SetTagsWritesTheChosenTag)
{
    qx::CHeadlessDesktopScope desktop;
    // A click on a keyword fills the tag string; regions only.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Set TAGs for Selected VAMAS Blocks");
        EXPECT_EQ(d.Text(CSetTagDlg::kTag), "%mass");
        EXPECT_EQ(d.Checked(CSetTagDlg::kRegions), 1);
        qx::CListCtrl& keywords = d.List(CSetTagDlg::kKeywords);
        ASSERT_EQ(keywords.GetItemCount(), 13);
        const qx::CRect r = keywords.GetItemRect(1);
        keywords.Click(qx::CPoint(r.left + 4, (r.top + r.bottom) / 2), qx::ListMouse::LeftDown);
        EXPECT_EQ(d.Text(CSetTagDlg::kTag), "position");
        d.Click(CSetTagDlg::kComponents);
        d.Click(qx::IDOK);
    });
    page.OnCommand(CReportSpecPage::kSetTags, qx::Notify::Clicked);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "Update TAG fields in Selected VAMAS Blocks in Active File with:   \n\n"
                                      "\"position\"\n\nUpdate REGIONS only.\n\nContinue?");
    EXPECT_EQ(first->GetBlock(0)->GetRegion(0)->GetTag(), "position");
    EXPECT_EQ(first->GetBlock(1)->GetRegion(0)->GetTag(), "position");
    EXPECT_EQ(host.modified, 1);

    // An empty tag writes "NoTag" and shows empty quotes; No changes nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CSetTagDlg::kTag), "position");  // the last tag
        EXPECT_EQ(d.Checked(CSetTagDlg::kComponents), 0);  // the last flags
        d.SetText(CSetTagDlg::kTag, "");
        d.Click(qx::IDOK);
    });
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.OnCommand(CReportSpecPage::kSetTags, qx::Notify::Clicked);
    EXPECT_EQ(first->GetBlock(0)->GetRegion(0)->GetTag(), "position");
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CSetTagDlg::kTag, "");
        d.Click(qx::IDOK);
    });
    page.OnCommand(CReportSpecPage::kSetTags, qx::Notify::Clicked);
    EXPECT_NE(desktop->Messages().back().find("\"\"\n\n"), std::string::npos);
    EXPECT_EQ(first->GetBlock(0)->GetRegion(0)->GetTag(), "NoTag");
    EXPECT_EQ(CReportSpecPage::s_last_tag, "NoTag");
    CReportSpecPage::s_last_tag = "%mass";
    CReportSpecPage::s_last_update_regions = CReportSpecPage::s_last_update_components = 1;
}

TEST(ReportSpecList, LongTextsShowTheirRowAndColumn)
{
    EXPECT_EQ(CReportSpecPage::ListText(std::string(1023, 'a'), 2, 1), std::string(1023, 'a'));
    EXPECT_EQ(CReportSpecPage::ListText(std::string(1024, 'a'), 2, 1), "2 , 1");
}
