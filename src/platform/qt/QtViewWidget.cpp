/*
 * Shows a view through a back buffer: the view draws into an image, paintEvent copies the image to
 * the viewport, and the overlay is drawn on that copy. Render brings the image up to date only
 * when something is marked dirty, and stands aside while a client context is open on it. The
 * pixels are held apart from the image, so that a resize or the next widget can take them over.
 * Mouse, wheel, key and focus events go on to the host or its view, and both may be null once the
 * host is detached.
 */
#include "platform/qt/QtViewWidget.h"

#include "platform/SysColours.h"
#include "platform/View.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtImageDrawContext.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtViewHost.h"

#include "platform/Overlay.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <sys/mman.h>

namespace qx::qt {
namespace {

// The position is cut to whole pixels, so 10.8 becomes 10. Qt reports the buttons as they stand
// after the event: on a left release the left button is already missing, and left_down is false.
MouseEvent MakeMouse(MouseKind kind, const QPointF& pos, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    MouseEvent e;
    e.kind = kind;
    e.point = CPoint(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
    e.modifiers = ToModifiers(mods);
    e.left_down = buttons & Qt::LeftButton;
    e.right_down = buttons & Qt::RightButton;
    return e;
}

// Pixels for a back buffer. Large buffers sit on transparent huge pages
// where the system offers them: their first drawing then costs one page
// fault per 2 MB instead of one per 4 KB. Null when memory is short.
std::shared_ptr<uchar[]> AllocatePixels(std::size_t bytes)
{
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // From half a huge page upwards, rounding at most doubles the request.
    if (bytes >= kHugePage / 2) {
        // aligned_alloc wants a multiple of the alignment: 3 MB becomes 4 MB.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (void* p = std::aligned_alloc(kHugePage, rounded)) {
#ifdef MADV_HUGEPAGE
            // Only a hint, so its result is ignored: the memory works on ordinary pages too.
            madvise(p, rounded, MADV_HUGEPAGE);
#endif
            return std::shared_ptr<uchar[]>(static_cast<uchar*>(p), [](uchar* q) { std::free(q); });
        }
    }
    return std::shared_ptr<uchar[]>(new (std::nothrow) uchar[bytes]);
}

// The pixels the last closed view left: one buffer, kept only while no
// picture copied from that view shares them.
struct CSparePixels {
    std::shared_ptr<uchar[]> pixels;
    // The size the former owner asked for, without the rounding up to huge pages.
    std::size_t bytes = 0;
};

CSparePixels& SparePixels()
{
    static CSparePixels spare;
    return spare;
}

}  // namespace

CQtViewWidget::~CQtViewWidget()
{
    // The image holds a reference of its own on the pixels, so it must go before use_count can
    // fall to 1.
    m_buffer = QImage();
    CSparePixels& spare = SparePixels();
    // Only a larger buffer replaces the spare: a closing view of 1 MB leaves a spare of 4 MB in
    // place.
    if (m_pixels && m_pixels.use_count() == 1 && m_pixel_bytes > spare.bytes) {
        spare.pixels = std::move(m_pixels);
        spare.bytes = m_pixel_bytes;
    }
}

CQtViewWidget::CQtViewWidget(CQtViewHost& host, QWidget* parent) : QAbstractScrollArea(parent), m_host(&host)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held down.
    viewport()->setMouseTracking(true);
    setMinimumWidth(0);
}

double CQtViewWidget::PixelRatio() const
{
    return std::max(1.0, viewport()->devicePixelRatioF());
}

void CQtViewWidget::ResizeBuffer(const QSize& physical)
{
    // Four bytes a pixel: 1000 by 500 gives lines of 4000 bytes and 2,000,000 bytes in all.
    const qsizetype line = static_cast<qsizetype>(physical.width()) * 4;
    const std::size_t bytes = static_cast<std::size_t>(line) * static_cast<std::size_t>(physical.height());
    // The old picture goes first: its pixels are free to reuse when no copy shares them.
    const bool shared = !m_buffer.isNull() && !m_buffer.isDetached();
    // This comes after `shared` is read, since a null image can no longer tell whether copies
    // exist.
    m_buffer = QImage();
    // Pixels that a copy shares can't be drawn on again, as the copy would change with them.
    if (!m_pixels || shared || bytes > m_pixel_bytes) {
        CSparePixels& spare = SparePixels();
        // A spare is taken when it is large enough but not over about twice the need: for 3 MB,
        // one of 6 MB will do, while one of 8 MB stays (8 / 2 is more than 3).
        if (spare.pixels && spare.pixels.use_count() == 1 && spare.bytes >= bytes && spare.bytes / 2 <= bytes) {
            m_pixels = std::move(spare.pixels);
            m_pixel_bytes = spare.bytes;
            // With zero here, the next widget to close can leave its pixels again.
            spare.bytes = 0;
        } else {
            m_pixels = AllocatePixels(bytes);
            m_pixel_bytes = m_pixels ? bytes : 0;
        }
        if (!m_pixels) {
            m_buffer = QImage(physical, QImage::Format_RGB32);
            return;
        }
    }
    // Every image on the pixels keeps them alive.
    auto* keep = new std::shared_ptr<uchar[]>(m_pixels);
    // QImage calls the function when the last copy of this image goes. That deletes the extra
    // reference, so a copied picture can outlive the widget.
    m_buffer = QImage(
        m_pixels.get(), physical.width(), physical.height(), line, QImage::Format_RGB32,
        [](void* info) { delete static_cast<std::shared_ptr<uchar[]>*>(info); }, keep);
}

QSize CQtViewWidget::FitBuffer()
{
    // An empty viewport still gets one pixel, because a QImage without area is null and can't be
    // painted on.
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (m_open_contexts > 0)
        return size;
    const double ratio = PixelRatio();
    // Rounding up leaves no edge uncovered: 101 units at a ratio of 1.25 need 126.25 pixels and
    // get 127.
    const QSize physical(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)));
    if (m_buffer.size() != physical || m_buffer.devicePixelRatio() != ratio) {
        ResizeBuffer(physical);
        m_buffer.setDevicePixelRatio(ratio);
        // The pixels may be uninitialised or hold another picture, so nothing in them can be kept.
        m_dirty_all = true;
    }
    return size;
}

void CQtViewWidget::Render()
{
    // The dirty marks stay set, so a render after the last context has closed does the work.
    if (m_open_contexts > 0)
        return;
    const QSize size = FitBuffer();
    if (!m_dirty_all && m_dirty.isEmpty())
        return;
    // Several dirty rectangles are drawn as their bounding box, including what lies between them.
    const QRect area = m_dirty_all ? QRect(QPoint(0, 0), size) : m_dirty.boundingRect().intersected(QRect(QPoint(0, 0), size));
    // The marks are cleared before the view paints, so one it sets while painting lasts until the
    // next render.
    m_dirty_all = false;
    m_dirty = QRegion();
    if (area.isEmpty())
        return;
    CQtImageDrawContext dc(m_buffer, m_host ? m_host->Caps().dpi_y : 96.0);
    dc.Painter().fillRect(area, ToQColor(GetSysColour(SysColour::Window)));
    if (!m_host || !m_host->View())
        return;
    if (area != QRect(QPoint(0, 0), size)) {
        // The view sees the rectangle as its clip and cannot draw outside it.
        dc.SetBaseClip(area);
        // QRect's right() is the last pixel inside: left 10 and width 5 give 14, and 15 is passed.
        dc.SelectClipRect(CRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    }
    m_host->View()->Paint(dc);
}

void CQtViewWidget::paintEvent(QPaintEvent* event)
{
    Render();
    QPainter painter(viewport());
    const QRect r = event->rect();
    const double ratio = m_buffer.devicePixelRatio();
    // The target is in view units and the source in buffer pixels: at ratio 2, a rectangle at 10
    // of width 20 reads from 20 with width 40.
    painter.drawImage(r, m_buffer,
                      QRectF(r.left() * ratio, r.top() * ratio, r.width() * ratio, r.height() * ratio));
    if (m_host && !m_host->Overlay().IsEmpty())
        PaintOverlay(painter, m_host->Overlay());
}

void CQtViewWidget::PaintOverlay(QPainter& painter, const COverlay& overlay)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const OverlayFigure& f : overlay.Figures()) {
        QColor colour = ToQColor(f.pen.colour);
        QColor fill = ToQColor(f.brush.colour);
        // XOR figures invert what lies below in their colour: the difference
        // with white inverts, as XOR with white does.
        if (f.rop != RasterOp::CopyPen) {
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            // The complement does the inverting here: black turns into 255 and inverts what is
            // below, while white turns into 0 and changes nothing.
            if (f.rop == RasterOp::NotXorPen) {
                colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
                fill = QColor(255 - fill.red(), 255 - fill.green(), 255 - fill.blue());
            }
        } else {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        QPen pen(Qt::NoPen);
        double o = 0.0;
        if (f.pen.style != PenStyle::Null) {
            pen = QPen(colour, f.pen.width <= 1 ? 1 : f.pen.width);
            pen.setCapStyle(Qt::FlatCap);
            if (f.pen.style == PenStyle::Dot)
                pen.setDashPattern({1, 2});
            else if (f.pen.style == PenStyle::Dash)
                pen.setDashPattern({6, 2});
            else if (f.pen.style == PenStyle::DashDot || f.pen.style == PenStyle::DashDotDot)
                pen.setDashPattern({6, 2, 1, 2});
            // Odd widths move to the pixel's centre, so that a line of width 1 at x 10 covers
            // exactly 10 to 11.
            o = f.pen.width <= 1 || f.pen.width % 2 == 1 ? 0.5 : 0.0;
        }
        painter.setPen(pen);
        painter.setBrush(f.brush.style == BrushStyle::Null || f.kind == OverlayKind::Polyline ? QBrush(Qt::NoBrush)
                                                                                              : QBrush(fill));
        QPolygonF points;
        for (const CPoint& p : f.points)
            points << QPointF(p.x + o, p.y + o);
        switch (f.kind) {
        case OverlayKind::Polyline:
            painter.drawPolyline(points);
            break;
        case OverlayKind::Polygon:
            painter.drawPolygon(points);
            break;
        case OverlayKind::Rectangle:
        case OverlayKind::Ellipse: {
            // These kinds need two points, as corners in any order. The far edges move in by one:
            // corners 10 and 20 draw lines on pixels 10 and 19.
            QRectF r = QRectF(points[0], points[1]).normalized();
            r.adjust(0, 0, -1, -1);
            if (f.kind == OverlayKind::Rectangle)
                painter.drawRect(r);
            else
                painter.drawEllipse(r);
            break;
        }
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool CQtViewWidget::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string tip = m_host && m_host->View()
                                    ? m_host->View()->OnToolTip(CPoint(help->pos().x(), help->pos().y()))
                                    : std::string();
        if (tip.empty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), ToQString(tip), viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CQtViewWidget::UpdateScrollBars()
{
    if (!m_host)
        return;
    const CSize total = m_host->ScrollTotal();
    const CSize line = m_host->ScrollLine();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range is what doesn't fit: a total of 1000 in a viewport of 300 scrolls from 0 to 700.
    h->setRange(0, std::max(0, total.cx - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, line.cx));
    v->setRange(0, std::max(0, total.cy - viewport()->height()));
    v->setPageStep(std::max(1, viewport()->height()));
    v->setSingleStep(std::max(1, line.cy));
}

void CQtViewWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_dirty_all = true;
    UpdateScrollBars();
    if (m_host)
        m_host->Resized();
}

void CQtViewWidget::scrollContentsBy(int, int)
{
    m_dirty_all = true;
    viewport()->update();
}

void CQtViewWidget::mousePressEvent(QMouseEvent* e)
{
    if (!m_host || !m_host->View())
        return;
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        m_host->View()->OnMouse(MakeMouse(e->button() == Qt::LeftButton ? MouseKind::LeftDown : MouseKind::RightDown,
                                          e->position(), e->modifiers(), e->buttons()));
    }
}

void CQtViewWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_host && m_host->View() && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        m_host->View()->OnMouse(MakeMouse(e->button() == Qt::LeftButton ? MouseKind::LeftUp : MouseKind::RightUp,
                                          e->position(), e->modifiers(), e->buttons()));
}

void CQtViewWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_host && m_host->View() && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
        m_host->View()->OnMouse(MakeMouse(e->button() == Qt::LeftButton ? MouseKind::LeftDouble : MouseKind::RightDouble,
                                          e->position(), e->modifiers(), e->buttons()));
}

void CQtViewWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (m_host && m_host->View())
        m_host->View()->OnMouse(MakeMouse(MouseKind::Move, e->position(), e->modifiers(), e->buttons()));
}

void CQtViewWidget::wheelEvent(QWheelEvent* e)
{
    if (m_host && m_host->View()) {
        MouseEvent m = MakeMouse(MouseKind::Wheel, e->position(), e->modifiers(), e->buttons());
        m.wheel_delta = e->angleDelta().y();
        m_host->View()->OnMouse(m);
        // The view's handler may have detached the host, so both pointers are tested again. Only a
        // scrolling view lets the base class move the bars as well.
        if (!m_host || !m_host->View() || !m_host->View()->IsScrolling())
            return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void CQtViewWidget::keyPressEvent(QKeyEvent* e)
{
    // The base class isn't called, as it would scroll on the arrow and page keys.
    if (m_host)
        m_host->Key(ToVirtualKey(e->key()), ToModifiers(e->modifiers()), true);
}

void CQtViewWidget::keyReleaseEvent(QKeyEvent* e)
{
    // A held key sends repeated releases too. Dropping them gives the view several downs and one
    // final up.
    if (m_host && !e->isAutoRepeat())
        m_host->Key(ToVirtualKey(e->key()), ToModifiers(e->modifiers()), false);
}

void CQtViewWidget::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (m_host)
        m_host->Focused(true);
}

void CQtViewWidget::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    if (m_host)
        m_host->Focused(false);
}

}  // namespace qx::qt
