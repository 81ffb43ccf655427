// Consolidated reports over every open file: each browser's item-by-item
// custom report computed, stored on its file, and written as a table of the
// items' percentages and a table of their intensities.
#pragma once

#include "quant_report/AllFilesReport.h"

#include <string>
#include <vector>

class CVamasFile;

class CConsolidatedReport {
public:
    // Table modes.
    enum TableMode { TABLE_PERCENT = 0, TABLE_INTENSITY = 1, TABLE_BOTH = 2 };

    // Item kind 1 regions, 2 components, 0 both. Appends to `text`; each
    // browser whose selection gives a report replaces its file's report
    // specification and values. `messages` (when given) receives the
    // formula errors met, one a line. Always true.
    static bool Build(const std::vector<OpenBrowser>& browsers, int kind, std::string& text,
                      std::string* messages = nullptr);

    // The file's stored custom report as a TAB table appended to `text`:
    // unit mode 1 titles intensities " CPS", any other " CPSeV". 1 when a
    // table was written, -1 without a file, report names or values (the
    // file line and the label title stay in `text`).
    static int FormatCustomReportTable(const CVamasFile* file, int table_mode, int unit_mode, std::string& text);
};
