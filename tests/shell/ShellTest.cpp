// The application shell driven on the headless desktop: start-up with and
// without a profile, opening, modifying, saving and closing documents, the
// child frame's split and the menus.
#include "settings/QuantSettings.h"
#include "processing/ReadVamasFile.h"
#include "support/TestEnvironment.h"
#include "dataops/MergeVamasFiles.h"
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/BrowserPane.h"
#include "shell/ChildFrame.h"
#include "shell/DisplayDefaultsLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/QuorXPSShell.h"
#include "shell/QuantLink.h"
#include "shell/ReportLink.h"
#include "reports/FullReportView.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "platform/FileDialogFolder.h"
#include "platform/headless/DialogDriver.h"
#include "shell/SpectrumPane.h"
#include "pages/annotations/AnnotationPrSh.h"
#include "pages/display/DisplayPagesTarget.h"
#include "pages/display/FootnoteDlg.h"
#include "pages/display/XAxisSpec.h"
#include "elements/ElementLib.h"
#include "images/ui/ImagePhSheet.h"
#include "pages/elements/ElementPrSh.h"
#include "fit/Component.h"
#include "pages/quant/ComponentPage.h"
#include "pages/quant/QuantifyDlg.h"
#include "pages/sims/DynamicSIMSPrSh.h"
#include "platform/headless/SheetDriver.h"
#include "browser/BrowserCalcResolver.h"
#include "tiles/TileDisplay.h"
#include "fit/LineShapeServices.h"
#include "vamas/VamasBlock.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/ListCtrl.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessFrameHost.h"
#include "platform/headless/HeadlessHtmlBrowser.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kWriteError = "Error writing File: File not saved!\nFile could be read-only?";

std::string Example()
{
    return std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms";
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override { qx::SetDesktop(&m_desktop); }
    void TearDown() override
    {
        m_shell.reset();
        test::RestoreEnvironmentDesktop();
    }
    // Starts the shell on the files with a profile in the temporary folder.
    bool Start(std::vector<std::string> files, std::string data_directory = {})
    {
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = std::move(files);
        options.data_directory = std::move(data_directory);
        options.profile_path = m_dir.Path("QuorXPS.ini");
        options.show = false;
        return m_shell->InitInstance(options);
    }
    CMainFrame& Main() { return *m_shell->GetMainFrame(); }
    CQuorXPSDoc* ActiveDoc() { return dynamic_cast<CQuorXPSDoc*>(Main().GetActiveDocument()); }
    std::string CopyExample(const std::string& name)
    {
        const std::string path = m_dir.Path(name);
        std::filesystem::copy_file(Example(), path);
        return path;
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    qx::CHeadlessDesktop m_desktop;
    qxtest::CTempDir m_dir;
    CQuorXPSApp m_app;
    std::unique_ptr<CQuorXPSShell> m_shell;
};

TEST_F(Shell, StartsWithoutProfileOnOneEmptyDocument)
{
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(Main().GetDocuments().size(), 1u);
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetVamasFile(), nullptr);
    EXPECT_EQ(doc->GetTitle(), "QuorXP1");
    EXPECT_TRUE(m_desktop.Messages().empty());
    EXPECT_FALSE(m_app.m_show_sims_bar);
    // The frame's menu before a document opens, the document menu after.
    EXPECT_TRUE(Main().IsDocumentMenuShown());
    ASSERT_TRUE(Main().GetActiveFrame());
    EXPECT_EQ(Main().GetActiveView(), Main().GetActiveFrame()->GetPane(1));  // the browser is active
}

TEST_F(Shell, AChangedElementLibraryIsOfferedForSavingWithTheDocuments)
{
    ASSERT_TRUE(Start({}));
    CElementLib& library = *m_app.GetElementLibrary();
    const auto save_dialogs = [this] {
        const std::vector<qx::DesktopCall> calls = m_desktop.Calls();
        return std::count_if(calls.begin(), calls.end(), [](const qx::DesktopCall& call) {
            return call.kind == "SaveFile" && call.text == "Save Library File";
        });
    };
    EXPECT_TRUE(Main().SaveAllModified());
    EXPECT_EQ(save_dialogs(), 0) << "an unchanged library is not offered";
    library.SetModified();
    // A name typed without an extension gets the library's.
    const std::string path = m_dir.Path("changed.lib");
    m_desktop.QueueSaveFile(m_dir.Path("changed"));
    EXPECT_TRUE(Main().SaveAllModified());
    EXPECT_EQ(save_dialogs(), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(library.IsModified());
}

TEST_F(Shell, FramesAreTitledAfterTheirDocuments)
{
    ASSERT_TRUE(Start({}));
    const auto captions = [this] {
        std::vector<std::string> out;
        for (const qx::MenuItem& item : Main().WindowListItems())
            out.push_back(item.caption);
        return out;
    };
    EXPECT_EQ(captions(), (std::vector<std::string>{"&1 QuorXP1"})) << "the untitled document";
    // A result document is named once its frame is open.
    ASSERT_TRUE(CQuantLink(Main()).OpenNewDocument(std::make_unique<CVamasFile>(), "sample_Peak_Minus_Bg"));
    EXPECT_EQ(captions(), (std::vector<std::string>{"&1 QuorXP1", "&2 sample_Peak_Minus_Bg"}));
    EXPECT_EQ(Main().GetActiveFrame()->GetTitle(), "sample_Peak_Minus_Bg");
    // Several frames on one document are numbered; the numbers go with them.
    ASSERT_TRUE(Main().RouteCommand(57648));  // Window, New Window
    EXPECT_EQ(captions(), (std::vector<std::string>{"&1 QuorXP1", "&2 sample_Peak_Minus_Bg:1",
                                                    "&3 sample_Peak_Minus_Bg:2"}));
    ActiveDoc()->SetTitle("renamed");
    EXPECT_EQ(captions(), (std::vector<std::string>{"&1 QuorXP1", "&2 renamed:1", "&3 renamed:2"}));
    ASSERT_TRUE(Main().GetActiveFrame()->Close());
    EXPECT_EQ(captions(), (std::vector<std::string>{"&1 QuorXP1", "&2 renamed"}));
}

TEST_F(Shell, ProfileFlagsAreReadExactlyAndWrittenAtExit)
{
    m_dir.Write("QuorXPS.ini",
                "[Quor Software Ltd Applications]\nQuorXPS SIMS=TRUE\nQuorXPS SHORTCUT=true\nQuorXPS 48 Toolbar=TRUE\n"
                "[Recent File List]\nFile1=/data/runs/a.vms\n");
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(m_app.m_show_sims_bar);
    EXPECT_FALSE(m_app.m_show_shortcut_bar);  // only "TRUE" sets a flag
    EXPECT_TRUE(m_app.m_show_large_tool_bar);
    EXPECT_EQ(m_app.m_default_directory, "/data/runs");
    EXPECT_TRUE(Main().IsToolBarVisible(cmd::kLargeMainToolBar));
    EXPECT_FALSE(Main().IsToolBarVisible(cmd::kMainToolBar));
    EXPECT_TRUE(Main().IsToolBarVisible(cmd::kOptionsBar));
    EXPECT_TRUE(Main().IsToolBarVisible(cmd::kSimsBar));

    ASSERT_TRUE(Main().RouteCommand(cmd::kSimsBar));  // View, SIMS Bar
    EXPECT_FALSE(Main().IsToolBarVisible(cmd::kSimsBar));
    EXPECT_EQ(Main().UpdateCommand(cmd::kSimsBar).GetCheck(), 0);
    m_shell->ExitInstance();
    qx::CProfile saved(m_dir.Path("QuorXPS.ini"));
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetString("Quor Software Ltd Applications", "QuorXPS SIMS"), "FALSE");
    EXPECT_EQ(saved.GetString("Quor Software Ltd Applications", "QuorXPS 48 Toolbar"), "TRUE");
    EXPECT_EQ(saved.GetString("Recent File List", "File1"), "/data/runs/a.vms");
}

TEST_F(Shell, BinaryOrUnreadableProfileStartsWithDefaults)
{
    const std::string path = m_dir.Write("QuorXPS.ini", std::string("\0\x01\xff[[[\n=\n", 9));
    ASSERT_TRUE(Start({}));
    EXPECT_FALSE(m_app.m_show_sims_bar);
    // A folder where the file should be cannot be read, by root either.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    m_shell.reset();
    m_desktop.Clear();
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(m_desktop.Messages().size(), 1u);  // told once
    EXPECT_NE(m_desktop.Messages()[0].find("could not be read"), std::string::npos);
}

TEST_F(Shell, OpensTheExampleAndRecordsItAsRecent)
{
    ASSERT_TRUE(Start({Example()}, std::string(QUORXPS_SOURCE_DIR) + "/data"));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    EXPECT_GT(doc->GetVamasFile()->GetNumberOfBlocks(), 1);
    EXPECT_EQ(doc->GetPathName(), Example());
    EXPECT_EQ(m_shell->GetRecentFileList()[0], Example());
    // The status pane names the file; it is the current file, whose blocks
    // data line shapes parsed without a file of their own read.
    Main().OnIdle();
    EXPECT_EQ(Main().GetPaneText(CMainFrame::kFilePane), Example());
    EXPECT_EQ(m_app.m_current_file_path, Example());
    EXPECT_EQ(m_app.FindCurrentVamasFile(), doc->GetVamasFile());
    // Data line shapes read its blocks through the connected service.
    const auto shapes = GetLineShapeServices().find_current_file();
    ASSERT_TRUE(shapes);
    EXPECT_EQ(shapes->GetNumberOfBlocks(), doc->GetVamasFile()->GetNumberOfBlocks());
    CLineShapeBlockData data;
    ASSERT_TRUE(shapes->GetBlockData(1, data));
    EXPECT_EQ(data.identifier, doc->GetVamasFile()->GetBlock(1)->GetBlockIdentifier());
    EXPECT_EQ(data.count, doc->GetVamasFile()->GetBlock(1)->GetNumberOfOrdinateValues());
    EXPECT_FALSE(shapes->GetBlockData(99, data));
    m_app.SetCurrentFilePath("/elsewhere.vms");
    EXPECT_EQ(m_app.FindCurrentVamasFile(), nullptr);
    EXPECT_FALSE(GetLineShapeServices().find_current_file());
    // Opening it again brings the same document forward.
    EXPECT_EQ(m_shell->OpenDocumentFile(Example()), doc);
    EXPECT_EQ(Main().GetDocuments().size(), 1u);
}

TEST_F(Shell, RecentFilesReachTheProfileOnceAfterTheOpensAndAtTheLatestWhenTheShellGoes)
{
    ASSERT_TRUE(Start({}));
    const std::string a = CopyExample("a.vms");
    const std::string b = CopyExample("b.vms");
    const auto recorded = [this](const char* entry) {
        qx::CProfile profile(m_dir.Path("QuorXPS.ini"));
        profile.Load();
        return profile.GetString("Recent File List", entry);
    };
    ASSERT_TRUE(m_shell->OpenDocumentFile(a));
    ASSERT_TRUE(m_shell->OpenDocumentFile(b));
    EXPECT_EQ(m_shell->GetProfile().GetString("Recent File List", "File1"), b);
    m_desktop.RunPosted();
    EXPECT_EQ(recorded("File1"), b);
    EXPECT_EQ(recorded("File2"), a);

    // A write still waiting when the shell goes is not lost.
    const std::string c = CopyExample("c.vms");
    ASSERT_TRUE(m_shell->OpenDocumentFile(c));
    m_shell.reset();
    EXPECT_EQ(recorded("File1"), c);
    m_desktop.RunPosted();  // the shell's task is dropped
}

TEST_F(Shell, OnlyPathsWhoseFirstVmsEndsThemBecomeRecent)
{
    ASSERT_TRUE(Start({}));
    const struct {
        const char* path;
        bool added;
    } cases[] = {
        {"/data/A.VMS", true},
        {"/data/a.vms.txt", false},
        {"/x.vms/b.vms", false},
        {"/data/report.txt", false},
    };
    for (const auto& c : cases) {
        const int before = m_shell->GetRecentFileList().GetCount();
        m_app.m_default_directory = "/unchanged";
        m_shell->AddToRecentFileList(c.path);
        EXPECT_EQ(m_shell->GetRecentFileList().GetCount(), before + (c.added ? 1 : 0)) << c.path;
        EXPECT_EQ(m_app.m_default_directory, c.added ? "/data" : "/unchanged") << c.path;
    }
    EXPECT_EQ(m_shell->GetRecentFileList()[0], "/data/A.VMS");
    m_desktop.RunPosted();
}

// A file named on the command line that cannot be opened ends the start;
// one that opens but is not VAMAS text opens a window that says why.
TEST_F(Shell, CommandLineFilesThatCannotBeOpenedEndTheStart)
{
    const std::string text = m_dir.Write("notes.vms", "this is not a VAMAS file\n");
    ASSERT_FALSE(Start({text, m_dir.Path("missing.vms")}));
    EXPECT_EQ(m_desktop.Messages(), (std::vector<std::string>{"Failed in ProcessShellCommand"}));
    m_shell.reset();
    m_desktop.Clear();
    const std::string folder = m_dir.Path("folder.vms");
    std::filesystem::create_directory(folder);
    ASSERT_FALSE(Start({folder}));
    EXPECT_EQ(m_desktop.Messages(), (std::vector<std::string>{"Failed in ProcessShellCommand"}));

    m_shell.reset();
    m_desktop.Clear();
    ASSERT_TRUE(Start({text}));
    EXPECT_TRUE(m_desktop.Messages().empty());
    ASSERT_EQ(Main().GetDocuments().size(), 1u);
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetVamasFile(), nullptr);
    EXPECT_EQ(doc->GetErrorText(),
              "VAMAS File Error: notes.vms is not a VAMAS file: it holds no VAMAS format identifier line.");
    EXPECT_FALSE(Main().UpdateCommand(cmd::kSaveVamasFile).IsEnabled());
    EXPECT_EQ(m_shell->GetRecentFileList().GetCount(), 0);
}

// Files dropped on the main window open as documents, as from the recent
// list; one that cannot be read opens nothing and says nothing.
TEST_F(Shell, DroppedFilesOpenAsDocuments)
{
    ASSERT_TRUE(Start({}));
    const std::string path = CopyExample("dropped.vms");
    m_desktop.Clear();
    Main().OnDropFiles({m_dir.Path("missing.vms"), path});
    EXPECT_TRUE(m_desktop.Messages().empty());
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(m_shell->GetRecentFileList()[0], path);
    m_desktop.RunPosted();
}

TEST_F(Shell, AboutShowsTheProgramsVersion)
{
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(Main().RouteCommand(57664));
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    EXPECT_EQ(m_desktop.Messages()[0].rfind("QuorXPS Version 2.3.27PR7.6\n", 0), 0u) << m_desktop.Messages()[0];
}

// A shown window finishes start-up in two later rounds of events (the first
// paint's, then the libraries and the notes); a shell that goes before either
// leaves nothing to run.
TEST_F(Shell, StartupRoundsAfterTheFirstPaintAreDroppedWhenTheShellGoesFirst)
{
    enum class Gone { Never, BeforeThePaintRound, BetweenTheRounds };
    for (const Gone gone : {Gone::Never, Gone::BeforeThePaintRound, Gone::BetweenTheRounds}) {
        SCOPED_TRACE(static_cast<int>(gone));
        m_desktop.Clear();
        int painted = 0;
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        // A profile that cannot be read gives the start-up note.
        std::filesystem::create_directories(m_dir.Path("folder.ini"));
        options.profile_path = m_dir.Path("folder.ini");
        options.when_shown = [this, gone, &painted] {
            ++painted;
            if (gone == Gone::BetweenTheRounds)
                m_shell.reset();
            return true;
        };
        ASSERT_TRUE(m_shell->InitInstance(options));
        EXPECT_TRUE(m_desktop.Messages().empty()) << "the note waits for the window";
        if (gone == Gone::BeforeThePaintRound)
            m_shell.reset();
        m_desktop.RunPosted();
        EXPECT_EQ(painted, gone == Gone::BeforeThePaintRound ? 0 : 1);
        EXPECT_EQ(m_desktop.Messages().size(), gone == Gone::Never ? 1u : 0u);
        m_shell.reset();
        m_desktop.RunPosted();
    }
}

// A shown window paints before the files named open: they are open (or
// one new document) once start-up says it is ready; a file that cannot be
// opened is said after the paint and ends the start, nothing else opened.
TEST_F(Shell, ShownStartOpensTheNamedFilesAfterTheFirstPaint)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::size_t documents;
        bool fails;
    };
    const std::string example = CopyExample("named.vms");
    const Case cases[] = {
        {"a file", {example}, 1, false},
        {"no file", {}, 1, false},
        {"a missing file after a good one", {example, m_dir.Path("missing.vms")}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_desktop.Clear();
        m_shell = std::make_unique<CQuorXPSShell>(m_app);
        CQuorXPSShell::StartupOptions options;
        options.files = c.files;
        options.profile_path = m_dir.Path("QuorXPS.ini");
        int shown = 0, ready = 0, failed = 0;
        std::size_t documents_at_paint = 99, documents_when_ready = 99;
        options.when_shown = [&] {
            ++shown;
            documents_at_paint = m_shell->GetVamasDocuments().size();
            return true;
        };
        options.when_ready = [&] {
            ++ready;
            documents_when_ready = m_shell->GetVamasDocuments().size();
        };
        options.when_failed = [&] { ++failed; };
        ASSERT_TRUE(m_shell->InitInstance(options));
        EXPECT_TRUE(m_shell->GetVamasDocuments().empty());
        m_desktop.RunPosted();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(documents_at_paint, 0u);
        EXPECT_EQ(m_shell->GetVamasDocuments().size(), c.documents);
        EXPECT_EQ(ready, c.fails ? 0 : 1);
        EXPECT_EQ(failed, c.fails ? 1 : 0);
        if (!c.fails) {
            EXPECT_EQ(documents_when_ready, c.documents);
        }
        EXPECT_EQ(m_desktop.Messages(),
                  c.fails ? std::vector<std::string>{"Failed in ProcessShellCommand"} : std::vector<std::string>{});
        if (!c.files.empty()) {
            EXPECT_EQ(m_shell->GetVamasDocuments()[0]->GetPathName(), example);
        }
        m_shell.reset();
        m_desktop.RunPosted();
    }
}

TEST_F(Shell, FileOpenSortsTheSelectionByItsLowerCaseNamesAndKeepsTheCase)
{
    ASSERT_TRUE(Start({}));
    const std::string b = CopyExample("b.vms");
    const std::string a = CopyExample("A.vms");
    const std::string c = CopyExample("c.VMS");
    const std::string b2 = CopyExample("B2.vms");
    m_desktop.QueueOpenFiles({b, a, c, b2});
    ASSERT_TRUE(Main().RouteCommand(57601));
    // In the order of the lower-case names: a, b, b2, c.
    const auto docs = m_shell->GetVamasDocuments();
    ASSERT_EQ(docs.size(), 5u);
    EXPECT_EQ(docs[1]->GetPathName(), a);
    EXPECT_EQ(docs[2]->GetPathName(), b);
    EXPECT_EQ(docs[3]->GetPathName(), b2);
    EXPECT_EQ(docs[4]->GetPathName(), c);
    const auto calls = m_desktop.Calls();
    const auto open = std::find_if(calls.begin(), calls.end(), [](const qx::DesktopCall& c) { return c.kind == "OpenFiles"; });
    ASSERT_NE(open, calls.end());
    EXPECT_EQ(open->text, "Open VAMAS file");
}

TEST_F(Shell, ModifiedDocumentAsksAndSavesAtomically)
{
    const std::string path = CopyExample("run.vms");
    ASSERT_TRUE(Start({path}));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    const int blocks = doc->GetVamasFile()->GetNumberOfBlocks();
    doc->GetVamasFile()->RemoveBlock(0);
    doc->SetModifiedFlag();
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().CloseDocument(doc));
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    EXPECT_EQ(m_desktop.Messages()[0], "Save changes to run.vms?");
    EXPECT_TRUE(Main().GetDocuments().empty());
    CVamasFile reread;
    ASSERT_TRUE(ReadVamasFile(reread, path));
    EXPECT_EQ(reread.GetNumberOfBlocks(), blocks - 1);
    // The frame's own menu once the last document has closed.
    Main().OnIdle();
    EXPECT_FALSE(Main().IsDocumentMenuShown());
}

// A file read with a warning holds blocks the document never read: Save
// writes over it only when the person chooses so, and offers Save As.
TEST_F(Shell, SaveAsksBeforeWritingOverAFileReadWithAWarning)
{
    // The example declares 3 of its 4 blocks: the fourth is never read.
    std::string text = ReadAll(Example());
    std::size_t at = 0;
    for (int line = 1; line < 21; ++line)
        at = text.find('\n', at) + 1;
    ASSERT_EQ(text.substr(at, 2), "4\r");
    text[at] = '3';
    const std::string path = m_dir.Write("short.vms", text);
    const std::string copy = m_dir.Path("copy.vms");
    ASSERT_TRUE(Start({path}));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    ASSERT_EQ(doc->GetVamasFile()->GetNumberOfBlocks(), 3);
    const std::string warning = doc->GetVamasFile()->GetReadWarning();
    ASSERT_NE(warning.find("the rest of the file is not read"), std::string::npos) << warning;
    const std::string question = "short.vms was read with a warning:\n\n" + warning +
                                 "\n\nSaving it under its own name replaces the file with only what was read. "
                                 "Save it under another name instead?\n\nYes: Save As another file.\n"
                                 "No: replace short.vms.\nCancel: save nothing.";
    doc->SetModifiedFlag();

    // Cancel, and closing then cancelled: nothing is written.
    m_desktop.Clear();
    m_desktop.QueueAnswer(qx::MsgAnswer::Cancel);
    ASSERT_TRUE(Main().RouteCommand(cmd::kFileSave));
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{question});
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    m_desktop.QueueAnswer(qx::MsgAnswer::Cancel);
    EXPECT_FALSE(Main().CloseDocument(doc));
    EXPECT_EQ(ReadAll(path), text);
    EXPECT_TRUE(doc->IsModified());

    // Yes: Save As; the file read stays as it was, the document now names the copy.
    m_desktop.Clear();
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    m_desktop.QueueSaveFile(copy);
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(ReadAll(path), text);
    EXPECT_EQ(doc->GetPathName(), copy);
    CVamasFile saved;
    ASSERT_TRUE(ReadVamasFile(saved, copy));
    EXPECT_EQ(saved.GetNumberOfBlocks(), 3);
    // Saving the copy asks nothing.
    m_desktop.Clear();
    doc->SetModifiedFlag();
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_TRUE(m_desktop.Messages().empty());

    // No, the person's explicit choice: the file read is replaced, once.
    ASSERT_TRUE(doc->OnOpenDocument(path));
    doc->SetPathName(path);
    m_desktop.Clear();
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{question});
    CVamasFile replaced;
    ASSERT_TRUE(ReadVamasFile(replaced, path));
    EXPECT_EQ(replaced.GetNumberOfBlocks(), 3);
    EXPECT_TRUE(replaced.GetReadWarning().empty());
    m_desktop.Clear();
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_TRUE(m_desktop.Messages().empty());
}

// A file that announces more blocks than it holds is read short as well: Save asks.
TEST_F(Shell, SaveAsksBeforeWritingOverAFileMissingAnnouncedBlocks)
{
    std::string text = ReadAll(Example());
    std::size_t at = 0;
    for (int line = 1; line < 21; ++line)
        at = text.find('\n', at) + 1;
    ASSERT_EQ(text.substr(at, 2), "4\r");
    text[at] = '5';
    const std::string path = m_dir.Write("missing.vms", text);
    ASSERT_TRUE(Start({path}));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    ASSERT_EQ(doc->GetVamasFile()->GetNumberOfBlocks(), 4);
    doc->SetModifiedFlag();
    m_desktop.Clear();
    m_desktop.QueueAnswer(qx::MsgAnswer::Cancel);
    ASSERT_TRUE(Main().RouteCommand(cmd::kFileSave));
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    EXPECT_NE(m_desktop.Messages()[0].find("Missing block 4"), std::string::npos) << m_desktop.Messages()[0];
    EXPECT_EQ(ReadAll(path), text);
}

TEST_F(Shell, FailedSaveKeepsTheDocumentModifiedAndTheFile)
{
    const std::string path = CopyExample("run.vms");
    const std::string before = ReadAll(path);
    ASSERT_TRUE(Start({path}));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    doc->SetModifiedFlag();
    {
        // No file may grow past 1 KB: the save fails part way, for root too.
        qxtest::CFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(doc->OnSaveDocument(path));
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    // The fixed text, then the writer's reason on a line of its own.
    const std::string full = m_desktop.Messages()[0];
    EXPECT_EQ(full.rfind(kWriteError + "\ncannot write ", 0), 0u) << full;
    EXPECT_TRUE(full.ends_with(": File too large")) << full;

    // A folder that does not exist is named as such.
    const std::string folder = std::filesystem::path(path).parent_path().string() + "/missing";
    m_desktop.Clear();
    EXPECT_FALSE(doc->OnSaveDocument(folder + "/run.vms"));
    EXPECT_EQ(m_desktop.Messages(),
              std::vector<std::string>{kWriteError + "\ncannot create a file in " + folder + ": No such file or directory"});
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(Shell, SavingOntoAReadOnlyFileSaysSoOnce)
{
    const std::string path = CopyExample("locked.vms");
    ASSERT_TRUE(Start({path}));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc && doc->GetVamasFile());
    ::chmod(path.c_str(), 0444);
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->OnSaveDocument(path));
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{kWriteError});
}

TEST_F(Shell, SaveVamasFileWritesElsewhereAndTheScratchPathAsksForOne)
{
    const std::string path = CopyExample("run.vms");
    const std::string data = m_dir.Path("data");
    std::filesystem::create_directory(data);
    ASSERT_TRUE(Start({path}, data));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    const std::string copy = m_dir.Path("copy.vms");
    m_desktop.QueueSaveFile(copy);
    ASSERT_TRUE(Main().RouteCommand(cmd::kSaveVamasFile));
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(doc->GetPathName(), path);  // the document keeps its own path
    EXPECT_EQ(doc->GetVamasFile()->GetFileName(), copy);
    auto calls = m_desktop.Calls();
    const auto asked = std::find_if(calls.begin(), calls.end(), [](const auto& call) { return call.kind == "SaveFile"; });
    ASSERT_NE(asked, calls.end());
    EXPECT_EQ(asked->text, "Save VAMAS File");

    // Saving onto the scratch file (any case, blanks around) asks for a name instead.
    m_desktop.Clear();
    m_desktop.QueueCancel();
    const std::string scratch = m_app.GetTempFilePath();
    ASSERT_EQ(scratch, data + "/QuorXPS_tempfile");
    std::string shouted = " " + scratch + " ";
    for (char& ch : shouted)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(doc->OnSaveDocument(shouted));
    calls = m_desktop.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().text, "Save VAMAS File");
    EXPECT_FALSE(std::filesystem::exists(scratch));
    // Only the ends are stripped: a blank inside names another file.
    const std::string other = data + "/QuorXPS _tempfile";
    m_desktop.Clear();
    EXPECT_TRUE(doc->OnSaveDocument(other));
    for (const qx::DesktopCall& call : m_desktop.Calls())
        EXPECT_NE(call.kind, "SaveFile");
    EXPECT_TRUE(std::filesystem::exists(other));
}

// Save As opens in the document's folder; dialogs that name none open where
// the active document is, or in the folder of the file last chosen since.
TEST_F(Shell, FileDialogsStartWhereTheDocumentIsElseWhereThePersonLastWas)
{
    qx::ForgetWorkingFolder();
    for (const char* folder : {"a", "b", "c"})
        std::filesystem::create_directory(m_dir.Path(folder));
    const std::string in_a = CopyExample("a/run.vms");
    const std::string in_b = CopyExample("b/other.vms");
    ASSERT_TRUE(Start({in_a, in_b}));
    const auto frame_of = [this](const std::string& path) -> qx::CFrameWnd* {
        for (qx::CFrameWnd* frame : Main().GetFrames())
            if (frame->GetDocument() && frame->GetDocument()->GetPathName() == path)
                return frame;
        return nullptr;
    };
    // The folder the last file dialog opened in.
    const auto asked = [this](int command) {
        m_desktop.Clear();
        m_desktop.QueueCancel();
        Main().RouteCommand(command);
        for (const qx::DesktopCall& call : m_desktop.Calls())
            if (call.kind == "SaveFile" || call.kind == "OpenFiles")
                return call.folder;
        return std::string("no dialog");
    };
    ASSERT_TRUE(frame_of(in_a) && frame_of(in_b));
    frame_of(in_a)->Activate();
    EXPECT_EQ(asked(cmd::kFileSaveAs), m_dir.Path("a"));
    EXPECT_EQ(asked(cmd::kLoadTffFile), m_dir.Path("a"));
    frame_of(in_b)->Activate();
    EXPECT_EQ(asked(cmd::kFileSaveAs), m_dir.Path("b"));

    // A copy saved in c: the next dialog without a folder of its own opens there.
    m_desktop.QueueSaveFile(m_dir.Path("c/copy.vms"));
    ASSERT_TRUE(Main().RouteCommand(cmd::kSaveVamasFile));
    EXPECT_EQ(asked(cmd::kLoadTffFile), m_dir.Path("c"));
    EXPECT_EQ(asked(cmd::kFileSaveAs), m_dir.Path("b")) << "Save As stays with the document";
}

TEST_F(Shell, NewWindowShowsTheSameDocumentAndCyclingAlternates)
{
    ASSERT_TRUE(Start({Example()}));
    CQuorXPSDoc* doc = ActiveDoc();
    ASSERT_TRUE(Main().RouteCommand(57648));
    EXPECT_EQ(doc->GetFrames().size(), 2u);
    EXPECT_EQ(Main().GetDocuments().size(), 1u);

    doc->CycleFileIndex();
    EXPECT_EQ(doc->GetFileIndex(), 0);
    doc->SetSecondVamasFile(new CVamasFile);
    doc->CycleFileIndex();
    EXPECT_EQ(doc->GetFileIndex(), 1);
    EXPECT_EQ(doc->GetVamasFile(), doc->GetSecondVamasFile());
    doc->CycleFileIndex();
    EXPECT_EQ(doc->GetFileIndex(), 0);
    doc->CycleFileIndex();
    doc->SetSecondVamasFile(nullptr);
    doc->CycleFileIndex();
    EXPECT_EQ(doc->GetFileIndex(), 0);
}

TEST(ShellNames, SideFileNames)
{
    const struct {
        const char* path;
        const char* side;
    } cases[] = {
        {"data/Run.VMS", "data/Run.sff"},
        {"data/run.vms", "data/run.sff"},
        {"data/run.txt", ""},  // never "data/run", a file of the user's
        {"data/run", ""},
        {"data.d/run", ""},
        {"data.vms/run", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQuorXPSDoc::SideFileName(c.path), c.side) << c.path;
}

TEST(ShellNames, SplitRatio)
{
    struct Case {
        double ratio;
        int created;   // of 1000
        int resized;   // of 800; -1 keeps the user's split
    };
    const Case cases[] = {{0.6, 600, 480}, {-0.3, 300, -1}, {0.0, 0, -1}, {-2.0, 600, -1}, {1.0, 1000, 800}};
    for (const Case& c : cases) {
        EXPECT_EQ(CChildFrame::InitialLeftWidth(1000, c.ratio), c.created) << c.ratio;
        EXPECT_EQ(CChildFrame::LayoutLeftWidth(800, c.ratio), c.resized) << c.ratio;
    }
}

TEST(ShellNames, TemplatesAreFoundByTheirExactName)
{
    CQuorXPSApp app;
    CQuorXPSShell shell(app);
    for (const char* name : {"RQuant", "Quant", "CQuant"})
        shell.RegisterTemplate({std::string("\n") + name + "\n" + name + "\nQuant Report (*.txt)\n.txt\n", {}});
    ASSERT_TRUE(shell.FindDocTemplate("Quant"));
    EXPECT_EQ(shell.FindDocTemplate("Quant")->GetDocName(), "Quant");
    EXPECT_EQ(shell.FindDocTemplate("QuorXP"), nullptr);
    EXPECT_EQ(app.NewVamasDocument(), nullptr);  // no VAMAS template, no window
}

// Without a VAMAS file the browser greys what needs one (exports, "Adjust
// Experimental Variable", row-label editing, the block edits of a selection)
// and keeps the rest enabled; three commands belong to the spectrum view.
TEST_F(Shell, TheBrowserWithoutFileGreysOnlyTheCommandsThatNeedOne)
{
    ASSERT_TRUE(Start({}));
    ASSERT_EQ(ActiveDoc()->GetVamasFile(), nullptr);
    ASSERT_EQ(Main().GetActiveView(), Main().GetActiveFrame()->GetPane(1));
    for (const int id : {32820, 32866, 32811, 32835, 32864, 32871, 32897, 32962, 32865, 32831, 32832, 32829, 32830,
                         32907})
        EXPECT_FALSE(Main().UpdateCommand(id).IsEnabled()) << id;
    for (const int id : {32774, 32776, 32842, 32917, 32950, 32900, 32909, 32910, 32868, 32963, 32911, 32929, 32930,
                         32958, 32843, 32902, 32903, 32999})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
    // Enabled without a file, they do nothing.
    for (const int id : {32950, 32900})
        EXPECT_TRUE(Main().RouteCommand(id)) << id;
    EXPECT_TRUE(m_desktop.Messages().empty());
    EXPECT_EQ(Main().GetDocuments().size(), 1u);
}

// A window opened on a file starts in its browser, as a new one does: the
// spectrum view's printing, picture and tile-format commands act once the
// spectrum view is active.
TEST_F(Shell, AnOpenedFileStartsInItsBrowser)
{
    ASSERT_TRUE(Start({Example()}));
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(Main().GetActiveView(), frame->GetPane(1));
    EXPECT_TRUE(Main().UpdateCommand(32900).IsEnabled()) << "Time to Mass (Selection)";
    frame->SetActiveView(frame->GetPane(0));
    for (const int id : {cmd::kPrint, cmd::kPrintPreview, cmd::kSavePicture,
                         cmd::kSaveTffFile, cmd::kLoadTffFile, cmd::kLoadPageLayout,
                         cmd::kSaveTileFormat})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
}

// A document read finds the instrument transmission files beside the
// application's help file.
TEST_F(Shell, AnOpenedFileTakesTheNPLTransmissionBesideTheHelpFile)
{
    ASSERT_TRUE(Start({}));
    m_app.SetHelpPath(m_dir.Path("Quor.hlp"));
    m_app.m_update_npl_transmission = true;
    std::filesystem::create_directories(m_dir.Path("Quor.NPL"));
    std::string text = "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\nend of experiment\n";
    for (const char* name : {"a0 7.0", "a1 0", "a2 0", "a3 0", "a4 0", "b1 0", "b2 0", "b3 0", "b4 0"})
        text += std::string("response function parameter ") + name + "\n";
    const std::string table = m_dir.Write("Quor.NPL/TF20.txt", text);
    const std::string path = m_dir.Path("minimal.vms");
    std::filesystem::copy_file(std::string(QUORXPS_TESTDATA_DIR) + "/vamas/minimal.vms", path);

    CQuorXPSDoc* doc = dynamic_cast<CQuorXPSDoc*>(m_shell->OpenDocumentFile(path));
    ASSERT_TRUE(doc && doc->GetVamasFile());
    const CVamasBlock& block = *doc->GetVamasFile()->GetBlock(0);
    ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 2);
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "NPL Transmission Updated from : TF20.txt : " + table);
}

// While the annotation sheet shows its history page the spectrum pane is
// square; another page gives the split ratio back at the next layout.
TEST_F(Shell, TheAnnotationHistoryPageSquaresTheSpectrumPane)
{
    ASSERT_TRUE(Start({Example()}));
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    ASSERT_TRUE(frame);
    const qx::CSize size = frame->GetClientSize();
    ASSERT_GT(size.cx, size.cy + 100);
    ASSERT_GT(size.cy, 50);
    const int ratio_width = static_cast<int>(size.cx * 0.6);
    EXPECT_EQ(frame->Host()->ColumnWidth(0), ratio_width);

    ASSERT_EQ(Main().OpenAnnotationSheet(), 0);  // opens on the history page
    CAnnotationPrSh* sheet = Main().GetAnnotationSheet();
    ASSERT_TRUE(sheet && sheet->IsActivePage(CAnnotationPrSh::kHistory));
    EXPECT_EQ(frame->Host()->ColumnWidth(0), size.cy);
    EXPECT_EQ(frame->Host()->ColumnWidth(1), size.cx - size.cy);
    frame->RecalcLayout();  // a resize keeps it square
    EXPECT_EQ(frame->Host()->ColumnWidth(0), size.cy);

    ASSERT_TRUE(sheet->SetActivePage(1));
    frame->RecalcLayout();
    EXPECT_EQ(frame->Host()->ColumnWidth(0), ratio_width);

    // Closing the sheet on its history page gives the split back at once.
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(frame->Host()->ColumnWidth(0), size.cy);
    sheet->OnClose();
    EXPECT_EQ(Main().GetAnnotationSheet(), nullptr);
    EXPECT_EQ(frame->Host()->ColumnWidth(0), ratio_width);
    m_desktop.RunPosted();
}

TEST_F(Shell, TheShellsCommandsAreEnabled)
{
    ASSERT_TRUE(Start({Example()}));
    Main().GetActiveFrame()->SetActiveView(Main().GetActiveFrame()->GetPane(1));  // the browser
    for (const int id : {57637, 57600, 57601, 57603, 57604, 32801, 57648, 57665, 32827, 32855, 32771, 32940, 32885, 32886, 32779,
                         32952, 32953, 32892, 32790, 33000, 32912, 32900,
                         static_cast<int>(cmd::kSimsBar)})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
    // Help shows the help folder's start page; here there is none.
    ASSERT_TRUE(m_shell->FindDocTemplate("HtmDoc"));
    m_desktop.QueueAnswer(qx::MsgAnswer::Ok);
    ASSERT_TRUE(Main().RouteCommand(32827));
    EXPECT_EQ(m_desktop.Messages().back().rfind("The help start page cannot be opened:\n", 0), 0u);
}

// With help switched off at start-up there is no help template, and Help
// says so.
TEST_F(Shell, WithHelpDisabledHelpFindsNoTemplateAndSaysSo)
{
    m_app.m_html_help_enabled = false;
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(m_shell->FindDocTemplate("HtmDoc"), nullptr);
    ASSERT_TRUE(m_shell->FindDocTemplate("BQuant"));
    m_desktop.QueueAnswer(qx::MsgAnswer::Ok);
    ASSERT_TRUE(Main().RouteCommand(32827));
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    EXPECT_EQ(m_desktop.Messages()[0].rfind("HTML Help Option is Disabled\n\nPlease see help files on web:\n", 0), 0u);
}

// The help window goes when the program ends, while the desktop that shows
// it still runs.
TEST_F(Shell, TheHelpWindowClosesWithTheProgram)
{
    static bool open = false;
    struct CBrowser : qx::CHeadlessHtmlBrowser {
        CBrowser() { open = true; }
        ~CBrowser() override { open = false; }
    };
    qx::SetHtmlBrowserFactory([] { return std::make_unique<CBrowser>(); });
    ASSERT_TRUE(Start({}));
    m_app.SetHelpPath(std::string(QUORXPS_SOURCE_DIR) + "/data/QuorXPS.hlp");
    ASSERT_TRUE(Main().RouteCommand(32827));
    EXPECT_TRUE(open);
    m_shell->ExitInstance();
    qx::SetHtmlBrowserFactory({});
    EXPECT_FALSE(open);
}

// Save ALL acts while a VAMAS window's spectrum view or browser is active;
// from a report window, or with no window, it is taken and does nothing.
TEST_F(Shell, SaveAllActsFromTheVamasWindowsOnly)
{
    const std::string path = CopyExample("run.vms");
    ASSERT_TRUE(Start({path}));
    ActiveDoc()->SetModifiedFlag();
    CReportLink link(Main());
    ASSERT_TRUE(link.OpenQuantReport(CFullReportView::KIND_REGIONS));
    m_desktop.Clear();
    EXPECT_TRUE(Main().UpdateCommand(cmd::kSaveAll).IsEnabled());
    ASSERT_TRUE(Main().RouteCommand(cmd::kSaveAll));
    EXPECT_TRUE(m_desktop.Messages().empty());
    ASSERT_TRUE(Main().RouteCommand(32951));  // Close Report
    Main().GetFrames().front()->Activate();
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    ASSERT_TRUE(Main().RouteCommand(cmd::kSaveAll));
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{"Save ALL modified files?"});
}

TEST_F(Shell, ReportWindowsShowTheirOwnMenus)
{
    ASSERT_TRUE(Start({Example()}));
    const auto captions = [this](std::size_t popup) {
        std::vector<std::string> out;
        const std::vector<qx::MenuItem>& menu = Main().GetMenu();
        if (popup < menu.size())
            for (const qx::MenuItem& item : menu[popup].items)
                out.push_back(item.caption);
        return out;
    };
    const auto popups = [this] {
        std::vector<std::string> out;
        for (const qx::MenuItem& item : Main().GetMenu())
            out.push_back(item.caption);
        return out;
    };
    CReportLink link(Main());
    qx::CFrameWnd* document_frame = Main().GetActiveFrame();
    ASSERT_TRUE(link.OpenQuantReport(CFullReportView::KIND_REGIONS));
    Main().SyncMenu();
    EXPECT_EQ(popups(), (std::vector<std::string>{"&File", "&Window", "Fonts", "&Help"}));
    EXPECT_EQ(captions(0), (std::vector<std::string>{"Save &As...", "&Print\tCtrl+P", "Close Report\tCtrl+D"}));
    EXPECT_EQ(captions(2), (std::vector<std::string>{"Regions ...", "Components ...", "Custom Reports ..."}));
    EXPECT_TRUE(Main().UpdateCommand(32856).IsEnabled());
    EXPECT_FALSE(Main().UpdateCommand(32858).IsEnabled()) << "the custom report font is not this view's";
    // Close Report closes the report window; the document window's menu returns.
    ASSERT_TRUE(Main().RouteCommand(32951));
    Main().SyncMenu();
    EXPECT_EQ(popups()[1], "&Edit");
    document_frame->Activate();  // the desktop activates the next window

    ASSERT_TRUE(link.OpenQuantReport(CFullReportView::KIND_TAGS));
    Main().SyncMenu();
    EXPECT_EQ(captions(0), (std::vector<std::string>{"Save &As...", "Add Profile", "Close Report\tCtrl+D"}));
    ASSERT_TRUE(Main().RouteCommand(32951));
    document_frame->Activate();
    ASSERT_TRUE(link.OpenCustomReport());
    Main().SyncMenu();
    EXPECT_EQ(captions(0),
              (std::vector<std::string>{"Save &As...", "Create Profile", "Add Profile", "Close Report\tCtrl+D"}));
    EXPECT_FALSE(Main().UpdateCommand(32856).IsEnabled());
    EXPECT_TRUE(Main().UpdateCommand(32858).IsEnabled());
}

TEST_F(Shell, BrowserSelectionDrivesTheSpectrumTiles)
{
    ASSERT_TRUE(Start({Example()}));
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    ASSERT_TRUE(frame);
    auto* view = dynamic_cast<CSpectrumPane*>(frame->GetPane(0));
    auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1));
    ASSERT_TRUE(view && browser);
    EXPECT_EQ(CBrowserCalcResolver::Instance().GetActiveView(), &browser->Browser());

    // Opening selects the first row; the view shows one tile per selected block.
    const std::vector<int> first_row = browser->GetSelectedBlocks();
    ASSERT_FALSE(first_row.empty());
    ASSERT_EQ(view->GetTileCount(), static_cast<int>(first_row.size()));
    for (int i = 0; i < view->GetTileCount(); ++i) {
        std::vector<int> blocks;
        ASSERT_TRUE(view->GetTileBlockIndices(i, blocks));
        EXPECT_EQ(blocks, std::vector<int>{first_row[static_cast<size_t>(i)]});
    }
    // The active tile's blocks are numbered in the browser.
    CBrowserView& rows = browser->Browser();
    const CBrowserItem* first = rows.GetRowEntry(rows.GetListRowEntry(0));
    ASSERT_TRUE(first && first->IsCellFilled(0));
    EXPECT_EQ(first->m_cells[0].m_mark, 1);

    // A click on one cell selects that block only; Display (F1) shows it alone.
    browser->GridLeftClick(0, 2, {});
    const std::vector<int> one = browser->GetSelectedBlocks();
    ASSERT_EQ(one.size(), 1u);
    ASSERT_TRUE(Main().RouteCommand(cmd::kDisplayOnePerTile));
    ASSERT_EQ(view->GetTileCount(), 1);
    std::vector<int> blocks;
    view->GetTileBlockIndices(0, blocks);
    EXPECT_EQ(blocks, one);

    // A header click selects the column; Overlay (F2) puts it in the active tile.
    browser->GetGridCtrl().UserClickHeader(1);
    const std::vector<int> column = browser->GetSelectedBlocks();
    ASSERT_FALSE(column.empty());
    ASSERT_TRUE(Main().RouteCommand(cmd::kDisplayManyPerTile));
    view->GetTileBlockIndices(0, blocks);
    EXPECT_EQ(blocks, column);

    // The row label selects the whole row again; a double click displays it
    // in the spectrum view beside the browser.
    browser->GridLeftClick(0, 0, {});
    EXPECT_EQ(browser->GetSelectedBlocks(), first_row);
    browser->GridLeftDoubleClick(0, 1);
    EXPECT_EQ(view->GetTileCount(), static_cast<int>(first_row.size()));
}

TEST_F(Shell, QuantifyOpensOneSheetOnTheActiveViewAndTheViewAsksItsPages)
{
    ASSERT_TRUE(Start({Example()}));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    EXPECT_FALSE(Main().ViewSheets().IsRegionsPageActive());

    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_TRUE(sheet && sheet->HasWindow());
    EXPECT_TRUE(Main().ViewSheets().IsRegionsPageActive());
    EXPECT_FALSE(Main().ViewSheets().IsComponentsPageActive());
    // Wide Quantify raises the same sheet and remembers the wide form.
    ASSERT_TRUE(Main().RouteCommand(32960));
    EXPECT_EQ(Main().GetQuantificationSheet(), sheet);
    EXPECT_TRUE(GetQuantSettings()->m_use_quant_windows);
    ASSERT_TRUE(Main().RouteCommand(32964));
    EXPECT_FALSE(GetQuantSettings()->m_use_quant_windows);

    // The sheet's pages see the active view's block.
    ASSERT_TRUE(sheet->SetActivePage(&sheet->GetComponentsPage()));
    EXPECT_TRUE(Main().ViewSheets().IsComponentsPageActive());
    CVamasBlock* active = nullptr;
    view->GetActiveBlock(active);
    ASSERT_TRUE(active);
    Main().ViewSheets().SelectQuantificationRows(-1, -1, true);

    // The Data Editor page takes values picked in the view while it is in front.
    EXPECT_FALSE(Main().ViewSheets().IsDataEditorPageActive());
    ASSERT_TRUE(sheet->SetActivePage(sheet->GetDataEditorPage()));
    EXPECT_TRUE(Main().ViewSheets().IsDataEditorPageActive());
    double start = 0.0, step = 0.0;
    int count = 0;
    ASSERT_TRUE(active->GetAbscissa(start, step, count, 0));
    ASSERT_GT(count, 10);
    const double x = start + 10 * step;
    Main().ViewSheets().SetDataEditorPoint(x, 12345.0, false);
    EXPECT_EQ(active->GetOrdinateAt(x), 12345.0);

    // Closing forgets the sheet; F7 opens a new one.
    sheet->OnClose();
    EXPECT_EQ(Main().GetQuantificationSheet(), nullptr);
    EXPECT_FALSE(Main().ViewSheets().IsRegionsPageActive());
    ASSERT_TRUE(Main().RouteCommand(32779));
    EXPECT_NE(Main().GetQuantificationSheet(), nullptr);
}

// Refreshing the quantification sheet refreshes the open Dynamic SIMS sheet
// too; with the quantification sheet closed neither is touched.
TEST_F(Shell, TheQuantificationSheetsRefreshReachesTheDynamicSimsSheet)
{
    ASSERT_TRUE(Start({Example()}));
    ASSERT_TRUE(Main().RouteCommand(32907));
    CDynamicSIMSPrSh* sims = Main().GetDynamicSIMSSheet();
    ASSERT_TRUE(sims && sims->HasWindow());
    ASSERT_TRUE(sims->m_calibration.HasWindow());

    CDynamicSIMSCalibPrPage& page = sims->m_calibration;
    page.SetDlgItemText(CDynamicSIMSCalibPrPage::kProfileLabel, "stale");
    Main().UpdateQuantificationSheet();
    EXPECT_EQ(page.GetDlgItemText(CDynamicSIMSCalibPrPage::kProfileLabel), "stale");

    ASSERT_TRUE(Main().RouteCommand(32779));
    Main().UpdateQuantificationSheet();
    EXPECT_NE(page.GetDlgItemText(CDynamicSIMSCalibPrPage::kProfileLabel), "stale");
}

TEST_F(Shell, AColumnOfTheComponentsTableMarksItsComponentInTheView)
{
    ASSERT_TRUE(Start({Example()}));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    CVamasFile* file = ActiveDoc()->GetVamasFile();
    int fitted = -1;
    for (int b = 0; b < file->GetNumberOfBlocks() && fitted < 0; ++b)
        if (file->GetBlock(b)->GetNumberOfComponents() >= 2)
            fitted = b;
    ASSERT_GE(fitted, 0);
    view->DisplayBlocksOnePerTile({fitted});
    ASSERT_TRUE(Main().RouteCommand(32779));
    CQuantifyDlg* sheet = Main().GetQuantificationSheet();
    ASSERT_TRUE(sheet && sheet->SetActivePage(&sheet->GetComponentsPage()));
    CComponent& second = file->GetBlock(fitted)->m_components[1];
    const int label = second.GetShowLabel();
    sheet->GetComponentsPage().GetCompList().OnColumnClick(2);
    EXPECT_EQ(view->GetHighlightedComponent(), 1);
    EXPECT_NE(second.GetShowLabel(), label);
    EXPECT_EQ(view->GetActiveTile()->m_draw_comp_labels, 1);
}

TEST_F(Shell, ElementLibraryOpensOneSheetAndViewPicksReachItsPages)
{
    ASSERT_TRUE(Start({Example()}, std::string(QUORXPS_SOURCE_DIR) + "/data"));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    EXPECT_FALSE(Main().ViewSheets().IsElementTablePageActive());
    EXPECT_EQ(Main().GetElementTableSelection(true), -1);

    ASSERT_TRUE(Main().RouteCommand(32790));
    CElementPrSh* sheet = Main().GetElementSheet();
    ASSERT_TRUE(sheet && sheet->HasWindow());
    ASSERT_TRUE(Main().RouteCommand(32790));
    EXPECT_EQ(Main().GetElementSheet(), sheet);
    EXPECT_TRUE(Main().ViewSheets().IsElementTablePageActive());
    EXPECT_FALSE(Main().ViewSheets().IsExactMassPageActive());

    // The library is indexed for the active block on its displayed scale:
    // a pick at C 1s selects a line near it and shows the position.
    CVamasBlock* active = nullptr;
    view->GetActiveBlock(active);
    ASSERT_TRUE(active);
    CElementLib& library = *m_app.GetElementLibrary();
    ASSERT_GT(library.GetIndexCount(), 0);
    Main().ViewSheets().ScrollElementTable(284.8, 10.0);
    const int line = sheet->m_element_table.m_selected_line;
    EXPECT_EQ(line, library.FindIndexByEnergy(284.8));
    EXPECT_NEAR(library.m_index[static_cast<std::size_t>(line)].m_energy, 284.8, 5.0);

    // Picks go to the exact-mass page only while it is in front.
    ASSERT_TRUE(sheet->SetActivePage(&sheet->m_exact_mass));
    EXPECT_TRUE(Main().ViewSheets().IsExactMassPageActive());
    Main().ViewSheets().ScrollElementTable(530.0, 1.0);
    EXPECT_EQ(sheet->m_element_table.m_selected_line, line);

    // Activating a document window lets go of the library line marked in the list.
    sheet->m_element_table.GetListCtrl().SetMarkedRow(line);
    ASSERT_EQ(Main().GetElementTableSelection(true), line);
    view->OnActivateView(true, view, nullptr);
    EXPECT_EQ(Main().GetElementTableSelection(true), -1);

    // Closing forgets the sheet; F10 opens a new one.
    sheet->OnClose();
    EXPECT_EQ(Main().GetElementSheet(), nullptr);
    EXPECT_FALSE(Main().ViewSheets().IsExactMassPageActive());
    ASSERT_TRUE(Main().RouteCommand(32790));
    EXPECT_NE(Main().GetElementSheet(), nullptr);
}

TEST_F(Shell, ImageProcessingSheetOpensOnceFollowsTheViewAndReopensAfterClosing)
{
    ASSERT_TRUE(Start({Example()}));
    EXPECT_EQ(Main().GetImageSheet(), nullptr);
    ASSERT_TRUE(Main().RouteCommand(32906));
    CImagePhSheet* sheet = Main().GetImageSheet();
    ASSERT_TRUE(sheet && sheet->HasWindow());
    EXPECT_EQ(sheet->GetTitle(), "Image Processing");
    EXPECT_EQ(sheet->GetPageCount(), 4);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    // The command again raises the same sheet.
    ASSERT_TRUE(Main().RouteCommand(32906));
    EXPECT_EQ(Main().GetImageSheet(), sheet);

    // The frame's read-outs reach the "Colour Scales" page, loaded from the
    // active tile.
    ASSERT_TRUE(sheet->SetActivePage(&sheet->ScalesPage()));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    const CTileDisplay* tile = view->GetActiveTile();
    ASSERT_TRUE(tile);
    Main().UpdateImageProcessingSheet("x 1 y 2", 5.0, 2.0);
    EXPECT_EQ(sheet->ScalesPage().m_text, "x 1 y 2");
    EXPECT_EQ(sheet->ScalesPage().m_scale_type, tile->m_colour_scale_type);

    // Closing (Escape or the close box) forgets the sheet; the command opens a new one.
    sheet->OnClose();
    EXPECT_EQ(Main().GetImageSheet(), nullptr);
    m_desktop.RunPosted();
    ASSERT_TRUE(Main().RouteCommand(32906));
    ASSERT_NE(Main().GetImageSheet(), nullptr);
    EXPECT_TRUE(Main().GetImageSheet()->HasWindow());
}

TEST_F(Shell, DisplayCommandsActOnTheActiveFramesSpectrumView)
{
    ASSERT_TRUE(Start({Example()}));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    // The browser is active: the display pages still act on the view beside it.
    EXPECT_EQ(GetDisplayPagesTarget(), view);
    EXPECT_EQ(GetDisplayPagesTarget()->GetPageTiles().size(), static_cast<size_t>(view->GetTileCount()));

    // Page layout (F5): the preset of the page left active becomes the page format.
    m_desktop.QueueSheet([](qx::CSheetDriver& sheet) {
        ASSERT_TRUE(sheet.SelectTab(3));
        ASSERT_TRUE(sheet.OK());
    });
    ASSERT_TRUE(Main().RouteCommand(32772));
    EXPECT_EQ(view->m_format_index, 3);

    // Tile display (F6) runs the sheet on the active tile; the range typed
    // on the X Axis page is the range shown after OK.
    CTileDisplay* tile = view->GetActiveTile();
    ASSERT_TRUE(tile);
    tile->m_abscissa_type = 1;  // kinetic energy: the page shows the stored range
    const double lo = tile->m_min_abscissa + 0.25 * (tile->m_max_abscissa - tile->m_min_abscissa);
    const double hi = tile->m_min_abscissa + 0.5 * (tile->m_max_abscissa - tile->m_min_abscissa);
    m_desktop.QueueSheet([lo, hi](qx::CSheetDriver& sheet) {
        ASSERT_TRUE(sheet.SelectTab(0));  // X Axis
        sheet.Page().SetText(CXAxisSpec::kMin, std::to_string(lo));
        sheet.Page().SetText(CXAxisSpec::kMax, std::to_string(hi));
        ASSERT_TRUE(sheet.OK());
    });
    ASSERT_TRUE(Main().RouteCommand(32778));
    ASSERT_EQ(view->GetActiveTile(), tile);
    EXPECT_NEAR(tile->m_min_abscissa, lo, 1e-4);
    EXPECT_NEAR(tile->m_max_abscissa, hi, 1e-4);

    // Print footnote: the text and the inverse of "print the file name" are kept.
    m_desktop.QueueDialog([](qx::CDialogDriver& dialog) {
        dialog.SetText(CFootnoteDlg::kFootnote, "Lab 3, instrument B");
        if (dialog.Checked(CFootnoteDlg::kPrintFileName))
            dialog.Click(CFootnoteDlg::kPrintFileName);
        dialog.Click(qx::IDOK);
    });
    ASSERT_TRUE(Main().RouteCommand(32870));
    EXPECT_EQ(GetQuorXPSApp()->m_print_footnote, "Lab 3, instrument B");
    EXPECT_TRUE(GetQuorXPSApp()->m_print_file_name_off);

    // Closing the window leaves no target behind.
    Main().CloseDocument(Main().GetActiveDocument());
    EXPECT_EQ(GetDisplayPagesTarget(), nullptr);
}

TEST_F(Shell, FactorAnalysisToolBarCommandsActOnTheActiveTile)
{
    ASSERT_TRUE(Start({CopyExample("a.vms")}));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view);
    CVamasFile* file = ActiveDoc()->GetVamasFile();
    ASSERT_TRUE(file);
    view->DisplayBlocksInActiveTile({1});
    CVamasBlock& block = *file->GetBlock(1);
    block.InsertHistoryEntry(-1, "calc scale 2 0");
    // "Do PCA" needs two blocks in the tile.
    ASSERT_TRUE(Main().RouteCommand(33030));
    EXPECT_EQ(block.GetNumberOfHistoryEntries(), 1);
    // "Predict using 3 AFs" resets the tile's one block and applies the
    // eigenanalysis, which one block leaves as it is.
    ASSERT_TRUE(Main().RouteCommand(33033));
    std::string line;
    ASSERT_EQ(block.GetNumberOfHistoryEntries(), 1);
    block.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "PCA Eigenanalysis 2 -3 0 1");
}

TEST_F(Shell, BrowserExportsRunFromTheBrowserAndTheViewWritesItsTiles)
{
    ASSERT_TRUE(Start({Example()}));
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    auto* view = dynamic_cast<CSpectrumPane*>(frame->GetPane(0));
    auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1));
    ASSERT_TRUE(view && browser);
    const std::vector<int> selected = browser->GetSelectedBlocks();
    ASSERT_FALSE(selected.empty());

    // From the browser: the selection's spectra as tab-spaced text.
    frame->SetActiveView(browser);
    for (const int id : {32811, 32835, 32864, 32868, 32871, 32897, 32962, 32963})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
    ASSERT_TRUE(Main().RouteCommand(32868));
    ASSERT_TRUE(m_desktop.ClipboardText().has_value());
    EXPECT_NE(m_desktop.ClipboardText()->find('\t'), std::string::npos);

    // From the spectrum view the browser's file exports are greyed (its
    // clipboard copies stay); the tiles' blocks are written to the chosen file.
    frame->SetActiveView(view);
    ASSERT_EQ(Main().GetActiveView(), view);
    for (const int id : {32811, 32835, 32864, 32871, 32897, 32962})
        EXPECT_FALSE(Main().UpdateCommand(id).IsEnabled()) << id;
    for (const int id : {32868, 32963})
        EXPECT_TRUE(Main().UpdateCommand(id).IsEnabled()) << id;
    const std::string path = m_dir.Path("tiles.txt");
    m_desktop.QueueSaveFile(path);
    ASSERT_TRUE(Main().RouteCommand(32998));
    std::ifstream written(path);
    std::string first_line;
    ASSERT_TRUE(std::getline(written, first_line));
    EXPECT_FALSE(first_line.empty());
}

// Create Regions on High Res. Spectra from the browser: after the question
// (the blocks have regions), each selected block holds the region of its
// label, and the spectrum beside the browser is painted again.
TEST_F(Shell, AddRegionsReplacesTheSelectedBlocksRegionsAndRepaintsTheSpectra)
{
    ASSERT_TRUE(Start({Example()}));
    qx::CFrameWnd* frame = Main().GetActiveFrame();
    auto* browser = dynamic_cast<CBrowserPane*>(frame->GetPane(1));
    ASSERT_TRUE(browser);
    frame->SetActiveView(browser);
    CVamasFile& file = *ActiveDoc()->GetVamasFile();
    const std::vector<int> selected = browser->GetSelectedBlocks();
    ASSERT_FALSE(selected.empty());
    ASSERT_GT(file.GetBlock(selected[0])->GetNumberOfRegions(), 1);
    qx::CHeadlessViewHost* spectra = dynamic_cast<qx::CHeadlessFrameHost*>(frame->Host())->ViewHost(0);
    ASSERT_TRUE(spectra);

    // No keeps the regions.
    const int before = file.GetBlock(selected[0])->GetNumberOfRegions();
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    ASSERT_TRUE(Main().RouteCommand(cmd::kAddRegions));
    ASSERT_EQ(m_desktop.Messages().size(), 1u);
    EXPECT_EQ(m_desktop.Messages()[0], "Create Regions From Element/Transitions.\nExisting regions will be deleted.\nContinue?");
    EXPECT_EQ(file.GetBlock(selected[0])->GetNumberOfRegions(), before);

    const int painted = spectra->Invalidations();
    const bool modified = ActiveDoc()->IsModified();
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().RouteCommand(cmd::kAddRegions));
    for (int index : selected) {
        const CVamasBlock& block = *file.GetBlock(index);
        ASSERT_EQ(block.GetNumberOfRegions(), 1) << index;
        std::string species, transition;
        block.GetSpeciesLabel(species);
        block.GetTransitionLabel(transition);
        EXPECT_EQ(block.GetRegion(0)->GetName(), species + " " + transition) << index;
    }
    EXPECT_GT(spectra->Invalidations(), painted) << "the spectrum view repaints";
    EXPECT_EQ(ActiveDoc()->IsModified(), modified) << "the command leaves the modified flag";
}

TEST_F(Shell, ConvertOpensTheResultAndOpenAndMergeJoinsFilesIntoANewDocument)
{
    ASSERT_TRUE(Start({}));
    // A text export converts beside its input and opens as a document.
    const std::string xy = m_dir.Path("specs.xy");
    std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/tests/data/specs-mm-specs.xy", xy);
    m_desktop.QueueOpenFiles({xy});
    ASSERT_TRUE(Main().RouteCommand(cmd::kConvert));
    CQuorXPSDoc* converted = ActiveDoc();
    ASSERT_TRUE(converted && converted->GetVamasFile()) << (converted ? converted->GetErrorText() : "");
    EXPECT_GT(converted->GetVamasFile()->GetNumberOfBlocks(), 0);

    // Two copies of the example merge into one new, modified document.
    const std::string a = CopyExample("a.vms"), b = CopyExample("b.vms");
    CVamasFile example;
    ASSERT_TRUE(ReadVamasFile(example, Example()));
    m_desktop.QueueOpenFiles({b, a});
    m_desktop.QueueAnswer(qx::MsgAnswer::No);  // "Transfer existing row labels?"
    ASSERT_TRUE(Main().RouteCommand(cmd::kOpenAndMerge));
    CQuorXPSDoc* merged = ActiveDoc();
    ASSERT_TRUE(merged && merged->GetVamasFile());
    EXPECT_NE(merged, converted);
    EXPECT_TRUE(merged->IsModified());
    const CVamasFile& file = *merged->GetVamasFile();
    ASSERT_EQ(file.GetNumberOfBlocks(), 2 * example.GetNumberOfBlocks());
    // Sorted by path: a.vms is data set 0, b.vms data set 1.
    const CVamasBlock* last = file.GetBlock(file.GetNumberOfBlocks() - 1);
    EXPECT_EQ(last->GetExperimentalVariableValueAt(0), 1.0);
    std::string label;
    e_units units{};
    ASSERT_TRUE(file.GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Data Set");

    // A file that cannot be read merges nothing and opens no document.
    const size_t documents = Main().GetDocuments().size();
    m_desktop.QueueOpenFiles({a, m_dir.Path("missing.vms")});
    m_desktop.QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_TRUE(Main().RouteCommand(cmd::kOpenAndMerge));
    EXPECT_EQ(Main().GetDocuments().size(), documents);
}

// Browse Files opens on the folder of the file opened last and lists its
// instrument files (PHI: .spe, .pro, .ang, any case) with their descriptions,
// not its VAMAS files; Browse to a VAMAS file lists those.
TEST_F(Shell, BrowseFilesListsTheInstrumentFilesOfTheFolderOpenedLast)
{
    std::filesystem::create_directories(m_dir.Path("data/d.spe"));
    const std::string run = CopyExample("data/run.vms");
    CopyExample("data/Z.vms");
    m_dir.Write("data/b.spe", "SOFH\r\nFileDesc: Si wafer \r\nSpectralRegDef: 1 1 C1s 6 0\r\nEOFH\r\n");
    m_dir.Write("data/A.PRO", "");
    m_dir.Write("data/c.ang", "");
    m_dir.Write("data/notes.txt", "");
    ASSERT_TRUE(Start({run}));
    const int saved_mode = CFileInfoBrowserDlg::FileBrowserMode();
    CFileInfoBrowserDlg::FileBrowserMode() = 4;
    const auto rows = [](qx::CDialogDriver& d, int column) {
        qx::CListCtrl& list = d.List(CFileInfoBrowserDlg::kListId);
        std::vector<std::string> texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(list.on_get_text(row, column));
        return texts;
    };
    m_desktop.QueueOpenFiles({run});
    m_desktop.QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "File Comments");
        EXPECT_EQ(d.Text(CFileInfoBrowserDlg::kFolderId), m_dir.Path("data"));
        EXPECT_EQ(rows(d, 0), (std::vector<std::string>{"A.PRO", "b.spe", "c.ang"}));
        EXPECT_EQ(rows(d, 2), (std::vector<std::string>{" ", "[C1s] ", " "}));
        EXPECT_EQ(rows(d, 3), (std::vector<std::string>{" ", "[Si wafer] ", " "}));
        std::vector<std::string> titles;
        for (int c = 0; c < d.List(CFileInfoBrowserDlg::kListId).GetColumnCount(); ++c)
            titles.push_back(d.List(CFileInfoBrowserDlg::kListId).GetColumn(c).title);
        EXPECT_EQ(titles, (std::vector<std::string>{"File", "Area", "Regions", "File", "Plate"}));
        d.Click(CFileInfoBrowserDlg::kBrowseId);
        EXPECT_EQ(rows(d, 0), (std::vector<std::string>{"Z.vms", "run.vms"}));
        d.Click(qx::IDCANCEL);
    });
    ASSERT_TRUE(Main().RouteCommand(32892));
    EXPECT_EQ(CFileInfoBrowserDlg::FileBrowserMode(), 1);
    CFileInfoBrowserDlg::FileBrowserMode() = saved_mode;
}

TEST_F(Shell, MergeNoSortKeepsTheOrderOfTheClicksInTheFileBrowser)
{
    ASSERT_TRUE(Start({}));
    std::filesystem::create_directory(m_dir.Path("data"));
    const std::string a = CopyExample("data/a.vms"), b = CopyExample("data/b.vms");
    m_app.m_default_directory = m_dir.Path("data");
    CVamasFile example;
    ASSERT_TRUE(ReadVamasFile(example, Example()));
    const int saved_mode = CFileInfoBrowserDlg::FileBrowserMode();
    CFileInfoBrowserDlg::FileBrowserMode() = 1;
    // b.vms clicked first, then a.vms added: b is data set 0.
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Merge Files by Order of Selection");
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(1);
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(0, false, true);
        d.Click(CFileInfoBrowserDlg::kMergeId);
    });
    m_desktop.QueueAnswer(qx::MsgAnswer::No);  // "Transfer existing row labels?"
    ASSERT_TRUE(Main().RouteCommand(32953));
    EXPECT_EQ(CFileInfoBrowserDlg::FileBrowserMode(), 1);  // the file-type mode comes back
    CQuorXPSDoc* merged = ActiveDoc();
    ASSERT_TRUE(merged && merged->GetVamasFile());
    const CVamasFile& file = *merged->GetVamasFile();
    ASSERT_EQ(file.GetNumberOfBlocks(), 2 * example.GetNumberOfBlocks());
    std::vector<std::string> lines;
    file.GetBlock(0)->GetCommentLines(lines);
    bool names_b = false;
    for (const std::string& line : lines)
        names_b = names_b || line.find("b.vms") != std::string::npos;
    EXPECT_TRUE(names_b);

    // Convert and Merge No Sort converts only files without a VAMAS file:
    // with all present it still asks, and No ends the command.
    const size_t documents = Main().GetDocuments().size();
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(0);
        d.Click(CFileInfoBrowserDlg::kMergeId);
    });
    m_desktop.QueueAnswer(qx::MsgAnswer::No);
    ASSERT_TRUE(Main().RouteCommand(32952));
    ASSERT_FALSE(m_desktop.Messages().empty());
    EXPECT_EQ(m_desktop.Messages().back().rfind("Number of Files NOT yet converted = 0.\nNumber of EXISTING VAMAS "
                                                "Files corresponding to selected Files = 1\n\n",
                                                0),
              0u);
    EXPECT_EQ(Main().GetDocuments().size(), documents);
    CFileInfoBrowserDlg::FileBrowserMode() = saved_mode;
}

// A file that fails to convert for a merge is said once, in the words of
// the Convert command, and nothing is merged.
TEST_F(Shell, AFailedConversionForAMergeIsSaidAndMergesNothing)
{
    ASSERT_TRUE(Start({}));
    std::filesystem::create_directory(m_dir.Path("conv"));
    {
        std::ofstream(m_dir.Path("conv/a.txt")) << "0 0\n1 1\n2 4\n3 9\n4 16\n5 25\n";
        std::ofstream empty(m_dir.Path("conv/empty.xy"));
    }
    m_app.m_default_directory = m_dir.Path("conv");
    const int saved_mode = CFileInfoBrowserDlg::FileBrowserMode();
    CFileInfoBrowserDlg::FileBrowserMode() = 9;  // every file of the folder
    m_desktop.QueueDialog([](qx::CDialogDriver& d) {
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(0);
        d.List(CFileInfoBrowserDlg::kListId).ClickRow(1, false, true);
        d.Click(CFileInfoBrowserDlg::kMergeId);
    });
    const size_t documents = Main().GetDocuments().size();
    ASSERT_TRUE(Main().RouteCommand(32952));  // Convert and Merge No Sort
    EXPECT_EQ(m_desktop.Messages(), std::vector<std::string>{"empty.xy: the file is empty"});
    EXPECT_EQ(Main().GetDocuments().size(), documents);
    CFileInfoBrowserDlg::FileBrowserMode() = saved_mode;
}

TEST(MergeVamasFiles, DataSetNamesFromThePath)
{
    struct Case {
        std::string path;
        std::string data_set, comment;
    } cases[] = {
        {"/data/run/Data.VMS", "Data", "Data.VMS Dir:/data/run/"},
        {"/data/run/data.txt", "data.txt", "data.txt Dir:/data/run/"},
        {"plain.vms", "Dataset 3", "plain.vms"},
    };
    for (const Case& c : cases) {
        std::string data_set, comment;
        CMergeVamasFiles::SourceNames(c.path, 3, data_set, comment);
        EXPECT_EQ(data_set, c.data_set) << c.path;
        EXPECT_EQ(comment, c.comment) << c.path;
    }
}

TEST_F(Shell, StartupReadsTheDefaultTileSettingsOfTheSettingsFolder)
{
    const std::string data = m_dir.Path("data");
    std::filesystem::create_directories(data + "/QuorXPS.DEF");
    std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/data/QuorXPS.DEF/ParameterFile.txt",
                               data + "/QuorXPS.DEF/ParameterFile.txt");
    std::ofstream(data + "/QuorXPS.DEF/Settings.txt") << "Residual On\r\ndraw line width = 4\r\n";
    CDisplayDefaultsLink::DefaultTile() = CTileDisplay();
    ASSERT_TRUE(Start({}, data));
    EXPECT_EQ(CDisplayDefaultsLink::DefaultTile().m_draw_residual, 1);
    EXPECT_EQ(CDisplayDefaultsLink::DefaultTile().m_line_width, 4);
    // The tiles of a file opened then take them.
    ASSERT_TRUE(m_app.OpenVamasDocument(Example()));
    auto* view = dynamic_cast<CSpectrumPane*>(Main().GetActiveFrame()->GetPane(0));
    ASSERT_TRUE(view && view->GetTileCount() > 0);
    EXPECT_EQ(view->m_tiles[0].m_draw_residual, 1);
    EXPECT_EQ(view->m_tiles[0].m_line_width, 4);
    CDisplayDefaultsLink::DefaultTile() = CTileDisplay();
    CQuorXPSView::HasDefaultTileDisplay = false;
}

}  // namespace
