// Sums of spectra over the browser grid: the blocks of a column (or row)
// whose sample identifiers begin with a reference identifier, added point by
// point into one block of a new file. One summing step serves the sums by
// column, by row and by column for every sample of the file.
#pragma once

#include "dataops/NewFileResult.h"

#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;
class CVamasFile;
class IBlockGrid;

namespace dataops {

// The identifier with blanks, tabs and line ends trimmed at both ends.
std::string TrimmedSampleIdentifier(const CVamasBlock& block);
// The reference identifier without its trailing sample number: "(n)" (by
// column also "[n]") or trailing digits with an optional sign after them.
std::string ShortenSampleIdentifier(const std::string& identifier, bool by_column);
// True when the trimmed identifier of `block` begins with `reference`.
bool MatchesSampleIdentifier(const CVamasBlock& block, const std::string& reference);

// Adds every corresponding variable of `source` into the same variable of
// `target`, except the target's abscissa variable (when it keeps one) and
// its transmission variable. False, `target` possibly partly changed, when a
// variable cannot be read, is empty or differs in length.
bool AddBlockValues(CVamasBlock& target, const CVamasBlock& source);

// The blocks of `candidates` that match `reference` summed into `out` (block
// `index` of a file with `header`): a copy of the first match with the others
// added, 1 scan, the summed dwell time as collection time, the first match's
// label value, `reference` as sample identifier and the comment "Sum of %d
// spectra in <what> containing %d scans". Returns the number of matches, 0
// for none (`out` unchanged), -1 on failure: a candidate missing from the
// file (unless `skip_missing`) or a match that cannot be added.
int SumMatchingBlocks(const CVamasFile& file, const std::vector<int>& candidates, const std::string& reference,
                      const CVamasExp& header, int index, bool skip_missing, const char* what, CVamasBlock& out);

// One summed block per browser column of the reference block's row (by row:
// per row of its column) that holds a match. `reference_block` is the first
// block of the active tile; `ignore` shortens its identifier first.
CNewFileResult SumSpectraByColumn(const CVamasFile& file, const IBlockGrid& grid, int reference_block,
                                  const std::string& title, bool selected_only, bool ignore);
CNewFileResult SumSpectraByRow(const CVamasFile& file, const IBlockGrid& grid, int reference_block,
                               const std::string& title, bool selected_only, bool ignore);

// For every distinct sample identifier of the file (`identifiers` with the
// first block of each, `first_blocks`), one summed block per cell of the row
// where it first occurs.
CNewFileResult SumBlocksByColumnAndSampleId(const CVamasFile& file, const IBlockGrid& grid,
                                            const std::vector<std::string>& identifiers,
                                            const std::vector<int>& first_blocks, const std::string& title,
                                            bool selected_only);

}  // namespace dataops
