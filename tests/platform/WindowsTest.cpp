/*
 * Exercises the window framework from end to end on the headless desktop: a main window takes over
 * documents, opens split frames with two panes on them, and routes commands, closing, scrolling,
 * status text and printing through them. Most tests build the same chain, in this order: desktop
 * scope, log, main window, Create, AddDocument, OpenFrame. The shared log collects what the test
 * documents, views and targets report, and so can still be read after a document is gone.
 * Questions to the user are answered from a queue that must be filled before the call that asks.
 */
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/View.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessFrameHost.h"
#include "platform/headless/HeadlessViewHost.h"

#include <gtest/gtest.h>

#include "support/WindowFixtures.h"

namespace {

using qx::CSize;
using test::CLog;
using test::CSplitFrame;
using test::CTestDoc;
using test::CTestView;

// Gives access to the headless controls of a frame. The frame must already have a headless host,
// as the result of the cast is dereferenced at once.
qx::CHeadlessFrameHost& FrameHost(qx::CFrameWnd* frame)
{
    return *dynamic_cast<qx::CHeadlessFrameHost*>(frame->Host());
}

TEST(Windows, SplitFrameKeepsItsRatioOrTheUsersColumns)
{
    qx::CHeadlessDesktopScope desktop;
    // Widths of the left column in pixels. The frame starts 1000 wide, so 0.6 gives 600 and, after
    // the resize to 800, 480; -0.3 gives 300 and stays there.
    struct Case {
        double ratio;
        int at_creation;
        int after_resize;  // to 800 wide
    };
    // Positive ratios hold at every resize; 0 and negative ones only set the start.
    const Case cases[] = {{0.6, 600, 480}, {-0.3, 300, 300}, {0.0, 0, 0}, {-2.0, 600, 600}};
    for (const Case& c : cases) {
        CLog log;
        qx::CMainWindow main;
        ASSERT_TRUE(main.Create());
        auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
        auto frame = std::make_unique<CSplitFrame>(log);
        // Has to be set before OpenFrame, which lays out the columns and takes the frame over;
        // after the move this pointer is empty.
        frame->m_ratio = c.ratio;
        qx::CFrameWnd* f = main.OpenFrame(std::move(frame), doc);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Host()->ColumnWidth(0), c.at_creation) << c.ratio;
        FrameHost(f).Resize(CSize(800, 600));
        EXPECT_EQ(f->Host()->ColumnWidth(0), c.after_resize) << c.ratio;
        // The right column takes up the rest, so the two fill the new width whichever of them gave
        // way.
        EXPECT_EQ(f->Host()->ColumnWidth(0) + f->Host()->ColumnWidth(1), 800);
        EXPECT_EQ(f->GetShowState(), qx::FrameShow::Maximized);
        EXPECT_EQ(f->GetActiveView(), f->GetPane(1)) << "the right pane is made active";
    }
}

TEST(Windows, ColumnsBelowTheMinimumCollapse)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow main;
    main.Create();
    auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
    qx::CFrameWnd* f = main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
    // The third argument is the minimum width: 30 is below 50, so the left column closes
    // completely.
    f->SetColumnWidths(30, 970, 50);
    EXPECT_EQ(f->Host()->ColumnWidth(0), 0);
    // Here the right column, at 40, is the one too narrow; it closes and the left one gets the
    // full 1000.
    f->SetColumnWidths(960, 40, 50);
    EXPECT_EQ(f->Host()->ColumnWidth(0), 1000);
    f->SetColumnWidths(700, 300, 50);
    EXPECT_EQ(f->Host()->ColumnWidth(1), 300);
    EXPECT_EQ(dynamic_cast<CTestView*>(f->GetPane(0))->m_size, CSize(700, 700)) << "the view heard its new size";
}

TEST(Windows, CommandsRouteViewDocumentFrameMainApplication)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    test::CTestMain main(log);
    test::CTestApp app(log);
    // The application is the last stop of the route, asked after the main window.
    main.SetApplicationTarget(&app);
    main.Create();
    // Without a frame, only the main window and the application answer.
    EXPECT_TRUE(main.RouteCommand(test::kCmdAll));
    // The command that several targets handle stops at the first one that takes it; with no view,
    // document or frame, that is the main window.
    EXPECT_EQ(log.events.back(), "main");
    EXPECT_TRUE(main.RouteCommand(test::kCmdApp));
    EXPECT_FALSE(main.UpdateCommand(test::kCmdView).IsEnabled()) << "no handler: disabled";

    auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
    main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
    // Drops what was logged so far, so the order checked below holds the five routed commands
    // alone.
    log.events.clear();
    for (int id : {test::kCmdAll, test::kCmdDoc, test::kCmdFrame, test::kCmdApp, test::kCmdView})
        EXPECT_TRUE(main.RouteCommand(id));
    // The first command now ends at the view, since the active view comes before the document, the
    // frame and the main window.
    EXPECT_EQ(log.events, (std::vector<std::string>{"view", "doc", "frame", "app", "view"}));
    // An id that no target handles is reported as not routed.
    EXPECT_FALSE(main.RouteCommand(9999));

    qx::CCmdUI ui = main.UpdateCommand(test::kCmdView);
    EXPECT_FALSE(ui.IsEnabled()) << "the view's update handler disables it";
    EXPECT_EQ(main.UpdateCommand(test::kCmdChecked).GetCheck(), 1);
    EXPECT_TRUE(main.UpdateCommand(test::kCmdDoc).IsEnabled()) << "a handler without update: enabled";

    // Accelerators run enabled commands only; a disabled command's key is inert.
    main.SetAccelerators({{qx::VK_F7, {}, test::kCmdDoc}, {qx::VK_INSERT, {false, true, false}, test::kCmdView}});
    log.events.clear();
    EXPECT_TRUE(main.TranslateAccelerator(qx::VK_F7, {}));
    // The key matches its entry and counts as used although its command is disabled and does not
    // run. Without the modifier, as in the next call, no entry matches and the key is left to
    // others.
    EXPECT_TRUE(main.TranslateAccelerator(qx::VK_INSERT, {false, true, false}));
    EXPECT_FALSE(main.TranslateAccelerator(qx::VK_INSERT, {}));
    EXPECT_EQ(log.events, std::vector<std::string>{"doc"});
}

// The question belongs to the last frame on a document. Closing one of several frames loses no
// changes, so it goes through silently.
TEST(Windows, ClosingTheLastFrameOfAModifiedDocumentAsks)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow main;
    main.Create();
    auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
    doc.SetPathName("/data/run1.vms");
    qx::CFrameWnd* first = main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
    qx::CFrameWnd* second = main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);  // New Window
    EXPECT_EQ(doc.GetFrames().size(), 2u);
    // Two frames with two panes each.
    EXPECT_EQ(doc.GetViews().size(), 4u);
    doc.SetModifiedFlag();
    EXPECT_TRUE(first->Close()) << "another frame still shows the document";
    EXPECT_TRUE(desktop->Messages().empty());

    // Cancel stops the close, so the frame and the changed document stay and the next Close asks
    // again.
    desktop->QueueAnswer(qx::MsgAnswer::Cancel);
    EXPECT_FALSE(second->Close());
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_TRUE(second->Close());
    // The question shows the file name alone, while the save below gets the full path.
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Save changes to run1.vms?", "Save changes to run1.vms?"}));
    // One entry for two questions: the cancelled close saved nothing. From here on the checks use
    // the log and the main window, because doc and second went with the close.
    EXPECT_EQ(log.saved, std::vector<std::string>{"/data/run1.vms"});
    EXPECT_TRUE(main.GetDocuments().empty()) << "the document went with its last frame";
    EXPECT_TRUE(log.closed);
}

// A document whose frame could not be made is dropped; one a frame shows stays.
TEST(Windows, ADocumentWithoutItsFrameIsDropped)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow unbuilt;  // no window: no frame can be made
    auto& orphan = unbuilt.AddDocument(std::make_unique<CTestDoc>(log));
    EXPECT_EQ(unbuilt.OpenFrame(std::make_unique<CSplitFrame>(log), orphan), nullptr);
    // A failed OpenFrame leaves the document in the main window's list, so the caller has to drop
    // it in a separate step.
    unbuilt.DropDocumentWithoutFrames(&orphan);
    EXPECT_TRUE(unbuilt.GetDocuments().empty());
    EXPECT_TRUE(log.closed);

    // A log of its own is needed, because the closed flag of the first one is already set.
    CLog shown_log;
    qx::CMainWindow main;
    ASSERT_TRUE(main.Create());
    auto& shown = main.AddDocument(std::make_unique<CTestDoc>(shown_log));
    ASSERT_TRUE(main.OpenFrame(std::make_unique<CSplitFrame>(shown_log), shown));
    // The same call does nothing for a document that a frame shows, so it can follow OpenFrame
    // whatever the outcome.
    main.DropDocumentWithoutFrames(&shown);
    EXPECT_EQ(main.GetDocuments().size(), 1u);
    EXPECT_FALSE(shown_log.closed);
}

TEST(Windows, FailedSaveKeepsTheDocumentOpenAndModified)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow main;
    main.Create();
    auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
    doc.SetPathName("/read-only/run.vms");
    // Makes the test document's save report failure.
    log.save_ok = false;
    qx::CFrameWnd* f = main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
    doc.SetModifiedFlag();
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    // Yes asks for a save; as that fails, closing on would lose the changes, so the frame stays
    // and the document remains marked as changed.
    EXPECT_FALSE(f->Close());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(main.GetFrames().size(), 1u);
    // No gives up the changes, so the main window can close without another save attempt.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    EXPECT_TRUE(main.OnClose());
    EXPECT_FALSE(main.HasWindow());
}

TEST(Windows, ClosingAsksEveryChangedDocumentWhileTheListChanges)
{
    // While "Save changes to a.vms?" is shown, b.vms is closed and d.vms
    // opened with many others (work the event loop runs meanwhile); the
    // close asks about every changed document it still finds, and nothing
    // else.
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow main;
    main.Create();
    // Opens a document in a frame of its own and sets its changed flag. The main window owns the
    // document; the pointer returned is valid only until the document is closed.
    const auto open = [&](const char* path, bool changed) {
        auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
        doc.SetPathName(path);
        main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
        doc.SetModifiedFlag(changed);
        return &doc;
    };
    open("/data/a.vms", true);
    qx::CDocument* b = open("/data/b.vms", true);
    open("/data/c.vms", true);
    // Unchanged documents must not raise a question; twenty of them also make the list long.
    for (int i = 0; i < 20; ++i)
        open("/data/unchanged.vms", false);
    // The callback runs while the first question is open, in the middle of OnClose. The twenty
    // further documents make the list grow at that moment, so a position or reference into it kept
    // from before the question could no longer be relied on.
    desktop->QueueAnswer(
        [&] {
            // The flag is cleared first so that closing b raises no question, which would use up
            // an answer meant for c or d.
            b->SetModifiedFlag(false);
            main.CloseDocument(b);
            open("/data/d.vms", true);
            for (int i = 0; i < 20; ++i)
                open("/data/unchanged.vms", false);
        },
        qx::MsgAnswer::Yes);
    // Answers are used in the order they were queued: Yes for a, No for c, Yes for d. That is why
    // a and d are saved and c is not.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    EXPECT_TRUE(main.OnClose());
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Save changes to a.vms?", "Save changes to c.vms?",
                                                             "Save changes to d.vms?"}));
    EXPECT_EQ(log.saved, (std::vector<std::string>{"/data/a.vms", "/data/d.vms"}));
    EXPECT_FALSE(main.HasWindow());
}

TEST(Windows, ActivationAndStatusPanes)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    test::CTestMain main(log);
    // The panes are described before Create builds the window; 104 starts with its default text.
    main.SetStatusPanes({{0, qx::PaneKind::Message, ""}, {104, qx::PaneKind::Text, "No File"},
                         {59137, qx::PaneKind::CapsLock, "CAP"}});
    main.Create();
    main.OnIdle();
    EXPECT_EQ(main.GetPaneText(104), "No File");
    auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
    doc.SetPathName("/data/a rather long/path/name.vms");
    auto* f = main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
    // The pane text follows the active document at idle time, so OnIdle has to run before the
    // check.
    main.OnIdle();
    EXPECT_EQ(main.GetPaneText(104), "/data/a rather long/path/name.vms");
    EXPECT_GT(main.GetPaneWidth(104), main.GetPaneWidth(59137)) << "pane 104 is sized to the path";
    auto* left = dynamic_cast<CTestView*>(f->GetPane(0));
    auto* right = dynamic_cast<CTestView*>(f->GetPane(1));
    // Opening the frame has already activated the right pane once; making the left one active then
    // adds one deactivation here and one activation there.
    EXPECT_EQ(right->m_activations, 1);
    f->SetActiveView(left);
    EXPECT_EQ(left->m_activations, 1);
    EXPECT_EQ(right->m_deactivations, 1);
    // Hiding one tool bar must leave the other, 128, as it was.
    main.ShowToolBar(139, false);
    EXPECT_FALSE(main.IsToolBarVisible(139));
    EXPECT_TRUE(main.IsToolBarVisible(128));
}

// The title bar shows the application's title alone, whichever document is
// active and whether or not it is modified.
TEST(Windows, TheCaptionIsTheApplicationsTitleAlone)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow main;
    main.SetTitle("QuorXPS");
    main.Create();
    EXPECT_EQ(main.GetCaption(), "QuorXPS");
    auto& first = main.AddDocument(std::make_unique<CTestDoc>(log));
    first.SetPathName("/data/run12.vms");
    main.OpenFrame(std::make_unique<CSplitFrame>(log), first);
    first.SetModifiedFlag(true);
    EXPECT_EQ(main.GetCaption(), "QuorXPS");
}

TEST(Windows, ScrollingViewsPrepareTheirContext)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    qx::CMainWindow main;
    main.Create();
    auto& doc = main.AddDocument(std::make_unique<CTestDoc>(log));
    auto* f = main.OpenFrame(std::make_unique<CSplitFrame>(log), doc);
    auto* view = dynamic_cast<CTestView*>(f->GetPane(0));
    // 96 dpi: 254 units of 0.1 mm are 96 pixels.
    view->SetScrollSizes(qx::MapMode::LoMetric, CSize(1000, 25400));
    // The y axis of LoMetric points up, so scrolling down is negative: -2540 units are ten inches,
    // 960 pixels. The device position counts the same distance as positive.
    view->ScrollToPosition(qx::CPoint(0, -2540));
    EXPECT_EQ(view->GetDeviceScrollPosition(), qx::CPoint(0, 960));
    EXPECT_EQ(view->GetScrollPosition(), qx::CPoint(0, -2540));
    auto calls = dynamic_cast<qx::CHeadlessViewHost*>(view->Host())->Paint();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].map_mode, qx::MapMode::LoMetric);
    // The origin is the device scroll position with its sign turned, which moves the content up by
    // 960 pixels so that the scrolled part lands at the top.
    EXPECT_EQ(view->m_last_origin, qx::CPoint(0, -960));
}

TEST(Windows, PrintingRunsThePageLoop)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    CTestView view(log);
    view.m_pages = 3;
    // Print returns the number of pages printed, or -1 when the job does not run.
    EXPECT_EQ(qx::Desktop().Print(view, {}), 3);
    ASSERT_EQ(desktop->PrintedPages().size(), 3u);
    // Page numbers start at 1 but the list at 0, so index 1 holds the second page; the inner index
    // picks the first thing recorded on it.
    EXPECT_EQ(desktop->PrintedPages()[1][0].text, "page 2 of 3");
    // One begin and one end enclose the whole job, not each page.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin", "print 1", "print 2", "print 3", "end"}));
    view.m_pages = 0;  // cancelled in preparation
    EXPECT_EQ(qx::Desktop().Print(view, {}), -1);
}

TEST(Windows, ChildEditReportsKeysAndText)
{
    qx::CHeadlessDesktopScope desktop;
    CLog log;
    CTestView view(log);
    // The view owns the edit; this reference is good only until DestroyChildEdit.
    qx::CChildEdit& edit = view.CreateChildEdit(103, qx::CRect(10, 10, 110, 30), false, false);
    std::vector<int> keys;
    edit.on_key = [&](int key, qx::Modifiers) {
        keys.push_back(key);
        // The result tells the edit whether the key was handled: Return and Tab are, Escape is
        // not, and UserKey passes that answer on.
        return key == qx::VK_RETURN || key == qx::VK_TAB;
    };
    int changes = 0;
    edit.on_change = [&] { ++changes; };
    // Acts as typing by the user and so fires on_change once; the two keys that follow do not
    // change the text, and the count stays at 1.
    edit.UserSetText("284.8");
    EXPECT_TRUE(edit.UserKey(qx::VK_RETURN, {}));
    EXPECT_FALSE(edit.UserKey(qx::VK_ESCAPE, {}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.GetChildEdit(103)->GetText(), "284.8");
    view.DestroyChildEdit(103);
    // Once destroyed, the edit is no longer found under its id, and the lookup gives null.
    EXPECT_EQ(view.GetChildEdit(103), nullptr);
}

}  // namespace

