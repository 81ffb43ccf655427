#include "quant/PeakBackgroundEstimate.h"

#include "numerics/FindPeak.h"

#include <algorithm>
#include <cmath>

namespace {

// Starting clipping width: 7 channels, or 7 abscissa units, within 7..256.
int StartingWidth(double step)
{
    double w = 7.0;
    if (std::fabs(step) > 1e-200)
        w = std::trunc(7.0 / std::fabs(step));
    return static_cast<int>(std::clamp(w == w ? w : 7.0, 7.0, 256.0));
}

// Two passes of window clipping: every channel whose data stand above the
// mean of the two windows on either side is pulled down to that mean.
void ClipBackground(const double* y, double* b, int n, int start_width)
{
    for (int pass = 0; pass < 2; ++pass) {
        int w = start_width;
        int span = 3 * w;
        if (span >= n) {
            span = (n - 1) / 5;
            w = span / 3;
        }
        while (w >= 5) {
            const int c = span / 2 + 1;
            if (span < n) {
                double sum = 0.0;
                for (int j = 0; j < w; ++j)
                    sum += b[j] + b[span - w + j];
                for (int m = span; m < n; ++m) {
                    const double mean = sum / (2.0 * w);
                    if (std::fabs(y[m - c]) > std::fabs(mean))
                        b[m - c] = mean;
                    sum += b[m] - b[m - w] + b[m - span + w] - b[m - span];
                }
            }
            w = w / 2 + 1;
            span = 3 * w;
        }
    }
}

}  // namespace

bool EstimatePeakBackground(const double* y, double* b, int n, double step, double* sigma)
{
    if (n < 2)
        return false;
    double statistic = 0.0;
    CFindPeak finder;
    const bool smoothed = finder.SmoothForSearch(b, n, statistic, true, false);
    if (sigma != nullptr)
        *sigma = statistic;
    if (!smoothed)
        return false;
    ClipBackground(y, b, n, StartingWidth(step));
    return true;
}
