// The "Image Quantification" page of the image sheet: transmission and
// charge correction, noise filters, counts per second and offsets,
// peak-minus-background and concentration images, thresholds, zones with
// their statistics and concentration tables, and the image calculator.
// Its settings live for the run of the program.
#pragma once

#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class IImageContext;
class CVamasFile;
namespace images {
struct CImageSource;
}  // namespace images

class CImageTransCorrection : public qx::CPropertyPage {
public:
    enum : int {
        kCreateTransmissionFile = 1541,
        kCreateRegularSpectra = 1542,
        kApplyTransmissionFile = 1543,
        kCreateReferenceSpectrum = 1544,
        kCalcImageStDev = 1545,
        kCalcFalseColourStDev = 1546,
        kDefinedImageQuantTable = 1547,
        kPeakMinusBgRSF = 1548,
        kZeroOutsideMask = 1549,
        kThresholdPeakMinusBgRSF = 1550,
        kPeakMinusLinearBgRSF = 1551,
        kPercentageImages = 1552,
        kPeakMinusBg = 1553,
        kPeakMinusLinearBg = 1554,
        kProfileStatistics = 1555,
        kThresholdValue = 1639,
        kThreshold = 1640,
        kDefineByZones = 1641,
        kCreateZone = 1642,
        kPercent = 1643,
        kCreateCircularZone = 1644,
        kIterations = 1645,
        kImageCalculator = 1663,
        kToggleIndex = 1664,
        kMAF = 1738,
        kCountsPerSecond = 1739,
        kRemoveOffset = 1740,
        kFilterSpikes = 1741,
        kFilterOutliers = 1742,
        kChargeCorrect = 1743,
        kFilterOutlierB = 1744,
        kResetSelected = 1797,
    };

    // Program-run settings shared by every page.
    static double m_threshold;
    static double m_percent;
    static int m_iterations;
    static int m_template;
    static std::string m_calc_expression;

    explicit CImageTransCorrection(IImageContext* context = nullptr);
    void SetContext(IImageContext* context) { m_context = context; }

    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;

    void OnApplyTransmissionFile();
    // Spike (6) and outlier (5, 7) filters of the active tile's images.
    void FilterImages(int code);
    void OnCalcImageStDev();
    void OnCalcFalseColourStDev();
    void OnDefinedImageQuantTable();
    // A new document of the statistics of the active tile's images against
    // their label values, left empty when the tile holds fewer than two
    // images or an image has no statistics; false when none opened.
    bool ProfileImageStatistics();
    void OnDefineImageByZones();
    void OnChargeCorrectImages();

    // The block comment with `lines` added, edited by the user and stored on
    // OK (`single`: one line without a line end).
    void PreviewCommentLines(CVamasFile& file, int block, const std::vector<std::string>& lines, bool single);

private:
    // Source and tile blocks; false unless the tile holds `minimum` to
    // `maximum` blocks and, with `mapsv`, the file holds images.
    bool Input(images::CImageSource& source, std::vector<int>& blocks, std::size_t minimum,
               std::size_t maximum = 1000000, bool mapsv = false);
    // Runs a result-document operation on the tile (the message, when given, is shown).
    void RunOnTile(std::size_t minimum, bool mapsv, bool read,
                   bool (*operation)(const images::CImageSource&, const std::vector<int>&, std::string*));

    IImageContext* m_context = nullptr;
};
