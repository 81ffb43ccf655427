// Line readers of the element tables of other programs: column tables,
// simple tables, RBD and JEOL tables, sensitivity sets and PHI tables.
#include "elements/ElLibEntry.h"
#include "elements/ElementLib.h"
#include "elements/LibLineReader.h"
#include "elements/LibTableFrame.h"
#include "platform/StringUtil.h"

#include <cstring>
#include <utility>

namespace {

bool IsNumber(const std::string& word, double& value)
{
    return qx::ParseDouble(word, value);
}

// The next line's words when there are at least `count` of them, with the
// energy and the RSF read from the words at `energy_at` and `rsf_at`.
bool ReadTableRow(CLibLineReader& reader, std::size_t count, std::size_t energy_at, std::size_t rsf_at,
                  std::vector<std::string>& words, double& energy, double& rsf)
{
    std::string line;
    if (!reader.ReadLineOrEnd(line))
        return false;
    words = ellib::Words(line);
    // The size test comes first, so both indexes stay inside `words` as long as the caller passes
    // positions below `count`. A line that fails is consumed all the same, and `energy` may
    // already be set when the RSF does not parse, so the outputs count only on true.
    return words.size() >= count && IsNumber(words[energy_at], energy) && IsNumber(words[rsf_at], rsf);
}

// The word without its first character, up to the next double quote.
std::string Unquoted(const std::string& word)
{
    if (word.empty())
        return std::string();
    // The first character is dropped whatever it is, so the word has to start with its quote.
    // Without a closing quote find() gives npos and substr() keeps the whole rest, which suits a
    // quoted text that goes on in the next word.
    const std::string rest = word.substr(1);
    return rest.substr(0, rest.find('"'));
}

// The texts that TABs end, numbered from 1; the text after the last TAB is
// not among them.
std::vector<std::string> TabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The text a TAB b TAB c gives a and b. Two TABs side by side give an empty field, which keeps
    // the later columns at their own numbers.
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    return fields;
}

}  // namespace

// Takes two or three text words followed by eight numbers. The entry is built aside and moved into
// *this at the very end, so a refused line leaves the object as it was. The result 0 stands for
// the end of the lines as well as for a line that does not fit.
int CElLibEntry::ReadColumnLine(CLibLineReader& reader, int kind, const std::string& source)
{
    std::string line;
    if (!reader.ReadLineOrEnd(line))
        return 0;
    const std::vector<std::string> words = ellib::Words(line);
    std::size_t texts = 0;
    double numbers[8];
    // Two text words are tried before three. In `"Fe" "2p 3/2" 707 ...` word 2 is `3/2"`, which is
    // not a number, so the second try starts at word 3. A failed first try may leave values in
    // `numbers`; the second overwrites all eight before it can succeed.
    for (std::size_t candidate : {2u, 3u}) {
        if (words.size() < candidate + 8)
            continue;
        bool all = true;
        for (std::size_t i = 0; i < 8 && all; ++i)
            all = IsNumber(words[candidate + i], numbers[i]);
        if (all) {
            texts = candidate;
            break;
        }
    }
    if (texts == 0)
        return 0;
    CElLibEntry entry;
    entry.m_element = qx::Trim(Unquoted(words[0]));
    std::string transition = Unquoted(words[1]);
    // A quoted transition with a blank in it arrives as two words: `"2p` and `3/2"` are joined
    // again to 2p 3/2. The second half has no opening quote, so it is cut at the closing one here
    // and not passed to Unquoted(), which would eat its first character.
    if (texts == 3)
        transition += " " + words[2].substr(0, words[2].find('"'));
    entry.m_transition = qx::Trim(transition);
    entry.m_name = entry.m_element + " " + entry.m_transition;
    // The first of the eight numbers is the energy and the last the RSF; the six between them only
    // have to parse.
    entry.m_energy = numbers[0];
    entry.m_rsf = numbers[7];
    entry.m_kind = kind;
    entry.m_source = qx::Trim(source);
    *this = std::move(entry);
    return 1;
}

// Needs five words: element, transition, energy, RSF and technique. Words after the fifth are
// ignored.
int CElLibEntry::ReadDoubletLine(CLibLineReader& reader)
{
    std::vector<std::string> words;
    double energy = 0.0;
    double rsf = 0.0;
    if (!ReadTableRow(reader, 5, 2, 3, words, energy, rsf))
        return 0;
    CElLibEntry entry;
    entry.m_element = qx::Trim(words[0]);
    // A row whose element is the digit 0 is refused even though its numbers parse.
    if (entry.m_element == "0")
        return 0;
    entry.m_transition = qx::Trim(words[1]);
    const std::size_t symbol_length = entry.m_element.size();
    // The transition may repeat the symbol: element Fe with Fe2p becomes 2p, so the name built
    // below reads Fe 2p and not Fe Fe2p. The comparison respects case, and the length test
    // confines it to texts as long as a symbol.
    if ((symbol_length == 1 || symbol_length == 2) && entry.m_transition.compare(0, symbol_length, entry.m_element) == 0)
        entry.m_transition.erase(0, symbol_length);
    entry.m_name = entry.m_element + " " + entry.m_transition;
    const std::string technique = qx::Trim(words[4]);
    // AES anywhere in the technique, in either case, makes an Auger line (kind 1) open to any
    // source. Any other technique text is itself stored as the source of a kind 0 line.
    if (qx::ToUpper(technique).find("AES") != std::string::npos) {
        entry.m_source = "Any";
        entry.m_kind = 1;
    } else {
        entry.m_source = technique;
        entry.m_kind = 0;
    }
    entry.m_energy = energy;
    entry.m_rsf = rsf;
    *this = std::move(entry);
    return 1;
}

// Needs nine words, with the energy in word 2 and the RSF in word 8, counted from 0. Words 3 to 6
// are not used.
int CElLibEntry::ReadSourceTableLine(CLibLineReader& reader, const std::string& source)
{
    std::vector<std::string> words;
    double energy = 0.0;
    double rsf = 0.0;
    if (!ReadTableRow(reader, 9, 2, 8, words, energy, rsf))
        return 0;
    CElLibEntry entry;
    entry.m_element = qx::Trim(words[0]);
    entry.m_transition = qx::Trim(words[1]);
    entry.m_name = entry.m_element + " " + entry.m_transition;
    entry.m_kind = 0;
    entry.m_energy = energy;
    entry.m_rsf = rsf;
    entry.m_source = source;
    const std::string misc = qx::Trim(words[7]);
    // Word 7 is kept only when it begins with lower-case doublet; any other text there is dropped
    // and m_misc keeps its default.
    if (misc.compare(0, 7, "doublet") == 0)
        entry.m_misc = misc;
    *this = std::move(entry);
    return 1;
}

int CElLibEntry::ReadSpectrumKindLine(CLibLineReader& reader, const std::string& spectrum_kind,
                                      const std::string& source)
{
    std::string line;
    if (!reader.ReadLineOrEnd(line))
        return 0;
    char word_buffer[1024] = {};
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    // The width 1023 leaves room for the terminating null in the 1024-byte buffer. All four items
    // must convert; text after the third number is ignored.
    if (qx::Scan(line.c_str(), "%1023s %lg %lg %lg", word_buffer, &a, &b, &c) != 4)
        return 0;
    const std::string word = word_buffer;
    CElLibEntry entry;
    // The case of the second letter tells where the symbol ends: CKLL splits into C and KLL, AgMNN
    // into Ag and MNN. A word of one or two characters is taken whole as the element, with a blank
    // as its transition.
    if (word.size() < 3) {
        entry.m_element = word;
        entry.m_transition = " ";
    } else if (!(word[1] >= 'a' && word[1] <= 'z')) {
        entry.m_element = word.substr(0, 1);
        entry.m_transition = word.substr(1);
    } else {
        entry.m_element = word.substr(0, 2);
        entry.m_transition = word.substr(2);
    }
    entry.m_name = entry.m_element + " " + entry.m_transition + " " + spectrum_kind;
    // Cuts the blanks left at the end when the spectrum kind is empty. The element holds at least
    // one character that is not a blank, so the name cannot be emptied.
    entry.m_name.erase(entry.m_name.find_last_not_of(' ') + 1);
    entry.m_kind = 1;
    // The energy is the midpoint of the first two numbers: 270 and 280 give 275.
    entry.m_energy = (a + b) / 2.0;
    entry.m_rsf = c;
    entry.m_source = source;
    *this = std::move(entry);
    return 1;
}

// `columns` and `codes` are parallel and carry the header from one call to the next, so the caller
// must pass the same two vectors for every line of a table, empty at its start. A data line is
// then read by the place of its technique word or, failing that, by the header's columns. The
// result 0 also covers the header line itself and lines of other sets.
int CElLibEntry::ReadSensitivityLine(CLibLineReader& reader, const std::string& set_name, std::vector<int>& columns,
                                     std::vector<int>& codes)
{
    static const char* const kHeaders[] = {"Peak", "Modifier", "Position", "Sensitivity", "Library", "Technique"};
    // The order must follow kHeaders: the index found there is stored in `codes` and compared with
    // these values.
    enum { kPeak, kModifier, kPosition, kSensitivity, kLibrary, kTechnique };

    std::string line;
    if (!reader.ReadLineOrEnd(line))
        return 0;
    // While no header is known each line is tried as one. If a title matches, the line is used up;
    // otherwise it goes on to be read as data. Column numbers are stored from 1, and only the
    // first 20 fields are looked at.
    if (columns.empty()) {
        const std::vector<std::string> fields = TabFields(line);
        for (std::size_t i = 0; i < fields.size() && i < 20; ++i) {
            const std::string text = qx::Trim(fields[i]);
            for (int code = 0; code < 6; ++code) {
                if (text == kHeaders[code]) {
                    columns.push_back(static_cast<int>(i) + 1);
                    codes.push_back(code);
                }
            }
        }
        if (!columns.empty())
            return 0;
    }

    const std::vector<std::string> words = ellib::Words(line);
    // Eight words are the least that lets is_technique() look at words 6, 7 and 8, which it counts
    // from 1.
    if (words.size() < 8)
        return 0;
    auto is_technique = [&words](std::size_t word) {
        const std::string lower = qx::ToLower(words[word - 1]);
        return lower == "xps" || lower == "aes";
    };
    std::string element, transition, modifier, set, technique;
    double position = 0.0;
    double rsf = 0.0;
    bool layout_h = false;
    // Word numbers count from 1 here, and `count` must be at least the largest of them. The
    // captured texts are set before the numbers are parsed, so after false the caller has to give
    // up the line.
    auto by_position = [&](std::size_t count, std::size_t el, std::size_t tr, std::size_t mod, std::size_t tech,
                           std::size_t pos, std::size_t sens) {
        if (words.size() < count)
            return false;
        element = words[el - 1];
        transition = words[tr - 1];
        modifier = words[mod - 1];
        technique = words[tech - 1];
        return IsNumber(words[pos - 1], position) && IsNumber(words[sens - 1], rsf);
    };
    // The technique word anchors the layout. With it at 6, the element is word 2, the set word 5
    // and the sensitivity word 10; with it at 8, each of these stands two words later.
    if (is_technique(6)) {
        if (!by_position(10, 2, 3, 4, 6, 7, 10))
            return 0;
        set = words[4];
    } else if (is_technique(8)) {
        if (!by_position(12, 4, 5, 6, 8, 9, 12))
            return 0;
        set = words[6];
    } else if (is_technique(7)) {
        // This layout has no word for the set, so the technique comes one place earlier and the
        // set is taken from `set_name`. The comparison further down then passes only when
        // `set_name` is a single word without blanks around it.
        if (set_name.find("ALTHERMO") == std::string::npos || !by_position(11, 4, 5, 6, 7, 8, 11))
            return 0;
        const std::vector<std::string> set_words = ellib::Words(set_name);
        set = set_words.empty() ? std::string() : set_words.front();
    } else {
        // The fields are picked by the header's columns, and XPS stands unless a Technique column
        // replaces it. If no header was found the loop does nothing and the test of `have` refuses
        // the line.
        layout_h = true;
        technique = "XPS";
        bool have[6] = {};
        const std::vector<std::string> fields = TabFields(line);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (fields.empty())
                return 0;
            const std::size_t column = static_cast<std::size_t>(columns[k]);
            // A column beyond the last field falls back to that last field; the test above makes
            // sure there is one.
            const std::string& field = column <= fields.size() ? fields[column - 1] : fields.back();
            const std::vector<std::string> field_words = ellib::Words(field);
            double number = 0.0;
            switch (codes[k]) {
            case kPeak:
                if (field_words.size() < 2)
                    return 0;
                element = field_words[0];
                transition = field_words[1];
                break;
            case kModifier:
                if (field_words.empty())
                    return 0;
                modifier = field_words[0];
                break;
            case kPosition:
                if (!qx::ParseDoublePrefix(field, number))
                    return 0;
                position = number;
                break;
            case kSensitivity:
                if (!qx::ParseDoublePrefix(field, number))
                    return 0;
                rsf = number;
                break;
            case kLibrary:
                if (field_words.empty())
                    return 0;
                set = field_words[0];
                break;
            default:
                if (field_words.empty())
                    return 0;
                technique = field_words[0];
                break;
            }
            have[codes[k]] = true;
        }
        // Peak, Position, Sensitivity and Library are required. A missing Modifier counts as E,
        // which adds nothing to the name.
        if (!have[kPeak] || !have[kPosition] || !have[kSensitivity] || !have[kLibrary])
            return 0;
        if (!have[kModifier])
            modifier = "E";
    }

    element = qx::Trim(element);
    transition = qx::Trim(transition);
    modifier = qx::Trim(modifier);
    set = qx::Trim(set);
    technique = qx::Trim(technique);
    // One table can hold several sets; lines of the others end here. The comparison is exact, case
    // included.
    if (set != set_name)
        return 0;

    CElLibEntry entry;
    entry.m_element = element;
    entry.m_transition = transition;
    entry.m_name = element + " " + transition;
    if (modifier != "E" && modifier != "e")
        entry.m_name += " " + modifier;
    const bool xps = technique == "XPS";
    const bool aes = technique == "AES";
    // The set decides which technique is tested. The sets of the first three branches test for
    // XPS, so anything else becomes kind 1; the last two test for AES, so anything else becomes
    // kind 0. A line read by header columns from an AL set is kind 0 whatever its technique.
    if (set_name == "ALSCOF" || set_name.compare(0, 8, "ALTHERMO") == 0) {
        if (layout_h) {
            entry.m_source = "KA1486";
            entry.m_kind = 0;
        } else {
            entry.m_source = xps ? "Al" : "Any";
            entry.m_kind = xps ? 0 : 1;
        }
    } else if (set_name == "MGSCOF" || set_name.compare(0, 8, "MGTHERMO") == 0 || set_name == "MGWAGNER") {
        entry.m_source = xps ? "Mg" : "Any";
        entry.m_kind = xps ? 0 : 1;
    } else if (set_name == "ALWAGNER") {
        entry.m_source = xps ? "Al" : "Any";
        entry.m_kind = xps ? 0 : 1;
    } else if (set_name == "AUGQNT") {
        entry.m_source = aes ? "Any" : "";
        entry.m_kind = aes ? 1 : 0;
    } else {
        entry.m_source = aes ? set_name : "";
        entry.m_kind = aes ? 1 : 0;
    }
    entry.m_energy = position;
    entry.m_rsf = rsf;
    *this = std::move(entry);
    return 1;
}

// Reads a record of several lines: a peak name, then one number per line. Lines that
// SplitLineName() does not accept with a known symbol are skipped until a name turns up.
int CElLibEntry::ReadPhiLine(CLibLineReader& reader, int mode)
{
    std::string line;
    std::string element;
    std::string transition;
    for (;;) {
        if (!reader.ReadLineOrEnd(line))
            return 0;
        line = qx::Trim(line);
        if (CElementLib::SplitLineName(line, element, transition) > 0)
            break;
    }
    CElLibEntry entry;
    entry.m_name = line;
    entry.m_element = element;
    entry.m_transition = transition;
    entry.m_value = 0.0;
    entry.m_kind = 0;
    entry.m_energy = reader.ReadNumberLine();
    entry.m_fwhm = 1.0;
    entry.m_rsf = reader.ReadNumberLine();
    entry.m_source = "Al";
    // These values are not stored, but they must be read so that the next call starts at the next
    // name. After energy and RSF come seven lines, and an eighth in modes 1 and 3.
    for (int i = 0; i < 7; ++i)
        reader.ReadNumberLine();
    if (mode == 1 || mode == 3)
        reader.ReadNumberLine();
    if (mode == 2)
        entry.m_source = "Cr";
    else if (mode == 3)
        entry.m_source = "PHI1486";
    else if (mode == 4)
        entry.m_source = "PHI5414";
    *this = std::move(entry);
    return 1;
}

// Reads the record from a single line: leading words, the peak name, the energy and the RSF.
int CElLibEntry::ReadPhiLineExt(CLibLineReader& reader, int mode)
{
    std::string line;
    if (!reader.ReadLineOrEnd(line))
        return 0;
    std::string text = qx::Trim(line);
    std::string element;
    std::string transition;
    // Drops up to three leading words until the text starts with a peak name. The search for a
    // blank starts at 1, so at least one character goes each time.
    for (int removed = 0; removed < 3 && CElementLib::SplitLineName(text, element, transition) <= 0; ++removed) {
        const std::size_t blank = text.find(' ', 1);
        if (blank == std::string::npos)
            break;
        text = qx::Trim(text.substr(blank + 1));
    }
    // The loop can also stop at its limit or for want of a blank, so success is tested again,
    // which also sets element and transition for the final text.
    if (CElementLib::SplitLineName(text, element, transition) <= 0)
        return 0;
    text = qx::Trim(text);
    const std::size_t blank = text.find(' ', 1);
    if (blank == std::string::npos)
        return 0;
    std::string name = text.substr(0, blank);
    std::string rest = text.substr(blank + 1);
    // In Fe LMM 700 1.5 the transition is a word of its own: the name becomes Fe LMM and 700 1.5
    // remains. In C1s 285 1 it is part of the first word, is not found in the rest, and the name
    // stays C1s. An empty transition is not searched for, since find() would report it at 0.
    const std::size_t at = transition.empty() ? std::string::npos : rest.find(transition);
    if (at != std::string::npos) {
        name += " " + transition;
        rest = qx::TrimLeft(rest.substr(at + transition.size()));
    }
    double energy = 0.0;
    double rsf = 0.0;
    if (qx::Scan(rest.c_str(), " %lf %lf", &energy, &rsf) != 2)
        return 0;
    CElLibEntry entry;
    entry.m_name = name;
    entry.m_element = element;
    entry.m_transition = transition;
    entry.m_value = 0.0;
    entry.m_kind = 0;
    entry.m_energy = energy;
    entry.m_rsf = rsf;
    entry.m_fwhm = 1.0;
    entry.m_source = mode == 2 ? "Cr" : mode == 3 ? "PHI1486" : mode == 4 ? "PHI5414" : "Al";
    *this = std::move(entry);
    return 1;
}
