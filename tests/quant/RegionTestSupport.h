// Synthetic spectra and region set-up shared by the region tests.
#pragma once

#include "quant/QuantRegion.h"

#include <cmath>
#include <vector>

namespace region_test {

// A Gaussian of the given FWHM and height at `centre`.
inline double Gaussian(double x, double centre, double fwhm, double height)
{
    const double u = (x - centre) / fwhm;
    return height * std::exp(-4.0 * std::log(2.0) * u * u);
}

// n channels at x0 + i step: a peak on a step that rises by `rise` across the
// peak, above `level`.
struct Spectrum {
    double x0 = 0.0;
    double step = 1.0;
    std::vector<double> y;
    int Size() const { return static_cast<int>(y.size()); }
    double X(int i) const { return x0 + i * step; }
    std::vector<double> Abscissa() const
    {
        std::vector<double> x(y.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            x[i] = X(static_cast<int>(i));
        return x;
    }
};

inline Spectrum PeakOnStep(int n, double x0, double step, double centre, double fwhm, double height, double level,
                           double rise)
{
    Spectrum s;
    s.x0 = x0;
    s.step = step;
    for (int i = 0; i < n; ++i) {
        const double x = s.X(i);
        s.y.push_back(level + rise * 0.5 * std::erfc((centre - x) / fwhm) + Gaussian(x, centre, fwhm, height));
    }
    return s;
}

// The class-wide defaults as a new region takes them.
inline int DefaultBackgroundType()
{
    CQuantRegion r(0);
    r.ApplyDefaultBackgroundType();
    return r.GetBackgroundType();
}

inline int DefaultAverageWidth()
{
    CQuantRegion r(0);
    r.ApplyDefaultAverageWidth();
    return r.GetAverageWidth();
}

inline CQuantRegion MakeRegion(int type, double start, double end, int shown_width = 0)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    r.SetAverageWidth(shown_width + 1);
    r.SetAverageWidthMode(0);
    return r;
}

}  // namespace region_test
