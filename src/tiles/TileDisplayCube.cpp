// CTileDisplay: the cube of the factor-space and scatter-plot tiles. The
// set-up builds the rotated oblique transform over the data area, shrinks
// the data area to an inset for the blocks' own spectra and colours each of
// the first three blocks like its axis; the cube's edges and axes follow.
#include "tiles/TileDisplay.h"

#include "geometry/TransformException.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double v) { return qx::display::TruncClamp(v); }

qx::COLORREF AsColour(int c) { return static_cast<qx::COLORREF>(c) & 0xFFFFFFu; }

qx::CPoint Plus(qx::CPoint a, qx::CPoint b) { return qx::CPoint(a.x + b.x, a.y + b.y); }

}  // namespace

std::vector<int> CTileDisplay::DisplayedBlockIndices(int count) const
{
    std::vector<int> list;
    for (int i = 0; i < count && i < static_cast<int>(m_blocks.size()); ++i)
        list.push_back(m_blocks[static_cast<std::size_t>(i)].GetBlockIndex());
    return list;
}

// Geometries other than 2 and 3 leave the transform as it is. The result is 1 even when the chosen
// set-up returned 0, so it does not tell a caller whether a cube was built.
int CTileDisplay::Setup3DTransform(qx::CDrawContext* dc, CVamasFile* file, qx::CPoint c1, qx::CPoint c2)
{
    if (m_tile_geometry == 2)
        SetupFactorSpaceTransform(dc, file, c1, c2);
    else if (m_tile_geometry == 3)
        SetupScatterTransform(dc, file, c1, c2);
    return 1;
}

// Packs a block's ordinate range with the lower limit in m_x and the upper in m_y. Axes without a
// block and blocks whose query fails keep 0 to 1; a result of 0 only means no file or no blocks.
int CTileDisplay::GetBlockDataRanges(CVamasFile* file, CDataPoint& r0, CDataPoint& r1, CDataPoint& r2) const
{
    r0 = r1 = r2 = CDataPoint(0.0, 1.0);
    if (!file || m_blocks.empty())
        return 0;
    CDataPoint* out[3] = {&r0, &r1, &r2};
    for (int k = 0; k < std::min(static_cast<int>(m_blocks.size()), 3); ++k) {
        const int index = m_blocks[static_cast<std::size_t>(k)].GetBlockIndex();
        int subtract = 0;
        CDataPoint lower, upper;
        if (file->GetBlockActiveDataRange(index, index, subtract, lower, upper, 0, 0))
            *out[k] = CDataPoint(lower.m_y, upper.m_y);
    }
    return 1;
}

int CTileDisplay::GetBlockOrdinateMeans(const CVamasFile* file, double& m0, double& m1, double& m2) const
{
    m0 = m1 = m2 = 0.5;
    if (!file || m_blocks.empty())
        return 0;
    double* out[3] = {&m0, &m1, &m2};
    for (int k = 0; k < std::min(static_cast<int>(m_blocks.size()), 3); ++k) {
        double mean = 0.0;
        if (file->GetBlockOrdinateMean(m_blocks[static_cast<std::size_t>(k)].GetBlockIndex(), mean))
            *out[k] = mean;
    }
    return 1;
}

// Takes the first displayed block as the header and copies its loadings' block indices into list.
// There must be as many values as indices, and at least as many indices as displayed blocks. After
// a failed size check list may still hold entries, so test the result first.
int CTileDisplay::ReadFactorHeader(const CVamasFile* file, std::vector<int>& list) const
{
    list.clear();
    const int n = static_cast<int>(m_blocks.size());
    if (!file || n < 1 || n > 3)
        return 0;
    const CVamasBlock* header = file->GetBlock(m_blocks[0].GetBlockIndex());
    if (!header)
        return 0;
    double eigenvalue = 0.0;
    std::vector<double> values;
    header->GetFactorLoadings(eigenvalue, list, values);
    return values.size() == list.size() && static_cast<int>(list.size()) >= n;
}

// Finds one range for all axes in two steps: the header's list names the point blocks, and each of
// these is then asked for its own loadings. One missing point or unequal list ends the search with
// 0.
int CTileDisplay::GetFactorLoadingRange(const CVamasFile* file, CDataPoint& range) const
{
    range = CDataPoint(0.0, 1.0);
    std::vector<int> list;
    if (!ReadFactorHeader(file, list))
        return 0;
    double eigenvalue = 0.0;
    double lo = 1e300, hi = -1e300;
    for (int index : list) {
        const CVamasBlock* point = file->GetBlock(index);
        if (!point)
            return 0;
        std::vector<int> lj;
        std::vector<double> vj;
        point->GetFactorLoadings(eigenvalue, lj, vj);
        // A value list shorter than its index list is refused, not read past.
        if (lj.size() != list.size() || vj.size() < lj.size())
            return 0;
        // With blocks 4 and 5 displayed, indices 4, 5, 6 and values 0.9, -0.2, 7.0 give lo = -0.2
        // and hi = 0.9; the 7.0 belongs to a block that is not shown and must not stretch the
        // axes.
        for (std::size_t k = 0; k < lj.size(); ++k)
            for (const CBlockDisplay& b : m_blocks)
                if (b.GetBlockIndex() == lj[k]) {
                    lo = std::min(lo, vj[k]);
                    hi = std::max(hi, vj[k]);
                }
    }
    range = CDataPoint(lo, hi);
    return 1;
}

// All three cube axes share the loading range, while the blocks' own ordinate ranges in r go to
// PlaceCubeBlocks for the inset spectra.
int CTileDisplay::SetupFactorSpaceTransform(qx::CDrawContext*, CVamasFile* file, qx::CPoint c1, qx::CPoint c2)
{
    const int n = static_cast<int>(m_blocks.size());
    if (n < 1 || n > 3)
        return 0;
    const int x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
    const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    const int xc = x1 + (x2 - x1) / 2, yc = y1 + (y2 - y1) / 2;
    const qx::CPoint client1(xc, yc);
    // The rectangle runs from the centre and uses the shorter half side both ways, which keeps it
    // square. An area (0, 0) to (400, 200) has its centre at (200, 100), and client2 becomes (300,
    // 200).
    const qx::CPoint client2 = w > h ? qx::CPoint(xc + (y2 - yc), y2) : qx::CPoint(x2, yc + (x2 - xc));
    CDataPoint r[3];
    if (file) {
        GetBlockDataRanges(file, r[0], r[1], r[2]);
        CDataPoint loadings;
        if (!GetFactorLoadingRange(file, loadings))
            loadings = CDataPoint(0.0, 1.0);
        // Assigning a new transform discards the old one's rotation and shifts, so SetRotation and
        // the two shifts have to follow it.
        m_3d_transform = C3DTransform(client1, client2, loadings, loadings, loadings, 0.0, 0.0, 0.0);
    } else {
        m_3d_transform.SetClientRect(client1, client2);
    }
    m_3d_transform.SetRotation(m_scatter_rot_x, m_scatter_rot_y, m_scatter_rot_z);
    // The offsets are in percent of half the side: with w = 400 an offset of 50 moves the cube by
    // 100. The product is formed in long long because width times offset could exceed an int.
    m_3d_transform.ShiftClientX(static_cast<int>(static_cast<long long>(w) * m_scatter_offset_x / 200));
    m_3d_transform.ShiftClientY(static_cast<int>(static_cast<long long>(h) * m_scatter_offset_y / 200));
    // m_graph_position is replaced by a smaller copy of itself, so it must hold the full data area
    // on entry; a second call without a reset would shrink the inset again.
    m_graph_position = m_graph_position.ScaleAboutCentre(0.33).Offset(qx::CPoint(Trunc(w / 3.7), Trunc(-h / 3.4)));
    PlaceCubeBlocks(file, r);
    return 1;
}

// Last step of both set-ups, since it reads the already shrunk m_graph_position and takes colours
// from the finished m_3d_transform. Without a file, ranges is not used and the blocks keep their
// ordinate ranges.
void CTileDisplay::PlaceCubeBlocks(CVamasFile* file, const CDataPoint ranges[3])
{
    const int n = std::min(static_cast<int>(m_blocks.size()), 3);
    CalcPlanes(file, m_graph_position.m_corner1, m_graph_position.m_corner2);
    for (int k = 0; k < n; ++k) {
        const CWinPosition p = GetBlockPosition(file, m_blocks[static_cast<std::size_t>(k)], k);
        m_blocks[static_cast<std::size_t>(k)].SetClientRect(p.m_corner1, p.m_corner2);
    }
    for (int k = 0; k < n; ++k) {
        CBlockDisplay& b = m_blocks[static_cast<std::size_t>(k)];
        if (file)
            b.SetOrdinateRange(ranges[k]);
        // Only the colour is wanted from these calls; the projected point is dropped. Blocks 0, 1
        // and 2 take the X, Y and Z axis colours, matching Draw3DAxes.
        int colour = 0;
        if (k == 0)
            m_3d_transform.ProjectXMax(&colour);
        else if (k == 1)
            m_3d_transform.ProjectYMax(&colour);
        else
            m_3d_transform.ProjectZMax(&colour);
        b.SetSymbolStyle(AsColour(colour), 0, 0);
    }
}

int CTileDisplay::SetupScatterTransform(qx::CDrawContext*, CVamasFile* file, qx::CPoint c1, qx::CPoint c2)
{
    const int n = static_cast<int>(m_blocks.size());
    if (n == 0)
        return 0;
    const int x1 = c1.x, y1 = c1.y, x2 = c2.x, y2 = c2.y;
    const int w = std::abs(x2 - x1), h = std::abs(y2 - y1), s = std::min(w, h);
    const int xc = x1 + (x2 - x1) / 2, yc = y1 + (y2 - y1) / 2;
    // The square's side is two thirds of the shorter side: an area (0, 0) to (600, 300) has s =
    // 300 and centre (300, 150), giving (200, 50) to (400, 250).
    const qx::CPoint client1(Trunc(xc - s / 3.0), Trunc(yc - s / 3.0));
    const qx::CPoint client2(Trunc(xc + s / 3.0), Trunc(yc + s / 3.0));
    if (file) {
        CDataPoint r0, r1, r2;
        GetBlockDataRanges(file, r0, r1, r2);
        double o[3] = {0.5, 0.5, 0.5};
        // m_reverse_flag puts the origin at range midpoints instead of ordinate means, and the
        // displayed axes share the largest one: 5, 8 and 6 become 8, 8, 6 and then 8, 8, 8,
        // because o[0] already holds the larger of the first two.
        if (m_reverse_flag) {
            const CDataPoint* r[3] = {&r0, &r1, &r2};
            for (int k = 0; k < 3; ++k)
                o[k] = 0.5 * (r[k]->m_x + r[k]->m_y);
            if (n >= 2)
                o[0] = o[1] = std::max(o[0], o[1]);
            if (n >= 3)
                o[0] = o[1] = o[2] = std::max(o[0], o[2]);
        } else {
            GetBlockOrdinateMeans(file, o[0], o[1], o[2]);
        }
        // u joins the ranges of the first three blocks into one scale: (0, 10) and (-2, 6) give
        // (-2, 10). With two blocks the Z axis keeps the default 0 to 1, and with one block both Y
        // and Z do.
        CDataPoint u = r0;
        if (n >= 2) {
            u.m_x = std::min(u.m_x, r1.m_x);
            u.m_y = std::max(u.m_y, r1.m_y);
        }
        if (n >= 3) {
            u.m_x = std::min(u.m_x, r2.m_x);
            u.m_y = std::max(u.m_y, r2.m_y);
        }
        if (n >= 3)
            m_3d_transform = C3DTransform(client1, client2, u, u, u, o[0], o[1], o[2]);
        else if (n == 2)
            m_3d_transform = C3DTransform(client1, client2, u, u, r2, o[0], o[1], o[2]);
        else
            m_3d_transform = C3DTransform(client1, client2, r0, r1, r2, o[0], o[1], o[2]);
    } else {
        m_3d_transform.SetClientRect(client1, client2);
    }
    m_3d_transform.SetColourMode(m_2d_scatter_plot);
    // atan(1) is pi/4, so this is pi/2, a quarter turn in radians. It overwrites the members, so
    // earlier X and Z angles are not kept for a return to the rotated view.
    if (m_2d_scatter_plot)
        m_scatter_rot_x = m_scatter_rot_z = 90.0 * std::atan(1.0) / 45.0;
    m_3d_transform.SetRotation(m_scatter_rot_x, m_scatter_rot_y, m_scatter_rot_z);
    const int dx = static_cast<int>(static_cast<long long>(w) * m_scatter_offset_x / 200);
    const int dy = static_cast<int>(static_cast<long long>(h) * m_scatter_offset_y / 200);
    m_3d_transform.ShiftClientX(dx);
    m_3d_transform.ShiftClientY(dy);
    // Like the factor-space inset, this starts from the current m_graph_position and needs it at
    // full size on entry. The left edge also follows the cube's horizontal shift.
    m_graph_position = m_graph_position.ScaleXAboutCentre(0.2)
                           .ScaleYAboutCentre(0.75)
                           .Offset(qx::CPoint(Trunc(w / 2.7), Trunc(h / 30.0)))
                           .MoveLeftEdge(dx);
    // The ranges are read back from the transform rather than from the blocks, so the inset
    // spectra use the same joined scale as the cube's axes.
    const CDataPoint r[3] = {m_3d_transform.GetXRange(), m_3d_transform.GetYRange(), m_3d_transform.GetZRange()};
    PlaceCubeBlocks(file, r);
    return 1;
}

// Treats the two blocks' ordinates as vectors and gets the angle in radians from their dot
// product: (1, 0) and (1, 1) give 0.707, hence pi/4. The angle is 0 on failure but also for
// proportional spectra; the result tells these apart.
int CTileDisplay::GetBlockVectorAngle(CVamasFile* file, double& angle) const
{
    angle = 0.0;
    if (!file || m_blocks.size() != 2)
        return 0;
    const CVamasBlock* a = file->GetBlock(m_blocks[0].GetBlockIndex());
    const CVamasBlock* b = file->GetBlock(m_blocks[1].GetBlockIndex());
    if (!a || !b)
        return 0;
    int na = 0, nb = 0;
    const double* va = nullptr;
    const double* vb = nullptr;
    if (!a->GetOrdinateArray(a->GetActiveVariableIndex(), na, va) ||
        !b->GetOrdinateArray(b->GetActiveVariableIndex(), nb, vb) || na != nb || na <= 0 || !va || !vb)
        return 0;
    double aa = 0.0, bb = 0.0, ab = 0.0;
    for (int i = 0; i < na; ++i) {
        aa += va[i] * va[i];
        bb += vb[i] * vb[i];
        ab += va[i] * vb[i];
    }
    aa = std::sqrt(aa);
    bb = std::sqrt(bb);
    // The negated test also turns away NaN, which would slip past a plain "less than" check, and
    // it keeps a spectrum of zeros from causing a division by zero.
    if (!(aa > 1e-200 && bb > 1e-200))
        return 0;
    // Rounding can push the quotient just past 1 for proportional spectra, and acos would then
    // return NaN.
    angle = std::acos(std::clamp(ab / (aa * bb), -1.0, 1.0));
    return 1;
}

// Draws the wire box, the coloured edges from corner p[0] and then the axes, which pass through
// the stored origin for geometry 3 and run from each minimum to its maximum otherwise.
int CTileDisplay::Draw3DAxes(qx::CDrawContext* dc, CVamasFile* file, std::vector<double>&)
{
    if (!dc)
        return 0;
    const qx::COLORREF old_bk = dc->SetBkColor(m_colour_background);
    const qx::Pen old_pen = dc->GetPen();
    const int w = m_shape_width;
    const int n = static_cast<int>(m_blocks.size());
    const C3DTransform& t = m_3d_transform;
    qx::CPoint p[8];
    t.GetCorners(p);
    auto pen = [&](int width, qx::COLORREF colour) { dc->SelectPen(qx::Pen{qx::PenStyle::Solid, width, colour}); };
    auto line = [&](qx::CPoint a, qx::CPoint b) {
        dc->MoveTo(a);
        dc->LineTo(b);
    };
    auto label = [&](int block, qx::COLORREF colour, qx::CPoint at, int kind, int mode, const std::string& text) {
        if (block < n)
            m_blocks[static_cast<std::size_t>(block)].DrawBlockLabel(file, dc, m_data_area_font, colour, at.x, at.y,
                                                                     kind, mode, text);
    };
    if (m_draw_graph_box) {
        pen(w, m_data_area_colour);
        const qx::CPoint low[5] = {p[0], p[1], p[2], p[3], p[0]};
        const qx::CPoint high[5] = {p[4], p[5], p[6], p[7], p[4]};
        dc->Polyline(low, 5);
        dc->Polyline(high, 5);
        for (int i = 0; i < 4; ++i)
            line(p[i], p[i + 4]);
    }
    if (m_draw_3D_planes) {
        int cx = 0, cy = 0, cz = 0;
        t.ProjectXMax(&cx);
        t.ProjectYMax(&cy);
        t.ProjectZMax(&cz);
        const qx::CPoint ends[3] = {p[1], p[3], p[4]};
        const int colours[3] = {cx, cy, cz};
        const int modes[3] = {-1, 3, 3};
        for (int k = 0; k < 3; ++k) {
            pen(w, AsColour(colours[k]));
            line(p[0], ends[k]);
            if (m_draw_tile_key)
                label(k, AsColour(colours[k]), ends[k], 0, modes[k], std::string());
        }
    }
    if (m_tile_geometry == 3) {
        double ox = 0.0, oy = 0.0, oz = 0.0;
        t.GetAxesOrigin(ox, oy, oz);
        // The plane pass has already labelled the axes when m_draw_tile_key is on, so labels here
        // would come twice.
        const bool labels = m_draw_tile_key && !m_draw_3D_planes;
        int cx = 0, cy = 0, cz = 0;
        const qx::CPoint a = t.ProjectOriginXMin();
        const qx::CPoint b = t.ProjectOriginXMax(&cx);
        const qx::CPoint c = t.ProjectOriginYMin();
        const qx::CPoint d = t.ProjectOriginYMax(&cy);
        pen(w, AsColour(cx));
        if (m_draw_major_axes_lines) {
            line(a, b);
            if (m_2d_scatter_plot && m_draw_box_grid && n == 2) {
                double theta = 0.0;
                // The result needs no test: theta stays 0 on failure, and the arrow is then left
                // out.
                GetBlockVectorAngle(file, theta);
                if (theta > 0.0) {
                    pen(w, m_blocks[1].m_spectrum_colour);
                    const int vx = b.x - a.x, vy = b.y - a.y;
                    const qx::CPoint v(vx, vy);
                    // pp and q are the barbs of the arrow head, 10% back from the tip and 3% to
                    // either side. For an X axis of (200, 0) they are about (180, -6) and (180,
                    // 6); rot turns them by theta and halves them, so the arrow is half as long as
                    // the axis.
                    const qx::CPoint pp(vx - Trunc(0.1 * vx), vy - Trunc(0.1 * vx * 0.3));
                    const qx::CPoint q(vx - Trunc(0.1 * vx), vy - Trunc(-vx * 0.1 * 0.3));
                    const double ct = std::cos(theta), st = std::sin(theta);
                    auto rot = [&](qx::CPoint u) {
                        return qx::CPoint(Trunc((u.x * ct - u.y * st) * 0.5), Trunc((u.x * st + u.y * ct) * 0.5));
                    };
                    const qx::CPoint o(d.x, b.y);
                    const qx::CPoint tip = Plus(o, rot(v));
                    line(tip, o);
                    line(tip, Plus(o, rot(pp)));
                    line(tip, Plus(o, rot(q)));
                    pen(w, AsColour(cx));
                }
            }
        }
        const bool means = m_2d_scatter_plot && m_draw_residual;
        int cy_origin = 0, cx_origin = 0;
        t.ProjectOriginYMax(&cy_origin);
        t.ProjectOriginXMax(&cx_origin);
        // The X axis line lies at oy on the Y axis, so its mean label shows oy in the Y axis's
        // colour, and the Y axis's label shows ox in the X axis's colour.
        if (labels) {
            if (m_draw_graph_box)
                label(0, AsColour(cx), b, 0, -1, std::string());
            else if (m_draw_major_axes_lines && means)
                label(0, AsColour(cy_origin), b, 2, 4, qx::Format("Mean %g", oy));
            else if (m_draw_major_axes_lines)
                label(0, AsColour(cx), b, 0, 4, std::string());
        }
        pen(w, AsColour(cy));
        if (m_draw_major_axes_lines)
            line(c, d);
        if (labels) {
            if (m_draw_graph_box)
                label(1, AsColour(cy), d, 0, -1, std::string());
            else if (m_draw_major_axes_lines && means)
                label(1, AsColour(cx_origin), d, 2, 5, qx::Format("Mean %g", ox));
            else if (m_draw_major_axes_lines)
                label(1, AsColour(cy), d, 0, 5, std::string());
        }
        if (!m_2d_scatter_plot) {
            const qx::CPoint e = t.ProjectOriginZMin();
            const qx::CPoint f = t.ProjectOriginZMax(&cz);
            pen(w, AsColour(cz));
            if (m_draw_major_axes_lines)
                line(e, f);
            if (labels) {
                if (m_draw_graph_box)
                    label(2, AsColour(cz), f, 0, -1, std::string());
                else if (m_draw_major_axes_lines)
                    label(2, AsColour(cz), f, 0, 3, std::string());
            }
        }
    } else {
        int cx = 0, cy = 0, cz = 0;
        const qx::CPoint xmax = t.ProjectXMax(&cx), ymax = t.ProjectYMax(&cy), zmax = t.ProjectZMax(&cz);
        pen(m_shape_width, AsColour(cx));
        line(t.ProjectXMin(), xmax);
        pen(m_line_width, AsColour(cy));
        line(t.ProjectYMin(), ymax);
        pen(m_line_width, AsColour(cz));
        line(t.ProjectZMin(), zmax);
    }
    dc->SelectPen(old_pen);
    dc->SetBkColor(old_bk);
    return 1;
}

void CTileDisplay::DrawCubeAbscissa(qx::CDrawContext* dc, CVamasFile* file)
{
    const int n = static_cast<int>(m_blocks.size());
    if (n <= 0 || m_current_block < 0 || m_current_block >= n || !m_label_x_axis)
        return;
    CBlockDisplay& k = m_blocks[static_cast<std::size_t>(m_reverse_flag ? n - 1 : 0)];
    const qx::LogFont old_font = dc->SelectFont(CreateTileFont(m_data_area_font, dc));
    const qx::COLORREF old_text = dc->SetTextColor(m_data_area_colour);
    const qx::Pen old_pen = dc->SelectPen(FramePen());
    // Exceptions stop here so that the pen, text colour and font are put back even if the label or
    // the axis fails; a failed label also skips the axis.
    try {
        if (m_display_string_on_x_axis)
            k.DrawAbscissaLabel(dc, m_horizontal_label_font, m_data_area_font, m_horizontal_label_colour,
                                GetAbscissaLabel(file, k), GetXTickStyle());
        PrepareAxisBlock(k, m_draw_major_axes_lines, 1);
        k.DrawAbscissaAxis(file, dc, m_graph_position, GetXTickStyle(), nullptr, nullptr, nullptr);
    } catch (...) {
    }
    dc->SelectPen(old_pen);
    dc->SetTextColor(old_text);
    dc->SelectFont(old_font);
}
