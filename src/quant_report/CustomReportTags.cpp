// Tags in the custom reports: the units of a tag-defined report, the tag
// sums, writing tags and passing components' effective RSFs to regions.
#include "quant_report/CustomReport.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant_report/QuantRowCollector.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

bool Listed(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The tags of one block's regions (or components) appended to the names,
// then the items carrying each listed tag appended to its formula.
template <typename Items>
void AddTagSums(const Items& items, ReportTable& table)
{
    for (const auto& item : items)
        if (item.GetTag() != "NoTag" && !Listed(table.names, item.GetTag())) {
            table.names.push_back(item.GetTag());
            table.formulas.emplace_back();
        }
    for (std::size_t k = 0; k < table.names.size(); ++k)
        for (const auto& item : items)
            if (item.GetTag() == table.names[k]) {
                std::string& formula = table.formulas[k];
                if (!formula.empty())
                    formula += " + ";
                formula += item.GetName();
            }
}

std::vector<CQuantRegion> RegionsOf(const CVamasBlock& block)
{
    std::vector<CQuantRegion> regions;
    for (int i = 0; i < block.GetNumberOfRegions(); ++i)
        regions.push_back(*block.GetRegion(i));
    return regions;
}

}  // namespace

std::string CCustomReport::UnitsText(const CQuantRowCollector& rows, int mode)
{
    if (mode != MODE_TAG)
        return "  TAG";
    std::vector<std::string> tags;
    for (const CVamasBlock* block : rows.SelectedBlocks()) {
        std::vector<std::string> own;
        block->CollectTags(own);
        for (const std::string& tag : own)
            if (!Listed(tags, tag))
                tags.push_back(tag);
    }
    if (tags.size() != 1)
        return " Mixed TAGs in Selection";
    if (tags[0] == "%mass")
        return " [DaltonsCPSeV]";
    if (tags[0] == "binding")
        return " [Energy (Binding eV)]";
    return " [" + tags[0] + "]";
}

bool CCustomReport::BuildTagSumFormulas(const CQuantRowCollector& rows, int kind, ReportTable& table)
{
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
                AddTagSums(RegionsOf(*block), table);
            if (kind != 1) {
                std::vector<CComponent> components;
                for (int j = 0; j < block->GetNumberOfComponents(); ++j)
                    components.push_back(*block->GetComponent(j));
                AddTagSums(components, table);
            }
        }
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
        std::string block_tag = tag;
        if (tag == "element/transition") {
            std::string species, transition;
            block->GetSpeciesLabel(species);
            block->GetTransitionLabel(transition);
            block_tag = qx::Trim(species + " " + transition);
        }
        if (regions)
            block->SetRegionTags(block_tag);
        if (components && block->GetNumberOfComponents() > 0)
            block->SetComponentTags(0, block_tag, 0);
        ++changed;
    }
    return changed;
}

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
            block->CalculateComponentConcentrations();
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
                        region->SetParameter(1, rsf);
                        break;
                    }
            }
            block->CalculateRegionAreas();
        }
    }
    return true;
}
