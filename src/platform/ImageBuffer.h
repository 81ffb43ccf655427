// An RGB image in memory: what image tiles build pixel by pixel, what a
// drawing context stretches into a rectangle, and what goes to the clipboard
// or a PNG file. Pixels are 32-bit words 0xFFRRGGBB, rows top to bottom, so
// that the Qt backend paints into the same memory without a copy.
#pragma once

#include "platform/Colour.h"

#include <cstdint>
#include <vector>

namespace qx {

class CImageBuffer {
public:
    // Sides above this are refused (a picture of 5120 x 5120 pixels is the
    // largest the program makes).
    static constexpr int kMaxSide = 32768;

    CImageBuffer() = default;
    CImageBuffer(int width, int height, COLORREF fill = RGB(255, 255, 255));

    // Sizes the buffer and fills it; false (and an empty buffer) for a side
    // below 1 or above kMaxSide.
    bool Create(int width, int height, COLORREF fill = RGB(255, 255, 255));
    void Clear();
    bool IsEmpty() const { return m_width == 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Out-of-range coordinates give black.
    COLORREF GetPixel(int x, int y) const;

    std::uint32_t* Data() { return m_pixels.data(); }
    const std::uint32_t* Data() const { return m_pixels.data(); }
    std::uint32_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    const std::uint32_t* Row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }

    static constexpr std::uint32_t ToPixel(COLORREF c)
    {
        return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
               (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
    }
    static constexpr COLORREF ToColour(std::uint32_t p)
    {
        return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
    }

    friend bool operator==(const CImageBuffer&, const CImageBuffer&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace qx
