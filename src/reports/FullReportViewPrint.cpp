// Printing of the quantification report views: a path line, a page line,
// the column titles and as many rows as fit, in a fixed-pitch font.
#include "reports/FullReportView.h"

#include "platform/DesktopServices.h"
#include "platform/DrawContext.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "reports/QuantReportHost.h"
#include "reports/ReportPrintSettings.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX prints an ampersand as it
// stands instead of underlining the next character, and DT_NOCLIP lets a text run past its
// rectangle.
constexpr unsigned kLineFlags = qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX;

}  // namespace

// Made on the first call and then shared. The reference is to the one stored font, so a change
// made through it applies to later printing by every view that uses it.
qx::LogFont& CFullReportView::RegionsFont()
{
    static qx::LogFont font = CReportPrintSettings::MakeReportFont(-10);
    return font;
}

// The dialog works on a copy, so a cancelled choice leaves the caller's font as it was.
bool CFullReportView::ChooseReportFont(qx::LogFont& font)
{
    qx::FontChoice choice;
    choice.font = font;
    if (!qx::Desktop().ChooseFont(choice))
        return false;
    font = choice.font;
    return true;
}

qx::LogFont& CFullReportView::ComponentsFont()
{
    static qx::LogFont font = CReportPrintSettings::MakeReportFont(-8);
    return font;
}

// Sets only the first page; the last one depends on the font and the device, which are first
// measured in OnBeginPrinting.
bool CFullReportView::OnPreparePrinting(qx::CPrintInfo& info)
{
    info.min_page = 1;
    return true;
}

// Selects the same mapping mode and font as OnPrint, so the page count computed here matches the
// rows that OnPrint places on a page.
void CFullReportView::OnBeginPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    qx::CSaveDC saved(dc);
    const qx::MapMode mode = CReportPrintSettings::PrintMappingMode();
    dc.SetMapMode(mode);
    dc.SelectFont(CReportPrintSettings::ScaledFont(m_view_kind == KIND_COMPONENTS ? ComponentsFont() : RegionsFont()));
    const int h = std::abs(dc.GetTextMetrics().height);
    m_lines_per_page = CReportPrintSettings::RowsPerPage(dc, mode, h, m_lines_per_page);
    m_line_height = std::max(1, h);
    const int rows = static_cast<int>(m_rows.size());
    // Rounds up: 130 rows at 60 per page give 2 full pages and 1 partial one, 3 in all, while 120
    // rows give exactly 2. The divisor must not be zero, so this relies on RowsPerPage returning a
    // positive count.
    const int pages = rows / m_lines_per_page + (rows % m_lines_per_page != 0 ? 1 : 0);
    info.max_page = std::max(1, pages);
}

void CFullReportView::OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    qx::CSaveDC saved(dc);
    dc.SetMapMode(CReportPrintSettings::PrintMappingMode());
    CVamasFile* file = s_host != nullptr ? s_host->GetDocumentFile(GetDocument()) : nullptr;
    if (file == nullptr || m_columns.empty())
        return;
    dc.SelectFont(CReportPrintSettings::ScaledFont(m_view_kind == KIND_COMPONENTS ? ComponentsFont() : RegionsFont()));
    dc.SetTextColor(qx::RGB(0, 0, 0));
    dc.SetBkMode(qx::BkMode::Transparent);
    const int h = std::max(1, std::abs(dc.GetTextMetrics().height));

    // Measures all rows, not just those of this page, so the columns keep their places from page
    // to page. One line height is added as a gap: with h = 100, a title of 400 and a widest cell
    // of 520 give 620.
    std::vector<int> widths;
    for (const ReportColumn& column : m_columns) {
        int w = h + dc.GetTextExtent(column.title).cx;
        for (const CBrowserQuantInfo& row : m_rows) {
            std::string text;
            row.GetColumnText(column.keyword, text);
            if (!text.empty())
                w = std::max(w, h + dc.GetTextExtent(text).cx);
        }
        widths.push_back(w);
    }
    // Positions run downwards as negative values, so the bottom edge is y - h: with h = 100, a
    // line at -400 reaches to -500.
    auto line = [&](int y, const std::string& text, int x, int width, unsigned flags) {
        if (text.empty())
            return;
        qx::CRect rect(x, y, x + width, y - h);
        dc.DrawText(text, rect, flags);
    };
    const std::string& path = file->GetFileName();
    line(-h, path, h, dc.GetTextExtent(path).cx, kLineFlags);
    if (info.max_page > 1) {
        const std::string page = qx::Format("Page %d of %d", info.current_page, info.max_page);
        line(-2 * h, page, h, dc.GetTextExtent(page).cx, kLineFlags);
    }
    int x = h;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        line(-3 * h, m_columns[i].title, x, widths[i], i == 0 ? kLineFlags : kLineFlags | qx::DT_CENTER);
        x += widths[i];
    }
    // With 60 lines per page and 130 rows, page 3 starts at row 120 and ends before row 130. The
    // product is formed in long long so that a high page number cannot overflow an int.
    const long long first = static_cast<long long>(info.current_page - 1) * m_lines_per_page;
    const long long end = std::min(first + m_lines_per_page, static_cast<long long>(m_rows.size()));
    int y = -4 * h;
    // The lower bound of 0 keeps a page number below 1 from indexing before the first row.
    for (long long r = std::max(0LL, first); r < end; ++r, y -= h) {
        x = h;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            std::string text;
            m_rows[static_cast<std::size_t>(r)].GetColumnText(m_columns[i].keyword, text);
            line(y, text, x, widths[i], i == 0 ? kLineFlags : kLineFlags | qx::DT_CENTER);
            x += widths[i];
        }
    }
}
