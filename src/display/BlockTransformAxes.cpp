// Axis lines, tick marks, tick labels, grid lines and the axis titles,
// chosen on the displayed scale of a block transform.
#include "geometry/BlockTransform.h"

#include "annotations/Annotate.h"
#include "geometry/ClientClamp.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bounds the tick loops below, and ends them even if Relative gives NaN, for which the normal exit
// test is false.
constexpr int kMaxTicks = 1000;

// "%lg" of a tick value; values within rounding of zero print "0", never "-0".
std::string TickText(double v, double step)
{
    // The step sets the scale of rounding noise: with a step of 0.1, a sum that ends at 1e-17
    // prints as 0.
    if (std::fabs(v) < 1e-9 * std::fabs(step))
        v = 0.0;
    return qx::Format("%lg", v + 0.0);
}

// Text and background mode for the routine, restored on exit.
class TextScope {
public:
    // SetBkMode returns the mode it replaces, and the destructor puts that back on every path,
    // early returns included. The context must outlive this object.
    explicit TextScope(qx::CDrawContext& dc) : m_dc(dc), m_mode(dc.SetBkMode(qx::BkMode::Transparent)) {}
    ~TextScope() { m_dc.SetBkMode(m_mode); }
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    qx::CDrawContext& m_dc;
    qx::BkMode m_mode;
};

void Line(qx::CDrawContext& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// Relative position of v between b and c.
double Relative(double v, double b, double c) { return (v - b) / (c - b); }

// A dotted grid line in the grid colour.
void GridLine(qx::CDrawContext& dc, const CBlockTransform& t, int x1, int y1, int x2, int y2)
{
    const qx::Pen old = dc.SelectPen(qx::Pen{qx::PenStyle::Dot, t.m_axis_line_width / 2, t.m_grid_colour});
    Line(dc, x1, y1, x2, y2);
    dc.SelectPen(old);
}

// The first tick value at or beyond b in the direction of the step.
double FirstTick(double b, double step, bool ascending)
{
    // Example: b = 3 and step 2 give ceil(1.5) * 2 = 4. On a falling scale b = 7 and step -2 give
    // floor(-3.5) * -2 = 8, just before b, so the drawing loops drop values with Relative below
    // zero.
    return (ascending ? std::ceil(b / step) : std::floor(b / step)) * step;
}

// The values of an abscissa's labelled (major) and minor ticks, in order
// from b; `step` is the step between labels.
struct TickValues {
    std::vector<double> majors;
    std::vector<double> minors;
    double step = 0.0;
};

// Majors every S and minors every s from the first at or beyond b, up to c.
TickValues PlainTicks(double b, double c, double S, double s)
{
    // b and c must differ, as Relative divides by c - b, and both steps need its sign. For b = 0,
    // c = 10, S = 2 and s = 0.5 this gives 21 minors and 6 majors.
    TickValues t;
    t.step = S;
    const bool ascending = c > b;
    const double first_minor = FirstTick(b, s, ascending);
    for (int i = 0; i < kMaxTicks; ++i) {
        const double v = first_minor + i * s;
        // The small excess over 1 keeps a tick on c that rounding has pushed slightly past it.
        if (Relative(v, b, c) > 1.00000001)
            break;
        t.minors.push_back(v);
    }
    const double first = FirstTick(b, S, ascending);
    for (int j = 0; j < kMaxTicks; ++j) {
        const double v = first + j * S;
        if (Relative(v, b, c) > 1.00000001)
            break;
        t.majors.push_back(v);
    }
    return t;
}

// The font with the annotations' screen or printer font factor applied.
qx::LogFont ScaledFont(qx::LogFont font)
{
    CAnnotate::CreateScaledFont(font);
    return font;
}

// The room the ordinate's labels need: the label offset for ticks pointing
// out of the data area, plus the widest label; one text height and ascent.
void StoreOrdinateMeasures(int* width, int* height, int direction, int tick, int line_width, int widest,
                           const qx::TextMetrics& tm)
{
    // Codes 0 and 2 point outwards: a tick of 8 with a line width of 2 adds 6 to the widest label.
    // width must not be null; height may be.
    const int label_offset = (direction == 0 || direction == 2) ? std::abs(tick - line_width) : 0;
    *width = label_offset + widest;
    if (height)
        *height = std::abs(tm.height + tm.ascent);
}

bool VerticalTextCompensated(const qx::CDrawContext& dc)
{
    const CDisplaySettings* settings = GetDisplaySettings();
    return settings && settings->VerticalTextAngle(dc.IsPrinting()) > 0;
}

}  // namespace

// Tick marks of a direction code at position p along the abscissa (x) or
// the ordinate (y).
static void AbscissaTick(qx::CDrawContext& dc, const CBlockTransform& t, int direction, int x, int length)
{
    const int y1 = t.GetClientY1(), y2 = t.GetClientY2();
    // Codes 1 and 3 point into the data area, 0 and 2 out of it; 2 and 3 repeat the tick on the
    // opposite edge. Client y grows upwards, so y1 - length is below the axis.
    const bool inwards = direction == 1 || direction == 3;
    Line(dc, x, y1, x, inwards ? y1 + length : y1 - length);
    if (direction == 2)
        Line(dc, x, y2, x, y2 + length);
    else if (direction == 3)
        Line(dc, x, y2, x, y2 - length);
}

static void OrdinateTick(qx::CDrawContext& dc, const CBlockTransform& t, int direction, int y, int length)
{
    const int x1 = t.GetClientX1(), x2 = t.GetClientX2();
    const bool inwards = direction == 1 || direction == 3;
    Line(dc, x1, y, inwards ? x1 + length : x1 - length, y);
    if (direction == 2)
        Line(dc, x2, y, x2 + length, y);
    else if (direction == 3)
        Line(dc, x2, y, x2 - length, y);
}

void CBlockTransform::DrawAbscissaTicks(qx::CDrawContext* dc, int direction, int* half_label_width, int* axis_height,
                                        int* tick_length, int draw_labels) const
{
    AbscissaScale scale;
    scale.b = ToDataX(GetDataXMin());
    scale.c = ToDataX(GetDataXMax());
    scale.to_client = [this](double v) { return DataXToClient(v); };
    scale.label_line_width = m_axis_line_width;
    DrawAbscissaScale(dc, scale, direction, half_label_width, axis_height, tick_length, draw_labels);
}

void CBlockTransform::DrawAbscissaScale(qx::CDrawContext* dc, const AbscissaScale& scale, int direction,
                                        int* half_label_width, int* axis_height, int* tick_length,
                                        int draw_labels) const
{
    if (!dc)
        return;
    // A non-null half_label_width selects a measuring pass that draws nothing and stores the sizes
    // at the end. Otherwise axis_height and tick_length are left untouched.
    const bool measuring = half_label_width != nullptr;
    // always_draw overrides both switches: it forces the axis and suppresses the grid.
    const bool axis = scale.always_draw || m_draw_axis;
    const bool grid = !scale.always_draw && m_draw_grid;
    TextScope text_scope(*dc);
    const qx::TextMetrics tm = dc->GetTextMetrics();
    const int L = static_cast<int>(0.6 * tm.height);
    // Inward ticks leave the room below the axis free, so labels move up: text height 20 and line
    // width 2 give L = 12 and offset 10, placing labels at y1 - 2 instead of y1 - 12.
    const int offset = (direction == 1 || direction == 3) ? L - scale.label_line_width : 0;
    const int x1 = GetClientX1(), x2 = GetClientX2(), y1 = GetClientY1(), y2 = GetClientY2();
    if (!measuring && axis)
        Line(*dc, x1, y1, x2, y1);
    int widest = 0;
    const double b = scale.b, c = scale.c, d = std::fabs(c - b);
    // Equal ends would mean log10(0) and a zero divisor in Relative; NaN fails here too. A
    // measuring pass still stores its sizes, with a half width of 0.
    if (d >= 1e-36 && std::isfinite(d)) {
        // Splits the span into M * p10, with M from 10 to just under 100. A span of 250 gives e =
        // 1, p10 = 10 and M = 25; the tests below pick r = 4 and n = 4, so labels stand 40 apart
        // and minor ticks 10 apart.
        const double e = std::floor(std::log10(d)) - 1.0;
        const double M = std::pow(10.0, std::log10(d) - e);
        const double p10 = std::pow(10.0, e);
        double r = 10.0;
        int n = 10;
        if (std::floor(M / 5) > 5 && std::floor(M / 5) < 11) {
            r = 5, n = 5;
        } else if (std::floor(M / 4) > 3 && std::floor(M / 4) < 11 && 4 * p10 >= 1) {
            // Steps of 4 and 3 need p10 of at least 1. A span of 2.5 has M = 25 but p10 = 0.1, so
            // it falls through to r = 10 and n = 10: labels every 1, minor ticks every 0.1.
            r = 4, n = 4;
        } else if (std::floor(M / 3) > 3 && std::floor(M / 3) < 11 && 3 * p10 >= 1) {
            r = 3, n = 3;
        } else if (std::floor(M / 2) < 11) {
            r = 2, n = 4;
        } else {
            r = 10, n = std::floor(M / 10) > 5 ? 5 : 10;
        }
        // The setting replaces r, so it acts as the label spacing in units of p10: 3 on the span
        // of 250 gives S = 30 and s = 10.
        if (m_manual_major_ticks && m_major_tick_count > 0) {
            r = m_major_tick_count;
            n = m_major_tick_count % 3 == 0 ? 3 : 4;
        }
        const bool ascending = c > b;
        const double S = (ascending ? 1.0 : -1.0) * r * p10, s = S / n;
        const TickValues ticks = PlainTicks(b, c, S, s);
        if (axis && !measuring && !m_hide_x_minor_ticks)
            for (const double v : ticks.minors)
                if (Relative(v, b, c) > -1e-8)
                    AbscissaTick(*dc, *this, direction, scale.to_client(v), L / 2);
        // Where the last label ended, plus a margin of a tenth of its width. A label 30 wide at x
        // = 100 sets 118, so the next one at x = 130, starting at 115, is left out while its tick
        // is still drawn.
        double right_end = -10000000.0;
        for (const double v : ticks.majors) {
            const double rel = Relative(v, b, c);
            const std::string label = TickText(v, ticks.step);
            const int w = dc->GetTextExtent(label).cx;
            widest = std::max(widest, w);
            if (measuring || !(rel > -1e-8))
                continue;
            const int x = scale.to_client(v);
            if (axis) {
                if (x - 0.5 * w > right_end) {
                    if (draw_labels)
                        dc->TextOut(qx::display::TruncClamp(x - 0.5 * w), y1 - L + offset, label);
                    right_end = x + 0.6 * w;
                }
                AbscissaTick(*dc, *this, direction, x, L);
            }
            if (grid && x != x1 && x != x2)
                GridLine(*dc, *this, x, y1, x, y2);
        }
    }
    if (measuring) {
        *half_label_width = static_cast<int>(std::ceil(0.5 * widest));
        const double h = std::fabs(static_cast<double>(tm.height));
        if (axis_height)
            *axis_height = scale.mass_height ? static_cast<int>(h + 0.6 * static_cast<int>(h))
                                             : static_cast<int>(h + 0.6 * h - offset);
        if (tick_length)
            *tick_length = L;
    }
}

double CBlockTransform::GetOrdinateExponent() const
{
    const double b = ToDataY(GetDataYMin()), c = ToDataY(GetDataYMax()), d = std::fabs(c - b);
    // Moderate values keep exponent 0 and print unscaled. A scale from 0 to 47000 gives
    // floor(4.67) - 1 = 3, so its labels are divided by 1000.
    if (d > 5e-4 && std::fabs(c) > 5e-4 && std::fabs(c) <= 200 && std::fabs(b) <= 200)
        return 0.0;
    if (!(d > 0.0) || !std::isfinite(d))
        return 0.0;
    return std::floor(std::log10(d)) - 1.0;
}

double CBlockTransform::GetOrdinateMantissa() const
{
    const double d = std::fabs(ToDataY(GetDataYMax()) - ToDataY(GetDataYMin()));
    if (!(d >= 1e-36) || !std::isfinite(d))
        return 0.0;
    // With exponent 0 this is the span itself; with a computed exponent it lies from 10 to just
    // under 100. DrawOrdinateTicks picks its step by this difference.
    return std::pow(10.0, std::log10(d) - GetOrdinateExponent());
}

void CBlockTransform::DrawOrdinateTicks(qx::CDrawContext* dc, int x10_with_label, int scientific, int direction,
                                        int* width, int* height, int* tick_length) const
{
    if (!dc)
        return;
    // This path does not write tick_length, so the caller has to initialise it.
    if (IsLogScale()) {
        DrawLogOrdinateTicks(dc, direction, width, height);
        return;
    }
    const bool measuring = width != nullptr;
    // Zeroed first because a zero or non-finite span returns before measuring.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (tick_length)
        *tick_length = 0;
    TextScope text_scope(*dc);
    const qx::TextMetrics tm = dc->GetTextMetrics();
    const int L = static_cast<int>(0.4 * tm.height);
    const int offset = (direction == 1 || direction == 3) ? L - m_axis_line_width : 0;
    const int x1 = GetClientX1(), x2 = GetClientX2(), y1 = GetClientY1(), y2 = GetClientY2();
    if (!measuring && m_draw_axis) {
        Line(*dc, x1, y1, x1, y2);
        if (direction == 2 || direction == 3)
            Line(*dc, x2, y1, x2, y2);
    }
    const double b = ToDataY(GetDataYMin()), c = ToDataY(GetDataYMax());
    if (!(std::fabs(c - b) >= 1e-36) || !std::isfinite(c - b))
        return;
    const double E = GetOrdinateExponent(), R = GetOrdinateMantissa(), p10 = std::pow(10.0, E);
    // Labels are divided by p10, so the factor is written above the axis unless the title or the
    // tick labels carry it.
    if (!measuring && std::fabs(E) > 1e-8 && !x10_with_label && !scientific && m_draw_axis) {
        dc->TextOut(x1, qx::display::TruncClamp(y2 + 1.1 * tm.ascent), "x 10");
        dc->TextOut(x1 + dc->GetTextExtent("x 10").cx, qx::display::TruncClamp(y2 + 1.7 * tm.ascent), TickText(E, 1.0));
    }
    int n = 5;
    double step = 0.0;
    bool general = E != 0.0;
    // With E = 0 the step follows from the span R: 0.3 gives 0.02 with 5 subdivisions, 2 gives 0.5
    // with 4. A span of 100 is outside the table and takes the general rule with p10 = 1: 10 with
    // 5.
    if (!general) {
        if (R > 0.0005 && R <= 0.005) {
            step = R > 0.0025 ? 0.0005 : R > 0.001 ? 0.0002 : 0.0001;
        } else if (R > 0.005 && R <= 0.05) {
            step = R > 0.025 ? 0.005 : R > 0.01 ? 0.002 : 0.001;
        } else if (R > 0.05 && R <= 1) {
            step = R > 0.5 ? 0.05 : R > 0.1 ? 0.02 : 0.01;
        } else if (R >= 1 && R < 3) {
            if (R > 1.5)
                n = 4, step = 0.5;
            else
                step = R > 1.1 ? 0.1 : 0.05;
        } else if (std::floor(R) >= 3 && std::floor(R) < 11) {
            n = 4, step = 1;
        } else {
            general = true;
        }
    }
    if (general) {
        // For 0 to 47000 R is 47: 23 steps of 2 are too many, 9 steps of 5 are not, so labels fall
        // every 5000 and minor ticks every 1000.
        if (std::floor(R / 2) < 11)
            n = 2, step = 2 * p10;
        else if (std::floor(R / 5) < 11)
            n = 5, step = 5 * p10;
        else
            n = 5, step = 10 * p10;
    }
    const bool ascending = c > b;
    const double S = ascending ? step : -step, s = S / n;
    if (!measuring && m_draw_axis && !m_hide_y_minor_ticks) {
        const double first = FirstTick(b, s, ascending);
        for (int i = 0; i < kMaxTicks; ++i) {
            const double v = first + i * s, rel = Relative(v, b, c);
            if (rel > 1.00000001)
                break;
            if (rel > -1e-8)
                OrdinateTick(*dc, *this, direction, DataYToClient(v), L / 2);
        }
    }
    const double first = FirstTick(b, S, ascending);
    // Height the next label must clear. With an ascent of 20 a label at y = 100 sets 122, or 128
    // if it has a raised exponent; labels not above that are left out but keep their ticks.
    double limit = -10000000.0;
    int widest = 0;
    for (int j = 0; j < kMaxTicks; ++j) {
        const double v = first + j * S, rel = Relative(v, b, c);
        if (rel > 1.00000001)
            break;
        std::string text = TickText(v / p10, S / p10), mantissa = text, exponent;
        // On the 0 to 47000 scale v = 5000 prints as 5, or split as 5x10 with a raised 3. Both
        // parts count towards the width. Zero stays a plain 0.
        const bool split = scientific && !(std::fabs(E) < 1e-200 || std::fabs(v) < 1e-200);
        if (split) {
            const int e = qx::display::TruncClamp(E);
            mantissa = text + "x10";
            exponent = qx::Format("%d", e);
            text = mantissa + exponent;
        }
        const int w = dc->GetTextExtent(text).cx;
        widest = std::max(widest, w);
        if (measuring || !(rel > -1e-8))
            continue;
        const int y = DataYToClient(v);
        if (m_draw_grid && y != y1 && y != y2)
            GridLine(*dc, *this, x1, y, x2, y);
        if (!m_draw_axis)
            continue;
        OrdinateTick(*dc, *this, direction, y, L);
        if (y > limit) {
            // Right-aligned, ending at x1 - L for outward ticks and at x1 - m_axis_line_width for
            // inward ones.
            const int tx = x1 - L + offset - w, ty = y + static_cast<int>(0.75 * tm.ascent);
            dc->TextOut(tx, ty, mantissa);
            if (split) {
                dc->TextOut(tx + dc->GetTextExtent(mantissa).cx, qx::display::TruncClamp(ty + 0.4 * tm.ascent), exponent);
                limit = y + 1.4 * tm.ascent;
            } else {
                limit = y + 1.1 * tm.ascent;
            }
        }
    }
    if (measuring) {
        StoreOrdinateMeasures(width, height, direction, L, m_axis_line_width, widest, tm);
        if (tick_length)
            *tick_length = L;
    }
}

void CBlockTransform::DrawLogOrdinateTicks(qx::CDrawContext* dc, int direction, int* width, int* height) const
{
    if (!dc)
        return;
    const bool measuring = width != nullptr;
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    TextScope text_scope(*dc);
    const qx::TextMetrics tm = dc->GetTextMetrics();
    const int L = static_cast<int>(0.4 * tm.height);
    const int offset = (direction == 1 || direction == 3) ? L - m_axis_line_width : 0;
    const int x1 = GetClientX1(), x2 = GetClientX2();
    if (!measuring)
        Line(*dc, x1, GetClientY1(), x1, GetClientY2());
    // Raising values below 1 to 1 keeps log10 defined and lo at 0 or above.
    double lower = std::max(1.0, ToDataY(GetDataYMin())), upper = std::max(1.0, ToDataY(GetDataYMax()));
    if (lower > upper)
        std::swap(lower, upper);
    if (!std::isfinite(upper))
        return;
    // For 5 to 2000 lo is 0 and hi 4. Minor ticks fall on 5 to 9, 20 to 90, 200 to 900 and 2000,
    // major ticks on 10, 100 and 1000; inside rejects the rest.
    const int lo = static_cast<int>(std::floor(std::log10(lower))), hi = static_cast<int>(std::ceil(std::log10(upper)));
    const int decades = std::min(std::abs(lo - hi), kMaxTicks);
    const int cy_lo = std::min(GetClientY1(), GetClientY2()), cy_hi = std::max(GetClientY1(), GetClientY2());
    const auto inside = [&](double v) { return v >= lower && v <= upper; };
    int widest = 0;
    for (int i = 0; i < decades; ++i) {
        for (int k = 2; k <= 9 && !measuring; ++k) {
            const double v = k * std::pow(10.0, lo + i);
            const int y = DataYToClient(v);
            if (inside(v) && y >= cy_lo && y <= cy_hi)
                OrdinateTick(*dc, *this, direction, y, L / 2);
        }
        const double v = std::pow(10.0, lo + i + 1);
        if (!inside(v))
            continue;
        // The label is the power alone: 1000 is marked 3.
        const std::string label = qx::Format("%d", i + lo + 1);
        const int w = dc->GetTextExtent(label).cx;
        widest = std::max(widest, w);
        if (measuring)
            continue;
        const int y = DataYToClient(v);
        if (y >= cy_lo && y <= cy_hi)
            OrdinateTick(*dc, *this, direction, y, L);
        if (m_draw_grid && y != GetClientY1() && y != GetClientY2())
            GridLine(*dc, *this, x1, y, x2, y);
        dc->TextOut(x1 - L + offset - w, y + tm.ascent, label);
    }
    if (measuring)
        StoreOrdinateMeasures(width, height, direction, L, m_axis_line_width, widest, tm);
}

void CBlockTransform::DrawAbscissaLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font,
                                        qx::COLORREF colour, const std::string& text, int direction) const
{
    if (!dc)
        return;
    const qx::LogFont old_font = dc->SelectFont(ScaledFont(tick_font));
    int half = 0, axis_height = 0, tick = 0;
    // Passing half makes this a measuring pass. It needs the tick font selected, and axis_height
    // then tells how far below the axis the title goes.
    DrawAbscissaTicks(dc, direction, &half, &axis_height, &tick, 1);
    dc->SelectFont(ScaledFont(label_font));
    const qx::COLORREF old_colour = dc->SetTextColor(colour);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    const int w = dc->GetTextExtent(text).cx;
    dc->TextOut(GetClientX1() + (GetClientX2() - GetClientX1() - w) / 2, GetClientY1() - axis_height, text);
    dc->SetBkMode(old_mode);
    dc->SetTextColor(old_colour);
    dc->SelectFont(old_font);
}

void CBlockTransform::DrawOrdinateLabel(qx::CDrawContext* dc, qx::LogFont label_font, qx::LogFont tick_font,
                                        qx::COLORREF colour, const std::string& text, int x10_with_label,
                                        int scientific, int direction, int tick_labels_shown) const
{
    if (!dc)
        return;
    const qx::LogFont old_font = dc->SelectFont(ScaledFont(tick_font));
    int tick_width = 0, tick_height = 0, tick = 0;
    DrawOrdinateTicks(dc, x10_with_label, scientific, direction, &tick_width, &tick_height, &tick);
    if (!tick_labels_shown)
        tick_width = 0;
    qx::LogFont font = ScaledFont(label_font);
    // Angles are in tenths of a degree, as in a Windows LOGFONT.
    font.escapement = font.orientation = VerticalTextCompensated(*dc) ? 900 : -900;
    dc->SelectFont(font);
    const qx::COLORREF old_colour = dc->SetTextColor(colour);
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);

    // Turned by -90 degrees under the upward y axis the text runs up the
    // page from its reference point, the tops of its letters to the left:
    // centred along the axis, left of the tick labels.
    const std::size_t at = text.find("%s");
    const bool placeholder = at != std::string::npos;
    const std::string first = placeholder ? text.substr(0, at) : text;
    const std::string second = placeholder ? text.substr(at + 2) : std::string();
    const double E = GetOrdinateExponent();
    const int centre = GetClientY1() + (GetClientY2() - GetClientY1()) / 2;
    // The power, and any %s, is left out when E is 0, the scale is logarithmic, or the power is
    // shown above the axis or in the tick labels.
    const bool plain = E == 0.0 || IsLogScale() || !x10_with_label || scientific;
    const std::string lead = plain ? first + second : first;
    const qx::CSize size = dc->GetTextExtent(lead);
    // Centring covers lead alone; the remaining pieces continue from its upper end.
    const int x = GetClientX1() - tick_width - (5 * size.cy) / 4;
    dc->TextOut(x, centre - size.cx / 2, lead);
    if (!plain) {
        int y = centre + size.cx / 2;
        // With E = 3, Counts / %s reads Counts / 10 with a raised 3, the factor the labels were
        // divided by. Without a placeholder, Counts reads Counts x 10 with a raised -3, as each
        // label shows counts times that power.
        const std::string ten = placeholder ? "10" : " x 10";
        dc->TextOut(x, y, ten);
        y += dc->GetTextExtent(ten).cx;
        const int ascent = dc->GetTextMetrics().ascent;
        const std::string exponent = TickText(placeholder ? E : -E, 1.0);
        // Raised towards the tops of the letters.
        dc->TextOut(qx::display::TruncClamp(x - 0.5 * ascent), y, exponent);
        if (!second.empty())
            dc->TextOut(x, y + dc->GetTextExtent(exponent).cx, second);
    }
    dc->SetBkMode(old_mode);
    dc->SetTextColor(old_colour);
    dc->SelectFont(old_font);
}
