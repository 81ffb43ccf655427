/*
 * Runs a step function over a number of items on a second thread while a modal dialog shows the
 * progress and can ask for a stop. The three entry points wrap their step into one common form for
 * RunWorkerSteps, which blocks until the thread has ended. The worker does not touch the dialog
 * itself: it posts messages to the UI thread, which reach the view through a shared link. The
 * result is the number of items run, or -1 when another run is on.
 */
#include "view/QuorXPSView.h"

#include "platform/DesktopServices.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"
#include "view/PropagateStopDlg.h"

#include <atomic>
#include <memory>

namespace {
// What the worker's posted messages reach: the view only while the run is
// on, so that a message left in the queue after the run touches nothing.
struct WorkerRunLink {
    CQuorXPSView* view = nullptr;
};
}  // namespace

int CQuorXPSView::RunWorker(int items, const std::function<void(int item)>& step)
{
    return RunWorkerSteps(items, [&step](int item, const std::function<bool()>&) {
        step(item);
        return true;
    });
}

// The step gets the stop test, so a long item can break off early; it still counts as done.
int CQuorXPSView::RunWorker(int items, const std::function<void(int item, const std::function<bool()>& stopped)>& step)
{
    return RunWorkerSteps(items, [&step](int item, const std::function<bool()>& stopped) {
        step(item, stopped);
        return true;
    });
}

// An item for which the step returns false is counted, but posts no progress and is not followed
// by a stop test.
int CQuorXPSView::RunWorkerReporting(int items, const std::function<bool(int item)>& step)
{
    return RunWorkerSteps(items, [&step](int item, const std::function<bool()>&) { return step(item); });
}

int CQuorXPSView::RunWorkerSteps(int items,
                                 const std::function<bool(int item, const std::function<bool()>& stopped)>& step)
{
    // One worker at a time, over all views.
    if (qx::IsWorkerBusy() || m_stop_dialog)
        return -1;
    qx::CEvent start_event, stop_event, done_event;
    std::atomic<int> done_items{0};
    // Held by shared pointer because queued messages may outlive this call; each keeps its own
    // copy.
    auto link = std::make_shared<WorkerRunLink>();
    link->view = this;

    CPropagateStopDlg dialog(&start_event, &stop_event);
    dialog.SetRange(0, items);
    m_stop_dialog = &dialog;
    qx::CWorkerThread worker;
    // Capturing the locals by reference works only because the thread is joined before they go out
    // of scope.
    worker.Start([&, link] {
        start_event.Wait();
        // The event resets when polled: the request is kept here.
        bool stopped = false;
        const std::function<bool()> poll = [&stopped, &stop_event] {
            if (!stopped && stop_event.Poll())
                stopped = true;
            return stopped;
        };
        for (int i = 0; i < items && !stopped; ++i) {
            const bool progressed = step(i, poll);
            // With ten items and a stop during the fourth, this is 4 and so is the result.
            done_items = i + 1;
            if (!progressed)
                continue;
            qx::PostToUiThread([link, n = i + 1] {
                if (link->view)
                    link->view->OnStopDialogProgress(n);
            });
            poll();
        }
        qx::PostToUiThread([link] {
            if (link->view)
                link->view->OnStopDialogClose();
        });
        done_event.Set();
    });
    dialog.DoModal();
    // Cleared before the dialog is destroyed, so late progress or close messages find no dialog.
    m_stop_dialog = nullptr;
    done_event.Wait();
    worker.Join();
    link->view = nullptr;
    Invalidate();
    return done_items.load();
}

void CQuorXPSView::OnStopDialogProgress(int done)
{
    if (m_stop_dialog)
        m_stop_dialog->SetPos(CPropagateStopDlg::kProgressId, done);
}

void CQuorXPSView::OnStopDialogClose()
{
    if (m_stop_dialog)
        m_stop_dialog->EndDialog(qx::IDCANCEL);
}

