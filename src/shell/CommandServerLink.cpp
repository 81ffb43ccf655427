#include "shell/CommandServerLink.h"

#include "app/ApplicationLinks.h"
#include "app/QuorXPSApp.h"
#include "platform/DesktopReporter.h"
#include "shell/BatchProcessor.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "platform/FrameWnd.h"
#include "view/QuorXPSView.h"
#include "vamas/VamasFile.h"

#include <filesystem>

CCommandServerLink::CCommandServerLink(CMainFrame& frame) : m_frame(frame) {}

CCommandServerLink::~CCommandServerLink() = default;

CQuorXPSDoc* CCommandServerLink::OpenNew(const std::string& path)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr || path.empty())
        return nullptr;
    // The new browser leaves the other files' selections alone.
    app->m_server_opening_file = true;
    CQuorXPSDoc* doc = CQuorXPSDoc::From(app->OpenVamasDocument(path));
    app->m_server_opening_file = false;
    return doc;
}

CQuorXPSDoc* CCommandServerLink::FindDocument(const std::string& path, bool server_only) const
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
    for (qx::CDocument* document : m_frame.GetDocuments()) {
        auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
        CVamasFile* file = doc ? doc->GetVamasFile() : nullptr;
        if (file == nullptr || (server_only && doc->GetServerUse() == 0))
            continue;
        if (file->GetFileName() == path)
            return doc;
        // The server's paths have their links followed; a document opened
        // through a link is the same file.
        std::error_code other;
        if (!error && std::filesystem::weakly_canonical(file->GetFileName(), other) == wanted && !other)
            return doc;
    }
    return nullptr;
}

void CCommandServerLink::Use(CQuorXPSDoc& doc)
{
    if (doc.GetServerUse() != 0)
        doc.SetServerUse(++m_uses);
}

void CCommandServerLink::Close(CQuorXPSDoc* doc)
{
    // Read from disk and not changed since: nothing to ask about.
    doc->SetModifiedFlag(false);
    m_frame.CloseDocument(doc);
}

void CCommandServerLink::KeepBound(const CQuorXPSDoc* keep)
{
    for (;;) {
        int count = 0;
        CQuorXPSDoc* oldest = nullptr;
        for (qx::CDocument* document : m_frame.GetDocuments()) {
            auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
            if (doc == nullptr || doc->GetServerUse() == 0)
                continue;
            ++count;
            if (doc != keep && !doc->IsModified() && (!oldest || doc->GetServerUse() < oldest->GetServerUse()))
                oldest = doc;
        }
        if (count <= kMaxServerDocuments || oldest == nullptr)
            return;
        Close(oldest);
    }
}

bool CCommandServerLink::HasRoomForDocument(const std::string& path)
{
    if (FindDocument(path, true) != nullptr)
        return true;  // taken again, or read anew in its place
    int count = 0;
    bool closable = false;
    for (qx::CDocument* document : m_frame.GetDocuments()) {
        auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
        if (doc == nullptr || doc->GetServerUse() == 0)
            continue;
        ++count;
        closable = closable || !doc->IsModified();
    }
    return count < kMaxServerDocuments || closable;
}

CQuorXPSDoc* CCommandServerLink::OpenForServer(const std::string& path)
{
    // Changed documents are never closed unasked: with the bound reached by
    // them, no further one is opened.
    if (!HasRoomForDocument(path))
        return nullptr;
    if (CQuorXPSDoc* earlier = FindDocument(path, true)) {
        // Changed since (by a command or by the user): kept as it is.
        if (earlier->IsModified()) {
            Use(*earlier);
            return earlier;
        }
        Close(earlier);
    }
    CQuorXPSDoc* doc = OpenNew(path);
    if (doc == nullptr)
        return nullptr;
    if (doc->GetVamasFile() == nullptr) {
        Close(doc);
        return nullptr;
    }
    doc->SetServerUse(++m_uses);
    KeepBound(doc);
    return doc;
}

bool CCommandServerLink::OpenVamasDocument(const std::string& path)
{
    return OpenForServer(path) != nullptr;
}

bool CCommandServerLink::SaveVamasFileCopy(const std::string& path, const std::string& copy)
{
    CQuorXPSDoc* doc = FindDocument(path);
    if (doc == nullptr)
        return false;
    Use(*doc);
    doc->GetVamasFile()->SetReporter(qx::DesktopReporter());
    return doc->GetVamasFile()->Write(copy, GetAppProgressOwner()).Ok();
}

bool CCommandServerLink::ProcessOpenVamasFile(const std::string& path, const std::string& command)
{
    CQuorXPSDoc* doc = FindDocument(path);
    if (doc == nullptr)
        return false;
    Use(*doc);
    doc->GetVamasFile()->ApplyCommandOptions(command);
    // Its data changed: it is no longer the file on disk, and so never closed unasked.
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr);
    return true;
}

qx::CFileResult CCommandServerLink::ConvertFile(std::string& path)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    return app != nullptr ? app->ConvertFile(path) : qx::CFileResult{};
}

bool CCommandServerLink::DisplayFile(int mode, const std::string& path, const std::string& tff,
                                     const std::string& picture)
{
    // A display stays open as a server document; a picture or print job
    // opens its own and closes it again.
    CQuorXPSDoc* doc = mode == 0 ? OpenForServer(path) : OpenNew(path);
    if (doc == nullptr)
        return false;
    if (CVamasFile* file = doc->GetVamasFile())
        CBatchProcessor::EstimateRegionErrors(*file);
    CQuorXPSView* view = nullptr;
    for (qx::CView* candidate : doc->GetViews())
        if ((view = dynamic_cast<CQuorXPSView*>(candidate)) != nullptr)
            break;
    if (qx::CFrameWnd* frame = view ? view->GetParentFrame() : nullptr) {
        // A display stays open as an icon; a picture or print job is drawn out of sight.
        if (mode == 0) {
            frame->Show(qx::FrameShow::Minimized);
        } else {
            frame->Show(qx::FrameShow::Maximized);
            frame->Show(qx::FrameShow::Hidden);
        }
    }
    bool ok = view != nullptr && view->ReadTileFormatFile(tff, false, false, false);
    if (ok && mode == 1) {
        ok = view->SaveAllPagesMetafile(picture);
    } else if (ok && mode == 2) {
        // Straight to the default printer: no dialog waits for an answer.
        view->m_print_direct = 1;
        ok = view->PrintView(false) > 0;
    }
    if (mode != 0)
        Close(doc);
    return ok;
}

void CCommandServerLink::CloseApplication()
{
    m_frame.PostClose();
}
