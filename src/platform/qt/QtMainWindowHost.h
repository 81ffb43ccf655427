// The Qt host of the main window (CMainWindow): a QMainWindow with a
// QMdiArea for the document frames, menus, tool bars, a status bar, the
// accelerators (seen for every key of the window) and the idle-time update
// of enable and check states.
#pragma once

#include "platform/FrameHost.h"
#include "platform/MainWindowHost.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QKeyEvent;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace qx {
class CFrameWnd;
class CMainWindow;
struct MenuItem;
}

namespace qx::qt {

class CQtFrameHost;
class CQtMainWidget;

class CQtMainWindowHost : public QObject, public IMainWindowHost {
public:
    explicit CQtMainWindowHost(CMainWindow& window);
    ~CQtMainWindowHost() override;

    bool Create() override;
    void Show(bool maximized) override;
    void AfterFirstPaint(std::function<void()> task) override;
    IFrameHost* CreateFrameHost(CFrameWnd& frame) override;
    void MenuChanged() override;
    void ToolBarVisibilityChanged(int id) override;
    void StatusBarVisibilityChanged() override;
    void PaneChanged(int id) override;
    int MeasurePaneText(const std::string& text) override;
    void TitleChanged() override;
    void ArrangeFrames(FrameArrangement how) override;
    void PostClose() override;
    void Destroy() override;

    // The current main window widget (the parent of dialogs without another).
    static QWidget* MainWidget();
    // While kept, a main window that closes stays, hidden, until
    // DeleteClosedWindows: a program that ends at once need not take it apart.
    static void KeepClosedWindows(bool keep);
    static void DeleteClosedWindows();
    QMdiArea* Area() const { return m_area; }
    // A bar of the window, made (hidden, if it starts so) when first asked for.
    QToolBar* ToolBar(int id);
    // Makes every bar not made yet.
    void MakeToolBars();
    // A shown bar that does not fit in the row of the bars before it starts
    // a row of its own, so that its buttons are seen rather than folded into
    // the bar's extension menu.
    void ArrangeToolBarRows();
    QLabel* Pane(int id) const;
    // Runs the idle-time updates now (tool-bar states, status panes).
    void Idle();
    CMainWindow* Model() const { return m_window; }
    void FrameHostGone(CQtFrameHost* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadKeyLocks(const QKeyEvent& key);
    void BuildMenu();
    void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items);
    // The items of a menu of the bar. Menus made before the window's first
    // paint get them at that paint or when they first open, whichever comes
    // first (menus replaced before the window shows are never filled); later
    // menus at once.
    void FillMenu(QMenu* menu);
    void FillMenus();
    void UpdateMenu(QMenu* menu);
    // A command's action; a tool bar's makes its button when it first shows.
    QAction* CommandAction(int id, const std::string& caption, QObject* parent, bool tool_bar = false);
    // The index of bar `id` in the window's list (the list's size when none).
    std::size_t BarIndex(int id) const;
    QToolBar* MakeToolBar(std::size_t index);
    // Makes the buttons of bar `index`, once.
    void FillToolBar(std::size_t index);

    CMainWindow* m_window;
    QPointer<CQtMainWidget> m_main;
    QMdiArea* m_area = nullptr;
    QLabel* m_message = nullptr;
    // The window's bars by their index in its list: null until made; their
    // buttons are made when the bar first shows.
    struct MadeBar {
        QToolBar* bar = nullptr;
        bool filled = false;
    };
    std::vector<MadeBar> m_bars;
    std::map<int, QLabel*> m_panes;
    std::vector<QAction*> m_tool_actions;
    std::vector<std::pair<QPointer<QMenu>, std::vector<MenuItem>>> m_unfilled_menus;
    bool m_painted = false;
    // The tasks waiting for the first paint (AfterFirstPaint).
    std::vector<std::function<void()>> m_after_paint;
    void RunAfterPaint();
    std::vector<CQtFrameHost*> m_frames;
    QTimer* m_idle = nullptr;
    const void* m_last_key_event = nullptr;
    unsigned long m_last_key_time = 0;
};

}  // namespace qx::qt
