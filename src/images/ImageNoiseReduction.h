// Noise reduction of images by the dominant factor of their 3 x 3 (or
// 2 x 2) neighbourhoods, in place on each block's first variable, and the
// split of images into four parity images reduced together.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Every 3 x 3 window of an image is one row of a nine-column matrix; the
// window's top-left column is projected on the matrix's dominant left
// singular vector and written to the window's centre. The border pixels keep
// their values. Needs a "MAPSV" file and images of at least 6 x 6 pixels
// (at most kMaxPixels), treated in order, each with the history line "calc
// MAF Noise Reduced Image x9" before its checks: at the first failure (0)
// the images before it keep their new values and the rest are untouched.
// Returns 1 on success.
int MAFNoiseReduceImages(CVamasFile* file, const std::vector<int>& blocks);

// The reduction of one image of width x height values (both at least 3):
// the new interior values into `out` (a copy of `values` beforehand).
// False when the decomposition fails.
bool MAFReduceImage(const double* values, int width, int height, std::vector<double>& out);

// Replaces the first column (every column with `every_column`) by its
// projection on the columns' dominant left singular vector; columns of
// zeros stay. False when the decomposition fails.
bool ProjectOnDominantFactor(std::vector<std::vector<double>>& columns, bool every_column);

// The 2 x 2 form, which no command runs: the four window columns of each
// image, each projected on their dominant factor, become result blocks
// 4i .. 4i + 3 of (W - 1) x (H - 1) pixels in a new "_MAF" document, and
// each image takes its new first column in place (the last column and row
// repeat their neighbours, the last pixel keeps its value; history "calc
// MAF Noise Reduced Image"), in order as the 3 x 3 form: a failure, or no
// document, leaves the images treated before it changed. "MAPSV" images of
// at least 4 x 4. 1 on success.
int MAFNoiseReduceImages2x2(const CImageSource& source, const std::vector<int>& blocks);

// Each image split by pixel parity into four (W div 2) x (H div 2) images,
// projected together on their dominant factor, in a new "_MAF" document;
// the sources are not changed. No command runs it. 1 on success.
int MAFSplitImages(const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
