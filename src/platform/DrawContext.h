// The drawing surface that tiles, block displays, annotations, lists and
// reports paint on: a small device-context model in the spirit of the
// drawing code it serves.
//
// Design: the base class keeps every attribute (pen, brush, font, colours,
// background and fill mode, raster operation), the mapping between logical
// and device units, the clip (held in device units, as a device context
// holds it) and the save/restore stack. Drawing calls are virtual and take
// logical units; a backend converts them with LPtoDP and paints. Backends:
// CQtDrawContext (widget, QImage, printer/PDF, SVG) and the recording
// context of the headless backend. Coordinates are integers; the logical
// modes with y up (0.1 mm, 0.01 inch, 0.01 mm) use the device resolution.
//
// Lines, curves and text are antialiased on every Qt surface (window, PNG,
// SVG, PDF). Pen widths and dash patterns are logical: a width-0 pen is one
// device pixel on a screen and 0.25 pt on paper, and dashes keep the length
// they have on the screen. A window's surface may have more device pixels
// than the view has pixels (DeviceCaps::pixel_ratio): the view still draws
// in its own pixels and the backend renders at the finer resolution.
//
// Rubber bands and drag outlines: a view draws them on its overlay, never
// into its picture. Each mouse move replaces the outline, and the picture
// below shows again exactly when the outline goes:
//
//     void CTileView::OnMouse(const qx::MouseEvent& e) {
//         if (e.kind == qx::MouseKind::Move && m_dragging) {
//             auto dc = GetOverlayDC();     // starts a new, empty overlay
//             dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 0, qx::RGB(0, 0, 0)});
//             dc->SelectBrush(qx::kNullBrush);
//             dc->Rectangle(m_outline);     // shows when dc goes
//         } else if (e.kind == qx::MouseKind::LeftUp) {
//             ClearOverlay();
//         }
//     }
//
// Older code that draws XOR figures on GetClientDC() (SetROP2(XorPen),
// DrawFocusRect) keeps working: on a window those figures go to the overlay,
// and drawing the same figure again removes it.
#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"
#include "platform/LogFont.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class CImageBuffer;

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };

// Width is in logical units; 0 draws one device pixel wide.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 0;
    COLORREF colour = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle { Solid, Null };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    COLORREF colour = RGB(255, 255, 255);
    friend bool operator==(const Brush&, const Brush&) = default;
};

// Stock objects.
constexpr Pen kWhitePen{PenStyle::Solid, 0, RGB(255, 255, 255)};
constexpr Pen kBlackPen{PenStyle::Solid, 0, RGB(0, 0, 0)};
constexpr Pen kNullPen{PenStyle::Null, 0, 0};
constexpr Brush kNullBrush{BrushStyle::Null, 0};
constexpr Brush SolidBrush(COLORREF c) { return Brush{BrushStyle::Solid, c}; }

// Logical units: Text is one device pixel with y down; the others have y up.
enum class MapMode { Text, LoMetric, HiMetric, LoEnglish, HiEnglish };
enum class BkMode { Transparent, Opaque };
// CopyPen paints; XorPen and NotXorPen combine the pen or brush colour with
// the picture so that drawing the same figure twice restores it.
enum class RasterOp { CopyPen, XorPen, NotXorPen };

// Flags of DrawText.
enum : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,  // with DT_SINGLELINE, or with DT_WORDBREAK: the wrapped lines centred
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};

// Sizes in logical units.
struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_char_width = 0;
};

// What the surface is and can do.
struct DeviceCaps {
    double dpi_x = 96.0;       // device pixels per inch
    double dpi_y = 96.0;
    CSize size{0, 0};          // drawable size in device pixels (HORZRES, VERTRES)
    bool printing = false;     // a printer or a print preview page
    bool picture = false;      // a vector picture (SVG or PDF file)
    bool raster = true;        // exact pixel operations: XOR, pixels, unsmoothed stretching
    bool can_stretch = true;   // images can be stretched into a rectangle
    double pixel_ratio = 1.0;  // physical pixels per device pixel (2 on a scale-2 screen)
};

class CDrawContext {
public:
    explicit CDrawContext(const DeviceCaps& caps);
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // ---- The questions "is this printing / a picture / which capabilities".
    const DeviceCaps& Caps() const { return m_caps; }
    bool IsPrinting() const { return m_caps.printing; }
    bool IsPicture() const { return m_caps.picture; }

    // ---- Attributes. Each setter returns the previous value.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    LogFont SelectFont(const LogFont& font);
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    BkMode SetBkMode(BkMode mode);
    RasterOp SetROP2(RasterOp op);
    const Pen& GetPen() const { return m_state.pen; }
    const Brush& GetBrush() const { return m_state.brush; }
    const LogFont& GetFont() const { return m_state.font; }
    COLORREF GetTextColor() const { return m_state.text_colour; }
    COLORREF GetBkColor() const { return m_state.bk_colour; }
    BkMode GetBkMode() const { return m_state.bk_mode; }
    RasterOp GetROP2() const { return m_state.rop; }
    // Smoothed edges of filled areas (lines and text are always smoothed).
    // Stacks of large opaque fills, each hiding the one behind, drop it for
    // speed; the curve drawn over a fill's edge hides the difference.
    bool SetFillSmoothing(bool smooth)
    {
        const bool old = m_smooth_fills;
        m_smooth_fills = smooth;
        return old;
    }
    bool GetFillSmoothing() const { return m_smooth_fills; }

    // ---- Mapping between logical and device units.
    MapMode SetMapMode(MapMode mode);
    MapMode GetMapMode() const { return m_state.map_mode; }
    CPoint SetViewportOrg(CPoint device_origin);
    CPoint GetViewportOrg() const { return m_state.viewport_org; }
    CPoint SetWindowOrg(CPoint logical_origin);
    CPoint GetWindowOrg() const { return m_state.window_org; }
    CPoint LPtoDP(CPoint p) const
    {
        // Fixed point with 30 fraction bits, rounding halves up: integer
        // arithmetic is the fast path of every figure. Unsigned arithmetic
        // wraps, so wild coordinates give wild pixels but never undefined behaviour.
        const std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.x)) * m_fix_scale[0] + m_fix_offset[0];
        const std::uint64_t y = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.y)) * m_fix_scale[1] + m_fix_offset[1];
        return CPoint(static_cast<int>(static_cast<std::int64_t>(x) >> kFixBits),
                      static_cast<int>(static_cast<std::int64_t>(y) >> kFixBits));
    }
    CPoint DPtoLP(CPoint p) const;
    CRect LPtoDP(const CRect& r) const  // corners converted, not normalised
    {
        const CPoint a = LPtoDP(r.TopLeft());
        const CPoint b = LPtoDP(r.BottomRight());
        return CRect(a.x, a.y, b.x, b.y);
    }
    CRect DPtoLP(const CRect& r) const;
    CSize LPtoDP(CSize s) const;         // lengths (always positive for positive input)
    CSize DPtoLP(CSize s) const;
    // Device pixels per logical unit along x and y (y negative in the modes with y up).
    double ScaleX() const { return m_scale[0]; }
    double ScaleY() const { return m_scale[1]; }

    // ---- Clipping, given in logical units and kept in device units.
    void SelectClipRect(const CRect& r);         // replaces the clip
    void AddClipRect(const CRect& r);            // union with the clip (a rectangle when there is none)
    bool HasClip() const { return m_state.clip.kind != ClipKind::None; }
    CRect GetClipBox() const;                    // logical, normalised; the whole surface without a clip

    // ---- Save and restore of every attribute, the mapping and the clip.
    int SaveDC();                 // the new level, counting from 1
    bool RestoreDC(int level = -1);  // -1: the last saved state

    // ---- Drawing, in logical units.
    void MoveTo(CPoint p);
    void MoveTo(int x, int y) { MoveTo(CPoint(x, y)); }
    void LineTo(CPoint p);
    void LineTo(int x, int y) { LineTo(CPoint(x, y)); }
    CPoint GetCurrentPosition() const { return m_state.current; }
    virtual void Polyline(const CPoint* points, int count) = 0;
    void Polyline(const std::vector<CPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }
    virtual void Polygon(const CPoint* points, int count) = 0;  // outline with the pen, inside with the brush
    void Polygon(const std::vector<CPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }
    virtual void Rectangle(const CRect& r) = 0;
    virtual void Ellipse(const CRect& r) = 0;
    // Arc of the ellipse in `r`, counter-clockwise as seen on the surface from
    // the ray towards `start` to the ray towards `end`.
    virtual void Arc(const CRect& r, CPoint start, CPoint end) = 0;
    virtual void FillSolidRect(const CRect& r, COLORREF colour) = 0;  // no outline, ignores the raster operation

    // Paths: between BeginPath and EndPath the figures are collected, not drawn.
    virtual void BeginPath() = 0;
    virtual void EndPath() = 0;
    virtual void FillPath() = 0;           // brush, fill mode
    virtual void StrokePath() = 0;         // pen
    virtual void StrokeAndFillPath() = 0;

    // Text with its top-left corner at p, turned about p by the font's
    // escapement: tenths of a degree from the logical x axis towards logical
    // -y. So 900 reads upwards where y grows downwards, and -900 reads
    // upwards (from p towards larger y) where y grows upwards.
    virtual void TextOut(CPoint p, std::string_view text) = 0;
    void TextOut(int x, int y, std::string_view text) { TextOut(CPoint(x, y), text); }
    // Text in a rectangle with the DT_ flags; returns the text height. With
    // DT_CALCRECT nothing is drawn and `r` receives the needed rectangle.
    virtual int DrawText(std::string_view text, CRect& r, unsigned flags) = 0;
    virtual CSize GetTextExtent(std::string_view text) = 0;
    virtual TextMetrics GetTextMetrics() = 0;
    // Shortens `text` to its longest start that fits `width` with "..." and
    // `margin` pixels added ("." where no start fits); true when it fitted whole.
    bool FitTextToWidth(std::string& text, int width, int margin);

    // RGB image stretched into `dest` (logical) without smoothing.
    virtual void StretchImage(const CImageBuffer& image, const CRect& dest) = 0;
    virtual void SetPixel(CPoint p, COLORREF colour) = 0;
    // Fills with the brush between a curve running along x and the line
    // y = base (logical units), straight into the pixels where a surface can;
    // false leaves the fill to the caller.
    virtual bool FillColumnsDownTo(const CPoint* /*curve*/, int /*count*/, int /*base*/) { return false; }

    // A raised three-dimensional edge inside `r` (two device pixels each side).
    virtual void DrawEdgeRaised(const CRect& r);
    // The XOR dotted focus rectangle; drawing it twice removes it.
    virtual void DrawFocusRect(const CRect& r);

protected:
    enum class ClipKind { None, Rects };
    struct Clip {
        ClipKind kind = ClipKind::None;
        std::vector<CRect> rects;      // device units, normalised; union
    };
    struct State {
        Pen pen = kBlackPen;
        Brush brush = SolidBrush(RGB(255, 255, 255));
        LogFont font;
        COLORREF text_colour = RGB(0, 0, 0);
        COLORREF bk_colour = RGB(255, 255, 255);
        BkMode bk_mode = BkMode::Opaque;
        RasterOp rop = RasterOp::CopyPen;
        MapMode map_mode = MapMode::Text;
        CPoint viewport_org;
        CPoint window_org;
        CPoint current;
        Clip clip;
    };

    // MoveTo and LineTo reach the backend here (a path collects them).
    virtual void DoMove(CPoint to) {}
    virtual void DoLine(CPoint from, CPoint to);
    // Called after any attribute, mapping or clip change (dirty marking).
    virtual void OnStateChanged() {}

    const State& CurrentState() const { return m_state; }
    const Clip& CurrentClip() const { return m_state.clip; }
    // Changes whenever the clip may have changed (selection or restore).
    unsigned ClipSerial() const { return m_clip_serial; }
    // Device pixels for a logical pen width (0 and 1-pixel widths give 1).
    int DevicePenWidth(int logical_width) const;
    // Device pixel height of a logical font height (sign kept).
    int DeviceFontHeight(int logical_height) const;

private:
    // Sets a state field and reports the change (rescaling first for the
    // mapping fields); returns the old value.
    template <class T>
    T Exchange(T& field, const T& value, bool rescale = false);
    void UpdateScale();
    void UpdateFixed();

    DeviceCaps m_caps;
    State m_state;
    bool m_smooth_fills = true;
    std::vector<State> m_saved;
    // device = logical * scale + offset, x then y; also in fixed point
    static constexpr int kFixBits = 30;
    double m_scale[2] = {1.0, 1.0};
    double m_offset[2] = {0.0, 0.0};
    std::uint64_t m_fix_scale[2] = {1ull << kFixBits, 1ull << kFixBits};
    std::uint64_t m_fix_offset[2] = {1ull << (kFixBits - 1), 1ull << (kFixBits - 1)};
    unsigned m_clip_serial = 0;
};

// Restores the context on scope exit.
class CSaveDC {
public:
    explicit CSaveDC(CDrawContext& dc) : m_dc(dc), m_level(dc.SaveDC()) {}
    ~CSaveDC() { m_dc.RestoreDC(m_level); }
    CSaveDC(const CSaveDC&) = delete;
    CSaveDC& operator=(const CSaveDC&) = delete;

private:
    CDrawContext& m_dc;
    int m_level;
};

}  // namespace qx
