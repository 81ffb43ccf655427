// Fitting a block: its components (which optimiser runs on them, in which
// stages, with which limits and tolerances, when a result is kept), fits
// over several blocks of a file, the simplex over components and region
// backgrounds together or over the adjustable backgrounds alone, and the
// convergence flag a propagated fit leaves on the block.
#include "fit/blocks/BlockFit.h"

#include "fit/Component.h"
#include "fit/Simplex.h"
#include "fit/blocks/FindPeakFit.h"
#include "quant/BGSimplex.h"
#include "quant/BackgroundTypes.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "fit/blocks/FindPeakFit.h"
#include "quant/blocks/BlockFitStatistics.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The additional parameter the component fits set; made once.
const std::string& FitConvergedLabel()
{
    static const std::string label = "PROPAGATION_CONVERGED";
    return label;
}

// A true result sends FitComponents to SimplexFit and makes FitComponentsOverBlocks use the
// simplex whatever its caller asked for.
bool HasDataLineShape(const std::vector<CComponent>& components)
{
    return std::any_of(components.begin(), components.end(),
                       [](const CComponent& c) { return c.GetLineShapeKeepSize() != 0; });
}

bool IsAdjustableStepType(int type)
{
    return BackgroundTypeHas(type, BackgroundTypeInfo::kFittedStep);
}

// In mode 1 all points count alike. Otherwise the weight is the square root of the magnitude with
// a floor of 1, so 400 counts give 20 and an empty channel gives 1 instead of zero.
double Weight(double counts, int weighting_mode, double scale = 1.0)
{
    return weighting_mode == 1 ? 1.0 : std::max(1.0, std::sqrt(std::fabs(counts)) * scale);
}

// Every point of the block: abscissa, data and background, with the dwell time.
bool GatherWholeData(const CVamasBlock& block, std::vector<double>& x, const double*& y, const double*& b, int& n,
                     double& dwell)
{
    int nb = 0;
    if (!block.GetBackgroundArray(nb, b) || b == nullptr)
        return false;
    if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y) || y == nullptr || n < 2 || nb < n)
        return false;
    if (!block.GetAbscissaValues(x) || static_cast<int>(x.size()) != n)
        return false;
    return block.GetTotalDwellTime(dwell) && dwell > 0.0;
}

// Simplex parameter groups held in a pass.
constexpr int kPositionsOnly = 3;
constexpr int kAreasOnly = 5;
constexpr int kAreasLocked = 0;
constexpr int kWidthsLocked = 2;
// Not a group number: RunSimplexPass tests for it and does not hand it to the simplex.
constexpr int kNoLock = -1;

// The points under the regions that hold components: abscissa, data minus
// background and weight, with the block's dwell time.
struct ComponentFitData {
    std::vector<double> x;
    std::vector<double> d;
    std::vector<double> w;
    double dwell = 0.0;
};

bool GatherComponentFitData(const CVamasBlock& block, ComponentFitData& data)
{
    std::vector<double> ys, bs;
    // The lengths must agree because the loop below indexes all three arrays with one counter.
    if (!FindPeaksInBlock(block, data.x, ys, bs) || data.x.size() != ys.size() || ys.size() != bs.size() ||
        ys.size() < 2)
        return false;
    // The negated comparison refuses a dwell time of NaN as well as zero and negative ones.
    if (!block.GetTotalDwellTime(data.dwell) || !(data.dwell > 0.0))
        return false;
    data.d.resize(ys.size());
    data.w.resize(ys.size());
    for (std::size_t k = 0; k < ys.size(); ++k) {
        data.d[k] = ys[k] - bs[k];
        // The weight comes from the measured value, not from the difference: data of 400 over a
        // background of 300 give d = 100 with a weight of 20, not 10.
        data.w[k] = Weight(ys[k], block.GetFitStatisticType());
    }
    return true;
}

// One simplex pass from the block's present components. The best vertex is
// kept when its chi-square is not above the block's. FALSE when the simplex
// could not be set up.
bool RunSimplexPass(CVamasBlock& block, const ComponentFitData& data, int group, int limit, double tolerance)
{
    // A new simplex for each pass starts from the components the previous pass kept and carries
    // over none of its locks.
    CSimplex simplex;
    if (!simplex.Initialise(block.m_components, data.dwell, static_cast<int>(data.d.size()), data.d.data(),
                            data.x.data(), data.w.data()))
        return false;
    const int free = group == kNoLock ? simplex.GetFreeParameterCount() : simplex.FixParameterGroup(group);
    // With a group held and fewer than two parameters left free, no steps are taken and the best
    // vertex of the starting simplex is judged as it is. A pass without a lock steps whatever the
    // count.
    if (group == kNoLock || free >= 2) {
        for (int i = 0; i < limit; ++i) {
            simplex.Step();
            if (simplex.GetSpread() < tolerance)
                break;
        }
    }
    double value = 0.0;
    simplex.GetBestValue(value);
    // The block's chi-square is the bar to beat and must belong to the present components, which
    // is why callers refresh it first. It changes only together with the components, so the two
    // stay in step; a NaN result fails the comparison and is dropped.
    if (block.m_chi_square >= value && simplex.ApplyBest(block.m_components, value))
        block.m_chi_square = value;
    return true;
}

// Simplex cycles of up to `steps` steps each (fewer once the simplex has
// shrunk): `apply` keeps the best point when it beats `chi_square` (-1: when
// the cycle improved it); stops when a cycle gains nothing or `restart` fails.
template <class Apply, class Restart>
void RunSimplexCycles(CBGSimplex& simplex, int cycles, int steps, double chi_square, Apply apply, Restart restart)
{
    // These starting values only let the first cycle in; from then on a cycle has to lower the
    // best value for another to follow.
    double before = 2.0, after = 1.0;
    for (int cycle = 0; cycle < cycles && before > after; ++cycle) {
        simplex.GetBestValue(before);
        for (int i = 0; i < steps; ++i) {
            simplex.Step();
            if (simplex.GetSpread() < 1e-5)
                break;
        }
        simplex.GetBestValue(after);
        // The bar is passed by value and stays the same for all cycles, even after apply has
        // stored a better point.
        if (chi_square >= after || (chi_square == -1.0 && after < before))
            apply();
        // Restart comes after apply, so that apply reads the vertex this cycle found.
        if (!restart())
            break;
    }
}

}  // namespace

// With fit 0 this only recalculates the statistics, and the other fits here call it that way to
// bring the block's chi-square up to date before and after they change something.
int FitComponents(CVamasBlock& block, int fit, double* covariance, int dimension, int prefit_mode)
{
    if (!fit)
        return CalculateFitStatistics(block, covariance, dimension);
    block.m_propagation_converged = 1;
    // The flag is stored both as a member and as an additional parameter, because
    // GetPropagationConverged rebuilds the member from the parameter.
    block.SetAdditionalParameter(FitConvergedLabel(), kUnitsDimensionless, 1.0);
    // SimplexFit calls back into this function, but with fit 0, which returns above, so the two do
    // not recurse any further.
    if (HasDataLineShape(block.m_components)) {
        SimplexFit(block, 400);
        return 1;
    }
    // The pre-fit writes its improvements into the block's components, which are then the starting
    // point of the finder.
    if (prefit_mode == 1)
        SimplexPrefit(block, 60);
    CFindPeakFit finder;
    return finder.FindAndFit(&block, fit, block.m_components, block.m_chi_square, block.m_degrees_of_freedom,
                             block.m_weighting_mode, covariance, dimension)
               ? 1
               : 0;
}

int SimplexPrefit(CVamasBlock& block, int limit)
{
    // RunSimplexPass compares against the block's chi-square, so that has to describe the present
    // components before the first pass.
    FitComponents(block, 0, nullptr, 0, 1);
    ComponentFitData data;
    if (!GatherComponentFitData(block, data))
        return 0;
    // Each pass builds on what the one before kept: areas settle first, then positions, and last
    // all parameters move together.
    RunSimplexPass(block, data, kAreasOnly, limit, 0.001);
    RunSimplexPass(block, data, kPositionsOnly, limit, 0.001);
    RunSimplexPass(block, data, kNoLock, limit, 0.001);
    return 1;
}

int SimplexFit(CVamasBlock& block, int limit)
{
    block.m_propagation_converged = 1;
    block.SetAdditionalParameter(FitConvergedLabel(), kUnitsDimensionless, 1.0);
    FitComponents(block, 0, nullptr, 0, 1);
    ComponentFitData data;
    if (!GatherComponentFitData(block, data))
        return 0;
    // Four short passes with a loose tolerance bring the parameters near a minimum, positions
    // being taken again once the widths and positions have had a pass with the areas held. The
    // last pass has no lock and a tolerance a hundred times tighter, and its set-up alone decides
    // the result.
    for (int group : {kPositionsOnly, kAreasLocked, kPositionsOnly, kWidthsLocked})
        RunSimplexPass(block, data, group, 50, 0.001);
    return RunSimplexPass(block, data, kNoLock, limit, 1e-5) ? 1 : 0;
}

int FitComponentsOverBlocks(CVamasBlock& block, int simplex, const CVamasFile* file,
                            const std::vector<int>& block_indices, int fit, double* covariance, int dimension)
{
    if (file == nullptr)
        return 0;
    if (fit) {
        if (HasDataLineShape(block.m_components))
            simplex = 1;
        // The pre-fit works on this block's own data, so it is run only when a single block is
        // listed.
        if (block_indices.size() == 1)
            SimplexPrefit(block, 60);
    }
    CFindPeakFit finder;
    // The components of `block` are the ones fitted to all the listed blocks, and the joint
    // chi-square and degrees of freedom are stored on it.
    return finder.FitPeaks(simplex, file, block_indices, fit, block.m_components, block.m_chi_square,
                           block.m_degrees_of_freedom, block.m_weighting_mode, covariance, dimension)
               ? 1
               : 0;
}

int FitComponentsAndBackgrounds(CVamasBlock& block, int limit)
{
    FitComponents(block, 0, nullptr, 0, 1);
    // Has to precede GatherWholeData, so that the subtraction below uses a background that matches
    // the present regions.
    CalculateBackground(block, 1);
    std::vector<double> x;
    const double* y = nullptr;
    const double* b = nullptr;
    int n = 0;
    double dwell = 0.0;
    if (!GatherWholeData(block, x, y, b, n, dwell))
        return 0;
    std::vector<double> d(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        d[static_cast<std::size_t>(k)] = y[k] - b[k];
        w[static_cast<std::size_t>(k)] = Weight(y[k], block.m_weighting_mode);
    }
    CBGSimplex simplex;
    if (!simplex.Initialise(block.m_components, block.m_regions, dwell, n, d.data(), x.data(), w.data()))
        return 0;
    RunSimplexCycles(
        simplex, 5, limit, block.m_chi_square,
        [&] {
            // The value is not copied to the block here; the chi-square is recalculated after the
            // cycles.
            double value = 0.0;
            simplex.ApplyBest(block.m_components, block.m_regions, value);
        },
        [&] { return simplex.Restart(); });
    // The background comes first, because the statistics are to be taken against the background of
    // the regions just fitted.
    CalculateBackground(block, 0);
    FitComponents(block, 0, nullptr, 0, 1);
    return 1;
}

int OptimiseRegionBackgrounds(CVamasBlock& block, int limit, int initialise)
{
    FitComponents(block, 0, nullptr, 0, 1);
    CalculateBackground(block, 1);
    CalculateRegionAreas(block);
    // Kept by the thread: a recomputation without adjustable backgrounds allocates nothing.
    thread_local std::vector<double> x;
    const double* y = nullptr;
    const double* b = nullptr;
    int n = 0;
    double dwell = 0.0;
    if (!GatherWholeData(block, x, y, b, n, dwell))
        return 0;
    // Without an adjustable step background the call ends here with success, having done a plain
    // recalculation of statistics, background and region areas.
    if (std::none_of(block.m_regions.begin(), block.m_regions.end(),
                     [](const CQuantRegion& region) { return IsAdjustableStepType(region.GetBackgroundType()); }))
        return 1;
    double largest = 0.0;
    for (int k = 0; k < n; ++k)
        largest = std::max(largest, std::fabs(y[k]));
    // For a largest magnitude of 50000 the factor is 0.00002. Data that are all zero keep a factor
    // of 1, which avoids a division by zero.
    double s = 1.0;
    if (largest > 0.0)
        s = 1.0 / largest;
    else
        largest = 1.0;

    // The optimiser works on data scaled to a largest magnitude of 1, so the
    // two intensity parameters (1 and 4) go in scaled and come back times
    // the largest value.
    std::vector<char> scaled(block.m_regions.size(), 0);
    if (initialise) {
        for (std::size_t r = 0; r < block.m_regions.size(); ++r) {
            CQuantRegion& region = block.m_regions[r];
            if (!IsAdjustableStepType(region.GetBackgroundType()))
                continue;
            const double high = region.GetMaxData();
            const double low = region.GetMinData();
            const double start = region.GetStart();
            const double end = region.GetEnd();
            // With a range of 280 to 292, data from 1000 to 9000 and a largest value of 10000, the
            // guess is a height of 0.6, a centre of 286, a half width of 6 and a low level of 0.1.
            // The absolute value allows for an end below the start.
            region.SetBackgroundParameters(
                {0.0, (high - low) * 0.75 * s, start + (end - start) / 2.0, std::fabs(end - start) / 2.0, low * s, 0.0});
            // Records that the intensities are already in scaled units, so that the loop below
            // does not scale them a second time.
            scaled[r] = 1;
        }
    }
    std::vector<double> ys(static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        // The data go in without subtracting the background, unlike in the component fits, since
        // here the background itself is fitted to them.
        ys[static_cast<std::size_t>(k)] = y[k] * s;
        w[static_cast<std::size_t>(k)] = Weight(y[k], block.m_weighting_mode, s);
    }

    int result = 1;
    const std::vector<CComponent> no_components;
    for (std::size_t r = 0; r < block.m_regions.size(); ++r) {
        if (!IsAdjustableStepType(block.m_regions[r].GetBackgroundType()))
            continue;
        // A list holding a copy of this one region keeps the simplex from varying the others, and
        // the block's region is untouched until the copy is written back.
        std::vector<CQuantRegion> copy{block.m_regions[r]};
        // The step check compares B with the stored data range: both in the
        // scaled units while the simplex runs.
        const double min_data = copy[0].GetMinData();
        const double max_data = copy[0].GetMaxData();
        copy[0].SetDataRange(min_data * s, max_data * s);
        std::vector<double> parameters(6, 0.0);
        if (!scaled[r] && copy[0].GetBackgroundParameters(parameters) && parameters.size() == 6) {
            parameters[1] *= s;
            parameters[4] *= s;
            copy[0].SetBackgroundParameters(parameters);
        }
        CBGSimplex simplex;
        // A region that cannot be set up makes the result 0, but the remaining regions are still
        // optimised.
        if (!simplex.InitialiseRegion(copy, dwell, n, ys.data(), x.data(), w.data())) {
            result = 0;
            continue;
        }
        // This background type gets one cycle of at most 6 steps, whatever limit the caller
        // passed.
        const bool hv = block.m_regions[r].GetBackgroundType() == CQuantRegion::BG_HV_FUNCTION;
        const int cycles = hv ? 1 : 5;
        const int steps = hv ? 6 : limit;
        RunSimplexCycles(
            simplex, cycles, steps, block.m_chi_square,
            [&] {
                // ApplyBest expects a component list, so it is given an empty one and only the
                // region copy takes the result.
                std::vector<CComponent> none = no_components;
                double value = 0.0;
                simplex.ApplyBest(none, copy, value);
            },
            [&] { return simplex.RestartRegion(); });
        // Needed even when no cycle was kept, because the copy has held scaled intensities since
        // before the fit: 0.6 with a largest value of 10000 returns as 6000.
        if (copy[0].GetBackgroundParameters(parameters) && parameters.size() == 6) {
            parameters[1] *= largest;
            parameters[4] *= largest;
            copy[0].SetBackgroundParameters(parameters);
        }
        // The saved range is put back as it was, not scaled back, so rounding cannot alter it.
        copy[0].SetDataRange(min_data, max_data);
        block.m_regions[r] = copy[0];
        // Background and then statistics are renewed after each region, so the next one is
        // measured against a chi-square that includes this result.
        CalculateBackground(block, 0);
        FitComponents(block, 0, nullptr, 0, 1);
    }
    return result;
}

int GetPropagationConverged(CVamasBlock& block)
{
    // If the count, labels and values disagree in number, pairing them by index would be unsound,
    // so the flag takes its default of 1.
    if (block.m_number_of_additional_parameters != static_cast<int>(block.m_additional_labels.size()) ||
        block.m_additional_labels.size() != block.m_additional_values.size()) {
        block.m_propagation_converged = 1;
        return block.m_propagation_converged;
    }
    block.m_propagation_converged = 1;
    for (std::size_t i = 0; i < block.m_additional_labels.size(); ++i) {
        // The label only has to contain the name, and the first match decides.
        if (block.m_additional_labels[i].find(FitConvergedLabel()) == std::string::npos)
            continue;
        const double v = block.m_additional_values[i];
        // NaN is handled apart, and other values are clamped to the range of int, because
        // converting either NaN or an out of range double is undefined. The conversion drops the
        // fraction, so 0.9 becomes 0, and 1e12 becomes the largest int.
        if (std::isnan(v))
            block.m_propagation_converged = 0;
        else
            block.m_propagation_converged =
                static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                            static_cast<double>(std::numeric_limits<int>::max())));
        break;
    }
    return block.m_propagation_converged;
}
