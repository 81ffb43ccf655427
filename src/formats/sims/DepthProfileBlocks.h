// Shared pieces of the dynamic-SIMS readers (Hiden, Cameca, Atomika): the
// conversion frame, the depth-profile header and the nine-variable
// depth-profile block, and the species-label rule.
#pragma once

#include "platform/Reporter.h"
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

// Reads the source as text and runs `parser` with the text, the output
// path (source + ".vms") and a place for its reason: 1 when written; 0 when
// it refuses, after any message of the parser, with the source's name and
// the reason told ("Failed to write VAMAS file" when the write failed). A
// parser that wrote its file leaves there what the file lacks, if anything,
// which is told as a note; the person is told through `reporter`.
using ProfileParser = std::function<int(const std::string& text, const std::string& output, std::string* why)>;
int RunProfileConversion(const std::string& path, const ProfileParser& parser, qx::IReporter& reporter);
// A parser's refusal: `text` kept as the reason where asked for; 0.
int Refuse(std::string* why, std::string text);
// The number of the line of `text` that holds byte `at`, from 1.
long long LineAt(const std::string& text, std::size_t at);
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
