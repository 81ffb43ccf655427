// The background passes of a region: channel range, end values (averaged,
// Savitzky-Golay fitted, offset) and the dispatch of the 85 type codes to
// their algorithms, on regular and irregular scans.
#include "quant/QuantRegion.h"

#include "numerics/SGConv.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

void CQuantRegion::ResetGeometry()
{
    m_spline_range = {0.0, 0.0};
    m_window_half_width = 0.0;
    m_start_window_edges = {0.0, 0.0};
    m_end_window_edges = {0.0, 0.0};
}

void CQuantRegion::ApplyOffsets(EndValues& ends) const
{
    if (m_background_type == BG_D_PARAMETER || m_background_type == BG_FLEX_SHIRLEY)
        return;
    ends.y1 *= 1.0 - m_start_offset / 100.0;
    ends.y2 *= 1.0 - m_end_offset / 100.0;
}

void CQuantRegion::FindEndValues(const double* data, int n, int first, int last, EndValues& ends) const
{
    const int w = HalfWidth();
    double y1 = data[first];
    double y2 = data[last];
    const bool room = first - w >= 0 && first + w < n && last - w >= 0 && last + w < n;
    if (room && w > 0) {
        for (int i = 1; i <= w; ++i) {
            y1 += data[first + i] + data[first - i];
            y2 += data[last + i] + data[last - i];
        }
        y1 /= 2 * w + 1;
        y2 /= 2 * w + 1;
    }
    if (m_average_width_mode == 1 && w >= 1 && room) {
        const int degree = w == 1 ? 1 : (w == 2 ? 2 : (w == 3 ? 4 : 6));
        const CSGConv filter(2 * w + 1, degree);
        double value = 0.0;
        if (filter.ApplyAtPoint(data + first - w, 2 * w + 1, value))
            y1 = value;
        if (filter.ApplyAtPoint(data + last - w, 2 * w + 1, value))
            y2 = value;
    }
    ends.raw_y1 = ends.y1 = y1;
    ends.raw_y2 = ends.y2 = y2;
    ApplyOffsets(ends);
}

bool CQuantRegion::GetEndValues(const double* data, int n, int first, int last, double& y1, double& y2) const
{
    if (data == nullptr || first < 0 || first >= n || last < 0 || last >= n)
        return false;
    EndValues ends;
    FindEndValues(data, n, first, last, ends);
    y1 = ends.y1;
    y2 = ends.y2;
    return true;
}

bool CQuantRegion::CalculateBackground(const double* data, int n, double x0, double step, double* background,
                                       bool keep_spline, bool skip_curved)
{
    ResetGeometry();
    int first = 0, last = 0;
    if (data == nullptr || background == nullptr || !GetChannelRange(n, x0, step, first, last))
        return false;
    if (m_background_type < 0 || m_background_type >= kNumberOfBackgroundTypes)
        return false;
    m_spline_range = {x0 + first * step, x0 + last * step};
    m_window_half_width = HalfWidth() * step;
    EndValues ends;
    FindEndValues(data, n, first, last, ends);
    KeepingParametersFinite(
        [&] { DispatchRegular(data, n, x0, step, background, first, last, ends, keep_spline, skip_curved); });
    return true;
}

void CQuantRegion::DispatchRegular(const double* data, int n, double x0, double step, double* background, int first,
                                   int last, const EndValues& ends, bool keep_spline, bool skip_curved)
{
    const double y1 = ends.y1;
    const double y2 = ends.y2;
    const double lower = y2 > y1 ? y1 : y2;
    const auto spline_refit = [&] {
        if (!keep_spline)
            ApplySplineShape(background, first, last);
    };
    const int type = m_background_type;
    switch (type) {
    case BG_NONE: ConstantBackground(background, lower, first, last); break;
    case BG_LINEAR:
    case BG_HEIGHT_LEFT:
    case BG_HEIGHT_RIGHT:
    case BG_P_MINUS_B: LinearBackground(background, y1, y2, first, last); break;
    case BG_SHIRLEY: ShirleyBackground(background, data, y1, y2, first, last); break;
    case BG_TOUGAARD: TougaardBackground(background, data, x0, step, first, last, true, y1, y2, 4); break;
    case BG_W_TOUGAARD: TougaardBackground(background, data, x0, step, first, last, false, y1, y2, 4); break;
    case BG_U_AL:
    case BG_U_SI:
    case BG_U_SIO2:
    case BG_U_GE:
    case BG_U_POLY:
    case BG_U3A_TOUGAARD:
        TougaardBackground(background, data, x0, step, first, last, false, y1, y2, type);
        break;
    case BG_U4_TOUGAARD:
    case BG_UPC_TOUGAARD:
        if (type == BG_UPC_TOUGAARD)
            EvaluateCrossSectionFormulas();
        CrossSectionTougaardBackground(background, data, x0, step, first, last, y1, y2, 0);
        break;
    case BG_C4_TOUGAARD: CrossSectionTougaardBackground(background, data, x0, step, first, last, y1, y2, 1); break;
    case BG_E_TOUGAARD: CrossSectionTougaardBackground(background, data, x0, step, first, last, y1, y2, 2); break;
    case BG_V_TOUGAARD: CrossSectionTougaardBackground(background, data, x0, step, first, last, y1, y2, 3); break;
    case BG_ADJUSTABLE: AdjustableBackground(data, background, y1, y2, first, last); break;
    case BG_MAX:
    case BG_MIN:
    case BG_MEAN:
    case BG_ZERO:
    case BG_SP2SP3:
    case BG_FWHM:
    case BG_FWHM_ZERO:
    case BG_MIN_LIMITS:
    case BG_D_PARAMETER:
    case BG_RETARDATION_RATIO: LevelBackground(type, background, data, first, last, y1, y2); break;
    case BG_SPLINE_LINEAR:
        LinearBackground(background, y1, y2, first, last);
        spline_refit();
        break;
    case BG_SPLINE_SHIRLEY:
        ShirleyBackground(background, data, y1, y2, first, last);
        spline_refit();
        break;
    case BG_SPLINE_TOUGAARD:
        TougaardBackground(background, data, x0, step, first, last, false, y1, y2, 4);
        spline_refit();
        break;
    case BG_SPLINE_NONE:
        ConstantBackground(background, lower, first, last);
        spline_refit();
        break;
    case BG_SPLINE_RAMAN:
        LinearBackground(background, 1.5 * y1, 1.5 * y2, first, last);
        spline_refit();
        break;
    case BG_ANALYTIC_SHIRLEY:
        TougaardBackground(background, data, x0, step, first, last, false, y1, y2, 4);
        AnalyticShirleyStage(background, data, step, y1, y2, first, last);
        break;
    case BG_KAPPA_SHIRLEY:
        LevelBackground(BG_MIN, background, data, first, last, y1, y2);
        KappaShirleyStage(background, data, step, y1, y2, first, last);
        break;
    case BG_SH_TOUGAARD: ShTougaardBackground(data, n, x0, step, background, first, last, y1, y2); break;
    case BG_NULL: ReferenceShapeBackground(background, data, x0, step, first, last); break;
    case BG_EXTRAPOLATE: ExtrapolateBackground(background, n, step, y1, y2, first, last); break;
    case BG_CLAESPAK: ClaesPakBackground(background, data, y1, y2, first, last); break;
    case BG_LIMITS:
        background[first] = y1;
        background[last] = y2;
        break;
    case BG_STEP_UP:
    case BG_FIXED_STEP_UP:
    case BG_EDGE_UP: StepUpBackground(background, n, x0, step, first, last); break;
    case BG_STEP_DOWN:
    case BG_FIXED_STEP_DOWN:
    case BG_EDGE_DOWN: StepDownBackground(background, n, x0, step, first, last); break;
    case BG_ENERGY_POWER: EnergyPowerBackground(background, x0, step, y1, first, last); break;
    case BG_COMPRESS_SHIRLEY:
    case BG_OFFSET_SHIRLEY: {
        // The step's width index from T0 in abscissa units.
        const double steps = std::floor(std::fabs(m_t0) / step);
        int k = last - static_cast<int>(std::min(steps, 1e9));
        if (k <= first)
            k = first + 1;
        CompressOffsetShirleyBackground(background, data, y1, y2, first, last, k,
                                        type == BG_COMPRESS_SHIRLEY ? 1 : 2);
        break;
    }
    case BG_FERMI: FermiBackground(background, n, x0, step, y2, first, last); break;
    case BG_QUADRATIC: QuadraticBackground(background, data, n, x0, step, y1, y2, first, last); break;
    case BG_REGRESSION: RegressionBackground(background, data, first, last, y1, y2, 1.0, 1.0); break;
    case BG_FULL_EXTRAPOLATE: FullExtrapolateBackground(background, n, y1, y2, first, last); break;
    case BG_REDUCED_SHIRLEY: ReducedShirleyBackground(background, data, y1, y2, first, last, x0, step); break;
    case BG_CURVED:
        if (!skip_curved)
            CurvedBackground(background, data, step, first, last);
        break;
    case BG_BRIGGS_GRANT: TougaardBackground(background, data, x0, step, first, last, true, y1, y2, 56); break;
    case BG_U2_TOUGAARD:
    case BG_U3_TOUGAARD:
        if (y1 > y2)
            TougaardBackground(background, data, x0, step, first, last, false, y1, y2, type);
        else
            LinearBackground(background, y1, y2, first, last);
        break;
    case BG_L3_TOUGAARD:
        if (ends.raw_y1 > ends.raw_y2)
            TougaardBackground(background, data, x0, step, first, last, false, ends.raw_y1, ends.raw_y2, type);
        else
            LinearBackground(background, y1, y2, first, last);
        break;
    case BG_HV_FUNCTION: HVFunctionBackground(background, n, x0, step, y1, y2, first, last); break;
    case BG_EXTRAP_LINEAR: ExtrapPolynomialBackground(1, background, data, n, step, first, last); break;
    case BG_EXTRAP_QUADRATIC: ExtrapPolynomialBackground(2, background, data, n, step, first, last); break;
    case BG_EXTRAP_BOTH_QUADRATIC: ExtrapPolynomialBackground(-2, background, data, n, step, first, last); break;
    case BG_POLY_REGRESSION: PolyRegressionBackground(background, data, n, first, last, step); break;
    case BG_BILINEAR:
    case BG_LEIS: RegressionBackground(background, data, first, last, y1, y2, x0, step); break;
    case BG_ITERATED_SHIRLEY: IteratedShirleyBackground(background, data, y1, y2, first, last); break;
    case BG_L_SHIRLEY:
        LShirleyBackground(background, data, n, ends.raw_y1, ends.raw_y2, first, last, x0, step);
        break;
    case BG_POWER_FIT: PowerFitBackground(background, data, n, first, last, x0, step); break;
    case BG_EXTRAP_SHIRLEY:
        ExtrapShirleyBackground(background, data, n, ends.raw_y1, ends.raw_y2, first, last, x0, step);
        break;
    case BG_FLEX_SHIRLEY: FlexShirleyBackground(background, data, n, y1, y2, first, last); break;
    default:
        // Added Tougaard types (second pass), block-level types (Default,
        // Smooth, Lock), loss series (block pass), Skip, Limit of Detection.
        break;
    }
}

bool CQuantRegion::ShTougaardBackground(const double* data, int n, double x0, double step, double* background,
                                        int first, int last, double y1, double y2)
{
    std::vector<double> tougaard;
    std::vector<double> residual;
    try {
        tougaard.assign(data, data + n);
        residual.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    TougaardBackground(tougaard.data(), data, x0, step, 0, n - 1, true, data[0], data[n - 1], 4);
    for (int i = 0; i < n; ++i)
        residual[static_cast<std::size_t>(i)] = data[i] - tougaard[static_cast<std::size_t>(i)];
    ShirleyBackground(background, residual.data(), y1 - tougaard[static_cast<std::size_t>(first)],
                      y2 - tougaard[static_cast<std::size_t>(last)], first, last);
    for (int i = first; i <= last; ++i)
        background[i] += tougaard[static_cast<std::size_t>(i)];
    return true;
}

bool CQuantRegion::CalculateBackgroundSecondPass(const double* data, int n, double x0, double step,
                                                 double* background)
{
    int first = 0, last = 0;
    if (data == nullptr || background == nullptr || !GetChannelRange(n, x0, step, first, last))
        return false;
    if (m_background_type < 0 || m_background_type >= kNumberOfBackgroundTypes)
        return false;
    EndValues ends;
    FindEndValues(data, n, first, last, ends);
    switch (m_background_type) {
    case BG_U_PLUS_TOUGAARD: AddCrossSectionTougaard(background, data, x0, step, first, last, ends.y1, ends.y2, 0); break;
    case BG_C_PLUS_TOUGAARD: AddCrossSectionTougaard(background, data, x0, step, first, last, ends.y1, ends.y2, 1); break;
    case BG_E_PLUS_TOUGAARD: AddCrossSectionTougaard(background, data, x0, step, first, last, ends.y1, ends.y2, 2); break;
    default: break;
    }
    return true;
}

bool CQuantRegion::CalculateBackgroundIrregular(const double* data, const double* abscissa, double offset, int n,
                                                double* background, bool keep_spline)
{
    ResetGeometry();
    if (data == nullptr || abscissa == nullptr || background == nullptr || n <= 1)
        return false;
    const bool ascending = abscissa[1] >= abscissa[0];
    const double origin = abscissa[0] + offset;
    std::vector<double> x, v;
    std::vector<int> c;
    int lo = -1, hi = -1;
    bool unsorted = false;
    for (int i = 0; i < n; ++i) {
        const double xi = abscissa[i] + offset;
        if (!(m_start <= xi && xi <= m_end))
            continue;
        x.push_back(xi);
        v.push_back(data[i]);
        c.push_back(i);
        if (lo < 0 || xi < abscissa[lo] + offset)
            lo = i;
        if (hi < 0 || xi > abscissa[hi] + offset)
            hi = i;
        // Any step against the scan's direction, not only one past its first
        // value, needs the lists sorted.
        const double previous = x.size() > 1 ? x[x.size() - 2] : origin;
        if ((ascending && (xi < origin || xi < previous)) || (!ascending && (xi > origin || xi > previous)))
            unsorted = true;
    }
    const int k = static_cast<int>(x.size());
    if (k < 3)
        return false;
    if (unsorted) {
        std::vector<int> order(static_cast<std::size_t>(k));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return x[static_cast<std::size_t>(a)] < x[static_cast<std::size_t>(b)];
        });
        std::vector<double> xs(x.size()), vs(v.size());
        std::vector<int> cs(c.size());
        for (int j = 0; j < k; ++j) {
            const auto o = static_cast<std::size_t>(order[static_cast<std::size_t>(j)]);
            xs[static_cast<std::size_t>(j)] = x[o];
            vs[static_cast<std::size_t>(j)] = v[o];
            cs[static_cast<std::size_t>(j)] = c[o];
        }
        x.swap(xs);
        v.swap(vs);
        c.swap(cs);
    } else if (!ascending) {
        std::reverse(x.begin(), x.end());
        std::reverse(v.begin(), v.end());
        std::reverse(c.begin(), c.end());
    }
    m_spline_range = {x.front(), x.back()};
    const int w = HalfWidth();
    EndValues ends;
    double y1 = data[lo];
    double y2 = data[hi];
    if (lo - w >= 0 && lo + w < n && hi - w >= 0 && hi + w < n) {
        m_start_window_edges = {abscissa[lo - w] + offset, abscissa[lo + w] + offset};
        m_end_window_edges = {abscissa[hi - w] + offset, abscissa[hi + w] + offset};
        if (w > 0) {
            for (int i = 1; i <= w; ++i) {
                y1 += data[lo + i] + data[lo - i];
                y2 += data[hi + i] + data[hi - i];
            }
            y1 /= 2 * w + 1;
            y2 /= 2 * w + 1;
        }
    }
    ends.raw_y1 = ends.y1 = y1;
    ends.raw_y2 = ends.y2 = y2;
    ApplyOffsets(ends);
    KeepingParametersFinite([&] {
        DispatchIrregular(data, abscissa, offset, n, background, x, v, c, std::min(lo, hi), std::max(lo, hi), ends,
                          keep_spline);
    });
    return true;
}

void CQuantRegion::DispatchIrregular(const double* data, const double* abscissa, double offset, int n,
                                     double* background, std::vector<double>& x, std::vector<double>& v,
                                     const std::vector<int>& c, int spline_first, int spline_last,
                                     const EndValues& ends, bool keep_spline)
{
    const double y1 = ends.y1;
    const double y2 = ends.y2;
    const int type = m_background_type;
    switch (type) {
    case BG_LINEAR: LinearBackgroundIrregular(background, n, x, c, y1, y2); break;
    case BG_SHIRLEY:
    case BG_CLAESPAK:
    case BG_ITERATED_SHIRLEY: ShirleyBackgroundIrregular(background, data, n, y1, y2, x, c); break;
    case BG_TOUGAARD:
    case BG_BRIGGS_GRANT: TougaardBackgroundIrregular(background, n, x, v, c, true, y1, y2, type); break;
    case BG_W_TOUGAARD:
    case BG_U_AL:
    case BG_U_SI:
    case BG_U_SIO2:
    case BG_U_GE:
    case BG_U_POLY:
    case BG_U4_TOUGAARD:
    case BG_C4_TOUGAARD:
    case BG_U3A_TOUGAARD: TougaardBackgroundIrregular(background, n, x, v, c, false, y1, y2, type); break;
    case BG_E_TOUGAARD:
    case BG_U2_TOUGAARD:
    case BG_U3_TOUGAARD:
        if (y1 > y2)
            TougaardBackgroundIrregular(background, n, x, v, c, false, y1, y2, type);
        else
            LinearBackgroundIrregular(background, n, x, c, y1, y2);
        break;
    case BG_L3_TOUGAARD:
        if (ends.raw_y1 > ends.raw_y2)
            TougaardBackgroundIrregular(background, n, x, v, c, false, ends.raw_y1, ends.raw_y2, type);
        else
            LinearBackgroundIrregular(background, n, x, c, y1, y2);
        break;
    case BG_MAX:
    case BG_MIN:
    case BG_MEAN:
    case BG_ZERO:
    case BG_SP2SP3:
    case BG_FWHM:
    case BG_FWHM_ZERO:
    case BG_MIN_LIMITS:
    case BG_D_PARAMETER:
    case BG_RETARDATION_RATIO: LevelBackgroundIrregular(type, background, n, x, v, c, y1, y2); break;
    case BG_SPLINE_LINEAR:
    case BG_SPLINE_RAMAN: {
        const double factor = type == BG_SPLINE_RAMAN ? 1.5 : 1.0;
        LinearBackgroundIrregular(background, n, x, c, factor * y1, factor * y2);
        if (!keep_spline)
            ApplySplineShape(background, spline_first, spline_last);
        break;
    }
    case BG_NULL: ReferenceShapeBackgroundIrregular(background, n, x, v, c); break;
    case BG_STEP_UP:
    case BG_FIXED_STEP_UP:
    case BG_EDGE_UP: StepUpBackgroundIrregular(background, n, x, c); break;
    case BG_STEP_DOWN:
    case BG_FIXED_STEP_DOWN:
    case BG_EDGE_DOWN: StepDownBackgroundIrregular(background, n, x, c); break;
    case BG_COMPRESS_SHIRLEY:
    case BG_OFFSET_SHIRLEY:
    case BG_EXTRAP_SHIRLEY:
        ExtrapShirleyBackgroundIrregular(background, n, ends.raw_y1, ends.raw_y2, x, v, c);
        break;
    case BG_REGRESSION:
    case BG_BILINEAR:
    case BG_LEIS: RegressionBackgroundIrregular(background, n, x, v, c, y1, y2); break;
    case BG_HV_FUNCTION: HVFunctionBackgroundIrregular(background, n, x, c, y1, y2); break;
    case BG_EXTRAP_LINEAR: ExtrapPolynomialBackgroundIrregular(1, background, abscissa, offset, n, x, v, c); break;
    case BG_EXTRAP_QUADRATIC:
        ExtrapPolynomialBackgroundIrregular(2, background, abscissa, offset, n, x, v, c);
        break;
    case BG_POLY_REGRESSION: PolyRegressionBackgroundIrregular(background, n, x, v, c); break;
    case BG_L_SHIRLEY: LShirleyBackgroundIrregular(background, n, x, v, c, ends.raw_y1, ends.raw_y2); break;
    case BG_POWER_FIT: PowerFitBackgroundIrregular(background, n, x, v, c); break;
    default:
        // No irregular computation for the other types.
        break;
    }
}
