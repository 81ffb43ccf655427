// Windows bitmap files built byte by byte for tests of the readers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxtest {

// Builds Windows bitmap files in memory, so that readers can be tested on chosen depths, row
// orders, masks and palettes. MakeBmp sizes a zeroed buffer from a BmpSpec, writes the headers and
// tables through Put16 and Put32, low byte first, and copies the rows in last. SolidBmp prepares
// the rows for one colour and hands them to MakeBmp. The Put functions write in place, so the
// buffer must already have its full size.
inline void Put16(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

inline void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}

struct BmpSpec {
    int bits;
    int width;
    int height;  // negative: top-down rows
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;    // red, green, blue for bit fields
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB entries
    // Packed rows as stored, first stored row first, without padding.
    std::vector<std::vector<unsigned char>> rows;
};

inline std::vector<unsigned char> MakeBmp(const BmpSpec& s)
{
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, which round up
    // to 96 bits or 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(s.width) * s.bits + 31) / 32) * 4;
    const std::size_t rows = static_cast<std::size_t>(s.height < 0 ? -s.height : s.height);
    const std::size_t header = 14 + 40 + 4 * s.masks.size() + 4 * s.palette.size();
    // The zero fill supplies the row padding, the header fields not set below and the pixels of
    // rows that the spec leaves out.
    std::vector<unsigned char> b(header + stride * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(header));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(s.width));
    // A negative height wraps to its two's complement bytes, which read back as the same signed
    // number.
    Put32(b, 22, static_cast<std::uint32_t>(s.height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<std::uint32_t>(s.bits));
    Put32(b, 30, s.compression);
    Put32(b, 46, static_cast<std::uint32_t>(s.palette.size()));
    std::size_t at = 54;
    for (std::uint32_t m : s.masks) {
        Put32(b, at, m);
        at += 4;
    }
    for (std::uint32_t c : s.palette) {
        Put32(b, at, c);
        at += 4;
    }
    // Surplus rows are ignored. A row must not be longer than the stride.
    for (std::size_t r = 0; r < s.rows.size() && r < rows; ++r)
        std::copy(s.rows[r].begin(), s.rows[r].end(), b.begin() + static_cast<std::ptrdiff_t>(header + r * stride));
    return b;
}

// A solid 24-bit picture of `width` x `height` pixels in colour 0x00RRGGBB.
inline std::vector<unsigned char> SolidBmp(int width, int height, std::uint32_t rgb)
{
    std::vector<unsigned char> row;
    for (int x = 0; x < width; ++x) {
        // Pixels are stored blue, green, red, so 0x112233 becomes 33 22 11.
        row.push_back(static_cast<unsigned char>(rgb));
        row.push_back(static_cast<unsigned char>(rgb >> 8));
        row.push_back(static_cast<unsigned char>(rgb >> 16));
    }
    return MakeBmp(BmpSpec{24, width, height, 0, {}, {}, std::vector<std::vector<unsigned char>>(static_cast<std::size_t>(height), row)});
}

}  // namespace qxtest
