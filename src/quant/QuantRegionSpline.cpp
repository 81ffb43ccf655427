// The spline refit of the spline background types: a natural cubic spline
// through six knots of the base background, the four inner ones raised by
// B, C, D and T0.
#include "quant/QuantRegion.h"

#include <cmath>
#include <vector>

bool CQuantRegion::ApplySplineShape(double* background, int first, int last) const
{
    if (background == nullptr || last < first)
        return false;
    const double h = (last - first) / 5.0;
    if (std::floor(h) <= 0.0)
        return false;
    const double offsets[6] = {0.0, m_b, m_c, m_d, m_t0, 0.0};
    std::vector<double> knots(6), values(6);
    for (int j = 0; j < 6; ++j) {
        const int k = j == 0 ? first : (j == 5 ? last : first + static_cast<int>(h * j));
        if (k < first || k > last)
            return false;
        knots[static_cast<std::size_t>(j)] = k;
        values[static_cast<std::size_t>(j)] = background[k] + offsets[j];
    }
    CCubicSpline spline;
    if (!spline.Fit(knots, values))
        return false;
    for (int i = first + 1; i < last; ++i)
        background[i] = spline.Evaluate(i);
    return true;
}
