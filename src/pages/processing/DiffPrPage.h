// The "Differentiation" page: composes a Savitzky-Golay differentiation
// text from the method and width and applies it to the active block.
#pragma once

#include "platform/PropertyPage.h"

#include <string>

class CDiffPrPage : public qx::CPropertyPage {
public:
    enum : int {
        kQuadratic = 1205,
        kQuartic = 1206,
        kWidth = 1207,
        kStatus = 1208,
        kApply = 1209,
        kPoly6 = 1210,
        kPoly8 = 1211,
        kPoly10 = 1212,
        kAllVariables = 1594,
    };

    CDiffPrPage();
    void DoDataExchange(qx::CDataExchange& dx) override;
    // Composes and applies; false when the input was refused.
    bool Apply();
    // The text for `method` (0..4) and `width_text`, or the error in `error`.
    static bool Compose(int method, const std::string& width_text, bool all_variables, std::string& text);

    std::string m_status;
    int m_method = 0;
    std::string m_width = "5";
    int m_all_variables = 0;
};
