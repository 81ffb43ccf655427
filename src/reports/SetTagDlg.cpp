/*
 * Builds the tag dialog and moves its values between controls and members. DoDataExchange carries
 * the tag text and the two check boxes in both directions, and FillKeywords, run once the base
 * class has initialised the dialog, loads the keyword list and installs its click handler. That
 * handler goes through the same exchange, so the members are the state shared by typing, ticking
 * and clicking.
 */
#include "reports/SetTagDlg.h"

#include "platform/DataExchange.h"
#include "platform/ListCtrl.h"
#include "quant/QuantRegion.h"

CSetTagDlg::CSetTagDlg() : qx::CDialog(kIdd, "Set TAGs for Selected VAMAS Blocks", {220, 196})
{
    AddList(kKeywords, {7, 7, 213, 119}, qx::kStyleSingleSel | qx::kStyleShowSelAlways);
    AddStatic(-1, "Tag String:", {7, 127, 50, 137});
    AddEdit(kTag, {54, 125, 213, 138});
    LimitText(kTag, kMaxTagLength);
    AddCheckBox(kRegions, "Update Regions Tags", {7, 145, 110, 157});
    AddCheckBox(kComponents, "Update Compoents Tags", {112, 145, 213, 157});
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup, {54, 172, 104, 186});
    AddButton(qx::IDCANCEL, "Cancel", 0, {116, 172, 166, 186});
}

bool CSetTagDlg::OnInitDialog()
{
    const bool result = CDialog::OnInitDialog();
    FillKeywords();
    return result;
}

void CSetTagDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kTag, m_tag);
    qx::DDV_MaxChars(dx, m_tag, kMaxTagLength);
    qx::DDX_Check(dx, kRegions, m_update_regions);
    qx::DDX_Check(dx, kComponents, m_update_components);
}

void CSetTagDlg::FillKeywords()
{
    qx::CDialogControl* control = Control(kKeywords);
    if (control == nullptr || control->list == nullptr)
        return;
    qx::CListCtrl& list = *control->list;
    list.DeleteAllItems();
    // The column survives DeleteAllItems, so it is added only when missing. A client width of 200
    // gives 160; a width that works out at 0 falls back to 240.
    if (list.GetColumnCount() == 0) {
        const int width = list.GetClientSize().cx * 4 / 5;
        list.InsertColumn(0, "Tag String Keyword", qx::ListAlign::Left, width > 0 ? width : 240);
    }
    for (int i = 0; i < kNumberOfTagKeywords; ++i)
        list.InsertItem(i, TagReportKeywords[i]);
    list.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind != qx::ListMouse::LeftDown || event.hit.row < 0 || event.hit.row >= kNumberOfTagKeywords)
            return;
        // Reads the controls first, because the write back below covers the check boxes too and
        // would otherwise reset ticks not yet stored in the members.
        UpdateData(true);
        m_tag = TagReportKeywords[event.hit.row];
        UpdateData(false);
    };
}
