/*
 * Moves pixels by whole-pixel lookups and hands each changed image to BuildResultImages, which
 * builds the new document. Both operations supply two callbacks: the first accepts an image and
 * fixes the result's size, the second fills the pixels. ShiftImages reads all label values
 * beforehand, because a scaled shift depends on the range of the whole set.
 */
#include "images/ImageShift.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {

// The product is formed in long long, so large dimensions cannot overflow int before the
// comparison.
bool SizeTest(int w, int h)
{
    return w >= 4 && h >= 4 && static_cast<long long>(w) * h <= kMaxPixels;
}

}  // namespace

int ShiftImages(bool scaled, const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2,
                int y2, double va, double vb)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty())
        return 0;
    std::vector<double> labels;
    double lo = 1e200;
    double hi = -1e200;
    for (int index : blocks) {
        double v = 0.0;
        if (source.file->GetBlock(index) == nullptr)
            return 0;
        source.file->GetBlockLabelVariableValue(index, &v);
        labels.push_back(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Equal va and vb leave the label extremes in force. With va above vb the range is negative,
    // and the proportion below still works.
    if (va != vb) {
        lo = va;
        hi = vb;
    }
    const double range = hi - lo;
    // Keeps the division by range defined: equal labels with va == vb give 0 here. The negated
    // test also rejects a NaN range.
    if (scaled && !(std::fabs(range) > 1e-200))
        return 0;
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    // Pairs images with labels by position, so the fill callback must run once per block, in the
    // order of `blocks`.
    std::size_t j = 0;
    return BuildResultImages(
        source, blocks, 1, "_Shifted",
        [](const CVamasBlock&, int w, int h, CResultPlan& p) {
            p.width = w;
            p.height = h;
            return SizeTest(w, h);
        },
        [&](const CImage& in, CVamasBlock&, const CVamasBlock&, int, double* out, const CResultPlan& p) {
            // Labels 10, 20, 30 with va == vb give t = 0, 0.5, 1. Nothing clamps t: with va = 10
            // and vb = 20, label 30 gives t = 2.
            const double t = scaled ? (labels[j++] - lo) / range : 1.0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    // Works backwards from the target pixel, so no target is left unset. With dx =
                    // 3 and t = 0.5, x = 4 looks up 2.5 and reads column 2.
                    const double fx = x - dx * t;
                    const double fy = y - dy * t;
                    double value = in.values[0];
                    // Truncation toward zero: -0.5 reads column 0.
                    if (fx > -1.0 && fy > -1.0 && fx < p.width && fy < p.height)
                        value = in.At(static_cast<int>(fx), static_cast<int>(fy));
                    out[static_cast<std::size_t>(y) * p.width + x] = value;
                }
        });
}

int CopyImageColumns(const CImageSource& source, const std::vector<int>& blocks)
{
    return BuildResultImages(
        source, blocks, 1, "_copy_line",
        [](const CVamasBlock&, int w, int h, CResultPlan& p) {
            p.width = w;
            p.height = h;
            return SizeTest(w, h);
        },
        [](const CImage& in, CVamasBlock&, const CVamasBlock&, int, double* out, const CResultPlan& p) {
            // A width of 5 ends on column 4, which has no right neighbour; the test below keeps
            // its copy from landing in the next row.
            for (int x = 0; x < p.width; x += 2)
                for (int y = 0; y < p.height; ++y) {
                    const double v = in.At(x, y);
                    out[static_cast<std::size_t>(y) * p.width + x] = v;
                    if (x + 1 < p.width)
                        out[static_cast<std::size_t>(y) * p.width + x + 1] = v;
                }
        });
}

}  // namespace images
