/*
 * Asks for the mass window of a ToF split and the form of its blocks. The constructor gathers the
 * starting values from two places, the import settings for factor and offset and the remembered
 * options for the check boxes, and Accept writes them back to the same places. Accept is for after
 * OK, once DoDataExchange has filled the members.
 */
#include "pages/sims/MSToFSplitAMUDlg.h"

#include "platform/DataExchange.h"
#include "settings/ImportSettings.h"

CMSToFSplitAMUDlg::CMSToFSplitAMUDlg() : CDialog(kIdd, "Split ToF Spectrum to AMU Blocks", qx::CSize(210, 84))
{
    const SUnitMassSplitOptions& remembered = SUnitMassSplitOptions::Remembered();
    if (const CImportSettings* settings = GetImportSettings()) {
        m_factor = settings->m_tof_dm_factor;
        m_offset = settings->m_tof_dm_offset;
    }
    m_row = remembered.row ? 1 : 0;
    // The box asks for the opposite of rebin: rebin true gives 0, an empty box, and Accept turns
    // that 0 back into true.
    m_time_bins = remembered.rebin ? 0 : 1;
    AddStatic(-1, "Delta Mass Factor:", qx::CRect(7, 9, 80, 19));
    AddEdit(kFactor, qx::CRect(85, 7, 150, 21));
    AddStatic(-1, "Mass % Offset:", qx::CRect(7, 28, 80, 38));
    AddEdit(kOffset, qx::CRect(85, 26, 150, 40));
    AddCheckBox(kRow, "Create Row of VAMAS Blocks", qx::CRect(7, 47, 150, 57));
    AddCheckBox(kTimeBins, "Use Time Bins in VAMAS Blocks", qx::CRect(7, 63, 150, 73));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(160, 7, 203, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(160, 26, 203, 40));
}

void CMSToFSplitAMUDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kFactor, m_factor);
    qx::DDV_MinMaxDouble(dx, m_factor, 50.0, 2000.0);
    qx::DDX_Text(dx, kOffset, m_offset);
    qx::DDV_MinMaxDouble(dx, m_offset, -100.0, 100.0);
    qx::DDX_Check(dx, kRow, m_row);
    qx::DDX_Check(dx, kTimeBins, m_time_bins);
}

SUnitMassSplitOptions CMSToFSplitAMUDlg::Accept() const
{
    if (CImportSettings* settings = GetImportSettings()) {
        settings->m_tof_dm_factor = m_factor;
        settings->m_tof_dm_offset = m_offset;
    }
    SUnitMassSplitOptions& remembered = SUnitMassSplitOptions::Remembered();
    remembered.row = m_row != 0;
    remembered.rebin = m_time_bins == 0;
    SUnitMassSplitOptions options = remembered;
    // Factor and offset are set on the copy only; this dialog keeps them in the import settings,
    // not in the remembered options.
    options.dm_factor = m_factor;
    options.offset_percent = m_offset;
    return options;
}
