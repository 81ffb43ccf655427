/*
 * Turns two laboratory formats into VAMAS files. For ASD, a folder's files are parsed one after
 * another into a shared block array, which is written once at the end, so one file that fails to
 * parse ends the whole conversion. For SP, each file is walked marker by marker: earlier sections
 * fill a region table, times and byte order, and a data section uses them to build blocks and
 * write its own output. Both paths take their input from CLabStream, keep the file list in m_files
 * and leave the reason for a failure in m_failure.
 */
#include "formats/lab/UnTokyoFile.h"

#include "convert/ConversionFailure.h"
#include "convert/ConvertPaths.h"
#include "formats/ByteReader.h"
#include "formats/lab/LabFolders.h"
#include "formats/lab/LabStream.h"
#include "formats/lab/LabText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <stdexcept>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

using Status = CLabStream::Status;

// Thrown where an SP section ends the parse of its file: why, or empty
// when the stream itself failed (it then tells why).
struct SpStop : std::runtime_error {
    // An empty reason is meaningful: ParseSpFile then takes the text from the stream alone.
    explicit SpStop(const std::string& why = std::string()) : std::runtime_error(why) {}
};

// Inside a section a line must exist, so the end of the file throws here, while the loop in
// ParseSpFile takes the same end between sections as a normal finish.
std::string SpLine(CLabStream& in)
{
    std::string line;
    if (in.TryNext(line) != Status::kLine)
        throw SpStop();
    return line;
}

// Uses up one whole line for each number, which keeps the fixed line order of the sections in
// step. A line that does not start with a number stops the file instead of yielding 0.
int SpNumber(CLabStream& in)
{
    int n = 0;
    if (qx::Scan(SpLine(in).c_str(), " %d ", &n) != 1)
        throw SpStop("the line is not a whole number");
    return n;
}

double SpValue(CLabStream& in)
{
    double v = 0.0;
    if (qx::Scan(SpLine(in).c_str(), " %lg ", &v) != 1)
        throw SpStop("the line is not a number");
    return v;
}

// `count` 32-bit floats; a count the rest of the file cannot hold stops.
std::vector<double> SpFloats(CLabStream& in, long long count, bool big_endian)
{
    std::string bytes;
    // The count is compared with the remaining bytes divided by 4 before it is multiplied, so a
    // huge or negative count can neither overflow nor size a buffer. With 10 bytes left, at most 2
    // floats are accepted.
    if (count < 0 || count > static_cast<long long>(in.Remaining()) / 4 ||
        !in.NextBytes(static_cast<std::size_t>(count) * 4, bytes))
        throw SpStop(qx::Format("a region gives %lld points, more than the rest of the file holds", count));
    std::vector<double> out(static_cast<std::size_t>(count));
    // The buffer has to be writable because SwapFloat reverses each group of 4 bytes in place.
    // Each group is visited once; a second pass over the same buffer would read the bytes in the
    // wrong order.
    auto* b = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = big_endian ? CUnTokyoFile::SwapFloat(b + 4 * i)
                            : static_cast<double>(std::bit_cast<float>(qx::LoadUInt32(b + 4 * i, false)));
    return out;
}

// Goes through SpLine, so running out of lines while skipping ends the parse as well.
void SkipLines(CLabStream& in, int count)
{
    for (int i = 0; i < count; ++i)
        SpLine(in);
}

// One row of the region table. Rows are matched by position: row i belongs to region i of the data
// section and to entry i of the region times.
struct SpRegion {
    std::string name;
    double photon = 0.0, start = 0.0, step = 0.0, dwell = 0.0, pass = 0.0;
};

// The ordinates must be allocated before their array is asked for. The copy takes the smaller of
// the two lengths, so it cannot run past either one; an empty list leaves the block allocated with
// no points and copies nothing.
void StoreCounts(CVamasBlock& block, const std::vector<double>& values)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.AllocateOrdinates(static_cast<int>(values.size()));
    int count = 0;
    double* out = nullptr;
    if (!values.empty() && block.GetOrdinateArray(0, count, out) != 0)
        std::copy_n(values.begin(), std::min<std::size_t>(values.size(), static_cast<std::size_t>(count)), out);
}

}  // namespace

// The caller's bytes stay reversed afterwards, so a second call on them gives another number.
// Example: 3F 80 00 00 becomes 00 00 80 3F, which loads as 0x3F800000, that is 1.0.
double CUnTokyoFile::SwapFloat(unsigned char* bytes)
{
    // Big-endian bytes reversed read as a little-endian float on any host.
    std::reverse(bytes, bytes + 4);
    return static_cast<double>(std::bit_cast<float>(qx::LoadUInt32(bytes, false)));
}

// Ends in one of three ways: 1 with the block filled, 0 with m_failure set for a short header, or
// an exception that ReadAsdFile turns into m_failure. The block may be partly filled in the last
// two cases.
int CUnTokyoFile::ReadAsdSpectrum(CLabStream& in, CVamasExp& /*exp*/, CVamasBlock& block)
{
    std::string line;
    if (in.TryNext(line) != Status::kLine)
        throw CLabStreamError();
    line = qx::Trim(line);
    if (!line.empty())
        block.AddCommentLine(line);
    double v[8] = {};
    if (qx::Scan(line.c_str(), " %lg %lg %lg %lg %lg %lg %lg %lg ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                 &v[7]) != 8) {
        m_failure = in.Failure("the header line holds fewer than eight numbers");
        return 0;
    }
    // A fractional count is cut, so 12.7 reads 12 points. The test below is written as !(n >= 0)
    // so that a NaN is refused along with negative counts, and it comes before the vector is sized
    // from n. With 60 bytes left the limit is 60 / 6 + 1 = 11 points; the extra one allows for
    // rounding and a last number without a separator.
    const double n = std::trunc(v[0]);
    // Each point takes three numbers of at least two bytes.
    if (!(n >= 0) || n > static_cast<double>(in.Remaining()) / 6 + 1)
        in.Fault(qx::Format("the file cannot hold the %lg points its header gives", v[0]));
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);
    // Time and scans are taken together or not at all: if either is unusable both become 1. The
    // cap of 2e9 keeps the conversion to int in range.
    if (v[4] > 0 && v[3] > 1e-200) {
        block.SetSignalCollectionTime(v[3]);
        block.SetNumberOfScans(static_cast<int>(std::min(v[4], 2e9)));
    } else {
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
    }
    block.SetAbscissaLabel(m_abscissa_label);
    block.SetAbscissaUnits(kUnitsEV);
    // A negative start is taken relative to the photon energy in v[5]: -1100 with 1486.6 gives
    // 386.6. Zero or a positive start is used as it stands.
    block.SetAbscissaStart(v[1] < 0 ? v[5] + v[1] : v[1]);
    block.SetAbscissaIncrement(v[2]);
    std::string label;
    double energy = 0.0;
    lab::PhotonSource(v[5], label, energy);
    block.SetAnalysisSourceLabel(label);
    block.SetSourceEnergy(energy);
    block.SetAnalyserPassEnergy(v[6]);
    block.SetWorkFunction(v[7]);
    block.SetSpeciesLabel("Species");
    block.SetTransitionLabel("Transition");
    const int points = static_cast<int>(n);
    std::vector<double> values(static_cast<std::size_t>(points));
    // The first two numbers of each triple are read only to reach the third. The energy axis comes
    // wholly from the start and increment set above.
    for (double& value : values) {
        in.Value();
        in.Value();
        value = in.Value();
    }
    StoreCounts(block, values);
    return 1;
}

// `last` is the index of the last filled block, -1 when there is none. A file that cannot be
// opened returns 1 and takes no block, so the caller goes on; a file that opens but does not parse
// returns 0, which makes the caller give up.
int CUnTokyoFile::ReadAsdFile(CVamasExp& exp, std::vector<CVamasBlock>& blocks, int index, int& last)
{
    if (index < 0 || index >= static_cast<int>(m_files.size()))
        return 0;
    const std::string& path = m_files[static_cast<std::size_t>(index)];
    if (path.empty())
        return 0;
    std::string bytes;
    if (!CLabStream::ReadFileBytes(path, bytes))
        return 1;
    CLabStream in(std::move(bytes));
    // The written texts name the file in lower case; it is read by its own name.
    const std::string label = qx::ToLower(path);
    if (last + 1 < static_cast<int>(blocks.size())) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(last + 1)];
        // The slot is reset first because a block must not carry over anything from earlier use;
        // `last` moves on only after the parse has succeeded.
        block = CVamasBlock();
        block.AddCommentLine(label);
        m_failure.clear();
        try {
            if (ReadAsdSpectrum(in, exp, block) == 0)
                return 0;
        } catch (const CLabStreamError&) {
            m_failure = in.Failure();
            return 0;
        } catch (const std::exception& e) {
            m_failure = in.Failure(e.what());
            return 0;
        }
        block.SetNumberOfExperimentalVariables(1);
        // The value is the file's place in the list, not the block number. If the second of three
        // files cannot be opened, the third fills block index 1 but carries the value 3.
        block.SetExperimentalVariableValueAt(0, index + 1);
        block.SetBlockIdentifier(label);
        ++last;
    }
    exp.AddCommentLine("QuorRowLabel:" + label);
    return 1;
}

int CUnTokyoFile::ConvertAsd(std::string& path)
{
    m_source_label = "Al";
    m_source_energy = 1486.6;
    CVamasExp exp;
    exp.SetExperimentalVariable("Data set", kUnitsDimensionless);
    exp.AddCommentLine("Conversion string = " + path);
    // `end` marks where the path stops and the options begin; everything from there on is kept out
    // of the file name.
    std::size_t end = path.size();
    if (const std::size_t at = lab::OptionAt(path, "-anode"); at != std::string::npos) {
        end = std::min(end, at);
        const std::string value = lab::OptionValue(path, at, "-anode");
        if (qx::StartsWith(value, "Mg") || qx::StartsWith(value, "MG")) {
            m_source_label = "Mg";
            m_source_energy = 1253.6;
        }
    }
    if (lab::KineticEnergyOption(path, end))
        m_abscissa_label = "Kinetic Energy";
    const std::string file = qx::TrimRight(path.substr(0, end));
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(file, mask, folder))
        return 0;
    m_files.clear();
    for (const lab::CEntry& entry : lab::Files(folder, ".asd", false, kMaxFiles))
        m_files.push_back(entry.path);
    // The blocks are a fixed pool of kBlocks, filled from the front; last + 1 is both the next
    // free index and the number written out.
    std::vector<CVamasBlock> blocks(kBlocks);
    int last = -1;
    std::size_t unread = 0;
    for (int i = 0; i < static_cast<int>(m_files.size()); ++i) {
        // Once the blocks are all filled, the files left are not read.
        if (last + 1 >= kBlocks)
            ++unread;
        if (ReadAsdFile(exp, blocks, i, last) == 0)
            return lab::TellFailure(m_reporter, file, m_files[static_cast<std::size_t>(i)], m_failure);
    }
    if (last < 0)
        return lab::NothingWritten(m_reporter, "No .asd file in " + folder + " could be read");
    // The search starts at the file name, so a folder containing ".asd" is not cut, and a name
    // that begins with ".asd" is kept whole so the output name is not empty. "run1.asd -anode Mg"
    // gives "run1.vms"; without the extension, ".vms" is added to the path without its options.
    const std::size_t asd = qx::ToLower(path).find(".asd", qx::NameStart(path));
    const std::string output = (asd != std::string::npos && asd > qx::NameStart(path) ? path.substr(0, asd) : file) + ".vms";
    if (CVamasExp::WriteFile(output, exp, last + 1, blocks, -1) == 0)
        return 0;
    // With 450 readable files, 400 fill the blocks and 50 are counted here. The word "first"
    // appears when the listing itself reached kMaxFiles, as the folder may then hold more.
    if (unread > 0)
        TellConversionNote(m_reporter, file,
                           qx::Format("%zu of the %s%zu \".asd\" files listed in its folder, the last in name order, "
                                      "were not converted: a file holds at most %d",
                                      unread, m_files.size() >= static_cast<std::size_t>(kMaxFiles) ? "first " : "",
                                      m_files.size(), kBlocks));
    path = output;
    return 1;
}

// Returns 0 on success too, so the result tells nothing. Success shows in `entry`, which is
// replaced by the output path once a data section has been written. Lines that match no marker are
// passed over.
int CUnTokyoFile::ParseSpFile(CLabStream& in, std::string& entry)
{
    CVamasExp exp;
    std::vector<SpRegion> table;
    std::vector<double> times;
    // These defaults hold until a section changes them: big-endian floats for new data, and an
    // analyser value that leads to mode 0.
    bool little = false;
    int analyser = 1;
    // `entry` changes after a write, so the output name is always built from this copy.
    const std::string input = entry;
    m_failure.clear();
    try {
        for (;;) {
            // The end of the file ends the parse; only a stop within a
            // section is a failure.
            std::string line;
            if (in.TryNext(line) == Status::kEnd)
                return 0;
            if (in.Failed())
                throw SpStop();
            if (qx::Contains(line, "### MAGICNUMBER")) {
                std::string mark;
                if (!in.NextBytes(4, mark))
                    throw SpStop();
                // The mark decides the byte order of the "### DATA(NEW)" floats only; the older
                // data sections are read as big-endian whatever it says. The line read after it
                // takes what follows the four bytes, so the loop resumes at a line start.
                little = qx::LoadUInt32(reinterpret_cast<const unsigned char*>(mark.data()), false) == 0x50AB40CDu;
                SpLine(in);
            } else if (qx::Contains(line, "### ESCA COMMENT")) {
                const int n = SpNumber(in);
                std::string text;
                // A comment of unusable length is left out and the loop goes on, since the spectra
                // do not depend on it.
                if (n < 0 || n >= 2048 || !in.NextBytes(static_cast<std::size_t>(n), text))
                    continue;
                for (const std::string& part : qx::Split(text, "\n")) {
                    // The first word of each part is dropped: "Sample gold foil" is stored as
                    // "gold foil". Parts that are empty, start with a brace or a blank, or have no
                    // blank are skipped.
                    const std::size_t blank = part.find(' ');
                    if (part.empty() || part[0] == '{' || part[0] == ' ' || blank == std::string::npos)
                        continue;
                    exp.AddCommentLine(qx::Trim(part.substr(blank + 1)));
                }
            } else if (qx::Contains(line, "### ESCA ENV")) {
                exp.AddCommentLine("User :" + SpLine(in));
                exp.AddCommentLine("Start Date :" + SpLine(in));
                exp.AddCommentLine("End Date :" + SpLine(in));
            } else if (qx::Contains(line, "### ESCA PARAMETER")) {
                // The values stand in fixed order, one to a line, so those not kept must still be
                // read to reach the next.
                SpNumber(in);
                analyser = SpNumber(in);
                exp.AddCommentLine(qx::Format("Spot Size = %lg", SpValue(in)));
                SpLine(in);
                exp.AddCommentLine(qx::Format("Detector Volts = %lg", SpValue(in)));
            } else if (qx::Contains(line, "### ESCA TABLE")) {
                const int n = SpNumber(in);
                if (n < 1 || n > kMaxRegions)
                    throw SpStop(qx::Format("the table gives %d regions, where it holds 1 to 2000", n));
                // A later table replaces the earlier one entirely, and the count is checked first
                // because it sizes the vector.
                table.assign(static_cast<std::size_t>(n), SpRegion());
                for (SpRegion& r : table) {
                    r.name = qx::Trim(SpLine(in));
                    r.photon = SpValue(in);
                    // Read only to step over the line between the photon energy and the start.
                    SpValue(in);
                    r.start = SpValue(in);
                    r.step = SpValue(in);
                    r.dwell = SpValue(in);
                    r.pass = SpValue(in);
                }
            } else if (qx::Contains(line, "### ESCA REGION TIMES")) {
                const int n = SpNumber(in);
                if (n < 1 || n > kMaxRegions)
                    throw SpStop(qx::Format("the region times are %d, where they are 1 to 2000", n));
                times.assign(static_cast<std::size_t>(n), 0.0);
                for (double& t : times)
                    t = SpValue(in);
            } else if (qx::Contains(line, "### DATA")) {
                const bool fresh = qx::Contains(line, "### DATA(NEW)");
                const int r = SpNumber(in);
                if (r < 1 || r > kMaxRegions)
                    throw SpStop(qx::Format("the data give %d regions, where they hold 1 to 2000", r));
                // Only new data index the table and the times, so both must already cover all r
                // regions. With 3 table rows, 2 times and 3 data regions, the third region would
                // read past the times, so the file stops here.
                if (fresh && (r > static_cast<int>(table.size()) || r > static_cast<int>(times.size())))
                    throw SpStop(qx::Format("the data give %d regions, more than the table (%zu) or the region "
                                            "times (%zu) before them",
                                            r, table.size(), times.size()));
                exp.SetExperimentalVariable("Data set", kUnitsDimensionless);
                SkipLines(in, 4);
                std::vector<CVamasBlock> blocks(static_cast<std::size_t>(r));
                for (int i = 0; i < r; ++i) {
                    CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
                    block.SetNumberOfExperimentalVariables(1);
                    block.SetExperimentalVariableValueAt(0, 0.0);
                    // Each region opens with 19 lines: the point count, one skipped, two kept and
                    // fifteen skipped. The floats follow at once, so one line too many or too few
                    // would shift all the binary reads after it.
                    const int n = SpNumber(in);
                    SpLine(in);
                    const std::string first = SpLine(in);
                    const std::string name = SpLine(in);
                    SkipLines(in, 15);
                    block.AddCommentLine(first);
                    block.SetAbscissaLabel("Kinetic Energy");
                    block.SetAbscissaUnits(kUnitsEV);
                    block.SetTransitionLabel(" ");
                    if (fresh) {
                        const SpRegion& t = table[static_cast<std::size_t>(i)];
                        const double time = times[static_cast<std::size_t>(i)];
                        // The first array is read and discarded, since the axis comes from the
                        // table, but it must be consumed to reach the second. Those values are
                        // multiplied by the region time before being stored as counts: 120.5 with
                        // a time of 4 gives 482.
                        SpFloats(in, n, !little);
                        std::vector<double> values = SpFloats(in, n, !little);
                        for (double& v : values)
                            v *= time;
                        block.SetBlockIdentifier(name);
                        block.AddCommentLine(qx::Format("Start Energy = %lg, Step Size = %lg, Number of Points = %d",
                                                        t.start, t.step, n));
                        block.SetTechnique(kTechniqueXPS);
                        block.SetAnalyserMode(analyser == 0 ? 1 : 0);
                        block.SetSignalCollectionTime(t.dwell);
                        // Scans are the region time over the dwell, rounded to the nearest whole:
                        // 2.9 / 1.0 gives floor(3.4) = 3. A zero dwell counts as one scan, and the
                        // clamp keeps the conversion to int in range.
                        const double scans = t.dwell != 0.0 ? std::floor(0.5 + time / t.dwell) : 1.0;
                        block.SetNumberOfScans(static_cast<int>(std::clamp(scans, -2e9, 2e9)));
                        block.SetSourceEnergy(t.photon);
                        std::string label;
                        double ignored = 0.0;
                        lab::PhotonSource(t.photon, label, ignored);
                        block.SetAnalysisSourceLabel(label);
                        block.SetSpeciesLabel(t.name);
                        block.SetAnalyserPassEnergy(t.pass);
                        // The table's start is subtracted from the photon energy to give the
                        // kinetic energy: 1486.6 - 386.6 = 1100.
                        block.SetAbscissaStart(t.photon - t.start);
                        block.SetAbscissaIncrement(t.step);
                        StoreCounts(block, values);
                    } else {
                        const std::vector<double> x = SpFloats(in, n, true);
                        std::vector<double> values = SpFloats(in, n, true);
                        // The older form has no table, so the axis is taken from the ends of x and
                        // its first spacing. The fallbacks cover short regions: no points gives
                        // ends of 0, and fewer than two points gives a step of 1.
                        const double a = x.empty() ? 0.0 : x.front();
                        const double z = x.empty() ? 0.0 : x.back();
                        const double step = x.size() > 1 ? x[1] - x[0] : 1.0;
                        const bool ups = qx::StartsWith(first, "us");
                        const bool iss = !ups && qx::StartsWith(first, "is");
                        // Unless the region is ISS, the axis is turned round into kinetic energy,
                        // so the values must be reversed with it. For x = 0, 1, 2 and a source of
                        // 1486.6, the start is 1486.6 - 2 = 1484.6 and the value at x = 2 comes
                        // first. ISS keeps its own start and order.
                        if (!iss)
                            std::reverse(values.begin(), values.end());
                        block.AddCommentLine(qx::Format("Start Energy = %lg, Step Size = %lg, Number of Points = %d",
                                                        iss ? a : z, step, n));
                        if (iss)
                            block.SetTechniqueByName("ISS");
                        else if (ups)
                            block.SetTechnique(kTechniqueUPS);
                        else
                            block.SetTechnique(kTechniqueXPS);
                        block.SetAnalyserMode(0);
                        block.SetSignalCollectionTime(1.0);
                        block.SetNumberOfScans(1);
                        block.SetBlockIdentifier(name);
                        block.SetSpeciesLabel(name);
                        std::string label = m_source_label;
                        double energy = m_source_energy;
                        // -1 is what ConvertScp sets when no anode was recognised; the source is
                        // then chosen for each region by its kind. The comparison is exact because
                        // the value is only ever assigned, not calculated, in that path.
                        if (energy == -1.0) {
                            label = ups ? "He I" : "Al";
                            energy = ups ? 21.21 : 1486.6;
                        }
                        if (iss) {
                            block.SetAbscissaStart(a);
                            block.SetAnalysisSourceLabel("Ion Gun");
                            block.SetSourceEnergy(0.0);
                        } else {
                            block.SetAbscissaStart(energy - z);
                            block.SetAnalysisSourceLabel(label);
                            block.SetSourceEnergy(energy);
                        }
                        block.SetAbscissaIncrement(step);
                        StoreCounts(block, values);
                    }
                }
                // Cuts at the first ".sp" within the file name, in any case: "run.SP" becomes
                // "run.vms". The name depends on the input alone, so every data section of a file
                // has the same output path.
                const std::size_t name = qx::NameStart(input);
                const std::size_t sp = qx::ToLower(input).find(".sp", name);
                const std::string output = (sp != std::string::npos && sp > name ? input.substr(0, sp) : input) + ".vms";
                if (CVamasExp::WriteFile(output, exp, r, blocks, -1) != 0)
                    entry = output;
            }
        }
    } catch (const SpStop& stop) {
        // When the stream itself failed, the text passed is empty so that its own reason is the
        // one reported.
        m_failure = in.Failure(in.Failed() ? std::string() : stop.what());
        return 0;
    }
}

// A file that cannot be opened returns 1 and leaves `entry` untouched, which ConvertScp sees as
// not written.
int CUnTokyoFile::ConvertSpFile(std::string& entry)
{
    if (entry.empty())
        return 0;
    std::string bytes;
    if (!CLabStream::ReadFileBytes(entry, bytes))
        return 1;
    CLabStream in(std::move(bytes));
    // SpStop is already handled inside ParseSpFile. What arrives here is any other exception,
    // which is told at once while m_failure stays empty, so ConvertScp adds no second note.
    try {
        return ParseSpFile(in, entry);
    } catch (const std::exception&) {
        m_reporter.Warn("Failed to convert file\n" + entry);
        return 0;
    }
}

int CUnTokyoFile::ConvertScp(std::string& path)
{
    m_source_label = "Not Set";
    // Marks the source as not chosen, so that ParseSpFile can pick one for each region.
    m_source_energy = -1.0;
    std::size_t end = path.size();
    if (const std::size_t at = lab::OptionAt(path, "-anode"); at != std::string::npos) {
        end = at;
        const std::string value = lab::OptionValue(path, at, "-anode");
        if (qx::StartsWith(value, "mg") || qx::StartsWith(value, "MG")) {
            m_source_label = "Mg";
            m_source_energy = 1253.6;
        } else if (qx::StartsWith(value, "heii") || qx::StartsWith(value, "HEII")) {
            m_source_label = "He II";
            m_source_energy = 40.8;
        }
    }
    std::string mask, folder;
    if (!qx::GetFolderSearchMask(qx::TrimRight(path.substr(0, end)), mask, folder))
        return 0;
    m_files.clear();
    for (const lab::CEntry& entry : lab::Files(folder, ".SP", false, kMaxFiles))
        m_files.push_back(entry.path);
    // Where no SP file gives a VAMAS file, the path stays as it was (nothing
    // to open) and the user is told why.
    if (m_files.empty()) {
        lab::NothingWritten(m_reporter, "No .SP file in " + folder);
        return 1;
    }
    std::vector<bool> written(m_files.size());
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const std::string input = m_files[i];
        // Cleared here as well as in ParseSpFile, because ConvertSpFile can return before parsing
        // starts and the previous file's reason would then be told again for this one.
        m_failure.clear();
        ConvertSpFile(m_files[i]);
        // A changed entry is the sign of a written file. The output always ends in an added
        // ".vms", so it cannot equal the input.
        written[i] = m_files[i] != input;
        // A file that stops inside a section is converted no further; what
        // it wrote before stays.
        if (!m_failure.empty())
            TellConversionNote(m_reporter, std::string(),
                               qx::FileNamePart(input) + ": " + m_failure +
                                   (written[i] ? ", so its sections after that are not converted"
                                               : ", so it is not converted"));
    }
    // The first file written is opened.
    for (std::size_t i = 0; i < m_files.size(); ++i)
        if (written[i]) {
            path = m_files[i];
            return 1;
        }
    lab::NothingWritten(m_reporter, "No spectra could be read from the .SP files in " + folder);
    return 1;
}
