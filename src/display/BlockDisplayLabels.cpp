// Text and markers beside one block: label-variable, sample identifier and
// spectrum index labels, the normalisation and independent-range markers,
// the dragged outline and point labels.
#include "display/BlockDisplay.h"

#include "annotations/Annotate.h"
#include "geometry/ClientClamp.h"
#include "platform/StringUtil.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws the text and simple marker lines that accompany one block, placed from the client
// rectangle and scales held in m_transform. The labels work out a band and pass it to
// DrawSideText, which can write the same text at the left, the right or both. The normalisation
// and range markers share MarkerColour and are dropped from printed or copied pictures unless the
// caller insists. Pens, fonts and text colours that are changed get put back before return, so the
// drawing calls can follow one another on one context.
constexpr unsigned kLineFlags = qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX;

// The text in the band, right-aligned for the right side, then left-aligned
// for the left side, transparent.
void DrawSideText(qx::CDrawContext& dc, const std::string& text, qx::CRect band, int left, int right)
{
    // Bands may arrive with top and bottom in either order, since client y can run upwards.
    band.NormalizeRect();
    const qx::BkMode old = dc.SetBkMode(qx::BkMode::Transparent);
    if (right) {
        qx::CRect r = band;
        dc.DrawText(text, r, kLineFlags | qx::DT_RIGHT);
    }
    if (left) {
        qx::CRect r = band;
        dc.DrawText(text, r, kLineFlags | qx::DT_LEFT);
    }
    dc.SetBkMode(old);
}

// Screen-only markers are left out of printing and picture output.
bool ScreenMarkersSuppressed(const qx::CDrawContext& dc, int always_display)
{
    // The caller's override comes before any look at the output device. Without display settings,
    // only printing can suppress a marker.
    if (always_display)
        return false;
    const CDisplaySettings* settings = GetDisplaySettings();
    const bool picture_output = settings && (settings->m_emf_copy_in_progress || settings->m_bitmap_copy_in_progress ||
                                        settings->m_emf_all_in_progress);
    return dc.IsPrinting() || picture_output;
}

}  // namespace

// Keeps markers related to the spectrum colour yet distinct from it: bright colours are darkened
// by 50 and dark ones lightened by 60, clamped to 0..255. 195075 is 3*255*255, the squared length
// of white. RGB(200,200,200) gives 120000/195075, about 0.62, and becomes 150 in each channel;
// RGB(0,0,128) gives about 0.08 and becomes (60,60,188).
qx::COLORREF CBlockDisplay::MarkerColour() const
{
    int r = qx::GetRValue(m_spectrum_colour), g = qx::GetGValue(m_spectrum_colour), b = qx::GetBValue(m_spectrum_colour);
    if ((r * r + g * g + b * b) / 195075.0 > 0.5)
        return qx::RGB(std::max(0, r - 50), std::max(0, g - 50), std::max(0, b - 50));
    return qx::RGB(std::min(255, r + 60), std::min(255, g + 60), std::min(255, b + 60));
}

void CBlockDisplay::DrawExpVariableLabel(CVamasFile* file, qx::CDrawContext* dc, int left, int right,
                                         int leader_line, int line_width, qx::COLORREF line_colour,
                                         int abscissa_tick_mode, int ordinate_tick_mode)
{
    if (!file || !dc || (!left && !right))
        return;
    const CBlockTransform& t = m_transform;
    // The tick offsets stay 0 unless the matching mode is 1 or 3, so without such ticks the label
    // sits closer to the axes.
    int x_tick = 0, y_tick = 0;
    if (abscissa_tick_mode == 1 || abscissa_tick_mode == 3) {
        int half = 0, height = 0;
        t.DrawAbscissaTicks(dc, abscissa_tick_mode, &half, &height, &x_tick, 1);
    }
    if (ordinate_tick_mode == 1 || ordinate_tick_mode == 3) {
        int width = 0, height = 0;
        t.DrawOrdinateTicks(dc, 0, 0, ordinate_tick_mode, &width, &height, &y_tick);
    }
    std::string text;
    if (!file->FormatBlockLabelVariableOrEigenvalue(m_block_index, nullptr, text))
        return;
    const int y1 = t.GetClientY1(), y2 = t.GetClientY2(), x1 = t.GetClientX1(), x2 = t.GetClientX2();
    const int lo = std::min(y1, y2), hi = std::max(y1, y2);
    // The label is level with ordinate zero if that is visible, otherwise with the data minimum,
    // and failing both with the y1 edge.
    int y = t.YToClient(0.0);
    if (y < lo || y > hi) {
        y = t.YToClient(m_range_transform.GetDataYMin());
        if (y < lo || y > hi)
            y = y1;
    }
    const int h = dc->GetTextExtent("O").cx / 2;
    const qx::CSize extent = dc->GetTextExtent(text);
    qx::CRect band;
    if (leader_line) {
        const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, line_width, line_colour});
        y = y1;
        if (left) {
            dc->MoveTo(x1, y);
            // The leader is half a text height long, 8 pixels for text 16 high.
            dc->LineTo(x1 - (2 * extent.cy) / 4, y);
        }
        if (right) {
            dc->MoveTo(x2, y);
            dc->LineTo(x2 + (2 * extent.cy) / 4, y);
        }
        dc->SelectPen(old);
        // The band reaches outside the plot and has no height, so vertical centring puts the text
        // on the leader line. With text 40 wide and 16 high and h=4, the left label runs from
        // x1-52 to x1-12, leaving 4 pixels before the leader's end at x1-8.
        band = qx::CRect(x1 + h - extent.cx - extent.cy, y, x2 - h + extent.cx + extent.cy, y);
    } else {
        band = qx::CRect(x1 + h + y_tick, y + x_tick, x2 - h - y_tick, y + x_tick + extent.cy);
    }
    const qx::COLORREF old_colour = dc->SetTextColor(m_spectrum_colour);
    DrawSideText(*dc, text, band, left, right);
    dc->SetTextColor(old_colour);
}

void CBlockDisplay::DrawSampleIdLabel(CVamasFile* file, qx::CDrawContext* dc, int left, int right,
                                      int label_variable, int vertical_centre, int block_count, int tile_height)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || (!left && !right))
        return;
    int margin = dc->GetTextExtent("O").cx / 2;
    if (label_variable) {
        std::string variable;
        // Room is kept for the label variable, which can occupy the same side, so that the two
        // texts do not overlap. If it cannot be formatted, the width of three letters is reserved
        // instead.
        margin += dc->GetTextExtent(file->FormatBlockLabelVariableOrEigenvalue(m_block_index, nullptr, variable)
                                        ? variable
                                        : std::string("XXX"))
                      .cx;
    }
    const std::string& text = block->GetSampleIdentifier();
    const CBlockTransform& t = m_transform;
    const int H = std::abs(tile_height), h = std::abs(t.GetClientY1() - t.GetClientY2());
    // Rejecting a block count of zero or less here also protects the division below.
    if (text.empty() || h <= 0 || block_count <= 0)
        return;
    // The height left over by the block is shared among the blocks, and the label is moved by half
    // a share. A tile of 400 with blocks 200 high and 10 blocks gives a step of 20 and a shift of
    // 10 from y1.
    const double step = std::abs(H - h) / static_cast<double>(block_count);
    const int yc = t.GetClientY1() + static_cast<int>(step / 2.0);
    const int pad = dc->GetTextExtent("XXX").cx, cy = dc->GetTextExtent(text).cy;
    qx::CRect band(t.GetClientX1() + margin + pad, yc, t.GetClientX2() - margin - pad, yc + cy);
    // Spanning the whole block height lets the vertical centring flag place the text midway,
    // replacing the stacked position.
    if (vertical_centre) {
        band.top = t.GetClientY1();
        band.bottom = t.GetClientY2();
    }
    const qx::COLORREF old_colour = dc->SetTextColor(m_spectrum_colour);
    DrawSideText(*dc, text, band, left, right);
    dc->SetTextColor(old_colour);
}

// The text colour is whatever the context already holds; unlike the two labels above, this one
// does not select the spectrum colour.
void CBlockDisplay::DrawSpectrumIndexLabel(CVamasFile* file, qx::CDrawContext* dc, int left, int right)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || (!left && !right))
        return;
    const std::string text = qx::Format(" Spectrum Index [vb%d , %d]", m_block_index, block->GetActiveVariableIndex());
    const int cy = dc->GetTextExtent(text).cy;
    const CBlockTransform& t = m_transform;
    DrawSideText(*dc, text, qx::CRect(t.GetClientX1() + 2, t.GetClientY2() - cy, t.GetClientX2() - 2, t.GetClientY2()),
                 left, right);
}

void CBlockDisplay::DrawNormaliseMarker(CVamasFile* file, qx::CDrawContext* dc, double marker_energy,
                                        double reference_source_energy, double, int always_display)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || ScreenMarkersSuppressed(*dc, always_display))
        return;
    double x = marker_energy;
    // For photoemission the marker moves with the difference between the block's source and the
    // reference source. A marker at 1202 with reference 1486.6 and block source 1253.6 is drawn at
    // 969.
    if (block->GetTechnique() == kTechniqueUPS || block->GetTechnique() == kTechniqueXPS) {
        double source = 0.0;
        block->GetSourceEnergy(source);
        x += source - reference_source_energy;
    }
    const CBlockTransform& t = m_transform;
    const int X = t.XToClient(x), Xs = t.XToClient(m_normalise_x_first), Xe = t.XToClient(m_normalise_x_last);
    const int Xc = t.XToClient(m_normalise_x), Y = t.YToClient(m_normalise_intensity);
    const int y1 = t.GetClientY1(), y2 = t.GetClientY2();
    const qx::COLORREF colour = MarkerColour();
    const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, colour});
    const auto vertical = [&](int at) {
        dc->MoveTo(at, y1);
        dc->LineTo(at, y2);
    };
    vertical(X);
    // The comparison uses pixels, so an averaging range narrower than a pixel counts as a single
    // position. A dotted line is then drawn only if it would not coincide with the solid one.
    if (m_draw_region_av_width_markers && (Xs != Xe || Xc != X)) {
        dc->SelectPen(qx::Pen{qx::PenStyle::Dot, 1, colour});
        if (Xs != Xe) {
            vertical(Xs);
            vertical(Xe);
            vertical(Xc);
            dc->MoveTo(Xs, Y);
            dc->LineTo(Xe, Y);
        } else {
            vertical(Xc);
        }
    }
    // The pen saved before the first selection is restored, not the solid pen that the dotted one
    // replaced.
    dc->SelectPen(old);
}

void CBlockDisplay::DrawIndependentRangeMarkers(CVamasFile* file, qx::CDrawContext* dc, int always_display)
{
    if (!file || !dc || ScreenMarkersSuppressed(*dc, always_display))
        return;
    const CBlockTransform& t = m_transform;
    const int x1 = t.GetClientX1(), x2 = t.GetClientX2();
    const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, MarkerColour()});
    // The lines stand 2 percent of the plot width inside each edge: for x1=100 and x2=600 they are
    // at 110 and 590.
    for (const int x : {qx::display::TruncClamp(x1 + 0.02 * (x2 - x1)), qx::display::TruncClamp(x2 - 0.02 * (x2 - x1))}) {
        dc->MoveTo(x, t.GetClientY2());
        dc->LineTo(x, t.GetClientY1());
    }
    dc->SelectPen(old);
}

// Draws the outline with the pen already selected in the context, moved along x by offset in data
// units.
void CBlockDisplay::DrawShiftedTrace(CVamasFile* file, qx::CDrawContext* dc, int subtracted, double offset)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    int bn = 0, n = 0, an = 0;
    const double* bg = nullptr;
    if (!block->GetBackgroundArray(bn, bg))
        bg = nullptr;
    double* y = nullptr;
    double* x = nullptr;
    if (file->GetBlockActiveOrdinate(m_block_index, n, y) && y && file->GetBlockAbscissaValues(m_block_index, an, x) &&
        x && an == n && n >= 2 && n <= 1000000) {
        // A background of another length cannot be matched channel by channel, so it is ignored
        // and the trace is drawn unsubtracted.
        if (bg && bn != n)
            bg = nullptr;
        const CBlockTransform& t = m_transform;
        const double xa = std::min(t.GetDataXMin(), t.GetDataXMax()), xb = std::max(t.GetDataXMin(), t.GetDataXMax());
        const double ya = std::min(t.GetDataYMin(), t.GetDataYMax()), yb = std::max(t.GetDataYMin(), t.GetDataYMax());
        // Limits how far off the plot a point may lie before conversion to pixels. For an x axis
        // of 0 to 100, shifted positions from -110 to 210 are kept.
        const double mx = 1.1 * (xb - xa), my = 1000.0 * (yb - ya);
        std::vector<qx::CPoint> pts;
        pts.reserve(static_cast<std::size_t>(n) + 3);
        bool abandoned = false;
        for (int i = 0; i < n; ++i) {
            const double xi = x[i] + offset;
            // Points far outside in x, or NaN, are only skipped, whereas an ordinate out of range
            // below gives up the whole trace.
            if (!(xi >= xa - mx && xi <= xb + mx))
                continue;
            if (!(y[i] >= ya - my && y[i] <= yb + my)) {
                abandoned = true;
                break;
            }
            const qx::CPoint p(t.XToClient(xi), t.YToClient(subtracted && bg ? y[i] - bg[i] : y[i]));
            // Neighbouring channels that land on the same pixel are merged, which shortens the
            // polyline for dense data.
            if (pts.empty() || pts.back() != p)
                pts.push_back(p);
        }
        if (!abandoned && pts.size() >= 2)
            DrawPolyline(dc, pts.data(), static_cast<int>(pts.size()));
    }
    // Reached on every path after the block is found, including failed fetches. It must stay after
    // the loop, which reads through x.
    file->FreeAbscissaBuffer();
}

void CBlockDisplay::DrawBlockLabel(CVamasFile* file, qx::CDrawContext* dc, qx::LogFont font, qx::COLORREF colour,
                                   int x, int y, int text_kind, int position_mode, std::string text)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    // Kind 1 takes the sample identifier, kind 2 keeps the caller's text, and any other value
    // takes the block identifier.
    if (text_kind == 1)
        text = block->GetSampleIdentifier();
    else if (text_kind != 2)
        text = block->GetBlockIdentifier();
    const qx::COLORREF old_colour = dc->SetTextColor(colour);
    // The scaled copy is used for measuring, while DrawMarkupText below receives the original
    // font.
    qx::LogFont scaled = font;
    CAnnotate::CreateScaledFont(scaled);
    const qx::LogFont old_font = dc->SelectFont(scaled);
    const int hm = dc->GetTextMetrics().height, cx = dc->GetTextExtent(text).cx;
    // Offsets are in units of text height. With a height of 20 the default is 10 across and 30 in
    // y; mode 0 uses 10 in y, mode 3 uses 20, mode 4 stays at x, and mode 5 centres the text on x.
    int px = x + hm / 2, py = y + (3 * hm) / 2;
    switch (position_mode) {
    case 0: py = y + hm / 2; break;
    case 3: py = y + hm; break;
    case 4: px = x, py = y - m_line_width; break;
    case 5: px = x - cx / 2, py = y + hm; break;
    default: break;
    }
    int width = 0;
    CAnnotate::DrawMarkupText(dc, px, py, font, text, width, 0, 0);
    dc->SelectFont(old_font);
    dc->SetTextColor(old_colour);
}
