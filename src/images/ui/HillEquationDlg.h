// "Hill Equation Parameters": the attenuation length and emission angle of
// the Hill overlayer equation, kept for the whole run. The exchange works on
// the program's values themselves.
#pragma once

#include "images/ImageArithmetic.h"
#include "platform/Dialog.h"

class CHillEquationDlg : public qx::CDialog {
public:
    enum : int { kLength = 1602, kAngle = 1603 };

    CHillEquationDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    // The program's values (1 and 0 degrees at start).
    static images::CHillParameters s_parameters;
};
