// Drivers of the component fits: the Levenberg-Marquardt and simplex fits
// over one block or several.
#include "fit/blocks/FindPeakFit.h"

#include "fit/Component.h"
#include "fit/LMautofit.h"
#include "fit/Simplex.h"
#include "quant/blocks/BlockFitStatistics.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

double PoissonDeviation(double value, int uniform)
{
    return uniform == 1 ? 1.0 : std::max(1.0, std::sqrt(std::fabs(value)));
}

// The work of one block fit kept by each thread from one fit to the next,
// so that refitting a block of the same size (Monte Carlo replicas, a run
// of blocks) allocates nothing. A fit started while the thread's work is
// in use takes work of its own.
struct FindPeakFitWork {
    std::vector<double> xs, data, deviations;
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
    if (!iterate)
        return EvaluateComponentFit(fit, components, divisor, data, abscissa, deviations, uniform, objective,
                                    degrees_of_freedom, covariance, size);
    const int m = static_cast<int>(data.size());
    if (!fit.Initialise(components, divisor, m, data.data(), abscissa.data(), deviations.data(), 0, uniform, scale))
        // Links that run in a circle have no solution: refused, not fitted.
        return !CLMautofit::HasLinkCycle(components);
    int converged = 0;
    for (int i = 0; i < 200 && !converged; ++i)
        fit.Iterate(converged);
    fit.ApplyBest(components, objective);
    return true;
}

}  // namespace

bool CFindPeakFit::FindAndFit(const CVamasBlock* block, int iterate, std::vector<CComponent>& components,
                           double& objective, double& degrees_of_freedom, int uniform, double* covariance, int size)
{
    const FindPeakFitWorkLease lease;
    FindPeakFitWork& work = *lease;
    double dwell = 0.0;
    if (block == nullptr || !GetBlockFitData(*block, uniform, work.xs, work.data, work.deviations, dwell))
        return false;
    double largest = 0.0;
    for (double value : work.data)
        largest = std::max(largest, std::fabs(value));
    if (dwell > 1e-200)
        largest /= dwell;
    if (largest < 1e-200 || !iterate)
        largest = 1.0;
    return RunLevenbergMarquardt(work.fit, components, dwell, work.data, work.xs, work.deviations, iterate, uniform,
                                 largest, objective, degrees_of_freedom, covariance, size);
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
    // The optimisers count points in an int.
    if (total <= 0 || total > std::numeric_limits<int>::max())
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
        // itself; 1e20 stands until a run has finished.
        objective = 1e20;
        double previous = 1e38;
        for (int cycle = 0; cycle < 10 && previous - objective > objective * 1e-4; ++cycle) {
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
            previous = objective;
            optimiser.ApplyBest(components, objective);
        }
        return true;
    }
    if (largest < 1e-200 || !iterate)
        largest = 1.0;
    // One large fit over many blocks: its work is not kept for the next.
    CLMautofit fit;
    return RunLevenbergMarquardt(fit, components, 1.0, data, abscissa_all, deviations, iterate, uniform, largest,
                                 objective, degrees_of_freedom, covariance, size);
}
