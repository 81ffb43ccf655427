// Every corresponding variable of a set of blocks as a block of its own, in
// a new "_CV" document, each with a stage-position comment line worked out
// from its block's position line and field of view, so that the spectra can
// be placed by position again.
#pragma once

#include "images/ImageFrame.h"

#include <vector>

namespace images {

// Most blocks selected, and most blocks made.
constexpr int kMaxVariableBlocks = 16384;

// Regular abscissa: variable l of selected block j becomes one block. In an
// "IRREGULAR" file (`irregular`) the abscissa variable is copied into every
// new block as its variable 0 instead of being split off.
bool CorrespondingVariablesToBlocks(const CImageSource& source, const std::vector<int>& blocks, bool irregular);

}  // namespace images
