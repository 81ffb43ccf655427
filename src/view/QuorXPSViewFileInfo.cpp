// The file's own comment lines and identifiers, edited from the view: the
// experiment comment (optionally headed by the total acquisition time),
// whose "FileDesc:" line also gives the file description, and the four
// identifiers of the experiment header with the description.
#include "view/QuorXPSView.h"

#include "browser/dialogs/EditBlockCommentDlg.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/VAMASFileInstrumentDlg.h"
#include "view/ViewDocument.h"

namespace {
// Both written and searched for: if the wording changes, lines already stored in files are no
// longer recognised and stay beside the new one.
constexpr const char* kAcquisitionTimeLine = "Total Acquisition Time for All Spectra in File =";
constexpr const char* kFileDescriptionKey = "FileDesc:";
}  // namespace

// Builds the text for the dialog with a CRLF after each line. With the time wanted, a fresh total
// heads the text and stored total lines are left out, so there is just one; 5400 seconds reads as
// 1.500 hours. Without it, a stored total line is shown like any other.
std::string CQuorXPSView::FileCommentText(const CVamasFile& file, bool with_acquisition_time)
{
    std::vector<std::string> lines;
    file.GetExperiment().GetCommentLines(lines);
    std::string text;
    if (with_acquisition_time) {
        double seconds = 0.0;
        // A total that cannot be had is shown as 0.000 hours.
        if (!file.GetTotalAcquisitionTime(seconds))
            seconds = 0.0;
        text = kAcquisitionTimeLine + qx::Format(" %.3f hours", seconds / 3600.0) + "\r\n";
    }
    for (const std::string& line : lines)
        if (!with_acquisition_time || line.find(kAcquisitionTimeLine) == std::string::npos)
            text += line + "\r\n";
    return text;
}

// Replaces all comment lines. A description line stays among them as well as setting the file
// description; if there are several, the last with text wins, and one with nothing after the colon
// leaves the description as it was.
void CQuorXPSView::SetFileComments(CVamasFile& file, const std::string& text)
{
    const std::vector<std::string> lines = SplitCommentText(text);
    for (const std::string& line : lines) {
        if (line.find(kFileDescriptionKey) == std::string::npos)
            continue;
        // Cut at the first colon, so "FileDesc: Steel: run 2" gives "Steel: run 2".
        const std::size_t colon = line.find(':');
        const std::string description = qx::Trim(std::string_view(line).substr(colon + 1));
        if (!description.empty())
            file.SetFileDescription(description);
    }
    file.GetExperiment().SetCommentLines(lines);
}

void CQuorXPSView::EditFileComments(bool with_acquisition_time)
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return;
    CEditBlockCommentDlg dialog("VAMAS File Comments");
    dialog.m_text = FileCommentText(*file, with_acquisition_time);
    if (dialog.DoModal() != qx::IDOK)
        return;
    // The acquisition time line is stored with the rest if the user left it in the text.
    SetFileComments(*file, dialog.m_text);
    m_view_document->SetModified(true);
    RefreshAllTiles();
    Invalidate();
}

// The dialog works on copies, so nothing changes in the file unless it is closed with OK.
void CQuorXPSView::EditInstrumentIdentifiers()
{
    CVamasFile* file = nullptr;
    if (!m_view_document || !GetVamasFile(file))
        return;
    CVamasExp& experiment = file->GetExperiment();
    CVAMASFileInstrumentDlg dialog;
    experiment.GetInstrumentModelIdentifier(dialog.m_instrument_model_identifier);
    experiment.GetOperatorIdentifier(dialog.m_operator_identifier);
    experiment.GetInstitutionIdentifier(dialog.m_institution_identifier);
    experiment.GetExperimentIdentifier(dialog.m_experiment_identifier);
    experiment.GetFileDescription(dialog.m_quantification_description);
    if (dialog.DoModal() != qx::IDOK)
        return;
    experiment.SetInstrumentModelIdentifier(dialog.m_instrument_model_identifier);
    experiment.SetOperatorIdentifier(dialog.m_operator_identifier);
    experiment.SetInstitutionIdentifier(dialog.m_institution_identifier);
    experiment.SetExperimentIdentifier(dialog.m_experiment_identifier);
    // The description is read from the experiment but set through both the file and the
    // experiment.
    file->SetFileDescription(dialog.m_quantification_description);
    experiment.SetFileDescription(dialog.m_quantification_description);
    RefreshAllTiles();
    m_view_document->SetModified(true);
    Invalidate();
}
