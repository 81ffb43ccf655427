// The spectra of a pixel-spectra file (block r holds image row r, its
// variable c the spectrum of pixel (c, r)) summed per false-colour class of
// a zone map, one block per class, in a new "_LUT_SPECTRA" document.
#pragma once

#include "images/ImageFrame.h"

#include <string>
#include <vector>

namespace images {

// `labels` width x height, row after row, -1 for no class; `description`
// names the image the classes came from. A map whose height is not the
// file's block count fails with "False Colour Image Buffer mismatch: ..."
// in `message`; a map without a class fails silently.
bool SumSpectraByFalseColour(const CImageSource& source, const std::vector<int>& labels, int width, int height,
                             const std::string& description, std::string* message = nullptr);

}  // namespace images
