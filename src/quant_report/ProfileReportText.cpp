/*
 * Turns a flat list of quantification rows into tab-separated profile tables with one line per
 * cycle and one column per item. The rows are first cut into cycles at the group-start marks, and
 * a shared walker then numbers the cycles and calls one function for a header and another for the
 * data. Each table supplies those two functions, which append to the same text. The two report
 * functions write the head and then a fixed sequence of titled tables. Columns line up only
 * because headers and data lines both put two leading fields before the item cells.
 */
#include "quant_report/ProfileReportText.h"

#include "platform/StringUtil.h"
#include "quant_report/StandardReportColumns.h"

#include <utility>
#include <vector>

namespace qx::report {

namespace {

// [first, end) of each cycle.
using Cycles = std::vector<std::pair<std::size_t, std::size_t>>;

// A cycle runs from one marked row to the next, the last one to the end of the rows: marks at 0
// and 4 in 7 rows give [0, 4) and [4, 7). Rows ahead of the first mark belong to no cycle and are
// not reported. With tag_cycles a marked row that is not a region opens nothing, so its rows stay
// in the cycle before it.
Cycles FindCycles(const QuantRows& rows, bool tag_cycles)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].IsGroupStart() && (!tag_cycles || rows[i].GetKind() == CBrowserQuantInfo::KIND_REGION))
            starts.push_back(i);
    Cycles cycles;
    for (std::size_t c = 0; c < starts.size(); ++c)
        cycles.emplace_back(starts[c], c + 1 < starts.size() ? starts[c + 1] : rows.size());
    return cycles;
}

// Reads the row's ready-made column text, so the number format is settled by the row and not here.
std::string Cell(const CBrowserQuantInfo& row, int keyword)
{
    std::string text;
    row.GetColumnText(keyword, text);
    return text;
}

// The keyword's cell of every row of the cycle, each followed by TAB.
std::string Cells(const QuantRows& rows, const std::pair<std::size_t, std::size_t>& cycle, int keyword)
{
    std::string text;
    for (std::size_t i = cycle.first; i < cycle.second; ++i)
        text += Cell(rows[i], keyword) + "\t";
    return text;
}

// Each copy ends in TAB, as the cells do, so n copies fill exactly the n columns of a cycle with n
// rows.
std::string Repeat(const std::string& label, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += label + "\t";
    return text;
}

// The two leading fields of a data line: the cycle number and the variable text. The variable is
// taken from the cycle's first row, which is the marked one.
std::string CycleStart(const QuantRows& rows, std::size_t number, std::size_t first)
{
    return qx::Format("%d", static_cast<int>(number)) + "\t" + Cell(rows[first], VARIABLE) + "\t";
}

// The cycle tables of a layout: `header` writes the header of a cycle whose
// names text changed, `line` the cycle's own lines.
template <typename Header, typename Line>
void CycleTable(std::string& text, const QuantRows& rows, bool tag_cycles, int name_copies, Header header, Line line)
{
    // A cycle has at least one row and each name is followed by TAB, so its names text is never
    // empty and the first cycle always gets a header.
    std::string last;
    std::size_t number = 0;
    for (const auto& cycle : FindCycles(rows, tag_cycles)) {
        // Counts on across headers, so the numbering does not restart when the item names change.
        ++number;
        std::string names;
        for (int k = 0; k < name_copies; ++k)
            names += Cells(rows, cycle, NAME);
        // Compares with the previous cycle only. Names going A, B, A give three headers, the last
        // repeating the first. The order of the names counts too, so the same items sorted
        // differently start a new header.
        if (names != last) {
            header(cycle, names);
            last = names;
        }
        line(cycle, number);
    }
}

// Leaves the title line open: the table header that follows begins with two line ends, the first
// closing the title and the second making a blank line. Without rows there is no header and the
// title stands alone.
void Section(std::string& text, const char* title)
{
    text += kEol;
    text += kEol;
    text += kEol;
    text += title;
}

}  // namespace

void AppendCycleTable(std::string& text, const QuantRows& rows, int keyword, bool tag_cycles)
{
    CycleTable(
        text, rows, tag_cycles, 1,
        [&](const auto&, const std::string& names) {
            text += std::string(kEol) + kEol + "Cycle\tVariable\t" + names + kEol;
        },
        [&](const auto& cycle, std::size_t number) {
            text += CycleStart(rows, number, cycle.first) + Cells(rows, cycle, keyword) + kEol;
        });
}

// The factor row is written with the header, from the cycle that caused it. Later cycles with the
// same names get no factor row, even if their factors differ. Two empty or label fields lead each
// of these lines to keep the factors under their names.
void AppendCycleTableWithFactorRow(std::string& text, const QuantRows& rows, int keyword, int factor_keyword,
                                   const std::string& factor_label)
{
    CycleTable(
        text, rows, false, 1,
        [&](const auto& cycle, const std::string& names) {
            text += std::string(kEol) + kEol + "\t\t" + names + kEol;
            text += "\t" + factor_label + "\t" + Cells(rows, cycle, factor_keyword) + kEol;
            text += std::string("Cycle\tVariable\t\t") + kEol;
        },
        [&](const auto& cycle, std::size_t number) {
            text += CycleStart(rows, number, cycle.first) + Cells(rows, cycle, keyword) + kEol;
        });
}

// Three names copies match the three quantity groups of a data line. With two items, fields 3 and
// 4 are areas, 5 and 6 widths, 7 and 8 positions.
void AppendAreaFwhmPositionTable(std::string& text, const QuantRows& rows)
{
    CycleTable(
        text, rows, false, 3,
        [&](const auto& cycle, const std::string& names) {
            const std::size_t n = cycle.second - cycle.first;
            text += std::string(kEol) + kEol + "\t\t" + Repeat("Area", n) + Repeat("FWHM", n) + Repeat("Position", n) +
                    kEol;
            text += "Cycle\tVariable\t" + names + kEol;
        },
        [&](const auto& cycle, std::size_t number) {
            text += CycleStart(rows, number, cycle.first) + Cells(rows, cycle, CORRECTED_AREA) +
                    Cells(rows, cycle, FWHM) + Cells(rows, cycle, POSITION) + kEol;
        });
}

// As with the three-part table, the copies of the names must equal the number of Cells() groups in
// the data line, here two: raw areas first, then concentrations.
void AppendRawAreaConcentrationTable(std::string& text, const QuantRows& rows)
{
    CycleTable(
        text, rows, false, 2,
        [&](const auto& cycle, const std::string& names) {
            const std::size_t n = cycle.second - cycle.first;
            text += std::string(kEol) + kEol + "\t\t" + Repeat("Raw Area", n) + Repeat("%Atom Conc.", n) + kEol;
            text += "Cycle\tVariable\t" + names + kEol;
        },
        [&](const auto& cycle, std::size_t number) {
            text += CycleStart(rows, number, cycle.first) + Cells(rows, cycle, RAW_AREA) +
                    Cells(rows, cycle, CONCENTRATION) + kEol;
        });
}

// Here the quantities go below each other: three lines per cycle and a blank one, with the
// quantity's label in the first field where other tables have the cycle number.
void AppendPositionFwhmConcentrationBlocks(std::string& text, const QuantRows& rows)
{
    CycleTable(
        text, rows, false, 1,
        [&](const auto&, const std::string& names) {
            text += std::string(kEol) + kEol + "\tVariable\t" + names + kEol;
        },
        [&](const auto& cycle, std::size_t) {
            const std::string variable = Cell(rows[cycle.first], VARIABLE);
            text += "Peak Position\t" + variable + "\t" + Cells(rows, cycle, POSITION) + kEol;
            text += "FWHM\t" + variable + "\t" + Cells(rows, cycle, FWHM) + kEol;
            text += "Atomic Concentration\t" + variable + "\t" + Cells(rows, cycle, CONCENTRATION) + kEol;
            text += kEol;
        });
}

void AppendProfileReport(std::string& text, const ReportTextSource& source)
{
    AppendReportHead(text, source);
    static const QuantRows kNone;
    // A source without rows is read as an empty list, so the head and the section titles still
    // appear.
    const QuantRows& rows = source.rows != nullptr ? *source.rows : kNone;
    const auto table = [&](const char* title, int keyword) {
        Section(text, title);
        AppendCycleTable(text, rows, keyword);
    };
    table("Atomic Concentration [%]", CONCENTRATION);
    table("Mass Concentration [%]", MASS_CONC);
    table("Peak Position", POSITION);
    table("FWHM", FWHM);
    table("Area/RSF/T", CORRECTED_AREA);
    table("Noise", SIGNAL_TO_NOISE);
    table("Peak Plus", PEAK_PLUS);
    table("Peak Minus", PEAK_MINUS);
    // Tables with a layout of their own call Section() themselves; the title must be appended
    // before the table.
    Section(text, "Area/RSF/T\tFWHM\tPosition");
    AppendAreaFwhmPositionTable(text, rows);
    Section(text, "Position\tFWHM\tAtomic Concentration");
    AppendPositionFwhmConcentrationBlocks(text, rows);
    table("Film Metric", FILM_THICKNESS_METRIC);
    table("Effective RSF", EFFECTIVE_RSF);
    table("Component Effective RSF", COMPONENT_AREA_RSF);
    table("Area/Transmission", AREA);
    table("ADC Corrected RSF", RSF);
    table("Library RSF", UNCORRECTED_RSF);
    table("Escape Depth Correction", MEAN_FREE_PATH);
    table("Transmission Correction", TRANSMISSION);
    table("Raw Area", RAW_AREA);
    Section(text, "Raw Area with Total Sensitivity Factor");
    AppendCycleTableWithFactorRow(text, rows, RAW_AREA, TOTAL_SENSITIVITY_FACTOR, "Total RSF");
    table("Atomic Concentration [%]", CONCENTRATION);
    table("Acquisition Time (s)", BLOCK_ACQUISITION_TIME);
    Section(text, "Raw Area (CPSeV) and %Atom Concentration");
    AppendRawAreaConcentrationTable(text, rows);
}

void AppendTagProfileReport(std::string& text, const ReportTextSource& source)
{
    AppendReportHead(text, source);
    static const QuantRows kNone;
    const QuantRows& rows = source.rows != nullptr ? *source.rows : kNone;
    const auto table = [&](const char* title, int keyword) {
        Section(text, title);
        // The last argument makes cycles start at marked region rows only; otherwise the tables
        // are built as in the full profile report.
        AppendCycleTable(text, rows, keyword, true);
    };
    table("Atomic Concentration [%]", CONCENTRATION);
    table("Mass Concentration [%]", MASS_CONC);
    table("Peak Position", POSITION);
    table("FWHM", FWHM);
    table("Area/RSF/T", CORRECTED_AREA);
    table("Effective RSF", EFFECTIVE_RSF);
    table("Component Effective RSF", COMPONENT_AREA_RSF);
    table("Acquisition Time (s)", BLOCK_ACQUISITION_TIME);
}

}  // namespace qx::report
