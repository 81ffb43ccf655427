/*
 * Computes values for the experimental variables of the blocks and writes them into the file. Most
 * methods take the rows as the browser shows them from GridRows, derive a value per row or block,
 * store it as the block's label variable and then name that variable. SetTiltAndDateStamp and one
 * branch of SetCycleSputterVariable add variables to the header instead; there each block must be
 * given the new number of variables before a value is written at the new index. The methods return
 * 0 when no file is open.
 */
#include "browser/BrowserView.h"

#include "platform/StringUtil.h"
#include "vamas/AcquisitionTexts.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

// One list row: its row number and its blocks in column order (only those
// the file resolves), with their selection.
struct GridRow {
    int row = 0;
    std::vector<int> blocks;
    std::vector<bool> selected;
};

// Copies block numbers and selection out of the view. Blocks the file cannot resolve are dropped
// here, which is why the methods below dereference GetBlock for these numbers without a test.
std::vector<GridRow> GridRows(const CBrowserView& view, const CVamasFile& file)
{
    std::vector<GridRow> rows;
    for (int r = 0; r < view.GetNumberOfRows(); ++r) {
        const CBrowserItem* item = view.GetRowEntry(view.GetListRowEntry(r));
        if (item == nullptr)
            continue;
        GridRow grid_row;
        // The list row serves only until a resolved cell supplies the row number stored in it.
        grid_row.row = r;
        for (int k = 0; k < item->GetCellCount(); ++k) {
            const CBrowserColumn& cell = item->m_cells[static_cast<size_t>(k)];
            if (!item->IsCellFilled(k) || file.GetBlock(cell.m_block) == nullptr)
                continue;
            grid_row.row = cell.m_row;
            grid_row.blocks.push_back(cell.m_block);
            grid_row.selected.push_back(cell.IsSelected());
        }
        rows.push_back(std::move(grid_row));
    }
    return rows;
}

bool LabelValue(const CVamasFile& file, int block, double& value)
{
    return file.GetBlockLabelVariableValue(block, &value) != 0;
}

// In each row, the first block with a value of `time` and the blocks after
// it get `assign(value)`.
template <class Time, class Assign>
void FromFirstTimedBlock(const GridRow& row, Time time, Assign assign)
{
    double t = 0.0;
    // The size means that no block has a value yet; if it stays so, the second loop does not run
    // and the row is left alone.
    size_t first = row.blocks.size();
    // Stops at the first hit, so `t` keeps the value of that block. With blocks {4, 5, 6} and
    // times of 10 for 5 and 12 for 6, blocks 5 and 6 both get 10 and block 4 gets nothing.
    for (size_t i = 0; i < row.blocks.size() && first == row.blocks.size(); ++i)
        if (time(row.blocks[i], t))
            first = i;
    for (size_t i = first; i < row.blocks.size(); ++i)
        assign(row.blocks[i], t);
}

// 4 * atan(1) is pi. Radians(1.0) also serves as the divisor that turns radians back into degrees.
double Radians(double degrees) { return degrees * 4.0 * std::atan(1.0) / 180.0; }
}  // namespace

// Spreads values evenly from `start` to `end` over the rows; the blocks of one row share a value.
// With `angle` the steps are even in the sine of the angle: 0 to 90 degrees over three rows gives
// the sines 0, 0.5 and 1, and so 0, 30 and 90 degrees.
int CBrowserView::SetExpVariableLinear(const std::string& label, int units, double start, double end, bool angle)
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    const std::vector<GridRow> rows = GridRows(*this, *file);
    const int n = GetNumberOfRows();
    if (angle) {
        start = std::sin(Radians(start));
        end = std::sin(Radians(end));
    }
    // A single row would divide by zero; with a step of 0 it gets the start value.
    const double step = n < 2 ? 0.0 : (end - start) / (n - 1);
    for (const GridRow& row : rows) {
        // Rounding may carry the sum slightly past 1, where asin gives NaN, hence the clamp below.
        double value = start + row.row * step;
        if (angle)
            value = std::asin(std::clamp(value, -1.0, 1.0)) / Radians(1.0);
        for (int b : row.blocks)
            file->SetBlockLabelVariableValue(b, value);
    }
    file->SetLabelVariableNameAndUnits(label, static_cast<e_units>(units));
    return 1;
}

// Maps the present values linearly, the smallest to new_min and the largest to new_max. Values 2,
// 4 and 10 mapped to 0..100 turn 4 into (4 - 2) * 100 / 8 = 25. With selected_only the other
// blocks neither count for the range nor change.
int CBrowserView::RescaleExpVariable(const std::string& label, int units, double new_min, double new_max,
                                     bool selected_only)
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    std::vector<int> blocks;
    for (const GridRow& row : GridRows(*this, *file))
        for (size_t i = 0; i < row.blocks.size(); ++i)
            if (!selected_only || row.selected[i])
                blocks.push_back(row.blocks[i]);
    // Starting values that ordinary data replaces at once. If no block has a value, `largest`
    // stays below `smallest` and the rescaling is skipped.
    double smallest = 1e200;
    double largest = -1e200;
    for (int b : blocks) {
        double v = 0.0;
        if (LabelValue(*file, b, v)) {
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
    }
    // Equal values have no range to divide by, so they are kept. The name and units are set in any
    // case.
    if (largest > smallest + 1e-200) {
        for (int b : blocks) {
            double v = 0.0;
            if (LabelValue(*file, b, v))
                file->SetBlockLabelVariableValue(b, new_min + (v - smallest) * (new_max - new_min) / (largest - smallest));
        }
    }
    file->SetLabelVariableNameAndUnits(label, static_cast<e_units>(units));
    return 1;
}

// Gives each row the time of its first timed block, less a base common to the whole file.
int CBrowserView::SetElapseTimePerRow()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    const std::vector<GridRow> rows = GridRows(*this, *file);
    const auto time = [file](int b, double& t) { return acquisition_texts::AcquisitionTimeInMinutes(*file->GetBlock(b), t) != 0; };
    bool have_base = false;
    double base = 0.0;
    // The base is the first time met in row and column order, not the earliest one, so a row
    // measured before it gets a negative value.
    for (const GridRow& row : rows)
        for (int b : row.blocks)
            if (!have_base && time(b, base))
                have_base = true;
    // With a base of 30 minutes, a row whose first time is 42.5 gets 12.5. A row without any time
    // keeps its old values.
    for (const GridRow& row : rows)
        FromFirstTimedBlock(row, time, [&](int b, double t) { file->SetBlockLabelVariableValue(b, t - base); });
    file->SetLabelVariableNameAndUnits("Elapse Time", kUnitsDimensionless);
    return 1;
}

// Goes through the blocks of the file directly and not through the browser rows, so blocks without
// a cell are covered too.
int CBrowserView::SetTiltAndDateStamp()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr || file->GetNumberOfBlocks() < 1)
        return 0;
    CVamasExp& header = file->GetExperiment();
    // Gives the index of the variable with exactly this label, or -1.
    const auto find = [&header](const char* wanted) {
        std::string label;
        e_units units{};
        for (int i = 0; i < header.GetNumberOfExperimentalVariables(); ++i)
            if (header.GetExperimentalVariable(i, label, units) && label == wanted)
                return i;
        return -1;
    };
    // In a header without variables the date stamp is set rather than added. An existing variable
    // of the same name is used again, so a second run does not add it twice.
    if (header.GetNumberOfExperimentalVariables() > 0) {
        if (find("Date Stamp (mins)") < 0)
            header.AddExperimentalVariable("Date Stamp (mins)", kUnitsDimensionless);
    } else {
        header.SetExperimentalVariable("Date Stamp (mins)", kUnitsDimensionless);
    }
    if (find("Tilt (deg)") < 0)
        header.AddExperimentalVariable("Tilt (deg)", kUnitsDimensionless);
    // Both are looked up again here, after the additions, because only now are their indices
    // settled.
    const int stamp = find("Date Stamp (mins)");
    const int tilt = find("Tilt (deg)");
    if (stamp < 0 || tilt < 0)
        return 0;
    const int variables = header.GetNumberOfExperimentalVariables();
    bool have_first = false;
    double first = 0.0;
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        // Must come before the values are written, as `stamp` and `tilt` may lie past the block's
        // old number of variables.
        block.SetNumberOfExperimentalVariables(variables);
        double t = 0.0;
        if (acquisition_texts::AcquisitionTimeInMinutes(block, t)) {
            if (!have_first) {
                // Times count from the first block that has one. A block without a time gets no
                // new stamp value.
                first = t;
                have_first = true;
            }
            block.SetExperimentalVariableValueAt(stamp, t - first);
        }
        double angle = 0.0;
        std::vector<std::string> lines;
        block.GetCommentLines(lines);
        // The first tilt line with a readable number decides: "Tilt : 45" gives 45. An unreadable
        // one resets the angle and the search goes on, so a block without a usable line gets 0.
        for (const std::string& line : lines) {
            if (line.find("Tilt :") == std::string::npos)
                continue;
            const std::string rest = qx::Trim(line.substr(line.find(':') + 1));
            if (qx::ParseDoublePrefix(rest, angle))
                break;
            angle = 0.0;
        }
        block.SetExperimentalVariableValueAt(tilt, angle);
    }
    // The date stamp, not the tilt, becomes the variable that labels the rows.
    header.SetLabelVariableIndex(stamp);
    return 1;
}

int CBrowserView::SetPassEnergyVariable()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    for (const GridRow& row : GridRows(*this, *file)) {
        for (int b : row.blocks) {
            // Set to 0 anew for each block, so that no value is carried over from the block
            // before.
            double pass = 0.0;
            file->GetBlock(b)->GetAnalyserPassEnergy(pass);
            file->SetBlockLabelVariableValue(b, pass);
        }
    }
    file->SetLabelVariableNameAndUnits("Pass Energy", kUnitsDimensionless);
    return 1;
}

// Stores the mean of each block's abscissa values. For XPS and UPS blocks it is the source energy
// less that mean: a source of 1486.6 and a mean of 1200 give 286.6.
int CBrowserView::SetMeanEnergyVariable()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    for (const GridRow& row : GridRows(*this, *file)) {
        for (int b : row.blocks) {
            int count = 0;
            double* values = nullptr;
            double mean = 0.0;
            // Without values the mean stays 0 and the division is skipped; an XPS or UPS block
            // then gets the source energy itself.
            if (file->GetBlockAbscissaValues(b, count, values) && values != nullptr && count > 0) {
                for (int i = 0; i < count; ++i)
                    mean += values[i];
                mean /= count;
            }
            const CVamasBlock& block = *file->GetBlock(b);
            if (block.GetTechnique() == kTechniqueXPS || block.GetTechnique() == kTechniqueUPS) {
                double source = 0.0;
                block.GetSourceEnergy(source);
                mean = source - mean;
            }
            file->SetBlockLabelVariableValue(b, mean);
        }
    }
    file->SetLabelVariableNameAndUnits("Mean Energy", kUnitsDimensionless);
    return 1;
}

// Labels each row with the time spent on the rows above it. Rows that take 10, 20 and 30 seconds
// get 0, 10 and 30.
int CBrowserView::SetAcquisitionTimePerRow()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    double total = 0.0;
    for (const GridRow& row : GridRows(*this, *file)) {
        double row_time = 0.0;
        for (int b : row.blocks) {
            // Written before the row's own time is added to `total`, so the blocks of a row all
            // get its starting time.
            file->SetBlockLabelVariableValue(b, total);
            double t = 0.0;
            if (file->GetBlock(b)->GetTotalAcquisitionTime(file, t))
                row_time += t;
        }
        total += row_time;
    }
    file->SetLabelVariableNameAndUnits("Acq. Time", kUnitsSecond);
    return 1;
}

// Writes the acquisition settings of each block into its comment.
int CBrowserView::AddAcquisitionComment()
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    for (const GridRow& row : GridRows(*this, *file)) {
        for (int b : row.blocks) {
            CVamasBlock& block = *file->GetBlock(b);
            double start = 0.0;
            double step = 0.0;
            int count = 0;
            // An unreadable abscissa ends the whole run with 0. Lines already added to earlier
            // blocks remain.
            if (!block.GetAbscissa(start, step, count, 0))
                return 0;
            double pass = 0.0;
            block.GetAnalyserPassEnergy(pass);
            // The step is given as a magnitude, and the collection time is multiplied by 1000 to
            // give milliseconds.
            const std::string line =
                qx::Format("PE = %g, Step = %g, Dwell(ms) = %g, #Scans = %d, Start = %g, #Points = %d", pass,
                           std::fabs(step), block.GetSignalCollectionTime() * 1000.0, block.GetNumberOfScans(), start,
                           count);
            std::vector<std::string> lines;
            block.GetCommentLines(lines);
            // A block whose first comment line is already this text is passed over, which avoids a
            // repeated line there.
            if (lines.empty() || lines.front() != line)
                block.InsertCommentLine(line);
        }
    }
    return 1;
}

// Kind 1 multiplies the values of the selected blocks by `factor`, and kind 2 turns values per row
// into a running total. For any other kind the differences between rows go into a new variable.
// Only kind 1 uses `factor`.
int CBrowserView::SetCycleSputterVariable(int kind, double factor)
{
    CVamasFile* file = GetVamasFile();
    if (file == nullptr)
        return 0;
    const std::vector<GridRow> rows = GridRows(*this, *file);
    const auto labelled = [file](int b, double& v) { return LabelValue(*file, b, v); };
    if (kind == 1) {
        file->SetLabelVariableNameAndUnits("Scaled Cycle Sputter Time", kUnitsSecond);
        for (const GridRow& row : rows)
            for (size_t i = 0; i < row.blocks.size(); ++i) {
                double v = 0.0;
                if (row.selected[i] && labelled(row.blocks[i], v))
                    file->SetBlockLabelVariableValue(row.blocks[i], v * factor);
            }
        return 1;
    }
    if (kind == 2) {
        file->SetLabelVariableNameAndUnits("Depth", kUnitsUm);
        double depth = 0.0;
        for (const GridRow& row : rows) {
            bool first = true;
            // The callback runs for each block of the row, so the flag makes the depth grow once
            // per row. First values of 2, 3 and 5 give depths of 2, 5 and 10. A row without a
            // value adds nothing.
            FromFirstTimedBlock(row, labelled, [&](int b, double v) {
                if (first)
                    depth += v;
                first = false;
                file->SetBlockLabelVariableValue(b, depth);
            });
        }
        return 1;
    }
    CVamasExp& header = file->GetExperiment();
    // All blocks are checked before the header is changed, so a return of 0 leaves the file as it
    // was.
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b)
        if (file->GetBlock(b) == nullptr)
            return 0;
    const int before = header.GetNumberOfExperimentalVariables();
    header.AddExperimentalVariable("Cycle Sputter Time", kUnitsSecond);
    const int variables = header.GetNumberOfExperimentalVariables();
    // The header took no new variable, so there is no index to write to. This still counts as
    // done.
    if (variables <= before)
        return 1;
    const int added = variables - 1;
    // Sizes and zeroes the new variable in all blocks first. Those the row loop does not reach,
    // such as blocks before the first labelled one, therefore hold 0.
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetNumberOfExperimentalVariables(variables);
        block.SetExperimentalVariableValueAt(added, 0.0);
    }
    double carried = 0.0;
    for (const GridRow& row : rows) {
        bool first = true;
        double increase = 0.0;
        // The reverse of the running total: first values of 2, 5 and 10 give increases of 2, 3 and
        // 5. A row without a value leaves `carried` as it is, so the next increase spans the gap.
        // The old label values are only read.
        FromFirstTimedBlock(row, labelled, [&](int b, double v) {
            if (first) {
                increase = v - carried;
                carried = v;
                first = false;
            }
            file->GetBlock(b)->SetExperimentalVariableValueAt(added, increase);
        });
    }
    // Switched last, since the loop above still reads the values of the old label variable.
    header.SetLabelVariableIndex(added);
    return 1;
}
