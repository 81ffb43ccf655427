/*
 * Turns the values of one image block into 8-bit pixels and builds a colour table separately. Show
 * does both, and the table is rebuilt even when no bitmap results. An empty m_bits is the mark of
 * "no bitmap" that GetBitmapSize goes by.
 */
#include "images/ImageDisplay.h"

#include <algorithm>

void CImageDisplay::BuildPalette(int kind)
{
    m_palette.fill(CPaletteEntry{});
    m_palette[255] = {255, 255, 255};
    int red = 767, green = 511, blue = 255;
    if (kind == 2)
        red = 511, green = 767, blue = 255;
    else if (kind == 3)
        red = 255, green = 511, blue = 767;
    // The channels start 256 apart and fall by 4 per entry, capped at 255, so they fade one after
    // another. For kind 1, entry 239 is white, 175 is (255, 255, 0), 111 is (255, 0, 0), and from
    // 47 down all is black.
    for (int entry = 239; entry >= 16; --entry) {
        m_palette[entry] = {static_cast<std::uint8_t>(std::min(red, 255)), static_cast<std::uint8_t>(std::min(green, 255)),
                            static_cast<std::uint8_t>(std::min(blue, 255))};
        red = std::max(red - 4, 0);
        green = std::max(green - 4, 0);
        blue = std::max(blue - 4, 0);
    }
    m_has_palette = true;
}

bool CImageDisplay::BuildBitmap(bool show, const CVamasBlock* block)
{
    m_bits.clear();
    m_width = m_height = m_stride = 0;
    images::CImage image;
    if (!show || block == nullptr || !images::GetImage(*block, -1, image))
        return false;
    const auto [low, high] = std::minmax_element(image.values, image.values + image.Count());
    const double range = *high - *low;
    // Also refuses a NaN range, and keeps the division below away from zero.
    if (!(range >= images::kTiny))
        return false;
    m_width = image.width;
    m_height = image.height;
    // Rounds up to a multiple of 4: a width of 5 gives 8, the spare bytes staying 0.
    m_stride = (image.width + 3) / 4 * 4;
    m_bits.assign(static_cast<std::size_t>(m_stride) * m_height, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            m_bits[static_cast<std::size_t>(y) * m_stride + x] =
                static_cast<std::uint8_t>(std::clamp(255.0 * (image.At(x, y) - *low) / range, 0.0, 255.0));
    return true;
}

bool CImageDisplay::Show(bool show, const CVamasBlock* block)
{
    BuildPalette(1);
    return BuildBitmap(show, block);
}

void CImageDisplay::GetBitmapSize(int& width, int& height) const
{
    width = m_bits.empty() ? 0 : m_width;
    height = m_bits.empty() ? 0 : m_height;
}
