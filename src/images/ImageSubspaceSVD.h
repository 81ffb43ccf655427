// Leading factor images of an image set by a two-sided subspace iteration
// whose orthogonalisations run on the iterative SVD engine, without forming
// a cross-product matrix. The a = min(factors, n) results are mutually
// orthogonal images, each of the norm of its factor, in a new document; the
// inputs are not changed.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Start vectors of random positive pixel patterns. " rand_iSVD",
// "_randISVD". False (nothing made) for a < 2 or an unsuitable image.
bool RandomisedIterativeSVDImages(const CImageSource& source, const std::vector<int>& blocks, int factors);
// Start vectors the sums of consecutive groups of n / a images (the last
// group takes the rest). " subspace_iSVD", "_subspaceISVD".
bool SubspaceIterativeSVDImages(const CImageSource& source, const std::vector<int>& blocks, int factors);

// The start vectors of the subspace form: `a` vectors of `length` values.
void GroupSumStartVectors(const std::vector<const double*>& inputs, int a, int length,
                          std::vector<std::vector<double>>& start);

}  // namespace images
