/*
 * Checks the mapping between data and client coordinates in both directions, for linear and
 * logarithmic ordinates, with energy reversal, axis rescaling and an ordinate factor layered on
 * top. A transform is built from two client corners and two data corners, and empty rectangles are
 * rejected with an exception. Small cases with hand-computed pixels come first, together with
 * rectangle arithmetic and XOR drawing on a recording context. A randomised test then combines the
 * mapping options and bounds the round-trip error by one pixel.
 */
#include "geometry/BlockTransform.h"
#include "display/WinPosition.h"
#include "platform/headless/RecordingDrawContext.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace {

TEST(Transform, MapsClampsAndRefusesEmptyRectangles)
{
    // The scale is 100 pixels over 10 data units, so 5.0 maps to 50 and row 25 maps back to 2.5.
    // At 1e12 the product no longer fits an int, and the limit applies.
    const CTransform t(qx::CPoint(0, 0), qx::CPoint(100, 100), CDataPoint(0.0, 0.0), CDataPoint(10.0, 10.0));
    EXPECT_EQ(t.XToClient(5.0), 50);
    EXPECT_EQ(t.XToClient(-1e12), -327670000);
    EXPECT_EQ(t.XToClient(1e12), 327670000);
    EXPECT_DOUBLE_EQ(t.ClientToY(25), 2.5);
    // Written as try and catch because the code and message are checked too. FAIL() leaves the
    // test if the constructor does not throw.
    try {
        CTransform bad(qx::CPoint(10, 10), qx::CPoint(10, 90), CDataPoint(0, 0), CDataPoint(1, 1));
        FAIL();
    } catch (const CTransformException& e) {
        EXPECT_EQ(e.m_code, 1);
        EXPECT_STREQ(e.m_message, "Empty Client Rectangle");
    }
    try {
        // The data width is not exactly zero here, yet 1e-26 is still expected to count as empty.
        CTransform bad(qx::CPoint(0, 0), qx::CPoint(1, 1), CDataPoint(0, 0), CDataPoint(1e-26, 1));
        FAIL();
    } catch (const CTransformException& e) {
        EXPECT_EQ(e.m_code, 2);
    }
}

TEST(Transform, LogOrdinate)
{
    CTransform t(qx::CPoint(0, 0), qx::CPoint(100, 300), CDataPoint(0.0, 0.5), CDataPoint(1.0, 1000.0));
    t.SetLogScale(1);
    ASSERT_TRUE(t.IsLogScale());
    // The rows show 100 pixels per decade with 1 at row 0, so the lower limit of 0.5 acts as 1.
    // Counting from 0.5 would put 10 near row 118. A negative value lands on the lowest row.
    const std::pair<double, int> cases[] = {{1.0, 0}, {10.0, 100}, {100.0, 200}, {1000.0, 300}, {-4.0, 0}};
    for (const auto& [y, row] : cases)
        EXPECT_EQ(t.YToClient(y), row) << y;
    EXPECT_NEAR(t.ClientToY(200), 100.0, 1e-9);
    // A negative lower limit has no logarithm, so the request is refused and the scale stays
    // linear.
    CTransform negative(qx::CPoint(0, 0), qx::CPoint(1, 1), CDataPoint(0.0, -1.0), CDataPoint(1.0, 100.0));
    negative.SetLogScale(1);
    EXPECT_FALSE(negative.IsLogScale());
}

TEST(BlockTransform, RescaleReversalAndOrdinateFactor)
{
    CBlockTransform t;
    EXPECT_EQ(t.ToDataX(5.0), 10.0) << "the default rescale doubles";
    EXPECT_EQ(t.DataXToClient(10.0), t.XToClient(5.0));
    EXPECT_EQ(t.ToDataY(7.0), 7.0);
    EXPECT_EQ(t.OrientDeltaX(3.0), 3.0);
    // The source interval from 5 to 5 has no width to divide by, so the earlier target end of 2.0
    // must survive.
    t.SetRescaleIntervals(5.0, 5.0, 0.0, 1.0);
    EXPECT_EQ(t.m_rescale_to_x2, 2.0) << "a degenerate interval is refused";

    t.SetRescaleXAxis(0);
    t.SetDataMapping(1, 1486.6, 1, 4.0);
    // Reversal subtracts from the offset: 1486.6 - 1200 = 286.6. A difference such as 3.0 only
    // changes sign, without the offset.
    EXPECT_DOUBLE_EQ(t.ToDataX(1200.0), 286.6);
    EXPECT_EQ(t.OrientDeltaX(3.0), -3.0);
    EXPECT_EQ(t.ToDataY(8.0), 2.0);
    EXPECT_EQ(t.ScaleOrdinate(2.0), 8.0);
    t.SetDataMapping(1, 1486.6, 0, 4.0);
    EXPECT_EQ(t.ScaleOrdinate(2.0), 8.0) << "whatever the factor flag holds";
    const CBlockTransform copy = t;
    EXPECT_EQ(copy.m_reverse_offset, 1486.6);
    EXPECT_EQ(copy.IsReversed(), 1);
}

TEST(Transform, ClientRectangleChangesAndWindowPositions)
{
    CTransform t(qx::CPoint(0, 0), qx::CPoint(101, 51), CDataPoint(0, 10), CDataPoint(1, 20));
    // The size 101 by 51 halves to 50 by 25 with fractions dropped, placed 25 from the left and 13
    // from the top.
    t.ScaleClientRect(0.5);
    EXPECT_EQ(t.m_client1, qx::CPoint(25, 13));
    EXPECT_EQ(t.m_client2, qx::CPoint(75, 38));
    CTransform padded(qx::CPoint(0, 0), qx::CPoint(10, 10), CDataPoint(3, 0), CDataPoint(4, 1));
    // The y range of t, 10 to 20, is widened by 5 % of its height at both ends, while the x range
    // stays as it was.
    padded.SetYRangePadded(t);
    EXPECT_DOUBLE_EQ(padded.GetDataYMin(), 9.5);
    EXPECT_DOUBLE_EQ(padded.GetDataYMax(), 20.5);
    EXPECT_DOUBLE_EQ(padded.GetDataXMax(), 4.0);
    // Both corners have y = 5, so the rectangle is empty although x spans 10.
    EXPECT_THROW(t.SetClientXRange(qx::CPoint(0, 5), qx::CPoint(10, 5)), CTransformException);

    const CWinPosition w(qx::CPoint(10, 0), qx::CPoint(21, 5));
    // The width of 11 doubles to 22, from 5 to 27, and y is left alone.
    const CWinPosition sx = w.ScaleXAboutCentre(2);
    EXPECT_EQ(sx.m_corner1, qx::CPoint(5, 0));
    EXPECT_EQ(sx.m_corner2, qx::CPoint(27, 5));
    const CWinPosition half = (w * 0.5);
    EXPECT_EQ(half.m_corner2, qx::CPoint(10, 2));
    // Adding and subtracting w cancels out. The offset gives (11, -1) and (22, 4), then the left
    // edge moves by 2.9 truncated to 2, reaching 13.
    const CWinPosition moved = (w + w - w).Offset(qx::CPoint(1, -1)).MoveLeftEdge(2.9);
    EXPECT_EQ(moved.m_corner1, qx::CPoint(13, -1));
    EXPECT_EQ(moved.m_corner2, qx::CPoint(22, 4));
    EXPECT_EQ((w * 1e300).m_corner1.x, 327670000) << "huge factors are limited, not undefined";
}

TEST(Transform, RubberBandAndLineAreXorAndRestoreThePen)
{
    qx::CRecordingDrawContext dc;
    const qx::Pen pen{qx::PenStyle::Dash, 3, qx::RGB(1, 2, 3)};
    dc.SelectPen(pen);
    CTransform t(qx::CPoint(10, 20), qx::CPoint(110, 220), CDataPoint(0, 0), CDataPoint(1, 1));
    t.SetLinePoints(qx::CPoint(1, 2), qx::CPoint(3, 4));
    t.DrawRubberBand(&dc);
    t.DrawLine(&dc);
    // A null context must draw nothing, which is why two polylines are still expected below.
    t.DrawRubberBand(nullptr);
    const auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 2u);
    // Five points close the outline by returning to the start, so index 2 is the opposite corner.
    EXPECT_EQ(lines[0].points.size(), 5u);
    EXPECT_EQ(lines[0].points[2], qx::CPoint(110, 220));
    EXPECT_EQ(lines[0].rop, qx::RasterOp::XorPen);
    EXPECT_EQ(lines[1].points[1], qx::CPoint(3, 4));
    EXPECT_EQ(dc.GetPen(), pen);
    EXPECT_EQ(dc.GetROP2(), qx::RasterOp::CopyPen);
    EXPECT_EQ(t.ClipToClientRect(&dc), 1);
    EXPECT_TRUE(dc.HasClip());
    EXPECT_EQ(t.ClipToClientRect(nullptr), 0);
}

// Stored -> displayed -> client and back land within a pixel, for every
// orientation of the client and data corners, binding or kinetic energy,
// rescaled or not, per second or not, linear or log ordinate.
TEST(BlockTransform, RoundTripsWithinAPixelOverRandomCases)
{
    // The fixed seed repeats the same generator sequence on each run, so a reported trial number
    // can be found again.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        const int cx1 = static_cast<int>(unit(rng) * 400), cx2 = cx1 + (unit(rng) < 0.5 ? 1 : -1) * (50 + static_cast<int>(unit(rng) * 2000));
        const int cy1 = static_cast<int>(unit(rng) * 400), cy2 = cy1 + (unit(rng) < 0.5 ? 1 : -1) * (50 + static_cast<int>(unit(rng) * 2000));
        // The ends are at least 1 apart before the optional swap, so the data rectangle is not
        // refused as empty.
        double x1 = unit(rng) * 1500, x2 = x1 + 1 + unit(rng) * 1000;
        if (unit(rng) < 0.5)
            std::swap(x1, x2);
        const bool log = unit(rng) < 0.3;
        // For a log ordinate y1 starts at 1 or more and the corners are not swapped, which keeps
        // the limits valid for logarithms.
        double y1 = log ? 1 + unit(rng) * 10 : (unit(rng) - 0.5) * 1e5, y2 = y1 + (log ? 1e3 : 1) + unit(rng) * 1e6;
        if (!log && unit(rng) < 0.5)
            std::swap(y1, y2);
        CBlockTransform t(qx::CPoint(cx1, cy1), qx::CPoint(cx2, cy2), CDataPoint(x1, y1), CDataPoint(x2, y2));
        const int reverse = unit(rng) < 0.5, per_second = unit(rng) < 0.5, rescale = unit(rng) < 0.3;
        // The factor is at least 0.05, so dividing by it is always defined.
        t.SetDataMapping(reverse, 1486.6, per_second, 0.05 + unit(rng) * 20);
        t.SetRescaleXAxis(rescale);
        t.SetRescaleIntervals(0, 1000, 3, -2.5 + unit(rng));
        t.SetLogScale(log);
        ASSERT_EQ(t.IsLogScale(), log ? 1 : 0);

        // The point lies between the data corners, so its pixel stays far from the coordinate
        // limit.
        const double x = x1 + (x2 - x1) * unit(rng), y = y1 + (y2 - y1) * unit(rng);
        const int px = t.DataXToClient(t.ToDataX(x)), py = t.DataYToClient(t.ToDataY(y));
        EXPECT_LE(std::abs(px - t.XToClient(x)), 1) << trial;
        EXPECT_LE(std::abs(py - t.YToClient(y)), 1) << trial;
        // One pixel is 1 / m_x_scale data units. The scale can be negative for swapped corners,
        // hence fabs, and the factor leaves room for floating-point rounding.
        EXPECT_LE(std::fabs(t.ClientToX(px) - x), std::fabs(1.0 / t.m_x_scale) * 1.000001) << trial;
        if (log)
            EXPECT_LE(std::fabs(std::log10(t.ClientToY(py)) - std::log10(y)), std::fabs(1.0 / t.m_log_scale) * 1.000001) << trial;
        else
            EXPECT_LE(std::fabs(t.ClientToY(py) - y), std::fabs(1.0 / t.m_y_scale) * 1.000001) << trial;
    }
}

}  // namespace
