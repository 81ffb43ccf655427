/*
 * Pulls the strongest directions out of a set of vectors one at a time by power iteration. Each
 * round sharpens a unit direction p against the vectors, stores p times its size sigma as a table
 * row, then subtracts p's share from every vector, so the next round sees only what is left. The
 * vectors are therefore used up as working storage, and the sizes of successive factors decide
 * when to stop.
 */
#include "multivariate/Nipals.h"

#include "svd/RowKernels.h"

#include <cmath>


int CNipals::Run(std::span<double* const> vectors, int n, int factors, bool keep_going, std::vector<double>& table,
                 int& passes)
{
    passes = 0;
    const int m = static_cast<int>(vectors.size());
    if (m < 1 || n < 1 || factors < 1)
        return 0;
    table.assign(static_cast<std::size_t>(factors) * static_cast<std::size_t>(n), 0.0);
    std::vector<double> p(static_cast<std::size_t>(n));
    std::vector<double> s(static_cast<std::size_t>(m));
    bool go_on = true;
    double rel_prev = 1.0;
    double rho = 1.0;
    double delta_prev = 1e200;
    int found = 0;
    for (int f = 0; f < factors && (go_on || keep_going); ++f) {
        const double root_n = std::sqrt(static_cast<double>(n));
        for (double& v : p)
            v = 1.0 / root_n;
        double sigma = root_n;
        double sigma_prev = root_n;
        double delta = 1e200;
        int count = 0;
        for (int pass = 0; pass < 70; ++pass) {
            // At least two passes run, because the first delta is measured against the starting
            // value root_n and not against a real length. The negated test also ends the loop when
            // delta is NaN.
            if (pass >= 2 && !(delta > 1e-5 * sigma))
                break;
            ++count;
            double ss = 0.0;
            for (int i = 0; i < m; ++i) {
                s[static_cast<std::size_t>(i)] = svdrows::Dot(p.data(), vectors[static_cast<std::size_t>(i)], n);
                ss += s[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(i)];
            }
            const double s_length = std::sqrt(ss);
            if (s_length > 1e-200)
                for (double& v : s)
                    v /= s_length;
            for (double& v : p)
                v = 0.0;
            for (int i = 0; i < m; ++i) {
                const double si = s[static_cast<std::size_t>(i)];
                const double* x = vectors[static_cast<std::size_t>(i)];
                for (int j = 0; j < n; ++j)
                    p[static_cast<std::size_t>(j)] += si * x[j];
            }
            const double length = std::sqrt(svdrows::Dot(p.data(), p.data(), n));
            if (length > 1e-200) {
                for (double& v : p)
                    v /= length;
                sigma = length;
                delta = std::fabs(sigma_prev - sigma);
                sigma_prev = sigma;
            }
        }
        passes += count;
        if (f == 0) {
            if (sigma > 1e-200)
                rho = 1.0 / sigma;
        } else {
            const double rel = sigma * rho;
            const double d = std::fabs(rel_prev - rel);
            // The size relative to the first factor must still be changing. With sigmas 100, 40
            // and 39.995, rel goes from 0.4 to 0.39995, so d is 0.00005 and the third factor is
            // the last, though it is still stored.
            go_on = !(d <= 1e-4 || (d < 0.01 && count > 30));
            rel_prev = rel;
        }
        if (std::fabs(delta_prev - delta) < 1e-5 * sigma && f > 3)
            go_on = false;
        delta_prev = delta;
        ++found;
        double* row = table.data() + static_cast<std::size_t>(f) * static_cast<std::size_t>(n);
        for (int j = 0; j < n; ++j)
            row[j] = p[static_cast<std::size_t>(j)] * sigma;
        for (int i = 0; i < m; ++i) {
            double* x = vectors[static_cast<std::size_t>(i)];
            const double t = svdrows::Dot(p.data(), x, n);
            // With p at unit length, t times p is the part of x along p; a zero p removes nothing.
            for (int j = 0; j < n; ++j)
                x[j] -= t * p[static_cast<std::size_t>(j)];
        }
    }
    return found;
}
