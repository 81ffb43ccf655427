/*
 * Least-squares polynomial fitting and the matching evaluation. Fit maps the points to a variable
 * u and a right-hand side b, builds a matrix of powers of u and has CSVDecom solve it. Evaluate
 * needs the same log_log choice and, in the normalised basis, the Normalisation that Fit wrote,
 * because the coefficients describe the mapped points and not the raw ones.
 */
#include "processing/TransmissionFit.h"

#include "multivariate/SVDecom.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

double Horner(const std::vector<double>& c, double t)
{
    // Needs at least one coefficient. For c = {1, 2, 3} and t = 2, p runs 3, 8, 17, which is 1 +
    // 2*2 + 3*4.
    double p = c.back();
    for (std::size_t k = c.size() - 1; k-- > 0;)
        p = p * t + c[k];
    return p;
}

}  // namespace

bool CTransmissionFit::Fit(int degree, const std::vector<double>& x, const std::vector<double>& y,
                           std::vector<double>& coefficients, bool log_log, Normalisation* norm)
{
    coefficients.clear();
    const std::size_t n = x.size();
    // Widened before the addition so that the largest int degree cannot overflow.
    const long long m = static_cast<long long>(degree) + 1;
    if (n < 2 || y.size() != n || m < kMinCoefficients || m > kMaxCoefficients || n < static_cast<std::size_t>(m))
        return false;
    // Work arrays that cannot be allocated make a failed fit.
    try {
        std::vector<double> u(n), b(n);
        if (log_log) {
            for (std::size_t i = 0; i < n; ++i) {
                // The negated comparison also rejects NaN, which a plain "<=" would let through.
                if (!(x[i] > 1e-200) || !(y[i] > 1e-200))
                    return false;
                u[i] = std::log10(x[i]);
                b[i] = std::log10(y[i]);
            }
        } else {
            double largest = 0.0;
            for (double v : y)
                largest = std::max(largest, std::fabs(v));
            Normalisation local;
            // All-zero data keep scale 1, avoiding a division by zero. With x from 2 to 10 and a
            // largest |y| of 200, scale is 0.005, centre 6 and range 8, so u runs from -0.5 to
            // 0.5.
            local.scale = largest > 0.0 ? 1.0 / largest : 1.0;
            const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
            local.centre = (*hi + *lo) / 2.0;
            local.range = *hi - *lo;
            if (norm)
                *norm = local;
            if (!(local.range > 1e-200))
                return false;
            for (std::size_t i = 0; i < n; ++i) {
                u[i] = (x[i] - local.centre) / local.range;
                b[i] = y[i] * local.scale;
            }
        }
        const int columns = static_cast<int>(m);
        std::vector<std::vector<double>> design(static_cast<std::size_t>(columns), std::vector<double>(n, 1.0));
        // Column k holds u to the power k, each made from the one before; column 0 stays at ones
        // for the constant term.
        for (int k = 1; k < columns; ++k)
            for (std::size_t i = 0; i < n; ++i)
                design[k][i] = design[k - 1][i] * u[i];
        std::vector<const double*> pointers;
        for (const auto& column : design)
            pointers.push_back(column.data());
        std::vector<double> solution(static_cast<std::size_t>(columns), 0.0);
        CSVDecom svd(static_cast<int>(n), columns);
        // A failed decomposition or solve is a failed fit, not a polynomial of
        // zeros; so is a solution that is not finite (data that are not).
        if (!svd.DecomposeColumns(pointers, 0) || !svd.Solve(b.data(), static_cast<int>(n), solution.data()))
            return false;
        for (double c : solution)
            if (!std::isfinite(c))
                return false;
        coefficients = std::move(solution);
        return true;
    } catch (const std::bad_alloc&) {
        coefficients.clear();
        return false;
    }
}

double CTransmissionFit::Evaluate(const std::vector<double>& coefficients, double x, bool log_log,
                                  const Normalisation& norm)
{
    if (coefficients.size() < 2)
        return 1.0;
    if (log_log)
        return std::pow(10.0, Horner(coefficients, std::log10(x)));
    if (!(norm.range > 1e-200))
        return 1.0;
    // Dividing by scale returns to the units of y: a polynomial value of 0.5 with scale 0.005
    // gives 100.
    return Horner(coefficients, (x - norm.centre) / norm.range) / norm.scale;
}
