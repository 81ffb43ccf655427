/*
 * Hands a signal between threads through a flag kept under the mutex, so a Set made before the
 * wait begins is not lost.
 */
#include "platform/Event.h"

namespace qx {

void CEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    if (m_manual)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void CEvent::Wait()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_set; });
    if (!m_manual)
        m_set = false;
}

bool CEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [this] { return m_set; }))
        return false;
    // Reached only after success, so a timeout never consumes the flag.
    if (!m_manual)
        m_set = false;
    return true;
}

}  // namespace qx
