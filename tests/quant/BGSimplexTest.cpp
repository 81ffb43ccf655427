// The background optimiser: set-up rules, and fits of a step, a Fermi edge
// and a component on a spline-corrected background to noise-free data.
#include "quant/BGSimplex.h"
#include "settings/Settings.h"


#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

CQuantRegion BGSimplexRegion(int type, double start, double end)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    return r;
}

// Runs the passes the block operations run: at most 5 restarts of at most
// `iterations` steps, each ending early when the spread falls below 1e-5, the
// best vertex applied to the caller's arrays when the pass improved.
double Optimise(CBGSimplex& simplex, bool one_region, int iterations, std::vector<CComponent>& components,
                std::vector<CQuantRegion>& regions)
{
    double before = 2.0, after = 1.0, applied = -1.0;
    for (int pass = 0; pass < 5 && before > after; ++pass) {
        simplex.GetBestValue(before);
        for (int i = 0; i < iterations; ++i) {
            simplex.Step();
            if (simplex.GetSpread() < 1e-5)
                break;
        }
        simplex.GetBestValue(after);
        if (after < before)
            simplex.ApplyBest(components, regions, applied);
        if (one_region)
            simplex.RestartRegion();
        else
            simplex.Restart();
    }
    return applied;
}

// Sampled data: abscissae, values and weights.
struct Samples {
    std::vector<double> x, y, w;
};
// A smooth step of height 100 at 285 eV, width 1, on a level of 50, sampled
// at 270 .. 300 eV in steps of 0.1, with unit weights; `shape` may change a
// sample (index, value) into another.
Samples SampledStep(const std::function<double(int, double)>& shape = {})
{
    CQuantRegion truth = BGSimplexRegion(CQuantRegion::BG_STEP_UP, 270.0, 300.0);
    truth.SetCrossSection(100.0, 285.0, 1.0, 50.0);
    Samples data;
    for (int i = 0; i <= 300; ++i) {
        data.x.push_back(270.0 + 0.1 * i);
        const double value = truth.StepUpValue(data.x.back(), false);
        data.y.push_back(shape ? shape(i, value) : value);
        data.w.push_back(1.0);
    }
    return data;
}

// The start of a step fit over that range, checked against the data range.
CQuantRegion StepStart(const std::string& tag, double max_data)
{
    CQuantRegion start = BGSimplexRegion(CQuantRegion::BG_STEP_UP, 270.0, 300.0);
    start.SetCrossSection(80.0, 283.5, 2.0, 40.0);
    start.SetTag(tag);
    start.m_max_data = max_data;
    start.m_min_data = 50.0;
    return start;
}

// A GL(0) component at 285 eV of FWHM 1.5 with the given area and limits
// (area, position, FWHM), and the same shape with area `data_area` sampled
// at 275 .. 295 eV in steps of 0.1, nothing under it, unit weights.
CComponent LimitedPeak(double area, const double (&limits)[6])
{
    CComponent peak;
    EXPECT_TRUE(peak.m_lineshape.SetFromText("GL(0)", true, false));
    peak.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    peak.SetParameter(CComponent::PARAM_AREA_LIMITS, limits[0], limits[1]);
    peak.SetParameter(CComponent::PARAM_POSITION, 285.0, 0.0);
    peak.SetParameter(CComponent::PARAM_POSITION_LIMITS, limits[2], limits[3]);
    peak.SetParameter(CComponent::PARAM_FWHM, 1.5, 0.0);
    peak.SetParameter(CComponent::PARAM_FWHM_LIMITS, limits[4], limits[5]);
    return peak;
}
Samples SampledPeak(const CComponent& peak, double data_area)
{
    Samples data;
    for (int i = 0; i <= 200; ++i) {
        data.x.push_back(275.0 + 0.1 * i);
        data.y.push_back(data_area / 1.5 * peak.m_lineshape.Evaluate((data.x.back() - 285.0) / 1.5));
        data.w.push_back(1.0);
    }
    return data;
}

}  // namespace

TEST(BGSimplex, SetUpRefusals)
{
    std::vector<double> x(20), y(20, 1.0), w(20, 1.0);
    for (int i = 0; i < 20; ++i)
        x[static_cast<std::size_t>(i)] = i;
    CBGSimplex simplex;
    // No adjustable region and no free component: nothing to vary.
    EXPECT_FALSE(simplex.Initialise({}, {BGSimplexRegion(CQuantRegion::BG_LINEAR, 2, 10)}, 1.0, 20, y.data(), x.data(), w.data()));
    EXPECT_FALSE(simplex.Initialise({}, {}, 1.0, 20, y.data(), x.data(), w.data()));
    EXPECT_FALSE(simplex.InitialiseRegion({BGSimplexRegion(CQuantRegion::BG_STEP_UP, 2, 10)}, 0.0, 20, y.data(), x.data(), w.data()));
    EXPECT_FALSE(simplex.InitialiseRegion({BGSimplexRegion(CQuantRegion::BG_STEP_UP, 2, 10), BGSimplexRegion(CQuantRegion::BG_STEP_UP, 2, 10)}, 1.0, 20, y.data(), x.data(),
                                          w.data()));
    EXPECT_EQ(simplex.GetSpread(), 0.0);
    // A one-region range of 4 points is accepted, of 3 points refused.
    CQuantRegion four = BGSimplexRegion(CQuantRegion::BG_SPLINE_NONE, 1.5, 5.5);
    CQuantRegion three = BGSimplexRegion(CQuantRegion::BG_SPLINE_NONE, 1.5, 4.5);
    EXPECT_TRUE(simplex.InitialiseRegion({four}, 1.0, 20, y.data(), x.data(), w.data()));
    EXPECT_FALSE(simplex.InitialiseRegion({three}, 1.0, 20, y.data(), x.data(), w.data()));
    std::vector<CComponent> none;
    std::vector<CQuantRegion> wrong(2);
    double value = 0.0;
    EXPECT_FALSE(simplex.ApplyBest(none, wrong, value));
}

TEST(BGSimplex, FitsAStepToNoiseFreeData)
{
    CScopedSettings settings;
    const Samples data = SampledStep();
    const std::vector<double>&x = data.x, &y = data.y, &w = data.w;
    const CQuantRegion start = StepStart("full", 150.0);
    std::vector<CQuantRegion> regions = {start};
    CBGSimplex simplex;
    ASSERT_TRUE(simplex.InitialiseRegion(regions, 1.0, static_cast<int>(x.size()), y.data(), x.data(), w.data()));
    std::vector<CComponent> components;
    EXPECT_GE(Optimise(simplex, true, 200, components, regions), 0.0);
    double b, c, d, t0;
    regions.front().GetCrossSection(b, c, d, t0);
    EXPECT_NEAR(c, 285.0, 0.05);
    EXPECT_NEAR(d, 1.0, 0.05);
    EXPECT_NEAR(b, 100.0, 1.0);
    EXPECT_NEAR(t0, 50.0, 1.0);
}

TEST(BGSimplex, FermiEdgeTemperatureFromTheTag)
{
    CQuantRegion truth = BGSimplexRegion(CQuantRegion::BG_FERMI, -1.0, 1.0);
    truth.SetCrossSection(1000.0, 0.2, 0.0, 0.0);
    std::vector<double> x, y, w;
    for (int i = 0; i <= 200; ++i) {
        x.push_back(-1.0 + 0.01 * i);
        y.push_back(truth.FermiValue(x.back(), 0.0, 300.0));
        w.push_back(1.0);
    }
    CQuantRegion start = BGSimplexRegion(CQuantRegion::BG_FERMI, -1.0, 1.0);
    start.SetCrossSection(900.0, 0.1, 0.0, 0.0);
    start.SetTag("t = 300");
    std::vector<CQuantRegion> regions = {start};
    CBGSimplex simplex;
    ASSERT_TRUE(simplex.InitialiseRegion(regions, 1.0, static_cast<int>(x.size()), y.data(), x.data(), w.data()));
    std::vector<CComponent> components;
    EXPECT_GE(Optimise(simplex, true, 400, components, regions), 0.0);
    double b, c, d, t0;
    regions.front().GetCrossSection(b, c, d, t0);
    EXPECT_NEAR(c, 0.2, 0.005);
    EXPECT_NEAR(b, 1000.0, 10.0);
    EXPECT_EQ(t0, 0.0) << "T0 is held for the Fermi edge";
}

TEST(BGSimplex, ComponentOnASplineCorrectedBackground)
{
    CScopedSettings settings;
    // Position and FWHM fixed by equal limits; the data hold area 3000.
    const CComponent peak = LimitedPeak(2000.0, {100.0, 10000.0, 285.0, 285.0, 1.5, 1.5});
    const Samples data = SampledPeak(peak, 3000.0);
    const std::vector<double>&x = data.x, &y = data.y, &w = data.w;
    CQuantRegion spline = BGSimplexRegion(CQuantRegion::BG_SPLINE_LINEAR, 276.0, 294.0);
    spline.m_spline_range = {276.0, 294.0};
    spline.SetCrossSection(0.0, 0.0, 0.0, 0.0);
    std::vector<CComponent> components = {peak};
    std::vector<CQuantRegion> regions = {spline};
    CBGSimplex simplex;
    ASSERT_TRUE(simplex.Initialise(components, regions, 1.0, static_cast<int>(x.size()), y.data(), x.data(),
                                   w.data()));
    EXPECT_GE(Optimise(simplex, false, 400, components, regions), 0.0);
    EXPECT_NEAR(components.front().GetArea(), 3000.0, 30.0);
    EXPECT_EQ(components.front().GetPosition(), 285.0) << "a fixed position stays";
}

TEST(BGSimplex, StepUpIsFittedUpToOnePointPastTheMaximumUnlessTaggedFull)
{
    CScopedSettings settings;
    // The step that the data follow up to their maximum, a point raised by 5
    // at 292, and one point past it; further on the data drop back to the
    // level of 50, which no step fits.
    const Samples data =
        SampledStep([](int i, double value) { return i <= 221 ? value + (i == 220 ? 5.0 : 0.0) : 50.0; });
    const std::vector<double>&x = data.x, &y = data.y, &w = data.w;
    for (const char* tag : {"NoTag", "Full", "full"}) {
        const CQuantRegion start = StepStart(tag, 155.0);
        std::vector<CQuantRegion> regions = {start};
        CBGSimplex simplex;
        ASSERT_TRUE(simplex.InitialiseRegion(regions, 1.0, static_cast<int>(x.size()), y.data(), x.data(), w.data()));
        std::vector<CComponent> components;
        Optimise(simplex, true, 200, components, regions);
        double best = 0.0;
        ASSERT_TRUE(simplex.GetBestValue(best));
        if (std::string(tag) == "full") {
            EXPECT_GT(best, 1e4) << "the whole region, the drop included";
        } else {
            // Only the rising side with the maximum and one point past it.
            EXPECT_LT(best, 30.0) << tag;
            double b, c, d, t0;
            regions.front().GetCrossSection(b, c, d, t0);
            EXPECT_NEAR(c, 285.0, 0.1) << tag;
        }
    }
}

TEST(BGSimplex, AComponentOutsideItsAreaLimitsIsRejected)
{
    CScopedSettings settings;
    // The area 5000 lies above its limits 100 .. 1000.
    const CComponent peak = LimitedPeak(5000.0, {100.0, 1000.0, 280.0, 290.0, 1.0, 2.0});
    const Samples data = SampledPeak(peak, 500.0);
    const std::vector<double>&x = data.x, &y = data.y, &w = data.w;
    CQuantRegion spline = BGSimplexRegion(CQuantRegion::BG_SPLINE_LINEAR, 276.0, 294.0);
    spline.SetCrossSection(0.0, 0.0, 0.0, 0.0);
    CBGSimplex simplex;
    ASSERT_TRUE(simplex.Initialise({peak}, {spline}, 1.0, static_cast<int>(x.size()), y.data(), x.data(), w.data()));
    double best = 0.0;
    ASSERT_TRUE(simplex.GetBestValue(best));
    EXPECT_EQ(best, 1e300) << "position and width inside their limits do not save the point";
}
