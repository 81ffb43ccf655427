/*
 * Turns the files chosen in the file browser dialog into opened, merged or extended VAMAS
 * documents. The dialog's return code picks the action, and the static browser mode is set before
 * the dialog is built. Conversion works in place on the vector of paths, so the later steps see
 * the converted names in the same order. A failed conversion stops a merge, while plain opening
 * carries on with the other files. ConvertCommands() has to run before the dialog, because the
 * settings callback uses the dispatcher it makes.
 */
#include "shell/QuorXPSShell.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "commands/CommandIds.h"
#include "dataops/MergeVamasFiles.h"
#include "platform/DesktopReporter.h"
#include "processing/BlockPropagation.h"
#include "shell/ConversionLink.h"
#include "shell/MainFrame.h"
#include "shell/QuorXPSDoc.h"
#include "browser/dialogs/FileInfoBrowserDlg.h"
#include "shell/ConvertCommands.h"
#include "convert/ConvertDispatcher.h"
#include "convert/InputFilter.h"
#include "platform/DesktopReporter.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/DefaultAngleQuestion.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace {
// The VAMAS file a conversion of `path` writes: its extension replaced by ".vms".
std::string ConvertedVamasName(const std::string& path)
{
    // A dot counts only after the last slash: "/d.1/run" becomes "/d.1/run.vms", while
    // "/d/a.b.raw" becomes "/d/a.b.vms". A path that already ends in ".vms" comes back unchanged.
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".vms";
    return path.substr(0, dot) + ".vms";
}

// One file opens; several merge into a new document after the row-label
// question, by experimental variable ("Combine Files") or by original index.
void OpenOrMergeChosen(CQuorXPSShell& shell, CConversionLink& link, const std::vector<std::string>& paths,
                 bool by_exp_variable)
{
    if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
        angle->Rearm();
    // An empty list falls through both branches. The label question is asked only when there are
    // at least two files to merge.
    if (paths.size() == 1) {
        shell.OpenVamasDocument(paths.front());
    } else if (paths.size() > 1) {
        const bool labels = qx::Desktop().Ask("Transfer existing row labels?");
        link.MergeIntoNewDocument(paths, by_exp_variable, labels);
    }
}

bool PathExists(const std::string& path)
{
    // The error_code form reports trouble without throwing; a path that cannot be examined yields
    // false and so counts as not there.
    std::error_code error;
    return std::filesystem::exists(path, error);
}
}  // namespace

void CQuorXPSShell::AddFileBrowserCommands()
{
    AddCommand(cmd::kBrowseFiles, [this] { OnBrowseFiles(); });
    AddCommand(cmd::kConvertAndMergeNoSort, [this] { ConvertAndMerge(true); });
    AddCommand(cmd::kOpenAndMergeNoSort, [this] { ConvertAndMerge(false); });
}

void CQuorXPSShell::OnBrowseFiles()
{
    ConvertCommands();  // makes the dispatcher
    CFileInfoBrowserDlg::FileBrowserMode() = 0;
    CFileInfoBrowserDlg dlg;
    dlg.m_default_settings = [this] {
        qx::CDesktopReporter reporter;
        CInputFilter(m_dispatcher->GetFilterSettings(), reporter).RunPairedDataDialog(1);
    };
    const int code = dlg.DoModal();
    if (code != qx::IDOK && code != CFileInfoBrowserDlg::kMergeId && code != CFileInfoBrowserDlg::kCombineId)
        return;
    std::vector<std::string> paths;
    dlg.GetSelectedFiles(paths);
    qx::WaitCursor wait;
    if (code == qx::IDOK) {
        if (CDefaultAngleQuestion* angle = GetAppAngleQuestion())
            angle->Rearm();
        std::vector<std::string> report;
        // Each file is converted and opened on its own, so one failure does not hold back the
        // rest. Messages gather in the report and are shown together after the loop.
        for (std::string& path : paths)
            if (ConvertCommands().ConvertForOpening(path, 0, report) && !path.empty())
                OpenVamasDocument(path);
        CConvertCommands::ShowReport(report);
        return;
    }
    if (ConvertForMerging(paths, 0, false))
        OpenOrMergeChosen(*this, *m_conversion_link, paths, code == CFileInfoBrowserDlg::kCombineId);
}

bool CQuorXPSShell::ConvertForMerging(std::vector<std::string>& paths, int filter_option, bool reuse)
{
    // Every failure is said once, as the Convert command says it; a merge
    // of files of which one failed does not take place.
    std::vector<std::string> report;
    bool failed = false;
    for (std::string& path : paths) {
        // With reuse, an existing converted file takes the place of the path and no conversion
        // runs. Otherwise the call must stay to the left of "|| failed": with the operands
        // swapped, the first failure would short-circuit the later conversions and their messages
        // would be missing from the report.
        if (const std::string vamas = ConvertedVamasName(path); reuse && PathExists(vamas))
            path = vamas;
        else
            failed = !ConvertCommands().ConvertForOpening(path, 0, report, filter_option) || failed;
    }
    CConvertCommands::ShowReport(report);
    return !failed;
}

void CQuorXPSShell::ConvertAndMerge(bool convert_first)
{
    ConvertCommands();
    int& mode = CFileInfoBrowserDlg::FileBrowserMode();
    const int remembered = mode;
    // Modes 0 to 4 and 9 survive when converting first; in all other cases the dialog runs in mode
    // 10. With 3 remembered, converting keeps 3, and merging only uses 10 and then puts 3 back.
    // With 7 remembered, the mode becomes 10 and is not put back.
    const bool file_type_mode = (remembered >= 0 && remembered <= 4) || remembered == 9;
    if (!convert_first || !file_type_mode)
        mode = 10;
    // The kept mode comes back on every way out when only merging.
    struct RestoreMode {
        // A reference to the static mode, so the destructor writes to the mode itself and not to a
        // copy.
        int& mode;
        int value;
        bool active;
        ~RestoreMode()
        {
            if (active)
                mode = value;
        }
    } restore{mode, remembered, !convert_first && file_type_mode};

    CFileInfoBrowserDlg dlg;
    dlg.m_default_settings = [this] {
        qx::CDesktopReporter reporter;
        CInputFilter(m_dispatcher->GetFilterSettings(), reporter).RunPairedDataDialog(1);
    };
    const int code = dlg.DoModal();
    if (code != qx::IDOK && code != CFileInfoBrowserDlg::kMergeId && code != CFileInfoBrowserDlg::kCombineId &&
        code != CFileInfoBrowserDlg::kAddToActiveId)
        return;
    std::vector<std::string> paths;
    std::vector<int> numbers;
    dlg.GetSelectedFiles(paths);
    dlg.GetSelectionNumbers(numbers);
    // Ordered before any conversion; ConvertForMerging replaces entries where they stand, so this
    // order reaches the merge.
    CFileInfoBrowserDlg::SortBySelectionNumbers(paths, numbers);
    qx::WaitCursor wait;
    if (convert_first) {
        int existing = 0;
        // With five files chosen, two of which have a ".vms" beside them, existing is 2 and
        // missing is 3. The question comes up only when existing is above zero.
        for (const std::string& path : paths)
            existing += PathExists(ConvertedVamasName(path)) ? 1 : 0;
        const int missing = static_cast<int>(paths.size()) - existing;
        if (existing > 0) {
            const std::string question =
                qx::Format("Number of Files NOT yet converted = %d.\nNumber of EXISTING VAMAS Files corresponding to "
                           "selected Files = %d\n\n",
                           missing, existing) +
                "Only selected files without EXISTING corresponding VAMAS files will be converted.\n\n\n"
                "Continue Converting Selected Files?";
            if (!qx::Desktop().Ask(question))
                return;
        }
        // Reuse is on here to keep to the question's wording: files with an existing VAMAS file
        // are not converted again.
        if (!ConvertForMerging(paths, 1, true))
            return;
    }
    // IDOK matches neither branch, so after it nothing is opened or merged here.
    if (code == CFileInfoBrowserDlg::kMergeId || code == CFileInfoBrowserDlg::kCombineId)
        OpenOrMergeChosen(*this, *m_conversion_link, paths, code == CFileInfoBrowserDlg::kCombineId);
    else if (code == CFileInfoBrowserDlg::kAddToActiveId && !paths.empty())
        AddToActiveFile(paths);
}

void CQuorXPSShell::AddToActiveFile(const std::vector<std::string>& paths)
{
    CMergeVamasFiles merge(GetAppProgressOwner(), GetAppHelpPath(), GetAppElementLibraries());
    merge.SetReporter(qx::DesktopReporter(), GetAppAngleQuestion());
    std::unique_ptr<CVamasFile> merged = merge.MergeByExpVariable(paths, true);
    CQuorXPSDoc* doc = m_main ? m_main->GetActiveVamasDocument() : nullptr;
    CVamasFile* file = doc ? doc->GetVamasFile() : nullptr;
    if (!merged || !file)
        return;
    // Blocks are taken over only when both the experiment mode and the scan mode of the two files
    // agree.
    if (merged->GetExperiment().GetExperimentMode() == file->GetExperiment().GetExperimentMode() &&
        merged->GetExperiment().GetScanMode() == file->GetExperiment().GetScanMode()) {
        for (int b = 0; b < merged->GetNumberOfBlocks(); ++b)
            if (CVamasBlock* block = merged->GetBlock(b))
                AppendBlockWithAnalysis(*file, *block, 0);
    }
    // Rebuilt once after the loop, so that the region list takes in the appended blocks before the
    // views redraw.
    file->BuildSpectralRegionList();
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr);
}
