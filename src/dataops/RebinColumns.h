// Rebinning of the browser selection: every selected block resampled, column
// by column, onto the abscissa of the first selected block of its column,
// all columns joined into one new file. The source file is only read.
#pragma once

#include "dataops/NewFileResult.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CVamasFile;

namespace dataops {

// One column (its block indices, reference first) resampled into a new file
// with one experimental variable "Exp Variable"; null when the column holds
// fewer than two blocks or a block cannot be resampled.
std::unique_ptr<CVamasFile> RebinColumnRegular(const CVamasFile& file, const std::vector<int>& column);
std::unique_ptr<CVamasFile> RebinColumnIrregular(const CVamasFile& file, const std::vector<int>& column);

// All columns of `by_column` (each closed by -1) joined; a message when no
// block is selected. The name is the source path's stem with "_re-binned"
// and the time stamp of `when` (0: now).
CNewFileResult RebinSelectedSpectra(const CVamasFile& file, const std::vector<int>& by_column, std::time_t when = 0);

}  // namespace dataops
