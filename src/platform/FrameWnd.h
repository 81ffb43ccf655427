// A document window inside the main window: one view, or two views side by
// side (a 1 x 2 split whose column widths the frame sets, each at least a
// minimum width). A derived frame creates its views in OnCreateClient and
// sets its columns in RecalcLayout, which runs on every resize.
//
//     class CChildFrame : public qx::CFrameWnd {
//         bool OnCreateClient(qx::CDocument&) override {
//             const int w = GetClientSize().cx;
//             SetSplitViews(std::make_unique<CSpectrumView>(), std::make_unique<CBrowserView>(), w * 6 / 10);
//             SetActiveView(GetPane(1));
//             return true;
//         }
//         void RecalcLayout() override {
//             const int w = GetClientSize().cx;
//             SetColumnWidths(w * 6 / 10, w - w * 6 / 10, 50);
//         }
//     };
#pragma once

#include "platform/CommandTarget.h"
#include "platform/FrameHost.h"

#include <memory>
#include <string>
#include <vector>

namespace qx {

class CDocument;
class CMainWindow;
class CView;

class CFrameWnd : public CCommandTarget {
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // ---- Overridables.
    // Creates the views for `document` (SetView or SetSplitViews); false fails the frame.
    virtual bool OnCreateClient(CDocument& document) { return !m_panes.empty(); }
    virtual void RecalcLayout() {}
    // Shows the frame when it opens; default maximised.
    virtual void ActivateFrame() { Show(FrameShow::Maximized); Activate(); }
    // May the frame close? Default: the document decides (save prompt on its last frame).
    virtual bool CanClose();

    // ---- Panes.
    void SetView(std::unique_ptr<CView> view);
    void SetSplitViews(std::unique_ptr<CView> left, std::unique_ptr<CView> right, int left_width, int min_width = 50);
    bool IsSplit() const { return m_panes.size() == 2; }
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    CView* GetPane(int column) const;
    // Every view of the frame, its columns' in order.
    std::vector<CView*> GetAllViews() const;
    // Column widths of a split frame (pixels); each is kept at `min_width` or more where the frame allows.
    void SetColumnWidths(int left, int right, int min_width = 50);
    int InitialLeftWidth() const { return m_initial_left; }
    int MinColumnWidth() const { return m_min_width; }

    CSize GetClientSize() const;
    CView* GetActiveView() const { return m_active_view; }
    void SetActiveView(CView* view);
    CDocument* GetDocument() const { return m_document; }
    CMainWindow* GetMainWindow() const { return m_main; }

    // A frame's caption: its document's title, numbered ":1", ":2" ... in
    // view order while the document shows in several frames.
    std::string GetTitle() const;
    // The caption is shown anew (the document's title or frames changed).
    void UpdateFrameTitle();
    void Show(FrameShow how);
    FrameShow GetShowState() const;
    void Activate();
    // Closes the frame when CanClose allows; false when it stays.
    bool Close();

    // ---- For the main window and the backend.
    void Attach(CMainWindow* main, CDocument* document, IFrameHost* host);
    IFrameHost* Host() const { return m_host; }
    void Detach();

private:
    void ReleaseActiveView();

    std::vector<std::unique_ptr<CView>> m_panes;
    int m_initial_left = 0;
    int m_min_width = 50;
    CView* m_active_view = nullptr;
    CDocument* m_document = nullptr;
    CMainWindow* m_main = nullptr;
    IFrameHost* m_host = nullptr;
};

}  // namespace qx
