/*
 * Sums the eigenvalues left out when k factors are kept and turns each sum into a row of error
 * figures.
 */
#include "multivariate/FactorIndicators.h"

#include <cmath>

std::vector<SFactorIndicatorRow> CFactorIndicators::Compute(const std::vector<double>& eigenvalues, int rows,
                                                            double mean_square_norm)
{
    const long long c = static_cast<long long>(eigenvalues.size());
    std::vector<SFactorIndicatorRow> result;
    if (c < 1 || rows <= c)
        return result;
    result.resize(static_cast<std::size_t>(c));
    const double scale = mean_square_norm > 0.0 ? mean_square_norm : 1.0;
    for (long long k = 1; k < c; ++k) {
        double s = 0.0;
        bool valid = true;
        for (long long i = k; i < c; ++i) {
            const double e = eigenvalues[static_cast<std::size_t>(i)];
            // The negated test also catches NaN; a bad value at position i spoils each row with k
            // <= i.
            if (!(e >= 0.0)) {
                valid = false;
                break;
            }
            s += e;
        }
        SFactorIndicatorRow& row = result[static_cast<std::size_t>(k - 1)];
        row.m_valid = valid;
        if (!valid)
            continue;
        const double remaining = static_cast<double>(c - k);
        // For eigenvalues 8 and 2, rows 4 and scale 1, k = 1 gives sqrt(2 / 4) = 0.707, then 0.5
        // and 0.707.
        row.m_real_error = std::sqrt(scale * s / (static_cast<double>(rows) * remaining));
        row.m_imbedded_error = row.m_real_error * std::sqrt(static_cast<double>(k) / static_cast<double>(c));
        row.m_indicator = row.m_real_error / (remaining * remaining);
    }
    return result;
}
