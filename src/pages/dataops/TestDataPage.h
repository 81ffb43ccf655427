// The "Test Data" page: synthetic test spectra and replicas of fitted
// spectra, history lines for the active block (test spectra, replacement by
// the model, noise, background subtraction, abscissa remapping), sums and
// merges of tile and browser blocks, and exports. A standalone page over
// IDataOpsContext, for the processing sheet to add.
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class IDataOpsContext;
struct CNewFileResult;

class CTestDataPage : public qx::CPropertyPage {
public:
    enum : int {
        kPmma = 1238,  // the eight polymer buttons 1238..1245
        kBgFromComps = 1391,
        kSpecFromComps = 1392,
        kReplaceByCompsIndex = 1393,
        kSubtractBgAndComps = 1394,
        kReplaceByDiffComps = 1395,
        kSubtractBgComps = 1396,
        kReplaceByEnvelope = 1291,
        kBackgroundSubtract = 1292,
        kDataMinusBg = 1293,
        kAddNoise = 1306,
        kMerge = 1443,
        kMergeIrregular = 1444,
        kMergeRegular = 1445,
        kM1 = 1457,
        kM2 = 1458,
        kT1 = 1459,
        kT2 = 1460,
        kApply = 1461,
        kPerturb = 1462,
        kRegions = 1465,
        kWriteAscii = 1466,
        kSum = 1480,
        kSumColumn = 1481,
        kSumColumnAllFiles = 1482,
        kSumRow = 1483,
        kSumRowAllFiles = 1484,
        kSumColumnIgnore = 1485,
        kSumRowIgnore = 1486,
        kImageSpectra = 1526,
        kSumAll = 1535,
        kMcSim = 1536,
        kDiffSyntheticEnvelope = 1537,
        kSetValue = 1617,
        kSpecsLabTrf = 1644,
        kQuantScale = 1660,
        kPositive = 1668,
        kMcData = 1718,
        kMcPoissonData = 1719,
        kMcAnalysis = 1739,
    };

    explicit CTestDataPage(IDataOpsContext* context = nullptr);
    void DoDataExchange(qx::CDataExchange& dx) override;

    // A measured and a true abscissa from the view: M1 and T1 for the first
    // pair, else M2 and T2. Nothing while the page has no window.
    void SetGainOffset(double measured, double truth, bool first_pair);

    // The Gain/Offset values, kept for the whole run.
    static double s_m1;
    static double s_m2;
    static double s_t1;
    static double s_t2;

    // The fitted results of the active tile's spectra to the Monte Carlo
    // statistics, by component index when `use_comp_index` and every
    // component has one.
    void MonteCarloAnalysis(bool use_comp_index);

private:
    void Apply(const std::string& text);
    // A synthetic image of spectra in a new "Test Data" document.
    void OnImageSpectra();
    bool IrregularFile();
    void OpenResult(CNewFileResult& result);
    void OnTaggedBackgrounds(bool make_spectrum);
    void OnSetValue();
    void OnPerturbPeakModel();
    void OnSumByLine(bool by_column, bool ignore);
    void OnReplicas(int kind);
    void OnDiffSyntheticEnvelope();
    void OnSum(bool all);
    void OnWriteAscii();
    void OnSaveRegionsAsBlocks();
    void OnMergeIrregular();
    void OnMergeTiles(int mode);
    void OnCreateSpecsLabTrf();
    void OnQuantScale();

    IDataOpsContext* m_context;
};
