// Shapes built from another shape or from a formula: KL and OA series,
// ST steps, SB and TB tails, and calculator formulas.
#include "LineShapeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

using namespace lineshape_test;

namespace {

using LineShapeComposite = LineShapeTest;

TEST_F(LineShapeComposite, SeriesOfCopies)
{
    const CLineShape kl = Parsed("KL(0.5,3,1,0.6)GL(30)");
    EXPECT_EQ(kl.m_text, "KL(0.5,3,1,0.6)GL(30)");
    EXPECT_EQ(kl.m_count, 1001);
    EXPECT_NEAR(NumericArea(kl), 1.0, 5e-3);
    EXPECT_NEAR(std::min(MeasureHalfWidths(kl).left, MeasureHalfWidths(kl).right), 0.5, 3e-3);

    // Windows: 2 becomes 3; 0 and every OA form do not smooth.
    EXPECT_EQ(Parsed("KL(0.5,2,1,0.6)GL(30)").m_table, kl.m_table);
    EXPECT_EQ(Parsed("KL(0.5,0,1,0.6)GL(30)").m_table, Parsed("OA(0.5,0,1,0.6)GL(30)").m_table);

    // OA spaces its copies s/m apart: two equal copies 0.25 apart.
    const CLineShape oa = Parsed("OA(1,4,1,1)GL(30)");
    const CLineShape g = Parsed("GL(30)");
    const double s = oa.m_width_scale;
    for (double t : {-1.5, -0.6, -0.125, 0.0, 0.3, 1.0}) {
        const double expected = g.Evaluate(t) + g.Evaluate(t + 0.25);
        const double ratio = oa.Evaluate(t / s) / (s * expected);
        EXPECT_NEAR(ratio / (oa.Evaluate(0.0) / (s * (g.Evaluate(0.0) + g.Evaluate(0.25)))), 1.0, 3e-3) << t;
    }

    const struct {
        const char* text;
        const char* normal;
    } repaired[] = {{"KL(0.5,3,1.0,0.6)GL(30)", "KL(0.5,3,1,0.6)GL(30)"},
                    {"KL(0.5,3,1,0.6,0.2)GL(30,5)", "KL(0.5,3,1,0.6,0.2)GL(30,5)"}};
    for (const auto& c : repaired) {
        CLineShape s2;
        EXPECT_TRUE(s2.SetFromText(c.text)) << c.text;
        EXPECT_EQ(s2.m_text, c.normal);
    }
}

TEST_F(LineShapeComposite, RefusedCompositeTexts)
{
    for (const char* text : {"KL(0.5,3,1)GL(30)", "KL(0.5,3,1,1)KL(0.5,3,1,1)GL(30)", "KL(0.5,3,1,1)GL(150)",
                             "KL(0.5)GL(30)", "ST(1)ST(1)GL(30)", "SB(0)TB(1,2,3,1)GL(30)", "ST(-1)GL(30)",
                             "ST(1,1500)GL(30)", "TB(1,2,3,7)GL(30)", "SB(0)XYZ"}) {
        CLineShape s;
        EXPECT_FALSE(s.SetFromText(text)) << text;
    }
    // A tail whose loss threshold lies beyond the whole grid has no area: the
    // composite fails, rather than showing its text over the inner shape, and
    // the shape keeps the tables it had.
    CLineShape s = Parsed("GL(30)");
    const CLineShape before = s;
    EXPECT_FALSE(s.SetFromText("TB(1,1,1e+06,1)GL(30)"));
    EXPECT_EQ(s.m_table, before.m_table);
    EXPECT_EQ(s.m_coarse_table, before.m_coarse_table);
}

TEST_F(LineShapeComposite, StepShapes)
{
    // No step: the inner shape under the composite's text.
    const CLineShape plain = Parsed("ST(0)GL(30)");
    EXPECT_EQ(plain.m_text, "ST(0)GL(30)");
    EXPECT_EQ(plain.m_table, Parsed("GL(30)").m_table);
    EXPECT_EQ(Parsed("ST( 0 )GL(30)").m_text, "ST( 0 )GL(30)");

    for (const char* text : {"ST(0.5)GL(30)", "ST(2,5)GL(30)"}) {
        const CLineShape s = Parsed(text);
        EXPECT_NEAR(NumericArea(s), 1.0, 5e-3) << text;
        // The product is centred on its maximum.
        EXPECT_NEAR(MeasureHalfWidths(s).position, 0.0, 2 * s.m_step / s.m_width_scale) << text;
        EXPECT_NEAR(std::min(MeasureHalfWidths(s).left, MeasureHalfWidths(s).right), 0.5, 3e-3) << text;
    }
    // The low side is strengthened the more the smaller the constant term
    // (the reciprocal of the first number).
    const CLineShape strong = Parsed("ST(5)GL(30)");
    const CLineShape weak = Parsed("ST(0.2)GL(30)");
    EXPECT_GT(strong.m_asymmetry, 0.02);
    EXPECT_GT(strong.m_asymmetry, weak.m_asymmetry);
}

TEST_F(LineShapeComposite, IntegralStep)
{
    // SB(0)GL(0): the area of a unit Gaussian above each point; the running
    // integral of the five-point filter lags half a step.
    const CLineShape s = Parsed("SB(0)GL(0)");
    EXPECT_EQ(s.m_text, "SB(0)GL(0)");
    const double sigma = 1.0 / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    const double w = s.m_width_scale;
    const double lag = s.m_step / 2.0;
    auto above = [&](double t) { return 0.5 * std::erfc((t + lag) / (sigma * std::sqrt(2.0))); };
    const double r0 = s.Evaluate(-2.0) / above(-2.0 * w);
    for (double u : {-1.0, -0.5, 0.0, 0.3, 0.8})
        EXPECT_NEAR(s.Evaluate(u) / above(u * w) / r0, 1.0, 3e-3) << u;
    EXPECT_NEAR(NumericArea(s), 1.0, 1e-2);
}

TEST_F(LineShapeComposite, TougaardTail)
{
    // No iteration: the inner shape on the wide grid, half a step lower.
    const CLineShape none = Parsed("TB(2,1,0,0)GL(30)");
    CLineShape wide;
    ASSERT_TRUE(wide.SetFromText("GL(30)", false, true));
    EXPECT_DOUBLE_EQ(none.m_step, 0.1);
    const double s = none.m_width_scale;
    EXPECT_EQ(s, wide.m_width_scale);
    for (double u : {-1.0, -0.3, 0.0, 0.4})
        EXPECT_NEAR(none.Evaluate(u), s * wide.Evaluate(s * u - 0.05), 2e-3) << u;

    // One iteration against the integral of a Gaussian (FWHM 1) with the
    // cross section t / ((C - t^2)^2 + D t^2).
    const double c = 2.0;
    const double d = 1.0;
    const CLineShape tb = Parsed("TB(2,1,0,1)GL(0)");
    auto background = [&](double x) {
        auto f = [&](double t) { return Gaussian(x + t) * t / ((c - t * t) * (c - t * t) + d * t * t); };
        return Simpson(f, 0.0, 60.0, 120000);
    };
    const double w = tb.m_width_scale;
    const double r0 = tb.Evaluate(-3.0) / background(-3.0 * w - 0.05);
    for (double u : {-2.0, -1.0, -0.5, 0.0, 0.5})
        EXPECT_NEAR(tb.Evaluate(u) / background(u * w - 0.05) / r0, 1.0, 1e-2) << u;
    EXPECT_NEAR(NumericArea(tb), 1.0, 1e-2);

    // A cross section whose denominator vanishes contributes nothing there.
    const CLineShape zero = Parsed("TB(0,0,0,1)GL(30)");
    EXPECT_TRUE(std::isfinite(zero.Evaluate(0.0)));
}

TEST_F(LineShapeComposite, FormulaShapes)
{
    // A sign after an operand is an operator, with or without blanks.
    for (const char* text : {"CF(0) 1/(1+4*$X*$X)", "CF(0)1/(1 + 4*$X*$X)", "CF(0) 1/(1+4*VB$0*$X)"}) {
        const CLineShape s = Parsed(text);
        EXPECT_EQ(s.m_text, text);
        EXPECT_NEAR(s.m_width_scale, 1.0, 1e-3);
        for (double u : {0.0, 0.5, 2.0})
            EXPECT_NEAR(s.Evaluate(u) / Lorentzian(u), 1.0, 5e-3) << text << " " << u;
    }

    const struct {
        const char* text;
        const char* report;
    } refused[] = {
        {"CF(0) ($X+1", "Parenthesis Error: ( = 1 , ) = 0 "},
        {"CF(0) $X**", "Error in Formula"},
    };
    for (const auto& r : refused) {
        CLineShape s;
        EXPECT_FALSE(s.SetFromText(r.text)) << r.text;
        EXPECT_EQ(s.m_text, r.report);
    }

    // Negative values count as 0: a formula negative everywhere has no area.
    CLineShape negative;
    EXPECT_FALSE(negative.SetFromText("CF(0)-1-$X*$X"));
}

TEST_F(LineShapeComposite, FormulaGaussianTabulatesAsTheAnalyticOne)
{
    // exp(-4 ln2 u^2) on the work grid, normalised by its trapezoid area,
    // against the direct GL(0) tables normalised by the filtered integral.
    const CLineShape gl = Parsed("GL(0)");
    const CLineShape cf = Parsed("CF(0)EXP(-2.772588722239781*$X*$X)");
    ASSERT_EQ(cf.m_count, gl.m_count);
    EXPECT_EQ(cf.m_peak_index, gl.m_peak_index);
    EXPECT_NEAR(cf.m_width_scale, gl.m_width_scale, 1e-9);
    EXPECT_NEAR(cf.m_asymmetry, 0.0, 1e-9);
    const double top = gl.m_table[static_cast<std::size_t>(gl.m_count / 2)];
    for (std::size_t i = 0; i < gl.m_table.size(); ++i) {
        ASSERT_NEAR(cf.m_table[i], gl.m_table[i], 1e-6 * top) << i;
        ASSERT_NEAR(cf.m_coarse_table[i], gl.m_coarse_table[i], 1e-6 * top) << i;
        ASSERT_NEAR(cf.m_table_derivative[i], gl.m_table_derivative[i], 1e-5 * top) << i;
    }
    // A window smooths the formula like any other work-grid shape.
    EXPECT_LT(Parsed("CF(41)EXP(-2.772588722239781*$X*$X)").m_table[300], 0.99 * cf.m_table[300]);
}

TEST_F(LineShapeComposite, RefusedFormulaLeavesTheShapeAsItWas)
{
    // A shape of another table size shows that nothing was resized.
    const CLineShape before = Parsed("DS(0.1,50)GL(30)");
    const struct {
        const char* text;
        const char* report;
    } refused[] = {
        {"CF(0) EXP(-$X*$X", "Parenthesis Error: ( = 1 , ) = 0 "},
        {"CF(3) $X)*(2", "Error in Formula"},  // balanced counts, wrong order
        {"CF(0) $X**", "Error in Formula"},
        {"CF(0) FOO($X)", "Error in Formula"},
        {"CF(0) 2*$Y", "Error in Formula"},
        {"CF(0)-1-$X*$X", "CF(0)-1-$X*$X"},  // evaluates, but has no area
    };
    for (const auto& r : refused) {
        CLineShape s = before;
        EXPECT_FALSE(s.SetFromText(r.text)) << r.text;
        EXPECT_EQ(s.m_text, r.report) << r.text;
        EXPECT_EQ(s.m_count, before.m_count) << r.text;
        EXPECT_EQ(s.m_table, before.m_table) << r.text;
        EXPECT_EQ(s.m_coarse_table, before.m_coarse_table) << r.text;
        EXPECT_EQ(s.m_table_derivative, before.m_table_derivative) << r.text;
        EXPECT_EQ(s.m_width_scale, before.m_width_scale) << r.text;
        EXPECT_EQ(s.m_peak_index, before.m_peak_index) << r.text;
    }
}

}  // namespace
