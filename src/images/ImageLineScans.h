// Line scans through the rectangular zones of an image set: for each image
// and each "Image ZONE" line of the first image, the column sums of the
// zone's rows as a spectrum over the distance across the image, in a new
// document "_LineScan".
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Most zones that one line scan takes.
constexpr int kMaxLineScanZones = 1000;

// Images of one size in a "MAPSV" file; a zone narrower than 3 pixels or
// more than kMaxLineScanZones zones fail the whole operation (0). Without a
// zone the new document has no blocks.
int CreateLineScans(const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
