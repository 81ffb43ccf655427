/*
 * Turns blocks of a source file into new result files and hands each to DeliverResult with a
 * suffix for its name. The conversions follow one pattern: check the source, create a result file,
 * fill its blocks and deliver it last. The result is held by a unique pointer until then, so a
 * failure on the way discards it and opens nothing. Results are written only into the new blocks,
 * and the source supplies headers, values and labels.
 */
#include "images/ImageViewConversions.h"

#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"

#include <utility>

namespace images {

namespace {

// The active variable's values of a block, or false.
bool ActiveValues(const CVamasBlock& block, int& count, const double*& values)
{
    // The outputs are reset first, so the null test below cannot be satisfied by a pointer the
    // caller had left in the variable.
    values = nullptr;
    count = 0;
    return block.GetOrdinateArray(block.GetActiveVariableIndex(), count, values) && values != nullptr;
}

std::string Label(const CVamasBlock& block, bool species)
{
    std::string text;
    if (species)
        block.GetSpeciesLabel(text);
    else
        block.GetTransitionLabel(text);
    return text;
}

}  // namespace

// Runs over the blocks twice: the first pass compares each with the first block, the second copies
// the values. Three blocks of 50 values become one block with 3 variables of 50 values each. The
// order of the list decides the order of the variables.
bool BlocksToCorrespondingVariables(const CImageSource& source, const std::vector<int>& blocks, std::string* message)
{
    // Cleared before any check, so text found after the call belongs to this call.
    if (message)
        message->clear();
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() ||
        blocks.size() > static_cast<std::size_t>(CVamasFile::kMaxBlocks))
        return false;
    const CVamasFile& file = *source.file;
    int points = 0;
    std::string species, transition;
    for (std::size_t j = 0; j < blocks.size(); ++j) {
        const CVamasBlock* block = file.GetBlock(blocks[j]);
        int count = 0;
        const double* values = nullptr;
        if (block == nullptr || !ActiveValues(*block, count, values))
            return false;
        // The first block sets the labels and the length that all the others must match.
        if (j == 0) {
            points = count;
            species = Label(*block, true);
            transition = Label(*block, false);
        } else if (Label(*block, true) != species || Label(*block, false) != transition || count != points) {
            if (message)
                *message = kJoinMismatchMessage;
            return false;
        }
    }
    if (points <= 0)
        return false;

    const int m = static_cast<int>(blocks.size());
    auto result = NewResultFile(file, 1);
    if (!result)
        return false;
    const CVamasBlock& first = *file.GetBlock(blocks[0]);
    CVamasBlock& joined = *result->GetBlock(0);
    // The header is copied before the variables are set up, because the calls below have to
    // override what belongs to the single source block.
    joined.CopyHeaderFrom(first, result->GetExperiment(), 0, 0, 0, 0);
    joined.SetNumberOfCorrespondingVariables(m);
    for (int k = 0; k < m; ++k)
        joined.SetCorrespondingVariable(k, "Intensity", kUnitsDimensionless);
    // The active index has to lie within the new variables: with m = 3 an index of 4 becomes 2,
    // and a negative one becomes 0.
    if (joined.GetActiveVariableIndex() > m - 1)
        joined.SetActiveVariableIndex(m - 1);
    if (joined.GetActiveVariableIndex() < 0)
        joined.SetActiveVariableIndex(0);
    // The storage is requested after the number of variables is set, since the loop below expects
    // an array of this length for each of the m variables.
    joined.AllocateOrdinates(points);
    joined.SetExperimentalVariableValue(0.0);
    joined.SetAbscissaFromVariable(first.HasAbscissaVariable());
    for (int k = 0; k < m; ++k) {
        const CVamasBlock* block = file.GetBlock(blocks[k]);
        int count = 0;
        const double* values = nullptr;
        double* out = nullptr;
        int out_count = 0;
        // The length of the target is compared again because the copy loop writes exactly that
        // many values.
        if (block == nullptr || !ActiveValues(*block, count, values) || count < 1 ||
            !joined.GetOrdinateArray(k, out_count, out) || out == nullptr || out_count != points)
            return false;
        double label = 0.0;
        file.GetBlockLabelVariableValue(blocks[k], &label);
        // The number in the comment is the position in the list and not the block index: for
        // blocks 7 and 2, CV0 carries the label value of block 7.
        joined.AddCommentLine(qx::Format("Exp variable CV%d = %lg", k, label));
        for (int i = 0; i < points; ++i)
            out[i] = values[i];
    }
    return DeliverResult(source, std::move(result), "_VB_CV");
}

// Creates a file with as many blocks as the source and fills them index by index. One missing
// block on either side gives up the whole copy. The caller owns the result and can still alter it
// before it is delivered.
std::unique_ptr<CVamasFile> NormalisedCopy(CVamasFile& file)
{
    const int n = file.GetNumberOfBlocks();
    if (n < 1)
        return nullptr;
    auto result = NewResultFile(file, n);
    if (!result)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        CVamasBlock* to = result->GetBlock(i);
        CVamasBlock* from = file.GetBlock(i);
        if (to == nullptr || from == nullptr)
            return nullptr;
        // The block itself is copied first; the two propagation calls then work on this copy,
        // taking the processing, regions, components and annotations from the source block.
        to->CopyFrom(*from, file.GetExperiment(), i, 0, 1, 1);
        PropagateFrom(*to, from,
                      {.processing = true, .regions = true, .components = true, .iterate = true, .prefit = true},
                      &file.GetLibraries());
        PropagateAnnotationsFrom(*to, from);
    }
    return result;
}

bool CopyFileToNormDocument(const CImageSource& source, const std::function<void(CVamasFile&)>& prepare)
{
    if (source.file == nullptr || source.documents == nullptr)
        return false;
    std::unique_ptr<CVamasFile> result = NormalisedCopy(*source.file);
    if (!result)
        return false;
    // An empty function object would throw when called, hence the test. The callback sees only the
    // copy, and it runs before ownership moves to DeliverResult.
    if (prepare)
        prepare(*result);
    return DeliverResult(source, std::move(result), kNormSuffix);
}

// Collects a centre and background pair for each region, sorts the pairs by centre and writes them
// as a block of two variables. Regions centred at 30, 10 and 20 come out as points 1, 2 and 3 with
// energies 10, 20 and 30.
bool RegionCentresToSpectrum(const CImageSource& source, int block_index)
{
    if (source.file == nullptr || source.documents == nullptr)
        return false;
    const CVamasBlock* block = source.file->GetBlock(block_index);
    if (block == nullptr || block->GetNumberOfRegions() < 3)
        return false;
    const int r = block->GetNumberOfRegions();
    std::vector<std::pair<double, double>> points;  // (centre, background)
    for (int i = 0; i < r; ++i) {
        const CQuantRegion* region = block->GetRegion(i);
        if (region == nullptr)
            return false;
        // The midpoint does not depend on which limit is larger: 90 to 100 and 100 to 90 both give
        // 95.
        const double centre = 0.5 * (region->GetStart() + region->GetEnd());
        // Centre and background are stored as a pair so that the sort below moves them together.
        points.emplace_back(centre, block->GetBackgroundAt(centre));
    }
    // Ascending centres; equal centres keep their region order.
    for (int j = 0; j < r; ++j)
        for (int k = 0; k + 1 < r - j; ++k)
            if (points[k].first > points[k + 1].first)
                std::swap(points[k], points[k + 1]);

    auto result = NewResultFile(*source.file, 1);
    if (!result)
        return false;
    result->GetExperiment().SetScanMode(kScanRegular);
    result->GetExperiment().SetExperimentMode(kModeNORM);
    CVamasBlock& out = *result->GetBlock(0);
    out.SetBlockIdentifier(block->GetBlockIdentifier());
    out.SetTechnique(block->GetTechnique());
    out.SetAnalyserMode(block->GetAnalyserMode());
    std::string text;
    block->GetAnalysisSourceLabel(text);
    out.SetAnalysisSourceLabel(text);
    out.SetSpeciesLabel(Label(*block, true));
    out.SetTransitionLabel(Label(*block, false));
    double energy = 0.0;
    if (!block->GetSourceEnergy(energy))
        energy = 0.0;
    out.SetSourceEnergy(energy);
    // Centres need not be evenly spaced, which a start and an increment cannot express. The
    // abscissa therefore just counts the points from 1, and the centres go into variable 1.
    out.SetAbscissaStart(1.0);
    out.SetAbscissaIncrement(1.0);
    out.SetAbscissaLabel("Region Index");
    out.SetSignalCollectionTime(1.0);
    out.SetNumberOfScans(1);
    out.SetNumberOfCorrespondingVariables(2);
    out.SetCorrespondingVariable(0, "counts", kUnitsDimensionless);
    out.SetCorrespondingVariable(1, "Kinetic Energy", kUnitsEV);
    out.AllocateOrdinates(r);
    out.SetExperimentalVariableValue(0.0);
    int count0 = 0, count1 = 0;
    double* intensities = nullptr;
    double* energies = nullptr;
    // Both arrays must hold exactly r values, as the loop below writes r points into each.
    if (!out.GetOrdinateArray(0, count0, intensities) || !out.GetOrdinateArray(1, count1, energies) ||
        intensities == nullptr || energies == nullptr || count0 != r || count1 != r)
        return false;
    for (int i = 0; i < r; ++i) {
        intensities[i] = points[i].second;
        energies[i] = points[i].first;
    }
    return DeliverResult(source, std::move(result), "_regions");
}

// Point i of the reference is applied to block i of the source, by position alone; the energies
// are not compared with the images and serve only for the identifiers. The reference must be in
// the same order as the blocks.
bool CorrectImagesForTransmission(const CVamasBlock& reference, const CImageSource& source)
{
    if (source.file == nullptr || source.documents == nullptr)
        return false;
    const CVamasFile& file = *source.file;
    const int n = file.GetNumberOfBlocks();
    if (n < 2)
        return false;
    int count_t = 0, count_e = 0;
    const double* transmission = nullptr;
    const double* energies = nullptr;
    // Both variables need one point for each block, because they are indexed by block number
    // below.
    if (!reference.GetOrdinateArray(0, count_t, transmission) || !reference.GetOrdinateArray(1, count_e, energies) ||
        transmission == nullptr || energies == nullptr || count_t != n || count_e != n)
        return false;
    // The grid check takes a list of block indices, so every block of the file is listed.
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        all[static_cast<std::size_t>(i)] = i;
    int width = 0, height = 0;
    if (!SameGridImages(file, all, width, height))
        return false;

    auto result = NewResultFile(file, n);
    if (!result)
        return false;
    // Widened before multiplying, so a large grid cannot overflow an int before it is compared
    // with the number of values.
    const long long pixels = static_cast<long long>(width) * height;
    for (int i = 0; i < n; ++i) {
        const CVamasBlock& from = *file.GetBlock(i);
        CVamasBlock& to = *result->GetBlock(i);
        // The data come over with the copy and are then divided in place, which leaves the source
        // image as it was.
        to.CopyFrom(from, file.GetExperiment(), i, 0, 0, 0);
        int count = 0;
        double* values = nullptr;
        if (!to.GetOrdinateArray(0, count, values) || values == nullptr || count != pixels)
            return false;
        // Without scans or a collection time the dwell time reads as 1 s.
        double dwell = 1.0;
        to.GetTotalDwellTime(dwell);
        const double t = transmission[i];
        for (int k = 0; k < count; ++k) {
            // A pixel of 1200 with a dwell time of 2 and a transmission of 0.8 becomes 1200 / 2 /
            // 0.8 = 750. The comparisons are false for NaN as well, so such a pixel also becomes
            // 1.
            const double v = values[k];
            values[k] = (v > 0.0 && dwell > kTiny && t > kTiny) ? v / dwell / t : 1.0;
        }
        // The reference energy is appended to the copied identifier, so "A" with an energy of
        // 986.6 reads "A 986.6".
        to.SetBlockIdentifier(to.GetBlockIdentifier() + qx::Format(" %lg", energies[i]));
        if (to.GetNumberOfExperimentalVariableValues() > 0)
            to.SetExperimentalVariableValueAt(
                0, from.GetNumberOfExperimentalVariableValues() > 0 ? from.GetExperimentalVariableValueAt(0) : 0.0);
    }
    return DeliverResult(source, std::move(result), "_TransmissionImages");
}

}  // namespace images
