/*
 * Keeps the state of one quantification region: its limits, its results with their errors, and the
 * four cross-section numbers B, C, D, T0, whose meaning depends on the background type. Flags
 * looked up by type code decide whether C follows a shift and whether the four numbers act as fit
 * parameters. Process-wide defaults sit beside the regions; they reach a region only through the
 * ApplyDefault methods, while the constructors read the quant settings instead.
 */
#include "quant/QuantRegion.h"

#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"
#include "settings/QuantSettings.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// Numbers can be atomics; the string needs the mutex, since copying it during an assignment from
// another thread would be a data race.
std::atomic<int> g_default_background_type{1};
std::atomic<int> g_default_average_width{1};
std::mutex g_default_text_mutex;
std::string g_default_cross_section_text = "0,-650,0,0";

}  // namespace

CQuantRegion::CQuantRegion()
{
    if (const CQuantSettings* settings = GetQuantSettings()) {
        m_background_type = settings->m_default_background_type;
        m_average_width_mode = settings->m_av_width_fit ? 1 : 0;
    }
}

// The caller's type wins over the default in the settings; only the averaging mode is taken from
// there.
CQuantRegion::CQuantRegion(int background_type) : m_background_type(background_type)
{
    if (const CQuantSettings* settings = GetQuantSettings())
        m_average_width_mode = settings->m_av_width_fit ? 1 : 0;
}

bool CQuantRegion::SetParameter(int code, double value)
{
    switch (code) {
    case PARAM_RSF: m_rsf = value; return true;
    case PARAM_START: m_start = value; return true;
    case PARAM_END: m_end = value; return true;
    case PARAM_START_OFFSET: m_start_offset = value; return true;
    case PARAM_END_OFFSET: m_end_offset = value; return true;
    case PARAM_AREA: m_area = value; return true;
    case PARAM_AREA_STDEV: m_area_stdev = value; return true;
    case PARAM_FWHM: m_fwhm = value; return true;
    case PARAM_POSITION: m_position = value; return true;
    case PARAM_PERCENT_CONC: m_percent_concentration = value; return true;
    case PARAM_MAX_HEIGHT: m_max_height = value; return true;
    case PARAM_MIN_HEIGHT: m_min_height = value; return true;
    case PARAM_PEAK_TO_PEAK_CONC: m_peak_to_peak_concentration = value; return true;
    default: return false;
    }
}

bool CQuantRegion::GetFormulaMass(const FormulaMass& formula_mass, double& mass, double& left_marker,
                                  std::string& name) const
{
    const double value = formula_mass(m_name);
    // Written as a negated test so that NaN is rejected along with zero and negative masses; the
    // outputs are then left untouched.
    if (!(value > 0.0))
        return false;
    mass = value;
    left_marker = m_left_marker;
    name = m_name;
    return true;
}

void CQuantRegion::GetCrossSection(double& b, double& c, double& d, double& t0) const
{
    b = m_b;
    c = m_c;
    d = m_d;
    t0 = m_t0;
}

void CQuantRegion::SetCrossSection(double b, double c, double d, double t0)
{
    m_b = b;
    m_c = c;
    m_d = d;
    m_t0 = t0;
}

void CQuantRegion::CopyCrossSectionFrom(const CQuantRegion* region)
{
    if (region != nullptr)
        SetCrossSection(region->m_b, region->m_c, region->m_d, region->m_t0);
}

bool CQuantRegion::SetCrossSectionFromText(const std::string& text)
{
    // Preloaded with the present values, so numbers missing from the text keep theirs: "5,7"
    // changes B and C, leaves D and T0, and still ends in FALSE.
    double v[4] = {m_b, m_c, m_d, m_t0};
    const int n = qx::Scan(text.c_str(), " %lg , %lg , %lg , %lg ", &v[0], &v[1], &v[2], &v[3]);
    if (n > 0) {
        m_b = v[0];
        m_c = v[1];
        m_d = v[2];
        m_t0 = v[3];
    }
    if (n == 4)
        return true;
    char c = 0;
    double factor = 0.0;
    // A leading # scales instead of sets: "# 2" doubles all four numbers.
    if (qx::Scan(text.c_str(), " %c %lg  ", &c, &factor) == 2 && c == '#') {
        m_b *= factor;
        m_c *= factor;
        m_d *= factor;
        m_t0 *= factor;
        return true;
    }
    return false;
}

int CQuantRegion::HalfWidth() const
{
    // A stored width of 1 gives 0 and 4 gives 3; zero or negative widths also give 0.
    return std::clamp(m_average_width - 1, 0, kMaxAverageWidth);
}

// With C = 100 and D = 2 a rising step gives 98, every other type 102.
double CQuantRegion::GetIntersectionPosition() const
{
    if (BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kRisingStep))
        return m_c - m_d;
    return m_c + m_d;
}

void CQuantRegion::ApplyShift(double x)
{
    // The running total lets RemoveShift undo several shifts at once: 0.5 and then 0.25 are taken
    // back as 0.75.
    m_accumulated_shift += x;
    m_start += x;
    m_end += x;
    m_position += x;
    if (BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kCentreMoves))
        m_c += x;
}

void CQuantRegion::RemoveShift()
{
    const double x = m_accumulated_shift;
    // The flag is read again here, so the type must be the one the shifts were applied under, or C
    // ends up displaced.
    if (BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kCentreMoves))
        m_c -= x;
    m_start -= x;
    m_end -= x;
    m_position -= x;
    m_accumulated_shift = 0.0;
}

// Subtracts, where ApplyShift adds, and leaves position, C and the accumulated shift alone, so
// RemoveShift does not undo it.
void CQuantRegion::OffsetLimits(double x)
{
    m_start -= x;
    m_end -= x;
}

bool CQuantRegion::SetBackgroundParameters(const std::vector<double>& values)
{
    if (values.size() != 6)
        return false;
    // Of six values 0..5, numbers 1 to 4 become B, C, D, T0; the first and last go only into the
    // spline, which is refitted for every type.
    if (BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kTakesParameters))
        SetCrossSection(values[1], values[2], values[3], values[4]);
    std::vector<double> x(6), y(6);
    for (int i = 0; i < 6; ++i) {
        x[static_cast<std::size_t>(i)] = i;
        y[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
    }
    m_background_spline.Fit(x, y);
    return true;
}

bool CQuantRegion::GetBackgroundParameters(std::vector<double>& values) const
{
    // The caller must size the vector to six beforehand; entries 0 and 5 always come back as zero.
    if (values.size() != 6)
        return false;
    std::fill(values.begin(), values.end(), 0.0);
    // Every type that takes the four parameters reports them: the spline
    // fit writes every region of the block back, and zeros read here would
    // wipe the parameters of the regions it does not fit (a Poly Regression
    // order, a Compress Shirley shape, the Curved passes and mode).
    if (BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kTakesParameters)) {
        values[1] = m_b;
        values[2] = m_c;
        values[3] = m_d;
        values[4] = m_t0;
    }
    return true;
}

void CQuantRegion::SetParameterErrors(double area_sd, double position_sd, double fwhm_sd)
{
    m_area_stdev = area_sd;
    m_position_stdev = position_sd;
    m_fwhm_stdev = fwhm_sd;
}

bool CQuantRegion::GetParameterErrors(double& area_sd, double& position_sd, double& fwhm_sd) const
{
    area_sd = m_area_stdev;
    position_sd = m_position_stdev;
    fwhm_sd = m_fwhm_stdev;
    return true;
}

void CQuantRegion::ClearParameterErrors()
{
    m_area_stdev = 0.0;
    m_position_stdev = 0.0;
    m_fwhm_stdev = 0.0;
    m_concentration_stdev = 0.0;
}

void CQuantRegion::SetDefaultBackgroundType(int type)
{
    g_default_background_type = type;
}

void CQuantRegion::SetDefaultCrossSectionText(const std::string& text)
{
    std::lock_guard lock(g_default_text_mutex);
    g_default_cross_section_text = text;
}

std::string CQuantRegion::GetDefaultCrossSectionText()
{
    // Returns a copy made under the lock; a reference would be read after the lock is released.
    std::lock_guard lock(g_default_text_mutex);
    return g_default_cross_section_text;
}

void CQuantRegion::SetDefaultAverageWidth(int stored_width)
{
    g_default_average_width = stored_width;
}

void CQuantRegion::ApplyDefaultBackgroundType()
{
    m_background_type = g_default_background_type;
    // Other types keep their present four numbers. The starting text gives B = 0, C = -650, D = 0,
    // T0 = 0.
    if (BackgroundTypeHas(m_background_type, BackgroundTypeInfo::kUnitCrossSection))
        SetCrossSectionFromText(GetDefaultCrossSectionText());
}

void CQuantRegion::ApplyDefaultAverageWidth()
{
    m_average_width = g_default_average_width;
}

int CQuantRegion::FindBackgroundType(const std::string& name)
{
    // Case and outer blanks of the typed name are ignored; the index of the first match is the
    // type code, -1 means none.
    const std::string wanted = qx::Trim(qx::ToLower(name));
    for (int i = 0; i < kNumberOfBackgroundTypes; ++i) {
        if (wanted == qx::ToLower(BackgroundTypeNames[i]))
            return i;
    }
    return -1;
}

CQuantRegion& theDefaultRegion()
{
    // Built on the first call, so it takes the settings as they are then; all callers share and
    // can change this one object.
    static CQuantRegion region;
    return region;
}
