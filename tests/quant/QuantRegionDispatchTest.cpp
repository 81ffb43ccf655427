// The background passes: every type code on regular and irregular scans, the
// end values (averaged, fitted, offset) and the passes' own rules.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using region_test::MakeRegion;
using region_test::PeakOnStep;
using region_test::Spectrum;

namespace {

// A falling spectrum (higher at low abscissa, as on a kinetic-energy scale):
// 201 channels at 100 .. 300 eV with a peak at 200 eV.
Spectrum Falling()
{
    return PeakOnStep(201, 100.0, 1.0, 200.0, 6.0, 900.0, 150.0, -100.0);
}

// Codes whose first pass on a regular scan leaves the region as the data.
// (U 3A Tougaard extends an earlier region's background and adds nothing to a
// copy of the data.)
const std::set<int> kKeepsDataRegular = {12, 13, 15, 16, 17, 22, 31, 32, 35, 51, 52, 53, 54, 59, 69, 74};
// Codes whose irregular result depends on the channel order, not only on the
// abscissa: D Parameter splits at half the channel count, and the spline
// refit places its knots by channel.
const std::set<int> kChannelOrdered = {23, 27, 80};
// Codes that compute nothing on irregular scans, or give back the data here.
const std::set<int> kKeepsDataIrregular = {0,  12, 13, 15, 16, 17, 22, 24, 25, 26, 28, 29, 30, 31, 32, 33, 35, 38,
                                           43, 44, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 58, 59, 60, 69, 74, 76, 84};

}  // namespace

TEST(QuantRegionDispatch, EveryTypeCodeRunsOnRegularScans)
{
    CScopedSettings settings;
    const Spectrum s = Falling();
    for (int code = 0; code < kNumberOfBackgroundTypes; ++code) {
        CQuantRegion r = MakeRegion(code, 130.0, 270.0, 2);
        std::vector<double> b = s.y;
        ASSERT_TRUE(r.CalculateBackground(s.y.data(), s.Size(), s.x0, s.step, b.data(), false, false)) << code;
        bool changed = false;
        for (int i = 0; i < s.Size(); ++i) {
            ASSERT_TRUE(std::isfinite(b[static_cast<std::size_t>(i)])) << code << " at " << i;
            changed = changed || b[static_cast<std::size_t>(i)] != s.y[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(changed, kKeepsDataRegular.count(code) == 0) << BackgroundTypeNames[code];
        double b_, c_, d_, t0_;
        r.GetCrossSection(b_, c_, d_, t0_);
        EXPECT_TRUE(std::isfinite(b_) && std::isfinite(c_) && std::isfinite(d_) && std::isfinite(t0_)) << code;
    }
    // The added Tougaard types put their tail on in the second pass.
    for (int code : {CQuantRegion::BG_U_PLUS_TOUGAARD, CQuantRegion::BG_C_PLUS_TOUGAARD, CQuantRegion::BG_E_PLUS_TOUGAARD}) {
        CQuantRegion r = MakeRegion(code, 130.0, 270.0, 2);
        std::vector<double> b = s.y;
        ASSERT_TRUE(r.CalculateBackgroundSecondPass(s.y.data(), s.Size(), s.x0, s.step, b.data()));
        EXPECT_NE(b, s.y) << code;
    }
    CQuantRegion bad = MakeRegion(85, 130.0, 270.0);
    std::vector<double> b = s.y;
    EXPECT_FALSE(bad.CalculateBackground(s.y.data(), s.Size(), s.x0, s.step, b.data(), false, false));
    EXPECT_FALSE(bad.CalculateBackgroundSecondPass(s.y.data(), s.Size(), s.x0, s.step, b.data()));
}

TEST(QuantRegionDispatch, EveryTypeCodeRunsOnIrregularScansInEitherOrder)
{
    CScopedSettings settings;
    const Spectrum s = Falling();
    const std::vector<double> x = s.Abscissa();
    const std::vector<double> x_down(x.rbegin(), x.rend());
    const std::vector<double> y_down(s.y.rbegin(), s.y.rend());
    for (int code = 0; code < kNumberOfBackgroundTypes; ++code) {
        CQuantRegion up = MakeRegion(code, 130.0, 270.0, 2);
        CQuantRegion down = up;
        std::vector<double> b = s.y, b_down = y_down;
        ASSERT_TRUE(up.CalculateBackgroundIrregular(s.y.data(), x.data(), 0.0, s.Size(), b.data(), false)) << code;
        ASSERT_TRUE(down.CalculateBackgroundIrregular(y_down.data(), x_down.data(), 0.0, s.Size(), b_down.data(),
                                                      false));
        bool changed = false;
        for (int i = 0; i < s.Size(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            ASSERT_TRUE(std::isfinite(b[k])) << code;
            if (kChannelOrdered.count(code) == 0) {
                EXPECT_NEAR(b[k], b_down[s.y.size() - 1 - k], 1e-6 * (1.0 + std::fabs(b[k])))
                    << BackgroundTypeNames[code] << " at " << i;
            }
            changed = changed || b[k] != s.y[k];
        }
        EXPECT_EQ(changed, kKeepsDataIrregular.count(code) == 0) << BackgroundTypeNames[code];
    }
}

// On a scan whose abscissae are evenly spaced, a type computed on both kinds
// of scan gives one background: the irregular variants address the points
// through their lists, nothing else.
TEST(QuantRegionDispatch, IrregularVariantsAgreeWithTheRegularOnAnEvenScan)
{
    CScopedSettings settings;
    const Spectrum s = Falling();
    const std::vector<double> x = s.Abscissa();
    // The types whose row names one algorithm for both scans. Not here: the
    // Shirley types (a scaled running area on point lists), Bilinear (its
    // windows count the average width as stored on regular scans, as shown
    // on irregular ones, and the regular lines meet at their crossing) and
    // Extrap Linear with a curvature B (per channel squared about the middle
    // on regular scans, per abscissa unit squared from the first point on
    // irregular ones).
    const int same_algorithm[] = {1,  4,  5,  6,  7,  8,  9,  31, 36, 37, 41, 42, 56, 57, 61,
                                  62, 63, 64, 68, 69, 72, 73, 77, 78, 79, 81, 82};
    for (int code : same_algorithm) {
        CQuantRegion regular = MakeRegion(code, 130.0, 270.0, 2);
        if (code == CQuantRegion::BG_EXTRAP_LINEAR)
            regular.SetCrossSection(0.0, 0.0, 0.0, 9.3);
        CQuantRegion irregular = regular;
        std::vector<double> b = s.y, bi = s.y;
        ASSERT_TRUE(regular.CalculateBackground(s.y.data(), s.Size(), s.x0, s.step, b.data(), false, false));
        ASSERT_TRUE(irregular.CalculateBackgroundIrregular(s.y.data(), x.data(), 0.0, s.Size(), bi.data(), false));
        double worst = 0.0;
        int at = -1;
        for (int i = 0; i < s.Size(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double d = std::fabs(b[k] - bi[k]) / (1.0 + std::fabs(b[k]));
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        EXPECT_LT(worst, 1e-6) << BackgroundTypeNames[code] << " (" << code << ") differs most at channel " << at
                               << ": " << b[static_cast<std::size_t>(std::max(at, 0))] << " regular, "
                               << bi[static_cast<std::size_t>(std::max(at, 0))] << " irregular";
    }
}

TEST(QuantRegionDispatch, IrregularPassNeedsThreePointsAndSortsUnorderedAbscissae)
{
    const std::vector<double> y = {5, 10, 40, 10, 5, 4};
    std::vector<double> b = y;
    // Two points between the limits: refused.
    const std::vector<double> x = {1, 2, 3, 4, 5, 6};
    CQuantRegion two = MakeRegion(CQuantRegion::BG_LINEAR, 2.0, 3.0);
    EXPECT_FALSE(two.CalculateBackgroundIrregular(y.data(), x.data(), 0.0, 6, b.data(), false));
    // An unordered scan: the line runs by abscissa, whatever the channel order.
    const std::vector<double> shuffled = {1, 5, 3, 2, 4, 6};
    CQuantRegion r = MakeRegion(CQuantRegion::BG_LINEAR, 1.0, 5.0);
    ASSERT_TRUE(r.CalculateBackgroundIrregular(y.data(), shuffled.data(), 0.0, 6, b.data(), false));
    // y1 = y at abscissa 1 (5), y2 = y at abscissa 5 (10).
    EXPECT_DOUBLE_EQ(b[0], 5.0);
    EXPECT_DOUBLE_EQ(b[3], 6.25);
    EXPECT_DOUBLE_EQ(b[2], 7.5);
    EXPECT_DOUBLE_EQ(b[4], 8.75);
    EXPECT_DOUBLE_EQ(b[1], 10.0);
    EXPECT_EQ(b[5], 4.0) << "outside the limits";
    double lo = 0.0, hi = 0.0;
    r.GetSplineRange(lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 5.0);
}

TEST(QuantRegionDispatch, LinearBackgroundBetweenAveragedEndPoints)
{
    // 40 channels 0..39, data y_i = (7 i^2 + 13 i) % 31, region 10..30.
    std::vector<double> y;
    for (int i = 0; i < 40; ++i)
        y.push_back((7 * i * i + 13 * i) % 31);
    // Averages over 2w + 1 channels around 10 and around 30, worked by hand
    // from y8..y12 = 25, 2, 24, 29, 17 and y28..y32 = 24, 2, 25, 0, 20.
    struct Case {
        int w;
        double y1, y2;
    } cases[] = {{0, 24.0, 25.0}, {1, 55.0 / 3.0, 27.0 / 3.0}, {2, 97.0 / 5.0, 71.0 / 5.0}};
    for (const Case& c : cases) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_LINEAR, 10.0, 30.0, c.w);
        std::vector<double> b = y;
        ASSERT_TRUE(r.CalculateBackground(y.data(), 40, 0.0, 1.0, b.data(), false, false));
        for (int i = 10; i <= 30; ++i)
            EXPECT_NEAR(b[static_cast<std::size_t>(i)], c.y1 + (i - 10) * (c.y2 - c.y1) / 20.0, 1e-12) << c.w;
        EXPECT_EQ(b[9], y[9]);
        EXPECT_EQ(b[31], y[31]);
        double y1 = 0.0, y2 = 0.0;
        EXPECT_TRUE(r.GetEndValues(y.data(), 40, 10, 30, y1, y2));
        EXPECT_NEAR(y1, c.y1, 1e-12);
        EXPECT_NEAR(y2, c.y2, 1e-12);
        EXPECT_DOUBLE_EQ(r.GetWindowHalfWidth(), c.w);
    }
    // An end closer than w to the data edge: neither end is averaged.
    CQuantRegion edge = MakeRegion(CQuantRegion::BG_LINEAR, 1.0, 30.0, 2);
    double y1 = 0.0, y2 = 0.0;
    edge.GetEndValues(y.data(), 40, 1, 30, y1, y2);
    EXPECT_EQ(y1, y[1]);
    EXPECT_EQ(y2, y[30]);
}

TEST(QuantRegionDispatch, SavitzkyGolayEndFitAndOffsets)
{
    // On a parabola the degree-2 fit over 5 channels gives the value itself.
    std::vector<double> y;
    for (int i = 0; i < 40; ++i)
        y.push_back(0.5 * i * i);
    CQuantRegion r = MakeRegion(CQuantRegion::BG_LINEAR, 10.0, 30.0, 2);
    r.SetAverageWidthMode(1);
    double y1 = 0.0, y2 = 0.0;
    r.GetEndValues(y.data(), 40, 10, 30, y1, y2);
    EXPECT_NEAR(y1, 50.0, 1e-9);
    EXPECT_NEAR(y2, 450.0, 1e-9);
    r.SetAverageWidthMode(0);
    r.GetEndValues(y.data(), 40, 10, 30, y1, y2);
    EXPECT_NEAR(y1, 51.0, 1e-9) << "the plain mean of a parabola lies above it";
    // Offsets lower the ends, except for D Parameter and Flex Shirley.
    const std::vector<double> flat(40, 100.0);
    for (int type : {CQuantRegion::BG_LINEAR, CQuantRegion::BG_D_PARAMETER, CQuantRegion::BG_FLEX_SHIRLEY}) {
        CQuantRegion o = MakeRegion(type, 10.0, 30.0);
        o.SetParameter(CQuantRegion::PARAM_START_OFFSET, 20.0);
        o.GetEndValues(flat.data(), 40, 10, 30, y1, y2);
        EXPECT_EQ(y1, type == 1 ? 80.0 : 100.0);
        EXPECT_EQ(y2, 100.0);
    }
}

TEST(QuantRegionDispatch, LevelsLimitsAndChannelRules)
{
    const Spectrum s = Falling();
    struct Case {
        int type;
        double start, end;
        bool ok;
    } cases[] = {
        {0, 130.0, 270.0, true}, {35, 130.0, 270.0, true}, {21, 50.0, 400.0, true}, {1, 50.0, 400.0, false},
    };
    for (const Case& c : cases) {
        CQuantRegion r = MakeRegion(c.type, c.start, c.end);
        r.SetParameter(CQuantRegion::PARAM_START_OFFSET, 10.0);
        std::vector<double> b = s.y;
        EXPECT_EQ(r.CalculateBackground(s.y.data(), s.Size(), s.x0, s.step, b.data(), false, false), c.ok);
        if (!c.ok) {
            EXPECT_EQ(b, s.y);
            continue;
        }
        int first = 0, last = 0;
        r.GetChannelRange(s.Size(), s.x0, s.step, first, last);
        const double y1 = 0.9 * s.y[static_cast<std::size_t>(first)];
        const double y2 = s.y[static_cast<std::size_t>(last)];
        if (c.type == 0) {
            for (int i = first; i <= last; ++i)
                EXPECT_EQ(b[static_cast<std::size_t>(i)], std::min(y1, y2));
        } else if (c.type == 35) {
            EXPECT_EQ(b[static_cast<std::size_t>(first)], y1);
            EXPECT_EQ(b[static_cast<std::size_t>(last)], y2);
            EXPECT_EQ(b[static_cast<std::size_t>(first + 1)], s.y[static_cast<std::size_t>(first + 1)]);
        } else {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(last, s.Size() - 1);
            EXPECT_EQ(b[50], 0.0);
        }
    }
}

TEST(QuantRegionDispatch, ParametersNeverBecomeInfinite)
{
    // A Quadratic whose vertex would lie beyond any double: C and D keep
    // their values rather than taking inf into the region line.
    std::vector<double> y(30, 0.0);
    y[5] = 1e300;
    CQuantRegion r = MakeRegion(CQuantRegion::BG_QUADRATIC, 5.0, 25.0);
    r.SetCrossSection(7.0, 8.0, 9.0, 1e-150);
    std::vector<double> b = y;
    ASSERT_TRUE(r.CalculateBackground(y.data(), 30, 0.0, 1.0, b.data(), false, false));
    double pb, pc, pd, pt;
    r.GetCrossSection(pb, pc, pd, pt);
    EXPECT_TRUE(std::isfinite(pc));
    EXPECT_TRUE(std::isfinite(pd));
    EXPECT_EQ(pc, 8.0);
    EXPECT_EQ(pd, 9.0);
}

TEST(QuantRegionDispatch, CodesThatShareAnAlgorithmGiveItsResult)
{
    CScopedSettings settings;
    // Falling and rising spectra: the Tougaard-or-line codes take the line
    // when the low-abscissa end is the lower one.
    const Spectrum falling = Falling();
    const Spectrum rising = PeakOnStep(201, 100.0, 1.0, 200.0, 6.0, 900.0, 50.0, 100.0);
    const auto regular = [](const Spectrum& s, int code) {
        CQuantRegion r = MakeRegion(code, 130.0, 270.0, 2);
        std::vector<double> b = s.y;
        EXPECT_TRUE(r.CalculateBackground(s.y.data(), s.Size(), s.x0, s.step, b.data(), false, false)) << code;
        return b;
    };
    const auto irregular = [](const Spectrum& s, int code) {
        CQuantRegion r = MakeRegion(code, 130.0, 270.0, 2);
        std::vector<double> b = s.y;
        const std::vector<double> x = s.Abscissa();
        EXPECT_TRUE(r.CalculateBackgroundIrregular(s.y.data(), x.data(), 0.0, s.Size(), b.data(), false)) << code;
        return b;
    };
    struct Case {
        int code, same_as;
        bool rise;
    } regular_cases[] = {{47, 1, false}, {48, 1, false}, {49, 1, false}, {57, 1, true}, {68, 1, true}};
    for (const Case& c : regular_cases) {
        const Spectrum& s = c.rise ? rising : falling;
        EXPECT_EQ(regular(s, c.code), regular(s, c.same_as)) << BackgroundTypeNames[c.code];
    }
    EXPECT_NE(regular(falling, 57), regular(falling, 1)) << "a falling spectrum takes the Tougaard background";
    Case irregular_cases[] = {{14, 1, true}, {57, 1, true}, {68, 1, true}, {65, 21, false}, {83, 21, false}};
    for (const Case& c : irregular_cases) {
        const Spectrum& s = c.rise ? rising : falling;
        EXPECT_EQ(irregular(s, c.code), irregular(s, c.same_as)) << BackgroundTypeNames[c.code];
    }
    const std::vector<double> zero = irregular(falling, 21);
    for (int i = 131; i <= 269; ++i)
        EXPECT_EQ(zero[static_cast<std::size_t>(i - 100)], 0.0) << "level 0 at " << i;
}
