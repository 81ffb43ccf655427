// Smoothing, spike and outlier filters of the images in the active tile, in
// place on each block's active variable, block by block in tile order. A
// block that is missing or whose values do not fill its grid ends the run
// silently: the blocks before it stay filtered, those after it untouched.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Image processing page: 1 inner 3 x 3 mean (also any code other than 2..4),
// 2 clamped 3 x 3 mean, 3 ten separable passes, 4 relative spike filter
// (fraction 0.5). History "calc Image Filter %d".
CInPlaceResult FilterImages(CVamasFile* file, const std::vector<int>& tile_blocks, int code);

// Image quantification page: codes 1..3 as above (also any code outside
// 2..7 is 1), 4 relative spikes, 5 outliers, 6 positive spikes, 7 outliers in
// flat surroundings, with fraction percent / 100.
CInPlaceResult FilterImageOutliers(CVamasFile* file, const std::vector<int>& tile_blocks, int code, double percent);

// FilterImageOutliers `iterations` times (below 1 counts as 1, at most 100).
CInPlaceResult RepeatImageOutlierFilter(CVamasFile* file, const std::vector<int>& tile_blocks, int code,
                                        double percent, int iterations);

}  // namespace images
