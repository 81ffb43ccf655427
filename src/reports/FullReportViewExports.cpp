// The quantification report views' exports: the spectra of the selection to
// a TAB/CSV file and of the active tile to the clipboard, below the report
// head, and the profile of the tag report.
#include "reports/FullReportView.h"

#include "geometry/BlockTransform.h"
#include "platform/DesktopServices.h"
#include "platform/FrameWnd.h"
#include "quant_report/ReportProfile.h"
#include "quant_report/StandardReportColumns.h"
#include "reports/QuantReportHost.h"
#include "reports/export/TabExportCommands.h"
#include "vamas/VamasFile.h"

#include <ctime>

// Returns 0 and leaves the text untouched when there is no host or no document file; callers then
// go on with the date line alone.
int CFullReportView::AppendReportHead(std::string& text) const
{
    if (s_host == nullptr || s_host->GetDocumentFile(GetDocument()) == nullptr)
        return 0;
    qx::report::AppendReportHead(text, TextSource());
    return 1;
}

// A declined column review does not stop the export: the columns stay as they were and the file
// command still runs. Without an active export host nothing is saved.
void CFullReportView::OnSaveTabSpacedAscii()
{
    ChooseColumns();
    std::string text = qx::report::ReportDateLine(std::time(nullptr));
    AppendReportHead(text);
    IExportHost* browser = s_host != nullptr ? s_host->GetActiveExportHost() : nullptr;
    if (browser != nullptr)
        CTabExportCommands::SaveTabSpacedAsciiFile(*browser, text);
}

// Returns the text it built, or an empty string when there is no file, no active tile or a table
// that could not be made. One refused or failed spectrum abandons the whole copy, so the clipboard
// is not given a partial set.
std::string CFullReportView::OnCopySpectraToClipboard()
{
    ChooseColumns();
    std::string text = qx::report::ReportDateLine(std::time(nullptr));
    AppendReportHead(text);
    text += "\r\n\r\n";
    std::vector<int> blocks;
    CSpectrumClipboardText::TileOptions options;
    bool has_browser = false;
    CVamasFile* file = s_host != nullptr ? s_host->GetDocumentFile(GetDocument()) : nullptr;
    // A non-null file implies a non-null host, which is why s_host is used here without a second
    // test.
    if (file == nullptr || !s_host->GetActiveTileBlocks(blocks, options, has_browser))
        return {};
    for (int index : blocks) {
        // An index without a block is passed over and does not count as a failure.
        if (file->GetBlock(index) == nullptr)
            continue;
        std::string table;
        switch (CSpectrumClipboardText::AppendSpectrumTabText(*file, index, options, table)) {
        case CSpectrumClipboardText::Result::Refused:
            qx::Desktop().Message(CSpectrumClipboardText::kTooManyPoints);
            return {};
        case CSpectrumClipboardText::Result::Failed:
            qx::Desktop().Message("Failed to prepare report for export.");
            return {};
        default: break;
        }
        text += table + "\r\n\r\n";
    }
    // Only the clipboard step depends on the browser; the caller gets the text either way.
    if (has_browser)
        CTabExportCommands::PlaceTextOnClipboard(text);
    return text;
}

// Closing comes last because the frame being closed is the one that holds this view.
void CFullReportView::OnAddProfile()
{
    CreateTagProfile(CONCENTRATION);
    if (qx::CFrameWnd* frame = GetParentFrame())
        frame->Close();
}

// Turns the tagged rows of the active selection into a table for one keyword. The checks that
// return 0 all come before the first change to a file, so a 0 means that nothing was stored.
int CFullReportView::CreateTagProfile(int keyword)
{
    if (s_host == nullptr)
        return 0;
    CBlockTransform transform;
    QuantSelection selection;
    if (!s_host->GetActiveSelection(selection) || !s_host->GetActiveTransform(transform))
        return 0;
    // The selection is moved into the collector and must not be read after this line.
    const CQuantRowCollector collector(std::move(selection));
    QuantRows regions, components, rows;
    collector.CollectTaggedQuantRows(transform, regions, components);
    CQuantRowCollector::MatchQuantRows(rows, regions, components);
    std::vector<std::string> names;
    std::vector<CDoubleArray> table;
    if (rows.empty() || !CReportProfile::TagTable(rows, keyword, names, table))
        return 0;
    CVamasFile* file = s_host->GetActiveFile();
    if (file == nullptr)
        return 0;
    // The values are stored before the profile is attempted, so they remain on the active file
    // when no profile results. A return of 1 therefore confirms the stored values, not a new
    // second file.
    file->SetReportValues(table);
    if (const CVamasFile* main = s_host->GetActiveMainFile())
        if (auto profile = CReportProfile::FromTagTable(*main, names, table, std::time(nullptr)))
            s_host->SetActiveSecondFile(std::move(profile));
    return 1;
}
