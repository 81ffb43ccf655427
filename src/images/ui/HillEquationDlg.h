// "Hill Equation Parameters": the attenuation length and emission angle of
// the Hill overlayer equation, kept for the whole run. The values are taken
// over only when OK is accepted.
#pragma once

#include "images/ImageArithmetic.h"
#include "platform/Dialog.h"

class CHillEquationDlg : public qx::CDialog {
public:
    enum : int { kLength = 1602, kAngle = 1603 };

    CHillEquationDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;
    void OnOK() override;

    // The program's values (1 and 0 degrees at start).
    static images::CHillParameters s_parameters;

    double m_length = 1.0;
    double m_angle = 0.0;
};
