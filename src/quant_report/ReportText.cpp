/*
 * Builds the tab-separated texts of the quantification reports by appending to a string the caller
 * owns. The head comes first, then the sections, each made of a title and one of three layouts:
 * row pairs, a row list, or blocks per group. The layouts know nothing of particular columns: they
 * receive small functions that turn a row into text, and most of these end in the row's
 * GetColumnText. Appending order is the report's order, so moving a call moves its section. The
 * date functions stand apart and use neither rows nor columns.
 */
#include "quant_report/ReportText.h"

#include "platform/StringUtil.h"
#include "quant_report/QuantReportFormat.h"
#include "quant_report/StandardReportColumns.h"

#include <cmath>

namespace qx::report {

namespace {

// GetColumnText leaves its argument untouched for a code it does not know, so starting from a
// fresh string makes such a column come out empty.
std::string ColumnText(const CBrowserQuantInfo& row, int column)
{
    std::string text;
    row.GetColumnText(column, text);
    return text;
}

// The area over the RSF, always "%lg"; 0 for a zero RSF.
std::string CorrectedIntensity(const CBrowserQuantInfo& row)
{
    // The test is on the magnitude, so a negative RSF still divides; only values within kTiny of
    // zero give 0.
    return G(std::fabs(row.GetRSF()) > kTiny ? row.GetArea() / row.GetRSF() : 0.0);
}

using ValueOf = std::string (*)(const CBrowserQuantInfo&);

struct ValueLine {
    const char* label;
    ValueOf value;
};

// Turns a column code into a plain function of the ValueOf type, so a section can name its columns
// in a table without captures or allocation.
template <int Column>
std::string Text(const CBrowserQuantInfo& row)
{
    return ColumnText(row, Column);
}

// Component rows show their effective RSF and all other rows the library RSF, which lets one
// section serve a list that mixes both kinds.
std::string EffectiveOrRsf(const CBrowserQuantInfo& row)
{
    return ColumnText(row, row.GetKind() == CBrowserQuantInfo::KIND_COMPONENT ? EFFECTIVE_RSF : RSF);
}

// Two line ends are needed because Grouped leaves its last line open: the first closes that line,
// the second makes the blank one. After RowPairs or RowList, which close their lines, two blank
// lines appear.
void SectionTitle(std::string& text, const char* title)
{
    text += kEol;
    text += kEol;
    text += title;
    text += kEol;
}

// Each row takes two lines: name, value and label variable, then a tab and the deviation, so that
// the deviation stands under the value. Needs source.rows to be non-null, as do RowList and
// Grouped.
void RowPairs(std::string& text, const ReportTextSource& source, const char* label, ValueOf value, ValueOf deviation)
{
    text += std::string("Name\t") + label + "\t" + source.label_name + kEol;
    text += std::string("\tSt.Dev.") + kEol;
    for (const CBrowserQuantInfo& row : *source.rows) {
        text += row.GetName() + "\t" + value(row) + "\t" + ColumnText(row, VARIABLE) + kEol;
        text += "\t" + deviation(row) + kEol;
    }
}

void RowList(std::string& text, const ReportTextSource& source, const std::vector<ValueLine>& values)
{
    text += "Name\t";
    for (const ValueLine& line : values)
        text += std::string(line.label) + "\t";
    text += source.label_name + kEol;
    for (const CBrowserQuantInfo& row : *source.rows) {
        text += row.GetName() + "\t";
        for (const ValueLine& line : values)
            text += line.value(row) + "\t";
        text += ColumnText(row, VARIABLE) + "\t" + kEol;
    }
}

// Writes one block per group with the rows side by side. For rows A (group start), B and C (group
// start) the blocks are A, B and then C: a line with the variable's text and the names, then a
// line per entry of `values`.
void Grouped(std::string& text, const ReportTextSource& source, const std::vector<ValueLine>& values)
{
    const QuantRows& rows = *source.rows;
    std::size_t first = 0;
    while (first < rows.size()) {
        // The first row belongs to the block whether or not it is a group start, so each pass
        // takes at least one row and the loop ends.
        std::size_t end = first + 1;
        while (end < rows.size() && !rows[end].IsGroupStart())
            ++end;
        // Rows ahead of the first group start form an unmarked block: no line ends and no labels,
        // so names and values run on along the current line.
        const bool marked = rows[first].IsGroupStart() != 0;
        if (marked)
            text += kEol + ColumnText(rows[first], VARIABLE) + "\t";
        for (std::size_t i = first; i < end; ++i)
            text += rows[i].GetName() + "\t";
        for (const ValueLine& line : values) {
            if (marked)
                text += kEol + std::string(line.label) + "\t";
            for (std::size_t i = first; i < end; ++i)
                text += line.value(rows[i]) + "\t";
        }
        first = end;
    }
}

}  // namespace

void AppendReportHead(std::string& text, const ReportTextSource& source)
{
    if (!source.path.empty())
        text += source.path + "\t";
    text += source.description;
    text += kEol;
    text += kEol;
    // The variable column is headed by the name of the label variable, whatever title the column
    // set carries.
    for (const ReportColumn& column : source.columns)
        text += (column.keyword == VARIABLE ? source.label_name : column.title) + "\t";
    text += kEol;
    if (source.rows == nullptr)
        return;
    for (const CBrowserQuantInfo& row : *source.rows) {
        for (const ReportColumn& column : source.columns)
            text += ColumnText(row, column.keyword) + "\t";
        text += kEol;
    }
}

void AppendCompactReport(std::string& text, const ReportTextSource& source, bool file_form)
{
    // The section helpers dereference the row pointer unchecked, so a null one is replaced by an
    // empty list in a local copy. The list is static and constant, and the caller's source stays
    // as it was.
    static const QuantRows kNoRows;
    ReportTextSource s = source;
    if (s.rows == nullptr)
        s.rows = &kNoRows;
    AppendReportHead(text, s);

    SectionTitle(text, "Peak Area Results Compact form (Atomic Concentrations)");
    RowPairs(text, s, "%Conc", Text<CONCENTRATION>, Text<ERROR_BAR>);
    SectionTitle(text, "Peak Area Results Compact form (RSF Corrected Peak Intensities and St.Dev.)");
    RowPairs(text, s, "Area", CorrectedIntensity, Text<AREA_ERROR_BAR>);
    SectionTitle(text, "Peak Area Results");
    Grouped(text, s, {{"%Conc", Text<CONCENTRATION>}, {"St.Dev.", Text<ERROR_BAR>}});
    SectionTitle(text, "Peak Area Results (RSF Corrected Intensities and St.Dev.)");
    Grouped(text, s, {{"Area", CorrectedIntensity}, {"St.Dev.", Text<AREA_ERROR_BAR>}});
    if (s.view_kind == REPORT_REGIONS) {
        SectionTitle(text, "Peak to Peak Results");
        Grouped(text, s, {{"%Conc", Text<PEAK_TO_PEAK_CONC>}, {"CPS", Text<PEAK_TO_PEAK>}});
    }
    if (file_form)
        return;
    SectionTitle(text, "Peak Area: % Mass Concentration and Atomic Mass (Daltons)");
    Grouped(text, s, {{"%Mass Conc", Text<MASS_CONC>}, {"Mass", Text<MASS>}});
    SectionTitle(text, "Peak Area: % Mass Concentration");
    // With an empty label the value line begins with just a tab, which keeps the values under
    // their names.
    Grouped(text, s, {{"", Text<MASS_CONC>}});
    SectionTitle(text, "Normalised Signal-to-Noise or S/SQRT(S+B)");
    RowList(text, s, {{"Noise", Text<SIGNAL_TO_NOISE>}});
    SectionTitle(text, "Peak Plus and Peak Minus");
    RowList(text, s, {{"Peak Plus", Text<PEAK_PLUS>}, {"Peak Minus", Text<PEAK_MINUS>}});
    SectionTitle(text, "Film Metric");
    Grouped(text, s, {{"", Text<FILM_THICKNESS_METRIC>}});
    SectionTitle(text, "Effective RSF");
    Grouped(text, s, {{"", EffectiveOrRsf}});
}

// Day and month names come from the tables here rather than from strftime, so the process locale
// has no influence. A lone '%' at the end of the pattern is copied, and an unknown code is kept
// with its '%': "%q" gives "%q".
std::string FormatLocalDate(std::time_t when, std::string_view pattern)
{
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    std::tm local{};
    // The range checks protect the two name tables, which are indexed directly by tm_wday and
    // tm_mon.
    if (localtime_r(&when, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11)
        return {};
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            text += pattern[i];
            continue;
        }
        switch (pattern[++i]) {
        case 'A': text += kDays[local.tm_wday]; break;
        case 'B': text += kMonths[local.tm_mon]; break;
        case 'd': text += qx::Format("%02d", local.tm_mday); break;
        case 'Y': text += qx::Format("%d", local.tm_year + 1900); break;
        case 'X': text += qx::Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec); break;
        default: text += '%'; text += pattern[i]; break;
        }
    }
    return text;
}

std::string ReportDateLine(std::time_t when)
{
    const std::string date = FormatLocalDate(when, "%A, %B %d, %Y, %X");
    // An invalid time drops the whole line, prefix included, so the caller can append the result
    // without a test.
    return date.empty() ? std::string() : "Report Copied on: " + date + "\t\r\n";
}

}  // namespace qx::report
