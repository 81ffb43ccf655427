// Loss-series backgrounds (B Value, B:A Value, C Value, D Value): the first,
// second and third inelastic-loss orders of a peak estimate with the region's
// normalised cross section, scaled or fitted against the data.
#include "quant/QuantRegion.h"

#include "platform/Index.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

using qx::At;

// Truncation is toward zero, so -1.7 selects -1 and 0.9 selects 0. The clamp keeps the cast within
// the range of int.
int WriteMode(double b)
{
    return static_cast<int>(std::clamp(std::trunc(b), -1e9, 1e9));
}

}  // namespace

// The input is left alone and a new vector returned, so a caller can assign the result back to its
// own argument and step from one loss order to the next.
std::vector<double> CQuantRegion::ApplyLossOperator(const std::vector<double>& values,
                                                     const std::vector<double>& kernel, double step, double norm)
{
    // (A * K)_k = step sum_{l >= k} A_l K[l - k] / N over the region's channels.
    std::vector<double> out(values.size());
    LossIntegral(values.data(), kernel, static_cast<int>(values.size()), step, out.data());
    for (double& value : out)
        value /= norm;
    return out;
}

// The kernel samples are left undivided; the returned norm must go to ApplyLossOperator, which
// divides by it.
double CQuantRegion::PrepareLossSeries(const double* peak, int first, int last, double step,
                                       std::vector<double>& kernel, std::vector<double>& l0) const
{
    // The normalised cross section sampled at the channel losses, and the
    // peak estimate normalised to unit area over the region.
    const int m = last - first + 1;
    kernel.resize(At(m));
    l0.resize(At(m));
    double norm = 0.0;
    // Sums 301 samples from 0 to 150 at a spacing of 0.5, then multiplies by the spacing to get
    // the area. The range is fixed, so the norm does not depend on the region's length or step.
    for (int i = 0; i <= 300; ++i)
        norm += UnitTougaardKernel(0.5 * i);
    norm *= 0.5;
    if (norm < 1e-200)
        norm = 1.0;
    for (int j = 0; j < m; ++j)
        kernel[At(j)] = UnitTougaardKernel(j * step);
    double total = 0.0;
    // Negative peak values count as zero, both in the area and in l0, so they cannot feed negative
    // intensity into the loss orders.
    for (int k = first; k <= last; ++k)
        total += std::max(peak[k], 0.0);
    total *= step;
    if (total < 1e-200)
        total = 1.0;
    for (int k = 0; k < m; ++k)
        l0[At(k)] = std::max(peak[first + k], 0.0) / total;
    return norm;
}

bool CQuantRegion::GetBValuePoint(const double* data, int n, double x0, double step, int& kb, double& ib) const
{
    if (data == nullptr || step < 1e-20 || n <= 1)
        return false;
    // Takes the first channel at or above m_end - m_b. With m_end = 295, m_b = 5, x0 = 280 and
    // step 0.5 that is channel 20.
    const double channel = std::ceil((m_end - m_b - x0) / step);
    // The negated form also rejects NaN, for which both comparisons are false. On this path ib is
    // not set.
    if (!(channel >= 0.0 && channel <= n - 1)) {
        kb = 0;
        return false;
    }
    kb = static_cast<int>(channel);
    const int half = StoredWidth() - 1;
    ib = data[kb];
    // A stored width of 3 gives half = 2 and a mean of five channels. Where the window would leave
    // the array, the single channel's value stands.
    if (kb - half >= 0 && kb + half < n) {
        for (int i = 1; i <= half; ++i)
            ib += data[kb + i] + data[kb - i];
        ib /= 2 * half + 1;
    }
    return true;
}

// Builds a three-order loss curve, scales it to meet the data at the curve's maximum and puts it
// on a sloping base line through the B point. The kb and ib arguments are what GetBValuePoint
// yields.
bool CQuantRegion::BValueBackground(const double* peak, double* background, const double* data, double x0,
                                    double step, int first, int last, int kb, double y1, double y2, double ib,
                                    double dwell)
{
    (void)x0;
    (void)y1;
    // The base line runs from the B point to the last channel: a B point on
    // the last channel has none.
    if (peak == nullptr || background == nullptr || data == nullptr || first >= last || kb == last)
        return false;
    const int m = last - first + 1;
    std::vector<double> kernel, l0;
    const double norm = PrepareLossSeries(peak, first, last, step, kernel, l0);
    const double factor = m_start_offset;
    std::vector<double> series = ApplyLossOperator(l0, kernel, step, norm);
    std::vector<double> sum = series;
    // Each pass multiplies by the factor before applying the operator again, so the sum is L1 + f
    // L2 + f^2 L3. A factor of 0.5 weights the orders 1, 0.5 and 0.25.
    for (int order = 0; order < 2; ++order) {
        for (double& value : series)
            value *= factor;
        series = ApplyLossOperator(series, kernel, step, norm);
        for (int k = 0; k < m; ++k)
            sum[At(k)] += series[At(k)];
    }
    for (int k = 0; k < m; ++k)
        background[first + k] = sum[At(k)];
    int km = last;
    for (int k = first; k < last; ++k) {
        if (background[k] > background[km])
            km = k;
    }
    const int half = StoredWidth() - 1;
    double im = data[km];
    // Here the averaging window must fit inside the region, not merely inside the array.
    if (km - half >= first && km + half <= last) {
        for (int i = 1; i <= half; ++i)
            im += data[km + i] + data[km - i];
        im /= 2 * half + 1;
    }
    // The line equals ib at kb and y2 at last; channels before kb lie on its extension.
    const auto base = [&](int k) { return ib + (k - kb) * (y2 - ib) / (last - kb); };
    double scale = 0.0;
    // With averaged data of 500, a base of 200 and a curve height of 0.1, the scale is 3000. Data
    // below the base gives 0, leaving the base line alone.
    if (background[km] > 1e-200)
        scale = std::max((im - base(km)) / background[km], 0.0);
    m_loss_series_amplitude = scale / dwell;
    for (int k = first; k <= last; ++k)
        background[k] = scale * background[k] + base(k);
    return true;
}

bool CQuantRegion::LossSeriesBackground(const double* peak, double* background, const double* data, double x0,
                                        double step, int first, int last, double y1, double y2, double dwell,
                                        bool first_pass)
{
    (void)x0;
    (void)y1;
    return LossSeries(peak, background, data, step, first, last, y2, dwell, first_pass, false);
}

bool CQuantRegion::DValueBackground(const double* peak, double* background, const double* data, double x0,
                                    double step, int first, int last, double y1, double y2, double dwell,
                                    bool first_pass)
{
    (void)x0;
    (void)y1;
    return LossSeries(peak, background, data, step, first, last, y2, dwell, first_pass, true);
}

// Fits the data above a base with the three loss orders and writes the part selected by the mode.
// The base is y2, or for the D value the curve already in background, which is therefore not
// cleared.
bool CQuantRegion::LossSeries(const double* peak, double* background, const double* data, double step, int first,
                              int last, double y2, double dwell, bool first_pass, bool d_value)
{
    if (peak == nullptr || background == nullptr || data == nullptr || first >= last)
        return false;
    const int m = last - first + 1;
    if (!d_value)
        std::fill(background + first, background + last + 1, 0.0);
    std::vector<double> kernel, l0;
    const double norm = PrepareLossSeries(peak, first, last, step, kernel, l0);
    const std::vector<double> l1 = ApplyLossOperator(l0, kernel, step, norm);
    const std::vector<double> l2 = ApplyLossOperator(l1, kernel, step, norm);
    const std::vector<double> l3 = ApplyLossOperator(l2, kernel, step, norm);

    int kp = m - 1;
    for (int i = 0; i < m; ++i) {
        if (l1[At(i)] > l1[At(kp)])
            kp = i;
    }
    // The fit covers the channels before kc, where the first order, past its maximum, falls below
    // a tenth of it, or a fifth for the D value. A maximum of 0.05 gives thresholds of 0.005 and
    // 0.01. Without such a channel, kc stays at the last one.
    const double threshold = (d_value ? 0.2 : 0.1) * l1[At(kp)];
    int kc = m - 1;
    for (int i = kp; i < m; ++i) {
        if (l1[At(i)] < threshold) {
            kc = i;
            break;
        }
    }

    double c1 = 0.0, c2 = 0.0, c3 = 0.0;
    // At least four points are needed for three unknowns. Shorter ranges keep all coefficients at
    // zero.
    if (kc > 3) {
        std::vector<double> y(At(kc));
        for (int i = 0; i < kc; ++i)
            y[At(i)] = data[first + i] - (d_value ? background[first + i] : y2);
        const auto fit = [&](int terms, std::vector<double>& p) {
            std::vector<std::vector<double>> columns(At(terms));
            const std::vector<double>* orders[3] = {&l1, &l2, &l3};
            for (int t = 0; t < terms; ++t)
                columns[At(t)].assign(orders[t]->begin(), orders[t]->begin() + kc);
            // The result can be ignored: a failed solve leaves zeros in p, so the test on p[0]
            // rejects it.
            LeastSquares(columns, y, p);
            return p[0] > 0.0;
        };
        std::vector<double> p;
        if (fit(3, p)) {
            c1 = p[0];
            c2 = p[1];
            c3 = p[2];
        }
        // Negative higher orders trigger a refit with fewer terms. Coefficients 2, -0.5 and 0.3,
        // for instance, lead to a two-term fit, which is accepted if its first coefficient is
        // positive.
        if (c2 < 0.0 || c3 < 0.0) {
            if (fit(2, p)) {
                c1 = p[0];
                c2 = p[1];
                c3 = 0.0;
            }
            if (c2 < 0.0) {
                if (d_value) {
                    if (fit(1, p)) {
                        c1 = p[0];
                        c2 = c3 = 0.0;
                    }
                } else {
                    // Instead of a one-term fit, the first order is scaled to meet the data at its
                    // own maximum.
                    c1 = l1[At(kp)] > 1e-200 ? (data[first + kp] - y2) / l1[At(kp)] : 0.0;
                    c2 = c3 = 0.0;
                }
            }
        }
    }
    m_loss_series_amplitude = c1 / dwell;

    // The first pass always uses the plain series; later passes let m_b select a single order, or
    // 0 for the mode that adds the peak or, for the D value, fills in data.
    const int mode = first_pass ? 1 : WriteMode(m_b);
    for (int i = 0; i < m; ++i) {
        const int k = first + i;
        const double series = c1 * l1[At(i)] + c2 * l2[At(i)] + c3 * l3[At(i)];
        double value = 0.0;
        switch (mode) {
        case -3: value = c3 * l3[At(i)]; break;
        case -2: value = c2 * l2[At(i)]; break;
        case -1: value = c1 * l1[At(i)]; break;
        case 0: value = d_value ? series : series + peak[k]; break;
        default: value = series; break;
        }
        if (d_value)
            background[k] += value;
        else
            background[k] = value + y2;
        // Beyond the fitted range the background equals the data, so their difference there is
        // zero.
        if (d_value && mode == 0 && i > kc)
            background[k] = data[k];
    }
    // Up to the first order's maximum, the first pass replaces the series by the data or by the
    // peak on its base.
    if (first_pass && first + kp <= last) {
        for (int k = first; k <= first + kp; ++k)
            background[k] = d_value ? data[k] : peak[k] + y2;
    }
    if (d_value && !first_pass && mode == 0 && first + kc <= last) {
        int q = 0;
        double sum = 0.0;
        // Squared residuals are weighted by 1 / data, so channels without positive data are left
        // out of both the sum and the count. The result replaces the region's tag.
        for (int k = first; k <= first + kc; ++k) {
            if (data[k] > 1e-200) {
                sum += (data[k] - background[k]) * (data[k] - background[k]) / data[k];
                ++q;
            }
        }
        const double sigma = q > 1 ? std::sqrt(sum / (q - 1)) : 0.0;
        m_tag = qx::Format("StDev : %lg", sigma);
    }
    return true;
}
