// Replaying a block's processing history after a read, the calibration
// marks " Regions" and " Comps", and history look-ups.
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"

#include <algorithm>
#include <cstring>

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

int CVamasBlock::ReplayHistory(std::vector<CLineShape>& line_shapes, const CLineShapeDataFile* data)
{
    const std::size_t count = m_history.size();
    CProcessing engine;
    for (std::size_t i = 0; i < count && i < m_history.size(); ++i) {
        std::string line = m_history[i];
        engine.ApplyHistoryEntry(line, this);
    }
    // Regions and components are tied to the calibration before they are
    // recomputed: a Fermi edge lies where its accumulated shift puts it.
    if (GetNumberOfRegions() > 0) {
        if (MarkCalibrationLines(m_history, count, "Regions", " Regions"))
            RebaseRegions();
        if (data != nullptr)
            ListRegionDataShapes(*this, *data);
        RecomputeRegions();
    }
    if (GetNumberOfComponents() > 0) {
        if (MarkCalibrationLines(m_history, count, "Comps", " Comps"))
            RebaseComponents();
        RecomputeComponents(line_shapes, data);
    }
    // A block as read holds nothing unsaved.
    SetModified(false);
    return 1;
}

void CVamasBlock::RebaseOnCalibrationShift(int regions, int components)
{
    if (m_history.empty())
        return;
    if (regions && GetNumberOfRegions() > 0 && MarkCalibrationLines(m_history, m_history.size(), "Regions", " Regions"))
        RebaseRegions();
    if (components && GetNumberOfComponents() > 0 &&
        MarkCalibrationLines(m_history, m_history.size(), "Comps", " Comps"))
        RebaseComponents();
}

void CVamasBlock::RecomputeRegions()
{
    CalculateBackground(0);
    CalculateRegionAreas();
}

void CVamasBlock::RecomputeComponents(std::vector<CLineShape>& line_shapes, const CLineShapeDataFile* data)
{
    m_chi_square = -1.0;
    for (CComponent& component : m_components)
        component.ResolveLineShape(line_shapes, data);
    int failing = -1;
    FlattenComponentLinks(failing);
    // The chi-square and degrees of freedom of the components as loaded.
    FitComponents(0, nullptr, 0, 1);
    CalculateComponentConcentrations();
}

// Each region is moved back by its accumulated shift and forward by the
// block's calibration shift S again: its limits stay where they are and it
// records S as its accumulated shift.
void CVamasBlock::RebaseRegions()
{
    for (CQuantRegion& region : m_regions)
        region.SetShift(m_calibration_shift);
}

void CVamasBlock::RebaseComponents()
{
    for (CComponent& component : m_components)
        component.SetShift(m_calibration_shift);
}

void CVamasBlock::MarkCalibrationLine(std::string& text) const
{
    if (!Contains(text, "Calib M ="))
        return;
    if (GetNumberOfRegions() > 0 && !Contains(text, "Regions"))
        text += " Regions";
    if (GetNumberOfComponents() > 0 && !Contains(text, "Comps"))
        text += " Comps";
}

bool CVamasBlock::HasHistoryEntry(const char* text) const
{
    if (text == nullptr)
        return false;
    for (const std::string& line : m_history) {
        if (line.compare(0, std::strlen(text), text) == 0)
            return true;
    }
    return false;
}
