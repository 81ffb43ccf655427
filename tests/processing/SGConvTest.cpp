/*
 * Checks the CSGConv filters by feeding them arrays and comparing what comes back with scipy
 * results, closed formulas or sums done by hand. A filter is built as a polynomial fit (width and
 * degree), a named kernel (text and width), a Gaussian window (width) or a Gaussian of given FWHM
 * and step; refused arguments leave it empty, and its methods then return false. Filtering
 * overwrites the caller's array, so the tests copy their input before each call. RowOf recovers
 * the coefficients through Apply, which lets the polynomial and kernel tests examine rows without
 * reaching into the filter's storage.
 */
#include "numerics/SGConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The row a filter applies, read back from its response to a unit impulse in
// the middle of a zero array: output i = sum_j row[j] * x[i + j - h].
std::vector<double> RowOf(const CSGConv& filter, int row_type)
{
    // The impulse at c reaches output i when i + j - h = c, so row[j] is found at c + h - j, in
    // reverse order. For width 5 the array has 21 values with the impulse at 10, and row[0] to
    // row[4] are read from x[12] down to x[8]. The impulse lies two widths from either end, so the
    // padding there contributes zeros.
    const int w = filter.m_width;
    const int h = w / 2;
    const int centre = 2 * w;
    std::vector<double> x(static_cast<std::size_t>(4 * w + 1), 0.0);
    x[static_cast<std::size_t>(centre)] = 1.0;
    // An empty result means that the filter has no such row; callers test for it.
    if (!filter.Apply(row_type, x.data(), static_cast<int>(x.size())))
        return {};
    std::vector<double> row(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j)
        row[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(centre + h - j)];
    return row;
}

void SGConvExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                const std::string& what)
{
    // The size check matters beyond the message: RowOf may return nothing, and the loop would then
    // read past the end of actual.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

TEST(SGConvSavitzkyGolay, RowsMatchScipy)
{
    // tests/tools/sgconv_reference.py: scipy.signal.savgol_coeffs(use='dot');
    // the second-derivative row is scipy's times the half-width h.
    struct Reference {
        int width, degree;
        std::vector<double> smooth, first, second, integral;
    };
    // For width 5 the smoothing and integral rows each sum to 1 and the first-derivative row to 0,
    // so a constant is kept, integrates by one step per point and has no slope. The
    // second-derivative row starts at 4/7, scipy's 2/7 times h = 2. Entries near 1e-16 are
    // rounding left over from an exact 0.
    const Reference references[] = {
        {5, 2,
         {-0.085714285714285687, 0.34285714285714264, 0.48571428571428549, 0.34285714285714275, -0.085714285714285729},
         {-0.20000000000000001, -0.10000000000000009, -1.3183898417423734e-16, 0.099999999999999867, 0.20000000000000001},
         {0.57142857142857117, -0.28571428571428586, -0.57142857142857184, -0.28571428571428609, 0.5714285714285714},
         {0.30476190476190479, 0.34761904761904755, 0.29523809523809519, 0.14761904761904762, -0.095238095238095261}},
        {7, 3,
         {-0.095238095238095288, 0.14285714285714313, 0.28571428571428586, 0.33333333333333348, 0.2857142857142857,
          0.14285714285714277, -0.09523809523809515},
         {0.087301587301587422, -0.26587301587301593, -0.23015873015873034, -8.6736173798840355e-17,
          0.23015873015873028, 0.26587301587301598, -0.087301587301587366},
         {0.35714285714285721, -4.163336342344337e-17, -0.21428571428571402, -0.28571428571428548,
          -0.21428571428571386, 3.1225022567582528e-16, 0.3571428571428571},
         {0.13988095238095247, 0.3541666666666668, 0.33630952380952372, 0.19047619047619049, 0.020833333333333426,
          -0.068452380952380931, 0.026785714285714329}},
        {9, 4,
         {0.034965034965035613, -0.12820512820513194, 0.069930069930072072, 0.3146853146853239, 0.41724941724942932,
          0.31468531468532385, 0.069930069930071947, -0.12820512820513208, 0.034965034965035807},
         {0.07239057239057238, -0.11952861952861961, -0.16245791245791247, -0.10606060606060612,
          -5.8980598183211441e-17, 0.10606060606060604, 0.16245791245791247, 0.11952861952861955,
          -0.072390572390572464},
         {-0.29370629370630202, 0.86480186480186649, 0.35198135198134939, -0.49184149184150094, -0.86247086247087434,
          -0.49184149184150111, 0.35198135198134956, 0.86480186480186649, -0.29370629370630236},
         {0.09178969178969193, 0.27982387982387985, 0.29031339031339026, 0.21196581196581188, 0.11080031080031072,
          0.03014763014763, -0.0093499093499095076, -0.0097384097384097257, 0.0042476042476045639}},
        {9, 6,
         {-0.0054390054389966691, 0.043512043511995585, -0.15229215229207305, 0.30458430458440322, 0.61926961926961877,
          0.3045843045842046, -0.1522921522922302, 0.043512043512091238, -0.0054390054390142384},
         {-0.029603729603729329, 0.16095571095571137, -0.26445221445222694, -0.33554778554776543,
          -5.9775968896946807e-14, 0.3355477855478638, 0.26445221445217532, -0.16095571095569647,
          0.029603729603727463},
         {0.11410515410514073, -0.8683967883967173, 2.5949443149441911, -0.38988862988877121, -2.9015281015281,
          -0.38988862988847611, 2.5949443149444291, -0.86839678839686296, 0.11410515410516769},
         {0.084284110950777674, 0.31343200009866623, 0.24390449057115859, 0.21236861903528576, 0.15402622069288596,
          0.025422232088899134, -0.058038011371342568, 0.030137516804182307, -0.0055371788705122771}},
        {21, 8,
         {0.01259370313269545, -0.048975512182665902, 0.038112522638323966, 0.045924406160552628,
          -0.015141036273962537, -0.067822744889387748, -0.055170557067394883, 0.030249581053668137,
          0.15283998848277058, 0.25791748056495012, 0.29894433550728639, 0.25791748056524921, 0.15283998848326424,
          0.03024958105417723, -0.055170557067048563, -0.067822744889308256, -0.015141036274119037,
          0.045924406160337661, 0.038112522638290944, -0.048975512182451907, 0.01259370313262061},
         {0.016655104729420795, -0.046311204323074978, 0.0049003225172269647, 0.044354194350465136,
          0.035967556982750129, -0.0088978732747412807, -0.061373281161598528, -0.094331142899682904,
          -0.09272604902100838, -0.056809473112734966, 8.8397171527088148e-15, 0.056809473112750211,
          0.092726049021017901, 0.094331142899685458, 0.061373281161596141, 0.0088978732747380055,
          -0.03596755698275092, -0.04435419435046313, -0.0049003225172252248, 0.046311204323072688,
          -0.016655104729420174},
         {-0.12023325072302948, 0.44094783674469806, -0.27530737853809806, -0.44370126967108692,
          -0.015386858600874411, 0.50371109148226556, 0.6876592955561206, 0.42008854963463488, -0.12765691459100909,
          -0.64398365835097926, -0.85227488597902856, -0.64398365835237514, -0.12765691459332054, 0.42008854963224646,
          0.68765929555448457, 0.50371109148186721, -0.015386858600170547, -0.44370126967009987,
          -0.27530737853793785, 0.4409478367437254, -0.12023325072269296},
         {0.035314013153072477, 0.11727183088406634, 0.10794989862652143, 0.09058296584872072, 0.089248180041205494,
          0.10018857022375427, 0.11124459019685995, 0.11235090616212473, 0.099686094073689238, 0.075693392820484595,
          0.046821140076733991, 0.02046199839584073, 0.0022005598604696031, -0.0058906016607518374,
          -0.005535880861728959, -0.0011215634268232355, 0.0024907907253055583, 0.0024644953830748051,
          -0.00030611009260056443, -0.0017605515023488838, 0.00064528107232997289}},
    };
    for (const Reference& r : references) {
        const CSGConv filter(r.width, r.degree);
        const std::string what = "width " + std::to_string(r.width) + " degree " + std::to_string(r.degree);
        // Stops here if construction was refused, since the rows below would then be empty and add
        // only noise.
        ASSERT_EQ(filter.m_width, r.width) << what;
        EXPECT_EQ(filter.m_degree, r.degree) << what;
        // The tolerance is wide because the fit loses digits as the degree grows: mirrored entries
        // of the reference for width 21 and degree 8 already differ from each other by about
        // 1e-12.
        SGConvExpectNear(RowOf(filter, CSGConv::ROW_SMOOTH), r.smooth, 1e-9, what + " smooth");
        SGConvExpectNear(RowOf(filter, CSGConv::ROW_FIRST_DERIVATIVE), r.first, 1e-9, what + " first derivative");
        SGConvExpectNear(RowOf(filter, CSGConv::ROW_SECOND_DERIVATIVE), r.second, 1e-9, what + " second derivative");
        SGConvExpectNear(RowOf(filter, CSGConv::ROW_INTEGRAL), r.integral, 1e-9, what + " integral");
    }
    // Degree 1 has no second-derivative row; an unknown row type means smoothing.
    const CSGConv linear(5, 1);
    // A straight line has no curvature to report, so the row is absent and Apply refuses, instead
    // of returning zeros. A polynomial filter has no kernel row either.
    EXPECT_TRUE(RowOf(linear, CSGConv::ROW_SECOND_DERIVATIVE).empty());
    EXPECT_TRUE(RowOf(linear, CSGConv::ROW_KERNEL).empty());
    // At the centre of a symmetric window a fitted line takes the mean of the points, hence five
    // equal weights.
    SGConvExpectNear(RowOf(linear, 17), {0.2, 0.2, 0.2, 0.2, 0.2}, 1e-15, "unknown row type");
}

TEST(SGConvSavitzkyGolay, FilteredArraysMatchScipyWithRepeatedEnds)
{
    // tests/tools/sgconv_reference.py: savgol_filter(y, 7, 3, mode='nearest'),
    // step 0.5; the second derivative is scipy's times h * step.
    std::vector<double> y(20);
    // The modulus makes the data jump about, so the result depends on each coefficient and on the
    // padding at both ends.
    for (int i = 0; i < 20; ++i)
        y[static_cast<std::size_t>(i)] = (7 * i * i + 13 * i) % 97 + i;
    // The first value shows the repeated end. The input begins 0, 21, 56, 8, and the three points
    // before it count as 0, so the right half of the row gives 21 * 0.285714 + 56 * 0.142857 - 8 *
    // 0.095238 = 13.238.
    const std::vector<double> smooth = {
        13.238095238095255, 17.38095238095239,  32.238095238095269, 44.95238095238097,  47.904761904761926,
        46.380952380952408, 63.47619047619051,  48.380952380952394, 51.904761904761934, 50.95238095238097,
        31.666666666666679, 40.238095238095276, 48.95238095238097,  39.333333333333371, 52.952380952380977,
        48.238095238095241, 43.666666666666714, 66.571428571428612, 73.047619047619094, 75.523809523809575};
    const std::vector<double> first = {
        38.047619047619065, 17.634920634920647, 22.865079365079374, 15.000000000000007, 8.3571428571428754,
        8.642857142857153,  2.0000000000000084, -4.6428571428571317, -4.357142857142847, -11,
        -34.579365079365083, 34.222222222222243, 3.7142857142857224, 4.0000000000000195, 4.2857142857142847,
        -26.222222222222221, 42.579365079365111, 18.301587301587311, 15.531746031746057, 16.531746031746053};
    // With the row already multiplied by h, the result is divided by the step once and not twice.
    // For the first point 21 * -0.214286 + 8 * 0.357143 = -1.642857, and dividing by 0.5 gives
    // -3.285714.
    const std::vector<double> second = {
        -3.2857142857142785, 14.714285714285765, -7.9999999999999423, -26.857142857142755, -12.999999999999901,
        14.714285714285836,  -54.571428571428442, 14.714285714285849, -12.999999999999872, -26.857142857142719,
        56.28571428571442,   14.714285714285797,  -26.85714285714273, 28.571428571428662,  -26.857142857142733,
        14.714285714285868,  56.285714285714363,  -23.999999999999847, -17.285714285714121, -8.4285714285712459};

    const CSGConv filter(7, 3);
    // Each operation starts again from y, because the one before has overwritten v.
    std::vector<double> v = y;
    ASSERT_TRUE(filter.Smooth(v.data(), 20));
    SGConvExpectNear(v, smooth, 1e-10, "smooth");
    v = y;
    ASSERT_TRUE(filter.Differentiate(v.data(), 20, 0.5));
    SGConvExpectNear(v, first, 1e-10, "first derivative");
    v = y;
    ASSERT_TRUE(filter.SecondDifferentiate(v.data(), 20, 0.5));
    SGConvExpectNear(v, second, 1e-9, "second derivative");
}

TEST(SGConvSavitzkyGolay, ReproducesPolynomialsOfItsDegreeAwayFromTheEnds)
{
    const CSGConv filter(5, 2);
    std::vector<double> q(12), d(12), at(5);
    // q is smoothed while d keeps the exact parabola to compare with.
    for (int i = 0; i < 12; ++i)
        q[static_cast<std::size_t>(i)] = d[static_cast<std::size_t>(i)] = 3.0 - 2.0 * i + 0.75 * i * i;
    ASSERT_TRUE(filter.Smooth(q.data(), 12));
    std::vector<double> x2(12);
    for (int i = 0; i < 12; ++i)
        x2[static_cast<std::size_t>(i)] = static_cast<double>(i) * i;
    ASSERT_TRUE(filter.Differentiate(x2.data(), 12, 1.0));
    // The two points at each end are left out: their windows reach into repeated end values, which
    // do not lie on the parabola.
    for (int i = 2; i < 10; ++i) {
        EXPECT_NEAR(q[static_cast<std::size_t>(i)], d[static_cast<std::size_t>(i)], 1e-12) << i;
        EXPECT_NEAR(x2[static_cast<std::size_t>(i)], 2.0 * i, 1e-12) << i;
    }
    // One window at a time: the fitted value at its centre.
    double value = -1.0;
    // The window covers d[3] to d[7], so its centre is d[5]. The count has to equal the filter
    // width; four values are refused and the output is reset to 0 instead of keeping the earlier
    // result.
    ASSERT_TRUE(filter.ApplyAtPoint(&d[3], 5, value));
    EXPECT_NEAR(value, d[5], 1e-12);
    EXPECT_FALSE(filter.ApplyAtPoint(&d[3], 4, value));
    EXPECT_EQ(value, 0.0);
    // A named kernel has no smoothing row, which is the one this call needs.
    EXPECT_FALSE(CSGConv("Moving Average", 5).ApplyAtPoint(&d[3], 5, value));
}

TEST(SGConvSavitzkyGolay, IntegrationRunsFromZero)
{
    for (int degree : {1, 2, 4}) {
        // Eight values are the fewest that a filter of width 7 accepts, as the array must be
        // longer than the filter.
        const CSGConv filter(degree < 4 ? 5 : 7, degree);
        std::vector<double> ones(8, 1.0);
        ASSERT_TRUE(filter.Integrate(false, ones.data(), 8, 0.5)) << degree;
        // The integral starts at 0 on the first point, so a constant 1 with step 0.5 gives 0, 0.5,
        // 1 and so on up to 3.5.
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(ones[static_cast<std::size_t>(k)], 0.5 * k, 1e-12) << degree << " " << k;
    }
    const CSGConv filter(5, 2);
    // A falling integrand dips below 0; the shift raises the minimum to 0.
    std::vector<double> v = {-1, -1, -1, -1, 2, 2, 2, 2, 2, 2};
    // Both copies have to be taken before v is integrated, since that replaces the integrand with
    // its integral.
    std::vector<double> shifted = v, total_copy = v;
    ASSERT_TRUE(filter.Integrate(false, v.data(), 10, 1.0));
    ASSERT_TRUE(filter.Integrate(true, shifted.data(), 10, 1.0));
    // Starting from 0 loses nothing, because the unshifted integral itself begins there.
    double lowest = 0.0;
    for (double x : v)
        lowest = std::min(lowest, x);
    ASSERT_LT(lowest, 0.0);
    for (std::size_t k = 0; k < v.size(); ++k)
        EXPECT_DOUBLE_EQ(shifted[k], v[k] - lowest);
    double total = 0.0;
    // The total is the last value of the unshifted integral, so it can be negative or smaller than
    // the peak of the curve.
    ASSERT_TRUE(filter.IntegrateTotal(total_copy.data(), 10, 1.0, total));
    EXPECT_NEAR(total, v.back(), 1e-12);
    // A rising integral is left alone by the shift.
    std::vector<double> rising(6, 1.0);
    ASSERT_TRUE(filter.Integrate(true, rising.data(), 6, 1.0));
    EXPECT_EQ(rising[0], 0.0);
}

TEST(SGConvSavitzkyGolay, RejectedArgumentsGiveAnEmptyFilter)
{
    // In order: an even width, degrees below 1, a degree not smaller than the width, widths that
    // are not positive, a width above the limit, and a degree above its own limit. In the last
    // entry the width 301 is odd and within range, so the degree 101 is what refuses it.
    const struct {
        int width, degree;
    } rejected[] = {{6, 2}, {5, 0}, {5, -1}, {3, 3}, {-3, 1}, {0, 1}, {CSGConv::kMaxWidth + 2, 2}, {301, 101}};
    for (const auto& r : rejected) {
        const CSGConv filter(r.width, r.degree);
        EXPECT_TRUE(filter.IsEmpty()) << r.width << " " << r.degree;
        // 400 values exceed the width of 301, so a refusal there cannot be put down to a short
        // array. The raised value at index 7 matters too: smoothing a constant array would leave
        // it as it was and hide a write.
        std::vector<double> v(400, 5.0);
        v[7] = 9.0;
        const std::vector<double> before = v;
        EXPECT_FALSE(filter.Smooth(v.data(), 400));
        EXPECT_FALSE(filter.Differentiate(v.data(), 400, 1.0));
        double total = 0.0;
        EXPECT_FALSE(filter.IntegrateTotal(v.data(), 400, 1.0, total));
        EXPECT_EQ(v, before);
    }
    // The largest filter the history language can ask for builds.
    EXPECT_FALSE(CSGConv(101, 99).IsEmpty());
}

TEST(SGConvApply, ArrayMustBeLongerThanTheFilter)
{
    const CSGConv filter(5, 2);
    std::vector<double> v = {1, 4, 2, 8, 5, 7};
    const std::vector<double> before = v;
    // Five values for a width of 5 are refused and six are accepted: the comparison is strict.
    EXPECT_FALSE(filter.Smooth(v.data(), 5));
    EXPECT_FALSE(filter.Smooth(nullptr, 6));
    EXPECT_EQ(v, before);
    EXPECT_TRUE(filter.Smooth(v.data(), 6));
    EXPECT_NE(v, before);

    // Moving average of width 1 is the identity, but needs three values.
    const CSGConv one("Moving Average", 1);
    std::vector<double> two = {3, 4};
    // Two values are longer than the filter, so this refusal comes from the separate minimum of
    // three.
    EXPECT_FALSE(one.Convolve(two.data(), 2));
    std::vector<double> three = {3, 4, 5};
    EXPECT_TRUE(one.Convolve(three.data(), 3));
    EXPECT_EQ(three, (std::vector<double>{3, 4, 5}));
}

TEST(SGConvApply, RefusedDerivativeStepLeavesTheDataAlone)
{
    const CSGConv filter(5, 2);
    // Seven values satisfy the length rule, leaving the step as the reason for refusal. 1e-301 is
    // positive but too small to divide by, and NaN needs care because ordinary comparisons with it
    // are false.
    for (double step : {0.0, -1.0, 1e-301, std::numeric_limits<double>::quiet_NaN()}) {
        std::vector<double> v = {1, 4, 9, 16, 25, 36, 49};
        const std::vector<double> before = v;
        EXPECT_FALSE(filter.Differentiate(v.data(), 7, step)) << step;
        EXPECT_FALSE(filter.SecondDifferentiate(v.data(), 7, step)) << step;
        EXPECT_EQ(v, before) << step;
    }
}

TEST(SGConvKernels, NamedKernelRows)
{
    // The edge weights rise evenly from 1 to 2 and are divided by their sum 7.5. The Cauchy
    // weights are 1 / (1 + (6x)^2) for an offset of x points, giving 36 and 144. In the last case
    // the row is the moving average although Cauchy stands first in the text.
    const struct {
        const char* text;
        int width;
        std::vector<double> row;
    } cases[] = {
        {"Moving Average", 5, {0.2, 0.2, 0.2, 0.2, 0.2}},
        {"Edge Average 2 , 1 ", 5, {1 / 7.5, 1.25 / 7.5, 1.5 / 7.5, 1.75 / 7.5, 2 / 7.5}},
        {"Cauchy", 5, {1 / (1 + 144.0), 1 / (1 + 36.0), 1.0, 1 / (1 + 36.0), 1 / (1 + 144.0)}},
        // The first name found in the fixed order decides.
        {"Cauchy or Moving Average", 3, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    };
    for (const auto& c : cases) {
        const CSGConv filter(c.text, c.width);
        std::vector<double> expected = c.row;
        // The table lists the Cauchy weights with a peak of 1, while the filter's row sums to 1,
        // so they are scaled here.
        if (std::string(c.text) == "Cauchy") {
            double sum = 0.0;
            for (double x : expected)
                sum += x;
            for (double& x : expected)
                x /= sum;
        }
        SGConvExpectNear(RowOf(filter, CSGConv::ROW_KERNEL), expected, 1e-15, c.text);
        EXPECT_EQ(filter.m_spike_mode, 0) << c.text;
    }

    // One-sided exponential tail: the centre and everything below it are 0.
    const std::vector<double> tail = RowOf(CSGConv("Lorentzian 1 ", 25), CSGConv::ROW_KERNEL);
    // Must hold before the loop, which divides by tail[13], the first weight that is not 0.
    ASSERT_EQ(tail.size(), 25u);
    double sum = 0.0;
    for (int j = 0; j < 25; ++j) {
        sum += tail[static_cast<std::size_t>(j)];
        // Since row[j] weighs x[i + j - 12], zeros up to j = 12 mean that an output is built from
        // the values after its point, without the point itself.
        if (j <= 12)
            EXPECT_EQ(tail[static_cast<std::size_t>(j)], 0.0) << j;
        else
            EXPECT_NEAR(tail[static_cast<std::size_t>(j)] / tail[13], std::exp(-(j - 13.0)), 1e-12) << j;
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);

    // Moving average of width 5 on 1..7, ends padded with 1 and 7.
    std::vector<double> v = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(CSGConv("Moving Average", 5).Convolve(v.data(), 7));
    // The first output is (1 + 1 + 1 + 2 + 3) / 5 = 1.6 and the last (5 + 6 + 7 + 7 + 7) / 5 =
    // 6.4; the middle of a straight ramp does not change.
    SGConvExpectNear(v, {1.6, 2.2, 3, 4, 5, 5.8, 6.4}, 1e-14, "moving average");
}

TEST(SGConvKernels, RejectedKernelsAreEmpty)
{
    // Names are matched with their case, and a kernel that takes numbers is refused when one is
    // absent, not a number, zero, negative or too large. Text ahead of "Edge Average" is refused
    // as well, unlike text ahead of "Moving Average", which an earlier test accepts. Width 1 is
    // enough for a moving average but not for the other kernels here.
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"Moving Average", 4},        {"Gaussian", 5},           {"moving average", 5},
        {"Edge Average 2 ", 5},       {"Edge Average 2 , 0 ", 5}, {"Edge Average nan , 1 ", 5},
        {"x Edge Average 2 , 1 ", 5}, {"Edge Average 2 , 1 ", 1}, {"Lorentzian", 25},
        {"Lorentzian -1 ", 25},       {"Lorentzian 1e300 ", 25},  {"Lorentzian 1 ", 1},
        {"Cauchy", 1},                {"Spike Average", 1},       {"Moving Average", CSGConv::kMaxWidth + 2},
    };
    for (const auto& c : cases) {
        const CSGConv filter(c.text, c.width);
        EXPECT_TRUE(filter.IsEmpty()) << c.text << " " << c.width;
        std::vector<double> v(30, 2.0);
        EXPECT_FALSE(filter.Convolve(v.data(), 30)) << c.text;
        EXPECT_EQ(v, std::vector<double>(30, 2.0));
    }
    // The spike mode is set before the width is checked.
    EXPECT_EQ(CSGConv("Spike Average", 4).m_spike_mode, 1);
}

TEST(SGConvKernels, SpikeAverageReplacesOnlyPointsWellAboveTheirNeighbours)
{
    const CSGConv filter("Spike Average", 3);
    // Neighbour mean 100: 3 sqrt(100) = 30, so 131 goes and 129 stays.
    EXPECT_EQ(filter.m_spike_mode, 1);
    std::vector<double> v = {100, 100, 131, 100, 100, 100, 129, 100, 100};
    ASSERT_TRUE(filter.Convolve(v.data(), 9));
    // The point next to the spike, 100 against a neighbour mean of 115.5, stays too: a value is
    // replaced when it lies above the mean, not below it.
    EXPECT_EQ(v, (std::vector<double>{100, 100, 100, 100, 100, 100, 129, 100, 100}));

    // Width 5 weighs the outer neighbours by h = 2: (2*100 + 400 + 400 + 2*100) / 6
    // = 200, and 250 - 200 exceeds 3 sqrt(200); an equal-weight mean (250) would not.
    std::vector<double> w = {100, 100, 100, 400, 250, 400, 100, 100, 100};
    ASSERT_TRUE(CSGConv("Spike Average", 5).Convolve(w.data(), 9));
    // The 400 at index 3 is itself a spike, against a mean of 225 and a limit of 45. Index 4 comes
    // to 200 only if its mean uses the values as they came in; with index 3 already lowered to 225
    // it would be about 171.
    EXPECT_DOUBLE_EQ(w[4], 200.0);
}

TEST(SGConvKernels, GaussianWindow)
{
    const CSGConv filter(7);
    const std::vector<double> row = RowOf(filter, CSGConv::ROW_KERNEL);
    ASSERT_EQ(row.size(), 7u);
    // The window is exp(-x*x) with x counted in points from the centre, so the outermost of seven
    // points, at x = 3, has exp(-9) of the peak.
    EXPECT_NEAR(row[0] / row[3], std::exp(-9.0), 1e-15);
    EXPECT_NEAR(row[2] / row[3], std::exp(-1.0), 1e-15);
    // No FWHM is measured for this form, so 0 here does not mean an empty filter.
    EXPECT_EQ(filter.m_fwhm, 0.0);
    EXPECT_TRUE(CSGConv(1).IsEmpty());
    EXPECT_TRUE(CSGConv(8).IsEmpty());
}

TEST(SGConvKernels, GaussianOfFwhmWidthsAndMeasuredFwhm)
{
    // The expected widths follow 2 * floor(3 * fwhm / step) + 1: a ratio of 2.5 gives 2 * 7 + 1 =
    // 15 and 666 gives 3997. At 667 the width would be 4003, above the limit, and at 0.2 it would
    // be 1, too narrow for a kernel. Both values are doubles, which selects this constructor; two
    // integers would build a polynomial filter.
    const struct {
        double fwhm, step;
        int width;     // 0: rejected
        double fwhm_measured;  // -1: not checked
    } cases[] = {
        {1.0, 0.5, 13, 1.0}, {0.2, 0.1, 13, 0.2}, {1.0, 0.4, 15, -1},  {0.1, 0.1, 7, 0.0},
        {667, 1.0, 0, 0.0},  {666, 1.0, 3997, -1}, {0.2, 1.0, 0, 0.0}, {1e-201, 1.0, 0, 0.0},
        {1.0, 0.0, 0, 0.0},  {1e300, 1e-300, 0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 1.0, 0, 0.0},
    };
    for (const auto& c : cases) {
        const CSGConv filter(c.fwhm, c.step);
        EXPECT_EQ(filter.m_width, c.width) << c.fwhm << " / " << c.step;
        // A measured 0 also occurs with a filter that was built: a FWHM of one step gives seven
        // points and reports 0.
        if (c.fwhm_measured >= 0) {
            EXPECT_NEAR(filter.m_fwhm, c.fwhm_measured, 1e-9) << c.fwhm << " / " << c.step;
        }
    }
    const CSGConv filter(1.0, 0.4);
    const std::vector<double> row = RowOf(filter, CSGConv::ROW_KERNEL);
    // With 15 points the centre is row[7], and its neighbour lies 0.4 away, so the exponent holds
    // 0.4 * 0.4 = 0.16.
    EXPECT_NEAR(row[8] / row[7], std::exp(-4.0 * std::log(2.0) * 0.16), 1e-14);
    EXPECT_NEAR(filter.GetKernelWidth(0.4), filter.m_fwhm, 1e-15);
}

TEST(SGConvMeasureWidth, PeaksInArrays)
{
    // Sampled Gaussian of FWHM 10 points.
    std::vector<double> g(61);
    for (int i = 0; i < 61; ++i)
        g[static_cast<std::size_t>(i)] = std::exp(-4.0 * std::log(2.0) * std::pow((i - 30.0) / 10.0, 2));
    double width = 0.0, asymmetry = 1.0;
    ASSERT_TRUE(CSGConv::MeasureWidth(g.data(), 61, 1.0, width, asymmetry));
    // Half height is reached between samples by straight-line interpolation on a curved flank, so
    // the result is close to 10 but not exact.
    EXPECT_NEAR(width, 10.0, 0.1);
    EXPECT_NEAR(asymmetry, 0.0, 1e-12);
    // The width is measured in points and multiplied by the step, 10 * 0.25 = 2.5.
    ASSERT_TRUE(CSGConv::MeasureWidth(g.data(), 61, 0.25, width, asymmetry));
    EXPECT_NEAR(width, 2.5, 0.025);

    // Parabola through the top three points: position 5 + 1/6, height 8 + 1/24;
    // half height crossed at 3.0104167 and 8.9791667: twice the smaller side.
    const std::vector<double> skew = {0, 0, 2, 4, 6, 8, 7, 6, 5, 4, 3, 2, 0};
    ASSERT_TRUE(CSGConv::MeasureWidth(skew.data(), 13, 2.0, width, asymmetry));
    // The left side is 5.1666667 - 3.0104167 = 2.15625 points and the right side 3.8125. Doubling
    // the smaller and multiplying by the step of 2 gives 8.625, so a long tail does not widen the
    // result. The asymmetry is 1 less right over left, negative here because the tail is on the
    // right.
    EXPECT_NEAR(width, 2 * 2 * 2.15625, 1e-12);
    EXPECT_NEAR(asymmetry, 1.0 - 3.8125 / 2.15625, 1e-12);

    // Never below half height on one side.
    const std::vector<double> ramp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The maximum is the last value, so there is no right flank to cross half height.
    EXPECT_FALSE(CSGConv::MeasureWidth(ramp.data(), 10, 1.0, width, asymmetry));
    const std::vector<double> negative = {-5, -4, -3, -2, -1};
    // A peak below 0 has no usable half height, as half of -1 lies above it.
    EXPECT_FALSE(CSGConv::MeasureWidth(negative.data(), 5, 1.0, width, asymmetry));
    EXPECT_FALSE(CSGConv::MeasureWidth(g.data(), 0, 1.0, width, asymmetry));

    // Two equal maxima: the first wins unless the centre holds the maximum.
    const std::vector<double> twin = {0, 0, 10, 0, 0, 1, 0, 0, 10, 0, 0};
    const std::vector<double> left_only = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0};
    double twin_width = 0.0, left_width = 0.0;
    ASSERT_TRUE(CSGConv::MeasureWidth(twin.data(), 11, 1.0, twin_width, asymmetry));
    ASSERT_TRUE(CSGConv::MeasureWidth(left_only.data(), 11, 1.0, left_width, asymmetry));
    // The results can be compared exactly because both runs measure the same samples around index
    // 2.
    EXPECT_EQ(twin_width, left_width);
    const std::vector<double> centre = {0, 10, 0, 0, 0, 10, 9, 0, 0, 0, 0};
    // Index 5 is the middle of the 11 values and ties with index 1. The lone 10 at index 1 would
    // measure exactly 1, half a point on either side, so a larger width shows which peak was
    // taken.
    ASSERT_TRUE(CSGConv::MeasureWidth(centre.data(), 11, 1.0, width, asymmetry));
    EXPECT_GT(width, 1.0) << "the wider peak at the centre is measured";
}

TEST(SGConvMeasureWidth, KernelWidthOfCauchyAndAbsentKernel)
{
    // Cauchy of 25 points: FWHM of floor(25 / 2) / 6 = 2 points.
    EXPECT_NEAR(CSGConv("Cauchy", 25).GetKernelWidth(0.5), 1.0, 1e-12);
    // A polynomial filter has no kernel to measure and a single weight has no flanks; both give 0
    // instead of an error, so a caller dividing by the width must check it first.
    EXPECT_EQ(CSGConv(5, 2).GetKernelWidth(1.0), 0.0);
    EXPECT_EQ(CSGConv("Moving Average", 1).GetKernelWidth(1.0), 0.0);
}

}  // namespace
