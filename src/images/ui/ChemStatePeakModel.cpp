/*
 * Shows a read-only message with a check box for the source of the peak models, and exchanges both
 * with the members that the caller sets and reads.
 */
#include "images/ui/ChemStatePeakModel.h"

#include "platform/DataExchange.h"

CChemStatePeakModel::CChemStatePeakModel() : CDialog(223, "Chemical State Images")
{
    AddEdit(kMessage, {}, qx::kStyleReadOnly);
    AddCheckBox(kUsePeakModels, "Use Peak Models from False Colour Spectra");
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CChemStatePeakModel::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kMessage, m_message);
    qx::DDX_Check(dx, kUsePeakModels, m_use_peak_models);
}
