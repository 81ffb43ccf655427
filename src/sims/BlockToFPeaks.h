// Peaks of ToF-SIMS spectra: the peak search (optionally making a region
// per peak) and the exact-mass library lines selected on a block.
#pragma once

#include <string>
#include <vector>

class CElementLib;
class CVamasBlock;

// Peak triples (centre, lower, upper channel) appended in centre order,
// removed overlaps at the end as three values N; returns the number kept.
int FindToFPeaks(CVamasBlock& block, double threshold, std::vector<int>& centres, std::vector<int>& lower,
                 std::vector<int>& upper, int label_mode, int make_regions, int background_type);
int SelectLibraryLine(CVamasBlock& block, const std::string& name);
bool IsLibraryLineSelected(const CVamasBlock& block, const std::string& name);
int DeselectLibraryLine(CVamasBlock& block, const std::string& name);
// Names, positions on the block's abscissa and intensities of the selected
// lines of `exact_mass`; their number, 0 without a library.
int GetSelectedLibraryLinePositions(const CVamasBlock& block, const CElementLib* exact_mass,
                                    std::vector<std::string>& names, std::vector<double>& positions,
                                    std::vector<double>& intensities);
