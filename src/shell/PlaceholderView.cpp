/*
 * Paints a plain text summary of the document's file, with a title and background chosen by the
 * view's role. OnUpdate sizes the scroll area from the block count and asks for a repaint, and
 * OnDraw then writes the heading and one line per block. The two share the line height, which
 * OnDraw measures and OnUpdate uses the next time it runs.
 */
#include "shell/PlaceholderView.h"

#include "shell/QuorXPSDoc.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

namespace {

constexpr int kMargin = 8;

qx::LogFont Font(int pixels, bool bold)
{
    qx::LogFont font;
    font.height = -pixels;
    font.weight = bold ? 700 : 400;
    font.face = "Liberation Sans";
    return font;
}

// The index counts from 0 and is shown from 1, so block 0 appears as "1".
std::string BlockLine(const CVamasBlock& block, int index)
{
    std::string species;
    std::string transition;
    block.GetSpeciesLabel(species);
    block.GetTransitionLabel(transition);
    return qx::Format("%d   ", index + 1) + block.GetBlockIdentifier() + "   " + species + " " + transition +
           qx::Format("   %d values", block.GetNumberOfOrdinateValues());
}

}  // namespace

void CPlaceholderView::OnUpdate(qx::CView*, long)
{
    const auto* doc = dynamic_cast<const CQuorXPSDoc*>(GetDocument());
    const CVamasFile* file = doc ? doc->GetVamasFile() : nullptr;
    // The four extra lines leave room for the title, the description and the block count above the
    // list. With 10 blocks and the initial line height of 16, the height is 14 * 16 + 2 * 8 = 240.
    const int lines = (file ? file->GetNumberOfBlocks() : 0) + 4;
    SetScrollSizes(qx::MapMode::Text, qx::CSize(400, lines * m_line_height + 2 * kMargin), {},
                   qx::CSize(m_line_height, m_line_height));
    Invalidate();
}

void CPlaceholderView::OnSize(int, int)
{
    Invalidate();
}

void CPlaceholderView::OnDraw(qx::CDrawContext& dc)
{
    const bool spectrum = m_role == Role::Spectrum;
    const qx::CSize total = GetTotalSize();
    const qx::CSize client = GetClientSize();
    // The fill covers the larger of the scroll area and the window, so a short list leaves no
    // unpainted strip below or beside it.
    const qx::CRect all(0, 0, std::max(total.cx, client.cx), std::max(total.cy, client.cy));
    dc.FillSolidRect(all, spectrum ? qx::RGB(240, 240, 240) : qx::RGB(255, 255, 255));
    dc.SetBkMode(qx::BkMode::Transparent);
    dc.SetTextColor(qx::RGB(0, 0, 0));

    const auto* doc = dynamic_cast<const CQuorXPSDoc*>(GetDocument());
    const CVamasFile* file = doc ? doc->GetVamasFile() : nullptr;
    // Only the spectrum role shows the error text, and only while the document has no file. The
    // other roles fall through to "No VAMAS file".
    if (spectrum && doc && !file && !doc->GetErrorText().empty()) {
        // The failed state: the reason, centred.
        dc.SelectFont(Font(14, false));
        qx::CRect r(0, 0, client.cx, client.cy);
        dc.DrawText(doc->GetErrorText(), r, qx::DT_CENTER | qx::DT_VCENTER | qx::DT_WORDBREAK | qx::DT_NOPREFIX);
        return;
    }
    dc.SelectFont(Font(14, true));
    int y = kMargin;
    const char* title = spectrum ? "Spectrum view" : m_role == Role::Browser ? "Block browser" : "Report";
    dc.TextOut(kMargin, y, title);
    y += m_line_height + 2;
    dc.SelectFont(Font(12, false));
    dc.SetTextColor(qx::RGB(96, 96, 96));
    dc.TextOut(kMargin, y, spectrum                   ? "Spectra are drawn here once the tile display is built."
                           : m_role == Role::Browser ? "Rows and columns of blocks appear here once the browser is built."
                                                     : "Report rows appear here once the report views are built.");
    y += m_line_height + 6;
    dc.SetTextColor(qx::RGB(0, 0, 0));
    if (!file) {
        dc.TextOut(kMargin, y, "No VAMAS file");
        return;
    }
    // Measured after the 12 pixel font is selected, since the extent depends on the current font.
    // A text 15 high gives 17, and the result is never below 14.
    m_line_height = std::max(14, dc.GetTextExtent("Xg").cy + 2);
    dc.TextOut(kMargin, y, qx::Format("%d blocks", file->GetNumberOfBlocks()));
    y += m_line_height;
    // y advances even when a block is null, so such a block leaves an empty row and the later rows
    // keep their places.
    for (int i = 0; i < file->GetNumberOfBlocks(); ++i, y += m_line_height)
        if (const CVamasBlock* block = file->GetBlock(i))
            dc.TextOut(kMargin, y, BlockLine(*block, i));
}
