/*
 * Turns item names and formulas into report columns and stores them on the file. The table
 * builders only compose names and formula strings, while the compute methods evaluate formulas
 * against the collected rows through a shared routine that also derives percentages. Values reach
 * the file only after all formulas have succeeded, but the mode, description and similar settings
 * are written earlier and remain after a failure.
 */
#include "quant_report/CustomReport.h"

#include "platform/StringUtil.h"
#include "quant_report/CalcQuant.h"
#include "quant_report/QuantReportFormat.h"
#include "quant_report/QuantRowCollector.h"
#include "vamas/VamasFile.h"

#include <cmath>

namespace {

void FillEmptyDescription(CVamasFile& file, const CQuantRowCollector& rows)
{
    // Only an empty description is filled in, so one already on the file is kept.
    if (file.GetFileDescription().empty())
        file.SetFileDescription(rows.FirstSampleIdentifier());
}

}  // namespace

// Lays the table out as an optional label column, then n formula columns, then n percentage
// columns in the same order. The first formula that fails sets the message and ends the work,
// leaving the table partly filled, so callers must not use it after false.
bool CCustomReport::BuildValueTable(const CQuantRowCollector& rows, const std::vector<std::string>& formulas,
                                    const std::vector<std::string>& item_names, int kind, int mode, double threshold,
                                    bool percentages_unless_stdev, bool clip, std::vector<CDoubleArray>& table,
                                    std::string& message)
{
    table.clear();
    std::vector<double> labels;
    if (rows.GetRowLabelValues(labels) > 0)
        table.emplace_back(static_cast<int>(labels.size()), labels.data());
    bool has_stdev = false;
    for (const std::string& formula : formulas) {
        // Each formula gets its own evaluator, so no result carries over from the previous one.
        CCalcQuant calc(formula, kind, mode, threshold, &rows);
        if (!calc.Evaluate(item_names)) {
            message = "Error in Formula : " + formula;
            return false;
        }
        int count = 0;
        const double* values = nullptr;
        // A formula can evaluate and still yield no values, which is reported as a separate error.
        if (!calc.GetResult(count, values) || count < 1) {
            message = "Error in Formula : " + formula + ". No Value found";
            return false;
        }
        table.emplace_back(count, values);
        // Looks for the marker anywhere in the formula, so the relative error "(STDEV:X * 100.0) /
        // X" counts too. One such formula drops the percentages of the whole table when the caller
        // asked for that.
        has_stdev = has_stdev || qx::Contains(formula, "STDEV:");
    }
    if (percentages_unless_stdev && has_stdev)
        return true;
    const std::size_t n = formulas.size();
    const std::size_t first = table.size() - n;  // the first formula column
    // The first formula column decides how many rows get percentages.
    const std::size_t count = n > 0 ? table[first].GetArray().size() : 0;
    // Adds n empty columns for the percentages. With labels and two formulas the size goes from 3
    // to 5, first is 1, and the percentages go to columns 3 and 4.
    table.resize(table.size() + n);
    // A value a column lacks counts as 0.
    const auto value_at = [&table](std::size_t column, std::size_t row) {
        double x = 0.0;
        return GetReportValue(table, static_cast<int>(column), static_cast<int>(row), x) ? x : 0.0;
    };
    for (std::size_t c = 0; c < count; ++c) {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const double x = value_at(first + k, c);
            // With clipping, negative values stay out of the sum. Values 30, -10 and 70 then add
            // up to 100 and give 30, 0 and 70; without clipping the sum is 90 and the shares are
            // about 33.3, -11.1 and 77.8.
            if (!clip || x > 0.0)
                sum += x;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const double x = value_at(first + k, c);
            // A sum of practically zero gives 0 percent for the whole row instead of a division by
            // zero.
            double percent = std::fabs(sum) > 1e-200 ? x * 100.0 / sum : 0.0;
            if (clip)
                percent = std::fmin(100.0, std::fmax(0.0, percent));
            // Values are appended, so the rows must be handled in ascending order for each
            // percentage to stand beside its value.
            AppendReportValue(table, static_cast<int>(first + n + k), percent);
        }
    }
    return true;
}

// Evaluates the caller's own formulas over regions and components together, which is what kind 0
// stands for here. False with an empty message means there was no file or no formula; a formula
// error fills the message.
bool CCustomReport::ComputeCustomReport(const CQuantRowCollector& rows, const ReportTable& table,
                                        const std::vector<std::string>& item_names, int mode, double threshold,
                                        std::string& message)
{
    message.clear();
    CVamasFile* file = rows.GetFile();
    if (file == nullptr)
        return false;
    FillEmptyDescription(*file, rows);
    // Mode and units are stored before the check for formulas, so they change on the file even
    // when there is nothing to compute.
    file->SetReportMode(mode);
    file->SetReportUnitsText(UnitsText(rows, mode));
    if (table.formulas.empty())
        return false;
    std::vector<CDoubleArray> values;
    if (!BuildValueTable(rows, table.formulas, item_names, 0, mode, threshold, true, qx::report::ClipConcentration(),
                         values, message))
        return false;
    file->SetReportValues(values);
    return true;
}

// Uses each item name as its own formula, so the intensities are the items' plain values.
// Percentages are always added, because the flag that could leave them out is false here. The
// caller's table receives the names and formulas.
bool CCustomReport::ComputeItemReport(const CQuantRowCollector& rows, int kind, int mode, double threshold,
                                      ReportTable& table, std::string& message, std::string& warning)
{
    message.clear();
    CVamasFile* file = rows.GetFile();
    if (file == nullptr || !rows.HasSelectedBlock())
        return false;
    FillEmptyDescription(*file, rows);
    std::vector<std::string> names;
    // The warning is passed on only when regions and components are mixed; for a single kind it is
    // left untouched.
    rows.GetQuantItemNames(kind, names, kind == 0 ? &warning : nullptr);
    table.names = names;
    table.formulas = names;
    file->SetReportMode(mode);
    // The specification has to match the values stored below, since the formatter pairs names with
    // columns by position.
    file->SetReportSpec(table.names, table.formulas);
    if (names.empty())
        return false;
    std::vector<CDoubleArray> values;
    if (!BuildValueTable(rows, table.formulas, names, kind, mode, threshold, false, qx::report::ClipConcentration(),
                         values, message))
        return false;
    file->SetReportValues(values);
    return true;
}

// Gives every item three columns in a row: its value, its standard deviation and the relative
// error in percent. It only builds the specification; nothing is evaluated or stored on the file.
void CCustomReport::BuildStDevTable(const CQuantRowCollector& rows, ReportTable& table, std::string& warning)
{
    table = {};
    std::vector<std::string> names;
    rows.GetQuantItemNames(0, names, &warning);
    for (const std::string& name : names) {
        table.names.push_back(name);
        table.formulas.push_back(name);
        table.names.push_back("STDEV:" + name);
        table.formulas.push_back("STDEV:" + name);
        table.names.push_back("%Rel. Error:" + name);
        table.formulas.push_back("(STDEV:" + name + " * 100.0) / " + name);
    }
}

bool CCustomReport::BuildRatioTable(const CQuantRowCollector& rows, int kind, int scale,
                                    const std::string& denominator, ReportTable& table, std::string& message,
                                    std::string& warning)
{
    table = {};
    message.clear();
    // This check comes after the table is cleared, so a missing denominator also leaves an empty
    // table.
    if (denominator.empty()) {
        message = "Please select a name from the above set\n of quantification items.";
        return false;
    }
    // Scale 100 with item A and denominator B gives "100 * A / B", and scale 0 gives "A / B". The
    // titles keep the bare item name either way.
    const std::string prefix = scale == 0 ? std::string() : qx::Format("%d * ", scale);
    std::vector<std::string> names;
    rows.GetQuantItemNames(kind, names, &warning);
    for (const std::string& name : names) {
        table.names.push_back(name);
        table.formulas.push_back(prefix + name + " / " + denominator);
    }
    return true;
}

// Leaves the value untouched when column or row is out of range. The signs are tested before the
// casts, as a negative index would otherwise turn into a huge unsigned one.
bool CCustomReport::GetReportValue(const std::vector<CDoubleArray>& table, int column, int row, double& value)
{
    if (column < 0 || static_cast<std::size_t>(column) >= table.size())
        return false;
    const std::vector<double>& values = table[static_cast<std::size_t>(column)].GetArray();
    if (row < 0 || static_cast<std::size_t>(row) >= values.size())
        return false;
    value = values[static_cast<std::size_t>(row)];
    return true;
}

// Extends an existing column by one row. It does not create columns, so the table must be resized
// beforehand, and an index out of range returns false.
bool CCustomReport::AppendReportValue(std::vector<CDoubleArray>& table, int column, double value)
{
    if (column < 0 || static_cast<std::size_t>(column) >= table.size())
        return false;
    table[static_cast<std::size_t>(column)].GetArray().push_back(value);
    return true;
}
