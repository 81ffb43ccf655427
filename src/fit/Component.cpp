/*
 * Holds one component of a fit, with its area, width and position, their limits and links, and its
 * line shape, and derives curves, hit tests and concentrations from them. A link is the index of
 * another component, negative when the parameter is free; the Accumulate methods each take one
 * step along such a chain and leave the walking to the caller. While the position is linked, its
 * two limits serve as distances below and above it rather than as absolute bounds. The line shape
 * exists both as text and in parsed form, and parsing can be put off at construction and done
 * later by TabulateDeferredShape or ResolveLineShape.
 */
#include "fit/Component.h"

#include "settings/DecimalSettings.h"
#include "settings/DisplaySettings.h"
#include "settings/FitSettings.h"
#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

CComponent::CComponent()
{
    const CFitSettings* settings = GetFitSettings();
    m_lineshape_text = settings != nullptr ? settings->m_default_line_shape : std::string("GL(30)");
    m_lineshape.SetFromText(m_lineshape_text, true, false);
}

// Keeps only the text in the shape and sets the flag, which avoids parsing a shape that
// ResolveLineShape may soon replace.
CComponent::CComponent(DeferShape) : m_lineshape(CLineShape::Untabulated{})
{
    const CFitSettings* settings = GetFitSettings();
    m_lineshape_text = settings != nullptr ? settings->m_default_line_shape : std::string("GL(30)");
    m_lineshape.m_text = m_lineshape_text;
    m_shape_deferred = true;
}

void CComponent::TabulateDeferredShape() const
{
    m_shape_deferred = false;
    // The text must be moved out first, since the next assignment replaces the object that holds
    // it.
    const std::string text = std::move(m_lineshape.m_text);
    m_lineshape = CLineShape();
    m_lineshape.SetFromText(text, true, false);
}

bool CComponent::CopyValues(const CComponent& source, bool write_back)
{
    // Read before the assignment below, which would overwrite them; this also keeps the source
    // values valid when source is this same object.
    const double own_min = m_position_min;
    const double own_max = m_position_max;
    const int own_link = m_position_link;
    const double own_offset = m_position_link_offset;
    const double source_position = source.m_position;
    const double source_min = source.m_position_min;
    const double source_max = source.m_position_max;
    // A distance of zero on either side means that there is no window.
    const bool source_window = source.m_position_link >= 0 && source_min != 0.0 && source_max != 0.0;

    if (this != &source)
        *this = source;
    if (!write_back) {
        if (source_window) {
            m_position = source_position;
            m_position_min = source_position - source_min;
            m_position_max = source_position + source_max;
            m_position_link = -1;
        }
    } else if (own_link >= 0 && own_min != 0.0 && own_max != 0.0) {
        m_position = source_position;
        m_position_min = own_min;
        m_position_max = own_max;
        m_position_link = own_link;
        m_position_link_offset = own_offset;
    }
    return true;
}

// Stores the value without checking it against limits or links; SetAreaInLimits and its siblings
// do that. second_value matters only for the limit codes, as the upper limit.
bool CComponent::SetParameter(int code, double value, double second_value)
{
    switch (code) {
    case PARAM_RSF: m_rsf = value; return true;
    case PARAM_AREA: m_area = value; return true;
    case PARAM_AREA_LIMITS: m_area_min = value; m_area_max = second_value; return true;
    case PARAM_FWHM: m_fwhm = value; return true;
    case PARAM_FWHM_LIMITS: m_fwhm_min = value; m_fwhm_max = second_value; return true;
    case PARAM_POSITION: m_position = value; return true;
    case PARAM_POSITION_LIMITS: m_position_min = value; m_position_max = second_value; return true;
    // Accepted but not stored, because the asymmetry is derived from the line shape, as
    // GetParameter shows.
    case PARAM_ASYMMETRY: return true;
    case PARAM_PERCENT_CONC: m_percent_conc = value; return true;
    default: return false;
    }
}

bool CComponent::GetParameter(int code, double& value) const
{
    switch (code) {
    case PARAM_RSF: value = m_rsf; return true;
    case PARAM_AREA: value = m_area; return true;
    case PARAM_FWHM: value = m_fwhm; return true;
    case PARAM_POSITION: value = m_position; return true;
    case PARAM_ASYMMETRY: value = Shape().GetAsymmetryIndex(); return true;
    case PARAM_PERCENT_CONC: value = m_percent_conc; return true;
    default: return false;
    }
}

// A negative index frees the parameter. link_value is a factor for the area and an offset for the
// position; for the width, m_fwhm_link_mode decides how it is used.
bool CComponent::SetLink(int code, double link_value, int index)
{
    switch (code) {
    case PARAM_AREA: m_area_link = index; m_area_link_factor = link_value; return true;
    case PARAM_FWHM: m_fwhm_link = index; m_fwhm_link_value = link_value; return true;
    case PARAM_POSITION: m_position_link = index; m_position_link_offset = link_value; return true;
    default: return false;
    }
}

// Changes only the target and keeps the stored factor, offset or width value.
bool CComponent::SetLinkIndex(int code, int index)
{
    switch (code) {
    case PARAM_AREA: m_area_link = index; return true;
    case PARAM_FWHM: m_fwhm_link = index; return true;
    case PARAM_POSITION: m_position_link = index; return true;
    default: return false;
    }
}

// Each line-break character becomes one space, so "\r\n" leaves two. The pair "*)" is split, so
// "a*)" becomes "a* )".
void CComponent::MakeLineSafe(std::string& text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    qx::ReplaceAll(text, "*)", "* )");
}

void CComponent::SetName(const std::string& name)
{
    m_name = name;
    MakeLineSafe(m_name);
}

void CComponent::SetTag(const std::string& tag)
{
    m_tag = tag;
    MakeLineSafe(m_tag);
}

bool CComponent::GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const
{
    area_sd = m_area_stdev;
    position_sd = m_position_stdev;
    fwhm_sd = m_fwhm_stdev;
    return true;
}

bool CComponent::ClearErrors()
{
    m_area_stdev = 0.0;
    m_position_stdev = 0.0;
    m_fwhm_stdev = 0.0;
    m_percent_conc_stdev = 0.0;
    return true;
}

// While a report about a rejected text is present, it takes precedence over the text of the shape
// in use.
const std::string& CComponent::GetParsedLineShapeText() const
{
    return m_rejected_lineshape_report.empty() ? Shape().m_text : m_rejected_lineshape_report;
}

// ---- Limits and clamps --------------------------------------------------

namespace {

// Equal limits mean that the parameter is fixed, so the result is true even when the value sits
// exactly on them.
bool Outside(double value, double lower, double upper)
{
    return value < lower || value > upper || lower == upper;
}

// The limits themselves are allowed. The test is written in the negative so that NaN is refused
// too, and a refusal leaves the parameter untouched.
bool StoreInLimits(double& parameter, double x, double lower, double upper, int link)
{
    if (link >= 0 || !(lower <= x && x <= upper))
        return false;
    parameter = x;
    return true;
}

// Always writes y; the result is true when x was passed on unchanged. A linked parameter is not
// limited here, since its value follows from another component.
bool Clamp(double x, double& y, double lower, double upper, int link)
{
    y = x;
    if (link >= 0)
        return true;
    if (x < lower) {
        y = lower;
        return false;
    }
    if (x > upper) {
        y = upper;
        return false;
    }
    return true;
}

}  // namespace

double CComponent::GetAreaLimitRange() const { return std::fabs(m_area_min - m_area_max); }
double CComponent::GetFwhmLimitRange() const { return std::fabs(m_fwhm_min - m_fwhm_max); }
double CComponent::GetPositionLimitRange() const { return std::fabs(m_position_min - m_position_max); }
bool CComponent::IsAreaOutsideOrFixed() const { return Outside(m_area, m_area_min, m_area_max); }
bool CComponent::IsFwhmOutsideOrFixed() const { return Outside(m_fwhm, m_fwhm_min, m_fwhm_max); }
bool CComponent::IsPositionOutsideOrFixed() const { return Outside(m_position, m_position_min, m_position_max); }

bool CComponent::SetAreaInLimits(double x)
{
    return StoreInLimits(m_area, x, m_area_min, m_area_max, m_area_link);
}

bool CComponent::SetFwhmInLimits(double x)
{
    return StoreInLimits(m_fwhm, x, m_fwhm_min, m_fwhm_max, m_fwhm_link);
}

bool CComponent::SetPositionInLimits(double x)
{
    return StoreInLimits(m_position, x, m_position_min, m_position_max, m_position_link);
}

bool CComponent::ClampFwhm(double x, double& y) const
{
    return Clamp(x, y, m_fwhm_min, m_fwhm_max, m_fwhm_link);
}

bool CComponent::ClampPosition(double x, double& y) const
{
    return Clamp(x, y, m_position_min, m_position_max, m_position_link);
}

// Here x is an area divided by scale. The comparison is made in area units and the limit is
// converted back: with limits 100 to 500 and scale 50, x = 1 stands for 50 and y becomes 2, while
// x = 20 stands for 1000 and y becomes 10.
bool CComponent::ClampArea(double x, double& y, double scale) const
{
    y = x;
    // Without a usable scale no limit can be expressed in scaled units.
    if (m_area_link >= 0 || !(std::fabs(scale) > 1e-300) || !std::isfinite(scale))
        return true;
    if (m_area_min > x * scale) {
        y = m_area_min / scale;
        return false;
    }
    if (x * scale > m_area_max) {
        y = m_area_max / scale;
        return false;
    }
    return true;
}

// The equal limits make IsFwhmOutsideOrFixed true, so the width counts as fixed at 1.
void CComponent::ResetFwhm()
{
    m_fwhm = 1.0;
    m_fwhm_min = 1.0;
    m_fwhm_max = 1.0;
}

// ---- Links --------------------------------------------------------------

bool CComponent::AccumulatePositionLink(int start, double& accumulator, int& next) const
{
    // The caller starts with 0 and goes on to component next until it is negative. An offset of
    // 1.5 linked to a free component at 284 adds up to 285.5. False means that the chain has come
    // back to start.
    next = m_position_link;
    if (next < 0) {
        accumulator += m_position;
        return true;
    }
    if (next == start)
        return false;
    accumulator += m_position_link_offset;
    return true;
}

// Works as a product, so the accumulator has to start at 1: a factor of 0.5 linked to a free area
// of 2000 gives 1000.
bool CComponent::AccumulateAreaLink(int start, double& accumulator, int& next) const
{
    next = m_area_link;
    if (next < 0) {
        accumulator *= m_area;
        return true;
    }
    if (next == start)
        return false;
    accumulator *= m_area_link_factor;
    return true;
}

bool CComponent::AccumulateFwhmLink(int start, double& accumulator, int& next) const
{
    next = m_fwhm_link;
    if (next >= 0 && next == start)
        return false;
    // The mode of the component being visited decides whether its value is added (0) or multiplied
    // (1); with another mode the accumulator stays as it is.
    const double value = next < 0 ? m_fwhm : m_fwhm_link_value;
    if (m_fwhm_link_mode == 0)
        accumulator += value;
    else if (m_fwhm_link_mode == 1)
        accumulator *= value;
    return true;
}

// Expects a real index: free parameters hold a negative link, so a negative argument could match
// them.
bool CComponent::IsLinkedTo(int index) const
{
    return m_position_link == index || m_fwhm_link == index || m_area_link == index;
}

// Keeps links on the same components once the list has closed up: after removal of 2, a link to 3
// becomes 2 and a link to 1 stays. A link to the removed component itself is not touched, so the
// caller has to deal with it.
void CComponent::RebaseLinksAfterRemoval(int index)
{
    for (int* link : {&m_position_link, &m_fwhm_link, &m_area_link})
        if (*link >= 0 && *link > index)
            --*link;
}

int CComponent::GetAreaSumTermIndex(int i) const
{
    if (i < 0 || i >= GetAreaSumTermCount())
        return -1;
    return m_area_sum_index[static_cast<std::size_t>(i)];
}

// The factor list is checked separately, as it may be shorter than the index list.
double CComponent::GetAreaSumTermFactor(int i) const
{
    if (i < 0 || i >= GetAreaSumTermCount() || i >= static_cast<int>(m_area_sum_factor.size()))
        return -1.0;
    return m_area_sum_factor[static_cast<std::size_t>(i)];
}

// ---- Shifts and moves ---------------------------------------------------

void CComponent::ApplyShift(double s)
{
    // Shifts add up here, so that one RemoveShift undoes them all.
    m_shift += s;
    m_position += s;
    // Limits of a linked position are distances, which a shift does not alter.
    if (m_position_link < 0) {
        m_position_min += s;
        m_position_max += s;
    }
}

void CComponent::RemoveShift()
{
    m_position -= m_shift;
    // This matches ApplyShift only if the position has not been linked or freed in between.
    if (m_position_link < 0) {
        m_position_min -= m_shift;
        m_position_max -= m_shift;
    }
    m_shift = 0.0;
}

// Moves the position down by d without recording it in m_shift, so RemoveShift will not undo it. A
// linked position loses its window.
void CComponent::ShiftPosition(double d)
{
    m_position -= d;
    m_position_min -= d;
    m_position_max -= d;
    if (m_position_link >= 0) {
        m_position_min = 0.0;
        m_position_max = 0.0;
    }
}

// Slides the window up by x relative to the position: distances 0.2 and 0.3 with x = 0.1 become
// 0.1 and 0.4. A side that falls below 1e-4 is set to 0, which CopyValues takes as no window.
void CComponent::ShiftPositionLinkWindow(double x)
{
    m_position_min -= x;
    m_position_max += x;
    if (m_position_min < 1e-4)
        m_position_min = 0.0;
    if (m_position_max < 1e-4)
        m_position_max = 0.0;
}

void CComponent::NegateArea()
{
    m_area = -m_area;
    m_area_min = -m_area_min;
    m_area_max = -m_area_max;
    // Negation reverses the order of the limits: 100 to 500 becomes -100 to -500 and is swapped to
    // -500 to -100.
    if (m_area_min > m_area_max)
        std::swap(m_area_min, m_area_max);
}

// ---- Evaluation -----------------------------------------------------------

double CComponent::GetWidthAtFraction(double f) const
{
    return Shape().GetWidthAtFraction(f);
}

namespace {

// The position of the step term "K(" after the first character, or npos.
std::size_t FindStepTerm(const std::string& text)
{
    if (text.size() < 2)
        return std::string::npos;
    // The search starts at the second character, so a "K(" that opens the text is not taken as a
    // step term.
    return text.find("K(", 1);
}

}  // namespace

bool CComponent::HasStepBackground() const
{
    return FindStepTerm(m_lineshape_text) != std::string::npos;
}

// Adds to each point from first to last the component's integral from there to the end of the
// data, times a weight taken from the step term. The curve is evaluated over the whole array even
// for a short range, because each integral runs to the last point.
bool CComponent::AddStepBackground(double* values, int first, int last, int count, double start, double step,
                                   double scale) const
{
    if (count <= 0 || values == nullptr)
        return false;
    // A text without a step term leaves all three at zero, so the weight is zero as well.
    double k0 = 0.0, k1 = 0.0, k2 = 0.0;
    const std::size_t at = FindStepTerm(m_lineshape_text);
    if (at != std::string::npos)
        qx::Scan(m_lineshape_text.c_str() + at, "K( %lg , %lg , %lg ", &k0, &k1, &k2);

    const auto n = static_cast<std::size_t>(count);
    std::vector<double> peak(n);
    std::vector<double> integral(n);
    for (std::size_t i = 0; i < n; ++i)
        peak[i] = GetPeakValue(start + static_cast<double>(i) * step) * scale;
    // Trapezoid integral of the component from point i to the last point.
    double sum = 0.0;
    for (std::size_t i = n; i-- > 0;) {
        sum += peak[i];
        // The running sum less half of both end points is the trapezoid rule: peaks 1, 3, 2 with
        // step 1 give 6 - 1.5 = 4.5 at the first point and 0 at the last.
        integral[i] = (sum - (peak[i] + peak[n - 1]) / 2.0) * step;
    }
    // The range is clipped to the array; if nothing remains, no value changes and the result is
    // still true.
    const int from = std::max(first, 0);
    const int to = std::min(last, count - 1);
    for (int j = from; j <= to; ++j) {
        const double t = start + j * step - m_position;
        // From the position upwards the weight is constant at k0; below it, it is k0 - k1 * t + k2
        // * t * t, which joins on at t = 0. With 0.1, 0.01, 0.001 and t = -2 it is 0.124.
        const double w = t < 0.0 ? k0 + t * (k2 * t - k1) : k0;
        values[j] += w * integral[static_cast<std::size_t>(j)];
    }
    return true;
}

// Returns 0 for a miss, 1 near the height at the centre and 2 further down. The point must first
// lie close to the curve at x.
int CComponent::HitTest(double x, double y, const CBlockTransform& transform) const
{
    const double y0 = transform.ScaleOrdinate(GetPeakValue(x));
    const CDisplaySettings* settings = GetDisplaySettings();
    const double k = settings != nullptr ? settings->GetFontUnitFactor() : 2.54;
    const int p = static_cast<int>(std::floor(12.0 * k + 0.5));
    // The difference of two converted points turns a screen distance into ordinate units. Its sign
    // depends on the direction of the axis, hence the min and max below.
    const double tol = transform.ClientToY(p) - transform.ClientToY(0);
    if (!(std::fabs(y0) > 1e-20))
        return 0;
    const double lower = std::min(y0 - tol, y0 + tol);
    const double upper = std::max(y0 - tol, y0 + tol);
    if (!(y >= lower && y <= upper))
        return 0;
    const double h = transform.ScaleOrdinate(GetCentreHeight());
    const double d = std::fabs(h - y);
    // For a height of 100, y = 85 is 15 away and gives 1, y = 50 gives 2, and y = 10 is 90 away
    // and gives 0.
    if (d < 0.2 * std::fabs(h))
        return 1;
    if (d < 0.8 * std::fabs(h))
        return 2;
    return 0;
}

// The list serves as a store of parsed shapes keyed by their text, so components with the same
// text are parsed once and then copied.
void CComponent::ResolveLineShape(std::vector<CLineShape>& list, const CLineShapeDataFile* data)
{
    for (const CLineShape& shape : list)
        if (shape.m_text == m_lineshape_text) {
            m_lineshape = shape;
            m_shape_deferred = false;
            return;
        }
    // A text that does not parse leaves the shape as it was; it is not
    // listed, since its entry could never be found again.
    CLineShape trial;
    // Parsing into a separate object keeps a failed attempt from damaging m_lineshape.
    if (!trial.SetFromText(m_lineshape_text, true, false, data)) {
        Shape();
        return;
    }
    m_lineshape = std::move(trial);
    m_shape_deferred = false;
    list.push_back(m_lineshape);
}

// ---- Quantification -------------------------------------------------------

bool CComponent::CalculatePercentConcentration(double total)
{
    // Cleared first, so that a failure leaves 0 and not an old result.
    m_percent_conc = 0.0;
    const double c = m_rsf * m_correction;
    if (std::fabs(total) < 1e-300 || std::fabs(m_rsf) < 1e-200 || !(std::fabs(c) > 1e-300))
        return false;
    // For the shares to add up to 100, total has to be the sum of area / (rsf * correction) over
    // the components. Area 2000, RSF 2 and correction 1 give 1000, which is 25 percent of a total
    // of 4000.
    m_percent_conc = m_area / c / total * 100.0;
    return true;
}

void CComponent::CalculatePercentConcStdev(double total, double variance_sum)
{
    m_percent_conc_stdev = 0.0;
    const double c = m_rsf * m_correction;
    if (!(total > 1e-200) || !(std::fabs(c) > 1e-200))
        return;
    const double e = m_area / c;
    const double sigma = m_area_stdev / c;
    const double v = sigma * sigma;
    // Error propagation for e / total, where e is also part of total. The component's own variance
    // is taken out of variance_sum and weighted by total - e instead. With e = 1000, total = 4000,
    // sigma = 100 and variance_sum = 50000, q is 1.3e11 and s about 2.253.
    const double q = e * e * (variance_sum - v) + (total - e) * (total - e) * v;
    // Catches NaN and a variance_sum too small to contain the component's own variance.
    if (!(q >= 0.0))
        return;
    double s = 100.0 * std::sqrt(q) / (total * total);
    const CDecimalSettings* settings = GetDecimalSettings();
    const int n = settings != nullptr ? settings->GetStdevDecimalPlaces() : -1;
    if (n >= 1 && n <= 8) {
        const double scale = std::pow(10.0, n);
        // Rounds up, so a small deviation does not turn into zero: 2.253 with two places becomes
        // 2.26.
        s = std::ceil(s * scale) / scale;
    }
    m_percent_conc_stdev = s;
}

bool CComponent::FormatPercentConcStdev(std::string& text) const
{
    const CDecimalSettings* settings = GetDecimalSettings();
    // Uses the decimal places of the concentration, not those of the deviation; outside 0 to 8 it
    // falls back to three.
    const int n = settings != nullptr ? settings->GetConcentrationDecimalPlaces() : -1;
    if (n >= 0 && n <= 8)
        text = qx::Format("%.*lf", n, m_percent_conc_stdev);
    else
        text = qx::Format("%.3lf", m_percent_conc_stdev);
    return true;
}

// Counts like spreadsheet columns: 0 is A, 25 is Z, 26 is AA and 701 is ZZ, the last label with
// two letters.
bool CComponent::GetLetterLabel(int index, std::string& text)
{
    text.clear();
    if (index < 0 || index > 701)
        return false;
    if (index < 26) {
        text.push_back(static_cast<char>('A' + index));
    } else {
        text.push_back(static_cast<char>(64 + index / 26));
        text.push_back(static_cast<char>('A' + index % 26));
    }
    return true;
}

// Measures the full width at the given fraction of the peak height on the evaluated curve and
// returns it in units of the FWHM parameter. A result of 0 means that it could not be determined.
double CComponent::GetWidthRatioAtFraction(double fraction) const
{
    const double F = m_fwhm;
    if (!(fraction > 0.0 && fraction < 1.0) || !(F > 0.0) || !std::isfinite(F) || !std::isfinite(m_position))
        return 0.0;
    // The shape's own peak (asymmetric shapes peak away from the position),
    // sampled finely within three FWHM.
    double peak_x = m_position, peak = GetPeakValue(m_position);
    constexpr int kSamples = 300;
    for (int i = -kSamples; i <= kSamples; ++i) {
        // The samples lie a hundredth of the FWHM apart.
        const double x = m_position + 3.0 * F * i / kSamples;
        const double v = GetPeakValue(x);
        if (v > peak)
            peak = v, peak_x = x;
    }
    if (!(peak > 0.0) || !std::isfinite(peak))
        return 0.0;
    const double level = fraction * peak;
    // Each side: step out until below the level, then bisect the crossing.
    const auto crossing = [&](double direction) {
        // From here on inside stays at or above the level, while outside ends up below it, which
        // is what the bisection needs.
        double inside = peak_x, outside = peak_x;
        constexpr int kSteps = 4000;  // out to 200 FWHM
        int k = 1;
        for (; k <= kSteps; ++k) {
            outside = peak_x + direction * F * k / 20.0;
            if (GetPeakValue(outside) < level)
                break;
            inside = outside;
        }
        if (k > kSteps)
            return std::numeric_limits<double>::quiet_NaN();
        // Sixty halvings of a bracket a twentieth of the FWHM wide bring it down to the precision
        // of a double.
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (inside + outside);
            (GetPeakValue(mid) < level ? outside : inside) = mid;
        }
        return 0.5 * (inside + outside);
    };
    const double width = crossing(1.0) - crossing(-1.0);
    return std::isfinite(width) && width > 0.0 ? width / F : 0.0;
}
