/*
 * Exports spectra and images as separated text or 16-bit data, and copies spectra and peak models
 * to the clipboard. Both export commands end in ExportTab, which picks a writer from the scan
 * mode, the path and the options dialog, and sends the output through one stream into an atomic
 * file writer. That writer is opened before anything is produced and ends in Commit or Discard.
 * Each command keeps its own layout, passed in by reference, while the file-name code is shared.
 * The clipboard commands build their whole text first and place it in a second step.
 */
#include "reports/export/TabExportCommands.h"

#include "settings/ReportSettings.h"
#include "exports/ExportStream.h"
#include "exports/ImageProfileWriter.h"
#include "exports/SeparateTableFiles.h"
#include "exports/SpectraTableWriter.h"
#include "exports/SpectrumClipboardText.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "reports/export/ExportHost.h"
#include "reports/export/TabSpacedExportDlg.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <exception>
#include <filesystem>
#include <system_error>

// Zero is the "Rows of Tables" layout, so that button is preselected until a dialog is confirmed.
int CTabExportCommands::s_selection_layout = 0;
int CTabExportCommands::s_tiles_layout = 0;

namespace {

void Tell(const char* text) { qx::Desktop().Message(text); }

char SeparatorFor(const std::string& path)
{
    // The two spellings are matched exactly and anywhere in the path: "a.csv" and "a.CSV" give a
    // comma, "a.Csv" gives a TAB.
    return qx::Contains(path, ".csv") || qx::Contains(path, ".CSV") ? ',' : '\t';
}

// The header text without carriage returns, TABs turned into commas for
// CSV, followed by LF CR LF CR.
void WriteHeader(CExportStream& out, const std::string& header)
{
    if (header.empty())
        return;
    std::string text;
    text.reserve(header.size());
    for (char c : header) {
        // In text mode the stream adds a CR to each line feed, so a CR kept from the header would
        // come out doubled.
        if (c == '\r')
            continue;
        text.push_back(c == '\t' && out.GetSeparator() == ',' ? ',' : c);
    }
    out.Raw(text);
    // In text mode each line feed becomes CR LF: CR LF CR CR LF CR in the file.
    out.Raw("\n\r\n\r");
}

// The file-name code of the separate-files layout, shared by both commands.
int& FileNameCode()
{
    // Holds the code for the program run when there are no settings. Returning a reference lets
    // the caller assign through the same function, whichever place is in use.
    static int fallback = 0;
    CReportSettings* settings = GetReportSettings();
    return settings != nullptr ? settings->m_tab_ascii_filename_mode : fallback;
}

}  // namespace

// The variable written steers the ending: 1 for a finished writer, 0 for a refused or failed one,
// -1 when none ran. Messages, commit and result all follow from it together with earlier_file.
int CTabExportCommands::ExportTab(IExportHost& host, const std::string& path, int sixteen_bit,
                                  const std::string& header, const std::vector<int>& blocks, bool selection,
                                  int& remembered_layout)
{
    const char separator = SeparatorFor(path);
    // An export that stops before any table (no document, a cancelled
    // dialog) leaves the header alone in a new file but never replaces an
    // earlier file with it.
    std::error_code ec;
    // Asked before the writer is opened, so the answer concerns a file from before this export.
    // With the error code passed in, a failed lookup yields false instead of throwing.
    const bool earlier_file = std::filesystem::exists(path, ec);
    qx::CAtomicFileWriter writer(path);
    if (!writer.Open()) {
        Tell(kOpenFailed);
        return 0;
    }
    // Text mode is switched off for 16-bit output, where turning line-feed bytes into CR LF would
    // corrupt the numbers.
    CExportStream out(separator, !sixteen_bit);
    out.SetWriter(&writer);
    int result = 0;
    bool keep = false;
    try {
        // Written before the document is even looked at, which is why an export that stops early
        // still has the header to leave behind.
        WriteHeader(out, header);
        CVamasFile* file = host.GetExportFile();
        int written = -1;  // a writer's result; -1 when no writer ran
        // The writers of a list of blocks refuse an empty list; those of the
        // browser selection write their empty tables.
        const bool no_list = blocks.empty() && !selection;
        if (file == nullptr) {
            written = -1;
        } else if (const CVamasExp& experiment = file->GetExperiment();
                   experiment.GetScanMode() == kScanIrregular && experiment.GetExperimentMode() == kModeSDPSV) {
            written = no_list ? 0 : CImageProfileWriter(*file, out).WriteIrregularProfiles(blocks);
        } else if (experiment.GetScanMode() == kScanMapping) {
            written = CImageProfileWriter(*file, out).WriteImageMatrices(sixteen_bit, blocks);
        } else {
            CBlockTransform transform;
            if (!host.HasSpectrumView()) {
                written = 0;
            } else {
                // The result may be ignored: without an active tile the transform stays as it was
                // constructed.
                host.GetActiveTileTransform(transform);
                CSpectraTableWriter tables(*file, transform, out);
                // A path holding "rowformat" in any letter case settles the layout by itself and
                // skips the dialog.
                if (qx::Contains(qx::ToUpper(path), "ROWFORMAT")) {
                    written = no_list ? 0 : tables.WriteColumnOfTables(0, blocks);
                } else {
                    CTabSpacedExportDlg dialog;
                    dialog.m_layout = remembered_layout;
                    dialog.SetFileNameCode(FileNameCode());
                    if (dialog.DoModal() == qx::IDOK) {
                        // Stored after OK alone, so a cancelled dialog does not change what this
                        // command offers next time.
                        remembered_layout = dialog.m_layout;
                        if (no_list) {
                            written = 0;
                        } else if (dialog.m_layout == CTabSpacedExportDlg::kColumnsOfTables) {
                            written = tables.WriteColumnOfTables(1, blocks);
                        } else if (dialog.m_layout == CTabSpacedExportDlg::kSeparateFiles) {
                            // The name code is kept just for this layout; check boxes changed
                            // under another layout are forgotten.
                            FileNameCode() = dialog.GetFileNameCode();
                            written = CSeparateTableFiles::Write(*file, transform, out,
                                                                 CSeparateTableFiles::BaseFromPath(path),
                                                                 FileNameCode(), blocks);
                        } else {
                            written = tables.WriteRowOfTables(blocks);
                        }
                    }
                }
            }
        }
        // A writer that stops leaves what it wrote in a new file; an
        // earlier file is never replaced by a part of an export.
        if (written == 0)
            Tell(kWriteFailed);
        if (written == 1 || !earlier_file) {
            out.Flush();
            keep = writer.Commit();
            // When written is 0, kWriteFailed has already been shown, so a failed commit adds no
            // second message.
            if (!keep && written != 0)
                Tell(kStreamFailed);
        }
        // A dialog cancelled with a file present leaves written at -1 and returns 1, since nothing
        // failed; a missing file returns 0.
        if (file == nullptr || written == 0 || (written == 1 && !keep))
            result = 0;
        else
            result = 1;
    } catch (const std::exception&) {
        Tell(kStdFailed);
        result = 0;
    } catch (...) {
        Tell(kUnknownFailed);
        result = 0;
    }
    // Exceptions arrive here too. As keep turns true just by a successful Commit, all uncommitted
    // output is dropped.
    if (!keep)
        writer.Discard();
    return result;
}

int CTabExportCommands::ExportDisplayedTilesTab(IExportHost& host, const std::string& path, int sixteen_bit,
                                                const std::string& header, const std::vector<int>& blocks)
{
    return ExportTab(host, path, sixteen_bit, header, blocks, false, s_tiles_layout);
}

int CTabExportCommands::ExportSelectionTab(IExportHost& host, const std::string& path, int sixteen_bit,
                                           const std::string& header)
{
    // Passing true lets an empty browser selection through to the table writers, unlike an empty
    // list of tiles.
    return ExportTab(host, path, sixteen_bit, header, host.GetSelectedBlocks(), true, s_selection_layout);
}

void CTabExportCommands::SaveTabSpacedAsciiFile(IExportHost& host, const std::string& header)
{
    CVamasFile* file = host.GetExportFile();
    if (file == nullptr)
        return;
    int sixteen_bit = 0;
    // The question is put for mapping experiments alone; for others the test stops before Ask.
    if (file->GetExperiment().GetScanMode() == kScanMapping && qx::Desktop().Ask("Export as 16-bit binary integers?"))
        sixteen_bit = 1;
    qx::FileDialogSpec spec;
    spec.title = "Save as CSV or Tab-Spaced Spectra";
    spec.filter = "Text (*.CSV)|*.CSV|Text (*.TXT)|*.TXT|All Files (*.*)|*.*||";
    const std::optional<std::string> path = qx::Desktop().ChooseSaveFile(spec);
    // The export tells what failed itself.
    if (path && !path->empty())
        static_cast<void>(ExportSelectionTab(host, *path, sixteen_bit, header));
}

void CTabExportCommands::PlaceTextOnClipboard(const std::string& text)
{
    if (text.empty())
        return;
    if (!qx::Desktop().SetClipboardText(text))
        Tell("Failed to place Text on clip board");
}

void CTabExportCommands::CopySpectraToClipboard(IExportHost& host)
{
    CVamasFile* file = host.GetExportFile();
    if (file == nullptr || !host.HasSpectrumView())
        return;
    const int block = host.GetActiveBlockIndex();
    // Without an active tile the index is -1, and the command ends without a message.
    if (block < 0 || file->GetBlock(block) == nullptr)
        return;
    std::string text;
    switch (CSpectrumClipboardText::AppendSpectrumTabText(*file, block, host.GetActiveTileOptions(), text)) {
    // Both results may share this path, because an empty text leaves the clipboard as it is.
    case CSpectrumClipboardText::Result::Appended:
    case CSpectrumClipboardText::Result::NothingAppended:
        PlaceTextOnClipboard(text);
        break;
    case CSpectrumClipboardText::Result::Refused:
        Tell(CSpectrumClipboardText::kTooManyPoints);
        break;
    case CSpectrumClipboardText::Result::Failed:
        Tell("Failed to prepare report for export.");
        break;
    }
}

void CTabExportCommands::CopyPeakModelToClipboard(IExportHost& host)
{
    CVamasFile* file = host.GetExportFile();
    if (file == nullptr)
        return;
    std::string text;
    bool built = false;
    if (host.HasSpectrumView()) {
        const int block = host.GetActiveBlockIndex();
        // A negative index counts as built with an empty text, so a view without an active tile
        // gives no message. A frame without a spectrum view leaves built false and does give one.
        built = block < 0 || CSpectrumClipboardText::BuildPeakModelTabText(*file, block, host.GetActiveTileOptions(),
                                                                            kPeakModelStep, text);
    }
    if (built)
        PlaceTextOnClipboard(text);
    else
        Tell("Failed to prepare Peak Model report for export.");
}
