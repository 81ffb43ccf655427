// Blocks written as a text that R evaluates: each block a list of its
// ISO 14976 items under their field names, with the first corresponding
// variable as a vector or an image structure.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasExp;
class CVamasFile;

namespace r_export {

// The trimmed text with blanks and slashes as "_".
std::string Name(const std::string& text);
// The trimmed text as an R string literal in plain ASCII: quotes and line
// breaks escaped, slashes as "_", other control and non-ASCII bytes as
// "\xhh", NUL dropped.
std::string Text(const std::string& text);

// One block's list. Raises CVamasException for a code or a count the list
// cannot hold and std::ios_base::failure when the stream fails.
int WriteBlock(std::ostream& out, const CVamasBlock& block, const CVamasExp& header);

// The chosen blocks of `file` into `path`. FALSE for no blocks or no path;
// a refused code or count stops the export, and the lists written so far
// then reach the file only where no file was there before (an existing one
// is never replaced by a cut-off export).
[[nodiscard]] bool WriteFile(const CVamasFile& file, const std::string& path,
                             const std::vector<int>& block_indices);

}  // namespace r_export
