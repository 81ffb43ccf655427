/*
 * Asks for one count rate: the caller presets m_signal, runs the dialog and uses the member only
 * after OK.
 */
#include "pages/sims/DSIMSRefSignalDlg.h"

#include "platform/DataExchange.h"

CDSIMSRefSignalDlg::CDSIMSRefSignalDlg() : CDialog(kIdd, "Reference Signal", qx::CSize(186, 90))
{
    AddStatic(-1, "Reference Signal CPS:", qx::CRect(7, 30, 90, 40));
    AddEdit(kSignal, qx::CRect(95, 28, 179, 42));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(36, 66, 86, 80));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(100, 66, 150, 80));
}

void CDSIMSRefSignalDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kSignal, m_signal);
    // Zero is an accepted entry here, a negative one is not.
    qx::DDV_MinMaxDouble(dx, m_signal, 0.0, 1e200);
}
