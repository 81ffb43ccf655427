// Histograms of spectra: a copy of every selected block whose values are
// replaced by a frequency histogram of its own values, with the mean, the
// standard deviation and the box-plot numbers in its comment. The source
// file is only read.
#pragma once

#include "dataops/NewFileResult.h"

#include <string>
#include <vector>

class CVamasFile;

namespace calculator {

// One histogram block per entry of `selection` (file indices in browser row
// order), as a new file named after `title` with "_histogram". No file for an
// image file ("MAPSV"), an empty selection or a block that is not found.
CNewFileResult MakeHistograms(const CVamasFile& file, const std::vector<int>& selection, const std::string& title);

}  // namespace calculator
