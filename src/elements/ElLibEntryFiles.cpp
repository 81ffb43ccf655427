// Library-file lines of an entry: the readers of formats 0, 1 and 2 and the
// format-2 writer with corrected sensitivity factors (the correction is in
// elements/blocks/ElLibEntryCorrection.cpp).
#include "elements/ElLibEntry.h"
#include "elements/LibLineReader.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace {

// Takes out blanks within the text too, so "2p 3/2" and "2p3/2" read as the same transition.
std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t')
            out.push_back(c);
    }
    return out;
}

std::string WithoutQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '"')
            out.push_back(c);
    }
    return out;
}

// 0 binding energy, 1 kinetic energy, -1 neither.
int KindOf(std::string_view text)
{
    // The test is case-sensitive and satisfied by the letters anywhere in the field.
    if (text.find("BE") != std::string_view::npos)
        return 0;
    if (text.find("KE") != std::string_view::npos)
        return 1;
    return -1;
}

// Cuts the text before the next TAB off `rest`; false when there is no TAB.
bool NextTabField(std::string_view& rest, std::string_view& field)
{
    // On failure both views keep their old content, which ReadTabLine relies on for the last field
    // of a line.
    const std::size_t tab = rest.find('\t');
    if (tab == std::string_view::npos)
        return false;
    field = rest.substr(0, tab);
    rest.remove_prefix(tab + 1);
    return true;
}

bool LeadingNumber(std::string_view text, double& value)
{
    return qx::ParseDoublePrefix(text, value);
}

// Six decimals keep seven significant digits: 284.6 is written as 2.846000e+02. The TAB closes the
// field.
void AppendNumber(std::string& out, double value)
{
    qx::AppendFormat(out, "%e\t", value);
}

}  // namespace

// Expects ten lines in fixed order, from element to source. They are gathered in a local entry
// that replaces this one at the end, so a rejected kind leaves this entry untouched; the misc
// text, which this format does not read, comes out empty.
int CElLibEntry::ReadFormat0(CLibLineReader& reader)
{
    std::string line;
    if (!reader.ReadLine(line))
        return 0;
    CElLibEntry entry;
    entry.m_element = qx::Trim(line);
    entry.m_transition = qx::ToLower(WithoutBlanks(reader.ReadRequiredLine()));
    entry.m_name = reader.ReadRequiredLine();
    entry.m_value = reader.ReadNumberLine();
    const int kind = KindOf(reader.ReadRequiredLine());
    if (kind < 0)
        return 0;
    entry.m_kind = kind;
    entry.m_energy = reader.ReadNumberLine();
    entry.m_fwhm = reader.ReadNumberLine();
    entry.m_line_shape = WithoutQuotes(reader.ReadRequiredLine());
    entry.m_rsf = reader.ReadNumberLine();
    entry.m_source = WithoutBlanks(reader.ReadRequiredLine());
    *this = std::move(entry);
    return 1;
}

int CElLibEntry::ReadFormat1(CLibLineReader& reader)
{
    return ReadTabLine(reader, false);
}

int CElLibEntry::ReadFormat2(CLibLineReader& reader)
{
    return ReadTabLine(reader, true);
}

// Expects element, transition, name, value, kind, energy, width, shape and RSF, each closed by a
// TAB, then the source, whose TAB may be missing. Checks run left to right and stop at the first
// bad field.
int CElLibEntry::ReadTabLine(CLibLineReader& reader, bool with_misc)
{
    std::string_view line;
    if (!reader.ReadLine(line))
        return 0;
    // The fields are read into views of the line and set only when the whole
    // line reads: a rejected line leaves the entry as it was.
    std::string_view rest = line, element, transition, name, field, shape;
    double value = 0.0, energy = 0.0, fwhm = 0.0, rsf = 0.0;
    int kind = -1;
    if (!NextTabField(rest, element) || !NextTabField(rest, transition) || !NextTabField(rest, name))
        return 0;
    if (!NextTabField(rest, field) || !LeadingNumber(field, value))
        return 0;
    if (!NextTabField(rest, field) || (kind = KindOf(field)) < 0)
        return 0;
    if (!NextTabField(rest, field) || !LeadingNumber(field, energy))
        return 0;
    if (!NextTabField(rest, field) || !LeadingNumber(field, fwhm))
        return 0;
    if (!NextTabField(rest, shape))
        return 0;
    if (!NextTabField(rest, field) || !LeadingNumber(field, rsf))
        return 0;
    // Without a further TAB, `field` still holds the RSF text and `rest` the source; with one,
    // `field` is the source and `rest` the misc text, including TABs inside it.
    const bool tab_follows = NextTabField(rest, field);
    m_element.assign(qx::TrimView(element));
    m_transition.assign(qx::TrimView(transition));
    m_name.assign(name);
    m_value = value;
    m_kind = kind;
    m_energy = energy;
    m_fwhm = fwhm;
    if (shape.find('"') == std::string_view::npos)
        m_line_shape.assign(shape);
    else
        m_line_shape = WithoutQuotes(shape);
    m_rsf = rsf;
    m_source.assign(qx::TrimView(tab_follows ? field : rest));
    // Clearing in the other case matters when the entry is reused, as an earlier misc text would
    // otherwise survive.
    if (with_misc && tab_follows && !m_source.empty())
        m_misc.assign(qx::TrimView(rest));
    else
        m_misc.clear();
    return 1;
}

// Appends to `out` in the field order that ReadTabLine expects. The RSF comes from
// GetCorrectedRsf, while the entry itself keeps its stored value.
void CElLibEntry::WriteTabLine(std::string& out, bool apply_angle, double angle, int mode,
                               const CVamasBlock* block) const
{
    out += m_element;
    out += '\t';
    out += m_transition;
    out += '\t';
    out += m_name;
    out += '\t';
    AppendNumber(out, m_value);
    // Any kind but 0 is written as kinetic.
    out += m_kind == 0 ? "BE\t" : "KE\t";
    AppendNumber(out, m_energy);
    AppendNumber(out, m_fwhm);
    out += m_line_shape;
    out += '\t';
    AppendNumber(out, GetCorrectedRsf(apply_angle, angle, mode, block));
    out += m_source;
    out += '\t';
    out += m_misc;
    out += "\t\r\n";
}
