// The "Image Processing" page of the image sheet: image arithmetic,
// filters, size changes, factor analysis of image sets, concentration
// images and the conversions between images, pixel spectra and false-colour
// classes. Each button looks up the active view, its document, current file
// and blocks when it is pressed and does nothing when one is missing.
#pragma once

#include "factor/ImageFactorAnalysis.h"
#include "images/ImageFrame.h"
#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class IImageContext;

class CImageProcessing : public qx::CPropertyPage {
public:
    enum : int {
        kConvertImagesToSpectra = 1536,
        kConvertRegionsToImages = 1537,
        kConvertComponentsToImages = 1538,
        kQuantifyImages = 1539,
        kQuantifyPeakMinusBg = 1540,
        kFactors2PSqrt = 1579,
        kChangeSize = 1580,
        kSvdSort = 1581,
        kPredict2PSqrt = 1582,
        kCreateLineScan = 1583,
        kNipals = 1584,
        kImagesFromPixelSpectra = 1585,
        kQuickSvdSort = 1586,
        kPredictOpSByColumn = 1587,
        kRegionsByColumns = 1588,
        kPca = 1589,
        kPredict = 1590,
        kFactors = 1591,
        kSum = 1592,
        kDifference = 1593,
        kProduct = 1594,
        kQuotient = 1595,
        kRelativeDifference = 1596,
        kScans = 1597,
        kCopyFactors = 1598,
        kSquareRoot = 1599,
        kSquare = 1600,
        kOrderImages = 1601,
        kHill = 1602,
        kSmooth = 1603,
        kPixelSpectraByColour = 1604,
        kMS = 1605,
        kSumSpectraByColour = 1606,
        kDefineFromFalseColour = 1607,
        kText = 1608,
        kSaveLutImage = 1609,
        kPredictMS = 1610,
        kMC = 1611,
        kPredictMC = 1612,
        kOpS = 1613,
        kPredictOpS = 1614,
        kOrMS = 1615,
        kPredictOrMS = 1616,
        kUseSvd = 1741,
        kKE = 1763,
    };
    // ImageArithmetic's code of the proportion, which no button passes.
    static constexpr int kProportion = 6;

    // Program-run settings shared by every page.
    static images::CFactorSettings s_factors;
    static bool s_ke;
    static int s_size_choice;
    static bool s_use_peak_models;

    explicit CImageProcessing(IImageContext* context = nullptr);
    void SetContext(IImageContext* context) { m_context = context; }

    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;

    // Factor analysis of the active tile's blocks with variant `code`.
    void FactorAnalyseImageSet(int code);
    // Arithmetic code 0..5 between the first two blocks of the active tile;
    // code 6 shares the tile's one image out over the browser selection.
    void ImageArithmetic(int code);
    // Angles between the selected blocks and the tile's first block (its
    // messages only; no command runs it).
    void CompareImageVectors();
    // Target prediction of the selection from factor `row` of the tile's
    // abstract factors alone (no command runs it).
    void PredictTargetsForFactorRow(int row);
    void FilterImages(int code);

    void OnQuantifyImages();
    void OnQuantifyPeakMinusBg();
    void OnChangeSize();
    // "SVD Sort" (order false) and "Order Images n x n" (order true).
    void OnPcaText(bool order);
    void OnPca();
    void OnPredict();
    void OnPredictOpSByColumn();
    void OnQuickSvdSort();
    void OnImagesFromPixelSpectra();
    // SQRT(a) (square false) or axa, in place over every variable.
    void OnRootOrSquare(bool square);
    void OnPixelSpectraByColour();
    void OnConvertImagesToSpectra();
    // The summed pixel spectra of each false-colour class of the zone map.
    void OnSumSpectraByColour();
    void OnDefineFromFalseColour();
    void OnSaveLutImage();
    void OnConvertComponentsToImages();
    void OnRegionsByColumns();

    // The page text (the LUT description after the false-colour commands).
    std::string m_text;
    bool m_ke = false;

private:
    // The active view's source and tile blocks; false when either is missing.
    bool Input(images::CImageSource& source, std::vector<int>& blocks);
    // The same, but a view with an active tile whose document has no file
    // has its tiles redrawn (and false is returned).
    bool InputOrRefresh(images::CImageSource& source, std::vector<int>& blocks);
    static bool IsImageFile(const CVamasFile* file);
    // Shows an operation's message; refreshes the views when it asks.
    // Shows the result's message; a change to `blocks` is recorded on the
    // document and the tiles are redrawn.
    void Finish(const images::CInPlaceResult& result, const std::vector<int>& blocks);
    void Refresh(bool repaint);
    void ShowLutDescription();
    void ReadPage() { UpdateData(true); }

    IImageContext* m_context = nullptr;
};
