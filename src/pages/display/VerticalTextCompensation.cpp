/*
 * Lays out three independent check boxes and exchanges their states with plain int members, so a
 * caller fills the members before showing the dialog and reads them back after OK.
 */
#include "pages/display/VerticalTextCompensation.h"

#include "platform/DataExchange.h"

CVerticalTextCompensation::CVerticalTextCompensation() : CDialog(199, "Compensate for Vertical Text")
{
    AddCheckBox(kPrinter, "Printer", {}, qx::kStyleGroup);
    AddCheckBox(kEmfFiles, "EMF files");
    AddCheckBox(kFontSizeSwitch, "Font Size Switch");
    AddButton(qx::IDOK, "OK", qx::kStyleDefault);
    AddButton(qx::IDCANCEL, "Cancel");
}

void CVerticalTextCompensation::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Check(dx, kPrinter, m_printer);
    qx::DDX_Check(dx, kEmfFiles, m_emf_files);
    qx::DDX_Check(dx, kFontSizeSwitch, m_font_size_switch);
}
