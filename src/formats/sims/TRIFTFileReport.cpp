// Profile reports from a folder of unit-mass spectra: the source file's
// peak model put on every file of the series (or each file's own fitted
// components), one profile block per component over the file index with
// its counts, mass and goodness of fit, and four tab-separated reports.
#include "app/AppLibraries.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/SeriesFolder.h"
#include "formats/sims/TRIFTFile.h"

#include "app/ApplicationLinks.h"
#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "fit/Component.h"
#include "platform/AtomicFileWriter.h"
#include "platform/StringUtil.h"
#include "quant/blocks/BlockConcentrations.h"
#include "processing/BlockPropagation.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// The order is fixed: the entry points pass these values as the plain numbers 0 to 3, and the
// table of output endings is indexed by the same number.
enum class ReportKind { kTables, kTrf, kRefitted, kComponents };

std::string ReportNumber(double value)
{
    return qx::Format("%.6e", value);
}

// The goodness of fit of a block: its statistic (the root of a mean
// square) over its degrees of freedom, at least 1.
double GoodnessOfFit(const CVamasBlock& block)
{
    // The floor keeps the division defined when there are no degrees of freedom left. With type 1,
    // a chi-square of 16 over 8 gives 4 / 8 = 0.5, and over 0 gives 4 / 1 = 4.
    const double dof = std::max(block.GetFitDegreesOfFreedom(), 1.0);
    const double s = block.GetFitStatisticType() == 1 ? std::sqrt(std::fabs(block.GetFitChiSquare()))
                                                      : block.GetFitChiSquare();
    return s / dof;
}

// ".vms" files of the folder other than ".sum.vms" ones.
bool ListVamasSeries(const std::string& chosen, std::vector<sims::SeriesFile>& files)
{
    if (!sims::ListSeriesFiles(chosen, ".vms", sims::kMaxSeriesFiles, files))
        return false;
    // The text is looked for anywhere in the key, not just at its end, and the comparison is
    // case-sensitive.
    std::erase_if(files, [](const sims::SeriesFile& f) { return f.key.find(".sum.vms") != std::string::npos; });
    return true;
}

std::string ReportShortName(const std::string& key)
{
    // The cut starts at the position found, with no step past it; a key without a separator is
    // used whole.
    const std::size_t separator = qx::LastSeparator(key);
    return separator == std::string::npos ? key : key.substr(separator);
}

}  // namespace

int CTRIFTFile::ProfileReportFromFiles(std::string& path, CVamasFile* source)
{
    return ProfileReport(path, source, 0);
}

int CTRIFTFile::ProfileReportFromTrfFiles(std::string& path, CVamasFile* source)
{
    return ProfileReport(path, source, 1);
}

int CTRIFTFile::ProfileReportFromRefittedFiles(std::string& path, CVamasFile* source)
{
    return ProfileReport(path, source, 2);
}

// No source file is passed, because the first file of the series takes that part.
int CTRIFTFile::ProfileReportFromComponents(std::string& path)
{
    return ProfileReport(path, nullptr, 3);
}

// Shared body of the four reports, with `member` as the number of the ReportKind. It returns 0 at
// the first thing that stops the run. `path` is the chosen file on entry and names the profile on
// return from the final write.
int CTRIFTFile::ProfileReport(std::string& path, CVamasFile* source_file, int member)
{
    const auto kind = static_cast<ReportKind>(member);
    // These two kinds turn foreign files into blocks in memory and write them out as VAMAS; the
    // other two open VAMAS files that exist already.
    const bool convert = kind == ReportKind::kTables || kind == ReportKind::kTrf;
    // The reports replace their files only when complete.
    static constexpr const char* kReportSuffixes[] = {"_report.tab", "_header.tab", "_intensity.tab", "_norm.tab"};
    std::vector<std::unique_ptr<qx::CAtomicFileWriter>> reports;
    for (const char* suffix : kReportSuffixes) {
        // All four are opened before any spectrum is read, so a place that cannot be written ends
        // the run early. They are named from `path` as it was given, before it is changed to the
        // profile's path.
        reports.push_back(std::make_unique<qx::CAtomicFileWriter>(path + suffix));
        if (!reports.back()->Open())
            return 0;
    }
    CVamasExp file_header;
    if (convert) {
        file_header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
        file_header.AddExperimentalVariable("Date Stamp", kUnitsDimensionless);
        file_header.AddCommentLine("Conversion string = " + path);
    }
    // Only the components kind can do without a source, since it opens its own below.
    if (kind != ReportKind::kComponents && (source_file == nullptr || source_file->GetNumberOfBlocks() < 1))
        return 0;

    std::vector<sims::SeriesFile> files;
    bool listed = false;
    if (kind == ReportKind::kTables) {
        listed = sims::ListSpectrumTables(path, files);
    } else if (kind == ReportKind::kTrf) {
        listed = sims::ListSeriesFiles(path, ".trf", sims::kMaxSeriesFiles, files);
    } else {
        listed = ListVamasSeries(path, files);
    }
    // The components kind must stop here on an empty list, as it takes files.front() next. The
    // other kinds meet their empty check further down.
    if (!listed || (kind == ReportKind::kComponents && files.empty()))
        return 0;
    // Asked before the long part of the work, with the number of files found.
    if (!sims::ConfirmSeries(m_reporter, files.size()))
        return 0;

    std::unique_ptr<CVamasFile> reference;
    std::string source_name;
    if (kind == ReportKind::kComponents) {
        reference = OpenVamasFile(files.front().path, false, nullptr, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &m_reporter, GetAppAngleQuestion());
        if (!reference || reference->GetNumberOfBlocks() < 1)
            return 0;
        // `source_file` now points into `reference`, so that object has to outlive each use of
        // `sources`.
        source_file = reference.get();
        source_name = files.front().key;
    } else {
        source_name = source_file->GetFileName();
    }
    // Components are numbered straight through all source blocks, and this total fixes the number
    // of profile blocks and report rows.
    std::vector<CVamasBlock*> sources;
    int components = 0;
    for (int j = 0; j < source_file->GetNumberOfBlocks(); ++j) {
        sources.push_back(source_file->GetBlock(j));
        components += sources.back() ? sources.back()->GetNumberOfComponents() : 0;
    }
    if (files.empty() || components < 1)
        return 0;

    const int file_count = static_cast<int>(files.size());
    std::vector<CVamasBlock> profiles(static_cast<std::size_t>(components));
    std::vector<std::array<double*, 3>> values;
    for (int k = 0; k < components; ++k) {
        const CComponent* component = nullptr;
        // Turns the running number k into a block and a place within it. With blocks of 2 and 3
        // components, k = 3 passes the first block (seen becomes 2) and lands on component 3 - 2 =
        // 1 of the second.
        for (int j = 0, seen = 0; j < static_cast<int>(sources.size()) && component == nullptr; ++j) {
            const int n = sources[static_cast<std::size_t>(j)]->GetNumberOfComponents();
            if (k < seen + n)
                component = sources[static_cast<std::size_t>(j)]->GetComponent(k - seen);
            seen += n;
        }
        CVamasBlock& block = profiles[static_cast<std::size_t>(k)];
        const std::string name = component != nullptr ? component->GetName() : std::string();
        sims::InitFileIndexBlock(block, name);
        // Each profile block holds three curves over the file index: 0 the counts, 1 the position,
        // 2 the goodness of fit. The filling loop and the reports below rely on this order.
        block.SetNumberOfCorrespondingVariables(3);
        block.AllocateOrdinates(file_count);
        std::array<double*, 3> v{};
        for (int var = 0; var < 3; ++var) {
            int count = 0;
            // The pointers kept in `values` lead into the blocks' own storage, so `profiles` must
            // not be resized or its ordinates allocated again after this.
            if (!block.GetOrdinateArray(var, count, v[static_cast<std::size_t>(var)]) ||
                v[static_cast<std::size_t>(var)] == nullptr || count != file_count)
                return 0;
            std::fill(v[static_cast<std::size_t>(var)], v[static_cast<std::size_t>(var)] + count, 0.0);
        }
        values.push_back(v);
    }

    std::vector<double> totals(files.size(), 0.0);
    std::vector<std::unique_ptr<CVamasFile>> refitted;
    std::vector<std::string> written;
    for (int i = 0; i < file_count; ++i) {
        const sims::SeriesFile& file = files[static_cast<std::size_t>(i)];
        std::vector<CVamasBlock> converted;
        std::unique_ptr<CVamasFile> read;
        // A view that owns nothing: the blocks belong to `converted` or to `read`, whichever this
        // kind of report fills.
        std::vector<CVamasBlock*> blocks;
        if (convert) {
            // The store is a member shared by the conversions, so it is emptied first; otherwise
            // slots filled by the file before could be collected again.
            ResetBlockStore();
            const int ok = kind == ReportKind::kTables ? ConvertSpectrumTable(file.path, 4, i)
                                                       : ConvertTrf(file.path, 4, i);
            // Unlike a failed write, a file that cannot be converted ends the whole run.
            if (!ok)
                return 0;
            for (std::size_t slot = 0; slot < m_block_store.size(); ++slot) {
                if (!m_block_store_filled[slot])
                    continue;
                // Filled slots are packed without gaps, and the index handed on is the packed one:
                // slots 0, 2 and 5 become blocks 0, 1 and 2.
                converted.emplace_back();
                converted.back().CopyFrom(m_block_store[slot], file_header, static_cast<int>(converted.size()) - 1,
                                          0, 0, 0);
            }
            // The addresses are taken only now, because a growing vector may move its elements and
            // leave earlier pointers dangling.
            for (CVamasBlock& b : converted)
                blocks.push_back(&b);
        } else {
            // The first file of the components kind is already open as `reference`, so it is
            // borrowed here instead of being read twice.
            read = kind == ReportKind::kComponents && i == 0
                       ? std::move(reference)
                       : OpenVamasFile(file.path, false, nullptr, GetAppProgressOwner(), GetAppHelpPath(),
                                 GetAppElementLibraries(), &m_reporter, GetAppAngleQuestion());
            if (!read)
                return 0;
            for (int j = 0; j < read->GetNumberOfBlocks(); ++j)
                blocks.push_back(read->GetBlock(j));
        }
        // Blocks are paired by position; those beyond the shorter of the two lists are neither
        // matched nor summed.
        const std::size_t paired = std::min(blocks.size(), sources.size());
        int propagated = 0;
        for (std::size_t j = 0; j < paired; ++j) {
            if (!blocks[j]->Matches(sources[j], 0))
                return 0;
            // The total counts of the paired blocks, used later as the divisor of the normalised
            // report.
            totals[static_cast<std::size_t>(i)] += blocks[j]->GetIntegratedCounts(1);
        }
        if (kind != ReportKind::kComponents) {
            for (std::size_t j = 0; j < paired; ++j) {
                // Puts the source's peak model on the file. The components kind skips this, so its
                // values come from the fit each file already carries.
                PropagateFrom(*blocks[j], sources[j],
                              {.regions = true, .components = true, .fit = true, .iterate = true, .prefit = true});
                propagated += blocks[j]->GetNumberOfComponents();
                if (convert) {
                    // The two values answer to the header's "Data Set" and "Date Stamp" variables:
                    // the file's index, and a constant 0.
                    blocks[j]->SetNumberOfExperimentalVariables(2);
                    blocks[j]->SetExperimentalVariableValueAt(0, i);
                    blocks[j]->SetExperimentalVariableValueAt(1, 0.0);
                    blocks[j]->SetSampleIdentifier(file.path);
                }
            }
            if (convert) {
                written.push_back(file.path + ".vms");
                std::string error;
                if (!CVamasExp::WriteFile(written.back(), file_header, static_cast<int>(converted.size()), converted,
                                          -1, &error))
                    TellConversionNote(m_reporter, file.path, "its VAMAS file could not be written: " + error);
            }
            // Each source component must have arrived, or the running number k below would no
            // longer mean the same peak in every file.
            if (propagated != components)
                return 0;
        }
        // Counts through the blocks in the same order as the sources, so k picks the matching
        // profile. In the components kind a file with fewer components leaves zeros in the last
        // profiles, and surplus ones are ignored.
        int k = 0;
        for (const CVamasBlock* block : blocks) {
            // The fit belongs to the block, so its components share one value.
            const double fit = GoodnessOfFit(*block);
            for (int c = 0; c < block->GetNumberOfComponents() && k < components; ++c, ++k) {
                const CComponent* component = block->GetComponent(c);
                if (component == nullptr)
                    return 0;
                values[static_cast<std::size_t>(k)][0][i] = GetComponentCounts(*block, *component);
                values[static_cast<std::size_t>(k)][1][i] = component->GetPosition();
                values[static_cast<std::size_t>(k)][2][i] = fit;
            }
        }
        // A file without counts would divide by zero. The huge divisor makes its normalised values
        // practically zero instead: 5 / 1e200 is 5e-200.
        if (totals[static_cast<std::size_t>(i)] <= 1e-200)
            totals[static_cast<std::size_t>(i)] = 1e200;
        // A refitted file is held in memory until all have been done. The first components file
        // goes back to `reference`, because `sources` still points into it for the files to come.
        if (kind == ReportKind::kRefitted)
            refitted.push_back(std::move(read));
        else if (kind == ReportKind::kComponents && i == 0)
            reference = std::move(read);
    }
    // Refitted files replace their sources only once every file has been
    // fitted; a source that cannot be replaced keeps its old fit, and says so.
    for (std::size_t i = 0; i < refitted.size(); ++i) {
        // Each pass of the loop above added exactly one file, so refitted[i] belongs to files[i].
        const qx::CFileResult saved = refitted[i]->Write(files[i].path, GetAppProgressOwner());
        if (!saved.Ok())
            TellConversionNote(m_reporter, files[i].path, "the refitted file was not saved: " + saved.reason);
        // Listed even when saving failed, since the file was read and the profile must not take
        // its name.
        written.push_back(files[i].path);
    }
    if (kind == ReportKind::kComponents)
        for (const sims::SeriesFile& file : files)
            written.push_back(file.path);

    // Header report.
    std::string text = kind == ReportKind::kComponents ? "Report Generated based on Components in File:\n"
                                                       : "Report Generated Using Source File:\n";
    text += source_name + "\n\nColumn Headings\n===============\n";
    // Two headings per file, mass before intensity, in the order in which the rows of the main
    // report are built below.
    for (const sims::SeriesFile& file : files)
        text += ReportShortName(file.key) + ":Mass\t" + ReportShortName(file.key) + ":Intensity\t";
    text += "\n\nPeak Assignments\tGoodness of Fit\n================\t===============\n\t";
    for (const sims::SeriesFile& file : files)
        text += ReportShortName(file.key) + "\t";
    text += "\n\n";
    std::string report, intensity, norm;
    // One pass fills all four texts: a row per component and a column, or a pair of columns, per
    // file.
    for (int k = 0; k < components; ++k) {
        const std::array<double*, 3>& v = values[static_cast<std::size_t>(k)];
        text += profiles[static_cast<std::size_t>(k)].GetBlockIdentifier() + "\t";
        for (int i = 0; i < file_count; ++i) {
            text += ReportNumber(v[2][i]) + "\t";
            report += ReportNumber(v[1][i]) + "\t" + ReportNumber(v[0][i]) + "\t";
            intensity += ReportNumber(v[0][i]) + "\t";
            // A component's share of its file's total: 250 counts out of 1000 are written as
            // 2.500000e-01.
            norm += ReportNumber(v[0][i] / totals[static_cast<std::size_t>(i)]) + "\t";
        }
        text += "\n";
        report += "\n";
        intensity += "\n";
        norm += "\n";
    }
    // Must stay in the order of kReportSuffixes, as text r goes to writer r: report, header,
    // intensity, norm.
    const std::string* contents[] = {&report, &text, &intensity, &norm};
    for (std::size_t r = 0; r < reports.size(); ++r) {
        reports[r]->Write(*contents[r]);
        reports[r]->Commit();
    }

    // Indexed by `member`; both converting kinds share one ending.
    static constexpr const char* kCuts[] = {".amu", ".amu", ".fit", ".vfc"};
    // A profile never replaces a file its run wrote or read.
    path = sims::AvoidTakenPath(sims::ProfileOutputPath(path, kCuts[member]), written);
    CVamasExp profile_header;
    return CVamasExp::WriteFile(path, profile_header, components, profiles, -1);
}
