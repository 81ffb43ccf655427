/*
 * Checks how a CVamasBlock turns its abscissa settings into displayed axes, indices, interpolated
 * values, segments and image sizes. Tests size a block first, then set its abscissa and, where
 * values matter, write into its ordinate storage through a raw pointer before querying it. Regular
 * scans compute positions from start and increment. Irregular ones read them from a corresponding
 * variable once the block is switched over. The calibration shift is a separate field, and the
 * tests pin down which queries apply it.
 */
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void VamasBlockAbscissaFill(CVamasBlock& b, int variables, int points)
{
    b.SetNumberOfCorrespondingVariables(variables);
    b.InitialiseOrdinates(points);
}

// Hands back the block's own storage for variable v, not a copy, so writes through the pointer
// change what later queries see. The count and return code are dropped; if GetOrdinateArray sets
// no pointer, the result stays null.
double* Array(CVamasBlock& b, int v)
{
    double* y = nullptr;
    int n = 0;
    b.GetOrdinateArray(v, n, y);
    return y;
}

// Al K alpha, 1486.6 eV: BE = 1486.6 - KE.
TEST(VamasBlockAbscissa, BindingEnergyScaleFromStoredKineticEnergy)
{
    // The increment is the stored kinetic energy step; start, step and end describe the axis
    // expected on display.
    struct Case {
        double increment;
        double start, step, end;
    } cases[] = {
        {-0.1, 1200.0, 0.1, 1210.0},  // KE 286.6 falling to 276.6: BE 1200 to 1210
        {+0.1, 1190.0, 0.1, 1200.0},  // KE 286.6 rising to 296.6: BE 1200 down to 1190
    };
    for (const Case& c : cases) {
        CVamasBlock b;
        VamasBlockAbscissaFill(b, 1, 101);
        b.SetSourceEnergy(1486.6);
        b.SetAbscissaStart(1486.6 - 1200.0);
        b.SetAbscissaIncrement(c.increment);
        b.SetBindingEnergyDisplay(1);
        double start = 0.0, step = 0.0;
        int count = 0;
        EXPECT_EQ(b.GetAbscissa(start, step, count, 0), 1);
        EXPECT_NEAR(start, c.start, 1e-9);
        EXPECT_NEAR(step, c.step, 1e-12);
        EXPECT_EQ(count, 101);
        EXPECT_NEAR(b.GetDisplayAbscissaStart(), c.start, 1e-9);
        EXPECT_NEAR(b.GetDisplayAbscissaStep(), c.step, 1e-12);
        // 101 points span 100 steps, so the first case ends at 1200 + 100 x 0.1 = 1210.
        EXPECT_NEAR(b.GetDisplayAbscissaEnd(), c.end, 1e-9);
        // Point by point the displayed value is 1486.6 - KE.
        std::vector<double> x;
        ASSERT_EQ(b.GetAbscissaValues(x), 1);
        for (int i = 0; i < 101; i += 25) {
            // The displayed axis ascends in both cases. A rising kinetic energy is therefore read
            // backwards: for +0.1, i = 0 is stored point 100, KE 296.6, shown as 1190.
            const int stored_index = c.increment < 0 ? i : 100 - i;
            const double ke = (1486.6 - 1200.0) + stored_index * c.increment;
            EXPECT_NEAR(x[static_cast<std::size_t>(i)], 1486.6 - ke, 1e-9);
        }
    }
}

TEST(VamasBlockAbscissa, CalibrationShiftResamplingAndUnsetSource)
{
    CVamasBlock b;
    VamasBlockAbscissaFill(b, 1, 11);
    b.SetAbscissaStart(100.0);
    b.SetAbscissaIncrement(0.5);
    b.m_calibration_shift = 0.5;
    double start = 0.0, step = 0.0;
    int count = 0;
    // The last argument is the raw flag. With 0 the shift is added to the stored start: 100.0 +
    // 0.5 = 100.5.
    b.GetAbscissa(start, step, count, 0);
    EXPECT_DOUBLE_EQ(start, 100.5);
    EXPECT_DOUBLE_EQ(b.GetDisplayAbscissaStart(), 100.0) << "no shift in the display start";
    // A resampled block answers with its resampled start and step as they are: 7.0, not 7.5, so
    // the calibration shift is not added again.
    b.m_resampled = 1;
    b.m_resampled_start = 7.0;
    b.m_resampled_step = 2.0;
    b.GetAbscissa(start, step, count, 0);
    EXPECT_EQ(start, 7.0);
    EXPECT_EQ(step, 2.0);
    b.GetAbscissa(start, step, count, 1);
    EXPECT_DOUBLE_EQ(start, 100.5) << "raw flag: stored abscissa plus shift";

    CVamasBlock be;
    VamasBlockAbscissaFill(be, 1, 3);
    be.SetBindingEnergyDisplay(1);
    be.SetAbscissaIncrement(-1.0);
    be.GetAbscissa(start, step, count, 0);
    // The bound is loose because only the magnitude matters: a start this large shows that the
    // source energy was never set.
    EXPECT_GT(start, 9e36) << "unset source energy gives a start near 1e37";
}

TEST(VamasBlockAbscissa, FindInSortedValues)
{
    double up[10], down[10];
    for (int i = 0; i < 10; ++i) {
        up[i] = i;
        down[i] = 9 - i;
    }
    // Values off either end are clamped to the first or last index. In between, the answer is one
    // of the two enclosing indices and not always the nearer: 0.7 gives 0 although 1 is closer,
    // while 2.5 gives 3 and 4.5 gives 4.
    const struct {
        double x;
        int index;
    } cases[] = {{2.5, 3}, {4.5, 4}, {8.9, 9}, {0.7, 0}, {-1.0, 0}, {10.0, 9}, {5.0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(CVamasBlock::FindInSortedValues(c.x, 0.0, up, 10), c.index) << c.x;
    // 12.5 - 10.0 = 2.5, which lands on 3 as in the first case above.
    EXPECT_EQ(CVamasBlock::FindInSortedValues(12.5, 10.0, up, 10), 3) << "offset subtracted";
    EXPECT_EQ(CVamasBlock::FindInSortedValues(10.0, 0.0, down, 10), 0);
    EXPECT_EQ(CVamasBlock::FindInSortedValues(-1.0, 0.0, down, 10), 9);
    EXPECT_EQ(CVamasBlock::FindInSortedValues(6.5, 0.0, down, 10), 3);
    // Descending: the index the halving loop ends on, one of the two that
    // enclose the value.
    const double five_down[] = {4, 3, 2, 1, 0};
    // For example, 2.5 lies between index 1 (value 3) and index 2 (value 2) and ends on 1, while
    // 0.5 lies between indices 3 and 4 and ends on 4. Exact hits give their own index.
    const struct {
        double x;
        int index;
    } descending[] = {{3.5, 1}, {2.5, 1}, {1.5, 2}, {0.5, 4}, {3.0, 1}, {1.0, 3}, {5.0, 0}, {-1.0, 4}};
    for (const auto& c : descending)
        EXPECT_EQ(CVamasBlock::FindInSortedValues(c.x, 0.0, five_down, 5), c.index) << c.x;
    // Fewer than two values, or no array, give -1. That keeps "no answer" apart from the clamped
    // index 0.
    EXPECT_EQ(CVamasBlock::FindInSortedValues(1.0, 0.0, up, 1), -1);
    EXPECT_EQ(CVamasBlock::FindInSortedValues(1.0, 0.0, nullptr, 5), -1);
}

TEST(VamasBlockAbscissa, AbscissaToIndexOnRegularAndIrregularScans)
{
    CVamasBlock b;
    VamasBlockAbscissaFill(b, 2, 10);
    b.SetAbscissaStart(100.0);
    b.SetAbscissaIncrement(1.0);
    // The distance from the start in steps is rounded, halves upwards: 2.4 gives 2 and 2.5 gives
    // 3.
    EXPECT_EQ(b.AbscissaToIndex(102.4), 2);
    EXPECT_EQ(b.AbscissaToIndex(102.5), 3);
    // The distance counts without its sign, so one step below the start also gives 1. Nor is the
    // result limited to the ten points, as 300.0 shows; callers must check the range themselves.
    EXPECT_EQ(b.AbscissaToIndex(99.0), 1);
    EXPECT_EQ(b.AbscissaToIndex(300.0), 200);
    double lo = 0.0, hi = 0.0;
    EXPECT_EQ(b.AbscissaToIndexWithNeighbours(104.0, lo, hi), 4);
    EXPECT_EQ(lo, 103.0);
    EXPECT_EQ(hi, 105.0);
    // A zero increment has no index to offer and is answered with -1.
    b.SetAbscissaIncrement(0.0);
    EXPECT_EQ(b.AbscissaToIndex(100.0), -1);

    double* w = Array(b, 1);
    for (int i = 0; i < 10; ++i)
        w[i] = 10.0 * i;
    // Both settings are needed for an irregular scan: the switch, and the index of the variable
    // that holds the positions.
    b.SetAbscissaFromVariable(1);
    b.SetAbscissaVariableIndex(1);
    b.m_calibration_shift = 5.0;
    // The shift is taken off before the search: 35 - 5 = 30, which is stored at index 3.
    EXPECT_EQ(b.AbscissaToIndex(35.0), 3);
    EXPECT_EQ(b.AbscissaToIndexWithNeighbours(35.0, lo, hi), 3);
    EXPECT_EQ(lo, 20.0) << "stored values, without the shift";
    EXPECT_EQ(hi, 40.0);
    // 5 - 5 = 0 matches index 0, which has no lower neighbour, so the call fails.
    EXPECT_EQ(b.AbscissaToIndexWithNeighbours(5.0, lo, hi), -1);
    // The block has two variables, so index 7 names none of them.
    b.SetAbscissaVariableIndex(7);
    EXPECT_EQ(b.AbscissaToIndex(35.0), -1);
}

TEST(VamasBlockAbscissa, FindIndexRangeCoversPointsStrictlyInside)
{
    const double up[] = {1, 2, 3, 4, 5};
    const double down[] = {5, 4, 3, 2, 1};
    int first = -1, last = -1;
    // Points 2 and 3 lie inside 1.5 to 4.0. The point equal to the upper limit is left out, giving
    // indices 1 and 2; the same points in the falling array are indices 2 and 3.
    EXPECT_EQ(CVamasBlock::FindIndexRange(up, 5, 1.5, 4.0, first, last), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(CVamasBlock::FindIndexRange(down, 5, 1.5, 4.0, first, last), 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    // A single point is refused even though it lies inside the limits, and both outputs are reset
    // to 0.
    EXPECT_EQ(CVamasBlock::FindIndexRange(up, 1, 0.0, 9.0, first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST(VamasBlockAbscissa, OrdinateAndTransmissionInterpolation)
{
    CVamasBlock b;
    VamasBlockAbscissaFill(b, 2, 5);
    b.SetAbscissaStart(10.0);
    b.SetAbscissaIncrement(2.0);
    double* y = Array(b, 0);
    double* t = Array(b, 1);
    for (int i = 0; i < 5; ++i) {
        y[i] = 100.0 + 10.0 * i;
        t[i] = 1.0 + i;
    }
    // 11.0 is halfway between the points at 10 and 12, so the result is halfway between 100 and
    // 110.
    EXPECT_DOUBLE_EQ(b.GetOrdinateAt(11.0), 105.0);
    EXPECT_EQ(b.GetOrdinateAt(18.0), 1e37) << "the last point lies outside";
    EXPECT_EQ(b.GetOrdinateAt(9.0), 1e37);
    EXPECT_EQ(b.GetTransmissionAt(11.0), 1.0) << "no transmission variable";
    b.SetTransmissionIndex(1);
    // Unlike the ordinate, the transmission is extrapolated in a straight line beyond the scan: 5
    // + 1 = 6 at 20, and 1 - 1 = 0 at 8.
    EXPECT_DOUBLE_EQ(b.GetTransmissionAt(11.0), 1.5);
    EXPECT_DOUBLE_EQ(b.GetTransmissionAt(20.0), 6.0) << "extends the last interval";
    EXPECT_DOUBLE_EQ(b.GetTransmissionAt(8.0), 0.0) << "extends the first interval";
    b.SetTransmissionIndex(0);
    EXPECT_EQ(b.GetTransmissionAt(11.0), 1.0) << "not the last variable";
    // Falling abscissa: GetOrdinateAt answers 1e37.
    b.SetAbscissaIncrement(-2.0);
    // 9.0 lies between the first two points, 10 and 8, so it is the falling direction and not the
    // range that gives 1e37.
    EXPECT_EQ(b.GetOrdinateAt(9.0), 1e37);
}

TEST(VamasBlockAbscissa, InterpolateOntoGridAndArray)
{
    CVamasBlock b;
    VamasBlockAbscissaFill(b, 2, 4);
    double* y = Array(b, 0);
    double* w = Array(b, 1);
    // The positions are deliberately out of order, with y = 10 x position, so interpolation is
    // only right if the points are taken in sorted order.
    const double xs[] = {3, 1, 2, 4};
    const double ys[] = {30, 10, 20, 40};
    for (int i = 0; i < 4; ++i) {
        w[i] = xs[i];
        y[i] = ys[i];
    }
    double grid[3] = {0, 0, 0};
    EXPECT_EQ(b.InterpolateOntoGrid(1.5, 1.0, 3, grid, 0), 0) << "regular scans are refused";
    b.SetAbscissaFromVariable(1);
    b.SetAbscissaVariableIndex(1);
    b.m_calibration_shift = 1.0;
    // The grid is on the shifted axis: 2.5 - 1.0 = 1.5 gives 15, and each further step of 1 adds
    // 10.
    EXPECT_EQ(b.InterpolateOntoGrid(2.5, 1.0, 3, grid, 0), 1);
    EXPECT_DOUBLE_EQ(grid[0], 15.0);
    EXPECT_DOUBLE_EQ(grid[1], 25.0);
    EXPECT_DOUBLE_EQ(grid[2], 35.0);
    EXPECT_EQ(b.InterpolateOntoGrid(2.5, 1.0, 3, grid, 2), 0) << "no background";
    std::vector<double> values(2);
    // Selector 1 gives values of w instead of y: grid point 3.0 less the shift is 2.0, where y
    // would be 20.
    EXPECT_EQ(b.InterpolateOntoArray(3.0, 1.0, values, 1), 1);
    EXPECT_DOUBLE_EQ(values[0], 2.0);
    EXPECT_DOUBLE_EQ(values[1], 3.0);

    CVamasBlock r;
    VamasBlockAbscissaFill(r, 1, 3);
    r.SetAbscissaStart(0.0);
    r.SetAbscissaIncrement(10.0);
    r.m_calibration_shift = 5.0;
    double* ry = Array(r, 0);
    ry[0] = 0.0;
    ry[1] = 100.0;
    ry[2] = 200.0;
    std::vector<double> out(3);
    // The array form also accepts a regular scan. 10 - 5 = 5 is halfway between the first two
    // points, hence 50.
    EXPECT_EQ(r.InterpolateOntoArray(10.0, 5.0, out, 0), 1);
    EXPECT_DOUBLE_EQ(out[0], 50.0);
    EXPECT_DOUBLE_EQ(out[1], 100.0);
    EXPECT_DOUBLE_EQ(out[2], 150.0);
    // An output of one element is refused.
    std::vector<double> one(1);
    EXPECT_EQ(r.InterpolateOntoArray(10.0, 5.0, one, 0), 0);
}

TEST(VamasBlockAbscissa, AbscissaSegments)
{
    CVamasBlock b;
    VamasBlockAbscissaFill(b, 1, 5);
    double* w = Array(b, 0);
    const double xs[] = {1, 2, 3, 10, 11};
    std::copy(xs, xs + 5, w);
    std::vector<double> starts, ends;
    // The gap from 3 to 10 exceeds 2.0 and splits the values in two. Segments are listed from the
    // highest down, and starts and ends pair up by position.
    EXPECT_EQ(b.GetAbscissaSegments(2.0, starts, ends), 2);
    EXPECT_EQ(ends, (std::vector<double>{11, 3}));
    EXPECT_EQ(starts, (std::vector<double>{10, 1}));
}

TEST(VamasBlockAbscissa, ImageDimensions)
{
    struct Case {
        int points;
        int switched;
        int result, first, second;
    } cases[] = {{12, 0, 1, 3, 4}, {12, 1, 1, 4, 3}, {16, 0, 1, 4, 4}, {15, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        CVamasBlock b;
        VamasBlockAbscissaFill(b, 1, c.points);
        b.m_first_linescan_start_x = 1;
        b.m_first_linescan_finish_x = 4;  // 4 across
        b.m_first_linescan_start_y = 1;
        b.m_last_linescan_finish_y = 3;   // 3 down
        if (c.switched)
            b.SetAdditionalParameter("SWICTH_IMAGE_DIMENSIONS", kUnitsDimensionless, 1.0);
        int first = 0, second = 0;
        EXPECT_EQ(b.GetImageDimensions(first, second), c.result) << c.points;
        if (c.result) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(second, c.second);
        }
    }
}

}  // namespace

TEST(VamasBlockImage, DimensionsWrittenReadBackAsRowsAndColumns)
{
    CVamasBlock b;
    b.SetNumberOfCorrespondingVariables(1);
    b.InitialiseOrdinates(8192);
    // The product must match the number of points, 64 x 128 = 8192. Unequal sides make swapped
    // rows and columns show up.
    b.SetImageDimensions(64, 128);
    int rows = 0, columns = 0;
    ASSERT_EQ(b.GetImageDimensions(rows, columns), 1);
    EXPECT_EQ(rows, 64);
    EXPECT_EQ(columns, 128);
}
