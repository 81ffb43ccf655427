#include "reports/ReportViewFixture.h"
#include "app/QuorXPSApp.h"
#include "processing/ReadVamasFile.h"
#include "reports/QuantTableLayout.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/RecordingDrawContext.h"

#include "quant_report/StandardReportColumns.h"
#include "vamas/VamasBlock.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using report_view_test::ExampleReport;

namespace {

std::string FullReportViewReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(FullReportView, KindsAndColumns)
{
    ExampleReport example;
    struct Case {
        int kind;
        std::size_t columns;
        std::size_t rows;
    };
    // Regions and components: the narrow scans' regions are overlapped by
    // their components, so the components alone are reported.
    for (const Case& c : {Case{CFullReportView::KIND_REGIONS, 14, 3}, Case{CFullReportView::KIND_COMPONENTS, 15, 8},
                          Case{CFullReportView::KIND_BOTH, 7, 8}, Case{CFullReportView::KIND_TAGS, 7, 0}}) {
        CFullReportView view(c.kind);
        view.OnUpdate(nullptr, 0);
        EXPECT_EQ(view.GetColumns().size(), c.columns) << c.kind;
        EXPECT_EQ(view.GetRows().size(), c.rows) << c.kind;
        EXPECT_EQ(view.GetColumns()[0].title, "Etch Time") << c.kind;
    }
    EXPECT_EQ(CFullReportView::KindOfDocumentName("RQuant"), CFullReportView::KIND_REGIONS);
    EXPECT_EQ(CFullReportView::KindOfDocumentName("BQuant"), CFullReportView::KIND_TAGS);
    EXPECT_EQ(CFullReportView::KindOfDocumentName("Report"), -1);
}

TEST(FullReportView, SnapshotAndCellTexts)
{
    ExampleReport example;
    CFullReportView view(CFullReportView::KIND_REGIONS);
    view.OnUpdate(nullptr, 0);
    ASSERT_EQ(view.GetRows().size(), 3u);
    EXPECT_EQ(view.CellText(0, 1), "C 1s");
    EXPECT_EQ(view.CellText(0, 6), "26.07");
    EXPECT_EQ(view.CellText(0, 14), "N/A");
    EXPECT_EQ(view.CellText(7, 1), "7 1");
    // Later changes of the blocks do not change a report that has rows.
    example.file.GetBlock(1)->GetRegion(0)->SetName("changed");
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(view.CellText(0, 1), "C 1s");
    // Without an active browser a report gets its columns and no rows.
    example.host.browser = false;
    CFullReportView empty(CFullReportView::KIND_REGIONS);
    empty.OnUpdate(nullptr, 0);
    EXPECT_EQ(empty.GetRows().size(), 0u);
    EXPECT_EQ(empty.GetColumns().size(), 14u);
}

TEST(FullReportView, SamplePositionIndexPutsTheBlockFirst)
{
    ExampleReport example;
    example.file.GetExperiment().SetExperimentalVariable("Sample Position Index", kUnitsDimensionless);
    CFullReportView view(CFullReportView::KIND_REGIONS);
    view.OnUpdate(nullptr, 0);
    ASSERT_EQ(view.GetColumns().size(), 14u);
    EXPECT_EQ(view.GetColumns()[0].keyword, VAMAS_BLOCK_NAME);
    EXPECT_EQ(view.GetColumns()[13].keyword, VARIABLE);
    EXPECT_EQ(view.GetColumns()[13].title, "Sample Position Index");
}

TEST(FullReportView, ShadeAndDefaultName)
{
    EXPECT_EQ(CFullReportView::ShadeColour(qx::RGB(255, 255, 255)), qx::RGB(235, 235, 235));
    EXPECT_EQ(CFullReportView::ShadeColour(qx::RGB(0, 0, 0)), qx::RGB(20, 20, 20));
    EXPECT_EQ(CFullReportView::ShadeColour(qx::RGB(10, 200, 250)), qx::RGB(0, 180, 230));
    EXPECT_EQ(CFullReportView::DefaultReportName("C:\\data\\sample.vms"), "sample.txt");
    EXPECT_EQ(CFullReportView::DefaultReportName("/data/sample.vms"), "sample.txt");
    EXPECT_EQ(CFullReportView::DefaultReportName(""), "report.txt");
    EXPECT_EQ(CFullReportView::DefaultReportName("/data/a.vm"), "report.txt");
}

// Rows 0, 2, 4 ... are shaded; every text sits on its row's colour, with no
// box of another behind it.
TEST(FullReportView, TextsSitOnTheShadeOfTheirRow)
{
    ExampleReport example;
    CFullReportView view(CFullReportView::KIND_REGIONS);
    view.OnUpdate(nullptr, 0);
    ASSERT_GE(view.GetRows().size(), 2u);
    const qx::COLORREF window = qx::Desktop().GetSysColour(qx::SysColour::Window);
    qx::CRecordingDrawContext dc;
    for (int row : {0, 1}) {
        dc.ClearCalls();
        qx::ListDrawItem item;
        item.row = row;
        item.rect = view.GetListCtrl().GetItemRect(row);
        view.GetListCtrl().on_draw_item(dc, item);
        const qx::COLORREF shade = row % 2 == 0 ? CFullReportView::ShadeColour(window) : window;
        ASSERT_FALSE(dc.CallsOf("FillSolidRect").empty());
        EXPECT_EQ(dc.CallsOf("FillSolidRect").front().colour, shade) << row;
        const auto texts = dc.CallsOf("DrawText");
        ASSERT_FALSE(texts.empty());
        for (const qx::DrawCall& t : texts)
            EXPECT_TRUE(t.bk_mode == qx::BkMode::Transparent || t.bk_colour == shade) << row << " " << t.text;
    }
}

// Columns after the first are centred, the last included; their texts are
// inset by 6 on each side and an empty cell is left unpainted.
TEST(FullReportView, CellsCentredInsetAndEmptyOnesUnpainted)
{
    ExampleReport example;
    CFullReportView view(CFullReportView::KIND_REGIONS);
    view.OnUpdate(nullptr, 0);
    const qx::CListCtrl& list = view.GetListCtrl();
    ASSERT_GT(list.GetColumnCount(), 2);
    for (int c = 1; c < list.GetColumnCount(); ++c)
        EXPECT_EQ(list.GetColumn(c).align, qx::ListAlign::Centre) << c;

    ASSERT_GE(view.GetRows().size(), 2u);
    qx::CRecordingDrawContext dc;
    qx::ListDrawItem item;
    item.row = 1;  // inside the group: its Variable cell is empty
    item.rect = list.GetItemRect(1);
    ASSERT_EQ(view.CellText(1, 0), "");
    list.on_draw_item(dc, item);
    std::size_t painted = 1;  // the first cell is always filled
    for (int c = 1; c < list.GetColumnCount(); ++c)
        painted += view.CellText(1, c).empty() ? 0 : 1;
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), painted);
    const qx::CRect name = list.GetSubItemRect(1, 1);
    const auto texts = dc.CallsOf("DrawText");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, view.CellText(1, 1));
    EXPECT_EQ(texts.front().rect.left, name.left + 6);
    EXPECT_EQ(texts.front().rect.right, name.right - 6);
}

// Every column is a sixth of the window wide, values too wide for it end in
// "...", and a resize leaves the widths alone.
TEST(FullReportView, ColumnsTakeASixthOfTheWindow)
{
    ExampleReport example;
    CFullReportView view(CFullReportView::KIND_REGIONS);
    qx::CListCtrl& list = view.GetListCtrl();
    list.SetViewGeometry(qx::CSize(1200, 800), 17, 20);
    view.OnUpdate(nullptr, 0);
    const int sixth = 1200 / 6;
    ASSERT_EQ(list.GetColumnCount(), 14);
    for (int c = 0; c < list.GetColumnCount(); ++c)
        EXPECT_EQ(list.GetColumnWidth(c), sixth) << c;
    view.OnSize(1900, 800);
    EXPECT_EQ(list.GetColumnWidth(13), sixth);
}

TEST(FullReportView, CopyAndSave)
{
    ExampleReport example;
    CFullReportView view(CFullReportView::KIND_REGIONS);
    view.OnUpdate(nullptr, 0);
    const std::string copy = view.BuildCopyText();
    EXPECT_EQ(copy.rfind("Report Copied on: ", 0), 0u);
    EXPECT_NE(copy.find("Effective RSF"), std::string::npos);

    qxtest::CTempDir dir;
    const std::string path = dir.Path("report.txt");
    ASSERT_EQ(view.SaveCompactReport(path), 1);
    const std::string saved = FullReportViewReadFile(path);
    EXPECT_EQ(copy.find(saved.substr(0, 200)), copy.find("\r\n") + 2);  // the copy less its date line
    EXPECT_NE(saved.find("Peak to Peak Results"), std::string::npos);
    EXPECT_EQ(saved.find("Film Metric"), std::string::npos);
    // A target that cannot be opened, or a write that fails, is told and
    // keeps what the file held.
    qx::CHeadlessDesktopScope desktop;
    EXPECT_EQ(view.SaveCompactReport(dir.Path("no/such/folder/report.txt")), 0);
    {
        qxtest::CFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(view.SaveCompactReport(path), 0);
    }
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{"Failed to Open File. Data Not Saved.", "File : Input format error"}));
    EXPECT_EQ(FullReportViewReadFile(path), saved);
}

// The default layout file gives the columns while it holds fewer than 100
// keyword lines; a list of 100 codes (the reading limit) is ignored.
TEST(FullReportView, LayoutFilesOfAHundredLinesAreIgnored)
{
    CQuorXPSApp app;
    qxtest::CTempDir dir;
    app.SetHelpPath(dir.Path("QuorXPS.hlp"));
    std::filesystem::create_directories(app.GetSettingsDirectory());
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"));
    report_view_test::CFakeReportHost host;
    host.file = &file;
    host.selection.file = &file;
    CFullReportView::SetHost(&host);
    CFullReportView plain(CFullReportView::KIND_REGIONS);
    plain.OnUpdate(nullptr, 0);
    const std::size_t built_in = plain.GetColumns().size();
    for (const auto& [lines, columns] : {std::pair{99, std::size_t{99}}, std::pair{100, built_in}, std::pair{150, built_in}}) {
        std::ofstream out(app.GetSettingsDirectory() + "/" + CQuantTableLayout::DefaultFileName(0), std::ios::binary);
        for (int i = 0; i < lines; ++i)
            out << "NAME\n";
        out.close();
        CFullReportView view(CFullReportView::KIND_REGIONS);
        view.OnUpdate(nullptr, 0);
        EXPECT_EQ(view.GetColumns().size(), columns) << lines;
    }
    CFullReportView::SetHost(nullptr);
}
