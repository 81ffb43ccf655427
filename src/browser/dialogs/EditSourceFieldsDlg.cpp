/*
 * Edits six source and analyzer fields, each paired with a check box whose state travels in its
 * own m_update member. The values are exchanged whether or not their box is ticked, so the opener
 * has to look at the switch before using a value. The exchange of the six values is a static
 * method, so that another dialog with its own control ids can use the same order and the same
 * range checks.
 */
#include "browser/dialogs/EditSourceFieldsDlg.h"

#include "platform/DataExchange.h"

CEditSourceFieldsDlg::CEditSourceFieldsDlg() : CDialog(kIdd, "Source and Analyzer Information", {307, 193})
{
    struct Field {
        int check;
        const char* check_text;
        int edit;
        const char* label;
    };
    // One table entry makes one row of check box, label and edit, so a new field needs an entry
    // here as well as its exchange below.
    for (const Field& f : {Field{kUpdateSourceLabelId, "Update Source Label", kSourceLabelId, "Source Label"},
                           Field{kUpdateSourceEnergyId, "Update Source Energy", kSourceEnergyId, "Source Energy"},
                           Field{kUpdateMagnificationId, "Update Magnification", kMagnificationId, "Magnification"},
                           Field{kUpdateResolutionId, "Update Resolution", kResolutionId, "Resolution"},
                           Field{kUpdateAbscissaStartId, "Update Abscissa Start", kAbscissaStartId, "Abscissa Start"},
                           Field{kUpdateAbscissaIncrementId, "Update Abscssa Increment", kAbscissaIncrementId,
                                 "Abscissa Increment"}}) {
        BeginRow();
        AddCheckBox(f.check, f.check_text);
        AddStatic(-1, f.label);
        AddEdit(f.edit);
        EndRow();
    }
    AddEdit(kInfoId, {}, qx::kStyleReadOnly | qx::kStyleCentre);
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
}

void CEditSourceFieldsDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kUpdateSourceLabelId, m_update_source_label);
    qx::DDX_Check(dx, kUpdateSourceEnergyId, m_update_source_energy);
    qx::DDX_Check(dx, kUpdateMagnificationId, m_update_magnification);
    qx::DDX_Check(dx, kUpdateResolutionId, m_update_resolution);
    qx::DDX_Check(dx, kUpdateAbscissaStartId, m_update_abscissa_start);
    qx::DDX_Check(dx, kUpdateAbscissaIncrementId, m_update_abscissa_increment);
    // The ids and the members are matched by position alone; swapping two ids would silently store
    // one field's number in another.
    ExchangeSourceFields(dx, {kSourceLabelId, kSourceEnergyId, kMagnificationId, kResolutionId, kAbscissaStartId,
                              kAbscissaIncrementId},
                         m_source_label, m_source_energy, m_magnification, m_resolution, m_abscissa_start,
                         m_abscissa_increment);
    qx::DDX_Text(dx, kInfoId, m_info);
}

// The array reference refuses a list of more than six ids at compile time, but a shorter braced
// list is filled up with id 0, so callers must give all six.
void CEditSourceFieldsDlg::ExchangeSourceFields(qx::CDataExchange& dx, const int (&ids)[6], std::string& label,
                                                double& energy, double& magnification, double& resolution,
                                                double& start, double& increment)
{
    qx::DDX_Text(dx, ids[0], label);
    // The pointers line up with ids[1] to ids[3], one place after the label: i = 2 reads ids[3]
    // into the resolution.
    double* checked[3] = {&energy, &magnification, &resolution};
    for (int i = 0; i < 3; ++i) {
        qx::DDX_Text(dx, ids[i + 1], *checked[i]);
        qx::DDV_MinMaxDouble(dx, *checked[i], -1e40, 1e40);
    }
    // Start and increment have no range check, so zero, negative and very large numbers pass here.
    qx::DDX_Text(dx, ids[4], start);
    qx::DDX_Text(dx, ids[5], increment);
}
