/*
 * Writes blocks of the host's current file to files of their own, under names that begin with a
 * prefix chosen in a save dialog. The Save functions gather the user's input and hand it to an
 * Export function, which walks the selected block indices and calls a writer for one block at a
 * time. MultiPak differs in passing the whole selection to one writer, and a QUASES pixel range
 * goes through WriteQuasesRange instead of the selection. The single-block writers signal failure
 * by their return value, and the loops count failures so that one message covers a whole run.
 */
#include "reports/export/BlockFileExports.h"

#include "exports/ExportStream.h"
#include "formats/phi/PHIBinaryFile.h"
#include "images/ui/PixelRangeDlg.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "reports/export/ExportHost.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

// The prefix chosen in a save dialog; empty without a file or when cancelled.
std::string ChoosePrefix(IExportHost& host, const char* title, const char* filter)
{
    if (host.GetExportFile() == nullptr)
        return {};
    qx::FileDialogSpec spec;
    spec.title = title;
    spec.filter = filter;
    // A cancelled dialog becomes an empty string, so callers have one test for both ways of
    // getting no prefix.
    return qx::Desktop().ChooseSaveFile(spec).value_or(std::string());
}

}  // namespace

void CBlockFileExports::SaveMultiPakFiles(IExportHost& host)
{
    const std::string prefix = ChoosePrefix(host, "Save in MULTIPAK format", "Text (*.spe)|*.spe|All Files (*.*)|*.*||");
    // It tells what failed itself.
    if (!prefix.empty())
        static_cast<void>(ExportMultiPak(host, prefix));
}

void CBlockFileExports::SaveIndividualVamasFiles(IExportHost& host, int simple)
{
    const std::string prefix =
        ChoosePrefix(host, "Save in Individual VAMAS Blocks", "VAMAS Files (*.vms)|*.vms|All Files (*.*)|*.*||");
    if (!prefix.empty())
        static_cast<void>(ExportIndividualVamasFiles(host, prefix, simple));
}

// Two dialogs run in turn, first the prefix and then the range; cancelling either one writes
// nothing.
void CBlockFileExports::SaveQuasesFiles(IExportHost& host)
{
    const std::string prefix = ChoosePrefix(host, "Save in Individual QUASES files", "All Files (*.*)|*.*||");
    if (prefix.empty())
        return;
    // The pixel range of the last use, kept until the program ends.
    static CPixelRangeDlg::Range s_range;
    CPixelRangeDlg dialog;
    dialog.Set(s_range);
    // Leaving here on cancel keeps the remembered range as it was before the dialog.
    if (dialog.DoModal() != qx::IDOK)
        return;
    s_range = dialog.Get();
    if (s_range.use_selection) {
        static_cast<void>(ExportQuases(host, prefix));
        return;
    }
    // The swaps act on the remembered range itself, so columns entered as 5 to 2 are offered as 2
    // to 5 next time.
    if (s_range.column1 > s_range.column2)
        std::swap(s_range.column1, s_range.column2);
    if (s_range.row1 > s_range.row2)
        std::swap(s_range.row1, s_range.row2);
    if (CVamasFile* file = host.GetExportFile())
        WriteQuasesRange(*file, prefix, s_range.column1, s_range.column2, s_range.row1, s_range.row2);
}

int CBlockFileExports::ExportMultiPak(IExportHost& host, const std::string& prefix)
{
    CVamasFile* file = host.GetExportFile();
    if (file == nullptr)
        return 0;
    // Declared before the writer that is built on it, so it is destroyed after the writer.
    qx::CDesktopReporter reporter;
    CPHIBinaryFile writer(reporter);
    writer.ExportMultiPak(prefix, *file, host.GetSelectedBlocks());
    return 1;
}

// Builds a one-block copy in memory, replaces its data with the ordinates of the source's variable
// 0, and writes that copy; the source block is not altered.
bool CBlockFileExports::WriteSingleBlockVamas(CVamasFile& file, int block_index, const std::string& path, int simple)
{
    const CVamasBlock* source = file.GetBlock(block_index);
    if (source == nullptr)
        return false;
    try {
        // A copy by value, so clearing variables and changing the mode for the simple format leave
        // the open file's experiment untouched.
        CVamasExp header = file.GetExperiment();
        if (simple)
            header.ClearExperimentalVariables();
        std::vector<CVamasBlock> blocks(1);
        CVamasBlock& copy = blocks[0];
        copy.CopyFrom(*source, file.GetExperiment(), 0, 1, 0, 1);
        copy.SetNumberOfCorrespondingVariables(1);
        copy.SetCorrespondingVariable(0, "Processed Counts", kUnitsDimensionless);
        const double* values = nullptr;
        int n = 0;
        // Zero values pass this test; a negative count or a null array does not.
        if (!source->GetOrdinateArray(0, n, values) || values == nullptr || n < 0)
            return false;
        copy.AllocateOrdinates(n);
        if (simple)
            copy.ClearAdditionalParameters();
        double* target = nullptr;
        int m = 0;
        // The copy must offer exactly n places, because the next step writes n values without any
        // further check.
        if (!copy.GetOrdinateArray(0, m, target) || target == nullptr || m != n)
            return false;
        std::copy(values, values + n, target);
        if (simple)
            header.SetExperimentMode(kModeNORM);
        return CVamasExp::WriteFile(path, simple ? header : file.GetExperiment(), 1, blocks, 1) == 1;
    } catch (const std::exception&) {
        // An exception counts as one failed block, so the caller's loop goes on with the next.
        return false;
    }
}

int CBlockFileExports::ExportIndividualVamasFiles(IExportHost& host, const std::string& prefix, int simple)
{
    CVamasFile* file = host.GetExportFile();
    if (file == nullptr)
        return 0;
    int failed = 0;
    for (int index : host.GetSelectedBlocks()) {
        // A selected index without a block is skipped and does not count as a failure.
        if (file->GetBlock(index) == nullptr)
            continue;
        // These names count from 1: block index 0 becomes "0001.vms" after the prefix, while the
        // QUASES names use the index itself.
        if (!WriteSingleBlockVamas(*file, index, prefix + qx::Format("%.4d.vms", index + 1), simple))
            ++failed;
    }
    if (failed != 0)
        qx::Desktop().Message(kSomeFailed);
    return 1;
}

int CBlockFileExports::WriteQuasesFile(CVamasFile& file, const std::string& prefix, int block_index, int variable)
{
    const CVamasBlock* block = file.GetBlock(block_index);
    if (block == nullptr)
        return 1;
    const std::string path = prefix + qx::Format("vb%.4d_cv%.4d.txt", block_index, variable);
    const double* y = nullptr;
    int n = 0;
    double start = 0.0;
    double step = 0.0;
    int count = 0;
    double time = 1.0;
    // The time is preset to 1 and reset to 1 when it is zero, negative or not a number, so the
    // values are then written undivided.
    block->GetTotalDwellTime(time);
    if (!(time > 0.0))
        time = 1.0;
    // All inputs are checked before the writer is opened. A positive time of 1e-200 or less is
    // refused here, as dividing by it could overflow.
    if (!block->GetOrdinateArray(variable, n, y) || y == nullptr || n <= 0 ||
        !block->GetAbscissa(start, step, count, 0) || !(time > 1e-200))
        return 0;
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open())
        return 0;
    CExportStream out(' ');
    out.SetWriter(&writer);
    std::vector<std::string> comments;
    // The first comment line, when there is one with text, goes above the "@" line; further
    // comment lines are not written.
    if (file.GetBlockComments(block_index, comments, 0) && !comments.empty() && !comments[0].empty())
        out.Raw(comments[0]).Eol();
    out.Word("@").Eol();
    // Long spectra are averaged in whole bins of f values, at most 2000 lines.
    const int f = n <= kMaxQuasesLines ? 1 : (n + kMaxQuasesLines - 1) / kMaxQuasesLines;
    // With n = 4500, f is (4500 + 1999) / 2000 = 3 and 1500 lines result. With n = 2001, f is 2
    // and 1000 lines result; the one value left over fills no bin and is dropped.
    const int lines = n / f;
    for (int j = 0; j < lines; ++j) {
        double sum = 0.0;
        for (int i = j * f; i < j * f + f; ++i)
            sum += y[i] / time;
        // The abscissa is that of the first value in the bin, not its centre: start 100, step 0.5
        // and f = 2 give 103 for j = 3.
        out.Number(start + static_cast<double>(j) * f * step).Sep().Number(sum / f).Eol();
    }
    // Text still held by the stream has to reach the writer before Commit completes the file.
    out.Flush();
    return writer.Commit() ? 1 : 0;
}

int CBlockFileExports::ExportQuases(IExportHost& host, const std::string& prefix)
{
    CVamasFile* file = host.GetExportFile();
    if (file == nullptr)
        return 0;
    int failed = 0;
    for (int index : host.GetSelectedBlocks()) {
        const CVamasBlock* block = file->GetBlock(index);
        // Each block supplies its own active variable, so the cv number in the names can differ
        // from block to block.
        if (block != nullptr && !WriteQuasesFile(*file, prefix, index, block->GetActiveVariableIndex()))
            ++failed;
    }
    if (failed != 0)
        qx::Desktop().Message(kSomeFailed);
    return 1;
}

void CBlockFileExports::WriteQuasesRange(CVamasFile& file, const std::string& prefix, int column1, int column2,
                                         int row1, int row2)
{
    // Ordering comes before clamping: rows 5 to -1 become -1 to 5 and then 0 to 5.
    if (column1 > column2)
        std::swap(column1, column2);
    if (row1 > row2)
        std::swap(row1, row2);
    // Only indices that can name a block or a variable.
    row1 = std::max(row1, 0);
    // A file without blocks gives row2 = -1, and the loop does not run.
    row2 = std::min(row2, file.GetNumberOfBlocks() - 1);
    column1 = std::max(column1, 0);
    int failed = 0;
    for (int row = row1; row <= row2; ++row) {
        const CVamasBlock* block = file.GetBlock(row);
        // The upper column is limited for each block separately: columns 0 to 5 on a block with
        // two variables write 0 and 1. A null block gives -1, which skips the inner loop because
        // column1 is at least 0.
        const int last = block != nullptr ? std::min(column2, block->GetNumberOfCorrespondingVariables() - 1) : -1;
        for (int column = column1; column <= last; ++column)
            if (!WriteQuasesFile(file, prefix, row, column))
                ++failed;
    }
    if (failed != 0)
        qx::Desktop().Message(kSomeFailed);
}
