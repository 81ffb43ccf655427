#include "platform/qt/QtFrameHost.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtViewHost.h"
#include "platform/qt/QtViewWidget.h"

#include "QtTestDesktop.h"
#include "support/WindowFixtures.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using qx::qt::CQtFrameHost;
using qx::qt::CQtMainWindowHost;
using test::CLog;
using test::CSplitFrame;
using test::CTestDoc;
using test::CTestView;

class QtWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::SetCommandString(test::kCmdDoc, "Quantification of regions and components\nQuantify (F7)");
        m_main = std::make_unique<test::CTestMain>(m_log);
        m_main->SetTitle("QuorXPS");
        m_main->SetMenu({qx::MenuItem::Popup("&File", {qx::MenuItem::Command("&Quantify\tF7", test::kCmdDoc),
                                                        qx::MenuItem::Separator(),
                                                        qx::MenuItem::Command("&Zoom In", test::kCmdView)})});
        m_main->SetAccelerators({{qx::VK_F7, {}, test::kCmdDoc}, {qx::VK_INSERT, {false, true, false}, test::kCmdView}});
        m_main->SetStatusPanes({{0, qx::PaneKind::Message, ""}, {104, qx::PaneKind::Text, "No File"},
                                {59137, qx::PaneKind::CapsLock, "CAP"}});
        m_main->SetApplicationTarget(&m_app);
        ASSERT_TRUE(m_main->Create());
        Host()->Window()->resize(1200, 900);
        m_main->Show(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Host()->Window()));
    }
    void TearDown() override
    {
        m_main.reset();
        QTest::qWait(1);
    }
    CQtMainWindowHost* Host() { return dynamic_cast<CQtMainWindowHost*>(m_main->Host()); }
    qx::CFrameWnd* Open(double ratio, const char* path = "/data/run1.vms")
    {
        auto& doc = m_main->AddDocument(std::make_unique<CTestDoc>(m_log));
        doc.SetPathName(path);
        auto frame = std::make_unique<CSplitFrame>(m_log);
        frame->m_ratio = ratio;
        frame->SetTitle(path);
        return m_main->OpenFrame(std::move(frame), doc);
    }

    test::CQtTestDesktopScope m_desktop;
    CLog m_log;
    test::CTestApp m_app{m_log};
    std::unique_ptr<test::CTestMain> m_main;
};

TEST_F(QtWindows, FramesOpenMaximisedWithTheirSplitRatio)
{
    qx::CFrameWnd* frame = Open(0.6);
    ASSERT_TRUE(frame);
    auto* host = dynamic_cast<CQtFrameHost*>(frame->Host());
    EXPECT_TRUE(host->SubWindow()->isMaximized());
    const int width = frame->GetClientSize().cx;
    ASSERT_GT(width, 500);
    const int handle = host->Splitter()->handleWidth();
    EXPECT_NEAR(frame->GetColumnWidth(0), width * 0.6, handle + 1);
    Host()->Window()->resize(900, 700);
    QTest::qWait(20);
    const int narrower = frame->GetClientSize().cx;
    EXPECT_LT(narrower, width);
    EXPECT_NEAR(frame->GetColumnWidth(0), narrower * 0.6, handle + 1) << "a positive ratio holds at every resize";
    frame->SetColumnWidths(20, narrower - 20, 50);
    EXPECT_EQ(frame->GetColumnWidth(0), 0) << "a column below the minimum collapses";
    EXPECT_EQ(frame->GetActiveView(), frame->GetPane(1));

    qx::CFrameWnd* second = Open(-0.3, "/data/run2.vms");
    EXPECT_EQ(Host()->Area()->subWindowList().size(), 2);
    EXPECT_EQ(m_main->GetActiveFrame(), second);
    EXPECT_TRUE(dynamic_cast<CQtFrameHost*>(second->Host())->SubWindow()->isMaximized());
    EXPECT_EQ(Host()->Window()->windowTitle(), "QuorXPS") << "the caption never names the document";
}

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
    for (QAction* a : Host()->ToolBar(139)->actions())
        if (a->property("qx_command").toInt() == test::kCmdAll)
            display = a;
    ASSERT_TRUE(display);
    m_log.events.clear();
    display->trigger();
    EXPECT_EQ(m_log.events, std::vector<std::string>{"view"});

    // F7 runs the document's command; Ctrl+Ins is inert because the view disables its command.
    QWidget* view = dynamic_cast<CQtFrameHost*>(frame->Host())->ViewHost(0)->Widget();
    view->setFocus();
    m_log.events.clear();
    QTest::keyClick(view, Qt::Key_F7);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(m_log.events, std::vector<std::string>{"doc"});

    Host()->Idle();
    EXPECT_EQ(Host()->Pane(104)->text(), "/data/run1.vms");
    m_main->SetPaneTextFitted(104, "/a/much/longer/path/to/a/file/name.vms");
    EXPECT_GE(Host()->Pane(104)->minimumWidth(), m_main->GetPaneWidth(104));
    EXPECT_GT(m_main->GetPaneWidth(104), Host()->Pane(59137)->minimumWidth());
}

TEST_F(QtWindows, ViewsPaintThroughTheBackBufferAndXorMarksUndo)
{
    qx::CFrameWnd* frame = Open(0.6);
    auto* view = dynamic_cast<CTestView*>(frame->GetPane(0));
    auto* host = dynamic_cast<CQtFrameHost*>(frame->Host())->ViewHost(0);
    auto* widget = dynamic_cast<qx::qt::CQtViewWidget*>(host->Widget());
    ASSERT_TRUE(widget);
    widget->Render();
    EXPECT_EQ(widget->Buffer().pixelColor(5, 5), QColor(240, 240, 240)) << "OnDraw filled its corner";
    const QImage before = widget->Buffer().copy();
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
        void OnMouse(const qx::MouseEvent& e) override { events.push_back(e); }
        std::vector<qx::MouseEvent> events;
    };
    auto& doc = m_main->AddDocument(std::make_unique<CTestDoc>(m_log));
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
    QWidget* area = dynamic_cast<qx::qt::CQtViewWidget*>(dynamic_cast<CQtFrameHost*>(single->Host())->ViewHost(0)->Widget())->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    ASSERT_GE(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0].kind, qx::MouseKind::LeftDown);
    EXPECT_EQ(recorder->events[0].point, qx::CPoint(30, 40));
    EXPECT_TRUE(recorder->events[0].modifiers.shift);
    EXPECT_EQ(recorder->events.back().kind, qx::MouseKind::LeftUp);
}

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
    Host()->Window()->close();
    EXPECT_EQ(m_log.saved, std::vector<std::string>{"/data/run1.vms"});
    EXPECT_FALSE(m_main->HasWindow());
}

}  // namespace
