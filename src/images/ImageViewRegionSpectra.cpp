/*
 * Cuts a block into one spectrum per quantification region and gathers them in a new file in which
 * block i belongs to region i. Both entry points create the file first, then turn each region's
 * limits into a channel range, by start and step for a regular abscissa or by searching the stored
 * values for an irregular one. A shared step copies the header and every variable over that range,
 * and the new block's axis is set after it. One region that fails drops the whole file, so a
 * caller gets all regions or null.
 */
#include "images/ImageViewRegionSpectra.h"

#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace images {

namespace {

// The result file: the source header and file information, with one
// experimental variable named as the source's label variable.
std::unique_ptr<CVamasFile> NewRegionFile(const CVamasFile& file, int regions)
{
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment() = file.GetExperiment();
    result->CopyFileInfo(&file);
    std::string label;
    e_units units = kUnitsDimensionless;
    if (!file.GetExperiment().GetExperimentalVariable(file.GetExperiment().GetLabelVariableIndex(), label, units))
        label = "None";
    // The copied experiment still carries the source's variables. They are cleared so that the
    // label variable is the only one left and each cut block needs a single value.
    result->GetExperiment().ClearExperimentalVariables();
    result->GetExperiment().SetExperimentalVariable(label, kUnitsDimensionless);
    if (!result->SetNumberOfBlocks(regions))
        return nullptr;
    return result;
}

// Block i of `result`: the header of `from`, its variables over channels
// first..last, named after region i.
bool CutRegion(CVamasFile& result, const CVamasFile& file, const CVamasBlock& from, int i, int first, int last)
{
    // Both ends are inclusive: channels 10 to 19 give n = 10. A single channel, or a range with
    // its ends reversed, gives n below 2 and is refused.
    const int n = last - first + 1;
    const int variables = from.GetNumberOfCorrespondingVariables();
    if (variables < 1 || n < 2)
        return false;
    CVamasBlock& block = *result.GetBlock(i);
    block.CopyHeaderFrom(from, file.GetExperiment(), i, 0, 0, 0);
    block.SetNumberOfCorrespondingVariables(variables);
    block.AllocateOrdinates(n);
    for (int v = 0; v < variables; ++v) {
        std::string label;
        e_units units = kUnitsDimensionless;
        from.GetCorrespondingVariable(v, label, units);
        block.SetCorrespondingVariable(v, label, units);
        int count = 0, m = 0;
        const double* y = nullptr;
        double* to = nullptr;
        // The range is checked against the length of each variable in turn, before any of its
        // values is read.
        if (!from.GetOrdinateArray(v, count, y) || !y || !block.GetOrdinateArray(v, m, to) || !to || first < 0 ||
            last >= count)
            return false;
        std::copy(y + first, y + first + std::min(n, m), to);
    }
    // i serves twice, as region index in `from` and as block index in the result, so it must be
    // valid for both.
    const std::string& name = from.GetRegion(i)->GetName();
    block.SetBlockIdentifier(name);
    block.SetSpeciesLabel(name);
    block.SetTransitionLabel("");
    double value = 0.0;
    if (from.GetExperimentalVariableValue(file.GetExperiment(), file.GetExperiment().GetLabelVariableIndex(), value))
        block.SetExperimentalVariableValue(value);
    return true;
}

}  // namespace

std::unique_ptr<CVamasFile> RegionsToRegularSpectra(const CVamasFile& file, const CVamasBlock& block)
{
    const int regions = block.GetNumberOfRegions();
    double start = 0.0, step = 0.0;
    int count = 0;
    if (regions < 1 || !block.GetAbscissa(start, step, count, 0))
        return nullptr;
    auto result = NewRegionFile(file, regions);
    if (!result)
        return nullptr;
    std::string source_label;
    block.GetAnalysisSourceLabel(source_label);
    const bool photoemission =
        (block.GetTechnique() == kTechniqueXPS || block.GetTechnique() == kTechniqueUPS) && source_label != "NMR";
    for (int i = 0; i < regions; ++i) {
        int first = 0, last = 0;
        if (!block.GetRegion(i)->GetChannelRange(count, start, step, first, last) ||
            !CutRegion(*result, file, block, i, first, last))
            return nullptr;
        CVamasBlock& cut = *result->GetBlock(i);
        // `first` counts channels from the block's start: with start 100, step 0.5 and first 20
        // the cut starts at 110.
        cut.SetAbscissaStart(start + first * step);
        cut.SetAbscissaIncrement(step);
        if (photoemission) {
            cut.SetAbscissaLabel("Kinetic Energy");
            cut.SetAbscissaUnits(kUnitsEV);
            cut.SetBindingEnergyDisplay(0);
        }
    }
    return result;
}

std::unique_ptr<CVamasFile> RegionsToIrregularSpectra(const CVamasFile& file, const CVamasBlock& block)
{
    const int regions = block.GetNumberOfRegions();
    int count = 0;
    const double* x = nullptr;
    if (regions < 1 || !block.GetAbscissaVariable(count, x) || !x || count < 1)
        return nullptr;
    auto result = NewRegionFile(file, regions);
    if (!result)
        return nullptr;
    for (int i = 0; i < regions; ++i) {
        const CQuantRegion& region = *block.GetRegion(i);
        int first = 0, last = 0;
        if (!CVamasBlock::FindIndexRange(x, count, region.GetStart(), region.GetEnd(), first, last))
            return nullptr;
        // CutRegion needs ascending ends; left reversed, n would fall below 2 and the region would
        // be refused.
        if (first > last)
            std::swap(first, last);
        if (!CutRegion(*result, file, block, i, first, last))
            return nullptr;
        // The abscissa values travel along as one of the copied variables, so the regular axis
        // only numbers the channels 0, 1, 2 and so on.
        result->GetBlock(i)->SetAbscissaStart(0.0);
        result->GetBlock(i)->SetAbscissaIncrement(1.0);
    }
    return result;
}

}  // namespace images
