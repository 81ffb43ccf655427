// Builds small images for drawing tests by writing the buffer's rows.
#pragma once

#include "platform/ImageBuffer.h"

#include <initializer_list>
#include <vector>

namespace qx::test {

// An image of the given rows, each a list of colours of the same length.
inline CImageBuffer ImageOfRows(std::initializer_list<std::vector<COLORREF>> rows)
{
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(rows.begin()->size()) : 0;
    CImageBuffer image(width, height);
    int y = 0;
    for (const std::vector<COLORREF>& row : rows) {
        for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x)
            image.Row(y)[x] = CImageBuffer::ToPixel(row[x]);
        ++y;
    }
    return image;
}

}  // namespace qx::test
