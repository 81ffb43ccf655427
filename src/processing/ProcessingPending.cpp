// Stand-ins for the block, region, component, solver and random services
// that the operations use, until those services are in place.
#include "processing/Processing.h"

#include "vamas/VamasBlock.h"

bool CProcessing::FitPolynomial(CVamasBlock*, int, const std::vector<double>&, const std::vector<double>&)
{
    return false;
}
void CProcessing::RecomputeBackground(CVamasBlock*, bool) {}
void CProcessing::RecomputeRegionAreas(CVamasBlock*) {}
bool CProcessing::RecomputeTaggedBackgrounds(CVamasBlock*)
{
    return false;
}
void CProcessing::ScaleModel(CVamasBlock* block, double factor)
{
    block->ScaleComponentAreas(factor);
    // PENDING-SERVICE: CalculateBackground(0).
}
void CProcessing::RegionChannelRange(const CQuantRegion&, int, double, double, int& first, int& last)
{
    first = last = -1;
}
