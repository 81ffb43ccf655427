// Neighbourhood filters over one image grid (width x height doubles, row
// after row). Each pass reads a copy taken before it and writes `values`.
// Neighbours outside the grid are clamped to its edge unless said otherwise.
#pragma once

#include <vector>

namespace images {

// 3 x 3 mean (weights 1/9) of the points two or more away from every edge.
void MeanInner3x3(double* values, int width, int height);
// 3 x 3 mean (weights 1/9) of every point.
void Mean3x3(double* values, int width, int height);
// Ten passes of a three-point mean along x, then along y.
void SeparableMean(double* values, int width, int height, int passes = 10);
// Relative spike: m the mean of the eight neighbours; v becomes m when
// v - m > m * fraction.
void RelativeSpikeFilter(double* values, int width, int height, double fraction);
// Outliers: min of the nine points, m the mean of the eight neighbours;
// v becomes m when |v - m| > |m - min| * fraction.
void OutlierFilter(double* values, int width, int height, double fraction);
// Positive spikes: min of the eight neighbours, m the mean of the neighbours
// inside the grid; v becomes m when |v - m| > |m - min| * fraction and v > m.
void PositiveSpikeFilter(double* values, int width, int height, double fraction);
// Outliers in flat surroundings: as OutlierFilter, but only where the four
// side sums differ pairwise by less than |m| * (1 - fraction).
void FlatOutlierFilter(double* values, int width, int height, double fraction);

}  // namespace images
