// What a window shows on top of its picture: rubber bands, drag outlines and
// the figures older code draws in XOR. The figures are kept in device units
// and painted over the picture; removing one shows the picture below again
// exactly, however the picture was drawn (antialiased, at any pixel ratio).
#pragma once

#include "platform/DrawContext.h"

#include <functional>
#include <vector>

namespace qx {

enum class OverlayKind { Polyline, Polygon, Rectangle, Ellipse };

struct OverlayFigure {
    OverlayKind kind = OverlayKind::Polyline;
    std::vector<CPoint> points;  // device units; Rectangle and Ellipse: two corners
    Pen pen;                     // width in device pixels
    Brush brush;
    // XorPen and NotXorPen figures invert what lies below in the pen's colour.
    RasterOp rop = RasterOp::CopyPen;
    friend bool operator==(const OverlayFigure&, const OverlayFigure&) = default;
    CRect Bounds() const;        // device pixels the figure may touch
};

class COverlay {
public:
    const std::vector<OverlayFigure>& Figures() const { return m_figures; }
    bool IsEmpty() const { return m_figures.empty(); }
    void Add(OverlayFigure figure) { m_figures.push_back(std::move(figure)); }
    // XOR semantics: adds the figure, or removes it when it is there already.
    void Toggle(OverlayFigure figure);
    void Clear() { m_figures.clear(); }
    CRect Bounds() const;        // empty when there is nothing

private:
    std::vector<OverlayFigure> m_figures;
};

// A figure from the drawing state of `dc` (pen, brush, raster operation and
// mapping); `points` are logical.
OverlayFigure MakeOverlayFigure(const CDrawContext& dc, OverlayKind kind, const CPoint* points, int count);

// A context that draws on an overlay: it empties the overlay when made,
// collects the outlines drawn on it (text, images and fills are ignored) and
// calls `done` with the device rectangle to repaint (old and new figures)
// when it goes.
class COverlayDrawContext : public CDrawContext {
public:
    COverlayDrawContext(COverlay& overlay, const DeviceCaps& caps, std::function<void(const CRect&)> done);
    ~COverlayDrawContext() override;

    // A figure recorded elsewhere, in device units, as it is.
    void AddFigure(OverlayFigure figure) { m_overlay.Add(std::move(figure)); }

    using CDrawContext::Polygon;
    using CDrawContext::Polyline;
    using CDrawContext::TextOut;
    void Polyline(const CPoint* points, int count) override;
    void Polygon(const CPoint* points, int count) override;
    void Rectangle(const CRect& r) override;
    void Ellipse(const CRect& r) override;
    void Arc(const CRect&, CPoint, CPoint) override {}
    void FillSolidRect(const CRect&, COLORREF) override {}
    void BeginPath() override {}
    void EndPath() override {}
    void FillPath() override {}
    void StrokePath() override {}
    void StrokeAndFillPath() override {}
    void TextOut(CPoint, std::string_view) override {}
    int DrawText(std::string_view, CRect&, unsigned) override { return 0; }
    CSize GetTextExtent(std::string_view) override { return {}; }
    TextMetrics GetTextMetrics() override { return {}; }
    void StretchImage(const CImageBuffer&, const CRect&) override {}
    void SetPixel(CPoint, COLORREF) override {}

private:
    void Put(OverlayKind kind, const CPoint* points, int count);

    COverlay& m_overlay;
    CRect m_old;
    std::function<void(const CRect&)> m_done;
};

}  // namespace qx
