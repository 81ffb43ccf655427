/*
 * Converts region records, from one ".rwf" file or from the numbered files of a folder, into a
 * single VAMAS file. Convert takes the options out of the path text, collects m_files and passes
 * them in order to ReadFile, which reads a description line and then record after record through
 * the spectrum or the SIMS reader. Those readers return 2 for a whole record, 1 at the end of the
 * file and 0 on failure. All files share one array of blocks, and `last`, the index of the last
 * block kept, is carried from file to file. The source label and energy set by Convert serve as
 * defaults for the spectrum records.
 */
#include "formats/lab/QueshFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/FolderListing.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

using Status = CLabStream::Status;

// The numbers of a record's header line: v[0] is the start, v[2] the step, v[3] the number of
// scans, v[4] the dwell time, v[5] the number of points, v[6] the pass energy and v[7], when the
// line has eight numbers, the source energy. In a SIMS depth profile v[0] is the mass and v[5] a
// coded cycle count.
struct QueshHeader {
    double v[8] = {};
    int count = 0;
};

// Reads the record's header line; 1 at the end of the file, 0 when it
// holds fewer than seven numbers, 2 when read. A line too long fails.
int QueshHeaderLine(CLabStream& in, CVamasBlock& block, QueshHeader& h)
{
    std::string line;
    const Status status = in.TryNext(line);
    if (status == Status::kTooLong)
        throw CLabStreamError();
    if (status != Status::kLine)
        return 1;
    line = qx::Trim(line);
    if (!line.empty())
        block.AddCommentLine(line);
    double* v = h.v;
    // `count` tells the callers whether v[7] was given. A blank line yields no numbers and so is a
    // failure, not the end of the records.
    h.count = qx::Scan(line.c_str(), " %lg %lg %lg %lg %lg %lg %lg %lg ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                       &v[6], &v[7]);
    if (h.count != 8 && h.count != 7)
        return 0;
    return 2;
}

// The name line; false at the end of the file, and a line too long fails.
// `names` tells whether it names something (not empty, not starting with
// the escape character).
bool QueshNameLine(CLabStream& in, std::string& name, bool& names)
{
    std::string line;
    const Status status = in.TryNext(line);
    if (status == Status::kTooLong)
        throw CLabStreamError();
    if (status != Status::kLine)
        return false;
    name = qx::Trim(line);
    names = !name.empty() && name[0] != 27;
    return true;
}

// The rest of the last value's line, dropped: 2, since every value of the
// record was read, also when the file ends there without a line feed (the
// next header then meets the end). A line too long fails.
int QueshRecordEnd(CLabStream& in)
{
    std::string rest;
    if (in.TryNext(rest) == Status::kTooLong)
        throw CLabStreamError();
    return 2;
}

// Uses the header's scans and dwell time when both are positive, else 1 and 1. The scans are
// capped at 2e9 so that the cast stays within int: 3e9 becomes 2000000000.
void SetDwell(CVamasBlock& block, const QueshHeader& h)
{
    if (h.v[3] > 0.0 && h.v[4] > 1e-200) {
        block.SetSignalCollectionTime(h.v[4]);
        block.SetNumberOfScans(static_cast<int>(std::min(h.v[3], 2e9)));
    } else {
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
    }
}

void AddRegion(CVamasExp& exp, const std::string& name)
{
    exp.SetBrowserOrderState(0);
    exp.AddSpectralRegion(name);
}

// A count of values within its range; a count the rest of the file cannot
// hold (each value takes two bytes) meets the end of the file, as reading
// them would, before anything is allocated.
bool CountFits(CLabStream& in, double n, double limit)
{
    // Written as a negation so that a NaN, which fails both comparisons, is refused too.
    if (!(n >= 0 && n <= limit))
        return false;
    // The 1 allows for a last value with no separator after it: 3 bytes such as "5 7" give a bound
    // of 2.5, so 2 values pass and 3 do not.
    if (n > static_cast<double>(in.Remaining()) / 2 + 1)
        in.Fault("the file ends inside its values");
    return true;
}

// The record's values into the block's one variable, then the rest of the
// last value's line: 0 for a count out of range, else as QueshRecordEnd.
int QueshCounts(CLabStream& in, CVamasBlock& block, double header_count, double limit)
{
    // The fraction is dropped before the test, as the cast below drops it: 100.7 means 100 values.
    // Testing first also keeps the cast within the range of int.
    if (!CountFits(in, std::trunc(header_count), limit))
        return 0;
    const int n = static_cast<int>(header_count);
    block.AllocateOrdinates(n);
    int count = 0;
    double* out = nullptr;
    // A record of no points has no array to ask for and is still a whole record.
    if (n > 0 && (block.GetOrdinateArray(0, count, out) == 0 || count != n))
        return 0;
    for (int i = 0; i < n; ++i)
        out[i] = in.Value();
    return QueshRecordEnd(in);
}

}  // namespace

// The number that follows the last dot of the file name, or -1: "run/data.12" gives 12, "data.vms"
// gives -1, and so does "a.1/data", whose dot belongs to the folder.
int CQueshFile::GetFileNumber(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = qx::LastSeparator(path);
    if (dot == std::string::npos || dot == 0 || (separator != std::string::npos && dot < separator))
        return -1;
    int n = 0;
    return qx::Scan(path.c_str() + dot, ".%d", &n) == 1 ? n : -1;
}

// Reads one record as an ISS or XPS spectrum. The block first gets the defaults for the technique,
// then what the record's header gives replaces them.
int CQueshFile::ReadSpectrumRegion(CLabStream& in, CVamasExp& exp, CVamasBlock& block, int technique)
{
    const bool iss = technique == kISS;
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    if (iss)
        block.SetTechniqueByName("ISS");
    else
        block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);
    block.SetAbscissaLabel(iss ? "Kinetic Energy" : m_abscissa_label);
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAnalysisSourceLabel(iss ? "Ion Gun" : m_source_label);
    block.SetSourceEnergy(m_source_energy);
    if (iss) {
        block.SetSourceAzimuth(0.0);
        block.SetSourcePolarAngle(60.0);
        block.SetAnalyserTakeOffAzimuth(0.0);
        block.SetAnalyserTakeOffPolarAngle(0.0);
        block.SetSputteringIonAtomCount(1);
        block.SetSputteringIonAtomicNumber(2);
    }
    QueshHeader h;
    const int header = QueshHeaderLine(in, block, h);
    if (header == 0)
        m_failure = in.Failure("the record's header line holds fewer than seven numbers");
    if (header != 2)
        return header;
    // An eighth number replaces the default source for this block; the members stay, so a later
    // record with seven numbers falls back on them. With "Sync" chosen the number is ignored. For
    // ISS it is taken as the beam energy as it stands, for XPS it also selects the label: 1253
    // gives "Mg", 1000 gives "Sync".
    if (h.count == 8 && m_source_label != "Sync") {
        const double e = std::fabs(h.v[7]);
        if (iss) {
            block.SetSourceEnergy(e);
        } else {
            std::string label;
            double energy = 0.0;
            lab::PhotonSource(e, label, energy);
            block.SetAnalysisSourceLabel(label);
            block.SetSourceEnergy(energy);
        }
    }
    block.SetAbscissaStart(h.v[0]);
    block.SetAbscissaIncrement(h.v[2]);
    block.SetAnalyserPassEnergy(h.v[6]);
    SetDwell(block, h);
    std::string name;
    bool names = false;
    // A file that ends after the header line gives 1, and ReadFile drops the unfinished block.
    if (!QueshNameLine(in, name, names))
        return 1;
    if (names) {
        block.AddCommentLine(name);
        block.SetSpeciesLabel(name);
        AddRegion(exp, name);
    }
    const int read = QueshCounts(in, block, h.v[5], 20000);
    if (read == 0)
        m_failure = in.Failure(qx::Format("the record gives %lg points, where it holds 0 to 20000", h.v[5]));
    return read;
}

// Reads one SIMS record, which is either a mass spectrum or a depth profile of one mass; the point
// count of the header tells which.
int CQueshFile::ReadSimsRegion(CLabStream& in, CVamasExp& exp, CVamasBlock& block, const std::string& path)
{
    block.SetTechnique(kTechniqueSIMS);
    block.SetSourceEnergy(0.0);
    block.SetSampleIdentifier(path);
    block.AddCommentLine(path);
    QueshHeader h;
    const int header = QueshHeaderLine(in, block, h);
    if (header == 0)
        m_failure = in.Failure("the record's header line holds fewer than seven numbers");
    if (header != 2)
        return header;
    std::string name;
    bool names = false;
    // From 90000 on the count stands for a profile of v[5] - 90000 cycles: 90050 is a profile of
    // 50 cycles, 512 a spectrum of 512 points.
    const bool profile = h.v[5] >= 90000;
    if (!profile) {
        // The sign of v[6] gives the polarity of the ions shown in the labels.
        const bool negative = h.v[6] < 0;
        block.SetNumberOfCorrespondingVariables(1);
        block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
        block.SetAnalyserMode(2);  // "constant delta m"
        block.SetAbscissaLabel("Mass");
        block.SetAbscissaUnits(kUnitsU);
        block.SetAbscissaStart(h.v[0]);
        block.SetAbscissaIncrement(h.v[2]);
        block.SetAnalyserPassEnergy(h.v[6]);
        SetDwell(block, h);
        block.SetAnalysisSourceLabel(negative ? "SIMS -ve" : "SIMS +ve");
        block.SetTransitionLabel(negative ? "-ve" : "+ve");
        if (!QueshNameLine(in, name, names))
            return 1;
        if (names) {
            block.AddCommentLine(name);
            // The scans are clamped before the cast because converting a double outside the range
            // of int is undefined.
            block.AddCommentLine(qx::Format("Start mass = %lg Step = %lg Dwelltime = %lg No. Scans = %d", h.v[0], h.v[2],
                                            h.v[4], static_cast<int>(std::clamp(h.v[3], -2e9, 2e9))) +
                                 (negative ? " -ve SIMS" : " +ve SIMS"));
            block.SetSpeciesLabel(name);
            AddRegion(exp, name);
        }
        const int read = QueshCounts(in, block, h.v[5], 2000000);
        if (read == 0)
            m_failure = in.Failure(qx::Format("the record gives %lg points, where it holds 0 to 2000000", h.v[5]));
        return read;
    }
    // The mode belongs to the whole experiment and stays set for the files that follow. ReadFile
    // relies on it to compute etch times, and Convert to notice spectra and profiles together.
    if (!(exp.GetExperimentMode() == kModeSDPSV && exp.GetScanMode() == kScanIrregular)) {
        exp.SetExperimentMode(kModeSDPSV);
        exp.SetScanMode(kScanIrregular);
    }
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(1.0);
    block.SetAbscissaLabel("Cycles");
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(1.0);
    block.SetNumberOfScans(1);
    block.SetAnalysisSourceLabel("Ion Gun");
    if (!QueshNameLine(in, name, names))
        return 1;
    if (names) {
        // A profile is identified by its mass, which replaces the file name and the region number
        // that ReadFile put in the block.
        const std::string mass = qx::Format("%lg (Daltons)", h.v[0]);
        block.SetBlockIdentifier(mass);
        block.SetSpeciesLabel(mass);
        block.AddCommentLine(mass + " " + name);
        AddRegion(exp, name);
    }
    const double cycles = std::trunc(h.v[5] - 90000);
    if (!CountFits(in, cycles, 2000000)) {
        m_failure = in.Failure(qx::Format("the profile gives %lg cycles, where it holds 0 to 2000000", cycles));
        return 0;
    }
    const int c = static_cast<int>(cycles);
    static const char* const kLabels[9] = {"Cycles",        "Counts",          "Etch Time",
                                           "RSF (atoms/cc)", "Cycle Etch-time (Sec)", "Sputter Rate cm/Sec",
                                           "Matrix Index",  "Interface Index", "Cycle Collection-time (Sec)"};
    // Of the nine variables the counts alone come from the file; the others are filled with
    // computed or constant values.
    block.SetNumberOfCorrespondingVariables(9);
    for (int v = 0; v < 9; ++v)
        block.SetCorrespondingVariable(v, kLabels[v], v == 2 ? kUnitsSecond : kUnitsDimensionless);
    block.AllocateOrdinates(c);
    // Scans times dwell time: 10 scans of 0.5 s make a cycle of 5 s, stored in variables 4 and 8.
    // The etch time in variable 2 gets 1 for now, as it depends on how many profiles the file
    // holds; ReadFile computes it after the last record.
    const double cycle_time = h.v[3] * h.v[4];
    const double fill[9] = {0, 0, 1, 1, cycle_time, 1, 0, 0, cycle_time};
    for (int v = 0; v < 9 && c > 0; ++v) {
        int count = 0;
        double* out = nullptr;
        if (block.GetOrdinateArray(v, count, out) == 0 || count != c)
            return 0;
        // Variable 0 is the cycle number, counted from 0.
        for (int i = 0; i < c; ++i)
            out[i] = v == 0 ? i : fill[v];
    }
    // The counts go in after the fill, which has put zeros in variable 1.
    int count = 0;
    double* counts = nullptr;
    if (c > 0 && block.GetOrdinateArray(1, count, counts) != 0)
        for (int i = 0; i < c; ++i)
            counts[i] = in.Value();
    return QueshRecordEnd(in);
}

// Reads the records of one file into the blocks after `last` and moves `last` on. A result of 1
// lets Convert go on to the next file; 0 ends the conversion.
int CQueshFile::ReadFile(CVamasExp& exp, std::vector<CVamasBlock>& blocks, int index, int& last, int technique)
{
    if (index < 0 || index >= static_cast<int>(m_files.size()))
        return 0;
    const std::string& path = m_files[static_cast<std::size_t>(index)];
    if (path.empty())
        return 0;
    const std::string id = qx::FileNamePart(path);
    std::string bytes;
    // A file whose bytes cannot be read is passed over and adds no blocks; it does not stop the
    // conversion.
    if (!CLabStream::ReadFileBytes(path, bytes))
        return 1;
    CLabStream in(std::move(bytes));
    // Kept to find this file's own blocks again for the etch times.
    const int first = last + 1;
    m_failure.clear();
    try {
        std::string description;
        const Status status = in.TryNext(description);
        if (status == Status::kEnd)
            return 1;
        if (status != Status::kLine)
            throw CLabStreamError();
        description = qx::Trim(description);
        if (!description.empty())
            exp.AddCommentLine(qx::Format("FileDesc: %d ", index + 1) + description);
        // With a "Sync" source the photon energy may stand in the description: "Scan Ph. E = 650"
        // sets 650. The member keeps it for the following files until another description gives a
        // new one.
        const std::size_t ph = description.find("Ph. E =");
        double energy = 0.0;
        if (m_source_label == "Sync" && ph != std::string::npos && ph > 0 &&
            qx::Scan(description.c_str() + ph, "Ph. E = %lg", &energy) == 1)
            m_source_energy = energy;
        for (int region = 1;; ++region) {
            // The block is taken on trial; `last` moves to it once its record is whole.
            const int b = last + 1;
            if (b >= static_cast<int>(blocks.size())) {
                // No block is left for a record that follows.
                double ignored = 0.0;
                if (m_full_at.empty() && in.TryNumber(ignored) != Status::kEnd)
                    m_full_at = path;
                break;
            }
            CVamasBlock& block = blocks[static_cast<std::size_t>(b)];
            block = CVamasBlock();
            if (!description.empty())
                block.AddCommentLine(description);
            block.SetNumberOfExperimentalVariables(1);
            // The data set number is the file's place in m_files, counted from 1, and matches the
            // number in its "FileDesc:" comment.
            block.SetExperimentalVariableValueAt(0, index + 1);
            block.SetBlockIdentifier(id);
            // Stands as the species label when the record's name line names nothing.
            block.SetSpeciesLabel(qx::Format("Region %d", region));
            block.SetTransitionLabel(std::string());
            const int result = technique == kSIMS ? ReadSimsRegion(in, exp, block, path)
                                                  : ReadSpectrumRegion(in, exp, block, technique);
            if (result == 0)
                return 0;
            // The block taken last is given back: empty at the end of the
            // file, or the last of the array.
            if (result == 1 || b + 1 >= static_cast<int>(blocks.size())) {
                // A whole record given back is lost, so the first file where this happens is kept
                // for Convert's note; at the end of a file nothing is lost. An array of N blocks
                // thus keeps at most N - 1 records.
                if (result == 2 && m_full_at.empty())
                    m_full_at = path;
                block = CVamasBlock();
                break;
            }
            last = b;
        }
    } catch (const CLabStreamError&) {
        m_failure = in.Failure();
        return 0;
    } catch (const std::exception& e) {
        m_failure = in.Failure(e.what());
        return 0;
    }
    // This has to wait until the loop is over, because the number of profiles in the file enters
    // the times.
    if (technique == kSIMS && exp.GetExperimentMode() == kModeSDPSV) {
        const int n = last - first + 1;
        for (int k = 0; k < n; ++k) {
            CVamasBlock& block = blocks[static_cast<std::size_t>(first + k)];
            int c2 = 0, c4 = 0;
            double* etch = nullptr;
            double* cycle = nullptr;
            // A block without the nine variables is a mass spectrum and has no etch time, but it
            // still takes a place in n and k.
            if (block.GetNumberOfCorrespondingVariables() < 9 || block.GetOrdinateArray(2, c2, etch) == 0 ||
                block.GetOrdinateArray(4, c4, cycle) == 0)
                continue;
            // The n records are taken as measured in turn within a cycle. With 3 records and a
            // cycle time of 5 s, record k = 1 at cycle 2 gets (2 * 3 + 1) * 5 = 35 s.
            for (int v = 0; v < std::min(c2, c4); ++v)
                etch[v] = (static_cast<double>(v) * n + k) * cycle[v];
        }
    }
    exp.AddCommentLine("QuorRowLabel:" + path);
    return 1;
}

// `path` comes in as a file path that options may follow, such as "run.qsh -anode mg -energy KE",
// and goes out naming the ".vms" file.
int CQueshFile::Convert(std::string& path, int technique)
{
    m_source_label = "Al";
    m_source_energy = 1486.6;
    m_abscissa_label = "Binding Energy";
    CVamasExp exp;
    exp.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    exp.AddCommentLine("Conversion string = " + path);
    std::size_t end = path.size();
    if (const std::size_t at = lab::OptionAt(path, "-anode"); at != std::string::npos) {
        end = std::min(end, at);
        const std::string value = qx::ToLower(lab::OptionValue(path, at, "-anode"));
        // The first prefix that fits wins, so "heii" must stand before "hei", which it also begins
        // with. A value that fits none leaves the Al default.
        const struct {
            const char* prefix;
            const char* label;
            double energy;
        } kAnodes[] = {{"mg", "Mg", 1253.6},    {"heii", "He II", 40.8}, {"he ii", "He II", 40.8},
                       {"hei", "He I", 21.21},  {"he i", "He I", 21.21}, {"sync", "Sync", -1.0}};
        for (const auto& a : kAnodes)
            if (qx::StartsWith(value, a.prefix)) {
                m_source_label = a.label;
                m_source_energy = a.energy;
                break;
            }
    }
    // The call is needed for `end` as well as for its answer: it keeps the option out of the file
    // name.
    if (lab::KineticEnergyOption(path, end))
        m_abscissa_label = "Kinetic Energy";
    // Taken before `path` is overwritten below, since the messages name the selected file.
    const std::string selected = qx::Trim(path.substr(0, end));
    const std::string lower = qx::ToLower(path);
    // A ".rwf" in the text makes that one file the whole input; otherwise the folder is searched.
    // The lower-case copy serves to find positions, and the cuts are made in `path`, which keeps
    // its letter case.
    const std::size_t rwf = lower.find(".rwf");
    m_files.clear();
    if (rwf != std::string::npos)
        m_files.push_back(qx::Trim(path.substr(0, rwf + 4)));
    // The search for ".qsh" starts at the file name so that a folder with that ending is not cut.
    // The name is looked for before the first option, where a separator in an option's value
    // cannot mislead it.
    const std::size_t name = qx::NameStart(end > 0 && end < path.size() ? std::string_view(path).substr(0, end)
                                                                         : std::string_view(path));
    const std::size_t qsh = lower.find(".qsh", name);
    std::string output = qsh != std::string::npos && qsh > name ? path.substr(0, qsh)
                         : end > 0 && end < path.size()     ? path.substr(0, end)
                                                            : path;
    output = qx::Trim(output) + ".vms";
    path = output;
    if (rwf == std::string::npos) {
        std::string mask, folder;
        if (!qx::GetFolderSearchMask(output, mask, folder))
            return 0;
        for (const lab::CEntry& entry : lab::Files(folder, "", false, static_cast<std::size_t>(-1))) {
            if (m_files.size() >= kMaxFiles)
                break;
            // Files without a number after the last dot give -1 and are left out, among them an
            // earlier ".vms" output.
            if (GetFileNumber(entry.path) >= 0)
                m_files.push_back(entry.path);
        }
        // Sorting by value puts ".9" before ".10", which sorting by name would not. Files with
        // equal numbers keep the order of the listing.
        std::stable_sort(m_files.begin(), m_files.end(),
                         [](const std::string& a, const std::string& b) { return GetFileNumber(a) < GetFileNumber(b); });
    }
    // The array has its full size from the start; `last` = -1 means that no block is filled yet.
    std::vector<CVamasBlock> blocks(kBlocks);
    int last = -1;
    int first_mode = -1;
    m_full_at.clear();
    bool mixed = false;
    for (int i = 0; i < static_cast<int>(m_files.size()); ++i) {
        // One malformed file ends the conversion before anything is written, even when earlier
        // files were read.
        if (ReadFile(exp, blocks, i, last, technique) == 0)
            return lab::TellFailure(m_reporter, selected, m_files[static_cast<std::size_t>(i)], m_failure);
        // Reading a profile changes the experiment's mode, so a mode that differs from the one
        // after the first file shows that both kinds are present.
        if (i == 0)
            first_mode = exp.GetExperimentMode();
        else if (exp.GetExperimentMode() != first_mode)
            mixed = true;
    }
    exp.UpdateNumberOfSpectralRegions();
    if (mixed)
        m_reporter.Warn("Warning: Spectra and Depth Profiles are in the same directory.");
    // Reached also when the folder held no numbered file, as the loop then did not run.
    if (last < 0)
        return lab::TellFailure(m_reporter, selected, selected,
                                rwf != std::string::npos ? "it holds no region record"
                                                         : "no numbered file of its folder holds a region record");
    // `last` is an index, so last + 1 blocks are written and the unused rest of the array is left
    // out.
    const int written = CVamasExp::WriteFile(output, exp, last + 1, blocks, -1);
    if (written != 0 && !m_full_at.empty())
        TellConversionNote(m_reporter, selected,
                           qx::Format("only the first %d region records were converted, as a file holds at most %d "
                                      "blocks here: the records from %s on are left out",
                                      last + 1, last + 1, qx::FileNamePart(m_full_at).c_str()));
    return written;
}
