// The QuorXPS program: the Qt desktop, the converters' services, the
// application object and its windows.
//
//     quorxps [file.vms ...]
//
// The settings root is the folder named by QUORXPS_DATA_DIR, else the "data"
// folder beside the program, the installed share/quorxps under its prefix
// (copied into the user's XDG data folder at start), or the source tree's
// for a build folder.
#include "app/QuorXPSApp.h"
#include "app/SettingsDirectory.h"
#include "shell/QuorXPSShell.h"
#include "formats/FormatServices.h"
#include "platform/DesktopServices.h"
#include "platform/MemoryAdvice.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtHtmlBrowser.h"
#include "platform/qt/QtLazyIconStyle.h"
#include "platform/qt/QtMainWindowHost.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The shipped data folder: QUORXPS_DATA_DIR, a data folder beside the
// program, the installed one under the prefix, or the source tree's.
CSettingsDirectory::Location FindDataDirectory()
{
#if defined(QUORXPS_INSTALLED_DATA_RELATIVE)
    const std::string installed_relative = QUORXPS_INSTALLED_DATA_RELATIVE;
#else
    const std::string installed_relative = "../share/quorxps";
#endif
    return CSettingsDirectory::FindDataDirectory(QCoreApplication::applicationDirPath().toStdString(),
                                                 installed_relative);
}

// Whether the program may leave without taking its windows and the Qt
// application apart: not while the clipboard holds data the program put
// there, which goes to the desktop's clipboard keeper as the application goes.
bool MayLeaveAtOnce()
{
    const QClipboard* clipboard = QApplication::clipboard();
    return clipboard == nullptr ||
           (!clipboard->ownsClipboard() && !clipboard->ownsSelection() && !clipboard->ownsFindBuffer());
}

}  // namespace

int main(int argc, char** argv)
{
    qx::AdviseHugePageHeap();
    QApplication qt_app(argc, argv);
    QApplication::setApplicationName("QuorXPS");
    // The desktop entry the windows belong to (its icon and name in the task bar).
    QGuiApplication::setDesktopFileName("quorxps");
    qx::qt::CQtLazyIconStyle::Install();
    qx::qt::CQtDesktopScope desktop;
    if (!qx::HasDesktop()) {
        std::fprintf(stderr, "quorxps: no desktop backend\n");
        return 1;
    }
    qx::RegisterFormatServices();
    qx::qt::CQtHtmlBrowser::Install();

    std::vector<std::string> files;
    bool quit_when_shown = false, quit_when_ready = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--quit-when-shown")
            quit_when_shown = true;
        else if (args[i] == "--quit-when-ready")
            quit_when_ready = true;
        else if (args[i] == "--help" || args[i] == "-h") {
            std::printf("usage: quorxps [file.vms ...]\n");
            return 0;
        } else
            files.push_back(QFileInfo(args[i]).absoluteFilePath().toStdString());
    }

    CQuorXPSApp app;
    CQuorXPSShell shell(app);
    CQuorXPSShell::StartupOptions options;
    options.files = files;
    const CSettingsDirectory::Location data = FindDataDirectory();
    options.data_directory = data.path;
    options.copy_shipped_settings = data.installed;
    options.user_data_directory = CSettingsDirectory::UserDataDirectory();
    options.profile_path = CSettingsDirectory::ProfilePath();
    if (quit_when_shown)  // start-up timing: leave once the first window is painted
        options.when_shown = [] {
            // The showing only queues the window's expose and paint: run them
            // first, as the minimal window of the timing does.
            QApplication::processEvents();
            QApplication::quit();
            return false;
        };
    if (quit_when_ready)  // start-up timing: leave once the deferred loads are done
        options.when_ready = [] { QApplication::quit(); };
    if (!shell.InitInstance(options))
        return 1;
    // The main window that closes is taken apart after the event loop, and
    // not at all by a program that leaves at once.
    qx::qt::CQtMainWindowHost::KeepClosedWindows(true);
    const int code = QApplication::exec();
    shell.ExitInstance();
    // The documents are closed and the settings written: what is left is
    // memory, which the system takes back at once, faster than the windows and
    // the application object are taken apart one by one.
    if (MayLeaveAtOnce()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    qx::qt::CQtMainWindowHost::DeleteClosedWindows();
    return code;
}
