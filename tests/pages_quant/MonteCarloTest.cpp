// Monte Carlo error analysis of components and regions against a numpy /
// scipy re-computation (tests/tools/monte_carlo_two_peaks.py: 4000 replicas
// refitted by scipy's curve_fit) on two Gaussian peaks.
#include "QuantPagesTestSupport.h"

#include "fit/Component.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "fit/blocks/BlockFit.h"
#include "settings/QuantSettings.h"
#include "pages/quant/MCErrorMatrixDlg.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// From tests/tools/monte_carlo_two_peaks.py.
constexpr double kAreaRelativeSd[2] = {10.2296 / 2000.0, 7.29263 / 1000.0};
// Absolute spreads on the energy axis, one per peak, while the area spreads are relative to the
// area. The tests therefore divide a stored area error by the area but compare position and width
// errors directly.
constexpr double kPositionSd[2] = {0.00395737, 0.00555655};
constexpr double kFwhmSd[2] = {0.00805527, 0.0112486};
// The counting result for both peaks together: the variance of the area is 0.05 times the area, so
// sqrt(0.05 * 3000) = 12.25, and 12.25 / 3000 = 0.00408.
constexpr double kRegionAreaRelativeSd = 0.00408248;

// Scaled so that the integral over x is the area, not the height. The height is 0.9394 * area /
// fwhm, so area 2000 and width 1.5 give about 1252.6 counts at the top. At half a width from the
// centre the exponent is -ln 2, which halves the value.
double Gaussian(double x, double area, double position, double fwhm)
{
    const double l = std::log(2.0);
    return area * 2.0 * std::sqrt(l / M_PI) / fwhm * std::exp(-4.0 * l * (x - position) * (x - position) / (fwhm * fwhm));
}

// Builds a component with start values and wide limits for the fit. A caller that wants a
// parameter held replaces its limits afterwards with two equal values, as the 25-component test
// does.
CComponent Peak(double area, double position, double fwhm)
{
    CComponent c;
    c.m_lineshape_text = "GL(0)";
    // The text and the parsed shape are separate members, so both are given the same formula.
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(c.m_lineshape.SetFromText("GL(0)", true, false));
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 1.0, 100000.0);
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    // The limits are absolute energies around the start value: a start of 278.1 allows 275.1 to
    // 281.1, which still holds the true position 278.0.
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - 3.0, position + 3.0);
    c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.3, 5.0);
    return c;
}

struct TwoPeaks : ::testing::Test {
    // Makes noise-free data, so the fit can reach the true parameters and the spread seen later
    // comes from the simulated noise alone. It runs anew for each test, so changes a test makes to
    // the block do not reach the next one.
    TwoPeaks()
    {
        std::vector<double> counts(401);
        for (int i = 0; i < 401; ++i) {
            // Point 160 lies on the first peak at 278.0, point 240 on the second at 282.0, and the
            // last point, 400, at 290.0.
            const double x = 270.0 + 0.05 * i;
            counts[i] = Gaussian(x, 2000.0, 278.0, 1.5) + Gaussian(x, 1000.0, 282.0, 1.5);
        }
        tile_test::AddXpsBlock(file, counts, 270.0, 0.05, "Two peaks");
        CVamasBlock& b = Block();
        // Each region limit is 6 from the nearer peak, four full widths, where a Gaussian has
        // dropped to 2^-64 of its height. The region area is thus practically the full 3000.
        CQuantRegion region = quant_pages_test::MakeRegion("Peaks", 272.0, 288.0);
        region.SetBackgroundType(CQuantRegion::BG_ZERO);
        region.SetAverageWidth(1);
        b.AddRegion(region);
        // The start values are off on purpose, by 5 % in area and 0.1 in position and width, so
        // the fit has to move them to reach the true values.
        b.AppendComponents({Peak(1900.0, 278.1, 1.4), Peak(950.0, 282.1, 1.6)});
        // The steps build on each other: the region must exist before its background and area are
        // made, and the concentrations come last because they depend on the areas the fit has
        // found.
        CalculateBackground(b);
        CalculateRegionAreas(b);
        FitComponents(b, 1, nullptr, 0, 1);
        CalculateComponentConcentrations(b);
    }
    // The fixture's file holds one block, at index 0. The reference is fetched anew on each call
    // and belongs to the file.
    CVamasBlock& Block() { return *file.GetBlock(0); }
    std::vector<double> Data()
    {
        // Ordinate variable 0 holds the counts. The values are copied out, so a snapshot taken
        // before an analysis stays as it was and can be compared with the block afterwards.
        const double* y = nullptr;
        int n = 0;
        Block().GetOrdinateArray(0, n, y);
        return std::vector<double>(y, y + n);
    }

    // Declared before the file, so the application exists while the constructor body calculates
    // and is destroyed after the file.
    CQuorXPSApp app;
    CVamasFile file;
};

// The replicas' noise: counting noise on the fitted envelope, or the block's
// own envelope and noise estimate (variables a simulated fit leaves); with the
// estimate at the counting noise both give the counting spreads.
TEST_F(TwoPeaks, ComponentSpreadsAgreeWithScipy)
{
    // Confirms that the fixture's fit has converged: the start values 278.1 and 1.6 would both
    // fail here. The reference spreads hold for replicas drawn around the true peaks, so the
    // comparison means nothing without this.
    ASSERT_NEAR(Block().GetComponent(0)->GetPosition(), 278.0, 1e-3);
    ASSERT_NEAR(Block().GetComponent(1)->GetFwhm(), 1.5, 1e-3);
    const std::vector<double> data_before = Data();

    // The order of the two cases matters. The variables added for the second case stay in the
    // block, so plain counting noise has to be tested first.
    struct NoiseSource {
        const char* name;
        bool envelope_variables;
    };
    for (const NoiseSource& source : {NoiseSource{"counting noise", false},
                                      NoiseSource{"envelope and noise estimate of the block", true}}) {
        SCOPED_TRACE(source.name);
        if (source.envelope_variables) {
            const int envelope = Block().AddMonteCarloEnvelopeVariable();
            const int estimate = Block().AddMonteCarloNoiseVariable();
            double* e = nullptr;
            double* s = nullptr;
            int ne = 0, ns = 0;
            // Both pointers are fetched after both variables have been added, so no change to the
            // block comes between fetching a pointer and writing through it. One loop fills both
            // arrays and relies on their having the same length.
            ASSERT_TRUE(Block().GetOrdinateArray(envelope, ne, e) && Block().GetOrdinateArray(estimate, ns, s));
            for (int i = 0; i < ne; ++i) {
                e[i] = data_before[static_cast<std::size_t>(i)];
                // The standard deviation of a Poisson count is its square root: about 35.4 at the
                // top of the first peak with its 1252.6 counts.
                s[i] = std::sqrt(e[i]);
            }
        }
        // A new engine for each case, so the table and matrix checked below cannot be left over
        // from the previous one.
        CProcessing engine;
        ASSERT_TRUE(engine.MonteCarloComponents(&file, &Block()));
        int completed = 0, columns = 0, rows = 0, dimension = 0;
        const double* table = nullptr;
        const double* matrix = nullptr;
        ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
        // The number of simulations is not set here, so this also fixes the default of 200.
        EXPECT_EQ(completed, 200);
        // Three columns for each component, three for each region, then the component sum and the
        // chi-square before and after the fit: 6 + 3 + 3 = 12.
        EXPECT_EQ(columns, 3 * 2 + 3 * 1 + 3);
        ASSERT_TRUE(engine.GetMonteCarloDeviations(dimension, matrix));
        // The matrix is stored row by row, with area, position and width of the first component
        // followed by those of the second. Parameter k of component c therefore has its variance
        // at (3c + k) * 6 + 3c + k, for example 28 for the position of the second peak.
        ASSERT_EQ(dimension, 6);

        // Component columns are ratios to their means; the matrix is in the block's units (divisor n - 3C).
        const double to_sample = std::sqrt((completed - 6.0) / (completed - 1.0));
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(c);
            double mean_ratio = 0.0;
            for (int i = 0; i < completed; ++i)
                mean_ratio += table[i * columns + 3 * c];
            // With a covariance matrix made, each component column is divided by its own mean, so
            // its average is 1 up to rounding. The tests without a matrix find the block's units
            // there instead.
            EXPECT_NEAR(mean_ratio / completed, 1.0, 1e-12);
            const CComponent& fitted = *Block().GetComponent(c);
            // The factor to_sample changes the divisor from n - 6 to n - 1, the usual sample
            // spread: sqrt(194 / 199) = 0.987 for 200 replicas. The division by the fitted area
            // then gives the relative spread that the reference holds.
            const double area_sd = std::sqrt(matrix[(3 * c) * 6 + 3 * c]) * to_sample / fitted.GetArea();
            const double position_sd = std::sqrt(matrix[(3 * c + 1) * 6 + 3 * c + 1]) * to_sample;
            const double fwhm_sd = std::sqrt(matrix[(3 * c + 2) * 6 + 3 * c + 2]) * to_sample;
            // 200 replicas estimate a spread to about 5 %; four of those apart fails.
            EXPECT_NEAR(area_sd / kAreaRelativeSd[c], 1.0, 0.2);
            EXPECT_NEAR(position_sd / kPositionSd[c], 1.0, 0.2);
            EXPECT_NEAR(fwhm_sd / kFwhmSd[c], 1.0, 0.2);
            // The covariance of the two peak positions, read from both sides of the diagonal. They
            // must be equal to the last bit, not just close.
            EXPECT_EQ(matrix[1 * 6 + 4], matrix[4 * 6 + 1]);
        }
        // The analysed block is not changed.
        EXPECT_EQ(Data(), data_before);
        // The replicas are refitted, so the fitted parameters could be overwritten as well as the
        // data. Both have to be as they were before the run.
        EXPECT_NEAR(Block().GetComponent(0)->GetPosition(), 278.0, 1e-3);
    }
}

// Here the result is read from the region itself: the run stores its spreads there, and the tables
// are not needed for that.
TEST_F(TwoPeaks, RegionSpreadAgreesWithTheCountingStatistics)
{
    CProcessing engine;
    ASSERT_TRUE(engine.MonteCarloRegions(&file, &Block()));
    double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
    ASSERT_TRUE(Block().GetRegion(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd));
    // Dividing by the area and then by the reference gives a ratio that should be 1. In area units
    // the expected spread is about 12.25.
    EXPECT_NEAR(area_sd / Block().GetRegion(0)->GetArea() / kRegionAreaRelativeSd, 1.0, 0.2);
    int dimension = 0;
    const double* matrix = nullptr;
    // The run succeeds without a matrix. RegionResultsFileAndTag turns on
    // m_region_page_display_tables before its run to get one.
    EXPECT_FALSE(engine.GetMonteCarloDeviations(dimension, matrix)) << "no matrix unless the tables are asked for";

    // Code that needs the spreads has to read them, or run the analysis again, after the last
    // recalculation of the region areas.
    CalculateRegionAreas(Block());
    Block().GetRegion(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd);
    EXPECT_EQ(area_sd, 0.0) << "a recomputation clears the spreads";
}

TEST_F(TwoPeaks, StoppedEarlyOrWithoutComponents)
{
    CProcessing engine;
    int calls = 0;
    // The callback stops the run by returning true, here on its tenth call. Stopping is not a
    // failure: the function still returns true and the replicas made so far are kept.
    ASSERT_TRUE(engine.MonteCarloComponents(&file, &Block(), [&calls] { return ++calls == 10; }));
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
    EXPECT_EQ(completed, 10);
    // The table keeps the number of rows asked for, while completed tells how many are filled.
    // Loops over the table must end at completed.
    EXPECT_EQ(rows, 200);
    // Two components need 52 replicas for the covariance, and the run stopped at 10.
    EXPECT_FALSE(engine.GetMonteCarloDeviations(dimension, matrix)) << "fewer than C + 50 replicas";
    // A column divided by its mean would give a value near 1, while the first peak's area is near
    // 2000. The limit of 100 tells the two apart.
    EXPECT_GT(table[0], 100.0) << "values in the block's units";

    Block().ClearComponents();
    // A second engine is used because the first still holds the table of the stopped run. The
    // failed run has to leave this one without a table.
    CProcessing none;
    EXPECT_FALSE(none.MonteCarloComponents(&file, &Block()));
    EXPECT_FALSE(none.GetMonteCarloTable(completed, columns, rows, table));
}

TEST_F(TwoPeaks, NoCovarianceFromNoMoreReplicasThanParameters)
{
    // 25 components (75 parameters) over 75 replicas: C + 50 replicas, but
    // the divisor n - 3C of the covariance would be 0.
    // Fixed components on a short spectrum: nothing to fit, so the run is quick.
    CVamasFile small;
    // The 40 points run from 270 to 289.5, so the region from 271 to 288 lies inside the data.
    tile_test::AddXpsBlock(small, std::vector<double>(40, 1000.0), 270.0, 0.5, "Flat");
    CVamasBlock& block = *small.GetBlock(0);
    CQuantRegion region = quant_pages_test::MakeRegion("All", 271.0, 288.0);
    region.SetBackgroundType(CQuantRegion::BG_ZERO);
    block.AddRegion(region);
    std::vector<CComponent> peaks;
    for (int c = 0; c < 25; ++c) {
        // The positions go from 272.5 to 272.5 + 0.6 * 24 = 286.9, all inside the region.
        CComponent peak = Peak(100.0, 272.5 + 0.6 * c, 1.5);
        // Equal lower and upper limits hold a parameter at that value. They have to be set after
        // Peak, which gives the component its wide limits.
        peak.SetParameter(CComponent::PARAM_AREA_LIMITS, 100.0, 100.0);
        peak.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.5, 1.5);
        peak.SetParameter(CComponent::PARAM_POSITION_LIMITS, 272.5 + 0.6 * c, 272.5 + 0.6 * c);
        peaks.push_back(peak);
    }
    block.AppendComponents(peaks);
    CalculateBackground(block);
    CalculateRegionAreas(block);
    CProcessing engine;
    // Has to come before the run. 75 is both 25 + 50, the least number for a covariance, and 3 *
    // 25, where its divisor becomes zero.
    engine.SetNumberOfSimulations(75);
    ASSERT_TRUE(engine.MonteCarloComponents(&small, &block));
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
    EXPECT_EQ(completed, 75);
    // The run itself succeeds and the table is complete; only the matrix is refused.
    EXPECT_FALSE(engine.GetMonteCarloDeviations(dimension, matrix));
    // The area is held at 100, so the first replica must show exactly that. A column divided by
    // its mean would show 1.
    EXPECT_DOUBLE_EQ(table[0], 100.0) << "component columns stay in the block's units";
}

TEST_F(TwoPeaks, ComponentResultsFileAndStoredErrors)
{
    // The names are set before the analysis because they become part of the identifiers of the
    // result blocks checked below.
    Block().GetComponent(0)->SetName("Si 2p");
    Block().GetComponent(1)->SetName("SiO2");
    Block().SetBlockIdentifier("Si2p.vms");
    CProcessing engine;
    ASSERT_TRUE(engine.MonteCarloComponents(&file, &Block()));
    int completed = 0, columns = 0, rows = 0;
    const double* table = nullptr;
    ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
    std::unique_ptr<CVamasFile> results;
    // Works from the table alone, without the engine object. It stores the errors in the block's
    // components and, when given a place for it, also builds a file of result blocks that the
    // caller owns.
    ASSERT_TRUE(CProcessing::AnalyseMonteCarloComponents(columns, completed, table, &Block(), &results));
    ASSERT_TRUE(results);
    // 3C component blocks, 3R region blocks, the scores, C percentage blocks.
    ASSERT_EQ(results->GetNumberOfBlocks(), 6 + 3 + 1 + 2);
    // Component blocks have the indices 0 to 5, region blocks 6 to 8, the scores 9 and the
    // percentages 10 and 11. The position of the second component is thus at 3 * 1 + 1 = 4.
    EXPECT_EQ(results->GetBlock(0)->GetBlockIdentifier(), "Si 2p: Area");
    EXPECT_EQ(results->GetBlock(4)->GetBlockIdentifier(), "SiO2: Position");
    EXPECT_EQ(results->GetBlock(9)->GetBlockIdentifier(), "Si2p.vms Scores");
    EXPECT_EQ(results->GetBlock(11)->GetBlockIdentifier(), "SiO2: Area %StDev");

    // About 68.3 % of the replicas inside; the area shares are percentages.
    int count = 0;
    double* inside = nullptr;
    // Ordinate variable 2 of a component block marks the replicas inside the 68.3 % region.
    ASSERT_TRUE(results->GetBlock(0)->GetOrdinateArray(2, count, inside));
    ASSERT_EQ(count, 200);
    int in = 0;
    for (int i = 0; i < count; ++i)
        in += inside[i] > 0.5 ? 1 : 0;
    // 0.683 * 200 = 136.6, rounded up to 137. The count is exact because it comes from the rank of
    // the scores, not from a fixed limit.
    EXPECT_EQ(in, 137) << "below the score at ceil(0.683 N)";
    double* share_a = nullptr;
    double* share_b = nullptr;
    // Variable 3 of the two area blocks, 0 and 3, holds each component's share of the area in the
    // same replica, so the two add up to 100.
    ASSERT_TRUE(results->GetBlock(0)->GetOrdinateArray(3, count, share_a));
    ASSERT_TRUE(results->GetBlock(3)->GetOrdinateArray(3, count, share_b));
    EXPECT_NEAR(share_a[7] + share_b[7], 100.0, 1e-9);
    // 2000 of 3000 is 66.7 %. With the reference spreads taken as independent, a share varies by
    // about 0.2, so a tolerance of 1 is wide enough for any one replica.
    EXPECT_NEAR(share_a[7], 200.0 / 3.0, 1.0);

    // The region's area column holds areas: its changes are from the mean area.
    double* region_relative = nullptr;
    double* region_absolute = nullptr;
    // Block 6 belongs to the region's area. Its variable 0 is the relative change and variable 1
    // the change in area units. The matching table column is also 6, after the six component
    // columns.
    ASSERT_TRUE(results->GetBlock(6)->GetOrdinateArray(0, count, region_relative));
    ASSERT_TRUE(results->GetBlock(6)->GetOrdinateArray(1, count, region_absolute));
    double mean_area = 0.0;
    for (int i = 0; i < completed; ++i)
        mean_area += table[i * columns + 6];
    mean_area /= completed;
    EXPECT_NEAR(region_absolute[3], table[3 * columns + 6] - mean_area, 1e-9);
    EXPECT_NEAR(region_relative[3], region_absolute[3] / mean_area, 1e-12);
    EXPECT_LT(std::fabs(region_relative[3]), 5.0 * kRegionAreaRelativeSd);

    // The errors are the largest changes inside the 68.3 % region: beyond
    // one standard deviation, well within four.
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const CComponent& fitted = *Block().GetComponent(c);
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        // These were written by the analysis above, not by the fit: they are read back from the
        // block's own components.
        fitted.GetParameterErrors(area_sd, position_sd, fwhm_sd);
        EXPECT_GT(area_sd / fitted.GetArea(), kAreaRelativeSd[c]);
        EXPECT_LT(area_sd / fitted.GetArea(), 4.0 * kAreaRelativeSd[c]);
        EXPECT_GT(position_sd, kPositionSd[c]);
        EXPECT_LT(position_sd, 4.0 * kPositionSd[c]);
        EXPECT_GT(fitted.GetPercentConcStdev(), 0.0);
    }
    EXPECT_NEAR(Block().GetComponent(0)->GetPercentConcStdev(), Block().GetComponent(1)->GetPercentConcStdev(), 1e-9)
        << "two shares move together";

    // Without a document request only the stored errors remain.
    EXPECT_TRUE(CProcessing::AnalyseMonteCarloComponents(columns, completed, table, &Block(), nullptr));
    // Left to the end, because the block can no longer be analysed once its region is gone.
    Block().RemoveRegion(0);
    EXPECT_FALSE(CProcessing::AnalyseMonteCarloComponents(columns, completed, table, &Block(), nullptr))
        << "needs a region";
}

TEST_F(TwoPeaks, PropagationStoresTheErrorsOfTheResultBuilder)
{
    // The braces clear all options, so the component errors are the one thing asked for.
    std::array<int, CQuorXPSApp::kPropagateOptions> options{};
    options[CQuorXPSApp::kPropagateComponentErrors] = 1;
    // Source and target are the same block. No analysis is called here beforehand: the propagation
    // has to run the simulation and store its errors itself.
    app.PropagateToTarget(&Block(), options, {0, &file, &Block()});
    // The largest changes inside the 68.3 % region, as the page stores them:
    // well beyond one standard deviation (the diagonal of the covariance).
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const CComponent& fitted = *Block().GetComponent(c);
        double area_sd = 0.0, position_sd = 0.0, fwhm_sd = 0.0;
        fitted.GetParameterErrors(area_sd, position_sd, fwhm_sd);
        // The factor 1.3 is what makes the check telling. The square root of a covariance diagonal
        // would give a ratio near 1 and fail here, while the largest change inside the region
        // passes.
        EXPECT_GT(area_sd / fitted.GetArea(), 1.3 * kAreaRelativeSd[c]);
        EXPECT_LT(area_sd / fitted.GetArea(), 4.0 * kAreaRelativeSd[c]);
        EXPECT_GT(position_sd, 1.3 * kPositionSd[c]);
        EXPECT_LT(position_sd, 4.0 * kPositionSd[c]);
        EXPECT_GT(fwhm_sd, 1.3 * kFwhmSd[c]);
        EXPECT_LT(fwhm_sd, 4.0 * kFwhmSd[c]);
    }
    EXPECT_GT(Block().GetComponent(0)->GetPercentConcStdev(), 0.0);
    EXPECT_NEAR(Block().GetComponent(0)->GetPercentConcStdev(), Block().GetComponent(1)->GetPercentConcStdev(), 1e-9)
        << "the shares' spread of the result builder";
}

// A block too short for the analysis still has its region totals made
// again: a spread left from an earlier state does not survive.
TEST_F(TwoPeaks, PropagatedRegionErrorsRecomputeTheTotalsAlsoWithoutAnalysis)
{
    CVamasFile one;
    // The fixture is used here for its application object; the data are a separate file with a
    // single point at 270, which both regions below enclose.
    tile_test::AddXpsBlock(one, {100.0}, 270.0, 0.05, "One point");
    CVamasBlock& block = *one.GetBlock(0);
    block.AddRegion(quant_pages_test::MakeRegion("A", 269.0, 271.0));
    block.AddRegion(quant_pages_test::MakeRegion("B", 269.0, 271.0));
    // Taken after both regions have been added, so that adding the second cannot leave the
    // reference pointing at an old place.
    CQuantRegion& region = *block.GetRegion(0);
    region.SetParameterErrors(5.0, 0.0, 0.0);
    ASSERT_TRUE(region.SetConcentrationStdDev(10.0, 0.0));
    // Makes sure there is a spread to clear. Without it the final check for zero could pass with
    // nothing done.
    ASSERT_GT(region.GetConcentrationStdDev(), 0.0);
    std::array<int, CQuorXPSApp::kPropagateOptions> options{};
    options[CQuorXPSApp::kPropagateRegionErrors] = 1;
    app.PropagateToTarget(&block, options, {0, &one, &block});
    EXPECT_EQ(region.GetConcentrationStdDev(), 0.0);
}

TEST_F(TwoPeaks, RegionResultsFileAndTag)
{
    // Has to be on before the run, as it makes the region analysis keep its table and matrix. It
    // is turned off straight after the run because the setting is reached through a global
    // function and not through the fixture.
    GetQuantSettings()->m_region_page_display_tables = true;
    CQuantRegion second = quant_pages_test::MakeRegion("Upper", 280.0, 288.0);
    second.SetBackgroundType(CQuantRegion::BG_ZERO);
    second.SetAverageWidth(1);
    // Splits the range halfway between the peaks: the first region now ends at 280, where the
    // second begins, so they hold areas of about 2000 and 1000.
    Block().GetRegion(0)->SetParameter(CQuantRegion::PARAM_END, 280.0);
    Block().AddRegion(second);
    // The fixture calculated the background and areas for the old limits. Both have to be made
    // again before the run, which starts from them.
    CalculateBackground(Block());
    CalculateRegionAreas(Block());
    CProcessing engine;
    ASSERT_TRUE(engine.MonteCarloRegions(&file, &Block()));
    GetQuantSettings()->m_region_page_display_tables = false;
    int completed = 0, columns = 0, rows = 0, dimension = 0;
    const double* table = nullptr;
    const double* matrix = nullptr;
    ASSERT_TRUE(engine.GetMonteCarloTable(completed, columns, rows, table));
    ASSERT_TRUE(engine.GetMonteCarloDeviations(dimension, matrix));
    // Three parameters for each of the two regions.
    EXPECT_EQ(dimension, 6);
    std::unique_ptr<CVamasFile> results;
    ASSERT_TRUE(CProcessing::AnalyseMonteCarloRegions(columns, completed, table, dimension, matrix, &Block(), &results));
    ASSERT_EQ(results->GetNumberOfBlocks(), 5);
    EXPECT_EQ(results->GetBlock(0)->GetBlockIdentifier(), "Peaks: Area StDev");
    EXPECT_EQ(results->GetBlock(4)->GetBlockIdentifier(), "Upper: Area %StDev");

    // The population spread of the area in the sample identifier follows the counting statistics.
    const std::string sample = results->GetBlock(0)->GetSampleIdentifier();
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix. The prefix is 12 characters long, which is why the number is cut out from position
    // 12 up to the next space.
    ASSERT_EQ(sample.rfind("Area StDev: ", 0), 0u) << sample;
    double sd = 0.0;
    ASSERT_TRUE(qx::ParseDouble(sample.substr(12, sample.find(' ', 12) - 12), sd)) << sample;
    const double lower_area = Block().GetRegion(0)->GetArea();
    // Poisson counts with no background: var(0.05 * sum y) = 0.05 * area.
    const double expected = std::sqrt(0.05 * lower_area);
    // For the lower region the expected value is about sqrt(0.05 * 2000) = 10.
    EXPECT_NEAR(sd / expected, 1.0, 0.2) << sample;
    EXPECT_NE(sample.find(" Ellipsoid StDev: "), std::string::npos) << sample;

    // The percentage spread goes into both regions' tags; two shares move together.
    const std::string tag = Block().GetRegion(0)->GetTag();
    ASSERT_EQ(tag.rfind("%StDev = ", 0), 0u) << tag;
    // The shares of two regions add up to 100, so what one gains the other loses. Their spreads
    // are equal and the tags must match as text.
    EXPECT_EQ(tag, Block().GetRegion(1)->GetTag());
    double flags_minus = 0.0;
    int count = 0;
    double* flags = nullptr;
    ASSERT_TRUE(results->GetBlock(0)->GetOrdinateArray(2, count, flags));
    for (int i = 0; i < count; ++i)
        flags_minus += flags[i] < 0.0 ? 1.0 : 0.0;
    // A negative flag marks an extreme replica. Two regions can mark two replicas or the same one,
    // hence one or two.
    EXPECT_GE(flags_minus, 1.0);
    EXPECT_LE(flags_minus, 2.0) << "one extreme replica per region";

    EXPECT_FALSE(CProcessing::AnalyseMonteCarloRegions(columns, completed, table, 0, nullptr, &Block(), &results))
        << "needs the matrix";
}

TEST(MonteCarloResults, DocumentNames)
{
    const struct {
        const char* identifier;
        const char* name;
    } kCases[] = {
        {"C1s.vms", "C1s_MC_Simulations"},
        {".hidden", ".hidden_MC_Simulations"},
        {"Cu 2p", "Cu 2p_MC_Simulations"},
        {"a.b.c", "a.b_MC_Simulations"},
    };
    // The name loses what follows its last dot, so "a.b.c" becomes "a.b". A dot in first place
    // does not count as the start of an extension, and a name without a dot is kept whole.
    for (const auto& c : kCases)
        EXPECT_EQ(CProcessing::MonteCarloDocumentName(c.identifier), c.name) << c.identifier;
}

TEST(MonteCarloTables, TitlesRowsAndStandardDeviationColumn)
{
    CVamasBlock block;
    CComponent c1;
    c1.SetName("C 1s");
    block.AppendComponents({c1});
    // Two replicas of six columns, row by row. With one component and no region the layout is 3 +
    // 0 + 3 columns.
    const double values[2 * 6] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CMonteCarloDlg table(&block, 6, 2, values);
    const std::vector<std::string> titles = {"Simulation", "1:Area:C 1s", "1:Pos.:C 1s", "1:FWHM:C 1s",
                                             "Comp. Sum", "Chi-sq Start", "Chi-sq End"};
    EXPECT_EQ(table.m_table.m_titles, titles);
    EXPECT_EQ(table.m_table.m_row_labels, (std::vector<std::string>{" Sim 1", " Sim 2"}));
    // The table is kept by column although the input comes by row: column 4 takes values[4] = 5
    // and values[6 + 4] = 11.
    EXPECT_EQ(table.m_table.m_values[4], (std::vector<double>{5, 11}));

    const double matrix[4 * 4] = {4, 0, 0, 0, 0, 9, 0, 0, 0, 0, 16, 0, 0, 0, 0, 25};
    CMCErrorMatrixDlg errors(&block, 4, matrix);
    // The matrix has four parameters but the block one component. Index 3 is the area of a second
    // component, which has no name to add, so the title stops after the parameter.
    EXPECT_EQ(errors.m_table.m_titles.back(), "2:Area");
    EXPECT_EQ(errors.m_table.m_row_labels[1], "1:Pos.:C 1s");
    std::string text;
    ASSERT_TRUE(errors.m_table.BuildClipboardText(text));
    EXPECT_NE(text.find("STD DEV"), std::string::npos);
    // The standard deviation is the root of the diagonal value, here sqrt(25) = 5 for the last
    // row. An empty column separates it from the matrix.
    EXPECT_NE(text.find("\t\t5\r\n"), std::string::npos) << text;

    // A missing block gives an empty table instead of a crash, and zero simulations give a table
    // without rows.
    CMonteCarloDlg none(nullptr, 6, 2, values);
    EXPECT_TRUE(none.m_table.m_titles.empty());
    CMonteCarloDlg no_simulations(&block, 6, 0, values);
    EXPECT_EQ(no_simulations.m_table.GetRowCount(), 0);

    // A negative diagonal value gets no standard deviation.
    const double negative[] = {4, 1, 1, -9};
    CMCErrorMatrixDlg odd(&block, 2, negative);
    ASSERT_TRUE(odd.m_table.BuildClipboardText(text));
    // The first row ends with sqrt(4) = 2. The second ends right after -9, without the empty
    // column. The string still held the previous table, so equality also shows that the text is
    // replaced and not appended to.
    EXPECT_EQ(text, "\tName\t1:Area:C 1s\t1:Pos.:C 1s\t\tSTD DEV\r\n"
                    "\t1:Area:C 1s\t4\t1\t\t2\r\n"
                    "\t1:Pos.:C 1s\t1\t-9\r\n");
}

}  // namespace
