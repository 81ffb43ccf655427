// New files of calibrated dynamic SIMS depth profiles: atom density against
// depth from RSFs, sputter rates and a normalising reference, or percentage
// concentrations (atomic or by mass) of the species of one measurement.
// A row is the list of file indices of one measurement's profiles, in
// measuring order.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVamasFile;
struct SDynamicSimsSettings;

class CDepthProfileBuilder {
public:
    // The calibrated profiles of the rows, one output block per row block,
    // rows one after another; `numbered_rows` numbers each row's blocks by
    // the row's position (1, 2, ...), else every block gets 1. Null when a
    // row has no cycles (no block with an etch-time column).
    static std::unique_ptr<CVamasFile> Calibrate(const CVamasFile& source, const std::vector<std::vector<int>>& rows,
                                                 const SDynamicSimsSettings& settings, bool use_ref_signal,
                                                 bool numbered_rows);

    // Percentage concentrations of the row's species at every cycle,
    // weighted by "SNMS Mass per Mole" with `mass_percent`. Null when the
    // row has no cycles.
    static std::unique_ptr<CVamasFile> Concentrations(const CVamasFile& source, const std::vector<int>& row,
                                                      bool mass_percent, bool nanometres);

    // The title of a result: `title` cut before its last "." (unless that
    // is its first character) followed by `suffix`.
    static std::string ResultTitle(const std::string& title, const std::string& suffix);

    // The row's cycle count: the shortest etch-time column; 0 when none.
    static int RowCycles(const CVamasFile& source, const std::vector<int>& row);
};
