// Stand-in for the polynomial fit of the active variable, until that block
// service is in place.
#include "processing/Processing.h"

#include "vamas/VamasBlock.h"

bool CProcessing::FitPolynomial(CVamasBlock*, int, const std::vector<double>&, const std::vector<double>&)
{
    return false;
}
