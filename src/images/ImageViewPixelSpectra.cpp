/*
 * Turns a stack of images into spectra: the result has one block per image row, one variable per
 * column and one point per image. A reader, WalkSeries or ReadSeries, first checks the images and
 * collects them in a CSeries; FillRows then transposes the pixels into the new file, and the
 * calling function sets the energy axis. ImagesToSpectra chooses between an axis given by start
 * and step and one stored as an extra variable. ImageSetToPixelSpectra simply numbers the images.
 */
#include "images/ImageViewPixelSpectra.h"

#include "images/ImageViewCommon.h"
#include "processing/Processing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"

#include <cmath>

namespace images {

namespace {

constexpr const char* kDwellMessage = "Dwell time is not constant within image set.";

// The images of a series: their grid (all the first's), values and labels.
struct CSeries {
    int width = 0;
    int height = 0;
    // Dwell time of the first image as read; the raw-count paths store it as the collection time
    // of every row block.
    double dwell = 0.0;
    // Pointers into the source file, which keeps ownership and must outlive the series.
    std::vector<const CVamasBlock*> blocks;
    // Parallel to `blocks`: entry i belongs to block i, so the two must be reordered together.
    std::vector<double> labels;
};

enum class EAxis { Energy, Variable, ImageNumber };

// Header of row block j from the first image; `full` adds the sample
// identifier, pass energy, comments and field of view.
void CopyFirstImageFields(const CVamasBlock& first, CVamasBlock& block, bool full)
{
    CopySpectrumHeader(first, block);
    if (!full)
        return;
    block.SetSampleIdentifier(first.GetSampleIdentifier());
    double pass = 0.0;
    first.GetAnalyserPassEnergy(pass);
    block.SetAnalyserPassEnergy(pass);
    std::vector<std::string> comments;
    first.GetCommentLines(comments);
    for (const std::string& line : comments)
        block.AddCommentLine(line);
    double x = 0.0, y = 0.0;
    first.GetFieldOfView(x, y);
    // 1e37 marks an unset value; when either side is unset, neither is copied.
    if (x != 1e37 && y != 1e37)
        block.SetFieldOfView(x, y);
}

// Fills the H row blocks of `result`: variable l of block j holds pixel
// (l, j) of every image (divided by each image's dwell time with
// `per_second`), plus, with `abscissa`, one last variable of those values.
bool FillRows(CVamasFile& result, const CSeries& series, bool full, bool per_second,
              const std::vector<double>* abscissa, const std::string& abscissa_label)
{
    const int n = static_cast<int>(series.blocks.size());
    const int w = series.width;
    const long long pixels = static_cast<long long>(w) * series.height;
    std::vector<const double*> values(static_cast<std::size_t>(n));
    std::vector<double> divisor(static_cast<std::size_t>(n), 1.0);
    for (int m = 0; m < n; ++m) {
        int count = 0;
        const CVamasBlock& image = *series.blocks[static_cast<std::size_t>(m)];
        // An image may hold more values than the grid needs but not fewer, as the loops below
        // index up to pixels - 1 without further checks.
        if (!image.GetOrdinateArray(0, count, values[static_cast<std::size_t>(m)]) ||
            !values[static_cast<std::size_t>(m)] || count < pixels)
            return false;
        double dwell = 1.0;
        image.GetTotalDwellTime(dwell);
        // A dwell time below kTiny leaves the divisor at 1, so the counts stay as they are instead
        // of being divided by almost nothing.
        if (per_second && dwell >= kTiny)
            divisor[static_cast<std::size_t>(m)] = dwell;
    }
    const CVamasBlock& first = *series.blocks[0];
    for (int j = 0; j < series.height; ++j) {
        CVamasBlock* block = result.GetBlock(j);
        if (!block)
            return false;
        block->SetExperimentalVariableValue(j);
        CopyFirstImageFields(first, *block, full);
        // The variable count is set before the ordinates are allocated; the extra last variable,
        // at index w, holds the abscissa.
        block->SetNumberOfCorrespondingVariables(abscissa ? w + 1 : w);
        block->AllocateOrdinates(n);
        block->SetNumberOfScans(1);
        // Values already divided by dwell time are per second, so their collection time is 1; raw
        // counts keep the series' dwell time.
        block->SetSignalCollectionTime(per_second ? 1.0 : series.dwell);
        block->SetAbscissaLabel(abscissa_label);
        for (int l = 0; l < w; ++l) {
            block->SetCorrespondingVariable(l, "counts", kUnitsDimensionless);
            int count = 0;
            double* y = nullptr;
            if (!block->GetOrdinateArray(l, count, y) || !y || count != n)
                return false;
            // Images are stored row after row: with w = 10, pixel (3, 2) is at 2 * 10 + 3 = 23.
            const long long at = static_cast<long long>(j) * w + l;
            for (int m = 0; m < n; ++m)
                y[m] = values[static_cast<std::size_t>(m)][at] / divisor[static_cast<std::size_t>(m)];
        }
        if (abscissa) {
            block->SetCorrespondingVariable(w, abscissa_label, kUnitsDimensionless);
            int count = 0;
            double* y = nullptr;
            if (!block->GetOrdinateArray(w, count, y) || !y || count != n)
                return false;
            // Copies the whole vector, so the abscissa must have exactly one value per image, the
            // n points allocated above.
            std::copy(abscissa->begin(), abscissa->end(), y);
            block->SetAbscissaFromVariable(1);
            block->SetAbscissaVariableIndex(w);
        }
    }
    return true;
}

// The images of an irregular series; false when one is missing, the file is
// not "MAPSV" or a grid differs from the first's (or cannot be had).
bool ReadSeries(const CVamasFile& file, const std::vector<int>& images, CSeries& series)
{
    const int mode = file.GetExperiment().GetExperimentMode();
    if (images.size() < 3 || mode != kModeMAPSV)
        return false;
    if (!OneGridImages(file, images, series.width, series.height))
        return false;
    for (int index : images) {
        double label = 0.0;
        file.GetBlockLabelVariableValue(index, &label);
        // OneGridImages has already passed these indices, and the pointers are used from here on
        // without a null test.
        series.blocks.push_back(file.GetBlock(index));
        series.labels.push_back(label);
    }
    series.blocks[0]->GetTotalDwellTime(series.dwell);
    // Each image row becomes a block of the result, so the height must fit the block limit.
    return series.height <= CVamasFile::kMaxBlocks;
}

// The images of a regular or numbered series, image by image in the order
// of the checks: present in a "MAP" or "MAPSV" file, with `steps` a label
// on the line of the first two, of the first's grid, of its dwell time.
// False, with the message the user is told where there is one.
bool WalkSeries(const CVamasFile& file, const std::vector<int>& images, bool steps, CSeries& series,
                std::string& message)
{
    const int mode = file.GetExperiment().GetExperimentMode();
    if (images.size() < 3)
        return false;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const CVamasBlock* block = file.GetBlock(images[i]);
        if (block == nullptr || (mode != kModeMAP && mode != kModeMAPSV))
            return false;
        double label = 0.0;
        file.GetBlockLabelVariableValue(images[i], &label);
        series.blocks.push_back(block);
        series.labels.push_back(label);
        // The first two labels set the step d, which must be at least 1e-6 in size; each later
        // label may stray by a thousandth of it. After 100 and 101 the third may be 102.0005 but
        // not 102.002. The deviation is measured from the first label, so small errors cannot add
        // up along the series.
        if (steps && i > 0) {
            const std::vector<double>& v = series.labels;
            const double d = v[1] - v[0];
            const bool even = i == 1 ? std::fabs(d) >= 1e-6
                                     : std::fabs(v[i] - (v[0] + static_cast<double>(i) * d)) <= 0.001 * std::fabs(d);
            if (!even) {
                message = "Non-sequential KE values found.\nPlease adjust Experimental Variable.";
                return false;
            }
        }
        int w = 0;
        int h = 0;
        if (!block->GetImageDimensions(w, h) || (i > 0 && (w != series.width || h != series.height)))
            return false;
        series.width = w;
        series.height = h;
        double dwell = 1.0;
        block->GetTotalDwellTime(dwell);
        if (i == 0) {
            series.dwell = dwell;
        } else if (dwell != series.dwell) {
            // Dwell times are compared exactly, since the raw counts of all images share one
            // collection time in the result.
            message = kDwellMessage;
            return false;
        }
    }
    // One block per row: a file holds at most kMaxBlocks.
    return series.width >= 1 && series.height >= 1 && series.dwell >= kTiny &&
           series.height <= CVamasFile::kMaxBlocks;
}

// Returns null when the block count is refused. The "Pixel" variable takes the row index, which
// FillRows writes into each block.
std::unique_ptr<CVamasFile> NewPixelFile(int rows)
{
    auto result = std::make_unique<CVamasFile>();
    result->GetExperiment().SetExperimentalVariable("Pixel", kUnitsDimensionless);
    if (!result->SetNumberOfBlocks(rows))
        return nullptr;
    return result;
}

}  // namespace

// Keeps raw counts and describes the axis by start and increment alone, which is why WalkSeries is
// asked to check the label spacing.
std::unique_ptr<CVamasFile> ImagesToRegularSpectra(const CVamasFile& file, const std::vector<int>& images,
                                                   bool kinetic, std::string& message)
{
    CSeries series;
    if (!WalkSeries(file, images, true, series, message))
        return nullptr;
    const std::vector<double>& v = series.labels;
    const double d = v[1] - v[0];
    double start = v[0], step = d;
    // Falling labels are turned into a rising axis by subtracting from the source energy: 500,
    // 499, 498 with energy 1486 give start 986 and step 1. Without a source energy 0 stands in, so
    // the start is the negated first label.
    if (!kinetic && d < 0.0) {
        double energy = 0.0;
        if (!series.blocks[0]->GetSourceEnergy(energy))
            energy = 0.0;
        start = energy - v[0];
        step = v[0] - v[1];
    }
    auto result = NewPixelFile(series.height);
    if (!result)
        return nullptr;
    result->GetExperiment().SetExperimentMode(kModeMAP);
    if (!FillRows(*result, series, true, false, nullptr, "Kinetic Energy"))
        return nullptr;
    for (int j = 0; j < series.height; ++j) {
        result->GetBlock(j)->SetAbscissaStart(start);
        result->GetBlock(j)->SetAbscissaIncrement(step);
    }
    return result;
}

// Reorders the caller's `images` along with the series. Uneven labels are accepted because each
// one is stored as an abscissa value, and differing dwell times because FillRows divides each
// image by its own.
std::unique_ptr<CVamasFile> ImagesToIrregularSpectra(const CVamasFile& file, std::vector<int>& images, bool kinetic)
{
    CSeries series;
    if (!ReadSeries(file, images, series))
        return nullptr;
    std::string source_label;
    series.blocks[0]->GetAnalysisSourceLabel(source_label);
    const bool raman = qx::ToLower(source_label).find("raman") != std::string::npos;
    if (series.dwell < kTiny)
        return nullptr;
    // Descending label values; equal values keep their order.
    const std::size_t n = images.size();
    // A bubble sort that swaps labels, blocks and image indices together; the strict comparison
    // leaves equal labels in place. Labels 1, 3, 2 end as 3, 2, 1.
    for (std::size_t pass = 0; pass + 1 < n; ++pass)
        for (std::size_t i = 0; i + 1 < n - pass; ++i)
            if (series.labels[i + 1] > series.labels[i]) {
                std::swap(series.labels[i], series.labels[i + 1]);
                std::swap(series.blocks[i], series.blocks[i + 1]);
                std::swap(images[i], images[i + 1]);
            }
    double energy = 0.0;
    if (!series.blocks[0]->GetSourceEnergy(energy))
        energy = 0.0;
    // Taken after the sort so that point m matches image m. Subtracting from the source energy
    // turns the falling labels into rising values, while Raman labels are used unchanged.
    std::vector<double> abscissa(series.labels);
    if (!kinetic && !raman)
        for (double& a : abscissa)
            a = energy - a;
    auto result = NewPixelFile(series.height);
    if (!result)
        return nullptr;
    result->GetExperiment().SetScanMode(kScanIrregular);
    if (!FillRows(*result, series, true, true, &abscissa, raman ? "Raman Shift (1/cm)" : "Kinetic energy"))
        return nullptr;
    return result;
}

// Takes `images` by value, so the sorting in the irregular path does not reach the caller's list.
bool ImagesToSpectra(const CImageSource& source, std::vector<int> images, bool kinetic, std::string* message,
                     std::unique_ptr<CVamasFile>* out)
{
    // Cleared first, so every failure leaves the caller with a null result.
    if (out)
        out->reset();
    if (!source.file)
        return false;
    std::string text;
    std::unique_ptr<CVamasFile> result =
        CProcessing::IsRegularImageSeries(source.file, images)
            ? ImagesToRegularSpectra(*source.file, images, kinetic, text)
            : ImagesToIrregularSpectra(*source.file, images, kinetic);
    // Written on success too, which clears an older text; the irregular path has no message of its
    // own and leaves it empty.
    if (message)
        *message = text;
    if (!result)
        return false;
    // Without `out` the result is delivered as a document; with it, the region list, title and
    // block numbers are completed here and ownership passes to the caller.
    if (!out)
        return DeliverResult(source, std::move(result), "_spectra");
    result->BuildSpectralRegionList();
    result->SetPath(ResultTitle(source.title, "_spectra"));
    result->RenumberBlocks();
    *out = std::move(result);
    return true;
}

bool ImageSetToPixelSpectra(const CImageSource& source, const std::vector<int>& images, std::string& message)
{
    // Label spacing is not checked here, since the labels play no part in the axis, but grid and
    // dwell time must still agree.
    CSeries series;
    if (!source.file || !WalkSeries(*source.file, images, false, series, message))
        return false;
    auto result = NewPixelFile(series.height);
    if (!result)
        return false;
    result->GetExperiment().SetScanMode(kScanRegular);
    result->GetExperiment().SetExperimentMode(kModeNORM);
    if (!FillRows(*result, series, false, false, nullptr, "Kinetic Energy"))
        return false;
    // Start 1 and increment 1 make the abscissa the image's position in the list: 1, 2, 3 and so
    // on.
    for (int j = 0; j < series.height; ++j) {
        result->GetBlock(j)->SetAbscissaStart(1.0);
        result->GetBlock(j)->SetAbscissaIncrement(1.0);
    }
    return DeliverResult(source, std::move(result), "_spectra");
}

}  // namespace images
