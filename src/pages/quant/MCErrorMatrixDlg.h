// The covariance matrix of a Monte Carlo run's parameters; its saved and
// copied texts end each row with the parameter's standard deviation.
#pragma once

#include "pages/quant/MonteCarloDlg.h"

class CMCErrorMatrixDlg : public CResultsTableDlg {
public:
    // `count` x `count` values, row k's value of parameter i at k * count + i.
    CMCErrorMatrixDlg(const CVamasBlock* block, int count, const double* matrix);
    bool OnInitDialog() override;
};
