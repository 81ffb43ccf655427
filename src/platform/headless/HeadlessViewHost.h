// The headless host of a view: a simulated client area (600 x 700 unless
// the frame lays it out), painting and client contexts on recording
// contexts, and the capture, focus and scroll state a test reads.
#pragma once

#include "platform/ViewHost.h"
#include "platform/headless/RecordingDrawContext.h"

#include <memory>
#include <vector>

namespace qx {

class CView;

class CHeadlessViewHost : public IViewHost {
public:
    explicit CHeadlessViewHost(CView& view) : m_view(&view) {}

    CSize ClientSize() const override { return m_size; }
    DeviceCaps Caps() const override;
    void Invalidate(const CRect* device_rect) override { ++m_invalidations; }
    void UpdateNow() override {}
    std::unique_ptr<CDrawContext> CreateClientDC() override;
    void SetCapture(bool capture) override { m_capture = capture; }
    bool HasCapture() const override { return m_capture; }
    void SetFocus() override;
    bool HasFocus() const override { return m_focus; }
    void SetScrollRange(CSize total, CSize page, CSize line) override;
    CPoint ScrollPosition() const override { return m_scroll; }
    void ScrollTo(CPoint device) override;
    void ChildEditChanged(CChildEdit& edit) override {}
    void ChildEditDestroyed(CChildEdit& edit) override {}

    // Test side.
    void Resize(CSize size);
    // Paints the view on a fresh recording context and returns its calls.
    std::vector<DrawCall> Paint();
    int Invalidations() const { return m_invalidations; }
    CSize ScrollTotal() const { return m_total; }
    CView& View() { return *m_view; }
    void Detach() { m_view = nullptr; }

private:
    CView* m_view;
    CSize m_size{600, 700};
    int m_invalidations = 0;
    bool m_capture = false;
    bool m_focus = false;
    CSize m_total, m_page, m_line;
    CPoint m_scroll;
};

}  // namespace qx
