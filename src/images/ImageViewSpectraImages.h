// Spectra laid out as images, each into a new "_image" document: the
// variables of a block as the rows of one image, a set of spectra stacked
// into one image, and the covariance (or angle) image of a set of spectra.
// The source is never changed; a failure opens nothing.
#pragma once

#include "images/ImageFrame.h"

#include <vector>

namespace images {

// Largest side of a covariance image.
constexpr int kMaxCovarianceSide = 1024;

// One image per block of at least 3 variables of at least 3 points: its
// variable j becomes row j.
bool SpectraToImages(const CImageSource& source, const std::vector<int>& blocks);
// One image of at least 3 spectra of at least 3 points: block i (its active
// variable) fills row N - 1 - i.
bool StackSpectraToImage(const CImageSource& source, const std::vector<int>& blocks);
// Below 1024 spectra the S x S image of the dot products of their active
// variables (with `angles`, the angles between them in degrees, zero on the
// diagonal); from 1024 spectra on the P x P image of the channels' cross
// products over the spectra (P at most 1024).
bool CovarianceImage(const CImageSource& source, const std::vector<int>& blocks, bool angles);

}  // namespace images
