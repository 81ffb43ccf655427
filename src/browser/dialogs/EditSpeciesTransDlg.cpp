/*
 * Asks for an element label and, when m_show_transition is on, a transition label.
 */
#include "browser/dialogs/EditSpeciesTransDlg.h"

#include "platform/DataExchange.h"

CEditSpeciesTransDlg::CEditSpeciesTransDlg() : CDialog(kIdd, "Species/Transition Assignment")
{
    AddStatic(-1, "Element");
    AddEdit(kSpeciesId);
    AddStatic(kTransitionLabelId, "Transition");
    AddEdit(kTransitionId);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
}

bool CEditSpeciesTransDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The flag must be set before the dialog runs: the controls are hidden only here, while
    // DoDataExchange tests it at each exchange, and the two have to agree.
    if (!m_show_transition) {
        ShowControl(kTransitionLabelId, false);
        ShowControl(kTransitionId, false);
    }
    return true;
}

void CEditSpeciesTransDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kSpeciesId, m_species);
    // A hidden transition keeps what the opener put there.
    if (m_show_transition)
        qx::DDX_Text(dx, kTransitionId, m_transition);
}
