// A drawing context for tests: it keeps every drawing call, in logical
// units, with the attributes in force, so a test asserts on what was drawn
// (a list of calls) instead of on pixels. Text is measured with fixed
// proportions of the font height, so layouts are reproducible. Given a
// target image it also applies FillSolidRect, SetPixel and StretchImage to
// it (device units), which is enough for image code under test.
#pragma once

#include "platform/DrawContext.h"

#include <string>
#include <vector>

namespace qx {

struct DrawCall {
    std::string op;               // "Polyline", "Polygon", "Rectangle", "Ellipse", "Arc", "FillSolidRect",
                                  // "LineTo", "MoveTo", "BeginPath", "EndPath", "FillPath", "StrokePath",
                                  // "StrokeAndFillPath", "TextOut", "DrawText", "StretchImage", "SetPixel"
    std::vector<CPoint> points;   // logical
    CRect rect;                   // logical
    std::string text;
    unsigned flags = 0;           // DrawText flags
    COLORREF colour = 0;          // FillSolidRect, SetPixel
    CSize image_size;             // StretchImage
    bool in_path = false;
    Pen pen;
    Brush brush;
    LogFont font;
    COLORREF text_colour = 0;
    COLORREF bk_colour = 0;
    BkMode bk_mode = BkMode::Opaque;
    RasterOp rop = RasterOp::CopyPen;
    MapMode map_mode = MapMode::Text;
    bool clipped = false;
};

class CRecordingDrawContext : public CDrawContext {
public:
    explicit CRecordingDrawContext(const DeviceCaps& caps = ScreenCaps(), CImageBuffer* target = nullptr);

    // A 96 dpi screen of 1024 x 768 pixels.
    static DeviceCaps ScreenCaps();
    // An A4 page at 600 dpi, printing.
    static DeviceCaps PrinterCaps();

    const std::vector<DrawCall>& Calls() const { return m_calls; }
    // The calls of one kind, in order.
    std::vector<DrawCall> CallsOf(const std::string& op) const;
    void ClearCalls() { m_calls.clear(); }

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
    int DrawText(std::string_view text, CRect& r, unsigned flags) override;
    CSize GetTextExtent(std::string_view text) override;
    TextMetrics GetTextMetrics() override;
    void StretchImage(const CImageBuffer& image, const CRect& dest) override;
    void SetPixel(CPoint p, COLORREF colour) override;

protected:
    void DoMove(CPoint to) override;
    void DoLine(CPoint from, CPoint to) override;

private:
    DrawCall& Add(const char* op);

    std::vector<DrawCall> m_calls;
    CImageBuffer* m_target;
    bool m_in_path = false;
};

}  // namespace qx
