// Single ToF spectra: ".pak" (text header to "EOFH", then a point count and
// the counts as text), ".sur" (the same header, counts as 32-bit integers at
// the header's byte offset), ".lif" (big-endian binary, 16-bit counts) and
// ".prn" (rows of two numbers, the second the counts). A file holding more
// than one spectrum is converted with its first.
#include "formats/ByteReader.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "formats/vendor/VendorText.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <cmath>
#include <cstring>
#include <ios>

namespace {

// Turns the content of one file into a VAMAS experiment of one wide block. Each Convert method
// gives RunTextEntry a lambda that calls the matching Read method with the content and the output
// path. The readers share an order: InitWideBlock sets up the block, the point count is settled,
// sims::ZeroedData supplies the array, and CVamasExp::WriteFile comes last. A refusal returns
// before that write. The two readers of headed files also copy header lines into the block's
// comments until "EOFH" appears.
constexpr int kSingleMaxPoints = 600000;

std::string SingleLine(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The ".sur" settings of a header line: only the first keyword found in
// the line is looked at.
struct SurSettings {
    long long header_size = 0;
    int points = 0;
    bool points_read = false;  // the last "SpectralRegDef:" line gave them
    bool big_endian = false;
};

// Keywords are tried in table order, not in their order within the line: a line with both
// "Platform:" and "HeaderSize:" is handled as "HeaderSize:". A keyword without a branch below
// still ends the search, so nothing else on its line is used.
void ReadSurKeyword(const std::string& line, SurSettings& s)
{
    static const char* const kKeys[] = {"StartFlightTime:", "StopFlightTime:", "SpecBinSize:", "Mass/Time:",
                                        "MassOffset:", "HeaderSize:", "SpectralRegDef:", "Platform:"};
    for (const char* key : kKeys) {
        if (line.find(key) == std::string::npos)
            continue;
        const std::string k = key;
        // The value is taken at a fixed column, the keyword's length from the start of the line
        // (11 here, 15 and 9 below), so the keyword has to open the line. The length test keeps
        // that offset inside the string.
        if (k == "HeaderSize:" && line.size() > 11) {
            int size = 0;
            if (qx::Scan(line.c_str() + 11, "%d", &size) == 1)
                s.header_size = size;
        } else if (k == "SpectralRegDef:") {
            int region = 0, total = 0;
            // "SpectralRegDef: 1 Total 4096" scans two numbers and gives 4096 points. A later line
            // of this kind that scans fewer clears both fields again, so an earlier count does not
            // survive it.
            s.points_read = line.size() > 15 && qx::Scan(line.c_str() + 15, " %d Total %d", &region, &total) == 2;
            s.points = s.points_read ? total : 0;
        } else if (k == "Platform:") {
            s.big_endian = line.size() > 9 && line.find("UNIX", 9) != std::string::npos;
        }
        return;
    }
}

}  // namespace

int CTRIFTFile::ConvertPak(const std::string& path)
{
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) { return ReadPak(text, output); });
}

int CTRIFTFile::ConvertSur(const std::string& path)
{
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) { return ReadSur(text, output); });
}

int CTRIFTFile::ConvertLif(const std::string& path)
{
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) { return ReadLif(text, output); });
}

int CTRIFTFile::ConvertPrn(const std::string& path)
{
    return RunTextEntry(path, [&](const std::string& text, const std::string& output) { return ReadPrn(text, output); });
}

int CTRIFTFile::ReadPak(const std::string& text, const std::string& output)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    CVendorText in;
    in.SetText(text);
    std::string line;
    int spectra = 0;
    long long line_number = 0;
    while (spectra == 0 && in.Line(line)) {
        ++line_number;
        line = SingleLine(line);
        if (line.find("EOFH") == std::string::npos) {
            block.AddCommentLine(line);
            continue;
        }
        double count = 0.0;
        // A fraction such as 12.5, or text that is no number, leaves by exception, while a whole
        // number out of range, such as 0, is refused below with its line number. Both tests
        // precede the casts to integer types, which need a value that fits.
        if (!in.Number(count) || count != std::floor(count))
            throw std::ios_base::failure("point count is not an integer");
        if (count < 1 || count > kSingleMaxPoints)
            return Refuse(qx::Format("the point count %lg after its \"EOFH\" line (line %lld) is not from 1 to %d",
                                     count, line_number, kSingleMaxPoints));
        spectra = 1;
        double* data = sims::ZeroedData(block, static_cast<long long>(count));
        if (data == nullptr)
            return Refuse(qx::Format("there is not enough memory for its %lg points", count));
        // Counts that end early leave the rest at 0.
        for (int i = 0; i < static_cast<int>(count) && in.Number(data[i]); ++i) {
        }
    }
    if (spectra == 0)
        return Refuse("no \"EOFH\" line ends its header, so it holds no spectrum");
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}

int CTRIFTFile::ReadSur(const std::string& bytes, const std::string& output)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    CVendorText in;
    in.SetText(bytes);
    std::string line;
    SurSettings settings;
    int spectra = 0;
    while (spectra == 0 && in.Line(line)) {
        line = SingleLine(line);
        if (line.find("EOFH") == std::string::npos) {
            block.AddCommentLine(line);
            ReadSurKeyword(line, settings);
            continue;
        }
        if (!settings.points_read)
            return Refuse("no \"SpectralRegDef:\" line before its \"EOFH\" line gives the point count after "
                          "\"Total\"");
        if (settings.points < 1 || settings.points > kSingleMaxPoints)
            return Refuse(qx::Format("its \"SpectralRegDef:\" line gives %d points, not 1 to %d", settings.points,
                                     kSingleMaxPoints));
        spectra = 1;
        double* data = sims::ZeroedData(block, settings.points);
        if (data == nullptr)
            return Refuse(qx::Format("there is not enough memory for its %d points", settings.points));
        // A second reader over the same bytes, because header_size counts from the start of the
        // file and not from the "EOFH" line where the text reader stands.
        qx::CByteReader reader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                               settings.big_endian);
        // The counts start 12 bytes past header_size: 2048 puts the first at byte 2060. If that
        // place cannot be reached, the break leaves with spectra already 1, so the block is
        // written with its points still 0. Counts that end early leave zeros in the same way.
        if (settings.header_size < 0 || !reader.Seek(static_cast<std::size_t>(settings.header_size)) ||
            !reader.Skip(12))
            break;
        std::int32_t v = 0;
        for (int i = 0; i < settings.points && reader.ReadInt32(v); ++i)
            data[i] = v;
    }
    if (spectra == 0)
        return Refuse("no \"EOFH\" line ends its header, so it holds no spectrum");
    return CVamasExp::WriteFile(output, header, spectra, blocks, -1);
}

int CTRIFTFile::ReadLif(const std::string& bytes, const std::string& output)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    qx::CByteReader in(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
    double count = 0.0;
    if (bytes.size() < 62 || !in.Seek(2) || !in.ReadFloat64(count) || !in.Seek(62))
        return Refuse(qx::Format("it is %zu bytes long, shorter than its 62-byte header", bytes.size()));
    const int points = sims::TruncToInt(count);
    if (points <= 0 || points > kSingleMaxPoints)
        return Refuse(qx::Format("the point count at byte 2 (%lg) is not from 1 to %d", count, kSingleMaxPoints));
    // Halving the bytes left gives the whole counts present: 199 bytes hold 99, so 100 points are
    // refused. The loop below depends on this, as it loads through a bare pointer.
    if (in.Remaining() / 2 < static_cast<std::size_t>(points))
        return Refuse(qx::Format("it ends inside its counts: %d counts of 2 bytes from byte 62 need %zu bytes, "
                                 "and %zu follow",
                                 points, 2 * static_cast<std::size_t>(points), in.Remaining()));
    double* data = sims::ZeroedData(block, points);
    if (data == nullptr)
        return Refuse(qx::Format("there is not enough memory for its %d points", points));
    for (int i = 0; i < points; ++i)
        data[i] = qx::LoadUInt16(in.Current() + 2 * static_cast<std::size_t>(i), true);
    in.Skip(2 * static_cast<std::size_t>(points));
    // Two comment texts, each ended by a NUL.
    for (int k = 0; k < 2; ++k) {
        const unsigned char* start = in.Current();
        // The extra byte leaves room for the NUL after a text of kMaxLine characters. With no NUL
        // inside the limit, or no bytes left, the loop stops and the spectrum is written with the
        // comments it has.
        const std::size_t limit = std::min<std::size_t>(in.Remaining(), kMaxLine + 1);
        const void* nul = std::memchr(start, 0, limit);
        if (nul == nullptr)
            break;
        const std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - start);
        block.AddCommentLine(std::string(reinterpret_cast<const char*>(start), length));
        in.Skip(length + 1);
    }
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}

int CTRIFTFile::ReadPrn(const std::string& text, const std::string& output)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    CVendorText in;
    in.SetText(text);
    std::string line;
    if (!in.Line(line))
        return Refuse("it holds no line");
    line = SingleLine(line);
    std::vector<double> points;
    double a = 0.0, b = 0.0;
    char separator = 0;
    // A comma in the first line decides the form of the whole file. With one, the line is itself a
    // row, so "1.5, 20" gives the first count 20, and later rows need a separator character too.
    // Without one, the line is a title and is dropped.
    const bool comma = line.find(',') != std::string::npos;
    if (comma) {
        if (qx::Scan(line.c_str(), " %lg , %lg ", &a, &b) != 2)
            return Refuse("line 1: " + sims::Quoted(line) + " holds a comma but not two numbers");
        points.push_back(b);
    }
    // The size test comes first, so nothing more is read once kTimeBins points are held. A row cut
    // off before its second number ends the loop and adds nothing; the rows before it are kept.
    while (points.size() < static_cast<std::size_t>(kTimeBins) && in.Number(a) &&
           (!comma || in.Char(separator)) && in.Number(b))
        points.push_back(b);
    if (points.empty())
        return Refuse("no row of two numbers follows its title line");
    double* data = sims::ZeroedData(block, static_cast<long long>(points.size()));
    if (data == nullptr)
        return Refuse(qx::Format("there is not enough memory for its %zu points", points.size()));
    std::copy(points.begin(), points.end(), data);
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}
