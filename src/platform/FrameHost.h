// What a backend does for a document frame (CFrameWnd): build its view
// windows, report its client size, set the columns of a split frame, show,
// activate and close it.
#pragma once

#include "platform/Geometry.h"

namespace qx {

class CView;

enum class FrameShow { Maximized, Minimized, Normal, Hidden };

class IFrameHost {
public:
    virtual ~IFrameHost() = default;
    // The frame's panes were set: build the view windows.
    virtual void PanesChanged() = 0;
    virtual CSize ClientSize() const = 0;
    virtual void SetColumnWidths(int left, int right, int min_width) = 0;
    virtual int ColumnWidth(int column) const = 0;
    virtual void Show(FrameShow how) = 0;
    virtual FrameShow ShowState() const = 0;
    virtual void Activate() = 0;
    virtual void TitleChanged() = 0;
    virtual void FocusView(CView& view) = 0;
    // The frame is closed: remove the window, then free the host.
    virtual void Destroy() = 0;
};

}  // namespace qx
