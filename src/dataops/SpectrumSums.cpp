/*
 * Adds up spectra whose sample identifiers begin with a reference text, along the columns or rows
 * of the browser grid, and puts each sum into a block of a new file. The work runs in two passes:
 * AnyMatch first finds the lines with a matching block, which fixes the size of the new file, and
 * SumMatchingBlocks then fills one block per line. The first match is copied and gives the layout;
 * later ones are added by AddBlockValues. A failure on the way returns an empty result, and the
 * source file is only read.
 */
#include "dataops/SpectrumSums.h"

#include "dataops/BlockGrid.h"
#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cctype>

namespace dataops {

namespace {

std::string TrimWhite(const std::string& text)
{
    const char* white = " \t\r\n";
    const std::size_t first = text.find_first_not_of(white);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(white) - first + 1);
}

// Reads "%c %d %c" from `text` at `at`: the two characters around an integer.
bool ScanBracketedNumber(const std::string& text, std::size_t at, char& open, char& close)
{
    std::size_t i = at;
    if (i >= text.size())
        return false;
    open = text[i++];
    // Blanks and a sign are allowed before the digits and blanks after them, so "( -3 )" is
    // accepted. Text after the closing character is not looked at.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits)
        return false;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i >= text.size())
        return false;
    close = text[i];
    return true;
}

// `block` only names the line: the result is the column or row that holds it, reduced to the
// selected cells on request. Entries may be negative, so callers test for that.
std::vector<int> Cells(const IBlockGrid& grid, int block, bool selected_only, bool column)
{
    std::vector<int> cells;
    if (column) {
        if (selected_only)
            grid.GetSelectedBlocksInColumn(block, cells);
        else
            grid.GetColumnBlocks(block, cells);
    } else {
        if (selected_only)
            grid.GetSelectedBlocksInRow(block, cells);
        else
            grid.GetRowBlocks(block, cells);
    }
    return cells;
}

// 1 when one of `cells` matches, 0 when none, -1 when one is missing.
int AnyMatch(const CVamasFile& file, const std::vector<int>& cells, const std::string& reference)
{
    for (int index : cells) {
        // A negative entry is a grid cell without a block and is no error, unlike an index that
        // the file does not know.
        if (index < 0)
            continue;
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            return -1;
        if (MatchesSampleIdentifier(*block, reference))
            return 1;
    }
    return 0;
}

std::unique_ptr<CVamasFile> EmptyCopy(const CVamasFile& file, int blocks)
{
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment() = file.GetExperiment();
    // The check comes before the size is set, so a count of 0 gives a file with just the
    // experiment header.
    if (blocks > 0 && !result->SetNumberOfBlocks(blocks))
        return nullptr;
    return result;
}

std::string ReferenceForName(const std::string& reference, bool drop_hash)
{
    std::string text;
    for (char c : reference) {
        // With `drop_hash` the "#" vanishes while blanks become "_": "Spot #2" gives "Spot_2", and
        // without it "Spot_#2".
        if (c == '#' && drop_hash)
            continue;
        text += c == ' ' ? '_' : c;
    }
    return text;
}

CNewFileResult SumByLine(const CVamasFile& file, const IBlockGrid& grid, int reference_block,
                         const std::string& title, bool selected_only, bool ignore, bool by_column)
{
    CNewFileResult result;
    const CVamasBlock* first = file.GetBlock(reference_block);
    if (first == nullptr)
        return result;
    // The reference is fixed once, from the block the caller names, and serves for finding the
    // lines, for summing them and for the file name.
    std::string reference = TrimmedSampleIdentifier(*first);
    if (ignore)
        reference = ShortenSampleIdentifier(reference, by_column);

    // By column the candidates are the cells of the reference row, each
    // standing for its column; by row the other way round.
    std::vector<int> candidates;
    if (by_column)
        grid.GetRowBlocks(reference_block, candidates);
    else
        grid.GetColumnBlocks(reference_block, candidates);
    std::vector<int> lines;
    for (int cell : candidates) {
        if (cell < 0)
            continue;
        // The cell is used to name its line, and its own identifier need not match: one matching
        // block anywhere in the line is enough.
        const int match = AnyMatch(file, Cells(grid, cell, selected_only, by_column), reference);
        if (match < 0)
            return result;
        if (match > 0)
            lines.push_back(cell);
    }
    if (lines.empty())
        return result;

    std::unique_ptr<CVamasFile> out = EmptyCopy(file, static_cast<int>(lines.size()));
    if (!out)
        return result;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        CVamasBlock* block = out->GetBlock(static_cast<int>(k));
        // AnyMatch stops at its first match, so a missing block further along the line may come to
        // light only here. By column it ends the operation; by row it is passed over, as
        // `skip_missing` is set.
        if (block == nullptr ||
            SumMatchingBlocks(file, Cells(grid, lines[k], selected_only, by_column), reference,
                              out->GetExperiment(), static_cast<int>(k), !by_column, by_column ? "column" : "row",
                              *block) <= 0)
            return result;
    }
    out->BuildSpectralRegionList();
    // By column the name loses folder, blanks and "#", and the path adds ".vms". By row the folder
    // and the title's blanks stay, and name and path are the same text.
    if (by_column) {
        const std::string name = BaseName(title) + "_" + ReferenceForName(reference, true);
        result.Take(std::move(out), name, name + ".vms");
    } else {
        const std::string name = CutExtension(title) + "_" + ReferenceForName(reference, false) + ".vms";
        result.Take(std::move(out), name, name);
    }
    return result;
}

}  // namespace

std::string TrimmedSampleIdentifier(const CVamasBlock& block)
{
    return TrimWhite(block.GetSampleIdentifier());
}

// Cuts the trailing number so that members of a series share one text: "Spot (12)" gives "Spot "
// and "Wafer12" gives "Wafer". An identifier without such a number comes back unchanged.
std::string ShortenSampleIdentifier(const std::string& identifier, bool by_column)
{
    std::size_t open = identifier.rfind('(');
    std::size_t close = identifier.rfind(')');
    // Square brackets are tried only by column, and only when the identifier has no "(".
    if (by_column && open == std::string::npos) {
        open = identifier.rfind('[');
        close = identifier.rfind(']');
    }
    if (open != std::string::npos && close != std::string::npos && close > open) {
        char a = 0, b = 0;
        if (ScanBracketedNumber(identifier, open, a, b) &&
            ((a == '(' && b == ')') || (by_column && a == '[' && b == ']')))
            return identifier.substr(0, open);
        // Brackets around something other than an integer, as in "Spot (a)", end the search; the
        // digits rule below is not tried.
        return identifier;
    }
    std::size_t end = identifier.size();
    // One sign after the number is cut with it, so "Ion5+" gives "Ion". With no digits before the
    // sign, as in "Fe+", the whole text is returned.
    if (end > 0 && (identifier[end - 1] == '+' || identifier[end - 1] == '-'))
        --end;
    std::size_t digits = end;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(identifier[digits - 1])))
        --digits;
    if (digits == end)
        return identifier;
    return identifier.substr(0, digits);
}

// The match is by beginning and not by equality: reference "A1" takes "A10" as well as "A1".
// SumByLine relies on this after shortening the reference.
bool MatchesSampleIdentifier(const CVamasBlock& block, const std::string& reference)
{
    return qx::StartsWith(TrimmedSampleIdentifier(block), reference);
}

// Both blocks need the same number of points in each variable that is added. A mismatch is found
// variable by variable, so after false the target may hold part of the sum and has to be
// discarded, as SumMatchingBlocks' callers do.
bool AddBlockValues(CVamasBlock& target, const CVamasBlock& source)
{
    const int abscissa = target.HasAbscissaVariable() ? target.GetAbscissaVariableIndex() : -1;
    const int transmission = target.GetTransmissionVariableIndex();
    const int variables = source.GetNumberOfCorrespondingVariables();
    for (int m = 0; m < variables; ++m) {
        // Abscissa and transmission describe the scale and the instrument and are no counts; they
        // stay those of the first block, as adding them would falsify them.
        if (m == abscissa || m == transmission)
            continue;
        const double* from = nullptr;
        double* into = nullptr;
        int n = 0, count = 0;
        if (!source.GetOrdinateArray(m, n, from) || from == nullptr || n < 1 ||
            !target.GetOrdinateArray(m, count, into) || into == nullptr || count != n)
            return false;
        for (int j = 0; j < n; ++j)
            into[j] += from[j];
    }
    return true;
}

int SumMatchingBlocks(const CVamasFile& file, const std::vector<int>& candidates, const std::string& reference,
                      const CVamasExp& header, int index, bool skip_missing, const char* what, CVamasBlock& out)
{
    int count = 0;
    int scans = 0;
    double time = 0.0;
    double label = 0.0;
    for (int candidate : candidates) {
        if (candidate < 0)
            continue;
        const CVamasBlock* block = file.GetBlock(candidate);
        if (block == nullptr) {
            // The caller decides whether an index without a block is ignored or ends the sum with
            // -1.
            if (skip_missing)
                continue;
            return -1;
        }
        if (!MatchesSampleIdentifier(*block, reference))
            continue;
        double dwell = 1.0;
        // A block without a usable dwell time, scan count or collection time counts as 1, so it
        // still adds to the total time.
        if (!block->GetTotalDwellTime(dwell) || block->GetNumberOfScans() <= 0 ||
            !(block->GetSignalCollectionTime() > 0.0))
            dwell = 1.0;
        // The copy replaces the contents of `out`, so it has to happen at the first match, before
        // values are added. The label of the sum is also that of this first block.
        if (count == 0) {
            try {
                out.CopyFrom(*block, header, index, 0, 0, 1);
            } catch (const CVamasException&) {
                return -1;
            }
            if (!file.GetBlockLabelVariableValue(candidate, &label))
                label = 0.0;
        } else if (!AddBlockValues(out, *block)) {
            return -1;
        }
        ++count;
        scans += block->GetNumberOfScans();
        time += dwell;
    }
    if (count == 0)
        return 0;
    // The sum is described as a single scan lasting the total dwell time: blocks with dwell times
    // 2 and 3 give one scan of 5. The true number of scans survives in the comment line.
    out.SetNumberOfScans(1);
    out.SetSignalCollectionTime(time);
    out.SetExperimentalVariableValueAt(0, label);
    // Set after the copy, which brought the first block's identifier; the sum carries the text
    // that its members share.
    out.SetSampleIdentifier(reference);
    out.AddCommentLine(qx::Format("Sum of %d spectra in %s containing %d scans", count, what, scans));
    return count;
}

CNewFileResult SumSpectraByColumn(const CVamasFile& file, const IBlockGrid& grid, int reference_block,
                                  const std::string& title, bool selected_only, bool ignore)
{
    return SumByLine(file, grid, reference_block, title, selected_only, ignore, true);
}

CNewFileResult SumSpectraByRow(const CVamasFile& file, const IBlockGrid& grid, int reference_block,
                               const std::string& title, bool selected_only, bool ignore)
{
    return SumByLine(file, grid, reference_block, title, selected_only, ignore, false);
}

CNewFileResult SumBlocksByColumnAndSampleId(const CVamasFile& file, const IBlockGrid& grid,
                                            const std::vector<std::string>& identifiers,
                                            const std::vector<int>& first_blocks, const std::string& title,
                                            bool selected_only)
{
    CNewFileResult result;
    // The two lists run in parallel, so different lengths give no result. The texts to match are
    // read from the blocks in `first_blocks`.
    if (identifiers.size() != first_blocks.size())
        return result;
    std::vector<int> starts;
    for (int first : first_blocks) {
        const CVamasBlock* block = file.GetBlock(first);
        if (block == nullptr)
            return result;
        const std::string reference = TrimmedSampleIdentifier(*block);
        std::vector<int> row;
        grid.GetRowBlocks(first, row);
        for (int cell : row) {
            if (cell < 0)
                continue;
            const int match = AnyMatch(file, Cells(grid, cell, selected_only, true), reference);
            if (match < 0)
                return result;
            // A cell is entered once for each first block whose text is found in its column, so
            // one column can give several sums.
            if (match > 0)
                starts.push_back(cell);
        }
    }
    if (starts.empty())
        return result;

    std::unique_ptr<CVamasFile> out = EmptyCopy(file, static_cast<int>(starts.size()));
    if (!out)
        return result;
    std::vector<bool> filled(starts.size(), false);
    std::string last_reference;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const CVamasBlock* start = file.GetBlock(starts[k]);
        CVamasBlock* block = out->GetBlock(static_cast<int>(k));
        if (start == nullptr || block == nullptr)
            return result;
        last_reference = TrimmedSampleIdentifier(*start);
        // The text is now the starting cell's own. With `selected_only` that cell may be
        // unselected and so absent from the list, which is how the count can be 0; that is no
        // failure here, and the block is removed below.
        const int count = SumMatchingBlocks(file, Cells(grid, starts[k], selected_only, true), last_reference,
                                            out->GetExperiment(), static_cast<int>(k), false, "column", *block);
        if (count < 0)
            return result;
        filled[k] = count > 0;
    }
    // A starting cell none of whose column's blocks matched has no data.
    if (std::find(filled.begin(), filled.end(), true) == filled.end())
        return result;
    // Removal runs from the end so that the positions still to be tested keep their meaning. The
    // index is unsigned: it is compared before it is lowered, so the loop stops at 0 without
    // wrapping.
    for (std::size_t k = starts.size(); k-- > 0;) {
        if (!filled[k])
            out->RemoveBlock(static_cast<int>(k));
    }
    out->BuildSpectralRegionList();
    // The name takes the identifier of the last starting cell, whichever sums the file holds.
    const std::string name = BaseName(title) + "_" + ReferenceForName(last_reference, true);
    result.Take(std::move(out), name, name + ".vms");
    return result;
}

}  // namespace dataops
