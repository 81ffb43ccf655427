// The Levenberg-Marquardt optimiser: synthetic GL(30) spectra against
// scipy.optimize.curve_fit and the known truth; chi-square, degrees of
// freedom and covariance; fixed, clamped and linked parameters; the
// stopping rules; failures.
#include "fit/LMautofit.h"

#include "fit/FitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace fit_test;

namespace {

// Minimum and standard errors found by scipy.optimize.curve_fit
// (Levenberg-Marquardt, absolute sigma) on the same data from the same start;
// written by tests/tools/fit_reference.py.
struct ScipyFit {
    // Has to equal the name of a synthetic spectrum, because the test finds its data by this name.
    const char* name;
    double chi_square;
    // Points whose background-subtracted value is exactly zero are not counted, so this can be
    // less than the number of points minus three per peak.
    int dof;
    // Area, position and FWHM for each peak in turn. Two-peak spectra fill six entries and the
    // rest stay zero.
    double p[15];
    double sigma[15];
};

const ScipyFit kScipy[] = {
    {"Two100", 215.9031363, 193, {126.4610723, 8.021549251, 1.209858063, 94.20910734, 9.383562214, 1.483859239}, {14.8501, 0.0580216, 0.0962121, 14.4044, 0.112986, 0.150918}},
    {"Two1000", 218.3479594, 194, {1274.004191, 7.984394504, 1.187118318, 1011.166116, 9.381629499, 1.545142276}, {44.6876, 0.0165107, 0.0284385, 43.5074, 0.0339185, 0.0471778}},
    {"Two10000", 181.8404917, 195, {13165.79166, 8.00593997, 1.202897207, 9633.780686, 9.408828126, 1.485382663}, {135.241, 0.00515894, 0.00890894, 130.715, 0.0101805, 0.0143962}},
    {"Five100", 293.8259425, 266, {128.2925598, 8.995296161, 1.21488483, 101.7705942, 10.42902604, 1.346602614, 57.44764439, 11.91722645, 1.090007827, 118.459157, 13.22716545, 1.355742658, 67.07722201, 15.62013753, 1.482023991}, {18.1016, 0.0734483, 0.110082, 29.5115, 0.0878727, 0.36411, 28.1628, 0.10918, 0.370492, 18.3214, 0.0943756, 0.164851, 4.11448, 0.0465408, 0.104049}},
    {"Five1000", 269.477031, 280, {1186.337478, 8.957437242, 1.126832099, 1152.454735, 10.3522191, 1.510198846, 753.9457322, 12.04297659, 1.39077922, 993.735471, 13.31699127, 1.143998239, 690.4617374, 15.48158508, 1.555172986}, {78.2231, 0.0248226, 0.0354637, 152.186, 0.0376031, 0.173026, 160.713, 0.0533014, 0.225303, 90.649, 0.0341358, 0.0498113, 13.5959, 0.0158849, 0.0357407}},
    {"Five10000", 250.9319503, 286, {13014.32505, 8.999498047, 1.19708794, 9933.757641, 10.39355534, 1.304392655, 7654.834777, 12.01288115, 1.404932293, 10274.61864, 13.30149179, 1.192503338, 6944.491459, 15.49943998, 1.606489398}, {185.711, 0.00736304, 0.0108492, 358.713, 0.00980063, 0.0380158, 473.012, 0.017262, 0.0699336, 308.422, 0.0118459, 0.0171655, 45.292, 0.00548231, 0.0121063}},
};

// Fits as the block's driver does: scale = largest |d|, at most 200
// iterations, then the result applied.
int Fit(std::vector<CComponent>& components, const Points& p, double& chi_square)
{
    // Passed as the scale in Initialise(). It is taken from the absolute values because the data
    // can be negative after the background is subtracted.
    double largest = 0.0;
    for (double d : p.d)
        largest = std::max(largest, std::fabs(d));
    // A new optimiser for each fit, since Initialise() refuses a second call on the same object.
    CLMautofit fit;
    EXPECT_TRUE(fit.Initialise(components, 1.0, static_cast<int>(p.d.size()), p.d.data(), p.x.data(), p.s.data(), 0, 0,
                               largest));
    int converged = 0, iterations = 0;
    // Iterate() reports the end through its argument. Reaching 200 iterations is not a failure
    // here, so callers must judge the result by the parameters and chi-square.
    while (!converged && iterations < 200) {
        fit.Iterate(converged);
        ++iterations;
    }
    // The optimiser works on its own values until this call; only now do the caller's components
    // and chi-square receive the best point found.
    EXPECT_TRUE(fit.ApplyBest(components, chi_square));
    return iterations;
}

// Chi-square, degrees of freedom and the k by k covariance, stored row by row, at a given set of
// components.
struct Evaluation {
    double chi_square = 0.0, dof = 0.0;
    std::vector<double> covariance;
};

// Evaluates the components where they stand, without moving them; k is the side of the covariance
// wanted, three per component for the full matrix.
Evaluation Evaluate(const std::vector<CComponent>& components, const Points& p, int k)
{
    Evaluation e;
    e.covariance.assign(static_cast<std::size_t>(k) * k, 0.0);
    CLMautofit fit;
    // The 1 after the deviations selects evaluation instead of fitting, which makes
    // GetCovariance() usable with no call to Iterate().
    EXPECT_TRUE(fit.Initialise(components, 1.0, static_cast<int>(p.d.size()), p.d.data(), p.x.data(), p.s.data(), 1, 0,
                               1.0));
    EXPECT_TRUE(fit.GetCovariance(e.chi_square, e.dof, e.covariance.data(), k));
    return e;
}

// Recomputes chi-square from the components' own peak values, as a check that does not pass
// through the optimiser. It divides by the deviations as given, so it matches weighting mode 0
// only when none is below 1, as SpectrumPoints() ensures.
double ChiSquare(const std::vector<CComponent>& components, const Points& p)
{
    double chi = 0.0;
    for (std::size_t k = 0; k < p.d.size(); ++k) {
        const double r = (p.d[k] - Model(components, p.x[k])) / p.s[k];
        chi += r * r;
    }
    return chi;
}

}  // namespace

// Adds only the suite name; clearing the shared line-shape list before and after each test comes
// from FitTest.
class LMautofitTest : public FitTest {};

// Each synthetic spectrum: the fit reaches scipy's minimum, its parameter
// errors are scipy's, and it recovers the truth within the statistical error.
TEST_F(LMautofitTest, SyntheticSpectraMatchScipyAndTruth)
{
    for (const ScipyFit& ref : kScipy) {
        SCOPED_TRACE(ref.name);
        // Looked up by name, so the order of the two tables does not matter; a missing spectrum
        // stops the test here.
        const SyntheticSpectrum* s = nullptr;
        for (const SyntheticSpectrum& candidate : kSyntheticSpectra)
            if (std::string(candidate.name) == ref.name)
                s = &candidate;
        ASSERT_NE(s, nullptr);
        const Points p = SpectrumPoints(*s);
        std::vector<CComponent> components = StartComponents(*s);
        double chi_square = 0.0;
        Fit(components, p, chi_square);
        const int n = 3 * s->peaks;
        // A second optimiser evaluates the fitted components, so the chi-square reported by the
        // fit can be compared with one computed afresh from the values it handed back.
        const Evaluation e = Evaluate(components, p, n);

        EXPECT_NEAR(e.chi_square, ref.chi_square, 1e-3 * ref.chi_square);
        EXPECT_NEAR(chi_square, e.chi_square, 1e-6 * e.chi_square) << "the fit reports the chi-square of the data";
        EXPECT_NEAR(e.chi_square, ChiSquare(components, p), 1e-9 * e.chi_square);
        EXPECT_EQ(e.dof, ref.dof);
        for (int j = 0; j < n; ++j) {
            SCOPED_TRACE(j);
            // Parameters run in threes: j = 4 is component 1, slot 1, the position of the second
            // peak.
            const double fitted = Parameter(components[static_cast<std::size_t>(j / 3)], j % 3);
            const double sigma = std::sqrt(e.covariance[static_cast<std::size_t>(j) * n + j]);
            // The tolerance is a fraction of the statistical error, not of the value: for the
            // first area of Two100 it is 0.05 * 14.85, about 0.74 on 126.46.
            EXPECT_NEAR(fitted, ref.p[j], 0.05 * ref.sigma[j]);
            EXPECT_NEAR(sigma, ref.sigma[j], 0.05 * ref.sigma[j]);
            // The truth is allowed four standard errors, because the noise in the data shifts even
            // a perfect minimum away from it.
            EXPECT_NEAR(fitted, s->truth[j], 4.0 * sigma);
        }
        // The covariance is symmetric and its correlations lie in [-1, 1].
        for (int j = 0; j < n; ++j)
            for (int l = 0; l < j; ++l) {
                const double c = e.covariance[static_cast<std::size_t>(j) * n + l];
                EXPECT_NEAR(c, e.covariance[static_cast<std::size_t>(l) * n + j], 1e-6 * std::fabs(c));
                // A covariance cannot exceed the product of the two standard deviations; the
                // factor 1 + 1e-9 leaves room for rounding.
                EXPECT_LE(std::fabs(c), std::sqrt(e.covariance[static_cast<std::size_t>(j) * n + j] *
                                                  e.covariance[static_cast<std::size_t>(l) * n + l]) *
                                            (1 + 1e-9));
            }
    }
}

// Both entry points must refuse the same bad inputs, leave the outputs untouched and keep the
// object harmless to iterate.
TEST_F(LMautofitTest, InitialiseRefusals)
{
    const double y[3] = {1, 2, 1}, x[3] = {0, 1, 2}, s[3] = {1, 1, 1};
    std::vector<CComponent> one{MakeComponent(1.0, 1.0, 1.0)};
    std::vector<CComponent> fixed{MakeComponent(1.0, 1.0, 1.0)};
    // Equal lower and upper limits are what makes a parameter fixed; with all three pinned there
    // is nothing to fit.
    fixed[0].SetParameter(CComponent::PARAM_AREA_LIMITS, 1.0, 1.0);
    fixed[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 1.0);
    fixed[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, 1.0, 1.0);
    std::vector<CComponent> circle{MakeComponent(1.0, 1.0, 1.0), MakeComponent(1.0, 1.5, 1.0)};
    // The factors 2 and 0.5 agree with each other, yet the pair is refused, because neither area
    // has a free value to start from.
    circle[0].SetLink(3, 2.0, 1);
    circle[1].SetLink(3, 0.5, 0);
    const std::vector<CComponent> none;
    struct Case {
        const char* what;
        const std::vector<CComponent>* components;
        double divisor;
        int m;
    } cases[] = {
        {"no points", &one, 1.0, 0},
        {"divisor below 1e-300", &one, 1e-301, 3},
        {"no components", &none, 1.0, 3},
        {"every parameter fixed", &fixed, 1.0, 3},
        {"area links in a circle", &circle, 1.0, 3},
    };
    for (const Case& c : cases) {
        CLMautofit fit;
        // Values that no real evaluation gives, so an output written during a refusal would be
        // noticed.
        double chi = -1.0, dof = -1.0;
        EXPECT_FALSE(fit.EvaluateChiSquare(*c.components, c.divisor, c.m, y, x, s, 0, chi, dof)) << c.what;
        EXPECT_EQ(chi, -1.0);
        EXPECT_FALSE(fit.Initialise(*c.components, c.divisor, c.m, y, x, s, 0, 0, 1.0)) << c.what;
        // Starts at 1 so that the 0 expected below proves that Iterate() wrote it. Without a
        // successful set-up the call returns 1e10 in place of a damping value.
        int converged = 1;
        EXPECT_EQ(fit.Iterate(converged), 1e10) << c.what;
        EXPECT_EQ(converged, 0);
    }
    // One object serves one fit: a second set-up is refused even with the same valid input.
    CLMautofit twice;
    EXPECT_TRUE(twice.Initialise(one, 1.0, 3, y, x, s, 0, 0, 1.0));
    EXPECT_FALSE(twice.Initialise(one, 1.0, 3, y, x, s, 0, 0, 1.0));
}

// The chi-square read alone (the model without derivatives) is the one the
// full evaluation gives, to the last bit, with the same degrees of freedom:
// links of every kind, fixed and zero-width components, each weighting, a
// divisor; and the fit can be set up afterwards.
TEST_F(LMautofitTest, ChiSquareAloneIsTheFullEvaluations)
{
    const SyntheticSpectrum* five = nullptr;
    for (const SyntheticSpectrum& candidate : kSyntheticSpectra)
        if (std::string(candidate.name) == "Five1000")
            five = &candidate;
    ASSERT_NE(five, nullptr);
    Points p = SpectrumPoints(*five);
    p.s[3] = 0.25;  // a deviation that weighting mode 0 replaces by 1
    p.d[7] = 0.0;   // a point that does not count as a degree of freedom
    const std::vector<CComponent> plain = StartComponents(*five);
    std::vector<CComponent> linked = plain;
    // The area of component 1 follows component 0, whose own area is the sum of components 2 and 4
    // set below. The references therefore have to be resolved in order, and they form no circle.
    linked[1].SetLink(3, 0.5, 0);
    linked[1].SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 0.0);
    linked[2].SetLink(7, 1.2, 0);
    linked[2].SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
    linked[3].SetLink(5, 1.3, 0);
    linked[3].SetFwhmLinkMode(1);
    // Component 3 already takes its width from component 0, so this one depends on a width that is
    // itself linked.
    linked[4].SetLink(5, 0.2, 3);
    ASSERT_TRUE(linked[0].ParseAreaSum("C*0.5+E*0.25"));
    std::vector<CComponent> fixed_and_flat = plain;
    fixed_and_flat[0].SetParameter(CComponent::PARAM_AREA_LIMITS, fixed_and_flat[0].GetArea(),
                                   fixed_and_flat[0].GetArea());
    // The width and both of its limits are zero, so this component is flat and its width is fixed
    // as well.
    fixed_and_flat[2].SetParameter(CComponent::PARAM_FWHM, 0.0, 0.0);
    fixed_and_flat[2].SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.0, 0.0);
    struct Case {
        const char* what;
        const std::vector<CComponent>* components;
        double divisor;
        int weight_mode;
    } cases[] = {
        {"plain, Poisson weights", &plain, 1.0, 0},
        {"linked", &linked, 1.0, 0},
        {"fixed and zero width", &fixed_and_flat, 1.0, 0},
        {"divisor, unit weights", &linked, 3.5, 1},
        {"divisor, no weights", &plain, 2.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int m = static_cast<int>(p.d.size());
        CLMautofit full;
        ASSERT_TRUE(full.Initialise(*c.components, c.divisor, m, p.d.data(), p.x.data(), p.s.data(), 1, c.weight_mode, 1.0));
        double chi = 0.0, dof = 0.0;
        // A null buffer with size 0 asks for chi-square and degrees of freedom only.
        ASSERT_TRUE(full.GetCovariance(chi, dof, nullptr, 0));
        CLMautofit alone;
        double chi_alone = -1.0, dof_alone = -1.0;
        ASSERT_TRUE(alone.EvaluateChiSquare(*c.components, c.divisor, m, p.d.data(), p.x.data(), p.s.data(), c.weight_mode,
                                            chi_alone, dof_alone));
        // Compared exactly, not within a tolerance: both paths have to add the same terms in the
        // same order, and a reordered sum in one of them could fail here.
        EXPECT_EQ(chi_alone, chi);
        EXPECT_EQ(dof_alone, dof);
        // Keeps the comparison from passing merely because both results are zero.
        EXPECT_GT(chi, 0.0);
        // Unlike a second Initialise(), a set-up after EvaluateChiSquare() on the same object is
        // allowed.
        EXPECT_TRUE(alone.Initialise(*c.components, c.divisor, m, p.d.data(), p.x.data(), p.s.data(), 1, c.weight_mode, 1.0));
    }
}

TEST_F(LMautofitTest, OneFreeParameterMovesAlone)
{
    // The data are the exact model without noise, so the fit has a known minimum with chi-square
    // zero.
    std::vector<CComponent> truth{MakeComponent(50.0, 5.0, 1.0), MakeComponent(30.0, 7.0, 1.2)};
    Points p;
    for (int k = 0; k <= 100; ++k) {
        p.x.push_back(k * 0.12);
        p.d.push_back(Model(truth, p.x.back()));
        p.s.push_back(1.0);
    }
    std::vector<CComponent> components{MakeComponent(50.0, 5.0, 1.0), MakeComponent(30.0, 7.0, 1.2)};
    // Pins all six parameters at their true values; the lines after the loop then free just the
    // second position, moved from 7.0 to 6.6.
    for (CComponent& c : components) {
        c.SetParameter(CComponent::PARAM_AREA_LIMITS, c.GetArea(), c.GetArea());
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, c.GetFwhm(), c.GetFwhm());
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, c.GetPosition(), c.GetPosition());
    }
    components[1].SetParameter(CComponent::PARAM_POSITION, 6.6, 0.0);
    components[1].SetParameter(CComponent::PARAM_POSITION_LIMITS, 6.0, 8.0);
    const std::vector<CComponent> before = components;
    double chi_square = 0.0;
    Fit(components, p, chi_square);
    EXPECT_NEAR(components[1].GetPosition(), 7.0, 1e-4);
    EXPECT_LT(chi_square, 1e-6);
    // Index 4 is the second position, the one that may move. The others must come back bit for
    // bit, so fixed values may not pass through any rounding.
    for (int j = 0; j < 6; ++j)
        if (j != 4) {
            EXPECT_EQ(Parameter(components[static_cast<std::size_t>(j / 3)], j % 3),
                      Parameter(before[static_cast<std::size_t>(j / 3)], j % 3))
                << j;
        }
}

// A fixed area linked to a free one follows it and still pulls on it: the
// fitted pair keeps its ratio and carries the area of both peaks.
TEST_F(LMautofitTest, LinkedAreaKeepsRatioAndFeedsMaster)
{
    std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 1.0), MakeComponent(50.0, 7.0, 1.0)};
    Points p;
    for (int k = 0; k <= 120; ++k) {
        p.x.push_back(k * 0.1);
        p.d.push_back(Model(truth, p.x.back()));
        p.s.push_back(1.0);
    }
    // The start already has the ratio 0.5 of the link, 35 to 70, so only the common size is wrong.
    std::vector<CComponent> components{MakeComponent(70.0, 5.0, 1.0), MakeComponent(35.0, 7.0, 1.0)};
    // Limits of 0, 0 leave the area no freedom of its own; its value comes from the link.
    components[1].SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 0.0);
    components[1].SetLink(3, 0.5, 0);
    double chi_square = 0.0;
    Fit(components, p, chi_square);
    EXPECT_NEAR(components[0].GetArea(), 100.0, 1e-3);
    EXPECT_NEAR(components[1].GetArea(), 0.5 * components[0].GetArea(), 1e-9);
    EXPECT_EQ(components[1].GetAreaLinkIndex(), 0);
}

// Positions and FWHM linked by offset and factor move with their master.
TEST_F(LMautofitTest, PositionAndWidthLinksHold)
{
    std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 1.0), MakeComponent(60.0, 6.2, 1.3)};
    Points p;
    for (int k = 0; k <= 120; ++k) {
        p.x.push_back(k * 0.1);
        p.d.push_back(Model(truth, p.x.back()));
        p.s.push_back(1.0);
    }
    // The starting values agree with the links set below: 5.3 + 1.2 = 6.5 and 1.2 * 1.3 = 1.56.
    std::vector<CComponent> components{MakeComponent(90.0, 5.3, 1.2), MakeComponent(50.0, 6.5, 1.56)};
    components[1].SetLink(7, 1.2, 0);
    // With a window of zero width on both sides the offset is rigid, so the two positions must
    // keep their distance of 1.2.
    components[1].SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 0.0);
    components[1].SetLink(5, 1.3, 0);
    components[1].SetFwhmLinkMode(1);
    double chi_square = 0.0;
    Fit(components, p, chi_square);
    EXPECT_NEAR(components[0].GetPosition(), 5.0, 1e-4);
    EXPECT_NEAR(components[0].GetFwhm(), 1.0, 1e-4);
    // The tolerance is near rounding level, since a linked value is derived from its master and
    // not fitted separately.
    EXPECT_NEAR(components[1].GetPosition(), components[0].GetPosition() + 1.2, 1e-12);
    EXPECT_NEAR(components[1].GetFwhm(), components[0].GetFwhm() * 1.3, 1e-12);
    EXPECT_NEAR(components[1].GetArea(), 60.0, 1e-2);
}

// A FWHM whose best value lies below its lower limit ends at the limit and
// no accepted step ever leaves the limits.
TEST_F(LMautofitTest, LimitsAreNeverCrossed)
{
    std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 0.8)};
    Points p;
    for (int k = 0; k <= 100; ++k) {
        p.x.push_back(k * 0.1);
        p.d.push_back(Model(truth, p.x.back()));
        p.s.push_back(1.0);
    }
    std::vector<CComponent> components{MakeComponent(60.0, 5.6, 1.6)};
    // These replace the wider limits from MakeComponent(). The true width 0.8 lies below 1.2, so
    // the best allowed point is on the boundary.
    components[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.2, 3.0);
    components[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, 4.5, 6.0);
    components[0].SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 150.0);
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 101, p.d.data(), p.x.data(), p.s.data(), 0, 0, 1.0));
    int converged = 0;
    for (int i = 0; i < 200 && !converged; ++i) {
        fit.Iterate(converged);
        // The best point is applied to a copy after every iteration; the original components keep
        // the starting values until the end, and reading the result does not disturb the running
        // fit.
        std::vector<CComponent> now = components;
        double chi = 0.0;
        ASSERT_TRUE(fit.ApplyBest(now, chi));
        EXPECT_GE(now[0].GetFwhm(), 1.2);
        EXPECT_LE(now[0].GetFwhm(), 3.0);
        EXPECT_GE(now[0].GetPosition(), 4.5);
        EXPECT_LE(now[0].GetPosition(), 6.0);
        EXPECT_LE(now[0].GetArea(), 150.0);
    }
    double chi = 0.0;
    ASSERT_TRUE(fit.ApplyBest(components, chi));
    EXPECT_NEAR(components[0].GetFwhm(), 1.2, 1e-5);
    // The tolerance is loose because the peak is forced to be too wide, although the centre of the
    // symmetric data should hardly move.
    EXPECT_NEAR(components[0].GetPosition(), 5.0, 0.1);
}

// Started at its minimum a fit stops within three iterations (an accepted
// step of negligible gain, or three negligible changes) and nothing moves.
TEST_F(LMautofitTest, FitAtMinimumStopsAtOnce)
{
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0)};
    Points p;
    for (int k = 0; k <= 100; ++k) {
        p.x.push_back(k * 0.1);
        // A fixed pattern in place of random noise: (k * 7) % 5 - 2 runs through -2..2, so the
        // data are shifted by at most 0.6 and each run gives the same result.
        p.d.push_back(Model(components, p.x.back()) + 0.3 * ((k * 7) % 5 - 2));
        p.s.push_back(1.0);
    }
    double chi = 0.0;
    // The first fit is needed because the disturbed data no longer have their minimum exactly at
    // the starting values.
    Fit(components, p, chi);
    const std::vector<CComponent> minimum = components;
    CLMautofit fit;
    // A new object starts at the minimum just found; the loop limit of 10 leaves room for the
    // check on three iterations to fail visibly.
    ASSERT_TRUE(fit.Initialise(components, 1.0, 101, p.d.data(), p.x.data(), p.s.data(), 0, 0, 1.0));
    int converged = 0, iterations = 0;
    while (!converged && iterations < 10) {
        fit.Iterate(converged);
        ++iterations;
    }
    EXPECT_LE(iterations, 3);
    ASSERT_TRUE(fit.ApplyBest(components, chi));
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(Parameter(components[0], j), Parameter(minimum[0], j), 1e-6 * std::fabs(Parameter(minimum[0], j)));
}

TEST_F(LMautofitTest, RejectedStepsMultiplyDamping)
{
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0)};
    Points p;
    for (int k = 0; k <= 100; ++k) {
        p.x.push_back(k * 0.1);
        // The data equal the model exactly, so chi-square is already zero and no step can lower
        // it; the steps are therefore rejected.
        p.d.push_back(Model(components, p.x.back()));
        p.s.push_back(1.0);
    }
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 101, p.d.data(), p.x.data(), p.s.data(), 0, 0, 1.0));
    EXPECT_DOUBLE_EQ(fit.GetLambda(), 0.001);
    int converged = 0;
    // Iterate() returns the damping after the step. Each rejection multiplies it by ten: 0.001,
    // 0.01, 0.1.
    EXPECT_DOUBLE_EQ(fit.Iterate(converged), 0.01);
    EXPECT_DOUBLE_EQ(fit.Iterate(converged), 0.1);
}

TEST_F(LMautofitTest, CovarianceSizeAndDegreesOfFreedom)
{
    // 10 points, two exactly zero after background subtraction, two
    // components: 8 - 6 = 2 degrees of freedom.
    std::vector<CComponent> components{MakeComponent(10.0, 3.0, 1.0), MakeComponent(5.0, 6.0, 1.0)};
    Points p;
    for (int k = 0; k < 10; ++k) {
        p.x.push_back(k);
        p.d.push_back(k == 0 || k == 9 ? 0.0 : 1.0 + k);
        p.s.push_back(1.0);
    }
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 10, p.d.data(), p.x.data(), p.s.data(), 1, 0, 1.0));
    double chi = 0.0, dof = 0.0;
    // 7 by 7 entries with a recognisable filler, one row and column more than the six parameters
    // provide.
    std::vector<double> buffer(49, -7.0);
    EXPECT_TRUE(fit.GetCovariance(chi, dof, buffer.data(), 7));
    EXPECT_EQ(dof, 2.0);
    EXPECT_NEAR(chi, ChiSquare(components, p), 1e-9 * chi);
    for (double v : buffer)
        EXPECT_EQ(v, -7.0) << "a size above 3n leaves the buffer untouched";
    // A smaller size is allowed and gives the leading block: here the variances of the first area
    // and position, with their covariance at entries 1 and 2.
    EXPECT_TRUE(fit.GetCovariance(chi, dof, buffer.data(), 2));
    EXPECT_GT(buffer[0], 0.0);
    EXPECT_NEAR(buffer[1], buffer[2], 1e-6 * std::fabs(buffer[1]));
}

// In evaluation mode a fixed parameter has a zero row and column.
TEST_F(LMautofitTest, FixedParametersHaveNoCovariance)
{
    std::vector<CComponent> components{MakeComponent(10.0, 3.0, 1.0)};
    components[0].SetParameter(CComponent::PARAM_FWHM_LIMITS, 1.0, 1.0);
    Points p;
    for (int k = 0; k < 40; ++k) {
        p.x.push_back(k * 0.15);
        // The small disturbance, at most 0.02, keeps the residuals from being exactly zero.
        p.d.push_back(Model(components, p.x.back()) + 0.01 * ((k * 7) % 5 - 2));
        p.s.push_back(0.1);
    }
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 40, p.d.data(), p.x.data(), p.s.data(), 1, 0, 1.0));
    double chi = 0.0, dof = 0.0;
    // Filled with ones so that the zeros expected for the fixed width must have been written by
    // the call.
    std::vector<double> cov(9, 1.0);
    ASSERT_TRUE(fit.GetCovariance(chi, dof, cov.data(), 3));
    for (int j = 0; j < 3; ++j) {
        // Index 2 is the FWHM: the first check runs along its row, the second down its column.
        EXPECT_EQ(cov[static_cast<std::size_t>(2 * 3 + j)], 0.0);
        EXPECT_EQ(cov[static_cast<std::size_t>(j * 3 + 2)], 0.0);
    }
    EXPECT_GT(cov[0], 0.0);
    EXPECT_GT(cov[4], 0.0);
}

// A position linked with a window stays linked; its offset becomes the
// fitted distance and the window keeps the range of offsets it allowed.
TEST_F(LMautofitTest, PositionWindowFollowsTheFit)
{
    std::vector<CComponent> truth{MakeComponent(100.0, 5.0, 1.0), MakeComponent(60.0, 6.8, 1.0)};
    Points p;
    for (int k = 0; k <= 120; ++k) {
        p.x.push_back(k * 0.1);
        p.d.push_back(Model(truth, p.x.back()));
        p.s.push_back(1.0);
    }
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0), MakeComponent(60.0, 6.5, 1.0)};
    // The reference is held at 5.0, so any change in distance has to come from the second peak.
    components[0].SetParameter(CComponent::PARAM_POSITION_LIMITS, 5.0, 5.0);
    components[1].SetLink(7, 1.5, 0);
    // For a linked position these are distances below and above the offset: 1.5 - 0.2 = 1.3 up to
    // 1.5 + 0.5 = 2.0. The true distance 1.8 is inside.
    components[1].SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.5);
    double chi_square = 0.0;
    Fit(components, p, chi_square);
    EXPECT_EQ(components[1].GetPositionLinkIndex(), 0);
    EXPECT_NEAR(components[1].GetPosition(), 6.8, 1e-4);
    EXPECT_NEAR(components[1].GetPositionLinkOffset(), 1.8, 1e-4);
    // Offsets 1.3 .. 2.0 were allowed before the fit and still are.
    EXPECT_NEAR(components[1].GetPositionLinkOffset() - components[1].GetPositionMin(), 1.3, 1e-9);
    // With the offset now near 1.8, the window has become about 0.5 below and 0.2 above, so a
    // second fit would meet the same bounds.
    EXPECT_NEAR(components[1].GetPositionLinkOffset() + components[1].GetPositionMax(), 2.0, 1e-9);
}

TEST_F(LMautofitTest, ZeroWidthComponentContributesNothing)
{
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0), MakeComponent(40.0, 6.0, 0.0)};
    components[1].SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.0, 0.0);
    components[1].SetParameter(CComponent::PARAM_AREA_LIMITS, 40.0, 40.0);
    // Together with the two lines above this fixes all three values, so the flat component adds no
    // free parameter.
    components[1].SetParameter(CComponent::PARAM_POSITION_LIMITS, 6.0, 6.0);
    Points p;
    for (int k = 0; k <= 100; ++k) {
        p.x.push_back(k * 0.1);
        p.d.push_back(components[0].GetPeakValue(p.x.back()));
        p.s.push_back(1.0);
    }
    // The parameter array holds area, position and FWHM for each component. The point 6.0 is the
    // centre of the zero-width peak, where a division by its width would show.
    EXPECT_EQ(CLMautofit::EvaluateModel(components, std::vector<double>{100, 5, 1, 40, 6, 0}.data(), 6.0),
              components[0].GetPeakValue(6.0));
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 101, p.d.data(), p.x.data(), p.s.data(), 1, 0, 1.0));
    double chi = 0.0, dof = 0.0;
    std::vector<double> cov(36, 1.0);
    ASSERT_TRUE(fit.GetCovariance(chi, dof, cov.data(), 6));
    EXPECT_LT(chi, 1e-20);
    // Parameters 3 to 5 belong to the flat component; their variances must be overwritten with
    // zero.
    for (int j = 3; j < 6; ++j)
        EXPECT_EQ(cov[static_cast<std::size_t>(j * 6 + j)], 0.0);
}

// A width so small that the curvature overflows gives no finite step: every
// iteration is a rejected step (the damping grows tenfold) and no parameter
// takes a non-finite value.
TEST_F(LMautofitTest, UnsolvableStepIsRejected)
{
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0), MakeComponent(10.0, 7.0, 1e-149)};
    // The lower limit lies below the tiny width, so the width stays a free parameter and its
    // derivatives enter the equations.
    components[1].SetParameter(CComponent::PARAM_FWHM_LIMITS, 1e-150, 1.0);
    Points p;
    for (int k = 0; k <= 100; ++k) {
        p.x.push_back(k * 0.1);
        // The data are 1.1 times the first peak, so a better first area exists. The rejections
        // below thus come from the step that cannot be solved, not from a start at the minimum.
        p.d.push_back(components[0].GetPeakValue(p.x.back()) * 1.1);
        p.s.push_back(1.0);
    }
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 101, p.d.data(), p.x.data(), p.s.data(), 0, 0, 1.0));
    double lambda = fit.GetLambda();
    for (int i = 0; i < 5; ++i) {
        int converged = 0;
        // The damping is compared with the value before the call, so the check holds for each
        // iteration and not just for the total growth.
        EXPECT_DOUBLE_EQ(fit.Iterate(converged), 10.0 * lambda);
        lambda = fit.GetLambda();
    }
    std::vector<CComponent> after = components;
    double chi = 0.0;
    ASSERT_TRUE(fit.ApplyBest(after, chi));
    EXPECT_TRUE(std::isfinite(chi));
    // As no step was accepted, the best point is still the starting one, and the values are
    // compared exactly.
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(Parameter(after[static_cast<std::size_t>(j / 3)], j % 3),
                  Parameter(components[static_cast<std::size_t>(j / 3)], j % 3));
}

TEST_F(LMautofitTest, ApplyBestRefusesChangedComponentCount)
{
    std::vector<CComponent> components{MakeComponent(100.0, 5.0, 1.0)};
    const double y[3] = {1, 2, 1}, x[3] = {4, 5, 6}, s[3] = {1, 1, 1};
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(components, 1.0, 3, y, x, s, 0, 0, 1.0));
    // The optimiser was set up for one component; its stored parameters no longer match a list of
    // two.
    components.push_back(MakeComponent(1.0, 1.0, 1.0));
    // A refused call must leave this value as it is.
    double chi = -5.0;
    EXPECT_FALSE(fit.ApplyBest(components, chi));
    EXPECT_EQ(chi, -5.0);
}

TEST_F(LMautofitTest, LinkCycles)
{
    struct Case {
        const char* what;
        // The nonzero kinds are passed straight to SetLink() as the row number.
        int kind;  // 3 area, 5 FWHM, 7 position, 0 area sum
        bool cycle;
    } cases[] = {
        {"area A->B->A", 3, true}, {"FWHM A->B->A", 5, true}, {"position A->B->A", 7, true},
        {"area sum A = B + C, B = A", 0, true},
    };
    for (const Case& c : cases) {
        std::vector<CComponent> components{MakeComponent(1, 1, 1), MakeComponent(1, 2, 1), MakeComponent(1, 3, 1)};
        if (c.kind == 0) {
            // The circle runs through a term of the sum: A needs B, and B is linked back to A. C
            // takes part without being in the circle.
            ASSERT_TRUE(components[0].ParseAreaSum("B*0.5+C*0.5"));
            components[1].SetLink(3, 1.0, 0);
        } else {
            components[0].SetLink(c.kind, 1.0, 1);
            components[1].SetLink(c.kind, 1.0, 0);
        }
        EXPECT_EQ(CLMautofit::HasLinkCycle(components), c.cycle) << c.what;
    }
    // A chain without a circle, and links to missing components, are fine.
    std::vector<CComponent> chain{MakeComponent(1, 1, 1), MakeComponent(1, 2, 1), MakeComponent(1, 3, 1)};
    chain[0].SetLink(3, 1.0, 1);
    chain[1].SetLink(3, 1.0, 2);
    // Index 9 is past the end of the three components, so this link has no target to follow and
    // cannot close a circle.
    chain[2].SetLink(7, 1.0, 9);
    EXPECT_FALSE(CLMautofit::HasLinkCycle(chain));
}
