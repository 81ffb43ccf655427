/*
 * Checks a natural cubic spline through its two calls, Fit and Evaluate. Fit takes the knots and
 * reports whether it accepted them; Evaluate then returns the curve's value, or a sentinel when
 * there is no fit or x is out of range. The tests cover reference values, small cases worked by
 * hand, refused knots and the independence of copies.
 */
#include "numerics/CubicSpline.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(CubicSpline, MatchesScipyNaturalSpline)
{
    // tests/tools/spline_peaks_reference.py: CubicSpline(x, y, bc_type='natural').
    const struct {
        // Knots, then pairs of abscissa and expected value; the first case has uneven spacing, the
        // second unit spacing.
        std::vector<double> x, y;
        std::vector<std::pair<double, double>> values;
    } cases[] = {
        {{0.0, 0.7, 1.5, 2.1, 3.6, 4.0, 5.5},
         {1.0, 2.5, 0.3, -1.0, 2.0, 2.2, 0.0},
         {{0, 1},
          {0.35, 2.0715185889050702},
          {0.5, 2.3713876048093949},
          {0.7, 2.5},
          {1.2, 1.3772896830442434},
          {2, -0.92171390507058426},
          {2.5, -0.67057128685250589},
          {3, 0.59320157989589939},
          {3.9, 2.2038203151936289},
          {4.6, 1.6913555478936786},
          {5, 1.0198731079426526},
          {5.5, 0.0}}},
        {{0, 1, 2, 3, 4, 5},
         {0, 2, 3, 3, 2, 0},
         {{0, 0},
          {0.35, 0.76465789473684198},
          {0.5, 1.0789473684210524},
          {0.7, 1.475157894736842},
          {1.2, 2.2909473684210528},
          {2, 3},
          {2.5, 3.1184210526315792},
          {3, 3},
          {3.9, 2.1516315789473683},
          {4.6, 0.87073684210526392},
          {5, 0}}},
    };
    for (const auto& c : cases) {
        CCubicSpline spline;
        ASSERT_TRUE(spline.Fit(c.x, c.y));
        for (const auto& [x, value] : c.values)
            EXPECT_NEAR(spline.Evaluate(x), value, 1e-12) << "x = " << x;
    }
}

TEST(CubicSpline, SmallKnotSets)
{
    CCubicSpline spline;
    // Second derivatives 0, -4, 4, 0.
    ASSERT_TRUE(spline.Fit({0, 1, 2, 3}, {0, 1, 0, 1}));
    // With unit spacing the midpoint is the mean of the end values minus a sixteenth of the summed
    // second derivatives: 0.5 + 4/16 = 0.75.
    EXPECT_NEAR(spline.Evaluate(0.5), 0.75, 1e-14);
    EXPECT_NEAR(spline.Evaluate(1.5), 0.5, 1e-14);
    EXPECT_NEAR(spline.Evaluate(1.0), 1.0, 1e-14);
    EXPECT_NEAR(spline.Evaluate(3.0), 1.0, 1e-14);
    // Knots on a line give the line.
    ASSERT_TRUE(spline.Fit({0, 1, 2, 3}, {1, 3, 5, 7}));
    EXPECT_NEAR(spline.Evaluate(2.5), 6.0, 1e-14);
    EXPECT_NEAR(spline.Evaluate(0.25), 1.5, 1e-14);
}

TEST(CubicSpline, RejectedKnotsKeepTheEarlierFit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // In order: too few knots, a repeated x, a descending x, y too short, y too long, a NaN,
        // and a step of 1e-41, which is still positive and so passes a plain ordering test.
        std::vector<double> x, y;
    } rejected[] = {
        {{0, 1, 2}, {1, 2, 3}},
        {{0, 1, 1, 2}, {1, 2, 3, 4}},
        {{0, 2, 1, 3}, {1, 2, 3, 4}},
        {{0, 1, 2, 3}, {1, 2, 3}},
        {{0, 1, 2, 3}, {1, 2, 3, 4, 5}},
        {{0, 1, nan, 3}, {1, 2, 3, 4}},
        {{0, 1e-41, 2, 3}, {1, 2, 3, 4}},
    };
    CCubicSpline spline;
    ASSERT_TRUE(spline.Fit({0, 1, 2, 3}, {0, 1, 0, 1}));
    for (const auto& r : rejected) {
        EXPECT_FALSE(spline.Fit(r.x, r.y)) << r.x.size() << " knots";
        // 0.75 belongs to the first fit; the line y = x + 1 in several rejected sets would give
        // 1.5.
        EXPECT_NEAR(spline.Evaluate(0.5), 0.75, 1e-14);
    }
}

TEST(CubicSpline, SentinelsAndCopies)
{
    CCubicSpline spline;
    EXPECT_EQ(spline.Evaluate(1.0), CCubicSpline::kUnfitted);
    EXPECT_EQ(CCubicSpline::kUnfitted, -1e200);
    EXPECT_EQ(CCubicSpline::kOutside, -2e200);
    ASSERT_TRUE(spline.Fit({0, 1, 2, 3}, {0, 1, 0, 1}));
    EXPECT_EQ(spline.Evaluate(-0.1), CCubicSpline::kOutside);
    EXPECT_EQ(spline.Evaluate(3.0001), CCubicSpline::kOutside);
    // NaN compares false with both ends, so a plain x < first or x > last test would miss it.
    EXPECT_EQ(spline.Evaluate(std::numeric_limits<double>::quiet_NaN()), CCubicSpline::kOutside);

    CCubicSpline copy(spline);
    CCubicSpline assigned;
    assigned = spline;
    // Refitting the source to y = 2x + 1 exposes shared storage: the copies would then give 2 and
    // 4 below.
    ASSERT_TRUE(spline.Fit({0, 1, 2, 3}, {1, 3, 5, 7}));
    EXPECT_NEAR(copy.Evaluate(0.5), 0.75, 1e-14);
    EXPECT_NEAR(assigned.Evaluate(1.5), 0.5, 1e-14);
}

}  // namespace
