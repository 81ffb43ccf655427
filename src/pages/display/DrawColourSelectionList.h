// The active tile's 16 synthetic-component colours ("Colour Index List") for
// the colour-index selection dialog; a right click edits a colour.
#pragma once

#include "pages/display/OwnerDrawList.h"

class CDrawColourSelectionList : public COwnerDrawList {
public:
    // Rows 0 to 15 are selected, -1 selects row 15; others change nothing.
    void SetSelectedRow(int row);

protected:
    const char* ColumnTitle() const override { return "Colour Index List"; }
    bool IsColourList() const override { return true; }
    qx::COLORREF ListBackground() const override;
    void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) override;
    void OnLButtonDown(const qx::ListMouseEvent& event) override;
    void OnRButtonDown(const qx::ListMouseEvent& event) override;

private:
    // The active tile's component colours and background; false without one.
    static bool TileColours(qx::COLORREF* colours, qx::COLORREF& background);
    void Select(int row);
};
