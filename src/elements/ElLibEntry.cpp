/*
 * Gives a library entry its defaults, equality, text access, energy conversion and the arithmetic
 * behind its sensitivity factor. For the RSF, the transition and source texts select a row of the
 * Mg or Al table, the row gives an asymmetry parameter, the quantification settings decide how
 * that becomes an angular factor, and GetRsfShare divides the result between the lines of a
 * doublet. Missing settings or an unknown angle give a factor of 1.
 */
#include "elements/ElLibEntry.h"

#include "settings/FitSettings.h"
#include "settings/QuantSettings.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementLib.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"

#include <cmath>
#include <cstddef>

namespace {

std::string DefaultLineShape()
{
    const CFitSettings* settings = GetFitSettings();
    return settings ? settings->m_default_line_shape : std::string("GL(30)");
}

// Dipole asymmetry parameters by subshell, on evenly spaced atomic numbers.
struct BetaRow {
    int shell;
    char letter;
    int z_first;
    int z_last;
    // Values for z_first, z_first + 5 and so on up to z_last: the 2p rows hold six, for 5 to 30. A
    // changed range needs a matching number of values, because LoadRegular is given only the two
    // ends and the count.
    std::initializer_list<double> values;
};

const BetaRow kMgBeta[] = {
    {2, 'p', 5, 30, {0.19, 0.77, 1.17, 1.39, 1.46, 1.26}},
    {3, 'p', 15, 55, {1.13, 1.35, 1.49, 1.56, 1.60, 1.61, 1.59, 1.52, 1.30}},
    {4, 'p', 35, 95, {1.62, 1.65, 1.68, 1.69, 1.70, 1.69, 1.67, 1.65, 1.61, 1.55, 1.46, 1.28, 0.93}},
    {5, 'p', 50, 100, {1.70, 1.72, 1.73, 1.73, 1.72, 1.72, 1.71, 1.70, 1.69, 1.67, 1.65}},
    {6, 'p', 85, 100, {1.72, 1.72, 1.72, 1.71}},
    {3, 'd', 25, 60, {0.90, 1.04, 1.14, 1.19, 1.21, 1.17, 1.04, 0.72}},
    {4, 'd', 40, 100, {1.22, 1.27, 1.31, 1.33, 1.33, 1.31, 1.27, 1.24, 1.15, 1.04, 0.87, 0.63, 0.24}},
    {5, 'd', 75, 100, {1.34, 1.33, 1.31, 1.29, 1.26, 1.23}},
    {4, 'f', 60, 100, {1.05, 1.06, 1.05, 1.03, 1.00, 0.95, 0.88, 0.79, 0.66}},
};

const BetaRow kAlBeta[] = {
    {2, 'p', 5, 30, {0.38, 0.69, 1.09, 1.35, 1.46, 1.40}},
    {3, 'p', 15, 60, {1.05, 1.28, 1.43, 1.52, 1.58, 1.61, 1.61, 1.58, 1.48, 1.19}},
    {4, 'p', 35, 100, {1.59, 1.63, 1.67, 1.69, 1.70, 1.70, 1.69, 1.68, 1.65, 1.62, 1.56, 1.47, 1.33, 0.99}},
    {5, 'p', 50, 100, {1.71, 1.71, 1.73, 1.73, 1.73, 1.73, 1.72, 1.72, 1.71, 1.70, 1.69}},
    {6, 'p', 85, 100, {1.74, 1.74, 1.74, 1.73}},
    {3, 'd', 25, 65, {0.83, 0.98, 1.10, 1.16, 1.20, 1.20, 1.14, 0.97, 0.62}},
    {4, 'd', 40, 100, {1.16, 1.23, 1.28, 1.32, 1.33, 1.33, 1.31, 1.26, 1.23, 1.16, 1.06, 0.91, 0.69}},
    {5, 'd', 75, 100, {1.35, 1.35, 1.35, 1.34, 1.32, 1.31}},
    {4, 'f', 60, 100, {1.02, 1.04, 1.05, 1.04, 1.03, 1.00, 0.95, 0.89, 0.81}},
};

// Linear in z on the row's evenly spaced atomic numbers, extended linearly
// beyond both ends.
double InterpolateRow(const BetaRow& row, double z)
{
    // Mg 2p at z = 14 lies four fifths of the way from 0.77 at 10 to 1.17 at 15, which gives 1.09.
    CInterpolate table;
    table.LoadRegular(row.z_first, row.z_last, static_cast<int>(row.values.size()), row.values.begin());
    return table.Extrapolate(z);
}

bool ReadLeadingNumber(const std::string& text, double& value)
{
    return qx::ParseDoublePrefix(text, value);
}

}  // namespace

CElLibEntry::CElLibEntry() : m_line_shape(DefaultLineShape())
{
}

bool CElLibEntry::operator==(const CElLibEntry& other) const
{
    return m_element == other.m_element && m_transition == other.m_transition && m_name == other.m_name &&
           m_value == other.m_value && m_kind == other.m_kind && m_energy == other.m_energy &&
           m_fwhm == other.m_fwhm && m_line_shape == other.m_line_shape && m_rsf == other.m_rsf &&
           m_source == other.m_source && m_misc == other.m_misc;
}

bool CElLibEntry::GetFieldText(int code, std::string& text, const CBlockTransform* transform) const
{
    switch (code) {
    case kElFieldName:
        text = m_name;
        break;
    case kElFieldEnergy:
        // With a transform, a binding energy goes to kinetic first and then through ToDataX: at an
        // offset of 1486.6, 285 becomes 1201.6, which a reversed scale shows as 285 again. Kinds
        // other than 0 and 1 then leave `text` as it was.
        if (!transform)
            text = qx::Format("%lg", m_energy);
        else if (m_kind == 0)
            text = qx::Format("%lg", transform->ToDataX(transform->OffsetMinus(m_energy)));
        else if (m_kind == 1)
            text = qx::Format("%lg", transform->ToDataX(m_energy));
        break;
    case kElFieldFwhm:
        text = qx::Format("%lg", m_fwhm);
        break;
    case kElFieldRsf:
        text = qx::Format("%lg", m_rsf);
        break;
    case kElFieldLineShape:
        text = m_line_shape;
        break;
    case kElFieldSource:
        text = m_source;
        break;
    case kElFieldElement:
        text = m_element;
        break;
    case kElFieldTransition:
        text = m_transition;
        break;
    case kElFieldMisc:
        text = m_misc.size() >= 99 ? m_misc.substr(0, 99) + "..." : m_misc;
        break;
    default:
        text = "Not Done Yet";
        break;
    }
    return true;
}

// Text without a leading number leaves a numeric field as it was, yet the result is still true, so
// a caller cannot tell from it whether anything changed.
bool CElLibEntry::SetFieldText(int code, const std::string& text, const CBlockTransform* transform)
{
    double value = 0.0;
    switch (code) {
    case kElFieldName:
        m_name = text;
        break;
    case kElFieldEnergy:
        if (transform && (m_kind == 0 || m_kind == 1) && ReadLeadingNumber(text, value)) {
            // Undoes the display step, then the binding step. ToDataX serves in both directions
            // for a mapping that is its own inverse, such as offset minus x.
            const double x = transform->ToDataX(value);
            m_energy = m_kind == 0 ? transform->OffsetMinus(x) : x;
        }
        break;
    case kElFieldFwhm:
        if (ReadLeadingNumber(text, value))
            m_fwhm = value;
        break;
    case kElFieldRsf:
        if (ReadLeadingNumber(text, value))
            m_rsf = value;
        break;
    case kElFieldLineShape:
        m_line_shape = text;
        break;
    case kElFieldSource:
        m_source = qx::Trim(text);
        break;
    case kElFieldElement:
        m_element = qx::Trim(text);
        break;
    case kElFieldTransition:
        m_transition = qx::Trim(text);
        break;
    case kElFieldMisc:
        m_misc = qx::Trim(text);
        break;
    default:
        break;
    }
    return true;
}

double CElLibEntry::GetEnergyInScale(const CBlockTransform& transform) const
{
    return m_kind == 1 ? m_energy : transform.OffsetMinus(m_energy);
}

bool CElLibEntry::MatchesSource(const std::string& text) const
{
    // An entry with an empty source matches every text, since an empty string is found at position
    // 0.
    return text.find(m_source) != std::string::npos;
}

std::string CElLibEntry::GetNameBeforeColon() const
{
    const std::size_t colon = m_name.find(':');
    if (colon == std::string::npos || colon == 0)
        return m_name;
    return m_name.substr(0, colon);
}

// Here p is twice the second Legendre polynomial of cos(angle) and is 0 near 54.7 degrees, where
// each mode gives 1. At 90 degrees p is -1; with beta 1 the first mode gives 1.5 / 1.25 = 1.2, the
// second 1.25 / 1.5 = 0.83, and its JEOL variant 1.25 whatever beta is. When both settings are on,
// the first wins.
double CElLibEntry::AngularAsymmetryFactor(double angle) const
{
    const CQuantSettings* settings = GetQuantSettings();
    // 1e37 is finite, so the marker needs its own test beside isfinite, which catches NaN and
    // infinity.
    if (angle == 1e37 || angle < 0.0 || !std::isfinite(angle) || !settings)
        return 1.0;
    const double beta = GetAsymmetryBeta(CElementLib::GetAtomicNumber(m_element));
    const double c = std::cos(angle);
    const double p = 3.0 * c * c - 1.0;
    if (settings->m_rsf_source_angle_54_44) {
        // Covers the -1 of an untabulated line as well as an extrapolated value that has dropped
        // to 0 or below.
        if (beta <= 0.0)
            return 1.0;
        // (1 / (1 - beta P / 4)) / (1 / (1 - P / 2))
        const double normaliser = 1.0 - beta / 4.0 * p;
        if (std::fabs(normaliser) <= 1e-200)
            return 0.0;
        return (1.0 - p / 2.0) / normaliser;
    }
    if (settings->m_correct_angular_distribution) {
        if (settings->m_jeol_angular_distribution)
            return 1.0 - p / 4.0;
        if (beta <= 0.0)
            return 1.0;
        const double r = 1.0 - p / 2.0;
        // At angle 0, p is 2 and r vanishes; the test avoids the division.
        if (std::fabs(r) <= 1e-200)
            return 0.0;
        return (1.0 - beta / 4.0 * p) / r;
    }
    return 1.0;
}

double CElLibEntry::GetAsymmetryBeta(int z) const
{
    int shell = 0;
    char letter = 0;
    // "2p3/2" gives shell 2 and letter p; a text that does not start with a number, such as "KLL",
    // has no beta.
    if (qx::Scan(m_transition.c_str(), " %d %c", &shell, &letter) != 2)
        return -1.0;
    const BetaRow* begin = nullptr;
    const BetaRow* end = nullptr;
    if (qx::EqualsNoCase(m_source, "mg") || m_source.find("1253") != std::string::npos) {
        begin = std::begin(kMgBeta);
        end = std::end(kMgBeta);
    } else if (qx::EqualsNoCase(m_source, "al") || m_source.find("1486") != std::string::npos) {
        begin = std::begin(kAlBeta);
        end = std::end(kAlBeta);
    } else {
        return -1.0;
    }
    // An s subshell has beta 2 in the dipole theory, so the tables need no s rows. The source was
    // checked first, so an s line of another source still gives -1.
    if (letter == 's' || letter == 'S')
        return 2.0;
    const char lower = static_cast<char>(letter | 0x20);
    for (const BetaRow* row = begin; row != end; ++row) {
        if (row->shell == shell && row->letter == lower)
            return InterpolateRow(*row, z);
    }
    return -1.0;
}

bool CElLibEntry::HasDoublet() const
{
    double s = 0.0;
    double r = 0.0;
    double w = 0.0;
    return GetDoubletDefinition(s, r, w);
}

// Only the first "doublet" in the misc text is tried. The arguments are written after all three
// numbers have been read, so a failed call leaves them unchanged.
bool CElLibEntry::GetDoubletDefinition(double& splitting, double& area_ratio, double& width_ratio) const
{
    const std::size_t at = m_misc.find("doublet");
    if (at == std::string::npos)
        return false;
    double s = 0.0;
    double r = 0.0;
    double w = 0.0;
    if (qx::Scan(m_misc.c_str() + at, "doublet( %lg , %lg , %lg )", &s, &r, &w) != 3)
        return false;
    splitting = s;
    area_ratio = r;
    width_ratio = w;
    return true;
}

// The ratios follow the 2j + 1 populations of the two levels: 2 to 4 for p, 4 to 6 for d, 6 to 8
// for f.
double CElLibEntry::GetSubshellAreaRatio() const
{
    const std::string t = qx::ToLower(m_transition);
    const struct {
        const char* letter;
        double ratio;
    } kRatios[] = {{"s", 1.0}, {"p", 0.5}, {"d", 2.0 / 3.0}, {"f", 0.75}};
    for (const auto& row : kRatios) {
        const std::size_t at = t.find(row.letter);
        if (at != std::string::npos && at >= 1)
            return row.ratio;
    }
    return 1.0;
}

void CElLibEntry::GetRsfShare(double angle, bool partner, double& rsf, double& uncorrected_rsf) const
{
    double r = GetSubshellAreaRatio();
    // Inverting r turns the share 1 / (1 + r) into r / (1 + r). A 2p line with RSF 3 gives 2 to
    // the main line and 1 to the partner, so the uncorrected shares add up to the stored RSF.
    if (partner)
        r = 1.0 / r;
    rsf = m_rsf * AngularAsymmetryFactor(angle) / (1.0 + r);
    uncorrected_rsf = m_rsf / (1.0 + r);
}
