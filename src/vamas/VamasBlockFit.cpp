// Fitting a block's components: which optimiser runs on them, in which
// stages, with which limits and tolerances, when a result is kept, and the
// fit statistics the block keeps afterwards.
#include "vamas/VamasBlock.h"

#include "fit/Simplex.h"
#include "vamas/FindPeakFit.h"

#include <algorithm>
#include <cmath>

namespace {

// The label made once, so that setting the parameter allocates nothing.
const std::string& FitConvergedLabel()
{
    static const std::string label = "PROPAGATION_CONVERGED";
    return label;
}

// Simplex parameter groups held in a pass.
constexpr int kPositionsOnly = 3;
constexpr int kAreasOnly = 5;
constexpr int kAreasLocked = 0;
constexpr int kWidthsLocked = 2;
constexpr int kNoLock = -1;

bool HasDataLineShape(const std::vector<CComponent>& components)
{
    return std::any_of(components.begin(), components.end(),
                       [](const CComponent& c) { return c.GetLineShapeKeepSize() != 0; });
}

double Weight(double counts, int weighting_mode, double scale = 1.0)
{
    return weighting_mode == 1 ? 1.0 : std::max(1.0, std::sqrt(std::fabs(counts)) * scale);
}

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
    CFindPeakFit finder;
    if (!finder.FindPeaksInBlock(&block, data.x, ys, bs) || data.x.size() != ys.size() || ys.size() != bs.size() ||
        ys.size() < 2)
        return false;
    if (!block.GetTotalDwellTime(data.dwell) || !(data.dwell > 0.0))
        return false;
    data.d.resize(ys.size());
    data.w.resize(ys.size());
    for (std::size_t k = 0; k < ys.size(); ++k) {
        data.d[k] = ys[k] - bs[k];
        data.w[k] = Weight(ys[k], block.GetFitStatisticType());
    }
    return true;
}

// One simplex pass from the block's present components. The best vertex is
// kept when its chi-square is not above the block's. FALSE when the simplex
// could not be set up.
bool RunSimplexPass(CVamasBlock& block, const ComponentFitData& data, int group, int limit, double tolerance)
{
    CSimplex simplex;
    if (!simplex.Initialise(block.m_components, data.dwell, static_cast<int>(data.d.size()), data.d.data(),
                            data.x.data(), data.w.data()))
        return false;
    const int free = group == kNoLock ? simplex.GetFreeParameterCount() : simplex.FixParameterGroup(group);
    if (group == kNoLock || free >= 2) {
        for (int i = 0; i < limit; ++i) {
            simplex.Step();
            if (simplex.GetSpread() < tolerance)
                break;
        }
    }
    double value = 0.0;
    simplex.GetBestValue(value);
    if (block.m_chi_square >= value && simplex.ApplyBest(block.m_components, value))
        block.m_chi_square = value;
    return true;
}

}  // namespace

int CVamasBlock::FitComponents(int fit, double* covariance, int dimension, int prefit_mode)
{
    if (fit) {
        m_propagation_converged = 1;
        SetAdditionalParameter(FitConvergedLabel(), kUnitsDimensionless, 1.0);
        if (HasDataLineShape(m_components)) {
            SimplexFit(400);
            return 1;
        }
        if (prefit_mode == 1)
            SimplexPrefit(60);
    }
    CFindPeakFit finder;
    return finder.FindAndFit(this, fit, m_components, m_chi_square, m_degrees_of_freedom, m_weighting_mode,
                             covariance, dimension)
               ? 1
               : 0;
}

int CVamasBlock::SimplexPrefit(int limit)
{
    FitComponents(0, nullptr, 0, 1);
    ComponentFitData data;
    if (!GatherComponentFitData(*this, data))
        return 0;
    RunSimplexPass(*this, data, kAreasOnly, limit, 0.001);
    RunSimplexPass(*this, data, kPositionsOnly, limit, 0.001);
    RunSimplexPass(*this, data, kNoLock, limit, 0.001);
    return 1;
}

int CVamasBlock::SimplexFit(int limit)
{
    m_propagation_converged = 1;
    SetAdditionalParameter(FitConvergedLabel(), kUnitsDimensionless, 1.0);
    FitComponents(0, nullptr, 0, 1);
    ComponentFitData data;
    if (!GatherComponentFitData(*this, data))
        return 0;
    for (int group : {kPositionsOnly, kAreasLocked, kPositionsOnly, kWidthsLocked})
        RunSimplexPass(*this, data, group, 50, 0.001);
    return RunSimplexPass(*this, data, kNoLock, limit, 1e-5) ? 1 : 0;
}
