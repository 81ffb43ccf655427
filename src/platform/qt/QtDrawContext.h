// The drawing context on a QPainter: widgets (through their back buffer),
// QImage (PNG and clipboard bitmaps), QPrinter/QPdfWriter (printing, print
// preview, PDF) and QSvgGenerator (pictures). The painter has no transform
// of its own beyond the device pixel ratio of its surface: the context maps
// logical units to device pixels itself and draws antialiased, with one-pixel
// lines centred on pixels so that they stay crisp. XOR figures on raster
// surfaces are drawn without antialiasing, so that they stay exactly
// invertible; vector surfaces replace XOR by half-transparent drawing.
// On paper and in vector pictures a width-0 pen is 0.25 pt wide and dash
// patterns keep the lengths they have on the screen.
#pragma once

#include "platform/DrawContext.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

class QPainter;
class QImage;

namespace qx::qt {

struct ColumnSpanTarget;

class CQtDrawContext : public CDrawContext {
public:
    // The painter must be active on its device for the life of the context.
    CQtDrawContext(QPainter& painter, const DeviceCaps& caps);
    ~CQtDrawContext() override;

    // The Qt font of a font description whose height is `device_height`
    // device pixels (negative: the em; 0: the default cell of 16 pixels at
    // 96 dpi), as the context draws with it.
    static QFont MakeFont(const LogFont& lf, int device_height, double dpi_y, double scale_x = 1.0);

    QPainter& Painter() { return m_painter; }
    // Nothing is drawn outside `device_rect` whatever clip is selected (a
    // partial repaint); an empty rectangle removes the limit.
    void SetBaseClip(const QRect& device_rect);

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
    bool FillColumnsDownTo(const CPoint* curve, int count, int base) override;

protected:
    void DoMove(CPoint to) override;
    void DoLine(CPoint from, CPoint to) override;
    void OnStateChanged() override { m_dirty = true; }

private:
    // A font and its metrics, shared by the contexts of the thread, with the
    // widths of the texts measured in it.
    struct FontEntry {
        QFont font;
        QFontMetricsF metrics;
        std::unordered_map<std::string, double> widths;
        double Width(std::string_view text);
    };

    // Brings the painter up to date with the attributes (cheap when nothing changed).
    void Apply()
    {
        if (m_dirty || !m_applied)
            ApplyChanges();
    }
    void ApplyChanges();
    void ApplyClip();
    // Plain painting (fills, images, pixels) whatever the raster operation.
    void UseSourceOver();
    QPen MakePen();
    // A one-pixel solid curve denser than the pixel columns it crosses, on a
    // raster surface at one device pixel per pixel, filled as one vertical
    // run of pixels per column; false (nothing drawn) for any other polyline.
    bool DrawColumnRuns(const CPoint* points, int count);
    // The runs written straight into the painter's 32-bit image when nothing
    // but a single clip rectangle stands between; false otherwise.
    bool WriteColumnRuns(const std::vector<QRect>& runs, const QColor& colour);
    // False when the painter's device, its format, the colour or the clip
    // keep runs from being written straight into the image.
    bool FindImageTarget(const QColor& colour, ColumnSpanTarget& target);
    // Copy-mode drawing onto an unscaled raster surface: pixel runs may
    // stand in for what the painter would draw.
    bool DrawsPlainRaster() const;
    QColor DrawColour(COLORREF c) const;
    FontEntry& Font();
    // Logical to device points moved by the stroke offset, in a buffer reused
    // by every context of the thread.
    const QPointF* Map(const CPoint* points, int count);
    QRect MapRect(const CRect& r) const  // normalised device rectangle
    {
        CRect d = LPtoDP(r);
        d.NormalizeRect();
        return QRect(d.left, d.top, d.right - d.left, d.bottom - d.top);
    }
    bool Drawable() const { return m_pen_drawn || m_brush_drawn; }

    QPainter& m_painter;
    bool m_dirty = true;
    bool m_applied = false;  // the painter holds m_applied_*
    Pen m_applied_pen;
    Brush m_applied_brush;
    RasterOp m_applied_rop = RasterOp::CopyPen;
    bool m_source_over = true;  // the painter's composition mode is SourceOver
    unsigned m_applied_clip = ~0u;
    bool m_pen_drawn = true;
    // Added to stroked coordinates: half a physical pixel for odd widths,
    // so that antialiased lines cover whole pixels.
    double m_offset = 0.0;
    double m_pixel_ratio = 1.0;
    QRect m_base_clip;
    bool m_brush_drawn = true;
    QBrush m_brush;  // the brush as the painter has it
    bool m_in_path = false;
    QPainterPath m_path;
    std::shared_ptr<FontEntry> m_font;
    LogFont m_font_record;
    int m_font_device_height = 0;
};

}  // namespace qx::qt
