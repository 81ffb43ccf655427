// A view: a plain class that paints its document on a drawing context and
// receives size, mouse, keyboard, focus and activation messages from the
// window that hosts it. Views with scroll sizes scroll: OnPrepareDC then
// sets the scroll mapping mode and moves the origin by the scroll position.
// A list view (CListView) shows a list control filling the window.
//
//     class CSpectrumView : public qx::CView {
//         void OnDraw(qx::CDrawContext& dc) override {
//             dc.FillSolidRect(dc.GetClipBox(), qx::RGB(240, 240, 240));
//         }
//         void OnMouse(const qx::MouseEvent& e) override {
//             if (e.kind == qx::MouseKind::LeftDown) SetCapture();
//         }
//     };
#pragma once

#include "platform/ChildEdit.h"
#include "platform/CommandTarget.h"
#include "platform/CommandUI.h"
#include "platform/Cursor.h"
#include "platform/DrawContext.h"
#include "platform/Keys.h"
#include "platform/Overlay.h"
#include "platform/Printing.h"

#include <memory>
#include <vector>

namespace qx {

class CDocument;
class CFrameWnd;
class CGridCtrl;
class CListCtrl;
class IViewHost;

enum class MouseKind { LeftDown, LeftUp, LeftDouble, RightDown, RightUp, RightDouble, Move, Wheel };

struct MouseEvent {
    MouseKind kind = MouseKind::Move;
    CPoint point;            // client pixels
    Modifiers modifiers;
    bool left_down = false;  // button state during the message
    bool right_down = false;
    int wheel_delta = 0;     // multiples of 120 per notch, positive away from the user
};

class CView : public CCommandTarget, public IPrintable {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_document; }
    CFrameWnd* GetParentFrame() const { return m_frame; }

    // ---- Overridables.
    virtual void OnDraw(CDrawContext& dc) {}
    void OnPrepareDC(CDrawContext& dc, CPrintInfo* info) override;
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
    virtual void OnUpdate(CView* sender, long hint) { Invalidate(); }
    virtual void OnActivateView(bool activate, CView* activated, CView* deactivated) {}
    virtual void OnSize(int cx, int cy) {}
    virtual void OnMouse(const MouseEvent& event) {}
    virtual void OnKeyDown(int key, Modifiers modifiers) {}
    virtual void OnKeyUp(int key, Modifiers modifiers) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnDestroy() {}
    // Printing: by default one page, the view drawn as on the screen.
    bool OnPreparePrinting(CPrintInfo& info) override;
    void OnPrint(CDrawContext& dc, CPrintInfo& info) override { OnDraw(dc); }
    // The tool tip at a client point; empty for none.
    virtual std::string OnToolTip(CPoint point) { return {}; }
    // A list view's control; null for other views.
    virtual CListCtrl* ListControl() { return nullptr; }
    // A grid view's grid; null for other views.
    virtual CGridCtrl* GridControl() { return nullptr; }

    // ---- Window services.
    CSize GetClientSize() const;
    CRect GetClientRect() const;
    DeviceCaps GetCaps() const;
    void Invalidate(bool erase = true);
    // Repaints only `device_rect`: OnDraw runs with it as the clip (GetClipBox).
    void InvalidateRect(const CRect& device_rect);
    void UpdateWindow();
    // A context on the window for immediate drawing, in device units; call
    // OnPrepareDC on it for the view's mapping.
    std::unique_ptr<CDrawContext> GetClientDC();
    // A context on the overlay above the picture, in device units (call
    // OnPrepareDC on it for the view's mapping): what is drawn on it replaces
    // the overlay's figures when the context goes (see DrawContext.h).
    std::unique_ptr<CDrawContext> GetOverlayDC();
    void ClearOverlay();
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    bool HasWindow() const { return m_host != nullptr; }

    // ---- Scrolling (sizes in logical units of `mode`).
    void SetScrollSizes(MapMode mode, CSize total, CSize page = {}, CSize line = {});
    bool IsScrolling() const { return m_scrolling; }
    MapMode GetScrollMapMode() const { return m_scroll_mode; }
    CSize GetTotalSize() const { return m_total; }
    CPoint GetDeviceScrollPosition() const;
    CPoint GetScrollPosition() const;           // logical
    void ScrollToPosition(CPoint logical);

    // ---- Child edits (owned by the view, destroyed with it).
    CChildEdit& CreateChildEdit(int id, const CRect& device_rect, bool multiline = false, bool read_only = false);
    CChildEdit* GetChildEdit(int id);
    void DestroyChildEdit(int id);
    const std::vector<std::unique_ptr<CChildEdit>>& ChildEdits() const { return m_edits; }

    // ---- For the frame and the backend.
    void SetDocument(CDocument* document) { m_document = document; }
    void SetFrame(CFrameWnd* frame) { m_frame = frame; }
    void AttachHost(IViewHost* host);
    IViewHost* Host() const { return m_host; }
    // Painting by the host: prepares the context and calls OnDraw.
    void Paint(CDrawContext& dc);

private:
    CSize ToDevice(CSize logical) const;

    CDocument* m_document = nullptr;
    CFrameWnd* m_frame = nullptr;
    IViewHost* m_host = nullptr;
    bool m_scrolling = false;
    MapMode m_scroll_mode = MapMode::Text;
    CSize m_total, m_page, m_line;
    std::vector<std::unique_ptr<CChildEdit>> m_edits;
};

}  // namespace qx
