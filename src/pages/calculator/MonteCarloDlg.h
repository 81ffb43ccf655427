// The Monte Carlo simulation table: one row per simulated replica, the area,
// position and width of every peak (or region) and three summary columns.
// The values are copied in the constructor.
#pragma once

#include "pages/calculator/ResultsTableDlg.h"

class CVamasBlock;

class CMonteCarloDlg : public CResultsTableDlg {
public:
    // `values` holds `simulations` rows of `columns` values.
    CMonteCarloDlg(const CVamasBlock* block, int columns, int simulations, const double* values);
    bool OnInitDialog() override;
};
