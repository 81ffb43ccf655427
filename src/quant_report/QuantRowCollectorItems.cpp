// Item names of the custom reports and their values per report row.
#include "quant/blocks/BlockQuantities.h"
#include "quant_report/QuantRowCollector.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant_report/BlockNameLists.h"
#include "quant_report/QuantReportFormat.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// The test is by prefix, so "$VALUE0" to "$VALUE5" share one entry. GetItemValuesByRow uses it to
// choose between summing a name over a line and overwriting it.
bool IsBlockVariable(const std::string& name)
{
    for (const char* prefix : {"$VALUE", "$PHOTON", "$OPTION", "$ACQTIME", "$PASSENERGY"})
        if (qx::StartsWith(name, prefix))
            return true;
    return false;
}

}  // namespace

// A line counts once it has a selected cell, even if the file has no block for that cell.
// GetItemValuesByRow and GetRowLabelValues skip empty lines by the same rule, so their entries
// line up with this count; change the three together.
int CQuantRowCollector::CountReportRows() const
{
    if (m_selection.file == nullptr)
        return 0;
    int count = 0;
    for (const QuantSelectionLine& line : m_selection.lines)
        if (!line.cells.empty())
            ++count;
    return count;
}

// The pointers come from the file's GetBlock and cells without a block are dropped, so the result
// can be shorter than the selection, or empty while CountReportRows is above 0.
std::vector<CVamasBlock*> CQuantRowCollector::SelectedBlocks() const
{
    std::vector<CVamasBlock*> blocks;
    if (m_selection.file == nullptr)
        return blocks;
    for (const QuantSelectionLine& line : m_selection.lines)
        for (const QuantSelectionCell& cell : line.cells)
            if (CVamasBlock* block = m_selection.file->GetBlock(cell.block))
                blocks.push_back(block);
    return blocks;
}

bool CQuantRowCollector::HasSelectedBlock() const
{
    return !SelectedBlocks().empty();
}

std::string CQuantRowCollector::FirstSampleIdentifier() const
{
    for (const CVamasBlock* block : SelectedBlocks())
        if (!block->GetSampleIdentifier().empty())
            return block->GetSampleIdentifier();
    return {};
}

// Builds the list in stages whose order matters: names of the main kind, the clash check, the
// other kind's names, the sort, then the extra entries of kind 5. `warning` is written only on a
// clash, so the caller should clear it first.
int CQuantRowCollector::GetQuantItemNames(int kind, std::vector<std::string>& names, std::string* warning) const
{
    names.clear();
    const CVamasFile* file = m_selection.file;
    if (file == nullptr)
        return 0;
    const std::vector<CVamasBlock*> blocks = SelectedBlocks();
    for (const CVamasBlock* block : blocks) {
        if (kind == 2) {
            CollectComponentNames(*block, names);
        } else {
            CollectRegionNames(*block, names);
            if (kind == 5)
                CollectComponentNames(*block, names);
        }
    }
    // At this point `names` holds components for kind 2 and regions otherwise, so the check asks
    // about the opposite sort of name.
    if (warning != nullptr && kind != 5) {
        for (const CVamasBlock* block : blocks) {
            const bool shared = kind == 2 ? !RegionNamesAreNew(*block, names) : !ComponentNamesAreNew(*block, names);
            if (shared) {
                *warning = "Warning: Regions and Components have been assigned the same names.";
                break;
            }
        }
    }
    // Component names join after the clash check; added earlier, they would be compared with
    // themselves.
    if (kind == 0)
        for (const CVamasBlock* block : blocks)
            CollectComponentNames(*block, names);
    // Sorting comes before the kind 5 additions so that these stay at the end: "C", "O" becomes
    // "C", "O", "STDEV:C", "STDEV:O", then the block variables.
    std::sort(names.begin(), names.end());
    if (kind == 5) {
        const std::size_t count = names.size();
        for (std::size_t i = 0; i < count; ++i)
            names.push_back("STDEV:" + names[i]);
        for (const char* variable : {"$VALUE0", "$VALUE1", "$VALUE2", "$VALUE3", "$VALUE4", "$VALUE5", "$PHOTON",
                                     "$PASSENERGY", "$ACQTIME", "$OPTION"})
            names.push_back(variable);
    }
    // The result is the number of report rows, not the number of names.
    return CountReportRows();
}

// Quantities add up over the cells of a line, while a block variable keeps the value of the last
// existing block. Cells giving 10 and 15 make 25 for a region name, but two cells with photon
// energy 1486.6 stay at 1486.6.
int CQuantRowCollector::GetItemValuesByRow(const std::string& name, std::vector<double>& values, int kind, int mode,
                                           double threshold) const
{
    values.assign(static_cast<std::size_t>(CountReportRows()), 0.0);
    const CVamasFile* file = m_selection.file;
    if (file == nullptr)
        return 0;
    const bool replaces = IsBlockVariable(name);
    std::size_t row = 0;
    for (const QuantSelectionLine& line : m_selection.lines) {
        if (line.cells.empty())
            continue;
        for (const QuantSelectionCell& cell : line.cells) {
            const CVamasBlock* block = file->GetBlock(cell.block);
            if (block == nullptr)
                continue;
            const double q = GetQuantityByName(*block, name, kind, mode, threshold);
            values[row] = replaces ? q : values[row] + q;
        }
        // Advances even when none of the line's blocks exist, leaving 0.0 there, so `row` stays
        // within the size taken from CountReportRows.
        ++row;
    }
    return static_cast<int>(values.size());
}

// The first selected cell speaks for its whole line: its browser row number in row label mode,
// otherwise its block's label variable.
int CQuantRowCollector::GetRowLabelValues(std::vector<double>& values) const
{
    values.clear();
    const CVamasFile* file = m_selection.file;
    if (file == nullptr)
        return 0;
    const bool row_label_mode = qx::report::RowLabelMode();
    for (const QuantSelectionLine& line : m_selection.lines) {
        if (line.cells.empty())
            continue;
        const QuantSelectionCell& cell = line.cells.front();
        double value = 0.0;
        if (row_label_mode)
            value = cell.browser_row;
        else
            file->GetBlockLabelVariableValue(cell.block, &value);
        values.push_back(value);
    }
    return static_cast<int>(values.size());
}
