// Peak and noise searches on spectra: the clipped-baseline peak list and the
// outlier-preserving smoothing that gives a signal-to-noise statistic.
#pragma once

#include <vector>

class CFindPeak {
public:
    CFindPeak() = default;
    virtual ~CFindPeak() = default;

    // Peaks standing more than three Poisson deviations (plus 3) above a
    // clipped baseline, in ascending index order: the index of each maximum,
    // its height above the baseline and the index of the valley before it.
    // FALSE for fewer than two points; the arrays are refilled otherwise.
    bool FindPeakList(const double* data, int count, std::vector<int>& peaks, std::vector<double>& heights,
                      std::vector<int>& starts);

    // Smooths a copy of the data 30 times with the three-point mean, putting
    // back every value the smoothing moves by more than 2 sqrt(|d|). The
    // statistic is the RMS normalised residual of the noise points. With
    // `replace` the data become the residuals (s - d) / sqrt(|d|) in residual
    // mode, else the smoothed values.
    bool SmoothForSearch(double* data, int count, double& statistic, bool replace, bool residual_mode);
};
