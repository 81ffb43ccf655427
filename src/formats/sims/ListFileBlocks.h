// Pieces shared by the list-file readers: headers carrying the list tag,
// the region windows of a source block, zeroed block data, parameters read
// from a const block, and values from files clamped before they become
// integers.
#pragma once

#include "vamas/VamasBlock.h"

#include <string>
#include <vector>

class CVamasExp;

namespace sims {

struct RegionWindow {
    std::string name;
    double start = 0.0;
    double end = 0.0;
};

// The header of a list-file output: a default header whose experiment
// identifier is the tag followed by the list path.
void InitListHeader(CVamasExp& header, const char* tag, const std::string& list_path);
// The source block's regions in order; empty for a block without any.
std::vector<RegionWindow> RegionWindows(const CVamasBlock& source);
// One block per region, each the wide time-bin block named after its region.
std::vector<CVamasBlock> RegionBlocks(const std::vector<RegionWindow>& regions);
// Gives the block `points` zeroed points of its one variable; the data, or
// null when they cannot be had (points below 1 gives null too).
double* ZeroedData(CVamasBlock& block, long long points);
// ZeroedData for every block; empty when any block's data cannot be had.
std::vector<double*> ZeroedDataAll(std::vector<CVamasBlock>& blocks, long long points);
// The blocks of the look-up entries 0 to entries - 1, each the wide
// time-bin block named "LUT %d".
std::vector<CVamasBlock> LutBlocks(int entries);
// The mass calibration from (mass, bin) pairs in the order read: with n
// pairs and s = n / 5 at least 1, the pairs 0, s, 2s, 3s and 4s.
void CalibrateFromPairs(CVamasBlock& block, const std::vector<double>& masses, const std::vector<double>& bins);
// The whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// A line of the file quoted in a reason, cut at 60 characters.
std::string Quoted(const std::string& line);
// The first additional parameter whose label contains `label`.
bool FindParameter(const CVamasBlock& block, const std::string& label, double& value);
// A double truncated toward zero and clamped to the int range (NaN gives 0).
int TruncToInt(double value);
// A profile block of `points` layers: abscissa `axis` ("d"), variable
// "Counts", one scan.
void InitProfileBlock(CVamasBlock& block, const std::string& axis);

// A profile block over the files of a series: the wide block named
// `name`, abscissa "File Index" ("d").
void InitFileIndexBlock(CVamasBlock& block, const std::string& name);

}  // namespace sims
