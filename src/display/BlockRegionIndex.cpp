/*
 * Tests whether a block's regions hold channel numbers, and looks such a number up in the block's
 * abscissa variable.
 */
#include "display/BlockRegionIndex.h"

#include "geometry/ClientClamp.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

namespace qx::display {

bool HoldsIndexRegions(const CVamasFile& file, const CVamasBlock& block)
{
    const CVamasExp& exp = file.GetExperiment();
    return exp.GetScanMode() == kScanIrregular && exp.GetExperimentMode() == kModeSDPSV &&
           block.GetTechnique() == kTechniqueSIMS;
}

bool IndexToAbscissa(const CVamasBlock& block, double value, double& abscissa)
{
    int count = 0;
    const double* w = nullptr;
    if (!block.GetAbscissaVariable(count, w) || !w)
        return false;
    // The fraction is cut off, so 2.9 reads w[2]; with count 5, a value of 7.2 gives 7.0 instead
    // of a lookup.
    const int i = TruncClamp(value, 2147483647.0);
    abscissa = (i >= 0 && i < count) ? w[i] : static_cast<double>(i);
    return true;
}

}  // namespace qx::display
