// Component operations on a block: the concentrations of the components and
// the block summaries of their envelope; the first estimate of a new component;
// bulk replacement and scaling of component values; counts under a
// component; the order in which tables list components; name labels and
// perturbation.
#pragma once

#include <vector>

class CComponent;
class CVamasBlock;

// Each component's transmission and escape-depth correction and percentage
// concentration, the block's effective sensitivity and mass, and the fit
// statistics.
int CalculateComponentConcentrations(CVamasBlock& block);
int EstimateNewComponent(const CVamasBlock& block, double lower, double upper, double& fwhm, double& position,
                         double& height);
int SetComponentValues(CVamasBlock& block, const std::vector<CComponent>& source);
int ScaleComponentAreas(CVamasBlock& block, double factor);
double GetComponentCounts(const CVamasBlock& block, const CComponent& component);
int GetComponentOrder(const CVamasBlock& block, std::vector<int>& order, int by_comp_index);
int SetComponentNameLabels(CVamasBlock& block, int flag);
int PerturbComponents(CVamasBlock& block, int kind, double amplitude);
