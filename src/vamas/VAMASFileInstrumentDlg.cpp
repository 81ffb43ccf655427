// The dialog "VAMAS File Instrument".
#include "vamas/VAMASFileInstrumentDlg.h"

#include "platform/DataExchange.h"

CVAMASFileInstrumentDlg::CVAMASFileInstrumentDlg() : CDialog(kTemplateId, "VAMAS File Instrument")
{
    // The labels share the id -1, while each edit box has an id of its own by which DoDataExchange
    // finds it.
    AddStatic(-1, "VAMAS File Instrument:");
    AddEdit(kInstrumentEdit);
    AddStatic(-1, "VAMAS File Operator Id:");
    AddEdit(kOperatorEdit);
    AddStatic(-1, "VAMAS File Institution Id:");
    AddEdit(kInstitutionEdit);
    AddStatic(-1, "VAMAS File Experiment Id:");
    AddEdit(kExperimentEdit);
    AddStatic(-1, "VAMAS File Quantification Description:");
    AddEdit(kQuantificationEdit);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
}

// Pairs each edit box with the member that holds its text, using the ids given to AddEdit in the
// constructor. A new field needs an entry in both places, with the same id.
void CVAMASFileInstrumentDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kInstrumentEdit, m_instrument_model_identifier);
    qx::DDX_Text(dx, kOperatorEdit, m_operator_identifier);
    qx::DDX_Text(dx, kInstitutionEdit, m_institution_identifier);
    qx::DDX_Text(dx, kExperimentEdit, m_experiment_identifier);
    qx::DDX_Text(dx, kQuantificationEdit, m_quantification_description);
}
