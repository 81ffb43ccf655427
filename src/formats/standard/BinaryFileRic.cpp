// ".ric" stacks of float images and ".pgm" text images (a title, two
// counts, six header lines, integer pixels), each into one VAMAS file of
// image blocks.
#include "formats/standard/BinaryFile.h"

#include "convert/ConvertPaths.h"
#include "formats/standard/ConversionFailure.h"
#include "formats/standard/TextScan.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <cstring>

namespace ric_file {

// The count of images is the last four bytes of this header, and the pixels of the first image
// follow directly.
constexpr std::size_t kHeaderBytes = 96;
// The message in ReadRicFile spells this limit out, so the two have to change together; the same
// holds for the pixel limits below and the message in ConvertPgm.
constexpr int kMaxImages = 500;
constexpr std::int64_t kMinPgmPixels = 5;
constexpr std::int64_t kMaxPgmPixels = 20971520;
constexpr std::size_t kMaxLine = 4095;

// Puts the bytes together as little-endian whatever the machine's own order, and needs no
// alignment. The caller has to make sure that four bytes lie at the offset.
std::int32_t Int32At(const unsigned char* bytes, std::size_t offset)
{
    const std::uint32_t u = static_cast<std::uint32_t>(bytes[offset]) |
                            static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                            static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                            static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
    return static_cast<std::int32_t>(u);
}

// Copies the bits with memcpy, since reading an integer through a float pointer would be undefined
// behaviour.
float FloatAt(const unsigned char* bytes, std::size_t offset)
{
    const std::uint32_t u = static_cast<std::uint32_t>(Int32At(bytes, offset));
    float value = 0.0f;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

void SetUpImageHeader(CVamasExp& header)
{
    header.SetExperimentMode(kModeMAPSV);
    header.SetScanMode(kScanMapping);
    header.SetExperimentalVariable("Image Index", kUnitsDimensionless);
}

// Used for both formats. The product of the sizes is formed as an int, so callers have to limit it
// first, as ReadRicStack and ReadPgmImage do. `index` becomes the value of the "Image Index"
// variable that SetUpImageHeader declares.
void SetUpImageBlock(CVamasBlock& block, int index, int first, int second, double collection_time)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.SetImageDimensions(first, second);
    block.AllocateOrdinates(first * second);
    block.SetExperimentalVariableValue(index);
    block.SetNumberOfScans(1);
    block.SetSignalCollectionTime(collection_time);
    block.SetBlockIdentifier(qx::Format("Image %d", index));
    block.SetSpeciesLabel("Image");
    block.SetTransitionLabel(" ");
}

// A text stream over the file: lines end at one delimiter, integers after white space.
class CTextCursor {
public:
    // Keeps a view and no copy, so the text has to outlive the cursor.
    CTextCursor(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter) {}

    // A line of at most kMaxLine characters (a longer one is cut there);
    // false at the end of the text.
    bool Line(std::string& line)
    {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find(m_delimiter, m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        const std::size_t length = end - m_pos < kMaxLine ? end - m_pos : kMaxLine;
        line.assign(m_text.substr(m_pos, length));
        if (m_delimiter == '\n' && !line.empty() && line.back() == '\r')
            line.pop_back();
        // After a cut the position stays inside the long line, so its rest comes as the next line:
        // 5000 characters give one line of 4095 and one of 905. Otherwise the delimiter is stepped
        // over, if there is one.
        m_pos = length < end - m_pos ? m_pos + length : (end < m_text.size() ? end + 1 : end);
        return true;
    }
    // Drops what is left of the current line, however long; kMaxLine plays no part here.
    void SkipLine()
    {
        const std::size_t end = m_text.find(m_delimiter, m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
    }
    bool Integer(int& value) { return standard_formats::ScanInteger(m_text, m_pos, value); }
    std::size_t Remaining() const { return m_text.size() - m_pos; }

private:
    std::string_view m_text;
    char m_delimiter;
    std::size_t m_pos = 0;
};

}  // namespace ric_file

// The .pgm reader and the run-folder parameter reader both split their lines by this result.
char CBinaryFile::ProbeTextDelimiter(std::string_view text)
{
    // The first line read up to a line feed, at most kMaxLine characters:
    // carriage returns only when it fills them without a line feed and holds one.
    const std::string_view first = text.substr(0, ric_file::kMaxLine);
    return first.size() == ric_file::kMaxLine && first.find('\n') == std::string_view::npos &&
                   first.find('\r') != std::string_view::npos
               ? '\r'
               : '\n';
}

// Replaces an extension of three characters and otherwise appends: "a/scan.ric" gives
// "a/scan.vms", "scan.tiff" gives "scan.tiff.vms". A dot at the very start of the name does not
// count as an extension.
std::string CBinaryFile::ExtensionOutputName(const std::string& conversion)
{
    const std::size_t dot = conversion.rfind('.');
    if (dot != std::string::npos && dot + 4 == conversion.size() && dot > qx::NameStart(conversion))
        return conversion.substr(0, dot) + ".vms";
    return conversion + ".vms";
}

// Returns 1 when the images were read, 0 for an image count out of range and -1 when the sizes are
// unusable or the file is too short. ReadRicFile gives 0 and -1 different messages.
int CBinaryFile::ReadRicStack(const unsigned char* bytes, std::size_t size, CVamasExp& header,
                              std::vector<CVamasBlock>& blocks)
{
    using namespace ric_file;
    if (size < kHeaderBytes)
        return -1;
    const std::int32_t first = Int32At(bytes, 16);
    const std::int32_t dwell = Int32At(bytes, 24);
    const std::int32_t second = Int32At(bytes, 44);
    const std::int32_t images = Int32At(bytes, 92);
    if (images < 1 || images > kMaxImages)
        return 0;
    // Every pixel of every image must be in the file.
    const std::int64_t pixels = static_cast<std::int64_t>(first) * second;
    // Two negative sizes would give a positive product, hence the tests of the signs. The
    // kMaxPixels test comes before the product with the image count, which therefore stays within
    // 64 bits.
    if (first < 1 || second < 1 || pixels > kMaxPixels ||
        pixels * images * 4 > static_cast<std::int64_t>(size - kHeaderBytes))
        return -1;
    SetUpImageHeader(header);
    blocks = std::vector<CVamasBlock>(static_cast<std::size_t>(images));
    // Runs on through the whole stack: the images follow each other without gaps, so it is not
    // reset between blocks.
    std::size_t offset = kHeaderBytes;
    for (int i = 0; i < images; ++i) {
        CVamasBlock& block = blocks[static_cast<std::size_t>(i)];
        // The dwell is scaled by a thousandth: 250 gives a collection time of 0.25.
        SetUpImageBlock(block, i, first, second, dwell * 0.001);
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        for (int p = 0; p < count; ++p, offset += 4)
            values[p] = FloatAt(bytes, offset);
    }
    return 1;
}

int CBinaryFile::ReadRicFile(const unsigned char* bytes, std::size_t size, std::string& conversion)
{
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    const int read = ReadRicStack(bytes, size, header, blocks);
    if (read < 0)
        return standard_formats::TellFailure(m_reporter, conversion,
                                             "its images need more bytes than it holds, so no VAMAS file was written");
    if (read == 0) {
        CConversionOutputs::TellReason("its image count is not from 1 to 500, so no VAMAS file was written");
        return 0;
    }
    const std::string output = ExtensionOutputName(conversion);
    if (CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1) == 0)
        return 0;
    // The name changes only after the file was written; on failure the caller still has the
    // input's name.
    conversion = output;
    return 1;
}

int CBinaryFile::ConvertRic(std::string& conversion)
{
    if (conversion.empty())
        return 0;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    if (!LoadFile(conversion, bytes, size))
        return 0;
    try {
        return ReadRicFile(bytes.get(), size, conversion);
    } catch (...) {
        m_reporter.Warn("System : Unknown error");
        return 0;
    }
}

// Reads in the fixed order title, two counts, six header lines, pixels. Returns 0 when the title
// or counts are missing or out of range, -1 when header lines or pixels run out, and 1 on success.
// After -1 the block may be partly filled.
int CBinaryFile::ReadPgmImage(std::string_view text, CVamasExp& header, CVamasBlock& block)
{
    using namespace ric_file;
    CTextCursor in(text, ProbeTextDelimiter(text));

    std::string title;
    int first = 0, second = 0;
    if (!in.Line(title))
        return 0;
    if (!in.Integer(first))
        return 0;
    in.SkipLine();
    if (!in.Integer(second))
        return 0;
    // Integer does not take the rest of the line. Without this skip, the remainder of the second
    // count's line would be taken as the first header line.
    in.SkipLine();
    const std::int64_t pixels = static_cast<std::int64_t>(first) * second;
    if (first < 1 || second < 1 || pixels < kMinPgmPixels || pixels > kMaxPgmPixels)
        return 0;
    std::string lines[6];
    for (std::string& line : lines) {
        if (!in.Line(line))
            return -1;
        line = qx::TrimRight(line);
    }
    // Each pixel takes a digit and a separator (the last needs no separator).
    if (pixels * 2 > static_cast<std::int64_t>(in.Remaining()) + 1)
        return -1;
    // The third and fourth header lines may give the field of view; when they hold something else,
    // it is 1.0.
    double x = 1.0, y = 1.0;
    if (qx::Scan(lines[2].c_str(), "#SizeX: %lg", &x) != 1)
        x = 1.0;
    if (qx::Scan(lines[3].c_str(), "#SizeY: %lg", &y) != 1)
        y = 1.0;

    // The header and block are touched only now, after the length test, so a short file cannot ask
    // for a large array. Five pixels need 9 characters: 5 * 2 = 10 is not above 9 + 1.
    SetUpImageHeader(header);
    SetUpImageBlock(block, 0, first, second, 1.0);
    block.SetFieldOfView(x, y);
    title = qx::TrimRight(title);
    if (!title.empty())
        block.SetSampleIdentifier(title);
    for (const std::string& line : lines)
        block.AddCommentLine(line);
    int count = 0;
    double* values = nullptr;
    block.GetOrdinateArray(0, count, values);
    for (int p = 0; p < count; ++p) {
        int value = 0;
        // Pixels of several digits can pass the length test above and still run out, so each read
        // is tested.
        if (!in.Integer(value))
            return -1;
        values[p] = value;
    }
    return 1;
}

// Follows ConvertRic, but an empty file is refused before parsing, and an exception ends in a
// plain 0 without a warning.
int CBinaryFile::ConvertPgm(std::string& conversion)
{
    if (conversion.empty())
        return 0;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    if (!LoadFile(conversion, bytes, size) || size < 1)
        return 0;
    try {
        CVamasExp header;
        std::vector<CVamasBlock> blocks(1);
        const int read = ReadPgmImage(std::string_view(reinterpret_cast<const char*>(bytes.get()), size), header,
                                      blocks[0]);
        if (read < 0)
            return standard_formats::TellFailure(m_reporter, conversion,
                                                 "it holds fewer header lines or pixel values than its "
                                                 "counts need, so no VAMAS file was written");
        if (read == 0) {
            CConversionOutputs::TellReason(
                "its pixel counts are missing or give fewer than 5 or more than 20971520 pixels, so no VAMAS file "
                "was written");
            return 0;
        }
        const std::string output = ExtensionOutputName(conversion);
        if (CVamasExp::WriteFile(output, header, 1, blocks, -1) == 0)
            return 0;
        conversion = output;
        return 1;
    } catch (...) {
        return 0;
    }
}
