// Headless hosts of the main window, its frames and their views. Sizes are
// simulated (a frame client area of 1000 x 700 unless a test resizes it);
// painting, client contexts and printing use recording drawing contexts, so
// a test asserts on what a view drew, sends it mouse and key messages, and
// reads invalidations, capture and scroll state.
#pragma once

#include "platform/WindowHosts.h"
#include "platform/headless/RecordingDrawContext.h"

#include <memory>
#include <vector>

namespace qx {

class CMainWindow;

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

class CHeadlessFrameHost : public IFrameHost {
public:
    explicit CHeadlessFrameHost(CFrameWnd& frame) : m_frame(&frame) {}
    ~CHeadlessFrameHost() override;

    void PanesChanged() override;
    CSize ClientSize() const override { return m_size; }
    void SetColumnWidths(int left, int right, int min_width) override;
    int ColumnWidth(int column) const override;
    void Show(FrameShow how) override { m_show = how; }
    FrameShow ShowState() const override { return m_show; }
    void Activate() override {}
    void TitleChanged() override {}
    void FocusView(CView& view) override;
    void Destroy() override;

    // Test side: a new client size; the frame lays itself out again.
    void Resize(CSize size);
    CHeadlessViewHost* ViewHost(int column);

private:
    void LayoutPanes();

    CFrameWnd* m_frame;
    CSize m_size{1000, 700};
    int m_widths[2] = {0, 0};
    FrameShow m_show = FrameShow::Normal;
    std::vector<std::unique_ptr<CHeadlessViewHost>> m_views;
};

class CHeadlessMainWindowHost : public IMainWindowHost {
public:
    explicit CHeadlessMainWindowHost(CMainWindow& window) : m_window(&window) {}

    bool Create() override { return true; }
    void Show(bool maximized) override { m_shown = true; }
    IFrameHost* CreateFrameHost(CFrameWnd& frame) override { return new CHeadlessFrameHost(frame); }
    void MenuChanged() override {}
    void ToolBarVisibilityChanged(int id) override {}
    void PaneChanged(int id) override {}
    int MeasurePaneText(const std::string& text) override;
    void TitleChanged() override {}
    void PostClose() override;
    void Destroy() override { delete this; }

private:
    CMainWindow* m_window;
    bool m_shown = false;
};

}  // namespace qx
