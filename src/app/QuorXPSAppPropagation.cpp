// Propagation of one block's analysis to the selection of every open file,
// and energy calibration of the selections from each file's active block.
#include "app/AppLibraries.h"
#include "app/QuorXPSApp.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/BlockReplay.h"
#include "processing/Processing.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>

// Walks documents first and the browsers of each document inside, so the targets of one document
// stand together and each entry carries the document number that MarkPropagatedDocuments needs
// later. A block selected in two browsers of the same document is listed twice. The result is
// empty when there are no open browsers or no VAMAS template.
std::vector<CQuorXPSApp::PropagationTarget> CQuorXPSApp::CollectPropagationTargets() const
{
    std::vector<PropagationTarget> targets;
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return targets;
    for (int d = 0; d < open->DocumentCount(); ++d) {
        CVamasFile* file = open->DocumentFile(d);
        if (file == nullptr)
            continue;
        for (int i = 0; i < open->BrowserCount(); ++i) {
            if (open->BrowserDocument(i) != d)
                continue;
            // An index without a block is dropped here, so the file and block pointers of a target
            // are not null.
            for (int index : open->SelectedBlocks(i))
                if (CVamasBlock* block = file->GetBlock(index))
                    targets.push_back({d, file, block});
        }
    }
    return targets;
}

// Works on one target in two stages: copying from the source, which the match option can hold
// back, and then the error simulations, which it cannot. The method is const for the application
// only; the target's block is changed.
void CQuorXPSApp::PropagateToTarget(CVamasBlock* source, const std::array<int, kPropagateOptions>& options,
                                    const PropagationTarget& target) const
{
    CVamasBlock* block = target.block;
    if (source == nullptr || block == nullptr)
        return;
    const CElementLibraries libraries = GetAppElementLibraries();
    // With the match option off, every block takes the copy. With it on, a block that fails
    // Matches skips all the copying and recalculation below but still reaches the Monte Carlo
    // steps.
    if (!options[kPropagateMatch] || block->Matches(source, 0)) {
        // Components normally bring their regions along. With components on and regions off,
        // regions are taken when m_propagate_components_only is false and left out when it is
        // true; in that mode only the regions option itself counts.
        const bool take_regions = m_propagate_components_only
                                      ? options[kPropagateRegions] != 0
                                      : (options[kPropagateRegions] || options[kPropagateComponents]);
        PropagateFrom(*block, source,
                      {.processing = options[kPropagateProcessing] != 0,
                       .regions = take_regions,
                       .components = options[kPropagateComponents] != 0,
                       .fit = options[kPropagateAutoFit] != 0,
                       .iterate = true,
                       .prefit = true},
                      &libraries);
        // The copied regions and components follow the copied calibration.
        if (options[kPropagateProcessing] && (options[kPropagateRegions] || options[kPropagateComponents]))
            RebaseOnCalibrationShift(*block, options[kPropagateRegions], options[kPropagateComponents]);
        // Comes after the copy and the rebase, so the background and areas are worked out from the
        // regions where they finally lie. Propagating annotations alone changes none of these
        // inputs and skips the step.
        if (options[kPropagateProcessing] || options[kPropagateRegions] || options[kPropagateComponents] ||
            options[kPropagateAutoFit]) {
            CalculateBackground(*block);
            CalculateRegionAreas(*block);
        }
        if (options[kPropagateAnnotation])
            PropagateAnnotationsFrom(*block, source);
    }
    // Error bars for every target, matched or not.
    if (options[kPropagateRegionErrors]) {
        // Each simulation has an engine of its own, so nothing is carried over from the previous
        // target or from the region run to the component run.
        CProcessing engine;
        engine.MonteCarloRegions(target.file, block);
        UpdateRegionTotals(*block);
    }
    if (options[kPropagateComponentErrors]) {
        CProcessing engine;
        // These are filled in by the engine that ran the simulation. The calls below are chained,
        // so the analysis runs only when the simulation and both queries succeed; otherwise the
        // step ends without a message. The deviation matrix is asked for as a condition and is not
        // passed on.
        int completed = 0, columns = 0, rows = 0, dimension = 0;
        const double* table = nullptr;
        const double* matrix = nullptr;
        // The components' errors from the 68.3 % region of the replicas, as
        // the page's Monte Carlo stores them, with no result document.
        if (engine.MonteCarloComponents(target.file, block) &&
            engine.GetMonteCarloTable(completed, columns, rows, table) &&
            engine.GetMonteCarloDeviations(dimension, matrix))
            CProcessing::AnalyseMonteCarloComponents(columns, completed, table, block, nullptr);
    }
}

// `done` counts the targets handled from the front of the list, so a propagation that stops part
// way marks only the documents it reached. With targets in documents 0, 0 and 2 and `done` = 2,
// only document 0 is marked.
void CQuorXPSApp::MarkPropagatedDocuments(const std::vector<PropagationTarget>& targets, int done)
{
    if (m_open_browsers == nullptr)
        return;
    std::vector<int> marked;
    // A `done` beyond the end of the list is cut to its size, and zero or less marks nothing.
    for (int t = 0; t < done && t < static_cast<int>(targets.size()); ++t) {
        const int d = targets[static_cast<size_t>(t)].document;
        // Many targets usually share a document; the list of those already marked keeps it to one
        // call for each.
        if (std::find(marked.begin(), marked.end(), d) == marked.end()) {
            marked.push_back(d);
            m_open_browsers->SetDocumentModified(d);
        }
    }
}

void CQuorXPSApp::RescaleAllSpectrumViews()
{
    IOpenBrowsers* open = m_open_browsers;
    if (open == nullptr || !open->HasVamasTemplate())
        return;
    // Browsers without a spectrum view have no tiles to rescale and are passed over.
    for (int i = 0; i < open->BrowserCount(); ++i)
        if (open->HasSpectrumView(i))
            open->RescaleAllTiles(i);
}

namespace {
// The measured energy on `source`: the first component's position (action 1)
// or the peak between start and end (action 0), on the binding-energy scale
// when the text holds "BE". False when there is nothing to measure.
bool MeasureEnergy(CVamasBlock& source, int action, const std::string& calibration, double start, double end,
                   double& measured)
{
    // The scale is chosen by the calibration text alone, wherever "BE" stands in it. The photon
    // energy is fetched only for that scale and plays no part otherwise.
    const bool binding = calibration.find("BE") != std::string::npos;
    double photon = 0.0;
    if (binding)
        source.GetSourceEnergy(photon);
    // Action 1 needs at least one component with a readable position. On failure `measured` keeps
    // the caller's value.
    if (action == 1) {
        double position = 0.0;
        if (source.GetNumberOfComponents() < 1 ||
            !source.GetComponent(0)->GetParameter(CComponent::PARAM_POSITION, position))
            return false;
        // Positions are converted by subtracting from the photon energy: with 1486.6 and a
        // position of 1201.6 the binding energy is 285.0.
        measured = binding ? photon - position : position;
        return true;
    }
    CProcessing engine;
    double position = 0.0;
    // The search runs on the block's own scale, so binding-energy limits are converted first and
    // the result is converted back. With a photon energy of 1486.6, limits of 280 and 290 become
    // 1206.6 and 1196.6, which reverses their order.
    if (!engine.FindPeakPosition(&source, binding ? photon - start : start, binding ? photon - end : end, position))
        return false;
    measured = binding ? photon - position : position;
    return true;
}

// Lists or calibrates `targets` of one browser from the source block `n`.
// True when a block changed.
bool CalibrateTargets(IOpenBrowsers& open, int browser, CVamasFile& file, int n, const std::vector<int>& targets,
                      int action, const std::string& calibration, double start, double end,
                      std::vector<std::string>& file_labels, std::vector<std::string>& block_labels)
{
    CVamasBlock* source = file.GetBlock(n);
    if (source == nullptr)
        return false;
    // Action 8 only lists the targets. It returns false even when labels were added, so the caller
    // neither marks the document as modified nor rescales its views.
    if (action == 8) {
        std::string title = open.DocumentTitle(open.BrowserDocument(browser));
        if (title.empty())
            title = "No File";
        for (int b : targets) {
            const CVamasBlock* block = file.GetBlock(b);
            if (block == nullptr)
                continue;
            std::string label = block->GetBlockIdentifier();
            if (label.empty())
                label = "No Block Id";
            // The source is pointed out in the list only when it is itself among the targets.
            if (b == n)
                label += " [Calib Source]";
            // Both lists grow together, so entry k of one belongs to entry k of the other.
            block_labels.push_back(label);
            file_labels.push_back(title);
        }
        return false;
    }
    if (action != 0 && action != 1)
        return false;
    double measured = 0.0;
    // The text from "A =" onwards is reused for the other blocks, so a calibration without it is
    // refused before any block is touched.
    const size_t accurate = calibration.find("A =");
    if (!MeasureEnergy(*source, action, calibration, start, end, measured) || accurate == std::string::npos)
        return false;
    // Keeps the wanted energy and whatever follows it, and puts the energy measured on the source
    // in front. With 284.6 measured, "Calib M = 284.2 A = 285 BE" becomes "Calib M = 284.6 A = 285
    // BE".
    const std::string measured_text = qx::Format("Calib M = %lg ", measured) + calibration.substr(accurate);
    bool changed = false;
    for (int b : targets) {
        CVamasBlock* block = file.GetBlock(b);
        if (block == nullptr)
            continue;
        // For action 0 the source keeps the calibration exactly as given, while the other blocks
        // get the measured energy and the source's index, such as " vb = 3" for block 3. For
        // action 1 all targets, the source included, get the measured text.
        std::string text;
        if (action == 0 && b == n)
            text = calibration;
        else if (action == 0)
            text = measured_text + qx::Format(" vb = %d", n);
        else
            text = measured_text;
        // The line is marked before it is applied and stored, so the history receives the same
        // text that was applied.
        MarkCalibrationLine(*block, text);
        CProcessing engine;
        engine.ApplyHistoryEntry(text, block);
        block->InsertHistoryEntry(-1, text);
        // Runs after the calibration has been applied, so what is recomputed belongs to the new
        // energy scale.
        RecomputeBlock(*block);
        changed = true;
    }
    return changed;
}

// The block index of `block` in `file`, or -1.
int IndexOf(CVamasFile& file, const CVamasBlock* block)
{
    // Blocks are compared by address, so a block that belongs to another file gives -1 even when
    // its contents are equal.
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b)
        if (file.GetBlock(b) == block)
            return b;
    return -1;
}

// Runs the calibration over every document; `sources` gives each browser's
// pairs of source block and targets.
template <class Sources>
void CalibrateAllFiles(IOpenBrowsers* open, int action, const std::string& calibration, double start, double end,
                       std::vector<std::string>& file_labels, std::vector<std::string>& block_labels, Sources sources)
{
    // Cleared before the checks, so a call that can do nothing also leaves no labels from an
    // earlier one.
    file_labels.clear();
    block_labels.clear();
    if (open == nullptr || !open->HasVamasTemplate())
        return;
    for (int d = 0; d < open->DocumentCount(); ++d) {
        CVamasFile* file = open->DocumentFile(d);
        if (file == nullptr)
            continue;
        // One flag covers all browsers of the document, so a file open in several of them is
        // marked once, after the last calibration.
        bool changed = false;
        for (int i = 0; i < open->BrowserCount(); ++i) {
            if (open->BrowserDocument(i) != d || !open->HasSpectrumView(i))
                continue;
            // `sources` is asked anew for each browser. The |= always evaluates the call, so later
            // pairs are still calibrated after one has reported a change.
            for (const auto& [n, targets] : sources(i, *file))
                changed |= CalibrateTargets(*open, i, *file, n, targets, action, calibration, start, end, file_labels,
                                            block_labels);
        }
        if (changed && (action == 0 || action == 1)) {
            open->SetDocumentModified(d);
            // All spectrum views of the document are rescaled, not just the one that held the
            // source, because they show the same file.
            for (int i = 0; i < open->BrowserCount(); ++i)
                if (open->BrowserDocument(i) == d && open->HasSpectrumView(i))
                    open->RescaleAllTiles(i);
        }
    }
}
}  // namespace

// Gives each browser at most one pair: its active block is the source and its whole selection the
// targets. A browser whose active block is not found in the file contributes nothing.
void CQuorXPSApp::CalibrateAllFilesBySelection(int action, const std::string& calibration, double start, double end,
                                               std::vector<std::string>& file_labels,
                                               std::vector<std::string>& block_labels)
{
    IOpenBrowsers* open = m_open_browsers;
    CalibrateAllFiles(open, action, calibration, start, end, file_labels, block_labels,
                      [open](int i, CVamasFile& file) {
                          std::vector<std::pair<int, std::vector<int>>> sources;
                          const int n = IndexOf(file, open->GetActiveBlock(i));
                          if (n >= 0)
                              sources.emplace_back(n, open->SelectedBlocks(i));
                          return sources;
                      });
}

// Gives each browser one pair for each lead block, whose targets are the selected blocks of its
// own row. A selection led by blocks in three rows is therefore calibrated from three separate
// measurements.
void CQuorXPSApp::CalibrateAllFilesByRow(int action, const std::string& calibration, double start, double end,
                                         std::vector<std::string>& file_labels,
                                         std::vector<std::string>& block_labels)
{
    IOpenBrowsers* open = m_open_browsers;
    CalibrateAllFiles(open, action, calibration, start, end, file_labels, block_labels,
                      [open](int i, CVamasFile& file) {
                          std::vector<std::pair<int, std::vector<int>>> sources;
                          for (int n : open->LeadBlocks(i))
                              if (file.GetBlock(n) != nullptr)
                                  sources.emplace_back(n, open->SelectedBlocksInRow(i, n));
                          return sources;
                      });
}
