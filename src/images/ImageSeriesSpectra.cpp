#include "images/ImageSeriesSpectra.h"

#include "platform/StringUtil.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <functional>

namespace images {

namespace {

// One image of a series: its block, label value and dwell time.
struct SeriesImage {
    int block = 0;
    double label = 0.0;
    double dwell = 0.0;
};

double ImageDwellTime(const CVamasBlock& block) { return block.GetNumberOfScans() * block.GetSignalCollectionTime(); }

// The energy axis of the new blocks: a start and step, or (irregular) the
// values of an abscissa variable.
struct SpectraAxis {
    bool irregular = false;
    double start = 0.0;
    double step = 1.0;
    std::vector<double> values;
    std::string label;
    double dwell = 1.0;              // signal collection time of the blocks
    std::vector<double> divisors;    // per image; empty: raw values
};

// The pixel-spectra file of `images` (of one width x height grid).
std::unique_ptr<CVamasFile> BuildSpectraFile(const CVamasFile& source, const std::vector<SeriesImage>& images,
                                             int width, int height, const SpectraAxis& axis)
{
    const CVamasBlock* first = source.GetBlock(images.front().block);
    if (first == nullptr || !WithinPixelLimit(width, height))
        return nullptr;
    const int n = static_cast<int>(images.size());
    std::vector<const double*> pixels(images.size(), nullptr);
    std::vector<int> counts(images.size(), 0);
    for (std::size_t m = 0; m < images.size(); ++m) {
        const CVamasBlock* image = source.GetBlock(images[m].block);
        if (image == nullptr || !image->GetOrdinateArray(0, counts[m], pixels[m]) || pixels[m] == nullptr)
            return nullptr;
    }
    auto file = std::make_unique<CVamasFile>();
    if (axis.irregular)
        file->GetExperiment().SetScanMode(kScanIrregular);
    else
        file->GetExperiment().SetExperimentMode(kModeMAP);
    file->GetExperiment().SetExperimentalVariable("Pixel", kUnitsDimensionless);
    if (!file->SetNumberOfBlocks(height))
        return nullptr;
    std::string sample, species, transition, source_label;
    sample = first->GetSampleIdentifier();
    first->GetSpeciesLabel(species);
    first->GetTransitionLabel(transition);
    first->GetAnalysisSourceLabel(source_label);
    double pass = 0.0;
    first->GetAnalyserPassEnergy(pass);
    double energy = 0.0;
    if (!first->GetSourceEnergy(energy))
        energy = 0.0;
    std::vector<std::string> comments;
    first->GetCommentLines(comments);
    double fx = 0.0, fy = 0.0;
    first->GetFieldOfView(fx, fy);
    const int variables = axis.irregular ? width + 1 : width;
    for (int j = 0; j < height; ++j) {
        CVamasBlock& block = *file->GetBlock(j);
        block.SetNumberOfExperimentalVariables(1);
        block.SetExperimentalVariableValue(j);
        block.SetBlockIdentifier(first->GetBlockIdentifier());
        block.SetSampleIdentifier(sample);
        block.SetSpeciesLabel(species);
        block.SetTransitionLabel(transition);
        block.SetTechnique(first->GetTechnique());
        block.SetAnalyserMode(first->GetAnalyserMode());
        block.SetAnalyserPassEnergy(pass);
        block.SetAnalysisSourceLabel(source_label);
        block.SetSourceEnergy(energy);
        block.SetAbscissaLabel(axis.label);
        block.SetAbscissaUnits(kUnitsEV);
        block.SetSignalCollectionTime(axis.dwell);
        block.SetNumberOfScans(1);
        for (const std::string& line : comments)
            block.AddCommentLine(line);
        if (fx != CVamasBlock::kUnset && fy != CVamasBlock::kUnset)
            block.SetFieldOfView(fx, fy);
        block.SetNumberOfCorrespondingVariables(variables);
        for (int l = 0; l < width; ++l)
            block.SetCorrespondingVariable(l, "counts", kUnitsDimensionless);
        if (axis.irregular) {
            block.SetCorrespondingVariable(width, axis.label, kUnitsDimensionless);
            block.SetAbscissaFromVariable(1);
            block.SetAbscissaVariableIndex(width);
        } else {
            block.SetAbscissaStart(axis.start);
            block.SetAbscissaIncrement(axis.step);
        }
        block.AllocateOrdinates(n);
        for (int l = 0; l < variables; ++l) {
            int count = 0;
            double* y = nullptr;
            if (!block.GetOrdinateArray(l, count, y) || y == nullptr || count != n)
                return nullptr;
            if (l == width) {
                std::copy(axis.values.begin(), axis.values.end(), y);
                continue;
            }
            const long long at = static_cast<long long>(j) * width + l;
            for (int m = 0; m < n; ++m) {
                // A pixel beyond an image's data reads as 0.
                const double v = at < counts[static_cast<std::size_t>(m)] ? pixels[static_cast<std::size_t>(m)][at] : 0.0;
                y[m] = axis.divisors.empty() ? v : v / axis.divisors[static_cast<std::size_t>(m)];
            }
        }
    }
    return file;
}

// Names the file and hands it to `out` or to a new document.
bool DeliverSpectra(const CImageSource& source, std::unique_ptr<CVamasFile> file, std::unique_ptr<CVamasFile>* out)
{
    if (file == nullptr)
        return false;
    if (out == nullptr)
        return DeliverResult(source, std::move(file), "_spectra");
    file->BuildSpectralRegionList();
    file->SetPath(ResultTitle(source.title, "_spectra"));
    file->RenumberBlocks();
    *out = std::move(file);
    return true;
}

// Reads the images in order: block present, file mode accepted and the grid
// of the first image; false otherwise. `check` sees each image as it is
// read, `step` before its grid is compared and `dwell` after; either may
// stop the walk.
using SeriesCheck = std::function<bool(std::size_t, const SeriesImage&)>;
bool ReadSeries(const CVamasFile& file, const std::vector<int>& blocks, bool map_allowed, std::vector<SeriesImage>& images,
                int& width, int& height, const SeriesCheck& step = {}, const SeriesCheck& dwell = {})
{
    if (blocks.size() < 3)
        return false;
    const int mode = file.GetExperiment().GetExperimentMode();
    images.clear();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CVamasBlock* block = file.GetBlock(blocks[i]);
        SeriesImage image;
        image.block = blocks[i];
        if (block == nullptr || !file.GetBlockLabelVariableValue(blocks[i], &image.label))
            return false;
        if (mode != kModeMAPSV && !(map_allowed && mode == kModeMAP))
            return false;
        image.dwell = ImageDwellTime(*block);
        if (step && !step(i, image))
            return false;
        int w = 0, h = 0;
        if (!block->GetImageDimensions(w, h))
            return false;
        if (i == 0) {
            width = w;
            height = h;
        } else if (w != width || h != height) {
            return false;
        }
        if (dwell && !dwell(i, image))
            return false;
        images.push_back(image);
    }
    return width >= 1 && height >= 1 && images.front().dwell >= 1e-200;
}

// The regular walk: the step rules (unless `any_step`) and one dwell time.
bool ReadRegularSeries(const CVamasFile& file, const std::vector<int>& blocks, bool any_step,
                       std::vector<SeriesImage>& images, int& width, int& height, std::string* message)
{
    double v0 = 0.0, step = 0.0, dwell0 = 0.0;
    const auto fail = [message](const char* text) {
        if (message != nullptr)
            *message = text;
        return false;
    };
    const auto check_step = [&](std::size_t i, const SeriesImage& image) {
        if (i == 0) {
            v0 = image.label;
            dwell0 = image.dwell;
        } else if (!any_step && i == 1) {
            step = image.label - v0;
            if (!(std::fabs(step) >= 1e-6))
                return fail(kNonSequentialMessage);
        } else if (!any_step &&
                   !(std::fabs(image.label - (v0 + static_cast<double>(i) * step)) <= 0.001 * std::fabs(step))) {
            return fail(kNonSequentialMessage);
        }
        return true;
    };
    const auto check_dwell = [&](std::size_t, const SeriesImage& image) {
        return image.dwell == dwell0 || fail(kDwellNotConstantMessage);
    };
    return ReadSeries(file, blocks, true, images, width, height, check_step, check_dwell);
}

// The regular conversion, with the step rules unless `any_step`.
bool RegularSpectra(const CImageSource& source, const std::vector<int>& blocks, bool any_step, int ke_flag,
                    std::unique_ptr<CVamasFile>* out, std::string* message)
{
    if (out != nullptr)
        out->reset();
    if (message != nullptr)
        message->clear();
    if (source.file == nullptr || (out == nullptr && source.documents == nullptr))
        return false;
    std::vector<SeriesImage> images;
    int width = 0, height = 0;
    if (!ReadRegularSeries(*source.file, blocks, any_step, images, width, height, message))
        return false;
    SpectraAxis axis;
    axis.label = "Kinetic Energy";
    axis.dwell = images.front().dwell;
    axis.start = images[0].label;
    axis.step = images[1].label - images[0].label;
    if (ke_flag != 1 && axis.step < 0.0) {
        double energy = 0.0;
        if (!source.file->GetBlock(images[0].block)->GetSourceEnergy(energy))
            energy = 0.0;
        axis.start = energy - images[0].label;
        axis.step = images[0].label - images[1].label;
    }
    return DeliverSpectra(source, BuildSpectraFile(*source.file, images, width, height, axis), out);
}

}  // namespace

bool ImagesToRegularSpectra(const CImageSource& source, const std::vector<int>& blocks, int ke_flag,
                            std::unique_ptr<CVamasFile>* out, std::string* message)
{
    return RegularSpectra(source, blocks, false, ke_flag, out, message);
}

bool ImagesToIrregularSpectra(const CImageSource& source, std::vector<int>& blocks, int ke_flag,
                              std::unique_ptr<CVamasFile>* out)
{
    if (out != nullptr)
        out->reset();
    if (source.file == nullptr || (out == nullptr && source.documents == nullptr))
        return false;
    std::vector<SeriesImage> images;
    int width = 0, height = 0;
    if (!ReadSeries(*source.file, blocks, false, images, width, height))
        return false;
    const CVamasBlock& first = *source.file->GetBlock(images.front().block);
    std::string source_label;
    first.GetAnalysisSourceLabel(source_label);
    const bool raman = qx::ToLower(source_label).find("raman") != std::string::npos;
    double energy = 0.0;
    if (!first.GetSourceEnergy(energy))
        energy = 0.0;
    // Descending label values; equal values keep their order.
    for (std::size_t pass = 1; pass < images.size(); ++pass)
        for (std::size_t i = 0; i + pass < images.size(); ++i)
            if (images[i + 1].label > images[i].label)
                std::swap(images[i], images[i + 1]);
    for (std::size_t i = 0; i < images.size(); ++i)
        blocks[i] = images[i].block;
    SpectraAxis axis;
    axis.irregular = true;
    axis.label = raman ? "Raman Shift (1/cm)" : "Kinetic energy";
    for (const SeriesImage& image : images) {
        axis.values.push_back(ke_flag == 1 || raman ? image.label : energy - image.label);
        axis.divisors.push_back(image.dwell < 1e-200 ? 1.0 : image.dwell);
    }
    return DeliverSpectra(source, BuildSpectraFile(*source.file, images, width, height, axis), out);
}

bool CreateRegularSpectraFromImages(const CImageSource& source, const std::vector<int>& blocks, std::string* message)
{
    return RegularSpectra(source, blocks, true, 1, nullptr, message);
}

}  // namespace images
