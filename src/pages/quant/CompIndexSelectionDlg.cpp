#include "pages/quant/CompIndexSelectionDlg.h"

#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ListCtrl.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"

CCompIndexSelectionDlg::CCompIndexSelectionDlg(const qx::COLORREF* colours)
    // Twenty units wider than the template, with the buttons moved right: a
    // list control here is at least about 131 units wide.
    : CDialog(255, "Colour Index Selection", qx::CSize(206, 204)), m_tile_colours(colours != nullptr)
{
    for (int i = 0; i < 16; ++i)
        m_colours[static_cast<std::size_t>(i)] = colours ? colours[i] : qx::RGB(15 * i, 15 * i, 15 * i);
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(149, 7, 199, 21));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(149, 24, 199, 38));
    AddList(IDC_COLOUR_LIST, qx::CRect(7, 7, 138, 178),
            qx::kStyleSingleSel | qx::kStyleShowSelAlways | qx::kStyleOwnerDrawFixed | qx::kStyleNoHeader);
    AddStatic(-1, "Right-Click mouse-button to edit Colour", qx::CRect(7, 185, 179, 193));
    qx::CListCtrl& list = List(IDC_COLOUR_LIST);
    list.single_select = true;
    list.owner_draw = true;
    list.show_header = false;
    list.on_draw_item = [this](qx::CDrawContext& dc, const qx::ListDrawItem& item) {
        const qx::COLORREF frame =
            item.row == m_selected ? qx::GetSysColour(qx::SysColour::Highlight) : qx::GetSysColour(qx::SysColour::Window);
        dc.FillSolidRect(item.rect, frame);
        qx::CRect swatch(item.rect.left + 3, item.rect.top + 2, item.rect.right - 3, item.rect.bottom - 2);
        if (item.row >= 0 && item.row < 16)
            dc.FillSolidRect(swatch, m_colours[static_cast<std::size_t>(item.row)]);
    };
    list.on_mouse = [this](const qx::ListMouseEvent& event) {
        if (event.kind == qx::ListMouse::LeftDown || event.kind == qx::ListMouse::RightDown)
            OnListMouse(event.hit.row, event.kind == qx::ListMouse::RightDown);
    };
}

void CCompIndexSelectionDlg::SetSelectedIndex(int index)
{
    if (index >= 0 && index <= 15)
        m_selected = index;
    else if (index == -1)
        m_selected = 15;
}

bool CCompIndexSelectionDlg::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    qx::CListCtrl& list = List(IDC_COLOUR_LIST);
    list.DeleteAllItems();
    if (list.GetColumnCount() == 0)
        list.InsertColumn(0, "", qx::ListAlign::Left, list.GetClientSize().cx * 3 / 4);
    for (int i = 0; i < 16; ++i)
        list.InsertItem(i, qx::Format("%d", i));
    list.SetSelected(0, true);
    return focus;
}

void CCompIndexSelectionDlg::OnListMouse(int row, bool right)
{
    if (row < 0 || row >= 16)
        return;
    m_selected = row;
    if (right && m_tile_colours) {
        std::array<qx::COLORREF, 16> custom = m_colours;
        qx::COLORREF colour = m_colours[static_cast<std::size_t>(row)];
        if (qx::Desktop().ChooseColour(colour, custom)) {
            m_colours[static_cast<std::size_t>(row)] = colour;
            if (on_colours_changed)
                on_colours_changed(m_colours);
        }
    }
    List(IDC_COLOUR_LIST).Invalidate();
}
