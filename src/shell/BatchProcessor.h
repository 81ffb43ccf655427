// Applies a template VAMAS file's analysis to target files: the template's
// processing history, its calibrations measured on reference blocks, its
// regions and components (refitted on each target) and its annotations,
// block by block. Each target is written back atomically; a target that
// cannot be read, is read with a warning (damaged), does not match the
// template or cannot be written is reported with its reason and left as it
// was, and the others go on. The
// report rows come from the template's RPT companion; a summary lists every
// target with its outcome. The targets are independent: several worker
// threads take them in turn, each with its own copy of the template, and
// the outcomes and rows come out in the order of the targets.
#pragma once

#include "rpt/RptEvaluator.h"

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CVamasFile;
namespace qx {
class CConfinedFolders;
}

class CBatchProcessor {
public:
    // The Monte Carlo deviations (area, position, FWHM) of one region, when it has them.
    using RegionErrors = std::optional<std::array<double, 3>>;
    struct Outcome {
        std::string path;
        bool processed = false;
        std::string reason;  // why it was not processed
        // What the Monte Carlo analysis found, per block and region (empty without it).
        std::vector<std::vector<RegionErrors>> region_errors;
    };

    CBatchProcessor();
    ~CBatchProcessor();
    CBatchProcessor(const CBatchProcessor&) = delete;
    CBatchProcessor& operator=(const CBatchProcessor&) = delete;

    // Reads the template and its companions ("<template less its
    // extension>.rpt" and ".tff", when readable; with `confine`, only when
    // they lie within its folders). False, with the reason in GetError,
    // when the template cannot be read.
    bool LoadTemplate(const std::string& path, const qx::CConfinedFolders* confine = nullptr);
    const std::string& GetTemplatePath() const { return m_template_path; }
    CVamasFile* GetTemplate() const { return m_template.get(); }
    const std::string& GetRptPath() const { return m_rpt_path; }
    const std::string& GetTffPath() const { return m_tff_path; }
    const std::string& GetError() const { return m_error; }

    // What a successful read of the file met that makes it unfit to be
    // written back over itself, on one line: its read warnings (a value cut
    // or followed by text, a missing "end of experiment", the rest of the
    // file not read) and the text a read leaves for a file that ends before
    // its announced blocks. Empty when none.
    static std::string ReadWarning(const CVamasFile& file);
    // Applies the loaded template to a file in memory; false (file
    // unchanged) when the block counts differ or no template is loaded.
    bool ApplyTemplate(CVamasFile& target);
    // The Monte Carlo error analysis of every block's regions and the
    // blocks' region totals.
    static void EstimateRegionErrors(CVamasFile& file);
    // Gives the file the deviations the analysis found for the same file
    // (read again), with the region totals; false, changing nothing, when
    // its blocks and regions do not match them.
    static bool ApplyRegionErrors(const Outcome& outcome, CVamasFile& file);
    // Runs item(index, worker) for every index below `count` on `workers`
    // threads at once (0: DefaultWorkers; 1: on this thread), each worker
    // numbered from 0 and running one item at a time. `stopped` is asked
    // before each item; `progress` is told the number of items done.
    // Returns that number.
    static int ForEach(int count, int workers, const std::function<void(int index, int worker)>& item,
                       const std::function<bool()>& stopped = {}, const std::function<void(int done)>& progress = {});

    // Every target (read, the template applied, written back to its path,
    // its report row added; the outcome kept for the summary), on `workers` threads at once (0: DefaultWorkers; 1: on
    // this thread). `stopped` is asked between files (from the workers):
    // once it says so, no further file is begun, and the files not begun
    // get no outcome and no row. `progress` is told, from the workers, the
    // number of files done. Returns that number.
    int ProcessFiles(const std::vector<std::string>& paths, int workers = 1,
                     const std::function<bool()>& stopped = {}, const std::function<void(int done)>& progress = {});
    // One worker per processor the process may run on (its affinity mask).
    static int DefaultWorkers();

    // Whether processing runs the Monte Carlo analysis (on by default).
    void SetEstimateErrors(bool on) { m_estimate_errors = on; }
    void SetDecimals(const CRptDecimals& decimals) { m_decimals = decimals; }

    const std::vector<Outcome>& GetOutcomes() const { return m_outcomes; }
    // The RPT rows of the processed files (empty without an RPT companion).
    const std::string& GetReport() const { return m_report; }
    bool HasRptCompanion() const { return !m_rpt_lines.empty(); }
    // Keeps what the conversion that made `path` told (its reader's
    // messages, its warnings, why it failed) for the summary, each text on
    // one line.
    void AddConversionNotes(const std::string& path, const std::vector<std::string>& notes);
    // Every target, one row each: path, "Processed" or "Failed", reason;
    // after it a row "Conversion" for each note of its conversion. Notes of
    // files not begun follow the rows.
    std::string SummaryReport() const;

private:
    struct FileResult;
    static bool Apply(CVamasFile& templ, const std::string& template_path, CVamasFile& target);
    // One target with the given copy of the template; `first_row_needed`
    // says whether the row with the header cells is wanted as well.
    void Process(CVamasFile& templ, const std::string& path, const std::function<bool()>& first_row_needed,
                 FileResult& result) const;
    // The template read again and marked as LoadTemplate marks it.
    std::unique_ptr<CVamasFile> TemplateCopy() const;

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
    std::vector<std::pair<std::string, std::string>> m_notes;  // path and one note, in the order given
};
