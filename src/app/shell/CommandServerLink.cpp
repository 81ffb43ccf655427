/*
 * Carries out the command server's requests on the application's documents and windows. Opening
 * and displaying a file go through the application object and yield a new document, while copying
 * and processing look for a document already open under the given path and fail when there is
 * none. Displaying runs its steps on one view of the new document: load the tile format, then draw
 * or print if the mode asks for it.
 */
#include "app/shell/CommandServerLink.h"

#include "app/QuorXPSApp.h"
#include "app/shell/BatchProcessor.h"
#include "app/shell/MainFrame.h"
#include "app/shell/QuorXPSDoc.h"
#include "convert/ConvertDispatcher.h"
#include "platform/FrameWnd.h"
#include "view/QuorXPSView.h"
#include "vamas/VamasFile.h"

CCommandServerLink::CCommandServerLink(CMainFrame& frame) : m_frame(frame) {}

CCommandServerLink::~CCommandServerLink() = default;

CQuorXPSDoc* CCommandServerLink::OpenForServer(const std::string& path)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr || path.empty())
        return nullptr;
    // The new browser leaves the other files' selections alone.
    app->m_server_opening_file = true;
    CQuorXPSDoc* doc = app->OpenVamasDocument(path);
    // Cleared before the result is looked at, so a failed open leaves the flag off too.
    app->m_server_opening_file = false;
    return doc;
}

// Paths are compared as plain strings: "/data/./a.vms" does not find a document opened as
// "/data/a.vms". If two documents share a path, the first in the frame's list is taken. A document
// returned here has a file, so callers use GetVamasFile() without a null check.
CQuorXPSDoc* CCommandServerLink::FindDocument(const std::string& path) const
{
    for (qx::CDocument* document : m_frame.GetDocuments()) {
        auto* doc = dynamic_cast<CQuorXPSDoc*>(document);
        CVamasFile* file = doc ? doc->GetVamasFile() : nullptr;
        if (file && file->GetFileName() == path)
            return doc;
    }
    return nullptr;
}

bool CCommandServerLink::OpenVamasDocument(const std::string& path)
{
    CQuorXPSDoc* doc = OpenForServer(path);
    return doc != nullptr && doc->GetVamasFile() != nullptr;
}

bool CCommandServerLink::SaveVamasFileCopy(const std::string& path, const std::string& copy)
{
    CQuorXPSDoc* doc = FindDocument(path);
    return doc != nullptr && doc->GetVamasFile()->Write(copy) != 0;
}

bool CCommandServerLink::ProcessOpenVamasFile(const std::string& path, const std::string& command)
{
    CQuorXPSDoc* doc = FindDocument(path);
    if (doc == nullptr)
        return false;
    doc->GetVamasFile()->ApplyCommandOptions(command);
    doc->UpdateAllViews(nullptr);
    return true;
}

bool CCommandServerLink::ConvertFile(std::string& path)
{
    // The readers are registered once, at the first conversion; later requests reuse the
    // dispatcher.
    if (!m_dispatcher) {
        m_dispatcher = std::make_unique<CConvertDispatcher>();
        RegisterFormatReaders(*m_dispatcher);
    }
    return m_dispatcher->ConvertFile(path, 0, 0) != 0;
}

bool CCommandServerLink::DisplayFile(int mode, const std::string& path, const std::string& tff,
                                     const std::string& picture)
{
    CQuorXPSDoc* doc = OpenForServer(path);
    if (doc == nullptr)
        return false;
    if (CVamasFile* file = doc->GetVamasFile())
        CBatchProcessor::EstimateRegionErrors(*file);
    CQuorXPSView* view = nullptr;
    // The cast is assigned inside the test, so view is null again after the loop when no candidate
    // matches.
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
    // Also reached when the tile format, picture or print failed, so modes 1 and 2 leave no
    // document behind.
    if (mode != 0)
        m_frame.CloseDocument(doc);
    return ok;
}

void CCommandServerLink::CloseApplication()
{
    m_frame.PostClose();
}
