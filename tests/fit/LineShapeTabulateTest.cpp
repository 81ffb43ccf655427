// Tabulated shapes against independent formulas: the Gaussian and
// Lorentzian limits, the Voigt profile, the Doniach-Sunjic closed form, the
// profiles of the other families, unit area and the measured width.
#include "LineShapeTestHelpers.h"

#include "platform/StringUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace lineshape_test;

namespace {

using LineShapeTabulate = LineShapeTest;

std::string VoigtText(double a, double b)
{
    return qx::Format("VGT(%lg,%lg)", a, b);
}

// Asserts that the tabulated shape is proportional to `profile` of the
// table abscissa, read at the fine-table nodes nearest the given abscissae.
void ExpectProportional(const CLineShape& shape, const std::function<double(double)>& profile,
                        const std::vector<double>& points, double tolerance, const char* what)
{
    const double s = shape.m_width_scale;
    double ratio0 = 0.0;
    for (double t : points) {
        const double node = std::round(t / shape.m_step) * shape.m_step;
        const double expected = profile(node);
        ASSERT_GT(expected, 0.0) << what << " at " << node;
        const double ratio = shape.Evaluate(node / s) / (s * expected);
        if (ratio0 == 0.0)
            ratio0 = ratio;
        EXPECT_NEAR(ratio / ratio0, 1.0, tolerance) << what << " at t = " << node;
    }
}

TEST_F(LineShapeTabulate, GaussianAndLorentzianLimits)
{
    for (const char* text : {"GL(0)", "SGL(0)", "GL(0,1)"}) {
        const CLineShape s = Parsed(text);
        EXPECT_NEAR(s.m_width_scale, 1.0, 1e-3) << text;
        for (double u : {0.0, 0.25, 0.5, 1.0, 1.5})
            EXPECT_NEAR(s.Evaluate(u), Gaussian(u), 2e-3 * Gaussian(0)) << text << " at " << u;
    }
    // Lorentzians are normalised over the table span (300 FWHM each side),
    // which holds 99.9 % of the whole area.
    for (const char* text : {"GL(100)", "SGL(100)", "DS(0)", "VGT(1,0)", "LA(1,1,0)"}) {
        const CLineShape s = Parsed(text);
        for (double u : {0.0, 0.25, 0.5, 1.0, 3.0, 10.0})
            EXPECT_NEAR(s.Evaluate(u) / Lorentzian(u), 1.0, 4e-3) << text << " at " << u;
    }
    EXPECT_EQ(Parsed("GL(0)").m_table, Parsed("SGL(0)").m_table);
    EXPECT_EQ(Parsed("GL(100)").m_table, Parsed("SGL(100)").m_table);
}

TEST_F(LineShapeTabulate, VoigtAgainstReferenceProfile)
{
    // scipy.special.voigt_profile(u, b / (2 sqrt(2 ln 2)), a / 2), from
    // tests/tools/voigt_reference.py.
    const struct {
        double a, b, u, value;
    } reference[] = {
        {1, 0.5, 0, 0.557099165},   {1, 0.5, 0.3, 0.457398108},   {1, 0.5, 0.7, 0.235584258},
        {1, 0.5, 1.5, 0.0668572819}, {1, 0.5, 3, 0.0174541128},    {0.5, 1, 0, 0.621221246},
        {0.5, 1, 0.3, 0.531072521},  {0.5, 1, 0.7, 0.278578451},   {0.5, 1, 1.5, 0.0474744349},
        {0.5, 1, 3, 0.00935945728},  {2, 2, 0, 0.22455547},        {2, 2, 0.3, 0.218754222},
        {2, 2, 0.7, 0.195213962},    {2, 2, 1.5, 0.124049363},     {2, 2, 3, 0.0396372591},
        {0.2, 3, 0, 0.294459559},    {0.2, 3, 0.3, 0.286889957},   {0.2, 3, 0.7, 0.255578375},
        {0.2, 3, 1.5, 0.154302549},  {0.2, 3, 3, 0.0246384075},
    };
    for (const auto& r : reference) {
        CLineShape s;
        ASSERT_TRUE(s.SetFromText(VoigtText(r.a, r.b)));
        EXPECT_EQ(s.m_width_scale, 1.0);
        EXPECT_EQ(s.m_asymmetry, 0.0);
        // The Lorentzian wings beyond the table (a / (300 pi) of the area)
        // are left out of the normalisation.
        EXPECT_NEAR(s.Evaluate(r.u) / r.value, 1.0, 1e-3 + r.a / (300.0 * kPi)) << r.a << "," << r.b << " u " << r.u;
    }
}

TEST_F(LineShapeTabulate, VoigtWidthFollowsTheVoigtFwhm)
{
    for (double a : {0.3, 1.0, 2.5}) {
        for (double b : {0.0, 0.5, 2.0}) {
            const CLineShape s = Parsed(VoigtText(a, b));
            const HalfWidths h = MeasureHalfWidths(s, 10.0);
            // Olivero and Longbothum's approximation, good to 0.02 %.
            const double expected = 0.5346 * a + std::sqrt(0.2166 * a * a + b * b);
            EXPECT_NEAR(h.left + h.right, expected, 2e-3 * expected + 2e-3) << a << "," << b;
        }
    }
    // A Gaussian narrower than the smallest measured kernel leaves the Lorentzian.
    EXPECT_EQ(Parsed("VGT(0.5,0.02)").m_table, Parsed("VGT(0.5,0)").m_table);
}

TEST_F(LineShapeTabulate, DoniachSunjicClosedForm)
{
    for (double alpha : {0.05, 0.1, 0.25, 0.4}) {
        const CLineShape s = Parsed(qx::Format("DS(%lg)", alpha));
        // Doniach-Sunjic with half width gamma = 1/2, tail toward negative E,
        // tabulated at E = t - shift with shift = -cot(pi / (2 - alpha)).
        const double gamma = 0.5;
        const double shift = -1.0 / std::tan(kPi / (2.0 - alpha));
        auto ds = [&](double t) {
            const double e = t - shift;
            return std::cos(kPi * alpha / 2.0 + (1.0 - alpha) * std::atan(e / gamma)) /
                   std::pow(e * e + gamma * gamma, (1.0 - alpha) / 2.0);
        };
        ExpectProportional(s, ds, {-3.0, -1.0, -0.4, -0.1, 0.0, 0.15, 0.5, 1.2, 3.0}, 2e-3, "DS");
        // The half widths measured on the evaluated shape: the narrower is 1/2.
        const HalfWidths h = MeasureHalfWidths(s);
        EXPECT_NEAR(std::min(h.left, h.right), 0.5, 2e-3) << alpha;
        EXPECT_NEAR(s.m_asymmetry, 1.0 - h.right / h.left, 2e-3) << alpha;
    }
}

TEST_F(LineShapeTabulate, ProfilesOfTheFamilies)
{
    const double ln2 = std::log(2.0);
    const std::vector<double> points = {-2.0, -0.8, -0.3, 0.0, 0.2, 0.6, 1.5, 4.0};
    const auto gl30 = [ln2](double t) { return std::exp(-0.7 * 4 * ln2 * t * t) / (1 + 1.2 * t * t); };
    const struct {
        const char* text;
        std::function<double(double)> profile;
        std::vector<double> points;
    } cases[] = {
        // Product and sum of Gaussian and Lorentzian.
        {"GL(30)", gl30, points},
        {"SGL(30)", [ln2](double t) { return 0.7 * std::exp(-4 * ln2 * t * t) + 0.3 / (1 + 4 * t * t); }, points},
        // Asymmetric Lorentzian: exponent 1.2 on the low side, 3 on the high side.
        {"LA(1.2,3,0)", [](double t) { return 1 / std::pow(1 + 4 * t * t, t <= 0 ? 1.2 : 3.0); }, points},
        // Independent widths.
        {"PGL(0.6,0.3)", [ln2](double t) { return std::exp(-0.36 * 4 * ln2 * t * t) / (1 + 4 * 0.09 * t * t); },
         points},
        // Finite Lorentzian: the exponent rises from alpha to 3 with the distance.
        {"LF(1,1.5,2,0)",
         [](double t) {
             const double a = t <= 0 ? 1.0 : 1.5;
             const double e = 3 - (3 - a) / (1 + 4 * t * t / 4.0);
             return 1 / std::pow(1 + 4 * t * t, e);
         },
         points},
        // Tail modifier on the low side (not read at the centre).
        {"GL(30)T(2)",
         [gl30](double t) {
             const double y = gl30(t);
             return t < 0 ? y + (1 - y) * std::exp(2 * t) : y;
         },
         {-2.0, -0.8, -0.3, 0.2, 0.6, 1.5}},
        // Vibrational series: peaks at 0 and -1 of heights 1 and 0.5.
        {"VS(1,0.5,0,0)GL(30)", [gl30](double t) { return gl30(t) + 0.5 * gl30(t + 1); }, points},
    };
    for (const auto& c : cases)
        ExpectProportional(Parsed(c.text), c.profile, c.points, 1e-3, c.text);
}

TEST_F(LineShapeTabulate, UnitAreaAndWidth)
{
    // Families normalised to unit area whose FWHM parameter is twice the
    // narrower half width of the drawn peak.
    for (const char* text :
         {"GL(30)", "SGL(30)", "GL(30,20)", "RG(50)", "GL(30)T(2)", "GL(30,5)PHI(1,2)", "IRP(30,1,2)", "IRS(30,1,2)",
          "LA(1.53,243)", "LA(1,1,100)", "LA(40)", "LS(1.2,3,50)", "QA(1,2,10)", "QS(1,2,10)", "SLA(1,2,10)",
          "TLA(1,2,10)", "CS(2,3,10)", "LD(1,2,10)", "LF(1,1,2,10)", "LSF(1,1,2,10,3)", "QF(1,2,3,10)",
          "QSF(1,2,3,10,2)", "SS(2,10,1)", "PGL(0.5,0.5)", "VS(1,0.5,0.2,0.1)GL(30)", "DS(0.1,0,2)"}) {
        const CLineShape s = Parsed(text);
        EXPECT_NEAR(NumericArea(s), 1.0, 5e-3) << text;
        const HalfWidths h = MeasureHalfWidths(s, 20.0);
        EXPECT_NEAR(std::min(h.left, h.right), 0.5, 3e-3) << text;
        EXPECT_NEAR(s.GetWidthAtFraction(0.5), h.left + h.right, 1e-2) << text;
    }
    // Fixed widths: a box of width 1 and a top hat, each of unit area.
    for (const char* text : {"TP(1,1,0)", "THG(0)", "THG(0.5)"}) {
        const CLineShape s = Parsed(text);
        EXPECT_EQ(s.m_width_scale, 1.0) << text;
        EXPECT_EQ(s.m_asymmetry, 0.0) << text;
        EXPECT_NEAR(NumericArea(s), 1.0, 2e-3) << text;
    }
    const CLineShape box = Parsed("TP(1,1,0)");
    EXPECT_NEAR(box.Evaluate(0.3), box.Evaluate(-0.3), 1e-12);
    EXPECT_NEAR(box.Evaluate(0.6), 0.0, 1e-12);
}

TEST_F(LineShapeTabulate, HalfAreaFamiliesNormaliseTheirCore)
{
    // The tail side is extra: the core half holds half of the unit area.
    for (const char* text : {"H(0.1,50)GL(30)", "H(0.1,50)SGL(30)", "F(0.1,20,5)GL(30)", "E(0.1,20,5)SGL(30)",
                             "A(0.5,0.2,5)GL(30)", "GL(30)A(0.5,0.2,5)"}) {
        const CLineShape s = Parsed(text);
        const bool tail_above = std::string(text).rfind("GL(30)A", 0) == 0;
        auto f = [&s](double u) { return s.Evaluate(u); };
        const double span = (s.m_count / 2) * s.m_coarse_step / s.m_width_scale;
        const double core = tail_above ? Simpson(f, -span, 0.0, 400000) : Simpson(f, 0.0, span, 400000);
        EXPECT_NEAR(core, 0.5, 5e-3) << text;
        EXPECT_NEAR(std::min(MeasureHalfWidths(s).left, MeasureHalfWidths(s).right), 0.5, 3e-3) << text;
    }
}

TEST_F(LineShapeTabulate, DoniachSunjicCutOff)
{
    // With the cut-off the shape is 0 below it and falls to 0 at it.
    CLineShape s = Parsed("DS(0.1,0,2)");
    const double cut = -2.0 / s.m_width_scale;  // table abscissa -2
    EXPECT_EQ(s.Evaluate(cut - 0.1), 0.0);
    EXPECT_NEAR(s.Evaluate(cut + 1e-3), 0.0, 2e-3 * s.Evaluate(0.0));
    EXPECT_GT(s.Evaluate(cut + 0.5), 0.0);
}

TEST_F(LineShapeTabulate, WidthMeasuredInTheCoarseTable)
{
    // A Gaussian of FWHM 20 table units is wider than the fine table.
    CLineShape s;
    ASSERT_TRUE(s.TabulateVS(20.0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0));
    EXPECT_NEAR(s.m_width_scale, 20.0, 0.05);
    EXPECT_NEAR(s.m_asymmetry, 0.0, 1e-3);
}

TEST_F(LineShapeTabulate, CentreOnMaximumShiftsTheWorkArray)
{
    CLineShape s;
    std::vector<double> v = {0, 1, 5, 2, 1, 0, 0};
    s.CentreOnMaximum(v.data(), 7);
    EXPECT_EQ(v, (std::vector<double>{0, 1, 5, 2, 1, 0, 0}));  // option off
    s.m_centre_on_maximum = 1;
    s.CentreOnMaximum(v.data(), 7);
    EXPECT_EQ(v, (std::vector<double>{0, 0, 1, 5, 2, 1, 0}));
    std::vector<double> w = {0, 0, 0, 0, 1, 7, 1};
    s.CentreOnMaximum(w.data(), 7);
    EXPECT_EQ(w, (std::vector<double>{0, 0, 1, 7, 1, 7, 1}));  // the vacated end keeps its values
    std::vector<double> negative = {-1, -2, -3};
    s.CentreOnMaximum(negative.data(), 3);
    EXPECT_EQ(negative, (std::vector<double>{-1, -2, -3}));
}

TEST_F(LineShapeTabulate, WidthAtFraction)
{
    const CLineShape g = Parsed("GL(0)");
    EXPECT_NEAR(g.GetWidthAtFraction(0.5), 1.0, 1e-3);
    // A Gaussian of FWHM 1 falls to 1/e of its height at u = sqrt(1 / (4 ln 2)).
    EXPECT_NEAR(g.GetWidthAtFraction(std::exp(-1.0)), 2.0 * std::sqrt(1.0 / (4.0 * std::log(2.0))), 2e-3);
    CLineShape empty;
    empty.SetTableSize(0);
    EXPECT_EQ(empty.GetWidthAtFraction(0.5), 0.0);
}

}  // namespace
