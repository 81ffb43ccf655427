/*
 * Asks for the table layout and for the parts of the file names used by separate files. The
 * constructor builds the controls, DoDataExchange ties them to the members, and two functions
 * convert the three check boxes to and from a single code.
 */
#include "reports/export/TabSpacedExportDlg.h"

#include "exports/SeparateTableFiles.h"
#include "platform/DataExchange.h"

CTabSpacedExportDlg::CTabSpacedExportDlg() : qx::CDialog(236, "TAB SPACED ASCII Options")
{
    AddStatic(-1, "Export ASCII Data using:");
    AddRadioButton(kIdLayout, "Rows of Tables", {}, qx::kStyleGroup);
    // The radio ids must run on from kIdLayout in the order of the layout enum, because m_layout
    // holds the button's position in the group.
    AddRadioButton(kIdLayout + 1, "Columns of Tables");
    AddRadioButton(kIdLayout + 2, "Separate Files");
    BeginGroup(-1, "File name Construction");
    AddCheckBox(kIdNumberAsPrefix, "Number as Prefix", {}, qx::kStyleGroup);
    AddCheckBox(kIdIncludeSampleId, "Include Sample Id");
    AddCheckBox(kIdIncludeBlockId, "Include Block Id");
    EndGroup();
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup);
    AddButton(qx::IDCANCEL, "Cancel");
}

void CTabSpacedExportDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Radio(dx, kIdLayout, m_layout);
    qx::DDX_Check(dx, kIdNumberAsPrefix, m_number_as_prefix);
    qx::DDX_Check(dx, kIdIncludeSampleId, m_include_sample_id);
    qx::DDX_Check(dx, kIdIncludeBlockId, m_include_block_id);
}

int CTabSpacedExportDlg::GetFileNameCode() const
{
    return (m_number_as_prefix ? CSeparateTableFiles::kNumberAsPrefix : 0) +
           (m_include_sample_id ? CSeparateTableFiles::kIncludeSampleId : 0) +
           (m_include_block_id ? CSeparateTableFiles::kIncludeBlockId : 0);
}

void CTabSpacedExportDlg::SetFileNameCode(int code)
{
    // Out-of-range codes clear all boxes; -1, with all its bits set, would otherwise tick them
    // all.
    if (code < 1 || code > 7)
        code = 0;
    m_number_as_prefix = (code & CSeparateTableFiles::kNumberAsPrefix) ? 1 : 0;
    m_include_sample_id = (code & CSeparateTableFiles::kIncludeSampleId) ? 1 : 0;
    m_include_block_id = (code & CSeparateTableFiles::kIncludeBlockId) ? 1 : 0;
}
