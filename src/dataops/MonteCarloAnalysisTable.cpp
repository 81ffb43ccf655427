/*
 * Fills a CMonteCarloAnalysisTable from the blocks of one tile in several passes over the same
 * index list. The first pass settles the kind of table and the item count n, which fix the column
 * layout; later passes collect component indices, write labels and fill rows. Blocks that do not
 * fit the layout are skipped without leaving a gap, so the filled rows are packed at the front of
 * `values`. The result is true only when there are at least as many rows as parameter columns.
 */
#include "dataops/MonteCarloAnalysisTable.h"

#include "fit/Component.h"
#include "quant/BackgroundTypes.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace dataops {
namespace {

// Step has a fixed layout of six columns; the other two kinds have three parameter columns per
// item followed by the quantity columns.
enum class Kind { None, Step, Components, Regions };

// Positions on the binding-energy scale for XPS and UPS blocks.
double TablePosition(const CVamasBlock& block, double position)
{
    const int technique = block.GetTechnique();
    if (technique != kTechniqueXPS && technique != kTechniqueUPS)
        return position;
    // Example: a source energy of 1486.6 and a stored position of 1202.0 give 284.6.
    double source = 0.0;
    block.GetSourceEnergy(source);
    return source - position;
}

// Every kind but Components counts as regions here; the step table returns before this is used.
int ItemCount(const CVamasBlock& block, Kind kind)
{
    return kind == Kind::Components ? block.GetNumberOfComponents() : block.GetNumberOfRegions();
}

// `k` must be below ItemCount for the same kind; the callers make sure of it by first requiring a
// count of n.
const std::string& ItemName(const CVamasBlock& block, Kind kind, int k)
{
    return kind == Kind::Components ? block.GetComponent(k)->GetName() : block.GetRegion(k)->GetName();
}

}  // namespace

bool BuildMonteCarloAnalysisTable(const CVamasFile& file, const std::vector<int>& tile_blocks, bool use_comp_index,
                                  CMonteCarloAnalysisTable& table)
{
    // Clears what an earlier call left, so an early false return hands back an empty table.
    table = CMonteCarloAnalysisTable();
    if (tile_blocks.size() < 2)
        return false;

    // The kind: the first block with components decides; a single step
    // region decides for the step table; otherwise the regions of the last
    // block that has any.
    Kind kind = Kind::None;
    // Items per row: components or regions, according to the kind. Blocks with another count give
    // no row.
    int n = 0;
    for (const int index : tile_blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (!block)
            continue;
        if (block->GetNumberOfComponents() > 0) {
            kind = Kind::Components;
            n = block->GetNumberOfComponents();
            break;
        }
        // This choice is provisional, so the loop goes on: a later block with components or a
        // single step region still overrides it, and a later block with regions replaces n.
        if (block->GetNumberOfRegions() > 0) {
            kind = Kind::Regions;
            n = block->GetNumberOfRegions();
        }
        if (block->GetNumberOfRegions() == 1 &&
            BackgroundTypeHas(block->GetRegion(0)->GetBackgroundType(), BackgroundTypeInfo::kStepOrEdge)) {
            kind = Kind::Step;
            break;
        }
    }
    if (kind == Kind::None)
        return false;

    // Distinct component indices in order of first appearance; one without
    // an index gives the table by name.
    std::vector<int> indices;
    // A single component with index -1 in any tile block ends the search and switches the whole
    // table to names, so the two layouts are never mixed.
    bool by_index = kind == Kind::Components && use_comp_index;
    for (size_t b = 0; by_index && b < tile_blocks.size(); ++b) {
        const CVamasBlock* block = file.GetBlock(tile_blocks[b]);
        for (int c = 0; block && by_index && c < block->GetNumberOfComponents(); ++c) {
            const int ci = block->GetComponent(c)->GetCompIndex();
            if (ci == -1)
                by_index = false;
            else if (std::find(indices.begin(), indices.end(), ci) == indices.end())
                indices.push_back(ci);
        }
    }

    const int blocks = static_cast<int>(tile_blocks.size());
    if (kind == Kind::Step) {
        table.params = 4;
        table.quantities = 2;
        table.labels = {"Height a0", "Position a1", "FWHM a2", "Offset a3", "SD a1 - a2", "SU a1 + a2"};
    } else {
        table.params = 3 * n;
        // Example: two components per block that share one index give 6 parameter columns and 1
        // quantity column by index, but 6 and 2 by name.
        table.quantities = by_index ? static_cast<int>(indices.size()) : n;
    }
    const int columns = table.params + table.quantities;
    // Room for one row per tile block, the most there can be. Five blocks of 8 columns make 40
    // cells; skipped blocks leave the last rows zero.
    table.allocated = blocks * columns;
    table.values.assign(static_cast<size_t>(table.allocated), 0.0);

    if (kind == Kind::Step) {
        for (const int index : tile_blocks) {
            const CVamasBlock* block = file.GetBlock(index);
            const CQuantRegion* region = block ? block->GetRegion(0) : nullptr;
            if (!region || !BackgroundTypeHas(region->GetBackgroundType(), BackgroundTypeInfo::kStepOrEdge))
                continue;
            double b = 0.0, c = 0.0, d = 0.0, t0 = 0.0;
            region->GetCrossSection(b, c, d, t0);
            double* row = &table.values[static_cast<size_t>(table.rows) * columns];
            // The two derived cells follow the four parameters in label order: with c = 284 and d
            // = 2 they are 282 and 286.
            const double cells[] = {b, c, d, t0, c - d, c + d};
            std::copy(std::begin(cells), std::end(cells), row);
            ++table.rows;
        }
        // Four rows match the four parameter columns, the same rule as the 3 * n at the end.
        return table.rows >= 4;
    }

    // Labels from the first block with exactly n items.
    table.labels.assign(static_cast<size_t>(columns), std::string());
    for (const int index : tile_blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (!block || ItemCount(*block, kind) != n)
            continue;
        // These labels also serve as the reference that the filling pass compares names with, so a
        // change of the "Area " prefix must be made in both places.
        for (int k = 0; k < n; ++k) {
            const std::string& name = ItemName(*block, kind, k);
            table.labels[3 * k] = "Area " + name;
            table.labels[3 * k + 1] = "FWHM " + name;
            table.labels[3 * k + 2] = "Position" + name;
            if (!by_index)
                table.labels[3 * n + k] = "%Area" + name;
        }
        break;
    }
    if (by_index)
        for (size_t i = 0; i < indices.size(); ++i)
            table.labels[3 * n + i] = "Area CompIndex " + std::to_string(indices[i]);

    for (const int index : tile_blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (!block || ItemCount(*block, kind) != n)
            continue;
        // Names must agree position by position: a block with the same names in another order is
        // skipped, since its values would land in the wrong columns.
        bool matches = true;
        for (int k = 0; k < n && matches; ++k)
            matches = table.labels[3 * k] == "Area " + ItemName(*block, kind, k);
        if (!matches)
            continue;
        double* row = &table.values[static_cast<size_t>(table.rows) * columns];
        for (int k = 0; k < n; ++k) {
            if (kind == Kind::Components) {
                const CComponent& c = *block->GetComponent(k);
                row[3 * k] = c.GetArea();
                row[3 * k + 1] = c.GetFwhm();
                row[3 * k + 2] = TablePosition(*block, c.GetPosition());
                if (by_index) {
                    // The search cannot fail, because the indices were gathered from all blocks of
                    // the tile, including those that give no row.
                    const auto at = std::find(indices.begin(), indices.end(), c.GetCompIndex());
                    // Adds to a cell that starts at zero. With indices {0, 2}, areas 100 and 50 at
                    // index 0 and 30 at index 2 give 150 and 30.
                    row[3 * n + (at - indices.begin())] += c.GetArea();
                } else {
                    row[3 * n + k] = c.GetPercentConc();
                }
            } else {
                const CQuantRegion& r = *block->GetRegion(k);
                row[3 * k] = r.GetRateArea();
                row[3 * k + 1] = r.GetFwhm();
                row[3 * k + 2] = TablePosition(*block, r.GetPosition());
                row[3 * n + k] = r.GetConcentration();
            }
        }
        ++table.rows;
    }
    // With n = 2 at least six rows are needed. On false the table keeps the rows filled so far.
    return table.rows >= 3 * n;
}

}  // namespace dataops
