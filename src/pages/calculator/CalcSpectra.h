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
        kDifferenceSpectra = 1481,
        kRebinSelected = 1483,
        kHistogram = 1489,
        kRotateSpectra = 1490,
        kNoBinsSelected = 1492,
    };

    explicit CCalcSpectra(ICalculatorContext* context = nullptr);
    void DoDataExchange(qx::CDataExchange& dx) override;

    void OnInterpolateSpectra();
    void OnDifferenceSpectra();
    void OnRotateSpectra();
    void OnHistogram();
    void OnRebin(bool fewest_points);
    void OnExpression();

    std::string m_status;
    // Kept for the whole run, shared by every page.
    static double m_increment;
    static double m_angle_1;
    static double m_angle_2;
    // The text of the last "Expression", offered again by the next.
    static std::string s_expression;

private:
    // Sets the status line when `message` is not empty, opens the result's
    // file; true when a document opened.
    bool Finish(CNewFileResult& result);
    void SetStatus(const std::string& text);
    // The current file and the active tile's blocks, after the fields were
    // read; null when either is missing or a field is out of range.
    CVamasFile* TileAndFields(std::vector<int>& tile);

    ICalculatorContext* m_context;
};
