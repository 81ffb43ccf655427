// Image series to pixel spectra over a source's documents (the conversions
// themselves are those of ImageViewPixelSpectra.h): one block per image row,
// one spectrum per pixel of the row, one point per image. The source file is
// never changed; a failure leaves no file and opens no document.
#pragma once

#include "images/ImageFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace images {

constexpr const char* kNonSequentialMessage = "Non-sequential KE values found.\nPlease adjust Experimental Variable.";
constexpr const char* kDwellNotConstantMessage = "Dwell time is not constant within image set.";

// Where a conversion's spectra go: with `out`, the new file (its path the
// source title cut before its last "." with "_spectra") goes back to the
// caller and no document opens; without, a new "_spectra" document opens
// through source.documents.

// A regular series (label values stepping evenly, one grid, one dwell time,
// at least 3 images of a "MAP" or "MAPSV" file) on the abscissa start v0,
// step v1 - v0; unless `ke_flag` is 1 a falling series is read as binding
// energies (start E - v0, step v0 - v1). A step below 1e-6 or an image off
// the line fills `message` with kNonSequentialMessage, another dwell time
// with kDwellNotConstantMessage; other failures leave it empty.
bool ImagesToRegularSpectra(const CImageSource& source, const std::vector<int>& blocks, int ke_flag,
                            std::unique_ptr<CVamasFile>* out, std::string* message = nullptr);
// Any series of at least 3 images of one grid in a "MAPSV" file: `blocks` is
// rewritten in descending label order (stable) once the checks pass; the
// abscissa is a variable (E - v, or v with `ke_flag` 1 or Raman data) and
// each value is divided by its image's dwell time.
bool ImagesToIrregularSpectra(const CImageSource& source, std::vector<int>& blocks, int ke_flag,
                              std::unique_ptr<CVamasFile>* out);

}  // namespace images
