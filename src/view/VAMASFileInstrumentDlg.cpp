// The dialog "VAMAS File Instrument".
#include "view/VAMASFileInstrumentDlg.h"

#include "platform/DataExchange.h"

CVAMASFileInstrumentDlg::CVAMASFileInstrumentDlg() : CDialog(kTemplateId, "VAMAS File Instrument", {316, 116})
{
    // A label and a wide edit per row: the identifiers are often long.
    const struct {
        int id;
        const char* label;
    } rows[] = {{kInstrumentEdit, "VAMAS File Instrument:"},
                {kOperatorEdit, "VAMAS File Operator Id:"},
                {kInstitutionEdit, "VAMAS File Institution Id:"},
                {kExperimentEdit, "VAMAS File Experiment Id:"},
                {kQuantificationEdit, "VAMAS File Quantification Description:"}};
    int top = 7;
    // The five rows start at 7, 23, 39, 55 and 71, so the last edit ends at 83, above the buttons
    // at 95. A sixth would reach from 87 to 99 and overlap them.
    for (const auto& row : rows) {
        AddStatic(-1, row.label, {7, top + 2, 135, top + 10});
        AddEdit(row.id, {137, top, 309, top + 12});
        top += 16;
    }
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, {205, 95, 255, 109});
    AddButton(qx::IDCANCEL, "Cancel", 0, {259, 95, 309, 109});
}

// The ids must be those of the edits the constructor adds. One list serves both loading and
// saving, since the exchange object carries the direction.
void CVAMASFileInstrumentDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kInstrumentEdit, m_instrument_model_identifier);
    qx::DDX_Text(dx, kOperatorEdit, m_operator_identifier);
    qx::DDX_Text(dx, kInstitutionEdit, m_institution_identifier);
    qx::DDX_Text(dx, kExperimentEdit, m_experiment_identifier);
    qx::DDX_Text(dx, kQuantificationEdit, m_quantification_description);
}
