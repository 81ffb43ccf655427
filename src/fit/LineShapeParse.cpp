// The line-shape text language: matching a text against the forms of the
// language, checking its numbers, tabulating and the normal form.
#include "fit/LineShape.h"
#include "fit/LineShapeInternal.h"

#include "app/FitSettings.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <cstring>

using namespace lineshape_internal;

namespace lineshape_internal {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

int ScanText(std::string_view text, std::string_view format, double* out, int max)
{
    std::size_t t = 0;
    std::size_t f = 0;
    int read = 0;
    while (f < format.size()) {
        const char c = format[f];
        if (IsSpace(c)) {
            while (t < text.size() && IsSpace(text[t]))
                ++t;
            ++f;
            continue;
        }
        if (c == '%') {
            const bool is_double = format.substr(f, 3) == "%lg";
            const bool is_int = format.substr(f, 2) == "%d";
            if (!is_double && !is_int)
                return read;
            if (read >= max)
                return read;
            std::size_t used = 0;
            const std::string_view rest = text.substr(t);
            if (is_double) {
                double v = 0.0;
                if (!qx::ParseDoublePrefix(rest, v, &used))
                    return read;
                out[read] = v;
            } else {
                int v = 0;
                if (!qx::ParseIntPrefix(rest, v, &used))
                    return read;
                out[read] = v;
            }
            ++read;
            t += used;
            f += is_double ? 3 : 2;
            continue;
        }
        if (t >= text.size() || text[t] != c)
            return read;
        ++t;
        ++f;
    }
    return read;
}

std::string SearchName(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!IsSpace(c))
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

}  // namespace lineshape_internal

namespace {

// The forms of the language in the order in which they are tried. "%d" is
// read as a floating-point number and floored; "%i" is read as an integer;
// both print as "%d". Rows marked `first` print their normal form before
// their numbers are tested.
struct Row {
    int id;
    const char* form;
    bool first;
};

constexpr Row kRows[] = {
    {1, "GL(%lg,%d)T(%lg)", false},
    {2, "GL(%lg,%d)PHI(%lg,%lg)", false},
    {3, "SGL(%lg,%d)PHI(%lg,%lg)", false},
    {4, "GL(%lg)PHI(%lg,%lg)", false},
    {5, "SGL(%lg)PHI(%lg,%lg)", false},
    {6, "GL(%lg,%d)SL(%lg,%lg)", false},
    {7, "SGL(%lg,%d)SL(%lg,%lg)", false},
    {8, "GL(%lg)SL(%lg,%lg)", false},
    {9, "SGL(%lg)SL(%lg,%lg)", false},
    {10, "CS(%lg,%lg,%d)", false},
    {11, "SLA(%lg,%lg,%d)", false},
    {12, "SLA(%lg,%d)", false},
    {13, "LD(%lg,%lg,%d)", false},
    {14, "TLA(%lg,%lg,%d)", false},
    {15, "TLA(%lg,%d)", false},
    {16, "LA(%lg,%lg,%d)", false},
    {17, "LA(%lg,%d)", false},
    {18, "LA(%lg)", false},
    {19, "QA(%lg,%lg,%d)", false},
    {20, "QA(%lg,%d)", false},
    {21, "QS(%lg,%lg,%d)", false},
    {22, "QS(%lg,%d)", false},
    {23, "LS(%lg,%lg,%d)", false},
    {24, "LS(%lg,%d)", false},
    {25, "LSF(%lg,%lg,%lg,%d,%i)", false},
    {26, "LSF(%lg,%lg,%lg,%d)", false},
    {27, "SS(%lg,%d,%i)", false},
    {28, "SS(%d,%i)", false},
    {29, "TP(%lg,%lg,%d)", false},
    {30, "THG(%lg)", false},
    {31, "QF(%lg,%lg,%lg,%d,%i)", false},
    {32, "QF(%lg,%lg,%lg,%d)", false},
    {33, "QSF(%lg,%lg,%lg,%d,%i)", false},
    {34, "QSF(%lg,%lg,%lg,%d)", false},
    {35, "LF(%lg,%lg,%lg,%d,%i)", false},
    {36, "LF(%lg,%lg,%lg,%d)", false},
    {37, "IRP(%lg,%lg,%lg)", false},
    {38, "IRS(%lg,%lg,%lg)", false},
    {39, "GL(%lg,%d)K(%lg,%lg,%lg)", false},
    {40, "GL(%lg,%d)K(%lg,%lg)", false},
    {41, "GL(%lg,%d)K(%lg)", false},
    {42, "GL(%lg,%d)", false},
    {43, "PGL(%lg,%lg)", false},
    {44, "SGL(%lg,%d)T(%lg)", false},
    {45, "SGL(%lg,%d)K(%lg,%lg,%lg)", false},
    {46, "SGL(%lg,%d)K(%lg,%lg)", false},
    {47, "SGL(%lg,%d)K(%lg)", false},
    {48, "SGL(%lg,%d)", false},
    {49, "GL(%lg)T(%lg)", false},
    {50, "GL(%lg)K(%lg,%lg,%lg)", false},
    {51, "GL(%lg)K(%lg,%lg)", false},
    {52, "GL(%lg)K(%lg)", false},
    {53, "GL(%lg)A(%lg,%lg,%d)", true},
    {54, "SGL(%lg)A(%lg,%lg,%d)", true},
    {55, "GL(%lg)", false},
    {56, "RG(%lg)", false},
    {57, "SGL(%lg)T(%lg)", false},
    {58, "SGL(%lg)K(%lg,%lg,%lg)", false},
    {59, "SGL(%lg)K(%lg,%lg)", false},
    {60, "SGL(%lg)K(%lg)", false},
    {61, "SGL(%lg)", false},
    {62, "DS(%lg,%d)GL(%lg)", true},
    {63, "DS(%lg,%d)SGL(%lg)", true},
    {64, "DS(%lg,%d,%lg)", true},
    {65, "DS(%lg,%d)", true},
    {66, "DS(%lg)", true},
    {67, "H(%lg,%d)GL(%lg)", true},
    {68, "H(%lg,%d)SGL(%lg)", true},
    {69, "F(%lg,%lg,%d)GL(%lg)", true},
    {70, "F(%lg,%lg,%d)SGL(%lg)", true},
    {71, "E(%lg,%lg,%d)GL(%lg)", true},
    {72, "E(%lg,%lg,%d)SGL(%lg)", true},
    {73, "A(%lg,%lg,%d)GL(%lg)", true},
    {74, "A(%lg,%lg,%d)SGL(%lg)", true},
    {75, "VS(%lg,%lg,%lg,%lg,%lg,%lg)GL(%lg,%lg)", true},
    {76, "VS(%lg,%lg,%lg,%lg,%lg,%lg)SGL(%lg,%lg)", true},
    {77, "VS(%lg,%lg,%lg,%lg,%lg,%lg)GL(%lg)", true},
    {78, "VS(%lg,%lg,%lg,%lg,%lg,%lg)SGL(%lg)", true},
    {79, "VS(%lg,%lg,%lg,%lg,%lg)GL(%lg)", true},
    {80, "VS(%lg,%lg,%lg,%lg,%lg)SGL(%lg)", true},
    {81, "VS(%lg,%lg,%lg,%lg)GL(%lg)", true},
    {82, "VS(%lg,%lg,%lg,%lg)SGL(%lg)", true},
    {83, "VGT(%lg,%lg)", true},
};

constexpr int kMaxNumbers = 10;

// The scan format of a form: a blank before the keyword and around every
// parenthesis and comma; "%d" read as a floating-point number.
std::string ScanFormat(const char* form, bool* floor_slot, int& slots)
{
    std::string out = " ";
    slots = 0;
    for (const char* p = form; *p; ++p) {
        if (*p == '%') {
            if (std::strncmp(p, "%lg", 3) == 0) {
                out += "%lg";
                floor_slot[slots++] = false;
                p += 2;
            } else if (p[1] == 'd') {
                out += "%lg";
                floor_slot[slots++] = true;
                ++p;
            } else {
                out += "%d";
                floor_slot[slots++] = false;
                ++p;
            }
        } else if (*p == '(' || *p == ')' || *p == ',') {
            out += ' ';
            out += *p;
            out += ' ';
        } else {
            out += *p;
        }
    }
    return out;
}

// The normal form of a row printed with its numbers.
std::string PrintForm(const char* form, const double* v)
{
    std::string out;
    int k = 0;
    for (const char* p = form; *p; ++p) {
        if (*p == '%') {
            if (std::strncmp(p, "%lg", 3) == 0) {
                qx::AppendG(out, v[k++], 6);
                p += 2;
            } else {
                qx::AppendInt(out, ClampToInt(v[k++]));
                ++p;
            }
        } else {
            out += *p;
        }
    }
    return out;
}

// Zeros inserted before and after a bare decimal point, ".0" removed before
// a parenthesis or comma; each repair repeated while its pattern is found
// past the first character, at most once per character of the text.
std::string RepairNumbers(std::string s)
{
    const std::size_t limit = s.size();
    auto insert_zero = [&](const char* pattern) {
        for (std::size_t n = 0; n < limit; ++n) {
            const std::size_t pos = s.find(pattern);
            if (pos == std::string::npos || pos == 0)
                break;
            s.insert(pos + 1, "0");
        }
    };
    auto remove_zero = [&](const char* pattern) {
        for (std::size_t n = 0; n < limit; ++n) {
            const std::size_t pos = s.find(pattern);
            if (pos == std::string::npos || pos == 0)
                break;
            s.erase(pos, 2);
        }
    };
    insert_zero("(.");
    insert_zero(",.");
    insert_zero(".)");
    insert_zero(".,");
    remove_zero(".0)");
    remove_zero(".0,");
    return s;
}

bool WindowOk(double m, double bound)
{
    return (m > 1.0 && m < bound) || m == 0.0;
}

}  // namespace

bool CLineShape::ParseText(std::string text, bool wide_grid)
{
    m_centre_on_maximum = 0;
    const CFitSettings* settings = GetFitSettings();
    if (settings == nullptr)
        return false;
    m_centre_on_maximum = settings->m_use_line_shape_maximum ? 1 : 0;
    if (m_keep_size == 0) {
        SetTableSize(601);
        if (wide_grid) {
            m_step = 0.1;
            m_coarse_step = 1.0;
        }
    }
    m_keep_size = 0;
    m_text = "Parameter Error";

    if (Contains(text, "KL (") || Contains(text, "KL(") || Contains(text, "OA (") || Contains(text, "OA(")) {
        m_text = text;
        if (!TabulateKLOA(m_text))
            return false;
    } else if (Contains(text, "SB(") || Contains(text, "TB(") || Contains(text, "ST(")) {
        m_text = text;
        if (!SetStepOrTailText(m_text))
            return false;
    } else {
        bool matched = false;
        const bool ok = ParseRows(text, matched);
        if (!matched) {
            if (!SetFromDataBlock(text))
                return false;
            m_keep_size = 1;
            m_text = text;
        } else if (!ok) {
            return false;
        }
    }

    if (text != m_text && RepairNumbers(text) != m_text)
        return false;
    FillDerivatives();
    return true;
}

bool CLineShape::ParseRows(std::string& text, bool& matched)
{
    matched = false;
    double v[kMaxNumbers] = {};
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        if (r.id == 75 && Contains(text, "CF(")) {
            matched = true;
            m_text = text;
            return TabulateFormula(m_text);
        }
        bool floor_slot[kMaxNumbers] = {};
        int slots = 0;
        const std::string format = ScanFormat(r.form, floor_slot, slots);
        if (ScanText(text, format, v, kMaxNumbers) == slots) {
            for (int k = 0; k < slots; ++k)
                if (floor_slot[k])
                    v[k] = std::floor(v[k]);
            row = &r;
            break;
        }
    }
    if (row == nullptr)
        return false;
    matched = true;
    if (row->first)
        m_text = PrintForm(row->form, v);

    // Tests and cuts; every failed test ends the parse.
    const int id = row->id;
    bool pass = true;
    auto cut = [](double& x, double bound) {
        if (x > bound)
            x = bound;
    };
    switch (id) {
    case 1:
    case 44:
        pass = InRange(v[0], 0, 100) && v[2] >= 0 && v[1] < 2000 && v[1] >= (id == 44 ? 2 : 0);
        break;
    case 2: case 3: case 6: case 7:
        pass = InRange(v[0], 0, 100) && v[2] >= 0 && InRange(v[1], 0, 1999) && v[3] > 0;
        break;
    case 4: case 5: case 8: case 9:
        pass = InRange(v[0], 0, 100) && v[1] >= 0 && v[2] > 0;
        break;
    case 10:
        pass = v[0] > 0 && v[2] >= 0;
        cut(v[2], 1401);
        break;
    case 11: case 16: case 19: case 21: case 23:
        pass = v[0] > 0 && v[1] > 0 && v[2] >= 0;
        cut(v[2], 1401);
        break;
    case 12: case 17: case 20: case 22: case 24:
        pass = v[0] > 0 && v[1] >= 0;
        cut(v[1], 1401);
        break;
    case 13:
        pass = v[0] > 0.001 && v[1] > 0.001 && v[2] >= 0;
        cut(v[2], 1401);
        break;
    case 14:
        pass = v[0] > 0 && v[1] >= 0 && v[2] >= 0;
        cut(v[2], 1401);
        break;
    case 15:
        pass = v[0] >= 0 && v[1] >= 0;
        cut(v[1], 1401);
        break;
    case 18:
        if (v[0] < 0)
            v[0] = 0;
        cut(v[0], 100);
        break;
    case 25: case 31: case 33: case 35:
        pass = v[0] > 0 && v[1] > 0 && v[3] >= 0 && v[4] >= 0;
        cut(v[2], 1000);
        cut(v[3], 1401);
        cut(v[4], 20);
        break;
    case 26: case 32: case 34: case 36:
        pass = v[0] > 0 && v[1] > 0 && v[3] >= 0;
        cut(v[2], 1000);
        cut(v[3], 1401);
        break;
    case 27:
        pass = v[0] > 0 && v[1] >= 0 && v[2] >= 0;
        cut(v[0], 1000);
        cut(v[1], 1401);
        cut(v[2], 99);
        break;
    case 28:
        pass = v[0] >= 0 && v[1] >= 0;
        cut(v[0], 1401);
        cut(v[1], 99);
        break;
    case 29:
        pass = v[2] >= 0 && (v[0] > 0 || v[1] > 0);
        if (v[0] < 0)
            v[0] = 0;
        if (v[1] < 0)
            v[1] = 0;
        cut(v[2], 1401);
        break;
    case 37: case 38:
        pass = InRange(v[0], 0, 100) && v[1] >= 0 && v[2] > 0;
        break;
    case 39: case 40: case 41: case 42:
    case 45: case 46: case 47: case 48:
        pass = InRange(v[0], 0, 100) && v[1] >= 0 && v[1] < 2000;
        break;
    case 43:
        pass = InRange(v[0], 0, 1) && InRange(v[1], 0, 1);
        break;
    case 49: case 57:
        pass = InRange(v[0], 0, 100) && v[1] >= 0;
        break;
    case 50: case 51: case 52: case 55: case 56:
    case 58: case 59: case 60: case 61:
        pass = InRange(v[0], 0, 100);
        break;
    case 53: case 54:
        pass = InRange(v[0], 0, 100) && InRange(v[1], 0, 1) && WindowOk(v[3], 1200);
        break;
    case 62: case 63: case 67: case 68:
        pass = InRange(v[2], 0, 100) && InRange(v[0], 0, 1) && WindowOk(v[1], 1401);
        break;
    case 64:
        pass = v[2] >= 0 && InRange(v[0], 0, 1) && WindowOk(v[1], 1401);
        break;
    case 65:
        pass = InRange(v[0], 0, 1) && WindowOk(v[1], 1401);
        break;
    case 66:
        pass = InRange(v[0], 0, 1);
        break;
    case 69: case 70:
        pass = InRange(v[3], 0, 100) && InRange(v[0], 0, 1) && WindowOk(v[2], 1401);
        break;
    case 71: case 72: case 73: case 74:
        pass = InRange(v[3], 0, 100) && InRange(v[0], 0, 1) && WindowOk(v[2], 1200);
        break;
    case 75: case 76:
        pass = InRange(v[6], 0, 100);
        break;
    case 77: case 78:
        pass = InRange(v[6], 0, 100);
        break;
    case 79: case 80:
        pass = InRange(v[5], 0, 100);
        break;
    case 81: case 82:
        pass = InRange(v[4], 0, 100);
        break;
    case 83:
        pass = v[0] > 0.001 && v[0] < 20 && v[1] >= 0 && v[1] < 10;
        break;
    default:
        break;
    }
    if (!pass)
        return false;
    if (!row->first)
        m_text = PrintForm(row->form, v);

    // The tests bound every window, so the integer conversions are exact.
    auto n = [&](int k) { return ClampToInt(v[k]); };
    bool tabulated = false;
    switch (id) {
    case 1: tabulated = TabulateGL(0, v[0] / 100, v[2], n(1), 0, 0, 0); break;
    case 2: case 6: tabulated = TabulateGL(0, v[0] / 100, -v[2], n(1), v[3], 0, 0); break;
    case 3: case 7: tabulated = TabulateGL(1, v[0] / 100, -v[2], n(1), v[3], 0, 0); break;
    case 4: case 8: tabulated = TabulateGL(0, v[0] / 100, -v[1], 0, v[2], 0, 0); break;
    case 5: case 9: tabulated = TabulateGL(1, v[0] / 100, -v[1], 0, v[2], 0, 0); break;
    case 10: tabulated = TabulateLA(v[0], v[1], n(2), 8); break;
    case 11: tabulated = TabulateLA(v[0], v[1], n(2), 6); break;
    case 12: tabulated = TabulateLA(v[0], v[0], n(1), 6); break;
    case 13: tabulated = TabulateLA(v[0], v[1], n(2), 10); break;
    case 14: tabulated = TabulateLA(v[0], v[1], n(2), 7); break;
    case 15: tabulated = TabulateLA(1, v[0], n(1), 7); break;
    case 16: tabulated = TabulateLA(v[0], v[1], n(2), 0); break;
    case 17: tabulated = TabulateLA(v[0], v[0], n(1), 0); break;
    case 18: {
        const int m = 1401 - ClampToInt(std::floor(v[0] / 100 * 1401));
        tabulated = TabulateLA(1, 1, m, 0);
        if (tabulated && Contains(text, "?")) {
            m_text = qx::Format("LA(1,%d)", m);
            text = m_text;
        }
        break;
    }
    case 19: tabulated = TabulateLA(v[0], v[1], n(2), 4); break;
    case 20: tabulated = TabulateLA(v[0], v[0], n(1), 4); break;
    case 21: tabulated = TabulateLA(v[0], v[1], n(2), 5); break;
    case 22: tabulated = TabulateLA(v[0], v[0], n(1), 5); break;
    case 23: tabulated = TabulateLA(v[0], v[1], n(2), 1); break;
    case 24: tabulated = TabulateLA(v[0], v[0], n(1), 1); break;
    case 25: tabulated = TabulateLF(v[0], v[1], v[2], n(3), n(4), 1); break;
    case 26: tabulated = TabulateLF(v[0], v[1], v[2], n(3), 1, 1); break;
    case 27: tabulated = TabulateLF(1, 1, v[0], n(1), n(2), 2); break;
    case 28: tabulated = TabulateLF(1, 1, 2, n(0), n(1), 2); break;
    case 29: tabulated = TabulateLF(v[0], v[1], 0.5, n(2), 1, 9); break;
    case 30: tabulated = TabulateLF(1, v[0], 0.5, 100, 1, 11); break;
    case 31: tabulated = TabulateLF(v[0], v[1], v[2], n(3), n(4), 4); break;
    case 32: tabulated = TabulateLF(v[0], v[1], v[2], n(3), 1, 4); break;
    case 33: tabulated = TabulateLF(v[0], v[1], v[2], n(3), n(4), 5); break;
    case 34: tabulated = TabulateLF(v[0], v[1], v[2], n(3), 1, 5); break;
    case 35: tabulated = TabulateLF(v[0], v[1], v[2], n(3), n(4), 0); break;
    case 36: tabulated = TabulateLF(v[0], v[1], v[2], n(3), 1, 0); break;
    case 37: tabulated = TabulateIR(0, v[0] / 100, -v[1], v[2]); break;
    case 38: tabulated = TabulateIR(1, v[0] / 100, -v[1], v[2]); break;
    case 39: tabulated = TabulateGL(0, v[0] / 100, 0, n(1), v[2], v[3], v[4]); break;
    case 40: tabulated = TabulateGL(0, v[0] / 100, 0, n(1), v[2], v[3], 0); break;
    case 41: tabulated = TabulateGL(0, v[0] / 100, 0, n(1), v[2], 0, 0); break;
    case 42: tabulated = TabulateGL(0, v[0] / 100, 0, n(1), 0, 0, 0); break;
    case 43: tabulated = TabulatePGL(v[0], v[1]); break;
    case 44: tabulated = TabulateGL(1, v[0] / 100, v[2], n(1), 0, 0, 0); break;
    case 45: tabulated = TabulateGL(1, v[0] / 100, 0, n(1), v[2], v[3], v[4]); break;
    case 46: tabulated = TabulateGL(1, v[0] / 100, 0, n(1), v[2], v[3], 0); break;
    case 47: tabulated = TabulateGL(1, v[0] / 100, 0, n(1), v[2], 0, 0); break;
    case 48: tabulated = TabulateGL(1, v[0] / 100, 0, n(1), 0, 0, 0); break;
    case 49: tabulated = TabulateGL(0, v[0] / 100, v[1], 0, 0, 0, 0); break;
    case 50: tabulated = TabulateGL(0, v[0] / 100, 0, 0, v[1], v[2], v[3]); break;
    case 51: tabulated = TabulateGL(0, v[0] / 100, 0, 0, v[1], v[2], 0); break;
    case 52: tabulated = TabulateGL(0, v[0] / 100, 0, 0, v[1], 0, 0); break;
    case 53: tabulated = TabulateARight(v[1], v[2], n(3), 0, v[0] / 100, 1); break;
    case 54: tabulated = TabulateARight(v[1], v[2], n(3), 1, v[0] / 100, 1); break;
    case 55: tabulated = TabulateGL(0, v[0] / 100, 0, 0, 0, 0, 0); break;
    case 56: tabulated = TabulateGL(2, v[0] / 100, 0, 0, 0, 0, 0); break;
    case 57: tabulated = TabulateGL(1, v[0] / 100, v[1], 0, 0, 0, 0); break;
    case 58: tabulated = TabulateGL(1, v[0] / 100, 0, 0, v[1], v[2], v[3]); break;
    case 59: tabulated = TabulateGL(1, v[0] / 100, 0, 0, v[1], v[2], 0); break;
    case 60: tabulated = TabulateGL(1, v[0] / 100, 0, 0, v[1], 0, 0); break;
    case 61: tabulated = TabulateGL(1, v[0] / 100, 0, 0, 0, 0, 0); break;
    case 62: tabulated = TabulateDS(v[0], n(1), 0, v[2] / 100, 0); break;
    case 63: tabulated = TabulateDS(v[0], n(1), 1, v[2] / 100, 0); break;
    case 64: tabulated = TabulateDS(v[0], n(1), 3, v[2], 0); break;
    case 65: tabulated = TabulateDS(v[0], n(1), 2, 0, 0); break;
    case 66: tabulated = TabulateDS(v[0], 0, 2, 0, 0); break;
    case 67: tabulated = TabulateDS(v[0], n(1), 0, v[2] / 100, 1); break;
    case 68: tabulated = TabulateDS(v[0], n(1), 1, v[2] / 100, 1); break;
    case 69: tabulated = TabulateFTail(v[0], v[1], n(2), 0, v[3] / 100, 1); break;
    case 70: tabulated = TabulateFTail(v[0], v[1], n(2), 1, v[3] / 100, 1); break;
    case 71: tabulated = TabulateETail(v[0], v[1], n(2), 0, v[3] / 100, 1); break;
    case 72: tabulated = TabulateETail(v[0], v[1], n(2), 1, v[3] / 100, 1); break;
    case 73: tabulated = TabulateALeft(v[0], v[1], n(2), 0, v[3] / 100, 1); break;
    case 74: tabulated = TabulateALeft(v[0], v[1], n(2), 1, v[3] / 100, 1); break;
    case 75: tabulated = TabulateVS(v[7], v[0], v[1], v[2], v[3], v[4], v[5], 0, 0, v[6] / 100); break;
    case 76: tabulated = TabulateVS(v[7], v[0], v[1], v[2], v[3], v[4], v[5], 0, 1, v[6] / 100); break;
    case 77: tabulated = TabulateVS(1, v[0], v[1], v[2], v[3], v[4], v[5], 0, 0, v[6] / 100); break;
    case 78: tabulated = TabulateVS(1, v[0], v[1], v[2], v[3], v[4], v[5], 0, 1, v[6] / 100); break;
    case 79: tabulated = TabulateVS(1, v[0], v[1], v[2], v[3], v[4], 0, 0, 0, v[5] / 100); break;
    case 80: tabulated = TabulateVS(1, v[0], v[1], v[2], v[3], v[4], 0, 0, 1, v[5] / 100); break;
    case 81: tabulated = TabulateVS(1, v[0], v[1], v[2], v[3], 0, 0, 0, 0, v[4] / 100); break;
    case 82: tabulated = TabulateVS(1, v[0], v[1], v[2], v[3], 0, 0, 0, 1, v[4] / 100); break;
    case 83: tabulated = TabulateVoigt(v[0], v[1]); break;
    default: break;
    }
    // Numbers that pass the form's tests but not the tabulation's own ranges
    // (or give a shape without area) are refused.
    if (!tabulated) {
        m_text = "Parameter Error";
        return false;
    }
    return true;
}

void CLineShape::FillDerivatives()
{
    m_table_derivative = m_table;
    m_coarse_derivative = m_coarse_table;
    m_max_index = 0;
    double best = 0.0;
    for (int i = 0; i < m_count; ++i) {
        const double a = std::fabs(m_table[static_cast<std::size_t>(i)]);
        if (a > best) {
            best = a;
            m_max_index = i;
        }
    }
    const CSGConv& sg = SavitzkyGolay52();
    sg.Differentiate(m_table_derivative.data(), m_count, m_step);
    sg.Differentiate(m_coarse_derivative.data(), m_count, m_coarse_step);
}
