// The frame of every VAMAS document window: the spectrum view on the left
// and the block browser on the right, the split set by the application's
// split ratio (a positive ratio holds at every resize; 0 and negative
// ratios only set the starting split).
#pragma once

#include "platform/FrameWnd.h"

#include <functional>
#include <memory>

class CChildFrame : public qx::CFrameWnd {
public:
    CChildFrame();

    bool OnCreateClient(qx::CDocument& document) override;
    void RecalcLayout() override;

    // The width of the spectrum pane when a frame `width` wide is created.
    static int InitialLeftWidth(int width, double ratio);
    // The width of the spectrum pane at a later layout; -1 leaves the user's split.
    static int LayoutLeftWidth(int width, double ratio);

private:
    bool m_splitter_ready = false;
};
