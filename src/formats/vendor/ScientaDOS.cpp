/*
 * Turns a three-file binary data set into one VAMAS file. Convert derives the set's name and
 * folders from the chosen path, reads the experiment record, then walks the regions and results
 * files together and writes the blocks gathered. The readers pass data through members: the
 * experiment record supplies the region and step counts that drive the loops, and each region
 * record supplies the energies and scan settings copied into its result blocks. ReadExperimentFile
 * must therefore run before ReadRegionsAndResults, and ReadRegionRecord before the
 * ReadResultRecord calls of that region.
 */
#include "formats/vendor/ScientaDOS.h"

#include "convert/ConvertPaths.h"
#include "formats/ByteReader.h"
#include "formats/lab/LabStream.h"
#include "convert/ConversionFailure.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The folder of `root` named `name` in any letter case (the exact spelling
// first); empty when there is none.
std::string DosSiblingFolder(const fs::path& root, const char* name)
{
    if (fs::is_directory(root / name))
        return (root / name).string();
    // Error codes replace exceptions here, so a folder that cannot be listed ends the loop and
    // counts as having no match.
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind) && qx::EqualsNoCase(it->path().filename().string(), name))
            return it->path().string();
    }
    return {};
}

// "RESULTS/run1": a file of the set named by its folder and name.
std::string DosShownName(const std::string& path)
{
    const fs::path p(path);
    return p.parent_path().filename().string() + "/" + p.filename().string();
}

double DosDouble(const unsigned char* bytes)
{
    // Copying the bits avoids an unaligned double access: fields start at offsets such as 174 and
    // 226, which are not multiples of 8.
    double v = 0.0;
    const std::uint64_t bits = qx::LoadUInt64(bytes, false);
    std::memcpy(&v, &bits, 8);
    return v;
}

std::int16_t DosInt16(const unsigned char* bytes)
{
    // The cast restores the sign, so stored bytes FF FF give -1 rather than 65535; a negative
    // point count then fails the range test in ReadResultRecord.
    return static_cast<std::int16_t>(qx::LoadUInt16(bytes, false));
}

}  // namespace

std::string CScientaDOS::ReadLengthPrefixedText(const unsigned char* field, int size)
{
    // The length byte is signed: 128 and above read as negative and yield "Bad Name". Otherwise
    // the text stops at the stated length, the field size or the first NUL, whichever comes first,
    // so a length of 60 in a 40-character field cannot run into the next field.
    const int length = static_cast<signed char>(field[0]);
    if (length < 0)
        return "Bad Name";
    const auto* text = reinterpret_cast<const char*>(field + 1);
    const std::size_t limit = static_cast<std::size_t>(std::min(length, size));
    return std::string(text, strnlen(text, limit));
}

const char* CScientaDOS::SourceLabel(double photon_energy)
{
    static const struct {
        const char* label;
        double energy, tolerance;
    } kRows[] = {{"Al", 1486.6, 1.0}, {"Mg", 1253.6, 1.0}, {"He I", 21.21, 1.0}, {"He II", 40.8, 1.0}, {"Cr", 5946.0, 2.0}};
    // The match is strict: 1487.0 is 0.4 from 1486.6 and gives "Al", while 1487.6 or more is
    // outside that row. An energy that matches no row also gets "Al".
    for (const auto& row : kRows) {
        if (std::fabs(photon_energy - row.energy) < row.tolerance)
            return row.label;
    }
    return "Al";
}

int CScientaDOS::Convert(std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // Needs a dot and exactly three characters at the end. The slash test catches a dot in a
    // folder name: in "/a.b/x" the last dot is also four from the end, but a slash follows it.
    // Paths refused here or by the next two checks return 0 without a message.
    if (dot == std::string::npos || dot + 4 != path.size() || (slash != std::string::npos && slash > dot))
        return 0;
    // For "/d/SPECIFIC/run1.dat" the set is "/d/SPECIFIC/run1", the name "run1" and the root "/d".
    // The three input files carry that name without an extension, and the output is
    // "/d/SPECIFIC/run1.vms".
    const std::string set = path.substr(0, dot);
    const std::size_t cut = set.find_last_of("/\\");
    if (cut == std::string::npos || cut == 0)
        return 0;
    const fs::path specific = set.substr(0, cut);
    const std::string name = set.substr(cut + 1);
    if (name.empty() || !qx::EqualsNoCase(specific.filename().string(), "specific"))
        return 0;
    const fs::path root = specific.parent_path();

    m_header.SetInstrumentModelIdentifier("Scienta");
    // Both are reset so that a second Convert on the same object does not add comment lines to
    // blocks of the previous set.
    m_block_count = 0;
    m_blocks.clear();
    if (ReadExperimentFile((specific / name).string()) == 0) {
        TellConversionFailure(m_reporter, path, m_failure);
        return 0;
    }
    m_header.SetExperimentalVariable(m_variable_label, m_variable_units);
    const std::string regions = DosSiblingFolder(root, "REGIONS"), results = DosSiblingFolder(root, "RESULTS");
    if (regions.empty() || results.empty()) {
        TellConversionFailure(m_reporter, path, "no REGIONS and RESULTS folders lie beside its SPECIFIC folder");
        return 0;
    }
    // The return value is not used: the block count decides whether there is anything to write,
    // and m_failure whether the reading stopped early.
    ReadRegionsAndResults((fs::path(regions) / name).string(), (fs::path(results) / name).string());
    if (m_block_count == 0) {
        // Reached without a failure when the region count or the step count is zero or negative,
        // since the loops then never run.
        if (m_failure.empty())
            m_failure = "the set holds no result record";
        TellConversionFailure(m_reporter, path, m_failure);
        return 0;
    }
    // Records read before a damaged one are written; the person is told.
    if (!m_failure.empty())
        m_reporter.Warn(qx::FileNamePart(path) + ": " + m_failure +
                        qx::Format("; the %d block%s read before %s written", m_block_count,
                                   m_block_count == 1 ? "" : "s", m_block_count == 1 ? "is" : "are"));
    const std::string output = set + ".vms";
    if (CVamasExp::WriteFile(output, m_header, m_block_count, m_blocks, -1) == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    path = output;
    return 1;
}

int CScientaDOS::ReadExperimentFile(const std::string& path)
{
    std::string bytes;
    m_failure.clear();
    if (!CLabStream::ReadFileBytes(path, bytes)) {
        m_failure = "the experiment file " + DosShownName(path) + " cannot be opened";
        return 0;
    }
    // This one check covers the fixed offsets below: the last field starts at 461 and takes a
    // length byte plus 255 characters, ending at 717.
    if (bytes.size() < kExperimentRecordSize) {
        m_failure = "the experiment file " + DosShownName(path) + " ends inside its " +
                    std::to_string(kExperimentRecordSize) + "-byte record";
        return 0;
    }
    const auto* r = reinterpret_cast<const unsigned char*>(bytes.data());
    m_comment_lines.clear();
    // The stride of 41 is one length byte plus 40 characters; the region names below use 13 for
    // the same reason, with 12 characters.
    for (int i = 0; i < 4; ++i)
        m_comment_lines.push_back(qx::Trim(ReadLengthPrefixedText(r + 15 + 41 * i, 40)));
    for (int i = 0; i < 5; ++i)
        m_date[i] = DosInt16(r + 189 + 2 * i);
    m_region_names.clear();
    for (int i = 0; i < kRegionNames; ++i)
        m_region_names.push_back(qx::Trim(ReadLengthPrefixedText(r + 199 + 13 * i, 12)));
    m_region_count = DosInt16(r + 459);

    // Defaults come first because a description that does not parse, or starts with an unlisted
    // word, still returns 1. The set is then read as one step per region with the variable value
    // 0.
    m_variable_label = "None";
    m_variable_units = kUnitsDimensionless;
    m_variable_start = 0.0;
    m_variable_step = 0.0;
    m_variable_count = 1;
    const std::string description = qx::TrimLeft(ReadLengthPrefixedText(r + 461, 255));
    char word[256] = {};
    double start = 0.0, step = 0.0;
    int count = 0;
    // All four items are required. "Depth 0 30 10" gives start 0, step 30 and count 10, so the ten
    // blocks of a region get the values 0, 30 and so on up to 270. The width 255 leaves room for
    // the terminator in word.
    if (qx::Scan(description.c_str(), "%255s %lg %lg %d ", word, &start, &step, &count) != 4)
        return 1;
    const std::string upper = qx::ToUpper(word);
    if (upper == "ANGLE") {
        m_variable_label = "Angle";
        m_variable_units = kUnitsDegree;
    } else if (upper == "DEPTH") {
        m_variable_label = "Etch Time (s)";
        m_variable_units = kUnitsSecond;
    } else if (upper == "ROTATION" || upper == "POLAR" || upper == "AZIMUTHAL" || upper == "WINDOW" || upper == "EDC" ||
               upper == "CFS" || upper == "CIS") {
        m_variable_label = "Exp Variable";
    } else {
        return 1;
    }
    m_variable_start = start;
    m_variable_step = step;
    m_variable_count = count;
    return 1;
}

// Returning 0 keeps the blocks already built and counted, which lets Convert write the part before
// the damage.
int CScientaDOS::ReadRegionsAndResults(const std::string& regions_path, const std::string& results_path)
{
    m_failure.clear();
    std::string regions, results;
    // Both files are loaded whole before any record is parsed, so if either cannot be opened no
    // block is built.
    for (const auto& [file, bytes] : {std::pair{&regions_path, &regions}, std::pair{&results_path, &results}}) {
        if (!CLabStream::ReadFileBytes(*file, *bytes)) {
            m_failure = DosShownName(*file) + " cannot be opened";
            return 0;
        }
    }
    qx::CByteReader region_in(reinterpret_cast<const unsigned char*>(regions.data()), regions.size(), false);
    qx::CByteReader result_in(reinterpret_cast<const unsigned char*>(results.data()), results.size(), false);
    int record = 0;
    for (int i = 0; i < m_region_count; ++i) {
        if (!ReadRegionRecord(region_in)) {
            m_failure = DosShownName(regions_path) + " ends inside region record " + std::to_string(i + 1) + " of " +
                        std::to_string(m_region_count);
            return 0;
        }
        // Results lie region by region, with the steps in order inside each. With 2 regions of 3
        // steps, region 2 step 0 is record 4; messages count records and regions from 1 but steps
        // from 0.
        for (int j = 0; j < m_variable_count; ++j) {
            ++record;
            const int read = ReadResultRecord(result_in, i, j);
            if (read == kRecordCut) {
                m_failure = DosShownName(results_path) +
                            qx::Format(" ends inside result record %d (region %d, step %d)", record, i + 1, j);
                return 0;
            }
            if (read != 1) {
                m_failure = "Failed to read RESULTS file: " + DosShownName(results_path) +
                            qx::Format(m_block_count >= kMaxBlocks
                                           ? ": result record %d (region %d, step %d) is past the %d blocks a set holds"
                                           : ": result record %d (region %d, step %d) does not give 1 to %d points",
                                       record, i + 1, j,
                                       m_block_count >= kMaxBlocks ? kMaxBlocks : kMaxPoints);
                return 0;
            }
        }
    }
    return 1;
}

bool CScientaDOS::ReadRegionRecord(qx::CByteReader& in)
{
    // A short remainder leaves the reader and the fields of the previous region untouched.
    if (in.Remaining() < kRegionRecordSize)
        return false;
    const unsigned char* r = in.Current();
    m_pass_energy = DosInt16(r + 180);
    m_source_strength = DosDouble(r + 226);
    m_energy_scale = static_cast<signed char>(r[234]);
    m_energy_first = DosDouble(r + 236);
    m_energy_second = DosDouble(r + 244);
    m_energy_step = DosDouble(r + 252);
    m_dwell_time = DosDouble(r + 260);
    m_scans = DosInt16(r + 268);
    in.Skip(kRegionRecordSize);
    return true;
}

int CScientaDOS::ReadResultRecord(qx::CByteReader& in, int region, int step)
{
    // The fixed 208 bytes must be present before the point count at offset 190 can be read; the
    // counts themselves are checked once their number is known.
    if (in.Remaining() < 208)
        return kRecordCut;
    const unsigned char* r = in.Current();
    const int n = DosInt16(r + 190);
    if (n < 1 || n > kMaxPoints)
        return 0;
    const std::size_t used = 208 + 4 * static_cast<std::size_t>(n);
    // Records are padded towards 128-byte units: 100 points use 608 bytes and occupy 640. At least
    // one byte is added, so 12 points, which use exactly 256, occupy 384.
    const std::size_t size = used + (128 - used % 128);
    if (in.Remaining() < used)
        return kRecordCut;
    if (m_block_count >= kMaxBlocks)
        return 0;
    // The table grows before the reference below is taken, because a resize may move the blocks.
    if (static_cast<int>(m_blocks.size()) <= m_block_count)
        m_blocks.resize(static_cast<std::size_t>(m_block_count) + 1);
    m_source_energy = DosDouble(r + 174);
    m_source_label = SourceLabel(m_source_energy);

    CVamasBlock& block = m_blocks[static_cast<std::size_t>(m_block_count)];
    for (const auto& line : m_comment_lines) {
        if (!line.empty())
            block.AddCommentLine(line);
    }
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalyserMode(0);
    block.SetSignalCollectionTime(m_dwell_time);
    block.SetNumberOfScans(m_scans);
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetSourceEnergy(m_source_energy);
    block.SetAnalysisSourceLabel(m_source_label);
    block.SetAnalyserPassEnergy(m_pass_energy);
    block.SetDateTime(m_date[0], m_date[1], m_date[2], m_date[3], m_date[4], 0);
    // A NaN fails both comparisons, so it leaves the source strength unset just as zero, negative
    // or huge values do.
    if (m_source_strength > 0.0 && m_source_strength < 1e37)
        block.SetSourceStrength(m_source_strength);
    // The experiment record names only 20 regions; blocks of later regions get no identifier,
    // species or transition label here. A region named "C1s" gives "C1s [0]" for its first step.
    if (region < kRegionNames) {
        const std::string& name = m_region_names[static_cast<std::size_t>(region)];
        block.SetBlockIdentifier(name + qx::Format(" [%d]", step));
        block.SetSpeciesLabel(name);
        block.SetTransitionLabel(" ");
    }
    // Scale 0 means the energies are subtracted from the photon energy to give kinetic ones. The
    // larger value gives the lowest kinetic energy, so the axis starts there and rises: with
    // 1486.6 and limits 0 and 1100 it starts at 386.6. Other scales are taken as kinetic already,
    // keeping the sign of the step.
    if (m_energy_scale == 0) {
        block.SetAbscissaStart(m_source_energy - std::max(m_energy_first, m_energy_second));
        block.SetAbscissaIncrement(std::fabs(m_energy_step));
    } else {
        block.SetAbscissaStart(m_energy_first);
        block.SetAbscissaIncrement(m_energy_step);
    }
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.SetNumberOfExperimentalVariables(1);
    block.SetExperimentalVariableValueAt(0, m_variable_start + step * m_variable_step);
    block.AllocateOrdinates(n);
    int count = 0;
    double* out = nullptr;
    // Guards the copy below, which writes n values through the returned pointer.
    if (block.GetOrdinateArray(0, count, out) == 0 || count != n)
        return 0;
    // Counts are stored as signed 32-bit integers, so the cast comes before the conversion to
    // double.
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::int32_t>(qx::LoadUInt32(r + 208 + 4 * static_cast<std::size_t>(i), false));
    // The last record may end without its padding.
    in.Skip(std::min(size, in.Remaining()));
    // Counted only once filled: a block abandoned above stays outside m_block_count, the number
    // passed to the writer.
    ++m_block_count;
    return 1;
}
