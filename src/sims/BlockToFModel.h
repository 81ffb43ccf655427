// The peak model of ToF-SIMS spectra: peaks from the second derivative of
// the smoothed spectrum as components under one spanning region.
#pragma once

#include <vector>

class CVamasBlock;

// The peaks as (centre, lower, upper) channels; with fewer than 20, one
// region over the spectrum and a component per peak, fitted when there are
// fewer than 10. 0 without a dwell time, an abscissa or ten values.
int CreatePeaksFromSecondDerivative(CVamasBlock& block, double threshold, int width, int passes,
                                    std::vector<int>& centres, std::vector<int>& lower, std::vector<int>& upper);
