/*
 * Supplies the texts of the browser grid and paints its rows and background. DrawItem gets each
 * text from GetListText, has it fitted to the cell, and paints column by column; the row label is
 * finished last, when it is known whether a cell is highlighted. DrawBackground fills the area and
 * adds a picture when no file is open, and a corner logo, both sized by FitPicture. The pictures
 * are static data shared by all browser views.
 */
#include "browser/BrowserView.h"

#include "app/AppPictures.h"
#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/ImageBuffer.h"
#include "platform/StringUtil.h"
#include "reports/export/CellTextFit.h"
#include "settings/DisplaySettings.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {
constexpr unsigned kBrowserTextFlags = qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOPREFIX | qx::DT_NOCLIP;
constexpr int kBrowserClipMargin = 32;
// What a cell keeps free beside its text.
constexpr int kCellTextMargin = 12;

// A one-pixel frame inside `r`.
void FrameCell(qx::CDrawContext& dc, const qx::CRect& r, qx::COLORREF colour)
{
    // The right and bottom edges of a rectangle lie outside it, so the last pixel row is at bottom
    // - 1 and the last column at right - 1.
    dc.FillSolidRect(qx::CRect(r.left, r.top, r.right, r.top + 1), colour);
    dc.FillSolidRect(qx::CRect(r.left, r.bottom - 1, r.right, r.bottom), colour);
    dc.FillSolidRect(qx::CRect(r.left, r.top, r.left + 1, r.bottom), colour);
    dc.FillSolidRect(qx::CRect(r.right - 1, r.top, r.right, r.bottom), colour);
}

void DrawTextIn(qx::CDrawContext& dc, const std::string& text, qx::CRect r, unsigned align, qx::COLORREF colour)
{
    // The old colour is put back because DrawItem reads dc.GetTextColor() later as the normal text
    // colour of the row.
    const qx::COLORREF old = dc.SetTextColor(colour);
    dc.DrawText(text, r, kBrowserTextFlags | align);
    dc.SetTextColor(old);
}

// Cell k of a browser row when it is filled and shown on `list_row`; null otherwise.
const CBrowserColumn* CellOnRow(const CBrowserItem* row, int k, int list_row)
{
    if (row == nullptr || !row->IsCellFilled(k))
        return nullptr;
    const CBrowserColumn& cell = row->m_cells[static_cast<size_t>(k)];
    return cell.m_row == list_row ? &cell : nullptr;
}
}  // namespace

// List column 0 is the row label, and list column n shows cell n - 1. An empty result means there
// is nothing to draw.
std::string CBrowserView::GetListText(int list_row, int list_column) const
{
    const int entry = GetListRowEntry(list_row);
    if (entry < 0 || list_column < 0)
        return {};
    // Dereferenced without a test: the list entries name only slots that hold a row.
    const CBrowserItem& row = *m_rows[static_cast<size_t>(entry)];
    if (list_column == 0) {
        // Each cell stores the label, so the first one with a column decides. If its label is
        // empty, the row number stands in, as in "Row 3"; later cells are not asked.
        for (const auto& cell : row.m_cells)
            if (cell.m_column >= 0)
                return cell.m_row_label.empty() ? qx::Format("Row %d", list_row) : cell.m_row_label;
        return {};
    }
    const int k = list_column - 1;
    if (!row.IsCellFilled(k))
        return {};
    const CBrowserColumn& cell = row.m_cells[static_cast<size_t>(k)];
    // A filled cell without text shows its position, column first: "2 , 5" is list column 2 in
    // list row 5.
    return cell.m_text.empty() ? qx::Format("%d , %d", list_column, list_row) : cell.m_text;
}

std::string CBrowserView::GetLabelHeader() const
{
    std::string name;
    if (const CVamasFile* file = GetVamasFile())
        file->GetLabelVariableName(name);
    return name;
}

int CBrowserView::GetCellColumnWidth()
{
    const CDisplaySettings* settings = GetDisplaySettings();
    // 64 is used without settings and also when the stored width is zero or negative.
    return settings != nullptr && settings->m_browser_column_width > 0 ? settings->m_browser_column_width : 64;
}

// Paints one row. widths[0] belongs to the label and widths[c] to cell c - 1. Later fills cover
// earlier ones, so the order of the steps decides what stays visible.
void CBrowserView::DrawItem(qx::CDrawContext& dc, int list_row, const qx::CRect& row_rect,
                            const std::vector<int>& widths) const
{
    const int entry = GetListRowEntry(list_row);
    const CBrowserItem* row = entry >= 0 ? m_rows[static_cast<size_t>(entry)].get() : nullptr;
    const int label_width = widths.empty() ? 0 : widths[0];
    const qx::CRect label(row_rect.left, row_rect.top, row_rect.left + label_width, row_rect.bottom);
    dc.SetTextColor(m_colours[1]);
    dc.FillSolidRect(row_rect, m_colours[0]);
    const CVamasFile* file = GetVamasFile();
    const bool edit_mode = file != nullptr && file->m_row_label_mode != 0;
    if (edit_mode)
        dc.FillSolidRect(label, m_colours[9]);
    // Cells outside the clip are neither measured nor drawn (a grid widget
    // paints a row once for each of its cells, clipped to the cell). Texts
    // stay inside their cells, but "." in a cell too narrow for it may reach
    // a little past: hence the margin.
    qx::CRect reach = dc.GetClipBox();
    reach.left -= kBrowserClipMargin;
    reach.right += kBrowserClipMargin;
    // A rectangle is shown when it overlaps the widened clip: a clip from 100 to 150 reaches from
    // 68 to 182, so a column starting at 182 is left out.
    const auto shown = [&reach](const qx::CRect& r) { return r.right > reach.left && r.left < reach.right; };
    const bool label_shown = shown(label);
    std::string label_text;
    const qx::CRect label_text_rect(label.left + 2, label.top, label.right - 2, label.bottom);
    if (label_shown) {
        // The fitted text is kept, as the label may be painted a second time at the end.
        label_text = GetListText(list_row, 0);
        CCellTextFit::FitCellText(dc, label_text, label.Width(), 4);
        DrawTextIn(dc, label_text, label_text_rect, qx::DT_LEFT, edit_mode ? m_colours[5] : m_colours[1]);
    }

    bool highlighted = false;
    int left = label.right;
    for (size_t c = 1; c < widths.size(); ++c) {
        const qx::CRect column(left, row_rect.top, left + widths[c], row_rect.bottom);
        // Moved on before the clip test, so that skipped columns still take up their width.
        left = column.right;
        if (!shown(column)) {
            // The label is still shown highlighted for a highlighted cell out of sight.
            if (const CBrowserColumn* cell = CellOnRow(row, static_cast<int>(c) - 1, list_row))
                highlighted = highlighted || cell->m_row_highlight;
            continue;
        }
        std::string text = GetListText(list_row, static_cast<int>(c));
        if (text.empty())
            continue;
        // A text that fits is centred. One that does not is drawn from the left edge of the text
        // area.
        const bool fits = CCellTextFit::FitCellText(dc, text, column.Width(), kCellTextMargin);
        const unsigned align = fits ? qx::DT_CENTER : qx::DT_LEFT;
        dc.FillSolidRect(column, m_colours[0]);
        FrameCell(dc, column, m_colours[2]);
        const qx::CRect text_rect(column.left + 6, column.top, column.right - 6, column.bottom);
        const CBrowserColumn* own = CellOnRow(row, static_cast<int>(c) - 1, list_row);
        // There is text but no cell that belongs to this list row, so it is drawn plainly, without
        // highlight, mark or selection.
        if (own == nullptr) {
            DrawTextIn(dc, text, text_rect, align, dc.GetTextColor());
            continue;
        }
        const CBrowserColumn& cell = *own;
        if (cell.m_row_highlight) {
            highlighted = true;
            dc.FillSolidRect(column, m_colours[4]);
            FrameCell(dc, column, m_control_down ? m_colours[8] : m_colours[7]);
        }
        // The mark colour goes over the highlight fill. The text area is filled again further
        // down, so the mark stays as two bands, 6 pixels wide, at the left and right.
        if (cell.m_mark != 0)
            dc.FillSolidRect(column, cell.m_mark_colour);
        if (cell.IsSelected()) {
            dc.FillSolidRect(text_rect, m_colours[2]);
            // The background colour is set to the fill just painted, so both agree behind the
            // text, and is restored for the cells that follow.
            const qx::COLORREF old_bk = dc.SetBkColor(m_colours[2]);
            DrawTextIn(dc, text, text_rect, align, m_colours[3]);
            dc.SetBkColor(old_bk);
        } else {
            if (cell.m_mark != 0)
                dc.FillSolidRect(text_rect, m_colours[0]);
            DrawTextIn(dc, text, text_rect, align, cell.m_row_highlight ? m_colours[5] : dc.GetTextColor());
        }
        // Comes last, so that the frame of a marked cell replaces the frames drawn before it.
        if (cell.m_mark != 0)
            FrameCell(dc, column, m_colours[6]);
    }
    // Only now have all cells been looked at, including those outside the clip, so the label is
    // painted over in the highlight colours.
    if (highlighted && label_shown) {
        dc.FillSolidRect(label, m_colours[4]);
        DrawTextIn(dc, label_text, label_text_rect, qx::DT_LEFT, m_colours[5]);
    }
}

namespace {
qx::CImageBuffer& NoFilePicture()
{
    static qx::CImageBuffer picture;
    return picture;
}
qx::CImageBuffer& CornerLogo()
{
    static qx::CImageBuffer logo;
    return logo;
}

// The program's logo at the corner's size on `background`; empty when the
// desktop draws none.
const qx::CImageBuffer& ProgramLogo(qx::COLORREF background)
{
    constexpr int kLogoWidth = 106;
    constexpr int kLogoHeight = 122;
    static qx::CImageBuffer logo;
    static std::optional<qx::COLORREF> drawn_on;
    if (drawn_on == background)
        return logo;
    drawn_on = background;
    logo.Create(kLogoWidth, kLogoHeight, background);
    if (!qx::HasDesktop() || !qx::Desktop().DrawProgramLogo(logo))
        logo.Clear();
    return logo;
}

qx::COLORREF BrowserBackgroundColour()
{
    // This light green stands when there are no settings to ask.
    qx::COLORREF colour = qx::RGB(220, 255, 220);
    if (const CDisplaySettings* settings = GetDisplaySettings())
        settings->GetBrowserBackgroundColour(colour);
    return colour;
}
}  // namespace

// Replaces the pictures for all browser views at once. An empty image brings back the defaults
// that the drawing methods fall back on.
void CBrowserView::SetBackgroundPictures(qx::CImageBuffer no_file, qx::CImageBuffer logo)
{
    NoFilePicture() = std::move(no_file);
    CornerLogo() = std::move(logo);
}

// Returns the rectangle for a picture centred in `client`, with its proportions kept. A picture
// that fits keeps its size unless `stretch` is set. Example: 400 x 200 in a client of 200 x 200
// has the ratios 0.5 and 1; the smaller gives 200 x 100 at left 0 and top 50.
qx::CRect CBrowserView::FitPicture(qx::CSize size, const qx::CRect& client, bool stretch)
{
    const int cw = client.Width();
    const int ch = client.Height();
    double w = size.cx;
    double h = size.cy;
    // The tests for a positive size keep the divisions below away from zero.
    if ((size.cx > cw || size.cy > ch || stretch) && size.cx > 0 && size.cy > 0) {
        const double ratio = std::min(static_cast<double>(cw) / size.cx, static_cast<double>(ch) / size.cy);
        w *= ratio;
        h *= ratio;
    }
    // Clamped before the conversion, since a value outside the range of int has no defined result.
    // Negative sizes become 0.
    const int dw = static_cast<int>(std::clamp(w, 0.0, 1e9));
    const int dh = static_cast<int>(std::clamp(h, 0.0, 1e9));
    const int left = client.left + (cw - dw) / 2;
    const int top = client.top + (ch - dh) / 2;
    return qx::CRect(left, top, left + dw, top + dh);
}

void CBrowserView::DrawNoFileBitmap(qx::CDrawContext& dc, const qx::CRect& client) const
{
    // The picture given, else the application's message picture.
    const qx::CImageBuffer* picture = &NoFilePicture();
    if (picture->Width() < 1 || picture->Height() < 1)
        picture = GetAppMessagePicture();
    // The picture appears only while no file is open. When printing it is scaled to the page even
    // if it would fit as it is.
    if (GetVamasFile() != nullptr || picture == nullptr || picture->Width() < 1 || picture->Height() < 1)
        return;
    dc.StretchImage(*picture, FitPicture({picture->Width(), picture->Height()}, client, dc.IsPrinting()));
}

void CBrowserView::DrawCornerBitmap(qx::CDrawContext& dc, const qx::CRect& client) const
{
    // The logo given, else the program's.
    const qx::CImageBuffer& logo = CornerLogo().IsEmpty() ? ProgramLogo(BrowserBackgroundColour()) : CornerLogo();
    if (logo.Width() < 1 || logo.Height() < 1)
        return;
    const qx::CRect fitted = FitPicture({logo.Width(), logo.Height()}, client, dc.IsPrinting());
    // Only the size of the fitted rectangle is used; the place is new, with the right and bottom
    // edges at 99 % of the client area. A 106 x 122 logo in 1000 x 500 starts at 990 - 106 = 884
    // and 495 - 122 = 373.
    const int left = client.left + client.Width() * 99 / 100 - fitted.Width();
    const int top = client.top + client.Height() * 99 / 100 - fitted.Height();
    dc.StretchImage(logo, qx::CRect(left, top, left + fitted.Width(), top + fitted.Height()));
}

void CBrowserView::DrawBackground(qx::CDrawContext& dc, const qx::CRect& client) const
{
    dc.FillSolidRect(client, BrowserBackgroundColour());
    // While scrolling only the plain colour is painted, which spares drawing the two pictures for
    // each step.
    if (m_scrolling)
        return;
    DrawNoFileBitmap(dc, client);
    DrawCornerBitmap(dc, client);
}
