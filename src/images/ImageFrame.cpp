/*
 * Gives the image operations their common ground: reading a block as a width x height grid, and
 * building a new file of result images and opening it. Results come about in two ways:
 * BuildResultImages sets up fresh blocks and lets callbacks choose their size and fill them, while
 * CopyImagesToResult copies whole blocks for the caller to change. Both start from NewResultFile
 * and end, directly or through the caller, in DeliverResult, which takes over the file. Until then
 * the file belongs to a unique_ptr, so an early return discards it.
 */
#include "images/ImageFrame.h"

#include "processing/BlockPropagation.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasVocabulary.h"

#include <chrono>
#include <limits>

namespace images {

namespace {

// One body for const and non-const blocks. Succeeds only when width x height equals the number of
// values, so users of the image may index the whole grid; `image` is left alone on failure.
template <typename Block, typename Values>
bool ReadImage(Block& block, int variable, CImage& image)
{
    const int v = variable < 0 ? block.GetActiveVariableIndex() : variable;
    int count = 0;
    Values values = nullptr;
    if (!block.GetOrdinateArray(v, count, values) || values == nullptr || count <= 0)
        return false;
    int w = 0;
    int h = 0;
    if (!block.GetImageDimensions(w, h) || w <= 0 || h <= 0 || static_cast<long long>(w) * h != count)
        return false;
    image.width = w;
    image.height = h;
    // The pointer is the one the block handed out, with const cast away. An image read from a
    // const block must therefore only be read.
    image.values = const_cast<double*>(values);
    return true;
}

}  // namespace

bool WithinPixelLimit(int width, int height)
{
    // Multiplied as long long because 65536 x 65536 would already overflow an int. A size of zero
    // passes.
    return width >= 0 && height >= 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

// Needs at least two blocks in one of the two map modes, all of one size above 1 x 1. `width` and
// `height` may have been set even when the answer is false.
bool SameGridImages(const CVamasFile& file, const std::vector<int>& blocks, int& width, int& height)
{
    if (blocks.size() < 2)
        return false;
    const int mode = file.GetExperiment().GetExperimentMode();
    if (mode != kModeMAP && mode != kModeMAPSV)
        return false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = file.GetBlock(blocks[i]);
        int w = 0;
        int h = 0;
        if (block == nullptr || !block->GetImageDimensions(w, h))
            return false;
        if (i == 0) {
            width = w;
            height = h;
        } else if (w != width || h != height) {
            return false;
        }
    }
    return width > 1 && height > 1;
}

long long NowSeconds()
{
    using namespace std::chrono;
    // A steady clock has no calendar meaning, so only differences between two calls are of use.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

bool GetImage(CVamasBlock& block, int variable, CImage& image)
{
    return ReadImage<CVamasBlock, double*>(block, variable, image);
}

bool GetImage(const CVamasBlock& block, int variable, CImage& image)
{
    return ReadImage<const CVamasBlock, const double*>(block, variable, image);
}

// To be called before the values are changed, while the block still holds the data to be saved.
void BeginInPlace(CVamasBlock& block, const std::string& history)
{
    block.SaveOriginalData();
    block.InsertHistoryEntry(-1, history);
}

// Swaps the extension for the suffix: "scan.vms" with "_CPS" gives "scan_CPS". With `once`, a name
// that already holds the suffix anywhere after its first character gets no second one, so
// "scan_CPS.vms" gives "scan_CPS" again.
std::string ResultTitle(const std::string& source_title, const std::string& suffix, bool once)
{
    std::string name = source_title;
    const std::size_t dot = name.rfind('.');
    // A dot in first place is part of the name, not the start of an extension.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (once) {
        const std::size_t at = name.find(suffix, 1);
        if (at != std::string::npos)
            return name;
    }
    return name + suffix;
}

std::unique_ptr<CVamasFile> NewResultFile(const CVamasFile& source, int blocks)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment() = source.GetExperiment();
    file->CopyFileInfo(&source);
    if (!file->SetNumberOfBlocks(blocks))
        return nullptr;
    return file;
}

bool SetUpResultImage(CVamasFile& result, int result_index, const CVamasFile& source, int source_index, int width,
                      int height)
{
    CVamasBlock* block = result.GetBlock(result_index);
    const CVamasBlock* from = source.GetBlock(source_index);
    // A block's values are counted in an int.
    if (block == nullptr || from == nullptr || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > std::numeric_limits<int>::max())
        return false;
    // The header copy comes first; the single "Intensity" variable and the new size are then set
    // over what it brought along.
    block->CopyHeaderFrom(*from, source.GetExperiment(), result_index, 0, 0, 0);
    block->SetNumberOfCorrespondingVariables(1);
    block->SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block->AllocateOrdinates(width * height);
    block->SetImageDimensions(width, height);
    double label = 0.0;
    if (source.GetBlockLabelVariableValue(source_index, &label))
        block->SetExperimentalVariableValue(label);
    int count = 0;
    double* values = nullptr;
    return block->GetOrdinateArray(0, count, values) && count == width * height;
}

bool DeliverResult(const CImageSource& source, std::unique_ptr<CVamasFile> file, const std::string& suffix, bool once)
{
    if (source.documents == nullptr || file == nullptr)
        return false;
    const std::string name = ResultTitle(source.title, suffix, once);
    // The region list, path and block numbers are put in order while the file is still owned here;
    // after the move it can no longer be touched.
    file->BuildSpectralRegionList();
    file->SetPath(name);
    file->RenumberBlocks();
    return source.documents->OpenNewDocument(std::move(file), name);
}

// `plan` is asked once per source image for the result size, then `fill` is called per_source
// times with the same plan. Result images stay grouped by source: with per_source 2, source 1
// fills results 2 and 3. The return value is 1 or 0, not a number of images.
int BuildResultImages(const CImageSource& source, const std::vector<int>& blocks, int per_source,
                      const std::string& suffix, const ResultPlanFn& plan, const ResultFillFn& fill, bool once)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() || per_source < 1)
        return 0;
    // Widened before multiplying, so that the comparison with the block limit sees the true total.
    const long long total = static_cast<long long>(blocks.size()) * per_source;
    if (total > CVamasFile::kMaxBlocks)
        return 0;
    auto result = NewResultFile(*source.file, static_cast<int>(total));
    if (!result)
        return 0;
    int j = 0;
    for (int index : blocks) {
        const CVamasBlock* from = source.file->GetBlock(index);
        CImage in;
        if (from == nullptr || !GetImage(*from, 0, in))
            return 0;
        CResultPlan p;
        if (!plan(*from, in.width, in.height, p))
            return 0;
        for (int k = 0; k < per_source; ++k, ++j) {
            if (!SetUpResultImage(*result, j, *source.file, index, p.width, p.height))
                return 0;
            CVamasBlock& block = *result->GetBlock(j);
            int count = 0;
            double* out = nullptr;
            // Needs no check of its own: SetUpResultImage has just confirmed that these values
            // exist and number width x height.
            block.GetOrdinateArray(0, count, out);
            fill(in, block, *from, k, out, p);
        }
    }
    return DeliverResult(source, std::move(result), suffix, once) ? 1 : 0;
}

std::unique_ptr<CVamasFile> CopyImagesToResult(const CImageSource& source, const std::vector<int>& blocks,
                                               bool label_by_file)
{
    // Checked before any copying, as the result could not be opened without a document host.
    if (source.file == nullptr || source.documents == nullptr || blocks.empty())
        return nullptr;
    auto result = NewResultFile(*source.file, static_cast<int>(blocks.size()));
    if (!result)
        return nullptr;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CVamasBlock* from = source.file->GetBlock(blocks[i]);
        CVamasBlock* block = result->GetBlock(static_cast<int>(i));
        if (from == nullptr || block == nullptr)
            return nullptr;
        block->CopyFrom(*from, source.file->GetExperiment(), static_cast<int>(i), 0, 0, 0);
        PropagateFrom(*block, from, {.regions = true});
        double label = 0.0;
        // The label is set again on the copy, through the file or on the block itself as the
        // caller chose; a source without one leaves the copy as it is.
        if (source.file->GetBlockLabelVariableValue(blocks[i], &label)) {
            if (label_by_file)
                result->SetBlockLabelVariableValue(static_cast<int>(i), label);
            else
                block->SetExperimentalVariableValue(label);
        }
    }
    return result;
}

}  // namespace images
