/*
 * Turns fitted spectra into synthetic ones and gathers them in new files. FitModel evaluates the
 * model and local noise of a block without changing it; SimulateFitData and SimulatePoissonData
 * write the result into the block and then bring its saved original into line. The two document
 * builders copy a source block, propagate its processing, regions and components, and only then
 * simulate, because the model is built from what was propagated. A document is handed over through
 * CNewFileResult::Take at the very end, so an earlier return gives a result without a file.
 */
#include "dataops/MonteCarloReplicas.h"

#include "dataops/ResultName.h"
#include "fit/Component.h"
#include "multivariate/Random.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <cmath>
#include <mutex>

namespace dataops {

namespace {

// Points per noise window, four on either side of the centre. The literal 4 and 5 in FitModel's
// loops follow from it and must change with it.
constexpr int kWindow = 9;
constexpr int kReplicas = 200;

// A process-wide generator made on first use and never reseeded.
struct CSharedRandom {
    // Held while `random` is drawn from, as callers on several threads may share it.
    std::mutex lock;
    CRandom random;
};

CSharedRandom& FitDataRandom()
{
    static CSharedRandom shared;
    return shared;
}

// A separate generator from FitDataRandom, so Poisson draws do not advance the sequence of the
// other replicas.
CSharedRandom& PoissonRandom()
{
    static CSharedRandom shared;
    return shared;
}

// Runs `draw` with `random`, or with the shared generator under its lock.
template <typename Draw>
void WithRandom(CRandom* random, CSharedRandom& shared, Draw draw)
{
    // The caller's generator is used without a lock, so the caller must keep other threads off it
    // meanwhile.
    if (random != nullptr) {
        draw(*random);
        return;
    }
    // Held for the whole of `draw`, which keeps the deviates of one spectrum consecutive. `draw`
    // must not come back here with the same shared generator, as the mutex is not recursive.
    std::lock_guard<std::mutex> hold(shared.lock);
    draw(shared.random);
}

// The saved unprocessed copy of the active variable becomes the data.
bool UpdateOriginal(CVamasBlock& block)
{
    const int active = block.GetActiveVariableIndex();
    const double* y = nullptr;
    double* u = nullptr;
    int n = 0, nu = 0;
    // Both arrays must have the same length, since n values are copied into `u`.
    if (!block.GetOrdinateArray(active, n, y) || y == nullptr || !block.GetOriginalOrdinateArray(active, nu, u) ||
        u == nullptr || nu != n)
        return false;
    std::copy(y, y + n, u);
    return true;
}

// `y` points at the block's own ordinates: the simulations change the spectrum by writing through
// it.
bool ActiveData(CVamasBlock& block, double*& y, int& n)
{
    return block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y) && y != nullptr;
}

}  // namespace

bool FitModel(const CVamasBlock& block, std::vector<double>& model, std::vector<double>& noise)
{
    if (block.GetNumberOfRegions() < 1)
        return false;
    std::vector<double> x;
    const double* y = nullptr;
    const double* b = nullptr;
    int n = 0, nb = 0;
    double dwell = 0.0;
    // Writing the dwell test as a negated >= also turns away NaN, which a plain < would let
    // through. `x` may be longer than the data but not shorter, as it is read up to n - 1. Both
    // output vectors are still untouched when this returns false.
    if (!block.GetAbscissaValues(x) || !block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y) ||
        y == nullptr || !block.GetBackgroundArray(nb, b) || b == nullptr || !block.GetTotalDwellTime(dwell) ||
        !(dwell >= 1e-200) || n <= 1 || nb != n || static_cast<int>(x.size()) < n)
        return false;
    // The background enters as stored, while each peak value is multiplied by the dwell time:
    // background 500, dwell 0.5 and peaks of 200 and 40 give 500 + 100 + 20 = 620.
    model.assign(b, b + n);
    for (const CComponent& component : block.GetComponents()) {
        for (int j = 0; j < n; ++j)
            model[static_cast<std::size_t>(j)] += dwell * component.GetPeakValue(x[static_cast<std::size_t>(j)]);
    }
    // Below nine points there is no full window: the noise stays zero and the call still succeeds,
    // so callers that need noise must check the length themselves.
    noise.assign(static_cast<std::size_t>(n), 0.0);
    if (n < kWindow)
        return true;
    std::vector<double> squares(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const double r = model[static_cast<std::size_t>(j)] - y[j];
        squares[static_cast<std::size_t>(j)] = r * r;
    }
    // Only centres with a full window are visited; for n = 9 that is j = 4 alone. Residuals of 3
    // throughout give a sum of 81 and a noise of 3.
    for (int j = 4; j <= n - 5; ++j) {
        double sum = 0.0;
        for (int k = j - 4; k <= j + 4; ++k)
            sum += squares[static_cast<std::size_t>(k)];
        noise[static_cast<std::size_t>(j)] = std::sqrt(sum / kWindow);
    }
    // For n = 20, points 0 to 3 take the value of point 4 and points 16 to 19 that of point 15.
    for (int j = 0; j < 4; ++j) {
        noise[static_cast<std::size_t>(j)] = noise[4];
        noise[static_cast<std::size_t>(n - 1 - j)] = noise[static_cast<std::size_t>(n - 5)];
    }
    return true;
}

bool SimulateFitData(CVamasBlock& block, int type, CRandom* random)
{
    if (type < 0 || type > 3 || block.GetNumberOfRegions() < 1)
        return false;
    // Comes before any write to the data, so that UpdateOriginal has a saved copy to overwrite at
    // the end.
    block.SaveOriginalData();
    std::vector<double> model, noise;
    if (!FitModel(block, model, noise))
        return false;
    double* y = nullptr;
    int n = 0;
    if (!ActiveData(block, y, n))
        return false;
    // Without a full window the EnvelopeAndNoise and Noisy cases write no values, yet the call can
    // still return true. Derivative and Model do not depend on it.
    const bool windows = n >= kWindow;
    switch (static_cast<EFitReplica>(type)) {
    case EFitReplica::Derivative: {
        // Differentiate is given only the block, so the model has to be in its data first.
        std::copy(model.begin(), model.end(), y);
        CProcessing engine;
        engine.Differentiate(&block, 2, 5);
        break;
    }
    case EFitReplica::EnvelopeAndNoise: {
        // Both variables are added before either pointer is fetched, so neither pointer is held
        // across an addition. `y` is not used in this case.
        const int envelope = block.AddMonteCarloEnvelopeVariable();
        const int estimate = block.AddMonteCarloNoiseVariable();
        double* e = nullptr;
        double* s = nullptr;
        int ne = 0, ns = 0;
        if (envelope < 0 || estimate < 0 || !block.GetOrdinateArray(envelope, ne, e) || e == nullptr ||
            !block.GetOrdinateArray(estimate, ns, s) || s == nullptr || ne != n || ns != n)
            return false;
        if (windows) {
            std::copy(model.begin(), model.end(), e);
            std::copy(noise.begin(), noise.end(), s);
        }
        break;
    }
    case EFitReplica::Noisy:
        if (windows) {
            WithRandom(random, FitDataRandom(), [&](CRandom& g) {
                // Example: model 620, noise 3 and a deviate of -1.5 give 615.5.
                for (int j = 0; j < n; ++j)
                    y[j] = model[static_cast<std::size_t>(j)] + noise[static_cast<std::size_t>(j)] * g.GaussianDeviate(0);
            });
        }
        break;
    case EFitReplica::Model:
        std::copy(model.begin(), model.end(), y);
        break;
    }
    return UpdateOriginal(block);
}

bool SimulatePoissonData(CVamasBlock& block, CRandom* random)
{
    if (block.GetNumberOfRegions() < 1)
        return false;
    block.SaveOriginalData();
    std::vector<double> model, noise;
    double* y = nullptr;
    int n = 0;
    if (!FitModel(block, model, noise) || !ActiveData(block, y, n))
        return false;
    WithRandom(random, PoissonRandom(), [&](CRandom& g) {
        // The noise size comes from the old y[j], read before the assignment replaces it; fabs
        // keeps a negative value from giving NaN. With y = 400, model 410 and deviate 0.5 the
        // result is 410 + 20 * 0.5 = 420.
        for (int j = 0; j < n; ++j)
            y[j] = model[static_cast<std::size_t>(j)] + std::sqrt(std::fabs(y[j])) * g.GaussianDeviate(0);
    });
    return UpdateOriginal(block);
}

CNewFileResult MonteCarloReplicas(const CVamasFile& file, const CVamasBlock& active, EReplicaDocument kind,
                                  const std::string& title, CRandom* random)
{
    CNewFileResult result;
    const int count = kind == EReplicaDocument::Sim ? 1 : kReplicas;
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    if (!out->SetNumberOfBlocks(count))
        return result;
    auto* source = const_cast<CVamasBlock*>(&active);  // only read: no processing is taken from itself
    const double value = active.GetExperimentalVariableValueAt(0);
    for (int i = 0; i < count; ++i) {
        // Each replica starts from a fresh copy of `active`, so noise does not build up from one
        // to the next.
        CVamasBlock& block = *out->GetBlock(i);
        try {
            block.CopyFrom(active, file.GetExperiment(), i, 0, 0, 0);
        } catch (const CVamasException&) {
            return result;
        }
        // Must precede the simulation: FitModel refuses a block without regions and sums the
        // components it finds. Only the single Sim block also asks for `fit`.
        PropagateFrom(block, source,
                      {.processing = true,
                       .regions = true,
                       .components = true,
                       .fit = kind == EReplicaDocument::Sim,
                       .iterate = true,
                       .prefit = true},
                      &file.GetLibraries());
        block.SetExperimentalVariableValue(value);
        // Sim uses type 1 (envelope and noise variables) and Data type 2 (noisy model).
        const bool made = kind == EReplicaDocument::PoissonData
                              ? SimulatePoissonData(block, random)
                              : SimulateFitData(block, kind == EReplicaDocument::Sim ? 1 : 2, random);
        if (!made)
            return result;
    }
    // Done while `out` still owns the file; Take moves it away and leaves `out` null.
    out->BuildSpectralRegionList();
    result.Take(std::move(out), CutExtension(title) + "_sim", CutExtension(title) + "_sim");
    return result;
}

CNewFileResult DiffSyntheticEnvelope(const CVamasFile& file, const std::vector<int>& tile_blocks,
                                     const std::string& title)
{
    CNewFileResult result;
    if (tile_blocks.empty())
        return result;
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    if (!out->SetNumberOfBlocks(static_cast<int>(tile_blocks.size())))
        return result;
    int filled = 0;
    for (std::size_t i = 0; i < tile_blocks.size(); ++i) {
        const CVamasBlock* source = file.GetBlock(tile_blocks[i]);
        // A missing block ends the loop but keeps the replicas made so far, whereas a failed copy
        // or simulation below gives up the whole file.
        if (source == nullptr)
            break;
        CVamasBlock& block = *out->GetBlock(static_cast<int>(i));
        try {
            block.CopyFrom(*source, file.GetExperiment(), static_cast<int>(i), 0, 0, 0);
        } catch (const CVamasException&) {
            return result;
        }
        PropagateFrom(block, const_cast<CVamasBlock*>(source),
                      {.processing = true, .regions = true, .components = true, .prefit = true},
                      &file.GetLibraries());
        // Numbers the replicas 1, 2, 3 in tile order.
        block.SetExperimentalVariableValue(static_cast<double>(i + 1));
        if (!SimulateFitData(block, 0))
            return result;
        // Cleared only after the simulation, which would fail on a block without regions.
        block.SetNumberOfComponents(0);
        block.SetNumberOfRegions(0);
        ++filled;
    }
    // Blocks after a missing tile block stay unfilled: none reaches the document.
    if (filled == 0)
        return result;
    // The filled blocks are always the leading ones, so trimming the end is enough: with five tile
    // blocks and the third missing, two stay and three are removed. This comes before the region
    // list is built, so that the list covers filled blocks only.
    while (out->GetNumberOfBlocks() > filled)
        out->m_blocks.pop_back();
    out->BuildSpectralRegionList();
    const std::string name = CutExtension(title) + "_envelope_diff";
    result.Take(std::move(out), name, name);
    return result;
}

}  // namespace dataops
