// The geometries beyond 2D through the recording context: the 3D stack of a
// depth profile, the factor-space points, the scatter plot with its
// principal axes and ellipses (against numpy, tests/tools/
// scatter_axes_reference.py), the annotation tables and the slide show.
#include "TileTestSupport.h"

#include "app/QuorXPSApp.h"
#include "platform/ImageBuffer.h"
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using tile_test::MetricContext;

// Gives back null unless the reader returns exactly 1, so a caller has to assert the pointer
// before using it. The path is built from QUORXPS_SOURCE_DIR, which makes the result independent
// of the working directory.
std::unique_ptr<CVamasFile> ReadExample(const char* name)
{
    auto file = std::make_unique<CVamasFile>();
    if (ReadVamasFile(*file, std::string(QUORXPS_SOURCE_DIR) + "/examples/" + name) != 1)
        return nullptr;
    return file;
}

// A file whose blocks hold the given values (channels 0, 1, 2, ...).
std::unique_ptr<CVamasFile> ValuesFile(const std::vector<std::vector<double>>& columns)
{
    auto file = std::make_unique<CVamasFile>();
    // Block b takes column b, so the column order of the tables below is the order of the plot's
    // axes. The abscissa runs from 100 in steps of 1 and plays no part in the scatter checks,
    // which work on the counts alone.
    for (std::size_t b = 0; b < columns.size(); ++b)
        tile_test::AddXpsBlock(*file, columns[b], 100.0, 1.0, "Value " + std::to_string(b));
    return file;
}

// The geometry is set before the layout, since the layout already depends on it. The layout also
// measures and may record, so the calls are cleared between it and Draw: afterwards dc holds what
// this one Draw recorded, and a second call on the same context starts from an empty list again.
void DrawGeometry(CTileDisplay& tile, MetricContext& dc, CVamasFile& file, int geometry, const std::vector<int>& blocks,
                  const TileDrawSwitches& switches = TileDrawSwitches{})
{
    tile.m_tile_geometry = geometry;
    tile_test::LayOut(tile, dc, file, blocks);
    dc.ClearCalls();
    tile.Draw(&dc, &file, 0, switches);
}

// The lowest y of each polyline of at least (`exact`: exactly) `least`
// points, in drawing order.
std::vector<int> PolylineBottoms(const MetricContext& dc, std::size_t least, bool exact = false)
{
    std::vector<int> bottoms;
    // Polylines recorded as part of a path are left out, so the outline of a filled shape is not
    // taken for a spectrum.
    for (const qx::DrawCall& c : dc.CallsOf("Polyline"))
        if ((exact ? c.points.size() == least : c.points.size() >= least) && !c.in_path) {
            // Starts at the largest int so that the first point always replaces it. In these
            // coordinates y grows up the page, so the minimum is the edge nearest the bottom.
            int y = std::numeric_limits<int>::max();
            for (const qx::CPoint& p : c.points)
                y = std::min(y, p.y);
            bottoms.push_back(y);
        }
    return bottoms;
}

// Filled paths in the plane colour: the back wall and the floor.
std::size_t CountPlanes(const MetricContext& dc, qx::COLORREF colour)
{
    std::size_t n = 0;
    // Matching goes by brush colour alone, so the count means "planes" just as long as no other
    // filled path uses that colour.
    for (const qx::DrawCall& c : dc.CallsOf("FillPath"))
        n += c.brush.colour == colour ? 1 : 0;
    return n;
}

// ---- 3D stacks -----------------------------------------------------------

TEST(Tile3D, DepthProfileIsPaintedFromTheBackToTheFront)
{
    auto file = ReadExample("SiOx-depth-profile.vms");
    ASSERT_TRUE(file);
    const int n = file->GetNumberOfBlocks();
    ASSERT_GE(n, 4);
    // The reverse flag changes which block stands in front, but not the rule under test: whichever
    // way the stack runs, painting goes from back to front so that nearer spectra cover farther
    // ones.
    for (int reverse = 0; reverse <= 1; ++reverse) {
        MetricContext dc;
        CTileDisplay tile;
        tile.m_reverse_flag = reverse;
        DrawGeometry(tile, dc, *file, 1, tile_test::FirstBlocks(n));
        // Every spectrum drawn, each lower on the page (further to the
        // front) than the one painted before it.
        int channels = 0;
        double* values = nullptr;
        // The channel count of block 0 serves as the exact polyline length for the whole file. A
        // block with another number of channels would not be counted, and the comparison with n
        // below would fail.
        ASSERT_TRUE(file->GetBlockActiveOrdinate(0, channels, values));
        const std::vector<int> bottoms = PolylineBottoms(dc, static_cast<std::size_t>(channels), true);
        ASSERT_EQ(static_cast<int>(bottoms.size()), n) << reverse;
        // Starts at 1 because each bottom is compared with the one before it. Equal bottoms fail
        // too: two spectra may not share a depth.
        for (std::size_t i = 1; i < bottoms.size(); ++i)
            EXPECT_LT(bottoms[i], bottoms[i - 1]) << reverse << " " << i;
        // The back wall and the floor, then the axes of the front spectrum.
        EXPECT_EQ(CountPlanes(dc, tile.m_3d_plane_color), 2u);
        EXPECT_FALSE(dc.CallsOf("TextOut").empty());
    }
}

TEST(Tile3D, ClearedPlanesKeepTheFloorAndOneBlockDraws)
{
    auto file = tile_test::MakeXpsFile(1, 201);
    MetricContext dc;
    CTileDisplay tile;
    // Switching the planes off removes the back wall but not the floor, hence one plane here
    // against two in the depth profile above.
    tile.m_draw_3D_planes = 0;
    DrawGeometry(tile, dc, *file, 1, {0});
    EXPECT_EQ(CountPlanes(dc, tile.m_3d_plane_color), 1u);  // the floor only
    // The spectrum has 201 points, so a threshold of 100 finds it while short lines such as axis
    // strokes stay out.
    EXPECT_EQ(PolylineBottoms(dc, 100).size(), 1u);
    for (const qx::DrawCall& c : dc.Calls())
        EXPECT_TRUE(c.text.find("not available") == std::string::npos);
}

// ---- Factor space ----------------------------------------------------------

// Three factor blocks (0..2) whose header lists five point blocks (3..7);
// each point stores its loadings against the factors and two other blocks.
struct FactorFile {
    // Members are initialised in this order and before the constructor body, which needs both the
    // eight blocks and the list of points.
    std::unique_ptr<CVamasFile> file = tile_test::MakeXpsFile(8, 41);
    std::vector<int> points{3, 4, 5, 6, 7};
    FactorFile()
    {
        file->GetBlock(0)->SetFactorLoadings(2.0, points, {1, 2, 3, 4, 5});
        // Point j lies at (0.1 j, -0.2 j, 0.05 j²), so the last one, j = 4, is at (0.4, -0.8,
        // 0.8). The two loadings of 7 belong to blocks 8 and 9, which are outside this file of
        // eight blocks; they are large enough to show up in the axis range if they were ever
        // counted.
        for (int j = 0; j < 5; ++j)
            file->GetBlock(points[j])->SetFactorLoadings(
                1.0, {0, 1, 2, 8, 9}, {0.1 * j, -0.2 * j, 0.05 * j * j, 7.0, 7.0});
    }
};

// Checks one drawing in three ways: the squares against the tile's own projection, the texts
// against the stored loadings, and the colour of the first factor against the x axis.
TEST(TileFactorSpace, PointsAreNumberedAndListedAtTheirLoadings)
{
    FactorFile f;
    MetricContext dc;
    CTileDisplay tile;
    DrawGeometry(tile, dc, *f.file, 2, {0, 1, 2});
    std::vector<qx::DrawCall> squares;
    // A point is recognised by its 3 by 3 rectangle; rectangles of other sizes, such as frames,
    // are passed over.
    for (const qx::DrawCall& c : dc.CallsOf("Rectangle"))
        if (c.rect.Width() == 3 && c.rect.Height() == 3)
            squares.push_back(c);
    ASSERT_EQ(squares.size(), 5u);
    const C3DTransform& t = tile.m_3d_transform;
    // The loading range covers the displayed factors only.
    EXPECT_DOUBLE_EQ(t.GetXRange().m_x, -0.8);
    // The extremes come from the last point: -0.2 * 4 = -0.8 on the second factor and 0.05 * 16 =
    // 0.8 on the third. The x axis shows both although the first factor reaches just 0.4, so one
    // range is shared by the factors; a loading of 7 would have stretched it.
    EXPECT_DOUBLE_EQ(t.GetXRange().m_y, 0.8);
    for (int j = 0; j < 5; ++j) {
        // The projected point is the left/top corner of the square, not its middle, and the
        // squares come in the order of the header's list.
        const qx::CPoint p = t.Project(0.1 * j, -0.2 * j, 0.05 * j * j);
        EXPECT_EQ(squares[j].rect.left, p.x) << j;
        EXPECT_EQ(squares[j].rect.top, p.y) << j;
    }
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    // Whole strings are compared, trailing blank included. Entry 3 is j = 2: 0.1 * 2, -0.2 * 2 and
    // 0.05 * 4 give 0.2, -0.4, 0.2.
    for (const char* want : {"1", "5", "2 : 0.1, -0.2, 0.05 ", "3 : 0.2, -0.4, 0.2 "})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // The factor spectra in the inset, each in its axis colour.
    int colour = 0;
    // Called for the colour it writes through the pointer; the projected end of the axis is not
    // needed.
    t.ProjectXMax(&colour);
    EXPECT_EQ(tile.m_blocks[0].m_spectrum_colour, static_cast<qx::COLORREF>(colour));
}

TEST(TileFactorSpace, MissingLoadingsAndTooManyBlocksDrawNoPoint)
{
    struct Case {
        const char* name;
        bool clear_header;
        std::vector<int> blocks;
    };
    // The first case empties the header's list of points; the second asks for four factors where
    // the plot has three axes.
    const Case cases[] = {{"header without loadings", true, {0, 1}}, {"four factors", false, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        // Built anew for each case, because the first one wipes the loadings in block 0.
        FactorFile f;
        if (c.clear_header)
            f.file->GetBlock(0)->SetFactorLoadings(0.0, {}, {});
        MetricContext dc;
        CTileDisplay tile;
        DrawGeometry(tile, dc, *f.file, 2, c.blocks);
        // DrawFactorSpace is called directly because DrawGeometry drops the result of Draw. It
        // records into the same context, so the loop below looks at the rectangles of both
        // drawings.
        EXPECT_EQ(tile.DrawFactorSpace(&dc, f.file.get()), 0) << c.name;
        for (const qx::DrawCall& r : dc.CallsOf("Rectangle"))
            EXPECT_FALSE(r.rect.Width() == 3 && r.rect.Height() == 3) << c.name;
    }
}

TEST(TileFactorSpace, APointWithoutAFactorKeepsThePreviousCoordinate)
{
    FactorFile f;
    // Block 5 is the third point. It now holds a loading for factor 1 but none for factor 0; the
    // remaining entries name blocks that are not displayed. Its x therefore stays at the 0.1 of
    // the point before it, block 4, while y becomes 0.5.
    f.file->GetBlock(5)->SetFactorLoadings(1.0, {1, 8, 9, 10, 11}, {0.5, 7.0, 7.0, 7.0, 7.0});
    MetricContext dc;
    CTileDisplay tile;
    DrawGeometry(tile, dc, *f.file, 2, {0, 1});
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    // Two factors: z stays at the centre of its range, x at point 2's.
    const double zc = tile.m_3d_transform.GetZCentre();
    EXPECT_NE(std::find(texts.begin(), texts.end(), qx::Format("3 : 0.1, 0.5, %g ", zc)), texts.end());
}

// ---- Scatter plots ------------------------------------------------------------

// tests/tools/scatter_axes_reference.py
const std::vector<std::vector<double>> kThree = {
    {3.0, 5.0, 4.0, 8.0, 9.0, 7.0, 12.0, 11.0, 14.0, 13.0, 16.0, 18.0},
    {2.0, 3.5, 3.0, 5.0, 6.5, 5.0, 8.0, 7.0, 9.5, 9.0, 10.0, 12.0},
    {1.0, 0.5, 2.0, 1.5, 3.0, 2.0, 2.5, 4.0, 3.0, 4.5, 3.5, 5.0}};
// Eigenvalues in falling order. They add up to 380.958, the summed squared deviations of the three
// columns from their means (254 + 105.729 + 21.229), so the matrix behind them is not divided by
// the number of points.
const double kThreeEigen[3] = {374.507088052, 5.7451416173, 0.706103663581};
// Row k is the half axis of eigenvalue k in data units, one coordinate per block. The squared
// lengths keep the ratio of the eigenvalues: 133.15 to 2.043 is the same as 374.5 to 5.745. The
// sign of a row is arbitrary, so tests must accept both ends.
const double kThreeAxes[3][3] = {{-9.49320628205, -6.11646279404, -2.37121306293},
                                 {-0.348855005195, 0.00413499794593, 1.38598298783},
                                 {-0.257253442144, 0.424870520303, -0.0660188403665}};
const std::vector<std::vector<double>> kTwo = {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0},
                                               {2.0, 1.0, 4.0, 3.0, 6.0, 5.0, 8.0, 7.5}};
// The same quantities for two blocks: 83.133 + 3.586 = 86.719 is the sum of squares 42 + 44.719 of
// the two columns.
const double kTwoEigen[2] = {83.132612238, 3.586137762};
// Rows hold two coordinates here, so a third must not be read from them; ScatterTile::At is told
// so by its last argument.
const double kTwoAxes[2][2] = {{3.84097925653, 3.97457887731}, {-0.825503446918, 0.797755363193}};

// One unit of play in each direction absorbs the rounding of projected points to integers.
bool Near(qx::CPoint a, qx::CPoint b, int tolerance = 1)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// Keeps the file, the context and the tile of one scatter plot together. Ellipses() and At() read
// the state left by the last drawing, so Draw() has to come first: it lays out the transform that
// At() projects with.
struct ScatterTile {
    std::unique_ptr<CVamasFile> file;
    MetricContext dc;
    CTileDisplay tile;
    explicit ScatterTile(const std::vector<std::vector<double>>& columns) : file(ValuesFile(columns)) {}
    void Draw()
    {
        DrawGeometry(tile, dc, *file, 3, tile_test::FirstBlocks(file->GetNumberOfBlocks()));
    }
    std::vector<qx::DrawCall> Ellipses() const
    {
        std::vector<qx::DrawCall> out;
        // An ellipse is recognised by its 361 points, one per degree with the start repeated at
        // the end. Index 90 is thus a quarter turn, 180 the opposite point and 360 the first point
        // again.
        for (const qx::DrawCall& c : dc.CallsOf("Polyline"))
            if (c.points.size() == 361)
                out.push_back(c);
        return out;
    }
    qx::CPoint At(const double o[3], const double* v, double sign, int m) const
    {
        // With two blocks the cloud lies in the plane z = 0.5. The test on m also keeps v[2] from
        // being read, which would run past a row of kTwoAxes.
        const double z = m == 2 ? 0.5 : o[2] + sign * v[2];
        return tile.m_3d_transform.Project(o[0] + sign * v[0], o[1] + sign * v[1], z);
    }
};

TEST(TileScatter, PrincipalAxesAndEllipsesEqualNumpy)
{
    ScatterTile s(kThree);
    s.tile.m_display_principal_axes = 1;
    s.tile.m_display_ellipsoids = 1;
    // The first drawing sets up the transform. The axes are then drawn once more on a cleared
    // context, which isolates their calls and hands back the eigenvalues.
    s.Draw();
    std::vector<double> eigen;
    s.dc.ClearCalls();
    s.tile.DrawScatterPrincipalAxes(&s.dc, s.file.get(), 0, eigen);
    ASSERT_EQ(eigen.size(), 3u);
    // The tolerance is scaled by the largest eigenvalue for all three, about 3.7e-6, since
    // rounding errors in the small ones follow the size of the whole matrix.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(eigen[k], kThreeEigen[k], 1e-8 * kThreeEigen[0]) << k;
    double o[3];
    s.tile.m_3d_transform.GetAxesOrigin(o[0], o[1], o[2]);
    // The first column adds up to 120 over 12 points, the second to 80.5, which gives 10 and
    // 6.7083.
    EXPECT_DOUBLE_EQ(o[0], 10.0);  // the means
    EXPECT_NEAR(o[1], 6.70833333333, 1e-9);
    // Three ellipses of 361 points spanned by axis pairs (0, 1), (0, 2), (1, 2):
    // each starts at O + u_i (or O - u_i: the axes' signs are free) and is
    // at O +- u_j a quarter turn later.
    const std::vector<qx::DrawCall> ellipses = s.Ellipses();
    ASSERT_EQ(ellipses.size(), 3u);
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int e = 0; e < 3; ++e) {
        const auto& pts = ellipses[e].points;
        const double* u = kThreeAxes[pairs[e][0]];
        const double* v = kThreeAxes[pairs[e][1]];
        EXPECT_TRUE(Near(pts[0], s.At(o, u, 1, 3)) || Near(pts[0], s.At(o, u, -1, 3))) << e;
        EXPECT_TRUE(Near(pts[90], s.At(o, v, 1, 3)) || Near(pts[90], s.At(o, v, -1, 3))) << e;
        EXPECT_EQ(pts[0], pts[360]) << e;
    }
    // The three axes from O - v to O + v.
    const std::vector<qx::DrawCall> lines = s.dc.CallsOf("LineTo");
    ASSERT_EQ(lines.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // A recorded LineTo carries both ends of the stroke. As the sign of an axis is free, it
        // may run from either end to the other, but not have both ends on one side.
        const qx::CPoint a = lines[k].points[0], b = lines[k].points[1];
        const qx::CPoint lo = s.At(o, kThreeAxes[k], -1, 3), hi = s.At(o, kThreeAxes[k], 1, 3);
        EXPECT_TRUE((Near(a, lo) && Near(b, hi)) || (Near(a, hi) && Near(b, lo))) << k;
        // The axis of the largest eigenvalue gets the shape width and the other two the line
        // width, each one unit wider than the setting.
        EXPECT_EQ(lines[k].pen.width, (k == 0 ? s.tile.m_shape_width : s.tile.m_line_width) + 1);
    }
}

TEST(TileScatter, TwoBlocksDrawOneFlatEllipseAndTwoAxes)
{
    ScatterTile s(kTwo);
    s.tile.m_display_principal_axes = 1;
    s.tile.m_display_ellipsoids = 1;
    s.tile.m_moment_of_inertia = 0;
    s.Draw();
    std::vector<double> eigen;
    s.dc.ClearCalls();
    s.tile.DrawScatterPrincipalAxes(&s.dc, s.file.get(), 0, eigen);
    ASSERT_EQ(eigen.size(), 2u);
    EXPECT_NEAR(eigen[0], kTwoEigen[0], 1e-8 * kTwoEigen[0]);
    // Measured against the first eigenvalue, like the first one: relative to its own 3.586 the
    // limit would be some 23 times tighter.
    EXPECT_NEAR(eigen[1], kTwoEigen[1], 1e-8 * kTwoEigen[0]);
    double o[3];
    s.tile.m_3d_transform.GetAxesOrigin(o[0], o[1], o[2]);
    const std::vector<qx::DrawCall> ellipses = s.Ellipses();
    // Two axes form a single pair, so there is one ellipse where three blocks give three.
    ASSERT_EQ(ellipses.size(), 1u);
    const auto& pts = ellipses[0].points;
    EXPECT_TRUE(Near(pts[0], s.At(o, kTwoAxes[0], 1, 2)) || Near(pts[0], s.At(o, kTwoAxes[0], -1, 2)));
    EXPECT_TRUE(Near(pts[90], s.At(o, kTwoAxes[1], 1, 2)) || Near(pts[90], s.At(o, kTwoAxes[1], -1, 2)));
    EXPECT_EQ(s.dc.CallsOf("LineTo").size(), 2u);
    // Ellipses only: no axes.
    s.dc.ClearCalls();
    // The third argument is 1 here where the call above passes 0; the ellipses are kept and the
    // axis strokes dropped.
    s.tile.DrawScatterPrincipalAxes(&s.dc, s.file.get(), 1, eigen);
    EXPECT_EQ(s.Ellipses().size(), 1u);
    EXPECT_TRUE(s.dc.CallsOf("LineTo").empty());
}

TEST(TileScatter, DegenerateCloudsDrawWithoutFailing)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> columns;
    };
    // Columns are blocks and their entries points, so "two points" is (1, 2) and (3, 5).
    // "collinear" follows y = 2x, and "constant" has no spread at all along x.
    const Case cases[] = {
        {"two points", {{1.0, 3.0}, {2.0, 5.0}}},
        {"one point", {{1.0}, {2.0}}},
        {"collinear", {{1.0, 2.0, 3.0, 4.0, 5.0}, {2.0, 4.0, 6.0, 8.0, 10.0}}},
        {"constant", {{2.0, 2.0, 2.0, 2.0}, {1.0, 2.0, 3.0, 4.0}}},
    };
    for (const Case& c : cases) {
        ScatterTile s(c.columns);
        s.tile.m_display_principal_axes = 1;
        s.tile.m_display_ellipsoids = 1;
        s.tile.m_draw_residual = 1;
        s.tile.m_2d_scatter_plot = 1;
        // The flat variant is drawn to show that it gets through; the second Draw clears its
        // calls, so the ellipses examined below come from the variant with the flag off.
        s.Draw();
        s.tile.m_2d_scatter_plot = 0;
        s.Draw();
        const std::vector<qx::DrawCall> ellipses = s.Ellipses();
        // Compared as std::string because == on two const char* would compare addresses.
        if (std::string(c.name) == "collinear") {
            // The second axis has no length: the ellipse is the first axis, a line.
            ASSERT_EQ(ellipses.size(), 1u);
            const auto& pts = ellipses[0].points;
            // Half a turn apart, these two points are the ends of the collapsed ellipse and fix
            // the line the others must lie on.
            const qx::CPoint a = pts[0], b = pts[180];
            for (const qx::CPoint& p : pts) {
                // The cross product is zero for a point exactly on the line through a and b. It is
                // formed in 64 bits because products of coordinate differences can outgrow an int.
                const long long cross = static_cast<long long>(b.x - a.x) * (p.y - a.y) -
                                        static_cast<long long>(b.y - a.y) * (p.x - a.x);
                // Cross product over length is the distance from the line, so the bound allows a
                // few units of rounding: for b - a = (300, 400) it is 3 * 701 = 2103, or about 4.2
                // units over a length of 500. The + 1 keeps the bound above zero if a and b
                // coincide.
                EXPECT_LE(std::llabs(cross), 3ll * (std::abs(b.x - a.x) + std::abs(b.y - a.y) + 1)) << c.name;
            }
        }
        if (std::string(c.name) == "two points") {
            // Fewer points than blocks + 1: no axes, the ellipse shrinks to the origin.
            ASSERT_EQ(ellipses.size(), 1u);
            for (const qx::CPoint& p : ellipses[0].points)
                EXPECT_EQ(p, ellipses[0].points[0]);
        }
    }
}

TEST(TileScatter, PointsFollowTheDataOnTopSwitch)
{
    for (int on_top = 0; on_top <= 1; ++on_top) {
        ScatterTile s(kTwo);
        s.tile.m_display_ellipsoids = 1;
        s.tile.m_data_on_top = on_top;
        s.tile.m_draw_points = 1;
        s.Draw();
        // Positions count from 1, which leaves 0 free to mean "not seen". The first rectangle is
        // kept, but the latest ellipse.
        std::size_t first_point = 0, ellipse = 0, i = 0;
        for (const qx::DrawCall& c : s.dc.Calls()) {
            ++i;
            if (c.op == "Rectangle" && !first_point)
                first_point = i;
            if (c.op == "Polyline" && c.points.size() == 361)
                ellipse = i;
        }
        ASSERT_GT(first_point, 0u);
        ASSERT_GT(ellipse, 0u);
        EXPECT_EQ(first_point > ellipse, on_top == 1) << on_top;
        std::size_t squares = 0;
        // A marker is 3 plus twice the line width across, for example 5 at a line width of 1.
        // There must be eight, one per value in a column of kTwo, in either drawing order.
        for (const qx::DrawCall& c : s.dc.CallsOf("Rectangle"))
            squares += c.rect.Width() == 3 + 2 * s.tile.m_line_width ? 1 : 0;
        EXPECT_EQ(squares, 8u);
    }
}

TEST(TileScatter, MarkedPointsAreCrossedCircles)
{
    ScatterTile s(kTwo);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero leaves a point plain and anything else marks it, NaN included, because NaN compares
    // unequal to zero. Points 1, 2 and 7 are marked, which gives the three circles expected below.
    const std::vector<double> marks = {0.0, 1.0, nan, 0.0, 0.0, 0.0, 0.0, 1.0};
    CVamasBlock* header = s.file->GetBlock(0);
    header->SetNumberOfCorrespondingVariables(3);
    header->InitialiseOrdinates(8);
    // Variable 0 is filled again with the x values after the ordinates were set up anew, and
    // variable 2 receives the marks. The count is asserted before the copy so that it cannot write
    // past the array.
    for (int v : {0, 2}) {
        int count = 0;
        double* values = nullptr;
        ASSERT_TRUE(header->GetOrdinateArray(v, count, values));
        ASSERT_EQ(count, 8);
        std::copy_n((v == 0 ? kTwo[0] : marks).begin(), 8, values);
    }
    s.tile.m_mark_68_3_percent = 1;
    s.tile.m_draw_points = 1;
    s.Draw();
    EXPECT_EQ(s.dc.CallsOf("Ellipse").size(), 3u);  // 1, NaN and 1
    for (const qx::DrawCall& c : s.dc.CallsOf("Ellipse"))
        EXPECT_EQ(c.pen.colour, qx::RGB(170, 170, 170));
}

TEST(TileScatter, MomentOfInertiaAxesAreLabelled)
{
    ScatterTile s(kThree);
    s.tile.m_display_principal_axes = 1;
    s.tile.m_moment_of_inertia = 1;
    s.tile.m_draw_lines = 0;
    s.tile.m_draw_points = 0;
    s.Draw();
    // Label texts may be drawn a character at a time: join runs on one line.
    std::vector<std::string> texts;
    int y = std::numeric_limits<int>::min();
    for (const qx::DrawCall& c : s.dc.CallsOf("TextOut")) {
        if (c.points.empty())
            continue;
        // A single character on the same y continues the text before it; anything longer, or on
        // another line, starts a new entry. The prefix "MoI " can therefore be tested only after
        // the joining is done.
        if (!texts.empty() && c.points[0].y == y && c.text.size() == 1)
            texts.back() += c.text;
        else
            texts.push_back(c.text);
        y = c.points[0].y;
    }
    std::vector<std::string> labels;
    for (const std::string& t : texts)
        if (t.rfind("MoI ", 0) == 0)
            labels.push_back(t);
    ASSERT_EQ(labels.size(), 3u);
    // The moment about an axis is the spread along the other two, so the first label shows 5.745 +
    // 0.706, printed as "MoI 6.451e+00".
    EXPECT_EQ(labels[0], qx::Format("MoI %.3e", kThreeEigen[1] + kThreeEigen[2]));
}

TEST(TileScatter, OrthogonalBlocksGiveARightAngle)
{
    // The columns are perpendicular as they stand, with a dot product of 0. Taken about their
    // means they would enclose 120 degrees, so this also pins down that the angle uses the raw
    // values.
    ScatterTile s({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}});
    s.tile.m_tile_geometry = 3;
    // Layout without drawing: the angle is asked of the tile directly.
    tile_test::LayOut(s.tile, s.dc, *s.file, {0, 1});
    double angle = 0.0;
    EXPECT_EQ(s.tile.GetBlockVectorAngle(s.file.get(), angle), 1);
    EXPECT_NEAR(angle, 2.0 * std::atan(1.0), 1e-12);
}

// ---- Annotation tables and slide shows ---------------------------------------

TEST(TileSlideShow, PicturesFitTheTile)
{
    // w and h are the room available, bw and bh the size of the picture, dw and dh the size
    // expected on the page.
    struct Case {
        int w, h, bw, bh, stretch, factor;
        int dw, dh;
    };
    const Case cases[] = {
        {400, 400, 800, 600, 0, 1, 400, 300},  // shrunk, aspect kept
        {400, 400, 100, 50, 0, 1, 100, 50},    // own size on the screen
        {400, 400, 100, 50, 1, 1, 400, 200},   // a stretching printer fills the tile
        {400, 400, 300, 100, 0, 2, 600, 200},  // doubled, then clipped rather than shrunk
        {400, 400, 100, 50, 0, 7, 100, 50},    // factor 7 ignored
        {400, 400, 100, 50, 0, 0, 100, 50},    // factor 0 ignored
    };
    for (const Case& c : cases) {
        // The point is the centre of the picture. The first case scales by min(400 / 800, 400 /
        // 600) = 0.5 to 400 by 300, which puts its corner at (300, 150).
        const qx::CRect r = CTileDisplay::FitPicture(qx::CPoint(500, 300), c.w, c.h, c.bw, c.bh, c.stretch, c.factor);
        EXPECT_EQ(r.Width(), c.dw) << c.bw << "x" << c.bh;
        EXPECT_EQ(r.Height(), c.dh) << c.bw << "x" << c.bh;
        EXPECT_EQ(r.left, 500 - c.dw / 2);
        EXPECT_EQ(r.top, 300 - c.dh / 2);
    }
}

TEST(TileSlideShow, ShowsTheSlideOrTheLogo)
{
    // The app is not passed to the tile, so drawing reaches the pictures through application-wide
    // state and the object has to live for the whole test.
    CQuorXPSApp app;
    // The widths 30 and 12 differ so that the recorded image size tells which picture was drawn.
    app.m_tile_message_bitmap = std::make_unique<qx::CImageBuffer>(30, 20, qx::RGB(10, 20, 30));
    app.m_logo_bitmap = std::make_unique<qx::CImageBuffer>(12, 8, qx::RGB(200, 0, 0));
    auto file = tile_test::MakeXpsFile(1, 41);
    for (int half_page = 0; half_page <= 1; ++half_page) {
        MetricContext dc;
        CTileDisplay tile;
        tile.m_half_page = half_page;
        DrawGeometry(tile, dc, *file, 5, {0});
        const std::vector<qx::DrawCall> images = dc.CallsOf("StretchImage");
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].image_size.cx, half_page ? 12 : 30);
        EXPECT_TRUE(dc.CallsOf("Polyline").empty());
    }
    // Without pictures the tile stays as erased.
    app.m_tile_message_bitmap.reset();
    MetricContext dc;
    CTileDisplay tile;
    // The logo is still loaded at this point and half_page is left at its default: a full tile
    // without a slide does not fall back to the logo.
    DrawGeometry(tile, dc, *file, 5, {0});
    EXPECT_TRUE(dc.CallsOf("StretchImage").empty());
}

TEST(TileSlideShow, TheShippedSlidesAreShown)
{
    CQuorXPSApp app;
    // The directory must be set before the two load calls, which look for their pictures under it.
    app.SetInstallDirectory(std::string(QUORXPS_SOURCE_DIR) + "/data");
    ASSERT_TRUE(app.LoadMessageBitmaps());
    ASSERT_GE(app.m_slide_show_files.size(), 2u);
    ASSERT_TRUE(app.m_tile_message_bitmap);
    app.LoadLogoBitmap();
    ASSERT_TRUE(app.m_logo_bitmap);
    auto file = tile_test::MakeXpsFile(1, 41);
    MetricContext dc;
    CTileDisplay tile;
    DrawGeometry(tile, dc, *file, 5, {0});
    const std::vector<qx::DrawCall> images = dc.CallsOf("StretchImage");
    ASSERT_EQ(images.size(), 1u);
    // The width is read from the app rather than written out, so the check holds for whichever
    // slide is current.
    EXPECT_EQ(images[0].image_size.cx, app.m_tile_message_bitmap->Width());
}

TEST(TileAnnotationTables, EveryBlockIsDrawnWithoutAxes)
{
    auto file = tile_test::MakeXpsFile(3, 41);
    MetricContext dc;
    CTileDisplay tile;
    tile.m_only_display_annotation_in_first_tile = 1;
    DrawGeometry(tile, dc, *file, 4, {0, 1, 2});
    // Each spectrum has 41 points, so a plotted one would exceed the threshold of 20.
    EXPECT_TRUE(PolylineBottoms(dc, 20).empty());
    for (const qx::DrawCall& c : dc.Calls())
        EXPECT_TRUE(c.text.find("not available") == std::string::npos);
}

}  // namespace
