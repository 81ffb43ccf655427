/*
 * Builds the dialog that sets the type, range, scale and label of an experimental variable, and
 * returns which command the user picked through its end code. Command buttons fall into two
 * groups: one sets a fixed label and ends at once, the other stores the controls and ends only
 * when the checks pass. DoDataExchange does the storing and checking, so after a command of the
 * first group only m_label is new.
 */
#include "browser/dialogs/EditExpVariable.h"

#include "platform/DataExchange.h"

CEditExpVariable::CEditExpVariable() : CDialog(kIdd, "Adjust Experimental Variable", {383, 233})
{
    BeginColumns();
    BeginGroup(-1, "Set Range to VAMAS File");
    BeginGroup(-1, "Type of Experimental Variable");
    // Numbered in this (tab) order.
    AddRadioButton(kFirstTypeId, "Etch Time", {}, qx::kStyleGroup);
    AddRadioButton(kFirstTypeId + 1, "Depth");
    AddRadioButton(kFirstTypeId + 2, "Depth (Interpolate)");
    AddRadioButton(kFirstTypeId + 3, "Angle");
    AddRadioButton(kFirstTypeId + 4, "Angle (Sine)");
    AddRadioButton(kFirstTypeId + 5, "Depth (Interpolate by Selection)");
    EndGroup();
    BeginGroup(-1, "Start and End for new Experimental Variable");
    AddStatic(-1, "Start");
    // The group style starts a new control group here, which keeps the six type buttons above as a
    // run of their own.
    AddEdit(kStartId, {}, qx::kStyleGroup);
    AddStatic(-1, "End");
    AddEdit(kEndId);
    EndGroup();
    EndGroup();
    NextColumn();
    BeginGroup(-1, "Adjust Experimental Variable");
    AddButton(kElapseTimeId, "Apply VB Elapse Time");
    AddButton(kChangeElapseTimeId, "Apply Change in Elapse Time");
    AddButton(kAcquisitionTimeId, "Apply Acquisition Time Per Row");
    AddButton(kPassEnergyId, "Apply VB Pass Energy");
    AddButton(kMeanBeId, "Apply VB Mean BE");
    AddButton(kCycleEtchId, "Set Cycle Etch Times");
    AddButton(kSumCycleEtchId, "Sum Cycle Etch Times");
    BeginGroup(-1, "Scale Selected Exp Values");
    AddEdit(kScaleId);
    AddButton(kApplyToSelectionId, "Apply to Selection");
    EndGroup();
    BeginGroup(-1, "Experimental Variable Label");
    AddEdit(kLabelId);
    AddButton(kApplyLabelId, "Apply Label");
    EndGroup();
    EndGroup();
    EndColumns();
    BeginRow();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
    EndRow();

    // Buttons that set the label and end without storing the controls.
    for (const auto& [id, label] :
         {std::pair{int{kElapseTimeId}, "Elapse Time (mins)"}, std::pair{int{kPassEnergyId}, "Pass Energy (eV)"},
          std::pair{int{kAcquisitionTimeId}, "Acquisition Time (Sec)"},
          std::pair{int{kChangeElapseTimeId}, "Elapse Time (mins)"}, std::pair{int{kMeanBeId}, "Mean BE (eV)"}}) {
        // The captures copy id and label under their own names because C++17 does not let a lambda
        // capture a structured binding directly.
        OnClicked(id, [this, id = id, label = label] {
            // The label goes straight into the member and no UpdateData(true) follows, so text
            // typed in the label edit is not read and cannot replace it.
            m_label = label;
            EndDialog(id);
        });
    }
    // Buttons that store the controls first; a failed check keeps the dialog open.
    for (const int id : {kCycleEtchId, kApplyToSelectionId, kSumCycleEtchId, kApplyLabelId}) {
        // The id is captured by value, since the loop variable is gone by the time the button is
        // clicked.
        OnClicked(id, [this, id] {
            if (UpdateData(true))
                EndDialog(id);
        });
    }
}

void CEditExpVariable::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kFirstTypeId, m_type);
    qx::DDX_Text(dx, kStartId, m_start);
    qx::DDV_MinMaxDouble(dx, m_start, -1e9, 1e9);
    qx::DDX_Text(dx, kEndId, m_end);
    qx::DDV_MinMaxDouble(dx, m_end, -1e9, 1e9);
    qx::DDX_Text(dx, kScaleId, m_scale);
    // A negative scale is refused. The checks cover the whole dialog, so a bad scale also blocks
    // "Apply Label" and "Set Cycle Etch Times".
    qx::DDV_MinMaxDouble(dx, m_scale, 0.0, 1e200);
    qx::DDX_Text(dx, kLabelId, m_label);
}
