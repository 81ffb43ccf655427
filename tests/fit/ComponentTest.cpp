/*
 * Checks a fit component on its own, against analytic curves and numbers worked by hand:
 * evaluation, limits, links, shifts, step background, concentrations, hit testing and label text.
 * Line shapes are tabulated and kept in a shared list, and a new component takes its default shape
 * from the settings, so the fixture fixes both before a test makes a component. Cases that need a
 * definite curve start from Peak and then change the one group under test. The link and copy cases
 * depend on the order of their calls, since later steps use the state left by earlier ones. The
 * closing case stores and recalls a peak model without the fixture.
 */
#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "fit/LineShapeServices.h"
#include "quant/PeakModelEntry.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Isolates a test from global state: the line shape list, the line shape services and the default
// shape in the settings.
class ComponentTest : public ::testing::Test {
protected:
    // The default shape has to be set before a test makes its first component, because a component
    // takes the default of the moment it is made. SetLineShapeServices hands back the services it
    // replaces, which TearDown needs.
    void SetUp() override
    {
        CLineShape::ClearList();
        m_saved = SetLineShapeServices({});
        m_settings.m_default_line_shape = "GL(0)";
    }
    // Puts the earlier services back and empties the list, so shapes tabulated under this test's
    // services do not reach the next test.
    void TearDown() override
    {
        SetLineShapeServices(m_saved);
        CLineShape::ClearList();
    }

    // A Gaussian component (GL(0)) with the given parameters, unlinked and free.
    static CComponent Peak(double area, double position, double fwhm)
    {
        CComponent c;
        c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
        // The limit parameters take a pair, lower then upper; the single values pass 0.0 as the
        // second number. The limits are wide enough that a test has to narrow them before clamping
        // plays a part.
        c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e9);
        c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.01, 100.0);
        c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - 50.0, position + 50.0);
        return c;
    }

    CScopedSettings m_settings;
    // The services in force before SetUp, held until TearDown.
    CLineShapeServices m_saved;
};

// The Gaussian written by area and FWHM. Half a width from the centre u is 0.5 and the exponential
// is 1/2. Area 250 and FWHM 1.4 give a height of about 167.8, the scale for the tolerances below.
double ComponentGaussian(double x, double position, double fwhm, double area)
{
    const double ln2 = std::log(2.0);
    const double u = (x - position) / fwhm;
    return area / fwhm * 2.0 * std::sqrt(ln2 / kPi) * std::exp(-4.0 * ln2 * u * u);
}

TEST_F(ComponentTest, DefaultsTakeTheApplicationLineShapeTabulated)
{
    const CComponent c;
    EXPECT_EQ(c.GetLineShapeText(), "GL(0)");
    EXPECT_EQ(c.GetParsedLineShapeText(), "GL(0)");
    // A component that was given nothing counts as fixed in position, FWHM and area. Its FWHM also
    // counts as unset, the state ResetFwhm returns to.
    EXPECT_TRUE(c.IsPositionFixed());
    EXPECT_TRUE(c.IsFwhmFixed());
    EXPECT_TRUE(c.IsFwhmUnset());
    EXPECT_TRUE(c.IsAreaFixed());
    EXPECT_EQ(c.GetColourIndex(), -1);
    EXPECT_EQ(c.GetPeakValue(90.0), 0.0) << "area 0";
}

TEST_F(ComponentTest, EvaluationAgreesWithTheAnalyticGaussianAndHasTheArea)
{
    const CComponent c = Peak(250.0, 285.0, 1.4);
    for (double x : {285.0, 285.3, 284.1, 287.0}) {
        // The tolerance is 0.2 percent of the peak height, about 0.34, at each point. A fraction
        // of the local value would be too strict on the flanks for a tabulated shape.
        EXPECT_NEAR(c.GetPeakValue(x), ComponentGaussian(x, 285.0, 1.4, 250.0), 2e-3 * ComponentGaussian(285.0, 285.0, 1.4, 250.0))
            << x;
    }
    double sum = 0.0;
    const double h = 0.002;
    // A plain sum in steps of 0.002 over 10 units on either side, about seven widths, so the
    // missing tails do not matter against the tolerance of 0.25.
    for (double x = 275.0; x <= 295.0; x += h)
        sum += c.GetPeakValue(x) * h;
    EXPECT_NEAR(sum, 250.0, 0.25);
    EXPECT_NEAR(c.GetCentreHeight(), ComponentGaussian(285.0, 285.0, 1.4, 250.0), 0.2);
    EXPECT_NEAR(c.GetHeight(), c.GetCentreHeight(), 0.2);
    // The slope against the analytic derivative of the Gaussian.
    const double u = 0.5 / 1.4;
    // Differentiating the Gaussian gives -G * 8 ln 2 * u / FWHM, with u = 0.5 / 1.4 at this point.
    // It is negative above the centre.
    const double slope = -ComponentGaussian(285.5, 285.0, 1.4, 250.0) * 8.0 * std::log(2.0) * u / 1.4;
    EXPECT_NEAR(c.GetPeakDerivative(285.5), slope, 0.02 * std::fabs(slope));
    EXPECT_NEAR(c.GetWidthAtFraction(0.5), 1.0, 0.01) << "in units of the FWHM";
}

TEST_F(ComponentTest, WidthRatioAtFractionOfTheMaximum)
{
    // Gaussian: sqrt(ln n / ln 2) at 1/n of the maximum; Lorentzian: sqrt(n - 1).
    struct Case {
        const char* shape;
        double n, ratio;
    };
    // At 1/12 of the maximum the Gaussian ratio is about 1.89 and the Lorentzian sqrt(11), about
    // 3.32. At half maximum both are 1 by the definition of the FWHM.
    for (const Case& k : {Case{"GL(0)", 2.0, 1.0}, Case{"GL(0)", 5.0, std::sqrt(std::log(5.0) / std::log(2.0))},
                          Case{"GL(0)", 12.0, std::sqrt(std::log(12.0) / std::log(2.0))},
                          Case{"GL(100)", 2.0, 1.0}, Case{"GL(100)", 12.0, std::sqrt(11.0)}}) {
        CComponent c = Peak(1000.0, 285.0, 1.4);
        // The shape is set directly in the component, so neither the shape list nor
        // m_lineshape_text takes part.
        ASSERT_TRUE(c.m_lineshape.SetFromText(k.shape, true, false)) << k.shape;
        EXPECT_NEAR(c.GetWidthRatioAtFraction(1.0 / k.n), k.ratio, 0.01 * k.ratio) << k.shape << " 1/" << k.n;
    }
    CComponent flat = Peak(0.0, 285.0, 1.4);
    EXPECT_EQ(flat.GetWidthRatioAtFraction(0.5), 0.0) << "no maximum";
    CComponent c = Peak(1000.0, 285.0, 1.4);
    // A fraction must lie above 0 and not above 1; outside that the answer is 0 and not an
    // extrapolated width.
    EXPECT_EQ(c.GetWidthRatioAtFraction(0.0), 0.0);
    EXPECT_EQ(c.GetWidthRatioAtFraction(1.5), 0.0);
}

TEST_F(ComponentTest, CopyValuesTurnsALinkWindowIntoLimitsAndBack)
{
    CComponent linked = Peak(10.0, 100.0, 1.0);
    linked.SetLink(7, 2.5, 0);
    // On a linked position the limits are not absolute: 0.2 is the distance allowed below the
    // position and 0.3 the distance above it.
    linked.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.3);  // window distances

    CComponent work;
    // With false the copy is a free working component. The link index becomes -1 and the window
    // turns into limits about the position, 100 - 0.2 = 99.8 and 100 + 0.3 = 100.3. The link
    // offset still travels along.
    work.CopyValues(linked, false);
    EXPECT_EQ(work.GetPositionLinkIndex(), -1);
    EXPECT_DOUBLE_EQ(work.GetPositionMin(), 99.8);
    EXPECT_DOUBLE_EQ(work.GetPositionMax(), 100.3);
    EXPECT_EQ(work.GetPositionLinkOffset(), 2.5);
    EXPECT_EQ(work.GetArea(), 10.0);

    work.SetParameter(CComponent::PARAM_POSITION, 100.1, 0.0);
    work.SetParameter(CComponent::PARAM_AREA, 12.0, 0.0);
    // With true the values come back, position 100.1 and area 12, while the target keeps its own
    // link index and window distances. Copying the absolute limits here would destroy the window.
    linked.CopyValues(work, true);
    EXPECT_EQ(linked.GetPosition(), 100.1);
    EXPECT_EQ(linked.GetPositionLinkIndex(), 0);
    EXPECT_EQ(linked.GetPositionMin(), 0.2);
    EXPECT_EQ(linked.GetPositionMax(), 0.3);
    EXPECT_EQ(linked.GetPositionLinkOffset(), 2.5);
    EXPECT_EQ(linked.GetArea(), 12.0);

    // Without a window the position group travels whole.
    CComponent exact = Peak(1.0, 50.0, 1.0);
    exact.SetLink(7, -1.0, 3);
    // Two zero distances mean that there is no window, so there are no limits to make from it and
    // the link itself is copied.
    exact.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
    CComponent copy;
    copy.CopyValues(exact, false);
    EXPECT_EQ(copy.GetPositionLinkIndex(), 3);
    EXPECT_EQ(copy.GetPositionMin(), 0.0);
    copy.CopyValues(copy, false);
    EXPECT_EQ(copy.GetPositionLinkIndex(), 3) << "self-copy";
}

TEST_F(ComponentTest, LimitsClampsAndSetInLimits)
{
    CComponent c = Peak(20.0, 285.0, 1.5);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 40.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 2.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 284.0, 286.0);
    double y = 0.0;

    // The limits apply to the value times the scale: 5 * 10 = 50 exceeds 40, and the result is
    // scaled back to 40 / 10 = 4. The return value is false whenever y differs from the value
    // passed in.
    EXPECT_FALSE(c.ClampArea(5.0, y, 10.0));
    EXPECT_EQ(y, 4.0);
    EXPECT_TRUE(c.ClampArea(3.0, y, 10.0));
    EXPECT_EQ(y, 3.0);
    EXPECT_FALSE(c.ClampArea(-1.0, y, 10.0));
    EXPECT_EQ(y, 0.0);
    EXPECT_TRUE(c.ClampArea(7.0, y, 0.0)) << "no division by a zero scale";
    EXPECT_EQ(y, 7.0);
    EXPECT_FALSE(c.ClampFwhm(2.5, y));
    EXPECT_EQ(y, 2.0);
    EXPECT_FALSE(c.ClampPosition(283.0, y));
    EXPECT_EQ(y, 284.0);
    EXPECT_TRUE(c.ClampPosition(285.5, y));
    EXPECT_EQ(y, 285.5);

    // Unlike the clamps, this setter refuses a value outside the limits and keeps the old one. The
    // limit itself is allowed, so 2.0 is taken.
    EXPECT_FALSE(c.SetFwhmInLimits(2.1));
    EXPECT_EQ(c.GetFwhm(), 1.5);
    EXPECT_TRUE(c.SetFwhmInLimits(2.0));
    EXPECT_EQ(c.GetFwhm(), 2.0);
    EXPECT_EQ(c.GetPositionLimitRange(), 2.0);
    EXPECT_FALSE(c.IsPositionOutsideOrFixed());
    // SetParameter does not clamp, so 290 is stored although the upper limit is 286.
    c.SetParameter(CComponent::PARAM_POSITION, 290.0, 0.0);
    EXPECT_TRUE(c.IsPositionOutsideOrFixed());

    // From here the area is linked, and the clamp lets 5 * 10 = 50 pass the limit of 40: limits do
    // not bind a linked value. The FWHM link below does the same for 9 against 2.
    c.SetLink(3, 2.0, 1);
    EXPECT_TRUE(c.ClampArea(5.0, y, 10.0));
    EXPECT_EQ(y, 5.0);
    EXPECT_FALSE(c.SetAreaInLimits(10.0)) << "a linked area is not set";
    c.SetLink(5, 1.0, 1);
    EXPECT_TRUE(c.ClampFwhm(9.0, y));
    EXPECT_EQ(y, 9.0);

    c.ResetFwhm();
    EXPECT_TRUE(c.IsFwhmUnset());
}

// The Accumulate methods take one step along a chain of links. They combine this component's term
// into acc and put the next component in next, with -1 at the end. The first argument is the
// component where the walk began; a link back to it returns false, which stops a caller from going
// round a loop.
TEST_F(ComponentTest, LinkStepsCombineAndRefuseAReturnToTheStart)
{
    CComponent c = Peak(8.0, 100.0, 2.0);
    double acc = 0.0;
    int next = 99;
    // Without a link the component ends the chain and adds its own position, 0 + 100. With one it
    // adds the offset alone, and the base value must come from the next component.
    EXPECT_TRUE(c.AccumulatePositionLink(0, acc, next));
    EXPECT_EQ(next, -1);
    EXPECT_EQ(acc, 100.0);
    c.SetLink(7, 1.5, 2);
    acc = 0.0;
    EXPECT_TRUE(c.AccumulatePositionLink(0, acc, next));
    EXPECT_EQ(next, 2);
    EXPECT_EQ(acc, 1.5);
    EXPECT_FALSE(c.AccumulatePositionLink(2, acc, next));

    // Areas combine by multiplication, so the walk starts from 1 and not 0: 1 * 8 = 8, then 8 *
    // 0.5 = 4 through the link.
    acc = 1.0;
    EXPECT_TRUE(c.AccumulateAreaLink(0, acc, next));
    EXPECT_EQ(acc, 8.0);
    c.SetLink(3, 0.5, 4);
    EXPECT_TRUE(c.AccumulateAreaLink(0, acc, next));
    EXPECT_EQ(acc, 4.0);
    EXPECT_FALSE(c.AccumulateAreaLink(4, acc, next));

    acc = 1.0;
    // Mode 0 adds the link value, 1 + 0.25 = 1.25. Mode 1 multiplies, 1.25 * 0.25 = 0.3125. An
    // unknown mode leaves the sum as it was but still reports the step as good.
    c.SetFwhmLinkMode(0);
    c.SetLink(5, 0.25, 1);
    EXPECT_TRUE(c.AccumulateFwhmLink(0, acc, next));
    EXPECT_EQ(acc, 1.25);
    c.SetFwhmLinkMode(1);
    EXPECT_TRUE(c.AccumulateFwhmLink(0, acc, next));
    EXPECT_EQ(acc, 0.3125);
    c.SetFwhmLinkMode(7);
    EXPECT_TRUE(c.AccumulateFwhmLink(0, acc, next));
    EXPECT_EQ(acc, 0.3125);
    EXPECT_FALSE(c.AccumulateFwhmLink(1, acc, next)) << "a loop is refused in any mode";

    EXPECT_TRUE(c.IsLinkedTo(2));
    // Links above the removed index move down by one, position 2 to 1 and area 4 to 3. The FWHM
    // link to 1 itself is not changed, so a caller that removes a component has to deal with such
    // links itself.
    c.RebaseLinksAfterRemoval(1);
    EXPECT_EQ(c.GetPositionLinkIndex(), 1);
    EXPECT_EQ(c.GetAreaLinkIndex(), 3);
    EXPECT_EQ(c.GetFwhmLinkIndex(), 1) << "a link equal to the removed index stays";

    c.m_area_sum_index = {0, 5};
    c.m_area_sum_factor = {0.5, 2.0};
    EXPECT_EQ(c.GetAreaSumTermIndex(1), 5);
    // Beyond the two terms both getters answer -1, for the index as for the factor.
    EXPECT_EQ(c.GetAreaSumTermIndex(2), -1);
    EXPECT_EQ(c.GetAreaSumTermFactor(-1), -1.0);
}

TEST_F(ComponentTest, ShiftsMovePositionAndLimitsButNotALinkWindow)
{
    CComponent c = Peak(1.0, 100.0, 1.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 98.0, 102.0);
    c.ApplyShift(2.0);
    EXPECT_EQ(c.GetPosition(), 102.0);
    EXPECT_EQ(c.GetPositionMin(), 100.0);
    EXPECT_EQ(c.GetShift(), 2.0);
    c.ApplyShift(0.5);
    // Shifts add up, here to 2.5, and one RemoveShift takes back the whole sum from the position
    // and both limits.
    c.RemoveShift();
    EXPECT_EQ(c.GetPosition(), 100.0);
    EXPECT_EQ(c.GetPositionMax(), 102.0);
    EXPECT_EQ(c.GetShift(), 0.0);

    c.SetLink(7, 3.0, 0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.5);
    // The limits are distances from the position here, so moving them along with it would widen or
    // narrow the window.
    c.ApplyShift(2.0);
    EXPECT_EQ(c.GetPosition(), 102.0);
    EXPECT_EQ(c.GetPositionMin(), 0.2);
    // Moving the window: a distance below 1e-4 becomes 0.
    c.ShiftPositionLinkWindow(0.3);
    // The lower distance would be 0.2 - 0.3 = -0.1 and is cut to 0, while the upper grows to 0.8.
    // The cut loses information: shifting back gives 0.3 and 0.5, not the original 0.2 and 0.5.
    EXPECT_EQ(c.GetPositionMin(), 0.0);
    EXPECT_DOUBLE_EQ(c.GetPositionMax(), 0.8);
    c.ShiftPositionLinkWindow(-0.3);
    EXPECT_DOUBLE_EQ(c.GetPositionMin(), 0.3);
    EXPECT_DOUBLE_EQ(c.GetPositionMax(), 0.5);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.5);
    // This shift is subtracted, 102 - 10 = 92, the opposite sense to ApplyShift.
    c.ShiftPosition(10.0);
    EXPECT_EQ(c.GetPosition(), 92.0);
    EXPECT_EQ(c.GetPositionMin(), 0.0) << "the window is dropped";

    CComponent n = Peak(5.0, 1.0, 1.0);
    n.SetParameter(CComponent::PARAM_AREA_LIMITS, 1.0, 9.0);
    // The limits change places as well as sign, 1 to 9 becoming -9 to -1; otherwise the lower
    // limit would lie above the upper.
    n.NegateArea();
    EXPECT_EQ(n.GetArea(), -5.0);
    EXPECT_EQ(n.GetAreaMin(), -9.0);
    EXPECT_EQ(n.GetAreaMax(), -1.0);
}

TEST_F(ComponentTest, LetterLabels)
{
    // One letter covers 0 to 25 and two cover the next 26 * 26, so 701 is the last index with a
    // label. For 52, 52 - 26 = 26 is one full row of second letters, which gives B and then A.
    const std::pair<int, const char*> cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}};
    std::string text;
    for (const auto& [index, label] : cases) {
        EXPECT_TRUE(CComponent::GetLetterLabel(index, text));
        EXPECT_EQ(text, label) << index;
    }
    EXPECT_FALSE(CComponent::GetLetterLabel(702, text));
    EXPECT_FALSE(CComponent::GetLetterLabel(-1, text));
}

TEST_F(ComponentTest, StepBackgroundAddsTheWeightedTailIntegral)
{
    CComponent c = Peak(10.0, 5.0, 1.0);
    c.m_lineshape_text = "GL(0)K(0.01)";
    // The answer comes from the text alone; the shape has not been resolved from it at this point.
    EXPECT_TRUE(c.HasStepBackground());
    CComponent plain = Peak(10.0, 5.0, 1.0);
    plain.m_lineshape_text = "K(0.01)";
    EXPECT_FALSE(plain.HasStepBackground()) << "the term must follow the first character";

    const int n = 101;
    const double start = 0.0, step = 0.1;
    std::vector<double> values(n, 1.0);
    // The range -5 to 500 is cut to the 101 points of the array. The background is added to what
    // is there, so the result starts from 1.0, and the factor 2.0 scales the peak under the
    // integral.
    EXPECT_TRUE(c.AddStepBackground(values.data(), -5, 500, n, start, step, 2.0));
    // Reference: trapezoid integral of the scaled peak from each point to the end.
    std::vector<double> a(n);
    for (int i = 0; i < n; ++i)
        a[i] = c.GetPeakValue(start + i * step) * 2.0;
    // The integral runs from the point to the end of the data, so at point 100 it is 0 and the
    // value stays 1.
    for (int j : {0, 30, 50, 70, 100}) {
        double integral = 0.0;
        for (int i = j; i < n - 1; ++i)
            integral += (a[i] + a[i + 1]) / 2.0 * step;
        EXPECT_NEAR(values[j], 1.0 + 0.01 * integral, 1e-12) << j;
    }
    EXPECT_NEAR(values[0] - 1.0, 0.01 * 20.0, 1e-3) << "the whole peak lies after the first point";

    // k1 and k2 shape the weight below the position only.
    CComponent shaped = Peak(10.0, 5.0, 1.0);
    // With a first constant of 0 nothing is added above the position. At point 30 the abscissa is
    // 3 and t = 3 - 5 = -2, so the weight is -2 * (0.25 * -2 - 0.5) = 2.
    shaped.m_lineshape_text = "GL(0)K(0, 0.5, 0.25)";
    std::vector<double> w(n, 0.0);
    shaped.AddStepBackground(w.data(), 0, n - 1, n, start, step, 1.0);
    EXPECT_EQ(w[60], 0.0);
    const double t = start + 30 * step - 5.0;
    double integral = 0.0;
    // The values in a were made with scale 2 and this call uses scale 1, hence the division by 4
    // where the trapezoid rule has 2.
    for (int i = 30; i < n - 1; ++i)
        integral += (a[i] + a[i + 1]) / 4.0 * step;
    EXPECT_NEAR(w[30], t * (0.25 * t - 0.5) * integral, 1e-12);
    EXPECT_FALSE(shaped.AddStepBackground(w.data(), 0, 0, 0, start, step, 1.0));
}

// The codes are 1 for the band about the top, 2 for the body and 0 for a miss. The band is set in
// pixels, so its height in data units depends on the transform.
TEST_F(ComponentTest, HitTestTellsTopFromBodyAndMisses)
{
    CComponent c = Peak(100.0, 50.0, 2.0);
    // Client rows 0..400 cover ordinates 0..100: 12 * 2.54 = 30 pixels is 7.5 units.
    CBlockTransform t(qx::CPoint(0, 0), qx::CPoint(400, 400), CDataPoint(0.0, 0.0), CDataPoint(100.0, 100.0));
    const double top = c.GetCentreHeight();
    EXPECT_EQ(c.HitTest(50.0, top, t), 1);
    EXPECT_EQ(c.HitTest(50.0, top - 7.0, t), 1);
    EXPECT_EQ(c.HitTest(50.0, top + 8.0, t), 0) << "outside the pick band";
    // At 51.2 the curve has fallen to about 17 from a top of about 47. That is far below the pick
    // band, so the hit counts as the body.
    const double flank = c.GetPeakValue(51.2);
    EXPECT_EQ(c.HitTest(51.2, flank, t), 2);
    EXPECT_EQ(c.HitTest(60.0, 0.0, t), 0);
    // Without area there is no curve to hit, not even on the baseline at the centre.
    CComponent empty = Peak(0.0, 50.0, 2.0);
    EXPECT_EQ(empty.HitTest(50.0, 0.0, t), 0);
}

TEST_F(ComponentTest, ResolveLineShapeReusesTheListAndKeepsAShapeOnFailure)
{
    // The list belongs to the caller and holds a parsed shape once, for other components with the
    // same text.
    std::vector<CLineShape> list;
    CComponent a = Peak(1.0, 1.0, 1.0);
    a.m_lineshape_text = "GL(30)";
    a.ResolveLineShape(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(a.GetParsedLineShapeText(), "GL(30)");

    list[0].m_table[300] = 123.0;  // a marker: the next component must copy the listed shape
    CComponent b;
    b.m_lineshape_text = "GL(30)";
    b.ResolveLineShape(list);
    EXPECT_EQ(b.m_lineshape.m_table[300], 123.0);
    EXPECT_EQ(list.size(), 1u);

    CComponent bad;
    // Copied before the failed resolve, to show that the rejected text leaves the table as well as
    // the shape's own text alone and adds nothing to the list.
    const std::vector<double> before = bad.m_lineshape.m_table;
    bad.m_lineshape_text = "QQ(1)";
    bad.ResolveLineShape(list);
    EXPECT_EQ(bad.m_lineshape.m_text, "GL(0)");
    EXPECT_EQ(bad.m_lineshape.m_table, before);
    EXPECT_EQ(list.size(), 1u);
}

// A component made for a reader tabulates its default shape only when used;
// what it shows must match a component made with the shape at once, whether
// the text read is resolved, rejected or never resolved, and in a copy.
TEST_F(ComponentTest, ADeferredDefaultShapeBehavesAsOneTabulatedAtOnce)
{
    struct Case {
        const char* text;  // nullptr: the default's own text is kept
        bool resolve;
    };
    const Case cases[] = {{"GL(30)", true}, {"QQ(1)", true}, {"GL(30)", false}, {nullptr, true}, {nullptr, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text ? k.text : "default") + (k.resolve ? " resolved" : " unresolved"));
        CLineShape::ClearList();
        m_settings.m_default_line_shape = "GL(0)";
        // Both are made while the default is GL(0). The change to GL(70) below comes before either
        // is used, so a deferred shape that looked up the default late would differ from the eager
        // one.
        CComponent eager;
        CComponent deferred{CComponent::DeferShape{}};
        // The default is the one set when the component was made.
        m_settings.m_default_line_shape = "GL(70)";
        std::vector<CLineShape> eager_list;
        std::vector<CLineShape> deferred_list;
        for (CComponent* c : {&eager, &deferred}) {
            c->SetParameter(CComponent::PARAM_AREA, 2.0, 0.0);
            c->SetParameter(CComponent::PARAM_FWHM, 1.5, 0.0);
            c->SetParameter(CComponent::PARAM_POSITION, 10.0, 0.0);
            if (k.text)
                c->m_lineshape_text = k.text;
        }
        // Copied before resolving and before use, so the copy still has its shape to tabulate and
        // must do so by itself.
        const CComponent copied = deferred;
        if (k.resolve) {
            eager.ResolveLineShape(eager_list);
            deferred.ResolveLineShape(deferred_list);
        }
        EXPECT_EQ(deferred_list.size(), eager_list.size());
        const CComponent* shown[] = {&deferred, &copied};
        for (const CComponent* c : shown) {
            // After resolving, the originals may hold a new shape that the earlier copy never
            // received, so comparing it would prove nothing.
            if (c == &copied && k.resolve)
                continue;
            EXPECT_EQ(c->GetParsedLineShapeText(), eager.GetParsedLineShapeText());
            EXPECT_EQ(c->GetShapeAsymmetry(), eager.GetShapeAsymmetry());
            EXPECT_EQ(c->GetWidthAtFraction(0.25), eager.GetWidthAtFraction(0.25));
            for (double x : {8.0, 9.6, 10.0, 10.7, 13.0})
                EXPECT_EQ(c->GetPeakValue(x), eager.GetPeakValue(x)) << x;
            // The table is compared last, once the calls above have used the shape and so filled
            // it.
            EXPECT_EQ(c->m_lineshape.m_table, eager.m_lineshape.m_table);
        }
    }
}

TEST_F(ComponentTest, PercentConcentrationOnAHandTable)
{
    // Areas and RSFs: 100*(A/RSF)/sum(A/RSF) = 40, 20, 40.
    std::vector<CComponent> comps(3);
    const double areas[] = {400.0, 100.0, 200.0};
    const double rsfs[] = {2.0, 1.0, 1.0};
    double total = 0.0;
    for (int i = 0; i < 3; ++i) {
        comps[i].SetParameter(CComponent::PARAM_AREA, areas[i], 0.0);
        comps[i].SetParameter(CComponent::PARAM_RSF, rsfs[i], 0.0);
        // The total is 400/2 + 100/1 + 200/1 = 500, so the first component has 200 / 500 = 40
        // percent.
        total += areas[i] / rsfs[i];
    }
    const double expected[] = {40.0, 20.0, 40.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(comps[i].CalculatePercentConcentration(total));
        EXPECT_DOUBLE_EQ(comps[i].GetPercentConc(), expected[i]);
    }
    // The correction divides like a further RSF: 200 / 2 / 500 gives 20 percent. The total is
    // passed in and not recomputed, so the percentages need not add up to 100 any more.
    comps[0].SetCorrection(2.0);
    comps[0].CalculatePercentConcentration(total);
    EXPECT_DOUBLE_EQ(comps[0].GetPercentConc(), 20.0);
    comps[0].SetCorrection(0.0);
    EXPECT_FALSE(comps[0].CalculatePercentConcentration(total)) << "no division by a zero correction";
    EXPECT_EQ(comps[0].GetPercentConc(), 0.0);
    // A refused calculation also resets the stored percentage to 0, so the earlier 20 does not
    // linger.
    EXPECT_FALSE(comps[1].CalculatePercentConcentration(0.0));
    EXPECT_EQ(comps[1].GetPercentConc(), 0.0);
    comps[2].SetParameter(CComponent::PARAM_RSF, 0.0, 0.0);
    EXPECT_FALSE(comps[2].CalculatePercentConcentration(total));
}

TEST_F(ComponentTest, PercentConcentrationStdevFollowsErrorPropagation)
{
    // Two components, corrected areas e = 60 and 40 (T = 100), sigmas 3 and 4.
    CComponent a, b;
    a.SetParameter(CComponent::PARAM_AREA, 120.0, 0.0);
    a.SetParameter(CComponent::PARAM_RSF, 2.0, 0.0);
    // The deviation belongs to the raw area and is divided by the RSF as the area is: 6 / 2 = 3
    // for a corrected 120 / 2 = 60. Component b keeps the default RSF of 1.
    a.SetAreaStdev(6.0);
    b.SetParameter(CComponent::PARAM_AREA, 40.0, 0.0);
    b.SetAreaStdev(4.0);
    const double T = 100.0, V = 3.0 * 3.0 + 4.0 * 4.0;
    // Only the totals are passed. The share of the other components follows by subtraction, 100 -
    // 60 = 40 for the area and 25 - 9 = 16 for the variance, so T and V must include this
    // component.
    a.CalculatePercentConcStdev(T, V);
    // d(100 e_a/T): 100 sqrt(e_a^2 s_b^2 + e_b^2 s_a^2) / T^2.
    EXPECT_NEAR(a.GetPercentConcStdev(), 100.0 * std::sqrt(60.0 * 60.0 * 16.0 + 40.0 * 40.0 * 9.0) / 1e4, 1e-12);
    std::string text;
    a.FormatPercentConcStdev(text);
    EXPECT_EQ(text, "2.683");

    // Two settings act here: this one rounds the stored value, 2.683 up to 2.7, and the other sets
    // the decimals of the text, which becomes 2.70.
    m_settings.m_decimals_stdev = 1;
    m_settings.SetConcentrationDecimalPlaces(2);
    a.CalculatePercentConcStdev(T, V);
    EXPECT_DOUBLE_EQ(a.GetPercentConcStdev(), 2.7) << "rounded up at one decimal";
    a.FormatPercentConcStdev(text);
    EXPECT_EQ(text, "2.70");
    m_settings.m_decimals_stdev = 2;
    b.CalculatePercentConcStdev(T, V);
    // Rounding goes up and not to the nearest, which would be 2.68. With two components b has the
    // same deviation as a.
    EXPECT_DOUBLE_EQ(b.GetPercentConcStdev(), 2.69);

    a.CalculatePercentConcStdev(0.0, V);
    EXPECT_EQ(a.GetPercentConcStdev(), 0.0);
    // Subtracting this component's variance from such a total leaves a negative number under the
    // root, where a plain sqrt would give NaN.
    a.CalculatePercentConcStdev(T, -1e9);
    EXPECT_EQ(a.GetPercentConcStdev(), 0.0) << "a negative radicand gives 0";
}

TEST_F(ComponentTest, NamesAndTagsCannotCloseTheirCommentField)
{
    CComponent c;
    c.SetName("C 1s *) (*x\r\ny");
    EXPECT_EQ(c.GetName().find("*)"), std::string::npos);
    EXPECT_EQ(c.GetName().find_first_of("\r\n"), std::string::npos);
    // A blank splits the closing mark, and the carriage return and line feed become one blank
    // each. The opening mark stays, since it cannot end the field.
    EXPECT_EQ(c.GetName(), "C 1s * ) (*x  y");
    c.SetTag("a*)b");
    EXPECT_EQ(c.GetTag(), "a* )b");
}

TEST(PeakModelEntry, StoreAndRecallReplaceTheLists)
{
    std::vector<CQuantRegion> regions(1);
    std::vector<CComponent> components(2);
    components[1].SetName("B");
    CPeakModelEntry entry;
    entry.Store(regions, components);
    // The caller's lists are changed after Store, one emptied and one enlarged. Recall must bring
    // back 1 and 2 entries, which shows that the entry holds copies and replaces the lists instead
    // of appending.
    components.clear();
    regions.resize(4);
    entry.Recall(regions, components);
    EXPECT_EQ(regions.size(), 1u);
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[1].GetName(), "B");
    CPeakModelEntry copy;
    copy = entry;
    // Self-assignment must not empty the lists before copying them.
    copy = copy;
    EXPECT_EQ(copy.m_components.size(), 2u);
}

}  // namespace
