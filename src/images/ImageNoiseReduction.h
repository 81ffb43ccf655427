// Noise reduction of images by the dominant factor of their 3 x 3
// neighbourhoods, in place on each block's first variable.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Every 3 x 3 window of an image is one row of a nine-column matrix; the
// window's top-left column is projected on the matrix's dominant left
// singular vector and written to the window's centre. The border pixels keep
// their values. Needs a "MAPSV" file and images of at least 6 x 6 pixels
// (at most kMaxPixels). Every image is checked and reduced before any is
// written: on failure (0) nothing changes. History "calc MAF Noise Reduced
// Image x9". Returns 1 on success.
int MAFNoiseReduceImages(CVamasFile* file, const std::vector<int>& blocks);

// The reduction of one image of width x height values (both at least 3):
// the new interior values into `out` (a copy of `values` beforehand).
// False when the decomposition fails.
bool MAFReduceImage(const double* values, int width, int height, std::vector<double>& out);

}  // namespace images
