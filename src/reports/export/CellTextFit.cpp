/*
 * Cuts a text from its end, one char at a time, and measures again after each cut until margin,
 * remainder and dots together fit the cell width.
 */
#include "reports/export/CellTextFit.h"

#include "platform/DrawContext.h"

bool CCellTextFit::FitCellText(qx::CDrawContext& dc, std::string& text, int width, int margin)
{
    if (text.empty() || margin + dc.GetTextExtent(text).cx <= width)
        return true;
    const int dots = dc.GetTextExtent("...").cx;
    std::string fitting = text;
    while (fitting.size() > 1) {
        fitting.pop_back();
        if (margin + dc.GetTextExtent(fitting).cx + dots <= width) {
            text = fitting + "...";
            return false;
        }
    }
    text = ".";
    return false;
}
