// The line-shape text language: matching a text against the forms of the
// language, checking its numbers, tabulating and the normal form.
#include "fit/LineShape.h"
#include "fit/LineShapeInternal.h"

#include "settings/FitSettings.h"
#include "platform/StringUtil.h"

#include <cmath>
#include <cstring>

using namespace lineshape_internal;

namespace lineshape_internal {

namespace {

// A fixed set of characters, so the result doesn't depend on the locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

// Moves one position through the text and one through the format. The result counts numbers only:
// "GL(30" and "GL(30)x" give the same count as "GL(30)". Callers that need the whole text to fit
// must check that separately, as ParseText does by comparing with the normal form.
int ScanText(std::string_view text, std::string_view format, double* out, int max)
{
    std::size_t t = 0;
    std::size_t f = 0;
    int read = 0;
    while (f < format.size()) {
        const char c = format[f];
        // A blank in the format also matches nothing, so a format with blanks accepts text with or
        // without them.
        if (IsSpace(c)) {
            while (t < text.size() && IsSpace(text[t]))
                ++t;
            ++f;
            continue;
        }
        if (c == '%') {
            // Near the end of the format substr gives a shorter piece, which simply compares
            // unequal. A '%' that starts neither pattern ends the reading, so there is no way to
            // ask for a literal percent sign.
            const bool is_double = format.substr(f, 3) == "%lg";
            const bool is_int = format.substr(f, 2) == "%d";
            if (!is_double && !is_int)
                return read;
            // Tested before anything is stored, so out is never written past max.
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
                // Integers share the array of doubles; a double holds every 32-bit int exactly.
                out[read] = v;
            }
            ++read;
            t += used;
            f += is_double ? 3 : 2;
            continue;
        }
        // Literals must agree in case: "gl(30)" does not match "GL(30)".
        if (t >= text.size() || text[t] != c)
            return read;
        ++t;
        ++f;
    }
    return read;
}

// Only the letters a to z are changed; other bytes, such as those of accented letters, pass
// through as they are.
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

// Zero stands for no window; otherwise both bounds are exclusive. A bound of 1401 lets 2 to 1400
// pass once the number has been floored, while 1 is refused.
bool WindowOk(double m, double bound)
{
    return (m > 1.0 && m < bound) || m == 0.0;
}

// Tests of a form's numbers; a test may cut a number to its bound. A failed
// test ends the parse.
void Cut(double& x, double bound)
{
    // The cut writes into the parser's array, so both the tabulation and the printed form see the
    // bounded number.
    if (x > bound)
        x = bound;
}

// The numbers follow their order in the form: mixing percentage, window, tail. The window must lie
// below 2000.
bool TestGLTail(double* v) { return InRange(v[0], 0, 100) && v[2] >= 0 && v[1] < 2000 && v[1] >= 0; }
// Differs from the GL test in asking for a window of at least 2.
bool TestSGLTail(double* v) { return InRange(v[0], 0, 100) && v[2] >= 0 && v[1] < 2000 && v[1] >= 2; }
// The window has been floored by now, so 0 to 1999 is the same range as "below 2000" elsewhere.
bool TestGLPhiWindow(double* v) { return InRange(v[0], 0, 100) && v[2] >= 0 && InRange(v[1], 0, 1999) && v[3] > 0; }
bool TestGLPhi(double* v) { return InRange(v[0], 0, 100) && v[1] >= 0 && v[2] > 0; }
// The verdict is formed from the numbers as typed and the cut follows, so a window that is too
// long is no failure here. "CS(1,1,5000)" is tabulated as "CS(1,1,1401)"; ParseText then returns
// false because the text differs, with the bounded form left in m_text.
bool TestCS(double* v)
{
    const bool pass = v[0] > 0 && v[2] >= 0;
    Cut(v[2], 1401);
    return pass;
}
bool TestLA3(double* v)
{
    const bool pass = v[0] > 0 && v[1] > 0 && v[2] >= 0;
    Cut(v[2], 1401);
    return pass;
}
// Serves the forms with a single shape number, which their rows pass for both sides.
bool TestLA2(double* v)
{
    const bool pass = v[0] > 0 && v[1] >= 0;
    Cut(v[1], 1401);
    return pass;
}
// Both widths must exceed 0.001 here, where the LA test only asks for more than zero.
bool TestLD(double* v)
{
    const bool pass = v[0] > 0.001 && v[1] > 0.001 && v[2] >= 0;
    Cut(v[2], 1401);
    return pass;
}
// The second number may be zero, unlike in the LA test.
bool TestTLA3(double* v)
{
    const bool pass = v[0] > 0 && v[1] >= 0 && v[2] >= 0;
    Cut(v[2], 1401);
    return pass;
}
bool TestTLA2(double* v)
{
    const bool pass = v[0] >= 0 && v[1] >= 0;
    Cut(v[1], 1401);
    return pass;
}
// Never fails: the area is brought into 0..100, so the window worked out from it stays between 0
// and 1401.
bool TestLAArea(double* v)
{
    if (v[0] < 0)
        v[0] = 0;
    Cut(v[0], 100);
    return true;
}
// The third number is bounded above only. The fifth, present only in the long form, is cut to 20;
// the form without it passes 1 to the tabulation.
bool TestLF5(double* v)
{
    const bool pass = v[0] > 0 && v[1] > 0 && v[3] >= 0 && v[4] >= 0;
    Cut(v[2], 1000);
    Cut(v[3], 1401);
    Cut(v[4], 20);
    return pass;
}
bool TestLF4(double* v)
{
    const bool pass = v[0] > 0 && v[1] > 0 && v[3] >= 0;
    Cut(v[2], 1000);
    Cut(v[3], 1401);
    return pass;
}
// Here the numbers sit one slot apart from the LF order: the bound of 1000 applies to the first,
// the window limit to the second and 99 to the last.
bool TestSS3(double* v)
{
    const bool pass = v[0] > 0 && v[1] >= 0 && v[2] >= 0;
    Cut(v[0], 1000);
    Cut(v[1], 1401);
    Cut(v[2], 99);
    return pass;
}
bool TestSS2(double* v)
{
    const bool pass = v[0] >= 0 && v[1] >= 0;
    Cut(v[0], 1401);
    Cut(v[1], 99);
    return pass;
}
// One of the first two numbers may be zero or negative, but not both. A negative one then counts
// as zero: -1 and 2 become 0 and 2.
bool TestTP(double* v)
{
    const bool pass = v[2] >= 0 && (v[0] > 0 || v[1] > 0);
    if (v[0] < 0)
        v[0] = 0;
    if (v[1] < 0)
        v[1] = 0;
    Cut(v[2], 1401);
    return pass;
}
bool TestNone(double*) { return true; }
bool TestIR(double* v) { return InRange(v[0], 0, 100) && v[1] >= 0 && v[2] > 0; }
bool TestGLWindow(double* v) { return InRange(v[0], 0, 100) && v[1] >= 0 && v[1] < 2000; }
bool TestPGL(double* v) { return InRange(v[0], 0, 1) && InRange(v[1], 0, 1); }
bool TestGLTailNoWindow(double* v) { return InRange(v[0], 0, 100) && v[1] >= 0; }
bool TestMixing(double* v) { return InRange(v[0], 0, 100); }
// The mixing comes first and the window last; the third number is not limited. The window must be
// 0 or lie between 2 and 1199.
bool TestARight(double* v) { return InRange(v[0], 0, 100) && InRange(v[1], 0, 1) && WindowOk(v[3], 1200); }
// The mixing is the last number of these forms, hence v[2]. The same test serves the H forms.
bool TestDSGL(double* v) { return InRange(v[2], 0, 100) && InRange(v[0], 0, 1) && WindowOk(v[1], 1401); }
bool TestDS3(double* v) { return v[2] >= 0 && InRange(v[0], 0, 1) && WindowOk(v[1], 1401); }
bool TestDS2(double* v) { return InRange(v[0], 0, 1) && WindowOk(v[1], 1401); }
bool TestDS1(double* v) { return InRange(v[0], 0, 1); }
// Same order as the E and A forms, but with the longer window bound of 1401 in place of 1200.
bool TestFTail(double* v) { return InRange(v[3], 0, 100) && InRange(v[0], 0, 1) && WindowOk(v[2], 1401); }
bool TestETailALeft(double* v) { return InRange(v[3], 0, 100) && InRange(v[0], 0, 1) && WindowOk(v[2], 1200); }
// Used by the forms with seven and with eight numbers. Both have the mixing at index 6, and the
// eighth number isn't tested.
bool TestVS8(double* v) { return InRange(v[6], 0, 100); }
bool TestVS6(double* v) { return InRange(v[5], 0, 100); }
bool TestVS5(double* v) { return InRange(v[4], 0, 100); }
// The first number must lie strictly between 0.001 and 20; the second may be 0 but must stay below
// 10.
bool TestVGT(double* v) { return v[0] > 0.001 && v[0] < 20 && v[1] >= 0 && v[1] < 10; }

// The tests bound every window, so the integer conversions are exact.
int N(double x) { return ClampToInt(x); }

// The window of "LA(area)": the area percentage cut from a 1401-point window.
int LAAreaWindow(double area) { return 1401 - ClampToInt(std::floor(area / 100 * 1401)); }

// The forms of the language in the order in which they are tried, each with
// the test of its numbers and its tabulation. "%d" is read as a
// floating-point number and floored; "%i" is read as an integer; both print
// as "%d". Rows marked `first` print their normal form before their numbers
// are tested.
struct Row {
    // ParseRows refers to ids 18 and 75 for special treatment, so renumbering the rows would break
    // it.
    int id;
    // Serves both ways: ScanFormat derives the reading pattern from it and PrintForm fills in the
    // numbers.
    const char* form;
    // The tests of the rows marked true cut nothing, so their early printing shows the same
    // numbers that are tabulated. A row whose test cuts must stay false, or m_text would show the
    // uncut number.
    bool first;
    bool (*test)(double* v);
    // Called only after the test has passed, with the numbers as the test left them.
    bool (*tabulate)(CLineShape& s, const double* v);
};

// The first row whose numbers can all be read wins, and text left over doesn't prevent a match. A
// longer form must therefore stand before the shorter one it begins with: "GL(%lg)" reads its one
// number from "GL(30,500)" too, so "GL(%lg,%d)" comes earlier, and "GL(%lg,%d)K(%lg)" earlier
// still. Mixing percentages are divided by 100 in the calls, so 30 becomes 0.3.
constexpr Row kRows[] = {
    {1, "GL(%lg,%d)T(%lg)", false, TestGLTail,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, v[2], N(v[1]), 0, 0, 0); }},
    {2, "GL(%lg,%d)PHI(%lg,%lg)", false, TestGLPhiWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, -v[2], N(v[1]), v[3], 0, 0); }},
    {3, "SGL(%lg,%d)PHI(%lg,%lg)", false, TestGLPhiWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, -v[2], N(v[1]), v[3], 0, 0); }},
    {4, "GL(%lg)PHI(%lg,%lg)", false, TestGLPhi,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, -v[1], 0, v[2], 0, 0); }},
    {5, "SGL(%lg)PHI(%lg,%lg)", false, TestGLPhi,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, -v[1], 0, v[2], 0, 0); }},
    {6, "GL(%lg,%d)SL(%lg,%lg)", false, TestGLPhiWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, -v[2], N(v[1]), v[3], 0, 0); }},
    {7, "SGL(%lg,%d)SL(%lg,%lg)", false, TestGLPhiWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, -v[2], N(v[1]), v[3], 0, 0); }},
    {8, "GL(%lg)SL(%lg,%lg)", false, TestGLPhi,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, -v[1], 0, v[2], 0, 0); }},
    {9, "SGL(%lg)SL(%lg,%lg)", false, TestGLPhi,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, -v[1], 0, v[2], 0, 0); }},
    {10, "CS(%lg,%lg,%d)", false, TestCS,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 8); }},
    {11, "SLA(%lg,%lg,%d)", false, TestLA3,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 6); }},
    {12, "SLA(%lg,%d)", false, TestLA2,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[0], N(v[1]), 6); }},
    {13, "LD(%lg,%lg,%d)", false, TestLD,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 10); }},
    {14, "TLA(%lg,%lg,%d)", false, TestTLA3,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 7); }},
    {15, "TLA(%lg,%d)", false, TestTLA2,
     [](CLineShape& s, const double* v) { return s.TabulateLA(1, v[0], N(v[1]), 7); }},
    {16, "LA(%lg,%lg,%d)", false, TestLA3,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 0); }},
    {17, "LA(%lg,%d)", false, TestLA2,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[0], N(v[1]), 0); }},
    {18, "LA(%lg)", false, TestLAArea,
     [](CLineShape& s, const double* v) { return s.TabulateLA(1, 1, LAAreaWindow(v[0]), 0); }},
    {19, "QA(%lg,%lg,%d)", false, TestLA3,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 4); }},
    {20, "QA(%lg,%d)", false, TestLA2,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[0], N(v[1]), 4); }},
    {21, "QS(%lg,%lg,%d)", false, TestLA3,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 5); }},
    {22, "QS(%lg,%d)", false, TestLA2,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[0], N(v[1]), 5); }},
    {23, "LS(%lg,%lg,%d)", false, TestLA3,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[1], N(v[2]), 1); }},
    {24, "LS(%lg,%d)", false, TestLA2,
     [](CLineShape& s, const double* v) { return s.TabulateLA(v[0], v[0], N(v[1]), 1); }},
    {25, "LSF(%lg,%lg,%lg,%d,%i)", false, TestLF5,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), N(v[4]), 1); }},
    {26, "LSF(%lg,%lg,%lg,%d)", false, TestLF4,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), 1, 1); }},
    {27, "SS(%lg,%d,%i)", false, TestSS3,
     [](CLineShape& s, const double* v) { return s.TabulateLF(1, 1, v[0], N(v[1]), N(v[2]), 2); }},
    {28, "SS(%d,%i)", false, TestSS2,
     [](CLineShape& s, const double* v) { return s.TabulateLF(1, 1, 2, N(v[0]), N(v[1]), 2); }},
    {29, "TP(%lg,%lg,%d)", false, TestTP,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], 0.5, N(v[2]), 1, 9); }},
    {30, "THG(%lg)", false, TestNone,
     [](CLineShape& s, const double* v) { return s.TabulateLF(1, v[0], 0.5, 100, 1, 11); }},
    {31, "QF(%lg,%lg,%lg,%d,%i)", false, TestLF5,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), N(v[4]), 4); }},
    {32, "QF(%lg,%lg,%lg,%d)", false, TestLF4,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), 1, 4); }},
    {33, "QSF(%lg,%lg,%lg,%d,%i)", false, TestLF5,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), N(v[4]), 5); }},
    {34, "QSF(%lg,%lg,%lg,%d)", false, TestLF4,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), 1, 5); }},
    {35, "LF(%lg,%lg,%lg,%d,%i)", false, TestLF5,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), N(v[4]), 0); }},
    {36, "LF(%lg,%lg,%lg,%d)", false, TestLF4,
     [](CLineShape& s, const double* v) { return s.TabulateLF(v[0], v[1], v[2], N(v[3]), 1, 0); }},
    {37, "IRP(%lg,%lg,%lg)", false, TestIR,
     [](CLineShape& s, const double* v) { return s.TabulateIR(0, v[0] / 100, -v[1], v[2]); }},
    {38, "IRS(%lg,%lg,%lg)", false, TestIR,
     [](CLineShape& s, const double* v) { return s.TabulateIR(1, v[0] / 100, -v[1], v[2]); }},
    {39, "GL(%lg,%d)K(%lg,%lg,%lg)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, N(v[1]), v[2], v[3], v[4]); }},
    {40, "GL(%lg,%d)K(%lg,%lg)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, N(v[1]), v[2], v[3], 0); }},
    {41, "GL(%lg,%d)K(%lg)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, N(v[1]), v[2], 0, 0); }},
    {42, "GL(%lg,%d)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, N(v[1]), 0, 0, 0); }},
    {43, "PGL(%lg,%lg)", false, TestPGL,
     [](CLineShape& s, const double* v) { return s.TabulatePGL(v[0], v[1]); }},
    {44, "SGL(%lg,%d)T(%lg)", false, TestSGLTail,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, v[2], N(v[1]), 0, 0, 0); }},
    {45, "SGL(%lg,%d)K(%lg,%lg,%lg)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, N(v[1]), v[2], v[3], v[4]); }},
    {46, "SGL(%lg,%d)K(%lg,%lg)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, N(v[1]), v[2], v[3], 0); }},
    {47, "SGL(%lg,%d)K(%lg)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, N(v[1]), v[2], 0, 0); }},
    {48, "SGL(%lg,%d)", false, TestGLWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, N(v[1]), 0, 0, 0); }},
    {49, "GL(%lg)T(%lg)", false, TestGLTailNoWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, v[1], 0, 0, 0, 0); }},
    {50, "GL(%lg)K(%lg,%lg,%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, 0, v[1], v[2], v[3]); }},
    {51, "GL(%lg)K(%lg,%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, 0, v[1], v[2], 0); }},
    {52, "GL(%lg)K(%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, 0, v[1], 0, 0); }},
    {53, "GL(%lg)A(%lg,%lg,%d)", true, TestARight,
     [](CLineShape& s, const double* v) { return s.TabulateARight(v[1], v[2], N(v[3]), 0, v[0] / 100, 1); }},
    {54, "SGL(%lg)A(%lg,%lg,%d)", true, TestARight,
     [](CLineShape& s, const double* v) { return s.TabulateARight(v[1], v[2], N(v[3]), 1, v[0] / 100, 1); }},
    {55, "GL(%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(0, v[0] / 100, 0, 0, 0, 0, 0); }},
    {56, "RG(%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(2, v[0] / 100, 0, 0, 0, 0, 0); }},
    {57, "SGL(%lg)T(%lg)", false, TestGLTailNoWindow,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, v[1], 0, 0, 0, 0); }},
    {58, "SGL(%lg)K(%lg,%lg,%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, 0, v[1], v[2], v[3]); }},
    {59, "SGL(%lg)K(%lg,%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, 0, v[1], v[2], 0); }},
    {60, "SGL(%lg)K(%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, 0, v[1], 0, 0); }},
    {61, "SGL(%lg)", false, TestMixing,
     [](CLineShape& s, const double* v) { return s.TabulateGL(1, v[0] / 100, 0, 0, 0, 0, 0); }},
    {62, "DS(%lg,%d)GL(%lg)", true, TestDSGL,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], N(v[1]), 0, v[2] / 100, 0); }},
    {63, "DS(%lg,%d)SGL(%lg)", true, TestDSGL,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], N(v[1]), 1, v[2] / 100, 0); }},
    {64, "DS(%lg,%d,%lg)", true, TestDS3,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], N(v[1]), 3, v[2], 0); }},
    {65, "DS(%lg,%d)", true, TestDS2,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], N(v[1]), 2, 0, 0); }},
    {66, "DS(%lg)", true, TestDS1,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], 0, 2, 0, 0); }},
    {67, "H(%lg,%d)GL(%lg)", true, TestDSGL,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], N(v[1]), 0, v[2] / 100, 1); }},
    {68, "H(%lg,%d)SGL(%lg)", true, TestDSGL,
     [](CLineShape& s, const double* v) { return s.TabulateDS(v[0], N(v[1]), 1, v[2] / 100, 1); }},
    {69, "F(%lg,%lg,%d)GL(%lg)", true, TestFTail,
     [](CLineShape& s, const double* v) { return s.TabulateFTail(v[0], v[1], N(v[2]), 0, v[3] / 100, 1); }},
    {70, "F(%lg,%lg,%d)SGL(%lg)", true, TestFTail,
     [](CLineShape& s, const double* v) { return s.TabulateFTail(v[0], v[1], N(v[2]), 1, v[3] / 100, 1); }},
    {71, "E(%lg,%lg,%d)GL(%lg)", true, TestETailALeft,
     [](CLineShape& s, const double* v) { return s.TabulateETail(v[0], v[1], N(v[2]), 0, v[3] / 100, 1); }},
    {72, "E(%lg,%lg,%d)SGL(%lg)", true, TestETailALeft,
     [](CLineShape& s, const double* v) { return s.TabulateETail(v[0], v[1], N(v[2]), 1, v[3] / 100, 1); }},
    {73, "A(%lg,%lg,%d)GL(%lg)", true, TestETailALeft,
     [](CLineShape& s, const double* v) { return s.TabulateALeft(v[0], v[1], N(v[2]), 0, v[3] / 100, 1); }},
    {74, "A(%lg,%lg,%d)SGL(%lg)", true, TestETailALeft,
     [](CLineShape& s, const double* v) { return s.TabulateALeft(v[0], v[1], N(v[2]), 1, v[3] / 100, 1); }},
    {75, "VS(%lg,%lg,%lg,%lg,%lg,%lg)GL(%lg,%lg)", true, TestVS8,
     [](CLineShape& s, const double* v) {
         // The eighth number goes in as the first argument and the seventh is the mixing. The 1 or
         // 0 before the mixing tells the SGL forms from the GL forms.
         return s.TabulateVS(v[7], v[0], v[1], v[2], v[3], v[4], v[5], 0, 0, v[6] / 100);
     }},
    {76, "VS(%lg,%lg,%lg,%lg,%lg,%lg)SGL(%lg,%lg)", true, TestVS8,
     [](CLineShape& s, const double* v) {
         return s.TabulateVS(v[7], v[0], v[1], v[2], v[3], v[4], v[5], 0, 1, v[6] / 100);
     }},
    {77, "VS(%lg,%lg,%lg,%lg,%lg,%lg)GL(%lg)", true, TestVS8,
     [](CLineShape& s, const double* v) {
         // Without an eighth number, 1 takes its place.
         return s.TabulateVS(1, v[0], v[1], v[2], v[3], v[4], v[5], 0, 0, v[6] / 100);
     }},
    {78, "VS(%lg,%lg,%lg,%lg,%lg,%lg)SGL(%lg)", true, TestVS8,
     [](CLineShape& s, const double* v) {
         return s.TabulateVS(1, v[0], v[1], v[2], v[3], v[4], v[5], 0, 1, v[6] / 100);
     }},
    {79, "VS(%lg,%lg,%lg,%lg,%lg)GL(%lg)", true, TestVS6,
     [](CLineShape& s, const double* v) {
         // With only five numbers in the first parenthesis the sixth is passed as 0, and the
         // mixing moves down to index 5.
         return s.TabulateVS(1, v[0], v[1], v[2], v[3], v[4], 0, 0, 0, v[5] / 100);
     }},
    {80, "VS(%lg,%lg,%lg,%lg,%lg)SGL(%lg)", true, TestVS6,
     [](CLineShape& s, const double* v) {
         return s.TabulateVS(1, v[0], v[1], v[2], v[3], v[4], 0, 0, 1, v[5] / 100);
     }},
    {81, "VS(%lg,%lg,%lg,%lg)GL(%lg)", true, TestVS5,
     [](CLineShape& s, const double* v) { return s.TabulateVS(1, v[0], v[1], v[2], v[3], 0, 0, 0, 0, v[4] / 100); }},
    {82, "VS(%lg,%lg,%lg,%lg)SGL(%lg)", true, TestVS5,
     [](CLineShape& s, const double* v) { return s.TabulateVS(1, v[0], v[1], v[2], v[3], 0, 0, 0, 1, v[4] / 100); }},
    {83, "VGT(%lg,%lg)", true, TestVGT,
     [](CLineShape& s, const double* v) { return s.TabulateVoigt(v[0], v[1]); }},
};

// Bounds the arrays in ParseRows. The longest forms have eight numbers; ScanFormat doesn't check
// the bound, so a longer form needs a larger value here.
constexpr int kMaxNumbers = 10;

// The scan format of a form: a blank before the keyword and around every
// parenthesis and comma; "%d" read as a floating-point number.
std::string ScanFormat(const char* form, bool* floor_slot, int& slots)
{
    // "GL(%lg,%d)" becomes " GL ( %lg , %lg ) " with floor marks false and true. "GL( 30 , 500 )"
    // is then read as well, though ParseText still compares the spelling afterwards.
    std::string out = " ";
    slots = 0;
    for (const char* p = form; *p; ++p) {
        if (*p == '%') {
            if (std::strncmp(p, "%lg", 3) == 0) {
                out += "%lg";
                floor_slot[slots++] = false;
                // The loop itself steps over the third character.
                p += 2;
            } else if (p[1] == 'd') {
                // Reading a window as a floating-point number accepts "500." and "500.0", which an
                // integer reader would leave at the point. The mark tells ParseRows to floor it.
                out += "%lg";
                floor_slot[slots++] = true;
                ++p;
            } else {
                // What remains is "%i", turned into the integer pattern that ScanText knows.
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
    // The numbers are taken in the order of the form, so v must hold one for each pattern in it.
    // Text between the patterns is copied as it stands, which gives a form without blanks.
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
    // Taken before any change. The string grows while zeros are inserted, so its current length
    // would be no fixed limit.
    const std::size_t limit = s.size();
    auto insert_zero = [&](const char* pattern) {
        for (std::size_t n = 0; n < limit; ++n) {
            const std::size_t pos = s.find(pattern);
            if (pos == std::string::npos || pos == 0)
                break;
            // The zero goes between the two characters of the pattern: "(." becomes "(0." and ".)"
            // becomes ".0)". Each insertion destroys the match it was made for, so the search
            // moves on.
            s.insert(pos + 1, "0");
        }
    };
    auto remove_zero = [&](const char* pattern) {
        for (std::size_t n = 0; n < limit; ++n) {
            const std::size_t pos = s.find(pattern);
            if (pos == std::string::npos || pos == 0)
                break;
            // Takes away the point and the zero and keeps the closing character: "5.0)" becomes
            // "5)". "5.00)" has no match and stays.
            s.erase(pos, 2);
        }
    };
    // Zeros must be inserted before they are removed, since a bare trailing point becomes ".0"
    // first. "GL(.5,30.)" goes through "GL(0.5,30.)" and "GL(0.5,30.0)" to "GL(0.5,30)".
    insert_zero("(.");
    insert_zero(",.");
    insert_zero(".)");
    insert_zero(".,");
    remove_zero(".0)");
    remove_zero(".0,");
    return s;
}

}  // namespace

// Tries the keyword shapes, then the table of forms, then the name of a data block. True means
// that the shape is tabulated, its derivatives are filled and the text agrees with the normal
// form. On false m_text may hold "Parameter Error" or the normal form of a text that was spelt
// differently.
bool CLineShape::ParseText(std::string text, bool wide_grid, const CLineShapeDataFile* data)
{
    // Cleared first, so that it is 0 when there are no settings to read.
    m_centre_on_maximum = 0;
    const CFitSettings* settings = GetFitSettings();
    if (settings == nullptr)
        return false;
    m_centre_on_maximum = settings->m_use_line_shape_maximum ? 1 : 0;
    // Set by the previous parse if that took a data block; the present table size and steps are
    // then kept, and wide_grid has no effect. The flag is cleared below, so this holds for one
    // parse only.
    if (m_keep_size == 0) {
        SetTableSize(601);
        // 601 points have 300 on each side of the middle, so these steps reach 30 and 300 from the
        // centre.
        if (wide_grid) {
            m_step = 0.1;
            m_coarse_step = 1.0;
        }
    }
    m_keep_size = 0;
    // Stands until some branch recognises the text, so an early refusal leaves this message.
    m_text = "Parameter Error";

    // These keywords may occur anywhere in the text and are looked for before the forms, so a text
    // containing one never reaches ParseRows.
    if (Contains(text, "KL (") || Contains(text, "KL(") || Contains(text, "OA (") || Contains(text, "OA(")) {
        m_text = text;
        if (!TabulateKLOA(m_text, data))
            return false;
    } else if (Contains(text, "SB(") || Contains(text, "TB(") || Contains(text, "ST(")) {
        m_text = text;
        if (!SetStepOrTailText(m_text, data))
            return false;
    } else {
        // Tells a text that fits no form from one that fits but was refused. Only the former is
        // tried as a block name, so a form with bad numbers doesn't end up in a search of the data
        // file.
        bool matched = false;
        const bool ok = ParseRows(text, matched);
        if (!matched) {
            if (!SetFromDataBlock(text, data))
                return false;
            // Lets the next parse keep the table size that the block's identifier may have chosen.
            m_keep_size = 1;
            m_text = text;
        } else if (!ok) {
            return false;
        }
    }

    // The scan is lenient, so this comparison is what rejects an unclosed "GL(30", a trailing
    // "GL(30)x", inner blanks and numbers that were floored or cut. Differences that RepairNumbers
    // evens out, such as "GL(30.0)", are accepted. m_text keeps the normal form either way.
    if (text != m_text && RepairNumbers(text) != m_text)
        return false;
    FillDerivatives();
    return true;
}

// Finds the first matching form, checks its numbers and tabulates it. text is a reference because
// one form replaces it; matched stays false when no form fits.
bool CLineShape::ParseRows(std::string& text, bool& matched)
{
    matched = false;
    double v[kMaxNumbers] = {};
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        // Formulas are looked for after the first 74 rows have failed and before the VS rows. A
        // text that one of the earlier forms can read is therefore not taken as a formula.
        if (r.id == 75 && Contains(text, "CF(")) {
            matched = true;
            m_text = text;
            return TabulateFormula(m_text);
        }
        bool floor_slot[kMaxNumbers] = {};
        int slots = 0;
        const std::string format = ScanFormat(r.form, floor_slot, slots);
        // Failed rows may leave numbers in v, but a match has overwritten each slot its form uses.
        // Slots beyond those must not be relied on.
        if (ScanText(text, format, v, kMaxNumbers) == slots) {
            // Floor rounds downwards, so -0.5 becomes -1 and fails a test for zero or more, where
            // truncation would have let it pass as 0.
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
    // For these rows a failed test leaves the printed form in m_text instead of the error message.
    if (row->first)
        m_text = PrintForm(row->form, v);

    if (!row->test(v))
        return false;
    // Printed after the test, so the normal form shows the numbers as cut.
    if (!row->first)
        m_text = PrintForm(row->form, v);
    const bool tabulated = row->tabulate(*this, v);
    // A question mark in "LA(area)" asks for the equivalent window form: 50 gives floor(700.5) =
    // 700 and 1401 - 700 = 701, hence "LA(1,701)". The text is replaced as well, or the comparison
    // in ParseText would refuse it.
    if (tabulated && row->id == 18 && Contains(text, "?")) {
        m_text = qx::Format("LA(1,%d)", LAAreaWindow(v[0]));
        text = m_text;
    }
    // Numbers that pass the form's tests but not the tabulation's own ranges
    // (or give a shape without area) are refused.
    if (!tabulated) {
        m_text = "Parameter Error";
        return false;
    }
    return true;
}

// Must run after the tables have their final values, as it derives everything here from them.
void CLineShape::FillDerivatives()
{
    // The derivative is computed in place, so it works on copies and the shape tables stay intact.
    m_table_derivative = m_table;
    m_coarse_derivative = m_coarse_table;
    // The strict comparison keeps the first of equal maxima, by absolute value; a table of zeros
    // gives index 0.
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
    // Each table is differentiated with its own step, which puts both derivatives in the same
    // abscissa units.
    sg.Differentiate(m_table_derivative.data(), m_count, m_step);
    sg.Differentiate(m_coarse_derivative.data(), m_count, m_coarse_step);
}
