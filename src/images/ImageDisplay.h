// A palette-based picture of one image block: a 256-entry colour table with
// a brightness ramp and an 8-bit bottom-up bitmap of the block's values
// (rows padded to 4 bytes). Drawing it is the platform layer's affair.
#pragma once

#include "images/ImageFrame.h"

#include <array>
#include <cstdint>

struct CPaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

class CImageDisplay {
public:
    virtual ~CImageDisplay() = default;

    // Entries 239 down to 16 a ramp from white to black: kind 2 through
    // yellow and green, kind 3 through cyan and blue, any other kind through
    // yellow and red. The other entries are the standard table's: black,
    // with white last.
    void BuildPalette(int kind);
    // The bitmap of the block's active variable, 255 (v - min) / (max - min)
    // truncated; row k of memory holds values k nx .. k nx + nx - 1. False,
    // with no bitmap, when `show` is off, the block is no image or its values
    // do not vary.
    bool BuildBitmap(bool show, const CVamasBlock* block);
    // The palette of kind 1 and the block's bitmap.
    bool Show(bool show, const CVamasBlock* block);

    const std::array<CPaletteEntry, 256>& GetPalette() const { return m_palette; }
    bool HasPalette() const { return m_has_palette; }
    // (0, 0) without a bitmap.
    void GetBitmapSize(int& width, int& height) const;
    int GetStride() const { return m_stride; }
    const std::vector<std::uint8_t>& GetBits() const { return m_bits; }

private:
    std::array<CPaletteEntry, 256> m_palette{};
    bool m_has_palette = false;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<std::uint8_t> m_bits;
};
