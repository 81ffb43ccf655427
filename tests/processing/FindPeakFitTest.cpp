// The component fit drivers: the fit points of a block, the Levenberg-
// Marquardt fit and evaluation of one block, and fits over several blocks.
#include "quant/blocks/BlockBackgrounds.h"
#include "fit/blocks/FindPeakFit.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockFitStatistics.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CComponent Peak(double area, double position, double fwhm)
{
    return vamas_test::FitPeak(area, position, fwhm, 2.0);
}

using vamas_test::FitRegion;

// A regular block from x0 with the given counts, `scans` scans of 1 s.
void Fill(CVamasBlock& block, double x0, double step, const std::vector<double>& y, int scans = 1)
{
    vamas_test::FillCounts(block, x0, step, y, scans);
}

// Counts of peaks on a constant level, times `scale`.
std::vector<double> Counts(const std::vector<CComponent>& peaks, double x0, double step, int n, double level,
                           double scale = 1.0)
{
    std::vector<double> y;
    for (int k = 0; k < n; ++k) {
        double f = level;
        for (const CComponent& c : peaks)
            f += c.GetPeakValue(x0 + k * step);
        y.push_back(f * scale);
    }
    return y;
}

}  // namespace

class FindPeakFitTest : public ::testing::Test {
protected:
    void SetUp() override { CLineShape::ClearList(); }
    void TearDown() override { CLineShape::ClearList(); }

    // Two overlapping peaks on a linear background, dwell 2 s, with
    // components started away from the peaks that made the data.
    static void TwoPeaksOffTheirTruth(CVamasBlock& block)
    {
        const std::vector<CComponent> truth{Peak(500.0, 10.0, 1.2), Peak(300.0, 11.6, 1.4)};
        Fill(block, 0.0, 0.1, Counts(truth, 0.0, 0.1, 201, 20.0, 2.0), 2);
        block.AddRegion(FitRegion(CQuantRegion::BG_LINEAR, 5.0, 16.0));
        block.m_components = {Peak(400.0, 10.2, 1.3), Peak(350.0, 11.4, 1.3)};
        ASSERT_TRUE(CalculateBackground(block));
    }
    CScopedSettings m_settings;
    CFindPeakFit m_finder;
};

// Points shared by two overlapping regions are collected once, in the order
// of the first region; abscissa, data and background come from the block.
TEST_F(FindPeakFitTest, OverlappingRegionsGiveEachPointOnce)
{
    CVamasBlock block;
    std::vector<double> y;
    for (int k = 0; k <= 10; ++k)
        y.push_back(100.0 + 10.0 * k);
    Fill(block, 0.0, 1.0, y);
    block.AddRegion(FitRegion(CQuantRegion::BG_ZERO, 2.0, 6.0));
    block.AddRegion(FitRegion(CQuantRegion::BG_ZERO, 4.0, 8.0));
    block.m_components = {Peak(10.0, 4.0, 1.0), Peak(10.0, 7.5, 1.0)};
    ASSERT_TRUE(CalculateBackground(block));
    std::vector<double> xs, ys, bs;
    ASSERT_TRUE(FindPeaksInBlock(block, xs, ys, bs));
    EXPECT_EQ(xs, (std::vector<double>{2, 3, 4, 5, 6, 7, 8}));
    for (std::size_t k = 0; k < xs.size(); ++k) {
        EXPECT_EQ(ys[k], y[static_cast<std::size_t>(xs[k])]);
        EXPECT_EQ(bs[k], 0.0);
    }
}

// Regions without components give no points, unless their background is of
// a step type; a fit without points fails and changes nothing.
TEST_F(FindPeakFitTest, RegionsWithoutComponents)
{
    CVamasBlock block;
    std::vector<double> y(21, 50.0);
    Fill(block, 0.0, 1.0, y);
    block.AddRegion(FitRegion(CQuantRegion::BG_ZERO, 2.0, 8.0));
    block.m_components = {Peak(10.0, 15.0, 1.0)};
    ASSERT_TRUE(CalculateBackground(block));
    std::vector<double> xs, ys, bs;
    EXPECT_FALSE(FindPeaksInBlock(block, xs, ys, bs));
    std::vector<CComponent> components = block.m_components;
    double objective = -1.0, dof = -1.0;
    EXPECT_FALSE(m_finder.FindAndFit(&block, 1, components, objective, dof, 0, nullptr, 0));
    EXPECT_EQ(components[0].GetArea(), 10.0);
    EXPECT_EQ(objective, -1.0);

    block.AddRegion(FitRegion(CQuantRegion::BG_STEP_UP, 11.0, 13.0));
    CalculateBackground(block);
    ASSERT_TRUE(FindPeaksInBlock(block, xs, ys, bs));
    EXPECT_EQ(xs, (std::vector<double>{11, 12, 13}));
}

// Poisson deviations max(1, sqrt|y|) or unit weights: with a component that
// puts nothing under the points the chi-square is the sum of (y / sigma)^2.
TEST_F(FindPeakFitTest, EvaluationWeights)
{
    CVamasBlock block;
    Fill(block, 0.0, 1.0, {0.25, 400.0, 0.0, 0.0, 0.0, 0.0});
    block.AddRegion(FitRegion(CQuantRegion::BG_ZERO, 0.0, 3.0));
    block.m_components = {Peak(0.0, 1.0, 0.5)};
    ASSERT_TRUE(CalculateBackground(block));
    struct Case {
        int uniform;
        double chi_square;
    } cases[] = {{0, 0.25 * 0.25 + 400.0}, {1, 0.25 * 0.25 + 400.0 * 400.0}};
    for (const Case& c : cases) {
        std::vector<CComponent> components = block.m_components;
        double chi = 0.0, dof = 0.0;
        ASSERT_TRUE(m_finder.FindAndFit(&block, 0, components, chi, dof, c.uniform, nullptr, 0));
        EXPECT_NEAR(chi, c.chi_square, 1e-9 * c.chi_square) << c.uniform;
        EXPECT_EQ(dof, 2.0 - 3.0);
    }
}

// Evaluation leaves the components alone and fills objective, degrees of
// freedom and covariance; a fit moves them to the data.
TEST_F(FindPeakFitTest, FitAndEvaluation)
{
    CVamasBlock block;
    ASSERT_NO_FATAL_FAILURE(TwoPeaksOffTheirTruth(block));

    std::vector<CComponent> components = block.m_components;
    double chi = -1.0, dof = -1.0;
    std::vector<double> covariance(36, 0.0);
    ASSERT_TRUE(m_finder.FindAndFit(&block, 0, components, chi, dof, 0, covariance.data(), 6));
    EXPECT_EQ(components[0].GetArea(), 400.0);
    EXPECT_EQ(components[1].GetPosition(), 11.4);
    EXPECT_GT(chi, 0.0);
    std::vector<double> xs, ys, bs;
    ASSERT_TRUE(FindPeaksInBlock(block, xs, ys, bs));
    EXPECT_EQ(xs.size(), 111u);
    int nonzero = 0;
    for (std::size_t k = 0; k < ys.size(); ++k)
        nonzero += std::fabs(ys[k] - bs[k]) > 1e-200 ? 1 : 0;
    EXPECT_EQ(dof, nonzero - 6.0);
    EXPECT_GT(covariance[0], 0.0);

    double fitted = -1.0;
    ASSERT_TRUE(m_finder.FindAndFit(&block, 1, components, fitted, dof, 0, nullptr, 0));
    EXPECT_LT(fitted, 1e-3 * chi);
    EXPECT_NEAR(components[0].GetArea(), 500.0, 0.5);  // per unit dwell time
    EXPECT_NEAR(components[0].GetPosition(), 10.0, 1e-3);
    EXPECT_NEAR(components[1].GetFwhm(), 1.4, 1e-3);
    double evaluated = 0.0;
    ASSERT_TRUE(m_finder.FindAndFit(&block, 0, components, evaluated, dof, 0, nullptr, 0));
    EXPECT_NEAR(fitted, evaluated, 1e-6 * evaluated + 1e-12) << "a fit reports the evaluated chi-square";
}

// The block's own statistics are the evaluation of its components with its
// weighting, kept on the block, with and without a covariance buffer; the
// components do not move.
TEST_F(FindPeakFitTest, BlockStatisticsFollowItsWeighting)
{
    CVamasBlock block;
    ASSERT_NO_FATAL_FAILURE(TwoPeaksOffTheirTruth(block));
    for (int uniform : {0, 1})
        for (int size : {0, 6}) {
            SCOPED_TRACE(uniform * 10 + size);
            block.SetFitStatisticType(uniform);
            std::vector<CComponent> components = block.m_components;
            double chi = -1.0, dof = -1.0;
            std::vector<double> expected(36, 0.0), covariance(36, 0.0);
            ASSERT_TRUE(m_finder.FindAndFit(&block, 0, components, chi, dof, uniform,
                                            size ? expected.data() : nullptr, size));
            block.m_chi_square = -1.0;
            block.m_degrees_of_freedom = -1.0;
            ASSERT_EQ(CalculateFitStatistics(block, size ? covariance.data() : nullptr, size), 1);
            EXPECT_EQ(block.m_chi_square, chi);
            EXPECT_EQ(block.m_degrees_of_freedom, dof);
            EXPECT_EQ(covariance, expected);
            EXPECT_EQ(block.m_components[0].GetArea(), 400.0);
        }
    // Without a dwell time there is nothing to evaluate.
    block.SetNumberOfScans(0);
    block.m_chi_square = -1.0;
    EXPECT_EQ(CalculateFitStatistics(block, nullptr, 0), 0);
    EXPECT_EQ(block.m_chi_square, -1.0);
}

TEST_F(FindPeakFitTest, CircularLinksAreRefused)
{
    const std::vector<CComponent> truth{Peak(500.0, 10.0, 1.2)};
    CVamasBlock block;
    Fill(block, 0.0, 0.1, Counts(truth, 0.0, 0.1, 201, 20.0));
    block.AddRegion(FitRegion(CQuantRegion::BG_LINEAR, 5.0, 16.0));
    block.m_components = {Peak(400.0, 10.2, 1.3), Peak(350.0, 11.4, 1.3)};
    block.m_components[0].SetLink(5, 1.0, 1);
    block.m_components[1].SetLink(5, 1.0, 0);
    ASSERT_TRUE(CalculateBackground(block));
    std::vector<CComponent> components = block.m_components;
    double chi = -1.0, dof = -1.0;
    EXPECT_FALSE(m_finder.FindAndFit(&block, 1, components, chi, dof, 0, nullptr, 0));
    EXPECT_EQ(components[0].GetArea(), 400.0);
    EXPECT_EQ(chi, -1.0);
}

// One set of components fitted to two blocks measured with different dwell
// times: every block's data are divided by its own dwell time.
TEST_F(FindPeakFitTest, FitOverSeveralBlocks)
{
    const std::vector<CComponent> truth{Peak(500.0, 10.0, 1.2)};
    CVamasFile file;
    file.SetNumberOfBlocks(2);
    Fill(*file.GetBlock(0), 0.0, 0.1, Counts(truth, 0.0, 0.1, 201, 0.0, 1.0), 1);
    Fill(*file.GetBlock(1), 0.0, 0.1, Counts(truth, 0.0, 0.1, 201, 0.0, 3.0), 3);
    for (int b = 0; b < 2; ++b) {
        file.GetBlock(b)->AddRegion(FitRegion(CQuantRegion::BG_ZERO, 5.0, 15.0));
        ASSERT_TRUE(CalculateBackground(*file.GetBlock(b)));
    }
    for (int simplex : {0, 1}) {
        SCOPED_TRACE(simplex);
        std::vector<CComponent> components{Peak(420.0, 10.3, 1.3)};
        double chi = -1.0, dof = 0.0;
        ASSERT_TRUE(m_finder.FitPeaks(simplex, &file, {0, 1}, 1, components, chi, dof, 0, nullptr, 0));
        EXPECT_NEAR(components[0].GetArea(), 500.0, 0.5);
        EXPECT_NEAR(components[0].GetPosition(), 10.0, 2e-3);
        EXPECT_NEAR(components[0].GetFwhm(), 1.2, 2e-3);
        EXPECT_LT(chi, 1e-2);
    }
    // A block without dwell time fails the fit and leaves the components.
    file.GetBlock(1)->SetSignalCollectionTime(0.0);
    std::vector<CComponent> components{Peak(420.0, 10.3, 1.3)};
    double chi = -1.0, dof = 0.0;
    EXPECT_FALSE(m_finder.FitPeaks(0, &file, {0, 1}, 1, components, chi, dof, 0, nullptr, 0));
    EXPECT_EQ(components[0].GetArea(), 420.0);
    EXPECT_EQ(chi, -1.0);
    // A simplex that cannot start leaves the objective at 1e20.
    file.GetBlock(1)->SetSignalCollectionTime(1.0);
    std::vector<CComponent> none;
    EXPECT_TRUE(m_finder.FitPeaks(1, &file, {0, 1}, 1, none, chi, dof, 0, nullptr, 0));
    EXPECT_EQ(chi, 1e20);
    EXPECT_FALSE(m_finder.FitPeaks(0, &file, {0, 7}, 1, components, chi, dof, 0, nullptr, 0));
    EXPECT_FALSE(m_finder.FitPeaks(0, &file, {}, 1, components, chi, dof, 0, nullptr, 0));
    EXPECT_FALSE(m_finder.FitPeaks(0, nullptr, {0}, 1, components, chi, dof, 0, nullptr, 0));
}
