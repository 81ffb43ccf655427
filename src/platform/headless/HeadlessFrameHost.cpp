/*
 * Lays out a frame's panes without a window. PanesChanged builds one view host per pane, and every
 * change of size or column widths ends in LayoutPanes, which passes the sizes on to the hosts. In
 * a split the two widths add up to the frame's width.
 */
#include "platform/headless/HeadlessFrameHost.h"

#include "platform/FrameWnd.h"
#include "platform/View.h"

#include <algorithm>

namespace qx {

CHeadlessFrameHost::~CHeadlessFrameHost() = default;

void CHeadlessFrameHost::TitleChanged()
{
    m_shown_title = m_frame->GetTitle();
}

void CHeadlessFrameHost::PanesChanged()
{
    // Must come before the clear, which destroys the hosts that the old views are attached to.
    for (auto& v : m_views)
        v->Detach();
    m_views.clear();
    for (int i = 0; i < m_frame->GetPaneCount(); ++i) {
        CView* view = m_frame->GetPane(i);
        m_views.push_back(std::make_unique<CHeadlessViewHost>(*view));
        view->AttachHost(m_views.back().get());
    }
    if (m_frame->IsSplit()) {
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
    for (std::size_t i = 0; i < m_views.size(); ++i) {
        const int width = m_frame->IsSplit() ? m_widths[i] : m_size.cx;
        m_views[i]->Resize(CSize(width, m_size.cy));
    }
}

void CHeadlessFrameHost::SetColumnWidths(int left, int right, int min_width)
{
    // A column narrower than the minimum is collapsed; the other takes the rest.
    left = std::max(0, left);
    // With a width of 500 and a minimum of 50, a left of 30 becomes 0, while a left of 470 would
    // leave 30 and becomes 500.
    if (left < min_width)
        left = 0;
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
    delete this;
}

void CHeadlessFrameHost::Resize(CSize size)
{
    const int old_width = m_size.cx;
    m_size = size;
    // Without a layout of its own the split keeps the left column's share.
    if (m_frame->IsSplit()) {
        // The left column keeps its pixels until the frame is too narrow: 300 of 500, resized to
        // 200, gives 200 and 0.
        m_widths[0] = old_width > 0 ? std::min(m_widths[0], size.cx) : 0;
        m_widths[1] = size.cx - m_widths[0];
    }
    LayoutPanes();
    m_frame->RecalcLayout();
}

CHeadlessViewHost* CHeadlessFrameHost::ViewHost(int column)
{
    if (column < 0 || column >= static_cast<int>(m_views.size()))
        return nullptr;
    return m_views[static_cast<std::size_t>(column)].get();
}

}  // namespace qx
