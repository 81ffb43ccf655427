// Dynamic SIMS profile arithmetic: the sums and rates over the per-cycle
// arrays that the dynamic SIMS calibration uses, and the look-up of an
// element's strongest line.
#include "sims/BlockDynamicSims.h"

#include "elements/ElementLib.h"
#include "quant/QuantRegion.h"
#include "sims/DynamicSimsCalibration.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>


namespace {

// Numbers passed to VariableArray. Cycle times have no constant here because they are fetched
// through GetCycleTimeArray.
constexpr int kCountsVariable = 1;
constexpr int kEtchTimeVariable = 2;
constexpr int kRsfVariable = 3;
constexpr int kSputterRateVariable = 5;

// A region's first or last channel index: the integer part of its abscissa
// value, at least 0.
int RegionIndex(double value)
{
    // 12.9 gives 12 and -3 gives 0. The upper limit is the largest 32-bit int, not the array
    // length, so callers must still bound the index themselves.
    return vamas_rounding::TruncWithin(value, 0, 2147483647);
}

// Mean of c / t over the points first..last with t above the tiny limit.
double MeanRate(const double* c, const double* t, int first, int last)
{
    // This is the mean of the ratios, not the ratio of the sums: counts 10 and 30 over times 1 and
    // 2 give (10 + 15) / 2 = 12.5, not 40 / 3.
    double sum = 0.0;
    int used = 0;
    for (int i = first; i <= last; ++i) {
        // Skipped points are left out of the divisor too, so a cycle with almost no time neither
        // blows up the mean nor pulls it down.
        if (t[i] > dsims::kTiny) {
            sum += c[i] / t[i];
            ++used;
        }
    }
    // Also covers an empty range, where `first` lies beyond `last`.
    return used > 0 ? sum / used : 0.0;
}

}  // namespace

double SumCountsFromRegionStart(const CVamasBlock& block)
{
    int n = 0;
    const OrdinateArray* counts = block.VariableArray(kCountsVariable, n);
    // Exactly two regions are required; -1 reports that the sum could not be formed, while a start
    // beyond the last cycle gives 0.
    if (block.m_regions.size() != 2 || counts == nullptr)
        return -1.0;
    double sum = 0.0;
    for (int i = RegionIndex(block.m_regions[0].GetStartIndex()); i < n; ++i)
        sum += (*counts)[static_cast<std::size_t>(i)];
    return sum;
}

double SumCycleTimesFromRegionStart(const CVamasBlock& block)
{
    int n = 0;
    const double* t = nullptr;
    // Same conditions and same -1 as for the counts, so the two sums run from the same start
    // cycle.
    if (block.m_regions.size() != 2 || !block.GetCycleTimeArray(n, t))
        return -1.0;
    double sum = 0.0;
    for (int i = RegionIndex(block.m_regions[0].GetStartIndex()); i < n; ++i)
        sum += t[i];
    return sum;
}

double MeanCountRateFromRegionStart(const CVamasBlock& block, const CVamasBlock* other)
{
    if (other == nullptr)
        return 0.0;
    // The start comes from `other` but the data from `block`; without exactly two regions in
    // `other` the mean covers the profile from cycle 0.
    const int s = other->m_regions.size() == 2 ? RegionIndex(other->m_regions[0].GetStartIndex()) : 0;
    int nc = 0, n = 0;
    const OrdinateArray* counts = block.VariableArray(kCountsVariable, nc);
    const double* t = nullptr;
    if (counts == nullptr || !block.GetCycleTimeArray(n, t) || n <= 0)
        return 0.0;
    // The last index must exist in both arrays: 30 times and 25 counts end the mean at index 24.
    return MeanRate(counts->data(), t, s, std::min(n, nc) - 1);
}

double MeanCountRateInFirstRegion(const CVamasBlock& block)
{
    int nc = 0, n = 0;
    const OrdinateArray* counts = block.VariableArray(kCountsVariable, nc);
    const double* t = nullptr;
    if (block.m_regions.empty() || counts == nullptr || !block.GetCycleTimeArray(n, t) || n <= 0)
        return 0.0;
    const int s = RegionIndex(block.m_regions[0].GetStartIndex());
    // The region's end cycle is included, but cut back to the last index that both arrays have.
    const int e = std::min(RegionIndex(block.m_regions[0].GetEndIndex()), std::min(n, nc) - 1);
    return MeanRate(counts->data(), t, s, e);
}

double IntegrateCountRateOverDepth(const CVamasBlock& block, double sputter_rate, double background)
{
    if (block.m_regions.size() != 2)
        return -1.0;
    const int s = RegionIndex(block.m_regions[0].GetStartIndex());
    int n = 0, ne = 0, nc = 0;
    const double* t = nullptr;
    const OrdinateArray* etch = block.VariableArray(kEtchTimeVariable, ne);
    const OrdinateArray* counts = block.VariableArray(kCountsVariable, nc);
    // The loop below reads the three arrays with one index, so their lengths must agree exactly;
    // here they are not cut to the shortest.
    if (!block.GetCycleTimeArray(n, t) || etch == nullptr || counts == nullptr || ne != n || nc != n)
        return -1.0;
    const OrdinateArray& e = *etch;
    const OrdinateArray& c = *counts;
    // The first step starts at the depth reached by the cycle before the region. A start at cycle
    // 0 has no such cycle and begins at depth 0.
    double depth = s < 1 || s > n ? 0.0 : sputter_rate * e[static_cast<std::size_t>(s - 1)];
    double sum = 0.0;
    for (int i = s; i < n; ++i) {
        const double next = sputter_rate * e[static_cast<std::size_t>(i)];
        // Adds the background-corrected rate times the depth step. With a sputter rate of 2, etch
        // times going from 10 to 20, 105 counts, background 5 and cycle time 10, the term is 100 /
        // 10 * (40 - 20) = 200.
        if (t[i] > dsims::kTiny)
            sum += (c[static_cast<std::size_t>(i)] - background) / t[i] * (next - depth);
        // Moves on even when the cycle was skipped; otherwise the next cycle would be credited
        // with the skipped thickness as well.
        depth = next;
    }
    return sum;
}

double GetBackgroundAtSecondRegionEnd(const CVamasBlock& block)
{
    if (block.m_regions.size() != 2)
        return -1.0;
    return block.GetBackgroundAt(block.m_regions[1].GetEndIndex());
}

int CopyRsfVariableFrom(CVamasBlock& block, const CVamasBlock* other)
{
    return CopyDSimsVariableFrom(block, kRsfVariable, other);
}

int CopyDSimsVariableFrom(CVamasBlock& block, int variable, const CVamasBlock* other)
{
    // Only these two variables may be overwritten; any other number, such as that of the measured
    // counts, is refused with 0.
    if (variable != kRsfVariable && variable != kSputterRateVariable)
        return 0;
    if (other == nullptr)
        return 0;
    int m = 0, n = 0;
    const OrdinateArray* source = other->VariableArray(variable, m);
    OrdinateArray* target = block.VariableArray(variable, n);
    if (source == nullptr || target == nullptr)
        return 0;
    // The target keeps its length. A shorter source repeats its last value: {1, 2} copied to four
    // cycles gives 1, 2, 2, 2. Surplus source values are ignored.
    for (int i = 0; i < n; ++i)
        (*target)[static_cast<std::size_t>(i)] = (*source)[static_cast<std::size_t>(std::min(i, m - 1))];
    // Reached only after a copy, so a refused call leaves the flag as it was.
    block.m_modified = true;
    return 1;
}

std::string FindStrongestLineInRange(const CElementLib* library, int atomic_number, double low, double high)
{
    if (library == nullptr)
        return {};
    const std::string symbol = CElementLib::GetElementSymbol(atomic_number);
    if (symbol == "Unknown")
        return {};
    std::vector<std::string> names;
    std::vector<double> energies, rsfs;
    library->CollectElementLines({symbol}, names, energies, rsfs);
    // The three lists are read in parallel, so unequal lengths are treated as no result.
    if (names.empty() || names.size() != energies.size() || names.size() != rsfs.size())
        return {};
    std::string result;
    double best = 0.0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Both energy limits are inclusive. Since `best` starts at 0 and the comparison is strict,
        // a line without a positive RSF is not chosen, and of equal RSFs the first stays.
        if (energies[i] >= low && energies[i] <= high && rsfs[i] > best) {
            const std::size_t colon = names[i].find(':');
            // Keeps the part before the first colon, so "A:B" gives "A"; a name that begins with a
            // colon is kept whole rather than cut to nothing.
            result = colon != std::string::npos && colon > 0 ? names[i].substr(0, colon) : names[i];
            best = rsfs[i];
        }
    }
    return result;
}
