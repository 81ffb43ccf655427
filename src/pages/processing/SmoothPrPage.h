// The "Smoothing" page: composes one smoothing text from the method and the
// width (or takes a typed Savitzky-Golay command), checks its numbers and
// applies it to the active block; "Reset Processing" returns the active
// tile's blocks to their raw data. The last applied settings are kept for
// the program run and start every new page.
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class CSmoothPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kSGQuadratic = 1198,
        kSGQuartic = 1199,
        kSGLinear = 1200,
        kGaussian = 1201,
        kWidth = 1202,
        kCommand = 1203,
        kApply = 1204,
        kSGDeg6 = 1205,
        kTyped = 1206,
        kPoly = 1207,
        kMovingAverage = 1208,
        kSpike = 1209,
        kMessage = 1210,
        kAllVariables = 1740,
        kReset = 1790,
    };
    enum Method : int { kMethodTyped = 5, kMethodPoly = 6 };
    // The message for Gaussian, moving-average or spike smoothing of every
    // corresponding variable, which the engine does not do.
    static constexpr const char* kAllVariablesNeedSG = "Error : All corresponding variables need an SG method";

    struct Settings {
        std::string command = "Sm SG D(2) P(5)";
        int method = 0;
        std::string width = "5";
        int all_variables = 0;
    };
    // The settings every new page starts from.
    static Settings& Remembered();

    CSmoothPrPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    bool OnInitDialog() override;
    // Composes and, with a sheet, applies; false on an error (m_message says why).
    bool Apply();
    void OnResetProcessing();

    int m_command_edited = 0;
    std::string m_command;
    int m_method = 0;
    std::string m_width;
    int m_all_variables = 0;
    std::string m_message;

private:
    // Parses the typed command into `command`, `points` and `iterations`;
    // false with the error text in `command`.
    bool ParseTyped(std::string& command, int& points, int& minimum, std::string& iterations);
};
