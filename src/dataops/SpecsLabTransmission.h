// A transmission table for pass energy 126 eV over kinetic energies 0 to
// 10000 eV, from the file's blocks taken as processed/raw pairs: each raw
// block becomes raw / (processed x pass energy), interpolated onto the
// table's retarding ratios. Entries that no pair covers stay -1.
#pragma once

#include "dataops/NewFileResult.h"

#include <vector>

class CVamasFile;

namespace dataops {

constexpr double kSpecsLabPassEnergy = 126.0;
constexpr int kSpecsLabTableSize = 10001;

// The table of the pairs of `file`; its raw blocks are replaced by their
// ratios (originals kept) as the pairs are treated. false when a pair is
// unusable (the pairs before it keep their ratios); `message` is set when
// the blocks do not come in pairs, which changes nothing.
bool BuildSpecsLabTransmissionTable(CVamasFile& file, std::vector<double>& table, std::string& message);

// The one-block file of the table; the result holds the odd-count message
// or nothing when no table could be built.
CNewFileResult SpecsLabTransmissionFile(CVamasFile& file);

}  // namespace dataops
