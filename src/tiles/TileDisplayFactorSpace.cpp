// CTileDisplay: the factor-space geometry. The blocks listed in the first
// displayed block's factor loadings become numbered points in the cube, at
// the loadings they store against the displayed factor blocks; a list of
// their coordinates runs down from the heading, and the factor blocks
// themselves are drawn in the inset.
#include "tiles/TileDisplay.h"
#include "tiles/TileGuarded.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

using tile_detail::Guarded;

// Each call writes one line and then lowers y by the text height. Smaller y values lie further
// down here, so the next call's line lands below this one.
int CTileDisplay::DrawFactorCoordinateLine(qx::CDrawContext* dc, int x, int& y, unsigned number, const double c[3])
{
    dc->TextOut(x, y, qx::Format("%u : %g, %g, %g ", number, c[0], c[1], c[2]));
    y -= std::abs(dc->GetTextMetrics().height);
    return 1;
}

int CTileDisplay::DrawFactorSpace(qx::CDrawContext* dc, CVamasFile* file)
{
    std::vector<int> list;
    if (!dc || !ReadFactorHeader(file, list))
        return 0;
    const int n = static_cast<int>(m_blocks.size());
    double eigenvalue = 0.0;
    const std::size_t m = list.size();
    // Starting at the cube's centre means an axis for which no displayed block supplies a loading
    // is drawn mid-cube.
    double c[3] = {m_3d_transform.GetXCentre(), m_3d_transform.GetYCentre(), m_3d_transform.GetZCentre()};
    const int x0 = std::min(m_heading_rect.left, m_heading_rect.right);
    int y = std::min(m_heading_rect.top, m_heading_rect.bottom);
    for (std::size_t j = 0; j < m; ++j) {
        const CVamasBlock* point = file->GetBlock(list[j]);
        if (!point)
            return 0;
        std::vector<int> lj;
        std::vector<double> vj;
        point->GetFactorLoadings(eigenvalue, lj, vj);
        // A point must carry one loading for each listed block. Otherwise drawing stops here:
        // points already drawn stay, but the clip change and the inset spectra below are not
        // reached.
        if (lj.size() != m || vj.size() != m)
            return 0;
        for (std::size_t k = 0; k < m; ++k)
            for (int i = 0; i < n; ++i)
                if (lj[k] == m_blocks[static_cast<std::size_t>(i)].GetBlockIndex())
                    c[i] = vj[k];
        int colour = 0;
        const qx::CPoint p = m_3d_transform.Project(c[0], c[1], c[2], &colour);
        const qx::Brush old_brush = dc->SelectBrush(qx::SolidBrush(m_data_area_colour));
        const qx::Pen old_pen =
            dc->SelectPen(qx::Pen{qx::PenStyle::Solid, 1, static_cast<qx::COLORREF>(colour) & 0xFFFFFFu});
        dc->Rectangle(qx::CRect(p.x, p.y, p.x + 3, p.y + 3));
        const qx::BkMode old_mode = dc->SetBkMode(qx::BkMode::Transparent);
        // The label counts from 1 and matches the number in the coordinate list, so list[0] is
        // point 1 in both places.
        dc->TextOut(p.x, p.y, qx::Format("%d", static_cast<int>(j) + 1));
        dc->SetBkMode(old_mode);
        dc->SelectPen(old_pen);
        dc->SelectBrush(old_brush);
        DrawFactorCoordinateLine(dc, x0, y, static_cast<unsigned>(j + 1), c);
    }
    // Points and their coordinate list are drawn before this narrower clip, because the list
    // starts at the heading and not in the data area.
    ClipToDataArea(dc);
    for (CBlockDisplay& b : m_blocks)
        Guarded([&] { b.DrawSpectrum(file, dc, 0, 0, 0, 1, 0, 40, 0, 0); });
    return 1;
}

void CTileDisplay::DrawFactorSpaceGeometry(qx::CDrawContext* dc, CVamasFile* file)
{
    ClipToTileRect(dc);
    // The result is ignored on purpose of order: a 0 from DrawFactorSpace still leads to the frame
    // being drawn.
    Guarded([&] { DrawFactorSpace(dc, file); });
    DrawFactorSpaceFrame(dc, file);
}

void CTileDisplay::DrawFactorSpaceFrame(qx::CDrawContext* dc, CVamasFile* file)
{
    // DrawFactorSpace can end with the data-area clip in force, so the tile clip is set again
    // before the frame lines.
    ClipToTileRect(dc);
    DrawFrameLines(dc, 1);
    const int n = static_cast<int>(m_blocks.size());
    // The frame lines above need no block, but the axes do, so an empty tile or an out-of-range
    // current block ends with the plain frame.
    if (n <= 0 || m_current_block < 0 || m_current_block >= n)
        return;
    DrawCubeAbscissa(dc, file);
    std::vector<double> unused;
    Guarded([&] { Draw3DAxes(dc, file, unused); });
    ClipToTileRect(dc);
}
