// Noise and peak statistics of a block: found peaks, signal to noise, the
// Poisson scale factor, the intensity histogram and the regions table.
#include "processing/BlockNoise.h"

#include "annotations/Annotate.h"
#include "platform/LogFont.h"
#include "platform/StringUtil.h"
#include "numerics/FindPeak.h"
#include "processing/ProcessingArrays.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

using processing_arrays::ActiveValues;

// Gives 0 when the active variable has fewer than two values, leaving the old peak list in place.
// Otherwise the list is emptied and refilled, and the result is 1 even if the search finds
// nothing.
int FindPeaks(CVamasBlock& block, int)
{
    double* v = nullptr;
    int n = 0;
    if (!ActiveValues(&block, v, n) || n < 2)
        return 0;
    block.ClearPeakList();
    // The heights are needed only by the call and are dropped on return; indices and companions go
    // straight into the block.
    std::vector<double> heights;
    CFindPeak finder;
    finder.FindPeakList(v, n, block.m_peak_indices, heights, block.m_peak_companions);
    return 1;
}

int CalculateSignalToNoise(CVamasBlock& block, double& value, int replace)
{
    double* v = nullptr;
    int n = 0;
    if (!ActiveValues(&block, v, n) || n < 2)
        return 0;
    CFindPeak finder;
    return finder.SmoothForSearch(v, n, value, replace != 0, true) ? 1 : 0;
}

namespace {

// chi = sqrt(sum over first..last of (y - b)^2 / |y|, |y| above 1e-40, over
// the count of the range less one); 0 for a range of two points or fewer.
double PoissonChi(const double* y, const double* b, int first, int last)
{
    const int m = last - first + 1;
    if (m <= 2)
        return 0.0;
    double sum = 0.0;
    for (int i = first; i <= last; ++i) {
        // A skipped near-zero point adds nothing to the sum but still counts in m, so a range of
        // 11 points is divided by 10 whatever it holds.
        if (std::fabs(y[i]) > 1e-40)
            sum += (y[i] - b[i]) * (y[i] - b[i]) / std::fabs(y[i]);
    }
    return std::sqrt(sum / (m - 1));
}

// Applies or reports the factor 1 / chi^2.
double UsePoissonChi(double chi, double* y, int n, std::string& text, int apply)
{
    // Written as a negation so that NaN is rejected along with zero.
    if (!(chi > 0.0) || !std::isfinite(chi))
        return 0.0;
    const double factor = 1.0 / (chi * chi);
    if (apply) {
        for (int i = 0; i < n; ++i)
            y[i] *= factor;
    } else {
        text = qx::Format("calc Poisson Scale Factor = %lg", factor);
    }
    return chi;
}

}  // namespace

double CalculatePoissonScaleFactor(CVamasBlock& block, std::string& text, int apply)
{
    double* y = nullptr;
    int n = 0;
    if (block.GetNumberOfRegions() != 1 || block.m_regions[0].GetBackgroundType() != CQuantRegion::BG_REGRESSION ||
        !ActiveValues(&block, y, n) || n <= 1)
        return 0.0;
    double x0 = 0.0, s = 0.0;
    int count = 0;
    block.GetAbscissa(x0, s, count, 0);
    CQuantRegion& region = block.m_regions[0];
    int first = 0, last = 0;
    if (!region.GetChannelRange(n, x0, s, first, last) || first < 0 || last >= n || first > last)
        return 0.0;
    // Starting from a copy of y means that a channel the background call leaves alone has a zero
    // difference in chi.
    std::vector<double> b(y, y + n);
    region.CalculateBackground(y, n, x0, s, b.data(), false, false);
    return UsePoissonChi(PoissonChi(y, b.data(), first, last), y, n, text, apply);
}

double CalculatePoissonScaleFactorIrregular(CVamasBlock& block, std::string& text, int apply)
{
    double* y = nullptr;
    double* x = nullptr;
    int n = 0, count = 0;
    if (block.GetNumberOfRegions() != 1 || block.m_regions[0].GetBackgroundType() != CQuantRegion::BG_REGRESSION ||
        !ActiveValues(&block, y, n) || n <= 1 || !processing_arrays::AbscissaVariable(&block, x, count) || count != n)
        return 0.0;
    std::vector<double> b(y, y + n);
    block.m_regions[0].CalculateBackgroundIrregular(y, x, block.m_calibration_shift, n, b.data(), false);
    // No channel range is asked for here: it is taken as the span from the first to the last
    // channel where the background departs from y. If none does, the whole array is used, chi is 0
    // and the caller gets 0.
    int first = -1, last = n - 1;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(y[i] - b[static_cast<std::size_t>(i)]) > 1e-200) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        first = 0;
    return UsePoissonChi(PoissonChi(y, b.data(), first, last), y, n, text, apply);
}

int ConvertToHistogram(CVamasBlock& block, int scan_mode)
{
    double* y = nullptr;
    int n = 0;
    if (!ActiveValues(&block, y, n))
        return 0;
    if (n <= 1)
        return 1;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += y[i];
    const double mean = sum / n;
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
        squares += (y[i] - mean) * (y[i] - mean);
    // The deviation divides by n, not n - 1.
    block.InsertCommentLine(qx::Format("StDev: Mean Average = %lg, StDev = %lg", mean, std::sqrt(squares / n)));
    // Values that are not numbers sort last, so the ordering stays strict.
    std::sort(y, y + n, [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    // Three values per bin on average; 29 values give 9 bins, so at least 30 are needed to go on.
    const int bins = n / 3;
    if (bins < 10)
        return 1;
    double low = 1e200, high = -1e200;
    for (int i = 0; i < n; ++i) {
        low = std::min(low, y[i]);
        high = std::max(high, y[i]);
    }
    // NaN never replaces low or high in the loop above, so the starting values survive only if no
    // usable value was seen. Equal values are refused too, as the range is a divisor below.
    if (high == -1e200 || low == 1e200 || !(high > low) || std::fabs(high - low) < 1e-200)
        return 0;

    const int h = n / 2;
    const double median = n % 2 == 1 ? y[h] : (y[h - 1] + y[h]) / 2.0;
    // Quartiles of the sorted values, where for odd n both halves include the median. With n = 33,
    // h = 16 and k = 8 pick y[8] and y[24]; with n = 31, h = 15 and k = 8 average y[7] with y[8]
    // and y[22] with y[23].
    const int k = (h + 1) / 2;
    double lower = 0.0, upper = 0.0;
    if ((h + 1) % 2 == 1) {
        lower = y[k];
        upper = y[k + h];
    } else {
        lower = (y[k - 1] + y[k]) / 2.0;
        upper = (y[k + h - 1] + y[k + h]) / 2.0;
    }
    block.InsertCommentLine(
        qx::Format("Boxplot: min = %lg, max = %lg, lowermedian = %lg, median = %lg, uppermedian = %lg", low,
                   high, lower, median, upper));

    std::vector<int> counts(static_cast<std::size_t>(bins), 0);
    for (int i = 0; i < n; ++i) {
        // Scaling by bins - 1 keeps the maximum inside the array: with 10 bins over 0 to 90, 45
        // falls in bin 4 and 90 in bin 9.
        const double bin = std::trunc(std::fabs(y[i] - low) / (high - low) * (bins - 1));
        // NaN fails both comparisons and is not counted.
        if (bin >= 0.0 && bin <= bins - 1)
            ++counts[static_cast<std::size_t>(bin)];
    }
    // Each count fills three channels so the array keeps its length; with n = 32, channels 30 and
    // 31 are left over and become 0.
    for (int j = 0; j < n; ++j)
        y[j] = j / 3 < bins ? counts[static_cast<std::size_t>(j / 3)] : 0.0;

    std::string label;
    e_units units = kUnitsDimensionless;
    // Must be read before the active variable is renamed to Frequency below, because its label and
    // units move to the abscissa.
    block.GetCorrespondingVariable(block.m_active_variable, label, units);
    block.m_abscissa_start = low;
    // Channel 0 lies at low and channel n - 1 at high.
    block.m_abscissa_increment = (high - low) / (n - 1);
    block.m_calibration_shift = 0.0;
    // The abscissa is now an intensity, never a binding energy.
    block.m_binding_energy_display = 0;
    block.m_abscissa_label = label;
    block.m_abscissa_units = units;
    // In this mode the abscissa is also held as a variable, so its stored values are rewritten to
    // match the new start and increment.
    if (scan_mode == 1) {
        const int index = block.m_abscissa_variable;
        if (index >= 0 && index < static_cast<int>(block.m_ordinates.size()) && block.m_ordinates[index]) {
            OrdinateArray& x = *block.m_ordinates[static_cast<std::size_t>(index)];
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = low + block.m_abscissa_increment * static_cast<double>(i);
        }
        block.SetCorrespondingVariable(index, label, units);
    }
    block.SetCorrespondingVariable(block.m_active_variable, "Frequency", kUnitsDimensionless);
    block.SetModified(true);
    return 1;
}

void AddRegionsTableAnnotation(CVamasBlock& block, qx::COLORREF colour, const qx::LogFont& font, int extras)
{
    for (const CAnnotate& annotation : block.m_annotations) {
        // Only the start of the command is compared, so an existing table blocks a second one
        // whatever its colour, font or extras.
        if (annotation.GetCommand().rfind("annot regions", 0) == 0)
            return;
    }
    std::string command = "annot regions v2315";
    if (extras)
        command += " ExArea ExPosition ExFWHM";
    command += " Display 0.05 0.05";
    CAnnotate::AppendRGB(command, colour);
    CAnnotate::AppendFont(command, font, false);
    block.InsertAnnotation(-1, command, "");
    block.SetModified(true);
}
