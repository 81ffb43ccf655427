// The calculator rows of the multi-block command language: scaling, block
// arithmetic through the data calculator, and the reference spectrum copied
// into the blocks' transmission functions.
#include "factor/FactorCommands.h"

#include "calculator/ops/CalcData.h"
#include "calculator/ops/CalcFileSource.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "processing/Processing.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <ctime>

namespace {

// A regular displayed abscissa 0, 1, 2, ... beyond 1000: a channel scale,
// for which the calculator's fine grid is not wanted.
bool IsChannelScale(const CVamasBlock& block)
{
    if (block.HasAbscissaVariable() == 1)
        return false;
    double start = 0.0, step = 0.0;
    int count = 0;
    if (!block.GetAbscissa(start, step, count, 0))
        return false;
    // The last abscissa must lie beyond 1000: 1001 points end at exactly 1000 and do not count as
    // a channel scale, 1002 points do.
    return step == 1.0 && start == 0.0 && start + (count - 1) * step > 1000.0;
}

// Loads the calculator's result on its grid into `table`.
bool LoadResult(CCalcData& calc, int count, const double* values, CInterpolate& table)
{
    // The values carry no abscissa of their own, so they are usable only when there is one for
    // each grid point.
    const int points = calc.GetGridPoints();
    if (points != count)
        return false;
    // The end of the range is the last point, not one step past it: 5 points from 10 in steps of
    // 0.5 end at 12.
    return table.SetRegular(calc.m_grid_start, calc.m_grid_start + (points - 1) * calc.m_grid_step, points, values);
}

// Every value k of `out` (n values) replaced by the clamped interpolation at
// the block's abscissa value k; the abscissa buffer is released.
bool InterpolateOntoBlock(CVamasFile& file, int index, const CInterpolate& table, double* out, int n,
                          double* saved)
{
    int count = 0;
    double* x = nullptr;
    if (!file.GetBlockAbscissaValues(index, count, x) || x == nullptr)
        return false;
    if (count == n)
        for (int k = 0; k < n; ++k) {
            out[k] = table.InterpolateClamped(x[k]);
            // With a saved array given, both copies receive the same number, so the saved data
            // agrees with the current data afterwards.
            if (saved != nullptr)
                saved[k] = out[k];
        }
    // `x` points into the file's buffer, so the release has to follow the last read of it.
    file.FreeAbscissaBuffer();
    return true;
}

}  // namespace

// The hyphens are placeholders that end up as blanks. "-Saturday-December-12-2026-18:02:38" first
// becomes "-Saturday-December-12-2026-18h02m38s-", then the hyphens turn into spaces and the
// brackets are added. The %X time depends on the locale; one without colons is left as it is and
// gets no closing "s".
std::string CFactorCommands::TransmissionStamp(const std::tm& time)
{
    char buffer[256];
    // On 0 the buffer's contents are unspecified, so they must not be read.
    if (std::strftime(buffer, sizeof buffer, "-%A-%B-%d-%Y-%X", &time) == 0)
        return {};
    std::string stamp = buffer;
    std::size_t colon = stamp.find(':');
    if (colon != std::string::npos) {
        stamp[colon] = 'h';
        // The first colon is already an 'h', so the same search now finds the second.
        colon = stamp.find(':');
        if (colon != std::string::npos) {
            stamp[colon] = 'm';
            stamp += "s-";
        }
    }
    for (char& c : stamp)
        if (c == '-')
            c = ' ';
    return "[" + stamp + "]";
}

int CFactorCommands::RunScale(const std::string& work, CVamasFile& file, const std::vector<int>& blocks, bool area)
{
    // The options are words found anywhere in the text; "image" is looked for only in the plain
    // scale, as the area scale takes no such argument.
    const bool peak_model = qx::Contains(work, "Scale Peak Model");
    const bool image = !area && qx::Contains(work, "image");
    double factor = 0.0, offset = 0.0;
    // Without both numbers the command ends here with 1 and no block is touched.
    if (qx::Scan(work.c_str(), area ? "calc areascale %lg %lg" : "calc scale %lg %lg", &factor, &offset) < 2)
        return 1;
    CProcessing processing;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return 0;
        if (area)
            processing.CalcAreaScale(block, factor, offset, peak_model);
        else
            processing.CalcScale(block, factor, offset, peak_model, image);
        block->InsertHistoryEntry(-1, work);
    }
    return 1;
}

int CFactorCommands::RunBlockArithmetic(const std::string& text, const std::string& work, CVamasFile& file,
                                        const std::vector<int>& blocks, CVamasBlock* reference)
{
    // Drops "calc". The text must have at least four characters, which the caller's prefix test
    // ensures, or substr would throw.
    const std::string operand = work.substr(4);
    char op = 0, s1 = 0, s2 = 0;
    int n = 0;
    if (qx::Scan(operand.c_str(), " %c vb %d ", &op, &n) < 2)
        return 0;
    double gain = 1.0, offset = 0.0;
    // Gain and offset count only when all six fields are read. " + vb3 * 2 + 1" gives gain 2 and
    // offset 1, while " + vb3 * 2" stops after four fields, and the gain already written has to be
    // put back to 1.
    if (qx::Scan(operand.c_str(), " %c vb %d %c %lg %c %lg ", &op, &n, &s1, &gain, &s2, &offset) < 6)
        gain = 1.0, offset = 0.0;
    // The first name is filled in for each block in the loop; the second, the operand, stays the
    // same throughout.
    std::vector<std::string> names = {"", qx::Format("vb%d", n)};
    CCalcFileSource source(&file, reference);
    // An operand that names no block would read as nothing; refused before
    // any block changes.
    if (!source.HasBlock(n))
        return 0;
    for (int i : blocks) {
        CVamasBlock* block = file.GetBlock(i);
        if (block == nullptr)
            return 0;
        const bool fine = !IsChannelScale(*block);
        int count = 0;
        double* y = nullptr;
        if (!file.GetBlockActiveOrdinate(i, count, y) || y == nullptr)
            return 0;
        // The operand block is never changed, so each block is combined with the same data: for
        // blocks 0, 1, 2 and operand 1, both 0 and 2 see block 1 as it was.
        if (i == n)
            continue;
        names[0] = qx::Format("vb%d", i);
        // Gain and offset enter the expression with six significant digits.
        const std::string expression = qx::Format("vb%d %c (vb%d * %lg + %lg )", i, op, n, gain, offset);
        // For block 0, operator + and operand 3 with the default gain and offset, the expression
        // is "vb0 + (vb3 * 1 + 0 )".
        CCalcData calc(expression, block->GetTechnique(), fine, &source);
        if (!calc.Evaluate(names))
            return 0;
        int points = 0;
        const double* values = nullptr;
        // An evaluation without points leaves this block as it was and moves on, whereas a failed
        // one ends the command.
        if (!calc.GetResult(points, values) || points < 1 || values == nullptr)
            continue;
        // Saving waits until there is a result to write, so a block passed over above is not saved
        // either.
        block->SaveOriginalData();
        CInterpolate table;
        if (!LoadResult(calc, points, values, table))
            return 0;
        // The array is fetched again after the save instead of relying on the earlier pointer and
        // count.
        if (!file.GetBlockActiveOrdinate(i, count, y) || y == nullptr ||
            !InterpolateOntoBlock(file, i, table, y, count, nullptr))
            return 0;
        block->InsertHistoryEntry(-1, text);
    }
    return 1;
}

int CFactorCommands::RunTransmission(CVamasFile& file, const std::vector<int>& blocks, CVamasBlock* reference_block)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the local struct rather than the library's shared one, which another call could
    // overwrite.
    localtime_r(&now, &local);
    // Made once, so that all blocks of one run carry the same time in their comment lines.
    const std::string stamp = TransmissionStamp(local);
    if (blocks.empty() || file.GetBlock(blocks.front()) == nullptr)
        return 0;
    CCalcFileSource source(&file, reference_block);
    // The reference is evaluated once, before any block changes, with the technique of the first
    // listed block and the fine grid on.
    CCalcData calc("vb-1", file.GetBlock(blocks.front())->GetTechnique(), true, &source);
    int points = 0;
    const double* values = nullptr;
    if (!calc.Evaluate({"vb-1"}) || !calc.GetResult(points, values) || points < 1 || values == nullptr)
        return 0;
    // The result is the calculator's until its next evaluation; keep a copy.
    const std::vector<double> reference(values, values + points);
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        // A channel scale ends the run here, where the block arithmetic would only switch the fine
        // grid off.
        if (block == nullptr || IsChannelScale(*block))
            return 0;
        int t = block->DetectTransmissionVariable();
        if (t < 0) {
            if (AddTransmissionVariable(*block, 1.0) != 2)
                return 0;
            // The add reports a status, not an index, so the new variable is looked up again.
            t = block->DetectTransmissionVariable();
            if (t < 0)
                return 0;
        }
        block->SaveOriginalData();
        int saved_count = 0, count = 0;
        double* saved = nullptr;
        double* current = nullptr;
        // The saved array is optional: without it only the current transmission is written, while
        // a missing current array ends the run.
        if (!block->GetOriginalOrdinateArray(t, saved_count, saved))
            saved = nullptr;
        if (!block->GetOrdinateArray(t, count, current) || current == nullptr)
            return 0;
        // The interpolation writes `count` values to both arrays, so a saved array of another
        // length is left out rather than overrun.
        if (saved_count != count)
            saved = nullptr;
        CInterpolate table;
        // The copied values are paired with the grid still held by `calc`, so `calc` must not be
        // evaluated again inside this loop.
        if (!LoadResult(calc, points, reference.data(), table) ||
            !InterpolateOntoBlock(file, index, table, current, count, saved))
            return 0;
        block->AddCommentLine("Transmission updated from Calc Operand " + stamp);
    }
    return 1;
}
