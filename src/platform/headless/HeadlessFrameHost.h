// The headless host of a document frame: a simulated client area of
// 1000 x 700 pixels (a test resizes it), its panes' view hosts, and column
// widths kept as a splitter would keep them.
#pragma once

#include "platform/FrameHost.h"
#include "platform/headless/HeadlessViewHost.h"

#include <memory>
#include <string>
#include <vector>

namespace qx {

class CFrameWnd;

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
    void TitleChanged() override;
    void FocusView(CView& view) override;
    void Destroy() override;

    // Test side: a new client size; the frame lays itself out again.
    void Resize(CSize size);
    CHeadlessViewHost* ViewHost(int column);
    // The caption as a window would show it: the frame's title when it last changed.
    const std::string& ShownTitle() const { return m_shown_title; }

private:
    void LayoutPanes();

    CFrameWnd* m_frame;
    CSize m_size{1000, 700};
    int m_widths[2] = {0, 0};
    FrameShow m_show = FrameShow::Normal;
    std::string m_shown_title;
    std::vector<std::unique_ptr<CHeadlessViewHost>> m_views;
};

}  // namespace qx
