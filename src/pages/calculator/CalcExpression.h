// "VAMAS Block Expression": the modal dialog in which the user writes the
// text of calculator expressions over vb0, vb1, .. one per line. It only
// edits the text; the text as left is kept also on Cancel.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CCalcExpression : public qx::CDialog {
public:
    enum : int { kIdd = 196, kEditId = 1477 };

    CCalcExpression();
    bool OnInitDialog() override;
    void OnDestroy() override;

    // The text shown at start; after the dialog has closed, the edited text
    // (lines ended by carriage return and line feed).
    std::string m_expression_text;
    // Replaces the caption when not empty.
    std::string m_caption;
};
