/*
 * Stands in for a view's window by recording what the view draws. A paint runs the view on a fresh
 * recording context; shapes drawn on a client context are recorded too and may be toggled on the
 * host's overlay. Invalidate gathers a dirty area that PaintInvalid consumes, while Paint leaves
 * it alone. Detach nulls the view pointer, so the methods here test it before they call the view.
 */
#include "platform/headless/HeadlessViewHost.h"

#include "platform/FrameWnd.h"
#include "platform/View.h"

#include <algorithm>

namespace qx {
namespace {

// Records like any recording context; XOR outlines also toggle on the overlay.
class CHeadlessClientDC : public CRecordingDrawContext {
public:
    CHeadlessClientDC(const DeviceCaps& caps, IViewHost& host) : CRecordingDrawContext(caps), m_host(host) {}
    using CDrawContext::Polygon;
    using CDrawContext::Polyline;
    void Polyline(const CPoint* points, int count) override
    {
        CRecordingDrawContext::Polyline(points, count);
        Toggle(OverlayKind::Polyline, points, count);
    }
    void Polygon(const CPoint* points, int count) override
    {
        CRecordingDrawContext::Polygon(points, count);
        Toggle(OverlayKind::Polygon, points, count);
    }
    void Rectangle(const CRect& r) override
    {
        CRecordingDrawContext::Rectangle(r);
        // Two opposite corners describe the figure and meet Toggle's minimum of two points.
        const CPoint c[2] = {r.TopLeft(), r.BottomRight()};
        Toggle(OverlayKind::Rectangle, c, 2);
    }
    void Ellipse(const CRect& r) override
    {
        CRecordingDrawContext::Ellipse(r);
        const CPoint c[2] = {r.TopLeft(), r.BottomRight()};
        Toggle(OverlayKind::Ellipse, c, 2);
    }

private:
    void Toggle(OverlayKind kind, const CPoint* points, int count)
    {
        // Any raster operation but CopyPen counts as an outline to toggle, not just XOR.
        if (GetROP2() == RasterOp::CopyPen || !points || count < 2)
            return;
        OverlayFigure f = MakeOverlayFigure(*this, kind, points, count);
        // Read before f is moved into the overlay, since its contents cannot be relied on
        // afterwards.
        const CRect r = f.Bounds();
        m_host.Overlay().Toggle(std::move(f));
        m_host.OverlayChanged(r);
    }
    IViewHost& m_host;
};

}  // namespace

DeviceCaps CHeadlessViewHost::Caps() const
{
    DeviceCaps caps = CRecordingDrawContext::ScreenCaps();
    caps.size = m_size;
    caps.pixel_ratio = m_pixel_ratio;
    return caps;
}

std::unique_ptr<CDrawContext> CHeadlessViewHost::CreateClientDC()
{
    return std::make_unique<CHeadlessClientDC>(Caps(), *this);
}

void CHeadlessViewHost::Invalidate(const CRect* device_rect)
{
    ++m_invalidations;
    if (!device_rect) {
        m_invalid_all = true;
        return;
    }
    CRect r = *device_rect;
    r.NormalizeRect();
    // Grows to the bounding box: (0, 0, 10, 10) and then (20, 5, 30, 15) give (0, 0, 30, 15). An
    // empty rectangle is left out, as its coordinates would stretch the box.
    if (m_invalid.IsRectEmpty())
        m_invalid = r;
    else if (!r.IsRectEmpty())
        m_invalid = CRect(std::min(m_invalid.left, r.left), std::min(m_invalid.top, r.top),
                          std::max(m_invalid.right, r.right), std::max(m_invalid.bottom, r.bottom));
}

std::vector<DrawCall> CHeadlessViewHost::PaintInvalid()
{
    // Copied and reset before painting, so that whatever the view invalidates while it paints is
    // kept for the next call.
    const bool all = m_invalid_all;
    const CRect clip = m_invalid;
    m_invalid_all = false;
    m_invalid = CRect();
    m_last_clip = all ? CRect() : clip;
    if (!all && clip.IsRectEmpty())
        return {};
    CRecordingDrawContext dc(Caps());
    if (!all)
        dc.SelectClipRect(clip);
    if (m_view)
        m_view->Paint(dc);
    return dc.Calls();
}

int CHeadlessViewHost::TrackPopupMenu(const std::vector<MenuItem>& items, CPoint client)
{
    m_last_menu = items;
    m_last_menu_point = client;
    if (menu_answers.empty())
        return 0;
    const int id = menu_answers.front();
    menu_answers.pop_front();
    return id;
}

std::string CHeadlessViewHost::ToolTipAt(CPoint point)
{
    return m_view ? m_view->OnToolTip(point) : std::string();
}

void CHeadlessViewHost::SetFocus()
{
    if (m_focus || !m_view)
        return;
    // Set before the calls below, so that a SetFocus coming back from the view or frame returns at
    // once.
    m_focus = true;
    m_view->OnSetFocus();
    if (CFrameWnd* frame = m_view->GetParentFrame())
        frame->SetActiveView(m_view);
}

void CHeadlessViewHost::SetScrollRange(CSize total, CSize page, CSize line)
{
    m_total = total;
    m_page = page;
    m_line = line;
    // Scrolling to the old position again pulls it back into range when the total has shrunk.
    ScrollTo(m_scroll);
}

void CHeadlessViewHost::ScrollTo(CPoint device)
{
    // A total of 1000 in a client 600 wide allows 0 to 400. The inner max keeps the upper bound at
    // 0 when everything fits, because std::clamp needs low <= high.
    m_scroll.x = std::clamp(device.x, 0, std::max(0, m_total.cx - m_size.cx));
    m_scroll.y = std::clamp(device.y, 0, std::max(0, m_total.cy - m_size.cy));
}

void CHeadlessViewHost::Resize(CSize size)
{
    m_size = size;
    // Before OnSize, so that the view finds a scroll position valid for the new size.
    ScrollTo(m_scroll);
    if (m_view)
        m_view->OnSize(size.cx, size.cy);
}

std::vector<DrawCall> CHeadlessViewHost::Paint()
{
    CRecordingDrawContext dc(Caps());
    if (m_view)
        m_view->Paint(dc);
    return dc.Calls();
}

}  // namespace qx
