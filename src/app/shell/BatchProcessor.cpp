/*
 * Runs one loaded template over many VAMAS files and collects an outcome and report rows for them.
 * LoadTemplate has to succeed first; ProcessFile then opens a target, applies the template, writes
 * the file back and evaluates the RPT lines on it. Error texts come from the application object,
 * which is why they are cleared before an operation whose failure will be reported. Outcomes and
 * report text build up over the life of the object, and loading another template does not empty
 * them.
 */
#include "app/shell/BatchProcessor.h"

#include "app/QuorXPSApp.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "rpt/ReportCalc.h"
#include "rpt/RptOpenDocuments.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The fallback is used when there is no application object or it holds no text. Call
// ClearLastError before the operation, or the text of an earlier failure may be reported.
std::string LastError(const char* fallback)
{
    const CQuorXPSApp* app = GetQuorXPSApp();
    return app && !app->m_last_error_text.empty() ? app->m_last_error_text : std::string(fallback);
}

void ClearLastError()
{
    if (CQuorXPSApp* app = GetQuorXPSApp())
        app->m_last_error_text.clear();
}

// The companion of the template with another extension, when it can be read.
std::string Companion(const std::string& path, const char* extension)
{
    // "/d/run.vms" with ".rpt" gives "/d/run.rpt". Opening the stream is the test for readability,
    // and an empty string stands for no companion.
    fs::path companion(path);
    companion.replace_extension(extension);
    std::ifstream in(companion);
    return in ? companion.string() : std::string();
}

// One block with one such item is enough, so the remaining blocks may stay bare.
bool HasAnythingToApply(const CVamasFile& file)
{
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        const CVamasBlock* block = file.GetBlock(b);
        if (block->GetNumberOfRegions() > 0 || block->GetNumberOfComponents() > 0 ||
            block->GetNumberOfHistoryEntries() > 0 || block->GetNumberOfAnnotations() > 0)
            return true;
    }
    return false;
}

} // namespace

CBatchProcessor::CBatchProcessor() = default;
CBatchProcessor::~CBatchProcessor() = default;

bool CBatchProcessor::LoadTemplate(const std::string& path, bool require_analysis)
{
    // The earlier template is dropped before the new one is read, so after a failed load
    // ApplyTemplate refuses to work instead of using the old one.
    m_template.reset();
    m_template_path.clear();
    m_rpt_path.clear();
    m_tff_path.clear();
    m_rpt_lines.clear();
    ClearLastError();
    std::unique_ptr<CVamasFile> file = CVamasFile::Open(path, false);
    if (!file) {
        m_error = "The template file cannot be read: " + LastError(path.c_str());
        return false;
    }
    if (require_analysis && (file->GetNumberOfBlocks() == 0 || !HasAnythingToApply(*file))) {
        m_error = "The template file has no regions, components, processing or annotations to apply: " + path;
        return false;
    }
    // Calibrations measured on another block are measured again on each
    // target rather than replayed.
    for (int b = 0; b < file->GetNumberOfBlocks(); ++b)
        file->GetBlock(b)->MarkReferencedCalibrationsNotPropagated();
    // Members are set only once the checks have passed; until then the file belongs to the local
    // pointer and is freed on an early return.
    m_template = std::move(file);
    m_template_path = path;
    m_rpt_path = Companion(path, ".rpt");
    m_tff_path = Companion(path, ".tff");
    m_rpt_lines = rpt::ReadRptFile(m_rpt_path);
    m_error.clear();
    return true;
}

bool CBatchProcessor::ApplyTemplate(CVamasFile& target)
{
    // Checked before a block is touched, which is what keeps the target unchanged when the result
    // is false.
    if (!m_template || target.GetNumberOfBlocks() != m_template->GetNumberOfBlocks())
        return false;
    const std::string comment = "Template File: " + m_template_path;
    for (int i = 0; i < target.GetNumberOfBlocks(); ++i) {
        CVamasBlock* t = target.GetBlock(i);
        CVamasBlock* s = m_template->GetBlock(i);
        if (t == nullptr || s == nullptr)
            continue;
        // The order matters: the two PropagateFrom calls have opposite values in their first four
        // flags, and the calibrations measured on other blocks are applied between them, so what
        // the second call brings lands on a block that is already calibrated.
        t->PropagateFrom(s, 1, 0, 0, 0, 1, 1);
        CVamasBlock::PropagateReferencedCalibrations(t, s, m_template.get(), &target);
        t->PropagateFrom(s, 0, 1, 1, 1, 1, 1);
        t->PropagateAnnotationsFrom(s);
        t->AddCommentLine(comment);
    }
    return true;
}

void CBatchProcessor::EstimateRegionErrors(CVamasFile& file)
{
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        CVamasBlock* block = file.GetBlock(b);
        if (block->GetNumberOfRegions() > 0) {
            CProcessing processing;
            processing.MonteCarloRegions(&file, block);
        }
        // Done for blocks without regions too, so their totals are also brought up to date.
        block->UpdateRegionTotals();
    }
}

CBatchProcessor::Outcome CBatchProcessor::ProcessFile(const std::string& path)
{
    Outcome outcome;
    outcome.path = path;
    // Each return goes through here, so a failed file gets its line in the summary as well.
    const auto finish = [this, &outcome] {
        m_outcomes.push_back(outcome);
        return outcome;
    };
    if (!m_template) {
        outcome.reason = "no template file";
        return finish();
    }
    ClearLastError();
    std::unique_ptr<CVamasFile> target = CVamasFile::Open(path, false);
    if (!target) {
        outcome.reason = "cannot be read: " + LastError("not a VAMAS file");
        return finish();
    }
    if (!ApplyTemplate(*target)) {
        outcome.reason = qx::Format("has %d blocks, the template %d", target->GetNumberOfBlocks(),
                                    m_template->GetNumberOfBlocks());
    } else {
        ClearLastError();
        // Written before the error analysis below, whose results therefore go to the report and
        // not to the file.
        if (target->Write(path))
            outcome.processed = true;
        else
            outcome.reason = "cannot be written: " + LastError("write failed");
    }
    if (!outcome.processed) {
        // What is on disk is the file as it was: report that.
        target = CVamasFile::Open(path, false);
        // Without a readable file there is nothing to evaluate, so this target adds no report row.
        if (!target)
            return finish();
    }
    if (m_estimate_errors)
        EstimateRegionErrors(*target);
    if (!m_rpt_lines.empty()) {
        CReportCalc items(target.get());
        // The flag is true only for the first file evaluated. A file that returned earlier does
        // not use it up, so the next one is still treated as the first.
        rpt::EvaluateRptForFile(&items, m_first_row, m_rpt_lines, m_report, m_decimals);
        m_first_row = false;
    }
    return finish();
}

void CBatchProcessor::ProcessFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        ProcessFile(path);
}

std::string CBatchProcessor::SummaryReport() const
{
    std::string text = "Template File:\t" + m_template_path + "\t\r\nFile\tResult\tReason\t\r\n";
    for (const Outcome& outcome : m_outcomes)
        text += outcome.path + "\t" + (outcome.processed ? "Processed" : "Failed") + "\t" + outcome.reason + "\t\r\n";
    return text;
}

std::vector<std::string> CBatchProcessor::FindTargets(const std::string& folder, const std::string& extension,
                                                      std::size_t limit)
{
    std::vector<std::string> paths;
    std::error_code error;
    const std::string wanted = "." + qx::ToLower(extension);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The limit counts matches in directory order, before the sort, so it does not select the
        // first names of the alphabet.
        if (paths.size() >= limit)
            break;
        // A separate error code, so that an entry whose type cannot be read is skipped without
        // ending the scan.
        std::error_code type_error;
        if (!it->is_regular_file(type_error))
            continue;
        if (qx::ToLower(it->path().extension().string()) == wanted)
            paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        const int c = qx::CompareNoCase(a, b);
        // "A.vms" and "a.vms" are equal without case; the plain comparison then gives them a fixed
        // order.
        return c != 0 ? c < 0 : a < b;
    });
    return paths;
}
