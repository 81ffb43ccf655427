// The drivers of component fits: Levenberg-Marquardt or simplex fits over
// one or several blocks, on the fit points of quant/blocks/BlockFitStatistics.h.
#pragma once

#include <vector>

class CComponent;
class CVamasBlock;
class CVamasFile;

class CFindPeakFit {
public:
    // iterate 1: Levenberg-Marquardt fit of the components to the block's fit
    // points (at most 200 iterations), kept when the chi-square did not grow.
    // iterate 0: chi-square, degrees of freedom and, for 0 < size <= 3n, the
    // leading size x size covariance of the present components. `uniform`
    // gives every point weight 1. FALSE without fit points or dwell time, or
    // when the components' links run in a circle.
    bool FindAndFit(const CVamasBlock* block, int iterate, std::vector<CComponent>& components, double& objective,
                    double& degrees_of_freedom, int uniform, double* covariance, int size);
    // The same over every point of the listed blocks of a file, each
    // block's data divided by its dwell time; with `simplex` up to 10
    // restarted simplex runs instead of Levenberg-Marquardt.
    bool FitPeaks(int simplex, const CVamasFile* file, const std::vector<int>& block_indices, int iterate,
                  std::vector<CComponent>& components, double& objective, double& degrees_of_freedom, int uniform,
                  double* covariance, int size);
};
