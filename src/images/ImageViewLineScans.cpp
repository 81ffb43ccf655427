/*
 * Extracts line profiles, rectangle sums and a field of view from images stored one to a block.
 * The Make functions check the images with CheckImages, create a file with NewScanFile, prepare
 * each block through SetUpScan, fill in the values it returns and deliver the file.
 * SampleImageLine and SumImageSetRectangle return plain vectors and make no file. Pixel reads go
 * through Pixel, which does the bounds check, so lines and rectangles may reach outside the image.
 * FieldOfViewFromLine needs only the image size and a line of known length.
 */
#include "images/ImageViewLineScans.h"

#include "images/ImageViewCommon.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace images {

namespace {

// Marks a field-of-view side as not set. It is stored before the read and compared exactly, which
// works because no arithmetic is done on it in between.
constexpr double kUnset = 1e37;

// The images, one grid, in a "MAPSV" file; the first's grid.
bool CheckImages(const CVamasFile& file, const std::vector<int>& blocks, int& width, int& height)
{
    // The grid check also refuses an empty list and missing blocks, so after success the callers
    // may use blocks[0] and dereference the listed blocks without testing them again.
    return file.GetExperiment().GetExperimentMode() == kModeMAPSV &&
           static_cast<long long>(blocks.size()) <= CVamasFile::kMaxBlocks &&
           OneGridImages(file, blocks, width, height);
}

// A line-scan block of `points` values from image `from`; its values.
double* SetUpScan(CVamasBlock& block, const CVamasBlock& from, int j, int points, double start, double step,
                  const std::string& comment)
{
    block.SetExperimentalVariableValue(j);
    CopySpectrumHeader(from, block);
    // Technique and analyser mode replace what the header copy has just brought from the image, so
    // these calls must stay after it.
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "counts", kUnitsDimensionless);
    block.AllocateOrdinates(points);
    block.SetAbscissaLabel("Distance");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(step);
    block.SetSampleIdentifier(from.GetSampleIdentifier());
    double dwell = 1.0;
    from.GetTotalDwellTime(dwell);
    // The image's whole dwell time is stored as the time of a single scan, so time multiplied by
    // scans still gives the total. It stays at 1 when the image supplies none.
    block.SetSignalCollectionTime(dwell);
    block.SetNumberOfScans(1);
    if (!comment.empty())
        block.AddCommentLine(comment);
    int count = 0;
    double* values = nullptr;
    // Null is returned unless the array has exactly the requested length, so a caller that gets a
    // pointer can write that many values.
    return block.GetOrdinateArray(0, count, values) && count == points ? values : nullptr;
}

// Pixel (c, r) of an image of width x height holding `count` values, or null.
const double* Pixel(const double* values, int count, int width, int height, long long c, long long r)
{
    // Values lie row by row: in an image 4 wide, column 1 of row 2 is value 9. The last test
    // covers an array shorter than the grid, and the long long coordinates keep the product from
    // overflowing an int.
    if (c < 0 || r < 0 || c >= width || r >= height || r * width + c >= count)
        return nullptr;
    return values + r * width + c;
}

// The callers have already held the number of blocks to kMaxBlocks, so the cast to int keeps its
// value.
std::unique_ptr<CVamasFile> NewScanFile(std::size_t blocks)
{
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentalVariable("Line Scan", kUnitsDimensionless);
    if (!result->SetNumberOfBlocks(static_cast<int>(blocks)))
        return nullptr;
    return result;
}

}  // namespace

// Samples a fixed number of points along the line in every image, taking the nearest pixel without
// interpolation. The distance axis starts at 0 and is shared by all the scans, with the field of
// view taken from the first image.
bool MakeLineScan(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2)
{
    int width = 0, height = 0;
    if (!source.file || !CheckImages(*source.file, blocks, width, height))
        return false;
    double fx = kUnset, fy = kUnset;
    source.file->GetBlock(blocks[0])->GetFieldOfView(fx, fy);
    // One operand is converted before the subtraction, so distant end points cannot overflow an
    // int.
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // Pixels are converted to field-of-view units only if both sides are known. On a 100 x 100
    // image with a 200 x 200 field, a line of 30 by 40 pixels becomes 60 by 80 and so has length
    // 100.
    if (fx != kUnset && fy != kUnset) {
        dx = dx * fx / width;
        dy = dy * fy / height;
    }
    const double length = std::sqrt(dx * dx + dy * dy);
    constexpr int n = kLineScanPoints;
    // There are n - 1 intervals between n points, so the last point lies at the full length. A
    // line whose ends coincide gets a length of 100, which keeps the step above zero.
    const double step = (length > kTiny ? length : 100.0) / (n - 1);
    auto result = NewScanFile(blocks.size());
    if (!result)
        return false;
    const std::string comment = qx::Format("Line Scan from (%d,%d) to (%d,%d)", x1, y1, x2, y2);
    for (std::size_t j = 0; j < blocks.size(); ++j) {
        const CVamasBlock& from = *source.file->GetBlock(blocks[j]);
        int count = 0;
        const double* image = nullptr;
        double* out = SetUpScan(*result->GetBlock(static_cast<int>(j)), from, static_cast<int>(j), n, 0.0, step,
                                comment);
        if (!out || !from.GetOrdinateArray(0, count, image) || !image)
            return false;
        for (int k = 0; k < n; ++k) {
            // Dividing by n - 1 makes the first and last samples fall exactly on the two end
            // points.
            const double x = x1 + (static_cast<double>(x2) - x1) * k / (n - 1);
            const double y = y1 + (static_cast<double>(y2) - y1) * k / (n - 1);
            // Adding 0.5 and taking the floor rounds halves upwards for negative coordinates too:
            // 2.5 gives 3 and -0.5 gives 0. Positions outside the image give 0.
            const double* p = Pixel(image, count, width, height, static_cast<long long>(std::floor(x + 0.5)),
                                    static_cast<long long>(std::floor(y + 0.5)));
            out[k] = p ? *p : 0.0;
        }
    }
    return DeliverResult(source, std::move(result), "_LineScan");
}

// Adds up the rows between y1 and y2 for each column, giving one profile along x for every image.
// The columns are taken one pixel apart from x1, so unlike MakeLineScan nothing is resampled.
bool MakeBandLineScan(const CImageSource& source, const std::vector<int>& blocks, int x1, int y1, int x2, int y2)
{
    int width = 0, height = 0;
    if (!source.file || !CheckImages(*source.file, blocks, width, height))
        return false;
    const long long span = std::llabs(static_cast<long long>(x2) - x1);
    // From x1 = 10 to x2 = 20 there are 11 points, columns 10 to 20. With ends no more than 3
    // columns apart, kLineScanPoints columns are taken instead.
    const long long points = span > 3 ? std::llabs(static_cast<long long>(x2) - x1 + 1) : kLineScanPoints;
    // A block's values are counted in an int.
    if (points > std::numeric_limits<int>::max())
        return false;
    const int n = static_cast<int>(points);
    double fx = kUnset, fy = kUnset;
    source.file->GetBlock(blocks[0])->GetFieldOfView(fx, fy);
    double start = 0.0, step = 1.0;
    if (fx != kUnset && fy != kUnset) {
        // With a field 200 wide over 100 pixels and x1 = 10, the axis starts at 20 and rises by 2
        // for each column.
        start = x1 * fx / width;
        step = x2 != x1 ? fx / width : 1.0;
    }
    auto result = NewScanFile(blocks.size());
    if (!result)
        return false;
    for (std::size_t j = 0; j < blocks.size(); ++j) {
        const CVamasBlock& from = *source.file->GetBlock(blocks[j]);
        CVamasBlock& block = *result->GetBlock(static_cast<int>(j));
        double* out = SetUpScan(block, from, static_cast<int>(j), n, start, step,
                                qx::Format("Line Scan from (%d,%d) to (%d,%d)", x1, y1, x2, y2));
        int count = 0;
        const double* image = nullptr;
        if (!out || !from.GetOrdinateArray(0, count, image) || !image)
            return false;
        // The rows are accumulated into this array, so it has to start from zero.
        std::fill(out, out + n, 0.0);
        // The rows in ascending order, from here on for every image.
        if (y2 < y1)
            std::swap(y1, y2);
        // Each row of the band counts as one scan: y1 = 5 and y2 = 8 give 4. A single row keeps
        // the 1 from SetUpScan.
        if (y2 - y1 + 1 > 1)
            block.SetNumberOfScans(y2 - y1 + 1);
        // Rows above and below the image are cut off here, while columns outside it are dropped by
        // Pixel and add nothing. The long long counter can step past the largest int without
        // overflowing.
        for (long long r = std::max(y1, 0); r <= y2 && r < height; ++r)
            for (int m = 0; m < n; ++m)
                if (const double* p = Pixel(image, count, width, height, static_cast<long long>(x1) + m, r))
                    out[m] += *p;
    }
    return DeliverResult(source, std::move(result), "_LineScan");
}

namespace {

// Row scans (by_rows) or column scans of every image.
bool MakeGridLineScans(const CImageSource& source, const std::vector<int>& blocks, bool by_rows)
{
    int width = 0, height = 0;
    // The row step divides by width - 1, which the minimum width keeps above zero; a height of 1
    // is dealt with where the column step is chosen.
    if (!source.file || !CheckImages(*source.file, blocks, width, height) || height < 1 || width < 3)
        return false;
    // Two images 4 wide and 3 high give 6 blocks of 4 points by rows, or 8 blocks of 3 points by
    // columns.
    const int scans = by_rows ? height : width;
    const int n = by_rows ? width : height;
    // Computed in long long and held to kMaxBlocks before any block is made, so the int block
    // indices below cannot overflow.
    const long long total = static_cast<long long>(blocks.size()) * scans;
    if (total > CVamasFile::kMaxBlocks)
        return false;
    // Only the side along the scan direction matters here, so one known side is enough. An unknown
    // side counts as 100 units from the first pixel to the last.
    double fx = kUnset, fy = kUnset;
    source.file->GetBlock(blocks[0])->GetFieldOfView(fx, fy);
    double step = 1.0;
    if (by_rows)
        step = fx != kUnset ? fx / (width - 1) : 100.0 / (width - 1);
    else if (height > 1)  // a single row gets unit steps
        step = fy != kUnset ? fy / (height - 1) : 100.0 / (height - 1);
    auto result = NewScanFile(static_cast<std::size_t>(total));
    if (!result)
        return false;
    for (std::size_t j = 0; j < blocks.size(); ++j) {
        const CVamasBlock* from = source.file->GetBlock(blocks[j]);
        int count = 0;
        const double* image = nullptr;
        if (!from || !from->GetOrdinateArray(0, count, image) || !image)
            return false;
        const double display_start = from->GetDisplayAbscissaStart();
        for (int k = 0; k < scans; ++k) {
            // All scans of one image lie together: those of image j begin at block j * scans.
            CVamasBlock& block = *result->GetBlock(static_cast<int>(j) * scans + k);
            double* out = SetUpScan(block, *from, k, n, 0.0, step, std::string());
            if (!out)
                return false;
            // A non-zero display start replaces the distance axis that SetUpScan has just set with
            // the image's own energy axis. Column scans keep the distance axis.
            if (by_rows && display_start != 0.0) {
                block.SetAbscissaLabel("Kinetic Energy");
                block.SetAbscissaUnits(kUnitsEV);
                block.SetAbscissaStart(display_start);
                block.SetAbscissaIncrement(from->GetDisplayAbscissaStep());
            }
            for (int i = 0; i < n; ++i) {
                // The scans are taken from the far edge back: with a height of 3, scan 0 reads row
                // 2 and scan 2 reads row 0. Within a scan the points run upwards from column or
                // row 0.
                const double* p = by_rows ? Pixel(image, count, width, height, i, height - 1 - k)
                                          : Pixel(image, count, width, height, width - 1 - k, i);
                out[i] = p ? *p : 0.0;
            }
        }
    }
    return DeliverResult(source, std::move(result), by_rows ? "_LineScanByRows" : "_LineScanByColumns");
}

}  // namespace

bool MakeLineScansByRows(const CImageSource& source, const std::vector<int>& blocks)
{
    return MakeGridLineScans(source, blocks, true);
}

bool MakeLineScansByColumns(const CImageSource& source, const std::vector<int>& blocks)
{
    return MakeGridLineScans(source, blocks, false);
}

bool SampleImageLine(const CVamasFile& file, int block, int x1, int y1, int x2, int y2, std::vector<double>& values,
                     std::vector<int>& columns, std::vector<int>& rows)
{
    // Emptied before the checks, so a missing block or an unsuitable image leaves all three
    // vectors empty.
    values.clear();
    columns.clear();
    rows.clear();
    const CVamasBlock* image = file.GetBlock(block);
    int width = 0, height = 0;
    if (!image || file.GetExperiment().GetExperimentMode() != kModeMAPSV || !image->GetImageDimensions(width, height) ||
        width < 1 || height < 1)
        return false;
    constexpr int n = kLineScanPoints;
    // The vectors get their full length here with value 0 and position -1. A point outside the
    // image keeps these, so callers can tell it from a pixel whose value is 0.
    values.assign(n, 0.0);
    columns.assign(n, -1);
    rows.assign(n, -1);
    int count = 0;
    const double* data = nullptr;
    if (!image->GetOrdinateArray(0, count, data) || !data)
        return false;
    // Positions and rounding are the same as in MakeLineScan, so entry k belongs to point k of the
    // scan made from the same end points.
    for (int k = 0; k < n; ++k) {
        const double x = x1 + (static_cast<double>(x2) - x1) * k / (n - 1);
        const double y = y1 + (static_cast<double>(y2) - y1) * k / (n - 1);
        const long long c = static_cast<long long>(std::floor(x + 0.5));
        const long long r = static_cast<long long>(std::floor(y + 0.5));
        if (const double* p = Pixel(data, count, width, height, c, r)) {
            values[k] = *p;
            columns[k] = static_cast<int>(c);
            rows[k] = static_cast<int>(r);
        }
    }
    return true;
}

// Gives one sum and one label value for each image, in the order of the list. The limits are
// inclusive and are not swapped, so x1 must not exceed x2 nor y1 exceed y2, or the sums are 0. A
// failure inside the loop leaves both vectors at full length with the remaining entries 0.
bool SumImageSetRectangle(const CVamasFile& file, const std::vector<int>& images, int x1, int y1, int x2, int y2,
                          std::vector<double>& sums, std::vector<double>& labels)
{
    sums.clear();
    labels.clear();
    if (images.size() < 3)
        return false;
    // Only the first image is required to have a grid; the loop below reads the size of each image
    // for itself.
    const CVamasBlock* first = file.GetBlock(images[0]);
    int width = 0, height = 0;
    if (!first || file.GetExperiment().GetExperimentMode() != kModeMAPSV || !first->GetImageDimensions(width, height) ||
        width < 1 || height < 1)
        return false;
    sums.assign(images.size(), 0.0);
    labels.assign(images.size(), 0.0);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const CVamasBlock* image = file.GetBlock(images[i]);
        int count = 0;
        const double* data = nullptr;
        if (!image || !image->GetOrdinateArray(0, count, data) || !data)
            return false;
        file.GetBlockLabelVariableValue(images[i], &labels[i]);
        int w = 0, h = 0;
        // An image without a readable size is treated as 0 x 0, so its sum is 0 and the others are
        // still processed.
        if (!image->GetImageDimensions(w, h))
            w = h = 0;
        double sum = 0.0;
        for (long long r = std::max(y1, 0); r <= y2 && r < h; ++r)
            for (long long c = std::max(x1, 0); c <= x2 && c < w; ++c)
                if (const double* p = Pixel(data, count, w, h, c, r))
                    sum += *p;
        double dwell = 0.0;
        image->GetTotalDwellTime(dwell);
        // Nine pixels of 100 with a dwell time of 3 give 900 / 3 = 300. Without a usable dwell
        // time the plain sum is kept.
        sums[i] = dwell > kTiny ? sum / dwell : sum;
    }
    return true;
}

// Works out the width and height of the whole image from a line whose real length is known. The
// outputs are left untouched when the function returns false.
bool FieldOfViewFromLine(const CVamasBlock& block, int x1, int y1, int x2, int y2, double length, double& x,
                         double& y)
{
    int width = 0, height = 0;
    if (!block.GetImageDimensions(width, height))
        width = height = 0;
    // Absolute differences make the result independent of the direction in which the line was
    // drawn.
    const double dx = std::fabs(static_cast<double>(x1) - x2), dy = std::fabs(static_cast<double>(y1) - y2);
    const double s = std::sqrt(dx * dx + dy * dy);
    // A line of no length gives no scale, and its length is a divisor below.
    if (s < kTiny)
        return false;
    x = y = kUnset;
    // The line's horizontal share of the length is scaled up to the full width: with dx = 30, dy =
    // 40, length 10 and a width of 100, this is 10 * 0.6 * 100 / 30 = 20.
    if (dx >= 1.0)
        x = length * (dx / s) * width / dx;
    if (dy >= 1.0)
        y = length * (dy / s) * height / dy;
    const double pi = 4.0 * std::atan(1.0);
    // The angle from the horizontal, between 0 and pi / 2. Within pi / 16, or 11.25 degrees, of an
    // axis the shorter difference is too coarse to use, so both sides are taken from the longer
    // one. This also fills the side skipped above when dx or dy is 0.
    const double angle = std::asin(dy / s);
    if (angle < pi / 16)
        x = y = length * width / dx;
    else if (angle > pi / 2 - pi / 16)
        x = y = length * height / dy;
    // An unset side stays exactly unset.
    if (x != kUnset)
        x = std::floor(x * 1000.0) / 1000.0;
    // Both sides are cut down to three decimals and not rounded: 12.3456 becomes 12.345.
    if (y != kUnset)
        y = std::floor(y * 1000.0) / 1000.0;
    return true;
}

}  // namespace images
