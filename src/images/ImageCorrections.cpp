/*
 * Makes corrected copies of a set of images and opens them as a new document. The public functions
 * check the source blocks and gather what they need from them first, then hand CopyImages a small
 * function that changes the values of one copy. CopyImages has the blocks copied, runs that
 * function on each copy and delivers the result only when no copy failed, so a failure opens
 * nothing.
 */
#include "images/ImageCorrections.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <functional>

namespace images {

namespace {

// Copies of the images whose values (variable `variable`, -1 active) `fix`
// changes, delivered with `comment` added to the file comment.
using FixFn = std::function<void(CVamasBlock& copy, double* values, int count)>;

// `fix` runs on one copy after another before this returns, so it may hold references to the
// caller's data. A copy without values for the chosen variable ends the work, and the unfinished
// result is freed with its unique_ptr.
bool CopyImages(const CImageSource& source, const std::vector<int>& blocks, const std::string& suffix,
                const std::string& comment, int variable, bool label_by_file, const FixFn& fix)
{
    auto result = CopyImagesToResult(source, blocks, label_by_file);
    if (!result)
        return false;
    for (int i = 0; i < result->GetNumberOfBlocks(); ++i) {
        CVamasBlock& block = *result->GetBlock(i);
        const int v = variable < 0 ? block.GetActiveVariableIndex() : variable;
        int count = 0;
        double* values = nullptr;
        if (!block.GetOrdinateArray(v, count, values) || values == nullptr)
            return false;
        fix(block, values, count);
    }
    if (!comment.empty())
        result->GetExperiment().AddCommentLine(comment);
    return DeliverResult(source, std::move(result), suffix);
}

}  // namespace

bool ImagesToCountsPerSecond(const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr)
        return false;
    // Every image needs a dwell time before anything is made.
    for (int index : blocks) {
        const CVamasBlock* block = source.file->GetBlock(index);
        double dwell = 0.0;
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // times.
        if (block == nullptr || !block->GetTotalDwellTime(dwell) || !(dwell >= 1e-200))
            return false;
    }
    return CopyImages(source, blocks, "_CPS", {}, 0, true, [](CVamasBlock& copy, double* values, int count) {
        double dwell = 1.0;
        // Read before the scans and collection time are reset to 1 below. With 4 scans of 0.5 s
        // the dwell time is 2 s, so a value of 100 becomes 50.
        copy.GetTotalDwellTime(dwell);
        for (int k = 0; k < count; ++k)
            values[k] /= dwell;
        copy.SetNumberOfScans(1);
        copy.SetSignalCollectionTime(1.0);
        copy.SetBlockIdentifier(copy.GetBlockIdentifier() + " CPS");
    });
}

bool ThresholdImages(const CImageSource& source, const std::vector<int>& blocks, double threshold)
{
    return CopyImages(source, blocks, "_Threshold", qx::Format("Threshold = %lg", threshold), 0, true,
                      [threshold](CVamasBlock&, double* values, int count) {
                          // A value equal to the threshold stays. With a threshold of -5, a value
                          // of -6 becomes 0 while -3 is kept.
                          for (int k = 0; k < count; ++k)
                              if (values[k] < threshold)
                                  values[k] = 0.0;
                      });
}

bool RemoveImageOffset(const CImageSource& source, const std::vector<int>& blocks, double percent)
{
    if (source.file == nullptr)
        return false;
    // One minimum shared by the images keeps their levels relative to each other: minima of -3 and
    // 2 give low = -3, and the second image then starts at 5.
    double low = 1e200;
    for (int index : blocks) {
        const CVamasBlock* block = source.file->GetBlock(index);
        int count = 0;
        const double* values = nullptr;
        if (block == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) ||
            values == nullptr)
            return false;
        for (int k = 0; k < count; ++k)
            low = std::min(low, values[k]);
    }
    return CopyImages(source, blocks, "_OFFSET", qx::Format("Threshold = %lg", percent), -1, true,
                      [low](CVamasBlock&, double* values, int count) {
                          for (int k = 0; k < count; ++k)
                              values[k] -= low;
                      });
}

bool ZeroOutsideImageMask(const CImageSource& source, const std::vector<int>& blocks, const std::vector<int>& labels,
                          int width, int height)
{
    if (source.file == nullptr || width <= 0 || height <= 0)
        return false;
    double low = 1e200;
    double high = -1e200;
    for (int index : blocks) {
        const CVamasBlock* block = source.file->GetBlock(index);
        CImage image;
        // Matching the label count to the pixel count here lets the fill step below index `labels`
        // by pixel without a check of its own.
        if (block == nullptr || !GetImage(*block, 0, image) || image.width != width || image.height != height ||
            static_cast<long long>(labels.size()) != image.Count())
            return false;
        for (long long k = 0; k < image.Count(); ++k)
            if (labels[static_cast<std::size_t>(k)] >= 0) {
                low = std::min(low, image.values[k]);
                high = std::max(high, image.values[k]);
            }
    }
    double fill = 0.0;
    // In-zone values from -10 to 90 give a fill of -10 - 0.05 x 100 = -15. Untouched start values
    // mean that no pixel lies in a zone, and the fill stays 0.
    if (low != 1e200 && high != -1e200 && low < 0.0)
        fill = low - 0.05 * (high - low);
    return CopyImages(source, blocks, "_ZeroNotFC", {}, 0, false,
                      [&labels, fill](CVamasBlock&, double* values, int count) {
                          for (int k = 0; k < count; ++k)
                              if (labels[static_cast<std::size_t>(k)] < 0)
                                  values[k] = fill;
                      });
}

}  // namespace images
