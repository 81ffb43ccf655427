/*
 * Opens and creates documents from registered templates, and keeps the recent-file list and the
 * profile in step with them. Both a path and a request for an empty document go through
 * OpenTemplateDocument, which hands the document to the main frame and gives it a window. For a
 * path, FinishOpening then records it as recent or puts the read error in that window. Changes to
 * the recent list are saved by one posted task, or by the destructor if that task has not run.
 */
#include "shell/QuorXPSShell.h"

#include "app/ApplicationLinks.h"
#include "app/QuorXPSApp.h"
#include "shell/AllFilesLink.h"
#include "shell/ChildFrame.h"
#include "shell/ConversionLink.h"
#include "shell/DisplayDefaultsLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "shell/ConvertCommands.h"
#include "convert/ConvertDispatcher.h"
#include "platform/DesktopServices.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

std::string CDocTemplate::GetDocName() const
{
    // Fields are separated by line feeds; the name is the second.
    const std::size_t first = doc_string.find('\n');
    if (first == std::string::npos)
        return {};
    const std::size_t second = doc_string.find('\n', first + 1);
    // For "\nQuorXP\nQuorXP\n..." first is 0 and second is 7, so 7 - 0 - 1 = 6 characters from
    // index 1 give "QuorXP". Without a second line feed the rest of the string is the name.
    return doc_string.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

CQuorXPSShell::CQuorXPSShell(CQuorXPSApp& app) : m_app(app), m_all_files(std::make_unique<CAllFilesLink>(*this))
{
    m_app.SetShell(this);
    m_app.SetOpenBrowsers(m_all_files.get());
}

void CQuorXPSShell::FlushProfile()
{
    if (!m_profile_write_pending)
        return;
    // Cleared before the save, so when both the posted task and the destructor call this, only the
    // first call writes.
    m_profile_write_pending = false;
    m_profile.Save();
}

CQuorXPSShell::~CQuorXPSShell()
{
    FlushProfile();
    // m_main is declared before the links, so member order alone would destroy it after them; the
    // reset takes the windows down first.
    m_main.reset();
    if (m_display_defaults)
        CQuorXPSApp::SetDisplayDefaultsTarget(nullptr);
    // Each pointer is cleared only while it still names this shell's object, so one registered
    // since then stays in place.
    if (m_app.GetShell() == this)
        m_app.SetShell(nullptr);
    if (m_app.GetOpenBrowsers() == m_all_files.get())
        m_app.SetOpenBrowsers(nullptr);
}

const CDocTemplate* CQuorXPSShell::FindDocTemplate(const std::string& name) const
{
    // The first match wins when names repeat. The result points into m_templates, which a later
    // RegisterTemplate may reallocate, so look it up again rather than keep it.
    for (const CDocTemplate& t : m_templates)
        if (t.GetDocName() == name)
            return &t;
    return nullptr;
}

qx::CDocument* CQuorXPSShell::OpenTemplateDocument(const CDocTemplate& doc_template, const std::string& path)
{
    if (!m_main)
        return nullptr;
    auto owned = std::make_unique<CQuorXPSDoc>();
    if (path.empty()) {
        if (!owned->OnNewDocument())
            return nullptr;
        // Titles run QuorXP1, QuorXP2 and so on. The number is used up here, even if no frame
        // opens afterwards.
        owned->SetTitle(doc_template.GetDocName() + std::to_string(++m_untitled));
    } else if (!owned->OnOpenDocument(path)) {
        return nullptr;
    }
    if (owned->GetTitle().empty()) {
        const std::size_t slash = path.find_last_of('/');
        owned->SetTitle(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    // The main frame owns the document from here and only a reference is kept, so a failure below
    // must ask the frame to drop it.
    qx::CDocument& doc = m_main->AddDocument(std::move(owned));
    std::unique_ptr<qx::CFrameWnd> frame = doc_template.make_frame();
    if (!frame || !m_main->OpenFrame(std::move(frame), doc)) {
        // No window shows it: the document does not stay behind.
        m_main->DropDocumentWithoutFrames(&doc);
        return nullptr;
    }
    m_main->SyncMenu();
    return &doc;
}

std::vector<CQuorXPSDoc*> CQuorXPSShell::GetVamasDocuments() const
{
    std::vector<CQuorXPSDoc*> docs;
    if (m_main)
        for (qx::CDocument* doc : m_main->GetDocuments())
            if (auto* vamas = dynamic_cast<CQuorXPSDoc*>(doc))
                docs.push_back(vamas);
    return docs;
}

void CQuorXPSShell::SetOpenErrorText(CQuorXPSDoc& doc) const
{
    // The window shows the read's message.
    const std::string& reason = doc.GetReadError();
    doc.SetErrorText(reason.empty() ? std::string("Error Opening VAMAS File") : "VAMAS File Error: " + reason);
}

void CQuorXPSShell::FinishOpening(CQuorXPSDoc& doc, const std::string& path, bool side_file)
{
    // A document can be open without a VAMAS file: that is how a failed read shows here. Its path
    // then stays off the recent list and its side file is not read.
    if (doc.GetVamasFile()) {
        AddToRecentFileList(path);
        if (side_file)
            doc.ReadSideFile(path);
    } else {
        // Set before the views update, so that they find the text when they draw.
        SetOpenErrorText(doc);
        doc.UpdateAllViews(nullptr);
    }
}

qx::CDocument* CQuorXPSShell::OpenDocumentFile(const std::string& path)
{
    if (path.empty())
        return nullptr;
    // A folder opens as a stream here but cannot be read.
    std::error_code error;
    // With the error_code overload a failed query does not throw but counts as "not a folder",
    // leaving the test stream to decide. A missing file thus returns null before any document is
    // made.
    if (std::filesystem::is_directory(path, error) || !std::ifstream(path, std::ios::binary).is_open())
        return nullptr;
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    // A document already open on the path comes to the front.
    for (CQuorXPSDoc* doc : GetVamasDocuments())
        if (doc->GetPathName() == path && !doc->GetFrames().empty()) {
            // Paths are compared as exact strings. The open document is returned as it stands: its
            // file is not read again and the recent list does not change.
            doc->GetFrames().front()->Activate();
            return doc;
        }
    const CDocTemplate* vamas = FindDocTemplate("QuorXP");
    auto* doc = vamas ? dynamic_cast<CQuorXPSDoc*>(OpenTemplateDocument(*vamas, path)) : nullptr;
    if (!doc)
        return nullptr;
    FinishOpening(*doc, path, true);
    return doc;
}

// Unlike OpenDocumentFile, this neither tests the file first nor looks for a document already open
// on the path, and it leaves the side file unread.
CQuorXPSDoc* CQuorXPSShell::OpenVamasDocument(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const CDocTemplate* vamas = FindDocTemplate("QuorXP");
    if (!vamas)
        return nullptr;
    auto* doc = dynamic_cast<CQuorXPSDoc*>(OpenTemplateDocument(*vamas, path));
    if (!doc)
        return nullptr;
    FinishOpening(*doc, path, false);
    return doc;
}

CQuorXPSDoc* CQuorXPSShell::NewVamasDocument()
{
    const CDocTemplate* vamas = FindDocTemplate("QuorXP");
    return vamas ? dynamic_cast<CQuorXPSDoc*>(OpenTemplateDocument(*vamas, std::string())) : nullptr;
}

CVamasFile* CQuorXPSShell::FindOpenVamasFile(const std::string& path)
{
    // Compares the name held by each document's VAMAS file, not the document's own path as
    // OpenDocumentFile does.
    for (CQuorXPSDoc* doc : GetVamasDocuments())
        if (CVamasFile* file = doc->GetVamasFile(); file && file->GetFileName() == path)
            return file;
    return nullptr;
}

const void* CQuorXPSShell::ProgressOwner()
{
    return m_main ? m_main->GetActiveBrowserView() : nullptr;
}

void CQuorXPSShell::AddToRecentFileList(const std::string& path)
{
    // Only VAMAS files: the first ".vms" (any case) must end the path.
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "/d/a.vms" has 8 characters and a match at 4, and 4 + 4 = 8, so it is added. "/d/a.vms.bak"
    // also matches at 4 but has 12 characters, so it is skipped.
    const std::size_t at = lower.find(".vms");
    if (at == std::string::npos || at + 4 != lower.size())
        return;
    m_recent.Add(path);
    if (const std::size_t slash = path.find_last_of('/'); slash != std::string::npos)
        m_app.m_default_directory = path.substr(0, slash);
    RecentListChanged();
}

void CQuorXPSShell::RecentListChanged()
{
    // The profile file is written once after the current work, for one open
    // or for a batch of them (and at the latest when the shell goes).
    m_profile.SetWriteThrough(false);
    m_recent.WriteList(m_profile);
    m_profile.SetWriteThrough(true);
    // The flag lets a batch share one task: five files opened before the task runs post it once.
    if (!m_profile_write_pending) {
        m_profile_write_pending = true;
        // The task holds a plain this, so the weak pointer must be tested before any member is
        // touched; it expires with the shell.
        qx::Desktop().Post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.expired())
                FlushProfile();
        });
    }
    if (m_main) {
        std::vector<std::string> paths;
        for (int i = 0; i < m_recent.GetCount(); ++i)
            paths.push_back(m_recent[i]);
        m_main->SetRecentFiles(std::move(paths));
    }
}
