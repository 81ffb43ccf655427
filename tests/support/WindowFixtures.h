// Documents, views and frames for the window tests.
#pragma once

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindow.h"
#include "platform/StringUtil.h"
#include "platform/View.h"

#include <string>
#include <vector>

namespace test {

// kCmdAll has a handler in both the view and the main window, so the logged word shows which one
// ran; kCmdChecked has only an update.
enum : int { kCmdAll = 32774, kCmdDoc = 32779, kCmdFrame = 32790, kCmdApp = 57664, kCmdView = 32787, kCmdChecked = 32806 };

// Shared by reference between the fixtures, so it must outlive them; the order of events is the
// order in which their handlers ran.
struct CLog {
    std::vector<std::string> events;
    std::vector<std::string> saved;
    bool save_ok = true;
    bool closed = false;
};

class CTestView : public qx::CView {
public:
    explicit CTestView(CLog& log) : m_log(log)
    {
        AddCommand(kCmdAll, [this] { m_log.events.push_back("view"); });
        // The update disables a command that does have a handler, so a "view" entry from it means
        // that the handler ran all the same.
        AddCommand(kCmdView, [this] { m_log.events.push_back("view"); }, [](qx::CCmdUI& ui) { ui.Enable(false); });
        AddUpdate(kCmdChecked, [](qx::CCmdUI& ui) { ui.SetCheck(1); });
    }
    void OnDraw(qx::CDrawContext& dc) override
    {
        m_last_origin = dc.GetViewportOrg();
        dc.FillSolidRect(qx::CRect(0, 0, 100, 100), qx::RGB(240, 240, 240));
    }
    void OnSize(int cx, int cy) override { m_size = qx::CSize(cx, cy); }
    void OnActivateView(bool activate, qx::CView*, qx::CView*) override { ++(activate ? m_activations : m_deactivations); }
    bool OnPreparePrinting(qx::CPrintInfo& info) override
    {
        // m_pages is the last page, and 0 makes the preparation return false.
        info.max_page = m_pages;
        return m_pages > 0;
    }
    void OnBeginPrinting(qx::CDrawContext&, qx::CPrintInfo&) override { m_log.events.push_back("begin"); }
    void OnPrint(qx::CDrawContext& dc, qx::CPrintInfo& info) override
    {
        // Page 2 of 3 logs "print 2" and draws "page 2 of 3".
        m_log.events.push_back(qx::Format("print %d", info.current_page));
        dc.TextOut(0, 0, qx::Format("page %d of %d", info.current_page, info.max_page));
    }
    void OnEndPrinting(qx::CDrawContext&, qx::CPrintInfo&) override { m_log.events.push_back("end"); }

    CLog& m_log;
    qx::CSize m_size;
    qx::CPoint m_last_origin;
    int m_activations = 0;
    int m_deactivations = 0;
    int m_pages = 1;
};

class CTestDoc : public qx::CDocument {
public:
    explicit CTestDoc(CLog& log) : m_log(log)
    {
        AddCommand(kCmdDoc, [this] { m_log.events.push_back("doc"); });
        // The main window has an update for 104 too, with the text "No File", so the text tells
        // which of the two answered.
        AddUpdate(104, [this](qx::CCmdUI& ui) { ui.SetText(GetPathName()); });
    }
    bool OnSaveDocument(const std::string& path) override
    {
        // A path is recorded only when the save succeeds; with save_ok false the list stays as it
        // was and the caller gets false.
        if (m_log.save_ok)
            m_log.saved.push_back(path);
        return m_log.save_ok;
    }
    void OnCloseDocument() override { m_log.closed = true; }
    CLog& m_log;
};

// A 1 x 2 frame whose left column follows a ratio as the program's child frame does.
class CSplitFrame : public qx::CFrameWnd {
public:
    explicit CSplitFrame(CLog& log) : m_log(log) { AddCommand(kCmdFrame, [this] { m_log.events.push_back("frame"); }); }
    bool OnCreateClient(qx::CDocument&) override
    {
        const int w = GetClientSize().cx;
        // From -1 up to 0 the magnitude is the ratio, and below -1 it falls back to 0.6: a client
        // 800 wide with -0.25 gets a left column of 200.
        const double r = m_ratio >= 0 ? m_ratio : (m_ratio >= -1 ? -m_ratio : 0.6);
        SetSplitViews(std::make_unique<CTestView>(m_log), std::make_unique<CTestView>(m_log), static_cast<int>(w * r));
        // The panes exist only once SetSplitViews has run, so the activation has to follow it.
        SetActiveView(GetPane(1));
        return true;
    }
    void RecalcLayout() override
    {
        // Only a ratio above 0 and up to 1 is applied again at each layout; zero and negative ones
        // leave the widths alone.
        if (m_ratio > 0 && m_ratio <= 1) {
            const int w = GetClientSize().cx;
            const int left = static_cast<int>(w * m_ratio);
            // The second column takes the remainder, so truncation loses no pixel: 801 at 0.5
            // gives 400 and 401.
            SetColumnWidths(left, w - left, 50);
        }
    }
    CLog& m_log;
    double m_ratio = 0.6;
};

class CTestMain : public qx::CMainWindow {
public:
    explicit CTestMain(CLog& log) : m_log(log)
    {
        AddCommand(kCmdAll, [this] { m_log.events.push_back("main"); });
        AddUpdate(104, [](qx::CCmdUI& ui) { ui.SetText("No File"); });
        AddToolBar({128, "Main", {57600, 57601, 0, 57603}, true});
        // 32774 is kCmdAll, the command that the view handles as well.
        AddToolBar({139, "Options", {32774, 32776}, true});
    }
    CLog& m_log;
};

class CTestApp : public qx::CCommandTarget {
public:
    explicit CTestApp(CLog& log) : m_log(log) { AddCommand(kCmdApp, [this] { m_log.events.push_back("app"); }); }
    CLog& m_log;
};

}  // namespace test
