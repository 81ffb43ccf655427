// The 16 entries of the points-shape editor's table ("Custom Shape Order").
#pragma once

#include "pages/display/OwnerDrawList.h"

class CDrawShapeCustomList : public COwnerDrawList {
public:
    // The selected row; when not negative, (row + 1) mod 16 becomes selected.
    int SelectNextRow();

protected:
    const char* ColumnTitle() const override { return "Custom Shape Order"; }
    void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) override;
};
