#include "images/ImageFilters.h"

#include "images/ImageKernels.h"
#include "platform/StringUtil.h"

#include <algorithm>

namespace images {

namespace {

// Every tile block as an image of its active variable; false when one is not.
bool CheckImages(CVamasFile& file, const std::vector<int>& tile_blocks)
{
    for (int index : tile_blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        CImage image;
        if (block == nullptr || !GetImage(*block, -1, image))
            return false;
    }
    return true;
}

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
    if (file == nullptr) {
        result.refresh = true;
        return result;
    }
    if (tile_blocks.empty())
        return result;
    if (!CheckImages(*file, tile_blocks)) {
        result.message = "The active tile holds a block that is not an image: no image was filtered.";
        return result;
    }
    for (int index : tile_blocks) {
        CVamasBlock& block = *file->GetBlock(index);
        BeginInPlace(block, history);
        CImage image;
        GetImage(block, -1, image);
        RunKernel(image, code, fraction);
    }
    result.changed = true;
    result.refresh = true;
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
    return Run(file, tile_blocks, code, percent / 100.0, history);
}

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
