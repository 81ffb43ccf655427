// Dynamic SIMS profiles: the per-cycle arrays the profile readers lay out
// in fixed variables, the sums and rates over them that the dynamic SIMS
// calibration uses, and the look-up of an element's strongest line.
#include "vamas/VamasBlock.h"
#include "numerics/Tiny.h"

#include "elements/AppLibraries.h"
#include "elements/ElementLib.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>

using numerics::kTiny;

namespace {

// Works on per-cycle arrays held at fixed variable indices of a SIMS block. VariableArray gives
// bounded access to one of them, and GetCycleTimeArray picks the time base that the sums, mean
// rates and depth integral share. Region limits serve as cycle indices: the first region's start
// opens the summed range, and several methods require exactly two regions. Missing data is
// reported by a return value, -1 or 0 depending on the method, not by an exception. The
// strongest-line search is separate and reads only the element library.
constexpr int kCountsVariable = 1;
constexpr int kEtchTimeVariable = 2;
constexpr int kRsfVariable = 3;
constexpr int kCycleEtchTimeVariable = 4;
constexpr int kSputterRateVariable = 5;
constexpr int kSimsMatrixIndexVariable = 6;
constexpr int kCollectionTimeVariable = 8;

// The values of variable k and their number (never more than the array
// holds); null and 0 when the block has none.
OrdinateArray* VariableArray(const CVamasBlock& b, int k, int& n)
{
    n = 0;
    if (k < 0 || k >= static_cast<int>(b.m_ordinates.size()))
        return nullptr;
    // The block keeps ownership; callers get a borrowed pointer, writable even through a const
    // block, which CopyDSimsVariableFrom relies on for its target.
    OrdinateArray* array = b.m_ordinates[static_cast<std::size_t>(k)].get();
    if (array == nullptr || array->empty() || b.m_points_per_ordinate <= 0)
        return nullptr;
    n = std::min(b.m_points_per_ordinate, static_cast<int>(array->size()));
    return array;
}

// A region's first or last channel index: the integer part of its abscissa
// value, at least 0.
int RegionIndex(double value)
{
    return vamas_rounding::TruncWithin(value, 0, 2147483647);
}

// Mean of c / t over the points first..last with t above the tiny limit.
double MeanRate(const double* c, const double* t, int first, int last)
{
    // Averages the single rates instead of dividing total counts by total time: counts 10 and 30
    // over times 1 and 2 give (10 + 15) / 2 = 12.5. Points without a usable time are left out of
    // the divisor too, and an empty range gives 0.
    double sum = 0.0;
    int used = 0;
    for (int i = first; i <= last; ++i) {
        if (t[i] > kTiny) {
            sum += c[i] / t[i];
            ++used;
        }
    }
    return used > 0 ? sum / used : 0.0;
}

}  // namespace

int CVamasBlock::GetCycleTimeArray(int& count, const double*& values) const
{
    // The order sets the preference: collection time is used when present, and the cycle etch time
    // only stands in for it. The pointer handed out refers to the block's own storage.
    for (int variable : {kCollectionTimeVariable, kCycleEtchTimeVariable}) {
        if (const OrdinateArray* array = VariableArray(*this, variable, count)) {
            values = array->data();
            return 1;
        }
    }
    count = 0;
    values = nullptr;
    return 0;
}

int CVamasBlock::IsDynamicSimsBlock() const
{
    // The size is tested first so that the label at the fixed index can be read on blocks with
    // fewer variables.
    return m_technique == kTechniqueSIMS && static_cast<int>(m_variable_labels.size()) > kSimsMatrixIndexVariable &&
                   m_variable_labels[kSimsMatrixIndexVariable] == "Matrix Index"
               ? 1
               : 0;
}

double CVamasBlock::SumCountsFromRegionStart() const
{
    int n = 0;
    const OrdinateArray* counts = VariableArray(*this, kCountsVariable, n);
    // -1 means the sum cannot be formed, while a region start at or past the last cycle gives a
    // plain 0.
    if (m_regions.size() != 2 || counts == nullptr)
        return -1.0;
    double sum = 0.0;
    for (int i = RegionIndex(m_regions[0].GetStartIndex()); i < n; ++i)
        sum += (*counts)[static_cast<std::size_t>(i)];
    return sum;
}

double CVamasBlock::SumCycleTimesFromRegionStart() const
{
    int n = 0;
    const double* t = nullptr;
    if (m_regions.size() != 2 || !GetCycleTimeArray(n, t))
        return -1.0;
    double sum = 0.0;
    for (int i = RegionIndex(m_regions[0].GetStartIndex()); i < n; ++i)
        sum += t[i];
    return sum;
}

double CVamasBlock::MeanCountRateFromRegionStart(const CVamasBlock* other) const
{
    if (other == nullptr)
        return 0.0;
    // The start comes from the other block's first region, but counts and times are this block's
    // own. If the other block does not have exactly two regions, averaging begins at cycle 0.
    const int s = other->m_regions.size() == 2 ? RegionIndex(other->m_regions[0].GetStartIndex()) : 0;
    int nc = 0, n = 0;
    const OrdinateArray* counts = VariableArray(*this, kCountsVariable, nc);
    const double* t = nullptr;
    if (counts == nullptr || !GetCycleTimeArray(n, t) || n <= 0)
        return 0.0;
    return MeanRate(counts->data(), t, s, std::min(n, nc) - 1);
}

double CVamasBlock::MeanCountRateInFirstRegion() const
{
    int nc = 0, n = 0;
    const OrdinateArray* counts = VariableArray(*this, kCountsVariable, nc);
    const double* t = nullptr;
    if (m_regions.empty() || counts == nullptr || !GetCycleTimeArray(n, t) || n <= 0)
        return 0.0;
    const int s = RegionIndex(m_regions[0].GetStartIndex());
    // The end index is inclusive and is cut to the shorter of the two arrays; if it falls before
    // the start, MeanRate returns 0.
    const int e = std::min(RegionIndex(m_regions[0].GetEndIndex()), std::min(n, nc) - 1);
    return MeanRate(counts->data(), t, s, e);
}

// Sums the background-corrected count rate times the depth removed in each cycle, where depth is
// sputter rate times etch time. With rate 2, etch times 1 and 3, count 50, background 10 and time
// 4, the later cycle adds 40 / 4 * (6 - 2) = 40.
double CVamasBlock::IntegrateCountRateOverDepth(double sputter_rate, double background) const
{
    if (m_regions.size() != 2)
        return -1.0;
    const int s = RegionIndex(m_regions[0].GetStartIndex());
    int n = 0, ne = 0, nc = 0;
    const double* t = nullptr;
    const OrdinateArray* etch = VariableArray(*this, kEtchTimeVariable, ne);
    const OrdinateArray* counts = VariableArray(*this, kCountsVariable, nc);
    // All three arrays are read with one index, so their lengths must agree exactly.
    if (!GetCycleTimeArray(n, t) || etch == nullptr || counts == nullptr || ne != n || nc != n)
        return -1.0;
    const OrdinateArray& e = *etch;
    const OrdinateArray& c = *counts;
    // The first slice starts at the depth reached by the cycle before the region, or at 0 when the
    // region begins at cycle 0.
    double depth = s < 1 || s > n ? 0.0 : sputter_rate * e[static_cast<std::size_t>(s - 1)];
    double sum = 0.0;
    for (int i = s; i < n; ++i) {
        const double next = sputter_rate * e[static_cast<std::size_t>(i)];
        if (t[i] > kTiny)
            sum += (c[static_cast<std::size_t>(i)] - background) / t[i] * (next - depth);
        // Depth moves on even when a cycle's time is too small to use; otherwise the next cycle
        // would be credited with the skipped slice as well.
        depth = next;
    }
    return sum;
}

double CVamasBlock::GetBackgroundAtSecondRegionEnd() const
{
    if (m_regions.size() != 2)
        return -1.0;
    return GetBackgroundAt(m_regions[1].GetEndIndex());
}

int CVamasBlock::CopyRsfVariableFrom(const CVamasBlock* other)
{
    return CopyDSimsVariableFrom(kRsfVariable, other);
}

int CVamasBlock::CopyDSimsVariableFrom(int variable, const CVamasBlock* other)
{
    // Only the RSF and sputter rate variables may be overwritten; any other index returns 0 and
    // leaves the block unchanged.
    if (variable != kRsfVariable && variable != kSputterRateVariable)
        return 0;
    if (other == nullptr)
        return 0;
    int m = 0, n = 0;
    const OrdinateArray* source = VariableArray(*other, variable, m);
    OrdinateArray* target = VariableArray(*this, variable, n);
    if (source == nullptr || target == nullptr)
        return 0;
    // The target keeps its length. A shorter source repeats its last value, so 3 values copied
    // into 5 places use indices 0, 1, 2, 2, 2; surplus source values are ignored. VariableArray
    // returns no array without at least one value, so m - 1 is a valid index.
    for (int i = 0; i < n; ++i)
        (*target)[static_cast<std::size_t>(i)] = (*source)[static_cast<std::size_t>(std::min(i, m - 1))];
    m_modified = true;
    return 1;
}

std::string CVamasBlock::FindStrongestLineInRange(int atomic_number, double low, double high) const
{
    CElementLib* library = GetAppElementLibrary();
    if (library == nullptr)
        return {};
    const std::string symbol = CElementLib::GetElementSymbol(atomic_number);
    if (symbol == "Unknown")
        return {};
    std::vector<std::string> names;
    std::vector<double> energies, rsfs;
    library->CollectElementLines({symbol}, names, energies, rsfs);
    // The three lists are read in parallel, so unequal lengths are treated like no lines at all
    // and give an empty string.
    if (names.empty() || names.size() != energies.size() || names.size() != rsfs.size())
        return {};
    std::string result;
    double best = 0.0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Both energy limits are inclusive. Because best starts at 0 and the test is strict, lines
        // with a zero or negative RSF are never chosen, and the first of equal ones wins.
        if (energies[i] >= low && energies[i] <= high && rsfs[i] > best) {
            // Only the part before the first colon is returned; a name that begins with a colon is
            // kept whole.
            const std::size_t colon = names[i].find(':');
            result = colon != std::string::npos && colon > 0 ? names[i].substr(0, colon) : names[i];
            best = rsfs[i];
        }
    }
    return result;
}
