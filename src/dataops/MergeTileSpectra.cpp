/*
 * Joins the spectra of a tile in tile order, without sorting or interleaving, and appends the
 * outcome to the file they came from. MergeTileEndToEnd checks the blocks and notes an energy
 * offset for each, fills a local block variable by variable, adds the shifted regions and
 * components, and then appends a copy. Label value and annotations go onto the appended block.
 * MergeTileSpectra repeats this per tile, stops at the first failure and rebuilds the region list
 * once at the end.
 */
#include "dataops/MergeTileSpectra.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <limits>

namespace dataops {

namespace {

// The escape depth ratio of the block between `energy` and its reference kinetic energy. Values
// below 1e-200 become 1 because the caller divides by the result.
double Ratio(const CVamasBlock& block, double energy)
{
    const double ratio = CProcessing::EscapeDepthRatio(energy, block.GetEscapeDepthType(),
                                                       CVamasBlock::GetReferenceKineticEnergy(&block),
                                                       block.GetMfpExponent());
    return ratio < 1e-200 ? 1.0 : ratio;
}

// 1 merged, 0 failed silently, -1 failed with `message`.
int MergeTileEndToEnd(CVamasFile& file, const std::vector<int>& tile, int mode, qx::COLORREF colour,
                      const qx::LogFont& font, std::string& message)
{
    const CVamasBlock* first = file.GetBlock(tile.front());
    if (first == nullptr)
        return 0;
    double label = 0.0;
    if (!file.GetBlockLabelVariableValue(tile.front(), &label))
        label = 0.0;
    // All work is done on this local block, so a check that fails before the append leaves the
    // file as it was.
    CVamasBlock work;
    try {
        work.CopyHeaderFrom(*first, file.GetExperiment(), 0, 0, 1, 1);
    } catch (const CVamasException&) {
        return 0;
    }
    const int a = work.GetActiveVariableIndex();
    const int v = work.GetNumberOfCorrespondingVariables();
    double s0 = 0.0, h = 0.0;
    int count = 0;
    first->GetAbscissa(s0, h, count, 0);
    // `end` is where the joined abscissa has got to. With a step of 1, a first block of 11 points
    // from 100 has offset 0 and moves `end` to 110; a next block starting at 200 then has offset
    // 90.
    double end = s0;
    long long total = 0;
    std::vector<const CVamasBlock*> blocks;
    std::vector<double> offsets;
    for (int index : tile) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        if (block->GetNumberOfCorrespondingVariables() != v) {
            message = "Error: Spectra contain different number of corresponding Variables";
            return -1;
        }
        if (block->GetActiveVariableIndex() != a) {
            message = "Error: Spectra contain different ordinate indices";
            return -1;
        }
        double s = 0.0, step = 0.0;
        int n = 0;
        block->GetAbscissa(s, step, n, 0);
        // The steps are compared exactly, without tolerance, because the joined block has a single
        // step for all its points.
        if (step != h) {
            message = "Error: Spectra contain different energy steps";
            return -1;
        }
        const double* y = nullptr;
        int points = 0;
        if (block->GetOrdinateArray(a, points, y))
            total += points;
        // Offsets and blocks are added together, so index j means the same source in both even
        // when null blocks were passed over.
        offsets.push_back(s - end);
        end += h * (n - 1);
        blocks.push_back(block);
    }
    // The block counts its values (points times variables) in an int.
    if (total < 1 || total > std::numeric_limits<int>::max() / std::max(v, 1))
        return 0;
    const int t = static_cast<int>(total);
    try {
        work.InitialiseOrdinates(t);
    } catch (const CVamasException&) {
        return 0;
    }
    work.SetNumberOfScans(1);
    work.SetSignalCollectionTime(1.0);

    std::string species, sample;
    // Each source's largest merged value of variable 0, for its annotation.
    std::vector<int> maxima(blocks.size(), t / 2);
    for (int k = 0; k < v; ++k) {
        double* into = nullptr;
        int n = 0;
        if (!work.GetOrdinateArray(k, n, into) || into == nullptr || n != t)
            return 0;
        // Positions no source fills hold 0.
        std::fill(into, into + t, 0.0);
        // `position` runs on from source to source. The total was counted on the active variable,
        // so the bound on t protects the array when another variable has a different length.
        int position = 0;
        for (std::size_t j = 0; j < blocks.size(); ++j) {
            const CVamasBlock* block = blocks[j];
            const double* y = nullptr;
            int m = 0;
            double dwell = 1.0;
            if (!block->GetOrdinateArray(k, m, y) || y == nullptr || !block->GetTotalDwellTime(dwell))
                continue;
            if (dwell < 1e-200)
                dwell = 1.0;
            const bool transmission = k == block->GetTransmissionVariableIndex();
            double largest = -1e200;
            const double s = block->GetDisplayAbscissaStart();
            const double step = block->GetDisplayAbscissaStep();
            for (int i = 0; i < m && position < t; ++i, ++position) {
                // Mode 1 keeps raw counts, so the dwell time goes into the transmission instead.
                // For 500 counts, dwell 0.5, transmission 2 and ratio 1, mode 0 stores 1000 and 2,
                // mode 1 stores 500 and 1: counts over transmission is 500 in both.
                if (transmission) {
                    const double ratio = Ratio(*block, s + i * step);
                    into[position] = mode == 0 ? y[i] / ratio : y[i] * dwell / ratio;
                } else {
                    into[position] = mode == 0 ? y[i] / dwell : y[i];
                }
                // Only variable 0 sets the maxima, and the strict comparison keeps the first of
                // equal values. A source without readable values keeps the middle position t / 2.
                if (k == 0 && into[position] > largest) {
                    largest = into[position];
                    maxima[j] = position;
                }
            }
        }
    }
    std::vector<std::string> labels;
    for (const CVamasBlock* block : blocks) {
        const bool later = !labels.empty();
        std::string s, tr;
        block->GetSpeciesLabel(s);
        block->GetTransitionLabel(tr);
        labels.push_back(s + " " + tr);
        species += (later ? "-" : "") + labels.back();
        sample += (later ? " " : "") + block->GetSampleIdentifier();
    }
    // The first offset is 0 by construction and is left out, so the list starts with source 1.
    std::string offsets_text = "Energy offsets: ";
    for (std::size_t j = 1; j < offsets.size(); ++j)
        offsets_text += qx::Format(" %d:%lg", static_cast<int>(j), offsets[j]);
    work.AddCommentLine(offsets_text);

    for (std::size_t j = 0; j < blocks.size(); ++j) {
        const CVamasBlock& block = *blocks[j];
        for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
            // The region is a copy, so the shift does not touch the source block. With offset 90,
            // a shift of -90 takes an energy of 205 to 115.
            CQuantRegion region = *block.GetRegion(r);
            region.ApplyShift(-offsets[j]);
            work.AddRegion(region);
        }
        std::vector<CComponent> components = block.GetComponents();
        double dwell = 1.0;
        if (!block.GetTotalDwellTime(dwell))
            dwell = 1.0;
        for (CComponent& component : components) {
            component.ApplyShift(-offsets[j]);
            // The area is scaled by the dwell time to match values kept as raw counts: 200 at a
            // dwell of 0.5 becomes 100.
            component.SetParameter(CComponent::PARAM_AREA, component.GetArea() * dwell, 0.0);
        }
        if (!components.empty())
            work.AppendComponents(components);
    }
    // The escape depth ratio has already been divided into the transmission values, so the joined
    // block gets exponent 0.
    work.SetMfpExponent(0.0, 1);
    work.SetEscapeDepthType(0);
    work.SetSpeciesLabel(species);
    work.SetTransitionLabel(" ");
    work.SetSampleIdentifier(sample);
    try {
        if (mode == 1) {
            work.SetBlockIdentifier("Counts per Bin");
            AppendBlockWithAnalysis(file, work, 1);
        } else {
            work.SetBlockIdentifier("Counts per Second");
            file.AppendBlockCopy(work, 0);
        }
    } catch (const CVamasException&) {
        return 0;
    }
    if (file.GetNumberOfBlocks() > 1) {
        // The file holds its own copy of `work`, so the label and annotations must go onto that
        // last block; changes to `work` would no longer reach it.
        CVamasBlock* merged = file.GetBlock(file.GetNumberOfBlocks() - 1);
        merged->SetExperimentalVariableValue(label);
        AddPeakLabels(*merged, colour, font, maxima, labels);
    }
    return 1;
}

}  // namespace

CMergeTilesResult MergeTileSpectra(CVamasFile& file, const std::vector<std::vector<int>>& tiles, int mode,
                                   qx::COLORREF colour, const qx::LogFont& font)
{
    CMergeTilesResult result;
    for (const std::vector<int>& tile : tiles) {
        if (tile.empty())
            continue;
        const int merged = MergeTileEndToEnd(file, tile, mode, colour, font, result.message);
        // Both failure values end the loop, so the tiles after a failed one are not tried.
        if (merged <= 0)
            break;
        ++result.appended;
    }
    if (result.appended > 0)
        file.BuildSpectralRegionList();
    // A silent failure leaves the message empty, so the number appended is also compared with the
    // non-empty tiles: three tiles with one empty need two blocks.
    result.complete = result.message.empty() &&
                      result.appended == static_cast<int>(std::count_if(tiles.begin(), tiles.end(),
                                                                         [](const auto& t) { return !t.empty(); }));
    return result;
}

}  // namespace dataops
