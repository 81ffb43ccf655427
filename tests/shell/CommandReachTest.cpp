// Every command of the main window reaches a handler. The menus, tool bars
// and accelerators are walked with the spectrum pane active, with the browser
// pane active (on a spectrum file, a ToF-SIMS file and an image file) and
// with no document; a command that no target of the routing chain handles
// fails unless the table below keeps it out, with its reason. Then every
// enabled command runs once, answered No or Cancel wherever it asks, and
// every push button of each dialog and property sheet that opens must have
// a handler.
#include "app/QuorXPSApp.h"
#include "support/TestEnvironment.h"
#include "shell/BrowserPane.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/SpectrumPane.h"
#include "platform/DesktopServices.h"
#include "platform/Dialog.h"
#include "platform/FrameWnd.h"
#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"
#include "platform/View.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The values are single bits, so one KeptOut row can cover several states with | and IsKeptOut can
// test a row with &. For example, kSpectrumPane | kBrowserPane | kNoDocument is 7 and matches
// whichever state is being walked. A further state needs a bit of its own, the next free one being
// 8.
enum State : unsigned { kSpectrumPane = 1, kBrowserPane = 2, kNoDocument = 4 };

// The commands the spectrum view answers that the browser's command map
// leaves out; with the browser pane active the framework greys them.
const std::vector<int> kSpectrumViewOnly = {
    32769, 32787, 32788, 32789, 32800, 32802, 32803, 32804, 32805, 32806, 32807, 32808, 32809,
    32810, 32815, 32817, 32818, 32819, 32822, 32823, 32833, 32836, 32837, 32839, 32840, 32853,
    32870, 32874, 32875, 32877, 32878, 32879, 32880, 32881, 32884, 32887, 32888, 32890, 32891,
    32893, 32894, 32896, 32925, 32936, 32937, 32938, 32939, 32941, 32943, 32944, 32949, 32954,
    32955, 32956, 32997, 32998, 33093, 57607, 57608, 57609};
// The browser's own commands that the spectrum view's command map leaves out.
const std::vector<int> kBrowserOnly = {32820, 32831, 32832, 32835, 32865, 32866,
                                       32871, 32897, 32917, 32950, 32962, 32999};
// The commands both views answer.
const std::vector<int> kBothViews = {
    32772, 32774, 32776, 32778, 32779, 32790, 32791, 32796, 32811, 32812, 32814, 32821, 32829,
    32830, 32842, 32843, 32844, 32845, 32846, 32847, 32848, 32849, 32850, 32855, 32860, 32861,
    32862, 32864, 32868, 32872, 32873, 32882, 32898, 32899, 32900, 32902, 32903, 32904, 32905,
    32906, 32907, 32909, 32910, 32911, 32918, 32919, 32920, 32921, 32926, 32927, 32928, 32929,
    32930, 32931, 32932, 32933, 32934, 32940, 32945, 32946, 32948, 32957, 32958, 32960, 32961,
    32963, 32964, 32965, 32966, 32967, 32968, 32969, 32970, 32971, 32972, 32973, 32974, 32975,
    32976, 32977, 32979, 32980, 32981, 32982, 32983, 32984, 32985, 32990, 32992, 32993, 32996,
    33094, 33192, 57634, 57637};
// What the application answers itself when no view takes it.
const std::set<int> kApplicationAnswers = {57606, 32855, 57637, 32882};

// A row excuses its ids only in the states of its mask. The text of `reason` up to the first colon
// is also the key under which Unreachable groups its counts, so a short lead before a colon keeps
// the log readable.
struct KeptOut {
    unsigned states;
    std::vector<int> ids;
    const char* reason;
};

// Joins the three view lists and drops what the application answers itself. 32855, for instance,
// stands both in kBothViews and in kApplicationAnswers, so it is not returned: without a document
// it must still find a target, or the walk reports it.
std::vector<int> WindowCommands()
{
    std::vector<int> ids;
    for (const auto* list : {&kSpectrumViewOnly, &kBrowserOnly, &kBothViews})
        for (int id : *list)
            if (!kApplicationAnswers.count(id))
                ids.push_back(id);
    return ids;
}

// Commands left without a handler in a state, each with its reason.
const std::vector<KeptOut>& KeptOutCommands()
{
    // Built on the first call, with copies of the id lists. Rows are searched from the top and the
    // first match supplies the reason, so if two rows of one state ever share an id, the upper one
    // is reported.
    static const std::vector<KeptOut> table = {
        {kBrowserPane, kSpectrumViewOnly,
         "only the spectrum view answers them; the browser's command map leaves them out, so they are greyed "
         "while the browser pane has the focus"},
        {kSpectrumPane, kBrowserOnly,
         "only the browser answers them (block editing, exports, row labels); greyed while the spectrum pane "
         "has the focus"},
        {kSpectrumPane, {32864, 32900, 32811, 32910},
         "the spectrum view greys them; the same buttons run the browser's handlers from the browser pane"},
        {kBrowserPane, {32829, 32830, 32907}, "the browser greys them; the spectrum view runs them"},
        {kSpectrumPane | kBrowserPane | kNoDocument, {32854, 32947, 32951},
         "commands of the quantification report window (Create Profile, Add Profile, Close Report); greyed in "
         "a document window and without one"},
        {kSpectrumPane | kBrowserPane | kNoDocument, {57635, 57643},
         "Cut (Shift+Delete) and Undo (Alt+Backspace): only the in-place frame of an embedded document answers "
         "them, and starting embedded is refused"},
        {kNoDocument, {57603, 57604}, "Save and Save As belong to the document: with none open nothing answers them"},
        {kNoDocument, WindowCommands(),
         "commands of a document window's views: with no document window open nothing answers them"},
    };
    return table;
}

// A match needs both the state bit and the id. Take 32864: it is excused with the spectrum pane
// active, and with no document through WindowCommands(), but no row covers it for the browser
// pane, where a missing handler is a fault. `reason` may be null and is written only on a match.
bool IsKeptOut(unsigned state, int id, std::string* reason = nullptr)
{
    for (const KeptOut& entry : KeptOutCommands())
        if ((entry.states & state) && std::find(entry.ids.begin(), entry.ids.end(), id) != entry.ids.end()) {
            if (reason)
                *reason = entry.reason;
            return true;
        }
    return false;
}

// A push button no handler answers, as "caption: button" with the button's id.
struct DeadButton {
    // Built by the observer of the second test: "caption (template id)" for a dialog, "sheet title
    // / page caption" for a page. kKeptOutButtons is matched against this text.
    std::string window;
    int id;
    std::string text;
};

// Push buttons declared without a click handler (OK and Cancel end the
// dialog by default).
void FindDeadButtons(qx::CDialog& dialog, const std::string& window, std::vector<DeadButton>& dead, int& walked)
{
    for (std::size_t i = 0; i < dialog.ControlCount(); ++i) {
        const qx::ControlDecl& decl = dialog.ControlAt(i).decl;
        // Other kinds of control, and buttons whose id is zero or negative, are neither counted
        // nor checked.
        if (decl.kind != qx::ControlKind::PushButton || decl.id <= 0)
            continue;
        // Counted before the handler test, so the figure takes in OK, Cancel and the buttons that
        // do have a handler.
        ++walked;
        if (decl.id == qx::IDOK || decl.id == qx::IDCANCEL || dialog.HasHandler(decl.id, qx::Notify::Clicked))
            continue;
        dead.push_back({window, decl.id, decl.text});
    }
}

// Buttons that no Part gives an operation; each with its reason.
struct KeptOutButton {
    // Matched as a substring of DeadButton::window, so a caption is enough and the template id may
    // be left off.
    const char* window;
    int id;
    const char* reason;
};
// While the table has no rows, IsKeptOutButton returns false and every dead button reaches the
// failure text.
const std::vector<KeptOutButton> kKeptOutButtons = {};

bool IsKeptOutButton(const DeadButton& button)
{
    return std::any_of(kKeptOutButtons.begin(), kKeptOutButtons.end(), [&](const KeptOutButton& k) {
        return button.window.find(k.window) != std::string::npos && button.id == k.id;
    });
}

class CommandReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The desktop is installed before the shell is built, so that start-up already runs on it.
        qx::SetDesktop(&m_desktop);
        // No test of this fixture queues an answer, so the desktop needs a default one for the
        // questions that commands ask.
        m_desktop.SetDeclineByDefault(true);
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.data_directory = std::string(QUORXPS_SOURCE_DIR) + "/data";
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        // A fatal failure here makes the test framework skip the test body, though TearDown still
        // runs. The tests can therefore use Main() without checking for null.
        ASSERT_TRUE(m_shell->InitInstance(options));
    }
    void TearDown() override
    {
        // The observer set by the button test refers to local variables of that test, which are
        // gone by now. It has to be removed before the shell is destroyed, in case closing windows
        // would still call it.
        m_desktop.SetWindowObserver({});
        // The shell goes while m_desktop is still the installed desktop. The environment's desktop
        // is put back afterwards, so no pointer to m_desktop remains once the fixture is
        // destroyed.
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }

    void CloseAll()
    {
        CMainFrame& main = Main();
        main.CloseSheets();
        main.CloseProcessingSheet();
        main.CloseAnnotationSheet();
        main.CloseElementSheet();
        main.CloseImageSheet();
        main.CloseDynamicSIMSSheet();
        // The list is fetched again on each pass instead of being iterated, because destroying a
        // frame changes it. The loop ends only because DestroyFrame takes the frame off the list.
        while (!main.GetFrames().empty())
            main.DestroyFrame(main.GetFrames().front());
        main.OnIdle();
    }
    // Opens an example with every block selected and shown one per tile, the pane `pane` active.
    bool Open(const std::string& example, int pane)
    {
        // The same example is opened several times within a test, so the earlier copy is closed
        // before its file is overwritten below.
        CloseAll();
        // A copy: the commands may save the document.
        const std::string path = m_dir.Path(example);
        std::error_code error;
        // With the error_code argument a failed copy is returned as false rather than thrown, and
        // overwrite_existing lets a reopened example start from the unchanged original.
        std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/" + example, path,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error || !m_shell->OpenDocumentFile(path))
            return false;
        qx::CFrameWnd* frame = Main().GetActiveFrame();
        if (!frame)
            return false;
        // Pane 1 is the browser. It is made active for the two set-up commands whatever `pane`
        // asks for, so each situation is prepared by the same route. The selection comes first
        // because the display command works on it.
        frame->SetActiveView(frame->GetPane(1));
        Main().RouteCommand(32929);  // Select All Blocks
        Main().RouteCommand(32774);  // Display one per tile
        // The wanted pane is activated last, since routing depends on the active view and the
        // set-up above needed the browser.
        frame->SetActiveView(frame->GetPane(pane));
        Main().OnIdle();
        return true;
    }

    // What a command may change that the next one starts from.
    std::string Signature()
    {
        std::ostringstream out;
        CMainFrame& main = Main();
        // The active frame is written as an address, so a different window counts as a change even
        // when the numbers of frames and documents agree. After the address may follow "2 0 1 1
        // 0": two tiles, tile 0 active, one block in each, document unmodified. What is not
        // written here carries over to the next command unnoticed.
        out << main.GetFrames().size() << ' ' << main.GetDocuments().size() << ' ' << main.GetActiveFrame();
        // Without a document there is no spectrum view and the cast gives null, so the signature
        // ends after the frame address.
        if (auto* view = dynamic_cast<CQuorXPSView*>(main.GetActiveSpectrumView())) {
            out << ' ' << view->GetTileCount() << ' ' << view->m_active_tile;
            for (const CTileDisplay& tile : view->m_tiles)
                out << ' ' << tile.GetBlockIndices().size();
        }
        if (qx::CDocument* doc = main.GetActiveDocument())
            out << ' ' << doc->IsModified();
        return out.str();
    }

    // The set drops duplicates and sorts, so the ids come back in ascending order and the commands
    // run in a repeatable order. `counts` goes up per occurrence instead: an id found in a menu,
    // on a tool bar and as an accelerator is returned once but counted three times.
    std::vector<int> WalkedCommands(std::map<std::string, int>* counts = nullptr)
    {
        std::set<int> ids;
        // A std::function, because the lambda calls itself for submenus. `top` is empty at the
        // outermost level and then stays the caption of the top-level menu, so nested items are
        // counted under that menu.
        const std::function<void(const std::vector<qx::MenuItem>&, const std::string&)> menu =
            [&](const std::vector<qx::MenuItem>& items, const std::string& top) {
                for (const qx::MenuItem& item : items) {
                    if (item.id != 0) {
                        ids.insert(item.id);
                        if (counts)
                            ++(*counts)["menu " + top];
                    }
                    menu(item.items, top.empty() ? item.caption : top);
                }
            };
        menu(Main().GetMenu(), "");
        for (const qx::ToolBarSpec& bar : Main().GetToolBars())
            for (int id : bar.buttons)
                if (id != 0) {
                    ids.insert(id);
                    if (counts)
                        ++(*counts)["tool bar " + bar.title];
                }
        for (const qx::Accelerator& a : Main().GetAccelerators()) {
            ids.insert(a.id);
            if (counts)
                ++(*counts)["accelerators"];
        }
        return {ids.begin(), ids.end()};
    }

    // The commands nobody handles in the present state and that no entry keeps out.
    std::vector<std::string> Unreachable(unsigned state, const std::string& name, int& walked)
    {
        std::map<std::string, int> counts;
        std::vector<std::string> faults;
        const std::vector<int> ids = WalkedCommands(&counts);
        std::map<std::string, int> kept;
        for (int id : ids) {
            // Added up over all situations by the caller, so a command counts once for each state
            // it is walked in.
            ++walked;
            if (Main().FindCommandTarget(id))
                continue;
            if (std::string reason; IsKeptOut(state, id, &reason)) {
                // Cuts the reason at its first colon: "Cut (Shift+Delete) and Undo
                // (Alt+Backspace): only the..." is counted under the part before the colon. A
                // reason without a colon is used whole, because find then gives npos.
                ++kept[reason.substr(0, reason.find(':'))];
                continue;
            }
            // "(enabled)" marks a command the user could choose although nothing would handle it.
            std::ostringstream line;
            line << name << ": " << id << " \"" << qx::CommandPrompt(id) << "\""
                 << (Main().UpdateCommand(id).IsEnabled() ? " (enabled)" : "");
            faults.push_back(line.str());
        }
        std::cout << "[walk] " << name << ": " << ids.size() << " commands;";
        for (const auto& [what, count] : counts)
            std::cout << " " << what << " " << count << ";";
        std::cout << "\n";
        for (const auto& [reason, count] : kept)
            std::cout << "[walk]   kept out, " << count << ": " << reason << "\n";
        return faults;
    }

    // Members are destroyed in reverse order, so the shell, declared last, goes before the
    // application, directory and desktop it uses. Keep it last.
    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

// `pane` and `state` must agree: pane 0 goes with kSpectrumPane and pane 1 with kBrowserPane.
// Otherwise the wrong rows of the kept-out table would be applied.
struct Situation {
    const char* name;
    const char* example;  // null: no document
    int pane;
    unsigned state;
};
const Situation kSituations[] = {
    {"spectra, spectrum pane", "SiO2-on-Si.vms", 0, kSpectrumPane},
    {"spectra, browser pane", "SiO2-on-Si.vms", 1, kBrowserPane},
    {"ToF-SIMS, spectrum pane", "ToF-SIMS-spectrum.vms", 0, kSpectrumPane},
    {"ToF-SIMS, browser pane", "ToF-SIMS-spectrum.vms", 1, kBrowserPane},
    {"depth profile, spectrum pane", "SiOx-depth-profile.vms", 0, kSpectrumPane},
    {"image, spectrum pane", "synthetic-map.vms", 0, kSpectrumPane},
    {"image, browser pane", "synthetic-map.vms", 1, kBrowserPane},
    {"no document", nullptr, 0, kNoDocument},
};

TEST_F(CommandReach, EveryCommandOfTheMainWindowHasAHandler)
{
    // Faults are gathered over all situations and reported together, so one run shows the whole
    // list.
    std::vector<std::string> faults;
    int walked = 0;
    for (const Situation& s : kSituations) {
        if (s.example) {
            ASSERT_TRUE(Open(s.example, s.pane)) << s.name;
        } else {
            CloseAll();
            EXPECT_FALSE(Main().IsDocumentMenuShown());
        }
        for (std::string& f : Unreachable(s.state, s.name, walked))
            faults.push_back(std::move(f));
    }
    std::cout << "[walk] " << walked << " commands walked in " << std::size(kSituations) << " states\n";
    // What the browser pane passes on, the spectrum view answers.
    ASSERT_TRUE(Open("SiO2-on-Si.vms", 1));
    // The last situation left no document open, hence the reopening above. HasCommand is asked of
    // the view itself, so a handler elsewhere in the routing chain does not satisfy this check.
    const qx::CView* spectrum = Main().GetActiveSpectrumView();
    ASSERT_TRUE(spectrum);
    for (int id : CBrowserPane::SpectrumViewCommands())
        EXPECT_TRUE(spectrum->HasCommand(id)) << id;
    std::string text;
    for (const std::string& f : faults)
        text += f + "\n";
    EXPECT_TRUE(faults.empty()) << "commands nobody handles:\n" << text;
}

TEST_F(CommandReach, EveryButtonOfTheDialogsAndSheetsCommandsOpenHasAHandler)
{
    std::vector<DeadButton> dead;
    std::map<std::string, int> buttons;  // per window
    // A call carries either a dialog or a sheet; the sheet branch is reached only when `dialog` is
    // null. The lambda fills the local `dead` and `buttons` by reference.
    m_desktop.SetWindowObserver([&](qx::CDialog* dialog, qx::CPropertySheet* sheet) {
        if (dialog) {
            const std::string name = dialog->GetCaption() + " (" + std::to_string(dialog->Template().id) + ")";
            if (buttons.count(name))
                return;
            // buttons[name] creates the entry at 0 and is counted up through the reference. A
            // window without push buttons is thus remembered too, and a second opening is passed
            // over.
            FindDeadButtons(*dialog, name, dead, buttons[name]);
            return;
        }
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            qx::CPropertyPage* page = sheet->GetPage(i);
            const std::string name = sheet->GetTitle() + " / " + page->GetCaption();
            // Goes on to the next page rather than returning, because a known page may be followed
            // by a new one.
            if (buttons.count(name))
                continue;
            FindDeadButtons(*page, name, dead, buttons[name]);
        }
    });
    // These are not run here; the test above still checks that they have a handler.
    const std::set<int> never = {57665, 57602, 33000};  // Exit, Close, Close All Files
    std::set<int> ran;
    for (const Situation& s : kSituations) {
        // The comma expression gives true after CloseAll, which returns nothing, so both branches
        // are bool.
        const auto reopen = [&] { return s.example ? Open(s.example, s.pane) : (CloseAll(), true); };
        ASSERT_TRUE(reopen());
        for (int id : WalkedCommands()) {
            // A command runs in the first situation where it has a target and is enabled, and not
            // again. One that is greyed over the spectrum pane therefore gets its chance in a
            // later browser situation.
            if (ran.count(id) || never.count(id) || !Main().FindCommandTarget(id) || !Main().UpdateCommand(id).IsEnabled())
                continue;
            ran.insert(id);
            const std::string before = Signature();
            Main().RouteCommand(id);
            // Work the command has posted must finish before the signatures are compared, or its
            // effect would fall on the next command.
            m_desktop.RunPosted();
            // The next command starts from the same window, document and tiles.
            if (Signature() != before)
                ASSERT_TRUE(reopen()) << s.name;
            else if (s.example)
                Main().GetActiveFrame()->SetActiveView(Main().GetActiveFrame()->GetPane(s.pane));
        }
    }
    int count = 0;
    for (const auto& [name, n] : buttons)
        count += n;
    std::cout << "[walk] " << ran.size() << " commands run; " << buttons.size() << " dialogs and pages with "
              << count << " push buttons\n";
    for (const auto& [name, n] : buttons)
        std::cout << "[walk]   " << name << ": " << n << "\n";
    std::string text;
    for (const DeadButton& b : dead)
        if (!IsKeptOutButton(b))
            text += b.window + ": " + std::to_string(b.id) + " \"" + b.text + "\"\n";
    EXPECT_TRUE(text.empty()) << "buttons nobody handles:\n" << text;
}

}  // namespace
