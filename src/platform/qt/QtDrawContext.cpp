#include "platform/qt/QtDrawContext.h"

#include "platform/FontFaces.h"
#include "platform/ImageBuffer.h"
#include "platform/StringUtil.h"
#include "platform/VectorLanes.h"
#include "platform/qt/QtConvert.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace qx::qt {

// The painter's own 32-bit pixels, clipped once, for runs of one colour.
struct ColumnSpanTarget {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    int left = 0, top = 0, right = -1, bottom = -1;  // device pixels that may be written, inclusive
    quint32 pixel = 0;
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// Dash patterns in pen widths, as the classic cosmetic styles draw them.
QVector<qreal> DashPattern(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash: return {18, 6};
    case PenStyle::Dot: return {3, 3};
    case PenStyle::DashDot: return {9, 6, 3, 6};
    case PenStyle::DashDotDot: return {9, 3, 3, 3, 3, 3};
    case PenStyle::Solid:
    case PenStyle::Null: break;
    }
    return {};
}

// One column's pixels from row y0 to y1 (inclusive), inside the target's bounds.
inline void QtColumnSpanRun(const ColumnSpanTarget& s, int x, int y0, int y1)
{
    if (x < s.left || x > s.right)
        return;
    y0 = std::max(y0, s.top);
    y1 = std::min(y1, s.bottom);
    uchar* p = s.bits + static_cast<qsizetype>(y0) * s.stride + static_cast<qsizetype>(x) * 4;
    for (int y = y0; y <= y1; ++y, p += s.stride)
        *reinterpret_cast<quint32*>(p) = s.pixel;
}

typedef int QtPixelLanes4 __attribute__((vector_size(16)));
typedef int QtPixelLanes8 __attribute__((vector_size(32)));

// Pixel columns x_min .. x_min + columns - 1, each filled from tops[c] to
// bottoms[c] (rows, inclusive), inside the target's bounds. Runs of
// neighbouring columns overlap in rows, so groups of as many columns as a
// vector holds are written a row at a time: one load, a select and one store
// in place of a store per pixel. The same pixels either way.
template <class Lanes>
[[gnu::always_inline]] inline void QtWriteColumnSpansIn(const ColumnSpanTarget& s, int x_min, const int* tops,
                                                        const int* bottoms, int columns)
{
    constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(int));
    const Lanes pixel = Lanes{} + static_cast<int>(s.pixel);
    int c = 0;
    while (c < columns) {
        const int x = x_min + c;
        if (c + kWidth > columns || x < s.left || x + kWidth - 1 > s.right) {
            QtColumnSpanRun(s, x, tops[c], bottoms[c]);
            ++c;
            continue;
        }
        Lanes t, b;
        std::memcpy(&t, tops + c, sizeof t);
        std::memcpy(&b, bottoms + c, sizeof b);
        int y0 = t[0], y1 = b[0];
        for (int k = 1; k < kWidth; ++k) {
            y0 = std::min(y0, t[k]);
            y1 = std::max(y1, b[k]);
        }
        y0 = std::max(y0, s.top);
        y1 = std::min(y1, s.bottom);
        uchar* p = s.bits + static_cast<qsizetype>(y0) * s.stride + static_cast<qsizetype>(x) * 4;
        for (int y = y0; y <= y1; ++y, p += s.stride) {
            Lanes old;
            std::memcpy(&old, p, sizeof old);
            const Lanes row = Lanes{} + y;
            const Lanes v = (t <= row) & (b >= row) ? pixel : old;
            std::memcpy(p, &v, sizeof v);
        }
        c += kWidth;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void QtWriteColumnSpansWide(const ColumnSpanTarget& s, int x_min, const int* tops,
                                                   const int* bottoms, int columns)
{
    QtWriteColumnSpansIn<QtPixelLanes8>(s, x_min, tops, bottoms, columns);
}
#endif

void QtWriteColumnSpans(const ColumnSpanTarget& s, int x_min, const int* tops, const int* bottoms, int columns)
{
    if (s.left > s.right || s.top > s.bottom)
        return;
#if defined(__x86_64__) && defined(__GNUC__)
    if (WideVectorLanes()) {
        QtWriteColumnSpansWide(s, x_min, tops, bottoms, columns);
        return;
    }
#endif
    QtWriteColumnSpansIn<QtPixelLanes4>(s, x_min, tops, bottoms, columns);
}

// Angle of a device point about a centre, counter-clockwise on the screen, in degrees.
double ScreenAngle(const QPointF& centre, const QPoint& p)
{
    const double a = std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180.0 / kPi;
    return a < 0 ? a + 360.0 : a;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

CQtDrawContext::CQtDrawContext(QPainter& painter, const DeviceCaps& caps) : CDrawContext(caps), m_painter(painter)
{
    const QPainter::RenderHints hints = m_painter.renderHints();
    if (!(hints & QPainter::Antialiasing) || !(hints & QPainter::TextAntialiasing))
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, true);
    if (hints & QPainter::SmoothPixmapTransform)
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_painter.hasClipping())
        m_painter.setClipping(false);
    m_source_over = m_painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (const QPaintDevice* device = m_painter.device())
        m_pixel_ratio = std::max(1.0, device->devicePixelRatioF());
}

void CQtDrawContext::SetBaseClip(const QRect& device_rect)
{
    m_base_clip = device_rect;
    m_applied_clip = ~0u;
    m_dirty = true;
}

CQtDrawContext::~CQtDrawContext()
{
    if (!m_painter.isActive())
        return;
    if (m_painter.hasClipping())
        m_painter.setClipping(false);
    if (!m_source_over)
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CQtDrawContext::UseSourceOver()
{
    if (m_source_over)
        return;
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_source_over = true;
    m_applied = false;  // the raster operation must be set again
}

QColor CQtDrawContext::DrawColour(COLORREF c) const
{
    QColor colour = ToQColor(c);
    // Vector surfaces cannot combine with what lies below: XOR figures are
    // drawn half transparent instead.
    if (!Caps().raster && GetROP2() != RasterOp::CopyPen)
        colour.setAlpha(128);
    return colour;
}

QPen CQtDrawContext::MakePen()
{
    const Pen& pen = GetPen();
    m_offset = 0.0;
    if (pen.style == PenStyle::Null)
        return QPen(Qt::NoPen);
    const QVector<qreal> dashes = DashPattern(pen.style);
    QPen q(DrawColour(pen.colour));
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    const bool paper = !Caps().raster && (Caps().printing || Caps().picture);
    if (paper) {
        // Device units are printer dots or picture units: widths and dashes
        // are measured in screen pixels (1/96 inch), the thinnest line is 0.25 pt.
        const double screen_pixel = Caps().dpi_x / 96.0;
        const double thinnest = Caps().dpi_x / 288.0;
        const double width = std::max(thinnest, pen.width <= 0 ? 0.0 : pen.width * std::fabs(ScaleX()));
        q.setWidthF(width);
        if (!dashes.isEmpty()) {
            const double unit = std::max(1.0, width / screen_pixel) * screen_pixel / width;
            QVector<qreal> scaled = dashes;
            for (qreal& d : scaled)
                d *= unit;
            q.setDashPattern(scaled);
        }
        if (pen.width > 1 && dashes.isEmpty())
            q.setCapStyle(Qt::RoundCap), q.setJoinStyle(Qt::RoundJoin);
        return q;
    }
    // Widths and dashes in view pixels, as on paper: at scale 2 a width-0
    // pen is one view pixel, two physical ones, on the pixels it covers at
    // scale 1 (an odd width is centred on a pixel, an even one between two).
    const int width = std::max(1, DevicePenWidth(pen.width));
    q.setWidth(width);
    m_offset = width % 2 == 1 ? 0.5 : 0.0;
    if (!dashes.isEmpty())
        q.setDashPattern(dashes);
    else if (width > 1)
        q.setCapStyle(Qt::RoundCap), q.setJoinStyle(Qt::RoundJoin);
    return q;
}

void CQtDrawContext::ApplyChanges()
{
    m_dirty = false;
    // Only what changed goes to the painter: state changes cost the raster engine.
    const bool rop_changed = !m_applied || GetROP2() != m_applied_rop;
    if (!m_applied || rop_changed || !(GetPen() == m_applied_pen)) {
        const QPen pen = MakePen();
        m_pen_drawn = pen.style() != Qt::NoPen;
        m_painter.setPen(pen);
        m_applied_pen = GetPen();
    }
    if (!m_applied || rop_changed || !(GetBrush() == m_applied_brush)) {
        const Brush& brush = GetBrush();
        if (brush.style == BrushStyle::Null) {
            m_painter.setBrush(Qt::NoBrush);
            m_brush_drawn = false;
        } else {
            m_brush = QBrush(DrawColour(brush.colour));
            m_painter.setBrush(m_brush);
            m_brush_drawn = true;
        }
        m_applied_brush = brush;
    }
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (rop_changed) {
        // XOR is exact only on whole pixels.
        const bool smooth = GetROP2() == RasterOp::CopyPen || !Caps().raster;
        if (m_painter.testRenderHint(QPainter::Antialiasing) != smooth)
            m_painter.setRenderHint(QPainter::Antialiasing, smooth);
    }
    if (Caps().raster) {
        if (GetROP2() == RasterOp::XorPen)
            mode = QPainter::RasterOp_SourceXorDestination;
        else if (GetROP2() == RasterOp::NotXorPen)
            mode = QPainter::RasterOp_NotSourceXorDestination;
    }
    const bool source_over = mode == QPainter::CompositionMode_SourceOver;
    if (source_over != m_source_over || !source_over)
        m_painter.setCompositionMode(mode);
    m_source_over = source_over;
    m_applied_rop = GetROP2();
    m_applied = true;
    if (m_applied_clip != ClipSerial())
        ApplyClip();
}

void CQtDrawContext::ApplyClip()
{
    m_applied_clip = ClipSerial();
    const Clip& clip = CurrentClip();
    const bool base = !m_base_clip.isEmpty();
    switch (clip.kind) {
    case ClipKind::None:
        if (base)
            m_painter.setClipRect(m_base_clip, Qt::ReplaceClip);
        else
            m_painter.setClipping(false);
        return;
    case ClipKind::Rects:
        if (clip.rects.size() == 1) {
            const QRect r = ToQRect(clip.rects.front());
            m_painter.setClipRect(base ? r.intersected(m_base_clip) : r, Qt::ReplaceClip);
        } else {
            QRegion region;
            for (const CRect& r : clip.rects)
                region += ToQRect(r);
            m_painter.setClipRegion(base ? region.intersected(m_base_clip) : region, Qt::ReplaceClip);
        }
        return;
    }
}

const QPointF* CQtDrawContext::Map(const CPoint* points, int count)
{
    // Grows only: a long spectrum drawn again and again allocates once.
    static thread_local std::vector<QPointF> buffer;
    if (buffer.size() < static_cast<std::size_t>(count))
        buffer.resize(static_cast<std::size_t>(count));
    QPointF* out = buffer.data();
    const State& s = CurrentState();
    const double o = m_offset;
    if (s.map_mode == MapMode::Text) {
        const double dx = s.viewport_org.x - s.window_org.x + o;
        const double dy = s.viewport_org.y - s.window_org.y + o;
        for (int i = 0; i < count; ++i)
            out[i] = QPointF(points[i].x + dx, points[i].y + dy);
    } else {
        for (int i = 0; i < count; ++i) {
            const CPoint d = LPtoDP(points[i]);
            out[i] = QPointF(d.x + o, d.y + o);
        }
    }
    return out;
}

void CQtDrawContext::Polyline(const CPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (m_in_path) {
        const double o = m_offset;
        m_offset = 0.0;
        const QPointF* q = Map(points, count);
        m_offset = o;
        m_path.moveTo(q[0]);
        for (int i = 1; i < count; ++i)
            m_path.lineTo(q[i]);
        return;
    }
    Apply();
    if (m_pen_drawn && !DrawColumnRuns(points, count))
        m_painter.drawPolyline(Map(points, count), count);
}

bool CQtDrawContext::FindImageTarget(const QColor& colour, ColumnSpanTarget& target)
{
    // Straight into a 32-bit image the painter draws on, inside a clip of at most one rectangle.
    QPaintDevice* device = m_painter.device();
    if (!device || device->devType() != QInternal::Image || colour.alpha() != 255)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    QRect bounds = image->rect();
    const Clip& clip = CurrentClip();
    if (clip.kind == ClipKind::Rects && clip.rects.size() != 1)
        return false;
    if (clip.kind == ClipKind::Rects)
        bounds &= ToQRect(clip.rects.front());
    if (!m_base_clip.isEmpty())
        bounds &= m_base_clip;
    target.left = bounds.left();
    target.top = bounds.top();
    target.right = bounds.right();
    target.bottom = bounds.bottom();
    target.pixel = colour.rgba();
    // The painter's own pixels: constBits() does not detach them from the engine.
    target.bits = const_cast<uchar*>(image->constBits());
    target.stride = image->bytesPerLine();
    return true;
}

bool CQtDrawContext::WriteColumnRuns(const std::vector<QRect>& runs, const QColor& colour)
{
    ColumnSpanTarget target;
    if (!FindImageTarget(colour, target))
        return false;
    if (target.left > target.right || target.top > target.bottom)
        return true;
    for (const QRect& r : runs)
        QtColumnSpanRun(target, r.left(), r.top(), r.bottom());
    return true;
}

bool CQtDrawContext::DrawsPlainRaster() const
{
    return GetROP2() == RasterOp::CopyPen && Caps().raster && !Caps().printing && !Caps().picture &&
           m_pixel_ratio == 1.0 && m_painter.worldTransform().isIdentity();
}

bool CQtDrawContext::DrawColumnRuns(const CPoint* points, int count)
{
    // Hundreds of thousands of antialiased segments, most of them vertical
    // within one column, cost the raster engine far more than the same
    // pixels as rectangles; antialiasing would only grey the column joins.
    constexpr int kMinPoints = 64;
    const Pen& pen = GetPen();
    if (count < kMinPoints || pen.style != PenStyle::Solid || DevicePenWidth(pen.width) > 1 || !DrawsPlainRaster())
        return false;

    // One pass: one run per column, in the curve's order, its points'
    // extent joined to the next column's first point half way, as a
    // one-pixel line steps across the boundary. The runs stand only if the
    // curve steps at most one column at a time, all the same way (flags,
    // not branches). Such a curve has one column more than its ends are
    // apart: fewer than one and a half points a column, where antialiased
    // segments between the columns would show, are known before the pass.
    const long long span = std::llabs(static_cast<long long>(LPtoDP(points[count - 1]).x) - LPtoDP(points[0]).x);
    if (2LL * count < 3 * (span + 1))
        return false;
    static thread_local std::vector<int> run_top, run_bottom;  // grow only
    if (run_top.size() < static_cast<std::size_t>(count)) {
        run_top.resize(static_cast<std::size_t>(count));
        run_bottom.resize(static_cast<std::size_t>(count));
    }
    int* const tops = run_top.data();
    int* const bottoms = run_bottom.data();
    CPoint previous = LPtoDP(points[0]);
    const int x_first = previous.x;
    int top = previous.y, bottom = previous.y, columns = 0;
    unsigned wide = 0, left = 0, right = 0;
    for (int i = 1; i < count; ++i) {
        const CPoint d = LPtoDP(points[i]);
        const int dx = d.x - previous.x;
        wide |= static_cast<unsigned>(dx) + 1u > 2u;
        left |= dx < 0;
        right |= dx > 0;
        if (dx == 0) {
            top = std::min(top, d.y);
            bottom = std::max(bottom, d.y);
        } else {
            const int from = previous.y, to = d.y;
            const int step = to - from, half = from + step / 2;
            tops[columns] = std::min(top, half);
            bottoms[columns] = std::max(bottom, half);
            ++columns;
            const int joined = step == 0 ? to : half + (step > 0 ? 1 : -1);
            top = std::min(to, joined);
            bottom = std::max(to, joined);
        }
        previous = d;
    }
    tops[columns] = top;
    bottoms[columns] = bottom;
    ++columns;
    if (wide || (left && right) || count < 2 * columns)
        return false;

    // Left to right from here on.
    if (left) {
        std::reverse(tops, tops + columns);
        std::reverse(bottoms, bottoms + columns);
    }
    const int x_min = left ? x_first - (columns - 1) : x_first;
    // Written straight into the image where it can be, else painted as rectangles.
    ColumnSpanTarget target;
    if (FindImageTarget(m_painter.pen().color(), target)) {
        QtWriteColumnSpans(target, x_min, tops, bottoms, columns);
        return true;
    }
    static thread_local std::vector<QRect> runs;
    runs.clear();
    for (int c = 0; c < columns; ++c)
        runs.emplace_back(x_min + c, tops[c], 1, bottoms[c] - tops[c] + 1);
    const QPen stroke = m_painter.pen();
    const QBrush brush = m_painter.brush();
    const bool smooth = m_painter.testRenderHint(QPainter::Antialiasing);
    if (smooth)
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(stroke.color());
    m_painter.drawRects(runs.data(), static_cast<int>(runs.size()));
    m_painter.setPen(stroke);
    m_painter.setBrush(brush);
    if (smooth)
        m_painter.setRenderHint(QPainter::Antialiasing, true);
    return true;
}

bool CQtDrawContext::FillColumnsDownTo(const CPoint* curve, int count, int base)
{
    // Unsmoothed opaque fills only: each pixel column from the curve's top
    // down to the line, as a polygon rasteriser fills it.
    if (!curve || count < 2 || GetFillSmoothing() || GetBrush().style != BrushStyle::Solid || !DrawsPlainRaster())
        return false;
    Apply();
    const int base_y = LPtoDP(CPoint(0, base)).y;
    static thread_local std::vector<CPoint> device;
    device.resize(static_cast<std::size_t>(count));
    int min_x = 0, max_x = 0;
    for (int i = 0; i < count; ++i) {
        const CPoint d = LPtoDP(curve[i]);
        device[static_cast<std::size_t>(i)] = d;
        min_x = i == 0 ? d.x : std::min(min_x, d.x);
        max_x = i == 0 ? d.x : std::max(max_x, d.x);
    }
    // The pixel columns between the outline's left and right edges.
    static thread_local std::vector<int> top;
    top.assign(static_cast<std::size_t>(max_x - min_x) + 1, base_y);
    for (int i = 0; i < count; ++i) {
        const CPoint a = device[static_cast<std::size_t>(i)];
        int& t = top[static_cast<std::size_t>(a.x - min_x)];
        t = std::min(t, a.y);
        if (i + 1 < count) {
            // A step between columns reaches into the column on its left.
            const CPoint b = device[static_cast<std::size_t>(i) + 1];
            if (b.x != a.x) {
                int& l = top[static_cast<std::size_t>(std::min(a.x, b.x) - min_x)];
                l = std::min(l, std::min(a.y, b.y));
            }
        }
    }
    static thread_local std::vector<QRect> runs;
    runs.clear();
    for (int x = min_x; x < max_x; ++x) {
        const int t = top[static_cast<std::size_t>(x - min_x)];
        if (t < base_y)
            runs.emplace_back(x, t, 1, base_y - t);
    }
    return WriteColumnRuns(runs, m_painter.brush().color());
}

void CQtDrawContext::Polygon(const CPoint* points, int count)
{
    if (!points || count < 2)
        return;
    if (m_in_path) {
        const double o = m_offset;
        m_offset = 0.0;
        const QPointF* q = Map(points, count);
        m_offset = o;
        m_path.moveTo(q[0]);
        for (int i = 1; i < count; ++i)
            m_path.lineTo(q[i]);
        m_path.closeSubpath();
        return;
    }
    Apply();
    if (!Drawable())
        return;
    // The outline is centred on pixels; a fill without one keeps its edges on pixel borders.
    const double o = m_offset;
    if (!m_pen_drawn)
        m_offset = 0.0;
    m_painter.drawPolygon(Map(points, count), count,
                          Qt::OddEvenFill);
    m_offset = o;
}

void CQtDrawContext::Rectangle(const CRect& r)
{
    const QRect d = MapRect(r);
    if (m_in_path) {
        m_path.addRect(d);
        return;
    }
    if (d.isEmpty())
        return;
    Apply();
    if (!m_pen_drawn) {
        if (m_brush_drawn)
            m_painter.fillRect(d, m_brush);
        return;
    }
    m_painter.drawRect(QRectF(d).adjusted(m_offset, m_offset, m_offset - 1, m_offset - 1));
}

void CQtDrawContext::Ellipse(const CRect& r)
{
    const QRect d = MapRect(r);
    if (m_in_path) {
        m_path.addEllipse(d);
        return;
    }
    if (d.width() < 1 || d.height() < 1)
        return;
    Apply();
    if (Drawable())
        m_painter.drawEllipse(QRectF(d).adjusted(m_offset, m_offset, m_offset - 1, m_offset - 1));
}

void CQtDrawContext::Arc(const CRect& r, CPoint start, CPoint end)
{
    const QRect d = MapRect(r);
    if (d.width() < 1 || d.height() < 1)
        return;
    const QPointF centre = QRectF(d).center();
    const double a0 = ScreenAngle(centre, ToQPoint(LPtoDP(start)));
    const double a1 = ScreenAngle(centre, ToQPoint(LPtoDP(end)));
    double span = a1 - a0;
    if (span <= 0)
        span += 360.0;
    if (m_in_path) {
        m_path.arcMoveTo(d, a0);
        m_path.arcTo(d, a0, span);
        return;
    }
    Apply();
    if (m_pen_drawn)
        m_painter.drawArc(QRectF(d).adjusted(m_offset, m_offset, m_offset - 1, m_offset - 1),
                          static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
}

void CQtDrawContext::FillSolidRect(const CRect& r, COLORREF colour)
{
    const QRect d = MapRect(r);
    if (d.isEmpty())
        return;
    Apply();
    UseSourceOver();
    m_painter.fillRect(d, ToQColor(colour));
}

void CQtDrawContext::BeginPath()
{
    m_path = QPainterPath();
    m_in_path = true;
}

void CQtDrawContext::EndPath()
{
    m_in_path = false;
}

void CQtDrawContext::FillPath()
{
    m_in_path = false;
    Apply();
    m_path.setFillRule(Qt::OddEvenFill);
    if (m_brush_drawn) {
        const bool sharp = !GetFillSmoothing() && m_painter.testRenderHint(QPainter::Antialiasing);
        if (sharp)
            m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.fillPath(m_path, m_painter.brush());
        if (sharp)
            m_painter.setRenderHint(QPainter::Antialiasing, true);
    }
    m_path = QPainterPath();
}

void CQtDrawContext::StrokePath()
{
    m_in_path = false;
    Apply();
    if (m_pen_drawn)
        m_painter.strokePath(m_path, m_painter.pen());
    m_path = QPainterPath();
}

void CQtDrawContext::StrokeAndFillPath()
{
    m_in_path = false;
    Apply();
    m_path.setFillRule(Qt::OddEvenFill);
    if (m_brush_drawn)
        m_painter.fillPath(m_path, m_painter.brush());
    if (m_pen_drawn)
        m_painter.strokePath(m_path, m_painter.pen());
    m_path = QPainterPath();
}

void CQtDrawContext::DoMove(CPoint to)
{
    if (m_in_path)
        m_path.moveTo(ToQPoint(LPtoDP(to)));
}

void CQtDrawContext::DoLine(CPoint from, CPoint to)
{
    const QPoint a = ToQPoint(LPtoDP(from));
    const QPoint b = ToQPoint(LPtoDP(to));
    if (m_in_path) {
        if (m_path.elementCount() == 0 || m_path.currentPosition() != QPointF(a))
            m_path.moveTo(a);
        m_path.lineTo(b);
        return;
    }
    Apply();
    if (m_pen_drawn)
        m_painter.drawLine(QPointF(a) + QPointF(m_offset, m_offset), QPointF(b) + QPointF(m_offset, m_offset));
}

double CQtDrawContext::FontEntry::Width(std::string_view text)
{
    // Bounded: a long run of distinct texts starts the table afresh.
    constexpr std::size_t kMaxWidths = 4096;
    if (const auto it = widths.find(std::string(text)); it != widths.end())
        return it->second;
    if (widths.size() >= kMaxWidths)
        widths.clear();
    const double w = metrics.horizontalAdvance(ToQString(text));
    widths.emplace(std::string(text), w);
    return w;
}

QFont CQtDrawContext::MakeFont(const LogFont& lf, int device_height, double dpi_y, double scale_x)
{
    QFont font(ToQString(MapFontFace(lf.face)));
    font.setStyleStrategy(QFont::PreferDefault);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight <= 0 ? 400 : lf.weight, 1, 1000)));
    font.setItalic(lf.italic);
    font.setUnderline(lf.underline);
    font.setStrikeOut(lf.strike_out);
    int em;
    if (device_height < 0) {
        em = -device_height;
    } else {
        // Cell height (ascent + descent) wanted: find the em size that gives it.
        const int cell = device_height > 0 ? device_height : std::max(1, static_cast<int>(std::lround(16.0 * dpi_y / 96.0)));
        QFont probe = font;
        probe.setPixelSize(100);
        const QFontMetricsF m(probe);
        const double ratio = m.ascent() + m.descent() > 0 ? 100.0 / (m.ascent() + m.descent()) : 0.87;
        em = static_cast<int>(std::lround(cell * ratio));
    }
    font.setPixelSize(std::max(1, em));
    if (lf.width > 0) {
        const QFontMetricsF natural(font);
        const double wanted = std::fabs(lf.width * scale_x);
        if (natural.averageCharWidth() > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * wanted / natural.averageCharWidth())), 1, 4000));
    }
    return font;
}

CQtDrawContext::FontEntry& CQtDrawContext::Font()
{
    const LogFont& lf = GetFont();
    const int device_height = DeviceFontHeight(lf.height);
    if (m_font && device_height == m_font_device_height && lf == m_font_record)
        return *m_font;
    // Everything the font is made from: the record, its device height, the
    // resolution that sizes a default height and the scale of a set width.
    std::string key = lf.face;
    AppendFormat(key, "|%d|%d|%d|%d|%d|%d|%g|%g", lf.weight, lf.italic ? 1 : 0, lf.underline ? 1 : 0,
                 lf.strike_out ? 1 : 0, lf.width, device_height, device_height == 0 ? Caps().dpi_y : 0.0,
                 lf.width > 0 ? ScaleX() : 0.0);
    // Fonts are made once per thread: every paint of a grid row or view makes a new context.
    constexpr std::size_t kMaxFonts = 256;
    thread_local std::unordered_map<std::string, std::shared_ptr<FontEntry>> fonts;
    auto& slot = fonts[key];
    if (!slot) {
        if (fonts.size() > kMaxFonts) {
            fonts.clear();  // contexts keep the entries they use
            return Font();
        }
        const QFont font = MakeFont(lf, device_height, Caps().dpi_y, ScaleX());
        slot = std::make_shared<FontEntry>(FontEntry{font, QFontMetricsF(font), {}});
    }
    m_font = slot;
    m_font_record = lf;
    m_font_device_height = device_height;
    return *m_font;
}

void CQtDrawContext::TextOut(CPoint p, std::string_view text)
{
    if (text.empty())
        return;
    FontEntry& f = Font();
    const QString s = ToQString(text);
    const QPoint d = ToQPoint(LPtoDP(p));
    Apply();
    m_painter.setFont(f.font);
    // The background covers whole pixels, as the text's cell does.
    const QRect box = QRectF(0, 0, f.Width(text), f.metrics.height()).toAlignedRect();
    const int escapement = GetFont().escapement;
    m_painter.save();
    m_painter.translate(d);
    if (escapement != 0) {
        // The baseline runs from logical x towards logical -y; a mapping that
        // turns y (or x) over turns the angle on the surface with it.
        const double a = escapement / 10.0 * std::numbers::pi / 180.0;
        const double dx = ScaleX() < 0 ? -std::cos(a) : std::cos(a);
        const double dy = ScaleY() < 0 ? std::sin(a) : -std::sin(a);
        m_painter.rotate(std::atan2(dy, dx) * 180.0 / std::numbers::pi);
    }
    if (GetBkMode() == BkMode::Opaque)
        m_painter.fillRect(box, DrawColour(GetBkColor()));
    m_painter.setPen(DrawColour(GetTextColor()));
    m_painter.drawText(QPointF(0, f.metrics.ascent()), s);
    m_painter.restore();
}

int CQtDrawContext::DrawText(std::string_view text, CRect& r, unsigned flags)
{
    const FontEntry& f = Font();
    QString s = ToQString(text);
    int qflags = 0;
    if (flags & DT_CENTER)
        qflags |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        qflags |= Qt::AlignRight;
    else
        qflags |= Qt::AlignLeft;
    if ((flags & (DT_SINGLELINE | DT_WORDBREAK)) && (flags & DT_VCENTER))
        qflags |= Qt::AlignVCenter;
    else if ((flags & DT_SINGLELINE) && (flags & DT_BOTTOM))
        qflags |= Qt::AlignBottom;
    else
        qflags |= Qt::AlignTop;
    if (flags & DT_SINGLELINE)
        qflags |= Qt::TextSingleLine;
    else if (flags & DT_WORDBREAK)
        qflags |= Qt::TextWordWrap;
    if (flags & DT_NOCLIP)
        qflags |= Qt::TextDontClip;
    if (!(flags & DT_NOPREFIX))
        qflags |= Qt::TextShowMnemonic;
    const QRect d = MapRect(r);
    const QRectF bound = f.metrics.boundingRect(QRectF(d), qflags, s);
    const int height = DPtoLP(CSize(0, static_cast<int>(std::ceil(bound.height())))).cy;
    if (flags & DT_CALCRECT) {
        const CSize size = DPtoLP(CSize(static_cast<int>(std::ceil(bound.width())), static_cast<int>(std::ceil(bound.height()))));
        r.right = r.left + size.cx;
        r.bottom = r.top + (ScaleY() < 0 ? -size.cy : size.cy);
        return height;
    }
    Apply();
    m_painter.setFont(f.font);
    if (GetBkMode() == BkMode::Opaque)
        m_painter.fillRect(bound.toAlignedRect(), DrawColour(GetBkColor()));
    m_painter.setPen(DrawColour(GetTextColor()));
    m_painter.drawText(QRectF(d), qflags, s);
    m_painter.setPen(MakePen());
    return height;
}

CSize CQtDrawContext::GetTextExtent(std::string_view text)
{
    FontEntry& f = Font();
    const double w = f.Width(text);
    return DPtoLP(CSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(f.metrics.height()))));
}

TextMetrics CQtDrawContext::GetTextMetrics()
{
    const FontEntry& f = Font();
    const auto lp = [this](double device) { return DPtoLP(CSize(0, static_cast<int>(std::lround(device)))).cy; };
    TextMetrics tm;
    tm.ascent = lp(f.metrics.ascent());
    tm.descent = lp(f.metrics.descent());
    tm.height = tm.ascent + tm.descent;
    tm.internal_leading = std::max(0, lp(f.metrics.height() - f.font.pixelSize()));
    tm.external_leading = std::max(0, lp(f.metrics.leading()));
    tm.ave_char_width = DPtoLP(CSize(static_cast<int>(std::lround(f.metrics.averageCharWidth())), 0)).cx;
    return tm;
}

void CQtDrawContext::StretchImage(const CImageBuffer& image, const CRect& dest)
{
    if (image.IsEmpty())
        return;
    const QRect d = MapRect(dest);
    if (d.isEmpty())
        return;
    Apply();
    const QImage view(reinterpret_cast<const uchar*>(image.Data()), image.Width(), image.Height(),
                      static_cast<qsizetype>(image.Width()) * 4, QImage::Format_RGB32);
    UseSourceOver();
    m_painter.drawImage(d, view);
}

void CQtDrawContext::SetPixel(CPoint p, COLORREF colour)
{
    const QPoint d = ToQPoint(LPtoDP(p));
    Apply();
    UseSourceOver();
    m_painter.fillRect(QRect(d, QSize(1, 1)),
                       QColor(Clamp255(GetRValue(colour)), Clamp255(GetGValue(colour)), Clamp255(GetBValue(colour))));
}

}  // namespace qx::qt
