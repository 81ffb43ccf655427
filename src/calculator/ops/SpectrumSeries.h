// Series of spectra between the spectra of the active tile: weighted sums or
// differences of two spectra (or two images) in steps of an increment in
// percent, plain copies of one spectrum, and the 231 mixtures of three.
#pragma once

#include "dataops/DifferenceList.h"
#include "dataops/NewFileResult.h"

#include <ctime>
#include <string>
#include <vector>

class CVamasFile;

namespace calculator {

inline constexpr int kMixtureRings = 11;
inline constexpr int kMixtureAngles = 21;
inline constexpr int kMixtureMembers = kMixtureRings * kMixtureAngles;
inline constexpr const char* kAskCopies =
    "One spectrum is displayed in active tile.\n\nCreate Copies of Spectrum in Active Tile?";

// True when the series of `tile_blocks` in interpolation mode needs the
// copies question (one spectrum in the tile of a file that is not "MAPSV").
bool SeriesAsksForCopies(const CVamasFile& file, const std::vector<int>& tile_blocks, bool difference);

// The series between the two blocks of the tile ("MAPSV" files: between two
// images, pixel by pixel). With one block in interpolation mode and
// `copies` (the user said Yes) the members are copies of it. A status-line
// message and no file for a tile of another size or an increment out of
// range; no file and no message when a block or table cannot be read.
CNewFileResult MixTwoSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks, double increment,
                             bool difference, bool copies, const std::string& title, std::time_t when = 0);

// The 231 mixtures 2 r a + (1 + cos t) b + (1 + sin t) c of the three blocks
// of the tile, on 11 rings r = 0.2 .. 2.2 of 21 angles t = 0 .. 360 degrees.
CNewFileResult MixThreeSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks,
                               const std::string& title, std::time_t when = 0);

}  // namespace calculator
