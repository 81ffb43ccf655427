// Byte-built image and time-spectrum files for the binary reader tests and
// the benchmark: TIFF (either byte order, 8 or 16 bits, several strips),
// bitmaps and .tdc record files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace imagefix {

inline void Put(std::vector<unsigned char>& out, std::size_t at, std::uint64_t value, int bytes, bool big)
{
    if (out.size() < at + static_cast<std::size_t>(bytes))
        out.resize(at + static_cast<std::size_t>(bytes), 0);
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (big ? bytes - 1 - i : i);
        out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> shift);
    }
}

struct TiffLayout {
    bool big = false;
    int bits = 16;
    int format = 1;  // SampleFormat: 1 unsigned, 2 signed
    std::uint32_t width = 1, height = 1;
    std::uint32_t rows_per_strip = 0;  // 0: one strip
    int compression = 1;
    bool write_pixels = true;
};

// Pixels row by row, x fastest; stored in the layout's sample size.
inline std::vector<unsigned char> Tiff(const TiffLayout& s, const std::vector<std::int64_t>& pixels)
{
    std::vector<unsigned char> out;
    out.push_back(s.big ? 'M' : 'I');
    out.push_back(s.big ? 'M' : 'I');
    Put(out, 2, 42, 2, s.big);
    const std::uint32_t rps = s.rows_per_strip == 0 ? s.height : s.rows_per_strip;
    const std::uint32_t strips = (s.height + rps - 1) / rps;
    const std::size_t sample = static_cast<std::size_t>(s.bits / 8);
    const std::size_t row_bytes = static_cast<std::size_t>(s.width) * sample;
    // Pixel strips from offset 8, then the strip arrays, then the directory.
    std::size_t at = 8;
    std::vector<std::uint32_t> offsets, counts;
    for (std::uint32_t k = 0; k < strips; ++k) {
        const std::uint32_t rows = std::min(rps, s.height - k * rps);
        offsets.push_back(static_cast<std::uint32_t>(at));
        counts.push_back(static_cast<std::uint32_t>(rows * row_bytes));
        if (s.write_pixels)
            for (std::size_t i = 0; i < rows * static_cast<std::size_t>(s.width); ++i) {
                const std::size_t index = static_cast<std::size_t>(k) * rps * s.width + i;
                Put(out, at + i * sample, static_cast<std::uint64_t>(pixels[index]), static_cast<int>(sample), s.big);
            }
        at += rows * row_bytes;
    }
    if (!s.write_pixels)
        at = 8;
    const std::size_t offset_array = at, count_array = at + 4 * strips;
    for (std::uint32_t k = 0; k < strips; ++k) {
        Put(out, offset_array + 4 * k, offsets[k], 4, s.big);
        Put(out, count_array + 4 * k, counts[k], 4, s.big);
    }
    std::size_t ifd = count_array + 4 * strips;
    ifd += ifd % 2;
    Put(out, 4, ifd, 4, s.big);
    struct Entry {
        int tag, type;
        std::uint32_t count, value;
    };
    std::vector<Entry> entries = {
        {256, 4, 1, s.width}, {257, 3, 1, s.height}, {258, 3, 1, static_cast<std::uint32_t>(s.bits)},
        {259, 3, 1, static_cast<std::uint32_t>(s.compression)}, {262, 3, 1, 1},
        {273, 4, strips, strips == 1 ? offsets[0] : static_cast<std::uint32_t>(offset_array)},
        {277, 3, 1, 1}, {278, 3, 1, rps},
        {279, 4, strips, strips == 1 ? counts[0] : static_cast<std::uint32_t>(count_array)},
        {339, 3, 1, static_cast<std::uint32_t>(s.format)}};
    Put(out, ifd, entries.size(), 2, s.big);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        Put(out, e, static_cast<std::uint64_t>(entries[i].tag), 2, s.big);
        Put(out, e + 2, static_cast<std::uint64_t>(entries[i].type), 2, s.big);
        Put(out, e + 4, entries[i].count, 4, s.big);
        // A SHORT sits in the first two bytes of the field, in file order.
        Put(out, e + 8, 0, 4, s.big);
        Put(out, e + 8, entries[i].value, entries[i].type == 3 ? 2 : 4, s.big);
    }
    Put(out, ifd + 2 + 12 * entries.size(), 0, 4, s.big);
    return out;
}

// A bitmap of `bits` (8 with a grey palette, 24 or 32) whose blue channel
// holds `blue` (row 0 on top); `top_down` stores it with a negative height.
inline std::vector<unsigned char> Bmp(int bits, int width, int height, const std::vector<int>& blue, bool top_down)
{
    const std::size_t palette = bits == 8 ? 256 * 4 : 0;
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t data = 54 + palette;
    std::vector<unsigned char> out(data + stride * static_cast<std::size_t>(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    Put(out, 2, out.size(), 4, false);
    Put(out, 10, data, 4, false);
    Put(out, 14, 40, 4, false);
    Put(out, 18, static_cast<std::uint32_t>(width), 4, false);
    Put(out, 22, static_cast<std::uint32_t>(top_down ? -height : height), 4, false);
    Put(out, 26, 1, 2, false);
    Put(out, 28, static_cast<std::uint64_t>(bits), 2, false);
    for (std::size_t c = 0; c < palette / 4; ++c) {
        // Entry c: blue 255 - c, so the index is not the value.
        out[54 + 4 * c] = static_cast<unsigned char>(255 - c);
        out[54 + 4 * c + 1] = static_cast<unsigned char>(c);
        out[54 + 4 * c + 2] = static_cast<unsigned char>(c);
    }
    for (int y = 0; y < height; ++y) {
        const int file_row = top_down ? y : height - 1 - y;
        unsigned char* row = out.data() + data + stride * static_cast<std::size_t>(file_row);
        for (int x = 0; x < width; ++x) {
            const int b = blue[static_cast<std::size_t>(y * width + x)];
            if (bits == 8) {
                row[x] = static_cast<unsigned char>(255 - b);
            } else {
                unsigned char* pixel = row + static_cast<std::size_t>(x * bits / 8);
                pixel[0] = static_cast<unsigned char>(b);
                pixel[1] = 7;  // green: not taken
            }
        }
    }
    return out;
}

// A .tdc file: two descriptions, `pad` bytes 0x7F after offset 874 (words
// far from any file length, so no candidate there passes), the record word
// and the records (bin, count).
inline std::vector<unsigned char> Tdc(const std::string& first, const std::string& second, std::size_t pad,
                                      std::int32_t word, const std::vector<std::pair<std::int32_t, std::int32_t>>& records)
{
    std::vector<unsigned char> out(874 + pad, 0x7F);
    std::fill(out.begin(), out.begin() + 874, 0);
    std::copy(first.begin(), first.end(), out.begin() + 746);
    std::copy(second.begin(), second.end(), out.begin() + 810);
    Put(out, out.size(), static_cast<std::uint32_t>(word), 4, false);
    for (const auto& [bin, count] : records) {
        Put(out, out.size(), static_cast<std::uint32_t>(bin), 4, false);
        Put(out, out.size(), static_cast<std::uint32_t>(count), 4, false);
    }
    return out;
}

}  // namespace imagefix
