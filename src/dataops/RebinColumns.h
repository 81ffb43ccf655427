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
// fewer than two blocks or a block cannot be resampled. An index naming no
// block is passed over, or with `missing_fails` gives no file.
std::unique_ptr<CVamasFile> RebinColumnRegular(const CVamasFile& file, const std::vector<int>& column,
                                               bool missing_fails = false);
std::unique_ptr<CVamasFile> RebinColumnIrregular(const CVamasFile& file, const std::vector<int>& column,
                                                 bool missing_fails = false);

// One regular column resampled onto the step and number of points of its
// shortest block (the first of several), each block keeping its own start;
// a longer block is cut, a shorter span holds its last value.
std::unique_ptr<CVamasFile> RebinColumnToFewestPoints(const CVamasFile& file, const std::vector<int>& column,
                                                      bool missing_fails = false);

// The reference of a column: its first block, or its block of fewest points.
enum class RebinReference { kFirstBlock, kFewestPoints };

// The status text of a column of fewer than two blocks.
inline constexpr const char* kRebinShortColumn = "Error: Please load more than one spectrum into the active tile.";

// All columns of `by_column` (each closed by -1) joined; a message when no
// block is selected. The name is the source path's stem with "_re-binned"
// ("_no_nodes" for the fewest points) and the time stamp of `when` (0: now).
// The fewest points take no irregular file. `status`, when given, receives
// kRebinShortColumn when a column holds fewer than two blocks. With
// `underscores` the blanks of the name become "_"; `missing_fails` as for
// the columns.
CNewFileResult RebinSelectedSpectra(const CVamasFile& file, const std::vector<int>& by_column, std::time_t when = 0,
                                    RebinReference reference = RebinReference::kFirstBlock,
                                    std::string* status = nullptr, bool underscores = false,
                                    bool missing_fails = false);

}  // namespace dataops
