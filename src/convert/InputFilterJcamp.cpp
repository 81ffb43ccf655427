// CInputFilter: JCAMP-DX files (x-y tables and NMR real and imaginary
// tables) with the ASDF forms SQZ, DIF and DUP.
#include "convert/InputFilter.h"

#include "convert/TextLines.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using qx::Has;

namespace {

// Turns labelled text records and their packed number tables into blocks of a VAMAS file written
// beside the input. ConvertJcampDx walks the text once: header records set members and locals that
// stay in force for later tables, and a table record builds one block from them. Each data line
// goes through ExpandDup, then DecodeSqzDif, then the number scan; the order matters because
// DecodeSqzDif gives up on a DUP character. Abscissa and ordinate check values are compared on the
// way, so a lost or repeated line stops the conversion. The file is written after the whole text
// has been read.
constexpr int kMaxTables = 65536;
// Upper bound for the values of one table, applied together with the declared count and the budget
// left for the file.
constexpr long long kMaxTablePoints = 100000000;

// Sign, Sqz and Dif each open a new value, Dup opens a repeat count, and Other continues whatever
// is open. A Sqz letter holds the sign and first digit of a value, a Dif letter those of a
// difference from the value before.
enum class CharKind { Other, Sign, Sqz, Dif, Dup };

// The letter ranges do not overlap, and 's' is the one lower-case DUP letter because 'j' to 'r'
// belong to DIF. 'E' and 'e' come out as Sqz here, so callers must test for an exponent first.
CharKind Classify(char c)
{
    if (c == '+' || c == '-')
        return CharKind::Sign;
    if (c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'))
        return CharKind::Sqz;
    if (c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r'))
        return CharKind::Dif;
    if ((c >= 'S' && c <= 'Z') || c == 's')
        return CharKind::Dup;
    return CharKind::Other;
}

// The numbers of a decoded data line, the abscissa first.
std::vector<double> LineNumbers(std::string_view decoded)
{
    std::vector<double> numbers;
    std::size_t pos = 0;
    double v = 0.0;
    for (;;) {
        while (pos < decoded.size() && (decoded[pos] == ',' || decoded[pos] == ';'))
            ++pos;
        // The first text that does not scan ends the list, so a blank line gives an empty vector
        // and numbers behind unreadable text are left out.
        if (!qx::ScanNumber(decoded, pos, v))
            return numbers;
        numbers.push_back(v);
    }
}

// The result is a view into the same buffer, with nothing copied, so it lives no longer than the
// text passed in. A line of blanks becomes empty.
std::string_view TrimRightView(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An exponent of a plain number ("1.5E+03"): E or e after a digit or a
// point, followed by a sign and a digit. Such an E is no SQZ digit.
bool IsExponentAt(std::string_view s, std::size_t i)
{
    // The size test comes before s[i + 1] and s[i + 2] are read. The sign is required: in
    // "1.5E+03" the E is an exponent, while "5E3" is the value 5 followed by the SQZ value +53.
    return (s[i] == 'E' || s[i] == 'e') && i > 0 && (IsDigit(s[i - 1]) || s[i - 1] == '.') && i + 2 < s.size() &&
           (s[i + 1] == '+' || s[i + 1] == '-') && IsDigit(s[i + 2]);
}

// The signed digit of a SQZ or DIF character as text ("+0", "+3", "-7").
std::string SignedDigit(char c, CharKind kind)
{
    // The two zero characters lie outside the letter ranges and must be handled before the
    // arithmetic below. For the rest, SQZ 'C' is two past 'A' and gives "+3", and DIF 'p' is six
    // past 'j' and gives "-7".
    if (c == '@' || c == '%')
        return "+0";
    const char base_upper = kind == CharKind::Sqz ? 'A' : 'J';
    const char base_lower = kind == CharKind::Sqz ? 'a' : 'j';
    if (c >= base_upper && c <= base_upper + 8)
        return std::string("+") + static_cast<char>('1' + (c - base_upper));
    return std::string("-") + static_cast<char>('1' + (c - base_lower));
}

// The last number of a plain token, for the differences that follow it.
bool LastNumber(std::string_view token, double& value)
{
    std::size_t pos = 0;
    bool any = false;
    double v = 0.0;
    // A plain token can hold several unsigned numbers parted by blanks, as in "400 12 15", where
    // 15 is the base for a following difference. The target is left alone when nothing scans.
    while (qx::ScanNumber(token, pos, v)) {
        value = v;
        any = true;
    }
    return any;
}

// Whole values under 9e15, which is below 2^53, convert exactly to long long and are written
// without an exponent. Others get 17 significant digits, enough to read the same double back.
void AppendValue(std::string& out, double value)
{
    // Every value carries its sign, so that "+0" and a following 0 stay apart.
    if (std::fabs(value) < 9e15 && value == std::floor(value)) {
        if (value >= 0)
            out += '+';
        qx::AppendInt(out, static_cast<long long>(value));
    } else {
        qx::AppendFormat(out, "%+.17g", value);
    }
}

}  // namespace

// Writes the line to out with each repeat count replaced by copies of the token before it. The
// count is the total, not the extra copies, because that token has not been written yet: "B5U" has
// count 3 and becomes "B5B5B5". Returns the number of groups expanded, or kDupRefused when the
// copies of the line would exceed maxValues.
int CInputFilter::ExpandDup(std::string_view line, std::string& out, long long maxValues)
{
    out.clear();
    // token is text not yet written, last is what a count copies, and count holds the digits of
    // the count being read.
    std::string token, last, count;
    // plain tells whether the open token began as an ordinary number, where an E may be an
    // exponent. refused lets the callers of finish tell a limit exceeded from a count that does
    // not parse.
    bool counting = false, plain = false, refused = false;
    int groups = 0;
    long long repeated = 0;
    // Closes whatever is open: a count writes its copies, a token is written once and remembered.
    // It runs at each start of a new value and once more at the end of the line.
    auto finish = [&]() -> bool {
        if (counting) {
            int n = 0;
            if (!qx::ParseInt(count, n))
                return false;
            // Repeats beyond what the line can hold are refused before a
            // single copy is made.
            repeated += n;
            if (repeated > maxValues) {
                refused = true;
                return false;
            }
            for (int k = 0; k < n; ++k)
                out += last;
            ++groups;
            counting = false;
            count.clear();
        } else if (!token.empty()) {
            out += token;
            last = token;
        }
        token.clear();
        return true;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Tested before Classify, which would take the E for a SQZ digit and split the number. The
        // E and its sign are taken together, so the sign does not open a new value either; the
        // exponent digits follow as ordinary characters.
        if (plain && !counting && IsExponentAt(line, i)) {
            token += line.substr(i, 2);
            ++i;
            continue;
        }
        const CharKind kind = Classify(c);
        if (kind == CharKind::Dup) {
            // The token before the DUP character is the one repeated.
            if (counting) {
                // A second DUP character directly after a count closes the first one and repeats
                // the same token again: "B5TT" gives two copies and then two more.
                if (!finish())
                    return refused ? kDupRefused : 0;
            } else {
                // The token is moved to last without being written; writing it here as well would
                // give one copy too many.
                last = token;
                token.clear();
            }
            counting = true;
            // The letter is the first digit of the count, 'S' for 1 up to 'Z' for 8 and 's' for 9.
            // Digits that follow are appended, so "T3" means 23.
            count = std::string(1, c == 's' ? '9' : static_cast<char>('1' + (c - 'S')));
            continue;
        }
        if (kind != CharKind::Other) {
            if (!finish())
                return refused ? kDupRefused : 0;
            token += c;
            // After a SQZ or DIF letter an E can no longer be an exponent: in "B12E+3" it opens a
            // new value.
            plain = kind == CharKind::Sign;
            continue;
        }
        if (counting) {
            if (IsDigit(c)) {
                // A count of more digits than any limit is refused as it reads.
                if (count.size() >= 12) {
                    out.clear();
                    return kDupRefused;
                }
                count += c;
                continue;
            }
            if (!finish())
                return refused ? kDupRefused : 0;
        }
        // A token that opens with a digit, point or blank is an ordinary number, so an exponent
        // may follow.
        if (token.empty())
            plain = true;
        token += c;
    }
    // Writes the last token or count, which no later character closes.
    if (!finish())
        return refused ? kDupRefused : 0;
    return groups;
}

// Rewrites a line without DUP characters as absolute numbers in text. With keepLast 0 a difference
// that ends the line is dropped, since it is the check value that the next line repeats as its
// first ordinate. "10A5KJ" gives 10, +15 and +17, and with keepLast 1 also +18. A last token that
// is no difference is written in both cases.
int CInputFilter::DecodeSqzDif(std::string_view line, std::string& out, int keepLast)
{
    out.clear();
    std::string token;
    bool difference = false, plain = true, have_last = false;
    double last = 0.0;
    auto finish = [&]() -> bool {
        if (token.empty())
            return true;
        if (difference) {
            long long d = 0;
            if (!qx::ParseInt64(token, d))
                return false;
            // Differences add up along the line: each result becomes the base for the next one.
            last = (have_last ? last : 0.0) + static_cast<double>(d);
            have_last = true;
            AppendValue(out, last);
        } else {
            out += token;
            double v = 0.0;
            // An absolute value resets the base, so an error in the differences before it does not
            // carry on.
            if (LastNumber(token, v)) {
                last = v;
                have_last = true;
            }
        }
        token.clear();
        return true;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Same rule as in ExpandDup: the exponent test must come before the E is classified as
        // SQZ.
        if (plain && !difference && IsExponentAt(line, i)) {
            token += line.substr(i, 2);
            ++i;
            continue;
        }
        const CharKind kind = Classify(c);
        if (kind == CharKind::Dup)
            return 0;
        if (kind == CharKind::Other) {
            token += c;
            continue;
        }
        if (!finish())
            return 0;
        difference = kind == CharKind::Dif;
        plain = kind == CharKind::Sign;
        // A sign character is kept as it stands, while a SQZ or DIF letter is replaced by sign and
        // digit. The digits that follow are appended, so 'A' and then '5' make "+15".
        token = kind == CharKind::Sign ? std::string(1, c) : SignedDigit(c, kind);
    }
    // The last token is still open here. When it is a difference and keepLast is 0, it is left
    // unwritten.
    if (difference) {
        if (keepLast && !finish())
            return 0;
    } else if (!finish()) {
        return 0;
    }
    return 1;
}

// Returns kConverted with path set to the new file. In the other cases path keeps its value, and
// m_error_text says why for a bad value, an unread version or a text without a usable table.
int CInputFilter::ConvertJcampDx(std::string& path)
{
    const int read = ReadText(path, SIZE_MAX);
    if (read != kConverted)
        return kNotConverted;

    CVamasExp header;
    header.SetExperimentMode(kModeMAP);
    header.SetScanMode(kScanRegular);
    header.SetExperimentalVariable("Data Set", kUnitsDimensionless);
    std::vector<CVamasBlock> blocks;
    bool title_seen = false, header_seen = false;
    // Position given in the title, -1 when it has none.
    int a = -1, b = -1;
    double observe = 1.0;
    std::string observe_line, imaginary_label;
    std::vector<std::string> free_comments;
    // Limits the memory a small file with large repeat counts can claim over all its tables. A
    // text of 1000 bytes may give 1,008,000 points; finished tables are subtracted from it.
    long long budget = 8 * static_cast<long long>(m_text.size()) + 1000000;  // points of all tables
    // The records that fix the step: with all three the step is
    // (LASTX - FIRSTX) / (NPOINTS - 1), not the rounded DELTAX.
    bool firstx_seen = false, lastx_seen = false, npoints_seen = false;
    bool in_ppm = false;  // start and step divided by the observe frequency

    qx::CTextLines lines(m_text, m_line_end, kMaxLine);
    std::string decoded, expanded, with_check;
    // Scan needs a terminated string, so the view is copied. The target changes only on success,
    // and a record that does not read leaves the former value.
    auto scan1 = [&](std::string_view at, const char* format, double& target) {
        const std::string text(at);
        double v = 0.0;
        if (qx::Scan(text.c_str(), format, &v) != 1)
            return false;
        target = v;
        return true;
    };
    auto after_equals = [](std::string_view l) {
        const std::size_t eq = l.find('=');
        return eq == std::string_view::npos ? std::string() : std::string(l.substr(eq + 1));
    };
    // The key must occur in the line, because substr throws when find returns npos. The callers
    // test Has with the same key first.
    auto from = [](std::string_view l, std::string_view key) { return l.substr(l.find(key)); };
    // A header record whose value does not read: its line and what it lacks.
    std::string_view line;
    // The line number comes from the distance between the view and the start of m_text, so line
    // must point into m_text and m_text must stay unchanged during the loop.
    auto bad_record = [&](const char* lacks) {
        m_error_text = "line " + std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                       ": \"" + std::string(TrimRightView(line)) + "\" does not give " + lacks;
        return kBadValue;
    };
    // The first table record of a form this converter does not read.
    std::string unread_table;

    while (static_cast<int>(blocks.size()) < kMaxTables && lines.Next(line)) {
        if (line.substr(0, 2) == "$$")
            continue;
        int kind = 0;  // 1 x-y table, 2 real, 3 imaginary
        if (Has(line, "##JCAMP-DX=") || Has(line, "##JCAMP_DX=") || Has(line, "##JCAMPDX=")) {
            header_seen = true;
            const char* key = Has(line, "##JCAMP-DX=") ? "##JCAMP-DX=" : Has(line, "##JCAMP_DX=") ? "##JCAMP_DX=" : "##JCAMPDX=";
            double v = 0.0;
            // A version is refused only when a number reads and is none of the three; a record
            // without a readable number passes.
            if (scan1(from(line, key), (std::string(key) + "%lg").c_str(), v) && v != 4.24 && v != 5.0 && v != 6.0) {
                m_error_text = "line " +
                               std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                               ": \"" + std::string(TrimRightView(line)) +
                               "\" declares a version it does not read (4.24, 5 or 6)";
                return kNotThisFormat;
            }
        } else if (Has(line, "##DATA TYPE=") || Has(line, "##DATATYPE=")) {
            if (Has(line, "INFRARED SPECTRUM"))
                m_settings.FilterTechniqueState = kFTIR;
            else if (Has(line, "RAMAN SPECTRUM"))
                m_settings.FilterTechniqueState = kRaman;
            else if (Has(line, "NMR SPECTRUM"))
                m_settings.FilterTechniqueState = kNMR;
        } else if (Has(line, "##TITLE=")) {
            if (line.substr(0, 8) == "##TITLE=")
                title_seen = true;
            m_comment = after_equals(line);
            // Cleared for each title, so a title without a position does not inherit that of the
            // one before.
            a = b = -1;
            const std::size_t open = line.rfind('(');
            if (line.find('(', 1) != std::string_view::npos && open != std::string_view::npos) {
                const std::string text(line.substr(open));
                int ra = 0, rb = 0;
                // "##TITLE= Map (3/7)" gives a = 3 and b = 7: the block then has species "X: 7"
                // and experimental variable value 3.
                if (qx::Scan(text.c_str(), "( %d / %d )", &ra, &rb) == 2) {
                    a = ra;
                    b = rb;
                }
            }
        } else if (Has(line, "##DATE=")) {
            m_comment_date = after_equals(line);
        } else if (Has(line, "##XUNITS=")) {
            m_abscissa_label = after_equals(line);
        } else if (Has(line, "##YUNITS=")) {
            m_ordinate_label = after_equals(line);
        } else if (Has(line, "##RESOLUTION=")) {
            m_resolution = std::string(line);
        } else if (Has(line, "##FIRSTX=")) {
            if (!scan1(from(line, "##FIRSTX="), "##FIRSTX=%lg", m_abscissa_start))
                return bad_record("a number");
            firstx_seen = true;
            in_ppm = false;
        } else if (Has(line, "##LASTX=")) {
            if (!scan1(from(line, "##LASTX="), "##LASTX=%lg", m_abscissa_end))
                return bad_record("a number");
            lastx_seen = true;
        } else if (Has(line, "##DELTAX=")) {
            if (!scan1(from(line, "##DELTAX="), "##DELTAX=%lg", m_abscissa_step))
                return bad_record("a number");
        } else if (Has(line, "##.OBSERVE FREQUENCY=")) {
            observe_line = std::string(line);
            if (!scan1(from(line, "##.OBSERVE FREQUENCY="), "##.OBSERVE FREQUENCY=%lg", observe))
                return bad_record("a number");
        } else if (Has(line, "##NPOINTS=")) {
            const std::string text(from(line, "##NPOINTS="));
            if (qx::Scan(text.c_str(), "##NPOINTS=%d", &m_num_points) != 1)
                return bad_record("a whole number");
            npoints_seen = true;
        } else if (Has(line, "##XFACTOR=")) {
            if (!scan1(from(line, "##XFACTOR="), "##XFACTOR=%lg", m_x_factor))
                return bad_record("a number");
        } else if (Has(line, "##YFACTOR=")) {
            if (!scan1(from(line, "##YFACTOR="), "##YFACTOR=%lg", m_y_factor))
                return bad_record("a number");
        } else if (Has(line, "##VAR_DIM=")) {
            const std::string text(from(line, "##VAR_DIM="));
            // The first number becomes the point count, so NMR tables need no ##NPOINTS= record.
            if (qx::Scan(text.c_str(), "##VAR_DIM=%d , %d , %d", &m_num_points, &m_var_dim2, &m_var_dim3) != 3)
                return bad_record("three whole numbers (the points of its abscissa, real and imaginary columns)");
        } else if (Has(line, "##FACTOR=")) {
            const std::string text(from(line, "##FACTOR="));
            if (qx::Scan(text.c_str(), "##FACTOR=%lg , %lg , %lg", &m_x_factor, &m_real_factor, &m_imag_factor) != 3)
                return bad_record("three numbers (the factors of its abscissa, real and imaginary columns)");
        } else if (Has(line, "##VAR_NAME=")) {
            const std::string text = after_equals(line);
            const std::size_t c1 = text.find(',');
            if (c1 != std::string::npos) {
                m_abscissa_label = qx::Trim(std::string_view(text).substr(0, c1));
                const std::size_t c2 = text.find(',', c1 + 1);
                if (c2 != std::string::npos) {
                    m_ordinate_label = qx::Trim(std::string_view(text).substr(c1 + 1, c2 - c1 - 1));
                    imaginary_label = qx::Trim(std::string_view(text).substr(c2 + 1));
                }
            }
        } else if (Has(line, "##UNITS=")) {
            const std::string text = after_equals(line);
            const std::size_t c1 = text.find(',');
            if (c1 != std::string::npos) {
                // Units are appended to the labels that ##VAR_NAME= assigns, so that record has to
                // come first; read later, it would replace name and unit together. The real and
                // imaginary columns share the second unit.
                m_abscissa_label += " (" + qx::Trim(std::string_view(text).substr(0, c1)) + ")";
                const std::size_t c2 = text.find(',', c1 + 1);
                if (c2 != std::string::npos) {
                    const std::string item = " (" + qx::Trim(std::string_view(text).substr(c1 + 1, c2 - c1 - 1)) + ")";
                    m_ordinate_label += item;
                    imaginary_label += item;
                }
            }
        } else if (Has(line, "##FIRST=")) {
            if (!scan1(from(line, "##FIRST="), "##FIRST=%lg", m_abscissa_start))
                return bad_record("a number");
            in_ppm = false;
        } else if (Has(line, "##LAST=")) {
            if (!scan1(from(line, "##LAST="), "##LAST=%lg", m_abscissa_end))
                return bad_record("a number");
        } else if (Has(line, "##XYDATA=(X++(Y..Y))") || Has(line, "##XYDATA= (X++(Y..Y))") ||
                   (Has(line, "##XYDATA=") && Has(line, "(X++(Y..Y))"))) {
            kind = 1;
        } else if (Has(line, "##DATA TABLE= (X++(R..R)), XYDATA")) {
            kind = 2;
        } else if (Has(line, "##DATA TABLE= (X++(I..I)), XYDATA")) {
            kind = 3;
        } else if (Has(line, "##XYDATA=") || Has(line, "##DATA TABLE=") || Has(line, "##XYPOINTS=") ||
                   Has(line, "##PEAK TABLE=")) {
            // Reached by table records that none of the tests above accept, so the accepted forms
            // must stay ahead of it. The first such record is kept for the message given when the
            // file yields no table at all.
            if (unread_table.empty())
                unread_table = "line " +
                               std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                               ": \"" + qx::Trim(line) + "\"";
        } else if (title_seen && !header_seen) {
            std::string text = qx::Trim(line);
            // The size is tested before the push, so up to 101 lines are kept.
            if (!text.empty() && free_comments.size() <= 100)
                free_comments.push_back(std::move(text));
        }
        if (kind == 0)
            continue;

        // A table: a count of at least 1. A count the rest of the text can
        // hold is allocated and a short table padded with 0; a larger one
        // (a compressed table, or a damaged count) keeps the values read.
        const long long remaining = static_cast<long long>(m_text.size() - lines.Position());
        if (m_num_points < 1) {
            m_error_text = "line " +
                           std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                           ": its data table declares " + std::to_string(m_num_points) +
                           " points (\"##NPOINTS=\" or \"##VAR_DIM=\"), where it needs at least 1";
            return kBadValue;
        }
        const int n = m_num_points;
        // The most values this table may store. Later messages compare it with n to tell whether
        // the declared count or the limits for the file were exceeded.
        const long long room = std::min<long long>({static_cast<long long>(n), kMaxTablePoints, budget});
        // With 50 bytes left the bound is 464: a declared count of 400 is padded, one of 500 keeps
        // just the values read.
        const bool padded = n <= 8 * remaining + 64 && n == room;
        const int index = static_cast<int>(blocks.size());
        blocks.emplace_back();
        // The reference holds until blocks changes again, so nothing may be added to blocks while
        // this table is being filled.
        CVamasBlock& block = blocks.back();
        std::string species = "Survey";
        double exp_value = index;
        if (a >= 0 && b >= 0) {
            m_ordinate_label = qx::Format(" %d , %d ", b, a) + m_ordinate_label;
            species = qx::Format("X: %d", b);
            exp_value = a;
        }
        block.SetExperimentalVariableValue(exp_value);
        std::vector<double> values;
        // Reserves by what the remaining text could plausibly hold, so a damaged count does not
        // claim memory for points that are not there.
        values.reserve(static_cast<std::size_t>(padded ? n : std::min<long long>(room, 8 * remaining + 64)));
        // From 400 to 4000 with 1801 points the step is 3600 / 1800 = 2. Real and imaginary tables
        // keep a declared step, and n >= 2 avoids a division by zero.
        if ((m_abscissa_step == 0.0 || (kind == 1 && firstx_seen && lastx_seen && npoints_seen)) && n >= 2)
            m_abscissa_step = (m_abscissa_end - m_abscissa_start) / (n - 1);
        // The running abscissa in the file's terms, for the check value that
        // starts each line: a line lost or repeated moves it by whole lines.
        // (Start and step stay in ppm after an NMR table has scaled them.)
        const double unscale = in_ppm ? observe : 1.0;
        // Must be computed before the scaling below, since the check values in the file stay in
        // its own unit. A start of 4000 at an observe frequency of 400 is held as 10 after the
        // first NMR table, and 10 * 400 restores it for the next.
        const double check_start = m_abscissa_start * unscale, check_step = m_abscissa_step * unscale;
        // Half a step plus half a unit of the written abscissa for its rounding. With step 2 and
        // factor 1 this is 1.5, so a line that is one whole point off is noticed.
        const double check_tolerance = 0.5 * std::fabs(check_step) + 0.5 * std::fabs(m_x_factor);
        if (kind != 1 && m_settings.FilterTechniqueState == kNMR && Has(m_abscissa_label, "FREQUENCY") &&
            observe >= 1.0) {
            m_abscissa_start /= observe;
            m_abscissa_step /= observe;
            // The new label also keeps the next table from being divided a second time, because it
            // no longer contains "FREQUENCY".
            m_abscissa_label = "Chemical Shift [ppm]";
            in_ppm = true;
        }
        // Start and increment change sign together, so an axis of 400, 402, 404 is stored as -400,
        // -402, -404.
        block.SetAbscissaStart(-m_abscissa_start);
        block.SetAbscissaIncrement(-m_abscissa_step);
        const int state = m_settings.FilterTechniqueState;
        const char* source = nullptr;
        if (kind == 1)
            source = state == kFTIR ? "FTIR" : "Raman";
        else
            source = state == kFTIR ? "FTIR" : state == kRaman ? "Raman" : state == kNMR ? "NMR" : nullptr;
        // Stays null for a real or imaginary table when the technique is neither FTIR, Raman nor
        // NMR; such a block gets no source label. An x-y table that is not FTIR is labelled Raman.
        if (source != nullptr) {
            block.SetAnalysisSourceLabel(source);
            if (m_abscissa_label == "1/CM" && std::string_view(source) == "FTIR")
                m_abscissa_label = "Wave Number 1/CM";
            else if (m_abscissa_label == "1/CM" && std::string_view(source) == "Raman")
                m_abscissa_label = "Raman Shift 1/CM";
        }
        block.SetSourceEnergy(0.0);
        block.SetAbscissaLabel(m_abscissa_label);
        block.SetAbscissaUnits(kUnitsDimensionless);
        block.SetTechnique(kTechniqueXPS);
        block.SetSignalCollectionTime(1.0);
        block.SetNumberOfScans(1);
        block.SetBlockIdentifier(m_comment);
        block.SetSampleIdentifier(m_comment);
        block.SetSpeciesLabel(species);
        block.SetTransitionLabel(" ");
        block.AddCommentLine(m_comment);
        if (kind != 1 && !observe_line.empty())
            block.AddCommentLine(observe_line);
        for (const std::string& comment : free_comments)
            block.AddCommentLine(comment);
        if (!m_comment_date.empty())
            block.AddCommentLine(m_comment_date);
        if (!m_resolution.empty())
            block.AddCommentLine(m_resolution);

        const double factor = kind == 1 ? m_y_factor : kind == 2 ? m_real_factor : m_imag_factor;
        // A table also ends at the next labelled record ("##PAGE=" of NTUPLES).
        auto is_end = [&](std::string_view l) {
            return Has(l, "##END") || l.substr(0, 2) == "##" || (kind != 1 && Has(l, "$$ Imaginary data points"));
        };
        std::string_view current;
        int next_index = 0;
        // The check value that ended the line before (DIF form): the line
        // after it repeats it as its first ordinate.
        bool have_check = false;
        double last_check = 0.0;
        // The loop reads one line ahead, because whether the last difference of a line is a check
        // value or a point depends on the line after it.
        bool complete = lines.Next(current);
        current = TrimRightView(current);
        while (complete && !is_end(current)) {
            std::string_view next;
            // Taken before the next line is read, so it lies just behind the current line; the
            // messages subtract 1 from its line number for that reason.
            const std::size_t current_end = lines.Position();
            // No line follows, so no record closes the table and it counts as incomplete.
            if (!lines.Next(next)) {
                complete = false;
                break;
            }
            next = TrimRightView(next);
            if (CInputFilter::ExpandDup(current, expanded, room + 2) == kDupRefused) {
                m_error_text = "line " + std::to_string(LineNumberAt(current_end) - 1) + " repeats a value beyond the " +
                               std::to_string(room) +
                               (room == n ? " points its table declares" : " points left to a file converted");
                return kBadValue;
            }
            // On the last line of a table no later line repeats the final difference, so it is a
            // point of its own and must be kept.
            const int keep_last = is_end(next) ? 1 : 0;
            CInputFilter::DecodeSqzDif(expanded, decoded, keep_last);
            // The Y check: this line's first ordinate repeats the check value
            // that ended the line before.
            const std::vector<double> numbers = LineNumbers(decoded);
            // numbers[0] is the abscissa and numbers[1] the first ordinate.
            const bool y_check_holds = have_check && numbers.size() >= 2 && numbers[1] == last_check;
            // A line without values (blank, or a comment) leaves the check
            // to the next line that has them.
            if (!numbers.empty())
                have_check = false;
            if (keep_last == 0 && !numbers.empty()) {
                // Decodes the line again with its last difference kept. Exactly one number more
                // than before means that a check value was dropped: for "10A5KJ" there are four
                // numbers against three, and the check value is 18.
                CInputFilter::DecodeSqzDif(expanded, with_check, 1);
                const std::vector<double> all = LineNumbers(with_check);
                if (all.size() == numbers.size() + 1) {
                    have_check = true;
                    last_check = all.back();
                }
            }
            std::size_t pos = 0;
            double v = 0.0;
            // The line's number, counted only for a message.
            const auto current_line = [&] { return LineNumberAt(current_end) - 1; };
            // The scan must stay first in this condition: it also moves pos past the abscissa, so
            // that the loop below starts at the first ordinate. The comparison is skipped when
            // there is no usable step.
            if (qx::ScanNumber(decoded, pos, v) && n >= 2 && next_index < n && std::isfinite(check_step) &&
                check_step != 0.0) {
                // With start 400, step 2 and five values stored, the line should begin at 410.
                const double running = check_start + next_index * check_step;
                const double off = std::fabs(v * m_x_factor - running);
                // Some writers give the abscissa of the point after the
                // repeated one: one step off is taken where the Y check
                // shows that no line is missing or repeated.
                const bool within = off <= check_tolerance ||
                                    (y_check_holds && off <= std::fabs(check_step) + check_tolerance);
                if (!within) {
                    m_error_text = "line " + std::to_string(current_line()) + ": its abscissa check value " +
                                   qx::Format("%g", v * m_x_factor) + " is not the abscissa of point " +
                                   std::to_string(next_index + 1) + " (" + qx::Format("%g", running) +
                                   "); a line of data table " + std::to_string(index + 1) +
                                   " is missing, repeated or damaged";
                    return kBadValue;
                }
            }
            // Every value of the line counts, however many it holds.
            for (;;) {
                while (pos < decoded.size() && (decoded[pos] == ',' || decoded[pos] == ';'))
                    ++pos;
                if (!qx::ScanNumber(decoded, pos, v))
                    break;
                // Surplus values are refused instead of cut off, as they show that the count or
                // the table is damaged.
                if (next_index >= room) {
                    m_error_text = "line " + std::to_string(current_line()) + ": data table " +
                                   std::to_string(index + 1) + " holds more values than the " + std::to_string(room) +
                                   (room == n ? " points its header declares" : " points left to a file converted");
                    return kBadValue;
                }
                values.push_back(v * factor);
                ++next_index;
            }
            current = next;
        }
        // The check value that ends the table's last line of values stands
        // for the last point when no line after it repeats it (a blank or a
        // comment line comes before the table's end).
        if (complete && have_check && next_index == n - 1) {
            // The check value is a raw ordinate and needs the same factor as the others.
            values.push_back(last_check * factor);
            ++next_index;
        }
        if (!complete) {
            // The unfinished block is removed and the loop left, so block must not be used after
            // this. Tables completed before it are still written, with a warning.
            blocks.pop_back();
            if (blocks.empty())
                m_error_text = "the file ends inside its first data table";
            else
                m_warning_text = "the file ends inside data table " + std::to_string(index + 1) + "; the " +
                                 std::to_string(index) + " table(s) before it were converted";
            break;
        }
        // A padded table without values passes here and becomes all zeros with a warning; one that
        // is not padded would have no points at all.
        if (next_index == 0 && !padded) {
            m_error_text = "line " +
                           std::to_string(LineNumberAt(static_cast<std::size_t>(line.data() - m_text.data()))) +
                           ": its data table declares " + std::to_string(n) +
                           " points (\"##NPOINTS=\" or \"##VAR_DIM=\") and holds none";
            return kBadValue;
        }
        // An earlier warning is kept, so the message names the first short table.
        if (next_index < n && m_warning_text.empty())
            m_warning_text = "data table " + std::to_string(index + 1) + " holds " + std::to_string(next_index) +
                             " of the " + std::to_string(n) + " points it declares; " +
                             (padded ? "the rest are 0" : "only those were kept");
        // When padded is set, room equals n and no more than n values were taken, so this can
        // lengthen the table but not cut it.
        if (padded)
            values.resize(static_cast<std::size_t>(n), 0.0);
        // Padding zeros count against the budget too, since they take the same memory.
        budget -= static_cast<long long>(values.size());
        std::vector<double*> arrays;
        // The number of points is the count of values kept, which can be below n, and arrays[0]
        // receives exactly that many.
        if (!SetUpVariables(block, {kind == 3 ? imaginary_label : m_ordinate_label}, static_cast<int>(values.size()),
                            arrays))
            return NoVamasBlocks(index + 1);
        std::copy(values.begin(), values.end(), arrays[0]);
    }
    // A message set above, such as that for a file ending in its first table, is not replaced.
    if (blocks.empty() && m_error_text.empty())
        m_error_text = unread_table.empty()
                           ? "it holds no data table (##XYDATA= or ##DATA TABLE=)"
                           : unread_table + " is a data table in a form this converter does not read: it reads "
                                            "\"##XYDATA=(X++(Y..Y))\" and the NMR pages \"##DATA TABLE= (X++(R..R)), "
                                            "XYDATA\" and \"(X++(I..I)), XYDATA\"";
    // The loop stops on reaching the limit without looking for further tables, so a file with
    // exactly that many is refused as well.
    if (static_cast<int>(blocks.size()) >= kMaxTables)
        m_error_text = "it holds " + std::to_string(kMaxTables) + " data tables or more, more than a file converts";
    if (blocks.empty() || static_cast<int>(blocks.size()) >= kMaxTables)
        return kNotConverted;
    // The suffix is added to the full name: "a.jdx" becomes "a.jdx.vms".
    const std::string output = path + ".vms";
    if (!CVamasExp::WriteFile(output, header, static_cast<int>(blocks.size()), blocks, -1))
        return kNoVamas;
    // Set after the write has succeeded, so on failure the caller still holds the input path.
    path = output;
    return kConverted;
}
