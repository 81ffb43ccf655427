// The colour-and-shapes editor's own 16 colours ("Colour Index List"), on
// the editor's background; right clicks do nothing.
#pragma once

#include "pages/display/OwnerDrawList.h"

class CColoursAndShapesDlg;

class CDrawListOfColours : public COwnerDrawList {
public:
    explicit CDrawListOfColours(const CColoursAndShapesDlg& parent) : m_parent(parent) {}

protected:
    const char* ColumnTitle() const override { return "Colour Index List"; }
    bool IsColourList() const override { return true; }
    qx::COLORREF ListBackground() const override;
    void DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect) override;

private:
    const CColoursAndShapesDlg& m_parent;
};
