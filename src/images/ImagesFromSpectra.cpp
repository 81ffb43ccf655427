/*
 * Turns pixel spectra, where a corresponding variable of a block is the spectrum of one pixel,
 * into a new file with one image block per energy channel. The two public functions check that the
 * spectra have equal length, work out the image size and give BuildChannelImages a placement
 * function that says where variable v of a block lands. That builder copies point c of each placed
 * spectrum into image c and hands the finished file to DeliverResult. The source blocks are only
 * read.
 */
#include "images/ImagesFromSpectra.h"

#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"

#include <functional>

namespace images {

namespace {

// A field of view with this value in either direction counts as not given and is not copied to the
// images.
constexpr double kFieldOfViewUnset = 1e37;

// Both numbers must scan: a label "12 , 7" gives x = 12 and y = 7. The outputs have a meaning only
// when this returns true.
bool ReadPixelLabel(const CVamasBlock& block, int variable, int& x, int& y)
{
    std::string label;
    e_units units = kUnitsDimensionless;
    block.GetCorrespondingVariable(variable, label, units);
    return CProcessing::ScanText(label, " %d , %d ", {&x, &y}) == 2;
}

// Element of the image for variable v of block b (in file or list order m),
// or -1 for none.
using PlaceFn = std::function<long long(const CVamasBlock& block, int m, int v)>;

// The image file: one block per channel of `reference`, pixels placed by
// `place` over the blocks `rows`.
bool BuildChannelImages(const CImageSource& source, const CVamasBlock& reference, const std::vector<int>& rows,
                        int width, int height, int channels, const PlaceFn& place)
{
    // Point c of a spectrum belongs to abscissa value c, so a reference with a different number of
    // abscissa values could not label the images.
    std::vector<double> abscissa;
    if (!reference.GetAbscissaValues(abscissa) || static_cast<int>(abscissa.size()) != channels)
        return false;
    auto result = NewResultFile(*source.file, channels);
    if (!result)
        return false;
    // Mode 2 marks an image set. Both public functions refuse a source in this mode, so a result
    // cannot be taken for pixel spectra again.
    result->GetExperiment().SetExperimentMode(2);
    result->GetExperiment().SetScanMode(2);
    const int technique = reference.GetTechnique();
    const bool photo = technique == kTechniqueXPS || technique == kTechniqueUPS;
    std::string source_label;
    reference.GetAnalysisSourceLabel(source_label);
    // Raman data arrives under the XPS or UPS technique and is told apart by "raman", in any
    // letter case, in the source label. Its abscissa then stays as it is instead of becoming
    // binding energy.
    const bool raman = photo && qx::ToLower(source_label).find("raman") != std::string::npos;
    const bool binding = photo && !raman;
    result->GetExperiment().SetExperimentalVariable(
        raman ? "Raman Shift (1/cm)" : (binding ? "Binding Energy" : "Kinetic Energy"), kUnitsEV);
    double source_energy = 0.0;
    if (!reference.GetSourceEnergy(source_energy))
        source_energy = 0.0;
    // The images are written as a single scan, so the time of all scans goes into the dwell: 5
    // scans of 0.2 s become one of 1.0 s. When either factor is not positive the dwell is 1.0,
    // never zero.
    double dwell = reference.GetNumberOfScans() * reference.GetSignalCollectionTime();
    if (!(reference.GetNumberOfScans() > 0 && reference.GetSignalCollectionTime() > 0.0))
        dwell = 1.0;
    std::vector<std::string> comments;
    reference.GetCommentLines(comments);
    double fx = 0.0;
    double fy = 0.0;
    reference.GetFieldOfView(fx, fy);
    std::string species;
    std::string transition;
    reference.GetSpeciesLabel(species);
    reference.GetTransitionLabel(transition);
    const long long n = static_cast<long long>(width) * height;
    for (int c = 0; c < channels; ++c) {
        CVamasBlock& block = *result->GetBlock(c);
        block.SetNumberOfExperimentalVariables(1);
        block.SetBlockIdentifier(reference.GetBlockIdentifier());
        block.SetTechnique(technique);
        block.SetAnalyserMode(reference.GetAnalyserMode());
        block.SetAnalysisSourceLabel(source_label);
        block.SetSourceEnergy(source_energy);
        block.SetSpeciesLabel(species);
        block.SetTransitionLabel(transition);
        block.SetAbscissaLabel(raman ? "Raman Shift (1/cm)" : "Kinetic Energy");
        block.SetSignalCollectionTime(dwell);
        block.SetNumberOfScans(1);
        for (const std::string& line : comments)
            block.AddCommentLine(line);
        if (fx != kFieldOfViewUnset && fy != kFieldOfViewUnset)
            block.SetFieldOfView(fx, fy);
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        block.AllocateOrdinates(static_cast<int>(n));
        block.SetImageDimensions(width, height);
        const double x = abscissa[static_cast<std::size_t>(c)];
        // With a source energy of 1486.6, an abscissa value of 1200 is stored as binding energy
        // 286.6. Kinetic energies and Raman shifts are stored unchanged.
        block.SetExperimentalVariableValue(binding ? source_energy - x : x);
        int count = 0;
        double* out = nullptr;
        // The copy below writes through out at any index below n, so the block must really hold n
        // values.
        if (!block.GetOrdinateArray(0, count, out) || count != n)
            return false;
        // m is the position in rows, not a block number, and still advances past an entry without
        // a block. Placement by list order relies on this.
        for (std::size_t m = 0; m < rows.size(); ++m) {
            const CVamasBlock* row = source.file->GetBlock(rows[m]);
            if (row == nullptr)
                continue;
            for (int v = 0; v < row->GetNumberOfCorrespondingVariables(); ++v) {
                // A variable without a place is skipped before its length is tested. If two
                // variables claim the same pixel, the later one in block and variable order wins.
                const long long at = place(*row, static_cast<int>(m), v);
                if (at < 0 || at >= n)
                    continue;
                int points = 0;
                const double* y = nullptr;
                if (!row->GetOrdinateArray(v, points, y) || y == nullptr || points != channels)
                    return false;
                out[at] = y[c];
            }
        }
    }
    return DeliverResult(source, std::move(result), "_image");
}

}  // namespace

bool ImagesFromLUTPixelSpectra(const CImageSource& source)
{
    if (source.file == nullptr || source.documents == nullptr || source.file->GetExperiment().GetExperimentMode() == 2)
        return false;
    const CVamasFile& file = *source.file;
    int channels = 0;
    int largest_x = 0;
    int largest_y = 0;
    std::vector<int> rows;
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        const CVamasBlock& block = *file.GetBlock(b);
        rows.push_back(b);
        for (int v = 0; v < block.GetNumberOfCorrespondingVariables(); ++v) {
            int points = 0;
            const double* y = nullptr;
            if (!block.GetOrdinateArray(v, points, y) || y == nullptr)
                return false;
            // The first variable of block 0 sets the channel count. All others must match it, even
            // those whose label holds no coordinates.
            if (b == 0 && v == 0)
                channels = points;
            else if (points != channels)
                return false;
            int x = 0;
            int yy = 0;
            if (ReadPixelLabel(block, v, x, yy)) {
                largest_x = std::max(largest_x, x);
                largest_y = std::max(largest_y, yy);
            }
        }
    }
    if (largest_x <= 0 || largest_y <= 0 || channels <= 0)
        return false;
    // Labels come from a file: the grid they ask for is capped.
    const long long width = static_cast<long long>(largest_x) + 1;
    // Long long is needed on both counts: adding 1 to the largest int would overflow, and the
    // product of two such sizes still fits in 64 bits for the test below.
    const long long height = static_cast<long long>(largest_y) + 1;
    if (width * height > kMaxPixels)
        return false;
    const int w = static_cast<int>(width);
    return BuildChannelImages(source, *file.GetBlock(0), rows, w, static_cast<int>(height), channels,
                              [w](const CVamasBlock& block, int, int v) -> long long {
                                  int x = 0;
                                  int y = 0;
                                  // x is tested against the width because a larger x would slip
                                  // into the next row; a y that is too large is caught by the
                                  // builder's test against n. With w = 4, the label "2 , 1" gives
                                  // element 1 * 4 + 2 = 6.
                                  if (!ReadPixelLabel(block, v, x, y) || x < 0 || y < 0 || x >= w)
                                      return -1;
                                  return static_cast<long long>(y) * w + x;
                              });
}

bool ImagesFromSelectedSpectra(const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() ||
        source.file->GetExperiment().GetExperimentMode() == 2)
        return false;
    const CVamasFile& file = *source.file;
    const CVamasBlock* reference = nullptr;
    int abscissa_mode = 0;
    int channels = 0;
    int width = 0;
    for (int index : blocks) {
        const CVamasBlock* block = file.GetBlock(index);
        if (block == nullptr)
            continue;
        // The first block that exists becomes the reference. It fixes the abscissa mode, the row
        // width and the channel count that the other selected blocks must share.
        if (reference == nullptr) {
            reference = block;
            abscissa_mode = block->HasAbscissaVariable();
            width = block->GetNumberOfCorrespondingVariables() - (abscissa_mode ? 1 : 0);
            int points = 0;
            const double* y = nullptr;
            if (!block->GetOrdinateArray(0, points, y) || y == nullptr)
                return false;
            channels = points;
        }
        if (block->HasAbscissaVariable() != abscissa_mode ||
            block->GetNumberOfCorrespondingVariables() != width + (abscissa_mode ? 1 : 0))
            return false;
        for (int v = 0; v < block->GetNumberOfCorrespondingVariables(); ++v) {
            int points = 0;
            const double* y = nullptr;
            if (!block->GetOrdinateArray(v, points, y) || y == nullptr || points != channels)
                return false;
        }
    }
    // List entries without a block are counted too, which keeps the later rows at their position
    // in the selection.
    const int height = static_cast<int>(blocks.size());
    if (reference == nullptr || width <= 0 || channels <= 0)
        return false;
    return BuildChannelImages(source, *reference, blocks, width, height, channels,
                              [width](const CVamasBlock&, int m, int v) -> long long {
                                  // With width 3, variable 1 of the third listed block (m = 2)
                                  // goes to element 7. Index width is the extra last variable of
                                  // blocks with an abscissa variable, and -1 keeps it out of the
                                  // image.
                                  return v < width ? static_cast<long long>(m) * width + v : -1;
                              });
}

}  // namespace images
