/*
 * Reads numbers out of text by a pattern, refines a peak position by a least-squares parabola and
 * evaluates attenuation-length formulas for electron energies. The functions keep nothing between
 * calls and can be used in any order. EscapeDepthRatio and AttenuationLengthFormula share one
 * power law of the energy, while the carbon formula serves a single correction type. Failure shows
 * differently in each: a short count from the scan, the unrefined position from the peak fit, -1
 * from the thickness search.
 */
#include "numerics/ProcessingFormulas.h"

#include "platform/StringUtil.h"
#include "multivariate/SVDecom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <variant>

namespace {

// Below this an energy, intensity or length counts as zero.
constexpr double kTiny = 1e-200;

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Attenuation length in the EAL form 0.65 + 0.007 E^0.93.
double EffectiveAttenuationLength(double e)
{
    return 0.65 + 0.007 * std::pow(e, 0.93);
}

// TPP-2M inelastic mean free path with the material constants of carbon.
double Tpp2mLength(double e)
{
    const double nv = 4.0, rho = 3.513, mass = 12.01, gap = 5.4;
    const double u = nv * rho / mass;
    // Square of the free-electron plasmon energy: u = 4 * 3.513 / 12.01 = 1.170 gives about 970,
    // hence some 31 eV.
    const double ep2 = 829.4 * u;
    const double beta = -0.1 + 0.944 / std::sqrt(ep2 + gap * gap) + 0.069 * std::pow(rho, 0.1);
    const double gamma = 0.191 / std::sqrt(rho);
    const double c = 1.97 - 0.91 * u;
    const double d = 53.4 - 20.8 * u;
    return e / (ep2 * (beta * std::log(gamma * e) - c / e + d / (e * e)));
}

}  // namespace

int CProcessingFormulas::ScanText(std::string_view text, std::string_view pattern, std::initializer_list<ScanTarget> targets)
{
    std::size_t t = 0;
    int read = 0;
    auto target = targets.begin();
    auto skip_white = [&] {
        while (t < text.size() && IsWhite(text[t]))
            ++t;
    };
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        if (IsWhite(c)) {
            // No white space in the text is a match too, so a blank before a comma in the pattern
            // also accepts "1.5,2".
            skip_white();
            continue;
        }
        if (c == '%' && pattern.substr(p, 2) == "%d") {
            ++p;
            skip_white();
            std::size_t i = t;
            bool negative = false;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                negative = text[i++] == '-';
            const std::size_t digits = i;
            long long v = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // Once v exceeds INT_MAX + 1, further digits are consumed but no longer added, so
                // a long run of digits cannot overflow v; the clamp below then saturates it.
                if (v <= static_cast<long long>(INT_MAX) + 1)
                    v = v * 10 + (text[i] - '0');
                ++i;
            }
            // A sign without digits, a missing target or a target of the other type ends the scan;
            // values stored before stay stored.
            if (i == digits || target == targets.end() || !std::holds_alternative<int*>(*target))
                return read;
            if (negative)
                v = -v;
            v = std::clamp<long long>(v, INT_MIN, INT_MAX);
            *std::get<int*>(*target++) = static_cast<int>(v);
            t = i;
            ++read;
            continue;
        }
        if (c == '%' && pattern.substr(p, 3) == "%lg") {
            p += 2;
            skip_white();
            double v = 0.0;
            std::size_t used = 0;
            if (!qx::ParseDoublePrefix(text.substr(t), v, &used) || target == targets.end() ||
                !std::holds_alternative<double*>(*target))
                return read;
            *std::get<double*>(*target++) = v;
            t += used;
            ++read;
            continue;
        }
        if (t >= text.size() || text[t] != c)
            return read;
        ++t;
    }
    return read;
}

bool CProcessingFormulas::RefinePeakPosition(const double* values, int count, int index, double start,
                                             double step, double& position)
{
    // Set first, so that each early return below leaves the plain channel position.
    position = start + index * step;
    if (values == nullptr || index - 3 < 0 || index + 3 >= count)
        return true;
    double q[7];
    for (int k = 0; k < 7; ++k)
        q[k] = values[index - 3 + k] - values[index];
    // The window narrows as the peak falls off steeply on its low side.
    const double tolerance = 0.05 * values[index];
    // With a peak of 100 the tolerance is 5: a point three channels below the peak and within 5 of
    // it selects all seven points, otherwise such a point two channels below selects five, else
    // three are used.
    int first = 2, rows = 3;
    if (std::fabs(q[0]) <= tolerance) {
        first = 0;
        rows = 7;
    } else if (std::fabs(q[1]) <= tolerance) {
        first = 1;
        rows = 5;
    }
    double ones[7], u[7], u2[7];
    for (int r = 0; r < rows; ++r) {
        const double offset = first + r - 3;
        ones[r] = 1.0;
        u[r] = offset;
        u2[r] = offset * offset;
    }
    const double* columns[3] = {ones, u, u2};
    double c[3] = {0.0, 0.0, 0.0};
    CSVDecom solver(rows, 3);
    if (!solver.DecomposeColumns(columns, 0) || !solver.Solve(q + first, rows, c))
        return true;
    if (std::fabs(c[2]) > 1e-200) {
        // Vertex of c0 + c1 u + c2 u^2 in channels from index: c1 = 0.4 and c2 = -1 give 0.2. A
        // vertex outside the seven-point span is not used.
        const double offset = c[1] / (-2.0 * c[2]);
        if (offset >= -3.0 && offset <= 3.0)
            position += offset * step;
    }
    return true;
}

double CProcessingFormulas::EscapeDepthRatio(double e1, int type, double e2, double parameter)
{
    if (type == 1)
        return std::fabs(parameter) > kTiny ? std::pow(e1 / e2, parameter) : 1.0;
    if (type < 2 || type > 6)
        return 1.0;
    double l1 = 0.0, l2 = 0.0;
    if (type == 3) {
        l1 = 0.73 + 0.0095 * std::pow(e1, 0.872);
        l2 = 0.73 + 0.0095 * std::pow(e2, 0.872);
    } else if (type == 5) {
        l1 = Tpp2mLength(e1);
        l2 = Tpp2mLength(e2);
    } else {
        l1 = EffectiveAttenuationLength(e1);
        l2 = EffectiveAttenuationLength(e2);
    }
    if (type == 6) {
        // Signal from a layer of thickness parameter; for a thick layer the exponentials vanish
        // and the ratio tends to l2 / l1.
        const double f1 = l1 * (1.0 - std::exp(-parameter / l1));
        const double f2 = l2 * (1.0 - std::exp(-parameter / l2));
        return (f1 > kTiny && parameter > kTiny) ? f2 / f1 : f1;
    }
    if (!(l1 > kTiny))
        return l1;
    if (type == 4) {
        // The same factor z^0.38 as in AttenuationLengthFormula, here with z fixed at 4; about
        // 1.69.
        const double k = std::pow(4.0, 0.38);
        return (l2 / l1) * std::exp(parameter / (l1 / k)) / std::exp(parameter / (l2 / k));
    }
    return l2 / l1;
}

double CProcessingFormulas::AttenuationLengthFormula(double e1, double i1, double e2, double i2, double z)
{
    if (!(e1 >= kTiny) || !(i1 >= kTiny) || !(e2 >= kTiny) || !(i2 >= kTiny) || !(z >= kTiny))
        return -1.0;
    const double l1 = EffectiveAttenuationLength(e1) / std::pow(z, 0.38);
    const double l2 = EffectiveAttenuationLength(e2) / std::pow(z, 0.38);
    if (e2 > e1 && i1 * l2 < i2 * l1) {
        if (!(std::fabs(l2 - l1) > kTiny) || !(l1 > kTiny) || !(l2 > kTiny))
            return -1.0;
        const double k = std::pow(4.0, 0.38);
        // Solves (i2 / l2) / (i1 / l1) = exp(t / l1 - t / l2) for t, then divides by k. l2 exceeds
        // l1 here because the length grows with energy, so the result is positive.
        return std::log((i2 / l2) / (i1 / l1)) * l1 * l2 / (l2 - l1) / k;
    }
    // The ratio in g runs from about l2 / l1 for a thin layer to 1 for a thick one, so a thickness
    // exists only when r lies between these.
    const double r = i1 * l2 / (i2 * l1);
    auto g = [&](double t) { return r - (1.0 - std::exp(-t / l1)) / (1.0 - std::exp(-t / l2)); };
    double low = 0.001, high = 1000.0;
    double g_low = g(low);
    // Mended: without a change of sign there is no thickness to find; the
    // search would otherwise creep up to its upper end and report 1000.
    if (!(g_low * g(high) <= 0.0))
        return -1.0;
    for (int k = 0; k < 100000 && low != high; ++k) {
        const double mid = (low + high) / 2.0;
        // Once low and high are neighbouring doubles their middle equals one of them, which ends
        // the search well before the loop limit.
        if (mid == low || mid == high)
            break;
        const double g_mid = g(mid);
        if (g_low * g_mid < 0.0) {
            high = mid;
        } else {
            low = mid;
            g_low = g_mid;
        }
    }
    return (low + high) / 2.0;
}
