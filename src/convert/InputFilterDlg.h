// "X Y Paired Data Information": the technique, abscissa scale and
// excitation source with which the input filter labels x-y data.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CInputFilterDlg : public qx::CDialog {
public:
    // Radio indices in tab order.
    enum { kDecreasingBE = 0, kIncreasingKE = 1 };
    enum { kXPS = 0, kFTIR = 1, kAuger = 2, kRaman = 3, kXRD = 4, kUniformMassBins = 5, kSimsTimeBins = 6 };
    enum { kAl = 0, kMg = 1, kOther = 2 };

    CInputFilterDlg();
    void DoDataExchange(qx::CDataExchange& dx) override;

    int m_abscissa_choice = -1;
    int m_technique_choice = -1;
    int m_source_choice = 0;
    float m_energy = 0.0f;
    std::string m_source_label;
};
