// Fitting a block's components and region backgrounds over one block or
// several, and the convergence flag a propagated fit leaves on the block.
// The fit statistics alone are in quant/blocks/BlockFitStatistics.h.
#pragma once

#include <vector>

class CVamasBlock;
class CVamasFile;

// fit 1: Levenberg-Marquardt (after a simplex pre-fit when prefit_mode is
// 1; the simplex alone for a data line shape); fit 0: chi-square,
// degrees of freedom and, with a buffer, the leading covariance only.
int FitComponents(CVamasBlock& block, int fit, double* covariance, int dimension, int prefit_mode);
// Simplex passes over areas, positions, then all parameters (`limit` steps
// each), from the block's present components.
int SimplexPrefit(CVamasBlock& block, int limit);
// The staged simplex fit that data line shapes take; its last pass runs up
// to `limit` steps.
int SimplexFit(CVamasBlock& block, int limit);
// The components fitted to the listed blocks of `file` together (a simplex
// with `simplex` or a data line shape, else Levenberg-Marquardt); fit 0:
// chi-square, degrees of freedom and the leading covariance only. 0 without
// a file.
int FitComponentsOverBlocks(CVamasBlock& block, int simplex, const CVamasFile* file,
                            const std::vector<int>& block_indices, int fit, double* covariance, int dimension);
// Simplex over the components and the adjustable region backgrounds
// together, up to `limit` steps a cycle.
int FitComponentsAndBackgrounds(CVamasBlock& block, int limit);
// Simplex over each region with an adjustable step background in turn
// (`initialise`: from a first guess out of the region's data range).
int OptimiseRegionBackgrounds(CVamasBlock& block, int limit, int initialise);
// The "PROPAGATION_CONVERGED" additional parameter as an integer (0 when
// it is not a number; 1 when absent), kept as the block's flag.
int GetPropagationConverged(CVamasBlock& block);
