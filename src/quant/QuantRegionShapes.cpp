// Analytic background shapes of a region over B, C, D and T0: steps,
// ramps, the Fermi edge, the line-shape step, power, quadratic, loss
// kernels and the six-knot spline.
#include "quant/QuantRegion.h"

#include "calculator/CalcAccum.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The base level of the Fermi edge, kept between calls of any region.
std::atomic<double> g_fermi_base{0.0};

// Passed as `base` to ask for the level stored earlier. It is compared exactly, so callers must
// hand over this very value.
constexpr double kFermiBaseKept = 1e200;
// Kelvin per electronvolt, which lets FermiValue take kt as a temperature: 0.1 eV above the edge
// at 300 gives an exponent of about 3.87.
constexpr double kElectronVoltInKelvin = 11605.0;

}  // namespace

double CQuantRegion::Erfc(double x)
{
    // The table is built once, on the first call, and then shared; C++ makes that initialisation
    // safe between threads.
    static const CCalcAccum table;
    return table.ErfcLookup(x);
}

// The step's erfc form at `offset` = (C - x) rising or (x - C) falling;
// `check` refuses a step outside the region or taller than the data.
double CQuantRegion::ErfcStepValue(double offset, bool check) const
{
    if (check) {
        const double range = m_max_data - m_min_data;
        // Two percent of slack is allowed on the height: a data range of 1000 accepts B up to
        // 1020.
        if (m_c < m_start || m_c > m_end || range < m_b - 0.02 * range)
            return kNoValue;
    }
    // Written as a negated comparison so that a width that is not a number is refused too.
    if (!(m_d > 1e-200))
        return kNoValue;
    return m_t0 + 0.5 * m_b * Erfc(offset / m_d);
}

double CQuantRegion::StepUpValue(double x, bool check) const
{
    return ErfcStepValue(m_c - x, check);
}

double CQuantRegion::StepDownValue(double x, bool check) const
{
    return ErfcStepValue(x - m_c, check);
}

// Uses its arguments alone, so the regression code can ask for a pure weight between 0 and 1 with
// b = 1 and t0 = 0.
double CQuantRegion::StepUnit(double x, double b, double c, double d, double t0)
{
    // The unit rising step of the blends; without a width it is a hard step.
    if (!(d > 1e-200))
        return t0 + b * (x > c ? 1.0 : (x < c ? 0.0 : 0.5));
    return t0 + 0.5 * b * Erfc((c - x) / d);
}

// A straight line through T0 + B/2 at C that spans B between C - D and C + D. With B = 100, C =
// 50, D = 2 and T0 = 10 the rising form gives 10 at 48 and 110 at 52. It is not cut off beyond
// those points.
double CQuantRegion::RampValue(double x) const
{
    if (!(m_d > 1e-200) || !(m_b > 1e-200))
        return kNoValue;
    const double a = BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kRisingStep) ? 0.5 : -0.5;
    return a * m_b * (x - m_c) / m_d + 0.5 * m_b + m_t0;
}

double CQuantRegion::RampDownValue(double x) const
{
    if (!(m_d > 1e-200) || !(m_b > 1e-200))
        return kNoValue;
    // Only the high side levels off, at T0; below C the line keeps climbing. RampUpValue is its
    // mirror image.
    if (x < m_c + std::fabs(m_d))
        return -0.5 * m_b * (x - m_c) / m_d + 0.5 * m_b + m_t0;
    return m_t0;
}

double CQuantRegion::RampUpValue(double x) const
{
    if (!(m_d > 1e-200) || !(m_b > 1e-200))
        return kNoValue;
    if (x > m_c - std::fabs(m_d))
        return -0.5 * m_b * (m_c - x) / m_d + 0.5 * m_b + m_t0;
    return m_t0;
}

double CQuantRegion::FermiValue(double x, double base, double kt) const
{
    // The stored base is shared by all regions, so a new one affects later calls on any of them.
    // It is stored even when the temperature test below returns early.
    if (base != kFermiBaseKept)
        g_fermi_base.store(base);
    if (kt <= 1e-200)
        return 1.0;
    const double e = std::exp(kElectronVoltInKelvin * (x - m_c - m_accumulated_shift - m_t0) / kt);
    return m_b / (e + 1.0) + g_fermi_base.load();
}

double CQuantRegion::VoigtStepValue(double x, bool check)
{
    if (check && (m_c < m_start || m_c > m_end || std::fabs(m_b) > 0.5))
        return kNoValue;
    if (!(m_d > 0.1 && m_d < 20.0 && m_t0 > 0.1 && m_t0 < 10.0))
        return kNoValue;
    const std::string text = qx::Format("VGT(%lg,%lg)", m_d, m_t0);
    // Parsing is skipped while the text matches. The flag alone would not do, because the
    // reference background puts other shapes into the same member. The %lg text carries six
    // significant digits, so smaller changes of D or T0 reuse the old shape.
    if (!(m_line_shape_valid && m_line_shape.GetText() == text))
        m_line_shape_valid = m_line_shape.SetFromText(text, true, false) ? 1 : 0;
    if (!m_line_shape_valid)
        return kNoValue;
    return (m_step_scale + m_b * m_step_scale) * IntegrateLineShapeTail(x - m_c) + m_step_base;
}

double CQuantRegion::PowerValue(double x) const
{
    return m_b * std::pow((x - m_t0) / m_c, m_d);
}

double CQuantRegion::QuadraticValue(double x, double offset) const
{
    const double u = x - m_c - offset;
    return m_t0 * u * u + m_d + m_b;
}

double CQuantRegion::TougaardKernel(double t) const
{
    // T0 acts as a threshold: there is no loss below it. The shifted form also measures t from T0,
    // so it starts from zero there; the unit form leaves out B and chooses its origin by
    // background type.
    if (t < m_t0)
        return 0.0;
    const double q = m_c - t * t;
    const double denominator = q * q + m_d * t * t;
    return denominator > 1e-200 ? m_b * t / denominator : 0.0;
}

double CQuantRegion::ShiftedTougaardKernel(double t) const
{
    if (t < m_t0)
        return 0.0;
    const double u = t - m_t0;
    const double q = m_c - u * u;
    const double denominator = q * q + m_d * u * u;
    return denominator > 1e-200 ? m_b * u / denominator : 0.0;
}

double CQuantRegion::GaussianLossFunction(double t) const
{
    if (m_c < 1e-20)
        return 0.0;
    const double a = (t - m_t0) / m_c;
    // The factor 1.06446 is the area of a Gaussian of unit height and unit full width at half
    // maximum, so B is the area of the peak and C its full width.
    const double peak = m_b / (1.06446 * m_c);
    const double g = peak * std::exp(-4.0 * std::log(2.0) * a * a);
    if (m_d > 0.0 && a > m_t0)
        return g + (peak - g) * std::exp(-m_d * std::fabs(a));
    return g;
}

double CQuantRegion::LossShapeFunction(double t) const
{
    // A valid line shape takes precedence, and B then multiplies its value directly. Otherwise the
    // Gaussian with area B is used.
    if (m_line_shape_valid) {
        if (m_c <= 0.0)
            return 0.0;
        return m_b * m_line_shape.EvaluateScaled(t, m_t0, m_c, 1.0);
    }
    if (m_c < 1e-20)
        return 0.0;
    const double a = (t - m_t0) / m_c;
    return m_b / (1.06446 * m_c) * std::exp(-4.0 * std::log(2.0) * a * a);
}

double CQuantRegion::UnitTougaardKernel(double t) const
{
    if (t < m_t0)
        return 0.0;
    const double u = m_background_type == BG_BA_VALUE ? t : t - m_t0;
    const double q = m_c - u * u;
    const double denominator = q * q + m_d * u * u;
    return denominator > 1e-200 ? u / denominator : 0.0;
}

double CQuantRegion::EvaluateSpline(double x) const
{
    const double range = m_spline_range[1] - m_spline_range[0];
    if (std::fabs(range) < 1e-200)
        return 0.0;
    const double u = (x - m_spline_range[0]) / range;
    // Both ends of the range count as outside and give 0. Within it, the factor 5 maps onto the
    // knots: x = 150 in a range of 100 to 200 is evaluated at 2.5.
    if (u < 1e-6 || u > 0.999999)
        return 0.0;
    const double value = m_background_spline.Evaluate(5.0 * u);
    // A spline never fitted stands for six zero knots.
    if (value == CCubicSpline::kUnfitted || value == CCubicSpline::kOutside)
        return 0.0;
    return value;
}

double CQuantRegion::IntegrateLineShapeTail(double x) const
{
    constexpr double kStep = 0.05;
    // The shape is summed only between -10 and 10, so an x of 10 or more gives 0 and one below -10
    // gives the full sum.
    const double start = std::max(x, -10.0);
    double sum = 0.0;
    for (int k = 0;; ++k) {
        const double t = start + kStep * k;
        if (!(t < 10.0))
            break;
        sum += m_line_shape.EvaluateScaled(t, 0.0, 1.0, 1.0);
    }
    return sum * kStep;
}

double CQuantRegion::GetStepFwhm() const
{
    // The slope of an error-function step is a Gaussian exp(-(x/D)^2), whose full width at half
    // maximum is about 1.665 D.
    return 2.0 * std::sqrt(std::log(2.0)) * m_d;
}

bool CQuantRegion::GetStepWidths(double& w1, double& w2) const
{
    if (m_b >= 1e-200) {
        w1 = w2 = std::fabs(m_d);
        return true;
    }
    w1 = w2 = 0.0;
    return false;
}
