// Drivers of the component fits: the fit points of a block and the
// Levenberg-Marquardt and simplex fits over one block or several.
#include "vamas/FindPeakFit.h"

#include "fit/Component.h"
#include "fit/LMautofit.h"
#include "fit/Simplex.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

// Channel range of a region on the block's abscissa.
bool RegionChannels(const CVamasBlock& block, const CQuantRegion& region, int& first, int& last)
{
    if (block.HasAbscissaVariable() == 1) {
        int count = 0;
        const double* values = nullptr;
        if (!block.GetAbscissaVariable(count, values) || values == nullptr || count <= 1)
            return false;
        return region.GetChannelRangeFromAbscissa(values, block.GetCalibrationShift(), count, first, last);
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    if (!block.GetAbscissa(start, step, count, 0))
        return false;
    return region.GetChannelRange(count, start, step, first, last);
}

double PoissonDeviation(double value, int uniform)
{
    return uniform == 1 ? 1.0 : std::max(1.0, std::sqrt(std::fabs(value)));
}

// The work of one block fit kept by each thread from one fit to the next,
// so that refitting a block of the same size (Monte Carlo replicas, a run
// of blocks) allocates nothing. A fit started while the thread's work is
// in use takes work of its own.
struct FindPeakFitWork {
    std::vector<double> xs, ys, bs, data, deviations;
    CLMautofit fit;
    bool busy = false;
};

class FindPeakFitWorkLease {
public:
    FindPeakFitWorkLease()
    {
        thread_local FindPeakFitWork work;
        if (work.busy) {
            m_own = std::make_unique<FindPeakFitWork>();
            m_work = m_own.get();
        } else {
            m_work = &work;
        }
        m_work->busy = true;
        m_work->fit.Reset();
    }
    ~FindPeakFitWorkLease() { m_work->busy = false; }
    FindPeakFitWorkLease(const FindPeakFitWorkLease&) = delete;
    FindPeakFitWorkLease& operator=(const FindPeakFitWorkLease&) = delete;
    FindPeakFitWork& operator*() const { return *m_work; }

private:
    std::unique_ptr<FindPeakFitWork> m_own;
    FindPeakFitWork* m_work = nullptr;
};

// Runs the Levenberg-Marquardt fit, or reads chi-square, degrees of freedom
// and covariance, of data already divided as `divisor` says.
bool RunLevenbergMarquardt(CLMautofit& fit, std::vector<CComponent>& components, double divisor,
                           const std::vector<double>& data, const std::vector<double>& abscissa,
                           const std::vector<double>& deviations, int iterate, int uniform, double scale,
                           double& objective, double& degrees_of_freedom, double* covariance, int size)
{
    const int m = static_cast<int>(data.size());
    if (!iterate && (covariance == nullptr || size <= 0)) {
        // Chi-square alone: the model without derivatives.
        if (!fit.EvaluateChiSquare(components, divisor, m, data.data(), abscissa.data(), deviations.data(), uniform,
                                   objective, degrees_of_freedom))
            return !CLMautofit::HasLinkCycle(components);
        return true;
    }
    if (!fit.Initialise(components, divisor, m, data.data(), abscissa.data(), deviations.data(), iterate ? 0 : 1,
                        uniform, scale))
        // Links that run in a circle have no solution: refused, not fitted.
        return !CLMautofit::HasLinkCycle(components);
    if (iterate) {
        int converged = 0;
        for (int i = 0; i < 200 && !converged; ++i)
            fit.Iterate(converged);
        fit.ApplyBest(components, objective);
    } else {
        fit.GetCovariance(objective, degrees_of_freedom, covariance, size);
    }
    return true;
}

}  // namespace

bool CFindPeakFit::FindPeaksInBlock(const CVamasBlock* block, std::vector<double>& xs, std::vector<double>& ys,
                                 std::vector<double>& bs)
{
    xs.clear();
    ys.clear();
    bs.clear();
    if (block == nullptr)
        return false;
    int nb = 0;
    const double* background = nullptr;
    if (!block->GetBackgroundArray(nb, background) || background == nullptr || nb <= 1)
        return false;
    // Kept by the thread from one call to the next: a refit allocates nothing.
    thread_local std::vector<char> marks;
    thread_local std::vector<std::pair<int, int>> ranges;
    thread_local std::vector<double> abscissa;
    marks.assign(static_cast<std::size_t>(nb), 0);
    ranges.clear();

    // Regions that hold a component (or a step background) and their ranges.
    int m = 0;
    for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
        const CQuantRegion* region = block->GetRegion(r);
        if (region == nullptr || IsRegionFreeOfComponents(*block, region, 0, 0))
            continue;
        int first = 0, last = -1;
        if (!RegionChannels(*block, *region, first, last) || first < 0 || last >= nb || first > last)
            return false;
        ranges.emplace_back(first, last);
        for (int k = first; k <= last; ++k)
            if (!marks[static_cast<std::size_t>(k)]) {
                marks[static_cast<std::size_t>(k)] = 1;
                ++m;
            }
    }
    if (m == 0)
        return false;
    std::fill(marks.begin(), marks.end(), 0);

    int ny = 0;
    const double* values = nullptr;
    if (!block->GetOrdinateArray(block->GetActiveVariableIndex(), ny, values) || values == nullptr || ny < m)
        return false;
    if (!block->GetAbscissaValues(abscissa))
        return false;
    if (block->HasAbscissaVariable() != 1 && static_cast<int>(abscissa.size()) != ny)
        return false;
    const int limit = std::min({nb, ny, static_cast<int>(abscissa.size())});
    xs.reserve(static_cast<std::size_t>(m));
    ys.reserve(static_cast<std::size_t>(m));
    bs.reserve(static_cast<std::size_t>(m));
    for (const auto& [first, last] : ranges) {
        if (last >= limit) {
            xs.clear();
            ys.clear();
            bs.clear();
            return false;
        }
        for (int k = first; k <= last && static_cast<int>(xs.size()) < m; ++k) {
            const auto u = static_cast<std::size_t>(k);
            if (marks[u])
                continue;
            marks[u] = 1;
            xs.push_back(abscissa[u]);
            ys.push_back(values[k]);
            bs.push_back(background[k]);
        }
    }
    return true;
}

bool CFindPeakFit::FindAndFit(const CVamasBlock* block, int iterate, std::vector<CComponent>& components,
                           double& objective, double& degrees_of_freedom, int uniform, double* covariance, int size)
{
    const FindPeakFitWorkLease lease;
    FindPeakFitWork& work = *lease;
    std::vector<double>& xs = work.xs;
    std::vector<double>& ys = work.ys;
    std::vector<double>& bs = work.bs;
    if (block == nullptr || !FindPeaksInBlock(block, xs, ys, bs) || xs.size() != ys.size() ||
        xs.size() != bs.size() || xs.size() < 2)
        return false;
    double dwell = 0.0;
    if (!block->GetTotalDwellTime(dwell) || !(dwell > 0.0))
        return false;
    std::vector<double>& data = work.data;
    std::vector<double>& deviations = work.deviations;
    data.resize(ys.size());
    deviations.resize(ys.size());
    double largest = 0.0;
    for (std::size_t k = 0; k < ys.size(); ++k) {
        deviations[k] = PoissonDeviation(ys[k], uniform);
        data[k] = ys[k] - bs[k];
        largest = std::max(largest, std::fabs(data[k]));
    }
    if (dwell > 1e-200)
        largest /= dwell;
    if (largest < 1e-200 || !iterate)
        largest = 1.0;
    return RunLevenbergMarquardt(work.fit, components, dwell, data, xs, deviations, iterate, uniform, largest,
                                 objective, degrees_of_freedom, covariance, size);
}

bool CFindPeakFit::FitPeaks(int simplex, const CVamasFile* file, const std::vector<int>& block_indices, int iterate,
                         std::vector<CComponent>& components, double& objective, double& degrees_of_freedom,
                         int uniform, double* covariance, int size)
{
    if (block_indices.empty() || file == nullptr)
        return false;
    // Every block must have abscissa, background and data of one length.
    long long total = 0;
    for (int index : block_indices) {
        const CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr)
            return false;
        std::vector<double> abscissa;
        int nb = 0, ny = 0;
        const double* background = nullptr;
        const double* values = nullptr;
        if (!block->GetAbscissaValues(abscissa) || !block->GetBackgroundArray(nb, background) ||
            background == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), ny, values) ||
            values == nullptr || static_cast<int>(abscissa.size()) != ny || nb != ny)
            return false;
        total += ny;
    }
    if (total <= 0 || total > 100000000)
        return false;

    std::vector<double> data, abscissa_all, deviations;
    try {
        data.reserve(static_cast<std::size_t>(total));
        abscissa_all.reserve(static_cast<std::size_t>(total));
        deviations.reserve(static_cast<std::size_t>(total));
    } catch (const std::bad_alloc&) {
        return true;
    }
    double largest = 0.0;
    for (int index : block_indices) {
        const CVamasBlock* block = file->GetBlock(index);
        double dwell = 0.0;
        // A block without a dwell time stops the collection; nothing is
        // fitted to a partial set of points.
        if (!block->GetTotalDwellTime(dwell) || !(dwell > 0.0))
            return false;
        std::vector<double> abscissa;
        int nb = 0, ny = 0;
        const double* background = nullptr;
        const double* values = nullptr;
        block->GetAbscissaValues(abscissa);
        block->GetBackgroundArray(nb, background);
        block->GetOrdinateArray(block->GetActiveVariableIndex(), ny, values);
        for (int k = 0; k < ny; ++k) {
            deviations.push_back(PoissonDeviation(values[k], uniform));
            abscissa_all.push_back(abscissa[static_cast<std::size_t>(k)]);
            data.push_back((values[k] - background[k]) / dwell);
            largest = std::max(largest, std::fabs(data.back()));
        }
    }
    const int n = static_cast<int>(data.size());

    if (simplex) {
        // Restarts while the best value still drops by more than 1e-4 of
        // itself; the objective is reported only once a run has finished.
        double value = 1e20;
        double previous = 1e38;
        bool applied = false;
        for (int cycle = 0; cycle < 10 && previous - value > value * 1e-4; ++cycle) {
            CSimplex optimiser;
            if (!optimiser.Initialise(components, 1.0, n, data.data(), abscissa_all.data(), deviations.data())) {
                if (CLMautofit::HasLinkCycle(components))
                    return false;
                break;
            }
            for (int step = 0; step < 200; ++step) {
                optimiser.Step();
                if (optimiser.GetSpread() < 1e-5)
                    break;
            }
            previous = value;
            optimiser.ApplyBest(components, value);
            applied = true;
        }
        if (applied)
            objective = value;
        return true;
    }
    if (largest < 1e-200 || !iterate)
        largest = 1.0;
    // One large fit over many blocks: its work is not kept for the next.
    CLMautofit fit;
    return RunLevenbergMarquardt(fit, components, 1.0, data, abscissa_all, deviations, iterate, uniform, largest,
                                 objective, degrees_of_freedom, covariance, size);
}
