// Poisson adjustment of spectra: copies of the selected blocks scaled by the
// factor that makes the noise of a measured block follow Poisson statistics
// (1 / chi squared of its data about the background of its one "Regression"
// region). The source file is only read.
#pragma once

#include "dataops/NewFileResult.h"

#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

namespace calculator {

// One scaled copy per entry of `selection` (file indices in browser row
// order), the factor measured on `measured`, in a new file named after
// `title` with "_poisson_adjusted". No file for an empty selection, a
// missing block or a factor that cannot be measured.
CNewFileResult PoissonAdjustSelection(const CVamasFile& file, CVamasBlock& measured,
                                      const std::vector<int>& selection, const std::string& title);

}  // namespace calculator
