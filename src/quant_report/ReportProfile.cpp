/*
 * Turns report value tables into VAMAS blocks, one per value column, with column 0 supplying the
 * abscissa. The two profile makers, FromCustomReport and FromTagTable, create a file, prepare its
 * blocks, fill them and finish by naming the file. Preparation must come before filling, because
 * the points are written into ordinate arrays that have to exist already. SavedReportBlocks fills
 * the caller's blocks through the same column code but makes no file. TagTable produces the names
 * and table that FromTagTable takes.
 */
#include "quant_report/ReportProfile.h"

#include "platform/StringUtil.h"
#include "quant_report/ReportText.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace {

// What distinguishes one column's block from another's. It is filled by position in braces, so
// reordering the members would silently change the meaning of those lists.
struct ColumnFields {
    double variable_value = 1.0;
    std::string label;  // corresponding variable 1
    e_units units = kUnitsDimensionless;
    std::string identifier;
    std::string species;
};

// Text made only of blanks gives an empty string; the early return is needed because substr throws
// when started at npos.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The experiment header is copied first and the "Profile" variable set after it, so that the reset
// cannot undo it. Returns null when the blocks cannot be set up; the caller owns the file.
std::unique_ptr<CVamasFile> NewReportProfileFile(const CVamasFile& main, int blocks)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().ResetForProfile(main.GetExperiment());
    file->GetExperiment().SetExperimentalVariable("Profile", kUnitsDimensionless);
    if (!file->SetNumberOfBlocks(blocks))
        return nullptr;
    return file;
}

// Allocates the two corresponding variables: 0 for the row values, used as abscissa, and 1 for the
// column's values, made active. With no points the block is left as it was.
void PrepareBlock(CVamasBlock& block, int points, const CVamasFile& main)
{
    if (points < 1)
        return;
    block.SetNumberOfCorrespondingVariables(2);
    block.AllocateOrdinates(points);
    block.SetActiveVariableIndex(1);
    block.SetAbscissaVariableIndex(0);
    block.SetAbscissaFromVariable(1);
    const std::string description = Trimmed(main.GetFileDescription());
    // The description doubles as sample identifier, so a blank one must not be written.
    if (!description.empty()) {
        block.AddCommentLine(description);
        block.SetSampleIdentifier(description);
    }
    if (!main.GetFileName().empty())
        block.AddCommentLine(main.GetFileName());
}

// Name and units fall back separately, so a missing unit does not lose the label.
void LabelVariable(const CVamasFile& main, std::string& label, e_units& units)
{
    if (!main.GetLabelVariableName(label))
        label.clear();
    if (!main.GetLabelVariableUnits(units))
        units = kUnitsDimensionless;
}

// The fields of a column's block and its points: column 0 against the column,
// 0 where the column is missing or shorter.
void FillColumn(CVamasBlock& block, const ColumnFields& fields, const std::string& label, e_units units,
                const CDoubleArray& rows, const CDoubleArray* column)
{
    // One second and one scan, so dividing by acquisition time leaves the table's values
    // unchanged.
    block.SetSignalCollectionTime(1.0);
    block.SetNumberOfScans(1);
    block.SetCorrespondingVariable(0, label, units);
    block.SetCorrespondingVariable(1, fields.label, fields.units);
    block.SetBlockIdentifier(fields.identifier);
    block.SetSpeciesLabel(fields.species);
    block.SetTransitionLabel(" ");

    // Column 0 fixes the number of points; extra values in a longer column are ignored.
    const std::vector<double>& x = rows.GetArray();
    const int points = static_cast<int>(x.size());
    int n0 = 0, n1 = 0;
    double* v0 = nullptr;
    double* v1 = nullptr;
    // Labels are already set here, but points are written only if both arrays exist and are long
    // enough, which guards the unchecked writes below.
    if (!block.GetOrdinateArray(0, n0, v0) || !block.GetOrdinateArray(1, n1, v1) || v0 == nullptr ||
        v1 == nullptr || n0 < points || n1 < points)
        return;
    const std::vector<double>* y = column != nullptr ? &column->GetArray() : nullptr;
    for (int l = 0; l < points; ++l) {
        v0[l] = x[static_cast<std::size_t>(l)];
        v1[l] = y != nullptr && static_cast<std::size_t>(l) < y->size() ? (*y)[static_cast<std::size_t>(l)] : 0.0;
    }
}

// Adds to FillColumn what a profile file needs: the block's value of the "Profile" variable and
// the abscissa label and units. The row variable's label thus serves both the abscissa and
// corresponding variable 0.
void FillBlock(CVamasBlock& block, const CVamasFile& main, const ColumnFields& fields, const CDoubleArray& rows,
               const CDoubleArray* column)
{
    std::string label;
    e_units units = kUnitsDimensionless;
    LabelVariable(main, label, units);
    block.SetExperimentalVariableValue(fields.variable_value);
    block.SetAbscissaLabel(label);
    block.SetAbscissaUnits(units);
    FillColumn(block, fields, label, units, rows, column);
}

// The fields of value column k of a custom report of `names.size()` names.
ColumnFields CustomColumnFields(int k, const std::vector<std::string>& names, int mode, const std::string& units_text)
{
    // `k` counts from 1: columns 1 to n are quantities, later ones concentrations of the same
    // names in the same order. With three names, k = 5 gives index (5 - 1) % 3 = 1, the second
    // name, and a "%" identifier. `names` must not be empty, or the remainder divides by zero.
    const int n = static_cast<int>(names.size());
    const std::string& name = names[static_cast<std::size_t>((k - 1) % n)];
    if (k > n)
        return {1.0, "Atomic Concentration (%)", kUnitsDimensionless, name + " %", name};
    if (mode == 1)
        return {2.0, "Height", kUnitsCountsPerSecond, name + " CPS", name};
    if (mode == 2) {
        std::string label = units_text;
        // Only the axis label loses its brackets; the identifier keeps them. "[eV]" gives the
        // label "eV" and an identifier ending in "[eV]".
        label.erase(std::remove_if(label.begin(), label.end(), [](char ch) { return ch == '[' || ch == ']'; }),
                    label.end());
        return {2.0, label.empty() ? std::string("Value") : label, kUnitsDimensionless, name + units_text, name};
    }
    return {2.0, "Area", kUnitsCPSeV, name + " CPSeV", name};
}

}  // namespace

// The header is reset and old blocks are discarded even when the table is empty. Blocks follow
// column order here, unlike FromCustomReport, which can put concentrations first.
void CReportProfile::SavedReportBlocks(const CVamasFile& main, const std::vector<std::string>& names, int mode,
                                       const std::string& units_text, const std::vector<CDoubleArray>& table,
                                       CVamasExp& header, std::vector<CVamasBlock>& blocks)
{
    header.ResetForProfile(main.GetExperiment());
    blocks.clear();
    const int c = static_cast<int>(table.size());
    if (c < 1)
        return;
    blocks.resize(static_cast<std::size_t>(c - 1));
    const int points = static_cast<int>(table[0].GetArray().size());
    std::string label;
    e_units units = kUnitsDimensionless;
    LabelVariable(main, label, units);
    for (int k = 1; k < c; ++k) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(k - 1)];
        if (points >= 1) {
            block.SetNumberOfCorrespondingVariables(2);
            block.AllocateOrdinates(points);
        }
        // Without names the blocks keep their allocated points but get no labels or values;
        // CustomColumnFields could not pick a name.
        if (!names.empty())
            FillColumn(block, CustomColumnFields(k, names, mode, units_text), label, units, table[0],
                       &table[static_cast<std::size_t>(k)]);
    }
}

namespace {

// Last step for both profile makers, after the blocks have their labels and points. The path is a
// bare file name, since ProfileName drops the directory.
void Finish(CVamasFile& file, const std::string& name)
{
    file.SetPath(name + ".vms");
    file.BuildSpectralRegionList();
    file.RenumberBlocks();
}

}  // namespace

// A path ending in "my scan.vms" becomes "my_scan", followed by the date text and the suffix. A
// time of 14:05:09 appears as "14h05m09s-", which avoids colons in a file name.
std::string CReportProfile::ProfileName(const std::string& path, std::time_t now, const std::string& suffix)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0)
        name = name.substr(slash + 1);
    // Searched after the directory is cut off, so a dot in a folder name is not taken for the
    // extension. A leading dot is kept, or the name would be empty.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    std::string date = qx::report::FormatLocalDate(now, "-%A-%B-%d-%Y-%X");
    if (!date.empty()) {
        std::size_t colon = date.find(':');
        if (colon != std::string::npos) {
            date[colon] = 'h';
            // The first colon is now "h", so searching from the same place finds the second one.
            colon = date.find(':', colon);
            if (colon != std::string::npos) {
                date[colon] = 'm';
                date += "s-";
            }
        }
        name += date;
    }
    name += suffix;
    std::replace(name.begin(), name.end(), ':', '_');
    return name;
}

// Expects n + 1 columns for quantities alone, or 2n + 1 with concentrations. Returns null without
// names or columns, or when the file cannot be made.
std::unique_ptr<CVamasFile> CReportProfile::FromCustomReport(const CVamasFile& main,
                                                             const std::vector<std::string>& names, int mode,
                                                             const std::string& units_text,
                                                             const std::vector<CDoubleArray>& table, std::time_t now)
{
    const int n = static_cast<int>(names.size());
    const int c = static_cast<int>(table.size());
    if (n == 0 || c == 0)
        return nullptr;
    auto file = NewReportProfileFile(main, c - 1);
    if (!file)
        return nullptr;
    file->SetFileDescription(main.GetFileDescription());
    const int points = static_cast<int>(table[0].GetArray().size());
    const int blocks = c - 1;
    const int half = blocks / 2;
    for (int b = 0; b < blocks; ++b)
        PrepareBlock(*file->GetBlock(b), points, main);
    for (int k = 1; k < c; ++k) {
        // With concentrations, the two halves change places. For two names and five columns,
        // `half` is 2: columns 1 and 2 go to blocks 2 and 3, columns 3 and 4 to blocks 0 and 1.
        const int index = c == n + 1 ? k - 1 : (k <= n ? half + k - 1 : k - 1 - half);
        // Drops a column whose index falls outside the file, which can happen when the table has
        // neither expected width.
        if (index >= 0 && index < blocks)
            FillBlock(*file->GetBlock(index), main, CustomColumnFields(k, names, mode, units_text), table[0],
                      &table[static_cast<std::size_t>(k)]);
    }
    Finish(*file, ProfileName(main.GetFileName(), now, "profile"));
    return file;
}

// Reads rows as cycles that run from one region group start to the next. On failure `table` is
// empty, but `names` has already been overwritten.
bool CReportProfile::TagTable(const QuantRows& rows, int keyword, std::vector<std::string>& names,
                              std::vector<CDoubleArray>& table)
{
    names.assign(1, "Variable");
    table.clear();
    std::vector<std::size_t> starts;
    // The kind test matters because component groups have a marked first row too, and that must
    // not open a cycle.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].GetKind() == 1 && rows[i].IsGroupStart())
            starts.push_back(i);
    if (starts.empty())
        return false;
    const std::size_t cycles = starts.size();
    const auto cycle_end = [&](std::size_t c) { return c + 1 < cycles ? starts[c + 1] : rows.size(); };
    // The first cycle alone decides the number and names of the columns.
    for (std::size_t i = starts[0]; i < cycle_end(0); ++i)
        names.push_back(rows[i].GetName());
    if (names.size() < 2 || cycles < 2)
        return false;
    table.resize(names.size());
    for (CDoubleArray& column : table)
        column.GetArray().assign(cycles, 0.0);
    const auto number = [](const CBrowserQuantInfo& row, int index, double fallback) {
        std::string text;
        row.GetColumnText(index, text);
        double value = 0.0;
        return qx::ParseDoublePrefix(text, value) ? value : fallback;
    };
    for (std::size_t c = 0; c < cycles; ++c) {
        const double cycle_number = static_cast<double>(c + 1);
        table[0].GetArray()[c] = number(rows[starts[c]], 0, cycle_number);
        std::size_t r = 1;
        // Rows are matched by position, not by name. A longer cycle is cut at the table's width
        // and a shorter one leaves 0.0 in its remaining columns.
        for (std::size_t i = starts[c]; i < cycle_end(c) && r < table.size(); ++i, ++r)
            table[r].GetArray()[c] = number(rows[i], keyword, cycle_number);
    }
    return true;
}

// Columns keep their order, as there are only concentrations and no second half to move. The
// caller owns the result.
std::unique_ptr<CVamasFile> CReportProfile::FromTagTable(const CVamasFile& main, const std::vector<std::string>& names,
                                                         const std::vector<CDoubleArray>& table, std::time_t now)
{
    const int c = static_cast<int>(table.size());
    if (c <= 1 || table[0].GetArray().empty())
        return nullptr;
    auto file = NewReportProfileFile(main, c - 1);
    if (!file)
        return nullptr;
    const int points = static_cast<int>(table[0].GetArray().size());
    for (int j = 1; j < c; ++j) {
        CVamasBlock& block = *file->GetBlock(j - 1);
        PrepareBlock(block, points, main);
        // A column beyond the end of `names` still gets a block, with an empty species and the
        // identifier " %".
        const std::string name = static_cast<std::size_t>(j) < names.size() ? names[static_cast<std::size_t>(j)]
                                                                             : std::string();
        FillBlock(block, main, {1.0, "Atomic Concentration (%)", kUnitsDimensionless, name + " %", name}, table[0],
                  &table[static_cast<std::size_t>(j)]);
    }
    Finish(*file, ProfileName(main.GetFileName(), now, "profile_tag"));
    return file;
}
