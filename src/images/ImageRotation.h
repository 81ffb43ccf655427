// Turning images so that a drawn line becomes horizontal: nearest-pixel
// resampling about the image centre into a new document "_Rotated". With
// expansion the result square holds the whole turned picture and is marked
// by a comment, so that a marked image is not expanded again; uncovered
// pixels show a two-level grid.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// The comment that marks an expanded result, followed by " %d %d" (W, H).
constexpr const char* kRotatedMarker = "Rotated Image: Original Size";

// Line (x1, y1)-(x2, y2) in pixels; equal ends mean a line straight down.
// Fails (0) for a line shorter than 4 pixels or an image narrower than 4.
int RotateImages(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2,
                 bool expand);
// The same turn in a frame of the source's size.
int RotateImagesAlongLine(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2);

}  // namespace images
