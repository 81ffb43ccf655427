// The pixel spectra of a row-by-row spectra file (block y holds row y, its
// variable x the spectrum of pixel (x, y)) gathered by false-colour class
// into a new document "_LUT_PIXEL_SPECTRA": one block per class k of the
// zone labels (row after row, -1 for none), its spectra labelled
// "%d , %d Intensity" with their pixel.
#pragma once

#include "images/ImageFrame.h"

namespace images {

bool PixelSpectraByLUTColour(const CImageSource& source, const std::vector<int>& labels, int width, int height,
                             const std::string& description);

}  // namespace images
