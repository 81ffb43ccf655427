// The Monte Carlo results table: the replicas' values, one row per
// simulation, three columns per parameter group and three summary columns.
// It copies what it is given, so the caller may free its arrays afterwards.
#pragma once

#include "pages/calculator/ResultsTableDlg.h"

#include <string>

class CVamasBlock;

class CMonteCarloDlg : public CResultsTableDlg {
public:
    // `rows` rows of `columns` values, simulation k's column j at k * columns + j.
    CMonteCarloDlg(const CVamasBlock* block, int columns, int rows, const double* values);
    bool OnInitDialog() override;

    // "<n>:Area", "<n>:Pos." or "<n>:FWHM" of parameter `index` (peak n =
    // index / 3 + 1), followed by ":" and the name of the block's component
    // index / 3 when it has one.
    static std::string ParameterTitle(const CVamasBlock& block, int index);
};
