// The spectra of each tile joined end to end into one block on one long
// regular abscissa, appended to the file: in counts per second (mode 0,
// without regions and components) or per bin (mode 1, with the source
// blocks' regions and components moved onto the new abscissa). Each merged
// block names every source spectrum at its maximum with a text annotation.
#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"

#include <string>
#include <vector>

class CVamasFile;

namespace dataops {

struct CMergeTilesResult {
    int appended = 0;     // blocks appended to the file
    bool complete = false;  // every tile was processed
    std::string message;  // a check that failed; tiles merged before it stay merged
};

// `colour` and `font` are those of the annotations.
CMergeTilesResult MergeTileSpectra(CVamasFile& file, const std::vector<std::vector<int>>& tiles, int mode,
                                   qx::COLORREF colour = 0, const qx::LogFont& font = {});

}  // namespace dataops
