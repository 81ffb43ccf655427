// A stop dialog and a worker run in the pattern of the long operations, for
// the headless and the Qt tests of the platform's worker support.
#pragma once

#include <gtest/gtest.h>

#include "platform/Dialog.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace test {

enum : int { kStopNow = 1183, kStopProgress = 1184 };

class CStopDlg : public qx::CDialog {
public:
    CStopDlg(qx::CEvent* ready, qx::CEvent* stop) : CDialog(153, "Operation in Progress", {187, 42}), m_ready(ready), m_stop(stop)
    {
        SetCloseBox(false);
        AddProgress(kStopProgress, {8, 4, 180, 16});
        AddButton(kStopNow, "Stop Now", qx::kStyleDefault, {69, 24, 119, 38});
        OnClicked(kStopNow, [this] {
            if (m_stop)
                m_stop->Set();
        });
    }
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_ready)
            m_ready->Set();
        SetRange(kStopProgress, 0, m_upper);
        SetPos(kStopProgress, 0);
        return true;
    }
    // Escape asks to stop; the dialog ends only on the worker's close.
    void OnCancel() override
    {
        if (m_stop)
            m_stop->Set();
    }
    void OnOK() override { OnCancel(); }
    int m_upper = 100;

private:
    qx::CEvent* m_ready;
    qx::CEvent* m_stop;
};

// The launcher and the worker of one run over `items` work items.
class CWorkerRun {
public:
    explicit CWorkerRun(int items) : m_items(items) {}

    void Run()
    {
        CStopDlg dlg(&m_start, &m_stop);
        dlg.m_upper = m_items;
        m_dialog = &dlg;
        qx::CWorkerThread worker;
        worker.Start([this] { Work(); });
        EXPECT_TRUE(qx::IsWorkerBusy());
        dlg.DoModal();
        m_dialog = nullptr;
        m_done.Wait();
        worker.Join();
    }

    // The view's handlers, on the interface thread.
    void OnProgress(int n)
    {
        m_progress = n;
        if (m_dialog)
            m_dialog->SetPos(kStopProgress, n);
    }
    void OnClose()
    {
        m_closed = true;
        if (m_dialog)
            m_dialog->EndDialog(qx::IDCANCEL);
    }

    int m_items;
    int m_progress = 0;
    bool m_closed = false;
    bool m_slow = false;
    // When set, the worker waits after this many items until it is asked to
    // stop (so a loaded machine cannot finish the run before the click).
    int m_hold_after = 0;
    std::atomic<int> m_done_items{0};

private:
    void Work()
    {
        m_start.Wait();
        bool stopped = false;
        for (int i = 0; i < m_items && !stopped; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_slow ? 20 : 2));
            m_done_items = i + 1;
            qx::PostToUiThread([this, i] { OnProgress(i + 1); });
            stopped = i + 1 == m_hold_after ? m_stop.Wait(std::chrono::seconds(60)) : m_stop.Poll();
        }
        qx::PostToUiThread([this] { OnClose(); });
        m_done.Set();
    }

    qx::CEvent m_start, m_stop, m_done;
    CStopDlg* m_dialog = nullptr;
};

}  // namespace test
