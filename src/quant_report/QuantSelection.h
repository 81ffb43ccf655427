// The blocks selected in a browser, as the reports read them: the browser's
// lines in order, each with its selected cells in column order.
#pragma once

#include <string>
#include <vector>

class CVamasFile;

struct QuantSelectionCell {
    int block = -1;          // index of the block in the file
    int browser_row = 0;     // the browser row number (the row label in edit mode)
    std::string row_label;   // the list's text of the cell's line, "Unknown" when out of range
};

struct QuantSelectionLine {
    std::vector<QuantSelectionCell> cells;  // selected cells only
};

struct QuantSelection {
    CVamasFile* file = nullptr;
    std::vector<QuantSelectionLine> lines;  // every browser row, with or without selected cells
};
