// The headless host of a view: a simulated client area (600 x 700 unless
// the frame lays it out), painting and client contexts on recording
// contexts, and the capture, focus, scroll, overlay, cursor and menu state a
// test reads. XOR figures drawn on a client context go to the overlay, as on
// a window; context menus answer from a queue (0 when it is empty).
#pragma once

#include "platform/ViewHost.h"
#include "platform/headless/RecordingDrawContext.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace qx {

class CView;

class CHeadlessViewHost : public IViewHost {
public:
    explicit CHeadlessViewHost(CView& view) : m_view(&view) {}

    CSize ClientSize() const override { return m_size; }
    DeviceCaps Caps() const override;
    void Invalidate(const CRect* device_rect) override;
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
    COverlay& Overlay() override { return m_overlay; }
    void OverlayChanged(const CRect& device_rect) override { m_overlay_repaints.push_back(device_rect); }
    void SetCursor(CursorShape shape) override { m_cursor = shape; }
    int TrackPopupMenu(const std::vector<MenuItem>& items, CPoint client) override;

    // Test side.
    void Resize(CSize size);
    void SetPixelRatio(double ratio) { m_pixel_ratio = ratio; }
    // Paints the view on a fresh recording context and returns its calls.
    std::vector<DrawCall> Paint();
    // Paints what was invalidated since the last paint: everything after
    // Invalidate(), else the union of the invalidated rectangles as the clip.
    // No calls when nothing was invalidated.
    std::vector<DrawCall> PaintInvalid();
    // The clip of the last PaintInvalid (device units); empty for a whole repaint.
    const CRect& LastPaintClip() const { return m_last_clip; }
    int Invalidations() const { return m_invalidations; }
    const std::vector<CRect>& OverlayRepaints() const { return m_overlay_repaints; }
    CursorShape Cursor() const { return m_cursor; }
    // Context menus: the answers given in turn, the items of the last one shown and where.
    std::deque<int> menu_answers;
    const std::vector<MenuItem>& LastMenu() const { return m_last_menu; }
    CPoint LastMenuPoint() const { return m_last_menu_point; }
    std::string ToolTipAt(CPoint point);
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
    double m_pixel_ratio = 1.0;
    bool m_invalid_all = false;
    CRect m_invalid;
    CRect m_last_clip;
    COverlay m_overlay;
    std::vector<CRect> m_overlay_repaints;
    CursorShape m_cursor = CursorShape::Arrow;
    std::vector<MenuItem> m_last_menu;
    CPoint m_last_menu_point;
};

}  // namespace qx
