// Point-by-point arithmetic between the two blocks of the active tile (the
// first changes in place, over every corresponding variable), the Hill
// overlayer thickness, and the sharing of a reference image's intensity over
// a set of images.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Attenuation length and emission angle (degrees) of the Hill equation.
struct CHillParameters {
    double length = 1.0;
    double angle_degrees = 0.0;
};

enum EImageArithmetic {
    kImageSum = 0,
    kImageDifference = 1,
    kImageProduct = 2,
    kImageQuotient = 3,
    kImageRelativeDifference = 4,
    kImageHill = 5,
};

// a = the first tile block, b = the second; `code` outside 0..5 is a sum.
// Everything is checked before a value changes: a tile without two blocks
// only refreshes; unequal variable or point counts, or a division by an image
// with no value above 1e-200 in size, are refused with a message and change
// nothing.
CInPlaceResult ImageArithmetic(CVamasFile* file, const std::vector<int>& tile_blocks, int code,
                               const CHillParameters& hill = {});

// Shares the reference (the one tile block) over the selected images: at
// each pixel every selected value v > 0 becomes r * v / S, S the sum of the
// positive values there, and everything else 0.
CInPlaceResult ImageProportion(CVamasFile* file, const std::vector<int>& tile_blocks,
                               const std::vector<int>& selected);

}  // namespace images
