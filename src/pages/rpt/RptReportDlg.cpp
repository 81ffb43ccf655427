/*
 * Shows a report in a read-only, scrolling edit and offers to copy or save it. Both commands work
 * from m_text, not from a selection in the edit, so the whole report is taken each time.
 */
#include "pages/rpt/RptReportDlg.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DataExchange.h"
#include "platform/DesktopServices.h"

CRptReportDlg::CRptReportDlg(std::string text) : CDialog(0, "Clipboard Selection", {420, 250}), m_text(std::move(text))
{
    AddEdit(kText, {7, 7, 413, 222}, qx::kStyleMultiline | qx::kStyleReadOnly | qx::kStyleVScroll);
    AddButton(kCopy, "Copy All", qx::kStyleGroup, {255, 229, 305, 243});
    AddButton(kSave, "Save ...", 0, {309, 229, 359, 243});
    AddButton(qx::IDOK, "Close", qx::kStyleDefault, {363, 229, 413, 243});
    OnClicked(kCopy, [this] { CopyAll(); });
    // Cancelling the file dialog yields no path and nothing is written. The result of SaveTo can
    // be dropped here because SaveTo tells the user about a failure itself.
    OnClicked(kSave, [this] {
        qx::FileDialogSpec spec;
        spec.title = "Save Report";
        spec.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
        spec.default_ext = "txt";
        if (const auto path = qx::Desktop().ChooseSaveFile(spec))
            SaveTo(*path);
    });
}

void CRptReportDlg::DoDataExchange(qx::CDataExchange& dx)
{
    qx::DDX_Text(dx, kText, m_text);
}

bool CRptReportDlg::CopyAll()
{
    return qx::Desktop().SetClipboardText(m_text);
}

// A failed Open and a failed Commit both end at the message below. The writer is declared outside
// the if so that its error text is still available there.
bool CRptReportDlg::SaveTo(const std::string& path)
{
    qx::CAtomicFileWriter writer(path);
    if (writer.Open()) {
        writer.Write(m_text);
        if (writer.Commit())
            return true;
    }
    qx::Desktop().MessageBox("Cannot save the report: " + writer.GetError(), "QuorXPS", qx::MsgButtons::Ok,
                             qx::MsgIcon::Warning);
    return false;
}
