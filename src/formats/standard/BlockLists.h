// Block arrays of the standard-format converters.
#pragma once

#include "vamas/VamasBlock.h"

#include <algorithm>
#include <vector>

namespace standard_formats {

// Leaves out the blocks that hold no values (a file passed over, a region
// a list did not get to): a VAMAS file cannot hold them.
inline void DropBlocksWithoutValues(std::vector<CVamasBlock>& blocks)
{
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [](const CVamasBlock& b) { return b.GetPointsPerOrdinate() <= 0; }),
                 blocks.end());
}

}  // namespace standard_formats
