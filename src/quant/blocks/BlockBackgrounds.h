// Backgrounds of a block: the background array from the data and every
// region's passes, the backgrounds from tagged components, and the
// dynamic-SIMS background per cycle time.
#pragma once

class CVamasBlock;

// The background array from the data and every region's passes; TRUE also
// when a "Lock" region keeps the stored array. Callers pass keep-spline 1
// only from the background optimisers.
int CalculateBackground(CVamasBlock& block, int keep_spline = 0);
int CalculateBackgroundRegular(CVamasBlock& block, int keep_spline);
int CalculateBackgroundIrregular(CVamasBlock& block, int keep_spline);
// The B-, C- and D-value and loss-series backgrounds of the regions that
// ask for them, over the array the passes left.
int FitParameterBackgrounds(CVamasBlock& block);
int CalculateTaggedBackgrounds(CVamasBlock& block, int make_spectrum);
// Dynamic SIMS: background over cycle time at the end of the second of
// exactly two regions; 0 without a regular abscissa or background, -1
// on any other failure.
double GetBackgroundPerCycleTime(const CVamasBlock& block);
