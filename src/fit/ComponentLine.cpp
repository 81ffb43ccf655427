// The component's line in a block's own comment section.
#include "fit/Component.h"

#include "platform/StringUtil.h"

namespace {

// The text between the first "(*" and the first "*)" after it; `after` is
// the position behind that "*)" (npos when there is no pair).
bool FindBracketed(const std::string& text, std::string& field, std::size_t& after)
{
    // Set before any return, so a failed search leaves npos here and `field` as the caller had it.
    after = std::string::npos;
    const std::size_t open = text.find("(*");
    if (open == std::string::npos)
        return false;
    // The search starts behind the opening pair, so the star in "(*)" does not count twice and
    // that text holds no pair.
    const std::size_t close = text.find("*)", open + 2);
    if (close == std::string::npos)
        return false;
    field = text.substr(open + 2, close - open - 2);
    after = close + 2;
    return true;
}

// "<keyword> %lg %lg %lg %d %lg" from the first occurrence of the keyword.
bool ReadGroup(const std::string& rest, std::size_t at, const char* keyword, double& v1, double& v2, double& v3,
               int& link, double& link_value)
{
    if (at == std::string::npos)
        return false;
    const std::string format = std::string(keyword) + " %lg %lg %lg %d %lg";
    // The five numbers go straight into the caller's fields, and nothing here puts old values back
    // when fewer than five are read.
    return qx::Scan(rest.c_str() + at, format.c_str(), &v1, &v2, &v3, &link, &link_value) == 5;
}

// A text between "(*" and "*)": made line-safe, and short enough that the
// whole line stays within what a reader takes.
std::string Field(const std::string& text)
{
    // The cut comes before MakeLineSafe, so the field can end up slightly longer than 2048: each
    // "*)" gains a blank.
    std::string field = text.substr(0, 2048);
    CComponent::MakeLineSafe(field);
    return field;
}

void AppendNumber(std::string& text, double value)
{
    // Eight significant digits: 284.123456789 is written as 284.12346. The leading blank parts the
    // number from the keyword or number before it.
    qx::AppendFormat(text, " %.8lg", value);
}

// "<keyword> %.8lg %.8lg %.8lg %d %.8lg" in that manner.
void AppendGroup(std::string& text, const char* keyword, double v1, double v2, double v3, int link, double link_value)
{
    text += keyword;
    // Value, lower limit, upper limit, link index, link value: ReadGroup scans them in this order.
    for (const double value : {v1, v2, v3})
        AppendNumber(text, value);
    qx::AppendFormat(text, " %d", link);
    AppendNumber(text, link_value);
}

}  // namespace

int WriteComponentComment(const CComponent& c, std::string& text)
{
    text = "QUOR comp (*" + Field(c.m_name) + "*) (*" + Field(c.m_lineshape_text) + "*)";
    AppendGroup(text, " Area", c.m_area, c.m_area_min, c.m_area_max, c.m_area_link, c.m_area_link_factor);
    // The keyword alone carries the link mode. A mode other than 1 is written as FWHM and comes
    // back as 0.
    AppendGroup(text, c.m_fwhm_link_mode == 1 ? " MFWHM" : " FWHM", c.m_fwhm, c.m_fwhm_min, c.m_fwhm_max,
                c.m_fwhm_link, c.m_fwhm_link_value);
    AppendGroup(text, " Position", c.m_position, c.m_position_min, c.m_position_max, c.m_position_link,
                c.m_position_link_offset);
    text += " RSF";
    AppendNumber(text, c.m_rsf);
    text += " MASS";
    AppendNumber(text, c.m_mass);
    qx::AppendFormat(text, " INDEX %d", c.m_comp_index);
    // The tag must be the first bracketed text behind the shape, because the reader takes that
    // pair as the tag.
    text += " (*" + Field(c.m_tag) + "*) CONST (*" + Field(c.m_area_sum_text) + "*)";
    // Has to follow the plain RSF group: this keyword contains "RSF", and the reader scans from
    // the first occurrence.
    text += " UNCORRECTEDRSF";
    AppendNumber(text, c.m_uncorrected_rsf);
    return 1;
}

// Fields are filled as the line is read, so after a return of 0 the component may be partly
// changed.
int ReadComponentComment(CComponent& c, const std::string& line)
{
    std::string field;
    std::size_t after = std::string::npos;
    std::string rest;
    if (FindBracketed(line, field, after)) {
        if (!field.empty())
            c.m_name = field;
        // Keywords are searched only behind the brackets, so a name such as "Area 2" is not taken
        // for the Area group.
        rest = line.substr(after);
    }
    if (FindBracketed(rest, field, after)) {
        c.m_lineshape_text = field;
        rest = rest.substr(after);
    }

    if (!ReadGroup(rest, rest.find("Area"), "Area", c.m_area, c.m_area_min, c.m_area_max, c.m_area_link,
                   c.m_area_link_factor))
        return 0;
    const std::size_t multiplicative = rest.find("MFWHM");
    c.m_fwhm_link_mode = multiplicative != std::string::npos ? 1 : 0;
    // "MFWHM" contains "FWHM", so it is looked for first; stepping over the M lets one format read
    // both forms.
    const std::size_t fwhm = multiplicative != std::string::npos ? multiplicative + 1 : rest.find("FWHM");
    if (!ReadGroup(rest, fwhm, "FWHM", c.m_fwhm, c.m_fwhm_min, c.m_fwhm_max, c.m_fwhm_link, c.m_fwhm_link_value))
        return 0;
    if (!ReadGroup(rest, rest.find("Position"), "Position", c.m_position, c.m_position_min, c.m_position_max,
                   c.m_position_link, c.m_position_link_offset))
        return 0;
    const std::size_t rsf = rest.find("RSF");
    if (rsf == std::string::npos || qx::Scan(rest.c_str() + rsf, "RSF %lg", &c.m_rsf) != 1)
        return 0;

    if (FindBracketed(rest, field, after)) {
        if (!field.empty())
            c.m_tag = field;
    } else {
        c.m_tag = "NoTag";
        // For a linked position the limits are the distances of a window, and two zeros mean no
        // window. A line without a tag drops them.
        if (c.m_position_link >= 0) {
            c.m_position_min = 0.0;
            c.m_position_max = 0.0;
        }
    }
    const std::size_t mass = rest.find("MASS");
    // MASS, INDEX and UNCORRECTEDRSF are optional: a missing or unreadable one takes its default
    // and the line still reads.
    if (mass == std::string::npos || qx::Scan(rest.c_str() + mass, "MASS %lg", &c.m_mass) != 1)
        c.m_mass = 0.0;
    const std::size_t index = rest.find("INDEX");
    if (index == std::string::npos || qx::Scan(rest.c_str() + index, "INDEX %d", &c.m_comp_index) != 1)
        c.m_comp_index = -1;

    c.m_area_sum_text.clear();
    c.m_area_sum_index.clear();
    c.m_area_sum_factor.clear();
    const std::size_t constant = rest.find("CONST (*");
    if (constant != std::string::npos) {
        const std::size_t close = rest.find("*)", constant + 8);
        // 8 is the length of "CONST (*". An empty pair of brackets leaves the component without an
        // area sum.
        if (close != std::string::npos && close > constant + 8) {
            c.m_area_sum_text = rest.substr(constant + 8, close - constant - 8);
            // ParseAreaSum fills the terms but not the text, so on failure both are emptied to
            // keep them in agreement.
            if (!c.ParseAreaSum(c.m_area_sum_text)) {
                c.m_area_sum_text.clear();
                c.m_area_sum_index.clear();
                c.m_area_sum_factor.clear();
            }
        }
    }
    const std::size_t uncorrected = rest.find("UNCORRECTEDRSF");
    if (uncorrected == std::string::npos ||
        qx::Scan(rest.c_str() + uncorrected, "UNCORRECTEDRSF %lg", &c.m_uncorrected_rsf) != 1)
        c.m_uncorrected_rsf = 0.0;
    return 1;
}
