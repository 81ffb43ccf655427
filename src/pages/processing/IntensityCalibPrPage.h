// The "Intensity Calib." page: power-law, transmission and escape-depth
// corrections of the active block, and the transmission-function commands
// (set to 1, define an ordinate as it, load it from a file, the PHI and
// polynomial formulas, coefficients fitted from the selected blocks).
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class CProcessingPrSh;

class CIntensityCalibPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kExponent = 1222,
        kApply = 1223,
        kStatus = 1224,
        kApplyKE = 1225,
        kOrdinate = 1226,
        kSetTF = 1227,
        kDefineTF = 1228,
        kEscapeDepth = 1229,
        kFromFile = 1420,
        kPhiA = 1435,
        kPhiB = 1436,
        kChangePhi = 1437,
        kC0 = 1438,
        kC1 = 1439,
        kC2 = 1440,
        kC3 = 1441,
        kChangeVG = 1442,
        kFromCalcOperand = 1443,
        kCoefsFileFromSpectra = 1444,
        kCoefsFromRegions = 1445,
        kFunctionFile = 1446,
        kDegree = 1447,
        kFitPolyToTC = 1448,
        kUpdateVB = 1449,
        kCoefsFromReferenceRegions = 1450,
    };

    // Values kept for the program run, shared by every page.
    struct Shared {
        double phi_a = 10.0;
        double phi_b = 1.0;
        double c[4] = {0.0, 0.0, 0.0, 0.0};
        int degree = 3;
    };
    static Shared& Values();

    CIntensityCalibPrPage();
    void DoDataExchange(qx::CDataExchange& dx) override;

    void ApplyCorrection(const char* keyword);  // "InCalib", "KECalib" or "EALInCalib"
    void SetTransmissionToOne();
    void DefineAsTransmission();
    void UpdateFromCalcOperand();
    void AddFromFile();
    void ComputeCoefficients(int mode);

    std::string m_exponent = "0.0";
    std::string m_status;
    std::string m_ordinate = "1";

private:
    CProcessingPrSh* Sheet() const;
    // The shared refusals of the three corrections; false (status set) when refused.
    bool CheckCorrection();
    bool ReadOrdinate();
};
