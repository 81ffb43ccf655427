// The line-shape text language: every form and its normal text, the
// refusals, the repairs of the final comparison and what a parse leaves.
#include "LineShapeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lineshape_test;

namespace {

using LineShapeParse = LineShapeTest;

// One text for every form of the language, each already in normal form.
const char* const kNormalForms[] = {
    "GL(30,5)T(2)", "GL(30,5)PHI(1,2)", "SGL(30,5)PHI(1,2)", "GL(30)PHI(0.5,2)", "SGL(30)PHI(0.5,2)",
    "GL(30,5)SL(1,2)", "SGL(30,5)SL(1,2)", "GL(30)SL(0.5,2)", "SGL(30)SL(0.5,2)", "CS(2,3,10)",
    "SLA(1,2,10)", "SLA(1.5,10)", "LD(1,2,10)", "TLA(1,2,10)", "TLA(2,10)",
    "LA(1.2,3,50)", "LA(1.53,243)", "LA(40)", "QA(1,2,10)", "QA(1.5,10)",
    "QS(1,2,10)", "QS(1.5,10)", "LS(1.2,3,50)", "LS(1.5,50)", "LSF(1,1,2,10,3)",
    "LSF(1,1,2,10)", "SS(2,10,1)", "SS(10,2)", "TP(1,2,10)", "THG(0.5)",
    "QF(1,2,3,10,2)", "QF(1,2,3,10)", "QSF(1,2,3,10,2)", "QSF(1,2,3,10)", "LF(1,1,2,10,2)",
    "LF(1,1,2,10)", "IRP(30,1,2)", "IRS(30,1,2)", "GL(30,5)K(1,2,3)", "GL(30,5)K(1,2)",
    "GL(30,5)K(1)", "GL(30,5)", "PGL(0.5,0.5)", "SGL(30,5)T(2)", "SGL(30,5)K(1,2,3)",
    "SGL(30,5)K(1,2)", "SGL(30,5)K(1)", "SGL(30,5)", "GL(30)T(2)", "GL(30)K(1,2,3)",
    "GL(30)K(1,2)", "GL(30)K(1)", "GL(30)A(0.5,0.2,5)", "SGL(30)A(0.5,0.2,5)", "GL(30)",
    "RG(50)", "SGL(30)T(2)", "SGL(30)K(1,2,3)", "SGL(30)K(1,2)", "SGL(30)K(1)",
    "SGL(30)", "DS(0.1,50)GL(30)", "DS(0.1,50)SGL(30)", "DS(0.1,0,2)", "DS(0.1,50)",
    "DS(0.1)", "H(0.1,50)GL(30)", "H(0.1,50)SGL(30)", "F(0.1,20,5)GL(30)", "F(0.1,20,5)SGL(30)",
    "E(0.1,20,5)GL(30)", "E(0.1,20,5)SGL(30)", "A(0.5,0.2,5)GL(30)", "A(0.5,0.2,5)SGL(30)",
    "VS(1,0.5,0.2,0.1,0.05,0.02)GL(30,0.8)", "VS(1,0.5,0.2,0.1,0.05,0.02)SGL(30,0.8)",
    "VS(1,0.5,0.2,0.1,0.05,0.02)GL(30)", "VS(1,0.5,0.2,0.1,0.05,0.02)SGL(30)", "VS(1,0.5,0.2,0.1,0.05)GL(30)",
    "VS(1,0.5,0.2,0.1,0.05)SGL(30)", "VS(1,0.5,0.2,0.1)GL(30)", "VS(1,0.5,0.2,0.1)SGL(30)", "VGT(0.5,0.8)",
    "GL(1e-05)", "GL(30,1999)", "GL(30,1)T(2)", "VGT(0.5,0)", "LA(1,1,2)",
};

// Each listed text must come back unchanged in m_text, so the list checks reading and printing as
// one round trip: a number printed with one digit more or less would make a valid text fail. The
// two evaluations then check that the parse also filled usable tables, at the centre and away from
// it.
TEST_F(LineShapeParse, EveryFormKeepsItsNormalText)
{
    for (const char* text : kNormalForms) {
        // A new shape for each text keeps the cases independent, since the table steps stay with
        // an object from one parse to the next.
        CLineShape s;
        EXPECT_TRUE(s.SetFromText(text)) << text << " -> " << s.m_text;
        EXPECT_EQ(s.m_text, text);
        EXPECT_GT(s.Evaluate(0.0), 0.0) << text;
        EXPECT_TRUE(std::isfinite(s.Evaluate(0.3))) << text;
    }
}

// A repaired text is accepted and m_text holds the normal form, not the text given. The repair is
// narrow: one bare zero after the point is dropped, as in "GL(30.0)", while "GL(2.00)" is among
// the refused texts of the next test. A question mark in LA asks for the one-number form to be
// rewritten with its equivalent numbers, so "LA(40?)" becomes "LA(1,841)", which tabulates exactly
// as "LA(40)" does.
TEST_F(LineShapeParse, NumbersRepairedToTheNormalForm)
{
    const struct {
        const char* text;
        const char* normal;
    } cases[] = {
        {"GL(30.0)", "GL(30)"},
        {"GL(30.)", "GL(30)"},
        {"GL(.5)", "GL(0.5)"},
        {"GL(30.0,5)T(2.)", "GL(30,5)T(2)"},
        {"LA(1.0,.5,10)", "LA(1,0.5,10)"},
        {"LA(40?)", "LA(1,841)"},
        {"LA(100?)", "LA(1,0)"},
    };
    for (const auto& c : cases) {
        CLineShape s;
        EXPECT_TRUE(s.SetFromText(c.text)) << c.text;
        EXPECT_EQ(s.m_text, c.normal) << c.text;
    }
}

// After a refusal m_text is the report. It is either "Parameter Error" or the text printed from
// the numbers as they were understood, which shows how the input differed. "GL(1.234567)" is
// printed with six significant digits as "GL(1.23457)", and "LA(150)" is limited to "LA(100)";
// neither equals its input, so both are refused although the printed text would itself be
// acceptable.
TEST_F(LineShapeParse, RefusedTextsAndTheirReports)
{
    const struct {
        const char* text;
        const char* report;
    } cases[] = {
        // Not in normal form: refused after the numbers were read.
        {"GL (30)", "GL(30)"},
        {"GL(030)", "GL(30)"},
        {"GL(30)X", "GL(30)"},
        {"GL(1.234567)", "GL(1.23457)"},
        {"GL(2.00)", "GL(2)"},
        {"GL(1E-05)", "GL(1e-05)"},
        {"GL(30,10.5)", "GL(30,10)"},
        {"LA(1,1,2000)", "LA(1,1,1401)"},
        {"LA(150)", "LA(100)"},
        // Numbers out of range.
        {"GL(150)", "Parameter Error"},
        {"GL(30,2000)", "Parameter Error"},
        {"SGL(30,1)T(2)", "Parameter Error"},
        {"GL(30)PHI(1,0)", "Parameter Error"},
        {"PGL(1.5,0)", "Parameter Error"},
        // Forms printed before their numbers are tested keep that text.
        {"DS(0.1,1)GL(30)", "DS(0.1,1)GL(30)"},
        {"VGT(20,1)", "VGT(20,1)"},
        {"GL(30)A(2,0.2,5)", "GL(30)A(2,0.2,5)"},
        // Numbers that pass the form but not the tabulation, or give no area.
        {"SS(2,10,50)", "Parameter Error"},
        {"THG(150)", "Parameter Error"},
        {"LSF(1,1,0,10)", "Parameter Error"},
        {"GL(30)A(0.5,2,5)", "Parameter Error"},
        {"VS(0,-1,0,0)GL(30)", "Parameter Error"},
        {"DS(0.5,0,0)", "Parameter Error"},
        // No form and no block of that name.
        {"gl(30)", "Parameter Error"},
        {"XYZ", "Parameter Error"},
        {"", "Parameter Error"},
    };
    for (const auto& c : cases) {
        CLineShape s;
        EXPECT_FALSE(s.SetFromText(c.text)) << c.text;
        EXPECT_EQ(s.m_text, c.report) << c.text;
    }
}

// Overflow, underflow, NaN and infinity in the numbers may be accepted or refused, but the shape
// must evaluate to finite values either way.
TEST_F(LineShapeParse, ExtremeNumbersNeverGiveUndefinedTables)
{
    for (const char* text :
         {"GL(1e308)", "LA(1,1,1e300)", "DS(0.1,1e10)GL(30)", "KL(1e300,1e300,1,1)GL(30)", "ST(1e-300)GL(30)",
          "TB(1e300,1e300,1e300,6,1e-300)GL(30)", "VS(1e300,1,1,1)GL(30)", "PGL(0,0)", "THG(100)", "DS(1,0,1e300)",
          "GL(100,1999)", "TLA(1e-300,0,0)", "F(1,1e300,0)GL(0)", "E(0,-1e300,0)GL(0)", "VGT(0.0011,9.99)",
          "IRP(100,1e300,1e-300)", "GL(30)T(1e300)", "RG(0)", "ST(1e300,1401)GL(30)", "TB(0,0,0,6)GL(30)",
          "OA(-1,-5,1,1)GL(30)", "LA(nan)", "GL(inf)", "GL(0x1E)"}) {
        CLineShape s;
        // The result is ignored on purpose: a refused text leaves the default tables, and these
        // have to be finite too.
        s.SetFromText(text);
        // With the default steps and a width scale of 1 the fine table reaches 300 * 0.025 = 7.5
        // on each side, so going out to 40 reads the coarse table as well.
        for (double u = -40.0; u <= 40.0; u += 0.37) {
            ASSERT_TRUE(std::isfinite(s.Evaluate(u))) << text << " at " << u;
            ASSERT_TRUE(std::isfinite(s.EvaluateDerivative(u))) << text << " at " << u;
        }
    }
}

// The same object takes one failure after another, so anything a refused text changed would still
// show at the next one. m_text is left out of the comparison because it receives the report.
TEST_F(LineShapeParse, FailedParseLeavesTheShapeAsItWas)
{
    CLineShape s = Parsed("GL(30)");
    const CLineShape before = s;
    for (const char* text : {"GL(30,10.5)", "DS(0.1,1)GL(30)", "GL(150)", "PGL(2,0)", "XYZ", "KL(0.5,3,1)GL(30)"}) {
        EXPECT_FALSE(s.SetFromText(text)) << text;
        EXPECT_EQ(s.m_count, before.m_count) << text;
        EXPECT_EQ(s.m_table, before.m_table) << text;
        EXPECT_EQ(s.m_coarse_table, before.m_coarse_table) << text;
        EXPECT_EQ(s.m_table_derivative, before.m_table_derivative) << text;
        EXPECT_EQ(s.m_max_index, before.m_max_index) << text;
        EXPECT_EQ(s.m_width_scale, before.m_width_scale) << text;
        EXPECT_EQ(s.m_step, before.m_step) << text;
    }
}

// The tables are compared for exact equality, so both texts of a pair have to reach the same
// arithmetic, not merely close results. The pairs cover modifiers with no effect on the tables
// (K), modifiers of zero strength (T(0), PHI(0,2)), a smoothing window of 4 that acts as 5, and
// short forms against their full ones.
TEST_F(LineShapeParse, ModifiersThatGiveTheSameTables)
{
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"GL(30,5)PHI(1,2)", "GL(30,5)SL(1,2)"},
        {"GL(30)PHI(0.5,2)", "GL(30)SL(0.5,2)"},
        {"GL(30)K(1,2,3)", "GL(30)"},
        {"GL(30,5)K(1)", "GL(30,5)"},
        {"GL(30,4)", "GL(30,5)"},
        {"GL(30)PHI(0,2)", "GL(30)"},
        {"GL(30)T(0)", "GL(30)"},
        {"GL(30,0)", "GL(30)"},
        {"LA(1.53,243)", "LA(1.53,1.53,243)"},
        {"LA(40)", "LA(1,841)"},
        {"TLA(2,10)", "TLA(1,2,10)"},
    };
    for (const auto& c : same) {
        const CLineShape a = Parsed(c.a);
        const CLineShape b = Parsed(c.b);
        EXPECT_EQ(a.m_table, b.m_table) << c.a << " vs " << c.b;
        EXPECT_EQ(a.m_coarse_table, b.m_coarse_table) << c.a << " vs " << c.b;
    }
    // A window of one point takes the smoothing path without smoothing:
    // a trapezoid area instead of the filtered one.
    EXPECT_NE(Parsed("GL(30,1)").m_table, Parsed("GL(30)").m_table);
}

// This test does not use the fixture, because it needs the state in which no settings are
// connected.
TEST(LineShapeParseNoSettings, FailsWithoutSettings)
{
    ASSERT_EQ(GetSettings(), nullptr);
    // The list is shared by the whole class and may hold entries from elsewhere, so its size is
    // compared with the size before and not with 0.
    const int listed = CLineShape::GetListSize();
    CLineShape s;
    EXPECT_FALSE(s.SetFromText("GL(30)"));
    EXPECT_FALSE(s.SetFromText("RG(30)", true));
    EXPECT_EQ(CLineShape::GetListSize(), listed);
}

TEST_F(LineShapeParse, GridOfTheParse)
{
    CLineShape s;
    // The third argument widens the fine step from 0.025 to 0.1, so 601 points reach 30 instead of
    // 7.5 on each side. The half width must stay 0.5, as the shape itself does not depend on the
    // grid.
    ASSERT_TRUE(s.SetFromText("GL(30)", false, true));
    EXPECT_DOUBLE_EQ(s.m_step, 0.1);
    EXPECT_DOUBLE_EQ(s.m_coarse_step, 1.0);
    EXPECT_NEAR(MeasureHalfWidths(s).left, 0.5, 2e-3);
    // The steps stay with the object; the size returns to 601 points.
    ASSERT_TRUE(s.SetFromText("DS(0.1)"));
    EXPECT_EQ(s.m_count, 1203);
    // This parse does not ask for the wide grid, yet it inherits the step of 0.1 from the first
    // one.
    ASSERT_TRUE(s.SetFromText("GL(30)"));
    EXPECT_EQ(s.m_count, 601);
    EXPECT_DOUBLE_EQ(s.m_step, 0.1);
}

TEST_F(LineShapeParse, DerivativeTablesAndMaximumIndex)
{
    // The Gaussian limit against its analytic derivative; the five-point
    // filter of the derivative tables is good to about 0.5 % here.
    const CLineShape g = Parsed("GL(0)");
    for (double u : {-1.2, -0.4, 0.2, 0.7, 1.5}) {
        // The derivative of exp(-4 ln 2 u^2) is -8 ln 2 u times the function itself, about -1.11
        // times its value at u = 0.2.
        const double expected = -8.0 * std::log(2.0) * u * Gaussian(u);
        EXPECT_NEAR(g.EvaluateDerivative(u), expected, 1e-2 * std::fabs(expected) + 1e-3) << u;
    }
    for (const char* text : {"GL(30)", "LA(1.2,3,50)", "DS(0.1,50)GL(30)"}) {
        const CLineShape s = Parsed(text);
        // At table nodes, against the central difference of the neighbours.
        const double h = s.m_step / s.m_width_scale;
        for (int k : {-40, -12, 5, 20, 100}) {
            const double numeric = (s.Evaluate((k + 1) * h) - s.Evaluate((k - 1) * h)) / (2 * h);
            EXPECT_NEAR(s.EvaluateDerivative(k * h), numeric, 1e-2 * std::fabs(numeric) + 1e-4)
                << text << " node " << k;
        }
        // The strict comparison keeps the first of several equal maxima, and absolute values let a
        // negative extreme count.
        int expected = 0;
        for (int i = 0; i < s.m_count; ++i)
            if (std::fabs(s.m_table[static_cast<std::size_t>(i)]) >
                std::fabs(s.m_table[static_cast<std::size_t>(expected)]))
                expected = i;
        EXPECT_EQ(s.m_max_index, expected) << text;
        // With width and area both 1, the height reduces to the width scale times the largest
        // entry.
        EXPECT_NEAR(s.GetHeightForArea(1.0, 1.0), s.m_width_scale * s.m_table[static_cast<std::size_t>(expected)],
                    1e-12);
    }
}

TEST_F(LineShapeParse, CentringOnTheMaximumFollowsTheOption)
{
    // With the option off, the maximum stays where the formula puts it and the offset records its
    // distance from the middle node, 300 of 601 points, in table units. The check that the index
    // is not 300 matters: a shape already centred would make the second half pass without any
    // shift.
    const CLineShape plain = Parsed("LS(1.2,3,50)");
    EXPECT_EQ(plain.m_centre_on_maximum, 0);
    EXPECT_NE(plain.m_peak_index, 300);
    EXPECT_NEAR(plain.m_peak_offset, (plain.m_peak_index - 300) * 0.025, 1e-12);

    // The option has to be set before the next parse, since the shift is made while the tables are
    // built.
    m_settings.m_use_line_shape_maximum = true;
    const CLineShape centred = Parsed("LS(1.2,3,50)");
    EXPECT_EQ(centred.m_centre_on_maximum, 1);
    EXPECT_EQ(centred.m_peak_index, 300);
    EXPECT_EQ(centred.m_peak_offset, 0.0);
    // The maximum is moved to the middle node: the continuous one lies within a node of it.
    EXPECT_NEAR(MeasureHalfWidths(centred).position, 0.0, centred.m_step / centred.m_width_scale);
}

}  // namespace
