/*
 * Turns one file, loaded whole into memory, into a list of VAMAS blocks that is written in a
 * single step at the end. Convert loads the bytes, prepares the experiment header and turns
 * exceptions into messages; ReadScans does the decoding. It takes the settings and the region
 * table from the fixed header once, then walks the scan records in file order, adding one block
 * per region of each scan not marked empty. The reader's position is the only link between scans,
 * so whatever a region occupies must be skipped exactly. Nothing is written, and `path` is not
 * replaced, unless the last scan has been read.
 */
#include "formats/vendor/Px440File.h"

#include "formats/ByteReader.h"
#include "convert/ConversionFailure.h"
#include "formats/lab/LabStream.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <cmath>
#include <cstring>

namespace {

// The region records start at byte 334, so the 20 allowed ones end at 334 + 20 * 32 = 974, within
// the 1024-byte header and ahead of the anode code at 992.
constexpr std::size_t kPxRegionRecordSize = 32;

// A text field: up to `width` bytes, ended early by a zero byte.
std::string PxText(const unsigned char* bytes, std::size_t width)
{
    // The search is bounded by `width`, because a text that fills its field has no zero byte after
    // it.
    const void* zero = std::memchr(bytes, 0, width);
    const std::size_t size = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : width;
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

std::int16_t PxInt16(const unsigned char* bytes)
{
    // The cast gives the word its sign: 0xFFFF becomes -1, so counts read this way can be negative
    // and callers have to allow for it.
    return static_cast<std::int16_t>(qx::LoadUInt16(bytes, false));
}

std::int32_t PxInt32(const unsigned char* bytes)
{
    return CPx440File::JoinWords(qx::LoadUInt32(bytes, false));
}

// One row of the header's region table. It is decoded once and then applied to each scan, so it
// holds nothing that belongs to a single scan.
struct PxRegion {
    std::string species;
    double start = 0.0;
    double increment = 0.0;
    int region_time = 0;
    int scans = 0;
    int points = 0;
};

struct PxSource {
    // These defaults are what PxSourceFor returns when neither the energy nor the anode code is
    // recognised.
    std::string label = "Unknown";
    double energy = 0.0;
};

// The first line within 2 eV names the source, then the anode code.
PxSource PxSourceFor(double energy, const std::string& anode)
{
    // The windows do not overlap, so the order of the lines does not matter. A match returns the
    // energy that was passed in, not the nominal one: 1487.0 gives "Al" with 1487.0. Only the
    // anode codes below fall back on nominal energies.
    static const struct {
        const char* label;
        double energy;
    } kLines[] = {{"Al", 1486.6}, {"Mg", 1253.6}, {"He I", 21.21}, {"He II", 40.8}, {"Ag", 2984.2}};
    for (const auto& line : kLines) {
        if (std::fabs(energy - line.energy) < 2.0)
            return {line.label, energy};
    }
    if (anode == "AL")
        return {"Al", 1486.6};
    if (anode == "MG")
        return {"Mg", 1253.6};
    return {};
}

// "dd-MON-yy" with the year in 1950..2049; false when it does not read.
bool PxDate(const std::string& text, int& year, int& month, int& day)
{
    // Three letters and the terminating zero: the width in "%3s" must stay one below this size.
    char name[4] = {};
    if (qx::Scan(text.c_str(), "%d-%3s-%d", &day, name, &year) != 3)
        return false;
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
    year += year < 50 ? 2000 : 1900;
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A month name that matches none of the twelve leaves 0 here, and the function still returns
    // true.
    month = 0;
    const std::string upper = qx::ToUpper(name);
    for (int m = 0; m < 12; ++m) {
        if (upper == kMonths[m])
            month = m + 1;
    }
    return true;
}

}  // namespace

std::int32_t CPx440File::JoinWords(std::uint32_t value)
{
    // The bytes 01 00 02 00 load as 0x00020001; exchanging the halves gives 0x00010002, which is
    // 65538. Shifting the unsigned value keeps the sign bit out of it until the final cast.
    return static_cast<std::int32_t>((value << 16) | (value >> 16));
}

double CPx440File::DecodeCount(std::uint16_t word)
{
    // The value is mantissa times two to the exponent. 0x1005 has mantissa 5 and exponent 2,
    // giving 20, and 0x9005 gives -20. The largest magnitude is 2047 * 32768 = 67076096, which a
    // double holds exactly.
    const double value = std::ldexp(static_cast<double>(word & 0x7FF), (word >> 11) & 0xF);
    return (word & 0x8000) != 0 ? -value : value;
}

int CPx440File::Convert(std::string& path)
{
    std::string bytes;
    if (!CLabStream::ReadFileBytes(path, bytes)) {
        TellConversionFailure(m_reporter, path, "it cannot be opened");
        return 0;
    }
    CVamasExp header;
    header.SetExperimentalVariable("Etch Time", kUnitsSecond);
    std::vector<CVamasBlock> blocks;
    // The reader is given a pointer into `bytes`, so that string must stay alive and unchanged
    // until ReadScans returns.
    qx::CByteReader in(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    // std::bad_alloc derives from std::exception, so its handler has to come first to give its own
    // message.
    try {
        return ReadScans(in, header, blocks, path);
    } catch (const std::bad_alloc&) {
        TellConversionFailure(m_reporter, path, "there is not enough memory to read it");
    } catch (const std::exception& error) {
        TellConversionFailure(m_reporter, path, std::string("reading it failed: ") + error.what());
    }
    return 0;
}

int CPx440File::ReadScans(qx::CByteReader& in, CVamasExp& header, std::vector<CVamasBlock>& blocks, std::string& path)
{
    unsigned char head[kHeaderSize];
    if (!in.ReadBytes(head, kHeaderSize)) {
        TellConversionFailure(m_reporter, path, qx::Format("it ends inside its %zu-byte header", kHeaderSize));
        return 0;
    }
    // The number of scans is the sum of four signed words: 3, 2, 0 and 0 make 5 scans.
    long long scans = 0;
    for (int i = 0; i < 4; ++i)
        scans += PxInt16(head + 222 + 2 * i);
    if (scans < 1) {
        TellConversionFailure(m_reporter, path, "its header counts no scans (bytes 222-229)");
        return 0;
    }
    const int regions = PxInt16(head + 332);
    // Only the upper bound is refused here. A negative count passes, becomes an empty table below
    // and ends in the message about a file without spectra.
    if (regions > kMaxRegions) {
        TellConversionFailure(
            m_reporter, path,
            qx::Format("its header names %d regions (bytes 332-333), more than %d", regions, kMaxRegions));
        return 0;
    }
    // Every scan has its record: a count beyond the file is damage.
    if (static_cast<unsigned long long>(scans) * kScanRecordSize > in.Remaining()) {
        TellConversionFailure(m_reporter, path,
                              qx::Format("its header counts %lld scans, more than the file holds", scans));
        return 0;
    }

    const std::string title = PxText(head + 130, 80);
    if (!title.empty())
        header.SetExperimentIdentifier(title);
    // Taken with a fixed length, so a zero byte stays in the string and simply fails the
    // comparison. Anything but "FRR" or "frr", mixed case included, is treated as XPS.
    const std::string mode = std::string(reinterpret_cast<const char*>(head + 998), 3);
    const bool frr = mode == "FRR" || mode == "frr";
    const std::string anode(reinterpret_cast<const char*>(head + 992), 2);
    // Energies are stored in hundredths of an eV: 148660 stands for 1486.6, which is too large for
    // one 16-bit word and therefore uses two.
    const PxSource source = PxSourceFor(PxInt32(head + 994) / 100.0, anode);
    const double work_function = PxInt16(head + 330) / 100.0;
    int year = 0, month = 0, day = 0;
    const bool dated = PxDate(PxText(head, 9), year, month, day);
    const std::string resolution(reinterpret_cast<const char*>(head + 1002), 2);
    const std::string magnification(reinterpret_cast<const char*>(head + 1006), 2);

    // Built once and copied to each block. A title replaces the lines made from the resolution,
    // magnification and anode codes.
    std::vector<std::string> comments;
    if (!title.empty()) {
        comments.push_back(title);
    } else {
        if (resolution == "HI")
            comments.push_back("High Resolution");
        else if (resolution == "ME")
            comments.push_back("Medium Resolution");
        else if (resolution == "LO")
            comments.push_back("Low Resolution");
        if (magnification == "HI")
            comments.push_back("High Magnification");
        else if (magnification == "LO")
            comments.push_back("Low Magnification");
        if (!frr)
            comments.push_back("Anode: " + anode);
    }

    std::vector<PxRegion> table(static_cast<std::size_t>(std::max(regions, 0)));
    for (std::size_t r = 0; r < table.size(); ++r) {
        const unsigned char* record = head + 334 + kPxRegionRecordSize * r;
        PxRegion& region = table[r];
        region.species = PxText(record + 1, 5);
        // Hundredths again: an increment word of 5 becomes 0.05.
        region.increment = PxInt16(record + 12) / 100.0;
        region.region_time = PxInt16(record + 14);
        region.scans = PxInt16(record + 24);
        region.points = PxInt16(record + 26);
        region.start = PxInt32(record + 28) / 100.0;
    }

    for (long long k = 0; k < scans; ++k) {
        unsigned char record[kScanRecordSize];
        if (!in.ReadBytes(record, kScanRecordSize)) {
            TellConversionFailure(m_reporter, path, qx::Format("it ends inside the record of scan %lld", k + 1));
            return 0;
        }
        // A scan marked -1 is followed directly by the next scan record, so no counts are skipped
        // for it. It still uses up its number, which keeps k + 1 the position in the file.
        const std::int32_t etch_time = PxInt32(record);
        if (etch_time == -1)
            continue;
        for (const PxRegion& region : table) {
            if (blocks.size() >= kMaxBlocks) {
                TellConversionFailure(m_reporter, path, qx::Format("it holds more than %zu spectra", kMaxBlocks));
                return 0;
            }
            // The reference holds only until the next emplace_back, which may move the blocks; it
            // is not used beyond this pass.
            CVamasBlock& block = blocks.emplace_back();
            // With several regions or no title, a name such as "C1s 3" tells the blocks apart.
            // With one region and a title they share the title and differ in etch time.
            if (table.size() > 1 || title.empty())
                block.SetBlockIdentifier(qx::Format("%s %lld", region.species.c_str(), k + 1));
            else
                block.SetBlockIdentifier(title);
            for (const auto& line : comments)
                block.AddCommentLine(line);
            block.SetNumberOfExperimentalVariables(1);
            block.SetExperimentalVariableValueAt(0, etch_time);
            block.SetNumberOfCorrespondingVariables(1);
            block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
            block.SetTechnique(frr ? kTechniqueAESDir : kTechniqueXPS);
            block.SetAnalyserMode(frr ? 1 : 0);
            if (frr) {
                block.SetAnalysisSourceLabel("Electron Gun");
            } else {
                block.SetAnalysisSourceLabel(source.label);
                block.SetSourceEnergy(source.energy);
            }
            if (dated)
                block.SetDateTime(year, month, day, 0, 0, 0);
            block.SetWorkFunction(work_function);
            block.SetAbscissaStart(region.start);
            block.SetAbscissaIncrement(region.increment);
            block.SetAbscissaLabel("Kinetic Energy");
            block.SetAbscissaUnits(kUnitsEV);
            // The region's time is spread over its points: 300 over 100 points gives 3.0. The test
            // prevents a division by zero.
            if (region.points > 0)
                block.SetSignalCollectionTime(static_cast<double>(region.region_time) / region.points);
            block.SetNumberOfScans(region.scans >= 1 ? region.scans : 1);
            block.SetSpeciesLabel(region.species);
            block.SetTransitionLabel(" ");
            const int points = std::max(region.points, 0);
            // Tested before the allocation, so that a damaged point count ends in a message and
            // the reads through `words` below stay inside the file.
            if (static_cast<std::size_t>(points) * 2 > in.Remaining()) {
                TellConversionFailure(
                    m_reporter, path,
                    qx::Format("it ends inside the counts of scan %lld, region %s", k + 1, region.species.c_str()));
                return 0;
            }
            block.AllocateOrdinates(points);
            int count = 0;
            double* out = nullptr;
            if (points > 0 && (block.GetOrdinateArray(0, count, out) == 0 || count != points))
                return 0;
            const unsigned char* words = in.Current();
            for (int i = 0; i < points; ++i)
                out[i] = DecodeCount(qx::LoadUInt16(words + 2 * static_cast<std::size_t>(i), false));
            // The loop above read through a pointer without moving the reader; this step puts it
            // on the next region or the next scan record.
            in.Skip(static_cast<std::size_t>(points) * 2);
        }
    }
    if (blocks.empty()) {
        TellConversionFailure(m_reporter, path,
                              "it holds no spectrum: every scan is marked empty (etch time -1), or no region is set");
        return 0;
    }
    // Only a dot four characters from the end, and after the last slash, starts an extension:
    // "run.mpa" becomes "run.vms", "run.data" becomes "run.data.vms", and "a.b/c" becomes
    // "a.b/c.vms".
    std::string output = path;
    const std::size_t dot = output.rfind('.');
    const std::size_t slash = output.find_last_of("/\\");
    if (dot != std::string::npos && dot + 4 == output.size() && (slash == std::string::npos || slash < dot))
        output.resize(dot);
    output += ".vms";
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0) {
        m_reporter.Warn("Failed to write VAMAS file");
        return 0;
    }
    path = output;
    return 1;
}
