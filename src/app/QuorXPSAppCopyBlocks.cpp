/*
 * Copies selected blocks from several files into one VAMAS file, either appended to its existing
 * blocks or as the content of a new document. Both entry points count the compatible blocks,
 * enlarge the target by that number and let a shared routine fill the new places in order. That
 * routine carries the running state: the next free position, the scan mode that later sources must
 * share, and the base for incremented label values. If it fails or throws a VAMAS exception, the
 * caller sets the block count back.
 */
#include "app/QuorXPSApp.h"

#include "app/AppLibraries.h"
#include "platform/Reporter.h"
#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>

namespace {


bool ValidBlock(const CVamasFile& file, int block) { return file.GetBlock(block) != nullptr; }

std::string FileNameOf(const std::string& path)
{
    // Both separators count, whatever the platform: "data\run1.vms" and "data/run1.vms" both give
    // "run1.vms".
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the selected blocks of the fitting sources into target blocks
// first..; the base of the incremented label values starts at `base`.
// A new target takes its modes from the first source.
bool CopyInto(CVamasFile& target, int first, const std::vector<CQuorXPSApp::SelectedBlocks>& sources,
              bool processed_only, bool increment, double base, bool numbered, bool new_target, bool no_file_name)
{
    // The libraries order the region names and replay the copied processing.
    target.SetLibraries(GetAppElementLibraries());
    const CElementLibraries& libraries = target.GetLibraries();
    CVamasExp& header = target.GetExperiment();
    int copied = 0;
    // An existing target already has its modes, so even the first source is checked against them.
    bool modes_set = !new_target;
    for (const CQuorXPSApp::SelectedBlocks& source : sources) {
        if (source.file == nullptr || source.blocks.empty())
            continue;
        CVamasFile& from = *source.file;
        if (!modes_set) {
            header.SetExperimentMode(from.GetExperiment().GetExperimentMode());
            header.SetScanMode(from.GetExperiment().GetScanMode());
            target.SetSourceAnalyserAngle(from.GetSourceAnalyserAngle());
            std::vector<std::string> lines;
            from.GetExperiment().GetCommentLines(lines);
            for (const std::string& line : lines)
                if (line.find("QuorRowLabel:") == std::string::npos)
                    header.AddCommentLine(line);
            modes_set = true;
        } else if (from.GetExperiment().GetScanMode() != header.GetScanMode()) {
            continue;
        }
        // Indices without a block are dropped first, so that the index map and the copying loop
        // work through the same list.
        std::vector<int> valid;
        for (int b : source.blocks)
            if (ValidBlock(from, b))
                valid.push_back(b);
        std::vector<int> map;
        // Must run before `copied` advances: it is given the position that the first block of this
        // source is about to take.
        from.MapBlockIndices(map, first + copied, valid);
        double largest = base;
        for (int b : valid) {
            CVamasBlock* s = from.GetBlock(b);
            CVamasBlock* t = target.GetBlock(first + copied);
            if (t == nullptr)
                return false;
            // The target borrows the source's label variable while the block is copied and its
            // label value written; it goes back to 0 further down.
            header.SetLabelVariableIndex(from.GetExperiment().GetLabelVariableIndex());
            if (processed_only) {
                t->CopyFrom(*s, header, first + copied, 1, 0, 1);
            } else {
                t->CopyFrom(*s, header, first + copied, 0, 1, 1);
                PropagateFrom(*t, s,
                              {.processing = true,
                               .regions = true,
                               .components = true,
                               .iterate = true,
                               .prefit = true},
                              &libraries);
                PropagateAnnotationsFrom(*t, s);
            }
            if (increment) {
                double value = 0.0;
                from.GetBlockLabelVariableValue(b, &value);
                // All blocks of one source use the same base, which keeps their spacing. With base
                // 4, source values 0, 1, 2 become 5, 6, 7; the base then moves to 7, and a next
                // source starting at 0 continues at 8.
                target.SetBlockLabelVariableValue(first + copied, base + 1.0 + value);
                largest = std::max(largest, base + 1.0 + value);
            }
            if (numbered)
                t->AppendSequenceNumberToTransition();
            if (header.GetScanMode() == kScanIrregular) {
                // Picks the other of the first two variables: abscissa 0 gives 1, any other
                // abscissa gives 0.
                t->SetActiveVariableIndex(t->GetAbscissaVariableIndex() == 0 ? 1 : 0);
                t->RemapMatrixIndices(map);
            } else {
                t->SetActiveVariableIndex(0);
            }
            header.SetLabelVariableIndex(0);
            const std::string& path = from.GetFileName();
            if (!path.empty()) {
                if (!no_file_name)
                    t->AddCommentLine(path);
                t->SetOriginFileName(path);
                // A real sample identifier is kept; just the placeholder, in any letter case,
                // gives way to the file name.
                if (qx::ToLower(t->GetSampleIdentifier()) == "not specified")
                    t->SetSampleIdentifier(FileNameOf(path));
            }
            header.SetBrowserOrderState(0);
            std::string region;
            t->GetBlockLabel(0, region, header);
            header.AddSpectralRegion(region);
            ++copied;
        }
        base = largest;
    }
    if (copied == 0)
        return false;
    // Waits until all sources are in, since each of them can add label values.
    if (increment)
        target.EnumerateLabelVariableValues();
    return true;
}
}  // namespace

int CQuorXPSApp::CopyBlocksToFile(CVamasFile* target, const std::vector<SelectedBlocks>& sources, bool processed_only,
                                  bool increment_exp_variable, bool numbered, qx::IReporter& reporter)
{
    if (target == nullptr)
        return 0;
    const int n = CountCompatibleSelectedBlocks(sources, target);
    if (n <= 0) {
        reporter.Warn("Copy failed due to mismatch in VAMAS file information");
        return 0;
    }
    const int b = target->GetNumberOfBlocks();
    double base = 0.0;
    if (increment_exp_variable && b > 0) {
        // Starts far below any expected label, so that negative labels count too: -5 and -3 give
        // -3. If no block yields a value, the base falls back to 0.
        base = -1e300;
        for (int i = 0; i < b; ++i) {
            double value = 0.0;
            if (target->GetBlockLabelVariableValue(i, &value))
                base = std::max(base, value);
        }
        if (base == -1e300)
            base = 0.0;
    }
    // Advanced once for the whole copy, before the first block is numbered.
    if (numbered)
        CVamasBlock::AdvanceSequenceNumber();
    // The places must exist beforehand, because CopyInto fetches each target block by index and
    // gives up on a null one.
    target->SetNumberOfBlocks(b + n);
    bool done = false;
    try {
        done = CopyInto(*target, b, sources, processed_only, increment_exp_variable, base, numbered, false,
                        m_copy_vb_no_filename);
    } catch (const CVamasException&) {
        done = false;
    }
    if (!done) {
        // Nothing half-copied stays behind.
        target->SetNumberOfBlocks(b);
        return 0;
    }
    return 1;
}

int CQuorXPSApp::CopyBlocksToNewDocument(CVamasFile* target, const std::vector<SelectedBlocks>& sources,
                                         bool processed_only, bool increment_exp_variable, qx::IReporter& reporter)
{
    if (target == nullptr)
        return 0;
    const int n = CountCompatibleSelectedBlocks(sources, target);
    if (n <= 0) {
        reporter.Warn("Copy failed: Please select regular VAMAS blocks only");
        return 0;
    }
    target->SetNumberOfBlocks(n);
    bool done = false;
    try {
        // Base -1 cancels the added 1, so the first source keeps its own label values: 0, 1, 2
        // stay 0, 1, 2, and the next source starting at 0 continues at 3.
        done = CopyInto(*target, 0, sources, processed_only, increment_exp_variable, -1.0, false, true,
                        m_copy_vb_no_filename);
    } catch (const CVamasException&) {
        done = false;
    }
    if (!done) {
        target->SetNumberOfBlocks(0);
        return 0;
    }
    return 1;
}
