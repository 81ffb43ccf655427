/*
 * Edits the class-wide shape table by copying the shape selected on the left into the entry
 * selected on the right. EditActiveTileShapes is the way in: it loads the table, runs the dialog
 * and reports the outcome. Edits reach the table at each button press, and the changed flag tells
 * later readers whether there are any.
 */
#include "pages/display/DrawShapesDialog.h"

#include "pages/display/DisplayPagesTarget.h"
#include "tiles/TileDisplay.h"

CShapeTable CDrawShapesDialog::s_shapes;

namespace {
// Lists wide enough for the 40 characters a list control takes at least.
constexpr qx::CRect kLeftList(7, 7, 171, 191);
constexpr qx::CRect kRightList(181, 7, 345, 191);
}  // namespace

CDrawShapesDialog::CDrawShapesDialog() : CDialog(252, "Editor for Points Draw Shapes", qx::CSize(352, 240))
{
    AddList(kDefaultList, kLeftList, qx::kStyleSingleSel | qx::kStyleOwnerDrawFixed | qx::kStyleShowSelAlways);
    AddList(kCustomList, kRightList, qx::kStyleSingleSel | qx::kStyleOwnerDrawFixed | qx::kStyleShowSelAlways);
    AddButton(kUpdateEntry, "Update Selected Entry", 0, qx::CRect(7, 197, 171, 211));
    AddButton(kUpdateAndStep, "Update Entry and Step", 0, qx::CRect(181, 197, 345, 211));
    AddButton(qx::IDOK, "OK", qx::kStyleDefault, qx::CRect(116, 219, 166, 233));
    AddButton(qx::IDCANCEL, "Cancel", 0, qx::CRect(186, 219, 236, 233));
    OnClicked(kUpdateEntry, [this] { UpdateEntry(false); });
    OnClicked(kUpdateAndStep, [this] { UpdateEntry(true); });
}

bool CDrawShapesDialog::OnInitDialog()
{
    const bool focus = CDialog::OnInitDialog();
    m_default_list.InitList(List(kDefaultList));
    m_custom_list.InitList(List(kCustomList));
    return focus;
}

void CDrawShapesDialog::UpdateEntry(bool step)
{
    // Stepping hands back the old row, so the shape goes into the entry the user had selected.
    // With entry 3 and shape 7 selected, entry 3 becomes 7 and row 4 is selected next.
    const int index = step ? m_custom_list.SelectNextRow() : m_custom_list.GetSelectedRow();
    SetShapeEntry(index, m_default_list.GetSelectedRow());
    RedrawControl(kDefaultList);
    RedrawControl(kCustomList);
}

bool CDrawShapesDialog::EditActiveTileShapes()
{
    IDisplayPagesTarget* target = GetDisplayPagesTarget();
    // Without an active tile the editor opens on whatever the table last held.
    if (const CTileDisplay* tile = target ? target->GetActiveTile() : nullptr) {
        int shapes[16];
        tile->GetShapeSymbolList(shapes, 16);
        SetShapes(shapes, 16);
    }
    CDrawShapesDialog dialog;
    if (dialog.DoModal() == qx::IDOK)
        return true;
    // Cancel clears only the flag; the entries stay as edited until the table is loaded again.
    ClearChanged();
    return false;
}
