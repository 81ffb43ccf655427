// An image series rebuilt from the two leading factors of every image and
// its two neighbours (no mean removed), once or repeated until it settles.
// Results open as a new document "_x4"; the source is only read. No
// command runs these.
#pragma once

#include "images/ImageFrame.h"

#include <array>

namespace images {

// The two leading eigenvectors (largest eigenvalues first) of the 3 x 3
// matrix of sums of products of a, b and c, from its characteristic cubic.
// False when the cubic has no three distinct real roots or a vector cannot
// be formed.
bool LeadingTripleFactors(const double* a, const double* b, const double* c, long long n,
                          std::array<double, 3>& first, std::array<double, 3>& second);

// Each middle image of every triple of neighbours (and the first and last
// image with their triples) replaced by its projections on the two factors'
// score images. Fewer than three images give a document of empty blocks.
int ReconstructImageSeries(const CImageSource& source, const std::vector<int>& blocks);

// The reconstruction repeated over a working copy of at least four images,
// at most 12 passes, until every image changes by a mean of at most 1e-4 of
// its largest value (at least 1). `type` 2 keeps both factors, 1 the first;
// any other keeps the second only where the first leaves a residual above
// 0.9 of the second's contribution.
int ReconstructImageSeriesIterative(int type, const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
