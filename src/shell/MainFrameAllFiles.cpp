// The main frame's commands on all open files: the next label variable in
// every file, loading a tile-format file into every window, closing every
// file without saving and reloading the display defaults into every file.
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "platform/DesktopServices.h"
#include "platform/View.h"

void CMainFrame::ApplyDefaultsToOpenFiles()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app != nullptr && GetActiveSpectrumView() != nullptr)
        app->ApplyDisplayDefaultsAllFiles();
}

void CMainFrame::AddAllFilesCommands()
{
    AddCommand(cmd::kNextExpVarAllFiles, [] {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->NextExpVarAllFiles();
    });
    AddCommand(cmd::kLoadTileFormatAllFiles, [] {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->LoadTileFormatAllFiles(0);
    });
    AddCommand(cmd::kCloseAllFiles, [] {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->CloseAllFiles();
    });
    AddCommand(cmd::kReloadDisplayAllFiles, [this] {
        CQuorXPSApp* app = GetQuorXPSApp();
        if (app == nullptr ||
            qx::Desktop().Message("Apply default display settings to ALL OPEN FILES?", qx::MsgButtons::YesNo,
                                  qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
            return;
        app->ReadDisplayDefaults(0);
        ApplyDefaultsToOpenFiles();
    });
    AddCommand(cmd::kReloadAltDisplay, [this] {
        if (CQuorXPSApp* app = GetQuorXPSApp()) {
            app->ReadDisplayDefaults(1);
            ApplyDefaultsToOpenFiles();
        }
    });
}
