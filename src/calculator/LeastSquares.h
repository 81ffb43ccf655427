// Least squares of spectra: a target explained as a linear combination of
// basis columns with non-negative coefficients. Columns
// are arrays of `points` doubles; the solves run on CSVDecom.
#pragma once

#include <span>
#include <string>

namespace calculator {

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

}  // namespace calculator
