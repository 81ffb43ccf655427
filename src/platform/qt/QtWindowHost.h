// Qt hosts of the window classes: the main window (QMainWindow with a
// QMdiArea, menus, tool bars, status bar and accelerators), its document
// frames (QMdiSubWindow with one view or a QSplitter of two), and the views
// (a scroll area painting the view into a back buffer, or the list widget of
// a list view). The back buffer makes client drawing immediate and XOR
// drawing exact: what a client context draws shows at once and is kept
// until the next repaint.
#pragma once

#include "platform/Keys.h"
#include "platform/WindowHosts.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;

namespace qx {
class CMainWindow;
struct MenuItem;
}

namespace qx::qt {

class CQtChildEdits;
class CQtListWidget;
class CQtMainWindowHost;
class CQtViewHost;

// The painted surface of a view.
class CQtViewWidget : public QAbstractScrollArea {
public:
    CQtViewWidget(CQtViewHost& host, QWidget* parent);
    void Detach() { m_host = nullptr; }
    // Repaints the back buffer from the view now when it is out of date.
    void Render();
    void MarkDirty() { m_dirty = true; }
    QImage& Buffer() { return m_buffer; }
    void UpdateScrollBars();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CQtViewHost* m_host;
    QImage m_buffer;
    bool m_dirty = true;
};

class CQtViewHost : public QObject, public IViewHost {
public:
    CQtViewHost(CView& view, QWidget* parent);
    ~CQtViewHost() override;

    CSize ClientSize() const override;
    DeviceCaps Caps() const override;
    void Invalidate(const CRect* device_rect) override;
    void UpdateNow() override;
    std::unique_ptr<CDrawContext> CreateClientDC() override;
    void SetCapture(bool capture) override;
    bool HasCapture() const override { return m_capture; }
    void SetFocus() override;
    bool HasFocus() const override;
    void SetScrollRange(CSize total, CSize page, CSize line) override;
    CPoint ScrollPosition() const override;
    void ScrollTo(CPoint device) override;
    void ChildEditChanged(CChildEdit& edit) override;
    void ChildEditDestroyed(CChildEdit& edit) override;

    QWidget* Widget() const { return m_widget; }
    CView* View() const { return m_view; }
    CSize ScrollTotal() const { return m_total; }
    CSize ScrollLine() const { return m_line; }
    // The view is going away: stop calling it.
    void Detach();

    // From the widget.
    void Resized();
    void Focused(bool in);
    void Key(int key, Modifiers modifiers, bool down);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CView* m_view;
    QPointer<QWidget> m_widget;
    QPointer<CQtViewWidget> m_painted;  // the widgets may go first (with their frame window)
    QPointer<CQtListWidget> m_list;
    bool m_capture = false;
    CSize m_total, m_page, m_line;
    std::unique_ptr<CQtChildEdits> m_edits;
};

class CQtFrameHost : public QObject, public IFrameHost {
public:
    CQtFrameHost(CFrameWnd& frame, CQtMainWindowHost& main, QMdiArea& area);
    ~CQtFrameHost() override;

    void PanesChanged() override;
    CSize ClientSize() const override;
    void SetColumnWidths(int left, int right, int min_width) override;
    int ColumnWidth(int column) const override;
    void Show(FrameShow how) override;
    FrameShow ShowState() const override;
    void Activate() override;
    void TitleChanged() override;
    void FocusView(CView& view) override;
    void Destroy() override;

    CFrameWnd* Frame() const { return m_frame; }
    QMdiSubWindow* SubWindow() const { return m_sub; }
    CQtViewHost* ViewHost(int column) const;
    QSplitter* Splitter() const { return m_splitter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFrameWnd* m_frame;
    CQtMainWindowHost& m_main;
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QWidget> m_client;
    QSplitter* m_splitter = nullptr;
    std::vector<std::unique_ptr<CQtViewHost>> m_views;
    bool m_hidden = false;
};

class CQtMainWidget;

class CQtMainWindowHost : public QObject, public IMainWindowHost {
public:
    explicit CQtMainWindowHost(CMainWindow& window);
    ~CQtMainWindowHost() override;

    bool Create() override;
    void Show(bool maximized) override;
    IFrameHost* CreateFrameHost(CFrameWnd& frame) override;
    void MenuChanged() override;
    void ToolBarVisibilityChanged(int id) override;
    void PaneChanged(int id) override;
    int MeasurePaneText(const std::string& text) override;
    void TitleChanged() override;
    void PostClose() override;
    void Destroy() override;

    // The current main window widget (the parent of dialogs without another).
    static QWidget* MainWidget();
    QMainWindow* Window() const;
    QMdiArea* Area() const { return m_area; }
    QToolBar* ToolBar(int id) const;
    QLabel* Pane(int id) const;
    // Runs the idle-time updates now (tool-bar states, status panes).
    void Idle();
    CMainWindow* Model() const { return m_window; }
    void FrameHostGone(CQtFrameHost* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items);
    void UpdateMenu(QMenu* menu);
    QAction* CommandAction(int id, const std::string& caption, QObject* parent);

    CMainWindow* m_window;
    QPointer<CQtMainWidget> m_main;
    QMdiArea* m_area = nullptr;
    QLabel* m_message = nullptr;
    std::map<int, QToolBar*> m_tool_bars;
    std::map<int, QLabel*> m_panes;
    std::vector<QAction*> m_tool_actions;
    std::vector<CQtFrameHost*> m_frames;
    QTimer* m_idle = nullptr;
    const void* m_last_key_event = nullptr;
    unsigned long m_last_key_time = 0;
};

}  // namespace qx::qt
