#include "platform/qt/QtTermination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qx::qt {

namespace {

// The signal handler only writes a byte; the event loop reads it.
int g_wake[2] = {-1, -1};
bool g_requested = false;

void OnTerminate(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool CQtTermination::Requested()
{
    return g_requested;
}

void CQtTermination::Install()
{
    if (g_wake[0] >= 0 || QCoreApplication::instance() == nullptr)
        return;
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wake[0] = g_wake[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        while (::read(g_wake[0], buffer, sizeof buffer) > 0) {
        }
        // Every running event loop leaves, the application's too, without
        // asking its windows to close; a loop started later returns at once.
        g_requested = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace qx::qt
