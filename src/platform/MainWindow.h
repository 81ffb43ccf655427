// The multiple-document main window: menus, accelerators, tool bars and a
// status bar declared from command tables, the document frames it holds
// (each opens maximised), the documents they show, command routing (active
// view, its document, the active frame, the main window, the application)
// and the idle-time update of enable and check states.
#pragma once

#include "platform/CommandTarget.h"
#include "platform/CommandUI.h"
#include "platform/MainWindowHost.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx {

class CDocument;
class CFrameWnd;
class CView;

class CMainWindow : public CCommandTarget {
public:
    CMainWindow();
    ~CMainWindow() override;

    // ---- Declarations, before Create.
    void SetTitle(std::string title);
    const std::string& GetTitle() const { return m_title; }
    // What the title bar shows: the active document's title, with "*" while
    // it is modified, then the program's title ("run12.vms* — QuorXPS");
    // the program's title alone without a document. Kept up to date on
    // activation and at idle time.
    std::string GetCaption() const;
    // The window's icon, from the program's icon folder (default "quorxps").
    void SetIcon(std::string name) { m_icon = std::move(name); }
    const std::string& GetIcon() const { return m_icon; }
    // Tool-bar icons by command: SVG icons of the program's icon folder
    // (names without ".svg"); they win over a bar's bitmaps.
    void SetCommandIcons(std::map<int, std::string> icons) { m_command_icons = std::move(icons); }
    std::string GetCommandIcon(int id) const;
    void SetMenu(std::vector<MenuItem> menu_bar);
    const std::vector<MenuItem>& GetMenu() const { return m_menu; }
    void SetAccelerators(std::vector<Accelerator> accelerators) { m_accelerators = std::move(accelerators); }
    const std::vector<Accelerator>& GetAccelerators() const { return m_accelerators; }
    void AddToolBar(ToolBarSpec spec) { m_tool_bars.push_back(std::move(spec)); }
    const std::vector<ToolBarSpec>& GetToolBars() const { return m_tool_bars; }
    void SetStatusPanes(std::vector<StatusPaneSpec> panes);
    const std::vector<StatusPaneSpec>& GetStatusPanes() const { return m_panes; }
    // The command target after the main window (the application object).
    void SetApplicationTarget(CCommandTarget* target) { m_app_target = target; }

    // Builds the window on the current desktop; OnCreate follows.
    bool Create();
    virtual bool OnCreate() { return true; }
    void Show(bool maximized = true);
    // Runs `task` in the event loop's turn after the window's first paint
    // (posted at once without a window); dropped when the window goes first.
    void AfterFirstPaint(std::function<void()> task);
    bool HasWindow() const { return m_host != nullptr; }

    // ---- Documents and frames (owned here).
    CDocument& AddDocument(std::unique_ptr<CDocument> document);
    // Opens a frame on `document`: creates its window and views, sends
    // OnInitialUpdate to the views and activates it. Null on failure.
    CFrameWnd* OpenFrame(std::unique_ptr<CFrameWnd> frame, CDocument& document);
    std::vector<CDocument*> GetDocuments() const;
    std::vector<CFrameWnd*> GetFrames() const;
    CFrameWnd* GetActiveFrame() const { return m_active_frame; }
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    // Closes a frame without asking; its document goes with its last frame.
    void DestroyFrame(CFrameWnd* frame);
    // Drops `document` when no frame shows it (its frame could not be made).
    void DropDocumentWithoutFrames(const CDocument* document);
    // Closes every frame of the document, asking to save when it is modified.
    bool CloseDocument(CDocument* document);

    // ---- Tool bars and status bar.
    void ShowToolBar(int id, bool show);
    bool IsToolBarVisible(int id) const;
    void ShowStatusBar(bool show);
    bool IsStatusBarVisible() const { return m_status_bar_visible; }
    void SetPaneText(int id, std::string text);
    // Sets the text and sizes the pane to it.
    void SetPaneTextFitted(int id, std::string text);
    std::string GetPaneText(int id) const;
    int GetPaneWidth(int id) const;

    // ---- Lock keys: the backend reports their state where the platform
    // tells it; the CapsLock, NumLock and ScrollLock panes show it.
    void SetKeyLockState(PaneKind kind, bool on);
    std::optional<bool> GetKeyLockState(PaneKind kind) const;  // nothing when never reported

    // ---- The Window menu: arrangement and the list of document windows.
    static constexpr int kFirstWindowCommand = 0xFF00;  // the list's commands, one per frame
    void ArrangeFrames(FrameArrangement how);
    // "&1 title", "&2 title"... for the frames in opening order; their commands
    // activate the frame, and UpdateCommand checks the active one.
    std::vector<MenuItem> WindowListItems() const;

    // ---- Commands.
    bool RouteCommand(int id);
    CCmdUI UpdateCommand(int id);
    // The target of the routing chain that runs `id` now (RouteCommand asks
    // it); null when nobody handles it (UpdateCommand then disables it).
    CCommandTarget* FindCommandTarget(int id);
    // The command of a key, when an accelerator names it; 0 otherwise.
    int FindAccelerator(int key, Modifiers modifiers) const;
    // A key press: runs the accelerator's command when it is enabled.
    bool TranslateAccelerator(int key, Modifiers modifiers);
    // Idle time: status panes' update handlers.
    void OnIdle();
    // Every key going to a window of the main window, before accelerators
    // and before the view; true consumes it.
    virtual bool PreTranslateKey(int key, Modifiers modifiers, bool down) { return false; }

    // ---- Closing.
    // The close request (close box, File Exit, posted QUIT): asks to save the
    // modified documents, then destroys everything. False when cancelled.
    virtual bool OnClose();
    virtual bool SaveAllModified();
    void PostClose();
    virtual void OnDropFiles(const std::vector<std::string>& paths) {}

    // ---- For frames and the backend.
    void FrameActivated(CFrameWnd* frame);
    void ActiveViewChanged(CFrameWnd* frame);
    IMainWindowHost* Host() const { return m_host; }
    void Destroy();

private:
    struct PaneState {
        std::string text;
        int width = 0;
    };
    void NotifyActivation(CView* view);
    void UpdateCaption();
    // The routing chain: the active view, its document, the active frame,
    // the main window and the application.
    std::vector<CCommandTarget*> RoutingChain();
    PaneState* Pane(int id);
    const PaneState* Pane(int id) const;

    std::string m_title;
    std::string m_shown_caption;
    std::string m_icon = "quorxps";
    std::map<int, std::string> m_command_icons;
    std::vector<MenuItem> m_menu;
    std::vector<Accelerator> m_accelerators;
    std::vector<ToolBarSpec> m_tool_bars;
    std::vector<StatusPaneSpec> m_panes;
    std::vector<PaneState> m_pane_states;
    bool m_status_bar_visible = true;
    std::map<PaneKind, bool> m_key_locks;
    CCommandTarget* m_app_target = nullptr;
    IMainWindowHost* m_host = nullptr;
    std::vector<std::unique_ptr<CDocument>> m_documents;
    std::vector<std::unique_ptr<CFrameWnd>> m_frames;
    CFrameWnd* m_active_frame = nullptr;
    CView* m_active_view = nullptr;
};

}  // namespace qx
