// Region quantities: net areas normalised by dwell time and corrected for
// transmission and escape depth, position, FWHM, heights, tag values and
// peak-window statistics; the concentrations over a block's regions.
#include "quant/QuantRegion.h"

#include "platform/Index.h"
#include "settings/DecimalSettings.h"
#include "settings/QuantSettings.h"
#include "platform/StringUtil.h"
#include "platform/VectorLanes.h"
#include "numerics/ProcessingFormulas.h"
#include "quant/BackgroundTypes.h"
#include "numerics/SGConv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

using qx::At;


// Without settings the concentrations are left unclipped.
bool ClipsConcentrations()
{
    const CQuantSettings* settings = GetQuantSettings();
    return settings != nullptr && settings->m_clip_concentration;
}

bool RefinesPeakPosition()
{
    const CQuantSettings* settings = GetQuantSettings();
    return settings != nullptr && settings->m_interpolated_max_peak_position;
}

// The net signal y - b over all n channels; FALSE without the memory.
bool NetSignal(const double* y, const double* b, int n, std::vector<double>& d)
{
    // Only the resize can throw here, so a failed allocation becomes a FALSE that the callers pass
    // on as their own result.
    try {
        d.resize(At(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < n; ++i)
        d[At(i)] = y[i] - b[i];
    return true;
}

// Over k channels: rate = d / t, background_rate = b / t and spread =
// d^2 / |y| (0 where |y| is not above 1e-200), two channels a division.
void ChannelQuotients(const double* d, const double* b, const double* y, double t, int k, double* rate,
                      double* background_rate, double* spread)
{
    typedef double Pair __attribute__((vector_size(16)));
    const Pair tt = {t, t}, tiny = {1e-200, 1e-200}, zero = {0.0, 0.0};
    int i = 0;
    for (; i + 2 <= k; i += 2) {
        Pair dv, bv, yv;
        // Copying through memcpy lets a pair start at any channel, since the arrays need not be
        // aligned to 16 bytes.
        std::memcpy(&dv, d + i, sizeof dv);
        std::memcpy(&bv, b + i, sizeof bv);
        std::memcpy(&yv, y + i, sizeof yv);
        const Pair r = dv / tt, g = bv / tt;
        const Pair ay = yv < zero ? -yv : yv;
        // The division runs for both lanes even where y is 0; the select on the next line throws
        // that quotient away. For d = {3, 2} and y = {0, 4}, q is {inf, 1} and sp is {0, 1}.
        const Pair q = dv * dv / ay;
        const Pair sp = ay > tiny ? q : zero;
        std::memcpy(rate + i, &r, sizeof r);
        std::memcpy(background_rate + i, &g, sizeof g);
        std::memcpy(spread + i, &sp, sizeof sp);
    }
    // An odd last channel uses the same formulas, so a result does not depend on whether its
    // channel fell in a pair.
    for (; i < k; ++i) {
        rate[i] = d[i] / t;
        background_rate[i] = b[i] / t;
        spread[i] = std::fabs(y[i]) > 1e-200 ? d[i] * d[i] / std::fabs(y[i]) : 0.0;
    }
}

// The largest and smallest value of each of y, b and d over channels
// first..last and the first channel that holds it, as a scan that keeps a
// value only when it is strictly beyond the one held gives them.
struct Extremes {
    double high[3], low[3];  // y, b, d
    int high_at[3], low_at[3];
};

// aligned(8) permits a load from any double in the arrays, and may_alias permits reading them
// through a vector pointer.
typedef double ExtremeV4 __attribute__((vector_size(32), aligned(8), may_alias));
typedef long long ExtremeI4 __attribute__((vector_size(32), aligned(8), may_alias));

// Four lanes, each the scan of every fourth channel, then the lanes merged
// (the greatest value, of equal ones the first channel) and the channels
// past the last whole vector scanned. FALSE where a value is not a number
// (the scan's comparisons then decide differently) or there are fewer than
// four channels.
inline __attribute__((always_inline)) bool ExtremesBody(const double* const* arrays, int first, int last, Extremes& e)
{
    const int count = last - first + 1;
    if (count < 4)
        return false;
    // One past the last channel covered by full vectors. Channels 3 to 12 are ten, so whole = 11
    // and channels 11 and 12 are left for the tail.
    const int whole = first + count / 4 * 4;
    ExtremeV4 high[3], low[3];
    ExtremeI4 high_at[3], low_at[3];
    ExtremeI4 index = {first, first + 1, first + 2, first + 3};
    // Gathers the lanes in which v != v, which is true only for NaN. Testing once after the loop
    // keeps a branch out of it.
    ExtremeI4 invalid = {0, 0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        high[a] = low[a] = *reinterpret_cast<const ExtremeV4*>(arrays[a] + first);
        high_at[a] = low_at[a] = index;
        invalid |= high[a] != high[a];
    }
    const ExtremeI4 four = {4, 4, 4, 4};
    for (int i = first + 4; i < whole; i += 4) {
        index += four;
        for (int a = 0; a < 3; ++a) {
            const ExtremeV4 v = *reinterpret_cast<const ExtremeV4*>(arrays[a] + i);
            invalid |= v != v;
            // Strict comparisons make each lane keep its earliest channel among equal values.
            const ExtremeI4 above = v > high[a], below = v < low[a];
            high[a] = above ? v : high[a];
            high_at[a] = above ? index : high_at[a];
            low[a] = below ? v : low[a];
            low_at[a] = below ? index : low_at[a];
        }
    }
    if ((invalid[0] | invalid[1] | invalid[2] | invalid[3]) != 0)
        return false;
    for (int a = 0; a < 3; ++a) {
        e.high[a] = high[a][0];
        e.high_at[a] = static_cast<int>(high_at[a][0]);
        e.low[a] = low[a][0];
        e.low_at[a] = static_cast<int>(low_at[a][0]);
        // Lanes are not in channel order, so a tie must go to the smaller channel. If one lane
        // holds 9 at channel 6 and another holds 9 at channel 5, the result is channel 5.
        for (int k = 1; k < 4; ++k) {
            const int h = static_cast<int>(high_at[a][k]), l = static_cast<int>(low_at[a][k]);
            if (high[a][k] > e.high[a] || (high[a][k] == e.high[a] && h < e.high_at[a])) {
                e.high[a] = high[a][k];
                e.high_at[a] = h;
            }
            if (low[a][k] < e.low[a] || (low[a][k] == e.low[a] && l < e.low_at[a])) {
                e.low[a] = low[a][k];
                e.low_at[a] = l;
            }
        }
        // Tail channels come after those in the lanes, so a strict comparison is enough to keep
        // the first holder. A NaN found here returns with e partly filled, so e may be used only
        // after TRUE.
        for (int i = whole; i <= last; ++i) {
            const double v = arrays[a][i];
            if (v != v)
                return false;
            if (v > e.high[a]) {
                e.high[a] = v;
                e.high_at[a] = i;
            }
            if (v < e.low[a]) {
                e.low[a] = v;
                e.low_at[a] = i;
            }
        }
    }
    return true;
}

// The body is always inlined, so each wrapper compiles its own copy for its own instruction set.
bool ExtremesPlain(const double* const* arrays, int first, int last, Extremes& e)
{
    return ExtremesBody(arrays, first, last, e);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) bool ExtremesWide(const double* const* arrays, int first, int last, Extremes& e)
{
    return ExtremesBody(arrays, first, last, e);
}
#endif

// The instruction set is chosen at run time. Both wrappers share one body, so the choice affects
// speed and not the extremes found.
bool FindExtremes(const double* y, const double* b, const double* d, int first, int last, Extremes& e)
{
    const double* const arrays[3] = {y, b, d};
#if defined(__x86_64__) && defined(__GNUC__)
    if (qx::WideVectorLanes())
        return ExtremesWide(arrays, first, last, e);
#endif
    return ExtremesPlain(arrays, first, last, e);
}

}  // namespace

// Net-signal statistics over a region's channels.
struct CQuantRegion::ChannelPass {
    // Channels added so far; the means divide by it.
    int count = 0;
    int max_y_channel = 0, min_y_channel = 0;
    double max_y = 0.0, min_y = 0.0;
    int p = 0, q = 0;                     // channels of the largest and smallest net signal
    double max_d = 0.0, min_d = 0.0;      // the net signal there
    int max_b_channel = 0, min_b_channel = 0;
    double max_b = 0.0, min_b = 0.0;
    double rate_sum = 0.0;                // S
    // Weighted by channel number in the regular form and by full abscissa in the irregular one, so
    // the two turn it into a centroid differently.
    double moment = 0.0;                  // M
    // Holds b / t summed in the regular form but plain b in the irregular one; check which before
    // dividing by t.
    double background_sum = 0.0;          // G
    double square_sum = 0.0;              // E
    double absolute_sum = 0.0;            // A
    double positive_sum = 0.0;            // sum of positive net counts
    double spread_sum = 0.0;              // Q
    // Channels with |y| above 1e-200, which may be fewer than count.
    int spread_count = 0;

    // Must run before the first Add. Seeding from the first channel, not from 0, keeps the
    // extremes right when all values have one sign.
    void Start(const double* y, const double* b, const std::vector<double>& d, int first)
    {
        max_d = min_d = d[At(first)];
        max_y = min_y = y[first];
        max_y_channel = min_y_channel = p = q = max_b_channel = min_b_channel = first;
        max_b = min_b = b[first];
    }

    // The extremes and the sums both abscissa forms share, for channel i.
    void Add(const double* y, const double* b, const std::vector<double>& d, int i)
    {
        AddExtremes(y, b, d, i);
        if (std::fabs(y[i]) > 1e-200) {
            spread_sum += d[At(i)] * d[At(i)] / std::fabs(y[i]);
            ++spread_count;
        }
    }

    // The same, with the spread term d^2 / |y| of the channel given (0
    // where |y| is not above 1e-200).
    void Add(const double* y, const double* b, const std::vector<double>& d, int i, double spread)
    {
        AddExtremes(y, b, d, i);
        spread_sum += spread;
        if (std::fabs(y[i]) > 1e-200)
            ++spread_count;
    }

    void AddExtremes(const double* y, const double* b, const std::vector<double>& d, int i)
    {
        const double di = d[At(i)];
        if (y[i] > max_y) {
            max_y = y[i];
            max_y_channel = i;
        }
        if (y[i] < min_y) {
            min_y = y[i];
            min_y_channel = i;
        }
        if (di > max_d) {
            max_d = di;
            p = i;
        }
        if (di < min_d) {
            min_d = di;
            q = i;
        }
        if (b[i] > max_b) {
            max_b = b[i];
            max_b_channel = i;
        }
        if (b[i] < min_b) {
            min_b = b[i];
            min_b_channel = i;
        }
        // These sums and the count belong to AddExtremes, so a caller that finds the extremes
        // another way must keep them itself.
        square_sum += di * di;
        absolute_sum += std::fabs(di);
        ++count;
    }
};

void CQuantRegion::ResetQuantities()
{
    // Fitted parameters such as m_b and m_t0 are not reset, because the calculation reads them as
    // input.
    m_area = m_position = m_rate_area = m_raw_area = m_background_area = 0.0;
    m_percent_concentration = m_peak_to_peak_concentration = 0.0;
    m_max_height = m_min_height = m_max_data = m_min_data = 0.0;
    m_tag_value = m_tag_background = m_peak_data = m_peak_background = 0.0;
    m_centroid = m_left_marker = m_right_marker = m_concentration_stdev = 0.0;
    // Factors start at 1, so dividing by the transmission stays valid when no correction is
    // applied.
    m_transmission = m_escape_depth_ratio = m_fwhm = 1.0;
    m_max_channel = -1;
}

void CQuantRegion::SetPassResults(const ChannelPass& r, const double* y, const double* b, const std::vector<double>& d,
                                  double t, bool aes)
{
    // The divisor is one less than the number of contributing channels. Net signals 4 and 6 on
    // data 16 and 9 give terms 1 and 4, so the spread is sqrt(5 / 1) = 2.24.
    m_spread = r.spread_count > 1 ? std::sqrt(r.spread_sum / (r.spread_count - 1)) : 0.0;
    // False only when a NaN is involved; the reset values then remain.
    if (r.max_y >= r.min_y) {
        m_max_data = r.max_y;
        m_min_data = r.min_y;
        m_max_channel = r.max_y_channel;
    }
    // Taken where the net signal is largest, which need not be the channel of the largest data
    // value.
    m_peak_data = y[r.p];
    m_peak_background = b[r.p];
    // With aes the heights come from the data themselves, otherwise from the net signal.
    if (aes) {
        m_max_height = m_max_data / t;
        m_min_height = m_min_data / t;
    } else {
        m_max_height = d[At(r.p)] / t;
        m_min_height = d[At(r.q)] / t;
    }
}

// Needs m_max_data from SetPassResults. Other types keep the heights already set.
void CQuantRegion::SetEdgeHeights(int type, int first, int last, const double* b, double t)
{
    if (type == BG_HEIGHT_LEFT) {
        m_max_height = (m_max_data - b[first]) / t;
        m_min_height = 0.0;
    } else if (type == BG_HEIGHT_RIGHT) {
        m_max_height = (m_max_data - b[last]) / t;
        m_min_height = 0.0;
    } else if (type == BG_P_MINUS_B) {
        // A ratio of two counts, so t cancels and is not applied. A maximum of 120 over a
        // background of 100 gives 0.2.
        m_max_height = std::fabs(b[last]) > 1e-200 ? (m_max_data - b[last]) / b[last] : 0.0;
        m_min_height = 0.0;
    }
}

// The position of the step, edge, Fermi and hv backgrounds; FALSE for other types.
bool CQuantRegion::SetShapePosition(int type, double t)
{
    // TRUE tells the caller to leave the position alone.
    switch (type) {
    case BG_STEP_UP:
    case BG_STEP_DOWN: m_position = m_tag == "intersection" ? GetIntersectionPosition() : m_c; return true;
    case BG_EDGE_UP:
    case BG_EDGE_DOWN: m_position = GetIntersectionPosition(); return true;
    case BG_FERMI: m_position = GetFermiPosition(); return true;
    case BG_HV_FUNCTION:
        m_position = m_c;
        // This type also replaces its maximum height, so the call must follow SetPassResults and
        // SetEdgeHeights.
        m_max_height = m_step_scale * (1.0 + m_b) / t;
        return true;
    default: return false;
    }
}

// The half-maximum channels lo and hi about peak channel p, and the peak
// window's statistics.
void CQuantRegion::SetPeakWindow(const std::vector<double>& d, const double* b, int p, int first, int last,
                                 double& half, int& lo, int& hi)
{
    // Walks outward from the peak to the first channel below half the net peak on each side. A
    // side that never drops below it ends at the region's edge.
    half = 0.5 * d[At(p)];
    hi = last;
    for (int i = p + 1; i <= last; ++i) {
        if (d[At(i)] < half) {
            hi = i;
            break;
        }
    }
    lo = first;
    for (int i = p - 1; i >= first; --i) {
        if (d[At(i)] < half) {
            lo = i;
            break;
        }
    }
    const int window = hi - lo + 1;
    // The window reaches half the half-maximum width further on each side, cut at the region's
    // ends. With lo = 40 and hi = 50, window = 11 and the channels are 35 to 55, which is 21 of
    // them.
    const int window_first = std::max(lo - window / 2, first);
    const int window_last = std::min(hi + window / 2, last);
    m_peak_window_channels = window_last - window_first + 1;
    // Adding 0 where the net signal is not positive leaves the sum as it
    // is, without a branch on the sign, which is noise at the window's ends.
    double positive = 0.0;
    for (int i = window_first; i <= window_last; ++i)
        positive += std::max(0.0, d[At(i)]);
    m_peak_window_net_counts = positive;
    // The background is read midway between the half-maximum channels, rounded down: 40 and 51
    // give channel 45.
    const int centre = static_cast<int>(lo + 0.5 * (hi - lo));
    m_background_at_peak = (centre >= first && centre <= last) ? b[centre] : 0.0;
    // The noise is the square root of the background counts expected in the window. A level of 25
    // over 4 channels gives 10, and a negative product gives 0.
    const double noise_square = m_background_at_peak * m_peak_window_channels;
    m_background_noise = noise_square >= 0.0 ? std::sqrt(noise_square) : 0.0;
}

// The step types' widths and heights, and the last word of the types whose
// results do not depend on the abscissa form; FALSE for any other type.
bool CQuantRegion::FinishSharedTypes(int type, int first, int last, const double* b, const std::vector<double>& d)
{
    // Not a final answer: a step or edge type goes on to the switch, which returns FALSE for types
    // it does not list, so the caller's own switch still runs.
    if (BackgroundTypeHas(type, BackgroundTypeInfo::kStepOrEdge)) {
        m_fwhm = GetStepFwhm();
        GetStepWidths(m_left_marker, m_right_marker);
        // The heights are replaced by the fitted parameters, no longer by values read from the
        // channels.
        m_max_height = m_b;
        m_min_height = m_t0;
    }
    switch (type) {
    case BG_LIMIT_OF_DETECTION: {
        const int middle = static_cast<int>(first + 0.5 * (last - first));
        const double level = (middle >= first && middle <= last) ? b[middle] : 0.0;
        double positive = 0.0;
        for (int i = first; i <= last; ++i) {
            if (d[At(i)] > 0.0)
                positive += d[At(i)];
        }
        const int channels = last - first + 1;
        // T0 sets the multiple of the noise, with 3 as the default. A level of 25 over 4 channels
        // gives a limit of 3 * 10 = 30.
        const double factor = m_t0 != 0.0 ? m_t0 : 3.0;
        const double product = level * channels;
        // The area here is a plain sum of positive net counts. It is not divided by t or
        // multiplied by a channel width, and it replaces the corrected area.
        m_area = positive;
        m_fwhm = channels;
        m_min_height = level;
        m_max_height = m_background_noise = product >= 0.0 ? factor * std::sqrt(product) : 0.0;
        m_background_at_peak = level;
        m_peak_window_channels = channels;
        m_peak_window_net_counts = positive;
        return true;
    }
    case BG_FWHM:
    case BG_FWHM_ZERO:
        // The width must be taken before the position is overwritten. Position 105 and centroid
        // 100 give width 5 and then position 100.
        m_fwhm = m_position - m_centroid;
        m_position = m_centroid;
        m_left_marker = m_centroid;
        return true;
    case BG_RETARDATION_RATIO:
        m_fwhm = std::fabs(m_end - m_start);
        m_position = 0.5 * (m_end + m_start);
        return true;
    case BG_ZERO:
        // Results are copied back into the fit parameters, so the markers must already hold the
        // half-maximum crossings.
        m_b = m_left_marker;
        m_d = m_centroid;
        m_t0 = m_right_marker;
        return true;
    case BG_EXTRAP_SHIRLEY:
        m_left_marker = m_c;
        m_right_marker = m_d;
        return true;
    case BG_LEIS:
        m_left_marker = m_b;
        m_right_marker = m_t0;
        return true;
    default: return false;
    }
}

// The calculation overwrites fit parameters for several types, so it runs inside
// KeepingParametersFinite. Its success comes back through the captured result.
bool CQuantRegion::CalculateQuantities(const double* y, int n, double a0, double s, double t, const double* b,
                                       const double* transmission, double mfp_exponent, double reference_energy,
                                       bool aes, int escape_depth_type)
{
    bool result = false;
    KeepingParametersFinite([&] {
        result = QuantitiesRegular(y, n, a0, s, t, b, transmission, mfp_exponent, reference_energy, aes,
                                   escape_depth_type);
    });
    return result;
}

bool CQuantRegion::CalculateQuantitiesIrregular(const double* y, const double* x, double x0, int n, double t,
                                                const double* b, const double* transmission, double mfp_exponent,
                                                double reference_energy, bool aes, int escape_depth_type)
{
    bool result = false;
    KeepingParametersFinite([&] {
        result = QuantitiesIrregular(y, x, x0, n, t, b, transmission, mfp_exponent, reference_energy, aes,
                                     escape_depth_type);
    });
    return result;
}

// The order of the steps matters. The position precedes the corrections because the escape depth
// ratio is computed from it, and the type-specific results come last because they replace the
// general widths, markers and heights.
bool CQuantRegion::QuantitiesRegular(const double* y, int n, double a0, double s, double t, const double* b,
                                     const double* transmission, double mfp_exponent, double reference_energy,
                                     bool aes, int escape_depth_type)
{
    if (y == nullptr || b == nullptr)
        return false;
    // Done before the range check, so a region without a usable range reports the reset values and
    // not those of an earlier call.
    ResetQuantities();
    int first = 0, last = 0;
    // Every rate divides by t, so a vanishing dwell time is refused here.
    if (n < 2 || t < 1e-200 || !GetChannelRange(n, a0, s, first, last))
        return false;
    const int type = m_background_type;

    // Net signal over every channel, so that any neighbour of the region a
    // half-maximum interpolation reads holds a defined value. Kept by the
    // thread, as the rates below, so that a recomputation allocates nothing.
    thread_local std::vector<double> d;
    if (!NetSignal(y, b, n, d))
        return false;

    // The quotients first, many at a time; the sums then in channel order.
    const int k = last - first + 1;
    thread_local std::vector<double> rates, background_rates, spreads;
    rates.resize(At(k));
    background_rates.resize(At(k));
    spreads.resize(At(k));
    ChannelQuotients(d.data() + first, b + first, y + first, t, k, rates.data(), background_rates.data(),
                     spreads.data());
    ChannelPass r;
    // Seeds the scan in case FindExtremes declines, which it does for fewer than four channels or
    // for a NaN.
    r.Start(y, b, d, first);
    Extremes e;
    const bool extremes_done = FindExtremes(y, b, d.data(), first, last, e);
    if (extremes_done) {
        r.max_y = e.high[0];
        r.max_y_channel = e.high_at[0];
        r.min_y = e.low[0];
        r.min_y_channel = e.low_at[0];
        r.max_b = e.high[1];
        r.max_b_channel = e.high_at[1];
        r.min_b = e.low[1];
        r.min_b_channel = e.low_at[1];
        r.max_d = e.high[2];
        r.p = e.high_at[2];
        r.min_d = e.low[2];
        r.q = e.low_at[2];
        // AddExtremes is bypassed on this path, so the count is set by hand.
        r.count = k;
    }
    // The sums in channel order, each its own chain of additions.
    double channel = first;
    for (int i = first; i <= last; ++i, channel += 1.0) {
        const double di = d[At(i)];
        const double rate = rates[At(i - first)];
        // Exactly one branch may add the squares, absolutes and spread, because Add does so too;
        // doing both would count each channel twice.
        if (extremes_done) {
            r.square_sum += di * di;
            r.absolute_sum += std::fabs(di);
            r.spread_sum += spreads[At(i - first)];
            r.spread_count += std::fabs(y[i]) > 1e-200;
        } else {
            r.Add(y, b, d, i, spreads[At(i - first)]);
        }
        r.rate_sum += rate;
        r.moment += channel * rate;
        r.background_sum += background_rates[At(i - first)];
        r.positive_sum += std::max(0.0, di);  // no branch: near the ends the sign is noise
    }
    const double rate_first = rates[0], rate_last = rates[At(k - 1)];
    const int k_total = r.count;
    const double rms = std::sqrt(r.square_sum / k_total);
    const double mabs = r.absolute_sum / k_total;
    // The rate-weighted mean channel, turned into an abscissa. Rates 1, 2, 1 at channels 10 to 12
    // give 44 / 4 = 11. A net sum near zero leaves the centroid at 0.
    if (std::fabs(r.rate_sum) > 1e-200)
        m_centroid = a0 + s * r.moment / r.rate_sum;
    SetPassResults(r, y, b, d, t, aes);
    const int p = r.p;
    const int q = r.q;
    // The type is tested first, so BG_LIMITS ignores the tag.
    if (type == BG_LIMITS) {
        m_max_height = b[first] / t;
        m_min_height = b[last] / t;
    } else if (m_tag == "S:N") {
        m_tag_value = y[p];
        m_tag_background = b[p];
    } else if (m_tag == "RMS") {
        m_tag_value = rms;
        m_tag_background = b[p];
    } else if (m_tag == "MABS") {
        m_tag_value = mabs;
        m_tag_background = b[p];
    }
    // The trapezoid rule: the full sum less half of each end. Rates 2, 4, 2 with s = 0.5 give 0.5
    // * (8 - 2) = 3. The area takes the sign of s.
    m_rate_area = m_area = s * (r.rate_sum - 0.5 * (rate_first + rate_last));
    // background_sum already holds rates, whereas the end values come straight from b and still
    // need the division by t.
    m_background_area = s * (r.background_sum - 0.5 * (b[first] + b[last]) / t);
    // Stores mean background levels in the fit parameters, each once as a rate and once multiplied
    // back by t.
    if (type == BG_SKIP) {
        m_b = m_background_area / k_total;
        m_c = m_background_area * t / k_total;
        m_d = r.background_sum / k_total;
        m_t0 = r.background_sum * t / k_total;
    }
    if (k_total > 20) {
        static const CSGConv filter(5, 2);
        double integral = 0.0;
        // The filter's integral replaces the trapezoid only when the two agree within 0.1 percent.
        // For an area of 1000, 1000.5 is taken and 1002 is not. An area of zero or less keeps the
        // trapezoid.
        if (filter.IntegrateTotal(rates.data(), k_total, s, integral) &&
            std::fabs(integral - m_area) < 0.001 * m_area)
            m_area = integral;
    }
    // Both copies are taken before ApplyCorrections changes m_area, so they keep the uncorrected
    // value.
    m_raw_area = m_area * t;
    m_rate_area = m_area;

    if (type == BG_FULL_EXTRAPOLATE) {
        double positive = 0.0, negative = 0.0;
        // Runs over all n channels, not just the region, and keeps positive and negative rates
        // apart so that they cannot cancel.
        for (int i = 0; i < n; ++i) {
            const double rate = d[At(i)] / t;
            (rate > 0.0 ? positive : negative) += rate;
        }
        m_max_height = 1e12 * s * positive;
        m_min_height = 1e12 * s * negative;
    } else {
        SetEdgeHeights(type, first, last, b, t);
    }

    // A negative net area means a dip, so the position goes to the smallest net signal.
    m_position = a0 + s * (m_area < 0.0 ? q : p);
    if (RefinesPeakPosition())
        CProcessingFormulas::RefinePeakPosition(d.data(), n, p, a0, s, m_position);
    if (!SetShapePosition(type, t)) {
        switch (type) {
        case BG_POLY_REGRESSION:
            // For this type the position follows the maximum of the fitted background, not that of
            // the net signal.
            m_position = a0 + s * r.max_b_channel;
            if (RefinesPeakPosition())
                CProcessingFormulas::RefinePeakPosition(b, n, r.max_b_channel, a0, s, m_position);
            break;
        // The region's middle as a fractional channel: 10 and 15 give 12.5.
        case BG_EXTRAP_BOTH_QUADRATIC: m_position = a0 + s * (first + 0.5 * (last - first)); break;
        default: break;
        }
    }

    // Transmission and escape depth.
    ApplyCorrections(transmission, first, last, p, reference_energy, mfp_exponent, escape_depth_type);

    // Loss-series areas.
    // A / (T / H), written so that a ratio of 0 gives 0.
    const double amplitude = m_loss_series_amplitude;
    // Uses the two factors ApplyCorrections has just stored, so it cannot move above that call.
    const double corrected = amplitude * m_escape_depth_ratio / m_transmission;
    const auto relative = [&] { return std::fabs(m_rate_area) > 1e-200 ? amplitude / m_rate_area : 0.0; };
    if (type == BG_B_VALUE) {
        m_area = corrected;
    } else if (type == BG_BA_VALUE || type == BG_C_VALUE) {
        m_area = corrected;
        m_max_height = relative();
        m_min_height = 0.0;
    } else if (type == BG_D_VALUE) {
        // Set first, because the depth calculation below reads it as the measured ratio.
        m_max_height = relative();
        m_area = corrected;
        m_min_height = 0.0;
        double depth_l = 0.0, depth_k = 0.0, depth_c = 0.0;
        if (m_tag.find("depth") != std::string::npos &&
            qx::Scan(m_tag.c_str(), "depth %lg %lg %lg ", &depth_l, &depth_k, &depth_c) == 3 && depth_l > 1e-200) {
            // The ratio is held at 1 - exp(-3), about 0.95, of its saturation value. The logarithm
            // therefore stays at or below 3, where it would otherwise grow without bound.
            const double cap = depth_l * (1.0 - std::exp(-3.0));
            const double u = std::min(m_max_height, cap) / depth_l;
            // With depth_l = 2, depth_k = 10, depth_c = 0 and a ratio of 1, u = 0.5 and the depth
            // is 10 * ln 2 = 6.93.
            double depth = u < 1.0 ? depth_k * std::log(1.0 / (1.0 - u)) + depth_c : 0.0;
            // The negated test catches NaN as well as negative depths.
            if (!(depth >= 0.0))
                depth = 0.0;
            // From here m_area holds a depth, not an area.
            m_area = depth;
        }
    }

    // Level crossings of D Parameter.
    double u1 = 0.0, u2 = 0.0, crossing_width = 0.0, level1 = 0.0, level2 = 0.0;
    if (type == BG_D_PARAMETER && m_b >= 0.0 && m_b <= 1.0) {
        // The larger of m_b and 1 - m_b, so 0.2 and 0.8 give the same pair of levels, at 80 and 20
        // percent of the range.
        const double f = m_b < 0.5 ? 1.0 - m_b : m_b;
        const double range = std::fabs(r.max_b - r.min_b);
        const double base = r.min_b;
        // The search starts at the background's maximum and heads for its minimum, which here lies
        // at a lower channel.
        const bool down = r.min_b_channel < r.max_b_channel;
        int i1 = -1, i2 = -1;
        if (down) {
            // Each index keeps the first channel whose data lie within its level of the base. With
            // base 10, range 100 and f = 0.8, i1 needs |y - 10| below 80 and i2 below 20.
            for (int i = r.max_b_channel; i >= first && (i1 < 0 || i2 < 0); --i) {
                if (i1 < 0 && std::fabs(y[i] - base) < range * f)
                    i1 = i;
                if (i2 < 0 && std::fabs(y[i] - base) < range * (1.0 - f))
                    i2 = i;
            }
        } else {
            for (int i = r.max_b_channel; i <= last && (i1 < 0 || i2 < 0); ++i) {
                if (i1 < 0 && std::fabs(y[i] - base) < range * f)
                    i1 = i;
                if (i2 < 0 && std::fabs(y[i] - base) < range * (1.0 - f))
                    i2 = i;
            }
        }
        // Both channels must lie strictly inside the region, so that the neighbour used for
        // interpolation exists. Otherwise the crossings, width and levels stay 0.
        if (first < i1 && i1 < last && first < i2 && i2 < last) {
            // Fractional channel and data level where the data cross `level`
            // above the base between channel i and its neighbour.
            const auto cross = [&](int i, double level, double& channel, double& data_level) {
                // a and c are in channel order. The walk came from c when going down and from a
                // when going up.
                const int a = down ? i : i - 1;
                const int c = down ? i + 1 : i;
                const double ya = y[a] - base;
                const double yc = y[c] - base;
                if (std::fabs(yc - ya) <= 1e-300) {
                    channel = down ? i + 1 : i - 1;
                    data_level = y[down ? i + 1 : i - 1];
                    return;
                }
                // Linear interpolation between the neighbours. Above a base of 10, values 60 and
                // 90 and level 80 give fraction 2/3, so channel 40 becomes 40.67 and the data
                // level is 90.
                const double fraction = (level - ya) / (yc - ya);
                channel = a + fraction;
                data_level = y[a] + fraction * (y[c] - y[a]);
            };
            double c1 = 0.0, c2 = 0.0;
            cross(i1, range * f, c1, level1);
            cross(i2, range * (1.0 - f), c2, level2);
            u1 = a0 + s * c1;
            u2 = a0 + s * c2;
            // i1 is nearer the maximum, so the subtraction is turned round with the direction to
            // keep the width positive for a positive step.
            crossing_width = down ? s * (c1 - c2) : s * (c2 - c1);
        }
    }

    // Half maximum and the peak window.
    double half = 0.0;
    int lo = first, hi = last;
    SetPeakWindow(d, b, p, first, last, half, lo, hi);
    // lo or hi may sit on the region's or the array's edge, so the neighbour's index is clamped.
    // It may lie outside the region, where d is still filled in.
    const int lo_next = std::min(lo + 1, n - 1);
    const int hi_before = std::max(hi - 1, 0);
    const double slope_lo = d[At(lo_next)] - d[At(lo)];
    const double slope_hi = d[At(hi)] - d[At(hi_before)];
    // The channel where the line through lo and its neighbour meets half maximum. Net signals 4
    // and 8 with half = 5 give lo + 0.25. If the walk ended at the region's edge while still above
    // half, the line is extended and u can fall outside that pair.
    const double u = std::fabs(slope_lo) <= 1e-300 ? lo + 1.0 : lo + (half - d[At(lo)]) / slope_lo;
    const double v = std::fabs(slope_hi) <= 1e-300 ? hi - 1.0 : (hi - 1) + (half - d[At(hi_before)]) / slope_hi;
    // The absolute value covers a negative step.
    m_fwhm = std::fabs((v - u) * s);
    // The markers are abscissa values of the two half-maximum crossings.
    m_left_marker = a0 + u * s;
    m_right_marker = a0 + v * s;

    if (!FinishSharedTypes(type, first, last, b, d)) {
        switch (type) {
        case BG_FERMI:
            m_fwhm = 0.0;
            // A width is computed only when m_d exceeds three channels. With s = 0.1, m_d = 0.25
            // gives 0.
            if (m_d > 3.0 * s)
                m_fwhm = CSGConv(m_d, s).GetKernelWidth(s);
            break;
        case BG_SP2SP3:
            m_position = a0 + s * q;
            // The width is the distance between the largest and smallest net signal, and the area
            // reports the same number. The left marker is the minimum, whichever side it lies on.
            m_fwhm = m_area = std::fabs((p - q) * s);
            m_left_marker = a0 + s * q;
            m_right_marker = a0 + s * p;
            break;
        case BG_REGRESSION:
            // m_t0 is a channel number here and is turned into an abscissa. The irregular form
            // uses it as it is.
            m_position = m_fwhm = a0 + s * m_t0;
            m_b = m_spread;
            break;
        case BG_BILINEAR:
            // m_c must be copied to the marker before it is overwritten two lines down.
            m_left_marker = m_c;
            m_right_marker = m_d;
            m_c = m_position = m_fwhm = a0 + s * m_b;
            break;
        case BG_D_PARAMETER:
            // These are all 0 when no pair of crossings was found.
            m_left_marker = u1;
            m_right_marker = u2;
            m_fwhm = crossing_width;
            m_position = 0.5 * (u1 + u2);
            m_max_height = level1;
            m_min_height = level2;
            break;
        default: break;
        }
    }
    return true;
}

bool CQuantRegion::QuantitiesIrregular(const double* y, const double* x, double x0, int n, double t,
                                       const double* b, const double* transmission, double mfp_exponent,
                                       double reference_energy, bool aes, int escape_depth_type)
{
    // Follows the steps of QuantitiesRegular with a width for each pair of channels. It has no
    // filtered integral and no peak refinement.
    if (y == nullptr || b == nullptr || x == nullptr)
        return false;
    ResetQuantities();
    int first = 0, last = 0;
    if (n < 2 || t < 1e-200 || !GetChannelRangeFromAbscissa(x, x0, n, first, last))
        return false;
    const int type = m_background_type;
    std::vector<double> d;
    if (!NetSignal(y, b, n, d))
        return false;

    ChannelPass r;
    r.Start(y, b, d, first);
    double area = 0.0, background_area = 0.0;
    for (int i = first; i <= last; ++i) {
        const double di = d[At(i)];
        const double rate = di / t;
        r.Add(y, b, d, i);
        r.rate_sum += rate;
        r.moment += (x[i] + x0) * rate;
        r.background_sum += b[i];
        if (i > first) {
            // The absolute width keeps the area's sign that of the net signal, even for a
            // descending abscissa.
            const double width = std::fabs(x[i] - x[i - 1]);
            // Twice the trapezoid; the half is applied once after the loop. Net signals 2 and 4
            // over a width of 3 with t = 2 give 18, then 0.5 / 2 * 18 = 4.5.
            area += (d[At(i - 1)] + di) * width;
            background_area += (b[i - 1] + b[i]) * width;
        }
    }
    const int k_total = r.count;
    const double rms = std::sqrt(r.square_sum / k_total);
    if (std::fabs(r.rate_sum) > 1e-200)
        m_centroid = r.moment / r.rate_sum;
    SetPassResults(r, y, b, d, t, aes);
    const int p = r.p;
    const int q = r.q;
    if (type == BG_LIMITS) {
        m_max_height = b[first] / t;
        m_min_height = b[last] / t;
    } else if (m_tag == "S:N") {
        m_tag_value = y[p];
        m_tag_background = b[p];
    } else if (m_tag == "RMS") {
        m_tag_value = rms;
        m_tag_background = b[p];
    }
    m_rate_area = m_area = 0.5 / t * area;
    m_background_area = 0.5 / t * background_area;
    if (type == BG_SKIP) {
        m_b = m_background_area / k_total;
        m_c = m_background_area * t / k_total;
        // background_sum holds counts here, so this mean needs the division by t and the next one
        // does not.
        m_d = r.background_sum / t / k_total;
        m_t0 = r.background_sum / k_total;
    }
    m_raw_area = m_area * t;
    SetEdgeHeights(type, first, last, b, t);

    const int at = m_area < 0.0 ? q : p;
    m_position = (at >= 0 && at < n) ? x[at] + x0 : 0.0;
    // SetShapePosition runs first and has the last word; the background maximum is used only when
    // it declines.
    if (!SetShapePosition(type, t) && type == BG_POLY_REGRESSION)
        m_position = x[r.max_b_channel] + x0;

    ApplyCorrections(transmission, first, last, p, reference_energy, mfp_exponent, escape_depth_type);
    // A / (T / H), written so that a ratio of 0 gives 0.
    const double amplitude = m_loss_series_amplitude;
    const double corrected = amplitude * m_escape_depth_ratio / m_transmission;
    if (type == BG_B_VALUE) {
        m_area = corrected;
    } else if (type == BG_BA_VALUE || type == BG_C_VALUE || type == BG_D_VALUE) {
        m_area = corrected;
        m_max_height = std::fabs(m_rate_area) > 1e-200 ? amplitude / m_rate_area : 0.0;
        m_min_height = 0.0;
    }

    double half = 0.0;
    int lo = first, hi = last;
    SetPeakWindow(d, b, p, first, last, half, lo, hi);
    // Both neighbours must lie inside the region. If not, the reset width of 1 and markers of 0
    // remain.
    if (first <= lo && lo < last && first < hi && hi <= last) {
        const double slope_lo = d[At(lo + 1)] - d[At(lo)];
        const double slope_hi = d[At(hi)] - d[At(hi - 1)];
        // If the two channels are equal, the crossing stays at x[lo], and on the other side at
        // x[hi - 1].
        double xl = x[lo];
        if (std::fabs(slope_lo) > 1e-300)
            xl += (x[lo + 1] - x[lo]) * (half - d[At(lo)]) / slope_lo;
        double xr = x[hi - 1];
        if (std::fabs(slope_hi) > 1e-300)
            xr += (x[hi] - x[hi - 1]) * (half - d[At(hi - 1)]) / slope_hi;
        m_fwhm = std::fabs(xr - xl);
        // The markers are abscissa values of the two half-maximum crossings.
        m_left_marker = xl + x0;
        m_right_marker = xr + x0;
    }

    if (!FinishSharedTypes(type, first, last, b, d)) {
        switch (type) {
        case BG_REGRESSION:
            m_b = m_spread;
            // Already an abscissa in this form, so no conversion is made.
            m_position = m_t0;
            break;
        case BG_BILINEAR:
            m_left_marker = m_c;
            m_right_marker = m_d;
            m_position = m_b;
            break;
        default: break;
        }
    }
    return true;
}

// Needs m_position, and changes m_area but not m_rate_area. An area of 100 with ratio 0.8 and
// transmission 0.5 becomes 160.
void CQuantRegion::ApplyCorrections(const double* transmission, int first, int last, int peak, double reference_energy,
                                    double mfp_exponent, int escape_depth_type)
{
    // Replaces a missing or negative reference energy by 1.
    const double reference = reference_energy < 1e-200 ? 1.0 : reference_energy;
    if (transmission != nullptr) {
        if (first <= peak && peak <= last && transmission[peak] > 1e-200) {
            const double h = CProcessingFormulas::EscapeDepthRatio(m_position, escape_depth_type, reference, mfp_exponent);
            // A ratio that is not finite leaves the area and both factors untouched.
            if (std::isfinite(h)) {
                m_transmission = transmission[peak];
                m_escape_depth_ratio = h;
                m_area = m_area * h / m_transmission;
            }
        }
        // With a transmission curve the corrections go together: if its value at the peak is
        // unusable, the escape depth is not applied either.
        return;
    }
    const double h = CProcessingFormulas::EscapeDepthRatio(m_position, escape_depth_type, reference, mfp_exponent);
    if (std::isfinite(h)) {
        m_escape_depth_ratio = h;
        m_area *= h;
    }
}

bool CQuantRegion::SetConcentration(double total)
{
    // Cleared first, so a refused total or sensitivity factor leaves 0 and not an old percentage.
    m_percent_concentration = 0.0;
    if (std::fabs(total) < 1e-300 || std::fabs(m_rsf) < 1e-200)
        return false;
    // Area 200, m_rsf 2 and total 400 give 25 percent. The total must be in the same units, area
    // divided by m_rsf.
    m_percent_concentration = m_area / m_rsf / total * 100.0;
    if (ClipsConcentrations())
        m_percent_concentration = std::clamp(m_percent_concentration, 0.0, 100.0);
    return true;
}

bool CQuantRegion::SetPeakToPeakConcentration(double total)
{
    m_peak_to_peak_concentration = 0.0;
    if (std::fabs(total) < 1e-300 || std::fabs(m_rsf) < 1e-200)
        return false;
    // Uses the height difference in place of the area. Heights 30 and -10 with m_rsf 2 and total
    // 80 give 25 percent.
    m_peak_to_peak_concentration = (m_max_height - m_min_height) / m_rsf / total * 100.0;
    if (ClipsConcentrations())
        m_peak_to_peak_concentration = std::clamp(m_peak_to_peak_concentration, 0.0, 100.0);
    return true;
}

bool CQuantRegion::SetConcentrationStdDev(double total, double variance)
{
    m_concentration_stdev = 0.0;
    // Written as negated comparisons so that NaN is refused too.
    if (!(total > 1e-200) || !(std::fabs(m_rsf) > 1e-200))
        return false;
    const double a = m_area / m_rsf;
    const double e = m_area_stdev / m_rsf;
    // Error propagation for a / total, where the total contains a. Its own variance e * e is taken
    // out of the total's and weighted by the remainder. For a = 30, total = 100, e = 2 and
    // variance = 13: 900 * 9 + 4900 * 4 = 27700, so sigma is 1.664 percent.
    const double var = a * a * (variance - e * e) + (total - a) * (total - a) * e * e;
    // Happens when the given variance is smaller than this region's own share by enough to
    // outweigh the second term.
    if (var < 0.0)
        return false;
    double sigma = 100.0 * std::sqrt(var) / (total * total);
    const CDecimalSettings* settings = GetDecimalSettings();
    if (settings != nullptr && settings->m_decimals_stdev >= 1 && settings->m_decimals_stdev <= 8) {
        const double scale = std::pow(10.0, settings->m_decimals_stdev);
        // Rounds up, so the stated deviation is not made smaller: 1.664 at two decimals becomes
        // 1.67. Settings outside 1 to 8 decimals leave it unrounded.
        sigma = std::ceil(sigma * scale) / scale;
    }
    m_concentration_stdev = sigma;
    return true;
}
