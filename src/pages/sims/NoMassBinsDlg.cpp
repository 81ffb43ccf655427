/*
 * Asks for the number of mass bins, starting from the caller's number. The limits come from
 * CMassSpectraFromTimeBins, so the dialog follows when those constants change; the constructor
 * itself does not check the number it is given.
 */
#include "pages/sims/NoMassBinsDlg.h"

#include "platform/DataExchange.h"
#include "sims/MassSpectraFromTimeBins.h"

CNoMassBinsDlg::CNoMassBinsDlg(int bins) : CDialog(kIdd, "Time Bins to Mass Bins", qx::CSize(200, 48)), m_bins(bins)
{
    AddStatic(-1, "Number of Mass Bins:", qx::CRect(7, 9, 85, 19));
    AddEdit(kBins, qx::CRect(90, 7, 150, 21));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(156, 7, 194, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(156, 26, 194, 40));
}

void CNoMassBinsDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kBins, m_bins);
    qx::DDV_MinMaxInt(dx, m_bins, CMassSpectraFromTimeBins::kMinBins, CMassSpectraFromTimeBins::kMaxBins);
}
