// The points a component fit of a block runs on, and the statistics of the
// components over them: chi-square, degrees of freedom and covariance.
#pragma once

#include <vector>

class CComponent;
class CLMautofit;
class CVamasBlock;

// Abscissa, data and background of every point inside a region that holds
// a component or has a step-type background, each point once.
bool FindPeaksInBlock(const CVamasBlock& block, std::vector<double>& xs, std::vector<double>& ys,
                      std::vector<double>& bs);
// The block's fit points as a fit takes them: abscissa, data less
// background, the deviation of each point (1 with `uniform`, else the
// square root of its counts, at least 1) and the block's dwell time. FALSE
// with fewer than two points or without a dwell time.
bool GetBlockFitData(const CVamasBlock& block, int uniform, std::vector<double>& xs, std::vector<double>& data,
                     std::vector<double>& deviations, double& dwell);
// Chi-square, degrees of freedom and, for 0 < size <= 3n, the leading
// size x size covariance of `components` over prepared points (the model
// divided by `divisor`). FALSE only when the components' links run in a
// circle.
bool EvaluateComponentFit(CLMautofit& fit, std::vector<CComponent>& components, double divisor,
                          const std::vector<double>& data, const std::vector<double>& abscissa,
                          const std::vector<double>& deviations, int uniform, double& objective,
                          double& degrees_of_freedom, double* covariance, int size);
// The chi-square and degrees of freedom of the block's present components
// over its fit points, kept on the block, and with a buffer the leading
// dimension x dimension covariance. 0 without fit points or dwell time, or
// when the components' links run in a circle.
int CalculateFitStatistics(CVamasBlock& block, double* covariance, int dimension);
