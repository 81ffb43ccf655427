// The spectra overlaid in each display tile merged into one spectrum in
// counts per second on an irregular abscissa (points of overlapping ranges
// interleaved in abscissa order), one block per tile with blocks, with the
// source blocks' regions and components. The source file is only read.
#pragma once

#include "dataops/NewFileResult.h"

#include <ctime>
#include <string>
#include <vector>

class CVamasFile;

namespace dataops {

// `tiles` holds the block indices of every tile of the view, in tile order.
CNewFileResult MergeIrregularSpectra(const CVamasFile& file, const std::vector<std::vector<int>>& tiles,
                                     const std::string& title, std::time_t when = 0);

}  // namespace dataops
