/*
 * Asks for the etch time per cycle and the cycles per layer, both starting from values held in
 * function statics. DoDataExchange changes only the members; the statics change when the caller
 * uses Remember, so a cancelled dialog leaves them alone if Remember is called only after OK.
 */
#include "pages/sims/KoreProfileParamDlg.h"

#include "platform/DataExchange.h"

CKoreProfileParamDlg::CKoreProfileParamDlg()
    : CDialog(kIdd, "Convert ToF SIMS Cycles to Profile", qx::CSize(200, 66)),
      m_etch_time_us(RememberedEtchTime()),
      m_cycles_per_layer(RememberedCyclesPerLayer())
{
    AddStatic(-1, "Etch Time Per Cycle us:", qx::CRect(7, 9, 90, 19));
    AddEdit(kEtchTime, qx::CRect(95, 7, 150, 21));
    AddStatic(-1, "Cyles Per Layer:", qx::CRect(7, 28, 90, 38));
    AddEdit(kCyclesPerLayer, qx::CRect(95, 26, 150, 40));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(156, 7, 194, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(156, 26, 194, 40));
}

void CKoreProfileParamDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kEtchTime, m_etch_time_us);
    qx::DDV_MinMaxInt(dx, m_etch_time_us, 1, 1000000000);
    qx::DDX_Text(dx, kCyclesPerLayer, m_cycles_per_layer);
    qx::DDV_MinMaxInt(dx, m_cycles_per_layer, 1, 1000000);
}

void CKoreProfileParamDlg::Remember() const
{
    // The accessors return references to their statics, so these assignments change what the next
    // constructor reads.
    RememberedEtchTime() = m_etch_time_us;
    RememberedCyclesPerLayer() = m_cycles_per_layer;
}

int& CKoreProfileParamDlg::RememberedEtchTime()
{
    static int value = 100;
    return value;
}

int& CKoreProfileParamDlg::RememberedCyclesPerLayer()
{
    static int value = 10000;
    return value;
}
