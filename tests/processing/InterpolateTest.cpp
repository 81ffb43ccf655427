/*
 * Exercises a lookup table that answers a value for an abscissa, loaded either as evenly spaced
 * values or as separate abscissa and value arrays. The tests load a table, query it inside and
 * beyond its ends, and compare the answers with hand-worked numbers or a known function. The query
 * methods differ in what they give outside the table, and a refused load must leave the earlier
 * contents in place.
 */
#include "numerics/Interpolate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Case {
    double x;
    double y;
};

TEST(Interpolate, RegularTable)
{
    const double values[] = {5, 15, 25};
    CInterpolate t;
    EXPECT_EQ(t.Interpolate(1.0), CInterpolate::kEmpty) << "empty table";
    ASSERT_TRUE(t.SetRegular(0.0, 10.0, 3, values));
    // The three values stand at 0, 5 and 10, so 2.5 gives 10, halfway between 5 and 15. At 12,
    // less than a step past the end, the last value holds; at 15 and at -0.1 the answer is -1e300.
    const Case cases[] = {{2.5, 10}, {10, 25}, {12, 25}, {15, -1e300}, {-0.1, -1e300}, {0, 5}, {7.5, 20}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(t.Interpolate(c.x, 0, 0), c.y) << c.x;
    const Case clamped[] = {{-3, 5}, {99, 25}, {2.5, 10}};
    for (const Case& c : clamped)
        EXPECT_DOUBLE_EQ(t.InterpolateClamped(c.x), c.y) << c.x;
    // The end intervals rise by 2 per unit, so 15 gives 25 + 5 * 2 = 35.
    const Case extrapolated[] = {{-5, -5}, {15, 35}, {2.5, 10}};
    for (const Case& c : extrapolated)
        EXPECT_DOUBLE_EQ(t.Extrapolate(c.x), c.y) << c.x;
    // A whole step below the start still counts as inside, a whole step above the end does not.
    const Case zero[] = {{-5, 5}, {2.5, 5}, {7.5, 20}, {12, 25}, {15, 0}, {-5.1, 0}};
    for (const Case& c : zero)
        EXPECT_DOUBLE_EQ(t.InterpolateZeroOutside(c.x), c.y) << c.x;

    CInterpolate down;
    // With the start above the end, the first value belongs to 10 and the last to 0; 7.5 lies
    // between 5 and 15.
    ASSERT_TRUE(down.LoadRegular(10.0, 0.0, 3, values));
    EXPECT_DOUBLE_EQ(down.Interpolate(7.5), 10.0);
}

TEST(Interpolate, FailedLoadsKeepThePreviousTable)
{
    const double values[] = {5, 15, 25};
    CInterpolate t;
    ASSERT_TRUE(t.SetRegular(0.0, 10.0, 3, values));
    // A span of 1e-13 counts as empty, as a step derived from it would be useless.
    EXPECT_FALSE(t.SetRegular(1.0, 1.0 + 1e-13, 3, values));
    EXPECT_FALSE(t.SetRegular(0.0, 10.0, 1, values));
    EXPECT_FALSE(t.SetRegular(0.0, 10.0, 3, nullptr));
    EXPECT_FALSE(t.SetIrregular(values, 1, values, 0.0));
    EXPECT_FALSE(t.SetIrregular(nullptr, 3, values, 0.0));
    EXPECT_DOUBLE_EQ(t.Interpolate(2.5), 10.0);
    EXPECT_FALSE(t.IsIrregular());
}

TEST(Interpolate, IrregularTableSortsAndAnswersOneIntervalBeyond)
{
    const double x[] = {3, 1, 2};
    const double y[] = {40, 20, 30};
    CInterpolate t;
    ASSERT_TRUE(t.SetIrregular(x, 3, y, 0.0));
    EXPECT_TRUE(t.IsIrregular());
    EXPECT_EQ(t.GetStart(), 1.0);
    EXPECT_EQ(t.GetEnd(), 3.0);
    // Sorted, the line is 10 x + 10. It is carried on for one interval at both ends, inclusive (0
    // gives 10, 4 gives 50), and beyond that the answer is 0.
    const Case cases[] = {{2.5, 35}, {0.5, 15}, {0, 10}, {-0.5, 0}, {3.9, 49}, {4, 50}, {4.5, 0}, {1, 20}, {2, 30}};
    for (const Case& c : cases)
        EXPECT_NEAR(t.Interpolate(c.x, 0, 0), c.y, 1e-12) << c.x;
    EXPECT_NEAR(t.Interpolate(-0.5, 0.5, 0), 5.0, 1e-12) << "tolerance below widens the answer";

    // A longer table, loaded out of order and unevenly spaced: within every
    // interval, the straight line between its ends.
    const std::vector<double> lx = {0.3, 4.0, 1.1, 2.9, 0.0, 5.5, 2.0, 4.6};
    std::vector<double> ly;
    for (double v : lx)
        ly.push_back(v * v + 1.0);
    CInterpolate longer;
    ASSERT_TRUE(longer.SetIrregular(lx.data(), static_cast<int>(lx.size()), ly.data(), 0.0));
    std::vector<double> sx = lx;
    std::sort(sx.begin(), sx.end());
    for (int j = 0; j <= 550; ++j) {
        const double at = 0.01 * j;
        std::size_t i = 0;
        // Stopping at the last pair keeps sx[i + 1] valid; on a shared point both neighbouring
        // chords agree.
        while (i + 2 < sx.size() && at > sx[i + 1])
            ++i;
        const double chord =
            sx[i] * sx[i] + 1.0 + (sx[i + 1] + sx[i]) * (at - sx[i]);  // slope of x^2 + 1 between sx[i] and sx[i + 1]
        EXPECT_NEAR(longer.Interpolate(at, 0, 0), chord, 1e-9) << at;
    }

    CInterpolate shifted;
    ASSERT_TRUE(shifted.LoadIrregular(x, 3, y, 100.0));
    EXPECT_DOUBLE_EQ(shifted.Interpolate(101.0), 20.0);
    EXPECT_DOUBLE_EQ(shifted.Interpolate(102.5), 35.0);
    EXPECT_DOUBLE_EQ(shifted.Interpolate(103.0), 40.0);
}

TEST(Interpolate, EqualAbscissaeKeepTheirLoadOrder)
{
    const double x[] = {2, 1, 2, 3};
    const double y[] = {200, 100, 222, 300};
    CInterpolate t;
    ASSERT_TRUE(t.SetIrregular(x, 4, y, 0.0));
    const double at = t.Interpolate(2.0);
    EXPECT_TRUE(at == 200.0 || at == 222.0) << at;
    // Had the two equal abscissae changed places, this would give 161 and the next check 250.
    EXPECT_DOUBLE_EQ(t.Interpolate(1.5), 150.0) << "the first 2 (value 200) follows 1";
    EXPECT_DOUBLE_EQ(t.Interpolate(2.5), 261.0) << "the second 2 (value 222) precedes 3";
}

TEST(Interpolate, ScaleValuesAndAbscissa)
{
    const double values[] = {1, 2, 3};
    CInterpolate t;
    t.SetRegular(0.0, 2.0, 3, values);
    t.ScaleValues(10.0);
    t.ScaleAbscissa(2.0);
    EXPECT_DOUBLE_EQ(t.Interpolate(2.0), 20.0);
    EXPECT_EQ(t.GetEnd(), 4.0);
}

TEST(Interpolate, LargeUnsortedLoadIsFastAndCorrect)
{
    const int n = 200000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        // Abscissae run from 199999 down to 0, so a quadratic sort would need some 2 * 10^10
        // steps.
        x[static_cast<std::size_t>(i)] = n - 1 - i;
        y[static_cast<std::size_t>(i)] = 2.0 * (n - 1 - i);
    }
    CInterpolate t;
    ASSERT_TRUE(t.SetIrregular(x.data(), n, y.data(), 0.0));
    EXPECT_DOUBLE_EQ(t.Interpolate(12345.5), 24691.0);
}

}  // namespace
