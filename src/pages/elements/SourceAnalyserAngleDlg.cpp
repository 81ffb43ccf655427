/*
 * Edits the angle between source and analyser for one file, together with the switch for the
 * angular correction. After OK the values are stored first, and only then is the user offered an
 * update of the sensitivity factors.
 */
#include "pages/elements/SourceAnalyserAngleDlg.h"

#include "app/AppLibraries.h"
#include "elements/blocks/FileLibraryRsfs.h"
#include "settings/QuantSettings.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"
#include "vamas/VamasFile.h"

#include <numbers>

CSourceAnalyserAngleDlg::CSourceAnalyserAngleDlg() : CDialog(kIdd, "Source Analyser Angle", qx::CSize(200, 70))
{
    AddStatic(-1, "Source Analyser Angle (degrees):", qx::CRect(7, 9, 120, 19));
    AddEdit(kAngle, qx::CRect(125, 7, 193, 21));
    AddCheckBox(kCorrection, "Angular Distribution Correction Active", qx::CRect(7, 27, 193, 39));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(40, 49, 90, 63));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(110, 49, 160, 63));
}

void CSourceAnalyserAngleDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kAngle, m_angle);
    qx::DDV_MinMaxDouble(dx, m_angle, 0.0, 180.0);
    qx::DDX_Check(dx, kCorrection, m_correction);
}

bool CSourceAnalyserAngleDlg::EditFileAngle(CVamasFile& file)
{
    CQuantSettings* settings = GetQuantSettings();
    CSourceAnalyserAngleDlg dialog;
    dialog.m_angle = file.GetExperiment().GetSourceAnalyserAngle();
    // Without settings the box starts unticked, and its state is dropped after OK.
    dialog.m_correction = settings && settings->m_correct_angular_distribution ? 1 : 0;
    if (dialog.DoModal() != qx::IDOK)
        return false;
    file.GetExperiment().SetSourceAnalyserAngle(dialog.m_angle);
    if (settings) {
        settings->m_correct_angular_distribution = dialog.m_correction != 0;
        // Cleared on every OK, whatever the box says.
        settings->m_rsf_source_angle_54_44 = false;
    }
    // The experiment keeps degrees while the file takes radians: 90 becomes about 1.571.
    file.SetSourceAnalyserAngle(dialog.m_angle * std::numbers::pi / 180.0);
    // Asked last, so that an update runs with the new angle and switch in place. Answering No
    // still returns true.
    if (qx::Desktop().Ask("Update RSFs in Regions and Components?"))
        UpdateRSFsFromElementLibrary(file, GetAppElementLibrary());
    return true;
}
