// Element and mass line markers, the peaks found in the data, and the
// block's annotations.
#include "display/BlockDisplay.h"

#include "annotations/Annotate.h"
#include "app/AppLibraries.h"
#include "elements/blocks/BlockElementMarkers.h"
#include "geometry/ClientClamp.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks lines from the element and exact mass libraries, peaks found in the data, and annotations
// on top of one block. The element and mass routines differ mainly in their source of lines: both
// fill parallel arrays of names, positions and values and hand them to DrawLineMarkers, which
// draws ticks, stacked labels and intensity bars. Intersects supports that stacking by telling
// when two label boxes overlap. Found peaks are drawn from channel indices stored in the block,
// and annotations draw themselves through the block's transform.
bool Intersects(const qx::CRect& a, const qx::CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void CBlockDisplay::DrawLineMarkers(qx::CDrawContext* dc, int use_pen, const std::vector<std::string>& names,
                                    const std::vector<double>& positions, const std::vector<double>& values,
                                    bool mass) const
{
    const std::size_t n = names.size();
    // The three arrays are read by a common index, so unequal lengths draw nothing.
    if (n == 0 || positions.size() != n || values.size() != n)
        return;
    const CBlockTransform& t = m_transform;
    const double x_lo = std::min(t.GetDataXMin(), t.GetDataXMax()), x_hi = std::max(t.GetDataXMin(), t.GetDataXMax());
    // The largest value is taken only from lines strictly inside the data range, so an unseen
    // strong line does not shrink the visible bars. It stays -1 when no line is inside, and the
    // bars are then left out.
    double vmax = -1.0;
    for (std::size_t i = 0; i < n; ++i)
        if (positions[i] > x_lo && positions[i] < x_hi)
            vmax = std::max(vmax, values[i]);
    // Without use_pen the current pen is fetched instead, so the restore at the end works either
    // way, even after the bars have selected their own pen.
    const qx::Pen old_pen = use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_spectrum_colour}) : dc->GetPen();
    const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
    const int y1 = t.GetClientY1(), y2 = t.GetClientY2(), H = y2 - y1;
    for (std::size_t i = 0; i < n; ++i) {
        const int X = t.XToClient(positions[i]);
        // Mass lines and lines with a positive value get a tick of a tenth of the height; other
        // lines cross the whole plot. With H=400 the tick starts at y2-40, the full line at
        // y2-400, which is y1.
        const int y0 = (mass || values[i] > 0.0) ? y2 - (10 * H) / 100 : y2 - H;
        dc->MoveTo(X, y0);
        dc->LineTo(X, y2);
    }
    if (mass) {
        // Only the last position gets an arrowhead, its tip at the free end of the tick. At line
        // width 1 each barb spreads 10 pixels sideways.
        const int X = t.XToClient(positions[n - 1]), a = 2 * m_line_width + 8;
        dc->MoveTo(X - a, y2 - (8 * H) / 100);
        dc->LineTo(X, y2 - (10 * H) / 100);
        dc->MoveTo(X + a, y2 - (8 * H) / 100);
        dc->LineTo(X, y2 - (10 * H) / 100);
    }
    std::vector<qx::CRect> placed;
    for (std::size_t i = 0; i < n; ++i) {
        const int X = t.XToClient(positions[i]);
        const qx::CSize extent = dc->GetTextExtent(names[i]);
        qx::CRect r(X, y2, X + extent.cx, y2 - extent.cy);
        r.NormalizeRect();
        // The number of shifts is bounded by the number of labels already placed, so the search
        // ends even when labels crowd together.
        for (std::size_t moves = 0; moves < placed.size(); ++moves) {
            const auto hit = std::find_if(placed.begin(), placed.end(), [&](const qx::CRect& p) { return Intersects(r, p); });
            if (hit == placed.end())
                break;
            // One text height is enough to clear a label of equal height on the same row, because
            // boxes that merely touch do not count as intersecting.
            r.OffsetRect(0, -extent.cy);  // down, with y up
        }
        qx::CRect box = r;
        dc->DrawText(names[i], box, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX);
        // The shifted box is recorded, so later labels avoid where the text really went.
        placed.push_back(r);
    }
    if (vmax > 1e-200) {
        // The strongest visible line gets a bar of 80 percent of the height, the others in
        // proportion. With a height of 500, a value of 30 against a maximum of 60 gives 200 pixels
        // from y1.
        const int L = (8 * (y2 - y1)) / 10;
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_background_colour});
        for (std::size_t i = 0; i < n; ++i) {
            const int X = t.XToClient(positions[i]);
            dc->MoveTo(X, y1);
            dc->LineTo(X, y1 + qx::display::TruncClamp(L * values[i] / vmax));
        }
    }
    dc->SetBkMode(old_mode);
    dc->SelectPen(old_pen);
}

void CBlockDisplay::DrawElementMarkers(CVamasFile* file, qx::CDrawContext* dc, int use_pen)
{
    const CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc)
        return;
    std::vector<std::string> names;
    std::vector<double> positions, values;
    // A count of zero or less means there is nothing to draw, and the context is left untouched.
    if (GetElementMarkerPositions(*block, GetAppElementLibrary(), names, positions, values) <= 0)
        return;
    DrawLineMarkers(dc, use_pen, names, positions, values, false);
}

void CBlockDisplay::DrawMassMarkers(CVamasFile* file, qx::CDrawContext* dc, int use_pen)
{
    const CVamasBlock* block = LookUpBlock(file);
    // Mass lines apply only to SIMS blocks; for other techniques the call does nothing.
    if (!block || !dc || block->GetTechnique() != kTechniqueSIMS)
        return;
    std::vector<std::string> names;
    std::vector<double> positions, values;
    if (GetSelectedLibraryLinePositions(*block, GetAppExactMassLibrary(), names, positions, values) <= 0)
        return;
    DrawLineMarkers(dc, use_pen, names, positions, values, true);
}

void CBlockDisplay::DrawFoundPeaks(CVamasFile* file, qx::CDrawContext* dc, int use_pen, int subtracted)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || block->GetPeakCount() == 0)
        return;
    int n = 0, an = 0;
    double* y = nullptr;
    double* x = nullptr;
    if (file->GetBlockAbscissaValues(m_block_index, an, x) && x && an > 1 &&
        file->GetBlockActiveOrdinate(m_block_index, n, y) && y && n == an) {
        const qx::Pen old = use_pen ? dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, qx::RGB(255, 0, 0)}) : dc->GetPen();
        for (int i = 0; i < block->GetPeakCount(); ++i) {
            const int c = block->GetPeakIndex(i);
            // Stored peak indices are checked against the current channel count before they are
            // used to read x and y.
            if (c < 0 || c >= n)
                continue;
            // The line has to end on the curve as displayed, so the background comes off when the
            // display is subtracted.
            const double v = subtracted ? y[c] - block->GetBackgroundAt(x[c]) : y[c];
            const int X = m_transform.XToClient(x[c]);
            dc->MoveTo(X, m_transform.GetClientY1());
            dc->LineTo(X, m_transform.YToClient(v));
        }
        dc->SelectPen(old);
    }
    // Released only after the loop has finished reading x, and also when one of the fetches
    // failed.
    file->FreeAbscissaBuffer();
}

void CBlockDisplay::DrawAnnotations(CVamasFile* file, qx::CDrawContext* dc, int show_handles, int draw_tables,
                                    int by_comp_index, int draw_texts)
{
    CVamasBlock* block = LookUpBlock(file);
    if (!block || !dc || block->GetNumberOfAnnotations() == 0)
        return;
    for (int i = 0; i < block->GetNumberOfAnnotations(); ++i)
        if (CAnnotate* annotation = block->GetAnnotation(i))
            annotation->Draw(block, m_transform, dc, m_component_colours, draw_tables, by_comp_index, draw_texts);
    if (!show_handles)
        return;
    const qx::Pen old = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_spectrum_colour});
    // Handles are drawn in a second pass, so no later annotation can cover them.
    for (int i = 0; i < block->GetNumberOfAnnotations(); ++i) {
        if (const CAnnotate* annotation = block->GetAnnotation(i)) {
            annotation->DrawAnchorMarks(m_transform, dc);
            annotation->DrawBracketMarks(m_transform, dc);
        }
    }
    dc->SelectPen(old);
}
