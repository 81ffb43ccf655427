// Replaying a block's processing history after a read and the calibration
// marks " Regions" and " Comps".
#include "processing/BlockReplay.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "fit/blocks/BlockFit.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace {

using qx::Contains;

// Marks every calibration line without `word`; TRUE when a line was marked.
bool MarkCalibrationLines(std::vector<std::string>& history, std::size_t count, const char* word, const char* mark)
{
    bool marked = false;
    for (std::size_t i = 0; i < count && i < history.size(); ++i) {
        if (Contains(history[i], "Calib M =") && !Contains(history[i], word)) {
            history[i] += mark;
            marked = true;
        }
    }
    return marked;
}

// The regions' backgrounds parse the line shapes their tags name through
// the class-wide list; the tags that name a block of the file being read
// are listed from its blocks first, so that the backgrounds find them there.
void ListRegionDataShapes(const CVamasBlock& block, const CLineShapeDataFile& data)
{
    for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
        const std::string& tag = block.GetRegion(r)->GetTag();
        std::string bare = qx::ToUpper(tag);
        bare.erase(std::remove(bare.begin(), bare.end(), '~'), bare.end());
        for (const std::string& text : {tag, bare}) {
            if (!CLineShape::NamesDataBlock(text, data))
                continue;
            CLineShape shape;
            shape.SetFromText(text, true, false, &data);
        }
    }
}

}  // namespace

int ReplayHistory(CVamasBlock& block, const CElementLibraries& libraries, std::vector<CLineShape>& line_shapes,
                  const CLineShapeDataFile* data)
{
    const std::size_t count = block.m_history.size();
    CProcessing engine(libraries);
    for (std::size_t i = 0; i < count && i < block.m_history.size(); ++i) {
        std::string line = block.m_history[i];
        engine.ApplyHistoryEntry(line, &block);
    }
    // Regions and components are tied to the calibration before they are
    // recomputed: a Fermi edge lies where its accumulated shift puts it.
    if (block.GetNumberOfRegions() > 0) {
        if (MarkCalibrationLines(block.m_history, count, "Regions", " Regions"))
            RebaseRegions(block);
        if (data != nullptr)
            ListRegionDataShapes(block, *data);
        RecomputeRegions(block);
    }
    if (block.GetNumberOfComponents() > 0) {
        if (MarkCalibrationLines(block.m_history, count, "Comps", " Comps"))
            RebaseComponents(block);
        RecomputeComponents(block, line_shapes, data);
    }
    // A block as read holds nothing unsaved.
    block.SetModified(false);
    return 1;
}

void RebaseOnCalibrationShift(CVamasBlock& block, int regions, int components)
{
    if (block.m_history.empty())
        return;
    if (regions && block.GetNumberOfRegions() > 0 &&
        MarkCalibrationLines(block.m_history, block.m_history.size(), "Regions", " Regions"))
        RebaseRegions(block);
    if (components && block.GetNumberOfComponents() > 0 &&
        MarkCalibrationLines(block.m_history, block.m_history.size(), "Comps", " Comps"))
        RebaseComponents(block);
}

void RecomputeRegions(CVamasBlock& block)
{
    CalculateBackground(block, 0);
    CalculateRegionAreas(block);
}

void RecomputeComponents(CVamasBlock& block, std::vector<CLineShape>& line_shapes, const CLineShapeDataFile* data)
{
    for (CComponent& component : block.m_components)
        component.ResolveLineShape(line_shapes, data);
    int failing = -1;
    block.FlattenComponentLinks(failing);
    RecomputeComponentFigures(block);
}

void RecomputeComponentFigures(CVamasBlock& block)
{
    // None until evaluated, as in a block just read: a statistic that cannot
    // be had on these data is not the one of other data.
    block.m_chi_square = -1.0;
    block.m_degrees_of_freedom = 0.0;
    FitComponents(block, 0, nullptr, 0, 1);
    CalculateComponentConcentrations(block);
}

void RecomputeBlock(CVamasBlock& block)
{
    RecomputeRegions(block);
    if (block.GetNumberOfComponents() > 0)
        RecomputeComponentFigures(block);
}

// Each region is moved back by its accumulated shift and forward by the
// block's calibration shift S again: its limits stay where they are and it
// records S as its accumulated shift.
void RebaseRegions(CVamasBlock& block)
{
    for (CQuantRegion& region : block.m_regions)
        region.SetShift(block.m_calibration_shift);
}

void RebaseComponents(CVamasBlock& block)
{
    for (CComponent& component : block.m_components)
        component.SetShift(block.m_calibration_shift);
}

void MarkCalibrationLine(const CVamasBlock& block, std::string& text)
{
    if (!Contains(text, "Calib M ="))
        return;
    if (block.GetNumberOfRegions() > 0 && !Contains(text, "Regions"))
        text += " Regions";
    if (block.GetNumberOfComponents() > 0 && !Contains(text, "Comps"))
        text += " Comps";
}
