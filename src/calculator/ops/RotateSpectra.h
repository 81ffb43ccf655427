// Rotation of three spectra: at every abscissa point the values a, b and c of
// the spectra A, B and C of the active tile form one vector, which is rotated
// by Rz(alpha) Ry(beta); the three rotated components become three spectra
// of a new file. Point by point the sum of squares is kept.
#pragma once

#include "dataops/NewFileResult.h"

#include <array>
#include <ctime>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

namespace calculator {

inline constexpr const char* kThreeSpectraMessage = "Error: Please load three spectra into the active tile.";

// Row-major Rz(alpha) Ry(beta) for angles in degrees: row r gives new
// spectrum r from (a, b, c).
std::array<double, 9> RotationMatrix(double alpha_degrees, double beta_degrees);

// The rotation of the three blocks of `tile_blocks` (A, B, C in tile order).
// A message (for the page's status line) and no file when the tile does not
// hold exactly three blocks or an angle lies outside [-360, 360] (alpha) or
// [-180, 180] (beta); no file and no message when a block or its values
// cannot be read, or the file is an image file ("MAPSV"). Irregular files
// ("IRREGULAR" scan mode) rotate over the abscissa-variable values of A.
// `when` is the time of the name's stamp (0: now).
CNewFileResult RotateThreeSpectra(const CVamasFile& file, const std::vector<int>& tile_blocks, double alpha,
                                  double beta, const std::string& title, std::time_t when = 0);

// The blocks A, B and C of a tile of exactly three and their comment line:
// the three block identifiers separated by three blanks and
// "   (vb%d, vb%d and vb%d)" of their file indices ("   (vb %d, .." with
// `blank_first`). False with `message` set for a tile of
// another size, false without a message when a block is not in the file.
bool ThreeTileBlocks(const CVamasFile& file, const std::vector<int>& tile_blocks,
                     std::array<const CVamasBlock*, 3>& blocks, bool blank_first, std::string& triple,
                     std::string& message);

// "-%B%d%Y%X" in the C locale with every ":" removed, e.g.
// "-March052024143015"; `when` 0 takes the current local time.
std::string LongTimeStamp(std::time_t when = 0);

}  // namespace calculator
