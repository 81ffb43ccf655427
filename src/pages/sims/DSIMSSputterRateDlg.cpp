/*
 * Asks for one positive rate in A/min and leaves the conversion from and to the stored unit to the
 * caller.
 */
#include "pages/sims/DSIMSSputterRateDlg.h"

#include "platform/DataExchange.h"

CDSIMSSputterRateDlg::CDSIMSSputterRateDlg() : CDialog(kIdd, "Sputter Rate", qx::CSize(186, 90))
{
    AddStatic(-1, "Sputter Rate  (A/min):", qx::CRect(7, 30, 90, 40));
    AddEdit(kRate, qx::CRect(95, 28, 179, 42));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(36, 66, 86, 80));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(100, 66, 150, 80));
}

void CDSIMSSputterRateDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kRate, m_rate);
    // Zero is below the lower limit and therefore refused.
    qx::DDV_MinMaxDouble(dx, m_rate, 1e-100, 1e100);
}
