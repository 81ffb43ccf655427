// The table of fitted results of the spectra of one tile (typically fitted
// Monte Carlo replicas): one row per spectrum, P parameter columns then Q
// quantity columns, for the Monte Carlo statistics. Four kinds: the step
// background of a single step region, components by name or by component
// index, and regions.
#pragma once

#include <string>
#include <vector>

class CVamasFile;

namespace dataops {

struct CMonteCarloAnalysisTable {
    std::vector<double> values;  // row-major, `allocated` cells, `rows` of them filled
    std::vector<std::string> labels;
    int allocated = 0;           // tile blocks x columns
    int params = 0;
    int quantities = 0;
    int rows = 0;
};

// Builds the table of the tile's blocks; false when no table is to be
// analysed (fewer than two blocks, nothing fitted, too few matching rows).
// `use_comp_index` sums component areas by component index while every
// component has one.
bool BuildMonteCarloAnalysisTable(const CVamasFile& file, const std::vector<int>& tile_blocks, bool use_comp_index,
                                  CMonteCarloAnalysisTable& table);

}  // namespace dataops
