// The TAB texts of the quantification report views: the head (file line,
// column titles and one line per row) and the compact report in its
// clipboard form (CR LF, eleven sections) and file form (sections 1 to 4, 5
// in the regions view).
#pragma once

#include "quant_report/QuantRowCollector.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// What the report views show: 0 regions and components, 1 regions, 2
// components (the row selection codes of the collector) and the tag view.
enum ReportViewKind { REPORT_BOTH = 0, REPORT_REGIONS = 1, REPORT_COMPONENTS = 2, REPORT_TAGS = 3 };

struct ReportColumn {
    std::string title;
    int keyword = 0;  // standard report column index
};

struct ReportTextSource {
    std::string path;         // the file's path name
    std::string description;  // the file description
    std::string label_name;   // the label-variable name
    std::vector<ReportColumn> columns;
    const QuantRows* rows = nullptr;
    int view_kind = REPORT_BOTH;
};

namespace qx::report {

// Line end of the clipboard and file texts.
inline constexpr const char* kEol = "\r\n";

void AppendReportHead(std::string& text, const ReportTextSource& source);
// The compact report; the file form stops after section 4 (5 in the regions view).
void AppendCompactReport(std::string& text, const ReportTextSource& source, bool file_form);
// "Report Copied on: <day, month dd, yyyy, hh:mm:ss>" TAB CR LF, in the C locale.
std::string ReportDateLine(std::time_t when);
// The local time by `pattern` in the C locale: %A weekday, %B month, %d
// day (two digits), %Y year, %X hh:mm:ss. Empty when the time is invalid.
std::string FormatLocalDate(std::time_t when, std::string_view pattern);

}  // namespace qx::report
