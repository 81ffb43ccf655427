// ToF ".dat" spectra: a 4656-byte header with two free texts and the
// channel count C at byte 3948, then C + 3 little-endian 32-bit counts.
#include "formats/sims/EventStream.h"
#include "formats/sims/ListFileBlocks.h"
#include "formats/sims/TRIFTFile.h"

#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

namespace {

// Both text fields (bytes 244 to 499 and 500 to 1523) and the count (3948 to 3951) lie inside this
// size, so the fixed offsets need no bounds check once a full header has been read.
constexpr std::size_t kDatHeader = 4656;
constexpr long long kDatMaxPoints = 20000000;

// Stops at the first zero byte or after field - 1 bytes, so a 256-byte field without a zero gives
// 255 characters.
std::string DatText(const std::vector<unsigned char>& header, std::size_t at, std::size_t field)
{
    std::size_t n = 0;
    while (n + 1 < field && header[at + n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(&header[at]), n);
}

// Pieces between CR LF pairs become comment lines; the first non-empty
// piece before a pair, trimmed, is the sample identifier when asked for.
void AddDatText(CVamasBlock& block, const std::string& text, bool sample)
{
    std::size_t start = 0;
    bool have_sample = false;
    for (std::size_t pair; (pair = text.find("\r\n", start)) != std::string::npos; start = pair + 2) {
        const std::string piece = text.substr(start, pair - start);
        block.AddCommentLine(piece);
        if (sample && !have_sample && !piece.empty()) {
            // Set before the trim: a first piece of blanks uses up the search and leaves the
            // identifier unset.
            have_sample = true;
            const std::string id = qx::Trim(piece);
            if (!id.empty())
                block.SetSampleIdentifier(id);
        }
    }
    // The rest after the last pair is added even when empty, and is not considered as the
    // identifier.
    block.AddCommentLine(text.substr(start));
}

}  // namespace

int CTRIFTFile::ConvertDat(std::string& path)
{
    return RunListEntry(path, ".vms", [&](CEventStream& in, const std::string& out) { return ReadDatSpectrum(in, out); });
}

int CTRIFTFile::ReadDatSpectrum(CEventStream& in, const std::string& output)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks(1);
    CVamasBlock& block = blocks[0];
    InitWideBlock(block);
    std::vector<unsigned char> head(kDatHeader);
    if (!in.ReadBytes(head.data(), head.size()))
        return Refuse(qx::Format("it is %llu bytes long, shorter than its %zu-byte header",
                                 static_cast<unsigned long long>(in.Size()), kDatHeader));
    // The bytes are widened to unsigned before the shifts, so a high byte of 128 or more does not
    // shift into a sign bit. FE FF FF FF gives -2, hence 1 point; -3 gives 0 points and is
    // refused.
    const std::int32_t c = static_cast<std::int32_t>(std::uint32_t{head[3948]} | std::uint32_t{head[3949]} << 8 |
                                                     std::uint32_t{head[3950]} << 16 | std::uint32_t{head[3951]} << 24);
    // Added in 64 bits, since a count near the 32-bit maximum would overflow.
    const long long points = static_cast<long long>(c) + 3;
    if (points < 1 || points > kDatMaxPoints)
        return Refuse(qx::Format("its channel count at byte 3948, %d, gives %lld points, not 1 to %lld", c, points,
                                 kDatMaxPoints));
    double* data = sims::ZeroedData(block, points);
    if (data == nullptr)
        return Refuse(qx::Format("there is not enough memory for its %lld points", points));
    AddDatText(block, DatText(head, 244, 256), false);
    AddDatText(block, DatText(head, 500, 1024), true);
    // Counts missing at the end of the file stay 0.
    std::int32_t v = 0;
    for (long long i = 0; i < points && in.ReadInt32(v); ++i)
        data[i] = v;
    return CVamasExp::WriteFile(output, header, 1, blocks, -1);
}
