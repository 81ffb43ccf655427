/*
 * Counts workers from Start to Join across all instances, so a procedure that has returned still
 * counts as busy until joined.
 */
#include "platform/WorkerThread.h"

#include "platform/DesktopServices.h"

#include <atomic>

namespace qx {
namespace {
std::atomic<int> g_running{0};
}

CWorkerThread::~CWorkerThread()
{
    Join();
}

bool CWorkerThread::Start(std::function<void()> procedure)
{
    if (m_thread.joinable())
        return false;
    // Raised before the thread exists, so the procedure already sees IsWorkerBusy as true; a
    // failed launch takes it back.
    ++g_running;
    try {
        m_thread = std::thread(std::move(procedure));
    } catch (...) {
        --g_running;
        return false;
    }
    return true;
}

void CWorkerThread::Join()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
    --g_running;
}

bool IsWorkerBusy()
{
    return g_running.load() > 0;
}

void PostToUiThread(std::function<void()> task)
{
    Desktop().Post(std::move(task));
}

}  // namespace qx
