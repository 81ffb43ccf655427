// Custom report definition files: Name/Formula line pairs ("//" comments
// and blank lines skipped), whose "<macro>" entries are expanded into the
// formulas of the entries after them and then dropped.
#pragma once

#include "quant_report/CustomReport.h"

#include <string>

class CReportDefinitionFile {
public:
    // A line longer than this ends the reading, as the end of the file does.
    static constexpr std::size_t kMaxLineLength = 1022;
    // Replacements of one macro in one formula.
    static constexpr int kMaxReplacements = 1000;
    // A formula is not expanded beyond this length (nested macros grow
    // geometrically).
    static constexpr std::size_t kMaxFormulaLength = 100000;

    // The file's bytes; false when it cannot be read.
    static bool ReadText(const std::string& path, std::string& text);
    // Appends the file's name and formula pairs, trimmed; a name without a
    // formula line at the end is dropped.
    static void AppendEntries(const std::string& text, ReportTable& table);
    // Expands every macro entry ("<name>") into the formulas of the later
    // entries, then removes every entry whose formula is empty.
    static void ExpandMacros(ReportTable& table);
};
