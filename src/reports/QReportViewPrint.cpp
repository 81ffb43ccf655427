// Printing of the custom report: a path line, a page line, the headings of
// 2N + 1 columns and as many rows as fit, in the class-wide custom-report
// font; the columns are sized over the whole report so every page shares one
// layout.
#include "reports/QReportView.h"

#include "platform/DrawContext.h"
#include "platform/Printing.h"
#include "platform/StringUtil.h"
#include "reports/ReportPrintSettings.h"

#include <algorithm>
#include <cstdlib>

// The get and set functions of the class and the font command all work through this one stored
// font, so a new choice affects every custom report view.
qx::LogFont& CQReportView::CustomReportFont()
{
    static qx::LogFont font = CReportPrintSettings::MakeReportFont(-10);
    return font;
}

// The last page is left open here, because the rows per page are known only after the font has
// been measured.
bool CQReportView::OnPreparePrinting(qx::CPrintInfo& info)
{
    info.min_page = 1;
    return true;
}

// Must run before OnPrint, which takes its row range from the m_rows_per_page set here and its
// page total from info.max_page.
void CQReportView::OnBeginPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    qx::CSaveDC saved(dc);
    const qx::MapMode mode = CReportPrintSettings::PrintMappingMode();
    dc.SetMapMode(mode);
    dc.SelectFont(CReportPrintSettings::ScaledFont(CustomReportFont()));
    m_rows_per_page = CReportPrintSettings::RowsPerPage(dc, mode, dc.GetTextMetrics().height, m_rows_per_page);
    // A partly filled page counts as a page: 150 rows at 64 per page give 2 + 1 = 3, and 128 rows
    // give 2.
    const int pages = m_row_count / m_rows_per_page + (m_row_count % m_rows_per_page != 0 ? 1 : 0);
    // A report without rows prints its one page of headings.
    info.max_page = std::max(1, pages);
}

void CQReportView::OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    qx::CSaveDC saved(dc);
    dc.SetMapMode(CReportPrintSettings::PrintMappingMode());
    const CVamasFile* file = MainFile();
    if (file == nullptr)
        return;
    dc.SelectFont(CReportPrintSettings::ScaledFont(CustomReportFont()));
    dc.SetTextColor(qx::RGB(0, 0, 0));
    dc.SetBkMode(qx::BkMode::Transparent);
    const int h = std::max(1, std::abs(dc.GetTextMetrics().height));

    // The count comes from the names, not from the stored columns: 3 names give 1 label, 3
    // quantity and 3 percentage columns, 7 in all. A column without stored values still prints,
    // with "N/A" in its cells.
    const int columns = 2 * static_cast<int>(m_names.size()) + 1;
    // Starting from h gives a column with no heading and no text a width of one line height.
    // Otherwise h is the gap added to the widest text: with h = 80, a heading of 300 and a longest
    // cell of 450 give 530.
    std::vector<int> widths(static_cast<std::size_t>(columns), h);
    for (int k = 0; k < columns; ++k) {
        int& w = widths[static_cast<std::size_t>(k)];
        if (const std::string heading = ColumnHeading(k); !heading.empty())
            w = std::max(w, h + dc.GetTextExtent(heading).cx);
        for (int r = 0; r < m_row_count; ++r)
            if (const std::string text = CellText(r, k); !text.empty())
                w = std::max(w, h + dc.GetTextExtent(text).cx);
    }
    constexpr unsigned kFlags = qx::DT_SINGLELINE | qx::DT_VCENTER | qx::DT_NOPREFIX | qx::DT_NOCLIP;
    // Line k (from 1) spans -(k - 1)h to -kh.
    auto draw = [&](int line, int x, int width, const std::string& text, unsigned flags) {
        if (text.empty())
            return;
        qx::CRect rect(x, -(line - 1) * h, x + width, -line * h);
        dc.DrawText(text, rect, flags);
    };
    const std::string& path = file->GetFileName();
    draw(2, h, dc.GetTextExtent(path).cx, path, kFlags);
    if (info.max_page > 1) {
        const std::string page = qx::Format("Page %d of %d", info.current_page, info.max_page);
        draw(3, h, dc.GetTextExtent(page).cx, page, kFlags);
    }
    int x = h;
    for (int k = 0; k < columns; ++k) {
        draw(4, x, widths[static_cast<std::size_t>(k)], ColumnHeading(k), k == 0 ? kFlags : kFlags | qx::DT_CENTER);
        x += widths[static_cast<std::size_t>(k)];
    }
    // With 64 rows per page and 150 rows, page 2 covers rows 64 to 127 and page 3 covers 128 to
    // 149. The long long arithmetic keeps the product from overflowing.
    const long long first = static_cast<long long>(info.current_page - 1) * m_rows_per_page;
    const long long end = std::min(first + m_rows_per_page, static_cast<long long>(m_row_count));
    int line = 5;
    for (long long r = std::max(0LL, first); r < end; ++r, ++line) {
        x = h;
        for (int k = 0; k < columns; ++k) {
            // The cast back to int loses nothing, as r stays below m_row_count, which is an int.
            draw(line, x, widths[static_cast<std::size_t>(k)], CellText(static_cast<int>(r), k),
                 k == 0 ? kFlags : kFlags | qx::DT_CENTER);
            x += widths[static_cast<std::size_t>(k)];
        }
    }
}
