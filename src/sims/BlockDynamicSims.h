// Dynamic SIMS depth profiles: sums and rates over a profile's per-cycle
// arrays (variable 1 counts, 2 etch time, 3 RSF, 4 cycle etch time, 5
// sputter rate, 6 matrix index, 8 collection time) from its regions, the
// copy of the RSF and sputter-rate variables, and the look-up of an
// element's strongest line.
#pragma once

#include <string>

class CElementLib;
class CVamasBlock;

double SumCountsFromRegionStart(const CVamasBlock& block);
double SumCycleTimesFromRegionStart(const CVamasBlock& block);
double MeanCountRateFromRegionStart(const CVamasBlock& block, const CVamasBlock* other);
double MeanCountRateInFirstRegion(const CVamasBlock& block);
double IntegrateCountRateOverDepth(const CVamasBlock& block, double sputter_rate, double background);
double GetBackgroundAtSecondRegionEnd(const CVamasBlock& block);
int CopyRsfVariableFrom(CVamasBlock& block, const CVamasBlock* other);
int CopyDSimsVariableFrom(CVamasBlock& block, int variable, const CVamasBlock* other);
// The name of the element's line of largest RSF in `library` with its
// energy in [low, high]; empty when there is none or no library.
std::string FindStrongestLineInRange(const CElementLib* library, int atomic_number, double low, double high);
