#include "shell/QuorXPSShell.h"

#include "app/QuorXPSApp.h"
#include "app/SettingsDirectory.h"
#include "platform/DesktopReporter.h"
#include "shell/ChildFrame.h"
#include "shell/DisplayDefaultsLink.h"
#include "shell/MainFrame.h"
#include "shell/ReportLink.h"
#include "shell/QuorXPSDoc.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "reports/HelpViewer.h"
#include "vamas/VamasLineShapeFile.h"

#include <memory>
#include <fstream>

namespace {

constexpr const char* kSection = "Quor Software Ltd Applications";

// The profile values of the tool-bar flags, in the order they are written.
struct FlagEntry {
    const char* entry;
    bool CQuorXPSApp::*flag;
};
const FlagEntry kFlags[] = {
    {"QuorXPS SIMS", &CQuorXPSApp::m_show_sims_bar},
    {"QuorXPS SHORTCUT", &CQuorXPSApp::m_show_shortcut_bar},
    {"QuorXPS SMALL SHORTCUT", &CQuorXPSApp::m_show_small_shortcut_bar},
    {"QuorXPS PROCESS SHORTCUT", &CQuorXPSApp::m_show_processing_shortcut_bar},
    {"QuorXPS 48 Toolbar", &CQuorXPSApp::m_show_large_tool_bar},
    {"QuorXPS 48 Display Toolbar", &CQuorXPSApp::m_show_large_options_bar},
    {"QuorXPS 48 SIMS", &CQuorXPSApp::m_show_large_sims_bar},
};

}  // namespace

void CQuorXPSShell::ReadProfile()
{
    if (!m_profile.Load())
        m_notes.push_back("The settings file " + m_profile.Path() +
                          " could not be read; the program starts with its defaults.");
    for (const FlagEntry& f : kFlags)
        m_app.*(f.flag) = m_profile.GetString(kSection, f.entry) == "TRUE";
    m_app.m_browser_background_picture = true;
    m_recent.ReadList(m_profile);
    if (m_recent.GetCount() > 0)
        if (const std::size_t slash = m_recent[0].find_last_of('/'); slash != std::string::npos)
            m_app.m_default_directory = m_recent[0].substr(0, slash);
}

bool CQuorXPSShell::InitInstance(const StartupOptions& options)
{
    m_profile = qx::CProfile(options.profile_path);
    ReadProfile();
    m_display_defaults = std::make_unique<CDisplayDefaultsLink>(
        [this] { return m_main && m_main->GetActiveSpectrumView() != nullptr; });
    CQuorXPSApp::SetDisplayDefaultsTarget(m_display_defaults.get());
    if (!options.data_directory.empty()) {
        // The parameter file's passes and the display defaults, from the
        // user's copy of the settings once there is one.
        const CSettingsDirectory settings(options.data_directory, options.user_data_directory);
        if (options.copy_shipped_settings)
            if (const std::string problem = settings.StartUserCopy(); !problem.empty())
                m_notes.push_back(problem);
        if (const std::string problem = settings.LoadInto(m_app); !problem.empty())
            m_notes.push_back(problem);
    } else {
        m_app.ReadStartupParameters();
        m_app.ReadParameterFile();
    }
    // Data line shapes parsed without a file of their own read the
    // application's current file.
    CLineShapeServices services;
    services.find_current_file = []() -> std::unique_ptr<CLineShapeDataFile> {
        const CQuorXPSApp* app = GetQuorXPSApp();
        CVamasFile* file = app != nullptr ? app->FindCurrentVamasFile() : nullptr;
        return file != nullptr ? std::make_unique<CVamasLineShapeFile>(*file) : nullptr;
    };
    SetLineShapeServices(std::move(services));

    RegisterTemplate({"\nQuorXP\nQuorXP\nQuorXP Files (*.vms)\n.vms\nQuorXPS.Document\nQuorXP Document",
                      [] { return std::make_unique<CChildFrame>(); }});
    RegisterTemplate({"\nReport\nReport\nReport  Files (*.txt)\n.txt\nReport.Document\nReport Document",
                      [] { return CReportLink::MakeReportFrame("Report"); }});
    for (const char* name : {"Quant", "RQuant", "CQuant", "BQuant"})
        RegisterTemplate({std::string("\n") + name + "\n" + name + "\nQuant Report (*.txt)\n.txt\nReport.Document\nReport Document",
                          [report = std::string(name)] { return CReportLink::MakeReportFrame(report); }});
    // The help template exists while help is on; the Help command finds it by
    // its name and shows the help viewer.
    if (m_app.m_html_help_enabled)
        RegisterTemplate({"\nHtmDoc\nHtmDoc\nHtml Doc (*.htm)\n.htm\nHtml.Document\nHtml Document", {}});

    m_main = std::make_unique<CMainFrame>();
    m_main->SetApplicationTarget(this);
    AddCommands();
    std::vector<std::string> recent;
    for (int i = 0; i < m_recent.GetCount(); ++i)
        recent.push_back(m_recent[i]);
    m_main->SetRecentFiles(std::move(recent));
    if (!m_main->Create()) {
        m_main.reset();
        return false;
    }
    if (!options.show) {
        m_main->StartCommandServer();
        if (!OpenStartupFiles(options.files))
            return false;
        FinishStartup();
        if (options.when_ready)
            options.when_ready();
        return true;
    }
    // The window paints first; the files named, the command server and the
    // rest of start-up wait for the turn of events after that paint, and the
    // libraries load in the turn after, before any command can reach them.
    // Neither step runs once the shell is gone.
    m_main->Show(true);
    m_main->AfterFirstPaint([this, alive = std::weak_ptr<int>(m_alive), options] {
        if (alive.expired() || (options.when_shown && !options.when_shown()) || alive.expired())
            return;  // (the shell may go in when_shown)
        if (!OpenStartupFiles(options.files)) {
            if (options.when_failed)
                options.when_failed();
            return;
        }
        m_main->StartCommandServer();
        qx::Desktop().Post([this, alive, when_ready = options.when_ready] {
            if (alive.expired())
                return;
            FinishStartup();
            if (when_ready)
                when_ready();
        });
    });
    return true;
}

bool CQuorXPSShell::OpenStartupFiles(const std::vector<std::string>& files)
{
    // A file named on the command line that cannot be opened ends the start.
    for (const std::string& path : files)
        if (!OpenDocumentFile(path)) {
            qx::Desktop().Message("Failed in ProcessShellCommand", qx::MsgButtons::Ok, qx::MsgIcon::Error);
            return false;
        }
    if (files.empty())
        OnFileNew();
    // The settings-folder pictures show in documents without a file (and
    // print): with every document on its file they load with the libraries.
    m_pictures_pending = true;
    for (CQuorXPSDoc* doc : GetVamasDocuments())
        if (!doc->GetVamasFile()) {
            LoadPictures();
            break;
        }
    return true;
}

void CQuorXPSShell::LoadPictures()
{
    if (!m_pictures_pending)
        return;
    m_pictures_pending = false;
    m_app.LoadLogoBitmap();
    m_app.LoadMessageBitmaps();
}

void CQuorXPSShell::FinishStartup()
{
    if (m_pictures_pending) {
        LoadPictures();
        // A spectrum view that may draw them (a tile of the slide-show geometry) shows them now.
        if (m_main)
            for (qx::CFrameWnd* frame : m_main->GetFrames())
                if (qx::CView* view = frame->GetPaneCount() > 0 ? frame->GetPane(0) : nullptr)
                    view->Invalidate(false);
    }
    m_app.SetLibraryReporter(qx::DesktopReporter());
    m_app.LoadInstallLibraries();
    m_app.GetFormulaMass("C * 2 + H * 5", &qx::DesktopReporter());
    for (const std::string& note : m_notes)
        qx::Desktop().Message(note, qx::MsgButtons::Ok, qx::MsgIcon::Warning);
}

void CQuorXPSShell::ExitInstance()
{
    // The help window goes with the program, while its backend still runs.
    CHelpViewer::Close();
    m_profile.SetWriteThrough(false);
    for (const FlagEntry& f : kFlags)
        m_profile.WriteString(kSection, f.entry, m_app.*(f.flag) ? "TRUE" : "FALSE");
    m_recent.WriteList(m_profile);
    m_profile.Save();
    m_profile_write_pending = false;
}
