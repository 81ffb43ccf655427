// Applies a template VAMAS file's analysis to target files: the template's
// processing history, its calibrations measured on reference blocks, its
// regions and components (refitted on each target) and its annotations,
// block by block. Each target is written back atomically; a target that
// cannot be read, does not match the template or cannot be written is
// reported with its reason and left as it was, and the others go on. The
// report rows come from the template's RPT companion; a summary lists every
// target with its outcome.
#pragma once

#include "rpt/RptEvaluator.h"

#include <memory>
#include <string>
#include <vector>

class CVamasFile;

class CBatchProcessor {
public:
    struct Outcome {
        std::string path;
        bool processed = false;
        std::string reason;  // why it was not processed
    };

    CBatchProcessor();
    ~CBatchProcessor();
    CBatchProcessor(const CBatchProcessor&) = delete;
    CBatchProcessor& operator=(const CBatchProcessor&) = delete;

    // Reads the template and its companions ("<template less its
    // extension>.rpt" and ".tff", when readable). False, with the reason in
    // GetError, when the template cannot be read or, with
    // `require_analysis`, holds nothing to apply.
    bool LoadTemplate(const std::string& path, bool require_analysis = true);
    const std::string& GetTemplatePath() const { return m_template_path; }
    CVamasFile* GetTemplate() const { return m_template.get(); }
    const std::string& GetRptPath() const { return m_rpt_path; }
    const std::string& GetTffPath() const { return m_tff_path; }
    const std::string& GetError() const { return m_error; }

    // Applies the loaded template to a file in memory; false (file
    // unchanged) when the block counts differ or no template is loaded.
    bool ApplyTemplate(CVamasFile& target);
    // The Monte Carlo error analysis of every block's regions and the
    // blocks' region totals.
    static void EstimateRegionErrors(CVamasFile& file);

    // Reads `path`, applies the template, writes it back to `path` and adds
    // its report row. The outcome is also kept for the summary.
    Outcome ProcessFile(const std::string& path);
    // Every target in turn.
    void ProcessFiles(const std::vector<std::string>& paths);

    // Whether ProcessFile runs the Monte Carlo analysis (on by default).
    void SetEstimateErrors(bool on) { m_estimate_errors = on; }
    void SetDecimals(const CRptDecimals& decimals) { m_decimals = decimals; }

    const std::vector<Outcome>& GetOutcomes() const { return m_outcomes; }
    // The RPT rows of the processed files (empty without an RPT companion).
    const std::string& GetReport() const { return m_report; }
    bool HasRptCompanion() const { return !m_rpt_lines.empty(); }
    // Every target, one row each: path, "Processed" or "Failed", reason.
    std::string SummaryReport() const;

    // The files of `folder` whose extension is `extension` (no dot, any
    // case), sorted by name regardless of case, at most `limit`.
    static std::vector<std::string> FindTargets(const std::string& folder, const std::string& extension,
                                                std::size_t limit = 10000);

private:
    std::string m_template_path;
    std::unique_ptr<CVamasFile> m_template;
    std::string m_rpt_path;
    std::string m_tff_path;
    std::vector<std::string> m_rpt_lines;
    std::string m_error;
    std::string m_report;
    bool m_first_row = true;
    bool m_estimate_errors = true;
    CRptDecimals m_decimals;
    std::vector<Outcome> m_outcomes;
};
