// The profile-format report texts of the quantification report views: each
// quantity as one line per cycle (the rows of one label-variable value) and
// one column per item, below the report head. Clipboard form only (CR LF).
#pragma once

#include "quant_report/ReportText.h"

namespace qx::report {

// The head and the 23 tables of the regions, components and both views.
void AppendProfileReport(std::string& text, const ReportTextSource& source);
// The head and the 8 tables of the tag view, whose cycles begin at marked
// region rows only.
void AppendTagProfileReport(std::string& text, const ReportTextSource& source);

// The tables, for each cycle in order.
void AppendCycleTable(std::string& text, const QuantRows& rows, int keyword, bool tag_cycles = false);
void AppendCycleTableWithFactorRow(std::string& text, const QuantRows& rows, int keyword, int factor_keyword,
                                   const std::string& factor_label);
void AppendAreaFwhmPositionTable(std::string& text, const QuantRows& rows);
void AppendRawAreaConcentrationTable(std::string& text, const QuantRows& rows);
void AppendPositionFwhmConcentrationBlocks(std::string& text, const QuantRows& rows);

}  // namespace qx::report
