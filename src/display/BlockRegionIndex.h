// Regions of SIMS blocks in SDPSV files on an irregular scan hold channel
// indices; these helpers turn them into abscissae.
#pragma once

class CVamasBlock;
class CVamasFile;

namespace qx::display {

bool HoldsIndexRegions(const CVamasFile& file, const CVamasBlock& block);
// The abscissa of channel trunc(value), or the truncated value itself
// outside the abscissa variable; false when the variable is missing.
bool IndexToAbscissa(const CVamasBlock& block, double value, double& abscissa);

}  // namespace qx::display
