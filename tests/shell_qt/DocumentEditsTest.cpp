// Edits and read-outs in the main window as a person meets them
// (offscreen): what Close asks and what a saved file holds after an image
// filter, a dragged region limit, the picture commands while the browser has
// the focus, the read-out over an image, a linked position in a report, and
// the files a report over all open files leaves out.
#include "app/QuorXPSApp.h"
#include "browser/BrowserView.h"
#include "commands/CommandIds.h"
#include "images/ImageFilters.h"
#include "images/ImageTestSupport.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "platform/qt/QtSheetHost.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtViewHost.h"
#include "platform/qt/QtViewWidget.h"
#include "processing/ReadVamasFile.h"
#include "platform_qt/QtTestDesktop.h"
#include "quant/QuantRegion.h"
#include "quant_report/StandardReportColumns.h"
#include "reports/FullReportView.h"
#include "platform/StringUtil.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/ReportLink.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "support/TempDir.h"
#include "geometry/BlockTransform.h"
#include "pages/quant/QuantifyDlg.h"
#include "platform/DrawContext.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "view/QuorXPSView.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class DocumentEdits : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& files)
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = files;
        options.data_directory = std::string(QUORXPS_SOURCE_DIR) + "/data";
        options.profile_path = m_dir.Path("QuorXPS.ini");
        const auto ready = std::make_shared<bool>(false);
        options.when_ready = [ready] { *ready = true; };
        ASSERT_TRUE(m_shell->InitInstance(options));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        // The files open after the first paint.
        ASSERT_TRUE(QTest::qWaitFor([ready] { return *ready; }, 30000));
    }
    void TearDown() override
    {
        if (m_shell)
            m_shell->GetMainFrame()->CloseSheets();
        m_shell.reset();
        QTest::qWait(1);
    }
    QMainWindow* Window()
    {
        return test::QtWindowOf(dynamic_cast<qx::qt::CQtMainWindowHost*>(m_shell->GetMainFrame()->Host()));
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    CQuorXPSDoc* ActiveDocument() { return dynamic_cast<CQuorXPSDoc*>(Main().GetActiveDocument()); }
    // The button with `caption` on the sheet's page in front.
    static QAbstractButton* Button(qx::CPropertySheet& sheet, const QString& caption)
    {
        QDialog* window = test::QtWindowOf(dynamic_cast<qx::qt::CQtSheetHost*>(sheet.Host()));
        if (!window)
            return nullptr;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text().remove('&') == caption)
                return button;
        return nullptr;
    }
    std::vector<std::string>& Messages() { return m_desktop->messages; }

    test::CQtTestDesktopScope m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

std::vector<double> Values(const CVamasFile& file, int index)
{
    const CVamasBlock* block = file.GetBlock(index);
    return block ? images_test::Values(*block) : std::vector<double>{};
}

// "Sm" on the processing page and "Filter Spikes" on the quantification page
// change the images shown: Close asks about them and the saved file holds
// them.
TEST_F(DocumentEdits, ImageFiltersAreAskedAboutAtCloseAndSaved)
{
    const std::string path = m_dir.Path("images.vms");
    std::vector<double> spiky = images_test::TestImage(5, 4);
    spiky[7] = 500.0;
    {
        auto file = images_test::MakeImageFile({images_test::Img(5, 4), {5, 4, spiky}});
        ASSERT_TRUE(file->Write(path).Ok()) << file->GetLastError();
    }
    Start({path});
    CQuorXPSDoc* doc = ActiveDocument();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    std::vector<int> tile;
    ASSERT_TRUE(Main().ImageLink().GetActiveTileBlockIndices(tile));
    ASSERT_FALSE(tile.empty());
    EXPECT_FALSE(doc->IsModified());

    ASSERT_EQ(Main().OpenImageProcessingSheet(), 0);
    CImagePhSheet* sheet = Main().GetImageSheet();
    ASSERT_TRUE(sheet);
    struct Case {
        qx::CPropertyPage& page;
        const char* button;
        int code;
        double percent;
    };
    const Case cases[] = {{sheet->ProcessingPage(), "Sm", 2, 0.0}, {sheet->QuantificationPage(), "Filter Spikes", 6, 70.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // What the filter makes of the images the tile shows, from the
        // file as it stands (the values written to six figures).
        CVamasFile expected;
        ASSERT_EQ(ReadVamasFile(expected, path), 1);
        if (c.code == 2) {
            ASSERT_TRUE(images::FilterImages(&expected, tile, c.code).changed);
        } else {
            ASSERT_TRUE(images::FilterImageOutliers(&expected, tile, c.code, c.percent).changed);
        }

        const std::vector<double> before = Values(*doc->GetVamasFile(), tile.front());
        ASSERT_TRUE(sheet->SetActivePage(&c.page));
        QApplication::processEvents();
        QAbstractButton* button = Button(*sheet, c.button);
        ASSERT_TRUE(button);
        button->click();
        EXPECT_NE(Values(*doc->GetVamasFile(), tile.front()), before) << "the images change";
        for (int index : tile)
            images_test::ExpectNear(Values(*doc->GetVamasFile(), index), Values(expected, index), 1e-3);
        EXPECT_TRUE(doc->IsModified());

        // Ctrl+S writes the filtered images; the file read again shows them.
        ASSERT_TRUE(Main().RouteCommand(cmd::kFileSave));
        EXPECT_FALSE(doc->IsModified());
        CVamasFile back;
        ASSERT_EQ(ReadVamasFile(back, path), 1) << back.GetLastError();
        for (int index : tile)
            images_test::ExpectNear(Values(back, index), Values(expected, index), 1e-3);
    }

    // One more filter, then Close: the question names the document; No keeps
    // the file as it was saved.
    const std::vector<double> saved = Values(*doc->GetVamasFile(), tile.front());
    ASSERT_TRUE(sheet->SetActivePage(&sheet->ProcessingPage()));
    QApplication::processEvents();
    Button(*sheet, "Sm")->click();
    Messages().clear();
    m_desktop->answers.push_back(qx::MsgAnswer::No);
    ASSERT_TRUE(doc->GetFrames().front()->Close());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Save changes to images.vms?");
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, path), 1);
    images_test::ExpectNear(Values(back, tile.front()), saved, 1e-3);
}

// The widget point of display values (x, y) in the active tile.
QPoint WidgetPointAt(CQuorXPSView& view, double x, double y)
{
    CBlockTransform t;
    view.GetActiveTileTransform(t);
    auto dc = view.GetClientDC();
    view.OnPrepareDC(*dc, nullptr);
    const qx::CPoint p = dc->LPtoDP(qx::CPoint(t.XToClient(x), t.YToClient(y)));
    return QPoint(p.x, p.y);
}

void Drag(QWidget* widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

// With the Regions page in front, dragging one limit of a region moves that
// limit only: the other keeps its value to the last digit.
TEST_F(DocumentEdits, DraggingARegionLimitLeavesTheOtherAsItWas)
{
    Start({std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"});
    auto* view = dynamic_cast<CQuorXPSView*>(Main().GetActiveSpectrumView());
    ASSERT_TRUE(view);
    CVamasBlock* block = nullptr;
    ASSERT_TRUE(view->GetActiveBlock(block) && block);
    // Abscissae at fractions of the plot's width, in the transform's units.
    CBlockTransform t;
    ASSERT_TRUE(view->GetActiveTileTransform(t));
    const auto at = [&t](double f) {
        return t.ClientToX(static_cast<int>(t.GetClientX1() + f * (t.GetClientX2() - t.GetClientX1())));
    };
    const double x0 = at(0.0);
    double w = at(1.0) - at(0.0);
    const double y = t.ClientToY((t.GetClientY1() + t.GetClientY2()) / 2);
    block->m_regions.clear();
    CQuantRegion region;
    const double a = x0 + 0.3123456789 * w, b = x0 + 0.6123456789 * w;
    const double start = std::min(a, b), end = std::max(a, b);
    w = std::fabs(w);
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    block->AddRegion(region);
    ASSERT_EQ(Main().OpenQuantificationSheet(), 0);
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_TRUE(sheet && sheet->SetActivePage(&sheet->GetRegionsPage()));
    ASSERT_TRUE(sheet->IsRegionsPageActive());
    auto* pane = dynamic_cast<qx::qt::CQtViewWidget*>(test::QtViewHostOf(Main().GetActiveFrame(), 0)->Widget());
    ASSERT_TRUE(pane);
    QWidget* widget = pane->viewport();
    view->Invalidate();
    QApplication::processEvents();
    // The pane and the tile become active.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, WidgetPointAt(*view, start - 0.2 * w, y));

    const CQuantRegion* r = block->GetRegion(0);
    // The end limit dragged by a tenth of the tile.
    Drag(widget, WidgetPointAt(*view, end - 0.01 * w, y), WidgetPointAt(*view, end + 0.1 * w, y));
    EXPECT_DOUBLE_EQ(r->GetStart(), start) << "the start stays";
    EXPECT_NEAR(r->GetEnd(), end + 0.1 * w, 0.01 * w);
    EXPECT_TRUE(ActiveDocument()->IsModified());
    // The start limit dragged; the end stays where the last drag left it.
    const double moved_end = r->GetEnd();
    Drag(widget, WidgetPointAt(*view, start + 0.01 * w, y), WidgetPointAt(*view, start - 0.1 * w, y));
    EXPECT_DOUBLE_EQ(r->GetEnd(), moved_end) << "the end stays";
    EXPECT_NEAR(r->GetStart(), start - 0.1 * w, 0.01 * w);
    Main().CloseSheets();
    ActiveDocument()->SetModifiedFlag(false);
}

// The window on a file starts in its browser: Print, Print Preview and Save
// Picture serve the document from there as from its spectra, by menu and
// by Ctrl+P.
TEST_F(DocumentEdits, PictureCommandsServeTheDocumentWhileItsBrowserHasTheFocus)
{
    Start({std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"});
    ASSERT_EQ(Main().GetActiveView(), Main().GetActiveFrame()->GetPane(1));
    for (int id : {cmd::kPrint, cmd::kPrintPreview, cmd::kSavePicture})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
    EXPECT_EQ(Main().FindAccelerator('P', qx::Modifiers{false, true, false}), cmd::kPrint);
}

// A press on an image tile shows the pixel read-out box, as a press on a
// spectrum shows the coordinates; moves update it; it stays inside the view.
TEST_F(DocumentEdits, AnImageTileShowsTheReadoutWhileTheButtonIsHeld)
{
    Start({std::string(QUORXPS_SOURCE_DIR) + "/examples/synthetic-map.vms"});
    auto* view = dynamic_cast<CQuorXPSView*>(Main().GetActiveSpectrumView());
    ASSERT_TRUE(view && view->GetActiveTile());
    auto* pane = dynamic_cast<qx::qt::CQtViewWidget*>(test::QtViewHostOf(Main().GetActiveFrame(), 0)->Widget());
    ASSERT_TRUE(pane);
    QWidget* area = pane->viewport();
    QTest::qWait(50);
    qx::CRect tile = view->GetActiveTile()->m_tile_rect;
    {
        auto dc = view->GetClientDC();
        view->OnPrepareDC(*dc, nullptr);
        tile = dc->LPtoDP(tile);
        tile.NormalizeRect();
    }
    const QPoint from(tile.left + tile.Width() / 3, tile.top + tile.Height() / 3);
    const QPoint to(tile.left + tile.Width() / 2, tile.top + tile.Height() / 2);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, from);  // the pane and tile become active
    const auto readout = [pane]() -> QLineEdit* {
        for (QLineEdit* edit : pane->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    EXPECT_FALSE(readout());
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
    QLineEdit* box = readout();
    ASSERT_TRUE(box) << "a box shows at the press";
    const QString first = box->text();
    EXPECT_TRUE(first.contains("Spectrum Index [vb")) << first.toStdString();
    EXPECT_TRUE(first.contains("Intensity = ")) << first.toStdString();
    QTest::mouseMove(area, to);
    ASSERT_EQ(readout(), box);
    EXPECT_NE(box->text(), first) << "the box follows the cursor";
    const QRect shown = box->geometry();
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), pane->width());
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(readout()) << "the box goes at the release";
}

// The example's Si 2p doublet: the Regions and Comps report shows the 2p1/2
// position as an exact offset from the 2p3/2 line, in binding energy, with
// no window of kinetic energies behind it.
TEST_F(DocumentEdits, TheReportShowsALinkedPositionAsItsOffset)
{
    Start({std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"});
    auto* browser = dynamic_cast<CBrowserPane*>(Main().GetActiveBrowserView());
    ASSERT_TRUE(browser);
    browser->Browser().SelectAll(true);
    CReportLink link(Main());
    ASSERT_TRUE(link.OpenQuantReport(CFullReportView::KIND_BOTH));
    auto* report = dynamic_cast<CFullReportView*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(report);
    // The columns as the column chooser sets them.
    report->SetColumnKeywords({NAME, POSITION_CONST});
    int name = -1, constraint = -1;
    for (std::size_t c = 0; c < report->GetColumns().size(); ++c) {
        if (report->GetColumns()[c].keyword == NAME)
            name = static_cast<int>(c);
        if (report->GetColumns()[c].keyword == POSITION_CONST)
            constraint = static_cast<int>(c);
    }
    ASSERT_GE(name, 0);
    ASSERT_GE(constraint, 0);
    std::map<std::string, std::string> shown;
    for (int row = 0; report->CellText(row, name) != qx::Format("%d %d", row, name); ++row)
        shown[report->CellText(row, name)] = report->CellText(row, constraint);
    ASSERT_TRUE(shown.count("Si 2p1/2"));
    EXPECT_EQ(shown["Si 2p1/2"], "A + 0.6");
}

// What the "Clipboard Selection" dialog showed: its report text and the
// line under it; `shown` false when no such dialog came up.
struct ShownReport {
    bool shown = false;
    std::string text;
    std::string note;
};

// Clicks `button` and reads the report dialog it brings up, then closes it.
// QUORXPS_LEFT_OUT_PNG=<folder> keeps a picture of it as `picture`.
ShownReport ClickForReport(QAbstractButton* button, const QString& picture)
{
    ShownReport seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen.shown || dialog->windowTitle() != QStringLiteral("Clipboard Selection"))
            return;
        seen.shown = true;
        for (auto* edit : dialog->findChildren<QPlainTextEdit*>())
            seen.text = edit->toPlainText().toStdString();
        for (auto* edit : dialog->findChildren<QTextEdit*>())
            seen.text = edit->toPlainText().toStdString();
        for (auto* label : dialog->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                seen.note = label->text().toStdString();
        if (const char* out = std::getenv("QUORXPS_LEFT_OUT_PNG"))
            dialog->grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/") + picture);
        for (QAbstractButton* ok : dialog->findChildren<QAbstractButton*>())
            if (ok->text().remove('&') == QStringLiteral("OK"))
                ok->click();
    });
    poll.start(50);
    button->click();
    QApplication::processEvents();
    return seen;
}

// Two files open, a third opened: opening it leaves nothing selected in the
// first two, and the reports over all open files name them as left out.
// Once blocks are selected in them the reports take them in; with nothing
// selected anywhere the report that shows nothing says why.
TEST_F(DocumentEdits, AReportOverAllFilesNamesTheFilesItLeavesOut)
{
    const std::string example = std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms";
    std::vector<std::string> paths;
    for (const char* name : {"first.vms", "second.vms", "third.vms"}) {
        paths.push_back(m_dir.Path(name));
        std::filesystem::copy_file(example, paths.back());
    }
    Start({paths[0]});
    ASSERT_TRUE(m_shell->OpenDocumentFile(paths[1]));
    ASSERT_TRUE(m_shell->OpenDocumentFile(paths[2]));
    QApplication::processEvents();
    const std::vector<CQuorXPSDoc*> documents = m_shell->GetVamasDocuments();
    ASSERT_EQ(documents.size(), 3u);
    std::vector<CBrowserView*> browsers;
    for (CQuorXPSDoc* document : documents)
        for (qx::CView* view : document->GetViews())
            if (auto* pane = dynamic_cast<CBrowserPane*>(view))
                browsers.push_back(&pane->Browser());
    ASSERT_EQ(browsers.size(), 3u);
    std::vector<int> selected;
    EXPECT_EQ(browsers[0]->GetSelectedBlocks(selected, false), 0);
    EXPECT_EQ(browsers[1]->GetSelectedBlocks(selected, false), 0);
    ASSERT_GT(browsers[2]->GetSelectedBlocks(selected, false), 0) << "the file opened last has its first row";

    ASSERT_EQ(Main().OpenQuantificationSheet(), 0);
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_TRUE(sheet && sheet->GetPageCount() == 5 && sheet->SetActivePage(sheet->GetPage(4)));
    QApplication::processEvents();
    QAbstractButton* regions = Button(*sheet, QStringLiteral("Regions"));
    QAbstractButton* all = Button(*sheet, QStringLiteral("All Reports"));
    QAbstractButton* blocks = Button(*sheet, QStringLiteral("All Reports VAMAS Blocks"));
    ASSERT_TRUE(regions && all && blocks);

    // The files whose lines the report holds: each line of a file begins
    // with its path.
    const auto files_in = [&paths](const std::string& text) {
        std::vector<std::string> in;
        for (const std::string& path : paths)
            if (text.find("\n" + path + "\t") != std::string::npos)
                in.push_back(std::filesystem::path(path).filename().string());
        return in;
    };
    const std::string left_out = "Left out (no block selected): first.vms, second.vms";
    ShownReport report = ClickForReport(regions, QStringLiteral("left_out.png"));
    ASSERT_TRUE(report.shown);
    EXPECT_EQ(report.note, left_out);
    EXPECT_EQ(files_in(report.text), std::vector<std::string>{"third.vms"});
    EXPECT_EQ(report.text.find("Left out"), std::string::npos) << "the note is not part of the report";
    report = ClickForReport(blocks, QStringLiteral("left_out_blocks.png"));
    ASSERT_TRUE(report.shown);
    EXPECT_EQ(report.note, left_out);

    // Blocks selected in the first two: all three files are in, nothing is named.
    browsers[0]->SelectAll(true);
    browsers[1]->SelectAll(true);
    report = ClickForReport(regions, QStringLiteral("taken_in.png"));
    ASSERT_TRUE(report.shown);
    EXPECT_EQ(report.note, "");
    EXPECT_EQ(files_in(report.text), (std::vector<std::string>{"first.vms", "second.vms", "third.vms"}));

    // Nothing selected anywhere: "Regions" shows no report but says why;
    // "All Reports" shows its empty report with every file named.
    CBrowserView::ClearSelectionAllBrowsers(true);
    Messages().clear();
    report = ClickForReport(regions, QStringLiteral("nothing.png"));
    EXPECT_FALSE(report.shown);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Nothing to report.\n\nLeft out (no block selected): first.vms, second.vms, third.vms"
                             "\n\nSelect the blocks to report in each file's browser.");
    report = ClickForReport(all, QStringLiteral("empty_report.png"));
    ASSERT_TRUE(report.shown);
    EXPECT_EQ(report.text, "Empty Report");
    EXPECT_EQ(report.note, "Left out (no block selected): first.vms, second.vms, third.vms");
    Main().CloseSheets();
}

}  // namespace
