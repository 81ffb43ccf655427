// Region operations on a block: every region's quantities and the
// concentrations over the regions, the backgrounds and areas recomputed
// after a change to the regions, the concentration errors over the regions,
// component overlap and clamping, the single whole-spectrum region, tags,
// drag handles, counts and the test-data perturbation.
#pragma once

#include <string>

class CQuantRegion;
class CVamasBlock;

// Every region's quantities from the data and the background array, then
// the percentage concentrations over the regions.
int CalculateRegionAreas(CVamasBlock& block);
// Backgrounds then region areas: what follows every change to regions.
int RecalculateRegionResults(CVamasBlock& block);
int UpdateRegionTotals(CVamasBlock& block);
int IsRegionFreeOfComponents(const CVamasBlock& block, const CQuantRegion* region, int positive_rsf_only,
                             int allow_step_types);
int ConstrainComponentsToRegion(CVamasBlock& block, const CQuantRegion* region, int check_only);
int ConstrainComponentsToRegions(CVamasBlock& block, int check_only);
int SetSingleRegion(CVamasBlock& block, const std::string& cross_section_text);
int SetRegionTags(CVamasBlock& block, const std::string& tag);
double GetEndPointOffsetFraction(const CVamasBlock& block, double x, double h);
int GetRegionHandleValue(const CVamasBlock& block, const CQuantRegion* region, double& value, double x);
int SetRegionHandleValue(CVamasBlock& block, CQuantRegion* region, double value, double x);
int NearestAbscissaVariableIndex(const CVamasBlock& block, double x);
double GetRegionCounts(const CVamasBlock& block, const CQuantRegion* region);
// Test-data tool: moves both limits of every region at random by up to
// the amplitude (kinds 2 and 3); returns the number of regions.
int PerturbRegionLimits(CVamasBlock& block, int kind, double amplitude);
