// Analytic background shapes of a region.
#include "quant/QuantRegion.h"
#include "settings/Settings.h"


#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a region from 270 to 300 with the four shape parameters. The data extremes are set by
// hand because no background is calculated here; their range of 100 is what the validity check
// compares the step height with.
CQuantRegion Step(int type, double b, double c, double d, double t0)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, 270.0);
    r.SetParameter(CQuantRegion::PARAM_END, 300.0);
    r.SetCrossSection(b, c, d, t0);
    r.m_max_data = 200.0;
    r.m_min_data = 100.0;
    return r;
}

}  // namespace

TEST(QuantRegionShapes, ErrorFunctionSteps)
{
    const CQuantRegion up = Step(CQuantRegion::BG_STEP_UP, 100.0, 285.0, 1.0, 50.0);
    // With T0 = 50 and B = 100 the step climbs from 50 to 150. Both limits lie 15 D from the
    // centre, so the plateaus are met within 1e-9.
    EXPECT_NEAR(up.StepUpValue(270.0, false), 50.0, 1e-9);
    EXPECT_NEAR(up.StepUpValue(285.0, false), 100.0, 0.2) << "T0 + B/2 within the table's resolution";
    EXPECT_NEAR(up.StepUpValue(300.0, false), 150.0, 1e-9);
    // The method picks the direction, not the region's type: the falling form on a step-up region
    // starts at T0 + B = 150.
    EXPECT_NEAR(up.StepDownValue(270.0, false), 150.0, 1e-9);
    // One D above the centre, erfc(-1) = 1.843 gives 50 + 92.1 = 142.1.
    EXPECT_NEAR(up.StepUpValue(286.0, false), 50.0 + 50.0 * std::erfc(-1.0), 0.2);
    // The validity check: centre inside the limits, height within 1.02 of the data range.
    CQuantRegion outside = Step(CQuantRegion::BG_STEP_UP, 100.0, 300.1, 1.0, 50.0);
    // The second argument turns the check on. The abscissa 280 is inside the limits; it is the
    // centre, 300.1, that lies past the end.
    EXPECT_EQ(outside.StepUpValue(280.0, true), CQuantRegion::kNoValue);
    EXPECT_NE(outside.StepUpValue(280.0, false), CQuantRegion::kNoValue);
    // The check allows heights up to 1.02 * (200 - 100) = 102, so 103 is refused and 100 passes.
    EXPECT_EQ(Step(CQuantRegion::BG_STEP_UP, 103.0, 285.0, 1.0, 0.0).StepUpValue(280.0, true), CQuantRegion::kNoValue);
    EXPECT_NE(Step(CQuantRegion::BG_STEP_UP, 100.0, 285.0, 1.0, 0.0).StepUpValue(280.0, true), CQuantRegion::kNoValue);
    // A step of zero width has no value even with the check off.
    EXPECT_EQ(Step(CQuantRegion::BG_STEP_DOWN, 100.0, 285.0, 0.0, 0.0).StepDownValue(280.0, false), CQuantRegion::kNoValue);
}

// The spline correction runs over its span (knots at 0 .. 5 fifths of it) and
// is 0 outside it, at its first and last millionth and on an empty span.
TEST(QuantRegionShapes, SplineCorrectionOverItsSpan)
{
    // The coefficients equal the knot numbers, so the value is five times the fraction of the
    // span: x = 8 on 10 .. 0 gives (8 - 10) / (0 - 10) = 0.2, hence 1. On a span of 10, 5e-6 is a
    // fraction of 5e-7 and falls under the cut.
    struct Case {
        const char* what;
        double start, end, x, value;
    } cases[] = {
        {"a knot", 0.0, 10.0, 2.0, 1.0},
        {"between knots", 0.0, 10.0, 5.0, 2.5},
        {"the last knot, just inside", 0.0, 10.0, 9.9999, 5.0},
        {"a span that runs down", 10.0, 0.0, 8.0, 1.0},
        {"the start", 0.0, 10.0, 0.0, 0.0},
        {"within the first millionth", 0.0, 10.0, 5e-6, 0.0},
        {"within the last millionth", 0.0, 10.0, 9.999995, 0.0},
        {"the end", 0.0, 10.0, 10.0, 0.0},
        {"before the span", 0.0, 10.0, -3.0, 0.0},
        {"after the span", 0.0, 10.0, 12.0, 0.0},
        {"an empty span, at it", 4.0, 4.0, 4.0, 0.0},
        {"an empty span, beside it", 4.0, 4.0, 6.0, 0.0},
    };
    for (const Case& c : cases) {
        CQuantRegion r(CQuantRegion::BG_SPLINE_LINEAR);
        r.SetParameter(CQuantRegion::PARAM_START, 0.0);
        r.SetParameter(CQuantRegion::PARAM_END, 10.0);
        // The region limits stay at 0 .. 10 in each case, so the result has to follow
        // m_spline_range.
        r.m_spline_range = {c.start, c.end};
        ASSERT_TRUE(r.SetBackgroundParameters({0, 1, 2, 3, 4, 5}));
        EXPECT_NEAR(r.EvaluateSpline(c.x), c.value, 1e-3) << c.what;
    }
}

TEST(QuantRegionShapes, RampsAndStraightSteps)
{
    EXPECT_NEAR(Step(CQuantRegion::BG_EDGE_DOWN, 100.0, 285.0, 2.0, 50.0).RampValue(287.0), 50.0, 1e-12);
    const CQuantRegion up = Step(CQuantRegion::BG_STEP_UP, 100.0, 285.0, 2.0, 50.0);
    // The line passes T0 at C - D = 283 and T0 + B / 2 at C, a slope of B / (2 D) = 25; at 289
    // this gives 50 + 6 * 25 = 200.
    EXPECT_EQ(up.RampUpValue(283.0), 50.0);
    EXPECT_DOUBLE_EQ(up.RampUpValue(285.0), 100.0);
    EXPECT_DOUBLE_EQ(up.RampUpValue(289.0), 200.0) << "the straight form keeps rising";
    EXPECT_EQ(Step(CQuantRegion::BG_STEP_UP, 0.0, 285.0, 2.0, 50.0).RampUpValue(285.0), CQuantRegion::kNoValue);
    EXPECT_DOUBLE_EQ(up.RampDownValue(283.0), 150.0);
    EXPECT_EQ(up.RampDownValue(287.0), 50.0);
}

TEST(QuantRegionShapes, FermiEdgeAndSharedBase)
{
    const CQuantRegion r = Step(CQuantRegion::BG_FERMI, 100.0, 0.0, 0.0, 0.0);
    EXPECT_NEAR(r.FermiValue(0.0, 5.0, 300.0), 55.0, 1e-12);
    // The order of these calls matters: r is const, yet the base of 5 given above is remembered
    // and read back here.
    EXPECT_NEAR(r.FermiValue(0.0, 1e200, 300.0), 55.0, 1e-12) << "1e200 keeps the previous base";
    // kT is 300 / 11605 = 0.026, so the exponent is about -39 and the occupancy is 1.
    EXPECT_NEAR(r.FermiValue(-1.0, 0.0, 300.0), 100.0, 1e-9);
    // At zero temperature the exponent would be 0 / 0; the result is 1, not scaled by B.
    EXPECT_EQ(r.FermiValue(0.0, 0.0, 0.0), 1.0);
    // kT in kelvin: at x - C = kT / 11605 the occupancy is 1 / (e + 1).
    EXPECT_NEAR(r.FermiValue(300.0 / 11605.0, 0.0, 300.0), 100.0 / (std::exp(1.0) + 1.0), 1e-9);
}

TEST(QuantRegionShapes, KernelsPowerQuadraticAndWidths)
{
    CQuantRegion r = Step(CQuantRegion::BG_U4_TOUGAARD, 2866.0, 1643.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(r.TougaardKernel(40.0), 2866.0 * 40.0 / ((1643.0 - 1600.0) * (1643.0 - 1600.0) + 1600.0));
    r.SetCrossSection(2866.0, 1600.0, 0.0, 10.0);
    EXPECT_EQ(r.TougaardKernel(5.0), 0.0) << "below T0";
    EXPECT_EQ(r.TougaardKernel(40.0), 0.0) << "a vanishing denominator gives 0, not inf";
    // T0 is taken off the loss first: 15 becomes 5, and its square 25 is taken from C.
    EXPECT_DOUBLE_EQ(r.ShiftedTougaardKernel(15.0), 2866.0 * 5.0 / ((1600.0 - 25.0) * (1600.0 - 25.0)));
    r.SetCrossSection(10.0, 2.0, 0.0, 5.0);
    EXPECT_NEAR(r.GaussianLossFunction(5.0), 10.0 / (1.06446 * 2.0), 1e-12);
    EXPECT_NEAR(r.GaussianLossFunction(6.0), 10.0 / (1.06446 * 2.0) * 0.5, 1e-12) << "half maximum at C/2";
    r.SetCrossSection(3.0, 2.0, 0.5, 1.0);
    // (9 - 1) / 2 = 4, and 3 times its square root is 6.
    EXPECT_DOUBLE_EQ(r.PowerValue(9.0), 3.0 * std::pow(4.0, 0.5));
    r.SetCrossSection(3.0, 0.0, 0.5, 1.0);
    EXPECT_TRUE(std::isinf(r.PowerValue(9.0))) << "C = 0 gives the floating-point result, unguarded";
    r.SetCrossSection(3.0, 2.0, 0.5, 10.0);
    EXPECT_TRUE(std::isnan(r.PowerValue(9.0))) << "a negative base with a fractional D";
    r.SetCrossSection(1.0, 2.0, 3.0, 4.0);
    EXPECT_DOUBLE_EQ(r.QuadraticValue(5.0, 1.0), 4.0 * 4.0 + 3.0 + 1.0);
    r.SetCrossSection(1.0, 0.0, 2.0, 0.0);
    // The slope of the step is a Gaussian exp(-(x / D)^2), whose full width at half maximum is 2 D
    // sqrt(ln 2) = 3.33 for D = 2.
    EXPECT_DOUBLE_EQ(r.GetStepFwhm(), 4.0 * std::sqrt(std::log(2.0)));
    double w1 = 0.0, w2 = 0.0;
    EXPECT_TRUE(r.GetStepWidths(w1, w2));
    EXPECT_EQ(w1, 2.0);
    r.SetCrossSection(0.0, 0.0, 2.0, 0.0);
    // A step with B = 0 has no widths, and the call reports that by returning false.
    EXPECT_FALSE(r.GetStepWidths(w1, w2));
    EXPECT_EQ(w2, 0.0);
}

TEST(QuantRegionShapes, LineShapeTailAndVoigtStep)
{
    CScopedSettings settings;  // the line-shape parser reads the settings
    CQuantRegion r = Step(CQuantRegion::BG_HV_FUNCTION, 0.0, 285.0, 1.0, 1.0);
    ASSERT_TRUE(r.m_line_shape.SetFromText("GL(0)", true, false));
    // The tail is the share of the area above the argument: 1 far below the centre, one half at it
    // and 0 far above. It no longer changes beyond ten widths.
    EXPECT_NEAR(r.IntegrateLineShapeTail(-20.0), r.IntegrateLineShapeTail(-10.0), 1e-15);
    EXPECT_NEAR(r.IntegrateLineShapeTail(-10.0), 1.0, 0.02);
    EXPECT_NEAR(r.IntegrateLineShapeTail(0.0), 0.5, 0.03);
    EXPECT_EQ(r.IntegrateLineShapeTail(10.0), 0.0);
    // The VGT step: parameters out of range, or a centre outside the limits.
    r.m_step_scale = 400.0;
    r.m_step_base = 100.0;
    // This call must come before the tail is read again below, because it puts its own Voigt shape
    // in place of the GL shape set above.
    const double low = r.VoigtStepValue(200.0, true);
    EXPECT_EQ(r.m_line_shape_valid, 1);
    EXPECT_EQ(low, 400.0 * r.IntegrateLineShapeTail(-10.0) + 100.0);
    EXPECT_GT(low, 450.0) << "a Voigt of equal widths keeps a few percent beyond ten widths";
    EXPECT_NEAR(r.VoigtStepValue(320.0, true), 100.0, 1e-9);
    r.SetCrossSection(0.6, 285.0, 1.0, 1.0);
    EXPECT_EQ(r.VoigtStepValue(280.0, true), CQuantRegion::kNoValue);
    r.SetCrossSection(0.0, 285.0, 25.0, 1.0);
    // A width of 25 is refused even with the check off.
    EXPECT_EQ(r.VoigtStepValue(280.0, false), CQuantRegion::kNoValue);
}

// A region's line shape has no tables until a shape is set: unset, or after a
// text that does not parse, it evaluates to zero, as the zero tables did.
TEST(QuantRegionShapes, AnUnsetLineShapeEvaluatesToZero)
{
    CScopedSettings settings;
    CQuantRegion unset = Step(CQuantRegion::BG_HV_FUNCTION, 0.0, 285.0, 1.0, 1.0);
    CQuantRegion refused = unset;
    EXPECT_FALSE(refused.m_line_shape.SetFromText("GL(", true, false));
    for (const CQuantRegion* r : {&unset, &refused}) {
        // The far abscissae and the NaN must not lead to a table lookup, as there is no table to
        // index.
        for (const double x : {-1e6, -3.0, 0.0, 0.5, 3.0, 1e6, std::nan("")})
            EXPECT_EQ(r->m_line_shape.EvaluateScaled(x, 0.0, 1.0, 1.0), 0.0) << x;
        EXPECT_EQ(r->m_line_shape.GetCentreHeight(0.0, 1.0, 1.0), 0.0);
        EXPECT_EQ(r->m_line_shape.GetHeightForArea(1.0, 1.0), 0.0);
        EXPECT_EQ(r->IntegrateLineShapeTail(-10.0), 0.0);
    }
    // Copies of an unset shape take a shape later like any other.
    CQuantRegion later = unset;
    ASSERT_TRUE(later.m_line_shape.SetFromText("GL(0)", true, false));
    EXPECT_NEAR(later.IntegrateLineShapeTail(-10.0), 1.0, 0.02);
}
