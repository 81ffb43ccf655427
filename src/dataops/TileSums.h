// Sums and exports of the blocks of the active tile: the compatible blocks
// added into one new block appended to the file ("Pr:" before its
// identifier), and the blocks written as images to a tab-separated text file.
#pragma once

#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

namespace dataops {

// Two blocks can be added when their collection times, abscissa steps and
// point counts are exactly equal and the added block has scans.
bool CanAddBlock(const CVamasBlock& sum, int sum_points, const CVamasBlock& other, int other_points);

// Adds the active variable of every tile block compatible with the first
// into a copy of the first and appends it; false, the file unchanged, when
// the first block or a tile block's data cannot be read.
bool SumTileBlocks(CVamasFile& file, const std::vector<int>& tile_blocks);
// Adds every compatible corresponding variable of every tile block into one
// new one-variable block; scans count once per variable added.
bool SumAllTileVariables(CVamasFile& file, const std::vector<int>& tile_blocks);

// The image text of the tile blocks: "Number of Images = ", per block
// "Width = w Height = h" and, when w x h is its point count, h lines of w
// values of variable 0, each followed by a tab.
std::string ImageText(const CVamasFile& file, const std::vector<int>& tile_blocks);
// Writes ImageText to `path` atomically; an error text, empty on success.
std::string WriteImageText(const CVamasFile& file, const std::vector<int>& tile_blocks, const std::string& path);

}  // namespace dataops
