// The difference list of two spectra A and B: 1001 blocks (1 - t) A - t B
// for t from 0 to 1 in steps of 0.001 on the abscissa of A, each with t in
// percent as its experimental variable and the vector angle between A and B
// in its comment. The source file is only read.
#pragma once

#include "dataops/NewFileResult.h"

#include <ctime>
#include <string>
#include <vector>

class CInterpolate;
class CVamasBlock;
class CVamasFile;

namespace dataops {

inline constexpr int kDifferenceListBlocks = 1001;

// The interpolation table of a block: regular over its displayed abscissa
// and active values, or (irregular) the values of variable `active` over
// those of variable `abscissa`, sorted by abscissa. False when a variable
// cannot be read or the table refuses the values.
bool LoadSpectrumTable(const CVamasBlock& block, bool irregular, int abscissa, int active, CInterpolate& table);

// The angle in degrees between two vectors of `count` values; false when
// either has no length (sum of squares not above 1e-200). The cosine is
// clamped to [-1, 1] against rounding.
bool VectorAngleDegrees(const double* u, const double* w, int count, double& degrees);

// The list from the first (A) and last (B) of `tile_blocks`; a message and
// no file when the tile holds fewer than two blocks. `title` is the source
// document's title; `when` is the time of the name's stamp (0: now).
CNewFileResult GenerateDifferenceSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks,
                                         const std::string& title, std::time_t when = 0);

}  // namespace dataops
