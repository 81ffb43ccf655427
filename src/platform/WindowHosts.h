// What a backend does for the window classes (CView, CFrameWnd,
// CMainWindow): each plain class holds its state and logic and asks its host
// for what only a real window can do (its size, painting, capture, scroll
// bars, child windows). Hosts are created by the main window's host.
#pragma once

#include "platform/ChildEdit.h"
#include "platform/DrawContext.h"

#include <memory>
#include <string>

namespace qx {

class CFrameWnd;
class CView;

enum class FrameShow { Maximized, Minimized, Normal, Hidden };

class IViewHost : public IChildEditHost {
public:
    virtual ~IViewHost() = default;
    virtual CSize ClientSize() const = 0;
    virtual DeviceCaps Caps() const = 0;
    // Schedules a repaint of the whole client area or of a device rectangle.
    virtual void Invalidate(const CRect* device_rect) = 0;
    virtual void UpdateNow() = 0;
    // A context on the window's current picture in device units (MM_TEXT);
    // what is drawn on it shows at once (XOR marks, bands).
    virtual std::unique_ptr<CDrawContext> CreateClientDC() = 0;
    virtual void SetCapture(bool capture) = 0;
    virtual bool HasCapture() const = 0;
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    // Scroll bars: ranges in device pixels; position of the top-left corner.
    virtual void SetScrollRange(CSize total, CSize page, CSize line) = 0;
    virtual CPoint ScrollPosition() const = 0;
    virtual void ScrollTo(CPoint device) = 0;
};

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

class IMainWindowHost {
public:
    virtual ~IMainWindowHost() = default;
    virtual bool Create() = 0;      // menus, tool bars and status bar from the declarations
    virtual void Show(bool maximized) = 0;
    virtual IFrameHost* CreateFrameHost(CFrameWnd& frame) = 0;
    virtual void MenuChanged() = 0;
    virtual void ToolBarVisibilityChanged(int id) = 0;
    virtual void PaneChanged(int id) = 0;     // text or width
    virtual int MeasurePaneText(const std::string& text) = 0;  // pixels
    virtual void TitleChanged() = 0;
    // A close request handled later by the event loop.
    virtual void PostClose() = 0;
    virtual void Destroy() = 0;
};

}  // namespace qx
