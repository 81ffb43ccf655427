// The drawing context on a QPainter: widgets (through their back buffer),
// QImage (PNG and clipboard bitmaps), QPrinter/QPdfWriter (printing, print
// preview, PDF) and QSvgGenerator (pictures). The painter has no transform
// of its own: the context maps logical units to device pixels itself, draws
// without antialiasing on raster surfaces so that XOR drawing is exactly
// invertible, and on vector surfaces replaces XOR by half-transparent
// drawing.
#pragma once

#include "platform/DrawContext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>

#include <map>
#include <memory>
#include <vector>

class QPainter;
class QImage;

namespace qx::qt {

class CQtDrawContext : public CDrawContext {
public:
    // The painter must be active on its device for the life of the context.
    CQtDrawContext(QPainter& painter, const DeviceCaps& caps);
    ~CQtDrawContext() override;

    // Caps of a raster image of this size at `dpi`.
    static DeviceCaps ImageCaps(const QImage& image, double dpi = 96.0);

    QPainter& Painter() { return m_painter; }
    // The Qt font for the current font record and mapping.
    QFont CurrentQFont();

    using CDrawContext::Polygon;
    using CDrawContext::Polyline;
    using CDrawContext::TextOut;
    void Polyline(const CPoint* points, int count) override;
    void Polygon(const CPoint* points, int count) override;
    void Rectangle(const CRect& r) override;
    void Ellipse(const CRect& r) override;
    void Arc(const CRect& r, CPoint start, CPoint end) override;
    void FillSolidRect(const CRect& r, COLORREF colour) override;
    void BeginPath() override;
    void EndPath() override;
    void FillPath() override;
    void StrokePath() override;
    void StrokeAndFillPath() override;
    void TextOut(CPoint p, std::string_view text) override;
    // The font's escapement rotates TextOut only; DrawText lays text out
    // horizontally.
    int DrawText(std::string_view text, CRect& r, unsigned flags) override;
    CSize GetTextExtent(std::string_view text) override;
    TextMetrics GetTextMetrics() override;
    void StretchImage(const CImageBuffer& image, const CRect& dest) override;
    void SetPixel(CPoint p, COLORREF colour) override;

protected:
    void DoMove(CPoint to) override;
    void DoLine(CPoint from, CPoint to) override;
    void OnStateChanged() override { m_dirty = true; }

private:
    struct FontEntry {
        QFont font;
        QFontMetricsF metrics;
    };

    void Apply();
    void ApplyClip();
    QPen MakePen() const;
    QColor DrawColour(COLORREF c) const;
    const FontEntry& Font();
    // Logical to device points, in a reused buffer.
    const std::vector<QPoint>& Map(const CPoint* points, int count);
    QRect MapRect(const CRect& r) const;  // normalised device rectangle
    bool Drawable() const { return m_pen_drawn || m_brush_drawn; }

    QPainter& m_painter;
    bool m_dirty = true;
    unsigned m_applied_clip = ~0u;
    bool m_pen_drawn = true;
    bool m_brush_drawn = true;
    bool m_in_path = false;
    QPainterPath m_path;
    std::vector<QPoint> m_buffer;
    std::map<std::pair<int, std::string>, std::unique_ptr<FontEntry>> m_fonts;
    const FontEntry* m_font = nullptr;
    LogFont m_font_record;
    int m_font_device_height = 0;
};

}  // namespace qx::qt
