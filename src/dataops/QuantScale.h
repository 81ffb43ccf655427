// Quantification scale of browser rows: inside each region the
// background-subtracted data become the region's percentage share of the
// row's sensitivity-corrected areas per unit raw area (times the dwell
// time), components in the region are scaled alike, and the data outside
// the regions (the background inside them) become zero.
#pragma once

#include <vector>

class CVamasFile;

namespace dataops {

// `rows`: block indices row by row, each row closed by -1. true when every
// row was scaled; false when the operation ended early (rows and blocks
// already scaled stay so, their originals kept).
bool QuantScaleRows(CVamasFile& file, const std::vector<int>& rows);

}  // namespace dataops
