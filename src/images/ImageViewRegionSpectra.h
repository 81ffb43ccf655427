// One spectrum per quantification region of a block: each new block holds
// the block's data over the region's channels and is named after the region.
// The file is the caller's; the source is never changed.
#pragma once

#include "vamas/VamasFile.h"

#include <memory>

namespace images {

// A block with a regular abscissa, cut on its displayed abscissa; null when
// it has no region or a region reaches beyond its data or covers one channel.
std::unique_ptr<CVamasFile> RegionsToRegularSpectra(const CVamasFile& file, const CVamasBlock& block);
// A block that holds its abscissa in a variable, cut by the abscissa values
// within each region's limits (every variable, the abscissa included).
std::unique_ptr<CVamasFile> RegionsToIrregularSpectra(const CVamasFile& file, const CVamasBlock& block);

}  // namespace images
