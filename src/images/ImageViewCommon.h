// What the view's image conversions share: the grid check of an image list
// and the header fields a spectrum or image made from an image keeps.
#pragma once

#include "vamas/VamasFile.h"

#include <vector>

namespace images {

// Every listed block exists and has the first's grid (at least 1 x 1),
// which is returned.
bool OneGridImages(const CVamasFile& file, const std::vector<int>& blocks, int& width, int& height);

// Identifier, technique, analyser mode, analysis source label, source energy
// (0 when unset), species and transition labels of `from`.
void CopySpectrumHeader(const CVamasBlock& from, CVamasBlock& to);

}  // namespace images
