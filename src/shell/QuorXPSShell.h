// The application's windows and file commands: start-up of the main frame
// and the profile, the document templates found by name, opening and
// creating VAMAS documents, the recent-file list and the commands that
// need no open document (New, Open, Help, About, Exit). It is the last
// command target after the main frame, and it answers the application
// object's requests for documents.
//
// Definitions: QuorXPSShell.cpp (templates and documents),
// QuorXPSShellStartup.cpp (start-up and exit), QuorXPSShellCommands.cpp
// (file commands).
#pragma once

#include "app/ApplicationShell.h"
#include "platform/CommandTarget.h"
#include "platform/Profile.h"
#include "platform/RecentFileList.h"
#include "shell/QuorXPSDoc.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAllFilesLink;
class CConversionLink;
class CDisplayDefaultsLink;
class CConvertCommands;
class CConvertDispatcher;
class CMainFrame;
class CQuorXPSApp;

namespace qx {
class CDocument;
class CFrameWnd;
}

// A document template: its document string ("\nQuorXP\nQuorXP\n..."), the
// second field of which is the name it is found by, and the frame it opens.
struct CDocTemplate {
    std::string doc_string;
    std::function<std::unique_ptr<qx::CFrameWnd>()> make_frame;
    std::string GetDocName() const;
};

class CQuorXPSShell : public qx::CCommandTarget, public IApplicationShell {
public:
    // Start-up's outcome: the program runs or ends with the code.
    struct StartupOptions {
        std::vector<std::string> files;  // named on the command line
        std::string data_directory;      // the install root's folder; empty: no settings directory
        std::string user_data_directory; // the user's writable copy of it; empty: none
        // An installed program: the user's copy gains the shipped files it
        // lacks before the settings are read (else it is made on the first save).
        bool copy_shipped_settings = false;
        std::string profile_path;        // empty: the profile stays in memory
        // Shown: the window paints before the files open and the rest of
        // start-up runs; not shown: all is done before InitInstance returns.
        bool show = true;
        // Run once the first window has painted, before the rest of start-up;
        // false skips the rest (the program is leaving).
        std::function<bool()> when_shown;
        // Run once the files are open and the rest of start-up (the deferred
        // loads) is done.
        std::function<void()> when_ready;
        // A shown window's start: run after the message of a file named that
        // could not be opened, in place of the rest of start-up (the program ends).
        std::function<void()> when_failed;
    };

    // The convert and merge commands of the File menu.

    explicit CQuorXPSShell(CQuorXPSApp& app);
    ~CQuorXPSShell() override;
    CQuorXPSShell(const CQuorXPSShell&) = delete;
    CQuorXPSShell& operator=(const CQuorXPSShell&) = delete;

    // Reads the profile and the parameter file, registers the templates,
    // creates the main frame and opens the files named (or one new
    // document): shown, after the window's first paint. False when the main
    // window cannot be created, or, not shown, a file named cannot be opened.
    bool InitInstance(const StartupOptions& options);
    // Closes the help window; writes the tool-bar flags and the recent-file
    // list to the profile.
    void ExitInstance();
    CMainFrame* GetMainFrame() const { return m_main.get(); }
    qx::CProfile& GetProfile() { return m_profile; }
    // The messages of start-up (a settings file that could not be read...),
    // shown once the main window is up.
    const std::vector<std::string>& StartupNotes() const { return m_notes; }

    // ---- Templates.
    void RegisterTemplate(CDocTemplate doc_template) { m_templates.push_back(std::move(doc_template)); }
    const CDocTemplate* FindDocTemplate(const std::string& name) const;
    // Opens a document of the template: a new empty one for an empty path.
    qx::CDocument* OpenTemplateDocument(const CDocTemplate& doc_template, const std::string& path);
    // The open VAMAS documents, in the order they were opened.
    std::vector<CQuorXPSDoc*> GetVamasDocuments() const;

    // ---- Documents.
    // The file must open for reading; a document already open on the path is
    // activated. A VAMAS file that cannot be read opens showing why. Null
    // when the file cannot be opened (nothing shown).
    qx::CDocument* OpenDocumentFile(const std::string& path);
    CQuorXPSDoc* OpenVamasDocument(const std::string& path) override;
    CQuorXPSDoc* NewVamasDocument() override;
    CVamasFile* FindOpenVamasFile(const std::string& path) override;
    [[nodiscard]] qx::CFileResult ConvertFile(std::string& path) override;
    const void* ProgressOwner() override;
    void AddToRecentFileList(const std::string& path);
    const qx::CRecentFileList& GetRecentFileList() const { return m_recent; }
    void OnFileNew();
    void OnFileOpen();
    // Asks "Save ALL modified files?" and saves every modified VAMAS document that has a path.
    void SaveAllModifiedVamasFiles();
    void OpenHelpDocument();
    // The convert and merge commands; the dispatcher is made at first use.
    CConvertCommands& ConvertCommands();
    // The converter of every instrument file, made at its first use.
    CConvertDispatcher& Dispatcher();

private:
    void AddCommands();
    // Browse Files and the "No Sort" merges through the file browser dialog
    // (QuorXPSShellFileBrowser.cpp).
    void AddFileBrowserCommands();
    void OnBrowseFiles();
    void ConvertAndMerge(bool convert_first);
    // Converts the files chosen for a merge in place (with `reuse`, a file
    // whose VAMAS file exists stands for it); says why any failed and then
    // answers false.
    bool ConvertForMerging(std::vector<std::string>& paths, int filter_option, bool reuse);
    void AddToActiveFile(const std::vector<std::string>& paths);
    void ReadProfile();
    // The files named at start-up, or one new document; false (said) when
    // one cannot be opened.
    bool OpenStartupFiles(const std::vector<std::string>& files);
    // The application's Paste (ISO file): a new empty document first, then
    // the paste from its spectrum view.
    void PasteIntoNewDocument(bool iso_file);
    // The element libraries, the isotope table and the start-up messages.
    void FinishStartup();
    // The settings-folder pictures, once (they wait for the first paint when no document shows them).
    void LoadPictures();
    // The recent-file list to the profile (soon after) and the File menu.
    void RecentListChanged();
    // Writes the profile when a change waits for it.
    void FlushProfile();
    // The error text of a document whose file could not be read.
    void SetOpenErrorText(CQuorXPSDoc& doc) const;
    // The steps after a document's file was read: a file read joins the
    // recent-file list (and, with `side_file`, reads its side file); a file
    // that could not be read shows why in its window.
    void FinishOpening(CQuorXPSDoc& doc, const std::string& path, bool side_file);
    void OpenRecentFile(int index);

    CQuorXPSApp& m_app;
    std::unique_ptr<CMainFrame> m_main;
    std::vector<CDocTemplate> m_templates;
    qx::CProfile m_profile;
    qx::CRecentFileList m_recent{8};
    std::vector<std::string> m_notes;
    int m_untitled = 0;
    bool m_pictures_pending = false;
    bool m_profile_write_pending = false;
    // Tasks posted by the shell run only while this lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<CDisplayDefaultsLink> m_display_defaults;
    std::unique_ptr<CConvertDispatcher> m_dispatcher;
    std::unique_ptr<CConversionLink> m_conversion_link;
    std::unique_ptr<CConvertCommands> m_convert_commands;
    std::unique_ptr<CAllFilesLink> m_all_files;
};
