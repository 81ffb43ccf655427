// The commands of the quantification report views: copy, save, print and close.
#include "reports/FullReportView.h"

#include "commands/CommandIds.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/FileDialogFolder.h"
#include "platform/FrameWnd.h"
#include "platform/Printing.h"
#include "quant_report/ProfileReportText.h"
#include "quant_report/StandardReportColumns.h"
#include "reports/ReportClipBoardSelection.h"
#include "reports/QuantReportHost.h"
#include "reports/StdReportTABSpacedASCII.h"
#include "reports/export/TabExportCommands.h"
#include "vamas/VamasFile.h"

#include <ctime>

// Binds command ids to handlers that act on this view. The two font commands capture nothing,
// because RegionsFont and ComponentsFont are shared by the views rather than held by one.
void CFullReportView::AddCommands()
{
    AddCommand(cmd::kEditCopy, [this] { OnEditCopy(); });
    // Runs the same handler as the plain copy, so this command also delivers the report as text.
    AddCommand(cmd::kCopyBitmap, [this] { OnEditCopy(); });
    AddCommand(cmd::kFileSaveAs, [this] { OnFileSaveAs(); });
    AddCommand(cmd::kPrint, [this] { qx::Desktop().Print(*this, qx::PrintRequest{}); });
    AddCommand(cmd::kSaveTabAscii, [this] { OnSaveTabSpacedAscii(); });
    AddCommand(cmd::kCopySpectra, [this] { OnCopySpectraToClipboard(); });
    AddCommand(cmd::kAddProfile, [this] { OnAddProfile(); });
    AddCommand(cmd::kRegionsFont, [] { ChooseReportFont(RegionsFont()); });
    AddCommand(cmd::kComponentsFont, [] { ChooseReportFont(ComponentsFont()); });
    AddCommand(cmd::kCloseReport, [this] {
        if (qx::CFrameWnd* frame = GetParentFrame())
            frame->Close();
    });
}

// Lets the user review a copy of the column keywords. When the review returns false the copy is
// dropped and m_columns keeps its former content.
bool CFullReportView::ChooseColumns()
{
    std::vector<int> keywords;
    for (const ReportColumn& column : m_columns)
        keywords.push_back(column.keyword);
    if (!CStdReportTABSpacedASCII::ReviewColumns(keywords))
        return false;
    SetColumnKeywords(keywords);
    return true;
}

// Rebuilds the whole column list from keywords, so a title and its keyword cannot drift apart.
// Component views look their titles up in a different table from the other kinds.
void CFullReportView::SetColumnKeywords(const std::vector<int>& keywords)
{
    m_columns.clear();
    for (int keyword : keywords)
        m_columns.push_back({m_view_kind == KIND_COMPONENTS ? ComponentReportTitles(keyword)
                                                            : StandardReportTitles(keyword),
                             keyword});
}

// Starts with the date line, which is also the whole result when there is no host or no document
// file.
std::string CFullReportView::BuildCopyText() const
{
    std::string text = qx::report::ReportDateLine(std::time(nullptr));
    if (s_host == nullptr || s_host->GetDocumentFile(GetDocument()) == nullptr)
        return text;
    // The format is tested before the view kind, so a tag view gets its own layout only in profile
    // format and the compact report otherwise.
    if (!m_profile_format)
        qx::report::AppendCompactReport(text, TextSource(), false);
    else if (m_view_kind == KIND_TAGS)
        qx::report::AppendTagProfileReport(text, TextSource());
    else
        qx::report::AppendProfileReport(text, TextSource());
    return text;
}

void CFullReportView::OnEditCopy()
{
    CReportClipBoardSelection::Show(BuildCopyText());
}

// Cuts the last four characters without checking that they are an extension: "/data/run12.vms"
// gives "run12.txt", while "scan.vamas" gives "scan.v.txt". A name of four characters or fewer has
// nothing left to keep and becomes "report.txt".
std::string CFullReportView::DefaultReportName(const std::string& path)
{
    if (path.empty())
        return "report.txt";
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.size() > 4 ? name.substr(0, name.size() - 4) + ".txt" : std::string("report.txt");
}

void CFullReportView::OnFileSaveAs()
{
    CVamasFile* file = s_host != nullptr ? s_host->GetDocumentFile(GetDocument()) : nullptr;
    if (file == nullptr)
        return;
    qx::FileDialogSpec spec;
    spec.title = "Save Report";
    spec.filter = "Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    spec.default_ext = "TXT";
    spec.default_name = DefaultReportName(file->GetFileName());
    spec.initial_dir = qx::FolderOfPath(file->GetFileName());
    // A missing path and an empty one both end the command with nothing written.
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    if (path && !path->empty())
        SaveCompactReport(*path);
}

// Builds the text before the writer is opened and returns 1 only once Commit has succeeded. Either
// failure shows a message and returns 0, so callers need not report it again.
int CFullReportView::SaveCompactReport(const std::string& path) const
{
    std::string text;
    if (s_host != nullptr && s_host->GetDocumentFile(GetDocument()) != nullptr)
        qx::report::AppendCompactReport(text, TextSource(), true);
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open()) {
        qx::Desktop().Message(CTabExportCommands::kOpenFailed);
        return 0;
    }
    writer.Write(text);
    // The outcome is decided here, as the result of Write is not looked at.
    if (!writer.Commit()) {
        qx::Desktop().Message("File : Input format error");
        return 0;
    }
    return 1;
}
