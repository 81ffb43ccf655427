// The "PCA" page of the spectrum processing sheet: factor analysis of the
// blocks of the active tile. Its buttons compose multi-block command texts
// (principal component analysis of regions or images, eigenanalysis and
// prediction from factors, centring) and have the sheet apply them, run
// target factor analysis on the browser selection, and report the analysis.
// The last command, report or error stays in a read-only box. Over
// IPCAPageContext, for the processing sheet's PCA slot.
#pragma once

#include "pages/multivariate/PCAPageContext.h"
#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class IPCAPageContext;

class CPCAPropPage : public qx::CPropertyPage {
public:
    enum : int {
        kText = 1210,
        kPCAApply = 1296,
        kSubtractBackground = 1297,
        kCovariance = 1298,  // radio group 1298 / 1300
        kCorrelation = 1300,
        kResetProcessing = 1302,
        kPCAReport = 1305,
        kTFAApply = 1308,
        kFactors = 1310,
        kTFAPredict = 1311,
        kPCALoadings = 1326,
        kNormalAFs = 1445,
        kPositive = 1446,
        kLinearReg = 1309,
        kLRegPredict = 1312,
        kBGSubtract = 1490,
        kNormaliseCPS = 1491,
        kGenerateSpectra = 1492,
        kAverage = 1493,
        kDeflateVectors = 1684,
        kSplitByOrdinate = 1685,
        kSplitByAbscissa = 1686,
        kPredictUsingFactors = 1734,
        kGenerateFactors = 1735,
        kSaveProcessedCopy = 1736,
        kMicroFA = 1737,
        kTransformData = 1738,
        kMeanCentreData = 1739,
        kReflect = 1740,
        kSpecifiedFactors = 1798,
        kUseRMS = 1845,
    };

    explicit CPCAPropPage(IPCAPageContext* context = nullptr);
    void DoDataExchange(qx::CDataExchange& dx) override;

    const std::string& GetText() const { return m_text; }

    // "PCA CV=0 NIPALS" of ordering type `type` with the factor count on the
    // tile's blocks; recorded in their histories on success.
    bool ApplyNIPALS(int type);

    // Settings shared by every page object for the whole run.
    static int s_subtract_background;
    static int s_normalisation;  // 0 covariance, 1 correlation, -1 none
    static int s_factors;        // 1 .. 500
    static int s_normal_factors;
    static int s_positive;
    static int s_specified_factors;
    static int s_use_rms;

private:
    bool IsImageFile();
    // Reads the controls, applies the text, shows it or the error.
    bool ApplyText(const std::string& text, const char* error, bool wait);
    void OnPCAApply();
    void OnPredictUsingFactors();
    void OnGenerateFactors();
    void OnMeanCentreData();
    void OnReport(EPCAResultsTable table);
    void OnTFA(int predict);
    void OnRegression(int predict);
    // "BackgroundSubtract" or "calc areascale 1.0 0.0" on every tile block,
    // once every block has a region.
    void OnRegionProcessing(const std::string& text);
    void OnGenerateSpectra();
    void OnAverage();
    void OnDeflateVectors();
    void OnMicroFA();
    void OnReflect();
    void Show();

    IPCAPageContext* m_context;
    std::string m_text;
};
