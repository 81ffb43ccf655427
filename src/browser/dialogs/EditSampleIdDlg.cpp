/*
 * Collects new identifiers, species and transition together with an update switch for each, and
 * the escape depth choice with its exponent. OK, the escape depth button, the align button and the
 * reassign button each end the dialog with a different code, which tells the opener what to carry
 * out. The escape depth button stores the controls first, while align and reassign leave the
 * members as they were.
 */
#include "browser/dialogs/EditSampleIdDlg.h"

#include "platform/DataExchange.h"

CEditSampleIdDlg::CEditSampleIdDlg() : CDialog(kIdd, "Edit VAMAS  Identifiers All Files", {293, 262})
{
    AddEdit(kInfoId, {}, qx::kStyleReadOnly);
    AddCheckBox(kUpdateBlockId, "Update Block Id");
    AddStatic(-1, "Block Id:");
    AddEdit(kBlockIdId);
    AddCheckBox(kUpdateSampleId, "Update Sample Id");
    AddStatic(-1, "Sample Id:");
    AddEdit(kSampleIdId);
    AddCheckBox(kUpdateSpeciesId, "Update Species/Element");
    AddStatic(-1, "Species:");
    AddEdit(kSpeciesId);
    AddCheckBox(kUpdateTransitionId, "Update Transition");
    AddStatic(-1, "Transition:");
    AddEdit(kTransitionId);
    BeginRow();
    AddButton(qx::IDOK, "Apply VAMAS Identifiers", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();
    BeginGroup(-1, "Escape Depth Correction");
    BeginColumns();
    // Seven consecutive ids spread over two columns form one radio run; the column break does not
    // affect the numbering, so "CH Film" at kFirstEscapeDepthId + 4 is stored as 4.
    AddRadioButton(kFirstEscapeDepthId, "None", {}, qx::kStyleGroup);
    AddRadioButton(kFirstEscapeDepthId + 1, "KE Exponent");
    AddRadioButton(kFirstEscapeDepthId + 2, "EAL");
    AddRadioButton(kFirstEscapeDepthId + 3, "IMFP");
    NextColumn();
    AddRadioButton(kFirstEscapeDepthId + 4, "CH Film");
    AddRadioButton(kFirstEscapeDepthId + 5, "TPP2M");
    AddRadioButton(kFirstEscapeDepthId + 6, "Thin Layer");
    EndColumns();
    AddStatic(-1, "MFP Exp:");
    AddEdit(kMfpExponentId, {}, qx::kStyleGroup);
    AddButton(kApplyEscapeDepthId, "Apply Escape Depth Settings");
    EndGroup();
    BeginRow();
    AddButton(kAlignId, "Align VAMAS Blocks");
    AddButton(kReassignPhiId, "Reassign PHI Blocks");
    EndRow();

    // A failed check, such as a block identifier that is too long, leaves the dialog open with the
    // input still in place.
    OnClicked(kApplyEscapeDepthId, [this] {
        if (UpdateData(true))
            EndDialog(kApplyEscapeDepthId);
    });
    // Neither of these two commands reads the controls, so unfinished or invalid input cannot hold
    // them up.
    OnClicked(kAlignId, [this] { EndDialog(kEndAlign); });
    OnClicked(kReassignPhiId, [this] { EndDialog(kReassignPhiId); });
}

void CEditSampleIdDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kInfoId, m_info);
    qx::DDX_Check(dx, kUpdateBlockId, m_update_block_id);
    qx::DDX_Check(dx, kUpdateSampleId, m_update_sample_id);
    qx::DDX_Check(dx, kUpdateSpeciesId, m_update_species);
    qx::DDX_Check(dx, kUpdateTransitionId, m_update_transition);
    qx::DDX_Text(dx, kBlockIdId, m_block_id);
    // The check tests the member that the DDX_Text call just before it has filled, so the two must
    // stay in this order. Species and transition carry no length limit.
    qx::DDV_MaxChars(dx, m_block_id, 1024);
    qx::DDX_Text(dx, kSampleIdId, m_sample_id);
    qx::DDV_MaxChars(dx, m_sample_id, 1024);
    qx::DDX_Text(dx, kSpeciesId, m_species);
    qx::DDX_Text(dx, kTransitionId, m_transition);
    qx::DDX_Radio(dx, kFirstEscapeDepthId, m_escape_depth_type);
    qx::DDX_Text(dx, kMfpExponentId, m_mfp_exponent);
}
