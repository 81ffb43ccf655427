// Data exchange between a dialog's members and its controls, both ways:
// loading shows the members, saving reads and validates the controls. A
// failed conversion or range check shows its message, puts the focus back
// on the control and stops the exchange (UpdateData returns false); the
// members exchanged before the failure keep their new values.
//
// Messages: "Enter an integer.", "Enter a number.", "Enter an integer
// between %1 and %2.", "Enter a number between %1 and %2.", "Enter no more
// than %1 characters.". Numbers are shown with "%d" and "%.15g" in the C
// locale.
#pragma once

#include <string>

namespace qx {

class CDialog;

class CDataExchange {
public:
    struct Failure {};

    CDataExchange(CDialog& dialog, bool save_and_validate) : m_dialog(dialog), m_save(save_and_validate) {}

    bool IsSaving() const { return m_save; }
    CDialog& Dialog() { return m_dialog; }
    // The control the next validation refers to.
    void PrepareControl(int id) { m_last_control = id; }
    int LastControl() const { return m_last_control; }
    // Shows `message`, focuses the last prepared control and ends the exchange.
    [[noreturn]] void Fail(const std::string& message);

private:
    CDialog& m_dialog;
    bool m_save;
    int m_last_control = 0;
};

// Text of an edit (or combo box) as text, integer or number.
void DDX_Text(CDataExchange& dx, int id, std::string& value);
void DDX_Text(CDataExchange& dx, int id, int& value);
void DDX_Text(CDataExchange& dx, int id, double& value);
// Check box state, 0 or 1.
void DDX_Check(CDataExchange& dx, int id, int& value);
void DDX_Check(CDataExchange& dx, int id, bool& value);
// Index of the checked radio button of the group starting at `first_id`; -1 for none.
void DDX_Radio(CDataExchange& dx, int first_id, int& value);

// Range checks, when saving, of the value just exchanged.
void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max);
void DDV_MinMaxDouble(CDataExchange& dx, double value, double min, double max);
// Loading limits the edit to `max_chars`; saving refuses longer text.
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int max_chars);

}  // namespace qx
