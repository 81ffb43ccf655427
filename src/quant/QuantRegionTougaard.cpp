// Tougaard backgrounds with a fitted or end-value scale: the loss integral
// of the excess over a base level with the universal, material, Briggs and
// Grant and three-parameter cross sections, on regular and irregular scans.
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Universal cross section T / (1643 + T^2)^2 and its default scale.
constexpr double kUniversalC = 1643.0;
// Stands in for the scale in end-value mode when y1 lies below the base or the integral is too
// small to divide by.
constexpr double kUniversalScale = 3035.0;
// Briggs and Grant.
constexpr double kBriggsGrantC = 355.0;
constexpr double kBriggsGrantScale = 681.2;

// b is the default scale and the other three shape the kernel. A set is picked by type - BG_U_AL,
// so the order of the sets has to follow the order of the type constants.
struct MaterialSet {
    double b, c, d, t0;
};

// Three-parameter sets of Al, Si, SiO2, Ge and polymers (type arguments 5-9).
constexpr MaterialSet kMaterialSets[5] = {
    {21.4, 230.0, 4.5, 0.0}, {131.0, 325.0, 96.0, 0.0}, {299.0, 542.0, 275.0, 9.3},
    {93.0, 260.0, 62.0, 0.0}, {396.0, 551.0, 436.0, 3.0},
};

// K(T) = T / ((C - T^2)^2 + D T^2) from T0 on; 0 below T0 and where the
// denominator vanishes.
double ThreeParameterKernel(double t, double c, double d, double t0)
{
    if (t < t0)
        return 0.0;
    // Near T^2 = C the first term almost vanishes and D T^2 carries the denominator. For the first
    // set at T = 15, q = 230 - 225 = 5, the denominator is 25 + 4.5 * 225 = 1037.5 and K is about
    // 0.0145.
    const double q = c - t * t;
    const double denominator = q * q + d * t * t;
    return denominator > 1e-200 ? t / denominator : 0.0;
}

// K(T) = T / (c + T^2)^2.
double TwoParameterKernel(double t, double c)
{
    // The same form as ThreeParameterKernel with C = -c, D = 0 and T0 = 0, which is why the
    // constant is handed to SetCrossSection with its sign reversed.
    const double q = c + t * t;
    return q * q > 1e-200 ? t / (q * q) : 0.0;
}

// Types for which both background methods store the scale they end with in m_b. The material and
// universal types are left out, so their fitted or end-value scale is used for the array but not
// kept.
bool WritesScaleToB(int type)
{
    return type == CQuantRegion::BG_BRIGGS_GRANT || type == CQuantRegion::BG_U2_TOUGAARD ||
           type == CQuantRegion::BG_U3_TOUGAARD || type == CQuantRegion::BG_L3_TOUGAARD;
}

// Running scale of the fit mode: it starts at the ratio of excess to
// integral at the low-abscissa end and only falls where the scaled integral
// would pass the data.
template <class Write>
double FitScale(const std::vector<double>& excess, const std::vector<double>& integral, Write write)
{
    // integral[0] is the sum over the whole region, so this ratio makes the background meet the
    // data at the first channel. Both vectors must hold at least one element.
    double scale = integral[0] > 1e-20 ? excess[0] / integral[0] : 1.0;
    for (std::size_t k = 0; k < excess.size(); ++k) {
        // Channels without excess are passed over. Their ratio would be zero or negative and say
        // nothing about how far the scale may reach.
        if (excess[k] > 0.0 && integral[k] > 1e-20) {
            const double r = excess[k] / integral[k];
            if (r < scale && r > 1e-20)
                scale = r;
        }
        // The scale of the moment is written, not the final one, so channels before a drop keep
        // their larger scale. With excess {10, 2} and integral {5, 4} the scales are 2 and 0.5,
        // and the scaled integrals 10 and 2.
        write(k, scale);
    }
    return scale;
}

}  // namespace

// Computes integral[k] = step * sum of excess[k + j] * kernel[j] for k + j < m. A channel thus
// collects losses from itself and the channels above it. The kernel needs at least m samples, and
// the work grows with the square of m.
void CQuantRegion::LossIntegral(const double* excess, const std::vector<double>& kernel, int m, double step,
                                double* integral)
{
    // A correlation of the excess with the sampled kernel; four partial sums
    // let the compiler keep the multiply-adds in flight.
    for (int k = 0; k < m; ++k) {
        const double* p = excess + k;
        const double* q = kernel.data();
        // The sum stops at the end of the region, so the last channel has a single term with
        // kernel[0]. That sample is 0 for the kernels used here, since T = 0, and the integral
        // therefore starts from 0 at the high end.
        const int terms = m - k;
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int j = 0;
        for (; j + 4 <= terms; j += 4) {
            s0 += p[j] * q[j];
            s1 += p[j + 1] * q[j + 1];
            s2 += p[j + 2] * q[j + 2];
            s3 += p[j + 3] * q[j + 3];
        }
        // Takes the up to three terms left over. With 7 terms the loop above handles 0 to 3 and
        // this one 4 to 6.
        for (; j < terms; ++j)
            s0 += p[j] * q[j];
        integral[k] = step * ((s0 + s1) + (s2 + s3));
    }
}

// Fills background[first..last], both ends included, from an integral over the excess. y1 is the
// level to meet at the first channel and y2 the base level. The range is not compared with the
// array lengths, so the caller must pass channels that exist in both arrays. A false return leaves
// the background as it was.
bool CQuantRegion::TougaardBackground(double* background, const double* data, double x0, double step, int first,
                                      int last, bool fit, double y1, double y2, int type)
{
    (void)x0;
    if (background == nullptr || data == nullptr || last < first)
        return false;
    const int m = last - first + 1;
    std::vector<double> excess, kernel, integral;
    try {
        excess.resize(static_cast<std::size_t>(m));
        kernel.resize(static_cast<std::size_t>(m));
        integral.resize(static_cast<std::size_t>(m));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    // A negative y2 means that no base level is given, and the lowest data value of the region
    // takes its place.
    double g = y2;
    if (y2 < 0.0)
        g = *std::min_element(data + first, data + last + 1);

    if (type == BG_U3A_TOUGAARD) {
        // The tail extends what the background array already holds.
        const double base_first = background[first];
        // Stays 0, and the background unchanged, when y1 is below the existing background or the
        // integral is negligible.
        double scale = 0.0;
        if (y1 - base_first >= 0.0) {
            m_b = 1.0;
            for (int k = 0; k < m; ++k)
                excess[idx(k)] = std::max(data[first + k] - background[first + k], 0.0);
            for (int j = 0; j < m; ++j)
                kernel[idx(j)] = ThreeParameterKernel(j * step, m_c, m_d, m_t0);
            LossIntegral(excess.data(), kernel, m, step, integral.data());
            if (integral[0] > 1e-200) {
                // The addition brings the first channel to y1. With y1 = 120, an existing value of
                // 100 and integral[0] = 4 the scale is 5, and 100 + 5 * 4 = 120.
                scale = (y1 - base_first) / integral[0];
                for (int k = 0; k < m; ++k)
                    background[first + k] += scale * integral[idx(k)];
            }
        }
        m_b = scale;
        return true;
    }

    // Base levels at the first and last channel, each lowered by a percentage of g: g = 200 with a
    // start offset of 10 gives h = 180. A region of one channel gets slope 0 instead of a division
    // by zero.
    const double h = g * (1.0 - m_start_offset / 100.0);
    const double e = g * (1.0 - m_end_offset / 100.0);
    const double slope = last > first ? (e - h) / (last - first) : 0.0;
    for (int k = 0; k < m; ++k) {
        // The sloping-line type keeps negative differences, so data below the line reduce the
        // integral. For the other types such channels count as 0.
        const double value = type == BG_L3_TOUGAARD ? data[first + k] - (h + k * slope) : data[first + k] - g;
        excess[idx(k)] = type == BG_L3_TOUGAARD ? value : std::max(value, 0.0);
    }

    double default_scale = kUniversalScale;
    if (type >= BG_U_AL && type <= BG_U_POLY) {
        const MaterialSet& set = kMaterialSets[type - BG_U_AL];
        SetCrossSection(set.b, set.c, set.d, set.t0);
        default_scale = set.b;
        for (int j = 0; j < m; ++j)
            kernel[idx(j)] = ThreeParameterKernel(j * step, set.c, set.d, set.t0);
    } else if (type == BG_BRIGGS_GRANT) {
        SetCrossSection(kBriggsGrantScale, -kBriggsGrantC, 0.0, 0.0);
        default_scale = kBriggsGrantScale;
        for (int j = 0; j < m; ++j)
            kernel[idx(j)] = TwoParameterKernel(j * step, kBriggsGrantC);
    } else if (type == BG_U2_TOUGAARD) {
        // m_c holds the constant with a negative sign: -1643 gives c = 1643. A positive or tiny
        // value is raised to 0.5, which keeps the denominator of the kernel above zero at T = 0.
        const double c = std::max(-m_c, 0.5);
        m_b = kBriggsGrantScale;
        m_d = 0.0;
        m_t0 = 0.0;
        default_scale = kBriggsGrantScale;
        for (int j = 0; j < m; ++j)
            kernel[idx(j)] = TwoParameterKernel(j * step, c);
    } else if (type == BG_U3_TOUGAARD || type == BG_L3_TOUGAARD) {
        m_b = 1.0;
        // No default scale: an integral that cannot be scaled leaves the base.
        default_scale = 0.0;
        for (int j = 0; j < m; ++j)
            kernel[idx(j)] = ThreeParameterKernel(j * step, m_c, m_d, m_t0);
    } else {
        for (int j = 0; j < m; ++j)
            kernel[idx(j)] = TwoParameterKernel(j * step, kUniversalC);
    }
    LossIntegral(excess.data(), kernel, m, step, integral.data());

    double scale = 0.0;
    if (fit) {
        scale = FitScale(excess, integral,
                         [&](std::size_t k, double w) { background[first + static_cast<int>(k)] = w * integral[k] + g; });
    } else if (type == BG_L3_TOUGAARD) {
        // The second test value is y1 reduced by the end offset, so it can fall below h although
        // y1 does not. With h = 95, y1 = 100 and an offset of 10 it is 90 - 95, and the scale
        // becomes 0, leaving the straight line.
        if (y1 - h >= 0.0 && integral[0] > 1e-200)
            scale = std::max((y1 * (1.0 - m_end_offset / 100.0) - h) / integral[0], 0.0);
        for (int k = 0; k < m; ++k)
            background[first + k] = scale * integral[idx(k)] + h + k * slope;
    } else {
        // Chosen so that scale * integral[0] + g equals y1. With y1 = 500, g = 200 and integral[0]
        // = 0.1 the scale is 3000.
        scale = (y1 - g >= 0.0 && integral[0] > 1e-200) ? (y1 - g) / integral[0] : default_scale;
        for (int k = 0; k < m; ++k)
            background[first + k] = scale * integral[idx(k)] + g;
    }
    if (WritesScaleToB(type))
        m_b = scale;
    return true;
}

// Counterpart of TougaardBackground for unevenly spaced points. x, v and c run in parallel:
// abscissa, data value and the channel of the background array that receives the result. Channels
// of the array not listed in c are left alone.
bool CQuantRegion::TougaardBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                               const std::vector<double>& v, const std::vector<int>& c, bool fit,
                                               double y1, double y2, int type)
{
    const int m = static_cast<int>(x.size());
    if (background == nullptr || m == 0 || v.size() != x.size() || c.size() != x.size())
        return false;
    // Checked before anything is written, so one bad channel number rejects the call with the
    // background and the parameters intact.
    for (int ch : c) {
        if (ch < 0 || ch >= n)
            return false;
    }
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    std::vector<double> excess, integral;
    try {
        excess.resize(idx(m));
        // The zeros matter: the branches that skip integration when y2 exceeds y1 leave them in
        // place, and a scaled zero integral adds nothing to the base.
        integral.assign(idx(m), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    double g = y2;
    if (y2 < 0.0)
        g = *std::min_element(v.begin(), v.end());
    const double h = g * (1.0 - m_start_offset / 100.0);
    const double e = g * (1.0 - m_end_offset / 100.0);
    const double span = x[idx(m - 1)] - x[0];
    // Interpolates by abscissa, not by channel count, since the spacing varies. Where the span is
    // practically zero the line is flat at h.
    const auto base_line = [&](int j) {
        return std::fabs(span) > 1e-200 ? h + (x[idx(j)] - x[0]) * (e - h) / span : h;
    };
    const double base_first = background[c[0]];

    // The excess over the base.
    for (int j = 0; j < m; ++j) {
        const double value = v[idx(j)];
        if (type == BG_L3_TOUGAARD)
            excess[idx(j)] = std::fabs(span) > 1e-200 ? value - base_line(j) : value;
        else if (type == BG_U3A_TOUGAARD)
            excess[idx(j)] = std::max(value - background[c[idx(j)]], 0.0);
        else
            excess[idx(j)] = std::max(value - g, 0.0);
    }

    // The kernel, the default scale and the parameters written.
    double default_scale = kUniversalScale;
    // A sum over the intervals above point j, each weighted with its width and the excess at its
    // upper end. For x = {0, 1, 3} and j = 0 the widths are 1 and 2 and the losses 1 and 3. The
    // loss keeps its sign, so x must ascend for losses to be positive. The excess has to be filled
    // before the call.
    auto integrate_with = [&](auto kernel) {
        for (int j = 0; j < m; ++j) {
            double sum = 0.0;
            for (int l = j + 1; l < m; ++l)
                sum += std::fabs(x[idx(l)] - x[idx(l - 1)]) * excess[idx(l)] * kernel(x[idx(l)] - x[idx(j)]);
            integral[idx(j)] = sum;
        }
    };
    if (type >= BG_U_AL && type <= BG_U_POLY) {
        const MaterialSet& set = kMaterialSets[type - BG_U_AL];
        SetCrossSection(set.b, set.c, set.d, set.t0);
        default_scale = set.b;
        integrate_with([&](double t) { return ThreeParameterKernel(t, set.c, set.d, set.t0); });
    } else if (type == BG_BRIGGS_GRANT) {
        SetCrossSection(kBriggsGrantScale, -kBriggsGrantC, 0.0, 0.0);
        default_scale = kBriggsGrantScale;
        integrate_with([&](double t) { return TwoParameterKernel(t, kBriggsGrantC); });
    } else if (type == BG_U2_TOUGAARD) {
        const double cc = std::max(-m_c, 0.5);
        m_b = kBriggsGrantScale;
        m_d = 0.0;
        m_t0 = 0.0;
        default_scale = kBriggsGrantScale;
        integrate_with([&](double t) { return TwoParameterKernel(t, cc); });
    } else if (type == BG_U4_TOUGAARD || type == BG_C4_TOUGAARD) {
        // The integral carries B and is not scaled; a rising region has none.
        if (y2 <= y1 && type == BG_U4_TOUGAARD)
            integrate_with([&](double t) { return TougaardKernel(t); });
        else if (y2 <= y1)
            integrate_with([&](double t) { return ShiftedTougaardKernel(t); });
    } else if (type == BG_E_TOUGAARD) {
        // Read before m_b is set to 1 below, or the scale held so far would be lost as the
        // default.
        default_scale = m_b;
        if (y2 <= y1) {
            m_b = 1.0;
            integrate_with([&](double t) { return GaussianLossFunction(t); });
        }
    } else if (type == BG_U3_TOUGAARD || type == BG_L3_TOUGAARD) {
        if (y2 <= y1) {
            m_b = 1.0;
            integrate_with([&](double t) { return TougaardKernel(t); });
        }
        // Only a placeholder, since both types replace m_b with the scale they end with.
        m_b = kBriggsGrantScale;
        default_scale = kBriggsGrantScale;
    } else if (type == BG_U3A_TOUGAARD) {
        m_b = 1.0;
        integrate_with([&](double t) { return TougaardKernel(t); });
    } else {
        integrate_with([&](double t) { return TwoParameterKernel(t, kUniversalC); });
    }

    if (type == BG_U3A_TOUGAARD) {
        double scale = 0.0;
        // The same end-value rule as on regular scans. The tail is added through c, so a channel
        // listed twice would receive it twice.
        if (y1 - base_first >= 0.0 && integral[0] > 1e-200) {
            scale = (y1 - base_first) / integral[0];
            for (int j = 0; j < m; ++j)
                background[c[idx(j)]] += scale * integral[idx(j)];
        }
        m_b = scale;
        return true;
    }
    if (fit) {
        const double scale =
            FitScale(excess, integral, [&](std::size_t j, double w) { background[c[j]] = w * integral[j] + g; });
        if (WritesScaleToB(type))
            m_b = scale;
        return true;
    }
    if (type == BG_U4_TOUGAARD || type == BG_C4_TOUGAARD) {
        for (int j = 0; j < m; ++j)
            background[c[idx(j)]] = integral[idx(j)] + g;
        return true;
    }
    if (type == BG_L3_TOUGAARD) {
        double scale = 0.0;
        if (y1 - h >= 0.0 && integral[0] > 1e-200)
            scale = std::max((y1 * (1.0 - m_end_offset / 100.0) - h) / integral[0], 0.0);
        for (int j = 0; j < m; ++j)
            background[c[idx(j)]] = scale * integral[idx(j)] + base_line(j);
        m_b = scale;
        return true;
    }
    const double scale = (y1 - g >= 0.0 && integral[0] > 1e-200) ? (y1 - g) / integral[0] : default_scale;
    for (int j = 0; j < m; ++j)
        background[c[idx(j)]] = scale * integral[idx(j)] + g;
    if (WritesScaleToB(type) || (type == BG_E_TOUGAARD && m_d < 0.0))
        m_b = scale;
    return true;
}
