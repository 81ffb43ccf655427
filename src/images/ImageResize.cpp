/*
 * Size changes run through BuildResultImages with two callbacks: one plans the result grid from
 * the source size or refuses the image, the other fills the planned pixels in row order. What a
 * refusal means for the whole set is left to the shared builder. RefineByMidpoints does the
 * interpolation for both IncreaseImages and ScaleUpImages, and HalfSize plans both the 2 x 2 sums
 * and the parity split. Since the fill callbacks index the source without checks of their own, the
 * planned size is what keeps them inside it.
 */
#include "images/ImageResize.h"

#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace images {

namespace {

// The signs are tested separately because two negative sides would give a positive product; the
// product is taken in 64 bits so that large sides cannot overflow int.
bool WithinLimit(int w, int h)
{
    return w >= 0 && h >= 0 && static_cast<long long>(w) * h <= kMaxPixels;
}

// Half the grid, for sources of at least 4 x 4 within the size limit.
bool HalfSize(const CVamasBlock&, int w, int h, CResultPlan& p)
{
    if (!WithinLimit(w, h) || w < 4 || h < 4)
        return false;
    // Integer division drops an odd last column or row: 5 x 7 becomes 2 x 3. The highest column
    // read, 2 * (w / 2) - 1, therefore stays below w.
    p.width = w / 2;
    p.height = h / 2;
    return true;
}

}  // namespace

// Every source pixel lands on an even position of the result, and the odd positions between get
// the mean of their two or four neighbours. A row 2 4 8 becomes 2 3 4 6 8. The vector must already
// hold (2 * width - 1) * (2 * height - 1) values.
void RefineByMidpoints(std::vector<double>& values, int width, int height)
{
    const int w2 = 2 * width - 1;
    const int h2 = 2 * height - 1;
    // The result is written over the same storage with a longer row stride, so without this copy
    // source pixels would be overwritten before they are read.
    const std::vector<double> in(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(width) * height);
    auto src = [&](int x, int y) { return in[static_cast<std::size_t>(y) * width + x]; };
    auto dst = [&](int x, int y) -> double& { return values[static_cast<std::size_t>(y) * w2 + x]; };
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            // False in the last column, where x + 1 would leave the source; `down` does the same
            // for the last row.
            const bool right = 2 * x + 1 < w2;
            const bool down = 2 * y + 1 < h2;
            dst(2 * x, 2 * y) = src(x, y);
            if (right)
                dst(2 * x + 1, 2 * y) = 0.5 * (src(x, y) + src(x + 1, y));
            if (down)
                dst(2 * x, 2 * y + 1) = 0.5 * (src(x, y) + src(x, y + 1));
            if (right && down)
                dst(2 * x + 1, 2 * y + 1) = 0.25 * (src(x, y) + src(x + 1, y) + src(x, y + 1) + src(x + 1, y + 1));
        }
}

int ReduceImages(const CImageSource& source, const std::vector<int>& blocks)
{
    return BuildResultImages(
        source, blocks, 1, "_compressed",
        HalfSize,
        [](const CImage& in, CVamasBlock& block, const CVamasBlock& from, int, double* out, const CResultPlan& p) {
            // The regions travel with the reduced image.
            PropagateFrom(block, const_cast<CVamasBlock*>(&from), {.regions = true, .prefit = true});
            // Each result pixel adds four source pixels, so four times the scans keeps the value
            // per scan at the mean of the four: four pixels of 10 in 1 scan give 40 in 4 scans.
            block.SetNumberOfScans(4 * from.GetNumberOfScans());
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    out[static_cast<std::size_t>(y) * p.width + x] = in.At(2 * x, 2 * y) + in.At(2 * x + 1, 2 * y) +
                                                                     in.At(2 * x, 2 * y + 1) +
                                                                     in.At(2 * x + 1, 2 * y + 1);
        });
}

int IncreaseImages(const CImageSource& source, const std::vector<int>& blocks)
{
    return BuildResultImages(
        source, blocks, 1, "_expand",
        [](const CVamasBlock&, int w, int h, CResultPlan& p) {
            // The largest source that fits is 320 x 256, giving 639 x 511. The lower bounds refuse
            // an empty side, which would come out as -1.
            p.width = 2 * w - 1;
            p.height = 2 * h - 1;
            return p.width >= 1 && p.height >= 1 && p.width <= 640 && p.height <= 512;
        },
        [](const CImage& in, CVamasBlock&, const CVamasBlock&, int, double* out, const CResultPlan& p) {
            // Sized for the result, not the source, because the refinement grows the grid in
            // place.
            std::vector<double> work(static_cast<std::size_t>(p.width) * p.height);
            std::copy(in.values, in.values + in.Count(), work.begin());
            RefineByMidpoints(work, in.width, in.height);
            std::copy(work.begin(), work.end(), out);
        });
}

int ScaleUpImages(const CImageSource& source, const std::vector<int>& blocks)
{
    return BuildResultImages(
        source, blocks, 1, "_expand",
        [](const CVamasBlock&, int w, int h, CResultPlan& p) {
            if (w < 1 || h < 1)
                return false;
            const int m = std::max(w, h);
            // A larger side above 514 would need a fractional factor.
            if (m > 514)
                return false;
            int n = 0;
            if (m > 1) {
                // A refinement doubles the side minus one, so the number needed is the base-2
                // logarithm of 257 / (m - 1), rounded up. For 100 x 80, 257 / 99 is about 2.6,
                // which gives 2 refinements, a factor of 4 and a result of 397 x 317. From m = 258
                // upwards the count is 0 and the image is copied at its own size.
                const double refinements = std::ceil(std::log(257.0 / (m - 1)) / std::log(2.0));
                n = refinements > 0.0 ? static_cast<int>(refinements) : 0;
            }
            const long long f = 1LL << n;
            // This closed form equals n steps of w -> 2w - 1, so the loop in the fill callback
            // ends exactly on the planned size.
            const long long w2 = f * (w - 1) + 1;
            const long long h2 = f * (h - 1) + 1;
            if (w2 < 1 || w2 > 640 || h2 < 1 || h2 > 512)
                return false;
            p.width = static_cast<int>(w2);
            p.height = static_cast<int>(h2);
            return true;
        },
        [](const CImage& in, CVamasBlock&, const CVamasBlock&, int, double* out, const CResultPlan& p) {
            std::vector<double> work(static_cast<std::size_t>(p.width) * p.height);
            std::copy(in.values, in.values + in.Count(), work.begin());
            int w = in.width;
            int h = in.height;
            // Both sides are refined together and reach their planned sizes in the same pass; a
            // side of 1 stays 1 throughout. Every intermediate grid fits because `work` has the
            // final size.
            while (w < p.width || h < p.height) {
                RefineByMidpoints(work, w, h);
                w = 2 * w - 1;
                h = 2 * h - 1;
            }
            std::copy(work.begin(), work.end(), out);
        });
}

int SplitImagesIntoFour(const CImageSource& source, const std::vector<int>& blocks)
{
    return BuildResultImages(
        source, blocks, 4, "_x4",
        HalfSize,
        [](const CImage& in, CVamasBlock&, const CVamasBlock&, int k, double* out, const CResultPlan& p) {
            // The low bit of k selects the column parity and the next bit the row parity: k = 2
            // takes the pixels (2x, 2y + 1).
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    out[static_cast<std::size_t>(y) * p.width + x] = in.At(2 * x + k % 2, 2 * y + k / 2);
        });
}

int ReplicateImagePixels(int factor, const CImageSource& source, const std::vector<int>& blocks)
{
    if (factor < 0 || factor > 16 || source.file == nullptr || blocks.empty())
        return 0;
    // The rounded-up quotients are the factors that bring each side to at least 256, and the
    // smaller one is used: 100 x 60 gives 3 and 5, so 3 and a result of 300 x 180. The first image
    // alone decides for the whole set. A derived factor may exceed the limit of 16 on a passed
    // one; the side limit below still applies.
    if (factor == 0) {
        const CVamasBlock* first = source.file->GetBlock(blocks[0]);
        CImage image;
        if (first == nullptr || !GetImage(*first, 0, image))
            return 0;
        const int fx = (256 + image.width - 1) / image.width;
        const int fy = (256 + image.height - 1) / image.height;
        factor = std::min(fx, fy);
    }
    const int f = factor;
    return BuildResultImages(
        source, blocks, 1, "_expand",
        [f](const CVamasBlock&, int w, int h, CResultPlan& p) {
            const long long w2 = static_cast<long long>(f) * w;
            const long long h2 = static_cast<long long>(f) * h;
            if (w < 0 || h < 0 || w2 > 4096 || h2 > 4096 || w2 < 1 || h2 < 1)
                return false;
            p.width = static_cast<int>(w2);
            p.height = static_cast<int>(h2);
            return true;
        },
        [f](const CImage& in, CVamasBlock& block, const CVamasBlock& from, int, double* out, const CResultPlan& p) {
            // The pixel count grows by f * f, so pixels times collection time stays what it was:
            // factor 2 turns 8 s into 2 s.
            block.SetSignalCollectionTime(from.GetSignalCollectionTime() * static_cast<double>(in.Count()) /
                                          (static_cast<double>(p.width) * p.height));
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    out[static_cast<std::size_t>(y) * p.width + x] = in.At(x / f, y / f);
        });
}

int SplitImagesIntoChessBoard(const CImageSource& source, const std::vector<int>& blocks)
{
    return BuildResultImages(
        source, blocks, 16, "_x4",
        [](const CVamasBlock&, int w, int h, CResultPlan& p) {
            // The tile minimum means sides of at least 32. A remainder is cut off at the right and
            // lower edges: a width of 35 gives four tiles of 8 and leaves 3 columns unused.
            if (w <= 0 || h <= 0 || !WithinLimit(w, h) || w / 4 < 8 || h / 4 < 8)
                return false;
            p.width = w / 4;
            p.height = h / 4;
            return true;
        },
        [](const CImage& in, CVamasBlock& block, const CVamasBlock& from, int k, double* out, const CResultPlan& p) {
            // Tiles are numbered along the rows: k = 6 is column 2, row 1, and its label ends in "
            // 2 1".
            const int c = k % 4;
            const int r = k / 4;
            std::string label;
            from.GetTransitionLabel(label);
            block.SetTransitionLabel(label + qx::Format(" %d %d", c, r));
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    out[static_cast<std::size_t>(y) * p.width + x] = in.At(c * p.width + x, r * p.height + y);
        });
}

}  // namespace images
