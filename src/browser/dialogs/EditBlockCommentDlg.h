// "Edit Block Comment": a multi-line text (lines separated by carriage
// return and line feed), also used to enter the strings of a comment search
// under another caption.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditBlockCommentDlg : public qx::CDialog {
public:
    enum : int { kIdd = 187, kTextId = 1409 };

    explicit CEditBlockCommentDlg(std::string caption = {});
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_text;
    std::string m_caption;
};
