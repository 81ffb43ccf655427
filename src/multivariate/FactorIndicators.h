// Malinowski's indicators of the number of factors in a principal component
// analysis of c spectra of r points, from the c eigenvalues (largest
// first): for k factors kept, the real error RE (residual standard
// deviation), the imbedded error IE and the indicator function IND. The
// last row (k = c) is 0. Spectra scaled to unit length before the analysis
// are put back on their scale by the mean of their squared norms.
#pragma once

#include <vector>

struct SFactorIndicatorRow {
    double m_real_error = 0.0;      // RE
    double m_imbedded_error = 0.0;  // IE
    double m_indicator = 0.0;       // IND (not multiplied by 1000)
    bool m_valid = true;            // false when an eigenvalue was missing (< 0)
};

class CFactorIndicators {
public:
    // rows r; eigenvalues of the c spectra; mean_square_norm N2 is applied
    // when positive (mode 2 analyses), else 1. An empty result for c < 1 or
    // r <= c.
    static std::vector<SFactorIndicatorRow> Compute(const std::vector<double>& eigenvalues, int rows,
                                                    double mean_square_norm);
};
