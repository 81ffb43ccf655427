/*
 * Connects a view to the Qt widget that shows it, which is a grid, a list or a painted surface
 * depending on the control the view offers. Size, focus and key events go from the widget to the
 * view, while repainting, scrolling, cursor and menu requests go the other way. A painted view
 * keeps a back buffer: client contexts draw on it through one shared painter, and inverting
 * outlines go to an overlay on top. Detach ends the link to the view, after which late events from
 * the widget are ignored.
 */
#include "platform/qt/QtViewHost.h"

#include "platform/FrameWnd.h"
#include "platform/ModalScope.h"
#include "platform/View.h"
#include "platform/qt/QtChildEdits.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtDrawContext.h"
#include "platform/qt/QtGridWidget.h"
#include "platform/qt/QtListWidget.h"
#include "platform/qt/QtPopupMenu.h"
#include "platform/qt/QtViewWidget.h"

#include "platform/MainWindow.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

namespace qx::qt {

CQtViewHost::CQtViewHost(CView& view, QWidget* parent) : m_view(&view)
{
    // Exactly one of the three widget pointers is set, and m_widget always points to the same
    // widget. Later methods test m_painted to tell a painted view from a control.
    if (CGridCtrl* grid = view.GridControl()) {
        m_grid = new CQtGridWidget(*grid, parent);
        m_grid->installEventFilter(this);
        m_widget = m_grid;
    } else if (CListCtrl* list = view.ListControl()) {
        m_list = new CQtListWidget(*list, parent);
        m_list->on_key = [this](int key, Modifiers modifiers, bool down) { Key(key, modifiers, down); };
        m_list->installEventFilter(this);
        m_widget = m_list;
    } else {
        m_painted = new CQtViewWidget(*this, parent);
        m_widget = m_painted;
    }
    m_widget->setMinimumWidth(0);
    // A painted view draws and takes the mouse in its viewport, inside the scroll bars, so that is
    // the widget registered for it.
    CQtDesktop::RegisterViewWidget(&view, m_painted ? m_painted->viewport() : m_widget.data());
}

CQtViewHost::~CQtViewHost()
{
    // The widget is deleted later, since the host may be destroyed while one of the widget's
    // events is being handled.
    Detach();
    if (m_widget)
        m_widget->deleteLater();
}

void CQtViewHost::Detach()
{
    // The view is the key of the registration, so it is removed before the pointer is cleared. A
    // second call, as from the destructor, finds no view and skips this.
    if (m_view)
        CQtDesktop::UnregisterViewWidget(m_view);
    m_view = nullptr;
    if (m_painted)
        m_painted->Detach();
    if (m_list)
        m_list->Detach();
    if (m_grid)
        m_grid->Detach();
    if (m_edits)
        m_edits->Clear();
}

CSize CQtViewHost::ClientSize() const
{
    // The viewport leaves out the scroll bars, so this is the area the view can really draw on.
    if (m_painted)
        return FromQSize(m_painted->viewport()->size());
    return m_widget ? FromQSize(m_widget->size()) : CSize();
}

DeviceCaps CQtViewHost::Caps() const
{
    DeviceCaps caps;
    if (m_widget) {
        caps.dpi_x = m_widget->logicalDpiX();
        caps.dpi_y = m_widget->logicalDpiY();
        // A ratio below 1 is raised to 1, while 1.5 stays as it is. Without a widget the defaults
        // of DeviceCaps remain.
        caps.pixel_ratio = std::max(1.0, m_widget->devicePixelRatioF());
    }
    caps.size = ClientSize();
    return caps;
}

void CQtViewHost::Invalidate(const CRect* device_rect)
{
    // No rectangle means the whole view. Marking makes the back buffer out of date and update
    // schedules the window's repaint; both are needed, or the old picture would be shown again.
    // The rectangle is normalized because its corners may come in either order.
    if (m_painted) {
        if (device_rect) {
            const QRect r = ToQRect(*device_rect).normalized();
            m_painted->MarkDirty(r);
            m_painted->viewport()->update(r);
        } else {
            m_painted->MarkDirty();
            m_painted->viewport()->update();
        }
    } else if (m_widget) {
        m_widget->update();
    }
}

void CQtViewHost::UpdateNow()
{
    // Renders the buffer first and then repaints within this call, where Invalidate leaves the
    // work to the event loop.
    if (m_painted) {
        m_painted->Render();
        m_painted->viewport()->repaint();
    }
}

// The painter of the client contexts open on a view's back buffer, shared
// by all of them: a device takes one painter at a time. A context opened
// while another is open saves the painter's state and gives it back when
// it goes, so that the outer context finds the painter as it left it.
struct SharedPainter {
    explicit SharedPainter(QImage& image) : painter(&image) {}
    ~SharedPainter()
    {
        if (painter.isActive())
            painter.end();
    }
    QPainter painter;
};

namespace {

// Holds a share of the painter for the life of one context. Only a nested context saves and
// restores, as the outermost one has nobody to give the state back to; contexts must therefore
// close in the reverse order of opening.
struct PainterUse {
    PainterUse(std::shared_ptr<SharedPainter> shared, bool nested) : m_shared(std::move(shared)), m_nested(nested)
    {
        if (m_nested)
            m_shared->painter.save();
    }
    ~PainterUse()
    {
        if (m_nested && m_shared->painter.isActive())
            m_shared->painter.restore();
    }
    std::shared_ptr<SharedPainter> m_shared;
    bool m_nested;
};

// Sizes are in logical pixels: an image 3000 pixels wide with a ratio of 2 reports a width of
// 1500, and the ratio is passed on beside it.
DeviceCaps BufferCaps(const QImage& image, double dpi)
{
    DeviceCaps caps;
    caps.dpi_x = caps.dpi_y = dpi;
    caps.size = CSize(static_cast<int>(image.deviceIndependentSize().width()),
                      static_cast<int>(image.deviceIndependentSize().height()));
    caps.pixel_ratio = image.devicePixelRatio();
    return caps;
}

// A context on the back buffer; the window shows the result when the
// context goes. XOR outlines go to the overlay instead: drawn again, they
// go away and the picture shows exactly as it was. (PainterUse comes first:
// the painter's state is given back after the drawing context has ended.)
class CClientDC : private PainterUse, public CQtDrawContext {
public:
    // The argument has been moved into PainterUse by the time the drawing context is built, so the
    // painter is taken from the member.
    CClientDC(std::shared_ptr<SharedPainter> shared, bool nested, const DeviceCaps& caps, CQtViewWidget* widget,
              CQtViewHost& host)
        : PainterUse(std::move(shared), nested), CQtDrawContext(m_shared->painter, caps), m_widget(widget),
          m_viewport(widget->viewport()), m_host(host)
    {
        widget->ContextOpened();
    }
    ~CClientDC() override
    {
        // The pointers are guarded because the widget may be deleted while a context is still
        // open.
        if (m_widget)
            m_widget->ContextClosed();
        if (m_viewport)
            m_viewport->update();
    }
    using CDrawContext::Polygon;
    using CDrawContext::Polyline;
    void Polyline(const CPoint* points, int count) override
    {
        // Toggle answers true when it has dealt with the figure, and only otherwise is it drawn on
        // the buffer. The other shapes below work the same way.
        if (!Toggle(OverlayKind::Polyline, points, count))
            CQtDrawContext::Polyline(points, count);
    }
    void Polygon(const CPoint* points, int count) override
    {
        if (!Toggle(OverlayKind::Polygon, points, count))
            CQtDrawContext::Polygon(points, count);
    }
    void Rectangle(const CRect& r) override
    {
        // The overlay takes points, so a rectangle or ellipse is passed as its two opposite
        // corners.
        const CPoint c[2] = {r.TopLeft(), r.BottomRight()};
        if (!Toggle(OverlayKind::Rectangle, c, 2))
            CQtDrawContext::Rectangle(r);
    }
    void Ellipse(const CRect& r) override
    {
        const CPoint c[2] = {r.TopLeft(), r.BottomRight()};
        if (!Toggle(OverlayKind::Ellipse, c, 2))
            CQtDrawContext::Ellipse(r);
    }

protected:
    void DoLine(CPoint from, CPoint to) override
    {
        const CPoint c[2] = {from, to};
        if (!Toggle(OverlayKind::Polyline, c, 2))
            CQtDrawContext::DoLine(from, to);
    }

private:
    // Sends a figure to the overlay unless the pen copies its colour. Every other raster operation
    // counts as an outline to toggle, so drawing the same figure twice removes it. Null or fewer
    // than two points add nothing but still answer true, so such a figure is not drawn on the
    // buffer either.
    bool Toggle(OverlayKind kind, const CPoint* points, int count)
    {
        if (GetROP2() == RasterOp::CopyPen)
            return false;
        if (points && count >= 2) {
            OverlayFigure f = MakeOverlayFigure(*this, kind, points, count);
            // The bounds are taken before the figure is moved into the overlay, and then limit the
            // repaint to that area.
            const CRect r = f.Bounds();
            m_host.Overlay().Toggle(std::move(f));
            m_host.OverlayChanged(r);
        }
        return true;
    }
    QPointer<CQtViewWidget> m_widget;
    QPointer<QWidget> m_viewport;
    CQtViewHost& m_host;
};

}  // namespace

std::unique_ptr<CDrawContext> CQtViewHost::CreateClientDC()
{
    if (!m_painted)
        return nullptr;
    // The host holds the painter weakly, so it ends with the last context that uses it. While one
    // is open, a second call gets the same painter and is nested; the buffer is not refitted then,
    // because a painter is active on it.
    std::shared_ptr<SharedPainter> shared = m_open_painter.lock();
    const bool nested = shared != nullptr;
    if (!nested) {
        // No render here: a command that only measures on the context would
        // draw the old picture just before the new one. What the context
        // draws over an out-of-date part is painted over by the next render.
        m_painted->FitBuffer();
        shared = std::make_shared<SharedPainter>(m_painted->Buffer());
        m_open_painter = shared;
    }
    return std::make_unique<CClientDC>(std::move(shared), nested, BufferCaps(m_painted->Buffer(), Caps().dpi_y),
                                       m_painted.data(), *this);
}

void CQtViewHost::OverlayChanged(const CRect& device_rect)
{
    if (m_painted && !device_rect.IsRectEmpty())
        m_painted->viewport()->update(ToQRect(device_rect).normalized());
}

void CQtViewHost::SetCursor(CursorShape shape)
{
    QWidget* target = m_painted ? m_painted->viewport() : m_widget.data();
    if (target)
        target->setCursor(ToQCursorShape(shape));
}

// Runs the menu at a point of the client area and returns the chosen command's number, or 0 when
// the menu is dismissed, is empty or has no widget to open on.
int CQtViewHost::TrackPopupMenu(const std::vector<MenuItem>& items, CPoint client)
{
    QWidget* target = m_painted ? m_painted->viewport() : m_widget.data();
    if (!target || items.empty())
        return 0;
    // Without a view or a frame there is no main window to ask, and the items then take the
    // default state of a fresh CCmdUI.
    CMainWindow* main = m_view && m_view->GetParentFrame() ? m_view->GetParentFrame()->GetMainWindow() : nullptr;
    QMenu menu(target);
    FillMenu(menu, items, [main](int id) { return main ? main->UpdateCommand(id) : CCmdUI(id); });
    const CModalScope modal;
    QAction* chosen = menu.exec(target->mapToGlobal(QPoint(client.x, client.y)));
    return chosen ? chosen->data().toInt() : 0;
}

void CQtViewHost::SetCapture(bool capture)
{
    m_capture = capture;
    QWidget* target = m_painted ? m_painted->viewport() : m_widget.data();
    if (!target)
        return;
    if (capture)
        target->grabMouse();
    else
        target->releaseMouse();
}

void CQtViewHost::SetFocus()
{
    if (m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool CQtViewHost::HasFocus() const
{
    return m_widget && m_widget->hasFocus();
}

void CQtViewHost::SetScrollRange(CSize total, CSize page, CSize line)
{
    // The sizes are kept for any kind of view, but only a painted one has scroll bars to update
    // here.
    m_total = total;
    m_page = page;
    m_line = line;
    if (m_painted)
        m_painted->UpdateScrollBars();
}

CPoint CQtViewHost::ScrollPosition() const
{
    if (!m_painted)
        return CPoint();
    // The scroll bars hold the position themselves, so there is no second copy to keep in step.
    return CPoint(m_painted->horizontalScrollBar()->value(), m_painted->verticalScrollBar()->value());
}

void CQtViewHost::ScrollTo(CPoint device)
{
    if (!m_painted)
        return;
    // A scroll bar limits the value to its range, so after a change of size SetScrollRange must
    // come before this call. With a range of 0 to 400, asking for 500 gives 400.
    m_painted->horizontalScrollBar()->setValue(device.x);
    m_painted->verticalScrollBar()->setValue(device.y);
    // The back buffer holds the picture at the old position, so all of it is marked for drawing
    // again.
    m_painted->MarkDirty();
    m_painted->viewport()->update();
}

void CQtViewHost::Resized()
{
    if (m_view) {
        const CSize size = ClientSize();
        m_view->OnSize(size.cx, size.cy);
    }
}

void CQtViewHost::Focused(bool in)
{
    if (!m_view)
        return;
    if (in) {
        // The view learns of the focus before the frame makes it active. Losing the focus does not
        // clear the frame's active view.
        m_view->OnSetFocus();
        if (CFrameWnd* frame = m_view->GetParentFrame())
            frame->SetActiveView(m_view);
    } else {
        m_view->OnKillFocus();
    }
}

void CQtViewHost::Key(int key, Modifiers modifiers, bool down)
{
    // Keys may still arrive after Detach, and a key of 0 is not passed on.
    if (!m_view || key == 0)
        return;
    if (down)
        m_view->OnKeyDown(key, modifiers);
    else
        m_view->OnKeyUp(key, modifiers);
}

void CQtViewHost::ChildEditChanged(CChildEdit& edit)
{
    // The child edits are made on the first change, as many views have none. They are placed at
    // client coordinates without conversion, relative to the viewport of a painted view or to the
    // control itself.
    if (!m_edits) {
        QWidget* parent = m_painted ? m_painted->viewport() : m_widget.data();
        if (!parent)
            return;
        m_edits = std::make_unique<CQtChildEdits>(parent, [](CPoint p) { return QPoint(p.x, p.y); });
    }
    m_edits->Changed(edit);
}

void CQtViewHost::ChildEditDestroyed(CChildEdit& edit)
{
    // An edit may go before any has been shown, when there is nothing to remove.
    if (m_edits)
        m_edits->Destroyed(edit);
}

bool CQtViewHost::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes of a list or grid are seen here by watching the widget. The filter returns
    // false in each case, so the control still handles the event itself.
    if (((m_list && watched == m_list) || (m_grid && watched == m_grid)) && m_view) {
        if (event->type() == QEvent::FocusIn)
            Focused(true);
        else if (event->type() == QEvent::FocusOut)
            Focused(false);
    }
    return false;
}

}  // namespace qx::qt
