/*
 * Applies a processed template file to many VAMAS files on several threads and gathers an outcome
 * and a report row for each. LoadTemplate() must succeed first; ProcessFiles() then gives each
 * worker its own template and lets ForEach() hand out the file indices. Process() reads, changes,
 * writes and reports one file, and its result goes into a slot reserved for that file. Once the
 * threads have joined, the slots are merged in path order, so the report does not depend on which
 * file finished first.
 */
#include "shell/BatchProcessor.h"

#include "app/AppLibraries.h"
#include "app/ApplicationLinks.h"
#include "platform/ConfinedFolders.h"
#include "platform/DesktopReporter.h"
#include "platform/StringUtil.h"
#include "platform/UsableProcessors.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "processing/ReadVamasFile.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantification.h"
#include "rpt/ReportCalc.h"
#include "rpt/RptOpenDocuments.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

void MarkTemplate(CVamasFile& file)
{
    // Calibrations measured on another block are measured again on each
    // target rather than replayed.
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b)
        MarkReferencedCalibrationsNotPropagated(*file.GetBlock(b));
}

// The companion of the template with another extension, when it can be
// read (and, with `confine`, lies within its folders).
std::string Companion(const std::string& path, const char* extension, const qx::CConfinedFolders* confine)
{
    fs::path companion(path);
    // Only the last extension is replaced: run.1.vms gives run.1.rpt.
    companion.replace_extension(extension);
    std::string name = companion.string();
    if (confine)
        name = confine->Resolve(name);
    if (name.empty())
        return {};
    std::ifstream in(name);
    return in ? name : std::string();
}

} // namespace

CBatchProcessor::CBatchProcessor() = default;
CBatchProcessor::~CBatchProcessor() = default;

bool CBatchProcessor::LoadTemplate(const std::string& path, const qx::CConfinedFolders* confine)
{
    // The former template and everything read with it are dropped before the new file is opened,
    // so after a failed load there is no template and ApplyTemplate() answers false.
    m_template.reset();
    m_template_path.clear();
    m_rpt_path.clear();
    m_tff_path.clear();
    m_rpt_lines.clear();
    std::string error;
    std::unique_ptr<CVamasFile> file =
        OpenVamasFile(path, false, &error, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &qx::DesktopReporter(), GetAppAngleQuestion());
    if (!file) {
        m_error = "The template file cannot be read: " + (error.empty() ? path : error);
        return false;
    }
    MarkTemplate(*file);
    m_template = std::move(file);
    m_template_path = path;
    m_rpt_path = Companion(path, ".rpt", confine);
    m_tff_path = Companion(path, ".tff", confine);
    m_rpt_lines = rpt::ReadRptFile(m_rpt_path);
    m_error.clear();
    return true;
}

// What one worker leaves behind for one file. `done` tells files that were reached, including
// failed ones, from files never started because the run was stopped.
struct CBatchProcessor::FileResult {
    Outcome outcome;
    bool done = false;
    bool has_row = false;
    std::string row;
    std::string first_row;  // with the header cells, when it was wanted
};

// Reads the template from disk again, so the file must still be there when a run starts. The copy
// is marked like the original, otherwise workers would treat referenced calibrations differently.
std::unique_ptr<CVamasFile> CBatchProcessor::TemplateCopy() const
{
    std::unique_ptr<CVamasFile> copy =
        OpenVamasFile(m_template_path, false, nullptr, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &qx::DesktopReporter(), GetAppAngleQuestion());
    if (copy)
        MarkTemplate(*copy);
    return copy;
}

bool CBatchProcessor::Apply(CVamasFile& templ, const std::string& template_path, CVamasFile& target)
{
    // Blocks are paired by index, so the counts must agree; a mismatch is refused before the
    // target is touched.
    if (target.GetNumberOfBlocks() != templ.GetNumberOfBlocks())
        return false;
    const CElementLibraries libraries = GetAppElementLibraries();
    const std::string comment = "Template File: " + template_path;
    for (int i = 0; i < target.GetNumberOfBlocks(); ++i) {
        CVamasBlock* t = target.GetBlock(i);
        CVamasBlock* s = templ.GetBlock(i);
        if (t == nullptr || s == nullptr)
            continue;
        // Processing goes first, then the calibrations that refer to another block, and only then
        // regions, components and the fit, so that these are worked out on data already processed
        // and calibrated.
        PropagateFrom(*t, s, {.processing = true, .iterate = true, .prefit = true}, &libraries);
        PropagateReferencedCalibrations(t, s, &templ, &target);
        PropagateFrom(*t, s, {.regions = true, .components = true, .fit = true, .iterate = true, .prefit = true});
        PropagateAnnotationsFrom(*t, s);
        t->AddCommentLine(comment);
    }
    return true;
}

// Joins the non-blank lines of the read shortfall with semicolons: "short data", a blank line and
// "block 3" become "short data; block 3". An empty result means that the file was read without a
// warning.
std::string CBatchProcessor::ReadWarning(const CVamasFile& file)
{
    const std::string text = file.GetReadShortfall();
    // One line: it goes into a reply and a report row.
    std::string line;
    for (const std::string& part : qx::Split(text, "\r\n", false))
        if (!qx::Trim(part).empty())
            line += (line.empty() ? "" : "; ") + qx::Trim(part);
    return line;
}

bool CBatchProcessor::ApplyTemplate(CVamasFile& target)
{
    return m_template && Apply(*m_template, m_template_path, target);
}

void CBatchProcessor::EstimateRegionErrors(CVamasFile& file)
{
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        CVamasBlock* block = file.GetBlock(b);
        if (block->GetNumberOfRegions() > 0) {
            CProcessing processing;
            processing.MonteCarloRegions(&file, block);
        }
        // Totals are refreshed for every block, also for those without regions, which skip the
        // simulation.
        UpdateRegionTotals(*block);
    }
}

void CBatchProcessor::Process(CVamasFile& templ, const std::string& path,
                              const std::function<bool()>& first_row_needed, FileResult& result) const
{
    Outcome& outcome = result.outcome;
    outcome.path = path;
    std::string error;
    std::unique_ptr<CVamasFile> target =
        OpenVamasFile(path, false, &error, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &qx::DesktopReporter(), GetAppAngleQuestion());
    if (!target) {
        outcome.reason = "cannot be read: " + (error.empty() ? std::string("not a VAMAS file") : error);
        return;
    }
    // This test comes before Apply() and Write(), because writing back a file that was read
    // incompletely would replace the original with less than it held.
    if (const std::string warning = ReadWarning(*target); !warning.empty()) {
        outcome.reason = "read with a warning, left as it was: " + warning;
    } else if (!Apply(templ, m_template_path, *target)) {
        outcome.reason =
            qx::Format("has %d blocks, the template %d", target->GetNumberOfBlocks(), templ.GetNumberOfBlocks());
    } else {
        if (target->Write(path, GetAppProgressOwner()))
            outcome.processed = true;
        else
            outcome.reason = "cannot be written: " +
                             (target->GetLastError().empty() ? std::string("the file could be read-only") : target->GetLastError());
    }
    // The target in memory can already carry the template's changes when the write fails, so it is
    // read again from disk. If that fails too, the file gets no row but keeps the reason set
    // above.
    if (!outcome.processed) {
        // What is on disk is the file as it was: report that.
        target = OpenVamasFile(path, false, nullptr, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &qx::DesktopReporter(), GetAppAngleQuestion());
        if (!target)
            return;
    }
    // The errors are estimated after the file was written, so they are not stored in it. They
    // travel in the outcome, indexed by block and then region, and ApplyRegionErrors() can put
    // them on a loaded file later. A block without regions keeps an empty list, and a region
    // without errors an empty entry, so that the positions still match.
    if (m_estimate_errors) {
        EstimateRegionErrors(*target);
        auto& errors = outcome.region_errors;
        errors.resize(static_cast<std::size_t>(target->GetNumberOfBlocks()));
        for (int b = 0; b < target->GetNumberOfBlocks(); ++b) {
            const CVamasBlock* block = target->GetBlock(b);
            for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
                std::array<double, 3> sd{};
                RegionErrors e;
                if (block->GetRegion(r)->GetParameterErrors(sd[0], sd[1], sd[2]))
                    e = sd;
                errors[static_cast<std::size_t>(b)].push_back(e);
            }
        }
    }
    if (!m_rpt_lines.empty()) {
        CReportCalc items(target.get());
        rpt::EvaluateRptForFile(&items, false, m_rpt_lines, result.row, m_decimals);
        // Asked as late as possible, since another worker may by now have recorded a row for an
        // earlier file, which makes the header cells unnecessary here.
        if (first_row_needed())
            rpt::EvaluateRptForFile(&items, true, m_rpt_lines, result.first_row, m_decimals);
        result.has_row = true;
    }
}

int CBatchProcessor::DefaultWorkers()
{
    return qx::UsableProcessors();
}

// Runs `item` once for each index from 0 to count - 1 unless stopped, and returns how many
// finished. The calling thread works as worker 0, and a worker number is never used by two threads
// at once, so `item` can use it to pick data of its own. `stopped` and `progress` are called from
// all the workers, possibly at the same time, and must allow for that.
int CBatchProcessor::ForEach(int count, int workers, const std::function<void(int index, int worker)>& item,
                             const std::function<bool()>& stopped, const std::function<void(int done)>& progress)
{
    if (count <= 0)
        return 0;
    if (workers <= 0)
        workers = DefaultWorkers();
    // No more workers than items: 8 workers for 3 items become 3.
    workers = std::max(1, std::min(workers, count));
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    const auto work = [&](int worker) {
        for (;;) {
            // Checked before an index is taken, so an item once started is finished and a stop
            // leaves out only the later indices.
            if (stopped && stopped())
                return;
            // The atomic step gives each index to one worker. The counter runs past the end: with
            // 3 items and 2 workers it stops at 5, as each worker takes one index too many and
            // leaves.
            const int i = next.fetch_add(1);
            if (i >= count)
                return;
            item(i, worker);
            const int n = done.fetch_add(1) + 1;
            if (progress)
                progress(n);
        }
    };
    std::vector<std::thread> threads;
    // An exception leaving a thread's function ends the program, which is why the item in
    // ProcessFiles() catches those from Process().
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0);
    for (std::thread& thread : threads)
        thread.join();
    return done.load();
}

int CBatchProcessor::ProcessFiles(const std::vector<std::string>& paths, int workers,
                                  const std::function<bool()>& stopped, const std::function<void(int done)>& progress)
{
    const int count = static_cast<int>(paths.size());
    if (workers <= 0)
        workers = DefaultWorkers();
    workers = std::max(1, std::min(workers, count));

    // Each worker has a template of its own: applying reads and computes on it.
    std::vector<std::unique_ptr<CVamasFile>> copies;
    std::vector<CVamasFile*> templates;
    if (m_template) {
        templates.push_back(m_template.get());
        for (int w = 1; w < workers; ++w) {
            copies.push_back(TemplateCopy());
            // A copy that cannot be read lowers the number of workers instead of failing the run.
            // If 4 are wanted and the second copy fails, the original and the first copy remain,
            // so 2 workers run and each worker number still has a template.
            if (!copies.back())
                break;
            templates.push_back(copies.back().get());
        }
        workers = static_cast<int>(templates.size());
    }

    // Sized once before the threads start, so each worker can write to its file's slot without a
    // lock.
    std::vector<FileResult> results(static_cast<std::size_t>(count));
    std::mutex mutex;
    int first_with_row = count;  // the lowest index known to have a row
    const bool header_pending = m_first_row;
    const auto item = [&](int i, int worker) {
        FileResult& result = results[static_cast<std::size_t>(i)];
        result.outcome.path = paths[static_cast<std::size_t>(i)];
        if (templates.empty()) {
            result.outcome.reason = "no template file";
        } else {
            // The header cells belong to the first file with a row; a file
            // makes them too while no earlier one is known to have one.
            const auto first_row_needed = [&, i] {
                std::lock_guard<std::mutex> lock(mutex);
                return header_pending && first_with_row > i;
            };
            try {
                Process(*templates[static_cast<std::size_t>(worker)], result.outcome.path, first_row_needed, result);
            } catch (const std::exception& e) {
                result.outcome.processed = false;
                result.outcome.reason = std::string("failed: ") + e.what();
                // Drops a row that may be half made, so that it never reaches the report.
                result.has_row = false;
            }
            if (result.has_row) {
                std::lock_guard<std::mutex> lock(mutex);
                first_with_row = std::min(first_with_row, i);
            }
        }
        result.done = true;
    };
    const int done = ForEach(count, workers, item, stopped, progress);

    // Runs on the calling thread after all workers have joined, so the members need no lock. Files
    // never started get no outcome. Only the first row of the report takes the header version, and
    // m_first_row stays false for later calls.
    for (FileResult& result : results) {
        if (!result.done)
            continue;
        if (result.has_row) {
            m_report += m_first_row ? result.first_row : result.row;
            m_first_row = false;
        }
        m_outcomes.push_back(std::move(result.outcome));
    }
    return done;
}

bool CBatchProcessor::ApplyRegionErrors(const Outcome& outcome, CVamasFile& file)
{
    const auto& errors = outcome.region_errors;
    if (errors.empty() || static_cast<int>(errors.size()) != file.GetNumberOfBlocks())
        return false;
    // All the sizes are compared before anything is set, so a file whose blocks or regions differ
    // from the outcome is left unchanged.
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b)
        if (static_cast<int>(errors[static_cast<std::size_t>(b)].size()) != file.GetBlock(b)->GetNumberOfRegions())
            return false;
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        CVamasBlock* block = file.GetBlock(b);
        for (int r = 0; r < block->GetNumberOfRegions(); ++r) {
            CQuantRegion* region = block->GetRegion(r);
            const RegionErrors& e = errors[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)];
            // A region without an estimate has its errors cleared, so that older values do not
            // stay beside the new ones.
            if (e)
                region->SetParameterErrors((*e)[0], (*e)[1], (*e)[2]);
            else
                region->ClearParameterErrors();
        }
        UpdateRegionTotals(*block);
    }
    return true;
}

void CBatchProcessor::AddConversionNotes(const std::string& path, const std::vector<std::string>& notes)
{
    for (const std::string& note : notes) {
        // The lines of a message box, joined.
        std::string line;
        for (std::string part : qx::Split(note, "\r\n")) {
            // Tabs separate the columns of SummaryReport(), so one inside a note would shift the
            // rest of its row.
            std::replace(part.begin(), part.end(), '\t', ' ');
            part = qx::Trim(part);
            if (!part.empty())
                line += (line.empty() ? "" : " ") + part;
        }
        if (!line.empty())
            m_notes.emplace_back(path, std::move(line));
    }
}

std::string CBatchProcessor::SummaryReport() const
{
    std::string text = "Template File:\t" + m_template_path + "\t\r\nFile\tResult\tReason\t\r\n";
    // Marks the notes already written. A path that occurs in two outcomes gets its notes under the
    // first one only.
    std::vector<bool> listed(m_notes.size(), false);
    auto add_notes = [&](const std::string& path) {
        for (std::size_t i = 0; i < m_notes.size(); ++i)
            if (!listed[i] && m_notes[i].first == path) {
                text += path + "\tConversion\t" + m_notes[i].second + "\t\r\n";
                listed[i] = true;
            }
    };
    for (const Outcome& outcome : m_outcomes) {
        text += outcome.path + "\t" + (outcome.processed ? "Processed" : "Failed") + "\t" + outcome.reason + "\t\r\n";
        add_notes(outcome.path);
    }
    // Notes whose path has no outcome, such as a file never started, follow at the end. Each call
    // writes all the notes of that path, so they stay together.
    for (std::size_t i = 0; i < m_notes.size(); ++i)
        if (!listed[i])
            add_notes(m_notes[i].first);
    return text;
}
