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
// Every row of every image as a scan ("_LineScanByRows"): image j, scan k is
// block j * H + k, holding row H - 1 - k. Needs H >= 1 and W >= 3.
bool MakeLineScansByRows(const CImageSource& source, const std::vector<int>& blocks);
// Every column likewise ("_LineScanByColumns"): image j, scan k is block
// j * W + k, holding column W - 1 - k.
bool MakeLineScansByColumns(const CImageSource& source, const std::vector<int>& blocks);
// The profile of image `block` along the line: 512 samples of the nearest
// pixel, with its column and row (0, -1, -1 outside the image). False for a
// missing block or values, a file that is not "MAPSV" or an empty grid.
bool SampleImageLine(const CVamasFile& file, int block, int x1, int y1, int x2, int y2, std::vector<double>& values,
                     std::vector<int>& columns, std::vector<int>& rows);
// Per image of a "MAPSV" set (at least three) the sum of the pixels of the
// rectangle (x1, y1)-(x2, y2), inclusive and ordered, per second of dwell
// time, and the image's label value. False, with the entries filled so far,
// when an image is missing.
bool SumImageSetRectangle(const CVamasFile& file, const std::vector<int>& images, int x1, int y1, int x2, int y2,
                          std::vector<double>& sums, std::vector<double>& labels);
// The field of view (x, y) of `block` that makes the line `length` long,
// cut to three decimals; an extent under one pixel leaves its side unset
// (1e37), a line within 11.25 degrees of an axis sets both from that axis.
// False for a line of no length.
bool FieldOfViewFromLine(const CVamasBlock& block, int x1, int y1, int x2, int y2, double length, double& x,
                         double& y);

}  // namespace images
