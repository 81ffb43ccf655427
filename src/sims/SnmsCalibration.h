// SNMS sensitivity factors from standards of known composition: the SNMS
// parameters stored on profile blocks, the factors computed over the
// blocks of the active tile, and the texts of the page's list.
#pragma once

#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

// The values the page shows for one block.
struct SSnmsValues {
    double concentration = 0.0;  // percent, by weight or atomic
    double mass_per_mole = 0.0;
    double signal_mass = 0.0;
    double intensity = 0.0;      // counts per second, three decimals
    std::string name;
};

class CSnmsCalibration {
public:
    using Messages = std::vector<std::string>;
    enum { kWeight = 0, kAtomic = 1 };

    // Mean count rate over the first region; 0 without one.
    static double BlockIntensity(const CVamasBlock& block);
    static SSnmsValues ReadValues(const CVamasBlock& block);
    // "Update Values": the page's values stored on the block.
    static void StoreValues(CVamasBlock& block, const SSnmsValues& values, int kind);

    // "Calculate SFs" (relative false) and "Calculate RSFs" over the blocks
    // (file indices in tile order); `selected_row` is the list's selection,
    // -1 for none. False, with the message, when nothing was written.
    static bool CalculateFactors(CVamasFile& file, const std::vector<int>& blocks, bool relative, int selected_row,
                                 Messages& messages);

    // "Add Missing Element": appends a copy of the file's first block
    // (without regions and components, counts zeroed) named after `text`
    // (leading blanks removed) with its formula mass as signal mass and
    // species "Mass n" when that mass is positive (else the text as
    // species), its average atomic mass as mass per mole, and 0 % weight.
    // False, the file unchanged, for an empty text or a file without blocks.
    static bool AddMissingElement(CVamasFile& file, const std::string& text, double formula_mass,
                                  double average_mass);

    // Text of a list cell: "Name", "% Wt", "% Atomic", "Mass per Mole",
    // "SF", "Isotope".
    static std::string ListText(const CVamasBlock* block, int row, int column);

    // The name the concentration-profile commands give their result.
    static constexpr const char* kAtomicSuffix = "_%AtConc.vms";
    static constexpr const char* kMassSuffix = "_%MassConc.vms";
};
