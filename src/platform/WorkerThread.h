// Long operations on one worker thread while the user interface shows a
// modal stop dialog. The pattern:
//
//     qx::CEvent start, stop, done;            // in the operation's parameter block
//     StopDialog dlg(&start, &stop);           // sets `start` in OnInitDialog
//     dlg.SetRange(0, n);
//     m_stop_dialog = &dlg;
//     qx::CWorkerThread worker;
//     worker.Start([&] {                       // the worker:
//         start.Wait();                        //   nothing before the dialog is up
//         for (int i = 0; i < n && !stop.Poll(); ++i) {
//             DoItem(i);
//             qx::PostToUiThread([this, i] { OnWorkerProgress(i + 1); });
//         }
//         qx::PostToUiThread([this] { OnWorkerFinished(); });  // ends the dialog
//         done.Set();
//     });
//     dlg.DoModal();                           // posted messages run in its loop
//     m_stop_dialog = nullptr;
//     done.Wait();
//     worker.Join();
//
// Progress and close are posted to the interface thread (never sent
// blocking). While a worker runs, qx::IsWorkerBusy() is true: commands and
// painting check it and keep away from the data the worker changes.
#pragma once

#include <functional>
#include <thread>

namespace qx {

class CWorkerThread {
public:
    CWorkerThread() = default;
    ~CWorkerThread();  // joins
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts `procedure` on a new thread; false when one is already running.
    bool Start(std::function<void()> procedure);
    // Waits for the procedure to return.
    void Join();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

// True from a worker's Start until its Join.
bool IsWorkerBusy();

// Runs `task` on the user interface thread, from its event loop (or a
// modal loop); callable from any thread.
void PostToUiThread(std::function<void()> task);

}  // namespace qx
