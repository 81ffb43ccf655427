// Shared fixture and numerical checks for the line-shape tests.
#pragma once

#include "fit/LineShape.h"
#include "fit/LineShapeServices.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace lineshape_test {

constexpr double kPi = 3.14159265358979323846;

// An application object, an empty shape list and no services for every test.
class LineShapeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLineShape::ClearList();
        m_saved = SetLineShapeServices({});
    }
    void TearDown() override
    {
        SetLineShapeServices(m_saved);
        CLineShape::ClearList();
    }

    static CLineShape Parsed(const std::string& text)
    {
        CLineShape shape;
        EXPECT_TRUE(shape.SetFromText(text)) << text << " -> " << shape.m_text;
        return shape;
    }

    CScopedSettings m_settings;
    CLineShapeServices m_saved;
};

// Simpson's rule over [a, b] with an even number of intervals.
inline double Simpson(const std::function<double(double)>& f, double a, double b, int intervals)
{
    if (intervals % 2)
        ++intervals;
    const double h = (b - a) / intervals;
    double sum = f(a) + f(b);
    for (int i = 1; i < intervals; ++i)
        sum += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

// The area under the evaluated shape over the whole span of its coarse table.
inline double NumericArea(const CLineShape& s)
{
    const double span = (s.m_count / 2) * s.m_coarse_step / s.m_width_scale;
    const double fine = (s.m_count / 2) * s.m_step / s.m_width_scale;
    auto f = [&s](double u) { return s.Evaluate(u); };
    return Simpson(f, -span, -fine, 200000) + Simpson(f, -fine, fine, 200000) + Simpson(f, fine, span, 200000);
}

struct HalfWidths {
    double left = 0.0;
    double right = 0.0;
    double position = 0.0;
};

// Half widths at half maximum of the evaluated shape, measured from its
// maximum: the highest table node within `range` (the one nearest 0 among
// equal ones) refined by the parabola through it and its neighbours; the
// crossings are found by bisection on the evaluated shape.
inline HalfWidths MeasureHalfWidths(const CLineShape& s, double range = 5.0)
{
    const double h = s.m_step / s.m_width_scale;
    const long nodes = std::lround(range / h);
    double best = -1e300;
    double at = 0.0;
    for (long k = -nodes; k <= nodes; ++k) {
        const double u = k * h;
        const double v = s.Evaluate(u);
        const double tie = 1e-12 * std::fabs(best);
        if (v > best + tie || (std::fabs(v - best) <= tie && std::fabs(u) < std::fabs(at))) {
            best = v;
            at = u;
        }
    }
    double position = at;
    double top = best;
    const double ym = s.Evaluate(at - h);
    const double yp = s.Evaluate(at + h);
    const double a2 = (ym + yp - 2.0 * best) / 2.0;
    const double a1 = (yp - ym) / 2.0;
    if (std::fabs(a2) > 1e-200) {
        position = at - a1 / (2.0 * a2) * h;
        top = best - a1 * a1 / (4.0 * a2);
    }
    const double half = top / 2.0;
    auto cross = [&](double direction) {
        double inside = at;
        double step = h;
        double outside = at + direction * step;
        while (s.Evaluate(outside) >= half && std::fabs(outside - at) < 1e4) {
            inside = outside;
            step *= 1.5;
            outside = at + direction * step;
        }
        for (int i = 0; i < 100; ++i) {
            const double mid = 0.5 * (inside + outside);
            (s.Evaluate(mid) >= half ? inside : outside) = mid;
        }
        return std::fabs(0.5 * (inside + outside) - position);
    };
    HalfWidths w;
    w.left = cross(-1.0);
    w.right = cross(1.0);
    w.position = position;
    return w;
}

inline double Gaussian(double u)
{
    const double ln2 = std::log(2.0);
    return 2.0 * std::sqrt(ln2 / kPi) * std::exp(-4.0 * ln2 * u * u);
}

inline double Lorentzian(double u)
{
    return (2.0 / kPi) / (1.0 + 4.0 * u * u);
}

}  // namespace lineshape_test
