/*
 * Lays spectra out as images in a new "MAPSV" file, either one image per block or a single image
 * for the whole selection. Each conversion checks its selection, creates the file, has an image
 * block prepared from a source header and receives a pointer to its values, which it fills row by
 * row. The file is handed to DeliverResult only once every value is written, so an early return
 * simply discards it. Point counts are taken from variable 0 of a block, and each spectrum copied
 * later must match that count.
 */
#include "images/ImageViewSpectraImages.h"

#include "images/ImageViewCommon.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace images {

namespace {

std::unique_ptr<CVamasFile> NewImageFile(int blocks)
{
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentMode(kModeMAPSV);
    result->GetExperiment().SetScanMode(2);
    if (!result->SetNumberOfBlocks(blocks))
        return nullptr;
    return result;
}

// Image block of width x height values from the header of `from`; its
// values, or null.
double* SetUpImage(CVamasBlock& block, const CVamasBlock& from, int width, int height, double label)
{
    // The image holds no more values than its spectra do: only an int counts them.
    if (width < 1 || height < 1 || static_cast<long long>(width) * height > std::numeric_limits<int>::max())
        return nullptr;
    // The header is copied first and the image's own settings are then written over it. The number
    // of variables must be set before the ordinates are allocated, and the allocation must come
    // before the values are fetched at the end.
    CopySpectrumHeader(from, block);
    double dwell = 1.0;
    from.GetTotalDwellTime(dwell);
    // The total dwell time is entered as the collection time of one single scan; 1.0 stands in
    // when the block supplies none.
    block.SetSignalCollectionTime(dwell);
    block.SetNumberOfScans(1);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.AllocateOrdinates(width * height);
    block.SetImageDimensions(width, height);
    block.SetExperimentalVariableValue(label);
    int count = 0;
    double* values = nullptr;
    if (!block.GetOrdinateArray(0, count, values) || count != width * height)
        return nullptr;
    return values;
}

// An unreadable variable counts as 0 points, which the callers' minimum of 3 then rejects without
// a separate test.
int PointCount(const CVamasBlock& block, int variable)
{
    int count = 0;
    const double* values = nullptr;
    return block.GetOrdinateArray(variable, count, values) && values ? count : 0;
}

// The length comes back in `count`, which is 0 when the block has no such variable. Callers test
// the pointer before they compare the length.
const double* Active(const CVamasBlock& block, int& count)
{
    const double* values = nullptr;
    count = 0;
    if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), count, values))
        return nullptr;
    return values;
}

}  // namespace

bool SpectraToImages(const CImageSource& source, const std::vector<int>& blocks)
{
    if (!source.file || blocks.empty() || static_cast<long long>(blocks.size()) > CVamasFile::kMaxBlocks)
        return false;
    auto result = NewImageFile(static_cast<int>(blocks.size()));
    if (!result)
        return false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* from = source.file->GetBlock(blocks[i]);
        if (!from)
            return false;
        const int points = PointCount(*from, 0);
        const int variables = from->GetNumberOfCorrespondingVariables();
        double start = 0.0, step = 0.0;
        int count = 0;
        // GetAbscissa is needed here for its count: below, each variable must have as many points
        // as both the abscissa and variable 0.
        if (points < 3 || variables < 3 || !from->GetAbscissa(start, step, count, 0))
            return false;
        double* out = SetUpImage(*result->GetBlock(static_cast<int>(i)), *from, points, variables,
                                 static_cast<double>(i));
        if (!out)
            return false;
        for (int j = 0; j < variables; ++j) {
            int n = 0;
            const double* y = nullptr;
            if (!from->GetOrdinateArray(j, n, y) || !y || n != count || n != points)
                return false;
            // Rows are stored one after another, so with 100 points per variable, variable 2
            // starts at value 200. The offset is widened before the multiplication.
            std::copy(y, y + n, out + static_cast<std::ptrdiff_t>(j) * points);
        }
    }
    return DeliverResult(source, std::move(result), "_image");
}

bool StackSpectraToImage(const CImageSource& source, const std::vector<int>& blocks)
{
    const int n = static_cast<int>(blocks.size());
    // The size test comes first, so blocks[0] is not touched for an empty selection. A null
    // `first` then leads to the return below.
    const CVamasBlock* first = source.file && n >= 3 ? source.file->GetBlock(blocks[0]) : nullptr;
    const int points = first ? PointCount(*first, 0) : 0;
    if (!first || points < 3 || n > CVamasFile::kMaxBlocks)
        return false;
    auto result = NewImageFile(1);
    if (!result)
        return false;
    CVamasBlock& image = *result->GetBlock(0);
    double* out = SetUpImage(image, *first, points, n, 0.0);
    if (!out)
        return false;
    if (first->HasAbscissaVariable()) {
        std::vector<double> x;
        first->GetAbscissaValues(x);
        const bool spread = x.size() >= 3;
        image.SetAbscissaStart(spread ? x.front() : 0.0);
        // An image has only a start and a step, so uneven abscissa values are replaced by their
        // mean spacing: 0, 1, 4 gives start 0 and step (4 - 0) / 2 = 2. With fewer than 3 values
        // the axis simply counts from 0.
        image.SetAbscissaIncrement(spread ? (x.back() - x.front()) / static_cast<double>(x.size() - 1) : 1.0);
    } else {
        double start = 0.0, step = 0.0;
        int count = 0;
        if (!first->GetAbscissa(start, step, count, 0))
            return false;
        image.SetAbscissaStart(start);
        image.SetAbscissaIncrement(step);
    }
    for (int i = 0; i < n; ++i) {
        const CVamasBlock* block = source.file->GetBlock(blocks[static_cast<std::size_t>(i)]);
        int count = 0;
        const double* y = block ? Active(*block, count) : nullptr;
        if (!y || count != points)
            return false;
        // Rows are filled from the last one back: of 5 spectra, the first goes to row 4 and the
        // last to row 0.
        std::copy(y, y + points, out + static_cast<std::ptrdiff_t>(n - i - 1) * points);
    }
    return DeliverResult(source, std::move(result), "_image");
}

bool CovarianceImage(const CImageSource& source, const std::vector<int>& blocks, bool angles)
{
    const int n = static_cast<int>(blocks.size());
    const CVamasBlock* first = source.file && n >= 3 ? source.file->GetBlock(blocks[0]) : nullptr;
    const int points = first ? PointCount(*first, 0) : 0;
    if (!first || points < 3)
        return false;
    // Fewer than 1024 spectra give one row and column per spectrum; otherwise there is one per
    // channel. The limit on `side` can therefore fail only in the channel case, where it bounds
    // the number of points.
    const bool pairs = n < kMaxCovarianceSide;
    const int side = pairs ? n : points;
    if (side > kMaxCovarianceSide)
        return false;
    // These pointers refer to values held by the source blocks, so the source must stay unchanged
    // until the sums are done.
    std::vector<const double*> spectra;
    for (int index : blocks) {
        const CVamasBlock* block = source.file->GetBlock(index);
        int count = 0;
        const double* y = block ? Active(*block, count) : nullptr;
        // Every spectrum has the first's length (pairs of other lengths fail).
        if (!y || count != points)
            return false;
        spectra.push_back(y);
    }
    auto result = NewImageFile(1);
    if (!result)
        return false;
    double* out = SetUpImage(*result->GetBlock(0), *first, side, side, 0.0);
    if (!out)
        return false;
    const std::size_t s = static_cast<std::size_t>(side);
    if (pairs) {
        constexpr double kDegrees = 45.0 / 0.78539816339744830962;  // 45 / atan(1)
        // Squared lengths, computed once per spectrum. They are the diagonal when no angles are
        // wanted and the divisors when they are.
        std::vector<double> norms(s, 0.0);
        for (std::size_t i = 0; i < s; ++i)
            for (int k = 0; k < points; ++k)
                norms[i] += spectra[i][k] * spectra[i][k];
        for (std::size_t i = 0; i < s; ++i) {
            out[i + i * s] = angles ? 0.0 : norms[i];
            for (std::size_t j = i + 1; j < s; ++j) {
                double dot = 0.0;
                for (int k = 0; k < points; ++k)
                    dot += spectra[i][k] * spectra[j][k];
                // The cosine is the dot product over both lengths: (1, 0, 0) and (1, 1, 0) give 1
                // / 1.414, hence 45 degrees. Rounding can push the quotient of parallel spectra
                // just past 1, where acos returns NaN, so it is clamped. The test on the norms
                // prevents a division by zero.
                if (angles && norms[i] > kTiny && norms[j] > kTiny)
                    dot = std::acos(std::clamp(dot / (std::sqrt(norms[i]) * std::sqrt(norms[j])), -1.0, 1.0)) *
                          kDegrees;
                out[i + j * s] = dot;
                out[j + i * s] = dot;
            }
        }
    } else {
        // Each element sums, over all spectra, the product of channels p and q, with no mean
        // subtracted. The matrix is symmetric, so only q >= p is summed and the result is written
        // to both halves; `angles` plays no part here.
        for (std::size_t p = 0; p < s; ++p)
            for (std::size_t q = p; q < s; ++q) {
                double sum = 0.0;
                for (const double* a : spectra)
                    sum += a[p] * a[q];
                out[p + q * s] = sum;
                out[p * s + q] = sum;
            }
    }
    return DeliverResult(source, std::move(result), "_image");
}

}  // namespace images
