// The modal "Operation in Progress" dialog of a worker run: a progress bar
// and "Stop Now". Its initialisation sets the ready event the worker waits
// for; Stop Now (also Enter and Escape) sets the stop event and leaves the
// dialog open. The dialog ends only when the view closes it for the worker.
#pragma once

#include "platform/Dialog.h"

namespace qx {
class CEvent;
}

class CPropagateStopDlg : public qx::CDialog {
public:
    enum : int { kIdd = 153, kStopNowId = 1183, kProgressId = 1184 };

    CPropagateStopDlg(qx::CEvent* ready_event, qx::CEvent* stop_event);

    void SetRange(int lower, int upper)
    {
        m_range_lower = lower;
        m_range_upper = upper;
    }
    bool OnInitDialog() override;
    void OnOK() override { OnStopNow(); }
    void OnCancel() override { OnStopNow(); }
    void OnStopNow();

    int m_range_lower = 0;
    int m_range_upper = 100;

private:
    qx::CEvent* m_ready_event;
    qx::CEvent* m_stop_event;
};
