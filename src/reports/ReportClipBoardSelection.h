// "Clipboard Selection": shows a report text for the user to copy, all of
// it or a selection, or to save as a text file.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CReportClipBoardSelection : public qx::CDialog {
public:
    enum : int { kIdd = 190, kText = 1416, kCopyAll = 1417, kCopySelection = 1418, kNote = 1419, kSave = 1485 };

    // `note`: a line under the text about the report (not part of the
    // text); none when empty.
    explicit CReportClipBoardSelection(const std::string& note = {});
    bool OnInitDialog() override;

    void OnCopySelection();
    void OnCopyAll();
    void OnSave();
    // Writes the whole text with CR LF line ends (lone CRs dropped), atomically;
    // 1, or 0 after a message.
    int SaveTextFile(const std::string& path) const;

    // Shows `text` modally, with `note` under it when not empty.
    static void Show(const std::string& text, const std::string& note = {});

    std::string m_text;
};
