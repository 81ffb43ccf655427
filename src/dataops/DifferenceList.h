// The difference list of two spectra A and B: 1001 blocks (1 - t) A - t B
// for t from 0 to 1 in steps of 0.001 on the abscissa of A, each with t in
// percent as its experimental variable and the vector angle between A and B
// in its comment. The source file is only read.
#pragma once

#include "dataops/NewFileResult.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CInterpolate;
class CVamasBlock;
class CVamasFile;

namespace dataops {

inline constexpr int kDifferenceListBlocks = 1001;
inline constexpr double kDifferenceListIncrement = 0.1;

inline constexpr const char* kSeriesIncrementMessage = "Error: Please enter scale in the interval (0.1,100].";

// How a series member is made from A and B at the fraction f: (1 - f) A + f B,
// (1 - f) A - f B turned positive by its sign, or a plain copy of A.
enum class SeriesMode { kInterpolation, kDifference, kCopies };

// Members of a series in steps of `increment` percent: floor(100 /
// increment) + 1, one more when the steps fall short of 100; 0 for an
// increment that is not positive or too small.
int SeriesLength(double increment);

// The series between blocks `ia` (A) and `ib` (B) of `file` on A's abscissa
// (irregular files: over A's abscissa-variable values, with B's variable
// indices), member i at the fraction min(i increment / 100, 1) with 100 f as
// its experimental variable, and the pair line with the vector angle between
// the first and last members in every member's comment. Null when a block or
// table cannot be read; null with `message` set for an increment outside
// [0.05, 100].
std::unique_ptr<CVamasFile> MixTwoSpectraSeries(const CVamasFile& file, int ia, int ib, double increment,
                                                SeriesMode mode, std::string& message);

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
