// CAnnotate: the profile table, one quantity of the quantified items across
// the browser's rows: a header line of item names whenever they change, one
// line per browser row, every cell centred in columns of one common width.
#include "annotations/Annotate.h"

#include "annotations/AnnotateQuantRows.h"
#include "annotations/AnnotationTable.h"
#include "geometry/BlockTransform.h"
#include "quant_report/QuantRowCollector.h"
#include "quant_report/StandardReportColumns.h"

#include <algorithm>

namespace {

struct Quantity {
    int column;
    const char* title;
};

// The quantity a profile command asks for: the first switch that holds.
Quantity ChooseQuantity(const CAnnotationTable& table, int default_column)
{
    // Tested before "InFWHM", so a command with both words shows the deviation.
    if (table.Has("InFWHMStDev"))
        return {FWHM_ERROR_BAR, "FWHM St Dev"};
    if (table.Has("InFWHM"))
        return {FWHM, "FWHM"};
    // Leaving out the concentration but not the position asks for positions. If neither position
    // nor area is left out, position wins because it is tested first; "ExConcentration" with
    // "ExPosition" alone leads to the area below.
    if ((table.Has("ExConcentration") && !table.Has("ExPosition")) || table.Has("InProfilePosition"))
        return {POSITION, "Position"};
    if ((table.Has("ExConcentration") && !table.Has("ExArea")) || table.Has("InProfileArea"))
        return {CORRECTED_AREA, "Corrected Area"};
    struct Switch {
        const char* word;
        Quantity quantity;
    };
    static const Switch kSwitches[] = {
        {"InRSF", {RSF, "Relative Sensitivity Factor"}},
        {"InLibRSF", {UNCORRECTED_RSF, "Library Relative Sensitivity Factor"}},
        {"InMassConc", {MASS_CONC, "Mass Concentration"}},
        {"InAvMass", {MASS, "Average Mass"}},
        {"InAreaStDev", {AREA_ERROR_BAR, "Area St Dev"}},
        {"InPositionStDev", {POSITION_ERROR_BAR, "Position St Dev"}},
        {"InPkHeight", {PEAK_PLUS, "Peak Height CPS"}},
        {"InPkToPk", {PEAK_TO_PEAK, "Peak to Peak Height"}},
        {"InConcPkToPk", {PEAK_TO_PEAK_CONC, "%Peak to Peak Height"}},
        {"InTransTAG", {TRANSITION_TAG, "TAG String"}},
    };
    // The list order decides when a command carries several of these words.
    for (const Switch& s : kSwitches)
        if (table.Has(s.word))
            return s.quantity;
    // The title is fixed, so the caller's default column has to be the one holding the
    // concentration.
    return {default_column, "% Atomic Concentration"};
}

std::string Text(const CBrowserQuantInfo& row, int column)
{
    std::string text;
    row.GetColumnText(column, text);
    return text;
}

}  // namespace

// Works in two passes: the first gathers the cells of all lines and their greatest width, the
// second draws them, since no column can be placed before the common width is known. Returns 0
// when nothing is drawn.
int CAnnotate::DrawProfileTable(int type, int column, CVamasBlock* block, const CTransform& transform,
                                qx::CDrawContext* dc, const qx::COLORREF*, int) const
{
    static const char* const kKinds[] = {"annot profile all", "annot profile regions", "annot profile comps"};
    // The type indexes kKinds below, so its range is checked before use.
    if (block == nullptr || dc == nullptr || type < 0 || type > 2)
        return 0;
    const bool active = m_command.find("active") != std::string::npos;
    QuantSelection selection;
    std::string variable_title;
    if (!annotate_quant::Prepare(block, active, selection, variable_title))
        return 0;
    const CBlockTransform bt = CAnnotationTable::AsBlockTransform(transform);
    const CQuantRowCollector collector(std::move(selection));
    QuantRows rows;
    // With "active" in the command the rows come from the given block instead of the browser's
    // selection. The type doubles as the collector's mode.
    collector.CollectQuantRows(true, type, bt, rows, false, active ? block : nullptr);
    const int limit = transform.GetClientY1();
    if (rows.empty())
        return 0;
    CAnnotationTable table(m_command, kKinds[type], transform, dc);
    if (!table.IsOpen())
        return 0;
    const int h = table.RowHeight();
    const int x = table.X(), y = table.Y();
    const int name_column = table.Has("USE_TAG_LABEL") ? TRANSITION_TAG : NAME;
    const Quantity quantity = ChooseQuantity(table, column);
    const std::string title = std::string(type == 1 ? "Regions: " : type == 2 ? "Components: " : "") + quantity.title;

    // The lines of the table, tab-separated cells; the widest cell of all.
    int width = 0;
    auto measure = [&](const std::string& text) {
        if (!text.empty())
            width = std::max(width, dc->GetTextExtent(text).cx);
    };
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> previous;
    int line_y = y;
    // Each pass takes one browser row: its first item and the following ones up to the next group
    // start. The first item is taken without a test, so the loop advances even if it is not
    // flagged as a start.
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        while (end < rows.size() && !rows[end].IsGroupStart())
            ++end;
        std::vector<std::string> names;
        for (std::size_t r = first; r < end; ++r) {
            names.push_back(Text(rows[r], name_column));
            measure(names.back());
        }
        // The names are never empty here while previous starts empty, so the first group always
        // gets a header.
        if (names != previous) {
            // An empty line goes before each header. The first one falls on the line that the
            // title occupies; later ones set the blocks apart.
            lines.emplace_back();
            std::vector<std::string> header{variable_title};
            header.insert(header.end(), names.begin(), names.end());
            lines.push_back(std::move(header));
            previous = names;
            measure(variable_title);
        }
        std::vector<std::string> data{Text(rows[first], VARIABLE)};
        measure(data.back());
        for (std::size_t r = first; r < end; ++r) {
            data.push_back(Text(rows[r], quantity.column));
            measure(data.back());
        }
        lines.push_back(std::move(data));
        first = end;
        // Stops gathering below the client area. This counts one line per group although headers
        // add more, so it gathers at least what fits; the drawing loop makes the exact cut.
        if (line_y < limit)
            break;
        line_y -= h;
    }

    const qx::LogFont& font = table.Font();
    // The title takes its own width and does not count towards the column width.
    DrawMarkupTextCentred(dc, title, qx::CRect(x, y, x + dc->GetTextExtent(title).cx, y - h), font);
    line_y = y;
    for (const std::vector<std::string>& line : lines) {
        qx::CRect cell(x, line_y, x + width, line_y - h);
        for (const std::string& text : line) {
            if (!text.empty())
                DrawMarkupTextCentred(dc, text, cell, font);
            // The step is the common width plus half a row height: with width 80 and height 20 the
            // columns start 90 apart. It is also taken for empty cells, which keeps later cells in
            // their columns.
            cell.left += h / 2 + width;
            cell.right += h / 2 + width;
        }
        line_y -= h;
        // Tested after moving on, so a line is drawn as long as its top has not passed the limit.
        if (line_y < limit)
            break;
    }
    return 1;
}
