#include "platform/headless/HeadlessViewHost.h"

#include "platform/FrameWnd.h"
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

}  // namespace qx
