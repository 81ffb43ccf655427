// Least squares of spectra: a target explained as a linear combination of
// basis columns, unconstrained or with non-negative coefficients. Columns
// are arrays of `points` doubles; the solves run on CSVDecom.
#pragma once

#include <span>
#include <string>

namespace calculator {

// Singular values at or below this fraction of the largest count as zero
// when the rank of a basis is judged.
inline constexpr double kRankTolerance = 1e-12;

// The number of basis columns that are linearly independent (singular values
// above kRankTolerance times the largest); -1 when the matrix cannot be
// decomposed (no columns, fewer points than columns).
int BasisRank(std::span<const double* const> columns, int points);

// x minimising |A x - target| for the columns of A. False with `message` set
// when the columns are fewer points than columns, not independent (rank
// deficient: no unique solution) or cannot be decomposed; x is then unchanged.
bool SolveLeastSquares(std::span<const double* const> columns, int points, const double* target, double* x,
                       std::string& message);

// Non-negative coefficients (nB = columns.size() values) by a breadth-first
// search over subsets of the basis: the full set first; a subset whose
// least-squares solution has a negative coefficient queues its subsets one
// member smaller (each subset once), the others compete by the residual over
// the points where the target is not zero. At most 1000 solves; coefficients
// all 0 when no subset solves without a negative one. `work` holds nB column
// pointers of `points` doubles each. False (nothing written) unless there are
// columns, points > 1 and all arrays are given.
bool NonNegativeLeastSquares(std::span<const double* const> columns, std::span<double* const> work,
                             const double* target, double* coefficients, int points);

// The text of a rank-deficient basis, for the user.
std::string RankDeficientMessage(int rank, int columns);

}  // namespace calculator
