// Readers of the element tables of other programs: the column table, simple
// tables and doublet definitions, the RBD table and the JEOL tables.
#include "elements/ElementLib.h"
#include "elements/LibTableFrame.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <limits>

namespace {

using qx::Contains;

bool IsElementHeader(const std::string& line)
{
    return Contains(line, "Atomic Number") && Contains(line, "Name");
}

// The element symbol of a JEOL element line "Z, name, symbol, ...": the
// third of at least three comma-separated fields, none of them empty.
bool ReadElementLine(const std::string& line, std::string& symbol)
{
    // For "6, Carbon, C, 12" the loop cuts off "6", then "Carbon", and takes "C" as the third
    // field. The first two fields must be followed by a comma, while the third may run to the end
    // of the line, so "6, Carbon, C" works as well.
    std::string rest = qx::TrimLeft(line);
    std::vector<std::string> fields;
    while (fields.size() < 3) {
        const std::size_t comma = rest.find(',');
        if (fields.size() < 2) {
            if (comma == std::string::npos || comma == 0)
                return false;
            fields.push_back(rest.substr(0, comma));
            rest = qx::TrimLeft(rest.substr(comma + 1));
        } else {
            if (comma == 0 || rest.empty())
                return false;
            fields.push_back(rest.substr(0, comma));
        }
    }
    symbol = qx::Trim(fields[2]);
    return !symbol.empty();
}

std::string WithoutStars(const std::string& text)
{
    // Stars are removed wherever they stand, then the ends are trimmed: "2p3/2 *" becomes "2p3/2".
    std::string out;
    for (char c : text) {
        if (c != '*')
            out.push_back(c);
    }
    return qx::Trim(out);
}

// One line of a JEOL XPS section: false ends the section.
bool ReadPeakLine(const std::string& line, const std::string& symbol, const std::string& source, bool auger,
                  CElLibEntry& entry)
{
    const std::size_t first = line.find(',');
    if (first == std::string::npos)
        return false;
    const std::string label = qx::Trim(line.substr(0, first));
    // The two kinds of section end at each other's title: an Auger section stops at "Photo Peak"
    // and a photo section at "Auger Peak". An empty label or "Chemical Shift" ends both.
    if (label.empty() || label == "Chemical Shift" || label == (auger ? "Photo Peak" : "Auger Peak"))
        return false;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string::npos)
        return false;
    const std::string transition = WithoutStars(line.substr(first + 1, second - first - 1));
    const std::string numbers = line.substr(second + 1);
    // The caller passes the same entry object for successive lines, so it is reset here to keep
    // values of the previous line, such as m_rsf, out of this one.
    entry = CElLibEntry();
    if (auger) {
        double kinetic = 0.0;
        if (qx::Scan(numbers.c_str(), "%lg", &kinetic) != 1)
            return false;
        entry.m_energy = kinetic;
        entry.m_source = "Any";
        entry.m_kind = 1;
    } else {
        double binding = 0.0;
        double rsf_mg = 0.0;
        double rsf_al = 0.0;
        // All three numbers must be present, although one of the two sensitivity factors is then
        // dropped. A line with fewer ends the section.
        if (qx::Scan(numbers.c_str(), "%lg , %lg , %lg", &binding, &rsf_mg, &rsf_al) != 3)
            return false;
        entry.m_energy = binding;
        // Whatever is not exactly "Mg" takes the second factor and is labelled "Al" in the next
        // line, so the two tests have to stay in step.
        entry.m_rsf = source == "Mg" ? rsf_mg : rsf_al;
        entry.m_source = source == "Mg" ? "Mg" : "Al";
        entry.m_kind = 0;
    }
    entry.m_element = symbol;
    entry.m_transition = transition;
    entry.m_name = symbol + " " + transition;
    entry.m_value = 0.0;
    entry.m_fwhm = 1.0;
    return true;
}

}  // namespace

// The source is taken from the path as a whole, folder names included, with case respected. The
// first hit in the order Al, Mg, Cr, Ag wins, so "Mg_Al.txt" gives "Al"; a path with none of them
// gives "Any".
int CElementLib::LoadColumnTable(const std::string& path)
{
    std::string source = "Any";
    if (Contains(path, "Al"))
        source = "Al";
    else if (Contains(path, "Mg"))
        source = "Mg";
    else if (Contains(path, "Cr"))
        source = "Cr";
    else if (Contains(path, "Ag"))
        source = "Ag";
    // Kind 1 is also what ReadPeakLine gives Auger lines, and 0 what it gives photo lines.
    const int kind = Contains(path, "aes") || Contains(path, "AES") ? 1 : 0;
    return ellib::LoadTable(path, GetReporter(), [&](CLibLineReader& reader) {
        ellib::AppendEntries(reader, m_entries, [&](CElLibEntry& entry, CLibLineReader& r) {
            return entry.ReadColumnLine(r, kind, source) == 1;
        });
        return 1;
    });
}

int CElementLib::LoadDoubletDefinitions(const std::string& path)
{
    // The path decides between two different jobs: a definition file is passed line by line to
    // SetMiscOfDoubletLines, while other files append entries of their own.
    const bool definitions = Contains(path, "doublet_definition");
    return ellib::LoadTable(path, GetReporter(), [&](CLibLineReader& reader) {
        if (definitions) {
            ReadDoubletDefinitions(reader);
        } else {
            ellib::AppendEntries(reader, m_entries,
                                 [](CElLibEntry& entry, CLibLineReader& r) { return entry.ReadDoubletLine(r) == 1; });
        }
        return 1;
    });
}

void CElementLib::ReadDoubletDefinitions(CLibLineReader& reader)
{
    std::string line;
    while (reader.ReadLineOrEnd(line)) {
        const std::vector<std::string> words = ellib::Words(line);
        // A line of fewer than three words, which includes a blank one, or a first word of "0"
        // ends the whole list, not just that line.
        if (words.size() < 3 || words[0] == "0")
            return;
        const std::string text = qx::Trim(words[2]);
        // compare() clamps its length to the text, so a third word shorter than seven characters
        // is simply unequal. Such a line is skipped and reading goes on.
        if (text.compare(0, 7, "doublet") == 0)
            SetMiscOfDoubletLines(qx::Trim(words[0]), qx::Trim(words[1]), text);
    }
}

int CElementLib::LoadSourceTable(const std::string& path, const std::string& source)
{
    return ellib::LoadTable(path, GetReporter(), [&](CLibLineReader& reader) {
        ellib::AppendEntries(reader, m_entries, [&](CElLibEntry& entry, CLibLineReader& r) {
            return entry.ReadSourceTableLine(r, source) == 1;
        });
        return 1;
    });
}

int CElementLib::LoadSpectrumKindTable(const std::string& path)
{
    return ellib::LoadTable(path, GetReporter(), [this](CLibLineReader& reader) {
        ReadSpectrumKindEntries(reader);
        return 1;
    });
}

// The header runs up to the first blank line and sets the source energy and spectrum kind for all
// entries after it. If the input ends before a blank line, nothing is appended.
void CElementLib::ReadSpectrumKindEntries(CLibLineReader& reader)
{
    double source_energy = 0.0;
    std::string spectrum_kind;
    std::string line;
    for (;;) {
        if (!reader.ReadLineOrEnd(line))
            return;
        if (qx::TrimLeft(line).empty())
            break;
        if (Contains(line, "$SOURCE")) {
            // A $SOURCE line must begin with the keyword and carry a number. Otherwise the read
            // stops here without entries, since they would all be labelled with a wrong source.
            if (line.compare(0, 7, "$SOURCE") != 0 || qx::Scan(line.c_str(), "$SOURCE %lg", &source_energy) != 1)
                return;
        } else if (Contains(line, "$SPC_KIND dif")) {
            spectrum_kind = " ";
        } else if (Contains(line, "$SPC_KIND int")) {
            spectrum_kind = "int";
        }
    }
    // Converting a double outside the range of int is undefined, so the value is truncated and
    // clamped first: 1486.6 becomes "S(1486)". Without a $SOURCE line the energy stays 0 and the
    // label is "S(0)".
    double whole = std::trunc(source_energy);
    // The negated comparison is also true for NaN, which a plain "less than" would let through to
    // the cast.
    if (!(whole >= std::numeric_limits<int>::min()))
        whole = std::numeric_limits<int>::min();
    if (whole > std::numeric_limits<int>::max())
        whole = std::numeric_limits<int>::max();
    const std::string source = qx::Format("S(%d)", static_cast<int>(whole));
    ellib::AppendEntries(reader, m_entries, [&](CElLibEntry& entry, CLibLineReader& r) {
        return entry.ReadSpectrumKindLine(r, spectrum_kind, source) == 1;
    });
}

int CElementLib::LoadPeakTable(const std::string& path, const std::string& source)
{
    return ellib::LoadTable(path, GetReporter(), [&](CLibLineReader& reader) {
        ReadPeakTableEntries(reader, source);
        return 1;
    });
}

// Works through the table element by element: header, element line, the section wanted for the
// source, then its peak lines. The reader cannot step back, so have_header records that the line
// just consumed was already the next element's header. Without it that element would be skipped.
void CElementLib::ReadPeakTableEntries(CLibLineReader& reader, const std::string& source)
{
    // "AES" selects the Auger sections. Other sources read the photo peak sections, where
    // ReadPeakLine chooses the factor by source.
    const bool auger = source == "AES";
    std::string line;
    bool have_header = false;
    for (;;) {
        // An element header, then its element line.
        if (!have_header) {
            do {
                // Capacity is grown in blocks below, so the exits of this method give the unused
                // part back.
                if (!reader.ReadLineOrEnd(line))
                    return m_entries.shrink_to_fit();
            } while (!IsElementHeader(line));
        }
        have_header = false;
        if (!reader.ReadLineOrEnd(line))
            return m_entries.shrink_to_fit();
        std::string symbol;
        if (!ReadElementLine(line, symbol)) {
            // A line that fails as an element line may itself be a header. It is then used as one,
            // and otherwise the search for a header starts again.
            have_header = IsElementHeader(line);
            continue;
        }
        // This element's section for the source; the next element's header
        // ends the search.
        bool found = false;
        while (reader.ReadLineOrEnd(line)) {
            if (IsElementHeader(line)) {
                have_header = true;
                break;
            }
            // Both texts must be on the line, so a bare section title without its column names
            // does not start the section.
            if (auger ? Contains(line, "Auger Peak") && Contains(line, "Peak KE")
                      : Contains(line, "Photo Peak") && Contains(line, "Region")) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Without a header in hand the search ended at the end of the input, so no further
            // element can follow.
            if (have_header)
                continue;
            return m_entries.shrink_to_fit();
        }
        CElLibEntry entry;
        while (reader.ReadLineOrEnd(line)) {
            if (!ReadPeakLine(line, symbol, source, auger, entry)) {
                // The line that ended the section is used up. If it is not a header, the outer
                // loop reads on to the next one, passing over the rest of this element.
                have_header = IsElementHeader(line);
                break;
            }
            // Room is added 512 entries at a time, and only when the list is full; reserving on
            // every push could copy the list each time.
            if (m_entries.size() == m_entries.capacity())
                m_entries.reserve(m_entries.size() + 512);
            m_entries.push_back(entry);
        }
    }
}
