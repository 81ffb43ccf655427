// The "Input File" page and the element library sheet: loading, merging and
// writing library files, and the sheet forwarding to its pages.
#include "FakeElementTarget.h"
#include "support/TempDir.h"

#include "app/QuorXPSApp.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "elements/ElementLib.h"
#include "pages/elements/ElementPageCommands.h"
#include "pages/elements/ElementPrSh.h"
#include "pages/elements/InstrumentGeometry.h"
#include "pages/elements/LibInput.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// The application whose main library holds C 1s and O 1s, and a library
// file with Fe 2p written by the library itself.
struct LibraryFilesPageFixture {
    LibraryFilesPageFixture()
    {
        // A separate library writes the file, so Fe 2p never enters the app's own library before a
        // test loads it.
        CElementLib other;
        other.m_entries = {test::LibraryLine("Fe", "2p", 707.0, 16.4)};
        fe_path = dir.Path("fe.lib");
        // EXPECT and not ASSERT, since gtest's fatal checks cannot be used in a constructor.
        EXPECT_EQ(other.SaveLibrary(fe_path), 1);
        lib().m_entries = {test::LibraryLine("C", "1s", 285.0, 1.0), test::LibraryLine("O", "1s", 531.0, 2.93)};
    }
    CElementLib& lib() { return *app.GetElementLibrary(); }
    // The names come in the order of the entries, so comparing them checks the order as well.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const CElLibEntry& e : lib().m_entries)
            names.push_back(e.m_name);
        return names;
    }
    qxtest::CTempDir dir;
    CQuorXPSApp app;
    std::string fe_path;
};

// The sheet with `script` run on its "Input File" page.
void RunInputPage(CElementPrSh& sheet, qx::CHeadlessDesktop& desktop, const std::function<void(qx::CDialogDriver&)>& script)
{
    // The page is made active before the sheet opens, because s.Page() hands the script the page
    // that is showing.
    sheet.SetActivePage(&sheet.m_input);
    desktop.QueueSheet([&](qx::CSheetDriver& s) {
        qx::CDialogDriver d = s.Page();
        script(d);
        s.Cancel();
    });
    sheet.DoModal();
}

TEST(LibInput, LoadAndMergeReplaceOrExtendTheMainLibrary)
{
    qx::CHeadlessDesktopScope desktop;
    LibraryFilesPageFixture f;
    CElementPrSh sheet;
    RunInputPage(sheet, *desktop, [&](qx::CDialogDriver& d) {
        d.SetText(CLibInput::kFileName, f.fe_path);
        // Merging appends to the two lines already there, giving three; loading the same file
        // afterwards replaces all three with its single line.
        d.Click(CLibInput::kMerge);
        EXPECT_EQ(d.Text(CLibInput::kStatus), "fe.lib Merged OK");
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"C 1s", "O 1s", "Fe 2p"}));
        d.Click(CLibInput::kLoad);
        EXPECT_EQ(d.Text(CLibInput::kStatus), "fe.lib Loaded OK");
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"Fe 2p"}));
        // With an empty name there is no file to read. The status says so, and the library keeps
        // what the last load gave it.
        d.SetText(CLibInput::kFileName, "");
        d.Click(CLibInput::kLoad);
        EXPECT_EQ(d.Text(CLibInput::kStatus), "Failed to Load: File Name Error");
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"Fe 2p"}));
    });
    // Success and failure are both shown in the status field, with no message box.
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST(LibInput, UnreadableFilesLeaveTheLibraryAsItWas)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // One file is of another kind, one has a first line that is no library's, and one does not
    // exist. An empty text marks the last.
    const Case cases[] = {
        {"vamas.lib", "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n"},
        {"format.lib", "7\nC\t1s\n"},
        {"missing.lib", ""},
    };
    for (const Case& c : cases) {
        // Loading and merging run on the same three files, because neither may touch the library
        // when the reading fails.
        for (const int merge : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (merge ? " merged" : " loaded"));
            qx::CHeadlessDesktopScope desktop;
            LibraryFilesPageFixture f;
            // Path only forms the name, while Write also creates the file, so the missing case
            // points at nothing on disk.
            const std::string path = c.text.empty() ? f.dir.Path(c.name) : f.dir.Write(c.name, c.text);
            // A copy made before the page runs. The comparison at the end covers the entries as a
            // whole, not just their names or their number.
            const std::vector<CElLibEntry> before = f.lib().m_entries;
            CElementPrSh sheet;
            RunInputPage(sheet, *desktop, [&](qx::CDialogDriver& d) {
                d.SetText(CLibInput::kFileName, path);
                d.Click(merge ? CLibInput::kMerge : CLibInput::kLoad);
                EXPECT_EQ(d.Text(CLibInput::kStatus),
                          std::string(merge ? "Failed to Merge: " : "Failed to Load: ") + c.name);
            });
            EXPECT_TRUE(f.lib().m_entries == before);
        }
    }
}

TEST(LibInput, SavedLibraryLoadsBackUnchanged)
{
    qx::CHeadlessDesktopScope desktop;
    LibraryFilesPageFixture f;
    const std::string path = f.dir.Path("round.lib");
    ASSERT_EQ(f.lib().SaveLibrary(path), 1);
    const std::vector<CElLibEntry> saved = f.lib().m_entries;
    // The library is emptied so that whatever is compared below must have come from the file.
    f.lib().m_entries.clear();
    CElementPrSh sheet;
    RunInputPage(sheet, *desktop, [&](qx::CDialogDriver& d) {
        d.SetText(CLibInput::kFileName, path);
        d.Click(CLibInput::kLoad);
    });
    ASSERT_EQ(f.lib().m_entries.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(f.lib().m_entries[i].m_name, saved[i].m_name);
        EXPECT_DOUBLE_EQ(f.lib().m_entries[i].m_energy, saved[i].m_energy);
        EXPECT_DOUBLE_EQ(f.lib().m_entries[i].m_rsf, saved[i].m_rsf);
    }
}

TEST(LibInput, ShortNameIsTheLastPathPart)
{
    EXPECT_EQ(CLibInput::ShortName("/usr/share/quorxps/QuorXPS.lib"), "QuorXPS.lib");
    // A name without a directory part is not returned as it is but gives the error text, the same
    // one the status shows for an empty name.
    EXPECT_EQ(CLibInput::ShortName("QuorXPS.lib"), "File Name Error");
}

TEST(LibInput, WriteCommandsRememberTheirChoices)
{
    qx::CHeadlessDesktopScope desktop;
    LibraryFilesPageFixture f;
    const std::string path = f.dir.Path("adc.lib");
    CElementPrSh sheet;
    RunInputPage(sheet, *desktop, [&](qx::CDialogDriver&) {
        // The command opens the geometry dialog and then asks for the file, so both answers are
        // queued before the call.
        desktop->QueueDialog([](qx::CDialogDriver& g) {
            // The first seven characters are enough here; the angle may be shown with more
            // decimals.
            EXPECT_EQ(g.Text(CInstrumentGeometry::kAngle).substr(0, 7), "54.7356");
            EXPECT_EQ(g.Checked(CInstrumentGeometry::kAngular), 0);
            g.Click(CInstrumentGeometry::kTransmission);
            g.Click(qx::IDOK);
        });
        desktop->QueueSaveFile(path);
        sheet.m_input.OnWriteAdcLib(false);
        desktop->QueueDialog([](qx::CDialogDriver& g) {
            EXPECT_EQ(g.Checked(CInstrumentGeometry::kTransmission), 1);
            // 181 is refused and the dialog stays open. Cancel then ends the command before it
            // asks for a file, so no file name is queued for this run.
            g.SetText(CInstrumentGeometry::kAngle, "181");
            g.Click(qx::IDOK);
            EXPECT_FALSE(g.Ended());
            g.Click(qx::IDCANCEL);
        });
        sheet.m_input.OnWriteAdcLib(false);
        desktop->QueueDialog([](qx::CDialogDriver& g) {
            EXPECT_EQ(g.Checked(CInstrumentGeometry::kTransmission), 0);  // its own memory
            g.Click(qx::IDCANCEL);
        });
        sheet.m_input.OnWriteAdcLib(true);
    });
    // The choice from the first run is still there after the cancelled second one.
    EXPECT_EQ(CLibInput::s_write_choice.transmission, 1);
    CElementLib written;
    EXPECT_EQ(written.LoadLibrary(path), 1);
    // C 1s and O 1s from the main library, read back from the file the command wrote.
    EXPECT_EQ(written.m_entries.size(), 2u);
    // The choice is static, so it is put back for the tests that follow.
    CLibInput::s_write_choice.transmission = 0;
}

TEST(ElementPrSh, PagesInTabOrderAndForwarding)
{
    qx::CHeadlessDesktopScope desktop;
    LibraryFilesPageFixture f;
    // ToggleElement below marks the element on the active block, so a view has to be installed.
    test::CFakeElementTarget view;
    CElementPrSh sheet;
    ASSERT_EQ(sheet.GetPageCount(), 4);
    EXPECT_EQ(sheet.GetPage(0)->GetCaption(), "Element Table");
    EXPECT_EQ(sheet.GetPage(1)->GetCaption(), "Periodic Table");
    EXPECT_EQ(sheet.GetPage(2)->GetCaption(), "Input File");
    EXPECT_EQ(sheet.GetPage(3)->GetCaption(), "Exact Mass");
    EXPECT_EQ(sheet.GetTitle(), "Element Library");
    // The element is given by its atomic number, and 26 is Fe.
    sheet.ToggleElement(26);
    EXPECT_TRUE(view.GetActiveBlock()->HasElementMarker("Fe"));
    bool closed = false;
    sheet.on_closing = [&] { closed = true; };
    // Create opens the sheet without waiting for it to close, unlike DoModal, so the test can go
    // on using it with no script queued.
    EXPECT_TRUE(sheet.Create());
    EXPECT_TRUE(sheet.IsElementTablePageActive());
    // Closing calls on_closing, which is how the owner learns that the sheet has gone.
    sheet.OnClose();
    EXPECT_TRUE(closed);
}

}  // namespace

namespace {

TEST(LibInput, LibraryChosenInTheFileBrowserBecomesTheFileName)
{
    qx::CHeadlessDesktopScope desktop;
    LibraryFilesPageFixture f;
    // The browser looks for libraries in QuorXPS.LBD under the install directory, so the temporary
    // directory takes that place and the copied fe.lib is the one file to list.
    f.app.SetInstallDirectory(f.dir.Path(""));
    std::filesystem::create_directory(f.dir.Path("QuorXPS.LBD"));
    const std::string chosen = f.dir.Path("QuorXPS.LBD") + "/fe.lib";
    std::filesystem::copy_file(f.fe_path, chosen);
    CElementPrSh sheet;
    RunInputPage(sheet, *desktop, [&](qx::CDialogDriver& d) {
        // A name that must survive the cancelled browser, so the next check can tell "left alone"
        // from "cleared".
        d.SetText(CLibInput::kFileName, "kept.lib");
        desktop->QueueDialog([](qx::CDialogDriver& b) {
            EXPECT_EQ(b.Dialog().GetCaption(), "Select Library File");
            b.Click(qx::IDCANCEL);
        });
        d.Click(CLibInput::kBrowseLibDir);
        EXPECT_EQ(d.Text(CLibInput::kFileName), "kept.lib");
        desktop->QueueDialog([](qx::CDialogDriver& b) {
            b.List(CFileInfoBrowserDlg::kListId).ClickRow(0);
            b.Click(CFileInfoBrowserDlg::kSelectId);
        });
        d.Click(CLibInput::kBrowseLibDir);
        // The field receives the full path and not the short name, so the load that follows can
        // open the file.
        EXPECT_EQ(d.Text(CLibInput::kFileName), chosen);
        d.Click(CLibInput::kLoad);
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"Fe 2p"}));
    });
    // The browser's mode is shared and not tied to one dialog, so it still shows what the page set
    // it to.
    EXPECT_EQ(CFileInfoBrowserDlg::FileBrowserMode(), CLibInput::kLibraryBrowserMode);
}

TEST(LibraryFilesPage, SaveDialogOnlyForAChangedLibrary)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    CElementLib lib;
    lib.SetReporter(qx::DesktopReporter());
    // An entry added straight to m_entries does not raise the modified flag, so the first
    // SaveLibraryAs has nothing to save and opens no dialog.
    lib.m_entries.emplace_back();
    elpages::SaveLibraryAs(lib);
    EXPECT_TRUE(desktop->Calls().empty());

    lib.SetModified();
    // Answers the coming file dialog with Cancel.
    desktop->QueueCancel();
    elpages::SaveLibraryAs(lib);
    // Exactly one call since the start: the unchanged library asked for nothing, and the cancelled
    // dialog was followed by no other.
    ASSERT_EQ(desktop->Calls().size(), 1u);
    EXPECT_EQ(desktop->Calls()[0].kind, "SaveFile");
    EXPECT_EQ(desktop->Calls()[0].text, "Save Library File");
    EXPECT_EQ(desktop->Calls()[0].caption, "Lib. Files (*.lib)|*.lib|All Files (*.*)|*.*||");
    EXPECT_EQ(lib.m_modified, 1) << "cancel keeps the flag";

    desktop->QueueSaveFile(dir.Path("chosen.lib"));
    elpages::SaveLibraryAs(lib);
    // The flag is lowered once the library has been written, so another SaveLibraryAs would not
    // ask again until something changes.
    EXPECT_EQ(lib.m_modified, 0);
    CElementLib saved;
    ASSERT_EQ(saved.LoadLibrary(dir.Path("chosen.lib")), 1);
    EXPECT_EQ(saved.m_entries.size(), 1u);
}

}  // namespace
