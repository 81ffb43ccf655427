// Monte Carlo error analysis of components and regions against a numpy /
// scipy re-computation (tests/tools/monte_carlo_two_peaks.py: 4000 replicas
// refitted by scipy's curve_fit) on two Gaussian peaks.
#include "QuantPagesTestSupport.h"

#include "processing/Processing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// From tests/tools/monte_carlo_two_peaks.py.
constexpr double kAreaRelativeSd[2] = {10.2296 / 2000.0, 7.29263 / 1000.0};
constexpr double kPositionSd[2] = {0.00395737, 0.00555655};
constexpr double kFwhmSd[2] = {0.00805527, 0.0112486};
constexpr double kRegionAreaRelativeSd = 0.00408248;

double Gaussian(double x, double area, double position, double fwhm)
{
    const double l = std::log(2.0);
    return area * 2.0 * std::sqrt(l / M_PI) / fwhm * std::exp(-4.0 * l * (x - position) * (x - position) / (fwhm * fwhm));
}

CComponent Peak(double area, double position, double fwhm)
{
    CComponent c;
    c.m_lineshape_text = "GL(0)";
    EXPECT_TRUE(c.m_lineshape.SetFromText("GL(0)", true, false));
    c.SetParameter(3, area, 0.0);
    c.SetParameter(4, 1.0, 100000.0);
    c.SetParameter(7, position, 0.0);
    c.SetParameter(8, position - 3.0, position + 3.0);
    c.SetParameter(5, fwhm, 0.0);
    c.SetParameter(6, 0.3, 5.0);
    return c;
}

struct TwoPeaks : ::testing::Test {
    TwoPeaks()
    {
        std::vector<double> counts(401);
        for (int i = 0; i < 401; ++i) {
            const double x = 270.0 + 0.05 * i;
            counts[i] = Gaussian(x, 2000.0, 278.0, 1.5) + Gaussian(x, 1000.0, 282.0, 1.5);
        }
        tile_test::AddXpsBlock(file, counts, 270.0, 0.05, "Two peaks");
        CVamasBlock& b = Block();
        CQuantRegion region = quant_pages_test::MakeRegion("Peaks", 272.0, 288.0);
        region.SetBackgroundType(21);  // Zero
        region.SetAverageWidth(1);
        b.AddRegion(region);
        b.AppendComponents({Peak(1900.0, 278.1, 1.4), Peak(950.0, 282.1, 1.6)});
        b.CalculateBackground();
        b.CalculateRegionAreas();
        b.FitComponents(1, nullptr, 0, 1);
        b.CalculateComponentConcentrations();
    }
    CVamasBlock& Block() { return *file.GetBlock(0); }
    std::vector<double> Data()
    {
        const double* y = nullptr;
        int n = 0;
        Block().GetOrdinateArray(0, n, y);
        return std::vector<double>(y, y + n);
    }

    CQuorXPSApp app;
    CVamasFile file;
};

TEST_F(TwoPeaks, ComponentSpreadsAgreeWithScipy)
{
    ASSERT_NEAR(Block().GetComponent(0)->GetPosition(), 278.0, 1e-3);
    ASSERT_NEAR(Block().GetComponent(1)->GetFwhm(), 1.5, 1e-3);
    const std::vector<double> data_before = Data();

    CProcessing engine;
    ASSERT_TRUE(engine.MonteCarloComponents(&file, &Block()));
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
    EXPECT_EQ(completed, 200);
    EXPECT_EQ(columns, 3 * 2 + 3 * 1 + 3);
    ASSERT_TRUE(engine.GetMonteCarloDeviations(dimension, matrix));
    ASSERT_EQ(dimension, 6);

    // Component columns are ratios to their means; the matrix is in the block's units (divisor n - 3C).
    const double to_sample = std::sqrt((completed - 6.0) / (completed - 1.0));
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        double mean_ratio = 0.0;
        for (int i = 0; i < completed; ++i)
            mean_ratio += table[i * columns + 3 * c];
        EXPECT_NEAR(mean_ratio / completed, 1.0, 1e-12);
        const CComponent& fitted = *Block().GetComponent(c);
        const double area_sd = std::sqrt(matrix[(3 * c) * 6 + 3 * c]) * to_sample / fitted.GetArea();
        const double position_sd = std::sqrt(matrix[(3 * c + 1) * 6 + 3 * c + 1]) * to_sample;
        const double fwhm_sd = std::sqrt(matrix[(3 * c + 2) * 6 + 3 * c + 2]) * to_sample;
        // 200 replicas estimate a spread to about 5 %; four of those apart fails.
        EXPECT_NEAR(area_sd / kAreaRelativeSd[c], 1.0, 0.2);
        EXPECT_NEAR(position_sd / kPositionSd[c], 1.0, 0.2);
        EXPECT_NEAR(fwhm_sd / kFwhmSd[c], 1.0, 0.2);
        EXPECT_EQ(matrix[1 * 6 + 4], matrix[4 * 6 + 1]);
    }
    // The analysed block is not changed.
    EXPECT_EQ(Data(), data_before);
    EXPECT_NEAR(Block().GetComponent(0)->GetPosition(), 278.0, 1e-3);
}

TEST_F(TwoPeaks, RegionSpreadAgreesWithTheCountingStatistics)
{
    CProcessing engine;
    ASSERT_TRUE(engine.MonteCarloRegions(&file, &Block()));
    double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
    ASSERT_TRUE(Block().GetRegion(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd));
    EXPECT_NEAR(area_sd / Block().GetRegion(0)->GetArea() / kRegionAreaRelativeSd, 1.0, 0.2);
    int dimension = 0;
    const double* matrix = nullptr;
    EXPECT_FALSE(engine.GetMonteCarloDeviations(dimension, matrix)) << "no matrix unless the tables are asked for";

    Block().CalculateRegionAreas();
    Block().GetRegion(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd);
    EXPECT_EQ(area_sd, 0.0) << "a recomputation clears the spreads";
}

TEST_F(TwoPeaks, StoppedEarlyOrWithoutComponents)
{
    CProcessing engine;
    int calls = 0;
    ASSERT_TRUE(engine.MonteCarloComponents(&file, &Block(), [&calls] { return ++calls == 10; }));
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
    EXPECT_EQ(completed, 10);
    EXPECT_EQ(rows, 200);
    EXPECT_FALSE(engine.GetMonteCarloDeviations(dimension, matrix)) << "fewer than C + 50 replicas";
    EXPECT_GT(table[0], 100.0) << "values in the block's units";

    Block().ClearComponents();
    CProcessing none;
    EXPECT_FALSE(none.MonteCarloComponents(&file, &Block()));
    EXPECT_FALSE(none.GetMonteCarloTable(completed, columns, rows, table));
}

}  // namespace
