/*
 * Turns each non-empty display tile into one block of a new file, with the abscissa stored as a
 * variable of its own. MergeIrregularSpectra first checks the tiles and the scan mode, then
 * prepares the new header and calls MergeTile once per non-empty tile. MergeTile orders the blocks
 * by start, writes their values one block after another and sorts the points only when the ranges
 * overlap. It relies on the earlier checks for non-null blocks with equal variable counts. A
 * failure on the way returns the result without a file.
 */
#include "dataops/MergeIrregular.h"

#include "dataops/ResultName.h"
#include "platform/StringUtil.h"
#include "numerics/AbscissaIndex.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <limits>

namespace dataops {

namespace {

constexpr int kTechniqueSims = 7;

// The tile's blocks by ascending displayed start; equal starts keep their order.
std::vector<const CVamasBlock*> MergeOrder(const CVamasFile& file, const std::vector<int>& tile)
{
    std::vector<const CVamasBlock*> blocks;
    for (int index : tile)
        blocks.push_back(file.GetBlock(index));
    std::stable_sort(blocks.begin(), blocks.end(), [](const CVamasBlock* a, const CVamasBlock* b) {
        return a->GetDisplayAbscissaStart() < b->GetDisplayAbscissaStart();
    });
    return blocks;
}

// Lists start and end of each block in merge order and asks for a strictly rising list. Ranges 0
// to 10 and 11 to 20 pass; 0 to 10 and 10 to 20 share a bound and fail. The negated comparison
// makes a NaN bound fail too. Failing only costs a sort in MergeTile.
bool Disjoint(const std::vector<const CVamasBlock*>& blocks)
{
    std::vector<double> bounds;
    for (const CVamasBlock* block : blocks) {
        bounds.push_back(block->GetDisplayAbscissaStart());
        bounds.push_back(block->GetDisplayAbscissaEnd());
    }
    for (std::size_t i = 1; i < bounds.size(); ++i) {
        if (!(bounds[i - 1] < bounds[i]))
            return false;
    }
    return true;
}

// The points a block adds: those of its variable 0 when every variable has
// as many; 0 (the block adds nothing) otherwise.
int BlockPoints(const CVamasBlock& block, int variables)
{
    int n = 0;
    const double* y = nullptr;
    if (!block.GetOrdinateArray(0, n, y) || y == nullptr)
        return 0;
    for (int k = 1; k < variables; ++k) {
        int m = 0;
        if (!block.GetOrdinateArray(k, m, y) || y == nullptr || m != n)
            return 0;
    }
    return n;
}

// The block with the lowest start is the reference: it gives the header, the variable count, the
// technique and the label value of the merged block.
bool MergeTile(const CVamasFile& file, const std::vector<int>& tile, const CVamasExp& header, int index,
               CVamasBlock& merged)
{
    const std::vector<const CVamasBlock*> blocks = MergeOrder(file, tile);
    const bool disjoint = Disjoint(blocks);
    const CVamasBlock& reference = *blocks.front();
    const int v = reference.GetNumberOfCorrespondingVariables();
    long long total = 0;
    for (const CVamasBlock* block : blocks)
        total += BlockPoints(*block, v);
    // The block counts its values (points times variables) in an int.
    if (total < 1 || total > std::numeric_limits<int>::max() / (v + 1))
        return false;
    const int p = static_cast<int>(total);

    try {
        merged.CopyHeaderFrom(reference, header, index, 0, 0, 0);
        // Variable 0 becomes the abscissa, so source variable k is stored as k + 1: two source
        // variables make three here, and each index taken from a source needs the same shift.
        merged.SetNumberOfCorrespondingVariables(v + 1);
        merged.InitialiseOrdinates(p);
    } catch (const CVamasException&) {
        return false;
    }
    const bool sims = reference.GetTechnique() == kTechniqueSims;
    merged.SetCorrespondingVariable(0, sims ? "Mass" : "Kinetic Energy", sims ? kUnitsU : kUnitsEV);
    const int transmission = reference.DetectTransmissionVariable();
    if (transmission >= 0)
        merged.SetCorrespondingVariable(transmission + 1, "transmission", kUnitsDimensionless);
    merged.SetAbscissaLabel(sims ? "Mass" : "Kinetic Energy");
    merged.SetAbscissaVariableIndex(0);
    merged.SetActiveVariableIndex(1);
    merged.SetAbscissaFromVariable(1);
    double label = 0.0;
    // The label is asked for by file index, which the sorted pointers no longer carry, so the tile
    // is searched for the reference block.
    for (int at : tile) {
        if (file.GetBlock(at) == &reference) {
            if (!file.GetBlockLabelVariableValue(at, &label))
                label = 0.0;
            break;
        }
    }
    merged.SetExperimentalVariableValue(label);
    // The values are divided by dwell time below, so the block states one scan of one second.
    merged.SetNumberOfScans(1);
    merged.SetSignalCollectionTime(1.0);

    std::vector<double*> arrays(static_cast<std::size_t>(v + 1), nullptr);
    for (int k = 0; k <= v; ++k) {
        int n = 0;
        if (!merged.GetOrdinateArray(k, n, arrays[static_cast<std::size_t>(k)]) || n != p)
            return false;
    }
    std::string species, sample;
    int position = 0;
    for (const CVamasBlock* block : blocks) {
        std::string s, t;
        block->GetSpeciesLabel(s);
        block->GetTransitionLabel(t);
        species += (species.empty() ? "" : "-") + s + " " + t;
        sample += (sample.empty() ? "" : " ") + block->GetSampleIdentifier();
        // Regions and components are taken before the point check, so a block that adds no points
        // still passes them on.
        for (int r = 0; r < block->GetNumberOfRegions(); ++r)
            merged.AddRegion(*block->GetRegion(r));
        if (block->GetNumberOfComponents() > 0)
            merged.AppendComponents(block->GetComponents());

        const int n = BlockPoints(*block, v);
        if (n == 0)
            continue;
        const int own_transmission = block->GetTransmissionVariableIndex();
        double dwell = 1.0;
        // The negated test also catches NaN; a dwell time that cannot be used becomes 1, which
        // leaves the values as they are.
        if (!block->GetTotalDwellTime(dwell) || !(dwell >= 1e-200))
            dwell = 1.0;
        const double s0 = block->GetDisplayAbscissaStart();
        const double h = block->GetDisplayAbscissaStep();
        for (int k = 0; k < v; ++k) {
            const double* y = nullptr;
            int count = 0;
            block->GetOrdinateArray(k, count, y);
            const bool is_transmission = k == own_transmission && own_transmission >= 0;
            // Transmission must sit in the same variable as in the reference, otherwise one merged
            // variable would hold transmission for some points and counts for others.
            if (is_transmission && own_transmission != reference.GetTransmissionVariableIndex())
                return false;
            double* into = arrays[static_cast<std::size_t>(k + 1)] + position;
            // 500 counts at a dwell of 0.5 become 1000 per second; transmission is no count and is
            // copied unchanged.
            for (int i = 0; i < n; ++i)
                into[i] = is_transmission ? y[i] : y[i] / dwell;
        }
        for (int i = 0; i < n; ++i)
            arrays[0][position + i] = s0 + i * h;
        position += n;
    }

    // Blocks with disjoint ranges were written in ascending order already and need no sort.
    if (!disjoint) {
        std::vector<CAbscissaIndex> pairs;
        pairs.reserve(static_cast<std::size_t>(p));
        for (int i = 0; i < p; ++i)
            pairs.emplace_back(arrays[0][i], i);
        CAbscissaIndex::Sort(pairs);
        // The abscissa array is the scratch copy of each variable in turn.
        double* scratch = arrays[0];
        // After the sort, m_index tells from which old position the value at i comes: abscissas 1,
        // 3, 2 give the indices 0, 2, 1. The pairs hold the abscissa values, so their array may be
        // overwritten here.
        for (int k = 1; k <= v; ++k) {
            double* values = arrays[static_cast<std::size_t>(k)];
            std::copy(values, values + p, scratch);
            for (int i = 0; i < p; ++i)
                values[i] = scratch[pairs[static_cast<std::size_t>(i)].m_index];
        }
        // This must follow the loop above, which leaves the last variable's values in the scratch
        // array.
        for (int i = 0; i < p; ++i)
            scratch[i] = pairs[static_cast<std::size_t>(i)].m_value;
    }

    std::string lens;
    GetLensModeName(reference, lens);
    merged.ClearCommentLines();
    merged.AddCommentLine("LENS_MODE_NAME :" + lens + ":");
    merged.AddCommentLine("");
    merged.SetMfpExponent(reference.GetMfpExponent(), 1);
    merged.SetEscapeDepthType(reference.GetEscapeDepthType());
    merged.SetSpeciesLabel(species);
    merged.SetTransitionLabel(" ");
    merged.SetBlockIdentifier(blocks.size() == 1 ? reference.GetBlockIdentifier() + "(CPS)" : "Counts per Second");
    merged.SetSampleIdentifier(sample);
    merged.UpdateTransmissionVariableIndex();
    // These run last because the ordinates, regions, components and transmission index must be in
    // place for them.
    CalculateBackground(merged);
    CalculateRegionAreas(merged);
    CalculateComponentConcentrations(merged);
    return true;
}

}  // namespace

CNewFileResult MergeIrregularSpectra(const CVamasFile& file, const std::vector<std::vector<int>>& tiles,
                                     const std::string& title, std::time_t when)
{
    CNewFileResult result;
    const CVamasExp& source = file.GetExperiment();
    int counted = 0;
    // Nothing is built until each tile has passed. Counts of variables must agree within a tile
    // but may differ between tiles, since each tile gets its own block.
    for (const std::vector<int>& tile : tiles) {
        if (tile.empty())
            continue;
        const CVamasBlock* first = file.GetBlock(tile.front());
        if (first == nullptr)
            return result;
        for (int index : tile) {
            const CVamasBlock* block = file.GetBlock(index);
            if (block == nullptr ||
                block->GetNumberOfCorrespondingVariables() != first->GetNumberOfCorrespondingVariables())
                return result;
        }
        ++counted;
    }
    if (counted == 0)
        return result;
    if (source.GetScanMode() == kScanIrregular) {
        result.message = "Attempted Merge Operation is for regular step-size abscissa.\n\n"
                         "Spectrum overlaid in display tiles include irregular step-size abscissa.";
        return result;
    }
    // Scan modes other than regular and irregular end here without a message.
    if (source.GetScanMode() != kScanRegular)
        return result;

    auto out = std::make_unique<CVamasFile>();
    CVamasExp& header = out->GetExperiment();
    header = source;
    std::string label_name;
    file.GetLabelVariableName(label_name);
    header.ClearExperimentalVariables();
    header.AddExperimentalVariable(label_name, kUnitsDimensionless);
    // The mode is set before the tiles are merged because MergeTile hands this header to each new
    // block.
    header.SetScanMode(kScanIrregular);
    header.SetExperimentMode(kModeNORM);
    out->SetSourceAnalyserAngle(file.GetSourceAnalyserAngle());
    std::vector<std::string> lines;
    source.GetCommentLines(lines);
    for (const std::string& line : lines) {
        if (!qx::Contains(line, "FileDesc:"))
            continue;
        // The text after the first colon is the description: "FileDesc: run 3" gives "run 3".
        // Blank ones are passed over.
        const std::string text = qx::Trim(line.substr(line.find(':') + 1));
        if (!text.empty())
            out->SetFileDescription(text);
    }
    if (!out->SetNumberOfBlocks(counted))
        return result;
    // Counts output blocks separately from tiles, so an empty tile leaves no gap: tiles 0 and 2
    // fill blocks 0 and 1.
    int index = 0;
    for (const std::vector<int>& tile : tiles) {
        if (tile.empty())
            continue;
        if (!MergeTile(file, tile, header, index, *out->GetBlock(index)))
            return result;
        ++index;
    }
    out->BuildSpectralRegionList();

    // Blanks are replaced only after the last slash, so the folder part still names the same
    // folder: "D:/my data/run 1" becomes "D:/my data/run_1_irregular" before the time stamp is
    // added.
    std::string name = CutExtension(title);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0)
        name = BlanksToUnderscores(name);
    else
        name = name.substr(0, slash + 1) + BlanksToUnderscores(name.substr(slash + 1));
    if (!qx::Contains(name, "_irregular"))
        name += "_irregular";
    name += TimeStamp(when);
    result.Take(std::move(out), name, name + ".vms");
    return result;
}

}  // namespace dataops
