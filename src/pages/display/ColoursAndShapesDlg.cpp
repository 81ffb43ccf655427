/*
 * Edits the class-wide shape and colour tables by pairing a row of the left or middle list with a
 * row of the custom list. The buttons write the tables at once rather than on OK, then redraw all
 * three lists so that the custom list shows the new entry. The middle list paints this dialog's
 * own colours, so SetTileColours has to supply them before the rows mean anything. Edits to either
 * table set the one changed flag kept in s_shapes.
 */
#include "pages/display/ColoursAndShapesDlg.h"

#include "pages/display/DisplayPagesTarget.h"
#include "tiles/TileDisplay.h"

#include <algorithm>
#include <array>

CShapeTable CColoursAndShapesDlg::s_shapes;
// Starts as all zeros, which is black, and keeps its contents from one dialog to the next.
std::array<qx::COLORREF, 16> CColoursAndShapesDlg::s_colours{};

CColoursAndShapesDlg::CColoursAndShapesDlg() : CDialog(253, "Colours and Shapes Editor", qx::CSize(522, 240))
{
    const unsigned list_style = qx::kStyleSingleSel | qx::kStyleOwnerDrawFixed | qx::kStyleShowSelAlways;
    // Lists wide enough for the 40 characters a list control takes at least.
    AddList(kShapeList, qx::CRect(7, 7, 171, 191), list_style);
    AddList(kColourList, qx::CRect(179, 7, 343, 191), list_style);
    AddList(kCustomList, qx::CRect(351, 7, 515, 191), list_style);
    AddButton(kUpdateShape, "Update Shape", 0, qx::CRect(7, 197, 171, 211));
    AddButton(kUpdateColour, "Update Colour", 0, qx::CRect(179, 197, 343, 211));
    AddButton(kUpdateBoth, "Update Both", 0, qx::CRect(351, 197, 515, 211));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(201, 219, 251, 233));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(271, 219, 321, 233));
    OnClicked(kUpdateShape, [this] {
        UpdateShape();
        Redraw();
    });
    OnClicked(kUpdateColour, [this] {
        UpdateColour();
        Redraw();
    });
    // Both updates go to the same custom row, since neither of them moves the selection.
    OnClicked(kUpdateBoth, [this] {
        UpdateShape();
        UpdateColour();
        Redraw();
    });
}

bool CColoursAndShapesDlg::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    for (int id : {kShapeList, kColourList, kCustomList}) {
        // The casts give all branches one type; the three lists are different classes, and the
        // conditional operator would not otherwise find their common base.
        COwnerDrawList& list = id == kShapeList ? static_cast<COwnerDrawList&>(m_shape_list)
                               : id == kColourList ? static_cast<COwnerDrawList&>(m_colour_list)
                                                   : static_cast<COwnerDrawList&>(m_custom_list);
        list.InitList(List(id));
        List(id).SetSelected(0, true);
    }
    return focus;
}

void CColoursAndShapesDlg::UpdateShape()
{
    SetShapeEntry(m_custom_list.GetSelectedRow(), m_shape_list.GetSelectedRow());
}

// The colour stored is the active tile's spectra colour of the number
// selected in the middle list.
void CColoursAndShapesDlg::UpdateColour()
{
    const int index = m_custom_list.GetSelectedRow();
    const int c = m_colour_list.GetSelectedRow();
    const IDisplayPagesTarget* target = GetDisplayPagesTarget();
    std::array<qx::COLORREF, 16> colours{};
    qx::COLORREF background = 0;
    if (target && c >= 0 && c < 16 && target->GetActiveTileSpectraColours(colours.data(), 16, background))
        SetColourEntry(index, colours[static_cast<std::size_t>(c)]);
}

void CColoursAndShapesDlg::Redraw()
{
    for (int id : {kShapeList, kColourList, kCustomList})
        RedrawControl(id);
}

void CColoursAndShapesDlg::SetTileColours(const qx::COLORREF* colours, int count, qx::COLORREF background)
{
    // The count is clamped to the table size: 20 copies 16 entries and -3 copies none. Entries
    // past the count keep their old values, and a null pointer skips the colours but still sets
    // the background.
    if (colours)
        std::copy_n(colours, std::clamp(count, 0, 16), m_colours.begin());
    m_background = background;
}

void CColoursAndShapesDlg::GetTileColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const
{
    if (colours)
        std::copy_n(m_colours.begin(), std::clamp(count, 0, 16), colours);
    background = m_background;
}

void CColoursAndShapesDlg::SetColourEntry(int index, qx::COLORREF colour)
{
    // A negative result marks an index outside the table, which is ignored without setting the
    // changed flag.
    if (CShapeTable::SetIndex(index) < 0)
        return;
    s_colours[static_cast<std::size_t>(index)] = colour;
    s_shapes.changed = true;
}

qx::COLORREF CColoursAndShapesDlg::GetColourEntry(int index)
{
    const int i = CShapeTable::GetIndex(index);
    return i < 0 ? 0 : s_colours[static_cast<std::size_t>(i)];
}

void CColoursAndShapesDlg::SetColours(const qx::COLORREF* colours, int count)
{
    // Loading the table is not an edit, so the changed flag is left alone, unlike in
    // SetColourEntry.
    if (colours)
        std::copy_n(colours, std::clamp(count, 0, 16), s_colours.begin());
}

void CColoursAndShapesDlg::GetColours(qx::COLORREF* colours, int count)
{
    if (colours)
        std::copy_n(s_colours.begin(), std::clamp(count, 0, 16), colours);
}
