// Image sets from pixel spectra: one image per energy channel, in a new
// document "_image". Pixel spectra are the corresponding variables of the
// blocks of a file that is not itself an image set.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Reads each pixel's place from its variable label " %d , %d " over all
// blocks of the file; the image is (largest x + 1) x (largest y + 1).
// False when no label reads, the largest x or y is 0, or the grid the labels
// ask for exceeds the size limit (labels are file text).
bool ImagesFromLUTPixelSpectra(const CImageSource& source);
// The selected blocks are the image rows and their variables (less an
// abscissa variable) the pixels of each row.
bool ImagesFromSelectedSpectra(const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
