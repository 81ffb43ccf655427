// Shared pieces of the dynamic-SIMS readers (Hiden, Cameca, Atomika): the
// conversion frame, the depth-profile header and the nine-variable
// depth-profile block, and the species-label rule.
#pragma once

#include "vamas/VamasBlock.h"

#include <functional>
#include <string>
#include <vector>

class CVamasExp;

namespace dsims {

constexpr int kMaxSpecies = 1000;

// The variables of a depth-profile block, in their order.
enum ProfileVariable {
    kCycles,
    kCounts,
    kEtchTime,
    kRsf,
    kCycleEtchTime,
    kSputterRate,
    kMatrixIndex,
    kInterfaceIndex,
    kCycleCollectionTime,
    kProfileVariables
};

// Reads the source as text and runs `parser` with the text and the output
// path (source + ".vms"): 1 when written; 0, with "Failed to write VAMAS
// file" (after any message of the parser), when it refuses.
int RunProfileConversion(const std::string& path,
                         const std::function<int(const std::string& text, const std::string& output)>& parser);
// A header with the model identifier, reset for profiles.
void InitProfileHeader(CVamasExp& header, const std::string& model);
// Nine variables of `points` values: Cycles = index, RSF and sputter rate
// 1, everything else 0; SIMS, "Ion Gun", one scan. The value arrays, empty
// when they cannot be had.
std::vector<double*> SetupProfileBlock(CVamasBlock& block, int points, double collection_time);
// Species and transition labels and block identifier from a species name:
// a leading run of digits is the transition ("16O": O and 16); otherwise
// the transition is " " and the species `fallback` (the name when empty).
void ApplySpeciesLabels(CVamasBlock& block, const std::string& name, const std::string& fallback);

}  // namespace dsims
