// Backgrounds of fitted straight lines: Regression (one line), Bilinear
// (two window lines bridged or meeting), LEIS (two lines blended by an
// error-function step) and Power Fit, on regular scans and point lists.
#include "quant/QuantRegion.h"

#include "platform/Index.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using qx::At;

}  // namespace

// One line is fitted over the whole list first and serves as the result for plain regression, and
// also for Bilinear or LEIS when a window cannot be formed. The other two types fit separate lines
// to the two ends and then join or blend them.
bool CQuantRegion::RegressionBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                                 const std::vector<double>& v, const std::vector<int>& c, double y1,
                                                 double y2)
{
    const int k = static_cast<int>(x.size());
    if (background == nullptr || k < 2 || v.size() != x.size() || c.size() != x.size())
        return false;
    std::vector<double> d(x.size());
    // Distances are taken from the first point, so each intercept is the line's value at x[0].
    for (int j = 0; j < k; ++j)
        d[At(j)] = x[At(j)] - x[0];
    const auto write = [&](int j, double value) {
        if (c[At(j)] >= 0 && c[At(j)] < n)
            background[c[At(j)]] = value;
    };
    double a = 0.0, s = 0.0;
    FitLine(d.data(), v.data(), k, a, s);
    const int type = m_background_type;
    const int w = HalfWidth();
    bool usable = false;
    double al = 0.0, bl = 0.0, ar = 0.0, br = 0.0;
    int il = 0, ir = 0;
    if (type == BG_BILINEAR || type == BG_LEIS) {
        usable = true;
        // The window is a percentage of the points, rounded down: 50 points at 10 percent give 5,
        // so il is 4. Below three points no slope is fitted and the end level y1 is used as a flat
        // line, provided the list is longer than w + 1.
        const int nl = std::min(static_cast<int>(std::floor(k * m_start_offset / 100.0)), k);
        if (nl >= 3) {
            FitLine(d.data(), v.data(), nl, al, bl);
            m_left_marker = x[At(nl - 1)];
            il = nl - 1;
        } else if (w + 1 < k) {
            al = y1;
            m_left_marker = x[At(w + 1)];
            il = w + 1;
        } else {
            usable = false;
        }
        const int nr = std::min(static_cast<int>(std::floor(k * m_end_offset / 100.0)), k);
        if (nr >= 3) {
            // The slice keeps its distances from x[0], so ar is the right line carried back to
            // x[0]. The crossing formula below needs both lines to share that origin.
            FitLine(d.data() + (k - nr), v.data() + (k - nr), nr, ar, br);
            m_right_marker = x[At(k - nr)];
            ir = k - nr;
        } else if (w + 1 < k) {
            ar = y2;
            m_right_marker = x[At(k - w - 2)];
            ir = k - w - 1;
        } else {
            usable = false;
        }
    }
    if (usable && type == BG_BILINEAR) {
        m_c = m_left_marker;
        m_d = m_right_marker;
        // Where the two lines meet: with al = 10, bl = 0, ar = 30 and br = -2 the distance is
        // -(20) / -2 = 10, so B is x[0] + 10. Parallel lines have no crossing and give x[0].
        m_b = std::fabs(br - bl) <= 1e-37 ? x[0] : x[0] - (ar - al) / (br - bl);
        double vl = 0.0, vr = 0.0;
        for (int j = 0; j < il; ++j) {
            vl = al + bl * d[At(j)];
            write(j, vl);
        }
        // Counting down leaves vr at the value of point ir, where the bridge has to end. Where the
        // windows overlap, this second loop overwrites the left line.
        for (int j = k - 1; j >= ir; --j) {
            vr = ar + br * d[At(j)];
            write(j, vr);
        }
        if (0 <= il && il < ir && ir < k && std::fabs(x[At(ir)] - x[At(il)]) > 1e-200) {
            for (int j = il; j <= ir; ++j)
                write(j, vl + (x[At(j)] - x[At(il)]) * (vr - vl) / (x[At(ir)] - x[At(il)]));
        }
    } else if (usable && type == BG_LEIS) {
        for (int j = 0; j < k; ++j) {
            // C and D are inputs here, the centre and width of the step: weight 0 gives the left
            // line, weight 1 the right one.
            const double t = StepUnit(x[At(j)], 1.0, m_c, m_d, 0.0);
            write(j, (al + bl * d[At(j)]) * (1.0 - t) + (ar + br * d[At(j)]) * t);
        }
        // Since C and D hold the step, the window markers go into B and T0, unlike Bilinear, which
        // puts them into C and D.
        m_b = m_left_marker;
        m_t0 = m_right_marker;
    } else {
        for (int j = 0; j < k; ++j)
            write(j, a + s * d[At(j)]);
        // C is the slope, D the value at x = 0 and T0 the zero crossing. With x[0] = 100, a = 50
        // and s = -2, D is 250 and T0 is 125. A flat line has no crossing and gets T0 = 0.
        m_b = 0.0;
        m_c = s;
        m_d = a - x[0] * s;
        m_t0 = std::fabs(s) > 1e-200 ? x[0] - a / s : 0.0;
    }
    return true;
}

// Fits a straight line to ln v against ln x, so the intercept becomes the factor exp(a) and the
// slope the exponent. C, D and T0 are cleared before the checks, so a refused call leaves them at
// zero. Exactly two points return true without writing the background or setting the parameters.
bool CQuantRegion::PowerFitBackgroundIrregular(double* background, int n, const std::vector<double>& x,
                                               const std::vector<double>& v, const std::vector<int>& c)
{
    m_c = m_d = m_t0 = 0.0;
    const int k = static_cast<int>(x.size());
    if (background == nullptr || k <= 1 || v.size() != x.size() || c.size() != x.size())
        return false;
    for (int j = 0; j < k; ++j) {
        // One value of zero or below, in x or v, refuses the whole fit, because its logarithm
        // would be unusable.
        if (x[At(j)] < 1e-200 || v[At(j)] < 1e-200)
            return false;
    }
    std::vector<double> lx(x.size()), lv(x.size());
    for (int j = 0; j < k; ++j) {
        lx[At(j)] = std::log(x[At(j)]);
        lv[At(j)] = std::log(v[At(j)]);
    }
    double a = 0.0, b = 0.0;
    FitLine(lx.data(), lv.data(), k, a, b);
    if (k > 2) {
        for (int j = 0; j < k; ++j) {
            if (c[At(j)] >= 0 && c[At(j)] < n)
                background[c[At(j)]] = std::exp(a) * std::pow(x[At(j)], b);
        }
        m_c = std::exp(a);
        m_d = b;
        m_t0 = 0.0;
        if (m_c > 1e-200 && std::fabs(m_d) > 1e-200) {
            // T0 is the abscissa at which the curve reaches the level B, which is only read here:
            // B = 8, C = 2 and D = 2 give 2, as 2 * 2^2 = 8. A root that is not finite becomes 0.
            const double t0 = std::pow(m_b / m_c, 1.0 / m_d);
            m_t0 = std::isfinite(t0) ? t0 : 0.0;
        }
    }
    return true;
}

bool CQuantRegion::PowerFitBackground(double* background, const double* data, int n, int first, int last, double x0,
                                      double step)
{
    if (background == nullptr || data == nullptr || last < first || last - first + 1 < 2)
        return false;
    std::vector<double> x, v;
    std::vector<int> c;
    // Channels are passed on as absolute numbers, so the list form writes straight into the
    // caller's array.
    for (int k = first; k <= last; ++k) {
        x.push_back(x0 + k * step);
        v.push_back(data[k]);
        c.push_back(k);
    }
    return PowerFitBackgroundIrregular(background, n, x, v, c);
}

// The regular-scan form works in channels: the fits use indices from 0 within their window, so a0
// belongs to `first` and b0 to `start_trailing`. Every fit comes before the first write to the
// background, so a failed one leaves the array as it was, though the left marker may already have
// moved.
bool CQuantRegion::RegressionBackground(double* background, const double* data, int first, int last, double y1,
                                        double y2, double x0, double step)
{
    const int m = last - first + 1;
    if (background == nullptr || data == nullptr || last < first || m < 2)
        return false;
    std::vector<double> index(At(m));
    for (int i = 0; i < m; ++i)
        index[At(i)] = i;
    double c0 = 0.0, c1 = 0.0;
    if (!FitLine(index.data(), data + first, m, c0, c1))
        return false;
    const int type = m_background_type;
    const int w = StoredWidth();
    bool leading = false;
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    int end_leading = first, start_trailing = last;
    if (type == BG_BILINEAR || type == BG_LEIS) {
        const int nl = std::min(static_cast<int>(std::floor(m * m_start_offset / 100.0)), m);
        // A leading window that covers the whole region leaves `leading` false. The single line
        // then stays as the background, and B, C, D and T0 keep their values.
        if (first + nl <= last) {
            leading = true;
            if (nl >= 3) {
                if (!FitLine(index.data(), data + first, nl, a0, a1))
                    return false;
                end_leading = first + nl - 1;
                m_left_marker = x0 + (first + nl - 1) * step;
            } else {
                a0 = y1;
                a1 = 0.0;
                end_leading = std::min(first + w, last);
                m_left_marker = x0 + (first + w) * step;
            }
        }
        const int nr = std::min(static_cast<int>(std::floor(m * m_end_offset / 100.0)), m);
        // For channels 100 to 149 and an end offset of 20 the window has 10 channels and begins at
        // 140.
        const int jr = nr == 0 ? last : last - nr + 1;
        if (nr >= 3) {
            if (!FitLine(index.data(), data + jr, nr, b0, b1))
                return false;
            start_trailing = jr;
            m_right_marker = x0 + jr * step;
        } else {
            b0 = y2;
            b1 = 0.0;
            start_trailing = std::max(last - w, first);
            m_right_marker = x0 + (last - w) * step;
        }
    }
    // The overall line is laid down for every type; Bilinear and LEIS write over it below.
    for (int i = 0; i < m; ++i)
        background[first + i] = c0 + c1 * i;
    if (type == BG_REGRESSION) {
        m_b = 0.0;
        m_c = c1;
        m_d = c0;
        // T0 is a channel number here and D the value at `first`, whereas the list form gives both
        // in terms of the abscissa. With first = 10, c0 = 40 and c1 = -2, T0 is 30.
        m_t0 = std::fabs(c1) > 1e-200 ? first - c0 / c1 : 0.0;
    } else if (type == BG_BILINEAR && leading) {
        m_c = m_left_marker;
        m_d = m_right_marker;
        for (int k = first; k <= end_leading; ++k)
            background[k] = a0 + a1 * (k - first);
        for (int k = start_trailing; k <= last; ++k)
            background[k] = b0 + b1 * (k - start_trailing);
        // Only separated windows leave a gap to bridge; overlapping ones have covered every
        // channel, the trailing line last.
        if (start_trailing > end_leading) {
            const double from = background[end_leading];
            const double to = background[start_trailing];
            for (int k = end_leading + 1; k < start_trailing; ++k)
                background[k] = from + (to - from) * (k - end_leading) / (start_trailing - end_leading);
        }
        const double d = b1 - a1;
        // The slopes are compared relative to their size, so that nearly parallel lines do not
        // yield a huge, meaningless crossing; B then falls back to `first`.
        if (std::fabs(d) <= 1e-9 * (std::fabs(a1) + std::fabs(b1)) ||
            (std::fabs(a1) <= 1e-200 && std::fabs(b1) <= 1e-200))
            m_b = first;
        else
            m_b = -((b0 - a0) - b1 * start_trailing + a1 * first) / d;
        // With a stored width above 1 the bridge gives way to the two lines extended to their
        // crossing.
        if (w > 1) {
            // The clamp keeps a far-off crossing within the range of int before the conversion.
            const int kx = static_cast<int>(std::clamp(std::trunc(m_b), -1e9, 1e9));
            for (int k = first; k <= std::min(kx, last); ++k)
                background[k] = a0 + a1 * (k - first);
            // A crossing more than one channel before the region skips both loops, so the bridged
            // form stays. One beyond `last` leaves the leading line throughout.
            if (kx + 1 >= first) {
                for (int k = kx + 1; k <= last; ++k)
                    background[k] = b0 + b1 * (k - start_trailing);
            }
        }
    } else if (type == BG_LEIS && leading) {
        for (int k = first; k <= last; ++k) {
            const double x = x0 + k * step;
            const double t = StepUnit(x, 1.0, m_c, m_d, 0.0);
            background[k] = (a0 + a1 * (k - first)) * (1.0 - t) + (b0 + b1 * (k - start_trailing)) * t;
        }
        m_b = m_left_marker;
        m_t0 = m_right_marker;
    }
    return true;
}
