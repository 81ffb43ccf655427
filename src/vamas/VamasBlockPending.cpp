// Stand-ins for the block operations that wait on the region and
// calibration services.
#include "vamas/VamasBlock.h"

double CVamasBlock::CalculatePoissonScaleFactor(std::string&, int)
{
    return 0.0;
}
double CVamasBlock::CalculatePoissonScaleFactorIrregular(std::string&, int)
{
    return 0.0;
}
int CVamasBlock::LoadTransmissionFromVamas(const std::string&)
{
    return 0;
}
// PENDING-SERVICE: CalculateBackground(0) and CalculateRegionAreas().
void CVamasBlock::RecomputeRegions() {}
