// Files of blocks with named regions and components, and selections over
// them, for the quantification report tests.
#pragma once

#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant_report/QuantRowCollector.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <memory>
#include <string>
#include <vector>

namespace quant_report_test {

// Describes a region or a component. Tests fill it by position in braces, so inserting or
// reordering fields changes the meaning of the existing lists.
struct RegionSpec {
    std::string name;
    double area;
    double rsf;
    double position;
    double mass = 0.0;
    // Read by MakeRegion only; components are built without it.
    double area_sd = 0.0;
    std::string tag = "NoTag";
};

inline CQuantRegion MakeRegion(const RegionSpec& spec)
{
    CQuantRegion region;
    region.SetName(spec.name);
    region.SetParameter(CQuantRegion::PARAM_RSF, spec.rsf);
    region.SetParameter(CQuantRegion::PARAM_AREA, spec.area);
    region.SetParameter(CQuantRegion::PARAM_POSITION, spec.position);
    // The limits lie 0.5 to either side, so a position of 1200 gives a region from 1199.5 to
    // 1200.5.
    region.SetParameter(CQuantRegion::PARAM_START, spec.position - 0.5);
    region.SetParameter(CQuantRegion::PARAM_END, spec.position + 0.5);
    region.SetMass(spec.mass);
    region.SetParameterErrors(spec.area_sd, 0.0, 0.0);
    region.SetTag(spec.tag);
    return region;
}

inline CComponent MakeComponent(const RegionSpec& spec)
{
    CComponent component;
    component.SetName(spec.name);
    component.SetParameter(CComponent::PARAM_RSF, spec.rsf, 0.0);
    component.SetParameter(CComponent::PARAM_AREA, spec.area, 0.0);
    component.SetParameter(CComponent::PARAM_POSITION, spec.position, 0.0);
    component.SetParameter(CComponent::PARAM_FWHM, 1.0, 0.0);
    component.SetMass(spec.mass);
    // With correction and escape depth at 1, tests can expect plain area / RSF: 8 with an RSF of 2
    // reads 4.
    component.SetCorrection(1.0);
    component.SetEscapeDepth(1.0);
    component.SetTag(spec.tag);
    return component;
}

// A file of blocks, block b holding regions[b] and components[b].
inline std::unique_ptr<CVamasFile> MakeFile(const std::vector<std::vector<RegionSpec>>& regions,
                                            const std::vector<std::vector<RegionSpec>>& components = {})
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(static_cast<int>(regions.size()));
    for (std::size_t b = 0; b < regions.size(); ++b) {
        CVamasBlock* block = file->GetBlock(static_cast<int>(b));
        // The index in the identifier lets a test tell from a row's text which block it came from.
        block->SetSampleIdentifier("sample " + std::to_string(b));
        for (const RegionSpec& spec : regions[b])
            block->AddRegion(MakeRegion(spec));
        // The components list may be shorter than the regions list. The loop runs over regions, so
        // a block with components only still needs an empty entry there.
        if (b < components.size()) {
            std::vector<CComponent> list;
            for (const RegionSpec& spec : components[b])
                list.push_back(MakeComponent(spec));
            block->AppendComponents(list);
        }
    }
    file->RenumberBlocks();
    return file;
}

// Browser lines of selected block indices.
inline QuantSelection Select(CVamasFile* file, const std::vector<std::vector<int>>& lines)
{
    QuantSelection selection;
    // The selection only borrows the file, which must outlive every collector made from it.
    selection.file = file;
    int row = 0;
    for (const std::vector<int>& blocks : lines) {
        QuantSelectionLine line;
        for (int b : blocks)
            line.cells.push_back({b, row, std::to_string(row)});
        selection.lines.push_back(line);
        // Empty lines are counted too, so the row number matches the position in lines.
        ++row;
    }
    return selection;
}

inline std::string Column(const CBrowserQuantInfo& row, int index)
{
    // If GetColumnText leaves its argument alone, this text shows up in the failure and is not
    // mistaken for an empty column.
    std::string text = "untouched";
    row.GetColumnText(index, text);
    return text;
}

}  // namespace quant_report_test
