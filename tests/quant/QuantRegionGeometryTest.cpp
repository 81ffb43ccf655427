// Channel ranges, hit test, shifts, drag handles and background parameters of
// a region.
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Builds a region of the given type from its limits alone, leaving the other fields as the
// constructor set them. The width passed in is the w of the channel tables, while the region
// stores w + 1, so the default of 0 gives an average width of 1. The limits are stored in the
// order given, even when start lies above end, and the reversed cases below depend on that.
CQuantRegion QuantRegionGeometryRegion(int type, double start, double end, int shown_width = 0)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    r.SetAverageWidth(shown_width + 1);
    return r;
}

}  // namespace

// The range comes from dividing each limit's distance from the first channel by the step, then
// rounding inwards: 12.5 gives 2.5 and so channel 3, 17.5 gives 7.5 and so channel 7. Both ends
// count as part of the region, and the range is valid only if last - first exceeds w + 1.
TEST(QuantRegionChannels, RegularRangeIsInclusiveAndNeedsMoreThanWPlusOneChannels)
{
    // 11 channels at 10, 11, ..., 20.
    struct Case {
        double start, end;
        int width, type;
        bool valid;
        // These are expected for refused ranges too: the limits 5 and 30 still report -5 and 20,
        // so a caller has to check the result before using the indexes.
        int first, last;
    } cases[] = {
        {12.0, 18.0, 0, 1, true, 2, 8},       // limits exactly on channels belong to the region
        {12.5, 17.5, 0, 1, true, 3, 7},
        {12.0, 16.0, 3, 1, false, 2, 6},      // last - first = 4 is not above w + 1 = 4
        {12.0, 17.0, 3, 1, true, 2, 7},
        {5.0, 30.0, 0, 1, false, -5, 20},     // beyond the data
        {5.0, 30.0, 0, 21, true, 0, 10},      // Zero is clamped to the data
        {5.0, 30.0, 0, 65, true, 0, 10},
        {5.0, 30.0, 0, 83, true, 0, 10},
        {100.0, 80.0, 0, 1, false, 90, 70},   // the default limits
    };
    for (const Case& c : cases) {
        const CQuantRegion r = QuantRegionGeometryRegion(c.type, c.start, c.end, c.width);
        // No case expects -99, so an output that the call left unwritten shows up as a failure.
        int first = -99, last = -99;
        EXPECT_EQ(r.GetChannelRange(11, 10.0, 1.0, first, last), c.valid) << c.start << " " << c.end;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    int first = 0, last = 0;
    // A single channel cannot span a region, and a step of zero would be a divisor when limits are
    // turned into channels. Both are refused.
    EXPECT_FALSE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 12, 18).GetChannelRange(1, 10.0, 1.0, first, last));
    EXPECT_FALSE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 12, 18).GetChannelRange(11, 10.0, 0.0, first, last));
    // Limits far outside any int range are refused, never cast blindly.
    EXPECT_FALSE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, -1e300, 1e300).GetChannelRange(11, 10.0, 1.0, first, last));
    // NaN compares false with everything, so a plain range check written as "too low or too high"
    // would let it through to the integer conversion.
    EXPECT_FALSE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, std::nan(""), 15.0).GetChannelRange(11, 10.0, 1.0, first, last));
}

// Here the abscissa values are compared with the limits directly, and a channel lying exactly on a
// limit is left out. With 12 and 18 sitting on channels 2 and 8, the range is 3 to 7, where the
// regular grid gives 2 to 8.
TEST(QuantRegionChannels, ExplicitAbscissaIsExclusiveInBothDirections)
{
    const std::vector<double> ascending = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Reversed, 18 sits on channel 2 and 12 on channel 8, so the expected indexes are the same and
    // first stays below last although the values fall.
    const std::vector<double> descending(ascending.rbegin(), ascending.rend());
    int first = 0, last = 0;
    EXPECT_TRUE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 12.0, 18.0).GetChannelRangeFromAbscissa(ascending.data(), 0.0, 11, first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
    EXPECT_TRUE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 12.0, 18.0).GetChannelRangeFromAbscissa(descending.data(), 0.0, 11, first, last));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 7);
    // The offset moves every abscissa value.
    EXPECT_TRUE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 12.0, 18.0).GetChannelRangeFromAbscissa(ascending.data(), 1.0, 11, first, last));
    // With 1.0 added, channel 1 reads 12 and channel 7 reads 18. Leaving both out gives 2 to 6.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 6);
    // The default region (start 100, end 80): exchanged, from the last channel
    // below 80 to the first above 100.
    std::vector<double> wide;
    for (int i = 0; i < 50; ++i)
        wide.push_back(60.0 + i);
    EXPECT_TRUE(CQuantRegion(1).GetChannelRangeFromAbscissa(wide.data(), 0.0, 50, first, last));
    // Channel 19 holds 60 + 19 = 79 and channel 41 holds 101. Reversed limits therefore widen the
    // range by one channel at each side, where ordered limits narrow it.
    EXPECT_EQ(first, 19);
    EXPECT_EQ(last, 41);
    EXPECT_FALSE(QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 12, 18).GetChannelRangeFromAbscissa(nullptr, 0.0, 11, first, last));
}

// The result is 0 for a miss, 1 for the middle, 2 for the start limit and 3 for the end limit. The
// zone around a limit reaches further inwards than outwards: on this region of width 100, a point
// 10 inside still grabs the limit, while a point 10 outside misses it.
TEST(QuantRegionChannels, HitTestZones)
{
    const CQuantRegion r = QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 100.0, 200.0);
    EXPECT_EQ(r.HitTest(150.0), 1);
    EXPECT_EQ(r.HitTest(110.0), 2);
    EXPECT_EQ(r.HitTest(190.0), 3);
    EXPECT_EQ(r.HitTest(97.0), 2);
    EXPECT_EQ(r.HitTest(90.0), 0);
    EXPECT_EQ(r.HitTest(203.0), 3);
    EXPECT_EQ(r.HitTest(210.0), 0);
}

TEST(QuantRegionShift, ApplyAndRemoveRestoreLimitsPositionAndStepCentre)
{
    // C is an energy for these types and has to travel with the limits, except for type 1, where
    // it stays at 287 through both calls.
    for (int type : {CQuantRegion::BG_LINEAR, CQuantRegion::BG_STEP_UP, CQuantRegion::BG_STEP_DOWN, CQuantRegion::BG_FIXED_STEP_UP, CQuantRegion::BG_FIXED_STEP_DOWN, CQuantRegion::BG_HV_FUNCTION, CQuantRegion::BG_EDGE_DOWN, CQuantRegion::BG_EDGE_UP}) {
        CQuantRegion r = QuantRegionGeometryRegion(type, 280.0, 295.0);
        r.SetParameter(CQuantRegion::PARAM_POSITION, 285.0);
        r.SetCrossSection(10.0, 287.0, 1.0, 5.0);
        r.ApplyShift(0.5);
        // Shifts add up: 0.5 and then 0.25 leave 0.75 on record, and the limits have moved by that
        // total.
        r.ApplyShift(0.25);
        EXPECT_DOUBLE_EQ(r.GetShift(), 0.75);
        EXPECT_DOUBLE_EQ(r.GetStart(), 280.75);
        EXPECT_DOUBLE_EQ(r.GetPosition(), 285.75);
        EXPECT_DOUBLE_EQ(r.GetC(), type == 1 ? 287.0 : 287.75) << type;
        // Takes back the whole recorded 0.75, not just the last step, and resets the record to
        // exactly zero. The limits are compared with a tolerance because adding and subtracting a
        // shift may leave a rounding error.
        r.RemoveShift();
        EXPECT_NEAR(r.GetStart(), 280.0, 1e-12);
        EXPECT_NEAR(r.GetEnd(), 295.0, 1e-12);
        EXPECT_NEAR(r.GetC(), 287.0, 1e-12);
        EXPECT_EQ(r.GetShift(), 0.0);
    }
    CQuantRegion r = QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 280.0, 295.0);
    // Subtracts its argument from both limits, the opposite sign to ApplyShift, and records no
    // shift, so RemoveShift has nothing to take back for it.
    r.OffsetLimits(2.0);
    EXPECT_EQ(r.GetStart(), 278.0);
    EXPECT_EQ(r.GetEnd(), 293.0);
    EXPECT_EQ(r.GetShift(), 0.0);
}

TEST(QuantRegionParameters, BackgroundParametersByType)
{
    CQuantRegion linear = QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 0, 10);
    linear.SetCrossSection(1, 2, 3, 4);
    // The vector has six entries, with B, C, D and T0 at indexes 1 to 4. A Linear region accepts
    // it and returns true, yet discards the values.
    EXPECT_TRUE(linear.SetBackgroundParameters({0, 9, 9, 9, 9, 0}));
    double b, c, d, t0;
    linear.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b, 1.0) << "a Linear region keeps B, C, D, T0";
    // Filled with -1 so that the zeros expected below must have been written by the call.
    std::vector<double> out(6, -1.0);
    EXPECT_TRUE(linear.GetBackgroundParameters(out));
    EXPECT_EQ(out, std::vector<double>(6, 0.0));

    CQuantRegion step = QuantRegionGeometryRegion(CQuantRegion::BG_STEP_UP, 0, 10);
    EXPECT_TRUE(step.SetBackgroundParameters({0, 5, 6, 7, 8, 0}));
    EXPECT_TRUE(step.GetBackgroundParameters(out));
    EXPECT_EQ(out, (std::vector<double>{0, 5, 6, 7, 8, 0}));
    // Types that take the parameters also report them, so that writing back
    // what was read changes nothing (Curved, Poly Regression, Flex Shirley...).
    for (int type : {CQuantRegion::BG_COMPRESS_SHIRLEY, CQuantRegion::BG_OFFSET_SHIRLEY, CQuantRegion::BG_CURVED, CQuantRegion::BG_POLY_REGRESSION, CQuantRegion::BG_L_SHIRLEY, CQuantRegion::BG_D_PARAMETER, CQuantRegion::BG_EXTRAP_SHIRLEY, CQuantRegion::BG_FLEX_SHIRLEY}) {
        CQuantRegion r = QuantRegionGeometryRegion(type, 0, 10);
        r.SetCrossSection(11, 12, 13, 14);
        EXPECT_TRUE(r.GetBackgroundParameters(out));
        EXPECT_TRUE(r.SetBackgroundParameters(out));
        r.GetCrossSection(b, c, d, t0);
        EXPECT_EQ(b, 11.0) << type;
        EXPECT_EQ(t0, 14.0) << type;
    }
    // Anything but six entries is refused in both directions, so a caller has to size the vector
    // before reading into it.
    std::vector<double> five(5, 1.0);
    EXPECT_FALSE(step.SetBackgroundParameters(five));
    EXPECT_FALSE(step.GetBackgroundParameters(five));
    EXPECT_FALSE(step.SetParameter(4, 1.0));
}

TEST(QuantRegionParameters, SplineKnotsAndCopiesAreIndependent)
{
    CQuantRegion r = QuantRegionGeometryRegion(CQuantRegion::BG_SPLINE_LINEAR, 0.0, 10.0);
    // EvaluateSpline maps x into this range before it looks up the knots: x = 2 gives u = (2 - 0)
    // / (10 - 0) = 0.2. Six values spread evenly over 0 to 1 put knot 1 exactly there.
    r.m_spline_range = {0.0, 10.0};
    r.SetBackgroundParameters({0, 1, 2, 3, 4, 0});
    EXPECT_NEAR(r.EvaluateSpline(2.0), 1.0, 1e-12);  // u = 0.2, knot 1
    EXPECT_EQ(r.EvaluateSpline(0.0), 0.0);
    CQuantRegion copy(r);
    // Clearing the original's knots after the copy shows that the two regions share no spline
    // state.
    r.SetBackgroundParameters({0, 0, 0, 0, 0, 0});
    EXPECT_NEAR(copy.EvaluateSpline(2.0), 1.0, 1e-12);
    EXPECT_NEAR(r.EvaluateSpline(2.0), 0.0, 1e-12);
}

TEST(QuantRegionHandles, EndOffsetsAndSplineParameters)
{
    std::vector<double> data(40, 200.0);
    CQuantRegion r = QuantRegionGeometryRegion(CQuantRegion::BG_LINEAR, 0, 1);
    // Channels 10..30: handles at 10, 14, 18, 22, 26, 30.
    EXPECT_TRUE(r.SetHandleValue(10, 30, 11, -20.0, data.data(), 40));
    EXPECT_DOUBLE_EQ(r.GetStartOffset(), 10.0);
    EXPECT_TRUE(r.SetHandleValue(10, 30, 29, -1000.0, data.data(), 40));
    EXPECT_DOUBLE_EQ(r.GetEndOffset(), 100.0) << "clamped";
    double value = 0.0;
    // Reading reverses the conversion: 10 percent of 200 counts comes back as -20.
    EXPECT_TRUE(r.GetHandleValue(10, 30, 10, value, data.data(), 40));
    EXPECT_DOUBLE_EQ(value, -20.0);
    // A falling abscissa swaps the two ends.
    EXPECT_TRUE(r.SetHandleValue(30, 10, 10, -40.0, data.data(), 40));
    EXPECT_DOUBLE_EQ(r.GetEndOffset(), 20.0);
    // Inner handles belong to the spline types only.
    EXPECT_FALSE(r.SetHandleValue(10, 30, 14, 5.0, data.data(), 40));
    CQuantRegion spline = QuantRegionGeometryRegion(CQuantRegion::BG_SPLINE_SHIRLEY, 0, 1);
    // Channel 18 is the third handle, index 2, which is C in the parameter vector. An inner handle
    // stores the value as it is, not as a percentage of the data.
    EXPECT_TRUE(spline.SetHandleValue(10, 30, 18, 7.5, data.data(), 40));
    EXPECT_EQ(spline.GetC(), 7.5);
    // Outside the range, or a region of 4 channels: nothing happens.
    EXPECT_FALSE(r.SetHandleValue(10, 30, 31, -20.0, data.data(), 40));
    EXPECT_FALSE(r.SetHandleValue(10, 14, 10, -20.0, data.data(), 40));
    // No division by an empty channel.
    std::vector<double> zeros(40, 0.0);
    EXPECT_FALSE(r.SetHandleValue(10, 30, 10, -20.0, zeros.data(), 40));
}
