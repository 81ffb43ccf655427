#include "shell/MainFrame.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "platform/DesktopReporter.h"
#include "settings/DecimalSettings.h"
#include "dataops/MergeVamasFiles.h"
#include "app/QuorXPSApp.h"
#include "commands/CommandIds.h"
#include "shell/BatchProcessor.h"
#include "shell/QuorXPSDoc.h"
#include "shell/ReportLink.h"
#include "dataops/OpenBrowsers.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "reports/ReportClipBoardSelection.h"
#include "platform/DesktopServices.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"
#include "quant_report/AllFilesReport.h"
#include "platform/StringUtil.h"
#include "rpt/RptOpenDocuments.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "view/PropagateStopDlg.h"
#include "view/QuorXPSView.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr int kBrowserModeBatch = 5;
constexpr const char* kBatchMark = "BATCH PROCESS DOC";

CQuorXPSView* SpectrumViewOf(CQuorXPSDoc& doc)
{
    for (qx::CView* view : doc.GetViews())
        if (auto* spectrum = dynamic_cast<CQuorXPSView*>(view))
            return spectrum;
    return nullptr;
}

// Applies the tile-format companion, then writes the pages as pictures next
// to the target ("<name>_Page001-of-2.svg") and prints them to the default
// printer, as the batch settings ask.
void LayOutBatchPages(CQuorXPSView& view, const std::string& tff, const std::string& target, const CQuorXPSApp& app)
{
    if (!view.ReadTileFormatFile(tff, false, true, false))
        return;
    if (app.m_batch_save_emf)
        view.SavePageMetafilesForFile(target, true);
    if (app.m_batch_print) {
        view.m_print_direct = 1;
        view.PrintView(false);
    }
}

} // namespace

void CMainFrame::AddBatchCommands()
{
    AddCommand(cmd::kBatchProcess, [this] { OnBatchProcess(); });
}

void CMainFrame::OnBatchProcess()
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr)
        return;
    // Files read for the batch take the last answer to the default-angle question.
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Suppress();
    CFileInfoBrowserDlg::FileBrowserMode() = kBrowserModeBatch;
    CFileInfoBrowserDlg dialog;
    dialog.m_tff_print = app->m_batch_print;
    dialog.m_tff_save_emf = app->m_batch_save_emf;
    const int result = dialog.DoModal();
    const std::string& template_path = dialog.m_template_file;

    if (result == CFileInfoBrowserDlg::kSelectId) {
        // A template whose first ".vms" (any case) ends its path opens, laid
        // out by its tile-format companion in every spectrum view.
        if (template_path.size() > 3 && qx::ToLower(template_path).find(".vms") == template_path.size() - 4)
            if (CQuorXPSDoc* doc = CQuorXPSDoc::From(app->OpenVamasDocument(template_path))) {
                CBatchProcessor probe;
                if (probe.LoadTemplate(template_path) && !probe.GetTffPath().empty())
                    for (qx::CView* view : doc->GetViews())
                        if (auto* spectrum = dynamic_cast<CQuorXPSView*>(view))
                            spectrum->LoadPageLayoutFile(probe.GetTffPath());
            }
        return;
    }
    const bool leave_open = result == CFileInfoBrowserDlg::kEndApplyLeaveOpen ||
                            result == CFileInfoBrowserDlg::kEndApplyLeaveOpenPrint;
    const bool close_files = result == CFileInfoBrowserDlg::kEndApplyClose ||
                             result == CFileInfoBrowserDlg::kEndApplyClosePrint;
    if (!leave_open && !close_files)
        return;
    app->m_batch_print = dialog.m_tff_print;
    app->m_batch_save_emf = dialog.m_tff_save_emf;

    std::vector<std::string> names;
    dialog.GetListedFiles(names);
    std::vector<std::string> targets;
    for (const std::string& name : names)
        targets.push_back((std::filesystem::path(dialog.m_browse_folder) / name).string());
    RunBatch(template_path, targets, leave_open, dialog.GetMergeVamasFiles());
}

namespace {

// Runs `job` on a worker thread while the stop dialog shows its progress
// over `total` items; the window stays responsive meanwhile. The job asks
// `stopped` between items ("Stop Now") and reports each item done.
void RunWithStopDialog(int total, const std::function<void(const std::function<bool()>& stopped,
                                                          const std::function<void(int done)>& progress)>& job)
{
    qx::CEvent start_event;
    qx::CEvent stop_event(true);  // stays set once pressed
    CPropagateStopDlg dialog(&start_event, &stop_event);
    dialog.SetRange(0, total);
    // Messages left in the queue after the run touch nothing.
    auto shown = std::make_shared<std::atomic<CPropagateStopDlg*>>(&dialog);
    qx::CWorkerThread worker;
    worker.Start([&, shown] {
        start_event.Wait();
        job([&stop_event] { return stop_event.Poll(); },
            [shown](int done) {
                qx::PostToUiThread([shown, done] {
                    if (CPropagateStopDlg* d = shown->load())
                        d->SetPos(CPropagateStopDlg::kProgressId, done);
                });
            });
        qx::PostToUiThread([shown] {
            if (CPropagateStopDlg* d = shown->load())
                d->EndDialog(qx::IDOK);
        });
    });
    dialog.DoModal();
    shown->store(nullptr);
    // A dialog closed early (or never shown) still lets the job run to its end.
    start_event.Set();
    stop_event.Set();
    worker.Join();
}

} // namespace

bool CMainFrame::RunBatch(const std::string& template_path, std::vector<std::string> targets, bool leave_open,
                          bool merge)
{
    CQuorXPSApp* app = GetQuorXPSApp();
    if (app == nullptr)
        return false;
    namespace fs = std::filesystem;
    std::string extension;
    std::string merged_path;
    std::string merged_title;
    if (!targets.empty()) {
        const fs::path first(targets.front());
        extension = first.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        const std::string folder_name = first.parent_path().filename().string();
        merged_title = folder_name + "_merged_batch_processed";
        // Without a folder name: beside the first target, named after it.
        const std::string& path = targets.front();
        merged_path = folder_name.empty()
                          ? path.substr(0, path.size() > 4 ? path.size() - 4 : 0) + "_merged_batch_processed.vms"
                          : (first.parent_path() / (merged_title + ".vms")).string();
        // A merged file left by an earlier run is not processed again.
        const auto earlier = std::find(targets.begin(), targets.end(), merged_path);
        if (earlier != targets.end())
            targets.erase(earlier);
    }
    const std::string template_name = fs::path(template_path).filename().string();
    const std::string question =
        qx::Format("You are about to process %d files\n with the extension: '%s'\nusing the template file: "
                   "'%s'\n\nProceed?",
                   static_cast<int>(targets.size()), extension.c_str(), template_name.c_str());
    if (qx::Desktop().Message(question, qx::MsgButtons::YesNo, qx::MsgIcon::Question) != qx::MsgAnswer::Yes)
        return false;

    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Suppress();
    CBatchProcessor batch;
    if (!batch.LoadTemplate(template_path)) {
        qx::Desktop().Message(batch.GetError(), qx::MsgButtons::Ok, qx::MsgIcon::Warning);
        return true;
    }
    batch.SetDecimals(rpt::DecimalsOf(GetDecimalSettings()));

    // Instrument files become VAMAS files first, here (a converter may ask
    // something); their entries become the files written. A file that does
    // not convert keeps its entry, and its reading fails in the report.
    // What a conversion told (shown as it was said), its warnings and why it
    // failed go in the report by the file's row.
    {
        qx::WaitCursor wait;
        for (std::string& target : targets)
            if (!qx::EndsWithNoCase(target, ".vms")) {
                const qx::CFileResult converted = app->ConvertFile(target);
                std::vector<std::string> notes = converted.warnings;
                if (!converted.Ok() && !converted.reason.empty())
                    notes.insert(notes.begin(), converted.reason);
                batch.AddConversionNotes(target, notes);
            }
    }

    // The files on worker threads; the rows of the close-files report come
    // from there, the documents the batch opens take the deviations found.
    const bool pages = !batch.GetTffPath().empty() && (app->m_batch_print || app->m_batch_save_emf);
    RunWithStopDialog(static_cast<int>(targets.size()), [&](const auto& stopped, const auto& progress) {
        batch.ProcessFiles(targets, 0, stopped, progress);
    });

    std::string text;
    if (leave_open || pages) {
        for (const CBatchProcessor::Outcome& outcome : batch.GetOutcomes()) {
            CQuorXPSDoc* doc = CQuorXPSDoc::From(app->OpenVamasDocument(outcome.path));
            if (doc == nullptr)
                continue;
            if (CVamasFile* file = doc->GetVamasFile())
                if (!CBatchProcessor::ApplyRegionErrors(outcome, *file))
                    CBatchProcessor::EstimateRegionErrors(*file);
            doc->SetBatchMark(kBatchMark);
            if (!batch.GetTffPath().empty())
                if (CQuorXPSView* view = SpectrumViewOf(*doc))
                    LayOutBatchPages(*view, batch.GetTffPath(), outcome.path, *app);
            doc->UpdateAllViews(nullptr);
            if (!leave_open) {
                // Saved already: the Monte Carlo estimates are not worth a question.
                doc->SetModifiedFlag(false);
                CloseDocument(doc);
            }
        }
    }
    if (leave_open) {
        // The report over the documents still marked by this batch, each
        // re-marked "Done".
        if (IOpenBrowsers* browsers = app->GetOpenBrowsers()) {
            if (batch.HasRptCompanion()) {
                CRptOpenDocuments documents(*browsers);
                rpt::EvaluateRptForMarkedDocuments(documents, kBatchMark, rpt::ReadRptFile(batch.GetRptPath()), text,
                                                   rpt::DecimalsOf(GetDecimalSettings()));
            } else {
                app->ClearSelectionAllFiles(false);
                app->SelectAllBlocksOfMarkedDocuments(kBatchMark);
                CReportLink documents(*this);
                CAllFilesReport::Concentration(documents.GetOpenBrowsers(), 0, text);
            }
        }
    } else if (batch.HasRptCompanion()) {
        text = batch.GetReport();
    }

    qx::CFileResult merge_saved = qx::CFileResult::Done(merged_path);
    if (merge && !merged_path.empty()) {
        CMergeVamasFiles merger(GetAppProgressOwner(), GetAppHelpPath(), GetAppElementLibraries());
        merger.SetReporter(qx::DesktopReporter(), GetAppAngleQuestion());
        std::unique_ptr<CVamasFile> merged = merger.MergeByExpVariable(targets, true);
        if (merged)
            merged->SetReporter(qx::DesktopReporter());
        if (merged && !leave_open) {
            merge_saved = merged->Write(merged_path, GetAppProgressOwner());
        } else if (merged) {
            // Left open: a new document holds it, or it is not written at all.
            if (CQuorXPSDoc* doc = CQuorXPSDoc::From(app->NewVamasDocument())) {
                merge_saved = merged->Write(merged_path, GetAppProgressOwner());
                merged->BuildSpectralRegionList();
                merged->RenumberBlocks();
                doc->SetModifiedFlag(true);
                merged->SetPath(merged_path);
                doc->SetMainVamasFile(merged.release());
                doc->SetTitle(merged_title);
                doc->UpdateAllViews(nullptr);
            }
        }
    }

    // Every target's outcome follows the report, so that no failure passes unseen.
    if (!text.empty())
        text += "\r\n";
    text += batch.SummaryReport();
    if (!merge_saved.Ok())
        text += qx::Format("%s: not saved: %s\t\r\n", merged_path.c_str(), merge_saved.reason.c_str());
    const int not_begun = static_cast<int>(targets.size() - batch.GetOutcomes().size());
    if (not_begun > 0)
        text += qx::Format("Stopped: %d files not processed\t\r\n", not_begun);
    CReportClipBoardSelection::Show(text);
    return true;
}
