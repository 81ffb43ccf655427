// The unit-mass split of a ToF-SIMS time-bin spectrum: one block per
// integer mass holding the channels of a window around that mass,
// optionally rebinned onto a mass abscissa, all in one new file.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CVamasBlock;
class CVamasFile;

struct SUnitMassSplitOptions {
    double dm_factor = 250.0;     // half-width = dm/dt at the mass x factor, in u (at most 0.65)
    double offset_percent = 0.0;  // window shift as a percentage of the half-width
    bool row = true;              // "Create Row of VAMAS Blocks"
    bool rebin = true;            // rebin each block to a summed mass spectrum

    // The dialog's values while the program runs (row on, time bins off).
    static SUnitMassSplitOptions& Remembered();
};

class CUnitMassSplit {
public:
    static constexpr int kMaxMasses = 5000;
    static constexpr double kMaxHalfWidth = 0.65;

    // The integer masses of `block`: false when it has fewer than 2 values
    // or the count lies outside 1..kMaxMasses.
    static bool MassRange(const CVamasBlock& block, int& first, int& last);
    // The channel window [lo, hi] of mass `mass`, clamped to the spectrum.
    static void MassWindow(const CVamasBlock& block, int mass, const SUnitMassSplitOptions& options, int& lo,
                           int& hi);

    // A new file of the unit-mass blocks of `block` (of file `file`); masses
    // whose window holds fewer than 2 channels are skipped and listed in
    // `skipped`. 1 with the file, 0 with none on failure.
    static int SplitToUnitMassBlocks(const CVamasFile& file, const CVamasBlock& block,
                                     const SUnitMassSplitOptions& options, std::unique_ptr<CVamasFile>& new_file,
                                     std::vector<int>* skipped = nullptr);

    // The title of the merged result of the file at `path` (either separator):
    // its name without extension followed by "_unit_amu"; `file_path` gets
    // the same with ".vms".
    static std::string ResultTitle(const std::string& path, std::string* file_path = nullptr);

    // The message for a block that is no time-bin spectrum.
    static std::string NotTimeBinMessage(const CVamasBlock& block);
};
