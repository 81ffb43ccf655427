// The main frame's settings commands: reloading the settings folder and
// paging the slide show of the empty-document tile.
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "platform/DesktopServices.h"
#include "platform/View.h"
#include "view/QuorXPSView.h"

void CMainFrame::AddSettingsCommands()
{
    AddCommand(cmd::kReloadDefaults, [this] {
        CQuorXPSApp* app = GetQuorXPSApp();
        if (app == nullptr ||
            qx::Desktop().Message("Reload Default Settings from QuorXPS.DEF Directory?", qx::MsgButtons::YesNo,
                                  qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
            return;
        app->ReadDisplayDefaults(2);
        app->LoadLogoBitmap();
        app->LoadMessageBitmaps();
        if (qx::CView* view = GetActiveSpectrumView())
            view->Invalidate();
        ApplyDefaultsToOpenFiles();
    });
    // Paging past the last slide (or without slides) turns the active tile
    // back to 2D and makes its look the default.
    auto step = [this](int by) {
        CQuorXPSApp* app = GetQuorXPSApp();
        CQuorXPSView* view = ActiveQuorXPSView();
        if (app == nullptr || view == nullptr || view->GetDocument() == nullptr)
            return;
        if (!app->StepSlideShow(by) && by > 0)
            view->EndSlideShow(1);
        view->Invalidate();
    };
    AddCommand(cmd::kNextSlide, [step] { step(1); });
    AddCommand(cmd::kPreviousSlide, [step] { step(-1); });
}
