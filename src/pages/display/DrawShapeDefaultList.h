// The 16 available symbol shapes, one per row ("Default Shape Order").
#pragma once

#include "pages/display/OwnerDrawList.h"

class CDrawShapeDefaultList : public COwnerDrawList {
protected:
    const char* ColumnTitle() const override { return "Default Shape Order"; }
    void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) override;
};
