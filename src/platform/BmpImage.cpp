/*
 * Turns the bytes of a bitmap into rows of pixels in a CImageBuffer. ReadBmpImage checks the
 * header, the palette and the extent of the pixel data against the byte count before it creates
 * the image, so the row loops need no bounds checks of their own. One row walker settles the order
 * of rows, and a converter chosen by pixel depth fills each row. ReadBmpFile loads a file and
 * hands its bytes to the same decoder.
 */
#include "platform/BmpImage.h"

#include "platform/FileBytes.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace qx {

namespace {

std::uint32_t Le16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }

std::uint32_t Le32(const unsigned char* p)
{
    // Each byte is widened before its shift: a top byte of 128 or more shifted by 24 would not fit
    // a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One colour channel of a packed pixel scaled to 0..255; 0 for an empty mask.
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    // Shifting the mask down to bit 0 makes top the channel's largest value, and adding top / 2
    // rounds to the nearest. With mask 0x7C00 the shift is 10 and top is 31, so a field of 16
    // gives (16 * 255 + 15) / 31 = 132.
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    return static_cast<int>((((pixel & mask) >> shift) * 255 + top / 2) / top);
}

}  // namespace

bool ReadBmpImage(const unsigned char* bytes, std::size_t size, CImageBuffer& image)
{
    image.Clear();
    if (bytes == nullptr || size < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const std::uint64_t data = Le32(bytes + 10);
    const std::uint32_t header = Le32(bytes + 14);
    if (header < 40 || 14ull + header > size)
        return false;
    const auto w = static_cast<std::int32_t>(Le32(bytes + 18));
    const auto raw_h = static_cast<std::int32_t>(Le32(bytes + 22));
    const std::uint32_t bits = Le16(bytes + 28);
    const std::uint32_t compression = Le32(bytes + 30);
    const bool top_down = raw_h < 0;
    // Widened before negating, as the lowest 32-bit value has no positive counterpart in 32 bits.
    const std::int64_t h = top_down ? -static_cast<std::int64_t>(raw_h) : raw_h;
    if (w < 1 || h < 1 || w > CImageBuffer::kMaxSide || h > CImageBuffer::kMaxSide)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Masks: 5-5-5 for 16 bits, 8-8-8 for 32, unless the file gives its own.
    std::uint32_t red = bits == 16 ? 0x7C00 : 0xFF0000;
    std::uint32_t green = bits == 16 ? 0x03E0 : 0x00FF00;
    std::uint32_t blue = bits == 16 ? 0x001F : 0x0000FF;
    if (compression == 3 && (bits == 16 || bits == 32)) {
        if (14ull + 40 + 12 > size)
            return false;
        red = Le32(bytes + 54);
        green = Le32(bytes + 58);
        blue = Le32(bytes + 62);
    } else if (compression != 0) {
        return false;
    }
    // Every index a pixel of this depth can hold has a colour: those beyond
    // the file's palette are opaque black.
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        std::uint32_t colours = Le32(bytes + 46);
        // Zero stands for the full palette of the depth. A larger count is cut to it, since the
        // loop below would otherwise write past the end of palette.
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        const std::uint64_t at = 14ull + header;
        if (at + 4ull * colours > size)
            return false;
        palette.assign(std::size_t{1} << bits, 0xFF000000u);
        for (std::uint32_t c = 0; c < colours; ++c) {
            const unsigned char* e = bytes + at + 4ull * c;
            palette[c] = CImageBuffer::ToPixel(RGB(e[2], e[1], e[0]));
        }
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 120 bits, so (120 + 31) /
    // 32 * 4 = 16 bytes, the last one padding.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bits + 31) / 32) * 4;
    // The first test keeps size - data from wrapping below zero in the second.
    if (data > size || stride * static_cast<std::uint64_t>(h) > size - data)
        return false;
    if (!image.Create(w, static_cast<int>(h)))
        return false;
    // One loop a depth: the row loop runs for every pixel of the picture.
    const auto each_row = [&](auto convert_row) {
        for (std::int64_t y = 0; y < h; ++y) {
            // Bottom-up files store the lowest row first: with h = 3, y = 0 reads file row 2.
            const std::int64_t file_row = top_down ? y : h - 1 - y;
            convert_row(bytes + data + stride * static_cast<std::uint64_t>(file_row), image.Row(static_cast<int>(y)));
        }
    };
    switch (bits) {
    case 8:
        each_row([&](const unsigned char* row, std::uint32_t* out) {
            for (std::int32_t x = 0; x < w; ++x)
                out[x] = palette[row[x]];
        });
        break;
    case 1:
    case 4:
        each_row([&](const unsigned char* row, std::uint32_t* out) {
            const unsigned index_mask = (1u << bits) - 1;
            for (std::int32_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bit 12,
                // hence byte 1 with shift 0, its low half.
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                out[x] = palette[(row[bit / 8] >> (8 - bits - bit % 8)) & index_mask];
            }
        });
        break;
    case 24:
        each_row([&](const unsigned char* row, std::uint32_t* out) {
            for (std::int32_t x = 0; x < w; ++x)
                out[x] = CImageBuffer::ToPixel(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        });
        break;
    default:
        each_row([&](const unsigned char* row, std::uint32_t* out) {
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint32_t v = bits == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
                out[x] = CImageBuffer::ToPixel(RGB(Channel(v, red), Channel(v, green), Channel(v, blue)));
            }
        });
        break;
    }
    return true;
}

bool ReadBmpFile(const std::string& path, CImageBuffer& image)
{
    image.Clear();
    std::string bytes;
    return ReadFileBytes(path, bytes) &&
           ReadBmpImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
}

}  // namespace qx
