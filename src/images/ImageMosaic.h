// A mosaic of images taken at different stage positions: each image is
// placed by the parenthesised position line of its comment and its field of
// view, optionally turned about its centre, on one grid of 1024 pixels
// along the longer side. One-image document "_image"; the source is only
// read.
#pragma once

#include "images/ImagePositionMaps.h"

namespace images {

// The position line "( %lg m , %lg m , %lg m )  Angle: %lg degrees" of
// the block's comment: X0 = -1000 x, Y0 = 1000 y (millimetres).
bool ReadMosaicPosition(const CVamasBlock& block, CStagePoint& point);

// Pastes one image (nearest pixel, turned by `degrees` about its centre)
// into `mosaic` (nx x ny values); images without a position, of fewer than
// two columns or rows or of a field of view of no extent paste nothing.
void PasteImageIntoMosaic(double* mosaic, const CMapGrid& grid, const CVamasBlock& image, double degrees);

// False, with nothing opened and nothing said, when an image's field of view
// is unset, no image has a position or the positions span no range.
bool CreateImageMosaic(double degrees, const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
