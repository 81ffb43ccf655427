/*
 * Changes VAMAS image blocks in place, pixel by pixel: a second block is combined into a first, or
 * the intensity of a reference image is shared out over several selected images. Both entry points
 * first check the blocks they need, then call BeginInPlace with the history text, and only then
 * write values, so a refused call leaves the data as it was. The returned result tells the caller
 * whether values changed, whether to refresh and which message to show.
 */
#include "images/ImageArithmetic.h"

#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace images {

namespace {

// Blocks are named by their index in the file, first operand first. A code without its own case
// reads as a sum, matching the default in Combine.
std::string HistoryLine(int code, int a, int b, const CHillParameters& hill)
{
    switch (code) {
    case kImageDifference:
        return qx::Format("calc Image Processing: vb%d - vb%d", a, b);
    case kImageProduct:
        return qx::Format("calc Image Processing: vb%d x vb%d", a, b);
    case kImageQuotient:
        return qx::Format("calc Image Processing: vb%d / vb%d", a, b);
    case kImageRelativeDifference:
        return qx::Format("calc Image Processing: (vb%d - vb%d)/ vb%d", a, b, b);
    case kImageHill: {
        // The angle goes to radians and back, so the line shows degrees: 60 becomes 1.0472 and
        // prints as 60.
        const double pi = 4.0 * std::atan(1.0);
        const double radians = hill.angle_degrees * pi / 180.0;
        return qx::Format("calc Image Processing: %lg * cos (%lg) log(1 + vb%d / vb%d)", hill.length,
                          radians * 180.0 / pi, a, b);
    }
    default:
        return qx::Format("calc Image Processing: vb%d + vb%d", a, b);
    }
}

// One point of a two-operand operation.
double Combine(int code, double a, double b, double hill_factor)
{
    // Tested ahead of the general rule for b: both values must exceed kTiny, which keeps the
    // logarithm defined, and other pixels become 0 instead of keeping a. With a = b the result is
    // 0.693 times the factor.
    if (code == kImageHill)
        return (a > kTiny && b > kTiny) ? hill_factor * std::log(1.0 + a / b) : 0.0;
    // Where b is zero (or not a number) a keeps its value, also in a product.
    if (!(std::fabs(b) > kTiny))
        return a;
    // Here b is larger than kTiny in size, so both divisions are defined: a = 6 and b = 4 give a
    // quotient of 1.5 and a relative difference of 0.5.
    switch (code) {
    case kImageDifference:
        return a - b;
    case kImageProduct:
        return a * b;
    case kImageQuotient:
        return a / b;
    case kImageRelativeDifference:
        return (a - b) / b;
    default:
        return a + b;
    }
}

}  // namespace

CInPlaceResult ImageArithmetic(CVamasFile* file, const std::vector<int>& tile_blocks, int code,
                               const CHillParameters& hill)
{
    CInPlaceResult result;
    if (code < kImageSum || code > kImageHill)
        code = kImageSum;
    if (file == nullptr || tile_blocks.size() != 2) {
        result.refresh = true;
        return result;
    }
    CVamasBlock* a = file->GetBlock(tile_blocks[0]);
    CVamasBlock* b = file->GetBlock(tile_blocks[1]);
    if (a == nullptr || b == nullptr)
        return result;
    const int variables = a->GetNumberOfCorrespondingVariables();
    // The pairs that do not match end silently.
    if (variables != b->GetNumberOfCorrespondingVariables())
        return result;
    const bool irregular = file->GetExperiment().GetScanMode() == 1;
    const int abscissa = a->GetAbscissaVariableIndex();
    // Checked before the history line, and every variable before any value
    // changes, so that a refused pair leaves no line and no half-done block.
    if (irregular && abscissa >= 0 && b->GetAbscissaVariableIndex() >= 0 && abscissa != b->GetAbscissaVariableIndex())
        return result;
    std::vector<int> used;
    for (int v = 0; v < variables; ++v) {
        // The abscissa holds positions, not intensities, so it stays out of the arithmetic.
        if (irregular && v == abscissa)
            continue;
        int na = 0;
        int nb = 0;
        const double* va = nullptr;
        const double* vb = nullptr;
        if (!static_cast<const CVamasBlock*>(a)->GetOrdinateArray(v, na, va) ||
            !static_cast<const CVamasBlock*>(b)->GetOrdinateArray(v, nb, vb) || va == nullptr || vb == nullptr)
            return result;
        if (na != nb)
            return result;
        used.push_back(v);
    }
    BeginInPlace(*a, HistoryLine(code, tile_blocks[0], tile_blocks[1], hill));
    const double pi = 4.0 * std::atan(1.0);
    // The same for each pixel, so worked out once: length 3 at 60 degrees gives 1.5.
    const double hill_factor = hill.length * std::cos(hill.angle_degrees * pi / 180.0);
    for (int v : used) {
        int na = 0;
        int nb = 0;
        double* va = nullptr;
        const double* vb = nullptr;
        // Fetched after BeginInPlace, for writing. The check loop matched the lengths, so na
        // bounds both arrays.
        a->GetOrdinateArray(v, na, va);
        static_cast<const CVamasBlock*>(b)->GetOrdinateArray(v, nb, vb);
        for (int i = 0; i < na; ++i)
            va[i] = Combine(code, va[i], vb[i], hill_factor);
    }
    result.changed = true;
    result.refresh = true;
    return result;
}

CInPlaceResult ImageProportion(CVamasFile* file, const std::vector<int>& tile_blocks, const std::vector<int>& selected)
{
    CInPlaceResult result;
    if (file == nullptr)
        return result;
    if (tile_blocks.size() != 1) {
        result.message = "Please enter one and only one image in the Active Tile.";
        return result;
    }
    if (selected.empty())
        return result;
    if (selected.size() == 1) {
        result.message = "Please select two or more images in the Browser.";
        return result;
    }
    const CVamasBlock* reference = file->GetBlock(tile_blocks[0]);
    int n = 0;
    const double* r = nullptr;
    if (reference == nullptr || !reference->GetOrdinateArray(reference->GetActiveVariableIndex(), n, r) || r == nullptr)
        return result;
    std::vector<double*> images;
    for (int index : selected) {
        CVamasBlock* block = file->GetBlock(index);
        int count = 0;
        double* values = nullptr;
        if (block == nullptr || !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values) ||
            values == nullptr)
            return result;
        if (count != n) {
            result.message = "Images must have the same number of pixels.";
            return result;
        }
        // The reference is read while the selected images are written. If it were one of them, its
        // pixel would change before the remaining shares were taken from it.
        if (index == tile_blocks[0]) {
            result.message = "Please deselect the VAMAS Block displayed in the Active Tile.";
            return result;
        }
        images.push_back(values);
    }
    for (int index : selected)
        BeginInPlace(*file->GetBlock(index), qx::Format("calc Image Processing: proportion vb%d", tile_blocks[0]));
    // Saving the originals may not move the current arrays, but fetch them
    // again all the same.
    for (std::size_t k = 0; k < selected.size(); ++k) {
        CVamasBlock* block = file->GetBlock(selected[k]);
        int count = 0;
        block->GetOrdinateArray(block->GetActiveVariableIndex(), count, images[k]);
    }
    // The sum must be complete before the first share is written, because each share overwrites a
    // value that went into it.
    for (int p = 0; p < n; ++p) {
        double sum = 0.0;
        for (double* values : images)
            if (values[p] > 0.0)
                sum += values[p];
        for (double* values : images) {
            const double v = values[p];
            // With r = 100 and values 30, 10 and -5 the sum is 40 and the images receive 75, 25
            // and 0, which add up to r again.
            values[p] = (sum > kTiny && v > 0.0 && r[p] > 0.0) ? r[p] * v / sum : 0.0;
        }
    }
    result.changed = true;
    result.refresh = true;
    return result;
}

}  // namespace images
