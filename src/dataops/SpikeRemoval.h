// Corrections of measured data: spikes replaced by the background of the
// quantification region placed over them, and the X-ray satellites of a
// non-monochromatic Al or Mg K-alpha source or a He I lamp taken off by an
// iterative deconvolution. Each saves the block's unprocessed copy first and,
// on request, corrects that copy too; an unsuitable block is left unchanged.
#pragma once

#include <string>
#include <vector>

class CVamasBlock;

namespace dataops {

// Inside every region with a valid channel range the data become the
// block's computed background; `processed_only` leaves the unprocessed copy.
void RemoveSpikes(CVamasBlock& block, bool processed_only);
// The same on an abscissa held in a corresponding variable.
void RemoveSpikesIrregular(CVamasBlock& block, bool processed_only);

// Number pairs of a source label such as "Al (9.8, 6.4, 11.8, 3.2)": the
// odd numbers into `b`, the even ones into `a`; true when both hold as
// many numbers (also none, for "Al ()"); false, with both empty, without a
// label before the "(", without a ")" after it, or with an odd count.
bool ParseValuePairs(const std::string& text, std::vector<double>& a, std::vector<double>& b);

// A satellite table: (offset above the main line in eV, intensity as a
// fraction of it), the smoothing passes before the first line, and extra
// passes before the line at `extra_at` (-1: none).
struct CSatelliteTable {
    std::vector<double> offsets;
    std::vector<double> intensities;
    int passes = 0;
    int extra_at = -1;
    int extra_passes = 0;
};

// The table for a source energy (Al, Mg, He I), with the settings' tables in
// place of the built-in Al and Mg ones when given; false for other sources.
bool SatelliteTableFor(double source_energy, bool k_beta, const std::string& al_setting,
                       const std::string& mg_setting, const std::string& ups_setting,
                       const std::string& block_source_label, CSatelliteTable& table);

// Removes the satellites from variable `variable` (-1: the active one):
// Y = deconvolve(U - G) + G; with `raw` the unprocessed copy becomes Y too.
// The settings are the installed ones (GetImportSettings) when there are any.
void RemoveSatellites(CVamasBlock& block, bool raw, bool k_beta, int variable);
// For every data variable in turn (not the abscissa or transmission one).
int SubtractSatellitesAll(CVamasBlock& block, bool raw, bool k_beta);

}  // namespace dataops
