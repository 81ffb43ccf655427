/*
 * Helpers that prepare VAMAS headers and blocks for list-file conversions, plus small text, file
 * and number tools. Block makers set labels only; ZeroedData or ZeroedDataAll must then allocate
 * the values before a caller can add counts. The returned pointers refer to arrays inside the
 * blocks, so the block list must keep its size while they are used.
 */
#include "formats/sims/ListFileBlocks.h"

#include "formats/sims/TRIFTFile.h"
#include "convert/ConvertPaths.h"
#include "quant/QuantRegion.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/ConversionOutputs.h"
#include "vamas/VamasExp.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <cmath>
#include <new>

namespace sims {

void InitListHeader(CVamasExp& header, const char* tag, const std::string& list_path)
{
    header = CVamasExp();
    header.SetExperimentIdentifier(std::string(tag) + list_path);
}

// Null regions are skipped, so the result can be shorter than the region count.
std::vector<RegionWindow> RegionWindows(const CVamasBlock& source)
{
    std::vector<RegionWindow> out;
    for (int i = 0; i < source.GetNumberOfRegions(); ++i)
        if (const CQuantRegion* r = source.GetRegion(i))
            out.push_back({r->GetName(), r->GetStart(), r->GetEnd()});
    return out;
}

// Block i belongs to window i, so an index found among the windows also picks the block.
std::vector<CVamasBlock> RegionBlocks(const std::vector<RegionWindow>& regions)
{
    std::vector<CVamasBlock> blocks(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        CTRIFTFile::InitWideBlock(blocks[i]);
        blocks[i].SetBlockIdentifier(regions[i].name);
        blocks[i].SetSpeciesLabel(regions[i].name);
    }
    return blocks;
}

double* ZeroedData(CVamasBlock& block, long long points)
{
    // The count is tested as a long long before the cast, so a size beyond int is refused rather
    // than wrapped.
    if (points < 1 || points > INT_MAX)
        return nullptr;
    try {
        block.AllocateOrdinates(static_cast<int>(points));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    int count = 0;
    double* values = nullptr;
    if (block.GetOrdinateArray(0, count, values) == 0 || values == nullptr || count != points)
        return nullptr;
    std::fill(values, values + count, 0.0);
    return values;
}

std::vector<double*> ZeroedDataAll(std::vector<CVamasBlock>& blocks, long long points)
{
    std::vector<double*> data;
    for (CVamasBlock& block : blocks) {
        double* values = ZeroedData(block, points);
        // All or nothing: one failed block gives an empty list, though blocks before it keep their
        // arrays.
        if (values == nullptr)
            return {};
        data.push_back(values);
    }
    return data;
}

std::vector<CVamasBlock> LutBlocks(int entries)
{
    // A negative entry count gives no blocks instead of a huge unsigned size.
    std::vector<CVamasBlock> blocks(static_cast<std::size_t>(std::max(entries, 0)));
    for (std::size_t e = 0; e < blocks.size(); ++e) {
        CTRIFTFile::InitWideBlock(blocks[e]);
        const std::string name = "LUT " + std::to_string(e);
        blocks[e].SetBlockIdentifier(name);
        blocks[e].SetSpeciesLabel(name);
    }
    return blocks;
}

void CalibrateFromPairs(CVamasBlock& block, const std::vector<double>& masses, const std::vector<double>& bins)
{
    // Picks five pairs spread evenly over the shorter list: 12 pairs give a stride of 2 and
    // indices 0, 2, 4, 6 and 8. With fewer than five the block is left unchanged.
    const std::size_t s = std::min(masses.size(), bins.size()) / 5;
    if (s < 1)
        return;
    std::vector<double> m, t;
    for (std::size_t k = 0; k < 5; ++k) {
        m.push_back(masses[k * s]);
        t.push_back(bins[k * s]);
    }
    CalibrateToFMassFromPoints(block, 0, 0, m, t, nullptr);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // A read error (a folder opens but does not read) throws from the
    // stream buffer whatever the stream's exception mask.
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return !file.bad();
}

std::string Quoted(const std::string& line)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    // Longer text is cut to 57 characters plus three points, 60 in all, to keep messages short.
    if (text.size() > 60)
        text = text.substr(0, 57) + "...";
    return "\"" + text + "\"";
}

bool FindParameter(const CVamasBlock& block, const std::string& label, double& value)
{
    std::string text;
    e_units units = kUnitsDimensionless;
    double v = 0.0;
    // The first parameter whose label contains the text wins; `value` is untouched when none does.
    for (int i = 0; block.GetAdditionalParameterAt(i, text, units, v); ++i)
        if (text.find(label) != std::string::npos) {
            value = v;
            return true;
        }
    return false;
}

// Casting a NaN or out-of-range double to int is undefined, so these cases are settled first.
// Others drop their fraction: 2.9 gives 2 and -2.9 gives -2.
int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

void InitProfileBlock(CVamasBlock& block, const std::string& axis)
{
    block.SetAbscissaLabel(axis);
    block.SetAbscissaUnits(kUnitsDimensionless);
    block.SetCorrespondingVariable(0, "Counts", kUnitsDimensionless);
    block.SetNumberOfScans(1);
}

void InitFileIndexBlock(CVamasBlock& block, const std::string& name)
{
    // The general setup runs first so that the file-index axis set below is what remains.
    CTRIFTFile::InitWideBlock(block);
    block.SetBlockIdentifier(name);
    block.SetSpeciesLabel(name);
    block.SetAbscissaLabel("File Index");
    block.SetAbscissaUnits(kUnitsDimensionless);
}

}  // namespace sims
