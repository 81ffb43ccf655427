// Background subtraction, normalisation and scaling of a block's data.
#include "processing/Processing.h"

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "processing/ProcessingArrays.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <vector>

using processing_arrays::ActiveValues;
using processing_arrays::SavedActiveValues;
using processing_arrays::Background;
using processing_arrays::FreshBackground;
using processing_arrays::ComponentAbscissa;

namespace {

using processing_arrays::kTiny;

// Total dwell time when the block has a usable one.
bool DwellTime(const CVamasBlock* block, double& tau)
{
    // The comparison also turns down a NaN dwell time, so callers can divide by tau.
    return block->GetTotalDwellTime(tau) != 0 && tau >= kTiny;
}

// The saved active values and their background computed afresh.
bool ValuesAndFreshBackground(CVamasBlock* block, double*& values, double*& background, int& count)
{
    // Cleared here because a failure to get the values ends the expression before the background
    // is looked up.
    background = nullptr;
    return SavedActiveValues(block, values, count) && FreshBackground(block, count, background);
}

}  // namespace

// Takes off the background the block already holds, without recomputing it, then each component
// whose index is -1. All checks come before the first write, so a false result leaves the values
// as they were.
bool CProcessing::SubtractBackgroundComponentSum(CVamasBlock* block, bool irregular)
{
    double* v = nullptr;
    double* bg = nullptr;
    int n = 0;
    double tau = 1.0;
    std::vector<double> x;
    if (!processing_arrays::SavedValuesOverBackground(block, v, bg, n, tau) ||
        !ComponentAbscissa(block, irregular, n, x))
        return false;
    for (int j = 0; j < n; ++j)
        v[j] -= bg[j];
    for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
        const CComponent* component = block->GetComponent(c);
        if (component->GetCompIndex() != -1)
            continue;
        // Multiplying by tau brings the component to the scale of the data. With a value of 120, a
        // background of 100, tau 2 and a peak value of 15, the point becomes 120 - 100 - 30 = -10.
        for (int j = 0; j < n; ++j)
            v[j] -= tau * component->GetPeakValue(x[static_cast<std::size_t>(j)]);
    }
    // Clamped once after all subtractions, so the -10 of such a point ends as 0.
    for (int j = 0; j < n; ++j)
        v[j] = std::max(v[j], 0.0);
    return true;
}

bool CProcessing::SubtractBackgroundComponents(CVamasBlock* block)
{
    return SubtractBackgroundComponentSum(block, false);
}

bool CProcessing::SubtractBackgroundComponentsIrregular(CVamasBlock* block)
{
    return SubtractBackgroundComponentSum(block, true);
}

// Works on the components with index -1 alone: the computed background is not used and negative
// results are kept.
bool CProcessing::SubtractComponentBackground(CVamasBlock* block)
{
    if (block == nullptr)
        return false;
    // Going back to the originals first keeps a repeated call from subtracting the same components
    // twice.
    block->RestoreOriginalData();
    block->SaveOriginalData();
    double* v = nullptr;
    int n = 0;
    double tau = 1.0;
    std::vector<double> x;
    if (!ActiveValues(block, v, n) || !DwellTime(block, tau) ||
        !ComponentAbscissa(block, block->HasAbscissaVariable() == 1, n, x))
        return false;
    for (int c = 0; c < block->GetNumberOfComponents(); ++c) {
        const CComponent* component = block->GetComponent(c);
        if (component->GetCompIndex() != -1)
            continue;
        for (int j = 0; j < n; ++j)
            v[j] -= tau * component->GetPeakValue(x[static_cast<std::size_t>(j)]);
    }
    return true;
}

// Writes no data values itself; success is whatever the tagged background calculation reports.
bool CProcessing::LayerBackground(CVamasBlock* block)
{
    if (block == nullptr)
        return false;
    block->SaveOriginalData();
    return CalculateTaggedBackgrounds(*block, 0) != 0;
}

// Uses a background recomputed from the block as it stands now, and leaves points below it
// negative.
bool CProcessing::SubtractBackground(CVamasBlock* block)
{
    double* v = nullptr;
    double* bg = nullptr;
    int n = 0;
    if (!ValuesAndFreshBackground(block, v, bg, n))
        return false;
    for (int i = 0; i < n; ++i)
        v[i] -= bg[i];
    return true;
}

bool CProcessing::DataMinusBackgroundOverBackground(CVamasBlock* block)
{
    double* v = nullptr;
    double* bg = nullptr;
    int n = 0;
    if (!ValuesAndFreshBackground(block, v, bg, n))
        return false;
    for (int i = 0; i < n; ++i) {
        const double above = v[i] - bg[i];
        // The ratio is in parts per million: 150 over a background of 100 gives 500000. Points
        // below the background, or where it is practically zero, become 0, which also avoids the
        // division.
        v[i] = (bg[i] > kTiny && above >= 0.0) ? 1e6 * above / bg[i] : 0.0;
    }
    return true;
}

// Divides the data by a height measured from the lowest value, taken at the point of the given
// energy or else at the highest value. The result spans 0 to 1, or 0 to the dwell time for type 0,
// when the highest value sets the height.
bool CProcessing::Normalise(CVamasBlock* block, int type, bool scale_model, double energy)
{
    if (block == nullptr)
        return false;
    block->SaveOriginalData();
    double start = 0.0, step = 0.0, tau = 1.0;
    int count = 0;
    block->GetAbscissa(start, step, count, 0);
    double* v = nullptr;
    int n = 0;
    if (!DwellTime(block, tau) || !ActiveValues(block, v, n))
        return false;
    int k = -1;
    if (step > kTiny) {
        // Truncation picks the point at or before the energy: start 100, step 0.5 and energy 101.7
        // give 3.4, so point 3. The range is tested while still a double, so a huge value such as
        // kNoEnergy never reaches the cast to int.
        const double position = std::trunc((energy - start) / step);
        if (position >= 0.0 && position < n)
            k = static_cast<int>(position);
    }
    CalculateRegionAreas(*block);
    const auto [lowest, highest] = std::minmax_element(v, v + n);
    const double low = *lowest;
    double height = *highest - low;
    // A point no higher than the minimum cannot serve as a height, so the full range stays in use.
    if (energy != kNoEnergy && k >= 0 && v[k] > low)
        height = v[k] - low;
    const double m = type == 0 ? tau : 1.0;
    // Written as a negation so that a NaN height is refused along with a flat spectrum.
    if (!(height > kTiny))
        return false;
    const int technique = block->GetTechnique();
    const bool plain = technique == kTechniqueAESDiff || technique == kTechniqueSIMS;
    // Differential AES and SIMS data keep their offset. With low 10, height 50 and m 2, a value of
    // 35 becomes 1 normally but 1.4 for these two.
    for (int i = 0; i < n; ++i)
        v[i] = plain ? v[i] / height * m : (v[i] - low) / height * m;
    if (scale_model)
        ScaleModel(block, m / height);
    return true;
}

// Multiplies the active values by b / (a * tau) and makes the result the new original data, so a
// later restore returns the standardised values.
bool CProcessing::CalcStandardize(CVamasBlock* block, double a, double b)
{
    if (block == nullptr)
        return false;
    block->SaveOriginalData();
    const int active = block->GetActiveVariableIndex();
    double* v = nullptr;
    double* original = nullptr;
    int n = 0, on = 0;
    double tau = 1.0;
    if (!ActiveValues(block, v, n) || !processing_arrays::OriginalValues(block, active, original, on) || on != n ||
        !(a >= kTiny) || !DwellTime(block, tau))
        return false;
    // Time and scans are set to 1 only after tau has been read; the factor below still needs the
    // old dwell time. For a 4, b 100 and tau 5 it is 5.
    block->SetSignalCollectionTime(1.0);
    block->SetNumberOfScans(1);
    const double factor = b / (a * tau);
    for (int i = 0; i < n; ++i) {
        v[i] *= factor;
        original[i] = v[i];
    }
    return true;
}

bool CProcessing::CalcScale(CVamasBlock* block, double a, double b, bool scale_model, bool image)
{
    double* v = nullptr;
    int n = 0;
    if (!SavedActiveValues(block, v, n))
        return false;
    double* bg = nullptr;
    int bn = 0;
    // A background of another length cannot be paired point by point, so it is ignored and the
    // whole value is scaled.
    if (!Background(block, bg, bn) || bn != n)
        bg = nullptr;
    // SIMS spectra are divided by the raw area of the first region, or by the sum of the values
    // without regions, and return before any model scaling. A divisor near zero is replaced by 1.
    if (block->GetTechnique() == kTechniqueSIMS && !image) {
        double d = 0.0;
        if (block->GetNumberOfRegions() > 0) {
            d = std::fabs(block->GetRegion(0)->GetRawArea());
            if (d < kTiny)
                d = 1.0;
        } else {
            for (int i = 0; i < n; ++i)
                d += v[i];
        }
        if (d < kTiny)
            d = 1.0;
        for (int i = 0; i < n; ++i)
            v[i] = v[i] / d * a + b;
        return true;
    }
    if (image || bg == nullptr) {
        for (int i = 0; i < n; ++i)
            v[i] = v[i] * a + b;
    } else {
        // Only the part above the background is scaled: 150 over 100 with a 2 and b 5 gives 205,
        // where scaling the whole value would give 305.
        for (int i = 0; i < n; ++i)
            v[i] = (v[i] - bg[i]) * a + bg[i] + b;
    }
    if (!image && scale_model)
        ScaleModel(block, a);
    return true;
}

// Scales by the first region's area, with 1 standing in for a missing region or an area near zero.
// A background of matching length is required even for SIMS, which does not subtract it.
bool CProcessing::CalcAreaScale(CVamasBlock* block, double a, double b, bool scale_model)
{
    if (block == nullptr)
        return false;
    block->SaveOriginalData();
    // The areas must be brought up to date before the values change, since the divisors below are
    // read from the region.
    CalculateRegionAreas(*block);
    double* v = nullptr;
    double* bg = nullptr;
    int n = 0, bn = 0;
    double tau = 1.0;
    if (!ActiveValues(block, v, n) || !Background(block, bg, bn) || bn != n || !DwellTime(block, tau))
        return false;
    const CQuantRegion* first = block->GetRegion(0);
    double g = first != nullptr ? std::fabs(first->GetRawArea()) : 1.0;
    if (g < kTiny)
        g = 1.0;
    if (block->GetTechnique() == kTechniqueSIMS) {
        double area = first != nullptr ? std::fabs(first->GetArea()) : 1.0;
        if (area < kTiny)
            area = 1.0;
        for (int i = 0; i < n; ++i)
            v[i] = v[i] * a / (tau * area) + b;
        return true;
    }
    // The background is removed and not added back: 300 over 100 with a 1, tau 2, area 400 and b 0
    // becomes 1.
    for (int i = 0; i < n; ++i)
        v[i] = (v[i] - bg[i]) * a * tau / g + b;
    // The components follow the factor alone; the offset b has no counterpart in them.
    if (scale_model)
        ScaleModel(block, a * tau / g);
    return true;
}

// Call this after the new values are in place, because the background is recomputed from the block
// at the end.
void CProcessing::ScaleModel(CVamasBlock* block, double factor)
{
    ScaleComponentAreas(*block, factor);
    CalculateBackground(*block, 0);
}
