// Shows a report text: the user copies it to the clipboard or saves it as a
// text file.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CRptReportDlg : public qx::CDialog {
public:
    enum : int { kText = 1100, kCopy = 1101, kSave = 1102 };

    explicit CRptReportDlg(std::string text = {});
    void DoDataExchange(qx::CDataExchange& dx) override;

    bool CopyAll();
    // Writes the text to `path` (replacing it only when complete); false,
    // with a message, when it cannot.
    bool SaveTo(const std::string& path);

    std::string m_text;
};
