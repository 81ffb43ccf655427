// Polynomial fits of transmission functions: agreement with numpy.polyfit
// (tests/tools/transmission_fit_reference.py) in both bases, exact data,
// and the refusals.
#include "processing/TransmissionFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Norm = CTransmissionFit::Normalisation;

// Fills x with 50 abscissae from 100 to 1080 and y with a falling power law plus a ripple of
// amplitude 5. No cubic or degree 7 polynomial passes through such data, so the fits have
// residuals to minimise. The stored coefficients hold for these samples only; change a constant
// here and they must be computed again.
void Points(std::vector<double>& x, std::vector<double>& y)
{
    x.clear();
    y.clear();
    for (int i = 0; i < 50; ++i) {
        x.push_back(100.0 + 20.0 * i);
        y.push_back(1000.0 / std::pow(1.0 + x.back() / 300.0, 0.7) + 5.0 * std::sin(0.37 * i));
    }
}

// The tolerance scales with each expected coefficient: 1e-9 on 0.568 allows about 5.7e-10. The
// size check comes first because the loop indexes actual up to n; when it fails, it leaves this
// helper but not the calling test.
void ExpectRelative(const std::vector<double>& actual, const double* expected, std::size_t n, double tolerance)
{
    ASSERT_EQ(actual.size(), n);
    for (std::size_t k = 0; k < n; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance * std::fabs(expected[k])) << "c" << k;
}

TEST(TransmissionFit, AgreesWithNumpyPolyfit)
{
    const double kNormalisedCubic[] = {0.56798968533462391, -0.42166597804541639, 0.53272532400136297,
                                       -0.65523646809652036};
    const double kNormalisedDegree7[] = {0.57167550629188235, -0.48572790234757052, 0.36442805248133925,
                                         1.3300296552376896,  1.1116793651926731,   -15.565758481799612,
                                         -1.6452449476797173, 35.059971822848638};
    // Coefficients of log10 y in rising powers of log10 x. At x = 100 the logarithm is 2 and the
    // sum is about 2.915, so y is about 821, against 817.6 in the data.
    const double kLogLogCubic[] = {2.6895857509488832, 0.35118144965522285, -0.093430207244980634,
                                   -0.012955646933749242};
    std::vector<double> x, y, c;
    Points(x, y);
    Norm norm;
    ASSERT_TRUE(CTransmissionFit::Fit(3, x, y, c, false, &norm));
    ExpectRelative(c, kNormalisedCubic, 4, 1e-9);
    // The scale is the reciprocal of the largest y, here the first: 1000 / (4/3)^0.7 is about
    // 817.6. Centre and range come from the ends of x: (100 + 1080) / 2 = 590 and 1080 - 100 =
    // 980.
    EXPECT_DOUBLE_EQ(norm.scale, 0.0012230863395232023);
    EXPECT_EQ(norm.centre, 590.0);
    EXPECT_EQ(norm.range, 980.0);
    ASSERT_TRUE(CTransmissionFit::Fit(7, x, y, c, false, &norm));
    ExpectRelative(c, kNormalisedDegree7, 8, 1e-9);
    ASSERT_TRUE(CTransmissionFit::Fit(3, x, y, c, true));
    ExpectRelative(c, kLogLogCubic, 4, 1e-9);
}

TEST(TransmissionFit, ExactDataComeBack)
{
    // A cubic in the normalised basis evaluates back to y.
    std::vector<double> x, y, c;
    // These y run from -1.9 at x = 10 to about 6.9 at x = 43 and so change sign, which is why the
    // tolerance below has an absolute part beside the relative one.
    for (int i = 0; i < 12; ++i) {
        x.push_back(10.0 + 3.0 * i);
        y.push_back(2.0 - 0.5 * x.back() + 0.01 * x.back() * x.back() + 1e-4 * std::pow(x.back(), 3));
    }
    Norm norm;
    ASSERT_TRUE(CTransmissionFit::Fit(3, x, y, c, false, &norm));
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(CTransmissionFit::Evaluate(c, x[i], false, norm), y[i], 1e-12 * (1 + std::fabs(y[i])));

    // y = A x^k in the log-log basis with degree 1: c0 = log10 A, c1 = k.
    x = {1.0, 2.0, 5.0, 10.0, 40.0};
    y.clear();
    for (double v : x)
        y.push_back(3.0 * std::pow(v, -0.6));
    ASSERT_TRUE(CTransmissionFit::Fit(1, x, y, c, true));
    EXPECT_NEAR(c[0], std::log10(3.0), 1e-12);
    EXPECT_NEAR(c[1], -0.6, 1e-12);
    // The abscissa 7 is not among the samples, and the result is y itself, not its logarithm.
    EXPECT_NEAR(CTransmissionFit::Evaluate(c, 7.0, true), 3.0 * std::pow(7.0, -0.6), 1e-12);

    // Two points, degree 1: the line through them.
    ASSERT_TRUE(CTransmissionFit::Fit(1, {1.0, 3.0}, {2.0, 6.0}, c, false, &norm));
    // The data follow y = 2x, so the midpoint must give 4 in the units of y, with the
    // normalisation undone.
    EXPECT_NEAR(CTransmissionFit::Evaluate(c, 2.0, false, norm), 4.0, 1e-12);

    // Every y zero: scale 1 and zero coefficients.
    ASSERT_TRUE(CTransmissionFit::Fit(2, {1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}, c, false, &norm));
    // With a largest y of 0 there is no reciprocal to take, so the scale falls back to 1.
    EXPECT_EQ(norm.scale, 1.0);
    for (double v : c)
        EXPECT_EQ(v, 0.0);
}

TEST(TransmissionFit, Refusals)
{
    const std::vector<double> four = {1.0, 2.0, 3.0, 4.0};
    // Degree 19 has 20 coefficients, exactly as many as these points; degree 20 would need 21.
    std::vector<double> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(i);
    // Starts non-empty so that the first refusal must clear it. The rows share it in order: the
    // accepted degree 19 row fills it again, and the constant abscissa after it has to empty it
    // once more.
    std::vector<double> c = {9.0};
    struct Case {
        const char* what;
        int degree;
        std::vector<double> x, y;
        bool log_log;
        bool ok;
    } cases[] = {
        {"fewer points than coefficients", 4, four, four, false, false},
        {"one point", 1, {1.0}, {1.0}, false, false},
        {"unequal counts", 1, four, {1.0, 2.0}, false, false},
        {"degree 0", 0, four, four, false, false},
        {"degree 20", 20, twenty, twenty, false, false},
        {"degree 19 with 20 points", 19, twenty, twenty, false, true},
        {"constant abscissa", 1, {2.0, 2.0, 2.0}, {1.0, 2.0, 3.0}, false, false},
        {"zero x in log-log", 1, {0.0, 1.0, 2.0}, {1.0, 2.0, 3.0}, true, false},
        {"negative y in log-log", 1, {1.0, 2.0, 3.0}, {1.0, -2.0, 3.0}, true, false},
        // Not a polynomial of zeros reported as a fit.
        {"not-a-number y", 1, {1.0, 2.0, 3.0}, {1.0, std::nan(""), 3.0}, false, false},
        {"infinite x in log-log", 1, {1.0, 2.0, HUGE_VAL}, {1.0, 2.0, 3.0}, true, false},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(CTransmissionFit::Fit(t.degree, t.x, t.y, c, t.log_log), t.ok) << t.what;
        if (!t.ok) {
            EXPECT_TRUE(c.empty()) << t.what;
        }
    }
    // Both calls answer 1, not the 5 of the constant term. The second has a range of 0, by which
    // no abscissa can be divided.
    EXPECT_EQ(CTransmissionFit::Evaluate({5.0}, 3.0, false), 1.0);
    EXPECT_EQ(CTransmissionFit::Evaluate({5.0, 1.0}, 3.0, false, Norm{1.0, 0.0, 0.0}), 1.0);
}

}  // namespace
