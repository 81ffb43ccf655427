// Block routines over vector sets: triangular factor of a tall set and
// linear combinations of a set.
#include "svd/RowKernels.h"

#include <algorithm>
#include <cmath>

namespace svdrows {

// Folds the rows of a tall set of columns into the small triangle R, and separately forms weighted
// sums of such vectors, both working on a slice of rows at a time. In TriangularFactor each block
// is copied into C, then step j reflects row j of R together with the whole block, which clears
// column j of the block and updates the columns to its right. Only R carries over to the next
// block. CombineVectors shares no state with it. Both work two doubles at a time and finish odd
// lengths with scalar loops.
bool TriangularFactor(const double* const* x, int n, int m, std::vector<double>& R, std::vector<double>& C)
{
    // A block holds about 32768 values: n = 100 gives 327 rows, while n = 2000 gives 16, raised to
    // 32. The upper bound max(m, 32) never drops below the lower one, as std::clamp requires, and
    // max(n, 1) avoids dividing by zero.
    const int block = std::clamp(32768 / std::max(n, 1), 32, std::max(m, 32));
    // R has to start as zeros, because the first block is reduced against it just as later blocks
    // are reduced against the triangle so far.
    if (!Allocate(R, static_cast<std::size_t>(n) * n) || !Allocate(C, static_cast<std::size_t>(block) * n))
        return false;
    for (int r0 = 0; r0 < m; r0 += block) {
        const int rows = std::min(block, m - r0);
        // Columns are packed with a stride of rows, not block, so a shorter last block is
        // contiguous too; each later offset into C relies on this stride.
        for (int j = 0; j < n; ++j)
            std::copy(x[j] + r0, x[j] + r0 + rows, C.data() + static_cast<std::size_t>(j) * rows);
        for (int j = 0; j < n; ++j) {
            double* v = C.data() + static_cast<std::size_t>(j) * rows;
            double& diag = R[static_cast<std::size_t>(j) * n + j];
            const double alpha = diag;
            const double below = SumSquares(v, rows);
            // With nothing below the diagonal no reflection is needed, and an all-zero column
            // would otherwise lead to 0/0.
            if (below == 0.0)
                continue;
            double norm;
            if (std::isfinite(below) && below > 1e-280 && alpha * alpha < 1e300) {
                norm = std::sqrt(alpha * alpha + below);
            } else {
                // Squares that overflow or are tiny are summed again after division by the largest
                // magnitude. Entries of 1e200 square to infinity, but their ratios stay at most 1.
                double big = std::fabs(alpha);
                for (int i = 0; i < rows; ++i)
                    big = std::max(big, std::fabs(v[i]));
                double s = (alpha / big) * (alpha / big);
                for (int i = 0; i < rows; ++i)
                    s += (v[i] / big) * (v[i] / big);
                norm = big * std::sqrt(s);
            }
            // beta takes the sign opposite to alpha, so alpha - beta adds magnitudes and cannot
            // cancel. For alpha = 3 and v = (4): norm 5, beta -5, tau 1.6, and v becomes 4 / 8 =
            // 0.5. The reflection's leading 1, in row j of R, is implied and not stored.
            const double beta = alpha >= 0.0 ? -norm : norm;
            const double tau = (beta - alpha) / beta;
            ScaleRow(v, rows, 1.0 / (alpha - beta));
            diag = beta;
            int c = j + 1;
            for (; c + 2 <= n; c += 2) {
                // Two columns at a time: v is read once for both.
                double* c0 = C.data() + static_cast<std::size_t>(c) * rows;
                double* c1 = c0 + rows;
                double& t0 = R[static_cast<std::size_t>(c) * n + j];
                double& t1 = R[static_cast<std::size_t>(c + 1) * n + j];
                v2d d0 = Splat(0.0), d1 = Splat(0.0);
                int i = 0;
                for (; i + 2 <= rows; i += 2) {
                    const v2d vv = Load2(v + i);
                    d0 += vv * Load2(c0 + i);
                    d1 += vv * Load2(c1 + i);
                }
                double s0 = Sum(d0), s1 = Sum(d1);
                for (; i < rows; ++i) {
                    s0 += v[i] * c0[i];
                    s1 += v[i] * c1[i];
                }
                // s is tau times the product of (1, v) with the column, whose top element is in R
                // and whose remainder is in C. Both parts must be reduced by the same s.
                s0 = tau * (t0 + s0);
                s1 = tau * (t1 + s1);
                t0 -= s0;
                t1 -= s1;
                const v2d f0 = Splat(-s0), f1 = Splat(-s1);
                i = 0;
                for (; i + 2 <= rows; i += 2) {
                    const v2d vv = Load2(v + i);
                    Store2(c0 + i, Load2(c0 + i) + f0 * vv);
                    Store2(c1 + i, Load2(c1 + i) + f1 * vv);
                }
                for (; i < rows; ++i) {
                    c0[i] -= s0 * v[i];
                    c1[i] -= s1 * v[i];
                }
            }
            // At most one column is left here, when the number of columns right of j is odd.
            for (; c < n; ++c) {
                double* col = C.data() + static_cast<std::size_t>(c) * rows;
                double& top = R[static_cast<std::size_t>(c) * n + j];
                const double s = tau * (top + Dot(v, col, rows));
                top -= s;
                AddScaled(col, v, rows, -s);
            }
        }
    }
    return true;
}

void CombineVectors(const double* const* x, int nx, int m, const double* coef, int rows, double* out)
{
    // Four rows of sums for 256 elements take 8 KB of stack.
    constexpr int kBlock = 256;
    double acc[4][kBlock];
    for (int l0 = 0; l0 < m; l0 += kBlock) {
        const int len = std::min(kBlock, m - l0);
        int i = 0;
        // Each x slice is read once for four output rows; rows = 10 makes two such passes and
        // leaves two rows to the loop below.
        for (; i + 4 <= rows; i += 4) {
            for (int r = 0; r < 4; ++r)
                std::fill(acc[r], acc[r] + len, 0.0);
            for (int j = 0; j < nx; ++j) {
                const double* xj = x[j] + l0;
                const double c0 = coef[static_cast<std::size_t>(i) * nx + j];
                const double c1 = coef[static_cast<std::size_t>(i + 1) * nx + j];
                const double c2 = coef[static_cast<std::size_t>(i + 2) * nx + j];
                const double c3 = coef[static_cast<std::size_t>(i + 3) * nx + j];
                const v2d k0 = Splat(c0), k1 = Splat(c1), k2 = Splat(c2), k3 = Splat(c3);
                int l = 0;
                for (; l + 2 <= len; l += 2) {
                    const v2d v = Load2(xj + l);
                    Store2(acc[0] + l, Load2(acc[0] + l) + k0 * v);
                    Store2(acc[1] + l, Load2(acc[1] + l) + k1 * v);
                    Store2(acc[2] + l, Load2(acc[2] + l) + k2 * v);
                    Store2(acc[3] + l, Load2(acc[3] + l) + k3 * v);
                }
                for (; l < len; ++l) {
                    const double v = xj[l];
                    acc[0][l] += c0 * v;
                    acc[1][l] += c1 * v;
                    acc[2][l] += c2 * v;
                    acc[3][l] += c3 * v;
                }
            }
            // x is read again for later output rows, so out must not overlap the input vectors.
            for (int r = 0; r < 4; ++r)
                std::copy(acc[r], acc[r] + len, out + static_cast<std::size_t>(i + r) * m + l0);
        }
        for (; i < rows; ++i) {
            std::fill(acc[0], acc[0] + len, 0.0);
            for (int j = 0; j < nx; ++j)
                AddScaled(acc[0], x[j] + l0, len, coef[static_cast<std::size_t>(i) * nx + j]);
            std::copy(acc[0], acc[0] + len, out + static_cast<std::size_t>(i) * m + l0);
        }
    }
}

}  // namespace svdrows
