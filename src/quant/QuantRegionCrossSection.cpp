// Tougaard backgrounds with loss functions the region defines itself: the
// cross sections of B, C, D and T0 (plain and shifted), a Gaussian loss peak
// and a line-shape loss from the tag, their added second-pass form, and the
// formulas of U PC Tougaard.
#include "quant/QuantRegion.h"

#include "calculator/FormulaCalc.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Work arrays of a cross-section background over channels first..last: the
// base under the data (linear when rising, else flat at y2), the data above
// it (clipped at 0 when `clip`), and room for the kernel and its integral.
struct CrossSectionWork {
    std::vector<double> base, excess, kernel, integral;

    bool Prepare(const double* data, int first, int last, double y1, double y2, bool clip)
    {
        const std::size_t m = static_cast<std::size_t>(last - first + 1);
        try {
            base.resize(m);
            excess.resize(m);
            kernel.resize(m);
            integral.resize(m);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const bool rising = y1 < y2;
        for (int k = 0; k < last - first + 1; ++k) {
            const std::size_t at = static_cast<std::size_t>(k);
            base[at] = rising ? y1 + k * (y2 - y1) / (last - first) : y2;
            excess[at] = clip ? std::max(data[first + k] - base[at], 0.0) : data[first + k] - base[at];
        }
        return true;
    }
};

// Scales background[first..last] about `level` so that its first value
// becomes y1, and gives the factor; false, with nothing changed, when the
// first value is not above level by more than `margin`.
bool RescaleToStart(double* background, int first, int last, double level, double y1, double margin, double& factor)
{
    if (!(background[first] - level > margin))
        return false;
    factor = (y1 - level) / (background[first] - level);
    for (int k = first; k <= last; ++k)
        background[k] = (background[k] - level) * factor + level;
    return true;
}

}  // namespace

void CQuantRegion::CrossSectionIntegral(int mode, double step, const std::vector<double>& excess,
                                        std::vector<double>& kernel, std::vector<double>& integral) const
{
    const int m = static_cast<int>(kernel.size());
    for (int j = 0; j < m; ++j)
        kernel[static_cast<std::size_t>(j)] = CrossSectionLoss(mode, j * step);
    LossIntegral(excess.data(), kernel, m, step, integral.data());
}

double CQuantRegion::CrossSectionLoss(int mode, double t) const
{
    switch (mode) {
    case 0: return TougaardKernel(t);
    case 1: return ShiftedTougaardKernel(t);
    case 2: return GaussianLossFunction(t);
    default: return LossShapeFunction(t);
    }
}

bool CQuantRegion::CrossSectionTougaardBackground(double* background, const double* data, double x0, double step,
                                                  int first, int last, double y1, double y2, int mode)
{
    (void)x0;
    if (background == nullptr || data == nullptr || first >= last)
        return false;
    CrossSectionWork w;
    if (!w.Prepare(data, first, last, y1, y2, true))
        return false;
    const int m = last - first + 1;
    const bool rising = y1 < y2;
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    if (mode == 3) {
        std::string tag = qx::ToUpper(m_tag);
        tag.erase(std::remove(tag.begin(), tag.end(), '~'), tag.end());
        m_tag = tag;
        m_line_shape_valid = m_line_shape.SetFromText(tag, true, false) ? 1 : 0;
        if (!m_line_shape_valid)
            m_tag = "~" + tag;
        if (!rising)
            m_b = 1.0;
    }
    // E Tougaard rescaled to the end values: the integral is taken at B = 1
    // and the rescale factor stored, so that B does not change from one
    // computation to the next.
    const bool rescale_e = mode == 2 && m_d == -1.0;
    if (rescale_e)
        m_b = 1.0;
    CrossSectionIntegral(mode, step, w.excess, w.kernel, w.integral);
    for (int k = 0; k < m; ++k)
        background[first + k] = w.integral[idx(k)] + w.base[idx(k)];
    if (rescale_e) {
        const double level = rising ? *std::min_element(data + first, data + last + 1) : y2;
        RescaleToStart(background, first, last, level, y1, 1e-20, m_b);
    }
    if (mode == 3 && !rising && !RescaleToStart(background, first, last, y2, y1, 1e-200, m_b) && m_d >= 0.0)
        m_d = 0.0;
    return true;
}

bool CQuantRegion::AddCrossSectionTougaard(double* background, const double* data, double x0, double step, int first,
                                           int last, double y1, double y2, int mode)
{
    (void)x0;
    if (background == nullptr || data == nullptr || first >= last)
        return false;
    CrossSectionWork w;
    if (!w.Prepare(data, first, last, y1, y2, false))
        return false;
    const int m = last - first + 1;
    const bool rising = y1 < y2;
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    CrossSectionIntegral(std::min(mode, 2), step, w.excess, w.kernel, w.integral);
    for (int k = 0; k < m; ++k)
        background[first + k] += rising ? w.integral[idx(k)] + w.base[idx(k)] - y2 : w.integral[idx(k)];
    return true;
}

bool CQuantRegion::EvaluateCrossSectionFormulas()
{
    // "B formula, C formula, D formula, value": a comma counts only where it
    // is not the first character of what remains.
    std::string formulas[3];
    std::string rest = m_tag;
    std::string value = rest;
    int found = 0;
    for (; found < 3; ++found) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos || comma == 0)
            break;
        formulas[found] = qx::Trim(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
    }
    value = rest;
    double* targets[3] = {&m_b, &m_c, &m_d};
    for (int i = 0; i < 3; ++i) {
        *targets[i] = 1.0;
        std::string formula = i < found ? formulas[i] : std::string();
        if (formula.empty())
            continue;
        qx::ReplaceAll(formula, "x", value);
        CFormulaCalc calc(formula);
        if (calc.Evaluate({value})) {
            const double result = calc.GetScalarResult();
            // A formula without a finite value leaves its parameter at 1.
            if (std::isfinite(result))
                *targets[i] = result;
        }
    }
    return true;
}
