// The fit problem of the fit benchmarks: ten overlapping peaks (GL(30), or
// another line shape) on 5,000 points with Poisson-sized noise from a fixed
// seed, and a start 15 % off in area, 0.1 off in position and 10 % off in
// width.
#pragma once

#include "fit/Component.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bench {

constexpr int kPeaks = 10;
constexpr int kPoints = 5000;

struct Problem {
    std::vector<CComponent> truth, start;
    std::vector<double> x, y, s;
    double largest = 0.0;
};

inline CComponent Peak(double area, double position, double fwhm, const char* shape = "GL(30)")
{
    CComponent c;
    c.m_lineshape_text = shape;
    c.m_lineshape.SetFromText(shape, true, false);
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 10.0 * area);
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - 1.0, position + 1.0);
    c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.3, 4.0);
    return c;
}

// Ten peaks 1.5 apart with widths 1.1 .. 1.55 over 0 .. 20 (step 0.004),
// Gaussian noise of Poisson size from a fixed seed, started from areas 15 %
// off, positions 0.1 and widths 10 % off; of the line shape `shape`.
inline void TenPeaksModels(const char* shape, std::vector<CComponent>& truth, std::vector<CComponent>& start)
{
    for (int i = 0; i < kPeaks; ++i) {
        const double area = 1000.0 * (1.0 + 0.3 * (i % 3));
        const double position = 3.0 + 1.5 * i;
        const double fwhm = 1.1 + 0.05 * i;
        truth.push_back(Peak(area, position, fwhm, shape));
        start.push_back(Peak(area * (i % 2 ? 0.85 : 1.15), position + (i % 2 ? 0.1 : -0.1), fwhm * 1.1, shape));
    }
}

inline Problem MakeTenPeaks(const char* shape)
{
    Problem p;
    TenPeaksModels(shape, p.truth, p.start);
    std::mt19937_64 generator(20261213);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int k = 0; k < kPoints; ++k) {
        const double x = k * 0.004;
        double f = 0.0;
        for (const CComponent& c : p.truth)
            f += c.GetPeakValue(x);
        f += std::sqrt(std::max(f, 1.0)) * normal(generator);
        p.x.push_back(x);
        p.y.push_back(f);
        p.s.push_back(std::max(1.0, std::sqrt(f)));
        p.largest = std::max(p.largest, std::fabs(f));
    }
    return p;
}

// The problem of the Gaussian-Lorentzian product GL(30).
inline const Problem& TenPeaks()
{
    static const Problem problem = MakeTenPeaks("GL(30)");
    return problem;
}

}  // namespace bench
