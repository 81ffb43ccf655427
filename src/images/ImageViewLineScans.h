// Line scans through the images of a "MAPSV" file between two pixels or
// across a band of rows, each into a new "_LineScan" document of one block
// per image, and the field of view that makes a drawn line a given length.
#pragma once

#include "images/ImageFrame.h"

#include <vector>

namespace images {

// Points of a line scan between two pixels.
constexpr int kLineScanPoints = 512;

// 512 samples from (x1, y1) to (x2, y2), the nearest pixel each (0 outside
// the image), over the distance in field-of-view units (pixels when unset).
bool MakeLineScan(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2);
// The column sums of rows y1..y2 (either order) from column x1 on: the
// band's width when it is more than 3 columns, else 512 columns.
bool MakeBandLineScan(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2);
// The field of view (x, y) of `block` that makes the line `length` long,
// cut to three decimals; an extent under one pixel leaves its side unset
// (1e37), a line within 11.25 degrees of an axis sets both from that axis.
// False for a line of no length.
bool FieldOfViewFromLine(const CVamasBlock& block, int x1, int y1, int x2, int y2, double length, double& x,
                         double& y);

}  // namespace images
