// The eight false-colour template names ("False Colour Template").
#pragma once

#include "pages/display/OwnerDrawList.h"

class CDrawFalseColourTemplateList : public COwnerDrawList {
public:
    static const char* TemplateName(int row);
    // Rows 0 to 7 are selected; others change nothing.
    void SetSelectedRow(int row);

protected:
    int RowCount() const override { return 8; }
    const char* ColumnTitle() const override { return "False Colour Template"; }
    void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) override;
};
