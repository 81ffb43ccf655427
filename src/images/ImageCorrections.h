// Corrected copies of images into a new document (the source unchanged):
// counts per second, a threshold, an offset removal and the zeroing of
// pixels outside every zone. Each returns true when the document opened.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Variable 0 divided by the dwell time (scans x collection time); the copy
// has 1 scan of 1 s and " CPS" appended to its identifier. "_CPS".
bool ImagesToCountsPerSecond(const CImageSource& source, const std::vector<int>& blocks);
// Values of variable 0 below `threshold` become 0; the file comment gets
// "Threshold = %lg". "_Threshold".
bool ThresholdImages(const CImageSource& source, const std::vector<int>& blocks, double threshold);
// The smallest value of the active variables over all images subtracted; the
// file comment gets "Threshold = %lg" with `percent`. "_OFFSET".
bool RemoveImageOffset(const CImageSource& source, const std::vector<int>& blocks, double percent);
// Pixels whose zone label is negative take a fill value: 0, or below the
// in-zone range when that reaches below 0. Every image must have the zone
// map's size (labels row after row, -1 for none). "_ZeroNotFC".
bool ZeroOutsideImageMask(const CImageSource& source, const std::vector<int>& blocks, const std::vector<int>& labels,
                          int width, int height);

}  // namespace images
