// The headless host of the main window: it creates headless frame hosts,
// measures pane texts at a fixed width per character and posts the close
// request to the headless event queue.
#pragma once

#include "platform/MainWindowHost.h"
#include "platform/headless/HeadlessFrameHost.h"

#include <string>
#include <vector>

namespace qx {

class CMainWindow;

class CHeadlessMainWindowHost : public IMainWindowHost {
public:
    explicit CHeadlessMainWindowHost(CMainWindow& window) : m_window(&window) {}

    bool Create() override { return true; }
    void Show(bool maximized) override { m_shown = true; }
    // Shown is painted: the task is posted.
    void AfterFirstPaint(std::function<void()> task) override;
    IFrameHost* CreateFrameHost(CFrameWnd& frame) override { return new CHeadlessFrameHost(frame); }
    void MenuChanged() override {}
    void ToolBarVisibilityChanged(int id) override {}
    void PaneChanged(int id) override {}
    int MeasurePaneText(const std::string& text) override;
    void TitleChanged() override {}
    void ArrangeFrames(FrameArrangement how) override { m_arrangements.push_back(how); }
    // Test side: the arrangements asked for, in order.
    const std::vector<FrameArrangement>& Arrangements() const { return m_arrangements; }
    void PostClose() override;
    void Destroy() override { delete this; }

private:
    CMainWindow* m_window;
    bool m_shown = false;
    std::vector<FrameArrangement> m_arrangements;
};

}  // namespace qx
