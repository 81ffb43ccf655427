/*
 * Keeps width, height and pixel vector in step, so that row offsets computed from the width stay
 * inside the memory.
 */
#include "platform/ImageBuffer.h"

#include <algorithm>

namespace qx {

CImageBuffer::CImageBuffer(int width, int height, COLORREF fill)
{
    Create(width, height, fill);
}

bool CImageBuffer::Create(int width, int height, COLORREF fill)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        Clear();
        return false;
    }
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), ToPixel(fill));
    return true;
}

void CImageBuffer::Clear()
{
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory to be given back.
    m_pixels.shrink_to_fit();
}

COLORREF CImageBuffer::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return RGB(0, 0, 0);
    return ToColour(Row(y)[x]);
}

}  // namespace qx
