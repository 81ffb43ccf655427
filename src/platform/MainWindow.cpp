/*
 * Runs a multiple-document main window as a model that reports its changes to a backend host, and
 * works without one before Create and after Destroy. Frames and documents are owned in two lists;
 * a document is dropped when its last frame is destroyed. Activation passes from a frame through
 * FrameActivated or ActiveViewChanged to NotifyActivation, which tells the old and the new view.
 * Commands, their enable states and the status texts all go along one chain of targets that starts
 * at the active view, so the active frame decides who answers.
 */
#include "platform/MainWindow.h"

#include "platform/DesktopServices.h"
#include "platform/Document.h"
#include "platform/FileDialogFolder.h"
#include "platform/FrameWnd.h"
#include "platform/ReleaseHost.h"
#include "platform/View.h"

#include <algorithm>
#include <utility>

namespace qx {

CMainWindow::CMainWindow() = default;

CMainWindow::~CMainWindow()
{
    // Taking the frames down through DestroyFrame sends each document its OnCloseDocument, which
    // plain destruction of the member lists would not do. Nothing is asked about unsaved changes
    // here.
    Destroy();
}

void CMainWindow::SetTitle(std::string title)
{
    m_title = std::move(title);
    UpdateCaption();
}

std::string CMainWindow::GetCaption() const
{
    // The application's title alone, never the active document's name.
    return m_title;
}

void CMainWindow::UpdateCaption()
{
    // Activation and every idle turn end up here, so the last caption is remembered and the host
    // hears of it only when it differs.
    std::string caption = GetCaption();
    if (caption == m_shown_caption)
        return;
    m_shown_caption = std::move(caption);
    if (m_host)
        m_host->TitleChanged();
}

void CMainWindow::SetMenu(std::vector<MenuItem> menu_bar)
{
    m_menu = std::move(menu_bar);
    if (m_host)
        m_host->MenuChanged();
}

void CMainWindow::SetStatusPanes(std::vector<StatusPaneSpec> panes)
{
    m_panes = std::move(panes);
    // The states run parallel to m_panes, the same index meaning the same pane; Pane() relies on
    // this. Widths start again at 0 and are measured only in Create or SetPaneTextFitted.
    m_pane_states.assign(m_panes.size(), PaneState{});
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_pane_states[i].text = m_panes[i].text;
}

bool CMainWindow::Create()
{
    // A window that already has a host is left as it is, and the second call reports failure.
    if (m_host)
        return false;
    m_host = Desktop().CreateMainWindowHost(*this);
    if (!m_host)
        return false;
    // The host is stored in m_host before this step, so OnCreate can already open frames on it and
    // Destroy can release it if either call fails.
    if (!m_host->Create() || !OnCreate()) {
        Destroy();
        return false;
    }
    // Measuring needs the host, so the declared texts get their widths only now.
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_pane_states[i].width = m_host->MeasurePaneText(m_panes[i].text);
    return true;
}

void CMainWindow::Show(bool maximized)
{
    if (m_host)
        m_host->Show(maximized);
}

void CMainWindow::AfterFirstPaint(std::function<void()> task)
{
    if (m_host)
        m_host->AfterFirstPaint(std::move(task));
    else
        Desktop().Post(std::move(task));
}

CDocument& CMainWindow::AddDocument(std::unique_ptr<CDocument> document)
{
    m_documents.push_back(std::move(document));
    return *m_documents.back();
}

// Without a host, a frame or a frame host the call fails and leaves `document` in the list, for
// the caller to drop with DropDocumentWithoutFrames. A failure after Attach goes through
// DestroyFrame, which may drop the document too, so the reference must not be used after a null
// result.
CFrameWnd* CMainWindow::OpenFrame(std::unique_ptr<CFrameWnd> frame, CDocument& document)
{
    if (!m_host || !frame)
        return nullptr;
    CFrameWnd* f = frame.get();
    IFrameHost* host = m_host->CreateFrameHost(*f);
    if (!host)
        return nullptr;
    // The list takes ownership before Attach, because DestroyFrame finds only frames that are in
    // the list; `f` stays usable since the frame object itself does not move.
    m_frames.push_back(std::move(frame));
    f->Attach(this, &document, host);
    if (!f->OnCreateClient(document) || f->GetPaneCount() == 0) {
        DestroyFrame(f);
        return nullptr;
    }
    f->RecalcLayout();
    // The document's frames are numbered anew, this one with them.
    document.UpdateFrameTitles();
    // The views get their first update after layout and titles are settled, and before activation
    // tells one of them that it is active.
    for (int i = 0; i < f->GetPaneCount(); ++i)
        f->GetPane(i)->OnInitialUpdate();
    f->ActivateFrame();
    return f;
}

std::vector<CDocument*> CMainWindow::GetDocuments() const
{
    std::vector<CDocument*> docs;
    for (const auto& d : m_documents)
        docs.push_back(d.get());
    return docs;
}

std::vector<CFrameWnd*> CMainWindow::GetFrames() const
{
    std::vector<CFrameWnd*> frames;
    for (const auto& f : m_frames)
        frames.push_back(f.get());
    return frames;
}

CView* CMainWindow::GetActiveView() const
{
    return m_active_frame ? m_active_frame->GetActiveView() : nullptr;
}

CDocument* CMainWindow::GetActiveDocument() const
{
    return m_active_frame ? m_active_frame->GetDocument() : nullptr;
}

// Works only on frames in the list; an unknown pointer is compared but never dereferenced. The
// document pointer is read first, because the frame is gone by the time the titles and the
// document are dealt with.
void CMainWindow::DestroyFrame(CFrameWnd* frame)
{
    auto it = std::find_if(m_frames.begin(), m_frames.end(), [frame](const auto& f) { return f.get() == frame; });
    if (it == m_frames.end())
        return;
    CDocument* document = frame->GetDocument();
    if (m_active_frame == frame) {
        // The active view is told while its frame still exists, and m_active_view is cleared with
        // it, so no later notification reaches a destroyed view.
        NotifyActivation(nullptr);
        m_active_frame = nullptr;
    }
    // The frame leaves the list before it is detached and destroyed, so code that runs meanwhile
    // no longer finds it in GetFrames or the Window menu.
    std::unique_ptr<CFrameWnd> owned = std::move(*it);
    m_frames.erase(it);
    owned->Detach();
    owned.reset();
    if (document && !document->GetFrames().empty())
        document->UpdateFrameTitles();
    // The document goes with its last frame.
    DropDocumentWithoutFrames(document);
}

void CMainWindow::DropDocumentWithoutFrames(const CDocument* document)
{
    auto d = std::find_if(m_documents.begin(), m_documents.end(),
                          [document](const auto& p) { return p.get() == document; });
    if (d == m_documents.end() || !(*d)->GetFrames().empty())
        return;
    // The document is out of the list when OnCloseDocument runs and is deleted as this function
    // returns; the caller's pointer is dead afterwards. A null or unknown pointer matches no entry
    // above and changes nothing.
    std::unique_ptr<CDocument> doc = std::move(*d);
    m_documents.erase(d);
    doc->OnCloseDocument();
}

// False means a null document or a refused save, with every frame still open. The modified flag is
// cleared once the save question is settled. Destroying the last frame deletes the document, so
// callers must not touch the pointer afterwards.
bool CMainWindow::CloseDocument(CDocument* document)
{
    if (!document)
        return false;
    if (!document->SaveModified())
        return false;
    document->SetModifiedFlag(false);
    for (CFrameWnd* f : document->GetFrames())
        DestroyFrame(f);
    return true;
}

void CMainWindow::ShowToolBar(int id, bool show)
{
    for (ToolBarSpec& bar : m_tool_bars)
        if (bar.id == id) {
            bar.visible = show;
            if (m_host)
                m_host->ToolBarVisibilityChanged(id);
        }
}

bool CMainWindow::IsToolBarVisible(int id) const
{
    for (const ToolBarSpec& bar : m_tool_bars)
        if (bar.id == id)
            return bar.visible;
    return false;
}

void CMainWindow::ShowStatusBar(bool show)
{
    if (m_status_bar_visible == show)
        return;
    m_status_bar_visible = show;
    if (m_host)
        m_host->StatusBarVisibilityChanged();
}

// Looks up a pane's changing state by its id; the first pane with that id wins, and null stands
// for an unknown id. The pointer goes into m_pane_states and is invalid after the next
// SetStatusPanes.
CMainWindow::PaneState* CMainWindow::Pane(int id)
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return &m_pane_states[i];
    return nullptr;
}

const CMainWindow::PaneState* CMainWindow::Pane(int id) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return &m_pane_states[i];
    return nullptr;
}

void CMainWindow::SetPaneText(int id, std::string text)
{
    if (PaneState* pane = Pane(id); pane && pane->text != text) {
        pane->text = std::move(text);
        if (m_host)
            m_host->PaneChanged(id);
    }
}

void CMainWindow::SetPaneTextFitted(int id, std::string text)
{
    PaneState* pane = Pane(id);
    if (!pane)
        return;
    // Without a host the width is estimated at 7 per byte of text, so "Ready" gets 35.
    const int width = m_host ? m_host->MeasurePaneText(text) : static_cast<int>(text.size()) * 7;
    if (pane->text == text && pane->width == width)
        return;
    pane->text = std::move(text);
    pane->width = width;
    if (m_host)
        m_host->PaneChanged(id);
}

std::string CMainWindow::GetPaneText(int id) const
{
    const PaneState* pane = Pane(id);
    return pane ? pane->text : std::string();
}

int CMainWindow::GetPaneWidth(int id) const
{
    const PaneState* pane = Pane(id);
    return pane ? pane->width : 0;
}

std::string CMainWindow::GetCommandIcon(int id) const
{
    const auto it = m_command_icons.find(id);
    return it == m_command_icons.end() ? std::string() : it->second;
}

void CMainWindow::SetKeyLockState(PaneKind kind, bool on)
{
    // The first report is stored even when it is false, because a missing entry means the state
    // was never reported and GetKeyLockState tells the two apart.
    const auto it = m_key_locks.find(kind);
    if (it != m_key_locks.end() && it->second == on)
        return;
    m_key_locks[kind] = on;
    for (const StatusPaneSpec& pane : m_panes)
        if (pane.kind == kind && m_host)
            m_host->PaneChanged(pane.id);
}

std::optional<bool> CMainWindow::GetKeyLockState(PaneKind kind) const
{
    const auto it = m_key_locks.find(kind);
    return it == m_key_locks.end() ? std::nullopt : std::optional<bool>(it->second);
}

void CMainWindow::ArrangeFrames(FrameArrangement how)
{
    if (m_host)
        m_host->ArrangeFrames(how);
}

std::vector<MenuItem> CMainWindow::WindowListItems() const
{
    std::vector<MenuItem> items;
    // At most 0x100 frames are listed, to match the range of command ids that RouteCommand and
    // UpdateCommand reserve for them: 0xFF00 to 0xFFFF.
    for (std::size_t i = 0; i < m_frames.size() && i < 0x100; ++i) {
        const CFrameWnd& frame = *m_frames[i];
        const std::string title = frame.GetTitle();
        // "&" in a title is shown, not taken as a mnemonic.
        std::string shown;
        for (char c : title)
            shown += c == '&' ? std::string("&&") : std::string(1, c);
        const std::string number = std::to_string(i + 1);
        // Only the numbers 1 to 9 get a mnemonic: the first frame reads "&1 title", the tenth "10
        // title" with command 0xFF09.
        items.push_back(MenuItem::Command((i < 9 ? "&" + number : number) + " " + shown,
                                          kFirstWindowCommand + static_cast<int>(i)));
    }
    return items;
}

bool CMainWindow::RouteCommand(int id)
{
    if (id >= kFirstWindowCommand && id < kFirstWindowCommand + 0x100) {
        // The offset is the frame's position in opening order, so 0xFF02 activates the third
        // frame. Positions shift when an earlier frame closes, and an id past the end is refused.
        const auto index = static_cast<std::size_t>(id - kFirstWindowCommand);
        if (index >= m_frames.size())
            return false;
        CFrameWnd* frame = m_frames[index].get();
        if (frame->GetShowState() == FrameShow::Minimized)
            frame->Show(FrameShow::Normal);
        frame->Activate();
        return true;
    }
    CCommandTarget* target = FindCommandTarget(id);
    return target != nullptr && target->OnCmdMsg(id);
}

// Built afresh on every call, since the active view and frame change between commands. Null
// members are left out, so callers can use each target unchecked. The order is the precedence: a
// view's handler hides one for the same command in the main window.
std::vector<CCommandTarget*> CMainWindow::RoutingChain()
{
    CView* view = GetActiveView();
    CDocument* doc = view ? view->GetDocument() : GetActiveDocument();
    std::vector<CCommandTarget*> chain;
    for (CCommandTarget* target : {static_cast<CCommandTarget*>(view), static_cast<CCommandTarget*>(doc),
                                   static_cast<CCommandTarget*>(m_active_frame), static_cast<CCommandTarget*>(this),
                                   m_app_target})
        if (target)
            chain.push_back(target);
    return chain;
}

CCommandTarget* CMainWindow::FindCommandTarget(int id)
{
    // The whole reserved range belongs to the main window, whether or not a frame stands at that
    // position; UpdateCommand does that check.
    if (id >= kFirstWindowCommand && id < kFirstWindowCommand + 0x100)
        return this;
    for (CCommandTarget* target : RoutingChain())
        if (target->HasCommand(id))
            return target;
    return nullptr;
}

CCmdUI CMainWindow::UpdateCommand(int id)
{
    CCmdUI ui(id);
    if (id >= kFirstWindowCommand && id < kFirstWindowCommand + 0x100) {
        const auto index = static_cast<std::size_t>(id - kFirstWindowCommand);
        ui.Enable(index < m_frames.size());
        ui.SetCheck(index < m_frames.size() && m_frames[index].get() == m_active_frame ? 1 : 0);
        return ui;
    }
    // The first target that answers settles the state, even if it disables the command; later
    // targets are not asked.
    for (CCommandTarget* target : RoutingChain())
        if (target->OnUpdateCmdUI(ui))
            return ui;
    ui.Enable(false);  // nobody handles it
    return ui;
}

int CMainWindow::FindAccelerator(int key, Modifiers modifiers) const
{
    for (const Accelerator& a : m_accelerators)
        if (a.key == key && a.modifiers == modifiers)
            return a.id;
    return 0;
}

bool CMainWindow::TranslateAccelerator(int key, Modifiers modifiers)
{
    // 0 stands for no match, so an accelerator cannot carry command 0. With two entries for the
    // same key and modifiers the first one counts.
    const int id = FindAccelerator(key, modifiers);
    if (id == 0)
        return false;
    if (UpdateCommand(id).IsEnabled())
        RouteCommand(id);
    return true;  // a disabled command's key is inert but still consumed
}

void CMainWindow::OnIdle()
{
    UpdateCaption();
    for (const StatusPaneSpec& pane : m_panes) {
        if (pane.kind != PaneKind::Text)
            continue;
        CCmdUI ui(pane.id);
        // The pane's id is offered along the chain like a command. If no target sets a text, the
        // pane keeps the one it has.
        for (CCommandTarget* target : RoutingChain())
            if (target->OnUpdateCmdUI(ui))
                break;
        if (ui.GetText())
            SetPaneText(pane.id, *ui.GetText());
    }
}

bool CMainWindow::SaveAllModified()
{
    // A question runs the event loop, in which documents may close or open:
    // the pass works on a list of its own and asks each document it still
    // finds, those opened meanwhile included. Documents are known by their
    // serial number, since a new one may take a closed one's address.
    std::vector<std::uint64_t> pending;
    const auto note_new = [&] {
        for (const auto& d : m_documents)
            if (std::find(pending.begin(), pending.end(), d->GetSerial()) == pending.end())
                pending.push_back(d->GetSerial());
    };
    note_new();
    // The size is read again on each turn because note_new appends to the list during the loop.
    // Indexes stay valid while it grows.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto held = std::find_if(m_documents.begin(), m_documents.end(),
                                       [serial = pending[i]](const auto& d) { return d->GetSerial() == serial; });
        if (held == m_documents.end())
            continue;
        // One refusal stops the whole pass, but documents saved before it stay saved. `held` is
        // not used after this call, since the question may have changed m_documents.
        if (!(*held)->SaveModified())
            return false;
        note_new();
    }
    return true;
}

bool CMainWindow::OnClose()
{
    if (!SaveAllModified())
        return false;
    // Reached only when every document agreed, because Destroy itself does not ask.
    Destroy();
    return true;
}

void CMainWindow::PostClose()
{
    if (m_host)
        m_host->PostClose();
}

void CMainWindow::FrameActivated(CFrameWnd* frame)
{
    if (m_active_frame == frame)
        return;
    // Set before the views are notified, so a view that asks for the active frame or document in
    // OnActivateView gets the new one.
    m_active_frame = frame;
    // File dialogs open where the document the person turns to is.
    if (frame && frame->GetDocument())
        NoteWorkingFolder(frame->GetDocument()->GetPathName());
    NotifyActivation(frame ? frame->GetActiveView() : nullptr);
}

void CMainWindow::ActiveViewChanged(CFrameWnd* frame)
{
    // A view change inside a background frame is not announced; FrameActivated picks up that
    // frame's current view when the frame becomes active.
    if (frame == m_active_frame)
        NotifyActivation(frame->GetActiveView());
}

void CMainWindow::NotifyActivation(CView* view)
{
    CView* old = m_active_view;
    if (old == view)
        return;
    // Stored before the handlers run, so a nested call for the same view returns at once. The old
    // view is told first, then the new one, and both receive the pair.
    m_active_view = view;
    if (old)
        old->OnActivateView(false, view, old);
    if (view)
        view->OnActivateView(true, view, old);
    UpdateCaption();
}

void CMainWindow::Destroy()
{
    // DestroyFrame takes the frame out of the list on each turn, which ends the loop. Going from
    // the back closes the newest frame first.
    while (!m_frames.empty())
        DestroyFrame(m_frames.back().get());
    // What remains are documents that had no frame to go with. The host is released last, as
    // closing frames still sends it notifications.
    m_documents.clear();
    ReleaseHost(m_host);
}

}  // namespace qx
