// Sensitivity-set tables (Avantage and Thermo sets), PHI tables and the
// splitting of peak names into element and transition.
#include "elements/ElementLib.h"
#include "elements/LibTableFrame.h"
#include "platform/StringUtil.h"

#include <algorithm>

namespace {

using qx::Contains;

std::string WithoutUnderscores(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
    return text;
}

}  // namespace

int CElementLib::LoadSensitivityTable(const std::string& path, const std::string& set_name)
{
    return ellib::LoadTable(path, GetReporter(), [&](CLibLineReader& reader) {
        ReadSensitivityEntries(reader, set_name);
        return 1;
    });
}

// Entries go into a list of their own first, so an exception during reading leaves m_entries as it
// was. The columns and codes vectors start empty and are the same two for every line of the table.
void CElementLib::ReadSensitivityEntries(CLibLineReader& reader, const std::string& set_name)
{
    std::vector<int> columns;
    std::vector<int> codes;
    std::vector<CElLibEntry> read;
    ellib::AppendEntries(reader, read, [&](CElLibEntry& entry, CLibLineReader& r) {
        return entry.ReadSensitivityLine(r, set_name, columns, codes) == 1;
    });
    for (CElLibEntry& entry : read) {
        // The search covers entries added earlier in this loop as well, so a duplicate within the
        // table is dropped like one already in the library. The first of equal entries stays.
        if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end())
            m_entries.push_back(std::move(entry));
    }
}

// The file is read twice because ReadPhiEntries appends one set of entries per pass and a reader
// only moves forward. If the second opening fails, the entries of the first pass stay and the
// result is still 1.
int CElementLib::LoadPhiTable(const std::string& path)
{
    return ellib::LoadTable(path, GetReporter(), [&](CLibLineReader& reader) {
        ReadPhiEntries(reader, 1);
        CLibLineReader second;
        if (second.Open(path))
            ReadPhiEntries(second, 2);
        return 1;
    });
}

void CElementLib::ReadPhiEntries(CLibLineReader& reader, int pass)
{
    std::string line;
    if (!reader.ReadLineOrEnd(line))
        return;
    bool multi_line = true;
    int variant = 2;
    // This longer title contains the one tested next, so it has to be tested first.
    if (Contains(line, "Element Transition Peak Area Height")) {
        multi_line = false;
        variant = 1;
    } else if (Contains(line, "Element Transition Peak Area") ||
               Contains(line, "Relative sensitivity factors for Hard X-ray")) {
        if (!reader.ReadLineOrEnd(line))
            return;
        // A line holding nothing but "Element" means the column titles stand on separate lines,
        // and the entries are then read with ReadPhiLine.
        multi_line = qx::Trim(line) == "Element";
        variant = 2;
    } else {
        for (int i = 2; i <= 5; ++i) {
            if (!reader.ReadLineOrEnd(line))
                return;
        }
        if (Contains(line, "Height")) {
            variant = 1;
            reader.ReadLineOrEnd(line);
        }
        for (int i = 0; i < 6; ++i)
            reader.ReadLineOrEnd(line);
    }
    // The first pass gives modes 1 and 2, the second 3 and 4.
    const int mode = pass == 2 ? variant + 2 : variant;
    try {
        ellib::AppendEntries(reader, m_entries, [&](CElLibEntry& entry, CLibLineReader& r) {
            return (multi_line ? entry.ReadPhiLine(r, mode) : entry.ReadPhiLineExt(r, mode)) == 1;
        });
    } catch (const CLibInputError&) {
        // A missing number ends the pass; the entries read stay.
    }
    m_entries.shrink_to_fit();
}

// On -1 the outputs hold the full text and one blank. The position of the first lower-case letter
// or underscore tells the symbol's length: in "Fe2p" it is 1, giving "Fe" and "2p"; in "O1s" it is
// 2, giving "O" and "1s".
int CElementLib::SplitLineName(const std::string& text, std::string& element, std::string& transition)
{
    element = text;
    transition.assign(1, ' ');
    std::string t = qx::Trim(text);
    if (t.size() < 3)
        return -1;
    const std::size_t lower = t.find_first_of("abcdefghijklmnopqrstuvwxyz_");
    const std::size_t r_length = lower == std::string::npos ? t.size() : lower;
    std::string el;
    std::string tr;
    if (r_length == 1) {
        el = t.substr(0, 2);
        tr = t.substr(2);
    } else if (r_length == 2) {
        el = t.substr(0, 1);
        tr = t.substr(1);
    } else {
        return -1;
    }
    el = WithoutUnderscores(el);
    const std::size_t digit = t.find_first_of("123456789_");
    const std::string q = digit == std::string::npos ? t : t.substr(0, digit);
    // The text before the first digit or underscore should equal the symbol. If it does not, a
    // separate word of three leading capitals is accepted: "Fe LMM" gives "Fe" and "LMM", while
    // "FeLMM" returns -1.
    if (q != el) {
        if (q.substr(0, q.find(' ')) != el)
            return -1;
        const std::size_t at = t.find(el);
        const std::string after = qx::TrimLeft(t.substr(at + el.size()));
        tr = after.substr(0, after.find_first_of(" \t"));
        std::size_t capitals = 0;
        while (capitals < tr.size() && tr[capitals] >= 'A' && tr[capitals] <= 'Z')
            ++capitals;
        if (capitals != 3)
            return -1;
    }
    tr = WithoutUnderscores(tr);
    const std::size_t blank = tr.find(' ');
    // Text after a blank is cut off, so "Fe2p 3/2" keeps "2p".
    if (blank != std::string::npos && blank >= 1)
        tr.erase(blank);
    element = el;
    transition = tr;
    return GetAtomicNumber(el);
}
