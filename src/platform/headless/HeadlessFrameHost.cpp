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
    for (auto& v : m_views)
        v->Detach();
    m_views.clear();
    for (auto& column : m_lower) {
        for (auto& lower : column)
            lower->Detach();
        column.clear();
    }
    for (int i = 0; i < m_frame->GetPaneCount(); ++i) {
        CView* view = m_frame->GetPane(i);
        m_views.push_back(std::make_unique<CHeadlessViewHost>(*view));
        view->AttachHost(m_views.back().get());
        for (int level = 0; i < 2 && level < m_frame->GetLowerPaneCount(i); ++level) {
            CView* lower = m_frame->GetLowerPane(i, level);
            m_lower[i].push_back(std::make_unique<CHeadlessViewHost>(*lower));
            lower->AttachHost(m_lower[i].back().get());
        }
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
        if (i < 2 && !m_lower[i].empty()) {
            // Each split view keeps its height; the lowest takes the rest.
            int rest = m_size.cy;
            const int top = std::clamp(m_frame->GetLowerSplitTop(static_cast<int>(i), 0), 0, rest);
            m_views[i]->Resize(CSize(width, top));
            rest -= top;
            for (std::size_t k = 0; k < m_lower[i].size(); ++k) {
                const bool lowest = k + 1 == m_lower[i].size();
                const int h = lowest ? rest
                                     : std::clamp(m_frame->GetLowerSplitTop(static_cast<int>(i), static_cast<int>(k) + 1),
                                                  0, rest);
                m_lower[i][k]->Resize(CSize(width, h));
                rest -= h;
            }
        } else {
            m_views[i]->Resize(CSize(width, m_size.cy));
        }
    }
}

void CHeadlessFrameHost::SetColumnWidths(int left, int right, int min_width)
{
    // A column narrower than the minimum is collapsed; the other takes the rest.
    left = std::max(0, left);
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
    for (auto& column : m_lower)
        for (auto& lower : column)
            if (&lower->View() == &view)
                lower->SetFocus();
}

void CHeadlessFrameHost::Destroy()
{
    for (auto& v : m_views)
        v->Detach();
    for (auto& column : m_lower)
        for (auto& lower : column)
            lower->Detach();
    delete this;
}

CHeadlessViewHost* CHeadlessFrameHost::LowerViewHost(int column, int level)
{
    if (column < 0 || column >= 2 || level < 0 || level >= static_cast<int>(m_lower[column].size()))
        return nullptr;
    return m_lower[column][static_cast<std::size_t>(level)].get();
}

void CHeadlessFrameHost::Resize(CSize size)
{
    const int old_width = m_size.cx;
    m_size = size;
    // Without a layout of its own the split keeps the left column's share.
    if (m_frame->IsSplit()) {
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
