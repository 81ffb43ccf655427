// "Species/Transition Assignment": the element and transition labels given
// to the selected blocks; with m_show_transition off only the element.
#pragma once

#include "platform/Dialog.h"

#include <string>

class CEditSpeciesTransDlg : public qx::CDialog {
public:
    enum : int { kIdd = 188, kSpeciesId = 1410, kTransitionLabelId = 1695, kTransitionId = 1411 };

    CEditSpeciesTransDlg();
    bool OnInitDialog() override;
    void DoDataExchange(qx::CDataExchange& dx) override;

    std::string m_species;
    std::string m_transition;
    bool m_show_transition = true;
};
