// "Colours and Shapes Editor": builds a list of 16 shapes and 16 colours
// side by side, in class-wide tables with one class-wide changed flag. Its
// own colour table and background are what its middle list shows.
#pragma once

#include "pages/display/DrawListCustomColourShape.h"
#include "pages/display/DrawListOfColours.h"
#include "pages/display/DrawShapeDefaultList.h"
#include "pages/display/ShapeTable.h"
#include "platform/Colour.h"
#include "platform/Dialog.h"

#include <array>

class CColoursAndShapesDlg : public qx::CDialog {
public:
    enum : int {
        kColourList = 1831,
        kShapeList = 1846,
        kCustomList = 1847,
        kUpdateShape = 1848,
        kUpdateColour = 1849,
        kUpdateBoth = 1850,
    };

    CColoursAndShapesDlg();
    bool OnInitDialog() override;

    CDrawShapeDefaultList& ShapeList() { return m_shape_list; }
    CDrawListOfColours& ColourList() { return m_colour_list; }
    CDrawListCustomColourShape& CustomList() { return m_custom_list; }

    // The dialog's own colours (up to 16) and background.
    void SetTileColours(const qx::COLORREF* colours, int count, qx::COLORREF background);
    void GetTileColours(qx::COLORREF* colours, int count, qx::COLORREF& background) const;

    // Class-wide tables; both entry setters set the one changed flag.
    static void SetShapeEntry(int index, int shape) { s_shapes.SetEntry(index, shape); }
    static int GetShapeEntry(int index) { return s_shapes.GetEntry(index); }
    static void SetShapes(const int* values, int count) { s_shapes.Set(values, count); }
    static void GetShapes(int* values, int count) { s_shapes.Get(values, count); }
    static void SetColourEntry(int index, qx::COLORREF colour);
    static qx::COLORREF GetColourEntry(int index);
    static void SetColours(const qx::COLORREF* colours, int count);
    static void GetColours(qx::COLORREF* colours, int count);
    static void ClearChanged() { s_shapes.changed = false; }
    static bool IsChanged() { return s_shapes.changed; }
    static void CopyShapesToApp() { s_shapes.CopyToApp(); }

private:
    void UpdateShape();
    void UpdateColour();
    void Redraw();

    std::array<qx::COLORREF, 16> m_colours{};
    qx::COLORREF m_background = qx::RGB(255, 255, 255);
    CDrawShapeDefaultList m_shape_list;
    CDrawListOfColours m_colour_list{*this};
    CDrawListCustomColourShape m_custom_list;

    static CShapeTable s_shapes;  // its flag is the one for both tables
    static std::array<qx::COLORREF, 16> s_colours;
};
