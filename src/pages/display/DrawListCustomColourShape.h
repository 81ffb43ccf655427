// The 16 entries of the colours-and-shapes editor's tables ("Custom List"):
// each row's shape beside its colour.
#pragma once

#include "pages/display/OwnerDrawList.h"

class CDrawListCustomColourShape : public COwnerDrawList {
protected:
    const char* ColumnTitle() const override { return "Custom List"; }
    void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) override;
};
