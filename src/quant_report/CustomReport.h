// Custom reports: the formulas of a file's Name/Formula table evaluated over
// the report rows of a browser selection and stored on the file, the item
// report, and the St Dev, ratio and tag-sum tables. Messages the user must
// see come back as text for the caller to show.
#pragma once

#include <string>
#include <vector>

class CDoubleArray;
class CQuantRowCollector;
class CVamasFile;

struct ReportTable {
    std::vector<std::string> names;
    std::vector<std::string> formulas;
};

class CCustomReport {
public:
    // Report modes.
    enum Mode { MODE_AREA = 0, MODE_HEIGHT = 1, MODE_TAG = 2, MODE_AREA_THRESHOLD = 3 };

    // Column 0 the row labels, 1..n the formulas, n+1..2n the percentages
    // (left out when `percentages` is false). FALSE with `message` set when
    // a formula does not parse or gives no value.
    static bool BuildValueTable(const CQuantRowCollector& rows, const std::vector<std::string>& formulas,
                                const std::vector<std::string>& item_names, int kind, int mode, double threshold,
                                bool percentages_unless_stdev, bool clip, std::vector<CDoubleArray>& table,
                                std::string& message);

    // The report of `table` over the selection, stored on the selection's
    // file with its mode and units text. FALSE with `message` set on an
    // error (the mode and units are stored, the values unchanged), FALSE
    // with no message when there is nothing to do.
    static bool ComputeCustomReport(const CQuantRowCollector& rows, const ReportTable& table,
                                    const std::vector<std::string>& item_names, int mode, double threshold,
                                    std::string& message);

    // Every item of `kind` reported by itself; the table becomes the file's
    // report specification. `table` receives it.
    static bool ComputeItemReport(const CQuantRowCollector& rows, int kind, int mode, double threshold,
                                  ReportTable& table, std::string& message, std::string& warning);

    // For each item N: N, "STDEV:"N and "%Rel. Error:"N.
    static void BuildStDevTable(const CQuantRowCollector& rows, ReportTable& table, std::string& warning);

    // Each item of `kind` over the denominator, scaled by `scale` (0: none).
    // An empty denominator gives the selection message and an empty table.
    static bool BuildRatioTable(const CQuantRowCollector& rows, int kind, int scale, const std::string& denominator,
                                ReportTable& table, std::string& message, std::string& warning);

    // The units text of a report of `mode` over the selection.
    static std::string UnitsText(const CQuantRowCollector& rows, int mode);

    // One row per tag of the first browser line that holds a selection,
    // whose formula adds the items carrying that tag. Kind 1 regions, 2
    // components, 0 both. FALSE without a file or a selection.
    static bool BuildTagSumFormulas(const CQuantRowCollector& rows, int kind, ReportTable& table);

    // Writes `tag` ("NoTag" when empty; "element/transition" gives species
    // and transition) to the regions and/or components of every selected
    // block. The number of blocks changed.
    static int SetTags(const CQuantRowCollector& rows, const std::string& tag, bool regions, bool components);
    // The confirmation text of "Set TAGs".
    static std::string SetTagsQuestion(const std::string& tag, bool regions, bool components);

    // Tagged regions take the effective RSF of the blocks whose components
    // carry their tag, within each browser line. FALSE without a file.
    static bool UpdateTaggedRegionRSFs(const CQuantRowCollector& rows);

    static bool GetReportValue(const std::vector<CDoubleArray>& table, int column, int row, double& value);
    static bool AppendReportValue(std::vector<CDoubleArray>& table, int column, double value);
};

