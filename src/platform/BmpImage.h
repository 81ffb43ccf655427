// Windows bitmap files (.bmp) read into an RGB image: the pictures of the
// settings folder (logo, browser message, slide show).
#pragma once

#include "platform/ImageBuffer.h"

#include <cstddef>
#include <string>

namespace qx {

// Decodes a bitmap of 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed or
// with bit-field masks, bottom-up or top-down. False, with `image` empty,
// for another kind, a damaged file or one whose sides exceed
// CImageBuffer::kMaxSide.
bool ReadBmpImage(const unsigned char* bytes, std::size_t size, CImageBuffer& image);
// The same from a file; false when it cannot be read.
bool ReadBmpFile(const std::string& path, CImageBuffer& image);

}  // namespace qx
