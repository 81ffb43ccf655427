// The polynomial fit of a block's active variable, and the iterative SVD
// over a file's blocks.
#include "fit/blocks/BlockPolynomial.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A block of `n` points from 10 in steps of 0.5 holding f(x).
template <typename F>
void VamasBlockPolynomialMakeBlock(CVamasBlock& b, int n, F f)
{
    // The start and step set here must agree with Abscissa, because the fit is handed its x values
    // separately and the tests compare the two point by point.
    b.SetNumberOfCorrespondingVariables(1);
    b.InitialiseOrdinates(n);
    b.SetAbscissaStart(10.0);
    b.SetAbscissaIncrement(0.5);
    int count = 0;
    double* y = nullptr;
    b.GetOrdinateArray(0, count, y);
    for (int i = 0; i < n; ++i)
        y[i] = f(10.0 + 0.5 * i);
}

std::vector<double> Abscissa(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = 10.0 + 0.5 * i;
    return x;
}

// Copies the values out, so a fit that overwrites the block leaves the saved data alone.
std::vector<double> VamasBlockPolynomialValues(const CVamasBlock& b)
{
    int n = 0;
    const double* y = nullptr;
    b.GetOrdinateArray(0, n, y);
    return std::vector<double>(y, y + n);
}

}  // namespace

TEST(VamasBlockPolynomial, FitsLinesAndMeansAndRefusesTooFewPoints)
{
    CScopedSettings settings;
    CVamasBlock line;
    VamasBlockPolynomialMakeBlock(line, 100, [](double x) { return 2 * x + 1; });
    const std::vector<double> y = VamasBlockPolynomialValues(line);
    // The second argument counts terms, not the degree: 2 is a straight line. The fit reads the x
    // and y passed in and writes the fitted curve into the block.
    ASSERT_EQ(FitPolynomialToActiveVariable(line, 2, Abscissa(100), y), 1);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(VamasBlockPolynomialValues(line)[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], 1e-9);
    ASSERT_EQ(FitPolynomialToActiveVariable(line, 1, Abscissa(100), y), 1);
    // The mean of x is 10 + 0.5 x 99 / 2 = 34.75, so the constant is 2 x 34.75 + 1 = 70.5 at both
    // ends.
    EXPECT_NEAR(VamasBlockPolynomialValues(line).front(), 2 * (10.0 + 0.5 * 99 / 2) + 1, 1e-9) << "one term: the mean";
    EXPECT_NEAR(VamasBlockPolynomialValues(line).back(), VamasBlockPolynomialValues(line).front(), 1e-12);

    // These rows mark the limits: 36 terms are refused even with plenty of points, 35 are accepted
    // with 37 points but not with 36, and zero terms are refused.
    struct Case {
        int terms, points, result;
    } cases[] = {{36, 100, 0}, {35, 36, 0}, {35, 37, 1}, {0, 10, 0}};
    for (const Case& c : cases) {
        CVamasBlock b;
        VamasBlockPolynomialMakeBlock(b, c.points, [](double x) { return std::sin(x); });
        EXPECT_EQ(FitPolynomialToActiveVariable(b, c.terms, Abscissa(c.points), VamasBlockPolynomialValues(b)), c.result) << c.terms;
    }

    CVamasBlock zeros;
    VamasBlockPolynomialMakeBlock(zeros, 20, [](double) { return 0.0; });
    ASSERT_EQ(FitPolynomialToActiveVariable(zeros, 3, Abscissa(20), VamasBlockPolynomialValues(zeros)), 1);
    // The comparison is exact: all-zero data must give true zeros, without rounding residue or a
    // NaN from a division by zero.
    EXPECT_EQ(VamasBlockPolynomialValues(zeros), std::vector<double>(20, 0.0));

    CVamasBlock flat;
    VamasBlockPolynomialMakeBlock(flat, 20, [](double x) { return x; });
    // When each x is 3.0 the abscissa has no spread and a slope can't be determined, so the fit is
    // refused.
    EXPECT_EQ(FitPolynomialToActiveVariable(flat, 2, std::vector<double>(20, 3.0), VamasBlockPolynomialValues(flat)), 0);
    EXPECT_EQ(VamasBlockPolynomialValues(flat).front(), 10.0) << "a failed fit leaves the data";
}

TEST(VamasFileIterativeSVD, RotatesEqualBlocksOnlyAndKeepsTheirEnergy)
{
    CScopedSettings settings;
    CVamasFile file;
    file.SetNumberOfBlocks(3);
    for (int i = 0; i < 3; ++i)
        VamasBlockPolynomialMakeBlock(*file.GetBlock(i), 50, [i](double x) { return std::sin(x * (i + 1)) + i; });
    // Sums the squares over all three blocks. A rotation mixes the blocks but preserves this
    // total, so it can be checked without knowing the rotated values.
    auto energy = [&] {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            for (double v : VamasBlockPolynomialValues(*file.GetBlock(i)))
                sum += v * v;
        return sum;
    };
    const double before = energy();
    const std::vector<double> first = VamasBlockPolynomialValues(*file.GetBlock(0));
    // An unmatched word still returns 1, so the result doesn't tell whether the decomposition ran;
    // the unchanged data do.
    EXPECT_EQ(file.ApplyCommandOptions("isvd"), 1);
    EXPECT_EQ(VamasBlockPolynomialValues(*file.GetBlock(0)), first) << "the word is case-sensitive";
    EXPECT_EQ(file.ApplyCommandOptions("PROC iSVD"), 1);
    EXPECT_NE(VamasBlockPolynomialValues(*file.GetBlock(0)), first);
    EXPECT_NEAR(energy(), before, 1e-9 * before);

    // One block of 51 points among blocks of 50 makes the whole call fail, and the blocks that do
    // match are left untouched too.
    VamasBlockPolynomialMakeBlock(*file.GetBlock(2), 51, [](double x) { return x; });
    const std::vector<double> kept = VamasBlockPolynomialValues(*file.GetBlock(0));
    EXPECT_EQ(file.CalculateIterativeSVD(10), 0);
    EXPECT_EQ(VamasBlockPolynomialValues(*file.GetBlock(0)), kept);
    // A single block has no partner to be rotated against, so this is refused as well.
    file.SetNumberOfBlocks(1);
    EXPECT_EQ(file.CalculateIterativeSVD(10), 0);
}
