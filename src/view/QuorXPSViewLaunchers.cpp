/*
 * Copies processing, regions, components and annotations from a source block to the selected
 * blocks, and starts the peak fits that run from this view. PropagateToSelection uses the active
 * block as source, while PropagateAndMatch runs once for each distinctly labelled block of the
 * active tile. Both get the user's answers through ChoosePropagation and store them in
 * m_propagate_options and PropagationReportMode. StartPropagationThread and ReportAfterPropagation
 * read those members, so they must be set before the run starts. The commands that start work give
 * up at once while a worker is running.
 */
#include "app/AppLibraries.h"
#include "platform/DesktopReporter.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "fit/blocks/BlockFit.h"
#include "view/QuorXPSView.h"

#include "app/QuorXPSApp.h"
#include "fit/blocks/PasteAndFit.h"
#include "processing/BlockPropagation.h"
#include "platform/DesktopServices.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "browser/dialogs/BrowserOperations.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"

#include <algorithm>

int CQuorXPSView::PropagationReportMode = 0;
// Has to be set before propagation is used: while it is empty, both propagation commands end
// without changing a block.
std::function<bool(CQuorXPSView::PropagationChoice&)> CQuorXPSView::ChoosePropagation;

namespace {
// Entries of the propagation options.
enum : int {
    // These are positions in the options array and must agree with the order of the flags in
    // RunBrowserOperations. Positions 3 and 4 hold the error bar choices there and are not tested
    // by name here.
    kOptProcessing = 0,
    kOptRegions = 1,
    kOptComponents = 2,
    kOptAnnotation = 5,
    kOptMatch = 6,
    kOptAutoFit = 7,
};
constexpr int kMatchSpeciesAndTransition = 0;

// Matching and automatic fitting do not count, since neither copies anything from the source by
// itself.
bool AnyContentOption(const std::array<int, 8>& options)
{
    return options[kOptProcessing] || options[kOptRegions] || options[kOptComponents] || options[kOptAnnotation];
}
}  // namespace

// Applies the stored options from source to each target and returns the worker's result, or 0 when
// there is nothing to do. With the program's browsers present the targets come from the
// application; otherwise they are the selected blocks of this view's own file.
int CQuorXPSView::StartPropagationThread(CVamasBlock* source)
{
    CVamasFile* file = nullptr;
    if (!m_browser || !source || !GetVamasFile(file))
        return 0;
    // With the program's windows: the selection of every open file.
    if (CQuorXPSApp* app = GetQuorXPSApp(); app != nullptr && app->GetOpenBrowsers() != nullptr) {
        const std::vector<CQuorXPSApp::PropagationTarget> targets = app->CollectPropagationTargets();
        if (targets.empty()) {
            RefreshSheets();
            return 0;
        }
        // The worker gets its own copy of the options, but targets is captured by reference, so
        // RunWorker must not return before its last item has finished.
        const std::array<int, 8> options = m_propagate_options;
        const int done = RunWorker(static_cast<int>(targets.size()), [app, source, &targets, options](int item) {
            app->PropagateToTarget(source, options, targets[static_cast<size_t>(item)]);
        });
        // A negative result skips the marking and rescaling, but the sheets are refreshed in
        // either case.
        if (done >= 0) {
            app->MarkPropagatedDocuments(targets, done);
            app->RescaleAllSpectrumViews();
        }
        RefreshSheets();
        return done;
    }
    std::vector<int> targets;
    // Indices without a block are dropped first, so they do not count towards the worker's items.
    for (int index : m_browser->GetSelectedBlocks())
        if (file->GetBlock(index))
            targets.push_back(index);
    int done = 0;
    if (!targets.empty()) {
        const std::array<int, 8> options = m_propagate_options;
        const CElementLibraries libraries = GetAppElementLibraries();
        done = RunWorker(static_cast<int>(targets.size()), [file, source, &targets, options, &libraries](int item) {
            CVamasBlock* target = file->GetBlock(targets[item]);
            // The source may be part of the selection and must not be propagated onto itself.
            if (!target || target == source)
                return;
            // With matching on, a block of another species or transition is left untouched.
            if (options[kOptMatch] && !target->Matches(source, kMatchSpeciesAndTransition))
                return;
            PropagateFrom(*target, source,
                          {.processing = options[kOptProcessing] != 0,
                           .regions = options[kOptRegions] != 0,
                           .components = options[kOptComponents] != 0,
                           .fit = options[kOptAutoFit] != 0,
                           .prefit = true},
                          &libraries);
            if (options[kOptAnnotation])
                PropagateAnnotationsFrom(*target, source);
        });
        if (done >= 0)
            RescaleAllTiles(false);
    }
    RefreshSheets();
    return done;
}

// Stores the answers before the warning, so declining it stops the run but keeps the new options
// for the next dialog. The warning appears when a report is requested while options that change
// the target blocks are also on.
bool CQuorXPSView::AskPropagation(PropagationChoice& choice)
{
    if (!ChoosePropagation || !ChoosePropagation(choice))
        return false;
    m_propagate_options = choice.options;
    PropagationReportMode = choice.report_mode;
    if (PropagationReportMode != 0 && AnyContentOption(m_propagate_options) &&
        !qx::Desktop().Ask("Warning: Propagate options are active.\n\nContinue?"))
        return false;
    return true;
}

void CQuorXPSView::PropagateToSelection()
{
    CVamasBlock* source = nullptr;
    if (!GetActiveBlock(source) || !source || IsWorkerRunning())
        return;
    PropagationChoice choice;
    choice.source = source;
    choice.source_text = "Source: " + (source->GetBlockIdentifier().empty() ? std::string("No Name")
                                                                            : source->GetBlockIdentifier());
    choice.options = m_propagate_options;
    choice.report_mode = PropagationReportMode;
    choice.all_match = SelectionMatches(source);
    choice.blocks = SelectedBlockNames();
    if (!AskPropagation(choice))
        return;
    // Matching would skip the differing blocks, so the question is needed only when it is off, the
    // selection is mixed, and regions or components are to be copied.
    if (!choice.all_match && !m_propagate_options[kOptMatch] &&
        (m_propagate_options[kOptRegions] || m_propagate_options[kOptComponents]) &&
        !qx::Desktop().Ask("You are about to propagate regions/components to spectra\n of different "
                           "Element/Transition.\n\nContinue?"))
        return;
    // Saved after the last question, so a cancelled command leaves the last used slot as it was.
    SaveTileList(kLastUsedSlot);
    for (CTileDisplay& tile : m_tiles)
        tile.ClearToggleLabel();
    StartPropagationThread(source);
    ReportAfterPropagation();
}

void CQuorXPSView::ReportAfterPropagation()
{
    // Report choice 1 regions, 2 components, 3 both (report kind 0).
    if (!m_sheets || PropagationReportMode < 1 || PropagationReportMode > 3)
        return;
    // Mode 3, for both, becomes kind 0, while 1 and 2 pass through unchanged. The report does not
    // depend on how many blocks the propagation reached.
    const int kind = PropagationReportMode == 3 ? 0 : PropagationReportMode;
    std::string text;
    if (m_sheets->ReportAllFilesConcentration(kind, text) && !text.empty())
        m_sheets->ShowReport(text);
}

void CQuorXPSView::PropagateAndMatch()
{
    CVamasBlock* active = nullptr;
    CVamasFile* file = nullptr;
    std::vector<int> sources;
    if (!m_view_document || !GetVamasFile(file) || !GetActiveBlock(active) || !active || IsWorkerRunning() ||
        !GetActiveTileDistinctLabelBlocks(sources) || sources.empty())
        return;
    PropagationChoice choice;
    std::string names;
    for (int index : sources)
        if (const CVamasBlock* block = file->GetBlock(index))
            names += block->GetBlockIdentifier() + "; ";
    choice.source_text = "Source: " + (names.empty() ? std::string("No Name") : names);
    choice.options = m_propagate_options;
    // Matching is switched on for the dialog and again after it, so clearing it there has no
    // effect. Without it each source in turn would be propagated to all selected blocks, over what
    // the sources before it had left there.
    choice.options[kOptMatch] = 1;
    choice.report_mode = PropagationReportMode;
    choice.all_match = SelectionMatches(active);
    choice.blocks = SelectedBlockNames();
    if (!ChoosePropagation || !ChoosePropagation(choice))
        return;
    m_propagate_options = choice.options;
    m_propagate_options[kOptMatch] = 1;
    PropagationReportMode = choice.report_mode;
    if (PropagationReportMode != 0 && AnyContentOption(m_propagate_options) &&
        !qx::Desktop().Ask("Warning: Propagate options are active.\n\nContinue?"))
        return;
    for (int index : sources)
        if (CVamasBlock* block = file->GetBlock(index))
            StartPropagationThread(block);
    ReportAfterPropagation();
}

bool CQuorXPSView::RunBrowserOperations(PropagationChoice& choice)
{
    CBrowserOperations dialog(choice.source);
    // The order is that of the options array: entry k is loaded from and saved to options[k].
    bool* const flags[8] = {&dialog.m_processing,        &dialog.m_regions,         &dialog.m_components,
                            &dialog.m_region_error_bars, &dialog.m_comp_error_bars, &dialog.m_annotation,
                            &dialog.m_match_species,     &dialog.m_auto_fit};
    for (std::size_t k = 0; k < 8; ++k)
        *flags[k] = choice.options[k] != 0;
    // The function returns a reference to the dialog's own setting, which is filled before the
    // dialog opens and read back after OK. After a cancel the caller's options and report mode are
    // unchanged.
    CBrowserOperations::QuantificationChoice() = choice.report_mode;
    dialog.m_source_text = choice.source_text;
    // The dialog lists the selection of every open file's browser; a view
    // whose browser is none of them lists its own selection.
    if (dialog.m_block_ids.empty()) {
        for (const auto& [block, file] : choice.blocks) {
            dialog.m_block_ids.push_back(block);
            dialog.m_file_labels.push_back(file);
        }
    } else {
        choice.all_match = dialog.m_all_match;
    }
    if (dialog.DoModal() != qx::IDOK)
        return false;
    for (std::size_t k = 0; k < 8; ++k)
        choice.options[k] = *flags[k] ? 1 : 0;
    choice.report_mode = CBrowserOperations::QuantificationChoice();
    return true;
}

std::vector<std::pair<std::string, std::string>> CQuorXPSView::SelectedBlockNames() const
{
    std::vector<std::pair<std::string, std::string>> names;
    CVamasFile* file = nullptr;
    if (!m_browser || !GetVamasFile(file))
        return names;
    // Each name is paired with the file name without its folder, so "/data/scan.vms" is listed as
    // "scan.vms".
    const std::string path = m_view_document->GetPathName();
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int index : m_browser->GetSelectedBlocks())
        if (const CVamasBlock* block = file->GetBlock(index))
            names.emplace_back(block->GetBlockIdentifier(), name);
    return names;
}

bool CQuorXPSView::SelectionMatches(const CVamasBlock* source) const
{
    CVamasFile* file = nullptr;
    // True also stands for nothing to compare, as with an empty selection, so no mismatch warning
    // follows.
    if (!source || !m_browser || !GetVamasFile(file))
        return true;
    for (int index : m_browser->GetSelectedBlocks())
        if (const CVamasBlock* block = file->GetBlock(index); block && !block->Matches(source, kMatchSpeciesAndTransition))
            return false;
    return true;
}

int CQuorXPSView::StartPasteAndFitThread(int mode)
{
    (void)mode;
    CVamasBlock* reference = nullptr;
    CVamasFile* file = nullptr;
    std::vector<std::vector<int>> tiles;
    if (!m_view_document || !GetActiveBlock(reference) || !reference || !GetVamasFile(file) ||
        !GetTilesBlockIndices(tiles) || IsWorkerRunning())
        return 0;
    // CPasteAndFit supplies the number of items and the step for each; the lambda only runs them
    // on this view's worker.
    return CPasteAndFit::Run(*file, *reference, tiles, [this](int items, const std::function<bool(int)>& step) {
        return RunWorkerReporting(items, step);
    }, qx::DesktopReporter());
}

void CQuorXPSView::FitActiveBlockComponents()
{
    CVamasBlock* block = nullptr;
    if (!GetActiveBlock(block) || !block || block->GetNumberOfComponents() == 0 || IsWorkerRunning())
        return;
    // The call with 1 checks the constraints, and the call with 0 adjusts them once the user
    // agrees. Declining does not stop the fit.
    if (!ConstrainComponentsToRegions(*block, 1) &&
        qx::Desktop().Ask("At least one Component is NOT constrained to be within a region.\nAdjust Component Position "
                          "Constraints?"))
        ConstrainComponentsToRegions(*block, 0);
    // The model is stored before the links are flattened and the fit changes the components.
    block->StorePeakModel();
    int failing = -1;
    block->FlattenComponentLinks(failing);
    FitComponents(*block, 1, nullptr, 0, 1);
    // Background, areas and concentrations are worked out again after the fit, so that the sheet
    // refreshed below shows values for the new components.
    CalculateBackground(*block, 0);
    CalculateRegionAreas(*block);
    CalculateComponentConcentrations(*block);
    if (m_sheets)
        m_sheets->SelectQuantificationRows(-1, -1, false);
    if (m_view_document)
        m_view_document->SetModified(true);
    Invalidate();
}
