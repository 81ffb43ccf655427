// The least-squares polynomial fit of a block's active variable.
#pragma once

#include <vector>

class CVamasBlock;

// Replaces the active variable by the polynomial of `terms` coefficients
// (1 to 35) fitted to (x, y), evaluated on the block's abscissa; 0, with
// the variable unchanged, for a bad term count, fewer than terms + 2
// points, a zero width of x or a failed solve.
int FitPolynomialToActiveVariable(CVamasBlock& block, int terms, const std::vector<double>& x,
                                  const std::vector<double>& y);
