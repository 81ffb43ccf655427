// Peaks of ToF-SIMS spectra: the peak search over at most 15000 bins with
// refinement on the full data, and the selected exact-mass library lines.
#include "sims/BlockToFPeaks.h"

#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

using vamas_rounding::RoundToInt;

// Finds peaks in a ToF-SIMS spectrum and keeps the list of library lines selected on a block. The
// search sums the channels into a bounded number of bins, takes peaks out of the bins from the
// highest down, and then refines each triple on the full data, where overlapping neighbours are
// reduced to the higher one. Bins and channels are tied by the factor r, which also scales the
// threshold. Regions are made from the refined triples on request. The library functions share the
// block's list of names and turn library masses into positions on the block's abscissa.
constexpr int kMaxBins = 15000;
// Limits the regions made, not the triples returned or the count reported.
constexpr int kMaxPeakRegions = 350;

// Subtracts the most frequent bin value (the later, smaller one on equal
// runs) and clips at 0.
void SubtractMostFrequentValue(std::vector<double>& bins)
{
    // Sorting brings equal values together, so the longest run is the most frequent value. Bins of
    // 5, 2, 2, 2 and 9 have the mode 2 and become 3, 0, 0, 0 and 7. When all values differ, the
    // last run of length 1 wins and the smallest value is subtracted.
    std::vector<double> sorted(bins);
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    if (!(sorted.front() > 1e-200))
        return;
    double mode = sorted.front();
    std::size_t best = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i >= best) {
            best = j - i;
            mode = sorted[i];
        }
        i = j;
    }
    for (double& v : bins)
        v = std::max(v - mode, 0.0);
}

struct Triple {
    int centre, lower, upper;
};

void SortByCentre(std::vector<Triple>& t)
{
    // The sort is stable, so triples with the same centre keep their order.
    std::stable_sort(t.begin(), t.end(), [](const Triple& a, const Triple& b) { return a.centre < b.centre; });
}

// The first index of largest value in first..last (first <= last), as
// std::max_element finds it: NaN values are passed over, and a NaN at
// `first` is the answer.
int FirstMaximum(const double* v, int first, int last)
{
    // Four separate running maxima let the loop take four values at a time. They all start from
    // v[first], so a NaN there stays in each of them, as no comparison with it is true.
    double m0 = v[first], m1 = v[first], m2 = v[first], m3 = v[first];
    int j = first;
    for (; j + 4 <= last + 1; j += 4) {
        m0 = std::max(m0, v[j]);
        m1 = std::max(m1, v[j + 1]);
        m2 = std::max(m2, v[j + 2]);
        m3 = std::max(m3, v[j + 3]);
    }
    for (; j <= last; ++j)
        m0 = std::max(m0, v[j]);
    const double top = std::max(std::max(m0, m1), std::max(m2, m3));
    // The maxima do not say where the value lies, so a second pass finds its first position.
    for (j = first; j <= last; ++j) {
        if (v[j] == top)
            return j;
    }
    return first;  // NaN values only
}

// The first index of largest value in ranges of bins, as FirstMaximum
// finds it, from the maxima of blocks of bins kept beside them, so that a
// large range is not read again for each peak taken out of it.
class RangeMaximum {
public:
    // Keeps a pointer to the bins, not a copy: the vector must outlive this object and must not be
    // resized, and changed values must be reported through Refresh. The number of blocks is
    // rounded up, so 15000 bins give 235 blocks, the last of them with 24 bins.
    explicit RangeMaximum(const std::vector<double>& bins)
        : m_v(bins.data()), m_n(static_cast<int>(bins.size())),
          m_block_max(static_cast<std::size_t>((m_n + kBlock - 1) / kBlock))
    {
        Refresh(0, m_n - 1);
    }
    // Takes in changes of the bins first..last.
    void Refresh(int first, int last)
    {
        // Every block touched is computed anew from minus infinity, because a stored maximum could
        // not follow bins that became smaller.
        for (int b = first / kBlock; b <= last / kBlock && b < static_cast<int>(m_block_max.size()); ++b)
            m_block_max[static_cast<std::size_t>(b)] = Max(b * kBlock, std::min(m_n, (b + 1) * kBlock) - 1, -HUGE_VAL);
    }
    int First(int lo, int hi) const
    {
        // Ranges over few blocks are read directly. Otherwise lo = 10 and hi = 300 give a head of
        // 10..63, the whole blocks 1 to 3 and a tail of 256..300, and only head and tail are read
        // bin by bin for the maximum.
        const int blo = lo / kBlock, bhi = hi / kBlock;
        if (bhi - blo < 3 || std::isnan(m_v[lo]))
            return FirstMaximum(m_v, lo, hi);
        const int head_end = (blo + 1) * kBlock - 1, tail_start = bhi * kBlock;
        double top = Max(lo, head_end, m_v[lo]);
        for (int b = blo + 1; b < bhi; ++b)
            top = Greater(m_block_max[static_cast<std::size_t>(b)], top);
        top = Max(tail_start, hi, top);
        // Head, whole blocks and tail are searched from left to right, so the first of several
        // equal maxima is found. A whole block is read only if its stored maximum equals the top
        // value.
        if (const int j = Find(lo, head_end, top); j >= 0)
            return j;
        for (int b = blo + 1; b < bhi; ++b) {
            if (m_block_max[static_cast<std::size_t>(b)] == top) {
                if (const int j = Find(b * kBlock, (b + 1) * kBlock - 1, top); j >= 0)
                    return j;
            }
        }
        const int j = Find(tail_start, hi, top);
        return j >= 0 ? j : lo;
    }

private:
    static constexpr int kBlock = 64;
    // The larger of two values, `kept` when `v` is NaN.
    static double Greater(double v, double kept) { return v > kept ? v : kept; }
    // The largest value of first..last other than NaN, at least `start`.
    double Max(int first, int last, double start) const
    {
        double m0 = start, m1 = start;
        int j = first;
        for (; j + 2 <= last + 1; j += 2) {
            m0 = Greater(m_v[j], m0);
            m1 = Greater(m_v[j + 1], m1);
        }
        for (; j <= last; ++j)
            m0 = Greater(m_v[j], m0);
        return Greater(m1, m0);
    }
    int Find(int first, int last, double top) const
    {
        for (int j = first; j <= last; ++j) {
            if (m_v[j] == top)
                return j;
        }
        return -1;
    }

    const double* m_v;
    // Must stay declared before m_block_max, whose size is computed from it during construction.
    int m_n;
    std::vector<double> m_block_max;
};

// Splits the bins at their highest peaks, appending one triple per peak.
void ExtractPeaks(std::vector<double>& bins, double threshold, double r, int total, std::vector<Triple>& peaks)
{
    // Works on a stack of bin ranges instead of recursion. Each range gives up its highest peak,
    // and what lies left and right of that peak goes back on the stack. The right part is pushed
    // last and handled first, so the triples come out unsorted.
    const int n = static_cast<int>(bins.size());
    std::vector<std::pair<int, int>> stack;
    stack.reserve(static_cast<std::size_t>(n));
    stack.emplace_back(0, n - 1);
    RangeMaximum highest(bins);
    while (!stack.empty() && static_cast<int>(stack.size()) < n) {
        const auto [lo, hi] = stack.back();
        stack.pop_back();
        const int p = highest.First(lo, hi);
        const double h = bins[static_cast<std::size_t>(p)];
        // The highest bin of the range is too low, so the range holds no further peak and is
        // dropped.
        if (!(h > 2.0 * threshold))
            continue;
        // The scans for half height run over all bins, not just lo..hi. For bins 0, 2, 10, 30, 12,
        // 3, 0 the peak is bin 3 and half height is 15, so left becomes 2 and right becomes 4. A
        // side without a bin below half height keeps p.
        int right = p;
        for (int j = p; j < n; ++j) {
            if (bins[static_cast<std::size_t>(j)] < h / 2.0) {
                right = j;
                break;
            }
        }
        int left = p;
        for (int j = p; j >= 0; --j) {
            if (bins[static_cast<std::size_t>(j)] < h / 2.0) {
                left = j;
                break;
            }
        }
        // Clears left..right-1, so that the half-height scan of a neighbouring peak stops here
        // instead of running through this one.
        std::fill(bins.begin() + left, bins.begin() + std::max(left, right), 0.0);
        // The cleared bins can belong to ranges still on the stack. With old block maxima, First
        // would look for a value that is gone and fall back to the start of its range.
        if (left < right)
            highest.Refresh(left, right - 1);
        // Dividing by r turns bins into channels. The limits are widened by half a bin on either
        // side before that.
        peaks.push_back({vamas_rounding::TruncWithin(p / r, 0, total - 1), vamas_rounding::TruncWithin((left - 0.5) / r, 0, total - 1),
                         vamas_rounding::TruncWithin((right + 0.5) / r, 0, total - 1)});
        // A remainder of a single bin is not searched again, and bin `right` belongs to neither
        // remainder.
        if (lo < left - 1)
            stack.emplace_back(lo, left - 1);
        if (right + 1 < hi)
            stack.emplace_back(right + 1, hi);
    }
}

// Channel i adds its value to bin trunc(i r); the channels of one bin are
// consecutive, so each run is summed in registers.
void BinChannels(const double* v, int total, double r, std::vector<double>& bins)
{
    // For 30000 channels and 15000 bins r is about 0.49998. The end of bin 0 is first estimated as
    // channel 2, but 2 r is still below 1, so the second loop below moves it to 3 and bin 0 sums
    // channels 0 to 2.
    const int n = static_cast<int>(bins.size());
    for (int i = 0; i < total;) {
        const int k = static_cast<int>(i * r);
        // The first channel of the next bin, found near (k + 1) / r.
        int end = std::clamp(static_cast<int>(std::min((k + 1) / r, static_cast<double>(total))), i + 1, total);
        // The estimate can be off by rounding in either direction. Both loops repeat the test
        // trunc(i r) itself, so the runs agree with that rule exactly.
        while (end > i + 1 && static_cast<int>((end - 1) * r) != k)
            --end;
        while (end < total && static_cast<int>(end * r) == k)
            ++end;
        if (k < n) {
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            int j = i;
            for (; j + 4 <= end; j += 4) {
                s0 += v[j];
                s1 += v[j + 1];
                s2 += v[j + 2];
                s3 += v[j + 3];
            }
            for (; j < end; ++j)
                s0 += v[j];
            bins[static_cast<std::size_t>(k)] += (s0 + s1) + (s2 + s3);
        }
        i = end;
    }
}

// Centre on the largest channel within the limits, limits at half of it.
void RefinePeak(const double* v, int total, Triple& t)
{
    // A triple whose limits are out of range or crossed is left as it is.
    if (t.lower < 0 || t.upper >= total || t.lower > t.upper)
        return;
    t.centre = FirstMaximum(v, t.lower, t.upper);
    // For channels 4, 9, 20, 11, 10, 3 within the limits the centre is the 20, half is 10, and the
    // limits become the 9 on the left and the 10 on the right. A side that does not fall to half
    // height runs to the end of the spectrum.
    const double half = v[t.centre] / 2.0;
    t.lower = 0;
    for (int j = t.centre; j >= 0; --j) {
        if (v[j] <= half) {
            t.lower = j;
            break;
        }
    }
    t.upper = total - 1;
    for (int j = t.centre; j < total; ++j) {
        if (v[j] <= half) {
            t.upper = j;
            break;
        }
    }
}

}  // namespace

int FindToFPeaks(CVamasBlock& block, double threshold, std::vector<int>& centres, std::vector<int>& lower,
                 std::vector<int>& upper, int label_mode, int make_regions, int background_type)
{
    const double* v = nullptr;
    const int total = block.ActiveData(v);
    if (total < 10)
        return 0;
    const int n = std::min(total, kMaxBins);
    // Maps the last channel onto the last bin. With 15000 channels or fewer r is 1 and every
    // channel has its own bin.
    const double r = static_cast<double>(n - 1) / (total - 1);
    std::vector<double> bins(static_cast<std::size_t>(n), 0.0);
    BinChannels(v, total, r, bins);
    // A bin sums about 1 / r channels, so the threshold grows alike: 10 becomes 20 at r = 0.5, and
    // a bin must then exceed 40 to count as a peak.
    threshold /= r;
    if (n < kMaxBins)
        SubtractMostFrequentValue(bins);

    std::vector<Triple> peaks;
    ExtractPeaks(bins, threshold, r, total, peaks);
    SortByCentre(peaks);
    for (Triple& t : peaks)
        RefinePeak(v, total, t);

    int removed = 0;
    // Goes through neighbours from the end. Of an overlapping pair the one with the lower centre
    // value is removed, and on equal values the later one.
    for (int i = static_cast<int>(peaks.size()) - 2; i >= 0; --i) {
        Triple& a = peaks[static_cast<std::size_t>(i)];
        Triple& b = peaks[static_cast<std::size_t>(i) + 1];
        if (a.upper >= b.lower && a.centre < total && b.centre < total) {
            Triple& gone = v[b.centre] > v[a.centre] ? a : b;
            // `total` is one past the last channel, so the sort below moves removed triples behind
            // the kept ones, and the first `found` triples are those that count.
            gone = {total, total, total};
            ++removed;
        }
    }
    SortByCentre(peaks);
    for (const Triple& t : peaks) {
        centres.push_back(t.centre);
        lower.push_back(t.lower);
        upper.push_back(t.upper);
    }
    const int found = static_cast<int>(peaks.size()) - removed;
    if (!make_regions)
        return found;

    const int regions = std::min(found, kMaxPeakRegions);
    block.SetNumberOfRegions(regions);
    double start = 0.0, step = 0.0;
    int count = 0;
    if (!block.GetAbscissa(start, step, count, 0))
        return 0;
    const bool calibrated = block.IsToFTimeBinSpectrum() != 0;
    const int type =
        background_type == CQuantRegion::BG_FWHM || background_type == CQuantRegion::BG_FWHM_ZERO ? background_type
                                                                                                 : CQuantRegion::BG_ZERO;
    for (int i = 0; i < regions; ++i) {
        const Triple& t = peaks[static_cast<std::size_t>(i)];
        const double x = start + step * t.centre;
        // Region names carry whole masses when the time bins are calibrated, otherwise the rounded
        // abscissa value.
        const int rounded = RoundToInt(calibrated ? block.TimeBinToMass(x) : x);
        std::string name;
        if (label_mode == 1)
            name = calibrated ? qx::Format("%d", rounded) : qx::Format("Time:%d", rounded);
        else
            name = qx::Format("Pk:%.3d", rounded);
        CQuantRegion& region = block.m_regions[static_cast<std::size_t>(i)];
        region.SetName(name);
        region.SetParameter(CQuantRegion::PARAM_START, start + step * t.lower);
        region.SetParameter(CQuantRegion::PARAM_END, start + step * t.upper);
        region.SetBackgroundType(type);
    }
    if (label_mode == 0) {
        // `last` holds the name before numbering, so three peaks at 27 become Pk:027, Pk:027:1 and
        // Pk:027:2, and the count starts again at the next different name.
        std::string last = regions > 0 ? block.m_regions[0].GetName() : std::string();
        int running = 0;
        for (int i = 1; i < regions; ++i) {
            CQuantRegion& region = block.m_regions[static_cast<std::size_t>(i)];
            if (region.GetName() == last) {
                region.SetName(qx::Format("%s:%d", last.c_str(), ++running));
            } else {
                last = region.GetName();
                running = 0;
            }
        }
    }
    CalculateBackground(block, 0);
    CalculateRegionAreas(block);
    block.m_modified = true;
    return found;
}

int SelectLibraryLine(CVamasBlock& block, const std::string& name)
{
    // Keeps the list free of duplicates, so that removing one entry is enough to deselect a line.
    if (IsLibraryLineSelected(block, name))
        return 0;
    block.m_selected_library_lines.push_back(name);
    return 1;
}

bool IsLibraryLineSelected(const CVamasBlock& block, const std::string& name)
{
    return std::find(block.m_selected_library_lines.begin(), block.m_selected_library_lines.end(), name) !=
           block.m_selected_library_lines.end();
}

int DeselectLibraryLine(CVamasBlock& block, const std::string& name)
{
    const auto it = std::find(block.m_selected_library_lines.begin(), block.m_selected_library_lines.end(), name);
    if (it == block.m_selected_library_lines.end())
        return 0;
    block.m_selected_library_lines.erase(it);
    return 1;
}

int GetSelectedLibraryLinePositions(const CVamasBlock& block, const CElementLib* exact_mass,
                                    std::vector<std::string>& names, std::vector<double>& positions,
                                    std::vector<double>& intensities)
{
    if (exact_mass == nullptr)
        return 0;
    std::vector<double> times;
    exact_mass->CollectLinesWithIntensity(block.m_selected_library_lines, names, positions, times, intensities);
    // The library gives masses. A calibrated time-bin spectrum converts them, while a SIMS block
    // merely labelled "Time Bin" has no conversion here and takes the times stored in the library.
    if (block.IsToFTimeBinSpectrum()) {
        for (double& position : positions)
            position = block.MassToTimeBin(position);
    } else if (block.m_technique == kTechniqueSIMS && block.m_abscissa_label == "Time Bin") {
        // The exact-mass library keeps a defined time bin in the width field.
        positions = times;
    }
    if (block.IsISS()) {
        for (double& position : positions)
            position = block.ISSEnergyForMass(position);
    }
    // Names and positions are read in pairs, so lists of unequal length report 0 lines.
    return names.size() == positions.size() ? static_cast<int>(names.size()) : 0;
}
