// Mass spectra from ToF-SIMS time-bin spectra: the channels of a block
// with a quadratic mass calibration summed, averaged or interpolated onto
// a regular mass abscissa, into a new file or in place.
#include "processing/Processing.h"
#include "processing/RebinMassPaths.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasRounding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QX_REBIN_WIDE 1
#endif

namespace {

constexpr const char* kPointsKey = "ToF Mass Calib Points:";
constexpr int kMinSelectionBins = 6;

// A time-bin spectrum's values and where its channels stand in time.
struct TimeSpectrum {
    const double* y = nullptr;
    int n = 0;
    double s = 0.0;  // abscissa start
    double h = 1.0;  // abscissa step
};

// The active variable's values and the regular abscissa; false when either
// cannot be read or their counts differ.
bool ReadTimeSpectrum(const CVamasBlock& block, TimeSpectrum& spectrum)
{
    int n = 0, count = 0;
    const double* y = nullptr;
    double s = 0.0, h = 0.0;
    if (block.GetNumberOfCorrespondingVariables() > 0 && block.GetPointsPerOrdinate() <= 0) {
        spectrum = {};  // declared but without points
        return true;
    }
    if (!block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y) || !block.GetAbscissa(s, h, count, 0) ||
        count != n || (n > 0 && y == nullptr))
        return false;
    spectrum = {y, n, s, h};
    return true;
}

// The mass axis: bin k stands at m0 + k dm; channel c at the time bin
// t0 + c dt. False when the bins cannot be formed.
struct MassAxis {
    double m0 = 0.0;
    double dm = 0.0;
    int bins = 0;
};

bool MakeMassAxis(const CVamasBlock& block, int n, double t0, double dt, int bins, MassAxis& axis)
{
    if (bins < 2 || bins == std::numeric_limits<int>::max() || n < 1)
        return false;
    axis.m0 = block.TimeBinToMass(t0);
    axis.dm = (block.TimeBinToMass(t0 + (n - 1) * dt) - axis.m0) / (bins - 1);
    axis.bins = bins;
    return std::isfinite(axis.m0) && std::isfinite(axis.dm) && axis.dm != 0.0;
}

// The running sums of the bins, written as the channels arrive: a run of
// channels in one bin keeps its sum in a register and stores it on every
// channel (no load, no data-dependent branch while the bins rise); a bin
// met again after others adds to what it holds.
class BinSums {
public:
    explicit BinSums(double* out) : m_out(out) {}
    // `out` holds 0 at `bin` unless an earlier run of `bin` has ended.
    void Add(int bin, double value)
    {
        if (bin != m_target && bin <= m_highest) [[unlikely]] {
            // A bin met again, or a channel off the axis.
            if (bin < 0)
                return;
            m_run = m_out[bin] + value;
            m_out[bin] = m_run;
            m_target = bin;
            return;
        }
        m_run = (bin == m_target ? m_run : 0.0) + value;
        m_out[bin] = m_run;
        m_target = bin;
        m_highest = bin > m_highest ? bin : m_highest;
    }

    int Highest() const { return m_highest; }
    // Goes on after channels summed elsewhere: `bin` holds `run`, and
    // `highest` is the highest bin met.
    void Resume(int bin, double run, int highest)
    {
        m_target = bin;
        m_run = run;
        m_highest = highest;
    }

private:
    double* m_out;
    double m_run = 0.0;
    int m_target = -2;  // no bin yet
    int m_highest = -1;
};

// The bins of channels, nearest to their masses, -1 off the axis.
class ChannelBins {
public:
    ChannelBins(const CVamasBlock& block, double t0, double dt, const MassAxis& axis)
        : m_alpha(block.m_tof_alpha), m_beta(block.m_tof_beta), m_gamma(block.m_tof_gamma), m_t0(t0), m_dt(dt),
          m_m0(axis.m0), m_dm(axis.dm), m_scale(1.0 / axis.dm), m_bins(axis.bins), m_near(1e-13 * (axis.bins + 1.0))
    {
        // u(c) = (a c + b) c + c0 for the channel c at t = t0 + c dt
        m_a = m_alpha * dt * dt * m_scale;
        m_b = (2.0 * m_alpha * t0 + m_beta) * dt * m_scale;
        m_c = ((m_alpha * t0 + m_beta) * t0 + m_gamma - m_m0) * m_scale + 0.5;
    }
    // Calls add(c, bin of c) for the channels c = 0..n-1 in order. `add`
    // is taken by value, so that the state it carries stays in registers.
    template <typename Add>
    void ForEach(int n, Add add) const
    {
        int c = 0;
#if defined(__SSE2__)
        // Two channels at a time. The value u of a channel lies in bin
        // floor(u). Here u is a quadratic in the channel number, whose
        // rounding differs from the block's own formula by far less than
        // m_near: a value off the axis or within m_near of a boundary
        // between two bins is done again by Bin. Off the axis (or NaN) the
        // conversion gives INT_MIN. The constants stay in registers.
        const __m128d a = _mm_set1_pd(m_a), b = _mm_set1_pd(m_b), c0 = _mm_set1_pd(m_c);
        const __m128d top = _mm_set1_pd(m_bins), low = _mm_set1_pd(m_near), high = _mm_set1_pd(1.0 - m_near);
        const __m128d two = _mm_set1_pd(2.0);
        __m128d channel = _mm_set_pd(1.0, 0.0);
        for (; c + 1 < n; c += 2, channel = _mm_add_pd(channel, two)) {
            const __m128d u = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(a, channel), b), channel), c0);
            const __m128i w = _mm_cvttpd_epi32(u);
            const __m128d f = _mm_sub_pd(u, _mm_cvtepi32_pd(w));
            const __m128d off = _mm_or_pd(_mm_cmpnge_pd(u, _mm_setzero_pd()), _mm_cmpnlt_pd(u, top));
            const __m128d near = _mm_or_pd(_mm_cmplt_pd(f, low), _mm_cmpgt_pd(f, high));
            int k0, k1;
            if (_mm_movemask_pd(_mm_or_pd(near, off)) == 0) [[likely]] {
                k0 = _mm_cvtsi128_si32(w);
                k1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(w, 1));
            } else {
                k0 = Bin(c);
                k1 = Bin(c + 1);
            }
            add(c, k0);
            add(c + 1, k1);
        }
#endif
        for (; c < n; ++c)
            add(c, Bin(c));
    }

#if defined(QX_REBIN_WIDE)
    void SumOwnEight(double* y, int n) const;
    void SumOwnEightAvx2(double* y, int n) const;
#endif

private:
    // The bin of a channel, dividing near a boundary between two bins, where
    // the product may round the other way than the quotient that defines
    // the bin.
    int Bin(int channel) const
    {
        const double t = m_t0 + channel * m_dt;
        double v = ((m_alpha * t + m_beta) * t + m_gamma - m_m0) * m_scale + 0.5;
        if (!(v >= 0.0 && v < m_bins))
            return -1;
        const double f = v - static_cast<int>(v);
        if (f < m_near || f > 1.0 - m_near) {
            v = (m_alpha * t * t + m_beta * t + m_gamma - m_m0) / m_dm + 0.5;
            if (!(v >= 0.0 && v < m_bins))
                return -1;
        }
        return static_cast<int>(v);
    }

    double m_alpha, m_beta, m_gamma, m_t0, m_dt, m_m0, m_dm, m_scale, m_bins, m_near;
    double m_a = 0.0, m_b = 0.0, m_c = 0.0;
};

#if defined(QX_REBIN_WIDE)
// GCC 12's AVX-512 intrinsics start from undefined vectors, which it
// reports as maybe uninitialised once inlined.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Adds to each lane of `s` the value `Back` channels before it when that
// channel lies in the lane's bin `k` (the bins and values of the group are
// `ki`, `vi`, those of the previous group `kb`, `vb`).
template <int Back>
__attribute__((target("avx512f"), always_inline)) inline __m512d AddChannelsBack(__m512d s, __m512d k, __m512i ki,
                                                                                __m512i kb, __m512i vi, __m512i vb)
{
    const __m512d kd = _mm512_castsi512_pd(_mm512_alignr_epi64(ki, kb, 8 - Back));
    const __m512d vd = _mm512_castsi512_pd(_mm512_alignr_epi64(vi, vb, 8 - Back));
    return _mm512_mask_add_pd(s, _mm512_cmp_pd_mask(kd, k, _CMP_EQ_OQ), s, vd);
}

// The in-place sums of SumIntoOwnBins (bins never beyond their channels)
// eight channels at a time. Each channel's value becomes the sum, in
// channel order from 0.0, of the channels of its bin among itself and the
// seven before it, and is stored at its bin, so the last channel of a bin
// leaves the bin's sum: the same additions in the same order as BinSums.
// That holds while the bins of a group rise from the previous one, no bin
// of the group runs over more than eight channels, and no channel before
// the previous group shares a bin with this one; other groups go through
// BinSums with the exact bins.
__attribute__((target("avx512f"))) void ChannelBins::SumOwnEight(double* y, int n) const
{
    BinSums sums(y);
    const __m512d a = _mm512_set1_pd(m_a), b = _mm512_set1_pd(m_b), c0 = _mm512_set1_pd(m_c);
    const __m512d top = _mm512_set1_pd(m_bins), low = _mm512_set1_pd(m_near), high = _mm512_set1_pd(1.0 - m_near);
    const __m512d zero = _mm512_setzero_pd();
    __m512d channel = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
    __m512d bins_before = _mm512_set1_pd(-1.0), values_before = zero, sums_last = zero;
    int highest = -1, highest_before = -1;  // highest bin so far, and before the previous group
    bool summed_wide = false;               // the previous group went the wide way
    alignas(64) double values[8];
    alignas(32) int bins[8];
    int c = 0;
    for (; c + 7 < n; c += 8, channel = _mm512_add_pd(channel, _mm512_set1_pd(8.0))) {
        // The bins as in ForEach, capped at the channel (a capped channel is
        // exact-checked, as its fraction is 0).
        const __m512d u =
            _mm512_min_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(_mm512_mul_pd(a, channel), b), channel), c0), channel);
        const __m256i w = _mm512_cvttpd_epi32(u);
        const __m512d k = _mm512_cvtepi32_pd(w);
        const __m512d f = _mm512_sub_pd(u, k);
        const __m512d v = _mm512_loadu_pd(y + c);
        const __mmask8 inexact = _mm512_cmp_pd_mask(u, zero, _CMP_NGE_UQ) | _mm512_cmp_pd_mask(u, top, _CMP_NLT_UQ) |
                                 _mm512_cmp_pd_mask(f, low, _CMP_LT_OQ) | _mm512_cmp_pd_mask(f, high, _CMP_GT_OQ);
        const __m512i ki = _mm512_castpd_si512(k), kb = _mm512_castpd_si512(bins_before);
        const __m512i vi = _mm512_castpd_si512(v), vb = _mm512_castpd_si512(values_before);
        const __m512d k1 = _mm512_castsi512_pd(_mm512_alignr_epi64(ki, kb, 7));  // bins one channel back
        const __mmask8 refused = inexact | _mm512_cmp_pd_mask(k, k1, _CMP_LT_OQ) |
                                 _mm512_cmp_pd_mask(k, bins_before, _CMP_EQ_OQ);
        const int first = _mm256_cvtsi256_si32(w);
        const int prior = highest_before;
        highest_before = highest;
        if (refused == 0 && first > prior) [[likely]] {
            // Runs of one channel (the upper half of the spectrum), of at
            // most two, or longer.
            __m512d s = zero;
            const __mmask8 run2 = _mm512_cmp_pd_mask(k1, k, _CMP_EQ_OQ);
            if (run2 != 0) {
                if (_mm512_cmp_pd_mask(_mm512_castsi512_pd(_mm512_alignr_epi64(ki, kb, 6)), k, _CMP_EQ_OQ) != 0) {
                    s = AddChannelsBack<7>(s, k, ki, kb, vi, vb);
                    s = AddChannelsBack<6>(s, k, ki, kb, vi, vb);
                    s = AddChannelsBack<5>(s, k, ki, kb, vi, vb);
                    s = AddChannelsBack<4>(s, k, ki, kb, vi, vb);
                    s = AddChannelsBack<3>(s, k, ki, kb, vi, vb);
                    s = AddChannelsBack<2>(s, k, ki, kb, vi, vb);
                }
                s = _mm512_mask_add_pd(s, run2, s, _mm512_castsi512_pd(_mm512_alignr_epi64(vi, vb, 7)));
            }
            s = _mm512_add_pd(s, v);
            _mm512_storeu_pd(y + c, zero);  // bins left empty hold 0
            _mm512_store_pd(values, s);
            _mm256_store_si256(reinterpret_cast<__m256i*>(bins), w);
            for (int j = 0; j < 8; ++j)
                y[bins[j]] = values[j];
            highest = std::max(highest, bins[7]);
            sums_last = s;
            summed_wide = true;
            bins_before = k;
        } else {
            if (summed_wide) {
                _mm512_store_pd(values, sums_last);
                sums.Resume(bins[7], values[7], highest);
                summed_wide = false;
            }
            _mm512_store_pd(values, v);
            _mm256_store_si256(reinterpret_cast<__m256i*>(bins), w);
            for (int j = 0; j < 8; ++j) {
                if (inexact != 0)
                    bins[j] = std::min(Bin(c + j), c + j);
                y[c + j] = 0.0;
                sums.Add(bins[j], values[j]);
            }
            highest = sums.Highest();
            bins_before = _mm512_cvtepi32_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(bins)));
        }
        values_before = v;
    }
    if (summed_wide) {
        _mm512_store_pd(values, sums_last);
        sums.Resume(bins[7], values[7], highest);
    }
    for (; c < n; ++c) {
        const double value = y[c];
        y[c] = 0.0;
        sums.Add(std::min(Bin(c), c), value);
    }
}

// The bins or values `Back` channels before each lane of a group of four
// (`i`), reaching into the previous group (`b`).
template <int Back>
__attribute__((target("avx2"), always_inline)) inline __m256d ChannelsBackFour(__m256d i, __m256d b)
{
    const __m256d middle = _mm256_permute2f128_pd(b, i, 0x21);  // b2 b3 i0 i1
    if constexpr (Back == 1)
        return _mm256_shuffle_pd(middle, i, 0x5);  // b3 i0 i1 i2
    else if constexpr (Back == 2)
        return middle;
    else
        return _mm256_shuffle_pd(b, middle, 0x5);  // b1 b2 b3 i0
}

// Eight channels as two halves of four.
struct EightLanes {
    __m256d lo, hi;
};

// The bins or values `Back` (1..7) channels before each of eight lanes `i`,
// reaching into the previous group `p`.
template <int Back>
__attribute__((target("avx2"), always_inline)) inline EightLanes ChannelsBackEight(EightLanes i, EightLanes p)
{
    if constexpr (Back < 4)
        return {ChannelsBackFour<Back>(i.lo, p.hi), ChannelsBackFour<Back>(i.hi, i.lo)};
    else if constexpr (Back == 4)
        return {p.hi, i.lo};
    else
        return {ChannelsBackFour<Back - 4>(p.hi, p.lo), ChannelsBackFour<Back - 4>(i.lo, p.hi)};
}

__attribute__((target("avx2"), always_inline)) inline bool AnyLane(__m256d lo, __m256d hi)
{
    const __m256d any = _mm256_or_pd(lo, hi);
    return _mm256_testz_pd(any, any) == 0;
}

// Whether the channel `Back` before any lane lies in the lane's bin `k`.
template <int Back>
__attribute__((target("avx2"), always_inline)) inline bool AnyInBinBack(EightLanes k, EightLanes kb)
{
    const EightLanes kd = ChannelsBackEight<Back>(k, kb);
    return AnyLane(_mm256_cmp_pd(kd.lo, k.lo, _CMP_EQ_OQ), _mm256_cmp_pd(kd.hi, k.hi, _CMP_EQ_OQ));
}

// As AddChannelsBack, over two halves.
template <int Back>
__attribute__((target("avx2"), always_inline)) inline EightLanes AddChannelsBackEight(EightLanes s, EightLanes k,
                                                                                    EightLanes kb, EightLanes v,
                                                                                    EightLanes vb)
{
    const EightLanes kd = ChannelsBackEight<Back>(k, kb), vd = ChannelsBackEight<Back>(v, vb);
    return {_mm256_blendv_pd(s.lo, _mm256_add_pd(s.lo, vd.lo), _mm256_cmp_pd(kd.lo, k.lo, _CMP_EQ_OQ)),
            _mm256_blendv_pd(s.hi, _mm256_add_pd(s.hi, vd.hi), _mm256_cmp_pd(kd.hi, k.hi, _CMP_EQ_OQ))};
}

// The bins of four channels as in ForEach, capped at the channel: `w` and
// `k` as integers and doubles, and whether each needs the exact Bin. The
// fraction alone shows a channel off the axis: capped at the channel, a
// value is below the top (a NaN becomes the channel, of fraction 0), and a
// negative one truncates upwards, to a fraction of at most 0.
__attribute__((target("avx2"), always_inline)) inline __m256d BinsOfFour(__m256d at, __m256d a, __m256d b, __m256d c0,
                                                                        __m256d low, __m256d high, __m128i& w,
                                                                        __m256d& k)
{
    const __m256d u = _mm256_min_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(a, at), b), at), c0), at);
    w = _mm256_cvttpd_epi32(u);
    k = _mm256_cvtepi32_pd(w);
    const __m256d f = _mm256_sub_pd(u, k);
    return _mm256_or_pd(_mm256_cmp_pd(f, low, _CMP_LT_OQ), _mm256_cmp_pd(f, high, _CMP_GT_OQ));
}

// Stores the four sums `s` at their bins, in lane order.
__attribute__((target("avx2"), always_inline)) inline void StoreAtBins(double* y, const int* bins, __m256d s)
{
    const __m128d s01 = _mm256_castpd256_pd128(s), s23 = _mm256_extractf128_pd(s, 1);
    _mm_storel_pd(y + bins[0], s01);
    _mm_storeh_pd(y + bins[1], s01);
    _mm_storel_pd(y + bins[2], s23);
    _mm_storeh_pd(y + bins[3], s23);
}

// SumOwnEight for CPUs with AVX2 but without AVX-512: the same groups of
// eight channels, each held in two registers of four.
__attribute__((target("avx2"))) void ChannelBins::SumOwnEightAvx2(double* y, int n) const
{
    BinSums sums(y);
    const __m256d a = _mm256_set1_pd(m_a), b = _mm256_set1_pd(m_b), c0 = _mm256_set1_pd(m_c);
    const __m256d low = _mm256_set1_pd(m_near), high = _mm256_set1_pd(1.0 - m_near);
    const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4.0), eight = _mm256_set1_pd(8.0);
    __m256d channel = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    EightLanes bins_before{_mm256_set1_pd(-1.0), _mm256_set1_pd(-1.0)}, values_before{zero, zero};
    int highest = -1, highest_before = -1;  // highest bin so far, and before the previous group
    int last_bin = -1;                      // the previous group's last bin, when it went the wide way
    alignas(32) double values[8];
    alignas(32) int bins[8];
    int c = 0;
    for (; c + 7 < n; c += 8, channel = _mm256_add_pd(channel, eight)) {
        __m128i w_lo, w_hi;
        EightLanes k;
        const __m256d inexact = _mm256_or_pd(BinsOfFour(channel, a, b, c0, low, high, w_lo, k.lo),
                                             BinsOfFour(_mm256_add_pd(channel, four), a, b, c0, low, high, w_hi, k.hi));
        const EightLanes v{_mm256_loadu_pd(y + c), _mm256_loadu_pd(y + c + 4)};
        const EightLanes k1 = ChannelsBackEight<1>(k, bins_before);
        const __m256d falling = _mm256_or_pd(_mm256_cmp_pd(k.lo, k1.lo, _CMP_LT_OQ), _mm256_cmp_pd(k.hi, k1.hi, _CMP_LT_OQ));
        const __m256d long_run = _mm256_or_pd(_mm256_cmp_pd(k.lo, bins_before.lo, _CMP_EQ_OQ),
                                              _mm256_cmp_pd(k.hi, bins_before.hi, _CMP_EQ_OQ));
        const int first = _mm_cvtsi128_si32(w_lo);
        const int prior = highest_before;
        highest_before = highest;
        _mm_store_si128(reinterpret_cast<__m128i*>(bins), w_lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(bins + 4), w_hi);
        if (!AnyLane(inexact, _mm256_or_pd(falling, long_run)) && first > prior) [[likely]] {
            // Runs of one channel, of at most two, of at most four, or longer.
            EightLanes s{zero, zero};
            const EightLanes run2{_mm256_cmp_pd(k1.lo, k.lo, _CMP_EQ_OQ), _mm256_cmp_pd(k1.hi, k.hi, _CMP_EQ_OQ)};
            if (AnyLane(run2.lo, run2.hi)) {
                if (AnyInBinBack<2>(k, bins_before)) {
                    if (AnyInBinBack<4>(k, bins_before)) {
                        s = AddChannelsBackEight<7>(s, k, bins_before, v, values_before);
                        s = AddChannelsBackEight<6>(s, k, bins_before, v, values_before);
                        s = AddChannelsBackEight<5>(s, k, bins_before, v, values_before);
                        s = AddChannelsBackEight<4>(s, k, bins_before, v, values_before);
                    }
                    s = AddChannelsBackEight<3>(s, k, bins_before, v, values_before);
                    s = AddChannelsBackEight<2>(s, k, bins_before, v, values_before);
                }
                const EightLanes v1 = ChannelsBackEight<1>(v, values_before);
                s.lo = _mm256_blendv_pd(s.lo, _mm256_add_pd(s.lo, v1.lo), run2.lo);
                s.hi = _mm256_blendv_pd(s.hi, _mm256_add_pd(s.hi, v1.hi), run2.hi);
            }
            s.lo = _mm256_add_pd(s.lo, v.lo);
            s.hi = _mm256_add_pd(s.hi, v.hi);
            _mm256_storeu_pd(y + c, zero);  // bins left empty hold 0
            _mm256_storeu_pd(y + c + 4, zero);
            StoreAtBins(y, bins, s.lo);
            StoreAtBins(y, bins + 4, s.hi);
            last_bin = bins[7];
            highest = std::max(highest, last_bin);
            bins_before = k;
        } else {
            if (last_bin >= 0) {
                sums.Resume(last_bin, y[last_bin], highest);
                last_bin = -1;
            }
            _mm256_store_pd(values, v.lo);
            _mm256_store_pd(values + 4, v.hi);
            const bool recheck = AnyLane(inexact, inexact);
            for (int j = 0; j < 8; ++j) {
                if (recheck)
                    bins[j] = std::min(Bin(c + j), c + j);
                y[c + j] = 0.0;
                sums.Add(bins[j], values[j]);
            }
            highest = sums.Highest();
            bins_before = {_mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(bins))),
                           _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(bins + 4)))};
        }
        values_before = v;
    }
    if (last_bin >= 0)
        sums.Resume(last_bin, y[last_bin], highest);
    for (; c < n; ++c) {
        const double value = y[c];
        y[c] = 0.0;
        sums.Add(std::min(Bin(c), c), value);
    }
}
#pragma GCC diagnostic pop
#endif

// Every channel's value added to the bin nearest its mass; channels off
// the axis are dropped. `out` holds axis.bins zeros (a new array).
void SumIntoBins(const CVamasBlock& block, const double* y, int n, double t0, double dt, const MassAxis& axis,
                 double* out)
{
    BinSums sums(out);
    ChannelBins(block, t0, dt, axis).ForEach(n, [y, sums](int c, int k) mutable { sums.Add(k, y[c]); });
}

// The same with as many bins as channels, over the channels themselves.
// When the mass grows with the channel and bends upwards (alpha >= 0 on a
// rising axis), no channel lies beyond its own bin, so bin c is complete
// before channel c is read; otherwise the sums go through a copy.
bool SumIntoOwnBins(const CVamasBlock& block, double* y, int n, double t0, double dt, const MassAxis& axis)
{
    if (block.m_tof_alpha >= 0.0 && axis.dm > 0.0 && dt > 0.0) {
        // Each channel is read and cleared before any bin at or after it is
        // written, so a bin not yet written holds 0.
        const ChannelBins bins(block, t0, dt, axis);
#if defined(QX_REBIN_WIDE)
        switch (rebin_mass::ChosenSumPath()) {
        case rebin_mass::SumPath::Avx512:
            bins.SumOwnEight(y, n);
            return true;
        case rebin_mass::SumPath::Avx2:
            bins.SumOwnEightAvx2(y, n);
            return true;
        case rebin_mass::SumPath::Sse2:
            break;
        }
#endif
        BinSums sums(y);
        bins.ForEach(n, [y, sums](int c, int k) mutable {
            const double value = y[c];
            y[c] = 0.0;
            sums.Add(std::min(k, c), value);  // k <= c up to rounding
        });
        return true;
    }
    std::vector<double> summed;
    try {
        summed.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    SumIntoBins(block, y, n, t0, dt, axis, summed.data());
    std::copy(summed.begin(), summed.end(), y);
    return true;
}

// Slope ratio dm/dt(last channel) / dm/dt(t), 1 where the slope vanishes.
class SlopeRatio {
public:
    SlopeRatio(const CVamasBlock& block, int n) : m_block(block), m_last(block.MassCalibrationSlope(n - 1.0)) {}
    double operator()(double t) const
    {
        const double slope = m_block.MassCalibrationSlope(t);
        return std::fabs(slope) > 1e-200 ? m_last / slope : 1.0;
    }

private:
    const CVamasBlock& m_block;
    double m_last;
};

// Mean of the channels of each bin's mass range, per unit of the last
// channel's mass width.
void AverageIntoBins(const CVamasBlock& block, const TimeSpectrum& t, const MassAxis& axis, double* out)
{
    const SlopeRatio ratio(block, t.n);
    double start = 0.0;  // first channel of the run, as a channel number
    for (int k = 0; k < axis.bins; ++k) {
        const double end = std::floor((block.MassToTimeBin(axis.m0 + (k + 1) * axis.dm) - t.s) / t.h + 0.5);
        const int first = vamas_rounding::TruncWithin(start, 0, t.n);
        const int last = vamas_rounding::TruncWithin(end, -1, t.n - 1);
        double mean = 0.0;
        if (first <= last) {
            double sum = 0.0;
            for (int c = first; c <= last; ++c)
                sum += t.y[c];
            mean = sum / (last - first + 1);
        }
        out[k] = mean * ratio((start + end) * 0.5);
        start = end + 1.0;
    }
}

// Linear interpolation of the channels at each bin's time.
void InterpolateIntoBins(const CVamasBlock& block, const TimeSpectrum& t, const MassAxis& axis, double* out)
{
    const SlopeRatio ratio(block, t.n);
    for (int k = 0; k < axis.bins; ++k) {
        const double time = block.MassToTimeBin(axis.m0 + k * axis.dm);
        const double j = std::floor(time);
        double value = 0.0;
        if (j >= 0.0 && j < t.n - 1) {
            const int i = static_cast<int>(j);
            const double f = time - j;
            value = (t.y[i] * (1.0 - f) + f * t.y[i + 1]) * ratio(time);
        } else if (j == t.n - 1) {
            value = t.y[t.n - 1] * ratio(time);
        }
        out[k] = value;
    }
}

// The text after "ToF Mass Calib Points:" in the source's line of that
// name, or "Not Calibrated".
std::string SourceCalibrationPoints(const CVamasBlock& source)
{
    std::string line;
    source.GetToFMassCalibrationPoints(line);
    const std::size_t at = line.find(kPointsKey);
    return at == std::string::npos ? std::string("Not Calibrated") : line.substr(at + std::string(kPointsKey).size());
}

// A mass block over `axis`: the source's header with one "Intensity"
// variable of axis.bins values, the identity calibration, and the comment
// lines naming how it was made. Its values are returned in `values`.
bool MakeMassBlock(CVamasBlock& block, const CVamasBlock& source, const CVamasExp& header, int index,
                   const MassAxis& axis, const char* kind, double*& values)
{
    block.CopyHeaderFrom(source, header, index, 1, 0, 0);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    try {
        block.InitialiseOrdinates(axis.bins);
    } catch (...) {
        return false;
    }
    int count = 0;
    values = nullptr;
    if (!block.GetOrdinateArray(0, count, values) || values == nullptr || count != axis.bins)
        return false;
    block.SetActiveVariableIndex(0);
    block.SetTransmissionIndex(-1);
    block.SetAbscissaFromVariable(0);
    block.SetAbscissaVariableIndex(0);
    block.SetBindingEnergyDisplay(0);
    block.SetAbscissaLabel("Mass");
    block.SetAbscissaUnits(kUnitsU);
    block.SetAbscissaStart(axis.m0);
    block.SetAbscissaIncrement(axis.dm);
    block.SetNumberOfScans(1);
    block.SetAnalysisSourceLabel("Ion Gun");
    block.SetToFMassCalibration(0.0, 1.0, 0.0);
    block.ClearCommentLines();
    block.AddCommentLine(std::string("Mass Spectrum Rebinned from Time Domain : ") + kind);
    block.AddCommentLine("Calibration Points");
    block.SetToFMassCalibrationPoints(SourceCalibrationPoints(source));
    return true;
}

// The new file's list of spectral regions, name and block numbers.
void FinishMassFile(CVamasFile& file, const std::string& title)
{
    file.BuildSpectralRegionList();
    std::string name = title;
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    file.SetPath(name + "_MassCalib");
    file.RenumberBlocks();
}

}  // namespace

namespace rebin_mass {
namespace {

std::atomic<SumPath> g_rebin_mass_cap{SumPath::Avx512};

SumPath RebinMassCpuWidest()
{
#if defined(QX_REBIN_WIDE)
    if (__builtin_cpu_supports("avx512f"))
        return SumPath::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return SumPath::Avx2;
#endif
    return SumPath::Sse2;
}

}  // namespace

SumPath CapSumPath(SumPath widest)
{
    return g_rebin_mass_cap.exchange(widest);
}

SumPath ChosenSumPath()
{
    static const SumPath cpu = RebinMassCpuWidest();
    const SumPath cap = g_rebin_mass_cap.load(std::memory_order_relaxed);
    return cap > cpu ? cap : cpu;
}

}  // namespace rebin_mass

int CProcessing::RebinTimeToMass(const std::string& title, const CVamasFile* file, const CVamasBlock* block,
                                 std::unique_ptr<CVamasFile>& new_file, int bins)
{
    new_file.reset();
    TimeSpectrum t;
    if (file == nullptr || block == nullptr || !ReadTimeSpectrum(*block, t))
        return 0;
    if (t.n <= 0)
        return 1;
    MassAxis axis;
    if (!MakeMassAxis(*block, t.n, 0.0, 1.0, bins, axis))
        return 0;
    try {
        auto made = std::make_unique<CVamasFile>();
        made->GetExperiment() = file->GetExperiment();
        if (!made->SetNumberOfBlocks(3))
            return 0;
        static const char* const kKinds[] = {"Average", "Summed", "Interpolated"};
        for (int i = 0; i < 3; ++i) {
            CVamasBlock& mass = *made->GetBlock(i);
            double* values = nullptr;
            if (!MakeMassBlock(mass, *block, made->GetExperiment(), i, axis, kKinds[i], values))
                return 0;
            mass.SetExperimentalVariableValue(i + 1.0);
            if (i == 0)
                AverageIntoBins(*block, t, axis, values);
            else if (i == 1)
                SumIntoBins(*block, t.y, t.n, 0.0, 1.0, axis, values);
            else
                InterpolateIntoBins(*block, t, axis, values);
        }
        FinishMassFile(*made, title);
        new_file = std::move(made);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CProcessing::RebinTimeToMassSelection(const std::string& title, const CVamasFile* file,
                                          const std::vector<const CVamasBlock*>& blocks,
                                          std::unique_ptr<CVamasFile>& new_file, int bins)
{
    new_file.reset();
    if (file == nullptr || blocks.empty())
        return 0;
    std::vector<TimeSpectrum> spectra(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i] == nullptr || !ReadTimeSpectrum(*blocks[i], spectra[i]))
            return 0;
    }
    try {
        auto made = std::make_unique<CVamasFile>();
        made->GetExperiment() = file->GetExperiment();
        if (!made->SetNumberOfBlocks(static_cast<int>(blocks.size())))
            return 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const TimeSpectrum& t = spectra[i];
            const CVamasBlock& source = *blocks[i];
            MassAxis axis;
            // No points or too few bins: the entry stays an empty block.
            if (t.n <= 0 || bins < kMinSelectionBins || !MakeMassAxis(source, t.n, t.s, t.h, bins, axis))
                continue;
            CVamasBlock& mass = *made->GetBlock(static_cast<int>(i));
            double* values = nullptr;
            if (!MakeMassBlock(mass, source, made->GetExperiment(), static_cast<int>(i), axis, "Summed", values))
                return 0;
            if (source.GetNumberOfExperimentalVariableValues() > 0)
                mass.SetExperimentalVariableValue(source.GetExperimentalVariableValueAt(0));
            SumIntoBins(source, t.y, t.n, t.s, t.h, axis, values);
        }
        FinishMassFile(*made, title);
        new_file = std::move(made);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CProcessing::RebinTimeToMassInPlace(CVamasBlock* block)
{
    if (block == nullptr)
        return 0;
    int n = 0, count = 0;
    double* y = nullptr;
    double s = 0.0, h = 0.0;
    if (!block->GetOrdinateArray(0, n, y) || !block->GetAbscissa(s, h, count, 0) || (n > 0 && y == nullptr))
        return 0;
    if (n <= 2)
        return 1;
    MassAxis axis;
    if (!MakeMassAxis(*block, n, s, h, n, axis))
        return 0;
    if (!SumIntoOwnBins(*block, y, n, s, h, axis))
        return 0;
    block->SetAbscissaLabel("Mass");
    block->SetAbscissaUnits(kUnitsU);
    block->SetAbscissaStart(axis.m0);
    block->SetAbscissaIncrement(axis.dm);
    block->SetToFMassCalibration(0.0, 1.0, 0.0);
    block->AddCommentLine("Mass Spectrum Rebinned from Time Domain : Summed");
    block->SetModified(true);
    return 1;
}
