/*
 * Holds the views of a document frame and passes requests on to the document, the main window and
 * the backend host. The frame owns its views through m_panes, while those three are plain pointers
 * set by Attach and may be null. Replacing the views follows a fixed order: the active view is
 * given up, the old panes are destroyed, the new ones are linked to frame and document, and then
 * host and main window are told.
 */
#include "platform/FrameWnd.h"

#include "platform/Document.h"
#include "platform/MainWindow.h"
#include "platform/ReleaseHost.h"
#include "platform/View.h"

#include <algorithm>

namespace qx {

CFrameWnd::~CFrameWnd()
{
    // The document holds plain pointers to the views, so they are taken off its list before
    // m_panes destroys them.
    for (CView* view : GetAllViews())
        if (CDocument* doc = view->GetDocument())
            doc->RemoveView(view);
}

void CFrameWnd::ReleaseActiveView()
{
    // The main window must not keep a view that is about to go.
    m_active_view = nullptr;
    if (m_main)
        m_main->ActiveViewChanged(this);
}

std::vector<CView*> CFrameWnd::GetAllViews() const
{
    std::vector<CView*> views;
    for (const auto& v : m_panes)
        views.push_back(v.get());
    return views;
}

bool CFrameWnd::CanClose()
{
    return !m_document || m_document->CanCloseFrame(this);
}

void CFrameWnd::SetView(std::unique_ptr<CView> view)
{
    ReleaseActiveView();
    m_panes.clear();
    // A null view leaves the frame with no pane and no active view; the host is told all the same.
    if (view) {
        view->SetFrame(this);
        if (m_document)
            m_document->AddView(view.get());
        m_panes.push_back(std::move(view));
    }
    m_active_view = m_panes.empty() ? nullptr : m_panes.front().get();
    if (m_host)
        m_host->PanesChanged();
    if (m_main)
        m_main->ActiveViewChanged(this);
}

void CFrameWnd::SetSplitViews(std::unique_ptr<CView> left, std::unique_ptr<CView> right, int left_width, int min_width)
{
    ReleaseActiveView();
    m_panes.clear();
    // Both views must be given, as they are used without a null test.
    for (auto* v : {&left, &right}) {
        (*v)->SetFrame(this);
        if (m_document)
            m_document->AddView(v->get());
        m_panes.push_back(std::move(*v));
    }
    // Stored before PanesChanged, so the host can already ask for the widths while it builds the
    // windows.
    m_initial_left = left_width < 0 ? 0 : left_width;
    m_min_width = min_width;
    m_active_view = m_panes.front().get();
    if (m_host)
        m_host->PanesChanged();
    if (m_main)
        m_main->ActiveViewChanged(this);
}

CView* CFrameWnd::GetPane(int column) const
{
    if (column < 0 || column >= GetPaneCount())
        return nullptr;
    return m_panes[static_cast<std::size_t>(column)].get();
}

void CFrameWnd::SetColumnWidths(int left, int right, int min_width)
{
    if (m_host && IsSplit())
        m_host->SetColumnWidths(left, right, min_width);
}

CSize CFrameWnd::GetClientSize() const
{
    return m_host ? m_host->ClientSize() : CSize();
}

void CFrameWnd::SetActiveView(CView* view)
{
    if (view == m_active_view)
        return;
    // Set before the host is called: if focusing the view leads back here with the same view, the
    // test above ends the call.
    m_active_view = view;
    if (m_host && view)
        m_host->FocusView(*view);
    if (m_main)
        m_main->ActiveViewChanged(this);
}

std::string CFrameWnd::GetTitle() const
{
    if (!m_document)
        return {};
    const std::vector<CFrameWnd*> frames = m_document->GetFrames();
    const auto at = std::find(frames.begin(), frames.end(), this);
    if (frames.size() < 2 || at == frames.end())
        return m_document->GetTitle();
    // The position counts from 0, so the second of three frames of "Run" is captioned "Run:2".
    return m_document->GetTitle() + ":" + std::to_string(at - frames.begin() + 1);
}

void CFrameWnd::UpdateFrameTitle()
{
    if (m_host)
        m_host->TitleChanged();
}

void CFrameWnd::Show(FrameShow how)
{
    if (m_host)
        m_host->Show(how);
}

FrameShow CFrameWnd::GetShowState() const
{
    return m_host ? m_host->ShowState() : FrameShow::Hidden;
}

void CFrameWnd::Activate()
{
    if (m_host)
        m_host->Activate();
    if (m_main)
        m_main->FrameActivated(this);
}

bool CFrameWnd::Close()
{
    if (!CanClose())
        return false;
    if (m_main)
        m_main->DestroyFrame(this);  // deletes this
    // The frame may be gone by now, so no member may be used after DestroyFrame.
    return true;
}

void CFrameWnd::Attach(CMainWindow* main, CDocument* document, IFrameHost* host)
{
    m_main = main;
    m_document = document;
    m_host = host;
}

void CFrameWnd::Detach()
{
    for (CView* view : GetAllViews()) {
        // OnDestroy comes first, while the view still has its host and document.
        view->OnDestroy();
        view->AttachHost(nullptr);
        if (m_document)
            m_document->RemoveView(view);
        view->SetDocument(nullptr);
    }
    ReleaseHost(m_host);
}

}  // namespace qx
