#include "platform/headless/HeadlessDialogHost.h"

#include "platform/Dialog.h"
#include "platform/PropertyPage.h"
#include "platform/PropertySheet.h"
#include "platform/WorkerThread.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"

namespace qx {
namespace {

constexpr std::chrono::seconds kModalLimit{30};

}  // namespace

int CHeadlessDialogHost::RunModal()
{
    m_visible = true;
    CDialog& dialog = *m_dialog;
    dialog.InitDialog();
    auto script = m_desktop.TakeDialogScript();
    if (!dialog.IsEnded()) {
        CDialogDriver driver(dialog, m_desktop);
        if (script)
            script(driver);
        // Let posted work (a worker's progress and close) finish.
        m_desktop.PumpUntil([&] { return dialog.IsEnded() || (!m_desktop.HasPosted() && !IsWorkerBusy()); },
                            kModalLimit);
        if (!dialog.IsEnded() && !script)
            dialog.OnOK();
        if (!dialog.IsEnded()) {
            m_desktop.Record({"DialogForcedClose", dialog.GetCaption(), "", {}, {}, dialog.Template().id, 0});
            dialog.EndDialog(IDCANCEL);
        }
    }
    m_desktop.Record({"Dialog", dialog.GetCaption(), "", {}, {}, dialog.Template().id, dialog.GetResult()});
    m_visible = false;
    return dialog.GetResult();
}

bool CHeadlessDialogHost::CreateModeless()
{
    m_visible = true;
    m_dialog->InitDialog();
    return true;
}

void CHeadlessDialogHost::EndModal(int)
{
    if (!m_dialog->IsModal())
        m_visible = false;
}

int CHeadlessSheetHost::RunModal()
{
    CPropertySheet& sheet = *m_sheet;
    sheet.InitSheet();
    auto script = m_desktop.TakeSheetScript();
    if (!sheet.IsEnded()) {
        CSheetDriver driver(sheet, m_desktop);
        if (script)
            script(driver);
        m_desktop.PumpUntil([&] { return sheet.IsEnded() || (!m_desktop.HasPosted() && !IsWorkerBusy()); },
                            kModalLimit);
        if (!sheet.IsEnded() && !script)
            sheet.PressOK();
        if (!sheet.IsEnded()) {
            m_desktop.Record({"DialogForcedClose", sheet.GetTitle(), "", {}, {}, 0, 0});
            sheet.EndDialog(IDCANCEL);
        }
    }
    m_desktop.Record({"Sheet", sheet.GetTitle(), "", {}, {}, sheet.GetActiveIndex(), sheet.GetResult()});
    return sheet.GetResult();
}

bool CHeadlessSheetHost::CreateModeless()
{
    m_sheet->InitSheet();
    return true;
}

void CHeadlessSheetHost::EndModal(int) {}

IDialogHost* CHeadlessSheetHost::CreatePageHost(CPropertyPage& page, int)
{
    return new CHeadlessDialogHost(page, m_desktop, true);
}

}  // namespace qx
