// What a backend does for the main window (CMainWindow): build menus, tool
// bars and status bar from its declarations, create the hosts of its
// frames, show it, and post its close request to the event loop.
#pragma once

#include <functional>
#include <string>

namespace qx {

// How the Window menu arranges the document windows.
enum class FrameArrangement {
    TileHorizontal,  // one above the other, each the full width
    TileVertical,    // side by side, each the full height
    Cascade,
    ArrangeIcons,    // the minimised windows in a row along the bottom
};

class CFrameWnd;
class IFrameHost;

class IMainWindowHost {
public:
    virtual ~IMainWindowHost() = default;
    virtual bool Create() = 0;      // menus, tool bars and status bar from the declarations
    virtual void Show(bool maximized) = 0;
    // Runs `task` in the event loop's turn after the window's first paint (the
    // next turn once it has painted). A window that is not painted soon (not
    // exposed) runs it all the same; a host that goes first drops it.
    virtual void AfterFirstPaint(std::function<void()> task) = 0;
    virtual IFrameHost* CreateFrameHost(CFrameWnd& frame) = 0;
    virtual void MenuChanged() = 0;
    virtual void ToolBarVisibilityChanged(int id) = 0;
    virtual void StatusBarVisibilityChanged() {}
    virtual void PaneChanged(int id) = 0;     // text or width
    virtual int MeasurePaneText(const std::string& text) = 0;  // pixels
    virtual void TitleChanged() = 0;
    virtual void ArrangeFrames(FrameArrangement how) = 0;
    // A close request handled later by the event loop.
    virtual void PostClose() = 0;
    virtual void Destroy() = 0;
};

}  // namespace qx
