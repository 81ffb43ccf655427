// The "VAMAS Info" page of the image sheet: the field of view of image
// blocks, its calibration from a drawn line, and a set of image tools
// (rotation and shifts, zones and line scans, conversions between spectra
// and images, stage maps, random and factor images, smoothing, the
// transposition switch).
#pragma once

#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class IImageContext;
namespace images {
struct CImageSource;
}  // namespace images

class CImageVAMASFieldsPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kFovX = 1610,
        kFovY = 1611,
        kApply = 1612,
        kApplyToSelection = 1613,
        kRotate = 1629,
        kLineScanFromBox = 1630,
        kCalculateFov = 1631,
        kLength = 1632,
        kSpectraToImages = 1633,
        kVariablesToBlocks = 1634,
        kShift = 1635,
        kIgorSpectraToImages = 1636,
        kImageCalculator = 1637,
        kTranspose = 1638,
        kCovarianceImage = 1639,
        kBlocksToVariables = 1640,
        kRandomV = 1641,
        kRandomSVD = 1642,
        kRandomU = 1643,
        kSubspaceSVD = 1644,
        kLinearShift = 1645,
        kCreateZone = 1646,
        kAngleImage = 1647,
        kToggleIndex = 1662,
        kPeakMinusBg = 1665,
        kThresholdLimit = 1666,
        kThresholdPeakMinusBg = 1667,
        kFactors = 1668,
        kSsiXR = 1726,
        kThermoXY = 1727,
        kPzrXY = 1728,
        kSpreadIntensities = 1729,
        kSsiXY = 1730,
        kPzrIntensity = 1731,
        kPzrPosition = 1732,
        kPzrFwhm = 1733,
        kSpectraToImageSeries = 1742,
        kOrderByFocus = 1783,
    };

    // Program-run values shared by every page.
    static double s_line_length;
    static int s_last_factors;
    static std::string s_calc_expression;

    explicit CImageVAMASFieldsPrPage(IImageContext* context = nullptr);
    void SetContext(IImageContext* context) { m_context = context; }

    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;

    // Loads the active block's field of view into the edits.
    void RefreshFieldOfView();
    void OnApplyFieldOfView();
    void OnApplyToSelection();
    void OnCalculateFieldOfView();
    void OnTranspose();
    void SpreadIntensities();
    // rSVD (subspace false) and dSVD.
    void OnIterativeSVD(bool subspace);
    // The selected aperture images analysed for focus and shown one per
    // tile, the sharpest first.
    void OrderImagesByFocus();

    // 20 passes of a three-point mean along every row, then every column,
    // of the interior pixels.
    static void SpreadImage(double* values, int width, int height, int passes = 20);

    double m_fov_x = 0.0;
    double m_fov_y = 0.0;
    double m_threshold_limit = 0.0;
    int m_factors;

private:
    // The active view's source and tile blocks: at least `minimum` of them
    // and, with `mapsv`, an image file.
    bool TileInput(images::CImageSource& source, std::vector<int>& blocks, std::size_t minimum, bool mapsv);

    IImageContext* m_context = nullptr;
};
