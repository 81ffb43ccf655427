// Images of fitted peak models: every pixel spectrum of a pixel-spectra file
// (one block per image row, one corresponding variable per pixel) is
// quantified or fitted with a reference model, and every fitted quantity
// becomes one image of a new "MAPSV" file.
//
// The run is split into rows so that a worker can stop between pixels and
// report progress per row: Begin, ProcessRow for each row, then BuildFile.
#pragma once

#include "images/ImageFrame.h"
#include "images/RegionImagesByColumn.h"
#include "quant/QuantRegion.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuantRegion;

namespace images {

enum PeakModelMode : int {
    kPeakModelComponents = 0,
    kPeakModelRegions = 1,
    kPeakModelFalseColour = 2,
    kPeakModelFermiEdge = 3,
};

// The pixels of a row block: its corresponding variables less the last when
// it holds the abscissa or, without an abscissa variable, the transmission.
int PixelsPerRow(const CVamasBlock& block);

// The region-mode value of one pixel region by its background type and tag;
// `reference` gives the technique and source energy of binding energies.
double RegionImageValue(const CQuantRegion& region, const CVamasBlock& reference);

// The component-mode value of component `index` of a fitted pixel block.
double ComponentImageValue(const CVamasBlock& block, int index, const CVamasBlock& reference);

// The figure of merit of the block's last fit.
double FitFigureOfMerit(const CVamasBlock& block);

// The false-colour classes of a pixel image: one class index per pixel at
// row * width + column, negative for no class.
struct CFalseColourClasses {
    int width = 0;
    int height = 0;
    const std::vector<int>* labels = nullptr;
};

class CPeakModelImages {
public:
    // Region, component or Fermi-edge mode over `lines` (row blocks of
    // `file`) with `reference`'s model. False when there is nothing to make
    // (no rows, no pixels, no images) or the value table cannot be had.
    bool Begin(CVamasBlock& reference, CVamasFile& file, const std::vector<int>& lines, int mode);
    // The false-colour variant: each pixel is fitted with the model of the
    // spectrum of its class in `spectra` (class -1: spectrum 0). False with
    // the reason in `message` (empty when no message is shown).
    bool BeginFalseColour(CVamasBlock& reference, CVamasFile& file, const std::vector<int>& lines,
                          CVamasFile& spectra, const CFalseColourClasses& classes, std::string& message);

    int Rows() const { return static_cast<int>(m_lines.size()); }
    int Images() const { return m_images; }
    // Processes row `row`; `stopped` is asked after each pixel. False when
    // the run must end without a file (stopped, or a pixel or model that is
    // missing).
    bool ProcessRow(int row, const std::function<bool()>& stopped = {});
    // The images as a new file; null when it cannot be built.
    std::unique_ptr<CVamasFile> BuildFile() const;

    // Image q of pixel n, for tests.
    double Value(int q, long long n) const { return m_values[static_cast<std::size_t>(q * m_pixels + n)]; }

private:
    // The value table, Q x N zeros; false when empty or not to be had.
    bool AllocateValues();
    void RecordComponents(const CVamasBlock& block, const CVamasBlock& energy_source, long long n);
    void ProcessPixel(CVamasBlock& block, long long n);

    CVamasBlock* m_reference = nullptr;
    CVamasFile* m_file = nullptr;
    CVamasFile* m_spectra = nullptr;
    int m_class_width = 0;
    std::vector<int> m_class_labels;
    std::vector<int> m_lines;
    int m_mode = kPeakModelRegions;
    int m_per_row = 0;
    long long m_pixels = 0;
    int m_images = 0;
    std::vector<double> m_values;
};

// Runs every row at once (no stop, no progress): the images of the model of
// `reference` over `lines`, or null when none was made.
std::unique_ptr<CVamasFile> CreateImagesFromPeakModels(CVamasBlock& reference, CVamasFile& file,
                                                       const std::vector<int>& lines, int mode);

// The region images of the browser-column processing, made synchronously.
class CPeakModelRegionImageMaker final : public IRegionImageMaker {
public:
    std::unique_ptr<CVamasFile> MakeRegionImages(CVamasBlock& reference, CVamasFile& spectra,
                                                 const std::vector<int>& blocks) override
    {
        return CreateImagesFromPeakModels(reference, spectra, blocks, kPeakModelRegions);
    }
};

}  // namespace images
