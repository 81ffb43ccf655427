/*
 * Registers the frame's own commands: bar visibility, exit, new window, window arrangement and
 * file close. Apart from Exit, the commands come with an update handler that works out the check
 * mark or enabled state from the live frame, so no separate menu state is kept. Tool bars go
 * through ToggleBar, which can also record the new state in the display settings.
 */
#include "shell/MainFrame.h"

#include "settings/DisplaySettings.h"
#include "commands/CommandIds.h"
#include "shell/ChildFrame.h"
#include "shell/QuorXPSDoc.h"
#include "platform/FrameWnd.h"
#include "platform/MainWindowHost.h"
#include "platform/View.h"

#include <algorithm>

void CMainFrame::ToggleBar(int id, bool* flag)
{
    const bool show = !IsToolBarVisible(id);
    ShowToolBar(id, show);
    // A null flag still toggles the bar; the new state is just not recorded.
    if (flag)
        *flag = show;
}

void CMainFrame::OpenNewWindow()
{
    qx::CFrameWnd* active = GetActiveFrame();
    qx::CDocument* doc = active ? active->GetDocument() : nullptr;
    // Casting a null pointer gives null, so this one test covers no active frame, no document and
    // a document of another type.
    if (!dynamic_cast<CQuorXPSDoc*>(doc))
        return;
    OpenFrame(std::make_unique<CChildFrame>(), *doc);
}

void CMainFrame::AddFrameCommands()
{
    CDisplaySettings* settings = GetDisplaySettings();
    struct Toggle {
        int id;
        bool* flag;
    };
    // Each id names both the command and its tool bar. The handlers keep the flag pointers, so the
    // settings object must outlive the registered commands.
    const Toggle toggles[] = {
        {cmd::kMainToolBar, nullptr},
        {cmd::kOptionsBar, nullptr},
        {cmd::kSimsBar, settings ? &settings->m_show_sims_bar : nullptr},
        {cmd::kShortcutBar, settings ? &settings->m_show_shortcut_bar : nullptr},
        {cmd::kSmallShortcutBar, settings ? &settings->m_show_small_shortcut_bar : nullptr},
        {cmd::kProcessingShortcutBar, settings ? &settings->m_show_processing_shortcut_bar : nullptr},
        {cmd::kLargeMainToolBar, settings ? &settings->m_show_large_tool_bar : nullptr},
        {cmd::kLargeOptionsBar, settings ? &settings->m_show_large_options_bar : nullptr},
        {cmd::kLargeSimsBar, settings ? &settings->m_show_large_sims_bar : nullptr},
    };
    // The row is captured by copy, since the array is gone when a handler runs.
    for (const Toggle& t : toggles)
        AddCommand(t.id, [this, t] { ToggleBar(t.id, t.flag); },
                   [this, t](qx::CCmdUI& ui) { ui.SetCheck(IsToolBarVisible(t.id) ? 1 : 0); });
    AddCommand(cmd::kStatusBar, [this] { ShowStatusBar(!IsStatusBarVisible()); },
               [this](qx::CCmdUI& ui) { ui.SetCheck(IsStatusBarVisible() ? 1 : 0); });

    AddCommand(cmd::kExit, [this] { PostClose(); });
    AddCommand(cmd::kNewWindow, [this] { OpenNewWindow(); },
               [this](qx::CCmdUI& ui) { ui.Enable(GetActiveFrame() && dynamic_cast<CQuorXPSDoc*>(GetActiveFrame()->GetDocument())); });
    const std::pair<int, qx::FrameArrangement> arrangements[] = {
        {cmd::kArrangeIcons, qx::FrameArrangement::ArrangeIcons},
        {cmd::kCascade, qx::FrameArrangement::Cascade},
        {cmd::kTileHorizontally, qx::FrameArrangement::TileHorizontal},
        {cmd::kTileVertically, qx::FrameArrangement::TileVertical}};
    // The init-capture copies the value, because C++17 does not let a structured binding be
    // captured by name.
    for (const auto& [id, how] : arrangements)
        AddCommand(id, [this, how = how] { ArrangeFrames(how); }, [this](qx::CCmdUI& ui) { ui.Enable(!GetFrames().empty()); });
    AddCommand(cmd::kFileClose, [this] { CloseDocument(GetActiveDocument()); },
               [this](qx::CCmdUI& ui) { ui.Enable(GetActiveDocument() != nullptr); });
}
