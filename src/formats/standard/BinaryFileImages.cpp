// Image-block builders: TIFF, bitmap and tab-separated text images read
// into pixels and summed over square bins into one image block.
#include "formats/standard/BinaryFile.h"

#include "formats/ByteReader.h"
#include "platform/StringUtil.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// --- TIFF ---------------------------------------------------------------

struct TiffEntry {
    // With type 0 and count 0, an entry whose tag the directory lacks fails both the strip count
    // test in ReadTiffPixels and the type test in TiffValue.
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    const unsigned char* field = nullptr;  // the 4-byte value field
};

// Bytes per value of a TIFF field type. 0 marks a type that is not read here, which TiffValue
// refuses before the size enters any arithmetic.
std::size_t TiffTypeSize(std::uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: return 4;          // LONG, SLONG, FLOAT
    default: return 0;
    }
}

// Value `i` of an entry of BYTE, SHORT or LONG type, inline or at the offset
// its field holds; false when it lies outside the file.
bool TiffValue(const unsigned char* bytes, std::size_t size, bool big, const TiffEntry& e, std::uint32_t i,
               std::uint32_t& value)
{
    const std::size_t unit = TiffTypeSize(e.type);
    // FLOAT has a size but is refused, as its bits would come out as a meaningless integer.
    if (unit == 0 || e.type == 11 || i >= e.count)
        return false;
    // A count near 2^32 times 4 would wrap in 32 bits and could then pass the range test below.
    const std::uint64_t total = static_cast<std::uint64_t>(e.count) * unit;
    const unsigned char* p = e.field;
    // TIFF keeps up to 4 bytes of values in the field itself and otherwise stores their offset
    // there. Two SHORTs (4 bytes) are inline; three (6 bytes) lie at the offset.
    if (total > 4) {
        const std::uint64_t at = qx::LoadUInt32(e.field, big);
        if (at + total > size)
            return false;
        p = bytes + at;
    }
    p += static_cast<std::size_t>(i) * unit;
    // Signed types come back as their unsigned bit pattern: an SBYTE of -1 gives 255.
    value = unit == 1 ? p[0] : unit == 2 ? qx::LoadUInt16(p, big) : qx::LoadUInt32(p, big);
    return true;
}

// --- Bitmaps ------------------------------------------------------------

int LowestBit(std::uint32_t mask)
{
    // The bound is tested before the shift, so 1u is not shifted by its full width. A zero mask
    // gives 32, and 0x00FF0000 gives 16.
    int shift = 0;
    while (shift < 32 && (mask & (1u << shift)) == 0)
        ++shift;
    return shift;
}

// A colour channel scaled to 8 bits.
std::int32_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask would lead to a shift by 32 and a division by zero.
    if (mask == 0)
        return 0;
    const int shift = LowestBit(mask);
    const std::uint32_t max = mask >> shift;
    // For mask 0x001F and pixel 0x7C0F the masked value is 15 and max is 31, so the result is 15 *
    // 255 / 31 = 123; a full 31 gives 255.
    return static_cast<std::int32_t>(((pixel & mask) >> shift) * 255u / max);
}

}  // namespace

// Walks the first image directory once to gather the tags, checks them, then copies the strips one
// after another. A strip entry that cannot be read returns false after width and height are set,
// so callers have to go by the result.
bool CBinaryFile::ReadTiffPixels(const unsigned char* bytes, std::size_t size, int& height, int& width,
                                 std::vector<std::int32_t>& pixels)
{
    height = width = 0;
    pixels.clear();
    if (size < 8)
        return false;
    bool big = false;
    if (bytes[0] == 'M' && bytes[1] == 'M')
        big = true;
    else if (!(bytes[0] == 'I' && bytes[1] == 'I'))
        return false;
    // Held in 64 bits so that sums with an offset near 2^32 cannot wrap past the size tests.
    const std::uint64_t ifd = qx::LoadUInt32(bytes + 4, big);
    if (ifd + 2 > size)
        return false;
    const std::uint16_t entries = qx::LoadUInt16(bytes + ifd, big);
    // A directory entry takes 12 bytes: tag (2), type (2), count (4) and value field (4). Testing
    // the whole table here lets the loop load entries without further tests.
    if (ifd + 2 + 12ull * entries > size)
        return false;
    TiffEntry offsets, counts;
    // These values stand when a tag is absent or unreadable. The zeros of w and h make a file
    // without its size tags fail below.
    std::uint32_t w = 0, h = 0, bits = 16, compression = 1, samples = 1, format = 1, rows_per_strip = 0;
    bool have_rows_per_strip = false;
    for (std::uint16_t k = 0; k < entries; ++k) {
        const unsigned char* e = bytes + ifd + 2 + 12ull * k;
        TiffEntry entry{qx::LoadUInt16(e + 2, big), qx::LoadUInt32(e + 4, big), e + 8};
        std::uint32_t value = 0;
        const bool one = TiffValue(bytes, size, big, entry, 0, value);
        switch (qx::LoadUInt16(e, big)) {
        case 256: if (one) w = value; break;
        case 257: if (one) h = value; break;
        case 258: if (one) bits = value; break;
        case 259: if (one) compression = value; break;
        // Strip offsets, and the byte counts under tag 279, are arrays with a value per strip, so
        // the entries are kept and read in the strip loop.
        case 273: offsets = entry; break;
        case 277: if (one) samples = value; break;
        case 278: if (one) { rows_per_strip = value; have_rows_per_strip = true; } break;
        case 279: counts = entry; break;
        case 339: if (one) format = value; break;
        default: break;
        }
    }
    // Uncompressed grey samples of 8 or 16 bits, unsigned or signed.
    if (compression != 1 || samples != 1 || (bits != 8 && bits != 16) || (format != 1 && format != 2))
        return false;
    // The product is formed in 64 bits because two 32-bit sizes can overflow 32; the limit also
    // bounds the allocation below.
    if (w < 1 || h < 1 || static_cast<std::uint64_t>(w) * h > static_cast<std::uint64_t>(kMaxPixels))
        return false;
    // Without the tag, or with more rows than the image has, the image is one strip. The cap also
    // keeps the rounding sum below from wrapping for a value such as 0xFFFFFFFF.
    if (!have_rows_per_strip || rows_per_strip > h)
        rows_per_strip = h;
    if (rows_per_strip == 0)
        return false;
    // Rounded up: 100 rows at 30 per strip give 129 / 30 = 4 strips, the last of 10 rows.
    const std::uint32_t strips = (h + rows_per_strip - 1) / rows_per_strip;
    if (offsets.count < strips || counts.count < strips)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    // Zero is what remains for samples that a shortened file does not hold; the image is still
    // accepted.
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    const std::size_t sample_size = bits / 8;
    const bool is_signed = format == 2;
    std::size_t filled = 0;
    for (std::uint32_t s = 0; s < strips && filled < pixels.size(); ++s) {
        std::uint32_t at = 0, length = 0;
        if (!TiffValue(bytes, size, big, offsets, s, at) || !TiffValue(bytes, size, big, counts, s, length))
            return false;
        if (at >= size)
            continue;
        // What the file holds of the strip, as whole samples.
        const std::size_t available = std::min<std::uint64_t>(length, size - at) / sample_size;
        // A strip may claim more samples than the image still needs; the excess is cut so that the
        // copy stays inside the vector.
        const std::size_t n = std::min(available, pixels.size() - filled);
        const unsigned char* p = bytes + at;
        std::int32_t* out = pixels.data() + filled;
        if (sample_size == 1) {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = is_signed ? static_cast<std::int8_t>(p[i]) : p[i];
        } else if (is_signed) {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<std::int16_t>(qx::LoadUInt16(p + 2 * i, big));
        } else {
            for (std::size_t i = 0; i < n; ++i)
                out[i] = qx::LoadUInt16(p + 2 * i, big);
        }
        filled += n;
    }
    return true;
}

// Checks the header, settles where the blue value comes from (palette, mask or byte), then decodes
// the rows in top-down order. The file ranges are tested before the pixel loop, which does not
// compare with the file size again.
bool CBinaryFile::ReadBmpPixels(const unsigned char* bytes, std::size_t size, int& height, int& width,
                                std::vector<std::int32_t>& pixels)
{
    height = width = 0;
    pixels.clear();
    // 54 bytes are the 14-byte file header and the 40-byte info header, which cover the fixed
    // offsets read below.
    if (size < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const std::uint64_t data = qx::LoadUInt32(bytes + 10, false);
    const std::uint32_t header = qx::LoadUInt32(bytes + 14, false);
    if (header < 40 || 14ull + header > size)
        return false;
    const std::int32_t w = static_cast<std::int32_t>(qx::LoadUInt32(bytes + 18, false));
    const std::int32_t raw_h = static_cast<std::int32_t>(qx::LoadUInt32(bytes + 22, false));
    const int bits = qx::LoadUInt16(bytes + 28, false);
    const std::uint32_t compression = qx::LoadUInt32(bytes + 30, false);
    const bool top_down = raw_h < 0;
    // Widened before negating, since the negative of the lowest 32-bit value does not fit 32 bits.
    // A negative height marks a file that stores its top row first.
    const std::int64_t h = top_down ? -static_cast<std::int64_t>(raw_h) : raw_h;
    if (w < 1 || h < 1 || static_cast<std::int64_t>(w) * h > kMaxPixels)
        return false;
    // Only the blue channel is taken, as a 32-bit display gives it.
    std::uint32_t blue = bits == 16 ? 0x001F : 0xFF;
    if (compression == 3 && (bits == 16 || bits == 32)) {
        // The masks follow the 40-byte header (or are part of a longer one).
        if (14ull + 40 + 12 > size)
            return false;
        // The masks are stored red, green, blue from byte 54, so blue is at 54 + 8 = 62.
        blue = qx::LoadUInt32(bytes + 62, false);
    } else if (compression != 0) {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // The palette of an indexed bitmap: blue bytes of its entries.
    std::vector<std::int32_t> palette;
    if (bits <= 8) {
        // 0 stands for the full palette, 256 entries at 8 bits. A larger number is cut to that, as
        // no index reaches further.
        std::uint32_t colours = qx::LoadUInt32(bytes + 46, false);
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        const std::uint64_t at = 14ull + header;
        if (at + 4ull * colours > size)
            return false;
        for (std::uint32_t c = 0; c < colours; ++c)
            palette.push_back(bytes[at + 4 * c]);
    }
    // Rows are padded to whole 4-byte units. Five pixels of 24 bits are 120 bits: (120 + 31) / 32
    // = 4 units, so 16 bytes, of which 15 are used.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bits + 31) / 32) * 4;
    // The offset has to be tested first, or size - data would wrap to a huge number.
    if (data > size || stride * static_cast<std::uint64_t>(h) > size - data)
        return false;
    width = w;
    height = static_cast<int>(h);
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (std::int64_t y = 0; y < h; ++y) {
        // Row 0 is the top row.
        const std::int64_t file_row = top_down ? y : h - 1 - y;
        const unsigned char* row = bytes + data + stride * static_cast<std::uint64_t>(file_row);
        std::int32_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (std::int32_t x = 0; x < w; ++x) {
            std::int32_t value = 0;
            switch (bits) {
            case 1: case 4: case 8: {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 10 is in byte 1 and shifts by 8 - 1 - 2 = 5.
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A palette may hold fewer colours than the index bits can name; an index beyond
                // it gives 0.
                value = index < palette.size() ? palette[index] : 0;
                break;
            }
            case 16: value = Channel(qx::LoadUInt16(row + 2 * x, false), blue); break;
            case 24: value = row[3 * x]; break;
            default: value = Channel(qx::LoadUInt32(row + 4 * x, false), blue); break;
            }
            out[x] = value;
        }
    }
    return true;
}

// Takes the shape from tabs and line ends, then fills it in row order with integers separated by
// any white space. The values are not tied to their lines, and pixels left over when the reading
// ends keep their 0.
bool CBinaryFile::ReadTextImagePixels(const unsigned char* bytes, std::size_t size, int& rows, int& columns,
                                      std::vector<std::int32_t>& pixels)
{
    rows = columns = 0;
    pixels.clear();
    if (size == 0)
        return false;
    const char* text = reinterpret_cast<const char*>(bytes);
    // Columns: the tabs of the first line and its line end.
    std::uint64_t tabs = 0;
    // The first line-end character found is the one counted. With carriage return and line feed
    // pairs that is the carriage return, so a pair counts once.
    char line_end = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\t') {
            ++tabs;
        } else if (text[i] == '\r' || text[i] == '\n') {
            line_end = text[i];
            break;
        }
    }
    // The last column has no tab after it: a first line with 2 tabs and a line end has 3 columns.
    const std::uint64_t cols = line_end != 0 ? tabs + 1 : tabs;
    const std::uint64_t lines =
        line_end != 0 ? static_cast<std::uint64_t>(std::count(text, text + size, line_end)) + 1 : 1;
    if (cols == 0 || cols * lines > static_cast<std::uint64_t>(kMaxPixels))
        return false;
    rows = static_cast<int>(lines);
    columns = static_cast<int>(cols);
    pixels.assign(static_cast<std::size_t>(cols * lines), 0);
    // Integers in order; the first token that is none ends the reading.
    std::size_t pos = 0;
    for (std::int32_t& pixel : pixels) {
        while (pos < size && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n' ||
                              text[pos] == '\v' || text[pos] == '\f'))
            ++pos;
        std::size_t p = pos;
        const bool negative = p < size && text[p] == '-';
        if (p < size && (text[p] == '-' || text[p] == '+'))
            ++p;
        const std::size_t digits = p;
        std::int64_t value = 0;
        while (p < size && text[p] >= '0' && text[p] <= '9') {
            // Holding the value at 2^40 keeps a long run of digits from overflowing 64 bits, yet
            // leaves it beyond the 32-bit range, so the clamp below gives the limit.
            value = std::min<std::int64_t>(value * 10 + (text[p] - '0'), INT64_C(1) << 40);
            ++p;
        }
        // No digit was passed. For "1.5" the first pixel gets 1, and the point then ends the
        // reading.
        if (p == digits)
            break;
        value = negative ? -value : value;
        pixel = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
        pos = p;
    }
    return true;
}

// Sums squares of bin x bin pixels into the block's one variable. The size tests come before the
// first setter, so an image refused by them leaves the block as it was.
bool CBinaryFile::FillImageBlock(CVamasBlock& block, int index, const std::vector<std::int32_t>& pixels, int width,
                                 int height, int bin)
{
    if (bin < 1 || width < 1 || height < 1 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    // Whole bins only: 10 pixels at bin 3 give 3 bins, and the last pixel is left out.
    const int W = width / bin, H = height / bin;
    // An image smaller than one bin would be a block without data.
    if (W < 1 || H < 1)
        return false;
    block.SetImageDimensions(W, H);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.SetSignalCollectionTime(1.0);
    block.SetNumberOfScans(1);
    block.AllocateOrdinates(W * H);
    block.SetBlockIdentifier(qx::Format("%d", index));
    block.SetSpeciesLabel("Image");
    block.SetTransitionLabel(" ");
    int count = 0;
    double* out = nullptr;
    // The loops below write W * H values without a test, so the array must have exactly that
    // length.
    if (block.GetOrdinateArray(0, count, out) == 0 || out == nullptr || count != W * H)
        return false;
    // Row by row: each pixel row of a bin row adds its runs of `bin` pixels.
    for (int v = 0; v < H; ++v) {
        double* sums = out + static_cast<std::size_t>(v) * W;
        std::fill(sums, sums + W, 0.0);
        for (int l = 0; l < bin; ++l) {
            const std::int32_t* row = pixels.data() + (static_cast<std::size_t>(v) * bin + l) * width;
            for (int u = 0; u < W; ++u) {
                // Summed as a 64-bit integer, since two large 32-bit pixels can already overflow
                // 32 bits.
                std::int64_t sum = 0;
                const std::int32_t* p = row + static_cast<std::size_t>(u) * bin;
                for (int k = 0; k < bin; ++k)
                    sum += p[k];
                sums[u] += static_cast<double>(sum);
            }
        }
    }
    return true;
}

// Returns 0 on failure with the reason in m_image_failure, and 1 otherwise, also for a file that
// cannot be loaded. The reason is not cleared on success, so it has a meaning only after a 0.
int CBinaryFile::AddImage(ImageKind kind, std::vector<CVamasBlock>& blocks, int index,
                          const std::vector<std::string>& paths, int bin)
{
    m_image_failure = "it is no image file";
    // The index picks both the path and the block, so the caller has to size `blocks` beforehand.
    if (index < 0 || static_cast<std::size_t>(index) >= paths.size() ||
        static_cast<std::size_t>(index) >= blocks.size() || bin < 1 || paths[static_cast<std::size_t>(index)].empty())
        return 0;
    try {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t size = 0;
        // A file that cannot be opened or read leaves its block as it was.
        if (!LoadFile(paths[static_cast<std::size_t>(index)], bytes, size))
            return 1;
        int height = 0, width = 0;
        std::vector<std::int32_t> pixels;
        bool read = false;
        switch (kind) {
        case ImageKind::kTiff:
            read = ReadTiffPixels(bytes.get(), size, height, width, pixels);
            m_image_failure = "it is no TIFF image of uncompressed 8- or 16-bit grey samples";
            break;
        case ImageKind::kBmp:
            read = ReadBmpPixels(bytes.get(), size, height, width, pixels);
            m_image_failure = "it is no bitmap this program reads";
            break;
        case ImageKind::kText:
            read = ReadTextImagePixels(bytes.get(), size, height, width, pixels);
            m_image_failure = "it is no text image of tab-separated integers";
            break;
        }
        if (!read)
            return 0;
        // Frees the file's bytes before the block allocates its ordinates, which lowers the peak
        // memory.
        bytes.reset();
        m_image_failure = qx::Format("it is smaller than one bin of %d x %d pixels", bin, bin);
        return FillImageBlock(blocks[static_cast<std::size_t>(index)], index, pixels, width, height, bin) ? 1 : 0;
    } catch (const std::exception&) {
        m_image_failure = "it could not be read";
        return 0;
    }
}

int CBinaryFile::AddImageBlocks(CVamasExp&, std::vector<CVamasBlock>& blocks, int index,
                                const std::vector<std::string>& paths, int bin)
{
    return AddImage(ImageKind::kTiff, blocks, index, paths, bin);
}

int CBinaryFile::AddBmpImageBlocks(CVamasExp&, std::vector<CVamasBlock>& blocks, int index,
                                   const std::vector<std::string>& paths, int bin)
{
    return AddImage(ImageKind::kBmp, blocks, index, paths, bin);
}

int CBinaryFile::AddTextImageBlocks(CVamasExp&, std::vector<CVamasBlock>& blocks, int index,
                                    const std::vector<std::string>& paths, int bin)
{
    return AddImage(ImageKind::kText, blocks, index, paths, bin);
}
