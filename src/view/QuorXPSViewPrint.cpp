/*
 * Prints the view's tiles page by page with a header, logo and footnote, then brings the screen
 * layout back. PrintView and PrintToPdf each fill a request, hand the view to the desktop's Print
 * and lay the tiles out again afterwards. The callbacks share m_tiles: OnBeginPrinting writes
 * printer rectangles into the same tiles the screen uses, and OnPrint draws those that meet the
 * current page. OnBeginPrinting therefore has to run before OnPrint.
 */
#include "view/QuorXPSView.h"

#include "app/QuorXPSApp.h"
#include "platform/DesktopServices.h"
#include "platform/ImageBuffer.h"
#include "platform/StringUtil.h"
#include "platform/SysColours.h"
#include "vamas/VamasFile.h"
#include "view/ViewDocument.h"

#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>

namespace {
// Paper margins in logical units: left and right, top and bottom.
const qx::CPoint kPrintHorizontalMargins(100, 25);
const qx::CPoint kPrintVerticalMargins(75, 50);
// Line spacing of the header lines and the footnote, in text heights.
constexpr double kHeaderLineSpacing = 1.3;
constexpr double kFootnoteRaise = 1.2;

std::string DatePrinted()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = {};
    // On a return of 0 strftime leaves the buffer's contents unspecified, so it is emptied before
    // it is read as a string.
    if (std::strftime(text, sizeof text, "%c", &local) == 0)
        text[0] = '\0';
    return std::string("Date printed: ") + text;
}

// The job's title and the PDF the print dialog proposes: the document's title,
// and its file's folder (the working folder for a file not saved yet) and
// name with ".pdf".
void DescribePrintJob(const IViewDocument& document, qx::PrintRequest& request)
{
    namespace fs = std::filesystem;
    const fs::path path(document.GetPathName());
    request.title = document.GetDocumentTitle();
    if (request.title.empty())
        request.title = path.filename().string();
    // Without a path pdf_proposal keeps the value it came with; only the title has been set.
    if (path.empty())
        return;
    std::error_code ignored;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::current_path(ignored);
    // stem() drops just the last extension, so "/data/run.2.vms" proposes "/data/run.2.pdf".
    request.pdf_proposal = (folder / path.stem()).string() + ".pdf";
}

// The application's logo picture, printed whatever its size; null without one.
const qx::CImageBuffer* PrintLogo(const CQuorXPSApp& app)
{
    // The application keeps ownership of the picture. A bitmap with a zero side counts as none.
    if (app.m_logo_bitmap && app.m_logo_bitmap->Width() > 0 && app.m_logo_bitmap->Height() > 0)
        return app.m_logo_bitmap.get();
    return nullptr;
}
}  // namespace

// Page 2 of 5 gives " [Page 2 of 5] " and then the path; a single page gives one space and the
// path.
std::string CQuorXPSView::PrintHeaderLine(const std::string& path, int page, int pages)
{
    if (pages > 1)
        return qx::Format(" [Page %d of %d] ", page, pages) + path;
    return " " + path;
}

// A true result also guarantees a non-null file and an active tile, and both OnBeginPrinting and
// PrintPage dereference these without another check.
bool CQuorXPSView::HasPrintHeader() const
{
    CVamasFile* file = nullptr;
    return GetVamasFile(file) && !file->GetFileName().empty() && HasActiveTile();
}

bool CQuorXPSView::OnPreparePrinting(qx::CPrintInfo& info)
{
    // With a page count below 1, info keeps the page limit and direct setting it arrived with.
    if (m_page_count >= 1) {
        info.max_page = m_page_count;
        info.direct = m_print_direct != 0;
    }
    return true;
}

void CQuorXPSView::OnBeginPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    if (!m_view_document)
        return;
    // The mapping mode has to be set first, because DPtoLP and the text height below are in its
    // logical units.
    dc.SetMapMode(DrawingMapMode());
    const qx::CSize page = dc.DPtoLP(dc.Caps().size);
    qx::CPoint vertical = kPrintVerticalMargins;
    if (HasPrintHeader()) {
        const qx::LogFont old_font = dc.SelectFont(CTileDisplay::CreateTileFont(GetActiveTile()->m_describe_font, &dc));
        const int h = dc.GetTextExtent("[Page").cy;
        // Room for two header lines above and one footnote line below: a text height of 40 gives
        // 104 and 52 units.
        vertical = qx::CPoint(static_cast<int>(2 * h * kHeaderLineSpacing), static_cast<int>(h * kHeaderLineSpacing));
        dc.SelectFont(old_font);
    }
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    for (int i = 0; i < GetTileCount(); ++i) {
        CTileDisplay& tile = m_tiles[i];
        // Top-level tiles take their rectangle from the page format, and insets from the rectangle
        // their parent holds at that moment, so a parent has to come before its insets in m_tiles.
        // A tile with no valid place keeps its old rectangle.
        if (tile.m_parent_tile_index < 0) {
            qx::CRect rect;
            if (m_page_format.GetTileRectWithMargins(i, kPrintHorizontalMargins, vertical, page.cx, page.cy, rect, 1, 1))
                tile.m_tile_rect = rect;
        } else if (tile.m_parent_tile_index < GetTileCount() && tile.m_parent_tile_index != i) {
            tile.PlaceInParentTile(m_tiles[tile.m_parent_tile_index]);
        }
        tile.CalcLayout(&dc, file);
        if (file)
            tile.PrepareBlockTransforms(&dc, file);
    }
}

void CQuorXPSView::OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    if (!m_view_document)
        return;
    try {
        PrintPage(dc, info);
    } catch (...) {
        // Whatever failed on this page, the job goes on with the next one.
        qx::Desktop().Message("Your print driver just enabled the floating point exceptions!!");
    }
}

void CQuorXPSView::PrintPage(qx::CDrawContext& dc, const qx::CPrintInfo& info)
{
    CVamasFile* file = nullptr;
    GetVamasFile(file);
    const qx::CSize device = dc.Caps().size;
    qx::CRect paper = dc.DPtoLP(qx::CRect(0, 0, device.cx, device.cy));
    // After this top is the smaller y, so the overlap test can compare edges directly and
    // paper.Height() is positive for the footnote.
    paper.NormalizeRect();
    // Logical y falls towards the foot of the page, so page_step is negative. With pages 5000
    // units high, page 3 has an offset of -10000, and a tile whose upper edge is at -10200 is
    // drawn at -200.
    const int page_step = dc.DPtoLP(qx::CPoint(0, device.cy)).y;
    const int offset = (info.current_page - 1) * page_step;
    if (file) {
        qx::CRect band = paper;
        band.OffsetRect(0, offset);
        TileDrawSwitches switches;
        switches.main_frame = 0;
        for (CTileDisplay& tile : m_tiles) {
            qx::CRect rect = tile.m_tile_rect;
            rect.NormalizeRect();
            // Tiles that only touch the band still count as on the page, and one that spans two
            // pages is drawn on both. The test uses a normalized copy, so the tile's own rectangle
            // keeps its orientation.
            if (rect.right < band.left || rect.left > band.right || rect.bottom < band.top || rect.top > band.bottom)
                continue;
            // The tile is moved into the first page's coordinates for drawing, and layout and
            // transforms are worked out again for that place. The opposite shift below must match
            // it, or later pages would find the tile displaced.
            tile.m_tile_rect.OffsetRect(0, -offset);
            tile.CalcLayout(&dc, file);
            tile.PrepareBlockTransforms(&dc, file);
            tile.Draw(&dc, file, 0, switches);  // no status line on paper
            tile.m_tile_rect.OffsetRect(0, offset);
        }
    }
    // Logo and footnote depend on this test as well as the header lines. Past it, file and
    // GetActiveTile() can be used without a null check.
    if (!HasPrintHeader())
        return;

    const CQuorXPSApp* app = GetQuorXPSApp();
    qx::CSaveDC saved(dc);
    dc.SelectFont(CTileDisplay::CreateTileFont(GetActiveTile()->m_describe_font, &dc));
    dc.SetTextColor(qx::GetSysColour(qx::SysColour::WindowText));
    dc.SetBkColor(qx::GetSysColour(qx::SysColour::Window));
    dc.SelectClipRect(paper);
    // The switch drops the path and the date together. Without an application object both are
    // printed.
    if (!app || !app->m_print_file_name_off) {
        const std::string line1 = PrintHeaderLine(file->GetFileName(), info.current_page, m_page_count);
        const int h1 = dc.GetTextExtent(line1).cy;
        dc.TextOut(paper.left, 0, line1);
        dc.TextOut(paper.left, static_cast<int>(-kHeaderLineSpacing * h1), DatePrinted());
    }
    int logo_width = 0;
    if (const qx::CImageBuffer* logo = app ? PrintLogo(*app) : nullptr) {
        // One device pixel per logo pixel, on the lower edge of the printable area.
        const int w = logo->Width();
        const int h = logo->Height();
        // Placed in device pixels and only then converted, so the picture is not scaled. Only a
        // logo on the left sets logo_width, which moves the footnote clear of it.
        const int left = app->m_logo_on_right ? device.cx - w : 0;
        dc.StretchImage(*logo, dc.DPtoLP(qx::CRect(left, device.cy - h, left + w, device.cy)));
        if (!app->m_logo_on_right)
            logo_width = dc.DPtoLP(qx::CSize(w, h)).cx;
    }
    const std::string footnote = app ? app->m_print_footnote : std::string();
    if (!footnote.empty()) {
        const int c = dc.GetTextExtent(footnote).cy;
        // The footnote starts one text height to the right of the edge or logo, with its top 1.2
        // text heights above the lower edge. For a height of 5000 and text of 40, y is -4952.
        dc.TextOut(paper.left + logo_width + c, static_cast<int>(-paper.Height() + kFootnoteRaise * c), footnote);
    }
}

void CQuorXPSView::OnEndPrinting(qx::CDrawContext& dc, qx::CPrintInfo& info)
{
    // Direct printing holds for one job only. RelayoutTiles replaces the printer rectangles that
    // OnBeginPrinting left in the tiles.
    m_print_direct = 0;
    RelayoutTiles();
    Invalidate(true);
}

int CQuorXPSView::PrintView(bool preview)
{
    qx::PrintRequest request;
    request.preview = preview;
    request.direct = m_print_direct != 0;
    if (m_view_document)
        DescribePrintJob(*m_view_document, request);
    const int pages = qx::Desktop().Print(*this, request);
    CQuorXPSApp::RestoreFPControl();
    // A cancelled job never reached OnEndPrinting.
    m_print_direct = 0;
    RelayoutTiles();
    Invalidate(true);
    return pages;
}

bool CQuorXPSView::PrintToPdf(const std::string& path)
{
    if (path.empty() || !m_view_document)
        return false;
    qx::PrintRequest request;
    // The target path is already known here, so the request is direct whatever m_print_direct
    // says.
    request.direct = true;
    request.pdf_path = path;
    DescribePrintJob(*m_view_document, request);
    const int pages = qx::Desktop().Print(*this, request);
    CQuorXPSApp::RestoreFPControl();
    m_print_direct = 0;
    RelayoutTiles();
    Invalidate(true);
    // Print's page count is the only sign of success: zero or less shows the error message and
    // returns false.
    if (pages > 0)
        return true;
    qx::Desktop().Message("Could not write the PDF file\n" + path + "\nCheck that the folder exists and can be written.",
                          qx::MsgButtons::Ok, qx::MsgIcon::Error);
    return false;
}
