// Operations that make a set of spectra comparable in place: energy
// alignment of the selected blocks on their first peak, row by row of the
// browser, and Euclidean normalisation of the spectra of a tile.
#pragma once

#include <string>
#include <vector>

class CVamasFile;
class IBlockGrid;

namespace dataops {

struct CAlignResult {
    bool changed = false;  // at least one block took a calibration step
    std::string message;   // shown when not empty; nothing changed then
};

// Moves every block of each selected block's row so that the selected
// block's first component (or, when the first selected block has none, its
// first region) lands where the first selected block's does: a calibration
// step "Calib M = ... A = ... Regions Comps [BE] ADD" recorded in each
// history. `binding` when the active tile shows binding energies.
CAlignResult AlignEnergyScales(CVamasFile& file, const IBlockGrid& grid, const std::vector<int>& selected,
                               bool binding);

// Scales every spectrum of `tile_blocks` to the Euclidean length of the
// first (10000 when that has none) and records "calc Spec Processing: norm
// vb%d = %lg" in its history. False when a block was passed over.
bool NormaliseTileSpectra(CVamasFile& file, const std::vector<int>& tile_blocks);

// The Euclidean length of `count` values.
double EuclideanLength(const double* values, int count);

}  // namespace dataops
