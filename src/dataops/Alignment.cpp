/*
 * Makes spectra comparable in place, either by calibrating energies or by scaling intensities. The
 * alignment first checks the whole selection without changing it, then applies one calibration
 * step to each block in the row of each selected block and recalculates backgrounds and region
 * areas. The normalisation scales the active variable of each readable block to one common length.
 * Both record their step in the block's history.
 */
#include "dataops/Alignment.h"

#include "dataops/BlockGrid.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

namespace dataops {

namespace {

// The block must have a component, or a region, at index 0; the alignment checks this before
// calling. Binding energy is source minus position: 1486.6 - 1201.6 = 285.
double PeakPosition(const CVamasBlock& block, bool components, bool binding)
{
    double position = components ? block.GetComponent(0)->GetPosition() : block.GetRegion(0)->GetPosition();
    if (binding) {
        double source = 0.0;
        block.GetSourceEnergy(source);
        position = source - position;
    }
    return position;
}

std::string BlockLabel(const CVamasFile& file, int index)
{
    double value = 0.0;
    if (!file.GetBlockLabelVariableValue(index, &value))
        value = 0.0;
    return file.GetBlock(index)->GetBlockIdentifier() + qx::Format(" [%lg]", value);
}

}  // namespace

CAlignResult AlignEnergyScales(CVamasFile& file, const IBlockGrid& grid, const std::vector<int>& selected,
                               bool binding)
{
    CAlignResult result;
    if (selected.empty())
        return result;
    const CVamasBlock* first = file.GetBlock(selected.front());
    if (first == nullptr)
        return result;
    // The first block decides for the whole selection whether components or regions are measured,
    // so that all positions are of the same kind.
    const bool components = first->GetNumberOfComponents() > 0;

    std::string species, transition, reference_text;
    first->GetSpeciesLabel(species);
    first->GetTransitionLabel(transition);
    // All refusals with a message happen in this loop, before the first change, so a refused
    // selection is left as it was.
    for (int index : selected) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return result;
        if (components && block->GetNumberOfComponents() < 1) {
            result.message = "Selected VAMAS block is without a peak model.\n\n" + BlockLabel(file, index);
            return result;
        }
        if (!components && block->GetNumberOfRegions() < 1) {
            result.message = "Selected VAMAS block is without a region.\n\n" + BlockLabel(file, index);
            return result;
        }
        std::string s, t;
        block->GetSpeciesLabel(s);
        block->GetTransitionLabel(t);
        if (s != species || t != transition) {
            result.message = "Selected VAMAS blocks must all be in the same Right-Hand-Side Column.  \n\n" + species +
                             " " + transition + " Mismatch = " + s + " " + t + " : " + BlockLabel(file, index);
            return result;
        }
    }
    // The target is read before any calibration, because the first block's own row is calibrated
    // too.
    const double a = PeakPosition(*first, components, binding);
    const std::string tail =
        qx::Format(" A = %lg", a) + " Regions" + " Comps" + (binding ? " BE" : "") + " ADD";

    CProcessing engine;
    for (int index : selected) {
        // One measured position serves the whole row, so the spectra of an acquisition receive the
        // same calibration step.
        const double m = PeakPosition(*file.GetBlock(index), components, binding);
        std::vector<int> row;
        grid.GetRowBlocks(index, row);
        for (int cell : row) {
            // Browser cells without a block are -1.
            if (cell < 0)
                continue;
            CVamasBlock* block = file.GetBlock(cell);
            if (block == nullptr)
                return result;
            std::string text = qx::Format("Calib M = %lg", m) + tail;
            engine.ApplyHistoryEntry(text, block);
            block->InsertHistoryEntry(-1, text);
            // The background is calculated before the areas, after the energy scale has changed.
            CalculateBackground(*block);
            CalculateRegionAreas(*block);
            result.changed = true;
        }
    }
    return result;
}

// For example, {3, 4} gives 5; a count of 0 gives 0.
double EuclideanLength(const double* values, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i] * values[i];
    return std::sqrt(sum);
}

bool NormaliseTileSpectra(CVamasFile& file, const std::vector<int>& tile_blocks)
{
    bool all = true;
    // Stays in force when the first block is passed over or has no length, since only index 0 can
    // replace it.
    double target = 10000.0;
    for (std::size_t i = 0; i < tile_blocks.size(); ++i) {
        CVamasBlock* block = file.GetBlock(tile_blocks[i]);
        double* y = nullptr;
        int n = 0;
        if (block == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y) || y == nullptr) {
            all = false;
            continue;
        }
        // Must come before the scaling below, which overwrites the values in place.
        block->SaveOriginalData();
        // Saving may have moved nothing, but read the array again to be sure.
        block->GetOrdinateArray(block->GetActiveVariableIndex(), n, y);
        const double length = EuclideanLength(y, n);
        if (i == 0 && length > 1e-200)
            target = length;
        // With a target of 5, the values {6, 8} of length 10 become {3, 4}. A spectrum of zeros is
        // left alone to avoid dividing by zero, but still gets its history entry.
        if (length > 1e-200) {
            for (int j = 0; j < n; ++j)
                y[j] = target * y[j] / length;
        }
        block->InsertHistoryEntry(-1, qx::Format("calc Spec Processing: norm vb%d = %lg", tile_blocks[i], length));
    }
    return all;
}

}  // namespace dataops
