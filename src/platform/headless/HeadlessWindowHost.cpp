/*
 * Simulates the windows behind views, frames and the main window. PanesChanged gives each pane of
 * a frame a view host; sizes then flow from the frame's client size through m_widths and
 * LayoutPanes to each view host's Resize, which clamps the scroll position and calls the view's
 * OnSize. The two column widths add up to the client width. The frame host owns the view hosts and
 * hands the views plain pointers to them.
 */
#include "platform/headless/HeadlessWindowHost.h"

#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/View.h"

#include <algorithm>

namespace qx {

DeviceCaps CHeadlessViewHost::Caps() const
{
    DeviceCaps caps = CRecordingDrawContext::ScreenCaps();
    caps.size = m_size;
    return caps;
}

std::unique_ptr<CDrawContext> CHeadlessViewHost::CreateClientDC()
{
    return std::make_unique<CRecordingDrawContext>(Caps());
}

void CHeadlessViewHost::SetFocus()
{
    if (m_focus || !m_view)
        return;
    // Set first, so that a nested SetFocus stops at the test above.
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
    ScrollTo(m_scroll);
}

void CHeadlessViewHost::ScrollTo(CPoint device)
{
    m_scroll.x = std::clamp(device.x, 0, std::max(0, m_total.cx - m_size.cx));
    m_scroll.y = std::clamp(device.y, 0, std::max(0, m_total.cy - m_size.cy));
}

void CHeadlessViewHost::Resize(CSize size)
{
    m_size = size;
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

CHeadlessFrameHost::~CHeadlessFrameHost() = default;

void CHeadlessFrameHost::PanesChanged()
{
    for (auto& v : m_views)
        v->Detach();
    // The hosts are all rebuilt, so a pointer obtained earlier from ViewHost is no longer valid.
    m_views.clear();
    for (int i = 0; i < m_frame->GetPaneCount(); ++i) {
        CView* view = m_frame->GetPane(i);
        m_views.push_back(std::make_unique<CHeadlessViewHost>(*view));
        // Attached before LayoutPanes, whose OnSize calls may lead the view to its host.
        view->AttachHost(m_views.back().get());
    }
    if (m_frame->IsSplit()) {
        // An initial width of 1200 in a client 1000 wide becomes 1000, leaving 0 for the right
        // column.
        m_widths[0] = std::clamp(m_frame->InitialLeftWidth(), 0, m_size.cx);
        m_widths[1] = m_size.cx - m_widths[0];
    } else {
        m_widths[0] = m_size.cx;
        m_widths[1] = 0;
    }
    LayoutPanes();
}

void CHeadlessFrameHost::LayoutPanes()
{
    // m_widths has two entries, so a split frame must not have more than two panes.
    for (std::size_t i = 0; i < m_views.size(); ++i)
        m_views[i]->Resize(CSize(m_frame->IsSplit() ? m_widths[i] : m_size.cx, m_size.cy));
}

void CHeadlessFrameHost::SetColumnWidths(int left, int right, int min_width)
{
    // A column narrower than the minimum is collapsed; the other takes the rest.
    left = std::max(0, left);
    // With a client of 1000 and a minimum of 100, left 50 gives 0 and 1000, and left 950 gives
    // 1000 and 0. The right argument is not read.
    if (left < min_width)
        left = 0;
    // Tested second, so in a client narrower than the minimum the left column gets everything.
    if (m_size.cx - left < min_width)
        left = m_size.cx;
    m_widths[0] = std::min(left, m_size.cx);
    m_widths[1] = m_size.cx - m_widths[0];
    LayoutPanes();
}

int CHeadlessFrameHost::ColumnWidth(int column) const
{
    return column >= 0 && column < 2 ? m_widths[column] : 0;
}

void CHeadlessFrameHost::FocusView(CView& view)
{
    for (auto& v : m_views)
        if (&v->View() == &view)
            v->SetFocus();
}

void CHeadlessFrameHost::Destroy()
{
    for (auto& v : m_views)
        v->Detach();
    // Must stay last, and the host must have been created with new.
    delete this;
}

void CHeadlessFrameHost::Resize(CSize size)
{
    const int old_width = m_size.cx;
    m_size = size;
    // Without a layout of its own the split keeps the left column's share.
    if (m_frame->IsSplit()) {
        // The left column keeps its pixels: 300 of 1000 stays 300 at 1200, and the right one gets
        // 900; at 200 they become 200 and 0.
        m_widths[0] = old_width > 0 ? std::min(m_widths[0], size.cx) : 0;
        m_widths[1] = size.cx - m_widths[0];
    }
    LayoutPanes();
    // Comes after the new size and widths are in place, so the frame's layout can read them.
    m_frame->RecalcLayout();
}

CHeadlessViewHost* CHeadlessFrameHost::ViewHost(int column)
{
    if (column < 0 || column >= static_cast<int>(m_views.size()))
        return nullptr;
    return m_views[static_cast<std::size_t>(column)].get();
}

int CHeadlessMainWindowHost::MeasurePaneText(const std::string& text)
{
    return static_cast<int>(text.size()) * 7 + 8;
}

void CHeadlessMainWindowHost::PostClose()
{
    CMainWindow* window = m_window;
    Desktop().Post([window] { window->OnClose(); });
}

}  // namespace qx
