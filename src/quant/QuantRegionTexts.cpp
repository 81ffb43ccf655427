// Region-table texts of a region: row names, shown and typed texts, report
// texts with decimal places, background-type names and labels, tag values.
#include "quant/QuantRegion.h"

#include "settings/DecimalSettings.h"
#include "geometry/BlockTransform.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/BackgroundTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Names the table rows and converts region fields to and from their texts. A row number is the
// position in this table and also the case number in GetFieldText, SetFieldText and
// GetFieldTextForReport, so inserting or moving a name means changing those switches too. Abscissa
// values pass through a mapping on the way: to display units when shown, back to data units when
// typed. The report form starts from the table text and replaces it where decimal settings apply.
const char* const RegionTableRowNames[kNumberOfRegionRows + 1] = {
    "Name", "R.S.F.", "Start", "End", "BG Type", "Av. Width", "St. Offset", "End Offset", "Cross Section", "Tag",
    "Area", "Std Dev Area", "fwhm", "Position", "% Concentr.", "Max Height", "Min Height", "Peak to Peak %Conc",
    "EndOfList",
};

// The size is fixed by the constant: an extra name does not compile, while a missing one leaves a
// null pointer in the last place.
const char* const ComponentTableRowNames[kNumberOfComponentRows + 1] = {
    "Name", "R.S.F.", "Line Shape", "Area", "Area Constr.", "fwhm", "fwhm Constr.", "Position", "Pos. Constr.",
    "Tag", "Comp Index", "Asymmetry Index", "% Concentr.", "EndOfList",
};

const char* const TagReportKeywords[kNumberOfTagKeywords + 1] = {
    "%mass", "position", "binding", "fwhm", "height", "raw area cpsev", "corrected area", "tofsims",
    "element/transition", "block", "stdev position", "stdev fwhm", "stdev raw area cpsev", "EndOfList",
};

namespace {

// The precision is passed as an argument; callers check its range first.
std::string FormatPlaces(int places, double value)
{
    return qx::Format("%.*lf", places, value);
}

double MapAbscissa(const CQuantRegion::AbscissaMapping& mapping, double x)
{
    // An empty mapping means that the abscissa is used unchanged.
    return mapping ? mapping(x) : x;
}

}  // namespace

// Takes the text by value, so the in-place change made by CComponent does not reach the caller's
// string.
std::string CQuantRegion::MakeLineSafe(std::string text)
{
    CComponent::MakeLineSafe(text);
    return text;
}

std::string CQuantRegion::GetFieldName(int row)
{
    if (row < 0 || row >= kNumberOfRegionRows)
        return "Bad field";
    return RegionTableRowNames[row];
}

// Returns true for every row. An unknown row, or a background type outside the table, shows only
// as the text "Bad Field".
bool CQuantRegion::GetFieldText(int row, std::string& text, const AbscissaMapping& to_display) const
{
    text = "Bad Field";
    switch (row) {
    case 0: text = m_name; break;
    case 1:
        text = qx::Format("%lg", m_rsf);
        // Gives whole numbers a decimal part, so 1 is shown as "1.0" while 0.25 stays as it is.
        if (text.find('.') == std::string::npos)
            text += ".0";
        break;
    case 2: text = qx::Format("%lg", MapAbscissa(to_display, m_start)); break;
    case 3: text = qx::Format("%lg", MapAbscissa(to_display, m_end)); break;
    case 4:
        if (m_background_type >= 0 && m_background_type < kNumberOfBackgroundTypes)
            text = BackgroundTypeNames[m_background_type];
        break;
    // The stored width is one more than the shown one; SetFieldText adds the one back, so a typed
    // 3 is stored as 4 and shown as 3.
    case 5: text = qx::Format("%d", m_average_width - 1); break;
    case 6: text = qx::Format("%lg", m_start_offset); break;
    case 7: text = qx::Format("%lg", m_end_offset); break;
    case 8: text = qx::Format("%lg , %lg , %lg , %lg", m_b, m_c, m_d, m_t0); break;
    case 9: text = m_tag; break;
    // Small areas keep more decimals: 9.87654 is shown as 9.8765 and 123.456 as 123.5.
    case 10: text = qx::Format(std::fabs(m_area) < 10.0 ? "%.4lf" : "%.1lf", m_area); break;
    case 11: text = qx::Format("%lg", m_area_stdev); break;
    case 12: text = qx::Format("%lg", m_fwhm); break;
    case 13: text = qx::Format("%.4lf", MapAbscissa(to_display, m_position)); break;
    case 14: text = qx::Format("%.2lf", m_percent_concentration); break;
    case 15: text = qx::Format("%.1lf", m_max_height); break;
    case 16: text = qx::Format("%.1lf", m_min_height); break;
    case 17: text = qx::Format("%.2lf", m_peak_to_peak_concentration); break;
    default: break;
    }
    return true;
}

bool CQuantRegion::GetFieldTextToBuffer(int row, char* buffer, int length, const AbscissaMapping& to_display) const
{
    std::string text;
    GetFieldText(row, text, to_display);
    // The terminating zero needs a place too, so a length of 5 holds at most four characters. A
    // text that does not fit is refused whole, with the buffer untouched.
    if (buffer == nullptr || length <= 0 || static_cast<int>(text.size()) >= length)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

CQuantRegion::AbscissaMapping CQuantRegion::DisplayMapping(const CBlockTransform& transform)
{
    // The mapping holds a reference, so it must not outlive the transform. The overloads below use
    // it only within a single call.
    return [&transform](double x) { return transform.ToDataX(x); };
}

CQuantRegion::AbscissaMapping CQuantRegion::TypedMapping(const CBlockTransform& transform)
{
    // The inverse of the transform's abscissa mapping: a reversal is its own
    // inverse, a rescale maps the target interval back onto the source.
    return [&transform](double x) {
        if (transform.m_rescale_x) {
            // With a source of 0 to 10 and a target of 100 to 200, a typed 150 becomes 0 + 10 * 50
            // / 100 = 5. A target without extent cannot be inverted, so x is returned as typed.
            const double span = transform.m_rescale_to_x2 - transform.m_rescale_to_x1;
            if (std::fabs(span) < 1e-100)
                return x;
            return transform.m_rescale_from_x1 + (transform.m_rescale_from_x2 - transform.m_rescale_from_x1) *
                                                     (x - transform.m_rescale_to_x1) / span;
        }
        return transform.m_reverse_x ? transform.m_reverse_offset - x : x;
    };
}

bool CQuantRegion::GetFieldText(int row, std::string& text, const CBlockTransform& transform) const
{
    return GetFieldText(row, text, DisplayMapping(transform));
}

bool CQuantRegion::SetFieldText(int row, const std::string& text, const CBlockTransform& transform)
{
    return SetFieldText(row, text, TypedMapping(transform));
}

// Accepts the name, the short form or the alias in either letter case; the first matching entry
// gives the code, and -1 means that none matched.
int CQuantRegion::ParseBackgroundType(const std::string& text)
{
    for (const BackgroundTypeInfo& type : BackgroundTypeTable()) {
        if (qx::EqualsNoCase(text, type.name) || qx::EqualsNoCase(text, type.short_form) ||
            (type.alias != nullptr && qx::EqualsNoCase(text, type.alias)))
            return type.code;
    }
    return -1;
}

// Parses a typed text into the field of its row and returns false if it is refused. Only rows 0 to
// 9 can be typed; the later ones are refused.
bool CQuantRegion::SetFieldText(int row, const std::string& text, const AbscissaMapping& to_data)
{
    // An empty text is meaningful only for the tag, which it resets.
    if (text.empty()) {
        if (row != 9)
            return false;
        m_tag = "NoTag";
        return true;
    }
    double value = 0.0;
    switch (row) {
    case 0: m_name = MakeLineSafe(text); return true;
    case 1:
        if (!qx::ParseDoublePrefix(text, value))
            return false;
        m_rsf = value;
        return true;
    case 2:
    case 3: {
        // Either row accepts a pair "a , b" that sets both ends; a single number sets only the
        // row's own end. Both numbers are checked before anything is stored, so a refused text
        // leaves the interval alone.
        double a = 0.0, b = 0.0;
        const int count = qx::Scan(text.c_str(), "%lg , %lg", &a, &b);
        if (count < 1 || !std::isfinite(a) || (count == 2 && !std::isfinite(b)))
            return false;
        if (count == 2) {
            m_start = MapAbscissa(to_data, a);
            m_end = MapAbscissa(to_data, b);
        } else if (row == 2) {
            m_start = MapAbscissa(to_data, a);
        } else {
            m_end = MapAbscissa(to_data, a);
        }
        // Keeps m_start <= m_end after the mapping, which may itself reverse the order. With 10 to
        // 20 stored, typing 30 as the start gives 20 to 30.
        if (m_start > m_end)
            std::swap(m_start, m_end);
        return true;
    }
    case 4: {
        const int code = ParseBackgroundType(text);
        if (code < 0)
            return false;
        m_background_type = code;
        // Clears shape values left from another type, which have other meanings here. In
        // CompressOffsetShirleyBackground zeros mean no scaling and no blending; m_t0 is kept.
        if (code == BG_COMPRESS_SHIRLEY || code == BG_OFFSET_SHIRLEY)
            m_b = m_c = m_d = 0.0;
        return true;
    }
    // Fractions are cut off, so 3.7 counts as 3. The limit is applied while the value is still a
    // double, because converting one too large for an int is undefined.
    case 5: {
        if (!qx::ParseDoublePrefix(text, value) || value < 0.0)
            return false;
        // "%d" of w; a width beyond the largest accepted one is limited to it.
        m_average_width = static_cast<int>(std::min(std::trunc(value), static_cast<double>(kMaxAverageWidth))) + 1;
        return true;
    }
    case 6:
    case 7: {
        double& offset = row == 6 ? m_start_offset : m_end_offset;
        const bool ok = qx::ParseDoublePrefix(text, value);
        if (ok)
            offset = value;
        // Runs even when the text is refused, so the stored offset ends within 0 to 100 either
        // way; a typed 150 becomes 100.
        offset = std::clamp(offset, 0.0, 100.0);
        return ok;
    }
    case 8: {
        // All four values are saved because the parser sets the members directly. If one of them
        // ends up not finite, the whole set is restored.
        const double saved[4] = {m_b, m_c, m_d, m_t0};
        const bool ok = SetCrossSectionFromText(text);
        if (!std::isfinite(m_b) || !std::isfinite(m_c) || !std::isfinite(m_d) || !std::isfinite(m_t0)) {
            SetCrossSection(saved[0], saved[1], saved[2], saved[3]);
            return false;
        }
        return ok;
    }
    case 9: {
        const std::string tag = MakeLineSafe(qx::Trim(text));
        // A tag of blanks only is treated like an empty one.
        m_tag = tag.empty() ? "NoTag" : tag;
        return true;
    }
    default: return false;
    }
}

// Starts from the table text, then applies the user's decimal places. A setting outside its range
// leaves the general text in place. Rows 19 to 21 have no table text and read "Bad Field" unless
// the settings supply one.
bool CQuantRegion::GetFieldTextForReport(int row, std::string& text, const AbscissaMapping& to_display,
                                         const AbscissaMapping& to_mass) const
{
    if (row >= 19 && row <= 21)
        text = "Bad Field";
    else
        GetFieldText(row, text, to_display);
    if (row == 12)
        text = qx::Format("%lg", m_fwhm);
    else if (row == 13)
        text = qx::Format("%lg", MapAbscissa(to_display, m_position));
    const CDecimalSettings* settings = GetDecimalSettings();
    if (settings == nullptr)
        return true;
    const auto in_range = [](int n, int high) { return n >= 0 && n <= high; };
    // A given mass mapping switches the width and position rows to the mass scale.
    const bool tof = static_cast<bool>(to_mass);
    switch (row) {
    case 10:
        if (in_range(settings->m_decimals_area, 8))
            text = FormatPlaces(settings->m_decimals_area, m_area);
        break;
    case 11:
        if (in_range(settings->m_decimals_area, 8))
            text = FormatPlaces(settings->m_decimals_area, m_area_stdev);
        break;
    case 12:
        if (in_range(settings->m_decimals_fwhm, 8)) {
            // A width cannot be mapped by itself unless the mapping is linear, so both markers are
            // mapped and then subtracted.
            const double value =
                tof ? to_mass(m_right_marker) - to_mass(m_left_marker) : m_fwhm;
            text = FormatPlaces(settings->m_decimals_fwhm, value);
        }
        break;
    case 13:
        if (in_range(settings->m_decimals_position, 8)) {
            const double value = tof ? to_mass(m_position) : MapAbscissa(to_display, m_position);
            text = FormatPlaces(settings->m_decimals_position, value);
        }
        break;
    case 14:
        if (in_range(settings->m_decimals_concentration, 8))
            text = FormatPlaces(settings->m_decimals_concentration, m_percent_concentration);
        break;
    case 17:
        if (in_range(settings->m_decimals_concentration, 8))
            text = FormatPlaces(settings->m_decimals_concentration, m_peak_to_peak_concentration);
        break;
    case 19:
        if (in_range(settings->m_decimals_concentration, 8)) {
            // Deviation as a percentage of the area: 5 on 200 gives 2.5. A vanishing area gives 0
            // instead of a division by zero.
            const double percent = std::fabs(m_area) > 1e-200 ? 100.0 * m_area_stdev / m_area : 0.0;
            text = FormatPlaces(settings->m_decimals_concentration, percent);
        }
        break;
    case 20:
        // Deviations get two more places than the value itself, so 2 places become 4, and the
        // upper limit rises from 8 to 10 to match.
        if (in_range(settings->m_decimals_position + 2, 10))
            text = FormatPlaces(settings->m_decimals_position + 2, m_position_stdev);
        break;
    case 21:
        if (in_range(settings->m_decimals_fwhm + 2, 10))
            text = FormatPlaces(settings->m_decimals_fwhm + 2, m_fwhm_stdev);
        break;
    default: break;
    }
    return true;
}

bool CQuantRegion::GetConcentrationStdDevText(std::string& text) const
{
    const CDecimalSettings* settings = GetDecimalSettings();
    // Without a usable setting, three decimals are shown.
    if (settings == nullptr || settings->m_decimals_concentration < 0 || settings->m_decimals_concentration > 8)
        text = qx::Format("%.3lf", m_concentration_stdev);
    else
        text = FormatPlaces(settings->m_decimals_concentration, m_concentration_stdev);
    return true;
}

// Builds a short label holding the parameters that matter for the type, or the plain name for
// types without a case. It returns the type code, and text is left untouched when that code is
// outside the table.
int CQuantRegion::GetBackgroundLabel(std::string& text) const
{
    const int type = m_background_type;
    if (type < 0 || type >= kNumberOfBackgroundTypes)
        return type;
    const std::string name = BackgroundTypeNames[type];
    // Keeps what precedes "Tougaard" so that the parameters can follow it; a name without that
    // word is kept whole.
    const std::string prefix = name.substr(0, name.find("Tougaard"));
    switch (type) {
    case BG_U4_TOUGAARD:
    case BG_U_PLUS_TOUGAARD:
        text = prefix + qx::Format("T[%g,%lg,%g,%lg]", m_b, std::fabs(m_c), m_d, m_t0);
        break;
    case BG_U2_TOUGAARD: text = prefix + qx::Format("T[%g,%lg]", m_b, -m_c); break;
    case BG_V_TOUGAARD:
    case BG_U3_TOUGAARD:
    case BG_U3A_TOUGAARD:
    case BG_L3_TOUGAARD: text = prefix + qx::Format("T[%lg,%lg,%lg]", m_c, m_d, m_t0); break;
    case BG_OFFSET_SHIRLEY: text = qx::Format("OS[%g,%lg]", m_d, m_t0); break;
    case BG_POLY_REGRESSION:
        // The number shown is m_b - 1, so m_b 3 reads D(2).
        text = qx::Format(m_c == 1.0 ? "PR Diff D(%g)" : "Poly Regr D(%g)", m_b - 1.0);
        break;
    // The same test on m_d selects the sloping or the constant base in
    // LShirleyBackgroundIrregular, so the label follows the curve drawn.
    case BG_L_SHIRLEY: text = qx::Format(m_d == 0.0 ? "LSh[%.2f]" : "Sh[%.2f]", m_t0); break;
    // Shows two shares that add up to 100: m_b 0.3 reads D[70,30].
    case BG_D_PARAMETER: text = qx::Format("D[%.0f,%.0f]", (1.0 - m_b) * 100.0, m_b * 100.0); break;
    case BG_POWER_FIT: text = qx::Format("PF[%.2f , %.2f]", m_c, m_d); break;
    case BG_EXTRAP_SHIRLEY: {
        // Limited before the conversion, since a double outside the range of int cannot be
        // converted.
        const int c = static_cast<int>(std::clamp(std::trunc(m_c), -2e9, 2e9));
        text = qx::Format("ES[%.2f , %d, %.2f]", m_b, c, m_t0);
        break;
    }
    default: text = name; break;
    }
    return type;
}

// Gives a text only for the tags "S:N" and "RMS", matched exactly; otherwise it returns false and
// leaves text alone.
bool CQuantRegion::GetTagValueText(std::string& text) const
{
    if (m_tag == "S:N" && m_tag_value > 1e-200) {
        // Net signal over the square root of the total: a value of 400 on a background of 300
        // gives 100 / 20 = 5.
        text = qx::Format("%lg", (m_tag_value - m_tag_background) / std::sqrt(m_tag_value));
        return true;
    }
    if (m_tag == "RMS") {
        text = qx::Format("%lg", m_tag_value);
        return true;
    }
    return false;
}

// The same ratio as the "S:N" tag, taken from the stored peak values; a peak that is not positive
// gives 0, which also keeps the square root valid.
double CQuantRegion::GetSignalToNoise() const
{
    if (m_peak_data > 1e-200)
        return (m_peak_data - m_peak_background) / std::sqrt(m_peak_data);
    return 0.0;
}
