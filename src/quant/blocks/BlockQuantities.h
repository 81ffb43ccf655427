// Named quantities of a block: sums over the regions and components of one
// name, the "$" block values, and the components' concentration errors.
#pragma once

#include <string>

class CVamasBlock;

// A "$" block value ($VALUE<n>, $PHOTON, $PASSENERGY, $ACQTIME, $OPTION),
// or the sum over the regions (list 0 or 1) and components (0 or 2) of
// that name of a quantity: mode 0 area / RSF ("STDEV:" before the name:
// its deviation), 1 height / RSF, 2 the quantity the tag chooses, 3 the
// area / RSF of regions whose area exceeds threshold x its deviation.
double GetQuantityByName(const CVamasBlock& block, const std::string& name, int list, int mode, double threshold);
// Every component's concentration error from the areas' deviations.
int CalculateComponentConcentrationErrors(CVamasBlock& block);
