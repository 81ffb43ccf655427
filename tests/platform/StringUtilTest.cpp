/*
 * Checks the qx text helpers: printf-style formatting, number parsing and scanning, and the case,
 * trim, split and replace functions. The main number tests run under a German locale, whose
 * decimal comma would change the result of a helper that leaned on the process locale. A small
 * scope object switches the locale and puts the earlier one back, so a test does not pass its
 * locale on to the next. Parsing is checked from both sides: what good text yields, and that
 * refused text leaves the caller's value as it was.
 */
#include "platform/StringUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Sets the process locale for the lifetime of the object.
class ProcessLocale {
public:
    // setlocale with a null name only asks for the current locale. Its answer is copied into a
    // string because a later setlocale call may overwrite the buffer it points to.
    explicit ProcessLocale(const char* name) : m_old(std::setlocale(LC_ALL, nullptr)), m_ok(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ProcessLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    // False when the system does not have the locale; setlocale then leaves the earlier one in
    // force.
    bool ok() const { return m_ok; }

private:
    // Must stay declared before m_ok: members are initialised in declaration order, and the old
    // name has to be read before the switch.
    std::string m_old;
    bool m_ok;
};

// The format must take exactly one double, since the value is handed over as a variadic argument.
struct FormatCase {
    const char* fmt;
    double value;
    const char* expected;
};

// Expected texts are what C printf writes in the "C" locale.
const FormatCase kDoubleCases[] = {
    {"%lg", 1.5, "1.5"},
    {"%lg", 1e37, "1e+37"},
    {"%lg", -0.000123456789, "-0.000123457"},
    {"%lg", 1234567.0, "1.23457e+06"},
    {"%g", 100000.0, "100000"},
    {"%g", 0.0001, "0.0001"},
    {"%g", 0.00001, "1e-05"},
    {"%.16lg", 0.1, "0.1"},
    {"%.17lg", 0.1, "0.10000000000000001"},
    {"%.16lg", 1486.6, "1486.6"},
    {"%.10g", 283.123456789012, "283.1234568"},
    {"%e", 1486.6, "1.486600e+03"},
    {"%.4lf", 2.71828, "2.7183"},
    {"%.4lf", -0.00004, "-0.0000"},
    {"%8.2f", 3.14159, "    3.14"},
    {"%-8.1f|", 3.14159, "3.1     |"},
    {"%+g", 2.0, "+2"},
};

TEST(Format, DoublesMatchCPrintfWhateverTheProcessLocale)
{
    // This pass runs before the switch to German and also holds the table against snprintf, so a
    // wrong expected text shows up as a table error and not as a fault of qx::Format.
    for (const auto& c : kDoubleCases) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, c.fmt, c.value);
        EXPECT_EQ(std::string(buffer), c.expected) << "table entry " << c.fmt;
        EXPECT_EQ(qx::Format(c.fmt, c.value), c.expected) << c.fmt;
    }

    ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "locale de_DE.UTF-8 is missing: run `make deps`";
    char buffer[32];
    // Proves that the comma is really in force; otherwise the second pass would succeed without
    // testing anything new.
    std::snprintf(buffer, sizeof buffer, "%lg", 1.5);
    ASSERT_STREQ(buffer, "1,5") << "the comma-decimal locale is not in force";
    for (const auto& c : kDoubleCases)
        EXPECT_EQ(qx::Format(c.fmt, c.value), c.expected) << c.fmt << " under de_DE";
}

TEST(Format, IntegersStringsAndLongOutput)
{
    EXPECT_EQ(qx::Format("%d", -42), "-42");
    EXPECT_EQ(qx::Format("%5d|%-3d|%03d", 7, 8, 9), "    7|8  |009");
    EXPECT_EQ(qx::Format("%s=%d", "points", 4000), "points=4000");
    EXPECT_EQ(qx::Format("100%%"), "100%");
    // With its brackets the result is 1002 characters long, so output cut to a small fixed buffer
    // would be noticed.
    const std::string long_text(1000, 'x');
    EXPECT_EQ(qx::Format("[%s]", long_text.c_str()), "[" + long_text + "]");

    std::string out = "a";
    qx::AppendFormat(out, " %d %lg", 1, 0.5);
    EXPECT_EQ(out, "a 1 0.5");
}

TEST(Format, FastWritersMatchPrintf)
{
    ProcessLocale german("de_DE.UTF-8");
    // The values reach the corners of %g: the sign of -0.0, and exponents for 3.0e-5 or for
    // 65535.5 at precision 1, which gives 7e+04.
    const double values[] = {0.0, -0.0, 1.5, 1e37, -1e-300, 123456789.0, 0.1, 3.0e-5, 65535.5};
    for (double v : values) {
        for (int precision : {1, 6, 10, 16}) {
            char buffer[64];
            std::string expected;
            {
                // The expected text needs a decimal point, so "C" holds for this one call; the
                // closing brace brings German back before AppendG runs.
                ProcessLocale c("C");
                std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
                expected = buffer;
            }
            std::string out;
            qx::AppendG(out, v, precision);
            EXPECT_EQ(out, expected) << v << " precision " << precision;
        }
    }
    std::string ints;
    // Both numbers go into the same string without a separator, hence the final 0 after
    // -2147483648.
    qx::AppendInt(ints, -2147483648LL);
    qx::AppendInt(ints, 0);
    EXPECT_EQ(ints, "-21474836480");
}

TEST(Parse, NumbersReadTheSameUnderAnyLocale)
{
    ProcessLocale german("de_DE.UTF-8");
    double d = 0;
    EXPECT_TRUE(qx::ParseDouble("1.5", d));
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(qx::ParseDouble("  -2.5e3\r\n", d));
    EXPECT_EQ(d, -2500.0);
    EXPECT_TRUE(qx::ParseDouble("+.25", d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(qx::ParseDouble("1e37", d));
    EXPECT_EQ(d, 1e37);
    // A number too small for a double is accepted as 0, while one too large, such as 1e999, is
    // refused.
    EXPECT_TRUE(qx::ParseDouble("1e-400", d)) << "underflow reads as zero";
    EXPECT_EQ(d, 0.0);

    int i = 0;
    EXPECT_TRUE(qx::ParseInt(" 4000 ", i));
    EXPECT_EQ(i, 4000);
    EXPECT_TRUE(qx::ParseInt("+7", i));
    EXPECT_EQ(i, 7);
    long long big = 0;
    EXPECT_TRUE(qx::ParseInt64("70000000000", big));
    EXPECT_EQ(big, 70000000000LL);

    std::string text = "1.25 ab";
    std::size_t used = 0;
    EXPECT_TRUE(qx::ParseDoublePrefix(text, d, &used));
    EXPECT_EQ(d, 1.25);
    // The count stops after "1.25" and leaves out the space that follows.
    EXPECT_EQ(used, 4u);
    EXPECT_TRUE(qx::ParseDoublePrefix("  3.5xyz", d));
    EXPECT_EQ(d, 3.5);
    EXPECT_TRUE(qx::ParseIntPrefix("12abc", i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(qx::ParseIntPrefix("abc", i));

    double a = 0, b = 0;
    EXPECT_EQ(qx::Scan("( 1.5 , 2.25 ", "( %lg , %lg ", &a, &b), 2);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 2.25);
}

TEST(Parse, BadTextFailsAndLeavesTheValueAlone)
{
    // The whole text must be a plain finite decimal number. Several of these, such as "nan", "inf"
    // and "0x10", would be accepted by strtod.
    const char* bad_doubles[] = {"", "   ", "abc", "1e999", "-1e999", "nan", "NaN", "inf", "-inf", "1.5x", "1,5", "--1", "+-1", ".", "e5", "0x10"};
    for (const char* text : bad_doubles) {
        double d = 99.0;
        EXPECT_FALSE(qx::ParseDouble(text, d)) << '"' << text << '"';
        EXPECT_EQ(d, 99.0) << text;
    }
    // 2147483648 and -2147483649 lie one step outside the range of a 32-bit int.
    const char* bad_ints[] = {"", "abc", "1.5", "2147483648", "-2147483649", "99999999999999999999", "12 3", "0x1"};
    for (const char* text : bad_ints) {
        int i = 99;
        EXPECT_FALSE(qx::ParseInt(text, i)) << '"' << text << '"';
        EXPECT_EQ(i, 99) << text;
    }
    double d = 5;
    // Starts at 7 so that the 0 checked below shows that a failed call resets the count.
    std::size_t used = 7;
    EXPECT_FALSE(qx::ParseDoublePrefix("nan 1", d, &used));
    EXPECT_EQ(used, 0u);
    EXPECT_FALSE(qx::ParseDoublePrefix("1e999", d));
}

TEST(Text, CaseTrimAndSplit)
{
    EXPECT_EQ(qx::CompareNoCase("Shirley", "SHIRLEY"), 0);
    EXPECT_LT(qx::CompareNoCase("abc", "abd"), 0);
    // When the shorter text is a prefix of the longer one, the longer one sorts after it.
    EXPECT_GT(qx::CompareNoCase("abcd", "ABC"), 0);
    EXPECT_TRUE(qx::EqualsNoCase("Quor Info Follows", "quor info FOLLOWS"));
    EXPECT_FALSE(qx::EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(qx::StartsWithNoCase("Server Port = 5", "server port"));
    EXPECT_TRUE(qx::EndsWithNoCase("C:\\data\\A.VMS", ".vms"));
    EXPECT_EQ(qx::FindNoCase("CasaXPS: Tougaard U3", "tougaard"), 9u);
    // The search starts at index 1, so the match at 0 is passed over and the one at 3 is found.
    EXPECT_EQ(qx::FindNoCase("abcabc", "ABC", 1), 3u);
    EXPECT_EQ(qx::FindNoCase("abc", "abcd"), std::string::npos);
    EXPECT_EQ(qx::ToLower("Al Ka 1486.6"), "al ka 1486.6");
    EXPECT_EQ(qx::ToUpper("mg ka"), "MG KA");

    EXPECT_EQ(qx::Trim(" \t key = value \r\n"), "key = value");
    EXPECT_EQ(qx::TrimLeft("  x "), "x ");
    EXPECT_EQ(qx::TrimRight("  x \r"), "  x");
    EXPECT_EQ(qx::Trim(""), "");
    EXPECT_EQ(qx::Trim(" \r\n"), "");

    EXPECT_EQ(qx::Split("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
    // Each character of the second argument separates on its own; false drops the empty fields
    // that ", " and ";;" would otherwise leave.
    EXPECT_EQ(qx::Split("a, b;;c", ",; ", false), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(qx::Split("", ","), (std::vector<std::string>{""}));
    EXPECT_TRUE(qx::Split("", ",", false).empty());

    std::string s = "a\\b\\c";
    EXPECT_EQ(qx::ReplaceAll(s, "\\", "/"), 2u);
    EXPECT_EQ(s, "a/b/c");
    // Empty search text matches nothing, so the string is left alone and the count is 0.
    EXPECT_EQ(qx::ReplaceAll(s, "", "x"), 0u);
}

}  // namespace
