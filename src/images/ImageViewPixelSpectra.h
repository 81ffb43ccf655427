// Image series turned into pixel spectra: one block per image row, one
// corresponding variable per pixel of the row, one point per image. The
// result is named after the source with "_spectra" and opens as a new
// document, or is handed back to the caller.
#pragma once

#include "images/ImageFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace images {

// A regular series (IsRegularImageSeries) on its energy axis: start the
// first label value and step the difference of the first two, read as
// binding energies (source energy minus the value) when the step is negative
// and `kinetic` is off. Raw counts; each block's dwell time the images'.
// `message` receives what the user is told ("Non-sequential KE values
// found..." or "Dwell time is not constant within image set.").
std::unique_ptr<CVamasFile> ImagesToRegularSpectra(const CVamasFile& file, const std::vector<int>& images,
                                                   bool kinetic, std::string& message);
// Images of one size in a "MAPSV" file, ordered by descending label value
// (`images` is rewritten in that order once the checks pass), on an
// abscissa variable; counts per second.
std::unique_ptr<CVamasFile> ImagesToIrregularSpectra(const CVamasFile& file, std::vector<int>& images, bool kinetic);

// The regular conversion for a regular series, else the irregular one;
// with `out` the file is handed back (named, not opened), otherwise it opens
// as a new document. False when nothing was made, with `message` set to
// what the user is told (empty for silent failures).
bool ImagesToSpectra(const CImageSource& source, std::vector<int> images, bool kinetic, std::string* message = nullptr,
                     std::unique_ptr<CVamasFile>* out = nullptr);

// Any set of at least three equal images ("MAP" or "MAPSV") as pixel spectra
// numbered by image (abscissa 1, 2, ..), in a new "_spectra" document.
// `message` receives the dwell-time complaint.
bool ImageSetToPixelSpectra(const CImageSource& source, const std::vector<int>& images, std::string& message);

}  // namespace images
