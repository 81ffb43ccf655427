/*
 * Runs one of seven smoothing or outlier kernels over the images of a tile, changing their values
 * in place. The public functions bring the filter code into range, word the history entry and turn
 * a percentage into a fraction; Run then walks the blocks and RunKernel picks the kernel. The
 * returned flags tell the caller whether values were changed and whether to draw again.
 */
#include "images/ImageFilters.h"

#include "images/ImageKernels.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace images {

namespace {

// `fraction` matters to codes 4 to 7 only; the means ignore it.
void RunKernel(const CImage& image, int code, double fraction)
{
    switch (code) {
    case 2:
        Mean3x3(image.values, image.width, image.height);
        break;
    case 3:
        SeparableMean(image.values, image.width, image.height);
        break;
    case 4:
        RelativeSpikeFilter(image.values, image.width, image.height, fraction);
        break;
    case 5:
        OutlierFilter(image.values, image.width, image.height, fraction);
        break;
    case 6:
        PositiveSpikeFilter(image.values, image.width, image.height, fraction);
        break;
    case 7:
        FlatOutlierFilter(image.values, image.width, image.height, fraction);
        break;
    default:
        MeanInner3x3(image.values, image.width, image.height);
        break;
    }
}

CInPlaceResult Run(CVamasFile* file, const std::vector<int>& tile_blocks, int code, double fraction,
                   const std::string& history)
{
    CInPlaceResult result;
    // Without a file nothing is changed, yet a redraw is still asked for.
    if (file == nullptr) {
        result.refresh = true;
        return result;
    }
    // Block by block; a block that is no image ends the run silently, the
    // blocks before it filtered. The tiles are drawn again after a full run,
    // and after a stop when they show filtered blocks.
    bool stopped = false;
    for (int index : tile_blocks) {
        CVamasBlock* block = file->GetBlock(index);
        if (block == nullptr) {
            stopped = true;
            break;
        }
        // Must come before the kernel, which overwrites the values through the image's pointer.
        block->SaveOriginalData();
        CImage image;
        if (!GetImage(*block, -1, image)) {
            stopped = true;
            break;
        }
        // Entered only once the block has proved to be an image, so a block that stops the run
        // gets no entry.
        block->InsertHistoryEntry(-1, history);
        RunKernel(image, code, fraction);
        result.changed = true;
    }
    // A stop at the very first block gives neither flag; an empty list counts as a full run and
    // gives refresh alone.
    result.refresh = !stopped || result.changed;
    return result;
}

}  // namespace

CInPlaceResult FilterImages(CVamasFile* file, const std::vector<int>& tile_blocks, int code)
{
    if (code < 1 || code > 4)
        code = 1;
    return Run(file, tile_blocks, code, 0.5, qx::Format("calc Image Filter %d", code));
}

CInPlaceResult FilterImageOutliers(CVamasFile* file, const std::vector<int>& tile_blocks, int code, double percent)
{
    if (code < 1 || code > 7)
        code = 1;
    std::string history;
    if (code <= 3)
        history = qx::Format("calc Image Filter %d", code);
    else if (code == 4)
        history = qx::Format("calc Image Filter Spikes [%lg]", percent);
    else
        history = qx::Format("calc Image Filter Outliers [%lg]", percent);
    // The kernels take a fraction: 50 percent becomes 0.5, the value FilterImages uses.
    return Run(file, tile_blocks, code, percent / 100.0, history);
}

// Each pass filters the output of the one before and adds its own history entry. A pass that
// changed nothing ends the loop, and the flags returned are those of the last pass run.
CInPlaceResult RepeatImageOutlierFilter(CVamasFile* file, const std::vector<int>& tile_blocks, int code,
                                        double percent, int iterations)
{
    const int passes = std::clamp(iterations, 1, 100);
    CInPlaceResult result;
    for (int i = 0; i < passes; ++i) {
        result = FilterImageOutliers(file, tile_blocks, code, percent);
        if (!result.changed)
            break;
    }
    return result;
}

}  // namespace images
