// Shirley backgrounds that stop on the pass change follow the scale of the
// data: a spectrum multiplied by any factor from 1e-6 to 1 (as the
// normalisation step makes them) gives its background multiplied by that
// factor.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using region_test::MakeRegion;

TEST(QuantRegionShirleyScale, BackgroundsScaleWithTheData)
{
    // Largest value about 100 (and times the power of the reduced form, about
    // 1700): below the scale at which the fixed stop applies.
    const region_test::Spectrum s = region_test::PeakOnStep(121, 270.0, 0.25, 285.0, 1.5, 90.0, 10.0, 6.0);
    struct Case {
        int type;
        double b, c, d, t0;
    } cases[] = {
        {CQuantRegion::BG_SHIRLEY, 0, 0, 0, 0},
        {CQuantRegion::BG_ITERATED_SHIRLEY, 0, 0, 0, 5.0},
        {CQuantRegion::BG_REDUCED_SHIRLEY, 0, 0, 0, 0.5},
        {CQuantRegion::BG_COMPRESS_SHIRLEY, 0, 0, 0, 3.0},
        {CQuantRegion::BG_OFFSET_SHIRLEY, 0, 0, 0, 3.0},
        {CQuantRegion::BG_L_SHIRLEY, 2.0, 0, 0, 0},
        {CQuantRegion::BG_ANALYTIC_SHIRLEY, 0, 0, 0, 0},
        {CQuantRegion::BG_KAPPA_SHIRLEY, 1.0, 0, 0, 0},
    };
    const auto background = [&](const Case& c, double factor) {
        CQuantRegion r = MakeRegion(c.type, 272.0, 298.0);
        r.SetCrossSection(c.b, c.c, c.d, c.t0);
        std::vector<double> y = s.y;
        for (double& v : y)
            v *= factor;
        std::vector<double> b(y.size(), 0.0);
        EXPECT_TRUE(r.CalculateBackground(y.data(), s.Size(), s.x0, s.step, b.data(), false, false));
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<double> full = background(c, 1.0);
        double largest = 0.0;
        for (double v : full)
            largest = std::max(largest, std::fabs(v));
        ASSERT_GT(largest, 0.0);
        for (double factor : {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6}) {
            const std::vector<double> scaled = background(c, factor);
            double worst = 0.0;
            for (std::size_t i = 0; i < full.size(); ++i)
                worst = std::max(worst, std::fabs(scaled[i] / factor - full[i]));
            EXPECT_LE(worst, 1e-6 * largest) << "factor " << factor;
        }
    }
}

TEST(QuantRegionShirleyScale, TheNetAreaOfAScaledSpectrumIsScaled)
{
    // The spectrum of the report: at 1e-6 the fixed stop ended after the
    // first pass and the net area came out 12 % too large.
    const region_test::Spectrum s = region_test::PeakOnStep(121, 270.0, 0.25, 285.0, 1.5, 900.0, 100.0, 60.0);
    const auto net_area = [&](double factor) {
        std::vector<double> y = s.y;
        for (double& v : y)
            v *= factor;
        std::vector<double> b(y.size(), 0.0);
        CQuantRegion::ShirleyBackground(b.data(), y.data(), y[8], y[112], 8, 112);
        double area = 0.0;
        for (int i = 8; i <= 112; ++i)
            area += y[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
        return area / factor;
    };
    const double reference = net_area(1.0);
    for (double factor : {1e-3, 1e-4, 1e-6})
        EXPECT_NEAR(net_area(factor) / reference, 1.0, 1e-9) << factor;
}
