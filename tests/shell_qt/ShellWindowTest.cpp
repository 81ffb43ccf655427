// The main window on Qt's offscreen platform, opened on the example: its
// menus, accelerator table, tool bars, status pane and document frame.
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSShell.h"
#include "shell/ReportLink.h"
#include "shell/SpectrumPane.h"
#include "platform/Document.h"
#include "reports/FullReportView.h"
#include "platform/FrameWnd.h"
#include "platform/Overlay.h"
#include "platform/qt/QtFrameHost.h"
#include "platform/qt/QtMainWindowHost.h"
#include "platform/qt/QtViewHost.h"
#include "platform/qt/QtViewWidget.h"
#include "platform_qt/QtTestDesktop.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

// The accelerator table as it is written down: key and command.
const char* const kAccelerators =
    "Ctrl+A 32872, Ctrl+B 32882, Ctrl+C 57634, Ctrl+D 32951, Ctrl+E 32853, Ctrl+F 32911, Ctrl+G 32983, "
    "Ctrl+I 32819, Ctrl+M 32992, Ctrl+N 57600, Ctrl+O 57601, Ctrl+P 57607, Ctrl+Q 32985, Ctrl+R 32993, "
    "Ctrl+S 57603, Ctrl+T 32996, Ctrl+V 57637, Ctrl+X 32873, Ctrl+Z 32971, Alt+Backspace 57643, Delete 32837, "
    "Shift+Delete 57635, Insert 32836, Ctrl+Insert 32839, Alt+Insert 32976, Shift+Insert 32840, Up 32845, "
    "Down 32846, Left 32843, Right 32844, Ctrl+Up 32967, Ctrl+Down 32966, Ctrl+Left 32888, Ctrl+Right 32887, "
    "Ctrl+Home 32862, Shift+Home 32920, Ctrl+End 32898, Shift+End 32921, PageUp 32989, PageDown 32988, "
    "Ctrl+PageUp 32860, Ctrl+PageDown 32861, Shift+PageUp 32918, Shift+PageDown 32919, F1 32774, Ctrl+F1 32902, "
    "Alt+F1 32831, Shift+F1 32971, F2 32776, Ctrl+F2 32818, F3 32788, Ctrl+F3 32929, Alt+F3 32814, F4 32789, "
    "Ctrl+F4 32930, Alt+F4 32842, F5 32772, Ctrl+F5 32932, F6 32778, Ctrl+F6 32933, F7 32779, Ctrl+F7 32934, "
    "F8 32791, Ctrl+F8 32946, F9 32796, Ctrl+F9 32958, F10 32790, Ctrl+F10 32961, F11 32830, Ctrl+F11 32965, "
    "F12 32829";

// Tries the named keys first, then the function keys, and takes what is left as a character code.
// The spellings must match those in kAccelerators, since Describe compares the two as text.
std::string KeyName(int key)
{
    // Built once, at the first call, and shared by later calls; a key missing here falls through
    // to the two rules below.
    static const std::map<int, std::string> names = {
        {qx::VK_BACK, "Backspace"}, {qx::VK_DELETE, "Delete"}, {qx::VK_INSERT, "Insert"}, {qx::VK_UP, "Up"},
        {qx::VK_DOWN, "Down"},      {qx::VK_LEFT, "Left"},     {qx::VK_RIGHT, "Right"},   {qx::VK_HOME, "Home"},
        {qx::VK_END, "End"},        {qx::VK_PRIOR, "PageUp"},  {qx::VK_NEXT, "PageDown"}};
    if (auto it = names.find(key); it != names.end())
        return it->second;
    // Relies on the function-key codes being consecutive: VK_F1 + 4 gives 4 + 1, so "F5".
    if (key >= qx::VK_F1 && key <= qx::VK_F12)
        return "F" + std::to_string(key - qx::VK_F1 + 1);
    // Holds for keys whose code is their character, such as 'N' giving "N". Another special key in
    // the table would need an entry in the map above.
    return std::string(1, static_cast<char>(key));
}

// Turns the whole table into one line of text, so that a single comparison covers the keys, the
// modifiers, the command ids and their order. Modifiers come out as Ctrl, Alt, Shift whatever
// their order in the entry: F1 with ctrl set and id 32902 gives "Ctrl+F1 32902".
std::string Describe(const std::vector<qx::Accelerator>& table)
{
    std::string out;
    for (const qx::Accelerator& a : table) {
        // The separator goes before an entry, not after it, so the text ends without a comma as
        // the written table does.
        if (!out.empty())
            out += ", ";
        out += std::string(a.modifiers.ctrl ? "Ctrl+" : "") + (a.modifiers.alt ? "Alt+" : "") +
               (a.modifiers.shift ? "Shift+" : "") + KeyName(a.key) + " " + std::to_string(a.id);
    }
    return out;
}

// Gives the menu titles in bar order with the mnemonic mark removed, so "&File" reads "File". The
// removal works on a copy of the text and leaves the action unchanged.
std::vector<std::string> Titles(const QMenuBar* bar)
{
    std::vector<std::string> titles;
    for (QAction* action : bar->actions())
        titles.push_back(action->text().remove('&').toStdString());
    return titles;
}

// Reads the command ids off a menu in its order. An action without the "qx_command" property
// yields an invalid QVariant and is left out, so positions in the result are not positions in the
// menu.
std::vector<int> Commands(const QMenu* menu)
{
    std::vector<int> ids;
    for (QAction* action : menu->actions())
        if (const QVariant id = action->property("qx_command"); id.isValid())
            ids.push_back(id.toInt());
    return ids;
}

// Gives each test its own application, shell and settings folder, with the example already open
// when the body starts. Settings changed in one test therefore do not carry over to the next.
class ShellWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = {std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"};
        options.data_directory = std::string(QUORXPS_SOURCE_DIR) + "/data";
        options.profile_path = m_dir.Path("QuorXPS.ini");
        // The flag is held by shared_ptr and captured by value, so the callback still has
        // something valid to write to if a failed assertion leaves SetUp before the files are
        // open.
        const auto ready = std::make_shared<bool>(false);
        options.when_ready = [ready] { *ready = true; };
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(m_shell->InitInstance(options));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
        // The files open after the first paint.
        ASSERT_TRUE(QTest::qWaitFor([ready] { return *ready; }, 30000));
    }
    void TearDown() override
    {
        // The shell goes while the desktop scope, the folder and the application still exist. The
        // short wait after it runs the event loop, so that objects Qt deletes later are gone
        // before the next test starts.
        m_shell.reset();
        QTest::qWait(1);
    }
    // Needs a live m_shell, so it cannot be called before SetUp has created the shell or after
    // TearDown has dropped it.
    QMainWindow* Window()
    {
        return test::QtWindowOf(dynamic_cast<qx::qt::CQtMainWindowHost*>(m_shell->GetMainFrame()->Host()));
    }

    // Members are destroyed in reverse order: the shell before the application it was built on,
    // and both before the folder that holds the profile.
    test::CQtTestDesktopScope m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

// Checks the state right after start-up first, then the tool bars. The order matters: the later
// steps show and hide bars, which would upset the checks on what is visible at the start.
TEST_F(ShellWindow, OpensMaximisedOnTheExampleWithTheDocumentMenu)
{
    EXPECT_TRUE(Window()->isMaximized());
    // The title bar shows the application's title alone, also while the
    // document window is maximised and modified.
    EXPECT_EQ(Window()->windowTitle().toStdString(), "QuorXPS");
    qx::CDocument* doc = m_shell->GetMainFrame()->GetActiveDocument();
    ASSERT_TRUE(doc);
    // The wait gives Qt time to deliver the events that a change of the modified flag sets off;
    // without it the title could be read too early. The flag is cleared again so the rest of the
    // test works on an unmodified document.
    doc->SetModifiedFlag(true);
    QTest::qWait(50);
    EXPECT_EQ(Window()->windowTitle().toStdString(), "QuorXPS");
    doc->SetModifiedFlag(false);
    EXPECT_EQ(Titles(Window()->menuBar()),
              (std::vector<std::string>{"File", "Edit", "View", "Options", "Select", "Window", "Help"}));
    CMainFrame* main = m_shell->GetMainFrame();
    ASSERT_TRUE(main->GetActiveFrame());
    EXPECT_TRUE(main->GetActiveFrame()->IsSplit());
    // The window on the file starts in its browser, with the keyboard there.
    EXPECT_EQ(main->GetActiveView(), main->GetActiveFrame()->GetPane(1));
    QWidget* browser = test::QtViewHostOf(main->GetActiveFrame(), 1)->Widget();
    // The keyboard may be held by a child of the browser's widget, so the check accepts the widget
    // itself or a descendant of it.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == browser || browser->isAncestorOf(focus)))
        << (focus ? focus->metaObject()->className() : "no focus");
    const int width = main->GetActiveFrame()->GetClientSize().cx;
    // The spectrum column takes 60 percent of the frame, give or take 10 pixels: a client width of
    // 1000 accepts 590 to 610.
    EXPECT_NEAR(main->GetActiveFrame()->Host()->ColumnWidth(0), width * 0.6, 10);
    QTest::qWait(600);  // idle time updates the file pane
    auto* host = dynamic_cast<qx::qt::CQtMainWindowHost*>(main->Host());
    ASSERT_TRUE(host->Pane(CMainFrame::kFilePane));
    EXPECT_NE(host->Pane(CMainFrame::kFilePane)->text().toStdString().find("SiO2-on-Si.vms"), std::string::npos);
    // The main tool bar and the options bar show; the others wait for their flags.
    EXPECT_TRUE(host->ToolBar(cmd::kMainToolBar)->isVisible());
    EXPECT_TRUE(host->ToolBar(cmd::kOptionsBar)->isVisible());
    EXPECT_FALSE(host->ToolBar(cmd::kSimsBar)->isVisible());
    // QToolBar::actions() includes separators, so this is a count of buttons and separators
    // together.
    EXPECT_EQ(host->ToolBar(cmd::kMainToolBar)->actions().size(), 41);

    // A bar that starts hidden gets its buttons when it first shows, through
    // the program or through the tool-bar area's own menu.
    const auto declared = [main](int id) {
        // Looks up how many buttons the program declares for a bar. An unknown id gives -1, which
        // can equal no action count, so a wrong id fails the comparison instead of matching an
        // empty bar.
        for (const qx::ToolBarSpec& spec : main->GetToolBars())
            if (spec.id == id)
                return static_cast<qsizetype>(spec.buttons.size());
        return qsizetype{-1};
    };
    QToolBar* sims = host->ToolBar(cmd::kSimsBar);
    main->ShowToolBar(cmd::kSimsBar, true);
    EXPECT_TRUE(sims->isVisible());
    EXPECT_GT(sims->actions().size(), 0);
    EXPECT_EQ(sims->actions().size(), declared(cmd::kSimsBar));
    for (QAction* button : sims->actions())
        if (!button->isSeparator()) {
            EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
            EXPECT_FALSE(button->toolTip().isEmpty());
        }
    QToolBar* shortcuts = host->ToolBar(cmd::kShortcutBar);
    ASSERT_FALSE(shortcuts->isVisible());
    // Qt's own toggle action shows the bar without a call to ShowToolBar, so the buttons must be
    // made whichever way the bar becomes visible.
    shortcuts->toggleViewAction()->trigger();
    EXPECT_TRUE(shortcuts->isVisible());
    EXPECT_EQ(shortcuts->actions().size(), declared(cmd::kShortcutBar));
    main->ShowToolBar(cmd::kSimsBar, false);
    main->ShowToolBar(cmd::kSimsBar, true);
    EXPECT_EQ(sims->actions().size(), declared(cmd::kSimsBar)) << "the buttons are made once";
}

// Follows one report from opening to closing: it adds a second frame on the same document, brings
// its own menu bar, and on closing hands the area and the menus back to the document window.
TEST_F(ShellWindow, AReportWindowShowsItsOwnMenus)
{
    CMainFrame* main = m_shell->GetMainFrame();
    CReportLink link(*main);
    ASSERT_TRUE(link.OpenQuantReport(CFullReportView::KIND_COMPONENTS));
    QTest::qWait(600);  // idle time brings the menu in step with the active window
    EXPECT_EQ(Titles(Window()->menuBar()), (std::vector<std::string>{"File", "Window", "Fonts", "Help"}));
    // The picture is kept beside the test program for a person to look at; no check depends on it.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/report_spec");
    QDir().mkpath(dir);
    Window()->grab().save(dir + QStringLiteral("/components_report.png"));
    ASSERT_EQ(main->GetFrames().size(), 2u);
    auto* report = dynamic_cast<CFullReportView*>(main->GetActiveView());
    ASSERT_TRUE(report) << "the report window is in front";
    EXPECT_EQ(report->GetKind(), CFullReportView::KIND_COMPONENTS);
    main->RouteCommand(32951);  // Close Report
    QTest::qWait(600);
    ASSERT_EQ(main->GetFrames().size(), 1u) << "the report window closed";
    EXPECT_EQ(main->GetDocuments().size(), 1u) << "its document stays open";
    // The kind of pane 0 tells which window is in front: a CSpectrumPane here, where the report
    // frame had a CFullReportView in front.
    EXPECT_TRUE(dynamic_cast<CSpectrumPane*>(main->GetActiveFrame()->GetPane(0)));
    // The document window under the maximised report fills the area as the report did.
    QMdiSubWindow* document = dynamic_cast<qx::qt::CQtFrameHost*>(main->GetActiveFrame()->Host())->SubWindow();
    EXPECT_TRUE(document->isMaximized());
    // The maximised state is only a flag, so the size is compared with the viewport as well to
    // show that the window really fills the area.
    EXPECT_EQ(document->size(), document->mdiArea()->viewport()->size());
    EXPECT_EQ(Titles(Window()->menuBar()),
              (std::vector<std::string>{"File", "Edit", "View", "Options", "Select", "Window", "Help"}));
}

// Compares the accelerator table as one text, then the frame menu's command ids group by group. A
// command added, removed or moved in either needs the matching list changed here.
TEST_F(ShellWindow, FrameMenuAndAcceleratorTable)
{
    EXPECT_EQ(Describe(m_shell->GetMainFrame()->GetAccelerators()), kAccelerators);
    const std::vector<qx::MenuItem> menu = CMainFrame::FrameMenu({});
    ASSERT_EQ(menu.size(), 3u);
    std::vector<int> file;
    // Items with id 0 carry no command and are left out, so the list compared below holds commands
    // alone.
    for (const qx::MenuItem& item : menu[0].items)
        if (item.id)
            file.push_back(item.id);
    EXPECT_EQ(file, (std::vector<int>{57600, 57601, 32771, 32885, 32953, 32886, 32952, 32892, 32912, 57609, 57606,
                                      57616, 57665}));
    EXPECT_EQ(menu[1].items.size(), 2u);  // View: Toolbar, Status Bar
    EXPECT_EQ(menu[2].items[0].id, 57664);
    EXPECT_EQ(menu[2].items[1].id, 32827);
}

// Takes one key from the table lookup through to its effect, then checks the start of the View
// menu and the tie between a bar's command, its flag and its check mark.
TEST_F(ShellWindow, KeysReachTheirCommandsAndTheBarTogglesCheck)
{
    CMainFrame* main = m_shell->GetMainFrame();
    const std::size_t before = main->GetDocuments().size();
    // The second modifier is Ctrl: the table binds 57600 to Ctrl+N, and that is the entry these
    // values find.
    EXPECT_EQ(main->FindAccelerator('N', qx::Modifiers{false, true, false}), 57600);
    EXPECT_TRUE(main->UpdateCommand(57600).IsEnabled());
    // Unlike the lookup above, this runs the command, which is why the document count must then be
    // one higher than before.
    EXPECT_TRUE(main->TranslateAccelerator('N', qx::Modifiers{false, true, false}));
    EXPECT_EQ(main->GetDocuments().size(), before + 1);

    QMenu* view = nullptr;
    for (QAction* action : Window()->menuBar()->actions())
        if (action->text().remove('&') == "View")
            view = action->menu();
    ASSERT_TRUE(view);
    // The menus fill once the first frame is out.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !Commands(view).empty(); }, 2000));
    const std::vector<int> ids = Commands(view);
    // Guards the next line, which forms begin() + 10. Entries after the tenth are not compared, so
    // the menu may grow at its end without failing here.
    ASSERT_GE(ids.size(), 10u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 10),
              (std::vector<int>{59392, 59393, 32777, 32876, 33004, 33091, 33031, 33146, 33147, 33148}));
    main->RouteCommand(cmd::kSimsBar);
    EXPECT_TRUE(m_app.m_show_sims_bar);
    EXPECT_EQ(main->UpdateCommand(cmd::kSimsBar).GetCheck(), 1);
}

// The bars' buttons show their icons at the bar's size: the large-icon bars
// twice as large as the others.
TEST_F(ShellWindow, ToolBarButtonsShowIconsOfTheirBarsSize)
{
    CMainFrame* main = m_shell->GetMainFrame();
    auto* host = dynamic_cast<qx::qt::CQtMainWindowHost*>(main->Host());
    // The extent of what is drawn on a button, against the colour of its corner.
    const auto drawn = [](QWidget* button) {
        // Grabs the button as drawn and grows a rectangle around the pixels that differ from pixel
        // (0, 0). It needs a corner free of the icon. A button with nothing on it gives an empty
        // rectangle, whose width of 0 fails the lower bounds below.
        const QImage image = button->grab().toImage();
        const QRgb background = image.pixel(0, 0);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    struct Case {
        const char* bar;
        int id;
        int size;
    } cases[] = {
        {"standard", cmd::kMainToolBar, 24},
        {"large icon", cmd::kLargeMainToolBar, 48},
        {"options", cmd::kOptionsBar, 24},
        {"large icon options", cmd::kLargeOptionsBar, 48},
        {"SIMS", cmd::kSimsBar, 24},
        {"large icon SIMS", cmd::kLargeSimsBar, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        main->ShowToolBar(c.id, true);
        QToolBar* bar = host->ToolBar(c.id);
        ASSERT_TRUE(bar);
        // A bar has to be visible and laid out before its button can be measured; the further 20
        // ms leave time for events still queued at that point.
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, 2000));
        QTest::qWait(20);
        EXPECT_EQ(bar->iconSize().width(), c.size);
        EXPECT_EQ(bar->iconSize().height(), c.size);
        // The first button (New, Zoom In, Zero Baseline): its picture fills most of the icon's square.
        QWidget* button = bar->widgetForAction(bar->actions().value(0));
        // value(0) gives null for a bar without actions, where at(0) would be out of range, so an
        // empty bar ends in this failed assertion.
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        EXPECT_GE(button->height(), c.size);
        const QRect box = drawn(button);
        // The bounds scale with the bar: a size of 24 accepts a picture 18 to 24 pixels wide, and
        // 48 accepts 36 to 48. A small icon centred in a large square falls below the lower bound.
        EXPECT_GE(box.width(), c.size * 3 / 4);
        EXPECT_LE(box.width(), c.size);
        EXPECT_GE(box.height(), c.size * 3 / 4);
        EXPECT_LE(box.height(), c.size);
        // Hidden again so that the bars on show do not pile up from case to case and take room
        // from the next one.
        main->ShowToolBar(c.id, false);
    }
}

// The Window menu lists each document window once, however often it opens.
TEST_F(ShellWindow, TheWindowMenuListsEachFrameOnce)
{
    CMainFrame* main = m_shell->GetMainFrame();
    // Returns the window entries of the Window menu as they stand when it opens. It looks the menu
    // up afresh on each call, and a missing menu gives an empty list, which fails the comparisons
    // instead of dereferencing null.
    auto listed = [this] {
        QMenu* menu = nullptr;
        for (QAction* action : Window()->menuBar()->actions())
            if (action->text().remove('&') == "Window")
                menu = action->menu();
        std::vector<std::string> texts;
        if (!menu)
            return texts;
        // No popup is opened here, so the signal is sent by hand to make the menu bring its window
        // list up to date.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            // An action without the property reads as 0. The range test then keeps the ids from
            // kFirstWindowCommand up to 0xFF above it, which separates window entries from the
            // menu's fixed commands.
            const int id = action->property("qx_command").toInt();
            if (id >= qx::CMainWindow::kFirstWindowCommand && id < qx::CMainWindow::kFirstWindowCommand + 0x100)
                texts.push_back(action->text().toStdString());
        }
        return texts;
    };
    ASSERT_EQ(main->GetFrames().size(), 1u);
    EXPECT_EQ(listed(), std::vector<std::string>{"&1 SiO2-on-Si.vms"});
    EXPECT_EQ(listed().size(), 1u) << "opening the menu again does not add to it";
    qx::CDocument* doc = main->GetActiveDocument();
    main->RouteCommand(57648);  // New Window
    ASSERT_EQ(main->GetFrames().size(), 2u);
    EXPECT_EQ(main->GetDocuments().size(), 1u);
    for (qx::CFrameWnd* frame : main->GetFrames())
        EXPECT_EQ(frame->GetDocument(), doc) << "both windows show the one document";
    const std::vector<std::string> two = listed();
    ASSERT_EQ(two.size(), 2u);
    // The first three characters are the mnemonic mark, the position and a space. The titles after
    // them are left out of the check.
    EXPECT_EQ(two[0].substr(0, 3), "&1 ");
    EXPECT_EQ(two[1].substr(0, 3), "&2 ");
}

// Sends the same command twice, since it toggles: the first hides the bar and clears the check,
// the second brings the bar back.
TEST_F(ShellWindow, ViewStatusBarHidesAndShowsTheStatusBar)
{
    CMainFrame* main = m_shell->GetMainFrame();
    ASSERT_TRUE(Window()->statusBar()->isVisible());
    main->RouteCommand(cmd::kStatusBar);
    EXPECT_FALSE(Window()->statusBar()->isVisible());
    EXPECT_EQ(main->UpdateCommand(cmd::kStatusBar).GetCheck(), 0);
    main->RouteCommand(cmd::kStatusBar);
    EXPECT_TRUE(Window()->statusBar()->isVisible());
}

// The buttons of bar `id` that the user cannot see: hidden behind the bar's
// extension menu, or outside the window.
std::vector<std::string> ButtonsOutOfView(qx::qt::CQtMainWindowHost* host, int id)
{
    // Collects tooltips rather than a count, so a failed comparison names the buttons concerned.
    // The bar must exist, as it is used without a check.
    std::vector<std::string> out;
    QToolBar* bar = host->ToolBar(id);
    QWidget* window = bar->window();
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget* button = bar->widgetForAction(action);
        // The null test comes first because the others use the button. Its geometry is in the
        // bar's coordinates, so it is compared with the bar's own rectangle: in a bar 300 wide, a
        // button at x 290 and 24 wide ends at 313 and counts as out of view. The second rectangle
        // is mapped to the window, which catches a bar that itself runs past the window's edge.
        if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()) ||
            !window->rect().contains(QRect(button->mapTo(window, QPoint(0, 0)), button->size())))
            out.push_back(action->toolTip().toStdString());
    }
    return out;
}

// A bar the user shows is set out where all its buttons are seen: beside the
// bars before it when there is room, else on a row of its own.
TEST_F(ShellWindow, EveryButtonOfTheBarsShownIsInView)
{
    CMainFrame* main = m_shell->GetMainFrame();
    auto* host = dynamic_cast<qx::qt::CQtMainWindowHost*>(main->Host());
    // The window opens maximised, so it is returned to its normal state before a geometry is set.
    Window()->showNormal();
    Window()->setGeometry(0, 0, 1920, 1080);
    QTest::qWait(50);
    main->RouteCommand(cmd::kSimsBar);  // View > SIMS Bar
    // Another through the tool-bar area's own menu.
    host->ToolBar(cmd::kProcessingShortcutBar)->toggleViewAction()->trigger();
    QTest::qWait(50);
    const std::vector<int> shown = {cmd::kMainToolBar, cmd::kOptionsBar, cmd::kSimsBar, cmd::kProcessingShortcutBar};
    // The wide size comes first, so the second pass also shows that bars already in place are set
    // out again when the window narrows.
    for (const int width : {1920, 1400}) {
        SCOPED_TRACE(width);
        Window()->resize(width, 1080);
        QTest::qWait(50);
        int rows_bottom = 0;
        for (const int id : shown) {
            SCOPED_TRACE(id);
            QToolBar* bar = host->ToolBar(id);
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(ButtonsOutOfView(host, id), std::vector<std::string>{});
            // Bars and central widget are both placed in the main window's coordinates. bottom()
            // is the last row inside a rectangle, so a bar of height 80 at the top ends at 79 and
            // may touch a central widget that starts at 80.
            rows_bottom = std::max(rows_bottom, bar->geometry().bottom());
        }
        EXPECT_LT(rows_bottom, Window()->centralWidget()->geometry().top()) << "the bars take rows above the documents";
    }
    // The command toggles, so this second use hides the bar; the one that stays must still have
    // its buttons in view afterwards.
    main->RouteCommand(cmd::kSimsBar);
    EXPECT_FALSE(host->ToolBar(cmd::kSimsBar)->isVisible());
    EXPECT_EQ(ButtonsOutOfView(host, cmd::kProcessingShortcutBar), std::vector<std::string>{});
}

// Qt's warnings while a test runs.
class WarningLog {
public:
    // The handler applies to the whole process and does not pass messages on, so nothing reaches
    // the previous handler while a log exists. The destructor puts that handler back; nested logs
    // must therefore end in reverse order.
    WarningLog() { m_previous = qInstallMessageHandler(&WarningLog::Record); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    static std::vector<std::string> Take()
    {
        // Moves the messages out and leaves an empty list in one step under the lock, so a second
        // call returns just what has arrived since.
        std::lock_guard lock(Mutex());
        return std::exchange(Messages(), {});
    }

private:
    // Qt takes a plain function pointer without a context argument, hence the static function and
    // static storage. Messages may come from several threads, which the lock covers. The type is
    // ignored, so debug output is recorded along with warnings.
    static void Record(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard lock(Mutex());
        Messages().push_back(text.toStdString());
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    QtMessageHandler m_previous = nullptr;
};

// A zoom box dragged in the spectrum pane: one painter at a time on the
// pane, the band gone at the release, and the box gone from the window
// when a zoom command or another block ends it.
TEST_F(ShellWindow, ZoomBoxesLeaveNothingBehindOnTheWindow)
{
    CMainFrame* main = m_shell->GetMainFrame();
    auto* pane = dynamic_cast<CSpectrumPane*>(main->GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(pane);
    auto* host = test::QtViewHostOf(main->GetActiveFrame(), 0);
    auto* widget = dynamic_cast<qx::qt::CQtViewWidget*>(host->Widget());
    ASSERT_TRUE(widget);
    QWidget* area = widget->viewport();
    QTest::qWait(50);
    // The rectangle is in the view's logical units, while mouse events need device pixels.
    // OnPrepareDC must run before LPtoDP so that the view's own mapping is used, and normalising
    // puts left, right, top and bottom in order if that mapping flips an axis.
    qx::CRect tile = pane->GetActiveTile()->m_data_area_rect;
    {
        auto dc = pane->GetClientDC();
        pane->OnPrepareDC(*dc, nullptr);
        tile = dc->LPtoDP(tile);
        tile.NormalizeRect();
    }
    ASSERT_GT(tile.Width(), 40);
    // The drag runs from a quarter to half of the width and from one third to two thirds of the
    // height. With a tile 400 wide the box is 100 pixels wide, starting 100 from the left.
    const QPoint from(tile.left + tile.Width() / 4, tile.top + tile.Height() / 3);
    const QPoint to(tile.left + tile.Width() / 2, tile.top + 2 * tile.Height() / 3);
    // What the window shows, and what it shows once painted afresh.
    const auto shown = [&] {
        QTest::qWait(1);
        return area->grab().toImage();
    };
    const auto repainted = [&] {
        // Forces a fresh painting by the view, the reference against which leftovers on the window
        // show up as a difference.
        pane->Invalidate();
        return shown();
    };
    const auto drag = [&] {
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
        // Moves in four equal steps; multiplying before dividing makes the last step land exactly
        // on the end point.
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(area, from + (to - from) * k / 4);
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
    };

    // Installed before the first mouse event, so painter messages from the clicks and drags below
    // are recorded as well.
    WarningLog log;
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, from);  // the pane and tile become active
    // A reference, so the fields read after each drag or command are the current ones. The full
    // interval on the next line is copied, because zooming changes those fields.
    const CTileDisplay& active = *pane->GetActiveTile();
    const double full_low = active.m_min_abscissa, full_high = active.m_max_abscissa;
    drag();
    EXPECT_TRUE(host->Overlay().IsEmpty()) << "the band is erased at the release";
    // Here 1 stands for a box drawn but not yet applied; both commands in the loop below bring it
    // back to 0.
    ASSERT_EQ(active.m_zoomed, 1);
    EXPECT_EQ(active.m_min_abscissa, full_low) << "a pending box does not zoom";
    EXPECT_EQ(shown(), repainted()) << "the pending box is part of the picture";

    // The order matters: Zoom In narrows the interval first, so the reset starts from a zoomed
    // tile and has to return to the limits saved at the beginning, not to those before its own
    // box.
    for (const int command : {32787, 32789}) {  // Zoom In, Reset Zoom (F4)
        drag();
        ASSERT_EQ(active.m_zoomed, 1);
        const QImage boxed = shown();
        // The box in data units: a quarter of the pane's width, inside the interval shown.
        const double box_low = active.m_zoom_transform.GetDataXMin(), box_high = active.m_zoom_transform.GetDataXMax();
        // Strict bounds and a width under half the interval make the later comparisons mean
        // something: a box equal to the whole interval would let Zoom In pass without zooming.
        ASSERT_GT(box_low, active.m_min_abscissa);
        ASSERT_LT(box_high, active.m_max_abscissa);
        ASSERT_LT(box_high - box_low, 0.5 * (active.m_max_abscissa - active.m_min_abscissa));
        main->RouteCommand(command);
        const QImage after = shown();
        // The picture must differ from the one with the box, and must equal a fresh painting. The
        // first check catches a command that changes nothing, the second remains of the box.
        EXPECT_NE(after, boxed) << command;
        EXPECT_EQ(after, repainted()) << "no box is left on the window after " << command;
        EXPECT_TRUE(host->Overlay().IsEmpty());
        EXPECT_EQ(active.m_zoomed, 0) << command;
        if (command == 32787) {
            EXPECT_DOUBLE_EQ(active.m_min_abscissa, box_low) << "Zoom In shows the box";
            EXPECT_DOUBLE_EQ(active.m_max_abscissa, box_high);
        } else {
            EXPECT_DOUBLE_EQ(active.m_min_abscissa, full_low) << "Reset Zoom shows the whole interval again";
            EXPECT_DOUBLE_EQ(active.m_max_abscissa, full_high);
        }
    }
    // The list is taken after the last command, and just messages that mention QPainter fail the
    // test; others are let through.
    const std::vector<std::string> warnings = WarningLog::Take();
    for (const std::string& w : warnings)
        EXPECT_EQ(w.find("QPainter"), std::string::npos) << w;
}

// Arrow keys while a menu has the keyboard move through the menus; the
// spectrum behind stays as it was.
TEST_F(ShellWindow, ArrowKeysInAnOpenMenuAreTheMenus)
{
    CMainFrame* main = m_shell->GetMainFrame();
    auto* pane = dynamic_cast<CSpectrumPane*>(main->GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(pane);
    // A copy of the tile's block indices, the reference for the checks that keys used by the menus
    // leave the spectrum alone.
    const std::vector<int> shown = pane->GetActiveTile()->GetBlockIndices();
    QMenuBar* bar = Window()->menuBar();
    QAction* file = bar->actions().at(0);

    bar->setActiveAction(file);
    QTest::qWait(20);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup) << "the File menu is open";
    // The key goes to the popup, which has the keyboard while it is open; Right there moves on to
    // the neighbouring menu.
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::qWait(20);
    EXPECT_EQ(pane->GetActiveTile()->GetBlockIndices(), shown);
    EXPECT_NE(bar->activeAction(), file) << "the next menu is open";
    // The menu closed, the bar keeps the keyboard.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : bar, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Right);
    QTest::qWait(20);
    EXPECT_EQ(pane->GetActiveTile()->GetBlockIndices(), shown);

    // Without a menu the arrow is the view's again.
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    ASSERT_FALSE(QApplication::activePopupWidget());
    auto* host = test::QtViewHostOf(main->GetActiveFrame(), 0);
    // (A key event of its own: the window takes one it has seen for the same.)
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // A hand-built event starts with a timestamp of 0; the current time sets it apart from the key
    // events sent earlier.
    right.setTimestamp(QDateTime::currentMSecsSinceEpoch());
    // sendEvent returns after the event has been handled, so the tile and the browser can be read
    // without a wait.
    QApplication::sendEvent(dynamic_cast<qx::qt::CQtViewWidget*>(host->Widget())->viewport(), &right);
    // Move Right: the tile shows the block of the browser's next column in
    // the same row, and the browser selects it.
    auto* browser = dynamic_cast<CBrowserPane*>(main->GetActiveFrame()->GetPane(1));
    ASSERT_TRUE(browser);
    ASSERT_EQ(shown.size(), 1u);
    std::vector<int> row;
    ASSERT_TRUE(browser->Browser().GetRowBlocks(shown[0], row));
    const auto at = std::find(row.begin(), row.end(), shown[0]);
    // Both parts are needed before at + 1 is read: the block must be in the row and must not be
    // its last. With a row of 0, 3, 5 and block 0 shown, the tile and the browser's selection must
    // both become 3.
    ASSERT_TRUE(at != row.end() && at + 1 != row.end()) << "the example has a block right of the first";
    EXPECT_EQ(pane->GetActiveTile()->GetBlockIndices(), std::vector<int>{*(at + 1)});
    EXPECT_EQ(browser->GetSelectedBlocks(), std::vector<int>{*(at + 1)});
}

}  // namespace
