/*
 * Ties a document's drawing to a window host that may be absent. Without a host, requests to the
 * window do nothing and queries return default values. Scroll sizes are kept in logical units and
 * converted to pixels for the host, which holds the actual position; reading that position
 * converts the other way. Painting first prepares the context with it, then draws.
 */
#include "platform/View.h"

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/ViewHost.h"

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

// Logical units in an inch; 0 marks a mode without a physical scale, and callers must test for it
// before dividing.
double UnitsPerInch(MapMode mode)
{
    switch (mode) {
    case MapMode::LoMetric: return 254.0;
    case MapMode::HiMetric: return 2540.0;
    case MapMode::LoEnglish: return 100.0;
    case MapMode::HiEnglish: return 1000.0;
    case MapMode::Text: break;
    }
    return 0.0;
}

}  // namespace

CView::CView() = default;

CView::~CView()
{
    m_edits.clear();
    if (m_document)
        m_document->RemoveView(this);
}

void CView::OnPrepareDC(CDrawContext& dc, CPrintInfo* info)
{
    if (!m_scrolling)
        return;
    dc.SetMapMode(m_scroll_mode);
    // A null info means the screen; a print context gets the mapping mode but isn't shifted by
    // where the user has scrolled.
    if (!info) {
        const CPoint pos = GetDeviceScrollPosition();
        dc.SetViewportOrg(CPoint(-pos.x, -pos.y));
    }
}

bool CView::OnPreparePrinting(CPrintInfo& info)
{
    info.max_page = std::max(info.min_page, 1);
    return true;
}

CSize CView::GetClientSize() const
{
    return m_host ? m_host->ClientSize() : CSize();
}

CRect CView::GetClientRect() const
{
    const CSize s = GetClientSize();
    return CRect(0, 0, s.cx, s.cy);
}

DeviceCaps CView::GetCaps() const
{
    return m_host ? m_host->Caps() : DeviceCaps{};
}

void CView::Invalidate(bool)
{
    if (m_host)
        m_host->Invalidate(nullptr);
}

void CView::InvalidateRect(const CRect& device_rect)
{
    if (m_host)
        m_host->Invalidate(&device_rect);
}

void CView::UpdateWindow()
{
    if (m_host)
        m_host->UpdateNow();
}

std::unique_ptr<CDrawContext> CView::GetClientDC()
{
    return m_host ? m_host->CreateClientDC() : nullptr;
}

std::unique_ptr<CDrawContext> CView::GetOverlayDC()
{
    if (!m_host)
        return nullptr;
    // The callback captures the host, not the view, so the context must be destroyed before the
    // host is.
    IViewHost* host = m_host;
    return std::make_unique<COverlayDrawContext>(host->Overlay(), host->Caps(),
                                                 [host](const CRect& r) { host->OverlayChanged(r); });
}

void CView::ClearOverlay()
{
    if (!m_host || m_host->Overlay().IsEmpty())
        return;
    // Taken before Clear, because the emptied overlay no longer knows which area to repaint.
    const CRect r = m_host->Overlay().Bounds();
    m_host->Overlay().Clear();
    m_host->OverlayChanged(r);
}

void CView::SetCapture()
{
    if (m_host)
        m_host->SetCapture(true);
}

void CView::ReleaseCapture()
{
    if (m_host)
        m_host->SetCapture(false);
}

bool CView::HasCapture() const
{
    return m_host && m_host->HasCapture();
}

// Sizes carry no direction, so signs are dropped: in LoEnglish at 96 dpi, 850 or -850 gives 850 *
// 96 / 100 = 816 pixels.
CSize CView::ToDevice(CSize logical) const
{
    const double per_inch = UnitsPerInch(m_scroll_mode);
    if (per_inch == 0.0)
        return logical;
    const DeviceCaps caps = GetCaps();
    return CSize(static_cast<int>(std::lround(std::fabs(logical.cx) * caps.dpi_x / per_inch)),
                 static_cast<int>(std::lround(std::fabs(logical.cy) * caps.dpi_y / per_inch)));
}

void CView::SetScrollSizes(MapMode mode, CSize total, CSize page, CSize line)
{
    m_scrolling = true;
    m_scroll_mode = mode;
    m_total = total;
    m_page = page;
    m_line = line;
    // Sizes set before there is a host are only stored; AttachHost calls this again with them.
    if (!m_host)
        return;
    const CSize client = m_host->ClientSize();
    CSize page_dev = ToDevice(page);
    CSize line_dev = ToDevice(line);
    // A page that comes to zero becomes the client size, and such a line a tenth of the page: 600
    // pixels give 60. The floor of 1 keeps both positive even for an empty client area.
    if (page_dev.cx <= 0)
        page_dev.cx = std::max(1, client.cx);
    if (page_dev.cy <= 0)
        page_dev.cy = std::max(1, client.cy);
    if (line_dev.cx <= 0)
        line_dev.cx = std::max(1, page_dev.cx / 10);
    if (line_dev.cy <= 0)
        line_dev.cy = std::max(1, page_dev.cy / 10);
    m_host->SetScrollRange(ToDevice(total), page_dev, line_dev);
}

CPoint CView::GetDeviceScrollPosition() const
{
    return m_host ? m_host->ScrollPosition() : CPoint();
}

CPoint CView::GetScrollPosition() const
{
    const CPoint dev = GetDeviceScrollPosition();
    const double per_inch = UnitsPerInch(m_scroll_mode);
    if (per_inch == 0.0)
        return dev;
    const DeviceCaps caps = GetCaps();
    // y grows downwards on the device and upwards in the logical modes.
    return CPoint(static_cast<int>(std::lround(dev.x * per_inch / caps.dpi_x)),
                  -static_cast<int>(std::lround(dev.y * per_inch / caps.dpi_y)));
}

void CView::ScrollToPosition(CPoint logical)
{
    if (!m_host)
        return;
    const double per_inch = UnitsPerInch(m_scroll_mode);
    if (per_inch == 0.0) {
        m_host->ScrollTo(logical);
        return;
    }
    const DeviceCaps caps = GetCaps();
    // Undoes GetScrollPosition, with y negated: in HiMetric at 96 dpi, logical (2540, -5080) goes
    // to pixel (96, 192).
    m_host->ScrollTo(CPoint(static_cast<int>(std::lround(logical.x * caps.dpi_x / per_inch)),
                            static_cast<int>(std::lround(-logical.y * caps.dpi_y / per_inch))));
}

CChildEdit& CView::CreateChildEdit(int id, const CRect& device_rect, bool multiline, bool read_only)
{
    // Keeps ids unique: an edit with the same id is destroyed first, so pointers to it become
    // invalid. The new reference survives later additions, since the vector holds pointers.
    DestroyChildEdit(id);
    m_edits.push_back(std::make_unique<CChildEdit>(id, device_rect, multiline, read_only));
    CChildEdit& edit = *m_edits.back();
    edit.AttachHost(m_host);
    if (m_host)
        m_host->ChildEditChanged(edit);
    return edit;
}

CChildEdit* CView::GetChildEdit(int id)
{
    for (auto& e : m_edits)
        if (e->Id() == id)
            return e.get();
    return nullptr;
}

void CView::DestroyChildEdit(int id)
{
    m_edits.erase(std::remove_if(m_edits.begin(), m_edits.end(), [id](const auto& e) { return e->Id() == id; }),
                  m_edits.end());
}

void CView::AttachHost(IViewHost* host)
{
    m_host = host;
    for (auto& e : m_edits)
        e->AttachHost(host);
    // Pixel sizes depend on the host's resolution and client size, so they are worked out afresh
    // for the new one.
    if (m_host && m_scrolling)
        SetScrollSizes(m_scroll_mode, m_total, m_page, m_line);
}

void CView::Paint(CDrawContext& dc)
{
    OnPrepareDC(dc, nullptr);
    OnDraw(dc);
}

}  // namespace qx
