/*
 * Lists the false-colour templates by name, the row number being the template number. Selection
 * lives in m_selected, which the base class reads to paint the row background.
 */
#include "pages/display/DrawFalseColourTemplateList.h"

#include "platform/DrawContext.h"
#include "platform/SysColours.h"

const char* CDrawFalseColourTemplateList::TemplateName(int row)
{
    static const char* const names[8] = {"Squares",
                                         "Circular Rings",
                                         "Rows",
                                         "Columns",
                                         "Square Rings",
                                         "Diagonal Top Right to Bottom Left",
                                         "Diagonal Top Left to Bottom Right",
                                         "One Colour"};
    // A row outside 0 to 7 gives an empty string, never null, so the result can go straight into
    // text drawing.
    return row >= 0 && row < 8 ? names[row] : "";
}

void CDrawFalseColourTemplateList::SetSelectedRow(int row)
{
    if (row >= 0 && row < 8) {
        m_selected = row;
        // The selection may be set before a control is attached; there is then nothing to repaint.
        if (Control())
            Control()->Invalidate();
    }
}

void CDrawFalseColourTemplateList::DrawRow(qx::CDrawContext& dc, int row, const qx::CRect& rect)
{
    DrawRowText(dc, rect, TemplateName(row), qx::GetSysColour(qx::SysColour::WindowText),
                qx::GetSysColour(qx::SysColour::Window));
}
