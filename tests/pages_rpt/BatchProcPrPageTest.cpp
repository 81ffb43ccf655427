// The "RPT Report" page headless: values from and back to the application's
// settings, the auto-fit limit check, and how the report buttons join the
// reports they ask for.
#include "pages/rpt/BatchProcPrPage.h"
#include "pages/rpt/RptPageContext.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Presses the report page's buttons by direct call and reads back what the page hands on. The fake
// context answers each request with a short marker built from the mode, and the column if there is
// one, such as S1/29, so a joined report shows where its parts came from. Its producing set
// decides which modes succeed and left_out which files count as unselected; finished reports
// arrive through ShowReport in shown and notes. Tests fill the settings first, then call Open,
// then the handlers. The recorders keep growing, so a test clears them before counting from zero
// again.
class CFakeRptContext : public IRptPageContext {
public:
    std::set<int> producing = {0, 1, 2};  // modes that produce a report
    std::vector<std::string> left_out;  // files with nothing selected
    std::vector<std::string> shown;
    std::vector<std::string> notes;  // one per shown report
    // BuildConsolidatedReport leaves no entry here; the other four report calls do.
    std::vector<std::string> calls;
    int redraws = 0;

    bool GenerateRptReport(const std::string& path, std::string& text) override
    {
        calls.push_back("rpt " + path);
        if (path == "empty.rpt")
            return false;
        text = "row\t\r\n";
        return true;
    }
    bool ReportAllFilesRawArea(int mode, std::string& text) override
    {
        calls.push_back("raw " + std::to_string(mode));
        // The text is filled in even for a mode that returns false, so a page that ignored the
        // result would show a stray R1 in its report.
        text = "R" + std::to_string(mode);
        return producing.count(mode) != 0;
    }
    bool ReportAllFilesSeparated(int mode, int column, const std::string& title, std::string& text) override
    {
        calls.push_back("sep " + std::to_string(mode) + " " + std::to_string(column) + " " + title);
        text = "S" + std::to_string(mode) + "/" + std::to_string(column);
        return producing.count(mode) != 0;
    }
    bool ReportAllFilesAsBlocks(int mode, int column, const std::string& title, std::string& text) override
    {
        calls.push_back("blocks " + std::to_string(mode) + " " + std::to_string(column) + " " + title);
        text = "B" + std::to_string(mode) + "/" + std::to_string(column);
        return producing.count(mode) != 0;
    }
    bool BuildConsolidatedReport(int mode, std::string& text) override
    {
        text = "C" + std::to_string(mode);
        return producing.count(mode) != 0;
    }
    std::vector<std::string> FilesWithoutSelection() override { return left_out; }
    void ShowReport(const std::string& text, const std::string& note) override
    {
        shown.push_back(text);
        notes.push_back(note);
    }
    void RedrawActiveView() override { ++redraws; }
};

struct RptPageFixture : ::testing::Test {
    // The page on a created sheet, built after the settings are in place.
    CBatchProcPrPage& Open()
    {
        page = std::make_unique<CBatchProcPrPage>(&context);
        sheet.AddPage(*page);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the page.
        EXPECT_TRUE(sheet.Create());
        return *page;
    }
    std::string Strip(std::string text)
    {
        // The date header's time changes; the rest is compared.
        const std::size_t at = text.find("\t\r\n");
        // Both conditions are needed: a plain report row also ends in tab, CR, LF, but does not
        // begin with the header. The 3 skips those characters, so a header followed by B1/6
        // becomes <date>B1/6.
        if (text.rfind("Report Copied on: ", 0) == 0 && at != std::string::npos)
            text = "<date>" + text.substr(at + 3);
        return text;
    }

    // Members are destroyed in reverse order, so the desktop, settings and context outlive the
    // sheet and the page that use them.
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    CFakeRptContext context;
    qx::CPropertySheet sheet{"Quantification Parameters"};
    std::unique_ptr<CBatchProcPrPage> page;
};

TEST_F(RptPageFixture, SettingsInAndOut)
{
    settings.m_decimals_rpt_result = 3;
    settings.m_decimals_rpt_position = 2;
    settings.m_decimals_exp_var = 1;
    settings.m_chisq_tolerance = 0.0;   // below 1e-10: the page keeps 0.01
    settings.m_chisq_loop_limit = 5000; // beyond 3000: the page keeps 3
    CBatchProcPrPage& p = Open();
    EXPECT_EQ(p.GetDlgItemText(CBatchProcPrPage::kNdpResult), "3");
    EXPECT_DOUBLE_EQ(p.m_tolerance, 0.01);
    EXPECT_EQ(p.m_iteration_limit, 3);

    // The one result setting, 3, fans out to area, height and concentration, while position and
    // exp_var get their own 2 and 1. The view is redrawn once for the whole update.
    p.OnUpdateNdp();
    EXPECT_EQ(settings.m_decimals_area, 3);
    EXPECT_EQ(settings.m_decimals_height, 3);
    EXPECT_EQ(settings.m_decimals_concentration, 3);
    EXPECT_EQ(settings.m_decimals_position, 2);
    EXPECT_EQ(settings.m_decimals_exp_var, 1);
    EXPECT_EQ(settings.m_decimals_stdev, -1);
    EXPECT_EQ(context.redraws, 1);

    // 31 passes the page but not the button; the tolerance is kept anyway.
    p.SetDlgItemText(CBatchProcPrPage::kIterationLimit, "31");
    p.SetDlgItemText(CBatchProcPrPage::kTolerance, "0.005");
    p.OnUpdateAutoFit();
    EXPECT_DOUBLE_EQ(settings.m_chisq_tolerance, 0.005);
    // The refused 31 is not stored, and neither is the 3 the page put in place of 5000 when it
    // opened; the old setting stays until a limit of at most 30 is entered.
    EXPECT_EQ(settings.m_chisq_loop_limit, 5000);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_EQ(desktop->Messages().back(), "Iteration limit must be <= 30");
    p.SetDlgItemText(CBatchProcPrPage::kIterationLimit, "12");
    p.OnUpdateAutoFit();
    EXPECT_EQ(settings.m_chisq_loop_limit, 12);
}

TEST_F(RptPageFixture, ReportButtonsJoinTheirReports)
{
    CBatchProcPrPage& p = Open();
    p.GenerateReport("empty.rpt");
    EXPECT_TRUE(context.shown.empty());
    // The file has to be queued before the button is pressed, as the handler takes its path from
    // the open-file dialog.
    desktop->QueueOpenFiles({"/tmp/a.rpt"});
    p.OnGenerateReport();
    ASSERT_EQ(context.shown.size(), 1u);
    EXPECT_EQ(context.shown[0], "row\t\r\n");
    EXPECT_EQ(context.calls.back(), "rpt /tmp/a.rpt");

    context.shown.clear();
    p.OnAllReports();
    // Only mode 2 succeeds now, then none at all. The modes are joined in the order 1, 2, 0.
    context.producing = {2};
    p.OnAllReports();
    context.producing = {};
    p.OnAllReports();
    p.OnRawAreaReport(1); // nothing produced: nothing shown
    ASSERT_EQ(context.shown.size(), 3u);
    EXPECT_EQ(context.shown[0], "Quantification based on Regions Only\r\nR1"
                                "\r\n\r\nQuantification based on Components Only\r\nR2"
                                "\r\n\r\nQuantification based on Combined Regions and Components\r\nR0");
    // A failed regions part leaves "Empty Report" in its place, while a failed components or
    // combined part adds nothing, not even the blank line before it.
    EXPECT_EQ(context.shown[1], "Empty Report\r\n\r\nQuantification based on Components Only\r\nR2");
    EXPECT_EQ(context.shown[2], "Empty Report");

    context.shown.clear();
    context.producing = {1, 2};
    p.OnAllReportsSeparated();
    p.OnAllReportsAsBlocks();
    p.OnConsolidated(2);
    p.OnConsolidated(0);
    ASSERT_EQ(context.shown.size(), 4u);
    // Each mode contributes columns 6 and 29 under one heading. Mode 0 is not producing, yet its
    // heading stays with nothing below it, unlike in OnAllReports.
    EXPECT_EQ(context.shown[0], "Quantification based on Regions Only\r\nS1/6\r\nS1/29"
                                "\r\n\r\nQuantification based on Components Only\r\nS2/6\r\nS2/29"
                                "\r\n\r\nQuantification based on Combined Regions and Components\r\n");
    // The block form has no headings, so the failed mode 0 leaves no trace here.
    EXPECT_EQ(Strip(context.shown[1]), "<date>B1/6\r\nB1/29\r\n\r\nB2/6\r\nB2/29");
    EXPECT_EQ(Strip(context.shown[2]), "<date>Components Only:\r\nC2\r\n");
    // The fake did write C0 but returned false, so only the date header is left. The report is
    // still shown, where a failed raw area report is not.
    EXPECT_EQ(Strip(context.shown[3]), "<date>");
    EXPECT_NE(std::find(context.calls.begin(), context.calls.end(), "blocks 2 6 Corrected Area [%]"), context.calls.end());
    // Mode 0 was asked for although it gave nothing, so its empty section above comes from the
    // false result and not from a skipped call.
    EXPECT_NE(std::find(context.calls.begin(), context.calls.end(), "sep 0 29 Raw Area [CPSeV]"), context.calls.end());
}

// Every report over all open files names the files it left out because
// nothing is selected in them; one that produced nothing says so.
TEST_F(RptPageFixture, ReportsNameTheFilesTheyLeaveOut)
{
    CBatchProcPrPage& p = Open();
    p.OnRawAreaReport(1);
    p.OnAllReports();
    // With no file left out, a report still comes with a note, and that note is empty.
    ASSERT_EQ(context.notes, (std::vector<std::string>{"", ""}));

    context.left_out = {"first.vms", "second.vms"};
    const std::string note = "Left out (no block selected): first.vms, second.vms";
    context.shown.clear();
    context.notes.clear();
    p.OnRawAreaReport(1);
    p.OnAllReports();
    p.OnAllReportsSeparated();
    p.OnAllReportsAsBlocks();
    p.OnConsolidated(1);
    p.GenerateReport("/tmp/a.rpt");
    EXPECT_EQ(context.shown[0], "R1");
    // Six handlers ran, one report each, and the single-file GenerateReport carries the note as
    // well.
    EXPECT_EQ(context.notes, std::vector<std::string>(6, note));
    // As long as there is a report, the note travels with it and no message box appears.
    EXPECT_TRUE(desktop->Messages().empty());

    context.producing = {};
    p.OnRawAreaReport(2);
    // The count stays at the six from before: the failed report turns into a message and is not
    // shown as an empty one.
    EXPECT_EQ(context.shown.size(), 6u);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0],
              "Nothing to report.\n\n" + note + "\n\nSelect the blocks to report in each file's browser.");

    context.left_out = {"only.vms"};
    EXPECT_EQ(CBatchProcPrPage::LeftOutNote(context.left_out), "Left out (no block selected): only.vms");
    context.left_out.clear();
    // This request fails like the one before, but without left-out files it stays silent, so the
    // message count remains 1.
    p.OnRawAreaReport(0);  // nothing open, nothing left out: nothing to say
    EXPECT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(context.shown.size(), 6u);
}

// Only the fixed start and end are compared, since the date between them varies. Strip relies on
// the same two ends.
TEST(RptPage, DateHeader)
{
    const std::string header = CBatchProcPrPage::DateHeader(0);
    EXPECT_EQ(header.rfind("Report Copied on: ", 0), 0u);
    EXPECT_EQ(header.substr(header.size() - 3), "\t\r\n");
}

} // namespace
