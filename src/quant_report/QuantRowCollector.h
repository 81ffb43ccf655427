// Quantification rows of a browser selection: region and component rows
// grouped by browser line and normalised within each line, the tag report's
// rows, and the custom report's item names and values per report row.
#pragma once

#include "quant_report/BrowserQuantInfo.h"
#include "quant_report/QuantSelection.h"

#include <string>
#include <vector>

class CBlockTransform;
class CVamasBlock;

using QuantRows = std::vector<CBrowserQuantInfo>;

class CQuantRowCollector {
public:
    explicit CQuantRowCollector(QuantSelection selection) : m_selection(std::move(selection)) {}

    const QuantSelection& GetSelection() const { return m_selection; }
    CVamasFile* GetFile() const { return m_selection.file; }

    // --- Rows (QuantRowCollector.cpp) ---------------------------------------
    // Code 0 regions free of components and all components, 1 regions, 2
    // components with the fit statistics, 3 regions after a Monte Carlo
    // estimate of their errors, 6 as 0 keeping rows whose RSF is 0; others
    // as 0. With `single_block` that block is the one selected cell of one
    // line. The number of rows; 0 without a file.
    int CollectQuantRows(bool no_film, int code, const CBlockTransform& transform, QuantRows& rows,
                         bool sort_by_name, CVamasBlock* single_block = nullptr) const;

    // --- Tag report (QuantRowCollectorTags.cpp) -------------------------------
    // 1, or 0 without a file.
    int CollectTaggedQuantRows(const CBlockTransform& transform, QuantRows& regions, QuantRows& components) const;
    static int MatchQuantRows(QuantRows& out, const QuantRows& regions, QuantRows& components);
    static bool NormaliseRowsByTag(QuantRows& rows, int first);

    // --- Custom report items (QuantRowCollectorItems.cpp) -------------------
    // Item kinds: 0 regions and components, 1 regions, 2 components, 5 with
    // deviation names and the block variables. Returns the number of report
    // rows; `warning` receives the same-names warning when asked for.
    int GetQuantItemNames(int kind, std::vector<std::string>& names, std::string* warning) const;
    int GetItemValuesByRow(const std::string& name, std::vector<double>& values, int kind, int mode,
                           double threshold) const;
    int GetRowLabelValues(std::vector<double>& values) const;
    int CountReportRows() const;
    // The sample identifier of the first selected block that has one.
    std::string FirstSampleIdentifier() const;
    // Whether any block is selected.
    bool HasSelectedBlock() const;
    // The selected blocks that exist, lines in order and cells in order.
    std::vector<CVamasBlock*> SelectedBlocks() const;

private:
    QuantSelection m_selection;
};

// The group statistics of rows [first, end): concentrations, mass and
// peak-to-peak concentrations, optionally error bars and the film metric.
void NormaliseQuantGroup(QuantRows& rows, std::size_t first, bool with_film, bool with_error_bars);
// Stable exchange sort of rows [first, end) by NAME (byte order) or position.
void SortQuantGroup(QuantRows& rows, std::size_t first, bool by_name);
