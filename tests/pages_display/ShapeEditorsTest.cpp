// The shape editors' class-wide tables and buttons, and the owner-drawn
// lists: selection by click, row painting, the colour selection list.
#include "FakeDisplayTarget.h"

#include "pages/display/ColoursAndShapesDlg.h"
#include "pages/display/DrawColourSelectionList.h"
#include "pages/display/DrawFalseColourTemplateList.h"
#include "pages/display/DrawShapesDialog.h"
#include "platform/DrawContext.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// The tables and change flags are static members of the two dialog classes, so whatever one test
// stores is still there for the next. Clearing the flags comes after the setters, so both end up
// false whatever the setters do to them.
void ResetTables()
{
    int zeros[16] = {};
    qx::COLORREF none[16] = {};
    CDrawShapesDialog::SetShapes(zeros, 16);
    CDrawShapesDialog::ClearChanged();
    CColoursAndShapesDlg::SetShapes(zeros, 16);
    CColoursAndShapesDlg::SetColours(none, 16);
    CColoursAndShapesDlg::ClearChanged();
}

TEST(ShapeTables, EntriesWrapAndOnlySettersMarkChanged)
{
    ResetTables();
    int shapes[16];
    std::iota(shapes, shapes + 16, 20);
    // The count of 40 is larger than the 16-entry source array on purpose: the setter has to stop
    // at 16 or it would read past the end of shapes.
    CDrawShapesDialog::SetShapes(shapes, 40);
    EXPECT_FALSE(CDrawShapesDialog::IsChanged());
    // Reads wrap above the table, 17 % 16 = 1, which holds 21. A negative index does not wrap and
    // reads as 0.
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(17), 21);
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(-3), 0);
    // Writes do not wrap as reads do. Index 16 is dropped, not stored in entry 0, which is why
    // entry 0 still holds 20 at the end of the test.
    CDrawShapesDialog::SetShapeEntry(16, 5);
    CDrawShapesDialog::SetShapeEntry(-1, 5);
    EXPECT_FALSE(CDrawShapesDialog::IsChanged());
    CDrawShapesDialog::SetShapeEntry(15, 5);
    EXPECT_TRUE(CDrawShapesDialog::IsChanged());
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(31), 5);

    EXPECT_FALSE(CColoursAndShapesDlg::IsChanged()) << "each editor has its own flag";
    CColoursAndShapesDlg::SetColourEntry(2, qx::RGB(1, 2, 3));
    EXPECT_TRUE(CColoursAndShapesDlg::IsChanged());
    EXPECT_EQ(CColoursAndShapesDlg::GetColourEntry(18), qx::RGB(1, 2, 3));

    CScopedSettings settings;
    // CopyShapesToApp takes no argument and finds the settings object through its scope, so the
    // CScopedSettings has to exist before this call.
    CDrawShapesDialog::CopyShapesToApp();
    EXPECT_EQ(settings.m_symbol_shapes[15], 5);
    EXPECT_EQ(settings.m_symbol_shapes[0], 20);
}

TEST(DrawShapesDialog, UpdateAndStepFillsEntriesAndCancelKeepsThemUnflagged)
{
    ResetTables();
    qx::CHeadlessDesktopScope desktop;
    CDrawShapesDialog dialog;
    // Scripts are queued before DoModal, which runs them and returns the id that closed the
    // dialog. The lambda may capture by reference because it runs while this function is still
    // active.
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        test::PressRow(d.List(CDrawShapesDialog::kDefaultList), 9);
        EXPECT_EQ(dialog.DefaultList().GetSelectedRow(), 9);
        test::PressRow(d.List(CDrawShapesDialog::kCustomList), 15);
        // Shape 9 goes into entry 15 and the step from the last row wraps to row 0. The second
        // click fills entry 0 and steps to row 1, and the plain update then fills entry 1 and
        // stays there.
        d.Click(CDrawShapesDialog::kUpdateAndStep);
        EXPECT_EQ(dialog.CustomList().GetSelectedRow(), 0);
        d.Click(CDrawShapesDialog::kUpdateAndStep);
        d.Click(CDrawShapesDialog::kUpdateEntry);  // row 1 again, no step
        EXPECT_EQ(dialog.CustomList().GetSelectedRow(), 1);
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDCANCEL);
    // Each click writes straight to the class-wide table, so Cancel takes nothing back. Entry 2
    // was never selected for an update and keeps its 0.
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(15), 9);
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(0), 9);
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(1), 9);
    EXPECT_EQ(CDrawShapesDialog::GetShapeEntry(2), 0);
}

TEST(ColoursAndShapesDlg, UpdateColourNeedsAnActiveTile)
{
    ResetTables();
    qx::CHeadlessDesktopScope desktop;
    CColoursAndShapesDlg dialog;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        // Custom row 0 is already selected when the dialog opens, so the script presses a row in
        // the two source lists but none in the custom list.
        EXPECT_TRUE(d.List(CColoursAndShapesDlg::kCustomList).IsSelected(0));
        test::PressRow(d.List(CColoursAndShapesDlg::kShapeList), 4);
        test::PressRow(d.List(CColoursAndShapesDlg::kColourList), 2);
        d.Click(CColoursAndShapesDlg::kUpdateBoth);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDOK);
    // The combined button does its two halves independently: the shape is stored although there is
    // no active tile to supply a colour.
    EXPECT_EQ(CColoursAndShapesDlg::GetShapeEntry(0), 4);
    EXPECT_EQ(CColoursAndShapesDlg::GetColourEntry(0), 0u) << "no document window: no colour";
}

TEST(OwnerDrawLists, ClicksBesideOrBelowRowsAndRefillingChangeNothing)
{
    qx::CListCtrl control;
    CDrawShapeDefaultList list;
    list.InitList(control);
    // A second InitList on the same control has to replace the contents. Appending would give two
    // columns and 32 rows.
    list.InitList(control);
    EXPECT_EQ(control.GetColumnCount(), 1);
    EXPECT_EQ(control.GetColumn(0).title, "Default Shape Order");
    EXPECT_EQ(control.GetColumnWidth(0), control.GetClientSize().cx * 5 / 6);
    EXPECT_EQ(control.GetItemCount(), 16);
    test::PressRow(control, 6);
    EXPECT_EQ(list.GetSelectedRow(), 6);
    // The first click lands 40 pixels under the last row. The second is level with row 15 but 2
    // pixels from the right edge, outside the column, which covers five sixths of the width.
    const qx::CRect last = control.GetItemRect(15);
    control.Click(qx::CPoint(last.left + 5, last.bottom + 40), qx::ListMouse::LeftDown);
    control.Click(qx::CPoint(control.GetClientSize().cx - 2, last.CenterPoint().y), qx::ListMouse::LeftDown);
    EXPECT_EQ(list.GetSelectedRow(), 6);

    CDrawFalseColourTemplateList templates;
    // The control still holds the 16 shape rows here, so a count of 8 shows that InitList also
    // clears what another list class put there.
    templates.InitList(control);
    EXPECT_EQ(control.GetItemCount(), 8);
    EXPECT_EQ(std::string(CDrawFalseColourTemplateList::TemplateName(5)), "Diagonal Top Right to Bottom Left");
    // Row 8 is one past the last of the 8 rows and is ignored, leaving row 0 selected; row 7 is
    // the highest one accepted.
    templates.SetSelectedRow(8);
    EXPECT_EQ(templates.GetSelectedRow(), 0);
    templates.SetSelectedRow(7);
    EXPECT_EQ(templates.GetSelectedRow(), 7);
}

TEST(OwnerDrawLists, RowsPaintTheirBackgroundTextAndSample)
{
    qx::CHeadlessDesktopScope desktop;
    qx::CImageBuffer image(120, 20);
    auto dc = desktop->CreateImageContext(image);
    auto* recording = dynamic_cast<qx::CRecordingDrawContext*>(dc.get());
    // Fatal on purpose, since the pointer is dereferenced below.
    ASSERT_NE(recording, nullptr);
    qx::CListCtrl control;
    CDrawShapeDefaultList list;
    list.InitList(control);
    list.DrawItem(dc.get(), 0, qx::CRect(0, 0, 120, 20));  // selected
    list.DrawItem(dc.get(), 3, qx::CRect(0, 0, 120, 20));
    // A null context has to return without drawing, so the recording holds two fills and two texts
    // for the three calls.
    list.DrawItem(nullptr, 3, qx::CRect(0, 0, 120, 20));
    std::vector<qx::COLORREF> fills;
    std::vector<std::string> texts;
    for (const qx::DrawCall& call : recording->Calls()) {
        if (call.op == "FillSolidRect")
            fills.push_back(call.colour);
        if (call.op == "DrawText")
            texts.push_back(call.text);
    }
    // Row 0 is selected after InitList and gets the green background; row 3 gets white. The order
    // of the fills is the order of the DrawItem calls.
    EXPECT_EQ(fills, (std::vector<qx::COLORREF>{qx::RGB(100, 200, 100), qx::RGB(255, 255, 255)}));
    EXPECT_EQ(texts, (std::vector<std::string>{" 0 :", " 3 :"}));
}

TEST(DrawColourSelectionList, SelectionAndRightClickEditsTheActiveTile)
{
    ResetTables();
    qx::CHeadlessDesktopScope desktop;
    qx::CListCtrl control;
    CDrawColourSelectionList list;
    list.InitList(control);
    list.SetSelectedRow(16);
    // Rows 16 and -2 are ignored, but -1 is accepted and means the last row, 15.
    list.SetSelectedRow(-2);
    EXPECT_EQ(list.GetSelectedRow(), 0);
    list.SetSelectedRow(-1);
    EXPECT_EQ(list.GetSelectedRow(), 15);

    test::CFakeDisplayTarget target;
    CTileDisplay& tile = target.tiles[0];
    const CTileDisplay::ColourTable before = tile.m_colour_synth_comps;
    CScopedSettings settings;
    // An empty answer stands for a cancelled colour dialog. The right press still moves the
    // selection to row 4, while the tile's colours and the default tile stay as they were.
    desktop->QueueColour(std::nullopt);
    test::PressRow(control, 4, qx::ListMouse::RightDown);
    EXPECT_EQ(list.GetSelectedRow(), 4);
    EXPECT_TRUE(control.IsSelected(4));
    EXPECT_EQ(tile.m_colour_synth_comps, before) << "cancelled";
    EXPECT_FALSE(target.default_tile.has_value());

    desktop->QueueColour(qx::RGB(9, 8, 7));
    test::PressRow(control, 5, qx::ListMouse::RightDown);
    EXPECT_EQ(tile.m_colour_synth_comps[5], qx::RGB(9, 8, 7));
    EXPECT_EQ(settings.m_component_colours[5], qx::RGB(9, 8, 7));
    ASSERT_TRUE(target.default_tile.has_value());
    EXPECT_EQ(target.default_tile->m_colour_synth_comps[5], qx::RGB(9, 8, 7));
    // One accepted colour goes to the active tile, the settings and the default tile. The count of
    // 1 also shows that the cancelled attempt above sent no change notice.
    EXPECT_EQ(target.tiles_changed, 1);
}

}  // namespace
