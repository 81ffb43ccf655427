// Fitting a block: the fit and the evaluation of its components on a
// Shirley background, the simplex stages, data line shapes, the background
// optimisers, the converged flag and the failures.
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "fit/SyntheticPeaksData.h"
#include "fit/blocks/BlockFit.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockFitStatistics.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

CComponent VamasBlockFitPeak(double area, double position, double fwhm)
{
    return vamas_test::FitPeak(area, position, fwhm, 1.5);
}

using vamas_test::FitRegion;

void VamasBlockFitFill(CVamasBlock& block, double x0, double step, const std::vector<double>& y)
{
    vamas_test::FillCounts(block, x0, step, y);
}

// A block holding a synthetic spectrum under one Shirley region, with
// components at the spectrum's start point and Poisson weights.
void SyntheticBlock(CVamasBlock& block, const SyntheticSpectrum& s)
{
    VamasBlockFitFill(block, s.start, s.step, std::vector<double>(s.counts, s.counts + s.count));
    block.AddRegion(FitRegion(CQuantRegion::BG_SHIRLEY, s.start + s.step, s.start + (s.count - 2) * s.step));
    block.m_weighting_mode = 0;
    for (int i = 0; i < s.peaks; ++i)
        block.m_components.push_back(VamasBlockFitPeak(s.start_point[3 * i], s.start_point[3 * i + 1], s.start_point[3 * i + 2]));
    ASSERT_TRUE(CalculateBackground(block));
}

double Parameter(const CComponent& c, int slot)
{
    return slot == 0 ? c.GetArea() : slot == 1 ? c.GetPosition() : c.GetFwhm();
}

std::vector<double> Parameters(const CVamasBlock& block)
{
    std::vector<double> p;
    for (const CComponent& c : block.m_components)
        for (int slot = 0; slot < 3; ++slot)
            p.push_back(Parameter(c, slot));
    return p;
}

const SyntheticSpectrum& Spectrum(const char* name)
{
    for (const SyntheticSpectrum& s : kSyntheticSpectra)
        if (std::string(s.name) == name)
            return s;
    return kSyntheticSpectra[0];
}

double ConvergedParameter(CVamasBlock& block)
{
    e_units units = kUnitsCountsPerSecond;
    double value = -1.0;
    block.GetAdditionalParameter("PROPAGATION_CONVERGED", units, value);
    return value;
}

}  // namespace

class VamasBlockFitTest : public ::testing::Test {
protected:
    void SetUp() override { CLineShape::ClearList(); }
    void TearDown() override { CLineShape::ClearList(); }
    CScopedSettings m_settings;
};

// The two- and five-peak spectra with the block's own Shirley background:
// the fit recovers the truth within the statistical error, and the
// evaluation gives the degrees of freedom and leaves the components.
TEST_F(VamasBlockFitTest, ShirleyBlocksRecoverTruth)
{
    for (const char* name : {"Two1000", "Two10000", "Five1000", "Five10000"}) {
        SCOPED_TRACE(name);
        const SyntheticSpectrum& s = Spectrum(name);
        CVamasBlock block;
        SyntheticBlock(block, s);
        ASSERT_EQ(FitComponents(block, 1, nullptr, 0, 1), 1);
        EXPECT_EQ(block.m_propagation_converged, 1);
        EXPECT_EQ(ConvergedParameter(block), 1.0);
        const int n = 3 * s.peaks;
        std::vector<double> covariance(static_cast<std::size_t>(n) * n, 0.0);
        const std::vector<double> fitted = Parameters(block);
        ASSERT_EQ(FitComponents(block, 0, covariance.data(), n, 0), 1);
        EXPECT_EQ(Parameters(block), fitted) << "an evaluation changes no component";
        // Points of the region whose data differ from the background, less
        // three per component.
        std::vector<double> xs, ys, bs;
        ASSERT_TRUE(FindPeaksInBlock(block, xs, ys, bs));
        EXPECT_EQ(xs.size(), static_cast<std::size_t>(s.count - 2));
        int points = 0;
        for (std::size_t k = 0; k < ys.size(); ++k)
            points += ys[k] != bs[k] ? 1 : 0;
        EXPECT_EQ(block.GetFitDegreesOfFreedom(), points - n);
        EXPECT_GT(block.GetFitChiSquare(), 0.0);
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(fitted[static_cast<std::size_t>(j)], s.truth[j],
                        4.0 * std::sqrt(covariance[static_cast<std::size_t>(j) * n + j]))
                << j;
    }
}

// The fit flag's prefit runs the three simplex passes before the
// Levenberg-Marquardt fit; a covariance of the wrong size is not written.
TEST_F(VamasBlockFitTest, PrefitThenMarquardt)
{
    const SyntheticSpectrum& s = Spectrum("Five1000");
    CVamasBlock a, b;
    SyntheticBlock(a, s);
    SyntheticBlock(b, s);
    ASSERT_EQ(FitComponents(a, 1, nullptr, 0, 1), 1);
    ASSERT_EQ(SimplexPrefit(b, 60), 1);
    ASSERT_EQ(FitComponents(b, 1, nullptr, 0, 0), 1);
    EXPECT_EQ(Parameters(a), Parameters(b));
    EXPECT_EQ(a.GetFitChiSquare(), b.GetFitChiSquare());

    std::vector<double> buffer(16 * 16, -3.0);
    ASSERT_EQ(FitComponents(a, 0, buffer.data(), 16, 0), 1);
    for (double v : buffer)
        EXPECT_EQ(v, -3.0);
}

// The passes keep a vertex even when they take no step: with the area the
// only free parameter and no step allowed, the areas-only pass keeps the
// area displaced by a tenth of its range (100 -> 200) and the final pass
// displaces it once more (200 -> 300), which here is exact.
TEST_F(VamasBlockFitTest, SimplexPassesAcceptWithoutSteps)
{
    const CComponent truth = VamasBlockFitPeak(300.0, 10.0, 1.2);
    std::vector<double> y;
    for (int k = 0; k <= 200; ++k)
        y.push_back(10.0 + truth.GetPeakValue(k * 0.1));
    for (int fit : {0, 1}) {
        CVamasBlock block;
        VamasBlockFitFill(block, 0.0, 0.1, y);
        block.AddRegion(FitRegion(CQuantRegion::BG_LINEAR, 4.0, 16.0));
        CComponent c = VamasBlockFitPeak(100.0, 10.0, 1.2);
        c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1000.0);
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.2, 1.2);
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 10.0, 10.0);
        block.m_components = {c};
        ASSERT_TRUE(CalculateBackground(block));
        ASSERT_EQ(fit ? SimplexFit(block, 0) : SimplexPrefit(block, 0), 1);
        EXPECT_NEAR(block.m_components[0].GetArea(), 300.0, 1e-9) << fit;
        EXPECT_NEAR(block.GetFitChiSquare(), 0.0, 1e-6);
    }
}

// The staged passes of a simplex fit free parameters in turn (positions;
// positions and widths; positions; areas and positions) and a pass moves
// only when two or more are free. With one parameter of a single peak held
// by its limits, the stages alone (no final steps) fit the other two when a
// stage frees both, and leave them where they started when none does.
TEST_F(VamasBlockFitTest, SimplexStagesFitWhatTheyFree)
{
    const CComponent truth = VamasBlockFitPeak(300.0, 10.0, 1.2);
    std::vector<double> y;
    for (int k = 0; k <= 200; ++k)
        y.push_back(10.0 + truth.GetPeakValue(k * 0.1));
    struct Case {
        const char* held;
        int limits;  // parameter slot of the held quantity's limits
        CComponent start;
        bool fitted;
    };
    const Case cases[] = {
        {"width", 6, VamasBlockFitPeak(250.0, 10.3, 1.2), true},
        {"area", 4, VamasBlockFitPeak(300.0, 10.1, 1.3), true},
        {"position", 8, VamasBlockFitPeak(250.0, 10.0, 1.5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        CVamasBlock block;
        VamasBlockFitFill(block, 0.0, 0.1, y);
        block.AddRegion(FitRegion(CQuantRegion::BG_LINEAR, 4.0, 16.0));
        CComponent start = c.start;
        const double value = c.limits == 4 ? start.GetArea() : c.limits == 6 ? start.GetFwhm() : start.GetPosition();
        start.SetParameter(c.limits, value, value);
        block.m_components = {start};
        ASSERT_TRUE(CalculateBackground(block));
        ASSERT_EQ(SimplexFit(block, 0), 1);
        const CComponent& got = block.m_components[0];
        if (c.fitted) {
            EXPECT_NEAR(got.GetArea(), 300.0, 3.0);
            EXPECT_NEAR(got.GetPosition(), 10.0, 0.01);
            EXPECT_NEAR(got.GetFwhm(), 1.2, 0.01);
            EXPECT_LT(block.GetFitChiSquare(), 1.0);
        } else {
            // Only the first vertices were tried: nothing reached the truth.
            EXPECT_GT(std::fabs(got.GetArea() - 300.0), 10.0);
            EXPECT_GT(std::fabs(got.GetFwhm() - 1.2), 0.05);
        }
        EXPECT_EQ(got.GetPosition() == start.GetPosition(), c.limits == 8);
    }
}

// A component with a line shape from a data block is fitted by the simplex
// alone, and the block is marked converged.
TEST_F(VamasBlockFitTest, DataLineShapeUsesSimplex)
{
    const SyntheticSpectrum& s = Spectrum("Two1000");
    CVamasBlock a, b;
    SyntheticBlock(a, s);
    SyntheticBlock(b, s);
    for (CVamasBlock* block : {&a, &b}) {
        block->m_components[1].m_lineshape.m_keep_size = 1;
        block->SetAdditionalParameter("PROPAGATION_CONVERGED", kUnitsDimensionless, 0.0);
        block->m_propagation_converged = 0;
    }
    ASSERT_EQ(FitComponents(a, 1, nullptr, 0, 1), 1);
    ASSERT_EQ(SimplexFit(b, 400), 1);
    EXPECT_EQ(Parameters(a), Parameters(b));
    EXPECT_EQ(a.m_propagation_converged, 1);
    EXPECT_EQ(ConvergedParameter(a), 1.0);
}

// Without a dwell time no driver runs and nothing changes.
TEST_F(VamasBlockFitTest, NoDwellTime)
{
    const SyntheticSpectrum& s = Spectrum("Two1000");
    CVamasBlock block;
    SyntheticBlock(block, s);
    block.SetNumberOfScans(0);
    const std::vector<double> before = Parameters(block);
    EXPECT_EQ(FitComponents(block, 1, nullptr, 0, 1), 0);
    EXPECT_EQ(FitComponents(block, 0, nullptr, 0, 1), 0);
    EXPECT_EQ(SimplexPrefit(block, 60), 0);
    EXPECT_EQ(SimplexFit(block, 400), 0);
    EXPECT_EQ(FitComponentsAndBackgrounds(block, 200), 0);
    EXPECT_EQ(OptimiseRegionBackgrounds(block, 200, 1), 0);
    EXPECT_EQ(Parameters(block), before);
    EXPECT_EQ(block.GetFitChiSquare(), -1.0);
}

TEST_F(VamasBlockFitTest, PropagationConverged)
{
    struct Case {
        const char* what;
        int set;  // 0 none, 1 the parameter with `value`, 2 a count that disagrees
        double value;
        int expected;
    } cases[] = {
        {"no parameter", 0, 0.0, 1},
        {"not converged", 1, 0.0, 0},
        {"converged", 1, 1.0, 1},
        {"truncated", 1, 2.7, 2},
        {"labels and count disagree", 2, 0.0, 1},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        block.SetAdditionalParameter("MFP Exponent", kUnitsDimensionless, 0.5);
        if (c.set >= 1)
            block.SetAdditionalParameter("PROPAGATION_CONVERGED", kUnitsDimensionless, c.value);
        if (c.set == 2)
            block.m_number_of_additional_parameters = 5;
        EXPECT_EQ(GetPropagationConverged(block), c.expected) << c.what;
        EXPECT_EQ(block.m_propagation_converged, c.expected) << c.what;
    }
}

// Two blocks of one file fitted with one set of components.
TEST_F(VamasBlockFitTest, FitOverBlocks)
{
    const SyntheticSpectrum& s = Spectrum("Two10000");
    CVamasFile file;
    file.SetNumberOfBlocks(2);
    for (int b = 0; b < 2; ++b)
        SyntheticBlock(*file.GetBlock(b), s);
    CVamasBlock& block = *file.GetBlock(0);
    EXPECT_EQ(FitComponentsOverBlocks(block, 0, nullptr, {0, 1}, 1, nullptr, 0), 0);
    ASSERT_EQ(FitComponentsOverBlocks(block, 0, &file, {0, 1}, 1, nullptr, 0), 1);
    for (int j = 0; j < 3 * s.peaks; ++j) {
        const double truth = s.truth[j];
        EXPECT_NEAR(Parameters(block)[static_cast<std::size_t>(j)], truth, j % 3 == 0 ? 0.05 * truth : 0.05) << j;
    }
}

// A spline background with free knots follows a bump of the data that no
// component covers: the optimiser lowers the misfit of the background.
TEST_F(VamasBlockFitTest, SplineBackgroundFollowsTheData)
{
    std::vector<double> y;
    for (int k = 0; k <= 200; ++k) {
        const double x = k * 0.1;
        y.push_back(100.0 + 40.0 * std::exp(-(x - 10.0) * (x - 10.0) / 18.0));
    }
    CVamasBlock block;
    VamasBlockFitFill(block, 0.0, 0.1, y);
    CQuantRegion region = FitRegion(CQuantRegion::BG_SPLINE_LINEAR, 1.0, 19.0);
    region.SetCrossSection(0.0, 0.0, 0.0, 0.0);
    block.AddRegion(region);
    ASSERT_TRUE(CalculateBackground(block));
    ASSERT_TRUE(CalculateRegionAreas(block));
    auto misfit = [&] {
        int n = 0;
        const double* b = nullptr;
        block.GetBackgroundArray(n, b);
        double sum = 0.0;
        for (int k = 10; k <= 190; ++k)
            sum += (y[static_cast<std::size_t>(k)] - b[k]) * (y[static_cast<std::size_t>(k)] - b[k]);
        return sum;
    };
    const double before = misfit();
    ASSERT_EQ(FitComponentsAndBackgrounds(block, 200), 1);
    EXPECT_LT(misfit(), 0.2 * before);
}

// A step background optimised on data with a step comes back in data units.
TEST_F(VamasBlockFitTest, StepBackgroundInDataUnits)
{
    std::vector<double> y;
    for (int k = 0; k <= 200; ++k) {
        const double x = k * 0.1;
        y.push_back(200.0 + 300.0 / (1.0 + std::exp(-(x - 10.0) / 0.5)));
    }
    for (int initialise : {1, 0}) {
        CVamasBlock block;
        VamasBlockFitFill(block, 0.0, 0.1, y);
        block.AddRegion(FitRegion(CQuantRegion::BG_STEP_UP, 2.0, 18.0));
        ASSERT_TRUE(CalculateBackground(block));
        ASSERT_EQ(OptimiseRegionBackgrounds(block, 200, 1), 1);
        if (!initialise) {  // a second run starts from the parameters in data units
            ASSERT_EQ(OptimiseRegionBackgrounds(block, 200, 0), 1);
        }
        std::vector<double> p(6, 0.0);
        ASSERT_TRUE(block.GetRegion(0)->GetBackgroundParameters(p));
        EXPECT_NEAR(p[4], 200.0, 20.0) << initialise;
        EXPECT_NEAR(p[1], 300.0, 30.0) << initialise;
    }
}

// The HV function keeps its two intensity parameters fixed: runs without
// initialising hand them back unchanged, in data units.
TEST_F(VamasBlockFitTest, FixedIntensityParametersSurviveRuns)
{
    std::vector<double> y;
    for (int k = 0; k <= 200; ++k) {
        const double x = k * 0.1;
        y.push_back(200.0 + 300.0 / (1.0 + std::exp(-(x - 10.0) / 0.5)));
    }
    CVamasBlock block;
    VamasBlockFitFill(block, 0.0, 0.1, y);
    block.AddRegion(FitRegion(CQuantRegion::BG_HV_FUNCTION, 2.0, 18.0));
    ASSERT_TRUE(CalculateBackground(block));
    ASSERT_TRUE(CalculateRegionAreas(block));
    OptimiseRegionBackgrounds(block, 200, 1);
    std::vector<double> first(6, 0.0), again(6, 0.0);
    ASSERT_TRUE(block.GetRegion(0)->GetBackgroundParameters(first));
    OptimiseRegionBackgrounds(block, 200, 0);
    OptimiseRegionBackgrounds(block, 200, 0);
    ASSERT_TRUE(block.GetRegion(0)->GetBackgroundParameters(again));
    EXPECT_NEAR(again[1], first[1], 1e-9 * std::fabs(first[1]));
    EXPECT_NEAR(again[4], first[4], 1e-9 * std::fabs(first[4]));
}
