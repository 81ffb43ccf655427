/*
 * Drives the Qt window backend through the platform's model objects and checks the real widgets
 * that result. Most tests share a fixture that builds a main window over a recording desktop; they
 * open frames on it, cast the model's hosts to their Qt classes and then read geometry, text or
 * pixels, while a shared log tells which handler ran a command. The icon and style tests need no
 * main window of the model and compare images drawn under two styles or before and after caching.
 * Several tests change process-wide state, such as the application style, the message handler or
 * the icon cache's folder. Qt does much of its work from the event loop, so tests run events
 * between an action and its check.
 */
#include "platform/qt/QtFrameHost.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtLazyIconStyle.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtViewHost.h"
#include "platform/qt/QtViewWidget.h"

#include "QtTestDesktop.h"
#include "support/TempDir.h"
#include "support/WindowFixtures.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSvgRenderer>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolBar>

#include <gtest/gtest.h>

#include <link.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>

namespace {

using qx::qt::CQtFrameHost;
using qx::qt::CQtMainWindowHost;
using test::CLog;
using test::CSplitFrame;
using test::CTestDoc;
using test::CTestView;

// Holds one main window for a test, with the desktop, log and command target it depends on. The
// window is created, sized, shown and exposed before a test body starts, so bodies may read
// geometry at once.
class QtWindows : public ::testing::Test {
protected:
    // The model is filled in first and its window created afterwards, so the menu, accelerators
    // and panes reach Qt through Create. The menu test near the middle of the file depends on this
    // order, since it checks how menus that were set before the first paint get their items. A
    // failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        qx::SetCommandString(test::kCmdDoc, "Quantification of regions and components\nQuantify (F7)");
        m_main = std::make_unique<test::CTestMain>(m_log);
        m_main->SetTitle("QuorXPS");
        m_main->SetMenu({qx::MenuItem::Popup("&File", {qx::MenuItem::Command("&Quantify\tF7", test::kCmdDoc),
                                                        qx::MenuItem::Separator(),
                                                        qx::MenuItem::Command("&Zoom In", test::kCmdView)})});
        // F7 has no modifier. The Insert entry has its middle flag set, which stands for Ctrl: the
        // accelerator test presses Ctrl+Insert to reach this entry.
        m_main->SetAccelerators({{qx::VK_F7, {}, test::kCmdDoc}, {qx::VK_INSERT, {false, true, false}, test::kCmdView}});
        m_main->SetStatusPanes({{0, qx::PaneKind::Message, ""}, {104, qx::PaneKind::Text, "No File"},
                                {59137, qx::PaneKind::CapsLock, "CAP"}, {59139, qx::PaneKind::ScrollLock, "SCRL"}});
        // Commands that neither view nor document takes can end at this target. It must outlive
        // the main window, which the order of the fields below ensures.
        m_main->SetApplicationTarget(&m_app);
        ASSERT_TRUE(m_main->Create());
        // The size is set before the window shows, so the first layout already has room. Tests
        // count on it: one asserts a client width above 500 before it measures split ratios.
        test::QtWindowOf(Host())->resize(1200, 900);
        m_main->Show(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(test::QtWindowOf(Host())));
    }
    // The main window goes first, while the log, the command target and the test desktop still
    // exist. The short wait then runs the event loop, so that widgets queued for deletion are gone
    // before those members are destroyed.
    void TearDown() override
    {
        m_main.reset();
        QTest::qWait(1);
    }
    // The host is looked up on each call and not kept, because a test may close the main window
    // and create it again. The result is null when the host is not the Qt one.
    CQtMainWindowHost* Host() { return dynamic_cast<CQtMainWindowHost*>(m_main->Host()); }
    // Adds a document, names it, and opens a split frame on it with the given share of the width
    // for the first column. The main window takes ownership of document and frame, so the returned
    // pointer is good until that frame closes. The ratio has to be set before the frame is moved
    // into OpenFrame.
    qx::CFrameWnd* Open(double ratio, const char* path = "/data/run1.vms")
    {
        auto& doc = m_main->AddDocument(std::make_unique<CTestDoc>(m_log));
        doc.SetPathName(path);
        auto frame = std::make_unique<CSplitFrame>(m_log);
        frame->m_ratio = ratio;
        return m_main->OpenFrame(std::move(frame), doc);
    }

    // The order of these fields matters: they are destroyed from the last to the first. The
    // desktop is installed before anything else is built and put back after all else is gone, and
    // the log outlives the application target and the main window that were given it.
    test::CQtTestDesktopScope m_desktop;
    CLog m_log;
    test::CTestApp m_app{m_log};
    std::unique_ptr<test::CTestMain> m_main;
};

// Follows one frame through opening, a resize and a column set too narrow, then opens a second
// frame beside it. Sizes are read through the model and window states through the Qt sub-window.
TEST_F(QtWindows, FramesOpenMaximisedWithTheirSplitRatio)
{
    qx::CFrameWnd* frame = Open(0.6);
    ASSERT_TRUE(frame);
    auto* host = dynamic_cast<CQtFrameHost*>(frame->Host());
    EXPECT_TRUE(host->SubWindow()->isMaximized());
    const int width = frame->GetClientSize().cx;
    ASSERT_GT(width, 500);
    const int handle = host->Splitter()->handleWidth();
    // The splitter's handle takes its width from the two columns and the share is rounded to whole
    // pixels, hence the margin. With a client width of 1000, a ratio of 0.6 expects 600, give or
    // take the handle and one pixel.
    EXPECT_NEAR(frame->Host()->ColumnWidth(0), width * 0.6, handle + 1);
    test::QtWindowOf(Host())->resize(900, 700);
    QTest::qWait(20);
    const int narrower = frame->GetClientSize().cx;
    EXPECT_LT(narrower, width);
    EXPECT_NEAR(frame->Host()->ColumnWidth(0), narrower * 0.6, handle + 1) << "a positive ratio holds at every resize";
    // Asks for a first column of 20 with a minimum of 50. As 20 is below 50, the column goes to 0
    // instead of staying as a sliver, and the active view must then be the one in the column that
    // can still be seen.
    frame->SetColumnWidths(20, narrower - 20, 50);
    EXPECT_EQ(frame->Host()->ColumnWidth(0), 0) << "a column below the minimum collapses";
    EXPECT_EQ(frame->GetActiveView(), frame->GetPane(1));

    // The second frame passes a negative ratio, unlike the first. It is checked here for being
    // active and maximised, not for its column widths.
    qx::CFrameWnd* second = Open(-0.3, "/data/run2.vms");
    EXPECT_EQ(Host()->Area()->subWindowList().size(), 2);
    EXPECT_EQ(m_main->GetActiveFrame(), second);
    EXPECT_TRUE(dynamic_cast<CQtFrameHost*>(second->Host())->SubWindow()->isMaximized());
    // By itself, a Qt main window adds a maximised child's title in brackets to its own. The exact
    // comparison catches that addition.
    EXPECT_EQ(test::QtWindowOf(Host())->windowTitle(), QStringLiteral("QuorXPS"))
        << "the application's title alone, without the maximised window's own title added";
}

// Checks the ways a command reaches its handler, by button and by key, and then the state that
// idle processing and the status panes show for the frame in front.
TEST_F(QtWindows, MenusToolBarsAcceleratorsAndStatusPanes)
{
    qx::CFrameWnd* frame = Open(0.6);
    ASSERT_TRUE(frame);
    QToolBar* bar = Host()->ToolBar(128);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isMovable());
    m_main->ShowToolBar(139, false);
    EXPECT_FALSE(Host()->ToolBar(139)->isVisible());

    // A tool-bar button routes to the active view first.
    QAction* display = nullptr;
    // Actions carry their command number in a dynamic property. An action without it, such as a
    // separator, yields 0 from toInt and so does not match the command sought.
    for (QAction* a : Host()->ToolBar(139)->actions())
        if (a->property("qx_command").toInt() == test::kCmdAll)
            display = a;
    ASSERT_TRUE(display);
    // Opening the frame may have logged events of its own. The log is emptied just before the
    // trigger so that the comparison sees the events of this one command.
    m_log.events.clear();
    display->trigger();
    EXPECT_EQ(m_log.events, std::vector<std::string>{"view"});

    // F7 runs the document's command; Ctrl+Ins is inert because the view disables its command.
    QWidget* view = test::QtViewHostOf(frame, 0)->Widget();
    view->setFocus();
    m_log.events.clear();
    // Both keys go to the focused view widget. The log must then hold exactly one entry from the
    // document: a second entry would mean that the disabled command ran after all.
    QTest::keyClick(view, Qt::Key_F7);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(m_log.events, std::vector<std::string>{"doc"});

    // Idle greys the buttons whose commands nobody handles, on the bars shown.
    m_main->ShowToolBar(139, true);
    // Calls the idle step directly instead of waiting for the event loop to fall idle. Bar 139 was
    // hidden above and is shown again first, since the step is expected to update the bars that
    // are shown.
    Host()->Idle();
    // Returns the widget that stands for the command on the bar, or null when the bar has no such
    // action. The test reads the enabled state from this widget and not from the action, so it
    // checks what the person sees. The return type is spelled out because one path returns a
    // widget and the other nullptr.
    const auto button = [this](int bar, int command) -> QWidget* {
        for (QAction* a : Host()->ToolBar(bar)->actions())
            if (a->property("qx_command").toInt() == command)
                return Host()->ToolBar(bar)->widgetForAction(a);
        return nullptr;
    };
    // Each row is bar, command and expected state. The view handles the first command, as the
    // trigger above showed, so its button stays enabled; the other two have no handler and must
    // turn grey.
    const std::tuple<int, int, bool> buttons[] = {{139, test::kCmdAll, true}, {139, 32776, false}, {128, 57600, false}};
    for (const auto& [bar, command, enabled] : buttons) {
        QWidget* shown = button(bar, command);
        ASSERT_TRUE(shown) << command;
        EXPECT_EQ(shown->isEnabled(), enabled) << command;
    }
    EXPECT_EQ(Host()->Pane(104)->text(), "/data/run1.vms");
    // The fitted call has to widen the pane for the longer text. The checks compare widths with
    // each other and not with fixed numbers, because the width of a text depends on the font in
    // use.
    m_main->SetPaneTextFitted(104, "/a/much/longer/path/to/a/file/name.vms");
    EXPECT_GE(Host()->Pane(104)->minimumWidth(), m_main->GetPaneWidth(104));
    EXPECT_GT(m_main->GetPaneWidth(104), Host()->Pane(59137)->minimumWidth());
}

// Looks at a view in three places: the back buffer that holds its picture, the overlay that holds
// XOR figures, and the viewport as grabbed, where both come together. The last part sends mouse
// input the other way, from the widget to the view.
TEST_F(QtWindows, ViewsPaintThroughTheBackBufferAndXorMarksUndo)
{
    qx::CFrameWnd* frame = Open(0.6);
    auto* view = dynamic_cast<CTestView*>(frame->GetPane(0));
    auto* host = test::QtViewHostOf(frame, 0);
    auto* widget = dynamic_cast<qx::qt::CQtViewWidget*>(host->Widget());
    ASSERT_TRUE(widget);
    // Draws the view into its buffer at once, so the pixel checks need not wait for a paint event.
    widget->Render();
    EXPECT_EQ(widget->Buffer().pixelColor(5, 5), QColor(240, 240, 240)) << "OnDraw filled its corner";
    // A deep copy, so the reference picture shares no pixels with the buffer that later drawing
    // may touch.
    const QImage before = widget->Buffer().copy();
    // Draws a rectangle outline with a white XOR pen and no fill, as a rubber band does. XOR with
    // white undoes itself: a channel of 240 becomes 240 ^ 255 = 15, and the second time 15 ^ 255 =
    // 240 again. The test calls this twice with the same corners, so the second call must cancel
    // the first.
    auto band = [&] {
        auto dc = view->GetClientDC();
        view->OnPrepareDC(*dc, nullptr);
        dc->SetROP2(qx::RasterOp::XorPen);
        dc->SelectPen(qx::kWhitePen);
        dc->SelectBrush(qx::kNullBrush);
        dc->Rectangle(qx::CRect(10, 10, 60, 40));
    };
    // XOR figures go to the overlay: the picture stays, the window shows
    // the band inverted over it, and the second band removes it exactly.
    const QImage shown = widget->viewport()->grab().toImage();
    band();
    EXPECT_EQ(widget->Buffer(), before);
    ASSERT_EQ(host->Overlay().Figures().size(), 1u);
    const QImage banded = widget->viewport()->grab().toImage();
    EXPECT_NE(banded, shown);
    band();
    EXPECT_TRUE(host->Overlay().IsEmpty());
    EXPECT_EQ(widget->viewport()->grab().toImage(), shown);

    // Mouse messages reach the view in client pixels.
    struct Recorder : CTestView {
        using CTestView::CTestView;
        // Keeps the events instead of acting on them, so the test can read kinds, points and
        // modifiers afterwards.
        void OnMouse(const qx::MouseEvent& e) override { events.push_back(e); }
        std::vector<qx::MouseEvent> events;
    };
    auto& doc = m_main->AddDocument(std::make_unique<CTestDoc>(m_log));
    // A frame with a single view in place of the split pair, which lets the test put its recording
    // view in column 0. It keeps a reference to the log, so the log must outlive the frame.
    struct Single : qx::CFrameWnd {
        explicit Single(CLog& log) : m_log(log) {}
        bool OnCreateClient(qx::CDocument&) override
        {
            SetView(std::make_unique<Recorder>(m_log));
            return true;
        }
        CLog& m_log;
    };
    qx::CFrameWnd* single = m_main->OpenFrame(std::make_unique<Single>(m_log), doc);
    auto* recorder = dynamic_cast<Recorder*>(single->GetPane(0));
    // The events are sent to the viewport, since in a Qt scroll area that is the child widget
    // which receives the mouse. Its coordinates start at the client area's corner, so (30, 40)
    // should arrive unchanged.
    QWidget* area = dynamic_cast<qx::qt::CQtViewWidget*>(test::QtViewHostOf(single, 0)->Widget())->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    // At least two events and not exactly two: others, such as a move, may come between. That is
    // why the checks take the first event for the press and the last for the release.
    ASSERT_GE(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].kind, qx::MouseKind::LeftDown);
    EXPECT_EQ(recorder->events[0].point, qx::CPoint(30, 40));
    EXPECT_TRUE(recorder->events[0].modifiers.shift);
    EXPECT_EQ(recorder->events.back().kind, qx::MouseKind::LeftUp);
}

// A view made after another closed takes over its pixels and paints them
// afresh; pixels a copied picture still shows are left to it.
TEST_F(QtWindows, AViewMadeAfterOneClosedPaintsTheLeftPixelsAfresh)
{
    // Opens a new document in a split frame and renders its first view, so the buffer is filled on
    // return. The pair holds plain pointers; both are dead once the document has been closed.
    const auto open = [&] {
        auto& doc = m_main->AddDocument(std::make_unique<CTestDoc>(m_log));
        qx::CFrameWnd* frame = m_main->OpenFrame(std::make_unique<CSplitFrame>(m_log), doc);
        auto* widget = dynamic_cast<qx::qt::CQtViewWidget*>(test::QtViewHostOf(frame, 0)->Widget());
        widget->Render();
        return std::make_pair(&doc, widget);
    };
    // Closing leaves the widgets queued for deletion. Delivering the deferred deletes here makes
    // the view really go, so its pixels are free before the next view opens. The lambda returns
    // nothing because an ASSERT needs a void function.
    const auto close = [&](qx::CDocument* doc) {
        ASSERT_TRUE(m_main->CloseDocument(doc));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto [first_doc, first] = open();
    ASSERT_TRUE(first);
    const QImage fresh = first->Buffer().copy();
    // Red marks the pixels as stale. If a later view took them over and failed to paint some part,
    // red would remain there and the comparison with the fresh picture would fail.
    first->Buffer().fill(Qt::red);
    // Read through constBits, which does not make the image detach. The address is kept for
    // comparison alone, as the view behind it is closed next.
    const uchar* const pixels = first->Buffer().constBits();
    close(first_doc);

    auto [second_doc, second] = open();
    ASSERT_TRUE(second);
    // The same address shows that the pixels were taken over, and the equal picture shows that
    // they were painted anew.
    EXPECT_EQ(second->Buffer().constBits(), pixels);
    EXPECT_EQ(second->Buffer(), fresh);
    second->Buffer().fill(Qt::red);
    // This image shares the buffer's pixels without copying them, so the pixels now have an owner
    // outside the view. Taking them over for the next view would change the picture held here.
    const QImage held = second->Buffer();
    close(second_doc);

    auto [third_doc, third] = open();
    ASSERT_TRUE(third);
    // The held image keeps its memory alive, so a new buffer cannot land on that address by
    // chance: different addresses do mean separate pixels. The red pixel checked below shows that
    // the held picture was left untouched.
    EXPECT_NE(third->Buffer().constBits(), held.constBits());
    EXPECT_EQ(third->Buffer(), fresh);
    EXPECT_EQ(held.pixelColor(150, 150), QColor(Qt::red));
    close(third_doc);
}

// Closes a modified document twice, first by its own window and answered with Cancel, then by the
// main window and answered with Yes. Each answer is queued before the close, because the question
// is asked and answered inside the close call.
TEST_F(QtWindows, ClosingAsksToSaveModifiedDocuments)
{
    qx::CFrameWnd* frame = Open(0.6);
    frame->GetDocument()->SetModifiedFlag();
    QMdiSubWindow* sub = dynamic_cast<CQtFrameHost*>(frame->Host())->SubWindow();
    m_desktop->answers.push_back(qx::MsgAnswer::Cancel);
    sub->close();
    EXPECT_EQ(m_desktop->messages, std::vector<std::string>{"Save changes to run1.vms?"});
    EXPECT_EQ(m_main->GetFrames().size(), 1u) << "Cancel keeps the window";
    m_desktop->answers.push_back(qx::MsgAnswer::Yes);
    // Cancel left the document open and still modified, so closing the main window has to ask
    // again. The Yes then saves the file, which the log shows by its path, and lets the window go.
    test::QtWindowOf(Host())->close();
    EXPECT_EQ(m_log.saved, std::vector<std::string>{"/data/run1.vms"});
    EXPECT_FALSE(m_main->HasWindow());
}

// The main window shows with the least size its layout gives it, set before
// it has a platform window: a platform without size hints (offscreen here)
// is not asked for them, and so reports nothing.
TEST(QtMainWindow, ShowsWithItsLeastSizeWithoutAskingThePlatformForSizeHints)
{
    // The vector is static because a Qt message handler is a plain function pointer: the lambda
    // may not capture, but it can reach a static. It is emptied next since a static keeps its
    // contents when the test is repeated in one process.
    static std::vector<std::string> warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text.toStdString()); });
    test::CQtTestDesktopScope desktop;
    CLog log;
    test::CTestMain main(log);
    main.SetStatusPanes({{0, qx::PaneKind::Message, ""}, {104, qx::PaneKind::Text, "No File"}});
    ASSERT_TRUE(main.Create());
    main.Show(true);
    QMainWindow* window = test::QtWindowOf(dynamic_cast<CQtMainWindowHost*>(main.Host()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The earlier handler is put back as soon as the window is up, so messages from the checks
    // below go the usual way.
    qInstallMessageHandler(previous);
    // Other messages may turn up and are let pass. The one that counts is the complaint about size
    // hints.
    for (const std::string& warning : warnings)
        EXPECT_EQ(warning.find("propagateSizeHints"), std::string::npos) << warning;
    ASSERT_NE(window->layout(), nullptr);
    // The minimum must be the layout's own total, which includes the menu bar, status bar and tool
    // bars. The check that it is not empty keeps two zero sizes from passing as equal.
    EXPECT_EQ(window->minimumSize(), window->layout()->totalMinimumSize());
    EXPECT_FALSE(window->minimumSize().isEmpty());
}

// Bars that start hidden are made when first asked for: shown by the
// program, or listed in the tool-bar area's menu, which lists every bar. Made
// late or early, each takes its place in the window's order of bars.
TEST(QtMainWindow, HiddenToolBarsAreMadeWhenAskedForInTheWindowsOrder)
{
    test::CQtTestDesktopScope desktop;
    CLog log;
    test::CTestMain main(log);  // "Main" and "Options", shown
    // The last field tells whether the bar starts shown. Two of the three added bars start hidden,
    // one ahead of the shown bar and one behind it, so making them late tests a place in the
    // middle as well as the end.
    main.AddToolBar({301, "Hidden", {57600}, false});
    main.AddToolBar({302, "Shown", {57601}, true});
    main.AddToolBar({303, "Last", {57603}, false});
    ASSERT_TRUE(main.Create());
    auto* host = dynamic_cast<CQtMainWindowHost*>(main.Host());
    QMainWindow* window = test::QtWindowOf(host);
    window->resize(1200, 600);
    main.Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Lists the bars that exist as widgets, shown or not. The titles are sorted because
    // findChildren gives them by their place among the window's children, which depends on when
    // each bar was made.
    const auto made = [window] {
        std::vector<std::string> titles;
        for (const QToolBar* bar : window->findChildren<QToolBar*>())
            titles.push_back(bar->windowTitle().toStdString());
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    // Lists the visible bars from left to right by sorting on their x position. This gives the
    // order of the bars as long as they share one row, which is why the window is made 1200 wide.
    const auto shown_in_order = [window] {
        std::vector<std::pair<int, std::string>> placed;
        for (const QToolBar* bar : window->findChildren<QToolBar*>())
            if (bar->isVisible())
                placed.emplace_back(bar->x(), bar->windowTitle().toStdString());
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> titles;
        for (const auto& [x, title] : placed)
            titles.push_back(title);
        return titles;
    };
    EXPECT_EQ(made(), (std::vector<std::string>{"Main", "Options", "Shown"}));

    main.ShowToolBar(303, true);  // made after every other bar
    main.ShowToolBar(302, false);
    main.ShowToolBar(301, false);  // hidden and never made: stays unmade
    // Lets the layout place the bars that were just shown or hidden; their x positions mean
    // nothing before that.
    QApplication::processEvents();
    EXPECT_EQ(made(), (std::vector<std::string>{"Last", "Main", "Options", "Shown"}));
    EXPECT_EQ(shown_in_order(), (std::vector<std::string>{"Main", "Options", "Last"}));

    // Qt hands the menu from createPopupMenu to the caller to delete, hence the unique_ptr. Asking
    // for it also makes the bar that had not been made so far, since the menu must list it.
    const std::unique_ptr<QMenu> menu(window->createPopupMenu());
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> listed;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            listed.push_back(action->text().toStdString());
    EXPECT_EQ(listed, (std::vector<std::string>{"Main", "Options", "Hidden", "Shown", "Last"}));
    main.ShowToolBar(301, true);  // made before a bar made earlier
    main.ShowToolBar(302, true);
    QApplication::processEvents();
    EXPECT_EQ(shown_in_order(), (std::vector<std::string>{"Main", "Options", "Hidden", "Shown", "Last"}));
    ASSERT_NE(host->ToolBar(301), nullptr);
    EXPECT_EQ(host->ToolBar(301)->actions().size(), 1) << "its button, made when it showed";
}

TEST_F(QtWindows, AClosedMainWindowHidesAtOnceAndAKeptOneGoesWhenAsked)
{
    // The first pass closes a window that is not kept, the second one that is. In both the window
    // must be hidden at once and the model must report that it has none; what differs is when the
    // widget is destroyed.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        // The first pass leaves the model without a window. The same model object then creates a
        // new one for the second pass.
        if (!m_main->HasWindow()) {
            ASSERT_TRUE(m_main->Create());
            m_main->Show(false);
        }
        // A QPointer turns null when its widget is destroyed, so the test can ask whether the
        // window still exists without touching freed memory.
        QPointer<QWidget> window = test::QtWindowOf(Host());
        ASSERT_FALSE(window.isNull());
        // The setting is static and holds for the whole process, so it is turned on around the
        // close alone and turned off again before any check can end the test.
        CQtMainWindowHost::KeepClosedWindows(keep);
        window->close();
        CQtMainWindowHost::KeepClosedWindows(false);
        EXPECT_FALSE(m_main->HasWindow());
        ASSERT_FALSE(window.isNull());
        EXPECT_FALSE(window->isVisible()) << "the close goes through once the model lets the window go";
        // Delivers the pending deletes. A window that was not kept goes here, so its pointer turns
        // null; a kept one stays alive until DeleteClosedWindows is called below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.isNull(), !keep);
        CQtMainWindowHost::DeleteClosedWindows();
        EXPECT_TRUE(window.isNull());
    }
}

}  // namespace

namespace {

// The commands of the menu of the bar titled `title` (null menu: none).
std::vector<int> QtWindowsTestMenuCommands(QMainWindow* window, const QString& title)
{
    // Goes through the menu bar's menus with that title and collects the command numbers of their
    // items in order. Items without the property, such as separators, give an invalid QVariant and
    // are left out, so a menu not yet filled gives an empty list.
    std::vector<int> ids;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu() && a->text() == title)
            for (QAction* item : a->menu()->actions())
                if (const QVariant id = item->property("qx_command"); id.isValid())
                    ids.push_back(id.toInt());
    return ids;
}

TEST_F(QtWindows, MenusMadeBeforeTheFirstPaintGetTheirItemsAfterItOrWhenOpened)
{
    // The window has painted (the fixture waits for it); the menus fill in
    // the round of events after the first frame.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !QtWindowsTestMenuCommands(test::QtWindowOf(Host()), "&File").empty(); },
                                2000));
    // The separator between the two commands carries no number, so two entries are expected and
    // not three.
    EXPECT_EQ(QtWindowsTestMenuCommands(test::QtWindowOf(Host()), "&File"),
              (std::vector<int>{test::kCmdDoc, test::kCmdView}));
    // Menus set once the window is up have their items at once.
    m_main->SetMenu({qx::MenuItem::Popup("&Edit", {qx::MenuItem::Command("&Zoom In", test::kCmdView)})});
    EXPECT_EQ(QtWindowsTestMenuCommands(test::QtWindowOf(Host()), "&Edit"), std::vector<int>{test::kCmdView});

    // A window not yet painted fills a menu when it opens.
    test::CTestMain unpainted(m_log);
    // This second main window is created but not shown, so it never paints and its menu cannot be
    // filled by the event round after a first frame.
    unpainted.SetMenu({qx::MenuItem::Popup("&View", {qx::MenuItem::Command("&Zoom In", test::kCmdView)})});
    ASSERT_TRUE(unpainted.Create());
    QMainWindow* window = test::QtWindowOf(dynamic_cast<CQtMainWindowHost*>(unpainted.Host()));
    QMenu* view = nullptr;
    for (QAction* a : window->menuBar()->actions())
        if (a->menu() && a->text() == "&View")
            view = a->menu();
    ASSERT_TRUE(view);
    // Emits the signal that Qt sends just before a menu opens. The menu fills in reply, without a
    // pop-up having to appear on the screen.
    emit view->aboutToShow();
    EXPECT_EQ(QtWindowsTestMenuCommands(window, "&View"), std::vector<int>{test::kCmdView});
}

TEST_F(QtWindows, ANewMenuBarLeavesNoOldMenusBehind)
{
    QMenuBar* bar = test::QtWindowOf(Host())->menuBar();
    // Counts the menus and actions that the menu bar owns directly. The deferred deletes are
    // delivered first; otherwise old menus already on their way out would be counted as left
    // behind.
    const auto owned = [bar] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size() +
               bar->findChildren<QAction*>(Qt::FindDirectChildrenOnly).size();
    };
    // One popup with a popup inside it and one plain command beside it, so that nested menus and
    // actions placed directly on the bar both have to be cleaned up.
    const auto menu = [](const char* title) {
        return std::vector<qx::MenuItem>{
            qx::MenuItem::Popup(title, {qx::MenuItem::Popup("&More", {qx::MenuItem::Command("&Zoom In", test::kCmdView)})}),
            qx::MenuItem::Command("&Quantify", test::kCmdDoc)};
    };
    m_main->SetMenu(menu("&Edit"));
    // The baseline is taken after one replacement. If each of the 20 rounds below left a single
    // object behind, the count would end at the baseline plus 20. The last round, i = 19, sets the
    // same title as the baseline did.
    const auto first = owned();
    for (int i = 0; i < 20; ++i)
        m_main->SetMenu(menu(i % 2 ? "&Edit" : "&View"));
    EXPECT_EQ(owned(), first);
    EXPECT_EQ(bar->actions().size(), 2);
}

TEST_F(QtWindows, TheWindowMenuListsTheFramesAndTilesThem)
{
    m_main->SetMenu({qx::MenuItem::Popup("&Window", {qx::MenuItem::Command("&Cascade", 57650)})});
    qx::CFrameWnd* first = Open(0.6, "/data/run1.vms");
    // The ampersand in the file name is on purpose. Menu text takes a single one as the mark of a
    // shortcut letter, so the entry must double it: a&b.vms is listed as a&&b.vms.
    qx::CFrameWnd* second = Open(0.6, "/data/a&b.vms");
    QMenu* window = nullptr;
    for (QAction* a : test::QtWindowOf(Host())->menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Window"))
            window = a->menu();
    ASSERT_TRUE(window);
    // The list of frames is built when the menu is about to open, so the test sends that signal
    // instead of opening the menu.
    emit window->aboutToShow();
    std::vector<std::string> texts;
    QAction* first_entry = nullptr;
    for (QAction* a : window->actions())
        if (a->property("qx_window_list").toBool() && !a->isSeparator()) {
            texts.push_back(a->text().toStdString());
            if (!first_entry)
                first_entry = a;
            // The text was added just above, so the size is the entry's place counted from 1. For
            // the first entry it is 1 and the check mark must be off; for the second it is 2 and
            // it must be on.
            EXPECT_EQ(a->isChecked(), texts.size() == 2) << "the active (last opened) frame is checked";
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"&1 run1.vms", "&2 a&&b.vms"}));
    emit window->aboutToShow();
    int entries = 0;
    for (QAction* a : window->actions())
        entries += a->property("qx_window_list").toBool() && !a->isSeparator() ? 1 : 0;
    EXPECT_EQ(entries, 2) << "the list is rebuilt, not appended again";
    ASSERT_TRUE(first_entry);
    // Choosing an entry must activate its frame. The first frame lies behind the second here, so
    // the active frame has to change.
    first_entry->trigger();
    EXPECT_EQ(m_main->GetActiveFrame(), first);

    m_main->ArrangeFrames(qx::FrameArrangement::TileVertical);
    QTest::qWait(10);
    const QRect a = dynamic_cast<CQtFrameHost*>(first->Host())->SubWindow()->geometry();
    const QRect b = dynamic_cast<CQtFrameHost*>(second->Host())->SubWindow()->geometry();
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.top(), b.top());
    // An odd width cannot be halved evenly, so the two widths may differ by a couple of pixels.
    EXPECT_NEAR(a.width(), b.width(), 2);
    m_main->ArrangeFrames(qx::FrameArrangement::TileHorizontal);
    QTest::qWait(10);
    const QRect c = dynamic_cast<CQtFrameHost*>(first->Host())->SubWindow()->geometry();
    const QRect d = dynamic_cast<CQtFrameHost*>(second->Host())->SubWindow()->geometry();
    EXPECT_EQ(c.left(), d.left());
    EXPECT_FALSE(c.intersects(d));
    // Cascaded, the windows overlap a title bar apart, each of a usable size.
    m_main->ArrangeFrames(qx::FrameArrangement::Cascade);
    QTest::qWait(10);
    const QSize area = Host()->Area()->viewport()->size();
    const QRect e = dynamic_cast<CQtFrameHost*>(first->Host())->SubWindow()->geometry();
    const QRect f = dynamic_cast<CQtFrameHost*>(second->Host())->SubWindow()->geometry();
    EXPECT_NE(e.topLeft(), f.topLeft());
    // The step right must equal the step down. If the second window lies 30 pixels further right,
    // it must lie 30 further down as well. The check above rules out a step of zero.
    EXPECT_EQ(f.topLeft() - e.topLeft(), QPoint(f.left() - e.left(), f.left() - e.left())) << "down and right alike";
    // Usable means at least half of the area each way and wholly inside it, so no part of a
    // cascaded window is cut off.
    for (const QRect& r : {e, f}) {
        EXPECT_GE(r.width(), area.width() / 2);
        EXPECT_GE(r.height(), area.height() / 2);
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(r));
    }
}

TEST_F(QtWindows, LockPanesShowTheReportedStateAndTheWindowHasTheProgramIcon)
{
    QLabel* caps = Host()->Pane(59137);
    ASSERT_TRUE(caps);
    EXPECT_FALSE(caps->isEnabled()) << "unknown: grey";
    // The state is reported through the model and not by pressing a key, so the test does not
    // depend on the keyboard of the machine it runs on. An enabled label means that the lock is
    // on.
    m_main->SetKeyLockState(qx::PaneKind::CapsLock, true);
    EXPECT_TRUE(caps->isEnabled());
    m_main->SetKeyLockState(qx::PaneKind::CapsLock, false);
    EXPECT_FALSE(caps->isEnabled());
    QLabel* scroll = Host()->Pane(59139);
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->isEnabled());
    m_main->SetKeyLockState(qx::PaneKind::ScrollLock, true);
    EXPECT_TRUE(scroll->isEnabled());
    EXPECT_FALSE(caps->isEnabled()) << "each pane shows its own key";
    EXPECT_FALSE(test::QtWindowOf(Host())->windowIcon().isNull());
    EXPECT_FALSE(qx::qt::LoadProgramIcon("quorxps").isNull());
    EXPECT_TRUE(qx::qt::LoadProgramIcon("../quorxps").isNull()) << "names stay inside the icon folder";
}

TEST_F(QtWindows, ProgramIconsAreDrawnOnceIntoTheUsersIconCache)
{
    // The cache folder is moved to a temporary directory before the first icon is loaded, so the
    // counts of files below start from an empty folder. The old value is kept in order to be
    // restored at the end.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qxtest::CTempDir cache;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.Path("")));
    const QDir icons(QString::fromStdString(cache.Path("QuorXPS/icons")));
    const QPixmap first = qx::qt::LoadProgramIcon("open").pixmap(QSize(24, 24), 2.0);
    const QImage drawn = first.toImage();
    ASSERT_FALSE(drawn.isNull());
    // 24 x 24 at a device pixel ratio of 2: 48 x 48 pixels.
    EXPECT_EQ(first.size(), QSize(48, 48));
    EXPECT_EQ(first.devicePixelRatio(), 2.0);
    EXPECT_EQ(icons.entryList(QDir::Files).size(), 1);
    // A second icon object asks for the same size and ratio, so this picture can come from the
    // file that the first one wrote.
    const QPixmap read = qx::qt::LoadProgramIcon("open").pixmap(QSize(24, 24), 2.0);
    EXPECT_EQ(read.devicePixelRatio(), first.devicePixelRatio());
    // The picture read back may have another pixel format than the drawn one. Both are brought to
    // one format so that the comparison is about pixels and not about how they are stored.
    EXPECT_EQ(read.toImage().convertToFormat(drawn.format()), drawn) << "the cached picture is the drawn one";
    // The name is taken now, while the folder holds exactly one file. The next request adds a
    // second one, and the damage cases below must hit the picture at ratio 2.
    const QString file = icons.filePath(icons.entryList(QDir::Files).value(0));
    // Other modes are the style's rendering of the normal picture, which
    // the cache keeps: a disabled icon is greyed, not drawn anew each time.
    const QImage disabled = qx::qt::LoadProgramIcon("open").pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    EXPECT_EQ(icons.entryList(QDir::Files).size(), 2) << "the normal picture at 24 x 24 is cached";
    const QImage normal = qx::qt::LoadProgramIcon("open").pixmap(QSize(24, 24)).toImage();
    ASSERT_EQ(disabled.size(), QSize(24, 24));
    EXPECT_NE(disabled.convertToFormat(normal.format()), normal) << "the disabled picture is greyed";
    // The expected grey picture is made by asking the style to render the normal one as disabled.
    // The option carries the application's palette, because the style may take its greys from
    // there.
    QStyleOption option(0);
    option.palette = QGuiApplication::palette();
    const QImage greyed =
        QApplication::style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(normal), &option).toImage();
    EXPECT_EQ(disabled.convertToFormat(greyed.format()), greyed) << "as the style greys a picture";
    // Still two files: the disabled picture was worked out from the normal one and not stored.
    EXPECT_EQ(icons.entryList(QDir::Files).size(), 2);

    // A damaged cache file is drawn afresh and written again whole.
    QFile cached(file);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    const QByteArray whole = cached.readAll();
    cached.close();
    // Returns a changed copy of the good file. A negative `keep` keeps the full length, otherwise
    // the copy is cut to that many bytes; a negative `at` leaves the contents alone. With at 4,
    // four bytes and keep -1, bytes 4 to 7 are replaced and the length stays the same.
    const auto damaged = [&whole](int at, const QByteArray& bytes, int keep) {
        QByteArray copy = whole.left(keep < 0 ? whole.size() : keep);
        if (at >= 0)
            copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // Arrays holding zero bytes are built with an explicit length, because a plain C string would
    // end at its first zero. The last case makes the file too long, so the length has to be
    // checked both ways.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"cut short", damaged(-1, {}, 100)},
        {"empty", damaged(-1, {}, 0)},
        {"another layout", damaged(0, "\x89PNG", -1)},
        {"a width beyond the pixels", damaged(4, QByteArray("\x00\x10\x00\x00", 4), -1)},
        {"a zero ratio", damaged(12, QByteArray(4, '\0'), -1)},
        {"bytes after the pixels", whole + "junk"},
    };
    // For each damaged form the file is overwritten, the icon loaded by a new object, and the file
    // read again. The picture must match the first drawing, and the file must be byte for byte the
    // good one, which also leaves it whole for the next case.
    for (const auto& [name, bytes] : cases) {
        ASSERT_TRUE(cached.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cached.write(bytes);
        cached.close();
        const QPixmap again = qx::qt::LoadProgramIcon("open").pixmap(QSize(24, 24), 2.0);
        EXPECT_EQ(again.devicePixelRatio(), 2.0) << name;
        EXPECT_EQ(again.toImage().convertToFormat(drawn.format()), drawn) << name;
        ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
        EXPECT_EQ(cached.readAll(), whole) << name << ": written again";
        cached.close();
    }
    // A null array means the variable was not set, which differs from being set to an empty
    // string. Unsetting it in the one case and writing it back in the other restores just what was
    // there.
    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
}

TEST_F(QtWindows, ProgressDialogsShowTextAndCancel)
{
    auto progress = qx::Desktop().CreateProgressDialog("Reading 12 files", true);
    // The progress object gives no access to its widget, so the box is looked for among the
    // visible top-level windows by object name. The recording desktop replaces message boxes but
    // leaves progress dialogs to the Qt desktop it derives from.
    QDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qx_progress_dialog") && w->isVisible())
            dialog = qobject_cast<QDialog*>(w);
    ASSERT_TRUE(dialog);
    auto* label = dialog->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Reading 12 files"));
    progress->SetText("Reading run7.vms");
    EXPECT_EQ(label->text(), QStringLiteral("Reading run7.vms"));
    progress->SetRange(0, 12);
    progress->SetPos(6);
    EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 6);
    EXPECT_FALSE(progress->IsCancelled());
    auto* cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    // Clicks the real Cancel button. The program learns of it by asking IsCancelled, which must
    // change from false to true with this click.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(progress->IsCancelled());
    progress.reset();
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace

namespace {

// Whether any image-format plugin of Qt is loaded in this process.
bool ImagePluginLoaded()
{
    bool found = false;
    // Calls the lambda for each shared object loaded in the process and searches its path for Qt's
    // folder of image plugins. A C callback cannot capture, so the result travels through the data
    // pointer. Returning 0 lets the walk go on.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/imageformats/") != nullptr)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// The lazy-icon style's standard icons are its base style's: the same
// pictures at every size and mode, also for a plain option (right to left),
// both when the style's pictures are read and when they come from the icon
// cache; a window of menus, tool bar and MDI child looks the same under either
// style, and drawing it loads no image plugin.
TEST(QtLazyIconStyle, StandardIconsAndWindowsLookAsUnderTheBaseStyle)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qxtest::CTempDir cache;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.Path("")));
    // Earlier tests in the same process may have loaded a plugin already, and it would still be
    // found. In that case the later check is skipped, since it could not tell who loaded it.
    const bool plugins_before = ImagePluginLoaded();
    const QString name = QApplication::style()->name();
    // Builds a new window on each call, so its widgets take the style in force at that moment. The
    // 40 actions overflow the bar and the maximised child adds its buttons to the menu bar, which
    // brings several of the style's standard icons into the picture.
    const auto draw = [] {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("File"));
        QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
        for (int i = 0; i < 40; ++i)  // more than fit: the extension button shows
            tools->addAction(QStringLiteral("Command %1").arg(i));
        auto* area = new QMdiArea;
        window.setCentralWidget(area);
        area->addSubWindow(new QLabel(QStringLiteral("child")))->showMaximized();
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.resize(420, 260);
        window.show();
        QApplication::processEvents();
        return window.grab().toImage();
    };
    qx::qt::CQtLazyIconStyle::Install();
    ASSERT_NE(dynamic_cast<qx::qt::CQtLazyIconStyle*>(QApplication::style()), nullptr);
    const QImage with_lazy_icons = draw();
    if (!plugins_before) {
        EXPECT_FALSE(ImagePluginLoaded()) << "the window's icons load no image plugin";
    }
    QApplication::setStyle(QStyleFactory::create(name));
    const QImage plain = draw();
    EXPECT_EQ(with_lazy_icons, plain);
    // Drawing the window has already cached some icons. The folder is removed so that the first
    // pass below starts with no stored pictures and really reads the style's own.
    QDir(QString::fromStdString(cache.Path("QuorXPS"))).removeRecursively();

    std::unique_ptr<QStyle> base(QStyleFactory::create(name));
    ASSERT_TRUE(base);
    QStyleOption right_to_left;
    right_to_left.direction = Qt::RightToLeft;
    const struct {
        QStyle::StandardPixmap which;
        const QStyleOption* option;
    } cases[] = {
        {QStyle::SP_TitleBarCloseButton, nullptr},
        {QStyle::SP_TitleBarMinButton, nullptr},
        {QStyle::SP_TitleBarMenuButton, nullptr},
        {QStyle::SP_TitleBarMaxButton, nullptr},
        {QStyle::SP_TitleBarNormalButton, nullptr},
        {QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
        {QStyle::SP_ToolBarHorizontalExtensionButton, &right_to_left},
        {QStyle::SP_ToolBarVerticalExtensionButton, nullptr},
        {QStyle::SP_ArrowForward, &right_to_left},
        {QStyle::SP_DialogOkButton, nullptr},
        {QStyle::SP_MessageBoxWarning, nullptr},
    };
    // The first pass reads the style's pictures and caches them, the second reads the cache.
    for (const char* pass : {"read", "cached"}) {
        // A new style object for each pass, so that the second pass cannot answer from icons held
        // by the first object and has to go through the cache.
        qx::qt::CQtLazyIconStyle lazy(QStyleFactory::create(name));
        for (const auto& c : cases) {
            const QIcon want = base->standardIcon(c.which, c.option);
            const QIcon got = lazy.standardIcon(c.which, c.option);
            const QIcon copy = got;  // a copy made before the first drawing draws the same
            EXPECT_EQ(got.isNull(), want.isNull()) << c.which << " " << pass;
            // The sizes are sorted before they are compared, because the order in which an icon
            // lists them does not matter here.
            const auto sizes = [](const QIcon& icon) {
                std::vector<std::pair<int, int>> list;
                for (const QSize& size : icon.availableSizes())
                    list.emplace_back(size.width(), size.height());
                std::sort(list.begin(), list.end());
                return list;
            };
            EXPECT_EQ(sizes(got), sizes(want)) << c.which << " " << pass;
            for (const int size : {16, 32, 64})
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    EXPECT_EQ(got.actualSize(QSize(size, size), mode), want.actualSize(QSize(size, size), mode))
                        << c.which;
                    const QImage expected = want.pixmap(QSize(size, size), 1.0, mode).toImage();
                    EXPECT_EQ(got.pixmap(QSize(size, size), 1.0, mode).toImage(), expected)
                        << c.which << " at " << size << " " << pass;
                    // The copy is drawn at ratio 2 while the original is drawn at 1, so both
                    // ratios are covered, as well as a copy taken before any picture was made.
                    EXPECT_EQ(copy.pixmap(QSize(size, size), 2.0, mode).toImage(),
                              want.pixmap(QSize(size, size), 2.0, mode).toImage())
                        << c.which << " at " << size << " " << pass;
                }
        }
    }
    const QDir icons(QString::fromStdString(cache.Path("QuorXPS/icons")));
    EXPECT_GE(icons.entryList({QStringLiteral("qt-*.argb")}, QDir::Files).size(), 4) << "the style's pictures are cached";
    if (saved.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", saved);
}

namespace {

// The threads of this process.
std::size_t ThreadCount()
{
    // Linux lists each thread of a process as a directory under /proc/self/task, so the number of
    // entries is the number of threads right now. Threads of the pool count for as long as they
    // live, even when idle.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

}  // namespace

// Tool bars and long header sections draw, under the program's style, the
// pixels of its base style, at ratio 1 and 2; and they draw them in the
// painting thread, where the base style's translucent lines along them are
// handed to Qt's thread pool.
TEST(QtLazyIconStyle, LongLinesDrawInThePaintingThreadAsUnderTheBaseStyle)
{
    // The application's style may be a proxy around the real one. Its base is taken in that case,
    // so that the name can be used to create the plain style for the comparison.
    const QStyle* current = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(current))
        current = proxy->baseStyle();
    const QString name = current->name();
    // Renders a new window into an image of a chosen ratio instead of grabbing it, because a grab
    // would use the screen's ratio. A 700 x 420 window at ratio 2 gives 1400 x 840 pixels. The
    // scroll bars are turned off here; the next test covers them.
    const auto draw = [](qreal ratio) {
        QMainWindow window;
        for (const char* title : {"Tools", "Display"}) {
            QToolBar* tools = window.addToolBar(QString::fromLatin1(title));
            for (int i = 0; i < 4; ++i)
                tools->addAction(QStringLiteral("Command %1").arg(i));
        }
        auto* table = new QTableWidget(60, 12);
        table->setFocusPolicy(Qt::NoFocus);
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0.25")));
        window.setCentralWidget(table);
        window.resize(700, 420);
        window.show();
        QApplication::processEvents();
        QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels. Filling it first keeps parts that nobody paints
        // from differing at random between two images.
        image.fill(Qt::transparent);
        window.render(&image);
        return image;
    };
    QApplication::setStyle(new qx::qt::CQtLazyIconStyle(QStyleFactory::create(name)));
    draw(1.0);  // the window's first showing
    // Threads started by the first showing would blur the count. Waiting for the pool also ends
    // its idle threads, so the number taken next is a clean baseline.
    QThreadPool::globalInstance()->waitForDone();  // and its threads end
    const std::size_t threads = ThreadCount();
    const QImage ours[] = {draw(1.0), draw(2.0)};
    const std::size_t after_ours = ThreadCount();
    // At most and not equal, because a thread that has nothing to do with the drawing may end in
    // the meantime. An increase is what must not happen.
    EXPECT_LE(after_ours, threads) << "no thread draws for the program's style";
    QApplication::setStyle(QStyleFactory::create(name));
    const QImage base[] = {draw(1.0), draw(2.0)};
    // This is the control for the check above. Pool threads stay alive for a while after their
    // work, so the count can still see them here. If it did not rise, an unchanged count under the
    // program's style would prove nothing.
    EXPECT_GT(ThreadCount(), after_ours) << "the base style's lines go to the thread pool (else the count shows nothing)";
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ours[i].size(), base[i].size());
        EXPECT_EQ(ours[i], base[i]) << "ratio " << i + 1;
    }
}

// Scroll bars, long both ways, draw under the program's style the pixels of
// its base style as a window paints itself, and draw them in the painting
// thread (the base style's grooves hand their long lines to the thread pool).
TEST(QtLazyIconStyle, ScrollBarsDrawInThePaintingThreadAsUnderTheBaseStyle)
{
    const QStyle* current = QApplication::style();
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(current))
        current = proxy->baseStyle();
    const QString name = current->name();
    // 400 rows and 40 columns make both bars scroll, and their policies keep them shown. With the
    // value at 150 the slider has groove on both sides, so both parts of the groove are drawn.
    const auto draw = [] {
        QTableWidget table(400, 40);
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table.verticalScrollBar()->setValue(150);  // the slider away from the ends
        table.resize(640, 460);
        table.show();
        QApplication::processEvents();
        return table.grab().toImage();
    };
    QApplication::setStyle(new qx::qt::CQtLazyIconStyle(QStyleFactory::create(name)));
    draw();  // the first showing
    // As in the test above, the pool is emptied before counting, so a thread left from the first
    // showing cannot hide a new one.
    QThreadPool::globalInstance()->waitForDone();  // and the pool's threads end
    const std::size_t threads = ThreadCount();
    const QImage ours = draw();
    const std::size_t after_ours = ThreadCount();
    EXPECT_LE(after_ours, threads) << "no thread draws for the program's style";
    QApplication::setStyle(QStyleFactory::create(name));
    const QImage base = draw();
    EXPECT_GT(ThreadCount(), after_ours) << "the base style's lines go to the thread pool (else the count shows nothing)";
    ASSERT_EQ(ours.size(), base.size());
    EXPECT_TRUE(ours == base) << "the program's style draws the base style's pixels";
}

// Every tool-bar command's icon exists and renders; a sheet of all of them,
// at 24 and at 48 pixels, goes to <build>/tests/layout/icons.png.
TEST(QtIcons, EveryToolBarCommandHasAnIconThatRenders)
{
    const QString dir = qx::qt::ProgramIconDir();
    ASSERT_FALSE(dir.isEmpty());
    QFile list(dir + QStringLiteral("/commands.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<std::pair<int, QString>> commands;
    while (!list.atEnd()) {
        // Each line holds a command number and an icon name. Runs of blanks are reduced to one
        // before splitting, so the columns may be aligned freely; empty lines and lines starting
        // with # do not pass the test below.
        const QList<QByteArray> f = list.readLine().simplified().split(' ');
        if (f.size() == 2 && !f[0].startsWith('#'))
            commands.emplace_back(f[0].toInt(), QString::fromUtf8(f[1]));
    }
    // Guards the loop below: if the list were empty or read wrongly, there would be nothing to
    // check and the test would pass without meaning anything.
    ASSERT_GT(commands.size(), 100u);
    const int columns = 16;
    // Number 0 marks an entry that is not a command, so the loop skips the look-up by number for
    // it and just draws its picture.
    commands.emplace_back(0, QStringLiteral("quorxps"));  // the program icon last
    // Rounds up so that a part-filled last row gets its space. With 130 icons, (130 + 15) / 16
    // gives 9 rows, where plain division would give 8.
    const int rows = static_cast<int>((commands.size() + columns - 1) / columns);
    QImage sheet(columns * 80, rows * 56, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto& [number, name] = commands[i];
        if (number != 0) {
            EXPECT_EQ(qx::qt::CommandIconName(number), name.toStdString());
        }
        QSvgRenderer svg(dir + QLatin1Char('/') + name + QStringLiteral(".svg"));
        EXPECT_TRUE(svg.isValid()) << name.toStdString();
        // Cells are 80 x 56 pixels, filled row by row. Icon 17 goes to column 1 of row 1, at x =
        // 80 and y = 56. The small picture takes x + 4 to x + 28 and the large one x + 30 to x +
        // 78, so they do not overlap and both stay inside the cell.
        const int x = static_cast<int>(i % columns) * 80, y = static_cast<int>(i / columns) * 56;
        svg.render(&painter, QRectF(x + 4, y + 16, 24, 24));
        svg.render(&painter, QRectF(x + 30, y + 4, 48, 48));
    }
    // The painter is ended before the sheet is saved, so that all drawing has reached the image.
    painter.end();
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/layout"));
    EXPECT_TRUE(sheet.save(QCoreApplication::applicationDirPath() + QStringLiteral("/layout/icons.png")));
}

}  // namespace

namespace {

// Closing a maximised window leaves the next one maximised, and a window
// restored by the person has a usable size; a person who works with
// windows restored gets the next one restored too when one closes.
TEST_F(QtWindows, ClosingAMaximisedWindowKeepsTheNextMaximisedAndRestoredWindowsHaveASize)
{
    // Three windows, so that one can be closed while maximised and another while restored, with
    // one still left to look at each time.
    qx::CFrameWnd* first = Open(0.6, "/data/run1.vms");
    qx::CFrameWnd* second = Open(0.6, "/data/run2.vms");
    qx::CFrameWnd* third = Open(0.6, "/data/run3.vms");
    QMdiSubWindow* first_sub = dynamic_cast<CQtFrameHost*>(first->Host())->SubWindow();
    QMdiSubWindow* second_sub = dynamic_cast<CQtFrameHost*>(second->Host())->SubWindow();
    const QSize area = Host()->Area()->viewport()->size();

    third->Close();
    QTest::qWait(10);
    ASSERT_EQ(m_main->GetFrames().size(), 2u);
    QMdiSubWindow* active = Host()->Area()->activeSubWindow();
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isMaximized()) << "the window under a closed maximised one is maximised in turn";
    // The client area must span nearly the whole width. The margin of a tenth leaves room for
    // borders without letting a window through that merely claims to be maximised.
    EXPECT_GE(m_main->GetActiveFrame()->GetClientSize().cx, area.width() * 9 / 10);

    // Restored, every window has a normal size of its own, not its minimum.
    active->showNormal();
    QTest::qWait(10);
    // A hidden or minimised window has no normal geometry to look at and is passed over. The
    // others must be at least half the area each way and lie inside it.
    for (QMdiSubWindow* sub : {first_sub, second_sub}) {
        if (!sub->isVisible() || sub->isMinimized())
            continue;
        EXPECT_GE(sub->width(), area.width() / 2) << sub->windowTitle().toStdString();
        EXPECT_GE(sub->height(), area.height() / 2) << sub->windowTitle().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(sub->geometry())) << sub->windowTitle().toStdString();
    }
    EXPECT_EQ(first->GetShowState(), qx::FrameShow::Normal);

    // The person keeps windows restored: a window closing leaves the other as it was.
    m_main->GetActiveFrame()->Close();
    QTest::qWait(10);
    ASSERT_EQ(m_main->GetFrames().size(), 1u);
    // The frame is taken from the model's list, because which of the two was active, and so was
    // closed, is not fixed by the test.
    QMdiSubWindow* last = dynamic_cast<CQtFrameHost*>(m_main->GetFrames().front()->Host())->SubWindow();
    EXPECT_FALSE(last->isMaximized());
    EXPECT_GE(last->width(), area.width() / 2);
    EXPECT_GE(last->height(), area.height() / 2);
}

// A window opened before the main window has its size (a file named on the
// command line) fills the area again when a window opened over it closes,
// and gets its normal size when first restored.
TEST_F(QtWindows, AWindowOpenedInATinyAreaGetsItsNormalSizeWhenRestored)
{
    // The area is made tiny before the frame opens and enlarged afterwards, so any size worked out
    // at opening would be far too small for the later area.
    test::QtWindowOf(Host())->resize(120, 90);
    QTest::qWait(10);
    qx::CFrameWnd* frame = Open(0.6);
    test::QtWindowOf(Host())->resize(1200, 900);
    QTest::qWait(10);
    QMdiSubWindow* sub = dynamic_cast<CQtFrameHost*>(frame->Host())->SubWindow();
    ASSERT_TRUE(sub->isMaximized());
    qx::CFrameWnd* report = Open(0.6, "/data/report");
    QTest::qWait(10);
    test::QtWindowOf(Host())->resize(1000, 800);
    QTest::qWait(10);
    // Qt may or may not have restored the window that lies behind the report. Both are accepted,
    // but a restored one must already have a usable size.
    if (!sub->isMaximized()) {
        const QSize area = Host()->Area()->viewport()->size();
        EXPECT_GE(sub->width(), area.width() / 2) << "a window restored behind has its normal size";
        EXPECT_GE(sub->height(), area.height() / 2);
    }
    test::QtWindowOf(Host())->resize(1200, 900);
    QTest::qWait(10);
    report->Close();
    QTest::qWait(10);
    EXPECT_TRUE(sub->isMaximized());
    // The area has changed size twice while the window lay behind. Being flagged as maximised is
    // not enough, so its real size is compared with the area as it is now.
    EXPECT_EQ(sub->size(), Host()->Area()->viewport()->size()) << "the window fills the area again";
    sub->showNormal();
    QTest::qWait(10);
    const QSize area = Host()->Area()->viewport()->size();
    EXPECT_GE(sub->width(), area.width() / 2);
    EXPECT_GE(sub->height(), area.height() / 2);
}

}  // namespace

namespace {

// A window opened before the area had a size, restored in an area where Qt's
// own restore size is more than a quarter of the area (a small screen at 2x),
// still takes the normal size.
TEST_F(QtWindows, AWindowOpenedBeforeItsAreaHadASizeTakesTheNormalSizeAtItsFirstRestore)
{
    test::QtWindowOf(Host())->resize(120, 90);
    QTest::qWait(10);
    qx::CFrameWnd* frame = Open(0.6);
    // The larger area is still small here, unlike in the test before. A size that Qt chose by
    // itself would not look small against it, so that size alone cannot show that the window still
    // needs its normal one.
    test::QtWindowOf(Host())->resize(440, 420);
    QTest::qWait(10);
    QMdiSubWindow* sub = dynamic_cast<CQtFrameHost*>(frame->Host())->SubWindow();
    ASSERT_TRUE(sub->isMaximized());
    sub->showNormal();
    QTest::qWait(10);
    const QSize area = Host()->Area()->viewport()->size();
    // The normal size is three quarters of the area each way, in whole pixels. An area of 440 x
    // 360 would give 330 x 270.
    EXPECT_EQ(sub->size(), QSize(area.width() * 3 / 4, area.height() * 3 / 4));
}

// Tiling maximised windows gives each its strip, however narrow, and the
// strip stays when Qt has restored the windows.
TEST_F(QtWindows, TilingManyMaximisedWindowsGivesEachItsStrip)
{
    std::vector<qx::CFrameWnd*> frames;
    for (const char* path : {"/data/a.vms", "/data/b.vms", "/data/c.vms", "/data/d.vms", "/data/e.vms", "/data/f.vms"})
        frames.push_back(Open(0.6, path));
    for (const qx::FrameArrangement how : {qx::FrameArrangement::TileHorizontal, qx::FrameArrangement::TileVertical}) {
        // Each pass starts from a maximised window. Without this the second pass would tile
        // windows that the first had already restored.
        dynamic_cast<CQtFrameHost*>(frames.back()->Host())->SubWindow()->showMaximized();
        QTest::qWait(10);
        m_main->ArrangeFrames(how);
        QTest::qWait(10);
        const QSize area = Host()->Area()->viewport()->size();
        int covered = 0;
        for (qx::CFrameWnd* frame : frames) {
            const QRect r = dynamic_cast<CQtFrameHost*>(frame->Host())->SubWindow()->geometry();
            EXPECT_FALSE(dynamic_cast<CQtFrameHost*>(frame->Host())->SubWindow()->isMaximized());
            if (how == qx::FrameArrangement::TileHorizontal) {
                EXPECT_EQ(r.width(), area.width());
                // The height may not divide by six, so a strip may differ by one pixel. A height
                // of 800 gives 133 each with 2 left over, which two strips of 134 can take up.
                EXPECT_NEAR(r.height(), area.height() / 6, 1);
                covered += r.height();
            } else {
                EXPECT_EQ(r.height(), area.height());
                EXPECT_NEAR(r.width(), area.width() / 6, 1);
                covered += r.width();
            }
        }
        // The strips together must add up to the full height or width, so the pixels left over by
        // the division are handed out and not lost.
        EXPECT_EQ(covered, how == qx::FrameArrangement::TileHorizontal ? area.height() : area.width());
    }
}

}  // namespace

namespace {

// Closing a document's second window (a report) brings back that document's
// own window, not the window of another document made or used before it,
// whether the windows are maximised or restored.
TEST_F(QtWindows, ClosingAReportBringsBackItsOwnDocument)
{
    for (bool maximised : {true, false}) {
        qx::CFrameWnd* other = Open(0.6, "/data/b.vms");
        qx::CFrameWnd* experiment = Open(0.6, "/data/a.vms");
        auto report_frame = std::make_unique<CSplitFrame>(m_log);
        report_frame->m_ratio = 0.6;
        // The report is a second frame on the experiment's own document, so that document now has
        // two windows while the other document has one.
        qx::CFrameWnd* report = m_main->OpenFrame(std::move(report_frame), *experiment->GetDocument());
        ASSERT_TRUE(report);
        // The order of activation is the point of the test. The other document's window is used
        // last before the report, so going back to the most recently used window would pick the
        // wrong one; the experiment's window must win because it shows the report's document.
        for (qx::CFrameWnd* frame : {experiment, other, report}) {
            if (!maximised)
                frame->Show(qx::FrameShow::Normal);
            frame->Activate();
            QTest::qWait(5);
        }
        ASSERT_EQ(m_main->GetActiveFrame(), report);
        report->Close();
        QTest::qWait(10);
        EXPECT_EQ(m_main->GetActiveFrame(), experiment) << (maximised ? "maximised" : "restored");
        EXPECT_EQ(Host()->Area()->activeSubWindow(), dynamic_cast<CQtFrameHost*>(experiment->Host())->SubWindow());
        // Closes what is left so that the second pass starts with no frames. The assertion stops
        // the test if one remained, as it could change which window comes forward.
        other->Close();
        experiment->Close();
        QTest::qWait(10);
        ASSERT_TRUE(m_main->GetFrames().empty());
    }
}

}  // namespace
