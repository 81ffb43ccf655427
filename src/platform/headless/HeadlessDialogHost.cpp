/*
 * Runs a dialog without a window: RunModal initialises it, plays the next queued script, lets
 * FinishModal close what is still open, and records the result.
 */
#include "platform/headless/HeadlessDialogHost.h"

#include "platform/Dialog.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"

namespace qx {

int CHeadlessDialogHost::RunModal()
{
    m_visible = true;
    CDialog& dialog = *m_dialog;
    dialog.InitDialog();
    if (!dialog.IsEnded())
        m_desktop.NotifyWindowOpened(&dialog, nullptr);
    // Taken even if InitDialog has already ended the dialog, so its script does not pass to the
    // next one.
    auto script = m_desktop.TakeDialogScript();
    if (!dialog.IsEnded()) {
        CDialogDriver driver(dialog, m_desktop);
        if (script)
            script(driver);
        m_desktop.FinishModal([&] { return dialog.IsEnded(); }, static_cast<bool>(script), [&] { dialog.OnOK(); },
                              [&] { dialog.EndDialog(IDCANCEL); }, dialog.GetCaption(), dialog.Template().id);
    }
    m_desktop.Record({"Dialog", dialog.GetCaption(), "", {}, {}, dialog.Template().id, dialog.GetResult()});
    m_visible = false;
    return dialog.GetResult();
}

bool CHeadlessDialogHost::CreateModeless()
{
    m_visible = true;
    m_dialog->InitDialog();
    m_desktop.NotifyWindowOpened(m_dialog, nullptr);
    return true;
}

void CHeadlessDialogHost::EndModal(int)
{
    // A modal run clears the flag itself, after recording its result.
    if (!m_dialog->IsModal())
        m_visible = false;
}

}  // namespace qx
