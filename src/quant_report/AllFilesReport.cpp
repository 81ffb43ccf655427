/*
 * Writes tab-separated quantification tables that run across a list of browsers. The collector
 * turns each browser's selection into rows, the rows are cut into groups at their group starts,
 * and each group becomes one line. Three of the reports share Grouped, which collects once per
 * browser, while AsBlocks collects block by block in sorted order. A heading appears when a
 * group's joined names differ from those of the group before. Text is appended as the loops run,
 * so a false return can leave a partial report behind.
 */
#include "quant_report/AllFilesReport.h"

#include "platform/StringUtil.h"
#include "quant_report/QuantReportFormat.h"
#include "quant_report/QuantRowCollector.h"
#include "quant_report/ReportText.h"
#include "quant_report/StandardReportColumns.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCrlf = "\r\n";

std::string Text(const CBrowserQuantInfo& row, int column)
{
    std::string text;
    row.GetColumnText(column, text);
    return text;
}

// [first, end) of each group in row order.
std::vector<std::pair<std::size_t, std::size_t>> Groups(const QuantRows& rows)
{
    // The first row opens a group whether or not it is marked as a start, so no row is lost. Five
    // rows with starts at 0 and 3 give [0, 3) and [3, 5); no rows give no groups.
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t first = 0;
    while (first < rows.size()) {
        std::size_t end = first + 1;
        while (end < rows.size() && !rows[end].IsGroupStart())
            ++end;
        groups.emplace_back(first, end);
        first = end;
    }
    return groups;
}

std::string NameList(const QuantRows& rows, std::size_t first, std::size_t end)
{
    // The result serves both as the heading's column names and as the key that decides whether a
    // new heading is due. Every name is followed by a tab, so the list ends with one.
    std::string names;
    for (std::size_t i = first; i < end; ++i)
        names += rows[i].GetName() + "\t";
    return names;
}

std::string FileLabel(const CVamasFile& file)
{
    return file.GetFileDescription().empty() ? file.GetFileName() : file.GetFileDescription();
}

std::string Indent(const std::string& label)
{
    if (label.empty())
        return {};
    // Counts the columns the label takes up in a data line, where one more tab follows it: a label
    // with one inner tab gives two. Headings thus line up with the data; an empty label takes no
    // column.
    return std::string(static_cast<std::size_t>(std::count(label.begin(), label.end(), '\t')) + 1, '\t');
}

enum class Layout { Concentration, RawArea, Separated };

// The three grouped reports: one line per group, under a heading block
// written where the name list changes.
bool Grouped(const std::vector<OpenBrowser>& browsers, int kind, Layout layout, int column, const std::string& title,
             std::string& text)
{
    if (CAllFilesReport::CountSelectedBlocks(browsers) < 1)
        return false;
    // Declared outside the browser loop, so a following file with the same names continues the
    // table without a new heading.
    std::string previous;
    for (const OpenBrowser& browser : browsers) {
        if (browser.selection.file == nullptr)
            continue;
        // Checked browser by browser, so lines from earlier browsers stay in the text when this
        // stops the report.
        if (!browser.has_spectrum_view || kind == 4)
            return false;
        const CQuantRowCollector collector(browser.selection);
        QuantRows rows;
        collector.CollectQuantRows(true, kind, browser.transform, rows, true);
        const std::string label = FileLabel(*browser.selection.file);
        const std::string indent = Indent(label);
        // Numbering starts again at 1 for each browser.
        int cycle = 0;
        for (const auto& [first, end] : Groups(rows)) {
            const std::string names = NameList(rows, first, end);
            if (names != previous) {
                previous = names;
                text += kCrlf;
                if (layout == Layout::Separated) {
                    text += indent + "\t\t" + title + kCrlf + kCrlf;
                    text += indent + "Cycle\tVariable\t" + names + "\t" + kCrlf;
                } else {
                    text += indent + "\t\tAtomic Concentration [%]";
                    // One tab per name, plus the one that opens the next title, puts that title
                    // over the second set of names. With two names the first title is in column 2
                    // after the indent, the names in 2 and 3, a blank in 4, and the second title
                    // in 5.
                    text += std::string(end - first, '\t');
                    text += layout == Layout::RawArea ? "\tRaw Area [CPSeV]" : "\tIntensity [CPSeV] (RSF Adjusted)";
                    text += std::string(kCrlf) + kCrlf;
                    text += indent + "Cycle\tVariable\t" + names + "\t" + names + kCrlf;
                }
            }
            ++cycle;
            if (!label.empty())
                text += label + "\t";
            text += qx::Format("%d", cycle) + "\t" + Text(rows[first], VARIABLE) + "\t";
            if (layout == Layout::Separated) {
                for (std::size_t i = first; i < end; ++i)
                    text += Text(rows[i], column) + "\t";
            } else {
                for (std::size_t i = first; i < end; ++i)
                    text += Text(rows[i], CONCENTRATION) + "\t";
                // Leaves the blank column between the two sets, matching the extra tab in the
                // heading.
                text += "\t";
                for (std::size_t i = first; i < end; ++i) {
                    if (layout == Layout::RawArea) {
                        text += Text(rows[i], RAW_AREA) + "\t";
                    } else {
                        const double rsf = rows[i].GetRSF();
                        // The area is divided by the RSF, so 500 with an RSF of 2 prints 250; an
                        // RSF within kTiny of zero prints 0 instead of dividing.
                        text += qx::report::G(std::fabs(rsf) > qx::report::kTiny ? rows[i].GetArea() / rsf : 0.0) + "\t";
                    }
                }
            }
            text += kCrlf;
        }
    }
    return true;
}

std::string DateLine(std::time_t now)
{
    return qx::report::ReportDateLine(now);
}

// Sort key for AsBlocks. An index without a block still gets a key, so the comparison works for
// every index and the null check can wait until after the sort.
std::string SpeciesTransition(const CVamasFile& file, int index)
{
    const CVamasBlock* block = file.GetBlock(index);
    if (block == nullptr)
        return "Unknown";
    std::string species, transition;
    block->GetSpeciesLabel(species);
    block->GetTransitionLabel(transition);
    return qx::Trim(species) + " " + qx::Trim(transition);
}

}  // namespace

// Counts cells without looking at the file pointer, so a browser that the reports skip can still
// make the total positive.
int CAllFilesReport::CountSelectedBlocks(const std::vector<OpenBrowser>& browsers)
{
    int count = 0;
    for (const OpenBrowser& browser : browsers)
        for (const QuantSelectionLine& line : browser.selection.lines)
            count += static_cast<int>(line.cells.size());
    return count;
}

bool CAllFilesReport::Concentration(const std::vector<OpenBrowser>& browsers, int kind, std::string& text)
{
    text.clear();
    // The column and title arguments matter only to the separated layout, hence the placeholders.
    return Grouped(browsers, kind, Layout::Concentration, 0, {}, text);
}

bool CAllFilesReport::RawArea(const std::vector<OpenBrowser>& browsers, int kind, std::string& text, std::time_t now)
{
    // Replaces the caller's text with the date line before anything is checked, so that line
    // remains even when the report is refused.
    text = DateLine(now);
    return Grouped(browsers, kind, Layout::RawArea, 0, {}, text);
}

bool CAllFilesReport::Separated(const std::vector<OpenBrowser>& browsers, int kind, int column,
                                const std::string& title, std::string& text, std::time_t now)
{
    text = DateLine(now);
    return Grouped(browsers, kind, Layout::Separated, column, title, text);
}

// Rows of the blocks are gathered in species and transition order, then grouped together, so
// neighbouring blocks with the same names share one heading.
bool CAllFilesReport::AsBlocks(const std::vector<OpenBrowser>& browsers, int kind, int column,
                               const std::string& title, std::string& text)
{
    text.clear();
    if (kind == 4 || CountSelectedBlocks(browsers) < 1)
        return false;
    for (const OpenBrowser& browser : browsers) {
        CVamasFile* file = browser.selection.file;
        if (file == nullptr)
            continue;
        if (!browser.has_spectrum_view)
            return false;
        std::vector<int> blocks;
        for (const QuantSelectionLine& line : browser.selection.lines)
            for (const QuantSelectionCell& cell : line.cells)
                blocks.push_back(cell.block);
        // Equal keys keep their selection order: O 1s, C 1s, O 1s becomes C 1s followed by the two
        // O 1s blocks as selected.
        if (blocks.size() >= 2)
            std::stable_sort(blocks.begin(), blocks.end(), [file](int a, int b) {
                return SpeciesTransition(*file, a) < SpeciesTransition(*file, b);
            });
        // Written before any rows are collected, so a file that yields none still shows its name
        // and description.
        text += kCrlf + file->GetFileName() + kCrlf + file->GetFileDescription() + kCrlf;
        const CQuantRowCollector collector(browser.selection);
        QuantRows rows;
        for (int index : blocks) {
            CVamasBlock* block = file->GetBlock(index);
            if (block == nullptr)
                return false;
            // A concentration table leaves out blocks with fewer than two regions for kind 1, or
            // fewer than two components for kind 2; other kinds are not filtered.
            if (column == CONCENTRATION && ((kind == 1 && block->GetNumberOfRegions() <= 1) ||
                                            (kind == 2 && block->GetNumberOfComponents() <= 1)))
                continue;
            // A fresh list for each call keeps the rows gathered so far out of the collector's
            // reach.
            QuantRows own;
            collector.CollectQuantRows(true, kind, browser.transform, own, true, block);
            rows.insert(rows.end(), own.begin(), own.end());
        }
        if (rows.empty())
            continue;
        const std::string heading = std::string("Based on VAMAS Blocks\t") +
                                    (kind == 1 ? "Regions Only" : kind == 2 ? "Components Only" : "Unknown") + kCrlf +
                                    "Report Results\t" + title;
        // Unlike in Grouped, this starts empty for each browser, so the first group after the file
        // lines gets a heading.
        std::string previous;
        bool first_group = true;
        for (const auto& [first, end] : Groups(rows)) {
            const std::string names = NameList(rows, first, end);
            if (names != previous) {
                previous = names;
                // The blank line separates a new heading from the rows above it; the first heading
                // needs none.
                if (!first_group)
                    text += kCrlf;
                text += heading + kCrlf + "VB Index\tElement/Transition\tVariable\tSample Id\t" + names + kCrlf;
            }
            first_group = false;
            // The block columns come from the group's first row and stand for the whole line.
            const CBrowserQuantInfo& lead = rows[first];
            text += Text(lead, VAMAS_BLOCK_INDEX) + "\t" + Text(lead, VAMAS_BLOCK_SPECIES) + " " +
                    Text(lead, VAMAS_BLOCK_TRANSITION) + "\t" + Text(lead, VARIABLE) + "\t" +
                    Text(lead, VAMAS_BLOCK_SAMPLE_ID) + "\t";
            for (std::size_t i = first; i < end; ++i)
                text += Text(rows[i], column) + "\t";
            text += kCrlf;
        }
    }
    return true;
}
