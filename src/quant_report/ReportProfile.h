// Profile files made from report value tables: one block per value column,
// its points the column's values against the row values of column 0. The
// custom report's profiles (quantities and concentrations) and the tag
// report's (concentrations only) share the block layout.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "quant_report/QuantRowCollector.h"

class CDoubleArray;
class CVamasBlock;
class CVamasExp;
class CVamasFile;

class CReportProfile {
public:
    // The main file's name (blanks made "_", no directory or extension),
    // the local time as "-%A-%B-%d-%Y-%X" with its colons made "h", "m"
    // and "s-", then `suffix`; colons left become "_".
    static std::string ProfileName(const std::string& path, std::time_t now, const std::string& suffix);

    // The custom report's profile: header reset from `main`, one variable
    // "Profile", the main file's description, C - 1 blocks, concentration
    // blocks first when the table holds percentages. Report mode 1 height,
    // 2 tag defined (named by `units_text`), others area.
    static std::unique_ptr<CVamasFile> FromCustomReport(const CVamasFile& main, const std::vector<std::string>& names,
                                                        int mode, const std::string& units_text,
                                                        const std::vector<CDoubleArray>& table, std::time_t now);

    // The custom report saved as VAMAS: `header` reset from `main` with no
    // experimental variable, one block per value column in column order
    // with the column's variables, identifier, labels and points.
    static void SavedReportBlocks(const CVamasFile& main, const std::vector<std::string>& names, int mode,
                                  const std::string& units_text, const std::vector<CDoubleArray>& table,
                                  CVamasExp& header, std::vector<CVamasBlock>& blocks);

    // The value table of tag rows for standard column `keyword`: one line
    // per cycle (a region row that starts a group begins one), column 0 the
    // cycle's VARIABLE, column r its r-th row's text (by position); a text
    // that is not a number gives the cycle's number. `names` are "Variable"
    // and the first cycle's NAME texts. False with fewer than two names or
    // two cycles.
    static bool TagTable(const QuantRows& rows, int keyword, std::vector<std::string>& names,
                         std::vector<CDoubleArray>& table);

    // The tag report's profile: every column after column 0 an atomic
    // concentration; `names` entry j names column j (entry 0 "Variable").
    // Null when the table has fewer than two columns or an empty column 0.
    static std::unique_ptr<CVamasFile> FromTagTable(const CVamasFile& main, const std::vector<std::string>& names,
                                                    const std::vector<CDoubleArray>& table, std::time_t now);
};
