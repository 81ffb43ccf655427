// "Uniqueness Plot for Lineshape Parameter": the interval over which one
// parameter of a line-shape text is scanned, typed as "[n,m]" in its place.
#pragma once

#include "platform/Dialog.h"

#include <string>

class LineShapeParamScan : public qx::CDialog {
public:
    enum { IDC_SCAN_TEXT = 1806, IDC_UPDATE_SAME_INDEX = 1807 };

    LineShapeParamScan();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // Asks until the text holds a valid interval: true with the text and the
    // interval, false on Cancel. `shape` is the component's line-shape text.
    static bool ChooseInterval(const std::string& shape, std::string& text, double& low, double& high);
    // One round of the check: true with the interval; false with `text`
    // rewritten for the next showing (an interval proposed, or the error prefix).
    static bool CheckScanText(const std::string& shape, std::string& text, double& low, double& high);
    // Remembered while the program runs.
    static int s_update_same_index;

    std::string m_scan_text;
    int m_update_same_index = 0;
};
