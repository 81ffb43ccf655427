/*
 * Keeps a document and its views linked, and passes the document's title, updates and save
 * question on to them. Frames are not stored: GetFrames derives them from the view list each time,
 * and both the title refresh and the close check rely on that. Closing runs from CanCloseFrame
 * through SaveModified to DoFileSave, and a false from any step keeps the frame open.
 */
#include "platform/Document.h"

#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"

#include <algorithm>
#include <atomic>

namespace qx {

CDocument::CDocument()
{
    // The counter is shared and atomic, so documents made on different threads still get distinct
    // serials; the first one gets 1.
    static std::atomic<std::uint64_t> made{0};
    m_serial = ++made;
}

CDocument::~CDocument()
{
    // Views can outlive the document, so each one drops its pointer here.
    for (CView* view : m_views)
        view->SetDocument(nullptr);
}

void CDocument::SetPathName(std::string path)
{
    m_path = std::move(path);
    // Either separator counts: "a/b\run.txt" gives the title "run.txt", and a path without one is
    // the title as a whole.
    const auto slash = m_path.find_last_of("/\\");
    SetTitle(slash == std::string::npos ? m_path : m_path.substr(slash + 1));
}

void CDocument::SetTitle(std::string title)
{
    m_title = std::move(title);
    UpdateFrameTitles();
}

void CDocument::UpdateFrameTitles()
{
    for (CFrameWnd* frame : GetFrames())
        frame->UpdateFrameTitle();
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->SetDocument(this);
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocument::UpdateAllViews(CView* sender, long hint)
{
    // Walking a copy keeps the loop valid when an OnUpdate adds or removes views.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint);
}

std::vector<CFrameWnd*> CDocument::GetFrames() const
{
    std::vector<CFrameWnd*> frames;
    // Views without a frame are skipped, and a frame holding several views is listed once.
    for (CView* view : m_views)
        if (CFrameWnd* f = view->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    return frames;
}

bool CDocument::SaveModified()
{
    if (!m_modified)
        return true;
    const std::string name = m_title.empty() ? std::string("Untitled") : m_title;
    switch (Desktop().Message("Save changes to " + name + "?", MsgButtons::YesNoCancel, MsgIcon::Question)) {
    case MsgAnswer::Yes:
        return DoFileSave();
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

bool CDocument::DoFileSave()
{
    std::string path = m_path;
    if (path.empty()) {
        FileDialogSpec spec;
        spec.title = "Save As";
        spec.default_name = m_title;
        auto chosen = Desktop().ChooseSaveFile(spec);
        if (!chosen)
            return false;
        path = *chosen;
    }
    if (!OnSaveDocument(path))
        return false;
    // Path and flag change only after a successful write, so a failed or cancelled save leaves
    // both as they were.
    if (path != m_path)
        SetPathName(path);
    m_modified = false;
    return true;
}

bool CDocument::CanCloseFrame(CFrameWnd* frame)
{
    const auto frames = GetFrames();
    // A document shown in no frame also counts as last and asks; with two frames left, either
    // closes without a question.
    const bool last = frames.empty() || (frames.size() == 1 && frames.front() == frame);
    return !last || SaveModified();
}

}  // namespace qx
