// The downhill simplex over component parameters: the synthetic spectra,
// the start simplex, held groups, limits and the refusals.
#include "fit/Simplex.h"

#include "fit/FitTestSupport.h"
#include "fit/LMautofit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace fit_test;

namespace {

// Staged passes as the block's simplex fit runs them, then unrestricted
// restarts until the best value stops dropping.
double StagedFit(std::vector<CComponent>& components, const Points& p)
{
    const int m = static_cast<int>(p.d.size());
    // The starting value of 1e300 lets the first pass with a finite result be taken by the
    // comparison below. From then on, components and value change together through ApplyBest, so
    // value is the objective for the parameters now in components.
    double value = 1e300;
    for (int group : {3, 0, 3, 2}) {
        CSimplex simplex;
        // Initialise reads components afresh, so a pass starts from what the last accepted pass
        // wrote back. The holds of the previous pass are gone with its simplex and must be set
        // again.
        EXPECT_TRUE(simplex.Initialise(components, 1.0, m, p.d.data(), p.x.data(), p.s.data()));
        // FixParameterGroup returns how many parameters are still free. With fewer than two the
        // pass takes no steps, and the best start vertex is what gets compared. The i > 0 guard
        // makes sure one step is taken before the spread can end the loop.
        if (simplex.FixParameterGroup(group) >= 2)
            for (int i = 0; i < 50 && !(i > 0 && simplex.GetSpread() < 0.001); ++i)
                simplex.Step();
        double best = 0.0;
        simplex.GetBestValue(best);
        // A pass that ends above the value already reached is dropped and components stay as they
        // were. Equal values are accepted.
        if (best <= value)
            simplex.ApplyBest(components, value);
    }
    double previous = 1e38;
    for (int cycle = 0; cycle < 20 && previous - value > 1e-6 * value; ++cycle) {
        CSimplex simplex;
        EXPECT_TRUE(simplex.Initialise(components, 1.0, m, p.d.data(), p.x.data(), p.s.data()));
        for (int i = 0; i < 400; ++i) {
            simplex.Step();
            if (simplex.GetSpread() < 1e-7)
                break;
        }
        // The old value must be kept before ApplyBest overwrites it, because the loop condition
        // measures the gain of this one restart.
        previous = value;
        simplex.ApplyBest(components, value);
    }
    return value;
}

// Points lie at k * step starting from 0, so 121 points at 0.1 cover 0 to 12. The data are the
// model itself without noise and carry unit errors, so the true parameters describe them exactly.
Points PeakPoints(const std::vector<CComponent>& truth, int count, double step)
{
    Points p;
    for (int k = 0; k < count; ++k) {
        p.x.push_back(k * step);
        p.d.push_back(Model(truth, p.x.back()));
        p.s.push_back(1.0);
    }
    return p;
}

}  // namespace

class SimplexTest : public FitTest {};

// Each synthetic spectrum: the simplex recovers the truth within the
// statistical error and ends at the Levenberg-Marquardt minimum.
TEST_F(SimplexTest, SyntheticSpectraRecoverTruth)
{
    // A failed ASSERT leaves the whole test, so the spectra after it are not run. A failed EXPECT
    // lets the loop go on.
    for (const SyntheticSpectrum& s : kSyntheticSpectra) {
        SCOPED_TRACE(s.name);
        const Points p = SpectrumPoints(s);
        std::vector<CComponent> components = StartComponents(s);
        const double value = StagedFit(components, p);
        // Parameters are numbered three to a peak in the order area, position, FWHM. Index 7 is
        // therefore component 7 / 3 = 2, slot 7 % 3 = 1: the position of the third peak.
        const int n = 3 * s.peaks;
        // This object is set up at the simplex result and is not iterated, so the chi-square and
        // covariance it returns belong to the simplex's own parameters.
        CLMautofit evaluation;
        ASSERT_TRUE(evaluation.Initialise(components, 1.0, static_cast<int>(p.d.size()), p.d.data(), p.x.data(),
                                          p.s.data(), 1, 0, 1.0));
        double chi = 0.0, dof = 0.0;
        std::vector<double> cov(static_cast<std::size_t>(n) * n);
        ASSERT_TRUE(evaluation.GetCovariance(chi, dof, cov.data(), n));
        EXPECT_NEAR(value, chi, 1e-9 * chi) << "the simplex objective is the chi-square";
        // Inside the one-standard-deviation contour of the least-squares
        // minimum (the five weak peaks at 100 counts leave a flat valley).
        std::vector<CComponent> minimum = StartComponents(s);
        // The comparison fit begins at the same start components as the simplex and not at its
        // result, so the two searches reach their minimum independently.
        CLMautofit lm;
        double largest = 0.0;
        for (double d : p.d)
            largest = std::max(largest, std::fabs(d));
        ASSERT_TRUE(lm.Initialise(minimum, 1.0, static_cast<int>(p.d.size()), p.d.data(), p.x.data(), p.s.data(), 0,
                                  0, largest));
        int converged = 0;
        for (int i = 0; i < 200 && !converged; ++i)
            lm.Iterate(converged);
        double best = 0.0;
        ASSERT_TRUE(lm.ApplyBest(minimum, best));
        // The bound is one-sided: the simplex may end below the other fit's value, but less than 1
        // above it.
        EXPECT_LT(value - best, 1.0);
        for (int j = 0; j < n; ++j) {
            // The matrix is stored flat with n values to a row, so the variance of parameter j is
            // at j * n + j. With n = 15, parameter 2 is element 32.
            const double sigma = std::sqrt(cov[static_cast<std::size_t>(j) * n + j]);
            const double fitted = Parameter(components[static_cast<std::size_t>(j / 3)], j % 3);
            // Two tolerances apply: four sigma to the truth, but one sigma to the other fit, which
            // saw the same data and so shares their deviations from the truth.
            EXPECT_NEAR(fitted, s.truth[j], 4.0 * sigma) << j;
            EXPECT_NEAR(fitted, Parameter(minimum[static_cast<std::size_t>(j / 3)], j % 3), sigma) << j;
        }
    }
}

TEST_F(SimplexTest, InitialiseRefusals)
{
    const double y[3] = {1, 2, 1}, x[3] = {0, 1, 2}, s[3] = {1, 1, 1};
    std::vector<CComponent> one{MakeComponent(1.0, 1.0, 1.0)};
    // An area outside its limits is held; with everything else held too
    // nothing is left to search.
    std::vector<CComponent> held{MakeComponent(5.0, 1.0, 1.0)};
    // The area 5 lies outside 0 to 2, while the next two lines hold width and position by giving
    // them equal lower and upper limits. All three parameters are then out of the search.
    held[0].SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 2.0);
    held[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 1.0);
    held[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, 1.0, 1.0);
    std::vector<CComponent> circle{MakeComponent(1.0, 1.0, 1.0), MakeComponent(1.0, 1.5, 1.0)};
    // The last argument of SetLink is the index of the component to follow. Component 0 follows 1
    // and component 1 follows 0, so neither position has an independent value to start from.
    circle[0].SetLink(7, 0.5, 1);
    circle[1].SetLink(7, -0.5, 0);
    const std::vector<CComponent> none;
    // Cases point to the vectors above instead of copying them. The cases that use the valid set
    // `one` differ from a usable call in a single argument, so the refusal can be put down to that
    // argument.
    struct Case {
        const char* what;
        const std::vector<CComponent>* components;
        double divisor;
        int m;
    } cases[] = {
        {"no points", &one, 1.0, 0},
        {"divisor below 1e-300", &one, 1e-301, 3},
        {"no components", &none, 1.0, 3},
        {"every parameter held", &held, 1.0, 3},
        {"positions linked in a circle", &circle, 1.0, 3},
    };
    for (const Case& c : cases) {
        CSimplex simplex;
        EXPECT_FALSE(simplex.Initialise(*c.components, c.divisor, c.m, y, x, s)) << c.what;
        // A refused simplex reports no free parameters, so a caller that steps only on a count of
        // two or more, as StagedFit does, takes no steps on it.
        EXPECT_EQ(simplex.FixParameterGroup(5), 0) << c.what;
    }
}

// The start simplex displaces each free parameter once: an area by a tenth
// of its limit range (downwards when that would reach the upper limit), a
// position or width by a twentieth towards the side with more room (down
// when the room is equal). Before any step the best vertex is the start or
// one of those.
TEST_F(SimplexTest, StartSimplexDisplacements)
{
    // The expected values follow from the limits. Area: 1000 / 10 = 100, so 100 becomes 200, while
    // 950 + 100 would pass 1000 and becomes 850. Position: 10 / 20 = 0.5, giving 284.5 from either
    // start. Width: 2.5 / 20 = 0.125, giving 1.125. The truth lies on the side of the
    // displacement, so the displaced vertex fits better than the start and is the one ApplyBest
    // returns.
    struct Case {
        const char* what;
        int slot;
        double start, lower, upper, truth, expected;
    } cases[] = {
        {"area 100 in 0..1000 steps up", 0, 100.0, 0.0, 1000.0, 300.0, 200.0},
        {"area 950 in 0..1000 steps down", 0, 950.0, 0.0, 1000.0, 300.0, 850.0},
        {"position with equal room steps down", 1, 285.0, 280.0, 290.0, 284.0, 284.5},
        {"position with more room above steps up", 1, 284.0, 280.0, 290.0, 285.0, 284.5},
        {"FWHM with more room above steps up", 2, 1.0, 0.5, 3.0, 1.5, 1.125},
    };
    for (const Case& c : cases) {
        std::vector<CComponent> truth{MakeComponent(300.0, 285.0, 1.0)};
        std::vector<CComponent> components{MakeComponent(300.0, 285.0, 1.0)};
        // These are the SetParameter codes for area, position and FWHM in slot order. For area and
        // FWHM the code plus one addresses the limits; position limits are set through their own
        // constant below.
        const int code[3] = {3, 7, 5};
        truth[0].SetParameter(code[c.slot], c.truth, 0.0);
        components[0].SetParameter(code[c.slot], c.start, 0.0);
        // All three parameters are first pinned with equal limits, then the tested one gets its
        // real range. This order matters, as the later call replaces the pin. One free parameter
        // remains, so the simplex has two vertices: the start and the displaced one.
        components[0].SetParameter(CComponent::PARAM_AREA_LIMITS, 300.0, 300.0);
        components[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, 285.0, 285.0);
        components[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 1.0);
        if (c.slot == 1)
            components[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, c.lower, c.upper);
        else
            components[0].SetParameter(code[c.slot] + 1, c.lower, c.upper);
        Points p;
        for (int k = 0; k <= 200; ++k) {
            p.x.push_back(280.0 + k * 0.05);
            p.d.push_back(Model(truth, p.x.back()));
            p.s.push_back(1.0);
        }
        CSimplex simplex;
        ASSERT_TRUE(simplex.Initialise(components, 1.0, 201, p.d.data(), p.x.data(), p.s.data())) << c.what;
        // ApplyBest is called without a single Step, so it delivers the better of the start
        // vertices.
        double value = 0.0;
        ASSERT_TRUE(simplex.ApplyBest(components, value));
        EXPECT_NEAR(Parameter(components[0], c.slot), c.expected, 1e-12) << c.what;
    }
}

// Holding positions and widths (group 5) leaves the areas alone to move.
TEST_F(SimplexTest, HeldGroupStaysAtStart)
{
    const std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 1.0), MakeComponent(60.0, 6.5, 1.3)};
    const Points p = PeakPoints(truth, 121, 0.1);
    std::vector<CComponent> components{MakeComponent(70.0, 5.2, 1.1), MakeComponent(80.0, 6.3, 1.2)};
    const std::vector<CComponent> start = components;
    CSimplex simplex;
    ASSERT_TRUE(simplex.Initialise(components, 1.0, 121, p.d.data(), p.x.data(), p.s.data()));
    // Two peaks have six parameters, and holding two positions and two widths leaves the two
    // areas. The repeated call must return 2 again: holding a group that is already held changes
    // nothing.
    EXPECT_EQ(simplex.FixParameterGroup(5), 2);
    EXPECT_EQ(simplex.FixParameterGroup(5), 2);
    for (int i = 0; i < 100; ++i)
        simplex.Step();
    double value = 0.0;
    ASSERT_TRUE(simplex.ApplyBest(components, value));
    for (int i = 0; i < 2; ++i) {
        // Held values are compared exactly, so they must come back unchanged to the last bit and
        // not merely close to the start.
        EXPECT_EQ(components[static_cast<std::size_t>(i)].GetPosition(), start[static_cast<std::size_t>(i)].GetPosition());
        EXPECT_EQ(components[static_cast<std::size_t>(i)].GetFwhm(), start[static_cast<std::size_t>(i)].GetFwhm());
        EXPECT_NE(components[static_cast<std::size_t>(i)].GetArea(), start[static_cast<std::size_t>(i)].GetArea());
    }
    double start_value = 0.0;
    // The reference is the best vertex of an unstepped simplex with all parameters free. That is
    // at least as good as the start itself, so the area search has to beat more than the starting
    // value.
    CSimplex fresh;
    ASSERT_TRUE(fresh.Initialise(start, 1.0, 121, p.d.data(), p.x.data(), p.s.data()));
    std::vector<CComponent> again = start;
    ASSERT_TRUE(fresh.ApplyBest(again, start_value));
    EXPECT_LT(value, start_value);
}

// Reflections and expansions are shortened to stay inside the limits and the
// objective clamps whatever still leaves them: a peak whose best position is
// outside the limits is fitted at the limit and no step crosses it.
TEST_F(SimplexTest, LimitsAreNeverCrossed)
{
    const std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 1.0)};
    const Points p = PeakPoints(truth, 101, 0.1);
    // The true position 5.0 lies below the allowed 5.4 and the true area 100 above the allowed 90,
    // while the true width 1.0 is within its range. The search is thus pulled against two limits
    // at once.
    std::vector<CComponent> components{MakeComponent(60.0, 5.8, 1.6)};
    components[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, 5.4, 6.5);
    components[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.9, 2.0);
    components[0].SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 90.0);
    CSimplex simplex;
    ASSERT_TRUE(simplex.Initialise(components, 1.0, 101, p.d.data(), p.x.data(), p.s.data()));
    double previous = 1e300;
    for (int i = 0; i < 400; ++i) {
        simplex.Step();
        // The best vertex is written into a copy, so looking at it after a step leaves the start
        // components as they were.
        std::vector<CComponent> now = components;
        double value = 0.0;
        ASSERT_TRUE(simplex.ApplyBest(now, value));
        // Equality is allowed because a step may replace or shrink other vertices without
        // improving the best one.
        EXPECT_LE(value, previous) << "the best value never rises";
        previous = value;
        EXPECT_GE(now[0].GetPosition(), 5.4);
        EXPECT_LE(now[0].GetPosition(), 6.5);
        EXPECT_GE(now[0].GetFwhm(), 0.9);
        EXPECT_LE(now[0].GetFwhm(), 2.0);
        EXPECT_GE(now[0].GetArea(), 0.0);
        EXPECT_LE(now[0].GetArea(), 90.0);
    }
    double value = 0.0;
    ASSERT_TRUE(simplex.ApplyBest(components, value));
    EXPECT_NEAR(components[0].GetPosition(), 5.4, 1e-6);
    EXPECT_NEAR(components[0].GetArea(), 90.0, 1e-6);
}

// Linked areas keep their ratio through the search; the follower is held.
TEST_F(SimplexTest, LinkedAreasKeepTheirRatio)
{
    const std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 1.0), MakeComponent(50.0, 7.0, 1.0)};
    const Points p = PeakPoints(truth, 121, 0.1);
    std::vector<CComponent> components{MakeComponent(70.0, 5.0, 1.0), MakeComponent(35.0, 7.0, 1.0)};
    // Area 1 is set to 0.5 times area 0. The start pair 70 and 35 and the true pair 100 and 50
    // both obey this, so the link does not keep the fit from the exact solution.
    components[1].SetLink(3, 0.5, 0);
    for (CComponent& c : components) {
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, c.GetPosition(), c.GetPosition());
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 1.0);
    }
    CSimplex simplex;
    ASSERT_TRUE(simplex.Initialise(components, 1.0, 121, p.d.data(), p.x.data(), p.s.data()));
    // Of six parameters, four are pinned by equal limits and one follows its link, which leaves
    // the area of component 0.
    EXPECT_EQ(simplex.GetFreeParameterCount(), 1);
    for (int i = 0; i < 200 && !(i > 0 && simplex.GetSpread() < 1e-12); ++i)
        simplex.Step();
    double value = 0.0;
    ASSERT_TRUE(simplex.ApplyBest(components, value));
    EXPECT_NEAR(components[0].GetArea(), 100.0, 1e-3);
    EXPECT_DOUBLE_EQ(components[1].GetArea(), 0.5 * components[0].GetArea());
}

TEST_F(SimplexTest, ApplyBestRefusesChangedComponentCount)
{
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0)};
    const double y[3] = {1, 2, 1}, x[3] = {4, 5, 6}, s[3] = {1, 1, 1};
    CSimplex simplex;
    ASSERT_TRUE(simplex.Initialise(components, 1.0, 3, y, x, s));
    // The component is added after Initialise, so the list no longer matches the one the simplex
    // was built for.
    components.push_back(MakeComponent(1.0, 1.0, 1.0));
    // A sum of squares cannot be -5, so finding it unchanged shows that a refused call leaves the
    // output value alone as well as the components.
    double value = -5.0;
    EXPECT_FALSE(simplex.ApplyBest(components, value));
    EXPECT_EQ(value, -5.0);
    EXPECT_EQ(components[0].GetArea(), 100.0);
}
