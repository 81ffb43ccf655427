// The "Calculator" page of the processing sheet: series between the spectra
// of the active tile (interpolation, difference, three-spectrum mixtures),
// the rotation of three spectra, histograms and re-binning of the browser
// selection, and the block calculator's expression text. Results open as
// new documents; errors go to the page's status line. A standalone page
// over ICalculatorContext, for the processing sheet to add.
#pragma once

#include "platform/PropertyPage.h"

#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;
class ICalculatorContext;
struct CNewFileResult;

class CCalcSpectra : public qx::CPropertyPage {
public:
    enum : int {
        kIdd = 179,
        kStatus = 1350,
        kIncrement = 1399,
        kAngle1 = 1400,
        kAngle2 = 1401,
        kInterpolateSpectra = 1476,
        kExpression = 1478,
        kExpressionSelectedFiles = 1479,
        kPoissonAdjust = 1477,
        kDifferenceSpectra = 1481,
        kRebinSelected = 1483,
        kHistogram = 1489,
        kRotateSpectra = 1490,
        kNoBinsSelected = 1492,
        kAdd = 1344,  // radio group 1344 .. 1347
        kSubtract = 1345,
        kMultiply = 1346,
        kDivide = 1347,
        kApplyToSelection = 1349,
        kSetOperand = 1429,
        kResetOperand = 1430,
        kCpsAdjust = 1431,
        kOffsetAdjust = 1432,
        kSaveOperand = 1434,
        kNormaliseOperand = 1438,
        kFactor = 1397,
        kOffset = 1398,
        kNormCps = 1368,
        kNormCounts = 1369,
        kScale = 1433,
        kCpsScale = 1435,
        kScaleSelection = 1436,
        kCpsScaleSelection = 1437,
        kNormPeakModel = 1442,
        kBindingEnergy = 1443,
        kCalculateNoise = 1474,
        kAtPoint = 1441,
        kSp1MinusSp2 = 1475,
        kAngle = 1480,
        kNorm = 1482,
        kTotalIonNorm = 1484,
        kCumulative = 1485,
        kSimulate = 1486,
        kSplitInTwo = 1487,
        kPercentage = 1488,
        kSnapshot = 1491,
        kDivideByOperand = 1781,
        kAddOperand = 1782,
        kSubtractOperand = 1783,
        kMultiplyByOperand = 1784,
    };

    explicit CCalcSpectra(ICalculatorContext* context = nullptr);
    void DoDataExchange(qx::CDataExchange& dx) override;
    // The view draws the operand while this page is active: it is redrawn
    // when the page comes and goes.
    bool OnSetActive() override;
    bool OnKillActive() override;

    void OnInterpolateSpectra();
    void OnDifferenceSpectra();
    void OnRotateSpectra();
    void OnHistogram();
    void OnRebin(bool fewest_points);
    void OnExpression();
    // One expression text over every open file with a browser selection,
    // all results in one new "_CALC" document; nothing when any file fails.
    void OnExpressionSelectedFiles();
    // The operand: the active block copied in; scaled onto the active
    // block's range, to its dwell time, to a maximum of 0 or a mean of 1;
    // saved as a new block of the current file.
    void OnSetOperand();
    void OnResetOperand();
    void OnCpsAdjust();
    void OnOffsetAdjust();
    void OnNormaliseOperand();
    void OnSaveOperand();
    // "calc <op> vb-1 * 1 + 0" on the browser selection.
    void OnApplyToBrowserSelection();
    // The processing sheet's operations on the tiles' spectra: the two
    // blocks of each tile (difference, relative difference "At Point",
    // angle), the direct operand and norm operations (`mode` of
    // CProcessingPrSh::ApplyCalculatorOperation) and new documents.
    void OnCombineTwo(bool angle);
    void OnDirectOperation(int mode);
    void OnCumulative();
    void OnSimulate();
    void OnSplitInTwo();
    void OnPercentage();
    void OnSnapshot();
    // Steps on the active block (or, with `selection`, the browser
    // selection): the normalisation of its range to 0..1 in counts per second
    // or in counts, the scale by factor and offset (of the data, or "CPS" of
    // its first region's area) and the noise residuals.
    void OnNorm(bool counts);
    void OnScale(bool area, bool selection);
    void OnCalculateNoise();

    int m_at_point = 0;
    int m_norm_peak_model = 0;
    int m_be = 0;
    static double m_factor;
    static double m_offset;
    // Copies of the browser selection scaled for Poisson statistics by the
    // factor measured on the active block, in a new document.
    void OnPoissonAdjustSelection();
    // A Shift+click (press and release within 1e-10) or Shift+drag in the
    // view, in data coordinates: a click sets the base level and moves the
    // operand through the clicked point; a drag scales the operand about
    // the base level by the ratio of the heights and shifts it sideways.
    void SetOperandFromView(double x_down, double x_up, double y_down, double y_up);

    int m_operation = 0;  // 0 "+", 1 "-", 2 "*", 3 "/"
    double m_norm_position = -1.0;
    double m_operand_shift = 0.0;
    double m_operand_factor = 1.0;
    double m_operand_base = 0.0;

    std::string m_status;
    // Kept for the whole run, shared by every page.
    static double m_increment;
    static double m_angle_1;
    static double m_angle_2;
    // The text of the last "Expression", offered again by the next.
    static std::string s_expression;
    // The text of the last "Expression: Selected Files".
    static std::string s_expression_files;

private:
    // Sets the status line when `message` is not empty, opens the result's
    // file; true when a document opened.
    bool Finish(CNewFileResult& result);
    void SetStatus(const std::string& text);
    // The fields from the controls, when the page has its window.
    void ReadFields();
    // The current file and the active tile's blocks, after the fields were
    // read; null when either is missing.
    CVamasFile* TileAndFields(std::vector<int>& tile);
    // The active block and the operand; false, after the message, when
    // either or the current file is missing.
    bool OperandAndBlock(CVamasBlock*& block, CVamasBlock*& operand);
    // The operand's active values; null without an operand or values.
    double* OperandValues(int& count);

    ICalculatorContext* m_context;
};
