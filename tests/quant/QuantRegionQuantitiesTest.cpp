// Region quantities: area, FWHM and position of a Gaussian on a linear
// background against their analytic values, the corrections, the
// type-specific results and the concentrations.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using region_test::MakeRegion;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A Gaussian of height 1000 and sigma 1 at 285 eV on the line 100 + 2 (x - 270),
// 601 channels from 270 eV at 0.05 eV.
struct GaussianOnLine {
    double x0 = 270.0;
    double step = 0.05;
    int n = 601;
    double centre = 285.0;
    double sigma = 1.0;
    double height = 1000.0;
    std::vector<double> x, y;

    GaussianOnLine()
    {
        for (int i = 0; i < n; ++i) {
            const double xi = x0 + i * step;
            const double u = (xi - centre) / sigma;
            x.push_back(xi);
            y.push_back(100.0 + 2.0 * (xi - 270.0) + height * std::exp(-0.5 * u * u));
        }
    }
    double Area() const { return height * sigma * std::sqrt(2.0 * kPi); }
    double Fwhm() const { return 2.0 * std::sqrt(2.0 * std::log(2.0)) * sigma; }
};

CQuantRegion Quantified(const GaussianOnLine& g, int type, double dwell, std::vector<double>& b,
                        const double* transmission = nullptr, int escape_type = 0, double exponent = 0.0)
{
    CQuantRegion r = MakeRegion(type, 277.0, 293.0);
    b = g.y;
    EXPECT_TRUE(r.CalculateBackground(g.y.data(), g.n, g.x0, g.step, b.data(), false, false));
    EXPECT_TRUE(r.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, dwell, b.data(), transmission, exponent, 1000.0,
                                      false, escape_type));
    return r;
}

}  // namespace

TEST(QuantRegionQuantities, GaussianOnALinearBackground)
{
    const GaussianOnLine g;
    std::vector<double> b;
    const CQuantRegion r = Quantified(g, 1, 1.0, b);
    EXPECT_NEAR(r.GetArea(), g.Area(), 1e-6 * g.Area());
    EXPECT_NEAR(r.GetFwhm(), g.Fwhm(), 1e-3);
    EXPECT_NEAR(r.GetPosition(), g.centre, 1e-9);
    EXPECT_NEAR(r.GetCentroid(), g.centre, 1e-6);
    EXPECT_NEAR(r.GetMaxHeight(), g.height, 1e-9);
    EXPECT_NEAR(r.GetMinHeight(), 0.0, 1e-6);
    EXPECT_NEAR(r.GetRawArea(), r.GetArea(), 1e-9);
    // The markers are the abscissae of the half-maximum crossings.
    double left = 0.0, right = 0.0;
    r.GetMarkers(left, right);
    EXPECT_NEAR(left, g.centre - 0.5 * g.Fwhm(), 1e-3);
    EXPECT_NEAR(right, g.centre + 0.5 * g.Fwhm(), 1e-3);
    // Counts per second: twice the dwell time halves the area, not the raw area.
    const CQuantRegion slow = Quantified(g, 1, 2.0, b);
    EXPECT_NEAR(slow.GetArea(), 0.5 * g.Area(), 1e-6 * g.Area());
    EXPECT_NEAR(slow.GetRawArea(), g.Area(), 1e-6 * g.Area());

    // The same on an abscissa array (trapezoid areas, abscissa crossings).
    CQuantRegion irregular = MakeRegion(CQuantRegion::BG_LINEAR, 277.0, 293.0);
    std::vector<double> bi = g.y;
    ASSERT_TRUE(irregular.CalculateBackgroundIrregular(g.y.data(), g.x.data(), 0.0, g.n, bi.data(), false));
    ASSERT_TRUE(irregular.CalculateQuantitiesIrregular(g.y.data(), g.x.data(), 0.0, g.n, 1.0, bi.data(), nullptr,
                                                       0.0, 1000.0, false, 0));
    EXPECT_NEAR(irregular.GetArea(), g.Area(), 1e-4 * g.Area());
    EXPECT_NEAR(irregular.GetFwhm(), g.Fwhm(), 1e-3);
    EXPECT_NEAR(irregular.GetPosition(), g.centre, 1e-9);
    irregular.GetMarkers(left, right);
    EXPECT_NEAR(left, g.centre - 0.5 * g.Fwhm(), 1e-3);
}

TEST(QuantRegionQuantities, TransmissionAndEscapeDepth)
{
    const GaussianOnLine g;
    std::vector<double> b;
    // Escape depth: (E / E_ref)^p at the position, E_ref = 1000.
    const CQuantRegion ke = Quantified(g, 1, 1.0, b, nullptr, 1, 0.5);
    EXPECT_NEAR(ke.GetEscapeDepthRatio(), std::sqrt(285.0 / 1000.0), 1e-12);
    EXPECT_NEAR(ke.GetArea(), g.Area() * std::sqrt(0.285), 1e-6 * g.Area());
    // A transmission of 2 at the peak halves the area.
    std::vector<double> tr(static_cast<std::size_t>(g.n), 2.0);
    const CQuantRegion corrected = Quantified(g, 1, 1.0, b, tr.data());
    EXPECT_EQ(corrected.GetTransmission(), 2.0);
    EXPECT_NEAR(corrected.GetArea(), 0.5 * g.Area(), 1e-6 * g.Area());
    // A transmission of 0 at the peak leaves the area uncorrected.
    std::vector<double> zero(static_cast<std::size_t>(g.n), 0.0);
    const CQuantRegion uncorrected = Quantified(g, 1, 1.0, b, zero.data(), 1, 0.5);
    EXPECT_EQ(uncorrected.GetTransmission(), 1.0);
    EXPECT_EQ(uncorrected.GetEscapeDepthRatio(), 1.0);
    EXPECT_NEAR(uncorrected.GetArea(), g.Area(), 1e-6 * g.Area());
}

TEST(QuantRegionQuantities, ResetsAndRefusals)
{
    const GaussianOnLine g;
    std::vector<double> b = g.y;
    CQuantRegion r = Quantified(g, 1, 1.0, b);
    EXPECT_FALSE(r.CalculateQuantities(nullptr, g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0));
    EXPECT_GT(r.GetArea(), 0.0) << "a missing array leaves the results";
    EXPECT_FALSE(r.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 0.0, b.data(), nullptr, 0, 1, false, 0));
    EXPECT_EQ(r.GetArea(), 0.0) << "no dwell time resets them";
    EXPECT_EQ(r.GetFwhm(), 1.0);
    EXPECT_EQ(r.GetPosition(), 0.0);
    EXPECT_EQ(r.GetMaxChannel(), -1);
}

TEST(QuantRegionQuantities, NegativeAreaAndHeights)
{
    // A dip: the position goes to the smallest net signal.
    std::vector<double> y(101);
    for (int i = 0; i <= 100; ++i)
        y[static_cast<std::size_t>(i)] = 500.0 - region_test::Gaussian(i, 40.0, 6.0, 300.0);
    CQuantRegion r = MakeRegion(CQuantRegion::BG_LINEAR, 10.0, 90.0);
    std::vector<double> b = y;
    r.CalculateBackground(y.data(), 101, 0.0, 1.0, b.data(), false, false);
    ASSERT_TRUE(r.CalculateQuantities(y.data(), 101, 0.0, 1.0, 1.0, b.data(), nullptr, 0, 1, false, 0));
    EXPECT_LT(r.GetArea(), 0.0);
    EXPECT_EQ(r.GetPosition(), 40.0);
    EXPECT_NEAR(r.GetMinHeight(), -300.0, 1e-3);
    // With the AES flag the heights are the raw extremes over the dwell time.
    ASSERT_TRUE(r.CalculateQuantities(y.data(), 101, 0.0, 1.0, 2.0, b.data(), nullptr, 0, 1, true, 0));
    EXPECT_NEAR(r.GetMaxHeight(), 250.0, 1e-3);
    EXPECT_NEAR(r.GetMinHeight(), 100.0, 1e-3);
}

TEST(QuantRegionQuantities, TypeSpecificResults)
{
    const GaussianOnLine g;
    std::vector<double> b;
    // Tag values.
    CQuantRegion sn = MakeRegion(CQuantRegion::BG_LINEAR, 277.0, 293.0);
    sn.SetTag("S:N");
    b = g.y;
    sn.CalculateBackground(g.y.data(), g.n, g.x0, g.step, b.data(), false, false);
    sn.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
    EXPECT_NEAR(sn.GetTagValue(), g.y[300], 1e-9);
    // Limit of Detection: factor 3 without T0, T0 otherwise.
    for (double t0 : {0.0, 2.0}) {
        CQuantRegion lod = MakeRegion(CQuantRegion::BG_LIMIT_OF_DETECTION, 277.0, 293.0);
        lod.SetCrossSection(0, 0, 0, t0);
        b = g.y;
        for (int i = 140; i <= 460; ++i)
            b[static_cast<std::size_t>(i)] = 100.0;
        lod.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
        const double channels = 460 - 140 + 1;
        EXPECT_NEAR(lod.GetMaxHeight(), (t0 == 0.0 ? 3.0 : t0) * std::sqrt(100.0 * channels), 1e-9);
        EXPECT_EQ(lod.GetFwhm(), channels);
    }
    // D Value with a depth tag: u = r / L, depth = K ln(1 / (1 - u)) + c.
    for (const double height : {5.0, 12.0}) {
        CQuantRegion d = MakeRegion(CQuantRegion::BG_D_VALUE, 277.0, 293.0);
        d.SetTag("depth 10 2 0.5");
        Quantified(g, 1, 1.0, b);  // the linear background under the peak
        d.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
        d.m_loss_series_amplitude = height * d.GetRateArea();
        d.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
        EXPECT_NEAR(d.GetArea(), height == 5.0 ? 2.0 * std::log(2.0) + 0.5 : 6.5, 1e-9);
    }
    // Step types: FWHM and markers from D, heights from B and T0.
    CQuantRegion step = MakeRegion(CQuantRegion::BG_STEP_UP, 277.0, 293.0);
    step.SetCrossSection(50.0, 285.0, 2.0, 10.0);
    b = g.y;
    step.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
    EXPECT_DOUBLE_EQ(step.GetFwhm(), 4.0 * std::sqrt(std::log(2.0)));
    EXPECT_EQ(step.GetPosition(), 285.0);
    EXPECT_EQ(step.GetMaxHeight(), 50.0);
    EXPECT_EQ(step.GetMinHeight(), 10.0);
    step.SetTag("intersection");
    step.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
    EXPECT_EQ(step.GetPosition(), 283.0);
    // Retardation Ratio: the middle and width of the limits.
    CQuantRegion rr = MakeRegion(CQuantRegion::BG_RETARDATION_RATIO, 277.0, 293.0);
    rr.CalculateQuantities(g.y.data(), g.n, g.x0, g.step, 1.0, b.data(), nullptr, 0, 1, false, 0);
    EXPECT_EQ(rr.GetPosition(), 285.0);
    EXPECT_EQ(rr.GetFwhm(), 16.0);
    // Full Extrapolate: the positive and the negative net rates of every
    // channel of the block, inside the region (2 .. 8) and outside, times
    // 1e12 and the step.
    {
        const std::vector<double> y(12, 10.0);
        const std::vector<double> fb = {4, 12, 10, 7, 13, 10, 9, 10, 15, 10, 6, 11};  // net 6 -2 0 3 -3 0 1 0 -5 0 4 -1
        CQuantRegion full = MakeRegion(CQuantRegion::BG_FULL_EXTRAPOLATE, 1.0, 4.0);
        ASSERT_TRUE(full.CalculateQuantities(y.data(), 12, 0.0, 0.5, 2.0, fb.data(), nullptr, 0, 1, false, 0));
        EXPECT_DOUBLE_EQ(full.GetMaxHeight(), 1e12 * 0.5 * (6 + 3 + 1 + 4) / 2.0);
        EXPECT_DOUBLE_EQ(full.GetMinHeight(), 1e12 * 0.5 * (-2 - 3 - 5 - 1) / 2.0);
    }
}

TEST(QuantRegionQuantities, Concentrations)
{
    CQuantRegion a(1), b(1), zero(1);
    a.SetParameter(CQuantRegion::PARAM_AREA, 300.0);
    a.SetParameter(CQuantRegion::PARAM_RSF, 3.0);
    b.SetParameter(CQuantRegion::PARAM_AREA, 100.0);
    zero.SetParameter(CQuantRegion::PARAM_RSF, 0.0);
    zero.SetParameter(CQuantRegion::PARAM_AREA, 50.0);
    const double total = 300.0 / 3.0 + 100.0 / 1.0;
    EXPECT_TRUE(a.SetConcentration(total));
    EXPECT_TRUE(b.SetConcentration(total));
    EXPECT_FALSE(zero.SetConcentration(total));
    EXPECT_DOUBLE_EQ(a.GetConcentration(), 50.0);
    EXPECT_DOUBLE_EQ(b.GetConcentration(), 50.0);
    EXPECT_EQ(zero.GetConcentration(), 0.0);
    EXPECT_FALSE(a.SetConcentration(0.0));
    EXPECT_EQ(a.GetConcentration(), 0.0);
    // With clipping, a share outside 0 .. 100 is clamped.
    CScopedSettings settings;
    settings.m_clip_concentration = true;
    b.SetParameter(CQuantRegion::PARAM_AREA, -100.0);
    b.SetConcentration(total);
    EXPECT_EQ(b.GetConcentration(), 0.0);
    // The standard deviation, raised to the next step of the stdev places.
    a.SetParameterErrors(30.0, 0.0, 0.0);
    ASSERT_TRUE(a.SetConcentrationStdDev(total, 100.0 + 4.0));
    const double aa = 100.0, e = 10.0;
    const double expected = 100.0 * std::sqrt(aa * aa * (104.0 - e * e) + (total - aa) * (total - aa) * e * e) /
                            (total * total);
    EXPECT_NEAR(a.GetConcentrationStdDev(), expected, 1e-12);
    settings.m_decimals_stdev = 2;
    a.SetConcentrationStdDev(total, 104.0);
    EXPECT_DOUBLE_EQ(a.GetConcentrationStdDev(), std::ceil(expected * 100.0) / 100.0);
}

TEST(QuantRegionQuantities, ExtremesAreTheFirstChannelsThatHoldThem)
{
    // 40 channels at 1 eV, no background (the net signal is the data), a
    // level of 10 with raised or lowered channels. The position is the
    // first channel of the largest net signal (of the smallest where the
    // area is negative), the maximum channel the first of the largest data
    // value, wherever in the scan the channels fall.
    struct Case {
        const char* name;
        double start, end;
        std::vector<std::pair<int, double>> set;  // channel, value
        double position;
        int max_channel;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"equal peaks four channels apart", 3.0, 30.0, {{7, 50.0}, {11, 50.0}}, 7.0, 7},
        {"equal peaks five channels apart", 3.0, 30.0, {{9, 50.0}, {14, 50.0}}, 9.0, 9},
        {"the later peak a little higher", 3.0, 30.0, {{9, 50.0}, {14, 50.000001}}, 14.0, 14},
        {"the peak in the last, partial run of channels", 3.0, 29.0, {{12, 40.0}, {28, 50.0}}, 28.0, 28},
        {"a tie between a whole run and the partial one", 3.0, 29.0, {{12, 50.0}, {28, 50.0}}, 12.0, 12},
        {"the peak on the first channel", 3.0, 30.0, {{3, 50.0}, {20, 50.0}}, 3.0, 3},
        {"a dip of two equal channels", 3.0, 30.0, {{16, -50.0}, {21, -50.0}}, 16.0, 3},
        {"a channel that is not a number", 3.0, 30.0, {{6, nan}, {17, 50.0}, {22, 50.0}}, 17.0, 17},
    };
    for (const Case& c : cases) {
        std::vector<double> y(40, 10.0);
        for (const auto& [channel, value] : c.set)
            y[static_cast<std::size_t>(channel)] = value;
        if (c.set.front().second < 0.0) {
            // A dip below a zero level: the area is negative.
            for (double& v : y)
                v -= 10.0;
            for (const auto& [channel, value] : c.set)
                y[static_cast<std::size_t>(channel)] = value;
        }
        const std::vector<double> b(40, 0.0);
        CQuantRegion r = MakeRegion(CQuantRegion::BG_LINEAR, c.start, c.end);
        ASSERT_TRUE(r.CalculateQuantities(y.data(), 40, 0.0, 1.0, 1.0, b.data(), nullptr, 0, 1, false, 0)) << c.name;
        EXPECT_EQ(r.GetPosition(), c.position) << c.name;
        EXPECT_EQ(r.GetMaxChannel(), c.max_channel) << c.name;
    }
}

TEST(QuantRegionQuantities, HalfMaximumCrossings)
{
    // 40 channels at 1 eV from 0, no background (the net signal is the
    // data), region 3 to 30 eV. The crossings are interpolated between the
    // channels on either side of half the peak; where the search for a
    // channel below half stops at a region end on a flat run, that crossing
    // is one channel in from the end.
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> set;  // channel, value
        double left, right;
    };
    const Case cases[] = {
        {"a triangle inside the region", {{10, 10.0}, {11, 30.0}, {12, 50.0}, {13, 30.0}, {14, 10.0}}, 10.75, 13.25},
        {"a flat top from the first channel", {{3, 50.0}, {4, 50.0}, {5, 50.0}, {6, 10.0}}, 4.0, 5.625},
        {"a flat top up to the last channel", {{27, 10.0}, {28, 50.0}, {29, 50.0}, {30, 50.0}}, 27.375, 29.0},
    };
    for (const Case& c : cases) {
        std::vector<double> y(40, 0.0);
        for (const auto& [channel, value] : c.set)
            y[static_cast<std::size_t>(channel)] = value;
        const std::vector<double> b(40, 0.0);
        CQuantRegion r = MakeRegion(CQuantRegion::BG_LINEAR, 3.0, 30.0);
        ASSERT_TRUE(r.CalculateQuantities(y.data(), 40, 0.0, 1.0, 1.0, b.data(), nullptr, 0, 1, false, 0)) << c.name;
        double left = 0.0, right = 0.0;
        r.GetMarkers(left, right);
        EXPECT_DOUBLE_EQ(left, c.left) << c.name;
        EXPECT_DOUBLE_EQ(right, c.right) << c.name;
        EXPECT_DOUBLE_EQ(r.GetFwhm(), c.right - c.left) << c.name;
    }
}
