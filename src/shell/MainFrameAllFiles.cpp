// The main frame's commands on all open files: the next label variable in
// every file, loading a tile-format file into every window, closing every
// file without saving and reloading the display defaults into every file.
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/MainFrame.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/View.h"

// Both reload commands end here, after they have read the defaults; without an application object
// or an active spectrum view, nothing is applied to the files, although that read has already
// taken place.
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
        CQuorXPSApp* app = GetQuorXPSApp();
        // Tested before the dialog opens, so nobody picks a file that has no window to go to.
        if (app == nullptr || !app->HasAllFilesTarget())
            return;
        qx::FileDialogSpec spec;
        spec.title = "Load Tile Format File for ALL files";
        spec.filter = "All Files (*.*)|*.*||";
        const std::optional<std::vector<std::string>> chosen = qx::Desktop().ChooseOpenFiles(spec);
        // A cancelled dialog may give no list or an empty one, and front() needs an entry; if
        // several files are chosen, the first alone is loaded.
        if (chosen && !chosen->empty())
            app->LoadTileFormatAllFiles(chosen->front());
    });
    AddCommand(cmd::kCloseAllFiles, [] {
        if (CQuorXPSApp* app = GetQuorXPSApp())
            app->CloseAllFiles(qx::DesktopReporter());
    });
    AddCommand(cmd::kReloadDisplayAllFiles, [this] {
        CQuorXPSApp* app = GetQuorXPSApp();
        // The null test comes first, so without an application object no question appears; any
        // answer but Yes leaves the defaults unread.
        if (app == nullptr ||
            qx::Desktop().Message("Apply default display settings to ALL OPEN FILES?", qx::MsgButtons::YesNo,
                                  qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
            return;
        app->ReadDisplayDefaults(0);
        ApplyDefaultsToOpenFiles();
    });
    // Unlike kReloadDisplayAllFiles, this asks nothing first and passes 1 instead of 0 to the
    // read.
    AddCommand(cmd::kReloadAltDisplay, [this] {
        if (CQuorXPSApp* app = GetQuorXPSApp()) {
            app->ReadDisplayDefaults(1);
            ApplyDefaultsToOpenFiles();
        }
    });
}
