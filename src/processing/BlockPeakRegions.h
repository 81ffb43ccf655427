// Automatic peak regions of a block: the background estimate by window
// clipping, the runs of channels that stand significantly above it, and the
// regions or element markers made from them.
#pragma once

struct CElementLibraries;
class CVamasBlock;

// Mode 99: the background array becomes a copy of the data; 1: the clipped
// background estimate; 2 and 3: regions for the element markers (3 with
// their default settings); others: the elements identified from the peaks.
// The markers' lines and the identification come from `libraries`.
int FindPeakRegions(CVamasBlock& block, const CElementLibraries& libraries, int mode);
