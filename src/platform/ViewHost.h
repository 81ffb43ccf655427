// What a backend does for a view (CView): report its size and resolution,
// repaint it, give a context on its window for immediate drawing, capture
// the mouse, take the focus, run its scroll bars and show its child edits,
// paint the overlay above the picture, set the cursor and show context menus.
#pragma once

#include "platform/ChildEditHost.h"
#include "platform/CommandUI.h"
#include "platform/Cursor.h"
#include "platform/DrawContext.h"
#include "platform/Overlay.h"

#include <memory>
#include <vector>

namespace qx {

class IViewHost : public IChildEditHost {
public:
    virtual ~IViewHost() = default;
    virtual CSize ClientSize() const = 0;
    virtual DeviceCaps Caps() const = 0;
    // Schedules a repaint of the whole client area or of a device rectangle
    // (the view then paints with that rectangle as its clip).
    virtual void Invalidate(const CRect* device_rect) = 0;
    virtual void UpdateNow() = 0;
    // A context on the window's current picture in device units (MM_TEXT);
    // what is drawn on it shows at once (XOR marks, bands), except over an
    // invalidated part, which the next paint draws afresh. Opening one
    // draws nothing: a context that only measures costs no paint.
    virtual std::unique_ptr<CDrawContext> CreateClientDC() = 0;
    virtual void SetCapture(bool capture) = 0;
    virtual bool HasCapture() const = 0;
    virtual void SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    // Scroll bars: ranges in device pixels; position of the top-left corner.
    virtual void SetScrollRange(CSize total, CSize page, CSize line) = 0;
    virtual CPoint ScrollPosition() const = 0;
    virtual void ScrollTo(CPoint device) = 0;
    // The figures shown over the picture; OverlayChanged repaints a device rectangle of it.
    virtual COverlay& Overlay() = 0;
    virtual void OverlayChanged(const CRect& device_rect) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    // Shows a context menu at a client point and waits for the choice: the
    // command chosen, 0 when none.
    virtual int TrackPopupMenu(const std::vector<MenuItem>& items, CPoint client) = 0;
};

}  // namespace qx
