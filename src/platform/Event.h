// A thread event: set by one thread, waited for or polled by another.
// Automatic-reset events clear themselves when a wait or poll succeeds, so
// each Set releases one waiter once; manual-reset events stay set.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qx {

class CEvent {
public:
    explicit CEvent(bool manual_reset = false, bool initially_set = false)
        : m_manual(manual_reset), m_set(initially_set)
    {
    }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    // Waits without a time limit.
    void Wait();
    // Waits up to `timeout`; true when the event was set. A zero timeout polls.
    bool Wait(std::chrono::milliseconds timeout);
    bool Poll() { return Wait(std::chrono::milliseconds(0)); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_manual;
    bool m_set;
};

}  // namespace qx
