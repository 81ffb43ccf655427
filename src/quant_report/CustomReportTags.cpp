// Tags in the custom reports: the units of a tag-defined report, the tag
// sums, writing tags and passing components' effective RSFs to regions.
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant_report/CustomReport.h"

#include "fit/Component.h"
#include "fit/blocks/BlockComponentLinks.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant_report/BlockNameLists.h"
#include "quant_report/QuantRowCollector.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// Linear search, which keeps the callers' list in the order the tags were first met.
bool Listed(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::string CCustomReport::UnitsText(const CQuantRowCollector& rows, int mode)
{
    if (mode != MODE_TAG)
        return "  TAG";
    std::vector<std::string> tags;
    for (const CVamasBlock* block : rows.SelectedBlocks()) {
        std::vector<std::string> own;
        CollectBlockTags(*block, own);
        for (const std::string& tag : own)
            if (!Listed(tags, tag))
                tags.push_back(tag);
    }
    // No tag at all fails this test just as two different ones do, so an untagged selection also
    // reads as mixed. Past this point tags[0] exists.
    if (tags.size() != 1)
        return " Mixed TAGs in Selection";
    if (tags[0] == "%mass")
        return " [DaltonsCPSeV]";
    if (tags[0] == "binding")
        return " [Energy (Binding eV)]";
    // A tag without a unit text of its own is shown as it stands: "at%" gives " [at%]".
    return " [" + tags[0] + "]";
}

// Kinds are tested by exclusion: 2 skips the regions, 1 skips the components, and other values
// take both. The same two lists go to each call, so all blocks of the line add to one table.
bool CCustomReport::BuildTagSumFormulas(const CQuantRowCollector& rows, int kind, ReportTable& table)
{
    // Cleared before the file test, so a FALSE return leaves an empty table and not the caller's
    // old rows.
    table = {};
    CVamasFile* file = rows.GetFile();
    if (file == nullptr)
        return false;
    for (const QuantSelectionLine& line : rows.GetSelection().lines) {
        if (line.cells.empty())
            continue;
        for (const QuantSelectionCell& cell : line.cells) {
            const CVamasBlock* block = file->GetBlock(cell.block);
            if (block == nullptr)
                continue;
            if (kind != 2)
                CollectRegionTagGroups(*block, table.names, table.formulas);
            if (kind != 1)
                CollectComponentTagGroups(*block, table.names, table.formulas);
        }
        // The first line with cells ends the search, even if none of its blocks was found; the
        // result is then TRUE with an empty table.
        return true;
    }
    return false;
}

std::string CCustomReport::SetTagsQuestion(const std::string& tag, bool regions, bool components)
{
    std::string text = "Update TAG fields in Selected VAMAS Blocks in Active File with:   \n\n\"" + tag + "\"\n\n";
    if (regions && components)
        text += "Update both REGIONS AND COMPONENTS.\n";
    else if (regions)
        text += "Update REGIONS only.\n";
    else
        text += "Update COMPONENTS only.\n";
    return text + "\nContinue?";
}

int CCustomReport::SetTags(const CQuantRowCollector& rows, const std::string& tag_in, bool regions, bool components)
{
    const std::string tag = tag_in.empty() ? std::string("NoTag") : tag_in;
    int changed = 0;
    for (CVamasBlock* block : rows.SelectedBlocks()) {
        // Starts again from the common tag for each block, because the species and transition
        // differ from block to block.
        std::string block_tag = tag;
        if (tag == "element/transition") {
            std::string species, transition;
            block->GetSpeciesLabel(species);
            block->GetTransitionLabel(transition);
            // Trimming covers a missing part: "C" and "1s" give "C 1s", while "C" with no
            // transition gives "C" without the trailing space.
            block_tag = qx::Trim(species + " " + transition);
        }
        if (regions)
            SetRegionTags(*block, block_tag);
        if (components && block->GetNumberOfComponents() > 0)
            SetComponentTags(*block, 0, block_tag, 0);
        ++changed;
    }
    return changed;
}

// Works in two passes per browser line: the first gathers tag and RSF pairs from the components,
// the second hands them to regions of the same line. A tag therefore has no effect on regions of
// other lines.
bool CCustomReport::UpdateTaggedRegionRSFs(const CQuantRowCollector& rows)
{
    CVamasFile* file = rows.GetFile();
    if (file == nullptr)
        return false;
    for (const QuantSelectionLine& line : rows.GetSelection().lines) {
        std::vector<std::pair<std::string, double>> pairs;
        for (const QuantSelectionCell& cell : line.cells) {
            CVamasBlock* block = file->GetBlock(cell.block);
            if (block == nullptr)
                continue;
            // Runs before the block's effective RSF is read below, so the pairs hold the value
            // after this calculation.
            CalculateComponentConcentrations(*block);
            // A tag containing "NoTag" anywhere is left out. All pairs from one block carry the
            // same RSF, as it belongs to the block and not to the component.
            for (int j = 0; j < block->GetNumberOfComponents(); ++j)
                if (!qx::Contains(block->GetComponent(j)->GetTag(), "NoTag"))
                    pairs.emplace_back(block->GetComponent(j)->GetTag(), block->GetEffectiveRSF());
        }
        if (pairs.empty())
            continue;
        for (const QuantSelectionCell& cell : line.cells) {
            CVamasBlock* block = file->GetBlock(cell.block);
            if (block == nullptr)
                continue;
            for (int i = 0; i < block->GetNumberOfRegions(); ++i) {
                CQuantRegion* region = block->GetRegion(i);
                for (const auto& [tag, rsf] : pairs)
                    if (region->GetTag() == tag) {
                        // The first pair with the tag wins: with 0.9 and then 1.1 stored for "C
                        // 1s", the region gets 0.9.
                        region->SetParameter(CQuantRegion::PARAM_RSF, rsf);
                        break;
                    }
            }
            // Must follow the RSF changes. It runs for each block found on the line, including
            // those where no region matched.
            CalculateRegionAreas(*block);
        }
    }
    return true;
}
