// The Monte Carlo error matrix: the covariance matrix of the parameters of
// an error analysis; its saved and copied texts end each row with the
// parameter's standard deviation. The matrix is copied in the constructor.
#pragma once

#include "pages/calculator/ResultsTableDlg.h"

class CVamasBlock;

class CMCErrorMatrixDlg : public CResultsTableDlg {
public:
    // `matrix` holds n x n values.
    CMCErrorMatrixDlg(const CVamasBlock* block, int n, const double* matrix);
    bool OnInitDialog() override;
};
