// Shifted image sets: copies of every image cropped at positions moved by
// whole pixels, delivered as a new document "_shifted". Any unsuitable image
// fails the whole operation (0): no document, source unchanged.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Four (W - 1) x (H - 1) copies per image, shifts (0, 0), (1, 0), (0, 1),
// (1, 1); the transition labels get " 0" .. " 3". Images of at least 4 x 4.
int MAFShiftImages(const CImageSource& source, const std::vector<int>& blocks);

// Nine (W - 2) x (H - 2) copies per image, shift k = (k mod 3, k div 3);
// the transition labels get " 0" .. " 8". Images of at least 5 x 5. No
// command runs it.
int MAFShiftImagesX9(const CImageSource& source, const std::vector<int>& blocks);

// K factor images followed by the (1, 1) crops, (W - 2) x (H - 2), of the
// images. Each of nine passes feeds the factor images and the images
// shifted in one way (by up to two pixels) to one step of subspace
// iteration, so that the factor images approximate the dominant
// K-dimensional subspace of all shifted copies. K below `used` becomes
// `used`; the first `used` factor images get the comment "MAF PCA AF
// Calculated = %d, AF Used = %d [Total %d Mins] [Total %d Secs]". The
// images must be of one size, at least 5 x 5, and K at most their number.
int MAFShiftFactorImages(const CImageSource& source, const std::vector<int>& blocks, int factors, int used);

}  // namespace images
