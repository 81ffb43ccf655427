/*
 * Resamples columns of spectra, each onto the abscissa of one reference block, and joins the
 * results into one new file. RebinSelectedSpectra splits the selection into columns and sends each
 * to one of three column functions. These choose and test the reference, then give FillColumn a
 * callback that makes each new block. The callback first copies the reference into the block and
 * then writes the source's interpolated values and its labels over the copy, an order that must be
 * kept. A column that yields no file is left out of the join.
 */
#include "dataops/RebinColumns.h"

#include "dataops/MergeVamasFiles.h"
#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <algorithm>

namespace dataops {

namespace {

// On success `n` is the point count of the abscissa and `y` has at least that many values; an
// array longer than the abscissa is accepted.
bool ReadRegular(const CVamasBlock& block, double& s, double& h, int& n, const double*& y)
{
    int count = 0;
    if (!block.GetAbscissa(s, h, n, 0) || !block.GetOrdinateArray(block.GetActiveVariableIndex(), count, y) ||
        y == nullptr || count < n)
        return false;
    return true;
}

// The abscissa is itself stored as one of the block's variables. `n` is cut to the shorter of the
// two arrays, so x[j] and y[j] can both be read for each j below it.
bool ReadIrregular(const CVamasBlock& block, const double*& x, const double*& y, int& n)
{
    const int abscissa = block.GetAbscissaVariableIndex();
    const int active = block.GetActiveVariableIndex();
    int nx = 0;
    if (abscissa < 0 || active < 0 || !block.GetOrdinateArray(abscissa, nx, x) || x == nullptr ||
        !block.GetOrdinateArray(active, n, y) || y == nullptr)
        return false;
    n = std::min(n, nx);
    return true;
}

std::unique_ptr<CVamasFile> ColumnFile(const CVamasFile& file, int blocks)
{
    auto out = std::make_unique<CVamasFile>();
    out->GetExperiment() = file.GetExperiment();
    out->CopyFileInfo(&file);
    // This is the variable whose value TakeFromSource sets on the blocks, so the file's experiment
    // header has to carry it.
    out->GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
    if (!out->SetNumberOfBlocks(blocks))
        return nullptr;
    return out;
}

// What every new block takes from its own source block.
void TakeFromSource(const CVamasFile& file, int index, const CVamasBlock& source, CVamasBlock& block,
                    const std::string& first_comment, bool with_header)
{
    block.SetBlockIdentifier(source.GetBlockIdentifier());
    block.SetSampleIdentifier(source.GetSampleIdentifier());
    // Lines that came with the copy of the reference are dropped, so that the block carries the
    // reference note, if there is one, followed by its own source's comments.
    block.ClearCommentLines();
    if (!first_comment.empty())
        block.AddCommentLine(first_comment);
    std::vector<std::string> lines;
    file.GetBlockComments(index, lines, 0);
    for (const std::string& line : lines)
        block.AddCommentLine(line);
    // Without the header step the scans, collection time and pass energy stay as the copy of the
    // reference left them.
    if (!with_header)
        return;
    block.SetNumberOfScans(source.GetNumberOfScans());
    block.SetSignalCollectionTime(source.GetSignalCollectionTime());
    double energy = 0.0;
    source.GetAnalyserPassEnergy(energy);
    block.SetAnalyserPassEnergy(energy);
    double label = 0.0;
    if (file.GetBlockLabelVariableValue(index, &label))
        block.SetExperimentalVariableValue(label);
}

// `block` (position `i` of a file with `header`) made a copy of `reference`
// holding the values of `source` at its points, interpolated linearly and
// held at the ends: over the abscissa, or (`from_starts`) with both measured
// from their own starts. False when the source's values cannot be read.
bool ResampleRegular(const CVamasBlock& source, const CVamasBlock& reference, CVamasBlock& block, int i,
                     const CVamasExp& header, bool from_starts)
{
    block.SetNumberOfExperimentalVariables(1);
    double s = 0.0, h = 0.0;
    int n = 0;
    const double* y = nullptr;
    CInterpolate table;
    if (!ReadRegular(source, s, h, n, y))
        return false;
    // Measured from the starts, points pair up by distance and not by energy. With a source from
    // 100 in steps of 0.5 and a reference from 200 in steps of 1, new point 3 is read at distance
    // 3, which is source channel 6.
    const double origin = from_starts ? 0.0 : s;
    if (!table.SetRegular(origin, origin + (n - 1) * h, n, y))
        return false;
    // CopyFrom reports failure by throwing; the exception is turned into false here, which makes
    // FillColumn give no file.
    try {
        block.CopyFrom(reference, header, i, 0, 0, 0);
    } catch (const CVamasException&) {
        return false;
    }
    double start = 0.0, step = 0.0;
    int count = 0;
    double* values = nullptr;
    int nv = 0;
    if (block.GetAbscissa(start, step, count, 0) &&
        block.GetOrdinateArray(block.GetActiveVariableIndex(), nv, values) && values != nullptr) {
        // The new points follow the step of the copied block, so the reference decides the spacing
        // while the table supplies the source's values.
        const double first = from_starts ? 0.0 : start;
        for (int j = 0; j < nv; ++j)
            values[j] = table.InterpolateClamped(first + j * step);
    }
    return true;
}

// A block passed over leaves no empty block in the column file.
std::unique_ptr<CVamasFile> DropSkipped(std::unique_ptr<CVamasFile> out, const std::vector<int>& skipped)
{
    // When no filled block would remain there is no file to return.
    if (static_cast<int>(skipped.size()) >= out->GetNumberOfBlocks())
        return nullptr;
    // Positions were collected in ascending order, and removal runs from the last to the first so
    // that the positions still to come stay valid: with {1, 3}, block 3 goes first and 1 still
    // names the right block.
    for (auto at = skipped.rbegin(); at != skipped.rend(); ++at)
        out->RemoveBlock(*at);
    out->RenumberBlocks();
    return out;
}

// One new block per column entry, filled by `fill` (source index, source
// block, new block, position, header); an entry missing on either side is
// left out (with `missing_fails`: gives no file), and a failing entry gives
// no file.
template <typename Fill>
std::unique_ptr<CVamasFile> FillColumn(const CVamasFile& file, const std::vector<int>& column, bool missing_fails,
                                       Fill fill)
{
    // The file is made with one block per entry, gaps included, so position `i` in the column is
    // also the position of the new block until DropSkipped closes the gaps.
    std::unique_ptr<CVamasFile> out = ColumnFile(file, static_cast<int>(column.size()));
    if (!out)
        return nullptr;
    std::vector<int> skipped;
    for (std::size_t i = 0; i < column.size(); ++i) {
        const CVamasBlock* source = file.GetBlock(column[i]);
        CVamasBlock* block = out->GetBlock(static_cast<int>(i));
        if (source == nullptr || block == nullptr) {
            if (missing_fails)
                return nullptr;
            skipped.push_back(static_cast<int>(i));
            continue;
        }
        // One failing entry discards the whole column, since `out` is released on return.
        if (!fill(column[i], *source, *block, static_cast<int>(i), out->GetExperiment()))
            return nullptr;
    }
    return DropSkipped(std::move(out), skipped);
}

}  // namespace

std::unique_ptr<CVamasFile> RebinColumnRegular(const CVamasFile& file, const std::vector<int>& column, bool missing_fails)
{
    const CVamasExp& header = file.GetExperiment();
    // Scan mode 1 is the irregular case, which RebinSelectedSpectra hands to RebinColumnIrregular.
    if (header.GetExperimentMode() == 2 || header.GetScanMode() == 1 || column.size() < 2)
        return nullptr;
    const CVamasBlock* reference = file.GetBlock(column.front());
    if (reference == nullptr)
        return nullptr;
    double s0 = 0.0, h0 = 0.0;
    int n0 = 0;
    const double* y0 = nullptr;
    CInterpolate check;
    // `check` is built to learn whether the reference itself can be interpolated, before a new
    // file is made; its values are not read afterwards.
    if (!ReadRegular(*reference, s0, h0, n0, y0) || !check.SetRegular(s0, s0 + (n0 - 1) * h0, n0, y0))
        return nullptr;
    // Becomes the first comment line of each new block, so the reference can be traced: identifier
    // "C 1s" at index 4 gives "C 1s   vb4 ".
    const std::string reference_text = reference->GetBlockIdentifier() + qx::Format("   vb%d ", column.front());

    // The reference is the column's first entry and goes through the same steps, resampled onto
    // its own abscissa. The callback captures by reference, which is sound because FillColumn
    // calls it before returning.
    return FillColumn(file, column, missing_fails, [&](int index, const CVamasBlock& source, CVamasBlock& block, int i,
                                        const CVamasExp& header) {
        if (!ResampleRegular(source, *reference, block, i, header, false))
            return false;
        TakeFromSource(file, index, source, block, reference_text, true);
        return true;
    });
}

std::unique_ptr<CVamasFile> RebinColumnIrregular(const CVamasFile& file, const std::vector<int>& column, bool missing_fails)
{
    if (column.size() < 2)
        return nullptr;
    const CVamasBlock* reference = file.GetBlock(column.front());
    const double* x0 = nullptr;
    const double* y0 = nullptr;
    int n0 = 0;
    // x0 is a pointer obtained from the reference block and is read inside the callback below, so
    // the source file must stay unchanged until FillColumn returns.
    if (reference == nullptr || !ReadIrregular(*reference, x0, y0, n0))
        return nullptr;

    return FillColumn(file, column, missing_fails, [&](int index, const CVamasBlock& source, CVamasBlock& block, int i,
                                        const CVamasExp& header) {
        const double* x = nullptr;
        const double* y = nullptr;
        int n = 0;
        CInterpolate table;
        if (!ReadIrregular(source, x, y, n) || !table.SetIrregular(x, n, y, 0.0))
            return false;
        try {
            block.CopyFrom(*reference, header, i, 0, 0, 0);
        } catch (const CVamasException&) {
            return false;
        }
        // The arrays are fetched after the copy because they must be those of the finished block.
        double* bx = nullptr;
        double* values = nullptr;
        int nbx = 0, nv = 0;
        if (!block.GetOrdinateArray(block.GetAbscissaVariableIndex(), nbx, bx) || bx == nullptr)
            return false;
        const bool readable =
            block.GetOrdinateArray(block.GetActiveVariableIndex(), nv, values) && values != nullptr;
        // x0 holds n0 readable points, so requiring nv to equal n0 and nbx keeps the loop inside
        // all three arrays.
        if (readable && nv == nbx && nv == n0) {
            for (int j = 0; j < nv; ++j) {
                bx[j] = x0[j];
                values[j] = table.Interpolate(x0[j], 0.0, 0.0);
            }
        }
        // Irregular blocks get no reference line, hence the empty text; the header values are
        // taken over only when the ordinates could be read.
        TakeFromSource(file, index, source, block, std::string(), readable);
        return true;
    });
}

std::unique_ptr<CVamasFile> RebinColumnToFewestPoints(const CVamasFile& file, const std::vector<int>& column, bool missing_fails)
{
    const CVamasExp& header = file.GetExperiment();
    if (header.GetExperimentMode() == 2 || header.GetScanMode() == 1 || column.size() < 2)
        return nullptr;
    int reference_index = -1;
    int fewest = 0;
    for (int index : column) {
        const CVamasBlock* block = file.GetBlock(index);
        double s = 0.0, h = 0.0;
        int n = 0;
        // A missing block cannot serve as reference and is passed over here; FillColumn applies
        // `missing_fails` to it later.
        if (block == nullptr)
            continue;
        if (!block->GetAbscissa(s, h, n, 0))
            return nullptr;
        // The strict comparison keeps the first of several equally short blocks: counts 201, 151,
        // 151 choose the second entry.
        if (reference_index < 0 || n < fewest) {
            reference_index = index;
            fewest = n;
        }
    }
    const CVamasBlock* reference = file.GetBlock(reference_index);
    double s0 = 0.0, h0 = 0.0;
    int n0 = 0;
    const double* y0 = nullptr;
    CInterpolate check;
    // The test table starts at 0 because ResampleRegular, called with `from_starts`, measures both
    // spectra from their own starts.
    if (reference == nullptr || !ReadRegular(*reference, s0, h0, n0, y0) || !check.SetRegular(0.0, (n0 - 1) * h0, n0, y0))
        return nullptr;
    const std::string reference_text = reference->GetBlockIdentifier() + qx::Format("   vb%d ", reference_index);

    return FillColumn(file, column, missing_fails, [&](int index, const CVamasBlock& source, CVamasBlock& block, int i,
                                        const CVamasExp& header) {
        if (!ResampleRegular(source, *reference, block, i, header, true))
            return false;
        // The source's displayed start, its calibration shift included (the
        // merge keeps no shift); a binding-energy start is no stored start,
        // so such a source gives its stored one.
        double start = source.GetAbscissaStart(), step = 0.0;
        int count = 0;
        if (source.IsBindingEnergyAbscissa() != 1 && !source.GetAbscissa(start, step, count, 0))
            return false;
        // Must follow ResampleRegular, whose copy brings the reference's start. Step and point
        // count stay those of the reference, so only the origin differs from block to block.
        block.SetAbscissaStart(start);
        TakeFromSource(file, index, source, block, reference_text, true);
        return true;
    });
}

CNewFileResult RebinSelectedSpectra(const CVamasFile& file, const std::vector<int>& by_column, std::time_t when,
                                    RebinReference reference, std::string* status, bool underscores,
                                    bool missing_fails)
{
    CNewFileResult result;
    const bool fewest = reference == RebinReference::kFewestPoints;
    if (file.GetExperiment().GetExperimentMode() == 2 || (fewest && file.GetExperiment().GetScanMode() == 1))
        return result;
    // A new column is opened only when the current one holds something, so repeated -1 entries
    // make no empty columns: {4, 9, -1, -1, 5} gives {4, 9} and {5}.
    std::vector<std::vector<int>> columns(1);
    for (int index : by_column) {
        if (index < 0) {
            if (!columns.back().empty())
                columns.emplace_back();
            continue;
        }
        columns.back().push_back(index);
    }
    // A list that ends in -1 leaves an empty column open at the end. An empty selection leaves
    // just that one, and removing it leads to the message below.
    if (columns.back().empty())
        columns.pop_back();
    if (columns.empty()) {
        result.message = "Please selected VAMAS blocks in Right-Hand Pane.";
        return result;
    }
    const bool irregular = file.GetExperiment().GetScanMode() == 1;
    std::vector<std::unique_ptr<CVamasFile>> kept;
    for (const std::vector<int>& column : columns) {
        // The status is a note and stops nothing: the column functions refuse such a column
        // themselves, and the other columns are still treated.
        if (column.size() < 2 && status != nullptr)
            *status = kRebinShortColumn;
        std::unique_ptr<CVamasFile> part = fewest      ? RebinColumnToFewestPoints(file, column, missing_fails)
                                           : irregular ? RebinColumnIrregular(file, column, missing_fails)
                                                       : RebinColumnRegular(file, column, missing_fails);
        if (part)
            kept.push_back(std::move(part));
    }
    if (kept.empty())
        return result;
    // The merge takes plain pointers; `kept` goes on owning the files and must outlive the call.
    std::vector<CVamasFile*> parts;
    for (const auto& part : kept)
        parts.push_back(part.get());
    std::unique_ptr<CVamasFile> joined = CMergeVamasFiles().MergeFilesByExpVariable(parts, false);
    if (!joined)
        return result;

    const std::string suffix = fewest ? "_no_nodes" : "_re-binned";
    // The source's name less its extension and folder.
    std::string name = CutDirectory(CutExtension(file.GetFileName()));
    if (underscores)
        name = BlanksToUnderscores(name);
    // Cuts the suffix and stamp of an earlier run so they do not pile up:
    // "run_re-binned-Jan0526093007" goes back to "run" before the new ending is added. A suffix at
    // position 0 is left, as cutting there would leave an empty name.
    const std::size_t mark = name.find(suffix);
    if (mark != std::string::npos && mark > 0)
        name.resize(mark);
    name += suffix + TimeStamp(when);
    joined->BuildSpectralRegionList();
    result.Take(std::move(joined), name, name + ".vms");
    return result;
}

}  // namespace dataops
