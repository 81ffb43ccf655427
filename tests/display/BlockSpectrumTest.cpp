// Spectrum drawing, thinning, decimation and the symbol shapes.
#include "BlockDisplayTestSupport.h"

#include "platform/VectorLanes.h"
#include "platform/headless/VectorLanesSwitch.h"
#include "platform/headless/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace {

using display_test::BlockScene;

std::vector<double> Ramp(int n, double slope)
{
    std::vector<double> y;
    for (int i = 0; i < n; ++i)
        y.push_back(10.0 + slope * i);
    return y;
}

// Symbols are filled squares (shape 0) in a path: one Polygon each.
int CountSymbols(const qx::CRecordingDrawContext& dc)
{
    int n = 0;
    for (const qx::DrawCall& c : dc.CallsOf("Polygon"))
        n += c.in_path ? 1 : 0;
    return n;
}

TEST(BlockSpectrum, TooFewOrOutsidePointsDrawNothing)
{
    qx::CRecordingDrawContext dc;
    BlockScene one({5.0}, 0.0, 1.0, CDataPoint(0, 10), CDataPoint(0, 10));
    EXPECT_EQ(one.display.DrawSpectrum(&one.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 0);
    BlockScene outside(Ramp(20, 1), 500.0, 1.0, CDataPoint(0, 10), CDataPoint(0, 100));
    EXPECT_EQ(outside.display.DrawSpectrum(&outside.file, &dc, 0, 0, 1, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(outside.display.DrawSpectrum(nullptr, &dc, 0, 0, 1, 1, 1, 0, 0, 0), 0);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST(BlockSpectrum, WildOrdinatesDropTheCurveAndDuplicatesAreDrawnOnce)
{
    qx::CRecordingDrawContext dc;
    std::vector<double> y = Ramp(50, 1);
    y[20] = 10.0 + 2000.0 * 100.0;
    BlockScene jump(y, 0.0, 1.0, CDataPoint(0, 49), CDataPoint(0, 100));
    EXPECT_EQ(jump.display.DrawSpectrum(&jump.file, &dc, 0, 0, 1, 1, 0, 0, 0, 0), 0);
    y[20] = std::numeric_limits<double>::quiet_NaN();
    BlockScene nan(y, 0.0, 1.0, CDataPoint(0, 49), CDataPoint(0, 100));
    EXPECT_EQ(nan.display.DrawSpectrum(&nan.file, &dc, 0, 0, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_TRUE(dc.CallsOf("Polyline").empty());

    // 10,000 points across 1000 client units: one polyline of distinct points at least 2 units apart.
    BlockScene dense(Ramp(10000, 0.0), 0.0, 0.01, CDataPoint(0, 100), CDataPoint(0, 20));
    EXPECT_EQ(dense.display.DrawSpectrum(&dense.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].points.size(), 501u);
    for (std::size_t i = 1; i < lines[0].points.size(); ++i) {
        const int dx = lines[0].points[i].x - lines[0].points[i - 1].x, dy = lines[0].points[i].y - lines[0].points[i - 1].y;
        EXPECT_GE(dx * dx + dy * dy, 4);
    }
}

TEST(BlockSpectrum, SymbolStepWithLines)
{
    struct Case {
        int n, step_factor, symbols;
    } cases[] = {{40, 0, 40}, {40, 25, 40}, {400, 0, 40}, {400, 8, 50}};
    for (const Case& c : cases) {
        qx::CRecordingDrawContext dc;
        BlockScene s(Ramp(c.n, 0.5), 0.0, 1.0, CDataPoint(0, c.n - 1), CDataPoint(0, 300));
        s.display.SetShapeWidth(1);
        EXPECT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 1, c.step_factor, 0, 0), 1);
        EXPECT_EQ(CountSymbols(dc), c.symbols) << c.n << " " << c.step_factor;
    }
}

// Filled points without a curve: line style 0 drops a line from every point
// (to the background, here the axis); any other style draws bars to the
// axis, each at least a bar's gap from the last.
TEST(BlockSpectrum, FilledPointsDropALineFromEveryPointInLineStyleZeroOnly)
{
    for (const int style : {0, 1}) {
        qx::CRecordingDrawContext dc;
        BlockScene s(Ramp(400, 0.25), 0.0, 1.0, CDataPoint(0, 399), CDataPoint(0, 120));
        s.display.SetLineWidth(1);
        s.display.SetLineStyle(style);
        ASSERT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 1, 0, 1, 0, 0, 0), 1);
        const std::size_t drops = dc.CallsOf("LineTo").size();
        if (style == 0)
            EXPECT_EQ(drops, 400u) << "a line from every point";
        else
            EXPECT_LT(drops, 200u) << "points 2.5 pixels apart, bars at least 5 apart";
    }
}

TEST(BlockSpectrum, FillBarsDropLinesAndHeightColours)
{
    qx::CRecordingDrawContext dc;
    BlockScene s(Ramp(20, 5), 0.0, 1.0, CDataPoint(0, 19), CDataPoint(0, 120));
    s.display.SetShapeWidth(2);
    s.display.SetBarSymbols(1);
    s.display.SetLineStyle(1);
    EXPECT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 1, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(CountSymbols(dc), 19) << "a bar at every point but the last";
    EXPECT_GE(dc.CallsOf("LineTo").size(), 10u) << "drop lines to the axis";
    dc.ClearCalls();

    s.display.SetBarSymbols(0);
    s.display.SetLineWidth(1);
    EXPECT_EQ(s.display.DrawSpectrum(&s.file, &dc, 1, 0, 1, 0, 1, 0, 0, 0), 1);
    std::set<qx::COLORREF> colours;
    for (const qx::DrawCall& c : dc.CallsOf("FillPath"))
        colours.insert(c.brush.colour);
    EXPECT_GT(colours.size(), 5u) << "points coloured by height";
    const auto& table = CBlockDisplay::HeightColourTable();
    EXPECT_EQ(table[255], qx::RGB(0, 255, 0));
    EXPECT_EQ(table[0], qx::RGB(0, 255, 255)) << "cyan";
    EXPECT_EQ(table[127], qx::RGB(0, 0, 0));
    dc.ClearCalls();

    // Fill and line: a closed path through the curve's own extreme x.
    EXPECT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 1, 1, 0, 0, 0, 0), 1);
    const auto fills = dc.CallsOf("FillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].brush.colour, s.display.m_fill_colour);
}

TEST(BlockSpectrum, DecimatesTwoMillionPointsToPixelColumns)
{
    const int n = 2000000;
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[static_cast<std::size_t>(i)] = 100.0 + 50.0 * std::sin(i * 1e-4) + (i % 7);
    BlockScene s(y, 0.0, 0.001, CDataPoint(0, 2000), CDataPoint(0, 200));
    qx::CRecordingDrawContext dc;
    EXPECT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 1, 1, 0, 0, 0, 0), 1);
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 2u) << "the fill outline in the path, then the curve";
    EXPECT_LE(lines[1].points.size(), 1002u);
    EXPECT_GE(lines[1].points.size(), 100u);
    for (const qx::CPoint& p : lines[1].points) {
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 500);
    }
}

TEST(BlockSpectrum, SymbolShapesAndStyleMapping)
{
    CBlockDisplay d;
    for (int i = 0; i < 16; ++i)
        d.m_shape_symbol_list[i] = 15 - i;
    d.SetShapeWidth(3);
    qx::CRecordingDrawContext dc;
    dc.SetMapMode(qx::MapMode::LoMetric);
    // Style -3 with the direct switch: the filled square of half side p + 1.
    d.DrawSymbol(&dc, 100, 100, -3, 1);
    auto polys = dc.CallsOf("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].points[0], qx::CPoint(96, 96));
    dc.ClearCalls();
    // Style 35 selects list entry 3 = shape 12, a square outline.
    d.DrawSymbol(&dc, 0, 0, 35, 0);
    EXPECT_TRUE(dc.CallsOf("Polygon").empty());
    EXPECT_EQ(dc.CallsOf("LineTo").size(), 4u);
    dc.ClearCalls();
    // Shape 2's apex lies below the point with y up, and on screen in the text mode too.
    d.DrawSymbol(&dc, 0, 0, 2, 1);
    EXPECT_LT(dc.CallsOf("Polygon")[0].points[0].y, 0);
    qx::CRecordingDrawContext text_dc;
    d.DrawSymbol(&text_dc, 0, 0, 2, 1);
    EXPECT_GT(text_dc.CallsOf("Polygon")[0].points[0].y, 0);
    dc.ClearCalls();
    // Every shape draws something.
    for (int shape = 0; shape < 16; ++shape) {
        dc.ClearCalls();
        d.DrawSymbol(&dc, 10, 10, shape, 1);
        EXPECT_FALSE(dc.Calls().empty()) << shape;
    }
    d.SetBarSymbols(1);
    d.SetShapeWidth(0);
    dc.ClearCalls();
    d.DrawSymbol(&dc, 0, 0, 4, 1);
    EXPECT_TRUE(dc.Calls().empty()) << "a bar of width 0";
    d.SetShapeWidth(2);
    d.SetLineWidth(3);
    d.DrawSymbol(&dc, 0, 0, 4, 1);
    EXPECT_EQ(dc.CallsOf("Polygon")[0].points[1], qx::CPoint(6, -2)) << "half width 2 + 2p, half height p";
    dc.ClearCalls();
    d.DrawMarkerSymbol(&dc, 0, 0);
    EXPECT_EQ(dc.CallsOf("FillPath").size(), 3u);
}

TEST(BlockSpectrum, ClippedPolylineKeepsTheNeighboursOfTheBand)
{
    CBlockDisplay d;
    qx::CRecordingDrawContext dc;
    std::vector<qx::CPoint> pts = {{-50, 0}, {-10, 5}, {10, 10}, {50, 20}, {90, 30}, {130, 40}, {200, 50}};
    d.DrawClippedPolyline(&dc, 100, 0, pts.data(), static_cast<int>(pts.size()), 0);
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<qx::CPoint> expected = {{-10, 5}, {10, 10}, {50, 20}, {90, 30}, {130, 40}};
    EXPECT_EQ(lines[0].points, expected);
}

}  // namespace

namespace {

// Per client column, the smallest and largest y a polyline passes through.
std::map<int, std::pair<int, int>> ColumnSpans(const std::vector<qx::CPoint>& points)
{
    std::map<int, std::pair<int, int>> spans;
    const auto add = [&](int x, int y) {
        auto [it, fresh] = spans.try_emplace(x, y, y);
        if (!fresh)
            it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        add(points[i].x, points[i].y);
        if (i > 0 && points[i].x == points[i - 1].x)
            add(points[i].x, points[i - 1].y);
    }
    return spans;
}

}  // namespace

TEST(BlockSpectrum, DenseCurveIsThinnedToTheShapeOfEachPixelColumn)
{
    // 20,000 noisy points across 1000 columns: the polyline keeps each
    // column's first, last, lowest and highest point and nothing else.
    std::vector<double> y;
    for (int i = 0; i < 20000; ++i)
        y.push_back(50.0 + 40.0 * std::sin(i * 0.37) * std::cos(i * 0.0011));
    BlockScene s(y, 0.0, 0.05, CDataPoint(0, 999.95), CDataPoint(0, 100));
    qx::CRecordingDrawContext dc;
    ASSERT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].points.size(), 4u * 1001u);
    EXPECT_GE(lines[0].points.size(), 1000u);

    // The unthinned curve as the polyline drawing takes it.
    std::vector<qx::CPoint> curve;
    const CBlockTransform& t = s.display.m_transform;
    for (int i = 0; i < 20000; ++i)
        curve.emplace_back(t.XToClient(0.05 * i), t.YToClient(y[static_cast<std::size_t>(i)]));
    const std::vector<qx::CPoint> full = CBlockDisplay::TakeSpacedPoints(curve.data(), static_cast<int>(curve.size()));
    EXPECT_EQ(ColumnSpans(lines[0].points), ColumnSpans(full));
    EXPECT_EQ(lines[0].points.front(), full.front());
    EXPECT_EQ(lines[0].points.back(), full.back());

    // A dashed or wide curve keeps every point.
    s.display.SetLineWidth(3);
    qx::CRecordingDrawContext wide;
    ASSERT_EQ(s.display.DrawSpectrum(&s.file, &wide, 0, 0, 0, 1, 0, 0, 0, 0), 1);
    EXPECT_GT(wide.CallsOf("Polyline").at(0).points.size(), 4u * 1001u);
}

namespace {

// The thinned curve computed plainly: per device column, the first point,
// the first lowest and first highest in index order, and the last point;
// repeats dropped.
std::vector<qx::CPoint> ReferenceThin(const qx::CDrawContext& dc, const CBlockTransform& t, const std::vector<double>& y,
                                      double x0, double step)
{
    const auto column = [&](int i) { return dc.LPtoDP(qx::CPoint(t.XToClient(x0 + i * step), 0)).x; };
    std::vector<qx::CPoint> out;
    const auto add = [&](int i) {
        const qx::CPoint p(t.XToClient(x0 + i * step), t.YToClient(y[static_cast<std::size_t>(i)]));
        if (out.empty() || !(p == out.back()))
            out.push_back(p);
    };
    const int n = static_cast<int>(y.size());
    for (int k = 0; k < n;) {
        int j = k;
        while (j + 1 < n && column(j + 1) == column(k))
            ++j;
        int lo = k, hi = k;
        for (int i = k + 1; i <= j; ++i) {
            lo = y[static_cast<std::size_t>(i)] < y[static_cast<std::size_t>(lo)] ? i : lo;
            hi = y[static_cast<std::size_t>(i)] > y[static_cast<std::size_t>(hi)] ? i : hi;
        }
        for (const int i : {k, std::min(lo, hi), std::max(lo, hi), j})
            add(i);
        k = j + 1;
    }
    return out;
}

// The body of the test below, run with each width of vector lanes.
void BlockSpectrumThinsExactly()
{
    // Noisy curves with many ties (values rounded to a few levels) on a
    // screen in the drawing's metric mode, drawn one after another so that curves on the
    // same grid share its cut into columns; a curve with a NaN or an infinity
    // between them falls to the general path and leaves the cut intact.
    struct Case {
        int n;
        double step, levels;
    };
    // About 378 device columns over the 1000 client units: runs of 2 to 3,
    // about 4, 10 to 11, about 32 and about 106 points.
    const Case cases[] = {{4000, 0.25, 7.0},  {4000, 0.25, 1000.0}, {1000, 0.999, 3.0}, {1500, 0.666, 9.0},
                          {12000, 0.0833, 3.0}, {40000, 0.025, 50.0}, {4000, 0.25, 2.0}};
    const auto curve = [](int n, double levels, int seed) {
        std::vector<double> y;
        for (int i = 0; i < n; ++i)
            y.push_back(std::round(levels * (0.5 + 0.5 * std::sin(i * 0.731 + seed) * std::cos(i * 0.017 * seed))) /
                        levels * 90.0);
        return y;
    };
    for (int round = 0; round < 2; ++round) {
        int seed = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "n " << c.n << " step " << c.step << " levels " << c.levels);
            const std::vector<double> y = curve(c.n, c.levels, seed++ + round);
            BlockScene s(y, 0.0, c.step, CDataPoint(0, 999.0), CDataPoint(0, 100));
            qx::CRecordingDrawContext dc;
            dc.SetMapMode(qx::MapMode::LoMetric);
            ASSERT_EQ(s.display.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
            const auto lines = dc.CallsOf("Polyline");
            ASSERT_EQ(lines.size(), 1u);
            const std::vector<qx::CPoint> expected = ReferenceThin(dc, s.display.m_transform, y, 0.0, c.step);
            ASSERT_LE(expected.size(), static_cast<std::size_t>(c.n));
            EXPECT_EQ(lines[0].points, expected);

            for (const double wild : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
                std::vector<double> bad = y;
                bad[bad.size() / 3] = wild;
                BlockScene b(bad, 0.0, c.step, CDataPoint(0, 999.0), CDataPoint(0, 100));
                qx::CRecordingDrawContext bad_dc;
                bad_dc.SetMapMode(qx::MapMode::LoMetric);
                EXPECT_EQ(b.display.DrawSpectrum(&b.file, &bad_dc, 0, 0, 0, 1, 0, 0, 0, 0), 0);
                EXPECT_TRUE(bad_dc.CallsOf("Polyline").empty());
            }
        }
    }
}

}  // namespace

TEST(BlockSpectrum, DenseCurvesOnOneGridThinExactlyInAnyOrder)
{
    // Both forms of the vector code: 256-bit lanes where the processor has them, and 128-bit.
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide lanes" : "narrow lanes");
        const bool allowed = qx::AllowWideVectorLanes(wide);
        BlockSpectrumThinsExactly();
        qx::AllowWideVectorLanes(allowed);
    }
}

// A dense curve drawn again keeps the extremes of its columns only while its
// values and its x mapping stay: after each change the polyline is the one a
// copy of the display (which starts afresh) draws, and while the whole curve
// shows, the plain thinning of what the block holds then.
TEST(BlockSpectrum, ADenseCurveDrawnAgainShowsEveryChangeOfItsValuesOrMapping)
{
    std::vector<double> y;
    for (int i = 0; i < 4000; ++i)
        y.push_back(std::round(8.0 * (0.5 + 0.5 * std::sin(i * 0.731) * std::cos(i * 0.017))) / 8.0 * 90.0 + 5.0);
    BlockScene s(y, 0.0, 0.25, CDataPoint(0, 999.0), CDataPoint(0, 100));
    qx::MapMode mode = qx::MapMode::LoMetric;
    bool whole = true;  // the transform shows the whole curve
    const auto values = [&]() -> double* {
        int n = 0;
        double* v = nullptr;
        s.Block().GetOrdinateArray(0, n, v);
        return v;
    };
    const auto draw = [&](CBlockDisplay& display) {
        qx::CRecordingDrawContext dc;
        dc.SetMapMode(mode);
        EXPECT_EQ(display.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
        const auto lines = dc.CallsOf("Polyline");
        EXPECT_EQ(lines.size(), 1u);
        const std::vector<qx::CPoint> drawn = lines.empty() ? std::vector<qx::CPoint>() : lines[0].points;
        if (whole) {
            const std::vector<double> now(values(), values() + 4000);
            EXPECT_EQ(drawn, ReferenceThin(dc, display.m_transform, now, 0.0, 0.25));
        }
        return drawn;
    };
    // The first and last values, always drawn, swapped.
    const auto swap_ends = [&] {
        ASSERT_NE(values()[0], values()[3999]);
        std::swap(values()[0], values()[3999]);
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"one value raised in place", [&] { values()[1234] += 30.0; }},
        // Sign bits alone, 2,000 values apart: the same lane of the fingerprint.
        {"two values negated in place", [&] { values()[1000] *= -1.0, values()[3000] *= -1.0; }},
        {"two values swapped", swap_ends},
        {"the values replaced by new ones",
         [&] {
             std::vector<double> v(values(), values() + 4000);
             for (double& e : v)
                 e = 100.0 - e;
             vamas_test::FillCounts(s.Block(), 0.0, 0.25, v);
         }},
        {"the ordinate range changed", [&] { s.display.SetOrdinateRange(CDataPoint(-50, 120)); }},
        {"the drawing's units changed", [&] { mode = qx::MapMode::HiMetric; }},
        {"resized", [&] { s.display.SetClientRect(qx::CPoint(0, 0), qx::CPoint(640, 300)); }},
        {"zoomed",
         [&] {
             whole = false;
             s.display.SetTransform(nullptr, qx::CPoint(0, 0), qx::CPoint(1000, 500), CDataPoint(200, 0),
                                    CDataPoint(700, 100));
         }},
    };
    std::vector<qx::CPoint> before = draw(s.display);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        const std::vector<qx::CPoint> after = draw(s.display);
        EXPECT_NE(after, before);
        CBlockDisplay fresh = s.display;
        EXPECT_EQ(draw(fresh), after);
        EXPECT_EQ(draw(s.display), after) << "drawn again unchanged";
        before = after;
    }
}

// A dense curve keeps the extremes of the last two views it was drawn in (a
// zoom and the view it came from) and the points of the last, each checked
// against the values and the ordinate mapping when it is drawn again: moved
// down, or with a value changed while the other view shows (in or out of the
// zoomed range), it is drawn as a fresh display draws it; a third view leaves
// the first to be found afresh. Runs too long to keep (a column of more than
// 65,536 values) are found at every draw.
TEST(BlockSpectrum, ADenseCurveBackFromAZoomShowsTheChangesMadeWhileZoomed)
{
    std::vector<double> y;
    for (int i = 0; i < 4000; ++i)
        y.push_back(std::round(8.0 * (0.5 + 0.5 * std::sin(i * 0.731) * std::cos(i * 0.017))) / 8.0 * 90.0 + 5.0);
    BlockScene s(y, 0.0, 0.25, CDataPoint(0, 999.0), CDataPoint(0, 100));
    const auto values = [&]() -> double* {
        int n = 0;
        double* v = nullptr;
        s.Block().GetOrdinateArray(0, n, v);
        return v;
    };
    // Data x ranges: the whole curve, a zoom over indices 800-2800, another over 2000-3600.
    const auto show = [&](double x1, double x2) {
        s.display.SetTransform(nullptr, qx::CPoint(0, 0), qx::CPoint(1000, 500), CDataPoint(x1, 0),
                               CDataPoint(x2, 100));
    };
    const auto draw = [&](CBlockDisplay& display) {
        qx::CRecordingDrawContext dc;
        dc.SetMapMode(qx::MapMode::LoMetric);
        EXPECT_EQ(display.DrawSpectrum(&s.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
        const auto lines = dc.CallsOf("Polyline");
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? std::vector<qx::CPoint>() : lines[0].points;
    };
    // Drawn as a fresh display draws it, twice.
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        CBlockDisplay fresh = s.display;
        const std::vector<qx::CPoint> expected = draw(fresh);
        EXPECT_EQ(draw(s.display), expected);
        EXPECT_EQ(draw(s.display), expected) << "drawn again unchanged";
        return expected;
    };
    show(0, 999);
    const std::vector<qx::CPoint> whole = check("whole");
    {
        qx::CRecordingDrawContext dc;
        dc.SetMapMode(qx::MapMode::LoMetric);
        EXPECT_EQ(whole, ReferenceThin(dc, s.display.m_transform, y, 0.0, 0.25));
    }
    // The same columns, drawn lower: the ordinate mapping alone changed.
    s.display.SetClientRect(qx::CPoint(0, 40), qx::CPoint(1000, 540));
    EXPECT_NE(check("moved down"), whole);
    show(0, 999);
    EXPECT_EQ(check("moved back"), whole);
    show(200, 700);
    const std::vector<qx::CPoint> zoomed = check("zoomed");
    values()[100] += 40.0;  // outside the zoom
    EXPECT_EQ(check("zoomed, a value outside changed"), zoomed);
    show(0, 999);
    EXPECT_NE(check("back, the change outside the zoom"), whole);
    values()[1500] -= 40.0;  // inside the zoom, changed while the whole curve shows
    const std::vector<qx::CPoint> changed = check("whole, a value inside the zoom changed");
    show(200, 700);
    EXPECT_NE(check("zoomed again"), zoomed);
    show(500, 900);
    check("a third view");
    std::swap(values()[0], values()[3999]);
    show(200, 700);
    check("the zoom again after the third view");
    show(0, 999);
    EXPECT_NE(check("whole, its ends swapped"), changed);

    // 400,000 values over about four pixel columns: runs of over 65,536,
    // drawn twice unchanged, then after a change in a run and at its start.
    std::vector<double> tall;
    for (int i = 0; i < 400000; ++i)
        tall.push_back(5.0 + i * 0.0002 + (i % 7) * 0.01);  // each run's highest near its end
    BlockScene t(tall, 0.0, 0.01, CDataPoint(0, 3999.99), CDataPoint(0, 100));
    t.display.SetTransform(nullptr, qx::CPoint(0, 0), qx::CPoint(10, 500), CDataPoint(0, 0),
                           CDataPoint(3999.99, 100));
    for (const int at : {-1, -1, 200000, 3}) {
        SCOPED_TRACE(at);
        if (at >= 0) {
            int n = 0;
            double* v = nullptr;
            t.Block().GetOrdinateArray(0, n, v);
            v[at] = at == 3 ? 99.0 : -40.0;
            tall[static_cast<std::size_t>(at)] = v[at];
        }
        qx::CRecordingDrawContext dc;
        dc.SetMapMode(qx::MapMode::LoMetric);
        EXPECT_EQ(t.display.DrawSpectrum(&t.file, &dc, 0, 0, 0, 1, 0, 0, 0, 0), 1);
        const auto lines = dc.CallsOf("Polyline");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points, ReferenceThin(dc, t.display.m_transform, tall, 0.0, 0.01));
    }
}
