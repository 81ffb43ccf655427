// The background array of a block: the active data it is built from and
// the look-ups of the array (quant/blocks/BlockBackgrounds builds it).
#include "vamas/VamasBlock.h"

#include "platform/Index.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <vector>

using qx::At;

// Hands out the active ordinates and the stored background as borrowed pointers, and reads the
// background at an abscissa value in three ways. A regular abscissa turns x into a fractional
// channel and interpolates; an irregular one first searches the abscissa variable for the closest
// channel; the third look-up takes a single channel as it is. Counts are cut to the real array
// sizes before elements are read, and a look-up without a usable background returns 0.0.
int CVamasBlock::ActiveData(const double*& values) const
{
    values = nullptr;
    const OrdinateArray* array = ActiveArray();
    if (array == nullptr || array->empty() || m_points_per_ordinate <= 0)
        return 0;
    values = array->data();
    return std::min(m_points_per_ordinate, static_cast<int>(array->size()));
}

// Needs n >= 2. The clamp keeps the pair i, i + 1 inside the array, so a u beyond either end
// extrapolates from the last pair: u = 2.25 gives 0.75 * v[2] + 0.25 * v[3], while u = -0.5 gives
// 1.5 * v[0] - 0.5 * v[1].
double CVamasBlock::InterpolateChannels(const double* v, int n, double u)
{
    const int i = static_cast<int>(std::clamp(std::floor(u), 0.0, static_cast<double>(n - 2)));
    return v[i] * (1.0 - (u - i)) + v[i + 1] * (u - i);
}

int CVamasBlock::GetBackgroundArray(int& count, const double*& values) const
{
    if (!m_background) {
        count = 0;
        values = nullptr;
        return 0;
    }
    // Never more than the array holds, should the point count have changed since.
    count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(m_points_per_ordinate, 0)),
                                                   m_background->size()));
    values = m_background->data();
    return 1;
}

int CVamasBlock::GetBackgroundArray(int& count, double*& values)
{
    const double* stored = nullptr;
    const int found = std::as_const(*this).GetBackgroundArray(count, stored);
    values = const_cast<double*>(stored);
    return found;
}

double CVamasBlock::GetBackgroundAt(double x) const
{
    double x0 = 0.0, s = 0.0;
    int n = 0;
    GetAbscissa(x0, s, n, 0);
    // Written as a negated >= so that a NaN step is refused along with zero and negative ones.
    if (!(s >= 1e-300) || n <= 0 || !m_background)
        return 0.0;
    n = std::min(n, static_cast<int>(m_background->size()));
    const std::vector<double>& b = *m_background;
    if (n == 1)
        return b[0];
    if (n < 1)
        return 0.0;
    const double u = (x - x0) / s;
    if (std::isnan(u))
        return 0.0;
    return InterpolateChannels(b.data(), n, u);
}

double CVamasBlock::GetBackgroundAtIrregular(double x) const
{
    int n = 0;
    const double* a = nullptr;
    if (!m_background || !GetAbscissaVariable(n, a) || a == nullptr || n <= 0)
        return 0.0;
    n = std::min(n, static_cast<int>(m_background->size()));
    if (const OrdinateArray* v = m_ordinates[At(m_abscissa_variable)].get(); v != nullptr)
        n = std::min(n, static_cast<int>(v->size()));
    if (n <= 0)
        return 0.0;
    const double d = m_calibration_shift;
    const std::vector<double>& b = *m_background;
    int i = 0;
    for (int k = 1; k < n; ++k) {
        if (std::fabs(a[k] + d - x) < std::fabs(a[i] + d - x))
            i = k;
    }
    // An end channel has a neighbour on one side only, so an x closest to it gets no background.
    if (i == 0 || i == n - 1)
        return 0.0;
    const auto between = [&](int lo, int hi, double& value) {
        const double xa = a[lo] + d, xb = a[hi] + d;
        if (!((xa < x && x < xb) || (xb < x && x < xa)))
            return false;
        if (std::fabs(xb - xa) < 1e-40) {
            value = 0.0;
            return true;
        }
        value = b[At(lo)] + (x - xa) * (b[At(hi)] - b[At(lo)]) / (xb - xa);
        return true;
    };
    double value = 0.0;
    if (between(i - 1, i, value) || between(i, i + 1, value))
        return value;
    // Both intervals are open, so an x lying exactly on channel i fails both tests and is answered
    // here.
    return std::fabs(a[i] + d - x) < 1e-200 ? b[At(i)] : 0.0;
}

double CVamasBlock::GetBackgroundAtNearestChannel(double x) const
{
    const int i = AbscissaToIndex(x);
    if (i < 0 || !m_background || i >= m_points_per_ordinate || i >= static_cast<int>(m_background->size()))
        return 0.0;
    return (*m_background)[At(i)];
}
