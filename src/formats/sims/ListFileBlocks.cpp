#include "formats/sims/ListFileBlocks.h"

#include "formats/sims/TRIFTFile.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasExp.h"

#include <climits>
#include <cmath>
#include <new>

namespace sims {

void InitListHeader(CVamasExp& header, const char* tag, const std::string& list_path)
{
    header = CVamasExp();
    header.SetExperimentIdentifier(std::string(tag) + list_path);
}

std::vector<RegionWindow> RegionWindows(const CVamasBlock& source)
{
    std::vector<RegionWindow> out;
    for (int i = 0; i < source.GetNumberOfRegions(); ++i)
        if (const CQuantRegion* r = source.GetRegion(i))
            out.push_back({r->GetName(), r->GetStart(), r->GetEnd()});
    return out;
}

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

bool FindParameter(const CVamasBlock& block, const std::string& label, double& value)
{
    std::string text;
    e_units units = kUnitsDimensionless;
    double v = 0.0;
    for (int i = 0; block.GetAdditionalParameterAt(i, text, units, v); ++i)
        if (text.find(label) != std::string::npos) {
            value = v;
            return true;
        }
    return false;
}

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

}  // namespace sims
