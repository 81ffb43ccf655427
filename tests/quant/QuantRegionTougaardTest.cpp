// Tougaard backgrounds: the universal cross section B T / (C + T^2)^2
// (B = 2866, C = 1643) on a synthetic step against the numpy double sum of
// tests/tools/tougaard_reference.py, the fitted-scale family and the
// user-defined loss functions.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using region_test::MakeRegion;

namespace {

// 960 .. 1000 eV kinetic energy, step 1: a peak at 990 eV with its own loss tail.
const std::vector<double> kQuantRegionTougaardData = {
    48.2911853198, 48.6608509688, 48.9856444975, 49.2595516235, 49.4762689726, 49.6292458722, 49.7117380361,
    49.7168740811, 49.6377355851, 49.4674510784, 49.1993039501, 48.8268537435, 48.3440697162, 47.7454748608,
    47.026297841,  46.1826295255, 45.2115800383, 44.1114315336, 42.8817813063, 41.5236694191, 40.0396848326,
    38.4340441035, 36.7126371288, 34.8830351678, 32.9544574947, 30.9377241451, 28.8602447231, 28.6429994376,
    86.9890230445, 522.322073696, 1020.66848889, 520.070450769, 82.5021034445, 21.9531412435, 20.0152588207,
    20.0000298023, 20.0000000146, 20, 20, 20, 20,
};
const std::vector<double> kUniversal = {
    54.3136135335, 54.2920259168, 54.2283431825, 54.1181820015, 53.956884223,  53.7395429401, 53.4610391506,
    53.1160900951, 52.6993101607, 52.2052849685, 51.6286588913, 50.9642357841, 50.2070921529, 49.3527013385,
    48.397066587,  47.3368601237, 46.1695645961, 44.893612545,  43.508518948,  42.0150014269, 40.4150824671,
    38.7121680224, 36.9110972127, 35.0181584874, 33.0410686357, 30.9889123369, 28.8720415558, 26.7019518344,
    24.4931287673, 22.3229381304, 20.6685680968, 20.0704530335, 20.0021034618, 20.0000162436, 20.0000000316,
    20, 20, 20, 20, 20, 20,
};
const std::vector<double> kScaled = {
    48.2911853198, 48.2733865746, 48.2208808822, 48.1300542374, 47.9970660478, 47.8178706242, 47.5882474074,
    47.303840822,  46.9602104915, 46.5528923217, 46.0774706586, 45.5296613398, 44.9054050001, 44.2009694605,
    43.4130594427, 42.538931234,  41.576509306,  40.5245013062, 39.3825073393, 38.1511190763, 36.8320040333,
    35.4279703809, 33.9430079184, 32.382301401,  30.752213234,  29.0602336324, 27.3148976739, 25.5256833026,
    23.7045337268, 21.9152361517, 20.5512268158, 20.0580877273, 20.0017342804, 20.0000133926, 20.0000000261,
    20, 20, 20, 20, 20, 20,
};

void ExpectTable(const std::vector<double>& b, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(b.size(), expected.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], expected[i], tolerance) << i;
}

}  // namespace

TEST(QuantRegionTougaard, UniversalCrossSectionOnASyntheticStep)
{
    // U 4 Tougaard with the universal parameters, through the dispatcher.
    CQuantRegion u4 = MakeRegion(CQuantRegion::BG_U4_TOUGAARD, 960.0, 1000.0);
    u4.SetCrossSection(2866.0, -1643.0, 0.0, 0.0);
    std::vector<double> b = kQuantRegionTougaardData;
    ASSERT_TRUE(u4.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, b.data(), false, false));
    ExpectTable(b, kUniversal, 1e-7);
    // W Tougaard: the same cross section scaled to meet the low-energy end.
    CQuantRegion w = MakeRegion(CQuantRegion::BG_W_TOUGAARD, 960.0, 1000.0);
    std::vector<double> scaled = kQuantRegionTougaardData;
    ASSERT_TRUE(w.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, scaled.data(), false, false));
    ExpectTable(scaled, kScaled, 1e-7);
    // The irregular form of U 4 Tougaard integrates between points (the point
    // itself does not count, the spacing weights each term) and comes close.
    std::vector<double> x;
    for (int i = 0; i < 41; ++i)
        x.push_back(960.0 + i);
    std::vector<double> irregular = kQuantRegionTougaardData;
    ASSERT_TRUE(u4.CalculateBackgroundIrregular(kQuantRegionTougaardData.data(), x.data(), 0.0, 41, irregular.data(), false));
    for (std::size_t i = 0; i < irregular.size(); ++i)
        EXPECT_NEAR(irregular[i], kUniversal[i], 0.05 * (kUniversal[i] - 20.0) + 1e-6) << i;
}

TEST(QuantRegionTougaard, FittedScaleAndDefaultScale)
{
    // Type 4 with y1 below the base level falls back to the scale 3035.
    CQuantRegion w = MakeRegion(CQuantRegion::BG_W_TOUGAARD, 960.0, 1000.0);
    std::vector<double> b = kQuantRegionTougaardData;
    ASSERT_TRUE(w.TougaardBackground(b.data(), kQuantRegionTougaardData.data(), 960.0, 1.0, 0, 40, false, 10.0, 20.0, 4));
    std::vector<double> unit(41, 0.0);
    for (int k = 0; k <= 40; ++k) {
        for (int l = k; l <= 40; ++l) {
            const double t = l - k;
            unit[static_cast<std::size_t>(k)] += std::max(kQuantRegionTougaardData[static_cast<std::size_t>(l)] - 20.0, 0.0) * t /
                                                 ((1643.0 + t * t) * (1643.0 + t * t));
        }
    }
    for (int k = 0; k <= 40; ++k)
        EXPECT_NEAR(b[static_cast<std::size_t>(k)], 3035.0 * unit[static_cast<std::size_t>(k)] + 20.0, 1e-9);
    // Type 3 fits: the scale only falls from the low end, and where it falls
    // the background touches the data.
    CQuantRegion t = MakeRegion(CQuantRegion::BG_TOUGAARD, 960.0, 1000.0);
    std::vector<double> fitted = kQuantRegionTougaardData;
    ASSERT_TRUE(t.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, fitted.data(), false, false));
    for (std::size_t i = 0; i < fitted.size(); ++i)
        EXPECT_LE(fitted[i], kQuantRegionTougaardData[i] + 1e-9) << i;
    EXPECT_NEAR(fitted[0], kQuantRegionTougaardData[0], 1e-9);
    // y2 below zero: the base is the smallest data value of the region.
    std::vector<double> shifted = kQuantRegionTougaardData;
    for (double& v : shifted)
        v -= 30.0;
    std::vector<double> base = shifted;
    ASSERT_TRUE(w.TougaardBackground(base.data(), shifted.data(), 960.0, 1.0, 0, 40, false, shifted[0], -10.0, 4));
    EXPECT_NEAR(base[40], *std::min_element(shifted.begin(), shifted.end()), 1e-9) << "the last channel gets the base";
}

TEST(QuantRegionTougaard, ParametersWrittenBack)
{
    struct Case {
        int type;
        double b, c, d, t0;
    } sets[] = {{5, 21.4, 230, 4.5, 0}, {6, 131, 325, 96, 0}, {7, 299, 542, 275, 9.3}, {8, 93, 260, 62, 0},
                {9, 396, 551, 436, 3}};
    for (const Case& c : sets) {
        CQuantRegion r = MakeRegion(c.type, 960.0, 1000.0);
        r.SetCrossSection(1, 2, 3, 4);
        std::vector<double> b = kQuantRegionTougaardData;
        ASSERT_TRUE(r.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, b.data(), false, false));
        double pb, pc, pd, pt;
        r.GetCrossSection(pb, pc, pd, pt);
        EXPECT_EQ(pb, c.b);
        EXPECT_EQ(pc, c.c);
        EXPECT_EQ(pd, c.d);
        EXPECT_EQ(pt, c.t0);
    }
    // Briggs and Grant: C -355, D and T0 zero, B the fitted scale.
    CQuantRegion bg = MakeRegion(CQuantRegion::BG_BRIGGS_GRANT, 960.0, 1000.0);
    std::vector<double> b = kQuantRegionTougaardData;
    bg.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, b.data(), false, false);
    double pb, pc, pd, pt;
    bg.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc, -355.0);
    EXPECT_EQ(pd + pt, 0.0);
    EXPECT_NE(pb, 681.2);
    // U 2 Tougaard takes -C, at least 0.5.
    for (double c : {-800.0, 200.0}) {
        CQuantRegion u2 = MakeRegion(CQuantRegion::BG_U2_TOUGAARD, 960.0, 1000.0);
        u2.SetCrossSection(1, c, 5, 5);
        std::vector<double> out = kQuantRegionTougaardData;
        u2.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, out.data(), false, false);
        u2.GetCrossSection(pb, pc, pd, pt);
        EXPECT_EQ(pc, c);
        EXPECT_EQ(pd + pt, 0.0);
        EXPECT_NEAR(out[0], kQuantRegionTougaardData[0], 1e-9) << "scaled to meet y1";
    }
    // U 3A over a plain copy of the data adds nothing and stores B = 0.
    CQuantRegion u3a = MakeRegion(CQuantRegion::BG_U3A_TOUGAARD, 960.0, 1000.0);
    std::vector<double> copy = kQuantRegionTougaardData;
    u3a.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, copy.data(), false, false);
    EXPECT_EQ(copy, kQuantRegionTougaardData);
    u3a.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pb, 0.0);
    // U 3 Tougaard with D = 0 and T^2 = C: no division by zero.
    CQuantRegion u3 = MakeRegion(CQuantRegion::BG_U3_TOUGAARD, 960.0, 1000.0);
    u3.SetCrossSection(1, 4.0, 0.0, 0.0);
    std::vector<double> guarded = kQuantRegionTougaardData;
    u3.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, guarded.data(), false, false);
    for (double v : guarded)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(QuantRegionTougaard, LThreeTougaardBaseLine)
{
    // Start offset 0, end offset 50: the base line runs from g to g / 2 and
    // the scale uses y1 x 0.5 - g.
    CQuantRegion l3 = MakeRegion(CQuantRegion::BG_L3_TOUGAARD, 960.0, 1000.0);
    l3.SetParameter(CQuantRegion::PARAM_END_OFFSET, 50.0);
    l3.SetCrossSection(1, 1643.0, 0.0, 0.0);
    std::vector<double> b = kQuantRegionTougaardData;
    ASSERT_TRUE(l3.TougaardBackground(b.data(), kQuantRegionTougaardData.data(), 960.0, 1.0, 0, 40, false, kQuantRegionTougaardData[0], 20.0, 77));
    EXPECT_NEAR(b[40], 10.0, 1e-12);
    EXPECT_NEAR(b[0], 0.5 * kQuantRegionTougaardData[0], 1e-9);
}

TEST(QuantRegionCrossSection, UserDefinedLossFunctions)
{
    CScopedSettings settings;
    // U 4 with B = 0: the base y2 everywhere.
    CQuantRegion zero = MakeRegion(CQuantRegion::BG_U4_TOUGAARD, 960.0, 1000.0);
    zero.SetCrossSection(0.0, -1643.0, 0.0, 0.0);
    std::vector<double> b = kQuantRegionTougaardData;
    ASSERT_TRUE(zero.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, b.data(), false, false));
    for (double v : b)
        EXPECT_EQ(v, 20.0);
    // E Tougaard with D = -1 meets y1 and y2, and recomputing keeps both the
    // background and B.
    CQuantRegion e = MakeRegion(CQuantRegion::BG_E_TOUGAARD, 960.0, 1000.0);
    e.SetCrossSection(1.0, 20.0, -1.0, 30.0);
    std::vector<double> first = kQuantRegionTougaardData, second = kQuantRegionTougaardData;
    e.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, first.data(), false, false);
    double b1, c, d, t0;
    e.GetCrossSection(b1, c, d, t0);
    e.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, second.data(), false, false);
    double b2;
    e.GetCrossSection(b2, c, d, t0);
    EXPECT_NEAR(first[0], kQuantRegionTougaardData[0], 1e-9);
    EXPECT_EQ(first[40], 20.0);
    EXPECT_EQ(b1, b2) << "B does not alternate between computations";
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(first[i], second[i], 1e-9);
    // V Tougaard: the tag is upper-cased and parsed; a tag that fails is
    // marked with "~" and the Gaussian loss is used.
    CQuantRegion v = MakeRegion(CQuantRegion::BG_V_TOUGAARD, 960.0, 1000.0);
    v.SetCrossSection(1.0, 20.0, 0.0, 30.0);
    v.SetTag("gl(30)");
    std::vector<double> out = kQuantRegionTougaardData;
    v.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, out.data(), false, false);
    EXPECT_EQ(v.GetTag(), "GL(30)");
    EXPECT_EQ(v.m_line_shape_valid, 1);
    EXPECT_NEAR(out[0], kQuantRegionTougaardData[0], 1e-9) << "rescaled on a falling region";
    v.SetTag("NoTag");
    v.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, out.data(), false, false);
    EXPECT_EQ(v.GetTag(), "~NOTAG");
    v.CalculateBackground(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, out.data(), false, false);
    EXPECT_EQ(v.GetTag(), "~NOTAG");
}

TEST(QuantRegionCrossSection, FormulaParameters)
{
    struct Case {
        const char* tag;
        double b, c, d;
    } cases[] = {
        {"x/2,500,300,800", 400.0, 500.0, 300.0},
        {"exp(x/100),500,300,2", 1.0, 500.0, 300.0},  // "exp" becomes "e2p", which does not evaluate
        {"NoTag", 1.0, 1.0, 1.0},
        {",500,300,2", 1.0, 1.0, 1.0},
        {"1/0,2,3,4", 1.0, 2.0, 3.0},  // no finite value: the parameter stays 1
    };
    for (const Case& c : cases) {
        CQuantRegion r(58);
        r.SetCrossSection(9, 9, 9, 7);
        r.SetTag(c.tag);
        EXPECT_TRUE(r.EvaluateCrossSectionFormulas());
        double b, cc, d, t0;
        r.GetCrossSection(b, cc, d, t0);
        EXPECT_EQ(b, c.b) << c.tag;
        EXPECT_EQ(cc, c.c) << c.tag;
        EXPECT_EQ(d, c.d) << c.tag;
        EXPECT_EQ(t0, 7.0);
    }
}

TEST(QuantRegionCrossSection, AddedTougaardInTheSecondPass)
{
    // U + Tougaard over channels no other region covers: the tail is added
    // on top of the copied data.
    CQuantRegion plus = MakeRegion(CQuantRegion::BG_U_PLUS_TOUGAARD, 960.0, 1000.0);
    plus.SetCrossSection(2866.0, -1643.0, 0.0, 0.0);
    std::vector<double> b = kQuantRegionTougaardData;
    ASSERT_TRUE(plus.CalculateBackgroundSecondPass(kQuantRegionTougaardData.data(), 41, 960.0, 1.0, b.data()));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], kQuantRegionTougaardData[i] + kUniversal[i] - 20.0, 1e-6) << i;
}

// Called on their own, the cross-section backgrounds say whether they
// computed: true with the region's channels written, false with the array
// untouched when the range holds fewer than two channels.
TEST(QuantRegionCrossSection, DirectCallsReportWhetherTheyComputed)
{
    const double* data = kQuantRegionTougaardData.data();
    const double y1 = kQuantRegionTougaardData.front(), y2 = kQuantRegionTougaardData.back();
    for (int mode = 0; mode <= 3; ++mode) {
        for (const bool add : {false, true}) {
            if (add && mode == 3)
                continue;
            CQuantRegion r = MakeRegion(CQuantRegion::BG_U4_TOUGAARD, 960.0, 1000.0);
            r.SetCrossSection(2866.0, -1643.0, 0.0, 0.0);
            const auto run = [&](std::vector<double>& b, int first, int last) {
                return add ? r.AddCrossSectionTougaard(b.data(), data, 960.0, 1.0, first, last, y1, y2, mode)
                           : r.CrossSectionTougaardBackground(b.data(), data, 960.0, 1.0, first, last, y1, y2, mode);
            };
            for (const auto& [first, last] : {std::pair{40, 40}, std::pair{30, 10}}) {
                std::vector<double> b(41, -5.0);
                EXPECT_FALSE(run(b, first, last)) << mode << add << first;
                EXPECT_EQ(b, std::vector<double>(41, -5.0)) << mode << add << first;
            }
            std::vector<double> b(41, add ? 20.0 : -5.0);
            EXPECT_TRUE(run(b, 0, 40)) << mode << add;
            EXPECT_EQ(std::count(b.begin(), b.end(), -5.0), 0) << mode << add;
            if (mode == 0) {
                ExpectTable(b, kUniversal, 1e-6);
            }
        }
    }
}
