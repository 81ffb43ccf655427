// What the spectrum view needs of the block browser beside it: the
// selected block indices in browser order, and the marks that show which
// blocks the active tile displays. The browser view implements it.
#pragma once

#include "platform/Colour.h"

#include <string>
#include <vector>

class ISelectionSource {
public:
    virtual ~ISelectionSource() = default;
    virtual std::vector<int> GetSelectedBlocks() const = 0;
    // The selected blocks in the order the user selected them.
    virtual std::vector<int> GetSelectedBlocksInSelectionOrder() const { return GetSelectedBlocks(); }
    // The selected blocks row by row in browser order, each row closed by -1.
    virtual std::vector<int> GetSelectedBlocksByRow() const
    {
        std::vector<int> blocks = GetSelectedBlocks();
        if (!blocks.empty())
            blocks.push_back(-1);
        return blocks;
    }
    // Column by column over all rows, each non-empty column closed by -1.
    virtual std::vector<int> GetSelectedBlocksByColumn() const { return GetSelectedBlocksByRow(); }
    // Numbers the cells of `blocks` 1, 2, ... with `colours` and clears the
    // numbers of all other cells; with `select` the listed cells are
    // selected (with `deselect` as well, a selected listed cell is deselected).
    // True when a cell's number, colour or selection changed.
    virtual bool MarkDisplayedBlocks(const std::vector<int>& blocks, const std::vector<qx::COLORREF>& colours,
                                     bool select, bool deselect) = 0;
    virtual void Repaint() = 0;
    // The Ctrl key as the browsers track it for every key of the main window.
    virtual bool IsControlKeyDown() const { return false; }
    // Clears the selection and selects `blocks` in order.
    virtual void SelectOnly(const std::vector<int>& blocks) {}
    // Selects `block`, or deselects it when it is selected, and repaints.
    virtual void ToggleBlockSelection(int block) {}
    // Writes the blocks as CSV or tab-spaced columns (16-bit integers for
    // images with `binary16`); false when nothing was written. The export
    // tells what failed itself.
    [[nodiscard]] virtual bool ExportDisplayedTilesTab(const std::string& path, bool binary16, const std::vector<int>& blocks)
    {
        return false;
    }
};
