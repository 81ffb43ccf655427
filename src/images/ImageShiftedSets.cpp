/*
 * Builds sets of cropped, shifted copies of images, either as the result itself or as input to a
 * factor calculation. ShiftedCopies serves both plain forms through BuildResultImages, with the
 * reach deciding crop size and number of copies. MAFShiftFactorImages assembles its own file,
 * factor blocks first and image blocks after them, and lets the engine work directly in their
 * ordinate arrays. It then restores the image blocks and delivers the file.
 */
#include "images/ImageShiftedSets.h"

#include "platform/StringUtil.h"
#include "svd/BallOptimisation.h"
#include "vamas/VamasBlock.h"

#include <array>

namespace images {

namespace {

using Shift = std::array<int, 2>;

// The centred shift comes last, so that the last pass leaves it.
constexpr std::array<Shift, 9> kFactorPasses = {
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 2}, {2, 1}, {0, 2}, {1, 2}, {1, 1}}};


// The copy of `in` shifted by `s`, cropped to width x height.
void FillShifted(const CImage& in, Shift s, int width, int height, double* out)
{
    // There is no bounds test here: the caller's crop must leave room for the shift, so width +
    // s[0] and height + s[1] may not exceed the size of `in`.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<long long>(y) * width + x] = in.At(x + s[0], y + s[1]);
}


}  // namespace

namespace {

// (reach + 1)^2 copies per image shifted by (k mod (reach + 1), k div
// (reach + 1)), labelled " k"; images of at least (3 + reach) each way.
int ShiftedCopies(const CImageSource& source, const std::vector<int>& blocks, int reach)
{
    const int side = reach + 1;
    return BuildResultImages(
        source, blocks, side * side, "_shifted",
        [reach](const CVamasBlock&, int w, int h, CResultPlan& p) {
            // Cropping by `reach` leaves at least 3 pixels each way and keeps the largest shift
            // inside the source: with w = 10 and reach = 2, the last column 7 + 2 is 9.
            if (!WithinPixelLimit(w, h) || w < 3 + reach || h < 3 + reach)
                return false;
            p.width = w - reach;
            p.height = h - reach;
            return true;
        },
        [side](const CImage& in, CVamasBlock& block, const CVamasBlock&, int k, double* out, const CResultPlan& p) {
            // The column shift runs fastest. With side = 3, k = 5 gives the shift (2, 1).
            FillShifted(in, Shift{k % side, k / side}, p.width, p.height, out);
            std::string label;
            block.GetTransitionLabel(label);
            block.SetTransitionLabel(label + qx::Format(" %d", k));
        });
}

}  // namespace

int MAFShiftImages(const CImageSource& source, const std::vector<int>& blocks)
{
    return ShiftedCopies(source, blocks, 1);
}

int MAFShiftImagesX9(const CImageSource& source, const std::vector<int>& blocks)
{
    return ShiftedCopies(source, blocks, 2);
}

int MAFShiftFactorImages(const CImageSource& source, const std::vector<int>& blocks, int factors, int used)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty())
        return 0;
    const long long start = NowSeconds();
    // Raising the count to `used` guarantees that each block commented at the end is a factor
    // block. With factors = 3 and used = 5, five factors are calculated and at least five images
    // are needed.
    const int K = std::max(factors, used);
    const int n = static_cast<int>(blocks.size());
    // More factors than images would leave factor images without values.
    if (K < 1 || K > n)
        return 0;
    // Every image read and of one size before anything is made.
    std::vector<CImage> images(blocks.size());
    // The images are held in memory because every pass cuts its crops from the unshifted pixels
    // again.
    for (int j = 0; j < n; ++j) {
        const CVamasBlock* from = source.file->GetBlock(blocks[j]);
        if (from == nullptr || !GetImage(*from, 0, images[j]))
            return 0;
        const CImage& in = images[j];
        if (!WithinPixelLimit(in.width, in.height) || in.width < 5 || in.height < 5 ||
            in.width != images[0].width || in.height != images[0].height)
            return 0;
    }
    // The passes shift by up to 2, so a crop 2 smaller each way never reads past the edge.
    const int w = images[0].width - 2;
    const int h = images[0].height - 2;
    const long long P = static_cast<long long>(w) * h;
    auto result = NewResultFile(*source.file, K + n);
    if (!result)
        return 0;
    // Entries 0 to K - 1 point at the factor blocks and K to K + n - 1 at the image blocks, the
    // same order as in the file. The pointers refer to storage owned by `result`.
    std::vector<double*> vectors(static_cast<std::size_t>(K + n));
    for (int j = 0; j < n; ++j) {
        if (!SetUpResultImage(*result, K + j, *source.file, blocks[j], w, h))
            return 0;
        int count = 0;
        result->GetBlock(K + j)->GetOrdinateArray(0, count, vectors[K + j]);
    }
    std::vector<double*> work(vectors.size());
    // The image copies are refilled for each pass, since the engine changes them, while the factor
    // vectors are carried over. That carry-over is what accumulates the nine shifts into one set
    // of factors.
    for (std::size_t pass = 0; pass < kFactorPasses.size(); ++pass) {
        for (int j = 0; j < n; ++j)
            FillShifted(images[j], kFactorPasses[pass], w, h, vectors[K + j]);
        // The factors start as copies of the first K crops, so this must follow the first fill and
        // precede the first engine run. K <= n ensures that each has a crop to copy.
        if (pass == 0)
            for (int j = 0; j < K; ++j) {
                CVamasBlock& factor = *result->GetBlock(j);
                const CVamasBlock& copy = *result->GetBlock(K + j);
                factor.CopyFrom(copy, result->GetExperiment(), j, 0, 0, 0);
                std::string label;
                factor.GetTransitionLabel(label);
                factor.SetTransitionLabel("AF : " + label);
                // The factor's array is looked up only after CopyFrom has set up the block; its
                // length must be P, as the engine treats all vectors alike.
                int count = 0;
                if (!factor.GetOrdinateArray(0, count, vectors[j]) || count != P)
                    return 0;
            }
        CBallOptimisation engine;
        int sweeps = 0;
        engine.Run(vectors, work, K + n, static_cast<int>(P), K, &sweeps, 1, 16);
    }
    // The engine rotated the copies too: they become the centred crops.
    for (int j = 0; j < n; ++j)
        FillShifted(images[j], {1, 1}, w, h, vectors[K + j]);
    // Both figures in the comment are the full time in different units, not minutes plus a
    // remainder: 130 seconds reads as 2 Mins and 130 Secs.
    const long long elapsed = NowSeconds() - start;
    const std::string comment =
        qx::Format("MAF PCA AF Calculated = %d, AF Used = %d [Total %d Mins] [Total %d Secs]", K, used,
                   static_cast<int>(elapsed / 60), static_cast<int>(elapsed));
    for (int j = 0; j < used; ++j)
        result->GetBlock(j)->AddCommentLine(comment);
    return DeliverResult(source, std::move(result), "_shifted") ? 1 : 0;
}

}  // namespace images
