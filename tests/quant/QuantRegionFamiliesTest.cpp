// Background families: levels and extrapolated lines, steps and edges, the
// HV, Fermi and power shapes, spline refits, the Curved modes, the reference
// spectrum, fitted lines and polynomials, and the loss series.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"
#include "fit/LineShape.h"
#include "fit/LineShapeServices.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using region_test::MakeRegion;

namespace {

// The tests count channels in int because the region methods take int limits, while the vectors
// are indexed by size_t. An argument must not be negative: -1 would wrap to the largest size_t and
// index far outside the vector.
std::size_t At(int i)
{
    return static_cast<std::size_t>(i);
}

}  // namespace

// These calls go straight to LevelBackground with the end values as arguments, so no averaging or
// channel search comes in between. The array b is reused from call to call; a check therefore
// relies on the call just before it having rewritten the channel in question.
TEST(QuantRegionLevels, StatisticLevels)
{
    // A peak of height 1000 over channels 0..20.
    std::vector<double> y;
    for (int i = 0; i <= 20; ++i)
        y.push_back(region_test::Gaussian(i, 10.0, 4.0, 1000.0));
    CQuantRegion r = MakeRegion(CQuantRegion::BG_FWHM, 0.0, 20.0);
    std::vector<double> b = y;
    // Both end values are passed as 0, yet the level is 500, so it comes from the data: half the
    // maximum of 1000. Channels below half height keep their data, which gives min(y, 500).
    ASSERT_TRUE(r.LevelBackground(CQuantRegion::BG_FWHM, b.data(), y.data(), 0, 20, 0.0, 0.0));
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(b[At(i)], std::min(y[At(i)], 500.0));
    // Channels above half height drop to 0 instead of 500, and those below keep the data. At
    // channel 0 the Gaussian is 1000 * 2^-25, about 0.00003: small, but not 0, so the exact
    // comparison can tell the kept data from a written zero.
    ASSERT_TRUE(r.LevelBackground(CQuantRegion::BG_FWHM_ZERO, b.data(), y.data(), 0, 20, 0.0, 0.0));
    EXPECT_EQ(b[10], 0.0);
    EXPECT_EQ(b[0], y[0]);
    // A step between the two end values: the first half takes y1 = 200 and the rest y2 = 120. The
    // middle channel 10 of 0..20 already belongs to the y2 side.
    ASSERT_TRUE(r.LevelBackground(CQuantRegion::BG_D_PARAMETER, b.data(), y.data(), 0, 20, 200.0, 120.0));
    EXPECT_EQ(b[0], 200.0);
    EXPECT_EQ(b[10], 120.0);
    EXPECT_EQ(b[20], 120.0);
    ASSERT_TRUE(r.LevelBackground(CQuantRegion::BG_MIN_LIMITS, b.data(), y.data(), 0, 20, -3.0, 3.0));
    EXPECT_EQ(b[5], 3.0) << "equal magnitudes give y2";
    // Max with start offset 10: 0.9 dmax at the peak position, dmax at the end limit.
    CQuantRegion max = MakeRegion(CQuantRegion::BG_MAX, 0.0, 20.0);
    max.SetParameter(CQuantRegion::PARAM_START_OFFSET, 10.0);
    // The line passes through 0.9 * 1000 = 900 at channel 10 and 1000 at channel 20, a slope of 10
    // per channel. It is carried on below the peak to the start limit, hence 900 - 10 * 10 = 800
    // at channel 0.
    ASSERT_TRUE(max.LevelBackground(CQuantRegion::BG_MAX, b.data(), y.data(), 0, 20, 0.0, 0.0));
    EXPECT_NEAR(b[10], 900.0, 1e-9);
    EXPECT_NEAR(b[20], 1000.0, 1e-9);
    EXPECT_NEAR(b[0], 800.0, 1e-9);
    // Limits in reverse order, last 4 before first 5, are refused rather than swapped.
    EXPECT_FALSE(r.LevelBackground(CQuantRegion::BG_MIN, b.data(), y.data(), 5, 4, 0.0, 0.0));
}

// The irregular variants receive three parallel lists: abscissa, value and channel of each point
// in the region. They write the background through the channel list, so the list position and the
// channel number need not be the same.
TEST(QuantRegionLevels, IrregularLevels)
{
    const std::vector<double> x = {0, 1, 2, 3, 4};
    const std::vector<double> v = {0, 4, 10, 4, 0};
    const std::vector<int> c = {0, 1, 2, 3, 4};
    CQuantRegion r = MakeRegion(CQuantRegion::BG_FWHM, 0.0, 4.0);
    std::vector<double> b(5, -1.0);
    // The largest value is 10, so the level is 5 and just the middle point is cut; the 4s on
    // either side lie below it and stay.
    ASSERT_TRUE(r.LevelBackgroundIrregular(CQuantRegion::BG_FWHM, b.data(), 5, x, v, c, 0.0, 0.0));
    EXPECT_EQ(b, (std::vector<double>{0, 4, 5, 4, 0}));
    // D Parameter splits at half the spectrum's channel count.
    std::vector<double> wide(101, 0.0);
    std::vector<double> xs, vs;
    std::vector<int> cs;
    for (int i = 40; i <= 60; ++i) {
        xs.push_back(i);
        vs.push_back(1.0);
        cs.push_back(i);
    }
    // Half of 101 channels is 50 in integer arithmetic, so channel 49 is the last to take y1 = 7
    // and channel 50 the first to take y2 = 9. The points themselves fill just channels 40 to 60
    // of the array.
    ASSERT_TRUE(r.LevelBackgroundIrregular(CQuantRegion::BG_D_PARAMETER, wide.data(), 101, xs, vs, cs, 7.0, 9.0));
    EXPECT_EQ(wide[49], 7.0);
    EXPECT_EQ(wide[50], 9.0);
    // Max, start offset 10, maximum at the start limit: a line from 90 to 100.
    CQuantRegion max = MakeRegion(CQuantRegion::BG_MAX, 0.0, 4.0);
    max.SetParameter(CQuantRegion::PARAM_START_OFFSET, 10.0);
    const std::vector<double> falling = {100, 50, 40, 30, 20};
    ASSERT_TRUE(max.LevelBackgroundIrregular(CQuantRegion::BG_MAX, b.data(), 5, x, falling, c, 0.0, 0.0));
    EXPECT_DOUBLE_EQ(b[0], 90.0);
    EXPECT_DOUBLE_EQ(b[4], 100.0);
    // All abscissae equal: nothing written.
    std::vector<double> kept(5, -1.0);
    // With no spread in the abscissae a line has no slope to compute. The call still returns true,
    // so the return value does not tell a caller whether the background was written.
    EXPECT_TRUE(CQuantRegion::LinearBackgroundIrregular(kept.data(), 5, {2, 2, 2}, {0, 1, 2}, 1.0, 5.0));
    EXPECT_EQ(kept[0], -1.0);
}

// T0 is a distance in abscissa units and its sign picks the side: positive extends the line below
// the start limit, negative extends it past the end limit. The fill value -1 marks the channels
// that a call left alone.
TEST(QuantRegionLevels, ExtrapolateAdjustableAndFullExtrapolate)
{
    std::vector<double> b(100, -1.0);
    CQuantRegion r = MakeRegion(CQuantRegion::BG_EXTRAPOLATE, 0.0, 1.0);
    r.SetCrossSection(0, 0, 0, 2.5);
    // The slope is (20 - 10) / (60 - 40) = 0.5 per channel, and T0 = 2.5 at a step of 0.5 is 5
    // channels. The line thus starts at channel 35 with 7.5 and ends at the end limit.
    ASSERT_TRUE(r.ExtrapolateBackground(b.data(), 100, 0.5, 10.0, 20.0, 40, 60));
    EXPECT_EQ(b[34], -1.0);
    EXPECT_DOUBLE_EQ(b[35], 10.0 - 5 * 0.5);
    EXPECT_DOUBLE_EQ(b[60], 20.0);
    EXPECT_EQ(b[61], -1.0);
    r.SetCrossSection(0, 0, 0, -2.5);
    // The previous call wrote channels 35 to 60. Without refilling, channel 39 would still hold
    // its value and the check that nothing is written below the region would fail.
    std::fill(b.begin(), b.end(), -1.0);
    ASSERT_TRUE(r.ExtrapolateBackground(b.data(), 100, 0.5, 10.0, 20.0, 40, 60));
    EXPECT_EQ(b[39], -1.0);
    EXPECT_DOUBLE_EQ(b[65], 22.5);
    EXPECT_EQ(b[66], -1.0);
    // 1000 abscissa units are 2000 channels, far more than the 40 below the region, so the
    // extension has to be cut off at the array's start.
    r.SetCrossSection(0, 0, 0, 1000.0);
    ASSERT_TRUE(r.ExtrapolateBackground(b.data(), 100, 0.5, 10.0, 20.0, 40, 60));
    EXPECT_DOUBLE_EQ(b[0], 10.0 - 40 * 0.5) << "stops at the first channel";
    // The full variant takes neither a step nor T0: it is static and runs the same line over the
    // whole array, reaching 10 + 59 * 0.5 = 39.5 at the last channel.
    ASSERT_TRUE(CQuantRegion::FullExtrapolateBackground(b.data(), 100, 10.0, 20.0, 40, 60));
    EXPECT_DOUBLE_EQ(b[99], 10.0 + 59 * 0.5);

    // Adjustable with y1 = b(f) and y2 = b(l): unchanged apart from clipping to the data.
    std::vector<double> data(30, 100.0);
    data[15] = 50.0;
    std::vector<double> clipped(30, 80.0);
    ASSERT_TRUE(r.AdjustableBackground(data.data(), clipped.data(), 80.0, 80.0, 5, 25));
    EXPECT_EQ(clipped[10], 80.0);
    EXPECT_EQ(clipped[15], 50.0);
    std::vector<double> zeros(30, 0.0);
    // A base of 0 at both limits cannot be adjusted to end values of 80, and the call reports it
    // by returning false.
    EXPECT_FALSE(r.AdjustableBackground(data.data(), zeros.data(), 80.0, 80.0, 5, 25));
}

// For the steps, T0 is the level before the step, B its height, C its position and D its width.
// With T0 = 50 and B = 100 the smooth form runs from 50 to 150 and passes 100 at C = 285, which is
// channel 15.
TEST(QuantRegionSteps, SmoothAndStraightForms)
{
    std::vector<double> b(40, 0.0);
    CQuantRegion up = MakeRegion(CQuantRegion::BG_STEP_UP, 270.0, 300.0);
    up.SetCrossSection(100.0, 285.0, 1.0, 50.0);
    // Channels at 270 + i.
    ASSERT_TRUE(up.StepUpBackground(b.data(), 40, 270.0, 1.0, 0, 30));
    EXPECT_NEAR(b[0], 50.0, 1e-9);
    EXPECT_NEAR(b[15], 100.0, 0.2);
    EXPECT_NEAR(b[30], 150.0, 1e-9);
    up.SetTag("draw lines");
    up.SetCrossSection(100.0, 285.0, 2.0, 50.0);
    // The straight form climbs by B / (2 D) = 25 per abscissa unit from C - D = 283, channel 13.
    // It reaches 150 at C + D, channel 17, and does not level off there: channel 19 gets 50 + 25 *
    // 6 = 200.
    ASSERT_TRUE(up.StepUpBackground(b.data(), 40, 270.0, 1.0, 0, 30));
    EXPECT_EQ(b[13], 50.0);
    EXPECT_DOUBLE_EQ(b[15], 100.0);
    EXPECT_DOUBLE_EQ(b[17], 150.0);
    EXPECT_DOUBLE_EQ(b[19], 200.0);
    up.SetTag("Draw Lines");
    // The tag is compared with its case. Channel 19 at 289 lies two widths above C, so the smooth
    // form gives about 149.8 there, well apart from the 200 of the straight form.
    ASSERT_TRUE(up.StepUpBackground(b.data(), 40, 270.0, 1.0, 0, 30));
    EXPECT_NEAR(b[19], 50.0 + 50.0 * std::erfc(-2.0), 0.01) << "any other tag gives the smooth form";
    CQuantRegion down = MakeRegion(CQuantRegion::BG_STEP_DOWN, 270.0, 300.0);
    down.SetCrossSection(100.0, 285.0, 0.0, 50.0);
    // A width of 0 still returns true and puts the marker into the channels, whereas a step of 0
    // in the next call is refused with false. A caller has to look for both.
    ASSERT_TRUE(down.StepDownBackground(b.data(), 40, 270.0, 1.0, 0, 30));
    EXPECT_EQ(b[5], CQuantRegion::kNoValue) << "a zero width gives the no-value marker";
    EXPECT_FALSE(down.StepDownBackground(b.data(), 40, 270.0, 0.0, 0, 30));
}

TEST(QuantRegionSteps, HVFermiAndEnergyPower)
{
    CScopedSettings settings;
    std::vector<double> b(201, 0.0);
    // HV Function between y1 = 500 and y2 = 100 at C = 100 (channels 0..200).
    CQuantRegion hv = MakeRegion(CQuantRegion::BG_HV_FUNCTION, 0.0, 200.0);
    hv.SetCrossSection(0.0, 100.0, 1.0, 1.0);
    // D and T0 are the two numbers of the line shape, and the call writes the shape it used into
    // the tag. The tag is therefore an output here, and any earlier text in it is replaced.
    ASSERT_TRUE(hv.HVFunctionBackground(b.data(), 201, 0.0, 1.0, 500.0, 100.0, 0, 200));
    EXPECT_NEAR(b[0], 500.0, 15.0);
    EXPECT_NEAR(b[200], 100.0, 1e-9);
    EXPECT_EQ(hv.GetTag(), "VGT(1,1)");
    // The next call overwrites b, so the value for B = 0 must be saved first. B = 0.5 then
    // multiplies the height above y2 by 1 + B = 1.5, while the level y2 = 100 itself does not
    // scale.
    const double low = b[0];
    hv.SetCrossSection(0.5, 100.0, 1.0, 1.0);
    hv.HVFunctionBackground(b.data(), 201, 0.0, 1.0, 500.0, 100.0, 0, 200);
    EXPECT_NEAR(b[0] - 100.0, 1.5 * (low - 100.0), 1e-9);
    // A shape the parser refuses marks the tag and falls back to GL(0).
    hv.SetCrossSection(0.0, 100.0, -1.0, 1.0);
    // After a refusal the tag and the shape differ on purpose: the tag shows the rejected text
    // between stars, and m_line_shape holds the shape that took its place.
    hv.HVFunctionBackground(b.data(), 201, 0.0, 1.0, 500.0, 100.0, 0, 200);
    EXPECT_EQ(hv.GetTag(), "***VGT(-1,1)***");
    EXPECT_EQ(hv.m_line_shape.GetText(), "GL(0)");

    // Fermi Function: the temperature from the tag, written back.
    CQuantRegion fermi = MakeRegion(CQuantRegion::BG_FERMI, 0.0, 200.0);
    fermi.SetCrossSection(1000.0, 100.0, 0.0, 0.0);
    // B is the height of the step, C the edge and D the width of the broadening; the sixth number
    // of the call is the level beyond the edge. No temperature has been set in the tag, so 12 is
    // used. D = 0 means no broadening, which the tag reports in brackets.
    ASSERT_TRUE(fermi.FermiBackground(b.data(), 201, 0.0, 1.0, 10.0, 0, 200));
    EXPECT_EQ(fermi.GetTag(), "T = 12 [Not Used G(0)]");
    EXPECT_NEAR(b[0], 1010.0, 1e-9);
    EXPECT_NEAR(b[200], 10.0, 1e-9);
    // Leading blanks and a lower-case t are accepted, and the tag comes back in its standard form.
    // With D = 10 the note in brackets is gone. At the edge the value is half the step above the
    // level: 10 + 1000 / 2 = 510.
    fermi.SetTag("  t = 300");
    fermi.SetCrossSection(1000.0, 100.0, 10.0, 0.0);
    ASSERT_TRUE(fermi.FermiBackground(b.data(), 201, 0.0, 1.0, 10.0, 0, 200));
    EXPECT_EQ(fermi.GetTag(), "T = 300");
    EXPECT_NEAR(b[100], 510.0, 5.0) << "broadened symmetrically about the edge";
    // Any number the tag reads is the temperature, an infinite one included.
    fermi.SetTag("T = inf");
    fermi.SetCrossSection(1000.0, 100.0, 0.0, 0.0);
    // At infinite temperature the exponent is 0 at any finite distance from the edge, so the
    // occupation is 1 / (1 + 1) everywhere. Even channel 0 then gets 10 + 500 = 510, where the
    // temperature of 12 gave 1010.
    ASSERT_TRUE(fermi.FermiBackground(b.data(), 201, 0.0, 1.0, 10.0, 0, 200));
    EXPECT_EQ(fermi.GetTag(), "T = inf [Not Used G(0)]");
    EXPECT_EQ(b[0], 510.0);

    // Energy Power with D = 0: B = y1 everywhere.
    CQuantRegion power = MakeRegion(CQuantRegion::BG_ENERGY_POWER, 0.0, 200.0);
    power.SetCrossSection(0.0, 0.0, 0.0, 0.0);
    // Any positive ratio to the power 0 is 1, which leaves y1 = 42 unchanged from end to end.
    ASSERT_TRUE(power.EnergyPowerBackground(b.data(), 10.0, 1.0, 42.0, 0, 200));
    EXPECT_EQ(b[0], 42.0);
    EXPECT_EQ(b[200], 42.0);
    // An abscissa starting at 0 gives C = 0 and the unguarded power: the
    // region's area shows the fault.
    power.SetCrossSection(0.0, 0.0, 2.0, 0.0);
    ASSERT_TRUE(power.EnergyPowerBackground(b.data(), 0.0, 1.0, 42.0, 0, 200));
    EXPECT_TRUE(std::isinf(b[100]));
}

TEST(QuantRegionSpline, KnotsAndRefits)
{
    // Spline None with B = 50 over 12 channels: knots f, f+2, ..., f+11.
    CQuantRegion r = MakeRegion(CQuantRegion::BG_SPLINE_NONE, 0.0, 1.0);
    r.SetCrossSection(50.0, 0.0, 0.0, 0.0);
    std::vector<double> b(20, 10.0);
    // B is an amount added at the second knot, not a percentage: 10 + 50 = 60 at channel 6, where
    // 50 % would give 15. The third knot at channel 8 has offset 0, and the two limits stay on the
    // base.
    ASSERT_TRUE(r.ApplySplineShape(b.data(), 4, 15));
    EXPECT_NEAR(b[6], 60.0, 1e-9);
    EXPECT_NEAR(b[8], 10.0, 1e-9);
    EXPECT_EQ(b[4], 10.0);
    EXPECT_EQ(b[15], 10.0);
    // A straight base with zero offsets is reproduced.
    r.SetCrossSection(0, 0, 0, 0);
    std::vector<double> line;
    for (int i = 0; i < 20; ++i)
        line.push_back(3.0 + 2.0 * i);
    std::vector<double> refit = line;
    // The refit works in place, reading its knots from the array it then overwrites. A spline
    // through points on a straight line is that line, and the loop also covers channels 0, 1, 18
    // and 19, which lie outside the limits.
    ASSERT_TRUE(r.ApplySplineShape(refit.data(), 2, 17));
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(refit[At(i)], line[At(i)], 1e-9);
    // l - f = 4: the base stays.
    EXPECT_FALSE(r.ApplySplineShape(refit.data(), 2, 6));
}

TEST(QuantRegionCurved, WindowsPassesAndModes)
{
    std::vector<double> y;
    for (int i = 0; i < 200; ++i)
        y.push_back(100.0 + 0.2 * i + region_test::Gaussian(i, 100.0, 8.0, 500.0));
    // Runs one Curved background on a fresh region, with B as the number of passes, C as the
    // window and D as the mode. The output starts as a copy of the data, so channels outside the
    // limits compare equal to y. The region is returned too because the call may change its
    // parameters.
    const auto run = [&](double b, double c, double d, int first, int last, double step = 1.0) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_CURVED, 0.0, 1.0);
        r.SetCrossSection(b, c, d, 2.0);
        std::vector<double> out = y;
        r.CurvedBackground(out.data(), y.data(), step, first, last);
        return std::make_pair(r, out);
    };
    // An even window builds no filter: the data stay.
    EXPECT_EQ(run(20.0, 4.0, 2.0, 10, 190).second, y);
    // A region not wider than the window: the data stay.
    EXPECT_EQ(run(20.0, 45.0, 2.0, 10, 49).second, y);
    // B above 1000 is stored as 1000.
    auto [clipped, low] = run(5000.0, 5.0, 0.7, 10, 190);
    EXPECT_EQ(clipped.m_b, 1000.0);
    for (int i = 10; i <= 190; ++i)
        EXPECT_LE(low[At(i)], y[At(i)] + 1e-9) << "mode 0 stays at or below the data";
    EXPECT_LT(low[100], 200.0) << "and cuts the peak away";
    // C in abscissa units: 2 floor(3 |C| / (2 step)) + 1 = 45 channels with
    // step 0.1, wider than a 40-channel region.
    EXPECT_EQ(run(5.0, 1.5, -2.0, 10, 49, 0.1).second, y);
    // The upper envelope of mode 1.
    auto upper = run(5.0, 5.0, 1.0, 10, 190).second;
    for (int i = 10; i <= 190; ++i)
        EXPECT_GE(upper[At(i)], y[At(i)] - 1e-9);
    // Noise statistics stay finite where a channel holds no counts.
    std::vector<double> with_zero = y;
    with_zero[50] = 0.0;
    for (double mode : {13.0, 14.0, 15.0}) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_CURVED, 0.0, 1.0);
        r.SetCrossSection(5.0, 5.0, mode, 2.0);
        std::vector<double> out = with_zero;
        // The background is checked along with T0 because one infinite or undefined channel would
        // spread to its neighbours with each further smoothing pass.
        r.CurvedBackground(out.data(), with_zero.data(), 1.0, 10, 190);
        EXPECT_TRUE(std::isfinite(r.GetT0())) << mode;
        for (double v : out)
            EXPECT_TRUE(std::isfinite(v));
    }
    // Mode 16, sorted smoothing, on a long region.
    std::vector<double> big(4000);
    // 7919 and 1000 share no factor, so each value from 0 to 999 occurs four times in the 4000
    // channels and the sort meets many ties. The largest product, 3999 * 7919, still fits an int.
    for (int i = 0; i < 4000; ++i)
        big[At(i)] = (i * 7919) % 1000;
    CQuantRegion sorted = MakeRegion(CQuantRegion::BG_CURVED, 0.0, 1.0);
    sorted.SetCrossSection(3.0, 5.0, 16.0, 0.0);
    std::vector<double> out = big;
    ASSERT_TRUE(sorted.CurvedBackground(out.data(), big.data(), 1.0, 0, 3999));

    // Mode 16 on channels 2 to 7 with the 3-channel filter (a running mean,
    // the ends repeated): the values are smoothed in ascending order, ties
    // in channel order, and each channel takes the value of its place.
    struct SortedCase {
        double passes;
        std::vector<double> region, background;
    };
    // For one pass, 5 1 9 3 7 2 sorts to 1 2 3 5 7 9. The running mean gives 4/3, 2, 10/3, 5, 7,
    // 25/3, and each goes back to the channel its input came from: the 9 becomes 25/3. In the last
    // row the four 3s hold places 2 to 5 and so receive 7/3, 3, 3 and 5 in channel order.
    const SortedCase sorted_cases[] = {
        {0.0, {5, 1, 9, 3, 7, 2}, {5, 1, 9, 3, 7, 2}},
        {1.0, {5, 1, 9, 3, 7, 2}, {5, 4.0 / 3, 25.0 / 3, 10.0 / 3, 7, 2}},
        {2.0, {5, 1, 9, 3, 7, 2}, {46.0 / 9, 14.0 / 9, 71.0 / 9, 31.0 / 9, 61.0 / 9, 20.0 / 9}},
        {1.0, {3, 1, 3, 3, 9, 3}, {7.0 / 3, 5.0 / 3, 3, 3, 7, 5}},
    };
    for (const SortedCase& c : sorted_cases) {
        // Outside the region the data are -1 and the background -2. A filter reaching past the
        // limits would sort the -1s in first and shift the results, and copying data beyond the
        // region would replace the -2s.
        std::vector<double> data(10, -1.0);
        std::copy(c.region.begin(), c.region.end(), data.begin() + 2);
        CQuantRegion r = MakeRegion(CQuantRegion::BG_CURVED, 0.0, 1.0);
        r.SetCrossSection(c.passes, 3.0, 16.0, 0.0);
        std::vector<double> background(10, -2.0);
        ASSERT_TRUE(r.CurvedBackground(background.data(), data.data(), 1.0, 2, 7)) << c.passes;
        EXPECT_EQ(background[0], -2.0);
        EXPECT_EQ(background[9], -2.0);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(background[At(i + 2)], c.background[At(i)], 1e-12) << c.passes << " channel " << i + 2;
    }
}

// A current file holding the reference spectrum "%&<>REF": a Gaussian of
// height 50 and FWHM 3 at abscissa 10 over 0..20 in steps of 0.5.
class QuantRegionReference : public ::testing::Test {
protected:
    // Stands in for an open data file with one evenly spaced block. The block's identifier is
    // given both by GetBlockIdentifier and inside the data, and the two must agree with the tag
    // the tests set.
    class ReferenceFile : public CLineShapeDataFile {
    public:
        int GetScanMode() const override { return 0; }
        int GetNumberOfBlocks() const override { return 1; }
        bool GetBlockIdentifier(int, std::string& identifier) const override
        {
            identifier = "%&<>REF";
            return true;
        }
        bool GetBlockData(int, CLineShapeBlockData& data) const override
        {
            data.identifier = "%&<>REF";
            data.has_abscissa = true;
            data.start = 0.0;
            data.increment = 0.5;
            // The count has to match the number of values appended below: 41 samples from 0 to 20.
            // Sample 20 falls exactly on the peak at abscissa 10, so the sampled maximum is the
            // full 50.
            data.count = 41;
            for (int i = 0; i < 41; ++i)
                data.values.push_back(Reference(0.5 * i));
            return true;
        }
        bool GetIrregularData(int, std::vector<double>&, std::vector<double>&) const override { return false; }
    };

    // Fills the file's block and also states the expected backgrounds, so both follow one formula.
    // It is static because the nested file class calls it without a fixture object.
    static double Reference(double x) { return region_test::Gaussian(x, 10.0, 3.0, 50.0); }

    // The shape list is cleared before the services are exchanged, so that a shape kept from an
    // earlier test cannot answer for the reference. The exchange hands back the former services,
    // which TearDown needs.
    void SetUp() override
    {
        CLineShape::ClearList();
        CLineShapeServices services;
        services.find_current_file = []() { return std::make_unique<ReferenceFile>(); };
        m_saved = SetLineShapeServices(services);
    }
    // The former services go back first and the list is cleared after that, so that shapes read
    // from the fixture's file do not stay around for later tests.
    void TearDown() override
    {
        SetLineShapeServices(m_saved);
        CLineShape::ClearList();
    }

    CScopedSettings m_settings;
    CLineShapeServices m_saved;
};

// A missing reference is not an error: the call returns true, copies the data and clears the valid
// flag. Callers that need to know whether a shape was found must look at the flag.
TEST_F(QuantRegionReference, WithoutAReferenceTheBackgroundIsTheData)
{
    const std::vector<double> y = {10, 20, 50, 200, 50, 20, 10};
    for (const char* tag : {"NoTag", "%&<>MISSING"}) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_NULL, 0.0, 6.0);
        r.SetTag(tag);
        std::vector<double> b(7, 0.0);
        ASSERT_TRUE(r.ReferenceShapeBackground(b.data(), y.data(), 0.0, 1.0, 0, 6)) << tag;
        EXPECT_EQ(b, y) << tag;
        EXPECT_EQ(r.m_line_shape_valid, 0) << tag;
        // The irregular variant alike, indices outside the array skipped.
        std::vector<double> bi(7, -1.0);
        // Channel 9 lies outside the 7 channels, so its value 50 is dropped while the points
        // before it are still written.
        ASSERT_TRUE(r.ReferenceShapeBackgroundIrregular(bi.data(), 7, {0.0, 1.0, 2.0}, {10.0, 20.0, 50.0}, {0, 1, 9}));
        EXPECT_EQ(bi, (std::vector<double>{10.0, 20.0, -1.0, -1.0, -1.0, -1.0, -1.0})) << tag;
    }
    // Refused inputs write nothing and leave the flag.
    CQuantRegion r = MakeRegion(CQuantRegion::BG_NULL, 0.0, 6.0);
    // 7 is a value that neither outcome sets, since a found reference gives 1 and a missing one 0.
    // Any write to the flag by a refused call would show. The refused inputs are reversed limits,
    // empty lists and lists of unequal length.
    r.m_line_shape_valid = 7;
    std::vector<double> b(7, 0.0);
    EXPECT_FALSE(r.ReferenceShapeBackground(b.data(), y.data(), 0.0, 1.0, 6, 5));
    EXPECT_FALSE(r.ReferenceShapeBackgroundIrregular(b.data(), 7, {}, {}, {}));
    EXPECT_FALSE(r.ReferenceShapeBackgroundIrregular(b.data(), 7, {1.0}, {2.0, 3.0}, {1}));
    EXPECT_EQ(r.m_line_shape_valid, 7);
    EXPECT_EQ(b, std::vector<double>(7, 0.0));
}

// D is the data value of largest magnitude, here 4 * 50 = 200. The end offset reduces the scale, 4
// * (1 - 0.25) = 3. The start offset subtracts its share of D, 0.1 * 200 = 20. With both set the
// share is still taken from the full 200, not from the reduced 150.
TEST_F(QuantRegionReference, ScaledToTheLargestDataWithTheOffsets)
{
    // Region channels 0..40 at x = 0.5 j; the data are `factor` times the
    // reference with its peak on channel 20, or the case's own data.
    struct Case {
        const char* what;
        double factor;
        double start_offset;
        double end_offset;
        double expected_scale;     // background = scale * reference - lowering
        double expected_lowering;
    };
    const Case cases[] = {
        {"offsets 0: the reference meets the data", 4.0, 0.0, 0.0, 4.0, 0.0},
        {"start offset lowers by its share of D", 4.0, 10.0, 0.0, 4.0, 20.0},
        {"end offset lowers the scale", 4.0, 0.0, 25.0, 3.0, 0.0},
        {"both offsets", 4.0, 10.0, 25.0, 3.0, 20.0},
        {"negative D takes its sign", -4.0, 0.0, 0.0, -4.0, 0.0},
        {"negative D with a start offset", -4.0, 10.0, 0.0, -4.0, -20.0},
    };
    for (const Case& c : cases) {
        std::vector<double> y, x;
        std::vector<int> ch;
        for (int j = 0; j <= 40; ++j) {
            x.push_back(0.5 * j);
            y.push_back(c.factor * Reference(0.5 * j));
            ch.push_back(j);
        }
        CQuantRegion r = MakeRegion(CQuantRegion::BG_NULL, 0.0, 20.0);
        r.SetTag("%&<>REF");
        r.SetParameter(CQuantRegion::PARAM_START_OFFSET, c.start_offset);
        r.SetParameter(CQuantRegion::PARAM_END_OFFSET, c.end_offset);
        std::vector<double> b(41, 0.0);
        // The two variants run on the same region one after the other and must agree with the same
        // expected values, so neither may alter the tag or the offsets that the other reads.
        ASSERT_TRUE(r.ReferenceShapeBackground(b.data(), y.data(), 0.0, 0.5, 0, 40)) << c.what;
        EXPECT_EQ(r.m_line_shape_valid, 1) << c.what;
        std::vector<double> bi(41, 0.0);
        ASSERT_TRUE(r.ReferenceShapeBackgroundIrregular(bi.data(), 41, x, y, ch)) << c.what;
        for (int j = 0; j <= 40; ++j) {
            const double expected = c.expected_scale * Reference(0.5 * j) - c.expected_lowering;
            EXPECT_NEAR(b[At(j)], expected, 1e-6 * 200.0) << c.what << " channel " << j;
            EXPECT_NEAR(bi[At(j)], expected, 1e-6 * 200.0) << c.what << " irregular point " << j;
        }
    }
}

// Channel 20 is where the reference peaks, so the background there is D itself. The data at that
// channel are just 1, which shows that the scale comes from the extreme value and not from the
// data under the reference's peak.
TEST_F(QuantRegionReference, FirstOfEqualLargestMagnitudesGivesD)
{
    // +200 at channel 10 and -200 at channel 30: D is the lower channel's +200.
    std::vector<double> y(41, 1.0), x;
    std::vector<int> ch;
    y[10] = 200.0;
    y[30] = -200.0;
    for (int j = 0; j <= 40; ++j) {
        x.push_back(0.5 * j);
        ch.push_back(j);
    }
    CQuantRegion r = MakeRegion(CQuantRegion::BG_NULL, 0.0, 20.0);
    r.SetTag("%&<>REF");
    std::vector<double> b(41, 0.0), bi(41, 0.0);
    ASSERT_TRUE(r.ReferenceShapeBackground(b.data(), y.data(), 0.0, 0.5, 0, 40));
    ASSERT_TRUE(r.ReferenceShapeBackgroundIrregular(bi.data(), 41, x, y, ch));
    EXPECT_NEAR(b[20], 200.0, 1e-4);
    EXPECT_NEAR(bi[20], 200.0, 1e-4);
    // Reversed order: the -200 now comes first.
    std::reverse(y.begin(), y.end());
    ASSERT_TRUE(r.ReferenceShapeBackground(b.data(), y.data(), 0.0, 0.5, 0, 40));
    ASSERT_TRUE(r.ReferenceShapeBackgroundIrregular(bi.data(), 41, x, y, ch));
    EXPECT_NEAR(b[20], -200.0, 1e-4);
    EXPECT_NEAR(bi[20], -200.0, 1e-4);
}

TEST(QuantRegionFittedLines, RegressionBilinearAndPowerFit)
{
    // Points on v = 10 + 2x for x = 5 .. 15.
    std::vector<double> x, v;
    std::vector<int> c;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(5.0 + i);
        v.push_back(10.0 + 2.0 * (5.0 + i));
        c.push_back(i);
    }
    CQuantRegion r = MakeRegion(CQuantRegion::BG_REGRESSION, 5.0, 15.0);
    std::vector<double> b(11, 0.0);
    // The irregular fit reports its line in abscissa terms: C is the slope, D the value at
    // abscissa 0, and T0 the zero crossing, -10 / 2 = -5. The crossing may lie outside the region,
    // as it does here.
    ASSERT_TRUE(r.RegressionBackgroundIrregular(b.data(), 11, x, v, c, 0.0, 0.0));
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(b[At(i)], v[At(i)], 1e-9);
    double pb, pc, pd, pt;
    r.GetCrossSection(pb, pc, pd, pt);
    EXPECT_NEAR(pc, 2.0, 1e-9);
    EXPECT_NEAR(pd, 10.0, 1e-9);
    EXPECT_NEAR(pt, -5.0, 1e-9);
    EXPECT_EQ(pb, 0.0);

    // Bilinear over 50 points with 20 % windows.
    std::vector<double> xs, vs;
    std::vector<int> cs;
    for (int i = 0; i < 50; ++i) {
        xs.push_back(i);
        vs.push_back(i < 25 ? 100.0 - i : 50.0 + 0.5 * i);
        cs.push_back(i);
    }
    CQuantRegion bilinear = MakeRegion(CQuantRegion::BG_BILINEAR, 0.0, 49.0, 1);
    bilinear.SetParameter(CQuantRegion::PARAM_START_OFFSET, 20.0);
    bilinear.SetParameter(CQuantRegion::PARAM_END_OFFSET, 20.0);
    std::vector<double> bb(50, 0.0);
    // Twenty per cent of 50 points gives ten at each end, 0..9 and 40..49; C and D report the
    // inner edges of these windows. Each window lies wholly on one of the two branches, so the
    // fitted lines reproduce 100 - 5 = 95 and 50 + 22.5 = 72.5 exactly.
    ASSERT_TRUE(bilinear.RegressionBackgroundIrregular(bb.data(), 50, xs, vs, cs, 100.0, 74.5));
    bilinear.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc, 9.0);
    EXPECT_EQ(pd, 40.0);
    EXPECT_NEAR(bb[5], 95.0, 1e-9);
    EXPECT_NEAR(bb[45], 72.5, 1e-9);

    // Regular Regression: T0 is the channel where the line crosses zero.
    std::vector<double> y(30);
    for (int i = 0; i < 30; ++i)
        y[At(i)] = 3.0 * i - 30.0;
    CQuantRegion reg = MakeRegion(CQuantRegion::BG_REGRESSION, 0.0, 29.0);
    std::vector<double> out(30, 0.0);
    // Unlike in the irregular fit, D is the value at the region's first channel: 3 * 5 - 30 = -15.
    // T0 counts in channels from the start of the array, not from the start of the region.
    ASSERT_TRUE(reg.RegressionBackground(out.data(), y.data(), 5, 25, 0.0, 0.0, 1.0, 1.0));
    reg.GetCrossSection(pb, pc, pd, pt);
    EXPECT_NEAR(pc, 3.0, 1e-9);
    EXPECT_NEAR(pd, -15.0, 1e-9);
    EXPECT_NEAR(pt, 10.0, 1e-9);
    EXPECT_NEAR(out[20], y[20], 1e-9);
    // Level data: slope 0, so no crossing.
    const std::vector<double> level(30, 42.0);
    // The region still holds T0 = 10 from the fit before, so the 0 read below shows that a level
    // line resets it and does not leave the old crossing in place.
    ASSERT_TRUE(reg.RegressionBackground(out.data(), level.data(), 5, 25, 42.0, 42.0, 1.0, 1.0));
    reg.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc, 0.0);
    EXPECT_NEAR(pd, 42.0, 1e-12);
    EXPECT_EQ(pt, 0.0);

    // Power fit: exact on a power law, refused with a value that is not positive.
    std::vector<double> px, pv;
    std::vector<int> pc_list;
    for (int i = 1; i <= 10; ++i) {
        px.push_back(i);
        pv.push_back(4.0 * std::pow(i, 1.5));
        pc_list.push_back(i - 1);
    }
    CQuantRegion power = MakeRegion(CQuantRegion::BG_POWER_FIT, 1.0, 10.0);
    power.SetCrossSection(32.0, 0, 0, 0);
    std::vector<double> pbk(10, 0.0);
    // C is the factor and D the exponent of the power law, and B is an input. T0 solves 4 x^1.5 =
    // 32, so x = 8^(2/3) = 4.
    ASSERT_TRUE(power.PowerFitBackgroundIrregular(pbk.data(), 10, px, pv, pc_list));
    power.GetCrossSection(pb, pc, pd, pt);
    EXPECT_NEAR(pc, 4.0, 1e-9);
    EXPECT_NEAR(pd, 1.5, 1e-9);
    EXPECT_NEAR(pt, 4.0, 1e-9) << "the abscissa where the power law reaches B";
    // A power law is fitted through logarithms, and 0 has none. One such value refuses the whole
    // fit, and the results of the earlier fit are cleared so they cannot be taken for this one.
    pv[3] = 0.0;
    EXPECT_FALSE(power.PowerFitBackgroundIrregular(pbk.data(), 10, px, pv, pc_list));
    power.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc + pd + pt, 0.0);
}

TEST(QuantRegionPolynomials, PolyRegressionQuadraticAndExtrapolation)
{
    // A cubic is reproduced by four coefficients, with T0 = 0.
    std::vector<double> y(40);
    for (int i = 0; i < 40; ++i)
        y[At(i)] = 50.0 + 2.0 * i - 0.3 * i * i + 0.01 * i * i * i;
    CQuantRegion poly = MakeRegion(CQuantRegion::BG_POLY_REGRESSION, 0.0, 39.0, 1);
    poly.SetCrossSection(4.7, 0.0, 0.0, 0.0);
    std::vector<double> b(40, -1.0);
    // B = 4.7 counts as 4 coefficients. With w = 1, two channels are left out at each end of
    // 5..35, so 7 to 33 are written. D comes back as 31, the number of channels between the
    // limits, both included.
    ASSERT_TRUE(poly.PolyRegressionBackground(b.data(), y.data(), 40, 5, 35, 1.0));
    for (int i = 7; i <= 33; ++i)
        EXPECT_NEAR(b[At(i)], y[At(i)], 1e-6);
    EXPECT_EQ(b[6], -1.0) << "w + 1 channels left out at each end";
    EXPECT_EQ(b[34], -1.0);
    double pb, pc, pd, pt;
    poly.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pd, 31.0);
    EXPECT_NEAR(pt, 0.0, 1e-6);
    EXPECT_FALSE(poly.PolyRegressionBackground(b.data(), y.data(), 40, 5, 9, 1.0)) << "5 channels for 4 coefficients";

    // Quadratic through both end values.
    CQuantRegion quad = MakeRegion(CQuantRegion::BG_QUADRATIC, 0.0, 20.0);
    quad.SetCrossSection(0, 0, 0, 0.0);
    std::vector<double> q(30, 0.0);
    // The data pointer may be null here because the curve follows from the end values and the
    // curvature T0. With T0 = 0 the first end value, 5, plays no part.
    ASSERT_TRUE(quad.QuadraticBackground(q.data(), nullptr, 30, 0.0, 1.0, 5.0, 9.0, 5, 25));
    EXPECT_EQ(q[10], 9.0) << "zero curvature is the level y2";
    quad.SetCrossSection(0, 0, 0, 0.5);
    // Equal end values put the vertex at channel 15, and the size of C is half the 20 channels
    // between the limits. Channels 10 and 20 lie at equal distances from it and so must match.
    ASSERT_TRUE(quad.QuadraticBackground(q.data(), nullptr, 30, 0.0, 1.0, 7.0, 7.0, 5, 25));
    quad.GetCrossSection(pb, pc, pd, pt);
    EXPECT_DOUBLE_EQ(pc, -10.0) << "the vertex midway between the ends";
    EXPECT_NEAR(q[5], 7.0, 1e-9);
    EXPECT_NEAR(q[25], 7.0, 1e-9);
    EXPECT_NEAR(q[10], q[20], 1e-9);

    // Extrapolated polynomials: written beyond the region by T0.
    std::vector<double> line(60);
    for (int i = 0; i < 60; ++i)
        line[At(i)] = 4.0 + 0.5 * i;
    CQuantRegion extrap = MakeRegion(CQuantRegion::BG_EXTRAP_QUADRATIC, 0.0, 1.0);
    extrap.SetCrossSection(0, 0, 0, -5.0);
    std::vector<double> e(60, -1.0);
    // T0 = -5 at a step of 0.5 carries the curve 10 channels past the end limit, to channel 40.
    // The coefficients refer to the middle channel 25 and count per channel: D = 4 + 12.5 = 16.5
    // and C = 0.5, whatever the step.
    ASSERT_TRUE(extrap.ExtrapPolynomialBackground(2, e.data(), line.data(), 60, 0.5, 20, 30));
    EXPECT_EQ(e[19], -1.0);
    EXPECT_NEAR(e[40], line[40], 1e-9);
    EXPECT_EQ(e[41], -1.0);
    extrap.GetCrossSection(pb, pc, pd, pt);
    EXPECT_NEAR(pb, 0.0, 1e-9);
    EXPECT_NEAR(pc, 0.5, 1e-9);
    EXPECT_NEAR(pd, line[25], 1e-9);
    CQuantRegion both = MakeRegion(CQuantRegion::BG_EXTRAP_BOTH_QUADRATIC, 0.0, 1.0);
    both.SetCrossSection(0, 0, 0, 2.0);
    std::fill(e.begin(), e.end(), -1.0);
    // The negative degree asks for both ends. Two channels below channel 1 would be -1, so writing
    // starts at 0; above, it ends at 10 + 2 = 12.
    ASSERT_TRUE(both.ExtrapPolynomialBackground(-2, e.data(), line.data(), 60, 1.0, 1, 10));
    EXPECT_NEAR(e[0], line[0], 1e-9);
    EXPECT_NEAR(e[12], line[12], 1e-9);
    EXPECT_EQ(e[13], -1.0);
    // A quadratic has three coefficients, and the fit wants at least one channel more: 1..3 is
    // refused, 1..4 is accepted.
    EXPECT_FALSE(both.ExtrapPolynomialBackground(-2, e.data(), line.data(), 60, 1.0, 1, 3));
    EXPECT_TRUE(both.ExtrapPolynomialBackground(-2, e.data(), line.data(), 60, 1.0, 1, 4));
}

// On an irregular scan the extrapolated line runs T0 abscissa units past the
// region: below it for T0 >= 0, above it for T0 < 0, past both ends for T0 < 0
// with D = 0.
TEST(QuantRegionPolynomials, IrregularExtrapolationSideFollowsT0AndD)
{
    const std::vector<double> abscissa = {0.0, 1.0, 2.0, 3.5, 4.0, 5.0, 6.5, 7.0, 8.0, 10.0};
    const std::vector<int> channels = {3, 4, 5, 6, 7};
    const auto line = [](double a) { return 10.0 + 2.0 * a; };
    std::vector<double> x, v;
    for (int c : channels) {
        x.push_back(abscissa[At(c)]);
        v.push_back(line(abscissa[At(c)]));
    }
    struct Case {
        double d, t0;
        std::vector<int> beyond;  // channels written outside the region
        const char* what;
    };
    // The region covers abscissae 3.5 to 7. Two units below reach 1.5, which takes in channel 2 at
    // 2 but not channel 1 at 1; two units above reach 9, which takes in channel 8 at 8 but not
    // channel 9 at 10. Counting two channels instead would write one too many on each side. For
    // negative T0, D matters just by being 0 or not.
    const Case cases[] = {
        {0.0, 2.0, {2}, "T0 2: up to 2 below the region"},
        {5.0, -2.0, {8}, "T0 -2, D 5: up to 2 above the region"},
        {1.0, -2.0, {8}, "T0 -2, D 1: up to 2 above the region"},
        {0.0, -2.0, {2, 8}, "T0 -2, D 0: up to 2 beyond both ends"},
    };
    for (const Case& c : cases) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_EXTRAP_LINEAR, 3.5, 7.0);
        r.SetCrossSection(0.0, 0.0, c.d, c.t0);
        std::vector<double> b(abscissa.size(), -1.0);
        ASSERT_TRUE(r.ExtrapPolynomialBackgroundIrregular(1, b.data(), abscissa.data(), 0.0, 10, x, v, channels));
        for (int i = 0; i < 10; ++i) {
            const bool written = (i >= 3 && i <= 7) || std::count(c.beyond.begin(), c.beyond.end(), i) > 0;
            if (written)
                EXPECT_NEAR(b[At(i)], line(abscissa[At(i)]), 1e-9) << c.what << ", channel " << i;
            else
                EXPECT_EQ(b[At(i)], -1.0) << c.what << ", channel " << i;
        }
    }
}

TEST(QuantRegionLossSeries, AmplitudesAndWriteModes)
{
    // A peak with its first-order loss tail on a level of 50, 200 channels.
    const int n = 200;
    std::vector<double> peak(At(n)), y(At(n));
    for (int i = 0; i < n; ++i)
        peak[At(i)] = region_test::Gaussian(i, 150.0, 4.0, 1000.0);
    CQuantRegion r = MakeRegion(CQuantRegion::BG_BA_VALUE, 20.0, 190.0);
    // The cross section must be set before the spectrum is built, because UnitTougaardKernel is
    // called on this region and the tail is formed with its parameters.
    r.SetCrossSection(-1.0, 400.0, 100.0, 0.0);
    for (int i = 0; i < n; ++i) {
        double tail = 0.0;
        // A channel collects losses from the channels above it, since an electron that has lost
        // energy shows up lower on the scale. The sum starts at i + 1, so a channel adds nothing
        // to itself.
        for (int l = i + 1; l < n; ++l)
            tail += peak[At(l)] * r.UnitTougaardKernel(l - i);
        y[At(i)] = 50.0 + peak[At(i)] + 0.3 * tail;
    }
    std::vector<double> b = y;
    double y1 = 0.0, y2 = 0.0;
    ASSERT_TRUE(r.GetEndValues(y.data(), n, 20, 190, y1, y2));
    // The first pass on max(data - y2, 0), the second on the data above it.
    std::vector<double> p(At(n), 0.0);
    for (int k = 20; k < 190; ++k)
        p[At(k)] = std::max(y[At(k)] - y2, 0.0);
    ASSERT_TRUE(r.LossSeriesBackground(p.data(), b.data(), y.data(), 0.0, 1.0, 20, 190, y1, y2, 1.0, true));
    // The second pass needs the background of the first: the peak is now the data above b rather
    // than above the constant y2. Swapping the steps, or refilling b in between, would give the
    // fit a different peak.
    for (int k = 20; k < 190; ++k)
        p[At(k)] = std::max(y[At(k)] - b[At(k)], 0.0);
    ASSERT_TRUE(r.LossSeriesBackground(p.data(), b.data(), y.data(), 0.0, 1.0, 20, 190, y1, y2, 1.0, false));
    EXPECT_GT(r.GetLossSeriesAmplitude(), 0.0);
    for (double v : b)
        EXPECT_TRUE(std::isfinite(v));

    // Nothing to fit within four offsets: amplitude 0, the background y2.
    std::vector<double> flat(At(n), 50.0);
    std::vector<double> none(At(n), 0.0);
    std::vector<double> out = flat;
    // The amplitude was above 0 after the previous fit, so the 0 read next shows that a call with
    // nothing to fit sets it anew.
    ASSERT_TRUE(r.LossSeriesBackground(none.data(), out.data(), flat.data(), 0.0, 1.0, 20, 190, 50.0, 50.0, 1.0, false));
    EXPECT_EQ(r.GetLossSeriesAmplitude(), 0.0);
    EXPECT_EQ(out[100], 50.0);

    // D Value with B = 0.5 writes in mode 0 and puts its deviation in the tag.
    CQuantRegion d = MakeRegion(CQuantRegion::BG_D_VALUE, 20.0, 190.0);
    d.SetCrossSection(0.5, 400.0, 100.0, 0.0);
    std::vector<double> copy = flat;
    ASSERT_TRUE(d.DValueBackground(none.data(), copy.data(), flat.data(), 0.0, 1.0, 20, 190, 50.0, 50.0, 1.0, false));
    EXPECT_EQ(d.GetTag(), "StDev : 0");
    EXPECT_EQ(copy, flat);

    // The B point lies B abscissa units below the end limit.
    CQuantRegion bv = MakeRegion(CQuantRegion::BG_B_VALUE, 20.0, 190.0, 1);
    bv.SetCrossSection(40.0, 400.0, 100.0, 0.0);
    int kb = 0;
    double ib = 0.0;
    // B = 40 below the end limit 190 gives channel 150, and the half width of 1 makes its value
    // the mean of three channels.
    ASSERT_TRUE(bv.GetBValuePoint(y.data(), n, 0.0, 1.0, kb, ib));
    EXPECT_EQ(kb, 150);
    EXPECT_NEAR(ib, (y[149] + y[150] + y[151]) / 3.0, 1e-9);
    bv.SetCrossSection(400.0, 400.0, 100.0, 0.0);
    // 190 - 400 lies before the first channel. The refusal also sets the channel back to 0, so the
    // 150 from the earlier call does not linger.
    EXPECT_FALSE(bv.GetBValuePoint(y.data(), n, 0.0, 1.0, kb, ib));
    EXPECT_EQ(kb, 0);

    // A B point past the last channel still has a base line, which ends at y2
    // where the first order vanishes; one on the last channel has none.
    std::vector<double> bb(At(n), -1.0);
    EXPECT_FALSE(bv.BValueBackground(peak.data(), bb.data(), y.data(), 0.0, 1.0, 20, 190, 190, y1, y2, 60.0, 1.0));
    EXPECT_EQ(bb[100], -1.0);
    // The channel of the B point is passed by hand because the refused call above left kb at 0.
    // Channel 195 lies beyond the end limit 190 but still within the 200 channels.
    ASSERT_TRUE(bv.BValueBackground(peak.data(), bb.data(), y.data(), 0.0, 1.0, 20, 190, 195, y1, y2, 60.0, 1.0));
    EXPECT_NEAR(bb[190], y2, 1e-9);
    for (int k = 20; k <= 190; ++k)
        EXPECT_TRUE(std::isfinite(bb[At(k)]));
}
