// The component-table texts of a component: how each row prints, and how
// typed text is applied, including the constraint language of the area,
// FWHM and position constraint rows.
#include "fit/Component.h"

#include "settings/DecimalSettings.h"
#include "geometry/BlockTransform.h"
#include "platform/StringUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Indexed by Row, so the order must follow that enum. The extra last entry is out of
// GetFieldName's reach, which stops below ROW_COUNT.
const std::array<const char*, CComponent::ROW_COUNT + 1> kFieldNames = {
    "Name", "R.S.F.", "Line Shape", "Area", "Area Constr.", "fwhm", "fwhm Constr.",
    "Position", "Pos. Constr.", "Tag", "Comp Index", "Asymmetry Index", "% Concentr.", "EndOfList"};

// A carriage return in front of a parameter that sits at one of its limits.
std::string LimitMarker(double value, double lower, double upper, double fraction, int link)
{
    // A linked parameter follows another component rather than its own limits, so it gets no
    // marker.
    if (link >= 0)
        return std::string();
    // The tolerance is a share of the limit range: a FWHM limited to 0.5..1.5 with fraction 0.001
    // is marked from 1.499 upwards. With equal limits it is 0, and a value on them is marked.
    const double tolerance = std::fabs(upper - lower) * fraction;
    if (value <= lower + tolerance || value >= upper - tolerance)
        return std::string("\r");
    return std::string();
}

std::string Letter(int index)
{
    std::string text;
    CComponent::GetLetterLabel(index, text);
    return text;
}

// "%lg , %lg": two finite numbers separated by a comma.
bool ReadPair(const std::string& text, double& a, double& b)
{
    std::size_t used = 0;
    double x = 0.0, y = 0.0;
    if (!qx::ParseDoublePrefix(text, x, &used) || !std::isfinite(x))
        return false;
    std::size_t i = used;
    // The cast is needed because std::isspace is undefined for negative char values.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i >= text.size() || text[i] != ',')
        return false;
    if (!qx::ParseDoublePrefix(std::string_view(text).substr(i + 1), y) || !std::isfinite(y))
        return false;
    // Stored only once both numbers have been read, so a failed call leaves the caller's values
    // alone.
    a = x;
    b = y;
    return true;
}

// "# %lg": a '#' first, then a finite number.
bool ReadHashNumber(const std::string& text, double& value)
{
    // A '#' further on in the text does not count. The constraint rows take FALSE from here as a
    // request to fix the parameter at its present value.
    if (text.empty() || text[0] != '#')
        return false;
    return qx::ParseDoublePrefix(text.substr(1), value);
}

// Replaces the first `op` by a blank.
std::string BlankFirst(const std::string& text, char op)
{
    // ParseLinkText ends the reference at a blank, so "A*0.5" has to become "A 0.5". Only the
    // first operator goes, which keeps the sign of the number in "A - -0.5".
    std::string copy = text;
    const std::size_t at = copy.find(op);
    if (at != std::string::npos)
        copy[at] = ' ';
    return copy;
}

// Index of a one- or two-letter label ("A".."Z", "AA".."ZZ"); -1 otherwise.
int LabelIndex(std::string_view label)
{
    // Accepts capitals only; both callers convert their text to upper case first.
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (label.size() == 1 && letter(label[0]))
        return label[0] - 'A';
    if (label.size() == 2 && letter(label[0]) && letter(label[1]))
        return (label[0] - 'A' + 1) * 26 + (label[1] - 'A');
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The terms of an area-sum expression "A*f + B*g ...": blanks ignored, each
// term a letter label, "*" and a number running up to the next "+".
bool ReadAreaSum(const std::string& text, std::vector<int>& indices, std::vector<double>& factors)
{
    std::string expression;
    for (char c : qx::ToUpper(text))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            expression.push_back(c);
    // The lists are filled term by term, so after FALSE they may hold the first few terms. Callers
    // pass local vectors and keep them only on success.
    indices.clear();
    factors.clear();
    std::string_view rest(expression);
    while (!rest.empty()) {
        const std::size_t star = rest.find('*');
        if (star == std::string_view::npos)
            return false;
        const int index = LabelIndex(rest.substr(0, star));
        if (index < 0)
            return false;
        rest.remove_prefix(star + 1);
        const std::size_t plus = rest.find('+');
        // A '+' directly behind the star does not end the term; the whole remaining text then goes
        // to the number parser as the last factor.
        const bool last_term = plus == std::string_view::npos || plus == 0;
        const std::string_view factor_text = last_term ? rest : rest.substr(0, plus);
        double factor = 0.0;
        if (!qx::ParseDoublePrefix(factor_text, factor) || !std::isfinite(factor))
            return false;
        indices.push_back(index);
        factors.push_back(factor);
        if (last_term)
            break;
        // "a*0.5 + b*2" arrives here as "A*0.5+B*2" and gives the indices 0 and 1 with the factors
        // 0.5 and 2. A '+' at the very end leaves nothing to read and is accepted.
        rest.remove_prefix(plus + 1);
    }
    return true;
}

}  // namespace

std::string CComponent::GetFieldName(int row)
{
    if (row < 0 || row >= ROW_COUNT)
        return "Bad field";
    return kFieldNames[static_cast<std::size_t>(row)];
}

bool CComponent::GetFieldText(int row, std::string& text, const CBlockTransform& transform) const
{
    // Stays in place for a row outside the table, and for a FWHM link whose mode is neither 0 nor
    // 1; the return value is TRUE even then.
    text = "Bad Field";
    switch (row) {
    case ROW_NAME:
        text = m_name;
        break;
    case ROW_RSF:
        text = qx::Format("%lg", m_rsf);
        // %lg prints a whole number without a decimal point, so an RSF of 2 is shown as "2.0".
        if (text.find('.') == std::string::npos)
            text += ".0";
        break;
    case ROW_LINE_SHAPE:
        text = m_lineshape_text;
        break;
    case ROW_AREA: {
        const double a = std::fabs(m_area);
        // Fewer decimals as the size grows: 45.678 prints as "45.678" and 1234.56 as "1234.6". The
        // absolute value gives negative areas the same treatment.
        const char* format = a < 10.0 ? "%.4lf" : (a < 100.0 ? "%.3lf" : "%.1lf");
        text = LimitMarker(m_area, m_area_min, m_area_max, 5e-6, m_area_link) + qx::Format(format, m_area);
        break;
    }
    case ROW_AREA_CONSTRAINT:
        // A link goes before an area sum, and a sum before the limits, so limits that are still
        // stored stay hidden while either of the others is set.
        if (m_area_link >= 0)
            text = qx::Format("%s * %lg", Letter(m_area_link).c_str(), m_area_link_factor);
        else if (!m_area_sum_text.empty())
            text = m_area_sum_text;
        else
            text = qx::Format("%.1lf , %.1lf", m_area_min, m_area_max);
        break;
    case ROW_FWHM:
        text = LimitMarker(m_fwhm, m_fwhm_min, m_fwhm_max, 0.001, m_fwhm_link) + qx::Format("%lg", m_fwhm);
        break;
    case ROW_FWHM_CONSTRAINT:
        if (m_fwhm_link < 0) {
            text = qx::Format("%.4lg , %.4lg", m_fwhm_min, m_fwhm_max);
        } else if (m_fwhm_link_mode == 1) {
            text = qx::Format("%s * %.4lg", Letter(m_fwhm_link).c_str(), m_fwhm_link_value);
        } else if (m_fwhm_link_mode == 0) {
            // The sign is printed as the operator and the number without it, the form
            // SetConstraintText reads back. An offset of 0 shows as "A - 0".
            if (m_fwhm_link_value > 0.0)
                text = qx::Format("%s + %.4lg", Letter(m_fwhm_link).c_str(), m_fwhm_link_value);
            else
                text = qx::Format("%s - %.4lg", Letter(m_fwhm_link).c_str(), std::fabs(m_fwhm_link_value));
        }
        break;
    case ROW_POSITION:
        // The limit test uses stored values; only the printed number goes through the transform.
        text = LimitMarker(m_position, m_position_min, m_position_max, 1e-4, m_position_link) +
               qx::Format("%.4lf", transform.ToDataX(m_position));
        break;
    case ROW_POSITION_CONSTRAINT: {
        if (m_position_link < 0) {
            text = qx::Format("%lg , %lg", transform.ToDataX(m_position_min), transform.ToDataX(m_position_max));
            break;
        }
        // The offset is a difference, so it is converted with OrientDeltaX and not with the
        // position mapping ToDataX.
        const double o = transform.OrientDeltaX(m_position_link_offset);
        const std::string letter = Letter(m_position_link);
        const char sign = o > 0.0 ? '+' : '-';
        // Two zeros mean a link without a window. Otherwise the distances follow the offset, as in
        // "A + 1.5,0.2,0.3", which SetConstraintText accepts again.
        if (m_position_min == 0.0 && m_position_max == 0.0)
            text = qx::Format("%s %c %.5lg", letter.c_str(), sign, std::fabs(o));
        else
            text = qx::Format("%s %c %.5lg,%.4lg,%.4lg", letter.c_str(), sign, std::fabs(o), std::fabs(m_position_min),
                              std::fabs(m_position_max));
        break;
    }
    case ROW_TAG:
        text = m_tag;
        break;
    case ROW_COMP_INDEX:
        text = qx::Format("%d", m_comp_index);
        break;
    case ROW_ASYMMETRY:
        // Shape() tabulates a deferred default shape on first use, so merely showing this row can
        // trigger that work.
        text = qx::Format("%.4lf", Shape().GetAsymmetryIndex());
        break;
    case ROW_PERCENT_CONC:
        text = qx::Format("%.2lf", m_percent_conc);
        break;
    default:
        break;
    }
    return true;
}

bool CComponent::GetFieldTextToBuffer(int row, char* buffer, int buffer_size, const CBlockTransform& transform) const
{
    std::string text;
    GetFieldText(row, text, transform);
    // The text and its closing zero must both fit: 10 characters need a buffer of 11. If they do
    // not, the buffer is not written at all.
    if (buffer == nullptr || buffer_size <= 0 || text.size() >= static_cast<std::size_t>(buffer_size))
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool CComponent::GetFieldTextForReport(int row, std::string& text, const CBlockTransform& transform) const
{
    // The table text is the starting point; the rows below replace it where a report needs another
    // form.
    GetFieldText(row, text, transform);
    const CDecimalSettings* settings = GetDecimalSettings();
    // A setting outside 0..8 places is ignored, and the text made before it stands.
    auto valid = [](int n) { return n >= 0 && n <= 8; };
    switch (row) {
    case ROW_AREA:
        if (settings != nullptr && valid(settings->GetAreaDecimalPlaces()))
            text = qx::Format("%.*lf", settings->GetAreaDecimalPlaces(), m_area);
        break;
    case ROW_FWHM:
        // Printed anew even without settings, which drops the carriage return GetFieldText may
        // have put in front. The position row does the same.
        text = qx::Format("%lg", m_fwhm);
        if (settings != nullptr && valid(settings->GetFwhmOutputDecimalPlaces()))
            text = qx::Format("%.*lf", settings->GetFwhmOutputDecimalPlaces(), m_fwhm);
        break;
    case ROW_POSITION: {
        const double x = transform.ToDataX(m_position);
        text = qx::Format("%lg", x);
        if (settings != nullptr && valid(settings->GetPositionOutputDecimalPlaces()))
            text = qx::Format("%.*lf", settings->GetPositionOutputDecimalPlaces(), x);
        break;
    }
    case ROW_PERCENT_CONC:
        if (settings != nullptr && valid(settings->GetConcentrationDecimalPlaces()))
            text = qx::Format("%.*lf", settings->GetConcentrationDecimalPlaces(), m_percent_conc);
        break;
    default:
        break;
    }
    return true;
}

bool CComponent::SetFieldText(int row, const std::string& text, int length, const CBlockTransform& transform,
                              bool use_list)
{
    (void)length;
    if (row < 0 || row >= ROW_COUNT)
        return false;
    if (text.empty()) {
        // The tag is the one row that may be emptied, and it then takes its default.
        if (row != ROW_TAG)
            return false;
        m_tag = "NoTag";
        return true;
    }
    double x = 0.0;
    switch (row) {
    case ROW_NAME:
        SetName(text);
        return true;
    case ROW_RSF:
        if (!qx::ParseDoublePrefix(text, x))
            return false;
        m_rsf = x;
        return true;
    case ROW_LINE_SHAPE: {
        std::string shape_text = qx::ToUpper(text);
        shape_text.erase(std::remove(shape_text.begin(), shape_text.end(), ' '), shape_text.end());
        // Parsed into a shape of its own: a rejected text leaves the component's shape untouched.
        CLineShape trial;
        if (!trial.SetFromText(shape_text, use_list, false)) {
            // After a failed parse the trial's text is the parser's report. It is kept apart from
            // m_lineshape_text, which still describes the shape in use.
            m_rejected_lineshape_report = trial.m_text;
            return false;
        }
        m_lineshape = std::move(trial);
        // If this stayed set, the next Shape() call would go to TabulateDeferredShape although a
        // finished shape is already in place.
        m_shape_deferred = false;
        m_lineshape_text = m_lineshape.m_text;
        m_rejected_lineshape_report.clear();
        return true;
    }
    case ROW_AREA:
        // An area of zero is refused; the link factor below is later rescaled by dividing by the
        // stored area.
        if (!qx::ParseDoublePrefix(text, x) || std::fabs(x) < 1e-300)
            return false;
        if (m_area_link < 0)
            return SetAreaInLimits(x);
        // Written as a negated comparison so that a NaN area is refused as well as a zero one.
        if (!(std::fabs(m_area) > 1e-300))
            return false;
        // Keeps the link and changes its factor in proportion: area 200 with factor 0.5 and a
        // typed 300 gives 300 * 0.5 / 200 = 0.75. It must run before m_area is overwritten.
        m_area_link_factor = x * m_area_link_factor / m_area;
        m_area = x;
        return true;
    case ROW_FWHM:
        if (!qx::ParseDoublePrefix(text, x))
            return false;
        if (m_fwhm_link < 0)
            return SetFwhmInLimits(x);
        if (m_fwhm_link_mode == 0) {
            // An additive link takes up the difference: FWHM 1.2 with offset 0.2 and a typed 1.5
            // gives an offset of 0.5. The old FWHM is needed, so it is replaced afterwards.
            m_fwhm_link_value += x - m_fwhm;
            m_fwhm = x;
        } else if (m_fwhm_link_mode == 1) {
            if (!(m_fwhm > 1e-300))
                return false;
            // A multiplicative link is rescaled: FWHM 1.2 with factor 1.5 and a typed 1.6 gives a
            // factor of 2.
            m_fwhm_link_value = x * m_fwhm_link_value / m_fwhm;
            m_fwhm = x;
        }
        return true;
    case ROW_POSITION: {
        if (!qx::ParseDoublePrefix(text, x))
            return false;
        // GetFieldText uses the same call to go from stored to shown values, so both directions
        // rely on ToDataX being its own inverse.
        const double p = transform.ToDataX(x);
        if (m_position_link < 0)
            return SetPositionInLimits(p);
        // The difference is taken in stored units, the units of the offset, and before m_position
        // changes.
        m_position_link_offset += p - m_position;
        m_position = p;
        return true;
    }
    case ROW_AREA_CONSTRAINT:
    case ROW_FWHM_CONSTRAINT:
    case ROW_POSITION_CONSTRAINT:
        return SetConstraintText(row, text, transform);
    case ROW_TAG: {
        const std::string tag = qx::Trim(text);
        // A text of blanks only passes the empty test at the top, so it is caught here after
        // trimming.
        SetTag(tag.empty() ? std::string("NoTag") : tag);
        return true;
    }
    case ROW_COMP_INDEX: {
        std::string word = qx::ToLower(qx::Trim(text));
        word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
        int n = 0;
        // The "set=" and "group=" forms and the step, reset and lock words leave this component
        // unchanged; the return value only tells whether the text is acceptable.
        if (word.rfind("set=", 0) == 0)
            return qx::ParseIntPrefix(std::string_view(word).substr(4), n) && n >= -1 && n <= 15;
        if (word.rfind("group=", 0) == 0)
            return qx::ParseIntPrefix(std::string_view(word).substr(6), n) && n >= 1 && n <= 9;
        if (word.rfind("step", 0) == 0 || word.rfind("reset", 0) == 0 || word.rfind("lock", 0) == 0)
            return true;
        if (!qx::ParseIntPrefix(text, n))
            return false;
        // A number outside 0..15 is not rejected: 16 is stored as -1 and the result is TRUE.
        SetCompIndex(n);
        return true;
    }
    default:
        return false;  // the asymmetry and concentration rows are read only
    }
}

// The area, FWHM and position constraint rows. The new constraint is worked out in local values and
// stored only when the text is accepted.
bool CComponent::SetConstraintText(int row, const std::string& text, const CBlockTransform& transform)
{
    // The operators present choose the form of the constraint. A text may contain several, so the
    // order of the tests in each row matters: '#' goes before a comma, and a comma before '*'.
    const bool has_hash = text.find('#') != std::string::npos;
    const bool has_comma = text.find(',') != std::string::npos;
    const bool has_plus = text.find('+') != std::string::npos;
    const bool has_minus = text.find('-') != std::string::npos;
    const bool has_star = text.find('*') != std::string::npos;
    double d = 0.0, a = 0.0, b = 0.0;
    int index = -1;
    double value = 0.0, lower = 0.0, upper = 0.0;

    if (row == ROW_AREA_CONSTRAINT) {
        double area_min = m_area_min, area_max = m_area_max;
        // Starts as unlinked, so any accepted text that is not a link, including the plain words,
        // removes an existing link.
        int link = -1;
        double factor = m_area_link_factor;
        std::string sum_text;
        std::vector<int> term_indices;
        std::vector<double> term_factors;
        // A '+' means an area sum in this row, not an offset. The present limits are kept and the
        // link is dropped.
        if (!has_hash && has_plus) {
            sum_text = text;
            MakeLineSafe(sum_text);
            if (!ReadAreaSum(sum_text, term_indices, term_factors))
                return false;
        } else if (has_hash) {
            if (ReadHashNumber(text, d)) {
                // Area 100 with "#10" gives 90..110. Area 5 with "#10" would start at -5, so the
                // lower limit becomes 1e-4 and the upper one stays 15.
                area_min = m_area - d;
                area_max = m_area + d;
                if (area_min <= 0.0)
                    area_min = 1e-4;
                if (area_min >= area_max)
                    area_max = area_min + 0.01;
            } else {
                // A '#' without a readable number makes both limits equal, which is what
                // IsAreaFixed tests.
                area_min = area_max = m_area;
            }
        } else if (has_comma) {
            if (!ReadPair(text, a, b))
                return false;
            area_min = std::min(a, b);
            area_max = std::max(a, b);
        } else if (has_star) {
            // The factor must be above zero; the reference and the number come from the text with
            // its star blanked.
            if (!ParseLinkText(BlankFirst(text, '*'), index, value, lower, upper) || !(value > 0.0))
                return false;
            link = index;
            factor = value;
        } else if (!(text == "test" || text.find("factor") != std::string::npos || text == "lock" || text == "link" ||
                     text == "lockall" || text == "linkall")) {
            return false;
        }
        m_area_link = link;
        m_area_link_factor = factor;
        m_area_min = area_min;
        m_area_max = area_max;
        // The local sum text and terms are empty unless a sum was typed, so every other accepted
        // form clears an older sum.
        m_area_sum_text = std::move(sum_text);
        m_area_sum_index = std::move(term_indices);
        m_area_sum_factor = std::move(term_factors);
        return true;
    }

    if (row == ROW_FWHM_CONSTRAINT) {
        double fwhm_min = m_fwhm_min, fwhm_max = m_fwhm_max;
        int link = -1;
        double link_value = m_fwhm_link_value;
        int mode = m_fwhm_link_mode;
        if (has_hash) {
            if (ReadHashNumber(text, d)) {
                // FWHM 1 with "#0.2" gives 0.8..1.2, and with "#2" it gives 1e-5..3, because the
                // lower limit is kept above zero. The next test keeps the upper limit above the
                // lower one.
                fwhm_min = m_fwhm - d;
                fwhm_max = m_fwhm + d;
                if (fwhm_min <= 0.0)
                    fwhm_min = 1e-5;
                if (fwhm_min >= fwhm_max)
                    fwhm_max = fwhm_min + 1e-5;
            } else {
                fwhm_min = fwhm_max = m_fwhm;
            }
        } else if (has_comma) {
            // Comes before the tests for '+' and '-', so a signed number within a pair of limits
            // is not mistaken for a link.
            if (!ReadPair(text, a, b))
                return false;
            fwhm_min = std::min(a, b);
            fwhm_max = std::max(a, b);
        } else if (has_plus || has_minus) {
            if (!ParseLinkText(BlankFirst(text, has_plus ? '+' : '-'), index, value, lower, upper))
                return false;
            link = index;
            // The operator was blanked before parsing, so the sign has to be put back here: "A -
            // 0.2" is stored as -0.2 in mode 0.
            link_value = has_plus ? value : -value;
            mode = 0;
        } else if (has_star) {
            if (!ParseLinkText(BlankFirst(text, '*'), index, value, lower, upper) || !(value > 0.0))
                return false;
            link = index;
            link_value = value;
            mode = 1;
        } else if (!(text == "link" || text == "test" || text == "lock" || text == "lock all" || text == "link all")) {
            return false;
        }
        m_fwhm_link = link;
        m_fwhm_link_value = link_value;
        m_fwhm_link_mode = mode;
        m_fwhm_min = fwhm_min;
        m_fwhm_max = fwhm_max;
        return true;
    }

    // The position constraint row.
    double position_min = m_position_min, position_max = m_position_max;
    int link = -1;
    double offset = m_position_link_offset;
    bool read_link = false;
    if (has_hash) {
        if (ReadHashNumber(text, d)) {
            // The absolute value makes "#-0.3" and "#0.3" the same window. Unlike area and FWHM,
            // the lower limit is not forced above zero.
            position_min = m_position - std::fabs(d);
            position_max = m_position + std::fabs(d);
        } else {
            position_min = position_max = m_position;
        }
    } else if (has_comma && ReadPair(text, a, b)) {
        position_min = transform.ToDataX(std::min(a, b));
        position_max = transform.ToDataX(std::max(a, b));
        // The transform may reverse the order: under a mapping of 1000 - x, the typed 280 and 290
        // become 720 and 710 and have to change places.
        if (position_min > position_max)
            std::swap(position_min, position_max);
    } else if (has_plus || has_minus) {
        // Also the displayed form of a link with a window, "A + 1.5,0.2,0.3".
        read_link = true;
    } else if (has_comma) {
        return false;
    } else if (!(text == "test" || text.find("offset") != std::string::npos || text == "link" || text == "lock" ||
                 text == "lock all" || text == "link all" || text == "reverse" || text == "regions")) {
        return false;
    }
    if (read_link) {
        if (!ParseLinkText(BlankFirst(text, has_plus ? '+' : '-'), index, value, lower, upper))
            return false;
        link = index;
        offset = transform.OrientDeltaX(has_plus ? value : -value);
        // With a link these two fields stop being limits and hold window distances. They are set
        // only if both numbers are non-zero, otherwise the link has no window.
        position_min = 0.0;
        position_max = 0.0;
        if (lower != 0.0 && upper != 0.0) {
            position_min = std::fabs(lower);
            position_max = std::fabs(upper);
        }
    }
    m_position_link = link;
    m_position_link_offset = offset;
    m_position_min = position_min;
    m_position_max = position_max;
    return true;
}

bool CComponent::ParseLinkText(const std::string& text, int& index, double& value, double& lower, double& upper)
{
    // Texts over 1024 characters are refused before any work. On each refusal the output arguments
    // keep their values.
    if (text.size() > 1024)
        return false;
    const std::string upper_text = qx::ToUpper(text);
    std::string_view rest(upper_text);
    auto skip_blanks = [&rest]() {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
    };
    skip_blanks();
    // The reference runs to the first blank, so callers must have blanked the operator: "A*0.5"
    // would otherwise be one word and no label.
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    const std::string_view reference = rest.substr(0, end);
    rest.remove_prefix(end);

    // Up to three numbers: "value", "value , lower", "value , lower , upper".
    std::array<double, 3> numbers{0.0, 0.0, 0.0};
    int read = 0;
    while (read < 3) {
        if (read > 0) {
            skip_blanks();
            if (rest.empty() || rest.front() != ',')
                break;
            rest.remove_prefix(1);
        }
        std::size_t used = 0;
        double v = 0.0;
        // An unreadable number ends the list without rejecting the text: "A 1.5, x" still gives
        // the value 1.5 and no window.
        if (!qx::ParseDoublePrefix(rest, v, &used) || !std::isfinite(v))
            break;
        numbers[static_cast<std::size_t>(read++)] = v;
        rest.remove_prefix(used);
    }
    // A reference without a number is no link.
    if (reference.empty() || read == 0)
        return false;
    const int label = LabelIndex(reference);
    if (label < 0)
        return false;
    index = label;
    value = numbers[0];
    lower = read >= 2 ? numbers[1] : 0.0;
    // A single distance serves both sides: "A 1.5,0.2" gives 0.2 and 0.2. With no distance at all
    // both are 0.
    upper = read >= 3 ? numbers[2] : lower;
    return true;
}

bool CComponent::ParseAreaSum(const std::string& text)
{
    std::vector<int> indices;
    std::vector<double> factors;
    // Terms are read into local lists and moved in together, so indices and factors stay equal in
    // number. m_area_sum_text is left to the caller, who must keep it matching.
    if (!ReadAreaSum(text, indices, factors))
        return false;
    m_area_sum_index = std::move(indices);
    m_area_sum_factor = std::move(factors);
    return true;
}
