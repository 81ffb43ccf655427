// Backgrounds of a block from its tagged components, and the dynamic-SIMS
// background per cycle time.
#pragma once

class CVamasBlock;

int CalculateTaggedBackgrounds(CVamasBlock& block, int make_spectrum);
// Dynamic SIMS: background over cycle time at the end of the second of
// exactly two regions; 0 without a regular abscissa or background, -1
// on any other failure.
double GetBackgroundPerCycleTime(const CVamasBlock& block);
