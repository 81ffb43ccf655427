// CTileDisplay: statistics over a scatter plot's point cloud. The principal
// axes through the axes origin, the ellipses spanned by pairs of them and,
// in the flat view of two blocks, dashed lines and parabolas along the first
// axis and through the data origin with the two zero axes.
#include "tiles/TileDisplay.h"

#include "factor/FactorAnalysis.h"
#include "platform/StringUtil.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper bound on the blocks given to FactorSpaceAxes, so the axes matrix handled here has at most
// 10 x 10 entries.
constexpr int kMaxAxisBlocks = 10;
// One point per degree from 0 to 360 inclusive; the last repeats the first, which closes the
// polyline.
constexpr int kEllipsePoints = 361;
// Ends a dashed curve whose x never reaches its limit, for example when the first axis has no x
// component.
constexpr int kCurveLimit = 500;

qx::COLORREF AsColour(int c) { return static_cast<qx::COLORREF>(c) & 0xFFFFFFu; }

// Rounds down, so 4 to 8 entries give 2 and 9 gives 3; an exact square has to be checked
// separately where it matters.
int SquareSide(std::size_t entries) { return static_cast<int>(std::sqrt(static_cast<double>(entries))); }

}  // namespace

// Draws lines, ellipses or both from the rows of the m x m axes matrix. A non-zero ellipses_only
// stops after the ellipses. The eigenvalues go back to the caller and are cleared first, so a call
// that fails the checks leaves no old values behind.
void CTileDisplay::DrawScatterPrincipalAxes(qx::CDrawContext* dc, CVamasFile* file, int ellipses_only,
                                            std::vector<double>& eigenvalues)
{
    eigenvalues.clear();
    const int n = static_cast<int>(m_blocks.size());
    if (!dc || m_tile_geometry != 3 || n <= 1 || !file)
        return;
    const qx::COLORREF a = m_2d_scatter_plot ? qx::RGB(140, 140, 240) : m_data_area_colour;
    const int m = std::min(n, kMaxAxisBlocks);
    std::vector<double> axes, sum;
    CFactorAnalysis::FactorSpaceAxes(*file, DisplayedBlockIndices(m), axes, sum, eigenvalues, !m_force_thru_origin,
                                     !m_moment_of_inertia);
    if (axes.size() > 3 && m_display_ellipsoids)
        DrawScatterEllipses(dc, axes);
    // In the flat view with residuals on, the straight lines are left out; for two blocks
    // DrawOriginCurves2D supplies the curves instead.
    if (ellipses_only || (m_draw_residual && m_2d_scatter_plot))
        return;
    // Row k is read at offset k * m below. This exact size guarantees two rows of two values, or
    // at least three rows of three once m exceeds 2.
    if (axes.size() != static_cast<std::size_t>(m) * static_cast<std::size_t>(m))
        return;
    double o[3];
    m_3d_transform.GetAxesOrigin(o[0], o[1], o[2]);
    const qx::Pen old_pen = dc->GetPen();
    auto axis_line = [&](const double lo[3], const double hi[3], int width, qx::COLORREF colour) {
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, width, colour});
        dc->MoveTo(m_3d_transform.Project(lo[0], lo[1], lo[2]));
        dc->LineTo(m_3d_transform.Project(hi[0], hi[1], hi[2]));
    };
    // Each line runs from origin minus v to origin plus v at depth 0.5, the plane where
    // DrawScatterPlot puts the points of two blocks. Origin (0.5, 0.5) and v = (0.2, 0.1) give
    // (0.3, 0.4) to (0.7, 0.6).
    if (m == 2) {
        for (int k = 0; k < 2; ++k) {
            const double vx = axes[static_cast<std::size_t>(2 * k)], vy = axes[static_cast<std::size_t>(2 * k + 1)];
            const double lo[3] = {o[0] - vx, o[1] - vy, 0.5}, hi[3] = {o[0] + vx, o[1] + vy, 0.5};
            axis_line(lo, hi, (k == 0 ? m_shape_width : m_line_width) + 1, a);
        }
    } else {
        static const qx::COLORREF kInertia[3] = {qx::RGB(0, 200, 200), qx::RGB(210, 210, 0), qx::RGB(200, 0, 200)};
        const bool moi_labels = m_moment_of_inertia && eigenvalues.size() >= 3 && !m_draw_lines && !m_draw_points;
        for (int k = 0; k < 3; ++k) {
            // With more than three blocks a row has m components, but only the first three, those
            // of the displayed blocks, can be drawn.
            const double* v = &axes[static_cast<std::size_t>(k * m)];
            const double lo[3] = {o[0] - v[0], o[1] - v[1], o[2] - v[2]};
            const double hi[3] = {o[0] + v[0], o[1] + v[1], o[2] + v[2]};
            if (m_moment_of_inertia) {
                axis_line(lo, hi, m_shape_width + 1, kInertia[k]);
                if (moi_labels) {
                    // The moment about an axis is the sum of the other two eigenvalues: 5, 2 and 1
                    // give 3, 6 and 7.
                    const double moi = k == 0   ? eigenvalues[1] + eigenvalues[2]
                                       : k == 1 ? eigenvalues[0] + eigenvalues[2]
                                                : eigenvalues[0] + eigenvalues[1];
                    const qx::CPoint at = m_3d_transform.Project(hi[0], hi[1], hi[2]);
                    m_blocks[0].DrawBlockLabel(file, dc, m_data_area_font, kInertia[k], at.x, at.y, 2, 5,
                                               qx::Format("MoI %.3e", moi));
                }
            } else {
                axis_line(lo, hi, (k == 0 ? m_shape_width : m_line_width) + 1, a);
            }
        }
    }
    dc->SelectPen(old_pen);
}

// Draws one ellipse for two blocks, or three for more, one per pair of the first three axes. The
// matrix side is recovered from the vector's size, so the axes must be stored row by row as a
// square.
void CTileDisplay::DrawScatterEllipses(qx::CDrawContext* dc, const std::vector<double>& axes)
{
    const int m = SquareSide(axes.size());
    if (!dc || m <= 1 || axes.size() < static_cast<std::size_t>(m) * static_cast<std::size_t>(m))
        return;
    double o[3];
    m_3d_transform.GetAxesOrigin(o[0], o[1], o[2]);
    const qx::Pen old_pen = dc->SelectPen(qx::Pen{qx::PenStyle::Solid, m_line_width, m_data_area_colour});
    // atan(1) is a quarter of pi, so this is one degree in radians.
    const double step = 8.0 * std::atan(1.0) / 360.0;
    std::vector<qx::CPoint> curve(kEllipsePoints);
    auto draw = [&](const double centre[3], const double u[3], const double v[3]) {
        for (int k = 0; k < kEllipsePoints; ++k) {
            const double c = std::cos(k * step), s = std::sin(k * step);
            // At k = 0 the point is centre + u and at k = 90 it is centre + v, so the ellipse
            // passes through the ends of the lines drawn by DrawScatterPrincipalAxes.
            curve[static_cast<std::size_t>(k)] = m_3d_transform.Project(
                centre[0] + c * u[0] + s * v[0], centre[1] + c * u[1] + s * v[1], centre[2] + c * u[2] + s * v[2]);
        }
        dc->Polyline(curve);
    };
    if (m == 2) {
        const double centre[3] = {o[0], o[1], 0.5};
        const double u[3] = {axes[0], axes[1], 0.0}, v[3] = {axes[2], axes[3], 0.0};
        draw(centre, u, v);
    } else {
        const double* row[3] = {&axes[0], &axes[static_cast<std::size_t>(m)], &axes[static_cast<std::size_t>(2 * m)]};
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& pr : pairs)
            draw(o, row[pr[0]], row[pr[1]]);
    }
    dc->SelectPen(old_pen);
}

// Reached from DrawScatterPlot when residuals are on. It computes the axes anew with the last
// argument fixed at 1, whatever m_moment_of_inertia says, and keeps the eigenvalues local so the
// caller's work vector is untouched.
void CTileDisplay::DrawScatterOriginCurves(qx::CDrawContext* dc, CVamasFile* file)
{
    if (!dc || m_tile_geometry != 3 || m_blocks.size() != 2 || !file)
        return;
    std::vector<double> axes, sum, eigenvalues;
    CFactorAnalysis::FactorSpaceAxes(*file, DisplayedBlockIndices(2), axes, sum, eigenvalues, !m_force_thru_origin,
                                     1);
    if (axes.size() > 3)
        DrawOriginCurves2D(dc, file, axes);
}

// p is the first axis and q the second. Relies on DrawScatterOriginCurves having checked for
// exactly two blocks, because m_blocks[1] is used for the y label.
void CTileDisplay::DrawOriginCurves2D(qx::CDrawContext* dc, CVamasFile* file, const std::vector<double>& axes)
{
    if (!dc || !file || !m_2d_scatter_plot || SquareSide(axes.size()) != 2 || axes.size() < 4)
        return;
    double px = axes[0], py = axes[1];
    const double qx_ = axes[2], qy = axes[3];
    double ox = 0.0, oy = 0.0, oz = 0.0;
    m_3d_transform.GetAxesOrigin(ox, oy, oz);
    const double s = m_force_thru_origin ? 2.2 : 1.1;
    const int w = m_shape_width;
    const double q_len = std::hypot(qx_, qy);
    double fx = 0.0, fy = 0.0;
    const double o_len = std::hypot(ox, oy);
    // With q at right angles to p, f is the foot of the perpendicular from (0, 0) to the line
    // through the axes origin along p. Origin (3, 4), p = (1, 0), q = (0, 1): the cosine is 0.6, d
    // is 4, then -4 because o and q point the same way, and f = (0, 4). Otherwise f stays at (0,
    // 0).
    if (!m_mark_68_3_percent && o_len * std::hypot(px, py) > 1e-200 && q_len > 1e-200) {
        const double cos_phi = (ox * px + oy * py) / (o_len * std::hypot(px, py));
        // Rounding can push the squared cosine just above 1; the clamp keeps the root from
        // becoming NaN.
        double d = o_len * std::sqrt(std::max(0.0, 1.0 - cos_phi * cos_phi));
        if (ox * qx_ + oy * qy > 0.0)
            d = -d;
        fx = -d * qx_ / q_len;
        fy = -d * qy / q_len;
    }
    const qx::CPoint a = m_3d_transform.ProjectXMin(), b = m_3d_transform.ProjectYMax();
    // The curves step along -p, so p is turned to point away from the screen direction that runs
    // from the XMin to the YMax projection. f does not depend on the sign of p.
    if ((b.x - a.x) * px + (b.y - a.y) * py > 0.0) {
        px = -px;
        py = -py;
    }
    const double xlim = ox + std::fabs(px);
    const qx::Pen old_pen = dc->GetPen();
    // A dashed curve of points k = 0, 1, ... while the previous point's x is below xlim.
    auto curve = [&](int colour_entry, double start_x, auto&& at) {
        dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w, m_colour_residuals[static_cast<std::size_t>(colour_entry)]});
        double previous_x = start_x;
        qx::CPoint previous;
        for (int k = 0; k < kCurveLimit && previous_x < xlim; ++k) {
            double x = 0.0, y = 0.0;
            at(k, x, y);
            const qx::CPoint p = m_3d_transform.Project(x, y, 0.5);
            // Draws one step out of every w + 1: with w = 1 the steps 1-2, 3-4 and so on, while w
            // = 0 gives an unbroken line.
            if (k != 0 && k % (w + 1) == 0) {
                dc->MoveTo(previous);
                dc->LineTo(p);
            }
            previous = p;
            previous_x = x;
        }
    };
    if (m_display_principal_axes) {
        const double sx = fx + px / 4.0, sy = fy + py / 4.0;
        // Starts a quarter of p on the far side of f and moves 0.0125 p per step, so it passes f
        // at k = 20.
        curve(0, sx, [&](int k, double& x, double& y) {
            x = sx - 2.25 * k / 180.0 * px;
            y = sy - 2.25 * k / 180.0 * py;
        });
        for (const double sign : {-1.0, 1.0})
            curve(1, fx, [&](int k, double& x, double& y) {
                // Parabolas with their vertex at f: at k = 45, t is 0.25, giving half of p along
                // the axis and s / 2 times q to either side.
                const double t = k / 180.0;
                x = fx - 2.0 * t * px + sign * s * std::sqrt(t) * qx_;
                y = fy - 2.0 * t * py + sign * s * std::sqrt(t) * qy;
            });
    }
    const CDataPoint xr = m_3d_transform.GetXRange();
    const double xm = std::max(xr.m_x, xr.m_y);
    // Below this point q is divided by its length and the curves need a p to move along, so
    // degenerate axes end here with the pen restored.
    if (std::hypot(px, py) < 1e-200 || q_len < 1e-200) {
        dc->SelectPen(old_pen);
        return;
    }
    const double nx = qx_ / q_len, ny = qy / q_len;
    for (int l = 1; l <= 2; ++l)
        for (const double sign : {1.0, -1.0})
            curve((l + 2) % 16, 0.0, [&](int k, double& x, double& y) {
                // These parabolas start at (0, 0) instead of f, and q gives only the direction.
                // With xm = 1 and k = 45 the offset r is 0.5 for l = 1 and 1 for l = 2.
                const double t = k / 180.0, r = l * std::sqrt(std::max(0.0, xm * t));
                x = -t * px + sign * r * nx;
                y = -t * py + sign * r * ny;
            });
    curve(2, 0.0, [&](int k, double& x, double& y) {
        x = -k / 180.0 * px;
        y = -k / 180.0 * py;
    });
    const double len = std::max(1.5 * std::fabs(px), 1.5 * std::fabs(py));
    int cx = 0, cy = 0;
    // Called only for the axis colours; the projected points are not used.
    m_3d_transform.ProjectOriginXMax(&cx);
    m_3d_transform.ProjectOriginYMax(&cy);
    const bool labels = m_draw_tile_key && !m_draw_3D_planes && !m_draw_graph_box;
    const qx::CPoint zero = m_3d_transform.Project(0.0, 0.0, 0.5);
    const qx::CPoint x_end = m_3d_transform.Project(len, 0.0, 0.5), y_end = m_3d_transform.Project(0.0, len, 0.5);
    dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w, AsColour(cx)});
    dc->MoveTo(zero);
    dc->LineTo(x_end);
    if (labels)
        m_blocks[0].DrawBlockLabel(file, dc, m_data_area_font, AsColour(cx), x_end.x, x_end.y, 0, 4, std::string());
    dc->SelectPen(qx::Pen{qx::PenStyle::Solid, w, AsColour(cy)});
    dc->MoveTo(zero);
    dc->LineTo(y_end);
    if (labels)
        m_blocks[1].DrawBlockLabel(file, dc, m_data_area_font, AsColour(cy), y_end.x, y_end.y, 0, 5, std::string());
    dc->SelectPen(old_pen);
}
