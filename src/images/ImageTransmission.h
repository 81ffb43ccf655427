// Transmission and charge correction of image sets in place. Both compute
// every new value before any is written: a failure part of the way leaves
// the images as they were.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// Divides variable 0 of every data image by the transmission image
// interpolated linearly in kinetic energy (source energy minus the first
// experimental-variable value) between the first transmission block whose
// first experimental-variable value reaches that energy and the block before
// it; an image without such a pair is left alone. Each corrected block keeps
// its values from before and gets the transmission file's path as a comment.
// False, with nothing changed, when the transmission file has fewer than 2
// blocks, a data block has no values, the two energies of a pair do not
// rise, array lengths differ or a transmission falls below 1e-200.
bool ApplyTransmissionFile(const CVamasFile& transmission, CVamasFile& data);
// The current values of each block's active variable become its saved
// values from before processing, where both have the same length; false at
// the first block where either is missing (the blocks after it are left).
bool CommitCorrectedData(CVamasFile& file);

// Moves a pixel spectrum (values v at energies e) by `shift`: the new value
// at e is the old spectrum at e - shift, linear between the energies and up
// to one end interval beyond them, 0 farther out. False for fewer than 2.
bool ShiftPixelSpectrum(std::vector<double>& values, const std::vector<double>& energies, double shift);
// The images ordered by descending label value (equal values keep their
// order); false when one is missing, the file is no image set ("MAPSV") or
// an image is not width x height.
bool SortImagesByLabelValue(const CVamasFile& file, int width, int height, std::vector<int>& images);
// Charge correction: the spectrum of every pixel over the images (at least
// 3, sorted as above) moved by that pixel's value in the shift image.
CInPlaceResult ChargeCorrectImages(CVamasFile* file, const std::vector<int>& tile_blocks,
                                   const std::vector<int>& selected);

}  // namespace images
