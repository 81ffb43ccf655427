#include "shell/MainFrame.h"

#include "settings/DisplaySettings.h"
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
    if (flag)
        *flag = show;
}

void CMainFrame::OpenNewWindow()
{
    qx::CFrameWnd* active = GetActiveFrame();
    qx::CDocument* doc = active ? active->GetDocument() : nullptr;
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
    const Toggle toggles[] = {
        {kMainToolBar, nullptr},
        {kOptionsBar, nullptr},
        {kSimsBar, settings ? &settings->m_show_sims_bar : nullptr},
        {kShortcutBar, settings ? &settings->m_show_shortcut_bar : nullptr},
        {kSmallShortcutBar, settings ? &settings->m_show_small_shortcut_bar : nullptr},
        {kProcessingShortcutBar, settings ? &settings->m_show_processing_shortcut_bar : nullptr},
        {kLargeMainToolBar, settings ? &settings->m_show_large_tool_bar : nullptr},
        {kLargeOptionsBar, settings ? &settings->m_show_large_options_bar : nullptr},
        {kLargeSimsBar, settings ? &settings->m_show_large_sims_bar : nullptr},
    };
    for (const Toggle& t : toggles)
        AddCommand(t.id, [this, t] { ToggleBar(t.id, t.flag); },
                   [this, t](qx::CCmdUI& ui) { ui.SetCheck(IsToolBarVisible(t.id) ? 1 : 0); });
    AddCommand(kStatusBar, [this] { ShowStatusBar(!IsStatusBarVisible()); },
               [this](qx::CCmdUI& ui) { ui.SetCheck(IsStatusBarVisible() ? 1 : 0); });

    AddCommand(57665, [this] { PostClose(); });
    AddCommand(57648, [this] { OpenNewWindow(); },
               [this](qx::CCmdUI& ui) { ui.Enable(GetActiveFrame() && dynamic_cast<CQuorXPSDoc*>(GetActiveFrame()->GetDocument())); });
    const std::pair<int, qx::FrameArrangement> arrangements[] = {{57649, qx::FrameArrangement::ArrangeIcons},
                                                                  {57650, qx::FrameArrangement::Cascade},
                                                                  {57651, qx::FrameArrangement::TileHorizontal},
                                                                  {57652, qx::FrameArrangement::TileVertical}};
    for (const auto& [id, how] : arrangements)
        AddCommand(id, [this, how = how] { ArrangeFrames(how); }, [this](qx::CCmdUI& ui) { ui.Enable(!GetFrames().empty()); });
    AddCommand(57602, [this] { CloseDocument(GetActiveDocument()); },
               [this](qx::CCmdUI& ui) { ui.Enable(GetActiveDocument() != nullptr); });
}
