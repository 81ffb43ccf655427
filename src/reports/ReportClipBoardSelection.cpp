/*
 * Shows a report in a read-only edit control and lets the user copy it or save it. Show stores the
 * text in the dialog before running it modally, and initialisation copies it into the control.
 * Copying works on the control, while saving works on the stored text, so a file holds the whole
 * report whatever is selected.
 */
#include "reports/ReportClipBoardSelection.h"

#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"

#include <exception>
#include <ios>

CReportClipBoardSelection::CReportClipBoardSelection(const std::string& note)
    : qx::CDialog(kIdd, "Clipboard Selection", {417, 196})
{
    // Without a note the edit control reaches down to 165; with one it stops at 145 to leave room
    // for the note at 149.
    AddEdit(kText, {5, 5, 410, note.empty() ? 165 : 145},
            qx::kStyleMultiline | qx::kStyleReadOnly | qx::kStyleWantReturn | qx::kStyleVScroll |
                qx::kStyleAutoHScroll);
    if (!note.empty())
        AddStatic(kNote, note, {5, 149, 410, 169});
    AddButton(qx::IDOK, "OK", qx::kStyleDefault | qx::kStyleGroup, {5, 175, 55, 189});
    AddButton(kSave, "Save ...", 0, {74, 175, 124, 189});
    AddButton(kCopySelection, "Copy Selection to Clipboard", 0, {150, 175, 270, 189});
    AddButton(kCopyAll, "Copy All to Clipboard", 0, {300, 175, 410, 189});
    SetGrowingControl(kText);  // a larger window shows more of the report
    OnClicked(kCopySelection, [this] { OnCopySelection(); });
    OnClicked(kCopyAll, [this] { OnCopyAll(); });
    OnClicked(kSave, [this] { OnSave(); });
}

bool CReportClipBoardSelection::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Needs m_text to be set before the dialog runs; a later change would not reach the control.
    if (!m_text.empty())
        SetDlgItemText(kText, m_text);
    return true;
}

void CReportClipBoardSelection::OnCopySelection()
{
    CopyEditSelection(kText);
}

void CReportClipBoardSelection::OnCopyAll()
{
    // The whole text is selected and stays so; a host without the edit's
    // own copy puts the text on the clipboard itself.
    if (!SelectAllEditText(kText) || !CopyEditSelection(kText))
        qx::Desktop().SetClipboardText(GetDlgItemText(kText));
}

// A cancelled dialog or an empty path leaves without saving.
void CReportClipBoardSelection::OnSave()
{
    qx::FileDialogSpec spec;
    spec.title = "Save Tab Spaced Spectra";
    spec.filter = "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    spec.default_ext = "TXT";
    spec.default_name = "report.TXT";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (path && !path->empty())
        SaveTextFile(*path);
}

// Open, Write and Commit must run in this order, and 1 is returned only after Commit succeeds.
int CReportClipBoardSelection::SaveTextFile(const std::string& path) const
{
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open()) {
        qx::Desktop().Message("Failed to Open File. Data Not Saved.");
        return 0;
    }
    try {
        writer.Write(qx::WithCrLfLineEnds(m_text));
        if (!writer.Commit()) {
            qx::Desktop().Message("File : Input format error");
            return 0;
        }
    } catch (const std::ios_base::failure&) {
        // ios_base::failure derives from std::exception, so its handler has to come first or the
        // general one would take its place.
        qx::Desktop().Message("File : Input format error");
        return 0;
    } catch (const std::exception&) {
        qx::Desktop().Message("System : Standard library error");
        return 0;
    }
    return 1;
}

void CReportClipBoardSelection::Show(const std::string& text, const std::string& note)
{
    CReportClipBoardSelection dialog(note);
    // Set between construction and DoModal because OnInitDialog reads it.
    dialog.m_text = text;
    dialog.DoModal();
}
