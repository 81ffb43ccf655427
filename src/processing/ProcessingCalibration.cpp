// Energy calibration ("Calib"), peak positions and rebinning.
#include "processing/Processing.h"

#include "processing/ProcessingArrays.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

using processing_arrays::ActiveValues;

namespace {

// A channel number computed in floating point, clamped before it becomes an
// int so that a far-off energy gives a channel outside the data.
int ChannelOf(double position)
{
    // NaN is the one value that differs from itself. It becomes -1, which the range test in
    // FindPeakPosition refuses; std::clamp would let it through, and casting it to int is
    // undefined.
    if (!(position == position))
        return -1;
    // Both limits fit in an int, so the cast is defined even for huge or infinite positions.
    return static_cast<int>(std::clamp(position, -1.0, 2147483646.0));
}

// Removes the first occurrence of `word` (with its leading blank).
void RemoveFirst(std::string& text, const char* word)
{
    const std::size_t at = text.find(word);
    if (at != std::string::npos)
        text.erase(at, std::char_traits<char>::length(word));
}

}  // namespace

// The options are read from `t`, while edits go to `text`, so dropping a word from `text` cannot
// disturb the searches that follow.
bool CProcessing::ApplyCalibration(std::string& text, const std::string& t, CVamasBlock* block)
{
    const bool binding = t.find("BE") != std::string::npos;
    double m = 0.0, a = 0.0, m1 = 0.0, m2 = 0.0;
    // The short form gives the measured position itself, as in "Calib M = 284.2 A = 285".
    // Otherwise M is a window "M = 280 , 290", and the peak found in it becomes `m`.
    if (ScanText(t, "Calib M = %lg A = %lg", {&m, &a}) != 2) {
        if (ScanText(t, "Calib M = %lg , %lg A = %lg", {&m1, &m2, &a}) != 3)
            return false;
        if (!FindCalibrationPeak(block, m1, m2, binding, m))
            return false;
    }
    double shift = a - m;
    // Binding energy runs against kinetic energy, so the sign turns: M = 284.2 and A = 285 give
    // 0.8, stored as -0.8.
    if (binding)
        shift = -shift;
    bool regions = t.find("Regions") != std::string::npos;
    bool components = t.find("Comps") != std::string::npos;
    // With no regions to move, both the flag and the word in the caller's text go, so the text
    // states what was really applied. Components are treated alike below.
    if (regions && block->GetNumberOfRegions() == 0) {
        regions = false;
        RemoveFirst(text, " Regions");
    }
    if (components && block->GetNumberOfComponents() == 0) {
        components = false;
        RemoveFirst(text, " Comps");
    }
    const bool add = t.find("ADD") != std::string::npos;
    block->SetCalibrationShift(shift, regions ? 1 : 0, components ? 1 : 0, add ? 1 : 0);
    return true;
}

// The peak between e1 and e2; window and position in binding energy when
// `binding`, else in kinetic energy.
bool CProcessing::FindCalibrationPeak(CVamasBlock* block, double e1, double e2, bool binding, double& position)
{
    if (block == nullptr)
        return false;
    double source = 0.0;
    block->GetSourceEnergy(source);
    // With a source energy of 1500 the binding window 280 to 290 becomes 1220 to 1210. The limits
    // change order here, which FindPeakPosition accepts.
    if (binding) {
        e1 = source - e1;
        e2 = source - e2;
    }
    if (!FindPeakPosition(block, e1, e2, position))
        return false;
    if (binding)
        position = source - position;
    return true;
}

// Searches the window for the largest value, the first one on a tie. An evenly spaced scan then
// gets a refined position, an irregular one the abscissa value of the peak channel.
bool CProcessing::FindPeakPosition(CVamasBlock* block, double e1, double e2, double& position)
{
    if (block == nullptr)
        return false;
    const double lo = std::min(e1, e2);
    const double hi = std::max(e1, e2);
    double* v = nullptr;
    int n = 0;
    if (!ActiveValues(block, v, n))
        return false;
    double start = 0.0, step = 0.0;
    double* abscissa = nullptr;
    int abscissa_count = 0;
    int first = 0, last = 0;
    const bool irregular = block->HasAbscissaVariable() == 1;
    if (irregular) {
        if (!processing_arrays::AbscissaVariable(block, abscissa, abscissa_count) ||
            !CVamasBlock::FindIndexRange(abscissa, abscissa_count, lo, hi, first, last))
            return false;
    } else {
        start = block->GetDisplayAbscissaStart();
        step = block->GetDisplayAbscissaStep();
        // The test is negated so that a NaN step is refused too. Two points are needed for a span
        // to divide by.
        if (!(step >= 1e-20) || n <= 1)
            return false;
        const double end = start + step * (n - 1);
        if (!(std::fabs(end - start) >= 1e-20))
            return false;
        // Rounding inwards keeps channels within the window. With start 100, step 0.5 and 101
        // points, 110.2 to 112.3 gives 20.4 and 24.6, hence channels 21 to 24.
        first = ChannelOf(std::ceil((lo - start) * (n - 1) / (end - start)));
        last = ChannelOf(std::floor((hi - start) * (n - 1) / (end - start)));
    }
    // A window reaching past either end of the data is refused, not trimmed.
    if (first < 0 || first > n - 1 || last < 0 || last > n - 1)
        return false;
    // A window lying between two channels rounds to first = last + 1; the swap then searches both
    // neighbours.
    if (first > last)
        std::swap(first, last);
    int peak = first;
    for (int i = first + 1; i <= last; ++i) {
        if (v[i] > v[peak])
            peak = i;
    }
    if (!irregular)
        return RefinePeakPosition(v, n, peak, start, step, position);
    if (peak >= abscissa_count)
        return false;
    position = abscissa[peak];
    return true;
}

// Applies the straight line that takes m1 to a1 and m2 to a2. An abscissa variable is rewritten in
// place; with a regular abscissa the energies stay and the ordinates are resampled.
bool CProcessing::Rebin(CVamasBlock* block, double m1, double a1, double m2, double a2)
{
    if (block == nullptr || !(std::fabs(m2 - m1) >= 1e-200))
        return false;
    block->SaveOriginalData();
    if (block->HasAbscissaVariable() == 1) {
        const int index = block->GetAbscissaVariableIndex();
        if (index < 0 || index >= static_cast<int>(block->m_ordinates.size()))
            return false;
        double* x = nullptr;
        int n = 0;
        if (!processing_arrays::Values(block, index, x, n))
            return true;  // a variable without values: nothing to map
        // Each term vanishes at one of the two points, so x = m1 gives a1 and x = m2 gives a2. For
        // 10 to 11 and 20 to 22, x = 15 gives 11 + 5.5 = 16.5.
        for (int i = 0; i < n; ++i)
            x[i] = (x[i] - m1) * a2 / (m2 - m1) + (x[i] - m2) * a1 / (m1 - m2);
        return true;
    }
    const int active = block->GetActiveVariableIndex();
    double* original = nullptr;
    double* current = nullptr;
    int original_count = 0, n = 0;
    if (!processing_arrays::OriginalValues(block, active, original, original_count) ||
        !processing_arrays::Values(block, active, current, n) || original_count != n)
        return false;
    double start = 0.0, step = 0.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    if (count != n || !(std::fabs(step) > 0.0))
        return false;
    // The identity stands when the two targets or the two measured points nearly coincide.
    // Otherwise 10 to 11 and 20 to 20 give slope 0.9 and intercept 2.
    double slope = 1.0, intercept = 0.0;
    if (std::fabs(a1 - a2) > 1e-8 && std::fabs(m1 - m2) > 1e-8) {
        slope = (a2 - a1) / (m2 - m1);
        intercept = (a1 * m2 - a2 * m1) / (m2 - m1);
    }
    if (!(slope >= 1e-8))
        return false;
    for (int i = 0; i < n; ++i) {
        const double x = start + i * step;
        // Works backwards from the output energy to the measured one and takes the channel at or
        // below it, without interpolation.
        const double u = (x - intercept) / slope;
        const double j = std::floor((u - start) / step);
        // Energies mapped from beyond the data repeat the first or last channel, and NaN takes
        // channel 0.
        const int source = static_cast<int>(std::clamp(j == j ? j : 0.0, 0.0, static_cast<double>(n - 1)));
        current[i] = original[source];
    }
    return true;
}
