// The Qt host of a view (CView): the painted surface of an ordinary view or
// the list widget of a list view, with capture, focus, scroll bars and the
// view's child edits, its overlay, cursor, context menus and tool tips.
#pragma once

#include "platform/Keys.h"
#include "platform/ViewHost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace qx {
class CView;
}

namespace qx::qt {

class CQtChildEdits;
class CQtGridWidget;
struct SharedPainter;
class CQtListWidget;
class CQtViewWidget;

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
    COverlay& Overlay() override { return m_overlay; }
    void OverlayChanged(const CRect& device_rect) override;
    void SetCursor(CursorShape shape) override;
    int TrackPopupMenu(const std::vector<MenuItem>& items, CPoint client) override;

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
    QPointer<CQtGridWidget> m_grid;
    bool m_capture = false;
    CSize m_total, m_page, m_line;
    std::unique_ptr<CQtChildEdits> m_edits;
    COverlay m_overlay;
    // The painter of the client contexts open on the back buffer.
    std::weak_ptr<SharedPainter> m_open_painter;
};

}  // namespace qx::qt
