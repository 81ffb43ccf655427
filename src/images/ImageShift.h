// Moving the pixels of images within frames of their own size, into a new
// document: a shift by a dragged vector (whole, or in proportion to the
// label value) and the copy of every even column over the odd one beside it.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Shifts by t (x2 - x1, y2 - y1): t = 1, or with `scaled` t = (v - lo) / (hi
// - lo) over the label values v of the images, lo and hi being va and vb
// when they differ and the smallest and largest v otherwise. Uncovered pixels
// take the source's first value. "_Shifted".
int ShiftImages(bool scaled, const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2,
                int y2, double va, double vb);
// Every odd column repeats the even column to its left. "_copy_line".
int CopyImageColumns(const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
