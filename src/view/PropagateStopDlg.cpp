/*
 * Shows the progress of a worker and signals back to it through two events, which the dialog
 * neither owns nor deletes; either may be null and is then skipped. SetRange only stores its
 * limits, so it has to be called before OnInitDialog applies them.
 */
#include "view/PropagateStopDlg.h"

#include "platform/Event.h"

#include <algorithm>

CPropagateStopDlg::CPropagateStopDlg(qx::CEvent* ready_event, qx::CEvent* stop_event)
    : CDialog(kIdd, "Operation in Progress", {187, 42}), m_ready_event(ready_event), m_stop_event(stop_event)
{
    SetCloseBox(false);
    AddProgress(kProgressId, {8, 4, 180, 16});
    AddButton(kStopNowId, "Stop Now", qx::kStyleDefault, {69, 24, 119, 38});
    OnClicked(kStopNowId, [this] { OnStopNow(); });
}

bool CPropagateStopDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_ready_event)
        m_ready_event->Set();
    // The full range: runs of more than 65,535 items still fill the bar in step.
    qx::CDialog::SetRange(kProgressId, m_range_lower, m_range_upper);
    SetPos(kProgressId, m_range_lower);
    return true;
}

void CPropagateStopDlg::OnStopNow()
{
    if (m_stop_event)
        m_stop_event->Set();
}
