// "Editor for Points Draw Shapes": builds a list of 16 symbol shapes in a
// class-wide table with a class-wide changed flag, which outlive the
// dialog; the tile display sheet and the view read them when applied.
#pragma once

#include "pages/display/DrawShapeCustomList.h"
#include "pages/display/DrawShapeDefaultList.h"
#include "pages/display/ShapeTable.h"
#include "platform/Dialog.h"

class CDrawShapesDialog : public qx::CDialog {
public:
    enum : int {
        kDefaultList = 1829,
        kCustomList = 1830,
        kUpdateEntry = 1831,
        kUpdateAndStep = 1832,
    };

    CDrawShapesDialog();
    bool OnInitDialog() override;

    // Loads the table from the active tile's shape list (when there is an
    // active view) and runs the editor; Cancel clears the changed flag. True for OK.
    static bool EditActiveTileShapes();

    CDrawShapeDefaultList& DefaultList() { return m_default_list; }
    CDrawShapeCustomList& CustomList() { return m_custom_list; }

    // The class-wide table: entries 0 to 15 (others ignored) set the changed flag.
    static void SetShapeEntry(int index, int shape) { s_shapes.SetEntry(index, shape); }
    // Entry index mod 16; a negative remainder gives 0.
    static int GetShapeEntry(int index) { return s_shapes.GetEntry(index); }
    // Up to 16 entries in or out; the changed flag is not touched.
    static void SetShapes(const int* values, int count) { s_shapes.Set(values, count); }
    static void GetShapes(int* values, int count) { s_shapes.Get(values, count); }
    static void SetChanged() { s_shapes.changed = true; }
    static void ClearChanged() { s_shapes.changed = false; }
    static bool IsChanged() { return s_shapes.changed; }
    // The table becomes the application's default symbol-shape list.
    static void CopyShapesToApp() { s_shapes.CopyToApp(); }

private:
    void UpdateEntry(bool step);

    CDrawShapeDefaultList m_default_list;
    CDrawShapeCustomList m_custom_list;

    static CShapeTable s_shapes;
};
