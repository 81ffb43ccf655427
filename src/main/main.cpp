// The QuorXPS program: the Qt desktop, the converters' services, the
// application object and its windows.
//
//     quorxps [option ...] [file.vms ...]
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
#include "platform/qt/QtTermination.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <set>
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

constexpr const char* kUsage =
    "usage: quorxps [option ...] [file.vms ...]\n"
    "Opens each VAMAS file named in a window of its own, or one empty document.\n"
    "A file that does not exist or cannot be read is reported and the program ends.\n"
    "\n"
    "  -h, --help          print this help and exit\n"
    "  --version           print the version and exit\n"
    "  --quit-when-shown   leave once the window is first painted (start-up timing)\n"
    "  --quit-when-ready   leave once the start-up is finished (start-up timing)\n"
    "  --                  the names after it are files, also those beginning with -\n"
    "\n"
    "Qt's own options (-platform, -display, -style, ...) are taken as Qt takes them.\n"
    "Environment: QUORXPS_DATA_DIR names the settings folder; the user's settings are\n"
    "kept in $XDG_DATA_HOME/QuorXPS, the window layout in $XDG_CONFIG_HOME/QuorXPS.\n";

// What the command line asks before any window: the files to open, or the
// exit code of a start that ends at once (help, version, an unknown option).
struct CommandLine {
    std::vector<std::string> files;
    bool quit_when_shown = false, quit_when_ready = false;
    int exit_code = -1;  // >= 0: leave with it
};

// Qt's own options, with one dash or two; those of the first set take the
// next argument as their value (or "=value").
const std::set<std::string> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "name", "title", "qmljsdebugger"};
const std::set<std::string> kQtFlags = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

CommandLine ParseCommandLine(int argc, char** argv)
{
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
            line.files.push_back(arg);
            continue;
        }
        if (arg == "--")
            options = false;
        else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            line.exit_code = 0;
            return line;
        } else if (arg == "--version") {
            std::printf("QuorXPS %s\n", QUORXPS_VERSION);
            line.exit_code = 0;
            return line;
        } else if (arg == "--quit-when-shown")
            line.quit_when_shown = true;
        else if (arg == "--quit-when-ready")
            line.quit_when_ready = true;
        else {
            const std::string bare = arg.substr(arg.compare(0, 2, "--") == 0 ? 2 : 1);
            const std::string key = bare.substr(0, bare.find('='));
            if (kQtOptionsWithValue.count(key) != 0) {
                if (key == bare)
                    ++i;  // its value follows
            } else if (kQtFlags.count(bare) == 0) {
                std::fprintf(stderr, "quorxps: unknown option %s\n%s", arg.c_str(), kUsage);
                line.exit_code = 2;
                return line;
            }
        }
    }
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help, the version and a wrong option need no display.
    const CommandLine command_line = ParseCommandLine(argc, argv);
    if (command_line.exit_code >= 0)
        return command_line.exit_code;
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
    for (const std::string& name : command_line.files)
        files.push_back(QFileInfo(QString::fromLocal8Bit(name.c_str())).absoluteFilePath().toStdString());
    const bool quit_when_shown = command_line.quit_when_shown, quit_when_ready = command_line.quit_when_ready;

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
            QApplication::quit();
            return false;
        };
    if (quit_when_ready)  // start-up timing: leave once the files are open and the deferred loads done
        options.when_ready = [] { QApplication::quit(); };
    // A file named that cannot be opened ends the program once said.
    options.when_failed = [] { QApplication::exit(1); };
    if (!shell.InitInstance(options))
        return 1;
    // The main window that closes is taken apart after the event loop, and
    // not at all by a program that leaves at once.
    qx::qt::CQtMainWindowHost::KeepClosedWindows(true);
    // A request to end that came during the start: the event loop is not run.
    const int code = qx::qt::CQtTermination::Requested() ? 0 : QApplication::exec();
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
