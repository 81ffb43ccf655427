/*
 * Copies a browser view's selected block cells into a plain structure, row by row, so the reports
 * can work without the view's types.
 */
#include "reports/BrowserQuantSelection.h"

#include "browser/BrowserItem.h"
#include "browser/BrowserView.h"

QuantSelection MakeQuantSelection(CBrowserView& view)
{
    QuantSelection selection;
    selection.file = view.GetVamasFile();
    int number = 0;
    for (const auto& item : view.GetRows()) {
        QuantSelectionLine line;
        if (item) {
            for (const CBrowserColumn& cell : item->m_cells) {
                if (!cell.IsSelected() || !cell.HoldsBlock())
                    continue;
                std::string label = view.GetListRowEntry(cell.m_row) >= 0 ? view.GetListText(cell.m_row, 0) : "";
                line.cells.push_back({cell.m_block, number, label.empty() ? std::string("Unknown") : label});
            }
        }
        // Added even for a null or unselected row, so a cell's number matches its line's index.
        selection.lines.push_back(std::move(line));
        ++number;
    }
    return selection;
}
