/*
 * Evaluates short texts with CCalculator and checks parsing, arithmetic, name matching, failure
 * and the form of the results. A text enters through the constructor or SetExpression, Evaluate
 * parses it against a list of permitted names and asks LookupVariable for their values, and
 * GetResult or GetScalarResult then reads the outcome. Evaluate uses the text up, so a new one has
 * to be set before the next evaluation. Many tests run on a subclass that serves fixed arrays from
 * a table and counts its look-ups; others use the base class with its built-in values.
 */
#include "calculator/Calculator.h"
#include "calculator/CalcTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Names stand for fixed arrays; like every dialect it hands out one buffer
// that each look-up replaces, so a calculator that kept the pointer instead
// of copying would combine wrong values.
class CTableCalc : public CCalculator {
public:
    explicit CTableCalc(std::map<std::string, std::vector<double>> table) : m_table(std::move(table)) {}

    // Returns a pointer into the shared buffer, good only until the next look-up. An unknown name
    // and a listed name with an empty array both fail, with a count of 0 and a null pointer.
    bool LookupVariable(const std::string& name, int& count, const double*& values) override
    {
        // Counted before the search, so failed look-ups and those of the empty name are included.
        ++m_lookups[name];
        // Overwrites the old values in place before anything else, even when the look-up is going
        // to fail. A calculator still reading through an earlier pointer would then meet -999 or
        // the new name's values and give a visibly wrong result.
        m_buffer.assign(m_buffer.size(), -999.0);
        count = 0;
        values = nullptr;
        const auto it = m_table.find(name);
        if (it == m_table.end() || it->second.empty())
            return false;
        m_buffer = it->second;
        count = static_cast<int>(m_buffer.size());
        values = m_buffer.data();
        return true;
    }

    // Leaves out the empty name, which only sets the length of constants and is not something a
    // text can contain. The map yields sorted names, so vb1 comes before vb10, and the parser
    // cannot simply take the first listed name that fits.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, values] : m_table)
            if (!name.empty())
                names.push_back(name);
        return names;
    }

    // Public so that tests can check how often a name was resolved; reading a name that was not
    // looked up through operator[] gives 0.
    std::map<std::string, int> m_lookups;

private:
    std::map<std::string, std::vector<double>> m_table;
    std::vector<double> m_buffer;
};

// Counts up by 1 from `first`: Ramp(50, 1000) runs from 1000 to 1049.
std::vector<double> Ramp(int n, double first)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = first + i;
    return v;
}

// The names of the expression table; the empty name (a constant result)
// stands for one value, so constants come back as one value.
CTableCalc MakeTable()
{
    // The arrays are picked for edge cases: z has a zero divisor, neg has both signs and a zero,
    // v34 has length 5 under NORM, zz has length 0, and long and short differ in size.
    return CTableCalc({
        {"", {0.0}},
        {"a", {1, 2, 3}},
        {"b", {4, 5, 6}},
        {"z", {2, 0, 4}},
        {"zz", {0, 0}},
        {"neg", {-1, 0, 4}},
        {"v34", {3, 4}},
        {"c", {3.5}},
        {"vb1", {1, 1, 1}},
        {"vb2", {2, 2, 2}},
        {"vb10", {10, 10, 10}},
        {"long", Ramp(100, 1)},
        {"short", Ramp(50, 1000)},
    });
}

std::optional<std::vector<double>> Evaluated(CTableCalc& calc, const std::string& text)
{
    return calc_test::Evaluated(calc, text, calc.Names());
}

// An expression and the values it must give; a constant expects exactly one value, because the
// table's empty name has one.
struct Case {
    const char* text;
    std::vector<double> expected;
};

TEST(Calculator, EvaluatesTheTableOfExpressions)
{
    const double pi = 4.0 * std::atan(1.0);
    // Some results worked out: `12 / z` is {12/2, 12, 12/4}, since the zero divisor leaves the
    // dividend. `2e-1-1` is 0.2 - 1. NORM divides by the root of the sum of squares, so {3, 4}
    // becomes {0.6, 0.8}, and an all-zero input gives ones. STEPUP is 1 from zero upwards and
    // STEPDOWN is 1 up to zero, so both are 1 at zero itself. CLIP_BELOW raises smaller values to
    // the limit, CLIP_ABOVE lowers larger ones to it.
    const Case cases[] = {
        {"2 + 3", {5}},
        {"1 - 2 - 3", {-4}},             // minus groups from the left
        {"8/4/2", {1}},
        {"2^3^2", {64}},                 // (2^3)^2
        {"2*3^2", {36}},                 // (2*3)^2: all term operators bind alike
        {"2*-1", {-2}},                  // a sign after an operator begins a number
        {"2+3", {5}},                    // after an operand it is an operator
        {"2 +3", {5}},
        {"1/(1+4*2)", {1.0 / 9.0}},
        {"(2)-1", {1}},
        {"vb1-1", {0, 0, 0}},
        {"1e-5", {1e-5}},                // the exponent's sign stays with the number
        {"2e-1-1", {-0.8}},
        {"(1 - 2) * 3", {-3}},
        {"2 * (3 + 4) - 1", {13}},
        {"5/0", {5}},                    // a zero divisor leaves the dividend
        {"0 / z", {0, 0, 0}},
        {"a / z", {0.5, 2, 0.75}},
        {"a + b", {5, 7, 9}},
        {"b - a", {3, 3, 3}},
        {"10 - a", {9, 8, 7}},           // a scalar on the left is the minuend
        {"a * 2 + 1", {3, 5, 7}},
        {"12 / z", {6, 12, 3}},
        {"a ^ 2", {1, 4, 9}},
        {"vb10", {10, 10, 10}},          // longest name, not vb1 followed by 0
        {"vb1 - 1", {0, 0, 0}},
        {"vb1-vb2", {-1, -1, -1}},
        {"1e5", {1e5}},
        {"2vb1 + 1", {3}},               // text after a number up to a delimiter is passed over
        {"0x10 + 1", {17}},              // "%lf" reads hexadecimal too
        {"SQRT(4)", {2}},
        {"SQRT(-4)", {0}},
        {"LOG(0)", {0}},
        {"LOG(EXP(2))", {2}},
        {"EXP(0)", {1}},
        {"SIN(0) + COS(0)", {1}},
        {"TAN(0)", {0}},
        {"ATAN(1) * 4", {pi}},
        {"ABS(neg)", {1, 0, 4}},
        {"ZERO(neg)", {0, 0, 4}},
        {"STEPUP(neg)", {0, 1, 1}},
        {"STEPDOWN(neg)", {1, 1, 0}},
        {"NORM(v34)", {0.6, 0.8}},
        {"NORM(zz)", {1, 1}},
        {"NORM(-2)", {-1}},
        {"NORM(0)", {1}},
        {"a CLIP_BELOW 2", {2, 2, 3}},
        {"a CLIP_ABOVE 2", {1, 2, 2}},
        {"5 CLIP_ABOVE a", {1, 2, 3}},
        {"2 * a CLIP_ABOVE 3", {2, 3, 3}},  // (2*a) clipped
        {"ERFC(-6) + ERFC(6)", {2}},
        {"long + short", Ramp(100, 1)},     // unequal lengths: the left passes through
        {"short + long", Ramp(50, 1000)},
        {"a + v34", {1, 2, 3}},
        {"a + (b * 1)", {5, 7, 9}},         // variable and vector
        {"a + (v34 * 1)", {1, 2, 3}},       // the variable stays and resolves at the end
        {"1 + (a * 1)", {2, 3, 4}},         // scalar and vector
        {"(a * 1) + b", {5, 7, 9}},         // vector and variable
        {"  \t a\r\n+ b  ", {5, 7, 9}},
    };
    for (const Case& c : cases) {
        // Each text gets a new calculator, so no result can come from the case before it.
        CTableCalc calc = MakeTable();
        const auto result = Evaluated(calc, c.text);
        // These two are ASSERTs because the loop below dereferences the result and indexes it by
        // the expected size.
        ASSERT_TRUE(result.has_value()) << c.text;
        ASSERT_EQ(result->size(), c.expected.size()) << c.text;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR((*result)[i], c.expected[i], 1e-12) << c.text << " value " << i;
    }
}

TEST(Calculator, MalformedExpressionsFail)
{
    // The texts cover missing operands, unbalanced or empty parentheses, two values without an
    // operator, and unknown names or characters. A minus counts as a sign only directly before a
    // number, which is why `-a` and `- (1)` fail while `2*-1` is valid.
    const char* const failing[] = {
        "",               // no expression
        "sqrt(4)",        // function names are upper case
        "()",
        "SQRT( )",
        "SQRT 4",
        "(a +)",
        "(a",
        "a)",
        "((a)",
        "a b",
        "2 3",
        "-a",             // no unary minus
        "- (1)",
        "CLIP_BELOW(1)",  // an operator, not a function
        "a * ",
        "a + unknown",
        "@",
    };
    for (const char* text : failing) {
        CTableCalc calc = MakeTable();
        calc.SetExpression(text);
        EXPECT_FALSE(calc.Evaluate(calc.Names())) << text;
        // A valid address and a count of -1 go in, so the null and the 0 checked below must have
        // been written by GetResult.
        static const double kSentinel = 1.0;
        int count = -1;
        const double* values = &kSentinel;
        EXPECT_FALSE(calc.GetResult(count, values)) << "a failed evaluation leaves no result: " << text;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(values, nullptr);
        EXPECT_EQ(calc.GetScalarResult(), 0.0);
    }
}

// Numbers are read as "%lf" reads them, infinities and NaN included.
TEST(Calculator, NumbersReadLikeScanf)
{
    // Decimal text too large for a double reads as infinity and is not an error, with the sign
    // kept: `-1e999 * 2` is minus infinity.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1e999", inf}, {"-1e999 * 2", -inf}, {"inf + 1", inf}, {"2 * -INFINITY", -inf},
    };
    for (const auto& c : cases) {
        CCalculator calc(c.text);
        // The texts use no variable; `x` is passed only because an empty list makes Evaluate fail.
        ASSERT_TRUE(calc.Evaluate({"x"})) << c.text;
        // Exact equality is needed for infinities: a tolerance check would subtract them and get
        // NaN.
        EXPECT_EQ(calc.GetScalarResult(), c.expected) << c.text;
    }
    // Kept out of the loop because NaN does not equal itself and has to be tested with isnan.
    CCalculator nan("nan * 2");
    ASSERT_TRUE(nan.Evaluate({"x"}));
    EXPECT_TRUE(std::isnan(nan.GetScalarResult()));
}

TEST(Calculator, NeedsNamesAndConsumesItsText)
{
    // The order of the calls matters here: the refused empty list must leave the text in place,
    // the next call reads it, and the one after that finds nothing left.
    CTableCalc calc = MakeTable();
    calc.SetExpression("2 + 3");
    EXPECT_FALSE(calc.Evaluate({})) << "an empty name list fails";
    EXPECT_TRUE(calc.Evaluate({"x"})) << "and the text was not read";
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 5.0);
    EXPECT_FALSE(calc.Evaluate({"x"})) << "the text is consumed";
    calc.SetExpression("4 * 2");
    EXPECT_TRUE(calc.Evaluate({"x"}));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 8.0);

    // Text given to the constructor is evaluated just like text given to SetExpression.
    CCalculator given("7 - 1");
    EXPECT_TRUE(given.Evaluate({"x"}));
    EXPECT_DOUBLE_EQ(given.GetScalarResult(), 6.0);
}

TEST(Calculator, ResultsOfScalarsVariablesAndVectors)
{
    CTableCalc calc = MakeTable();
    // The name c has a single value, so the product is still one value, 2 * 3.5 = 7, and can be
    // read as a scalar.
    calc.SetExpression("2 * c");
    ASSERT_TRUE(calc.Evaluate(calc.Names()));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 7.0);

    calc.SetExpression("c");
    ASSERT_TRUE(calc.Evaluate(calc.Names()));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 3.5) << "a lone variable is resolved";

    calc.SetExpression("a + 1");
    ASSERT_TRUE(calc.Evaluate(calc.Names()));
    // More than one value gives 0 here and not the first value, so a caller cannot tell this from
    // a true result of 0.
    EXPECT_EQ(calc.GetScalarResult(), 0.0) << "three values are no scalar";

    // A dialect that resolves no empty name gives a constant no values.
    CTableCalc no_constants({{"a", {1, 2, 3}}});
    // GetResult asks the empty name how many values a constant should fill. This table has none,
    // so it succeeds with a count of 0, while GetScalarResult needs no length and still gives 6.
    no_constants.SetExpression("2 * 3");
    ASSERT_TRUE(no_constants.Evaluate({"a"}));
    EXPECT_DOUBLE_EQ(no_constants.GetScalarResult(), 6.0) << "a scalar entry gives its value";
    int count = -1;
    const double* values = nullptr;
    EXPECT_TRUE(no_constants.GetResult(count, values));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values, nullptr);

    // An unresolvable variable stays a variable and resolves to nothing.
    CTableCalc calc2 = MakeTable();
    const auto missing = Evaluated(calc2, "a * 2 + vb1 * gone");
    EXPECT_FALSE(missing.has_value()) << "a name missing from the list does not parse";
    // Here `gone` is in the table with an empty array, so Names lists it and the text parses; only
    // the look-up fails. Above, the name was not listed and the whole evaluation failed.
    CTableCalc listed({{"", {0.0}}, {"a", {1, 2, 3}}, {"gone", {}}});
    const auto passes = Evaluated(listed, "a * 2 + gone");
    ASSERT_TRUE(passes.has_value());
    EXPECT_EQ(*passes, (std::vector<double>{2, 4, 6})) << "the left operand passes an unresolved right one";
    // The left operand passes through in its own form: the scalar 3 is kept and then fills the one
    // value of the empty name.
    const auto stays = Evaluated(listed, "3 + gone");
    ASSERT_TRUE(stays.has_value());
    EXPECT_EQ(*stays, (std::vector<double>{3})) << "a scalar stays a scalar";
}

TEST(Calculator, NumbersIgnoreTheProcessLocale)
{
    // A null argument only queries the locale. The name is copied into a string because the next
    // setlocale call may overwrite the returned text.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // German writes the decimal point as a comma, so a reader that follows the locale would stop
    // at the 1 of `1.5`.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is missing: run `make deps`";
    CTableCalc calc = MakeTable();
    const auto result = Evaluated(calc, "1.5 * a + 0.25");
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // pass the German locale on to later tests.
    std::setlocale(LC_ALL, old.c_str());
    ASSERT_TRUE(result.has_value());
    // The values can be compared exactly because 1.5, 0.25 and the results are all exact in
    // binary.
    EXPECT_EQ(*result, (std::vector<double>{1.75, 3.25, 4.75}));
}

TEST(Calculator, BaseClassResolvesEveryNameToTwoThreeFive)
{
    // With no subclass, x resolves to {2, 3, 5}, which doubled gives {4, 6, 10}.
    CCalculator calc("x * 2");
    ASSERT_TRUE(calc.Evaluate({"x"}));
    int count = 0;
    const double* values = nullptr;
    ASSERT_TRUE(calc.GetResult(count, values));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<double>(values, values + count), (std::vector<double>{4, 6, 10}));

    // The empty name resolves to the same three values, but only their count is used: the constant
    // 7 is repeated three times.
    calc.SetExpression("7");
    ASSERT_TRUE(calc.Evaluate({"x"}));
    ASSERT_TRUE(calc.GetResult(count, values));
    EXPECT_EQ(std::vector<double>(values, values + count), (std::vector<double>{7, 7, 7}))
        << "a constant takes the length of the empty name's look-up";
}

TEST(Calculator, NamesMatchLongestFirstAndAsListed)
{
    // The name reaches the look-up exactly as listed, white space included;
    // on equal lengths the first listed wins.
    CTableCalc calc({{"", {0}}, {" x", {1}}, {"x ", {2}}, {"x", {5}}, {"xy", {7}}});
    // White space in a listed name is ignored when matching, so both " x" and "x " fit the text.
    // The look-up then gets the listed spelling, and the value shows which was chosen: 1 + 10 = 11
    // for the first order, 2 + 10 = 12 for the reverse.
    calc.SetExpression("x + 10");
    ASSERT_TRUE(calc.Evaluate({" x", "x "}));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 11.0);
    calc.SetExpression("x + 10");
    ASSERT_TRUE(calc.Evaluate({"x ", " x"}));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 12.0);
    // The longer name wins although it is listed second; taking `x` would leave a stray `y` in the
    // text.
    calc.SetExpression("xy + 10");
    ASSERT_TRUE(calc.Evaluate({"x", "xy"}));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 17.0);
    // The counts run over all three evaluations of this calculator; each name was chosen in one of
    // them and looked up once.
    EXPECT_EQ(calc.m_lookups["xy"], 1);
    EXPECT_EQ(calc.m_lookups[" x"], 1);
    EXPECT_EQ(calc.m_lookups["x "], 1);
}

TEST(Calculator, ResolvesAVariableAtEveryOperationThatMeetsIt)
{
    CTableCalc calc = MakeTable();
    // `a` meets two operations, the product and the first sum, and is looked up at each of them,
    // so values are not kept between operations. `b` is resolved once, by SQRT. The last element
    // is 3 * 2 + 3 + sqrt(6).
    const auto result = Evaluated(calc, "a * 2 + a + SQRT(b)");
    ASSERT_TRUE(result.has_value());
    EXPECT_NEAR((*result)[2], 6 + 3 + std::sqrt(6.0), 1e-12);
    EXPECT_EQ(calc.m_lookups["a"], 2);
    EXPECT_EQ(calc.m_lookups["b"], 1);
}

// Reserves the full size first, as the longest text here has five million characters. The count
// must not be negative, because it is cast to an unsigned size.
std::string Repeat(const std::string& piece, int n)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(Calculator, LongAndDeepTextsEndWithoutExhaustingTheStack)
{
    CTableCalc calc = MakeTable();
    // A long generated sum: one term per block.
    const auto sum = Evaluated(calc, "a" + Repeat(" + a", 99999));
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(*sum, (std::vector<double>{1e5, 2e5, 3e5}));

    const int limit = CCalculator::kMaxNesting;
    // Exactly kMaxNesting levels must still work; the limit itself is allowed.
    const auto at_limit = Evaluated(calc, Repeat("(", limit) + "a" + Repeat(")", limit));
    ASSERT_TRUE(at_limit.has_value());
    EXPECT_EQ(*at_limit, (std::vector<double>{1, 2, 3}));
    // Function calls count towards the same limit as plain parentheses. Repeating ABS changes
    // nothing after the first call, so the expected values stay simple.
    const auto functions = Evaluated(calc, Repeat("ABS(", limit) + "neg" + Repeat(")", limit));
    ASSERT_TRUE(functions.has_value());
    EXPECT_EQ(*functions, (std::vector<double>{1, 0, 4}));

    // One level more than the limit is refused, which fixes the boundary from the other side.
    EXPECT_FALSE(Evaluated(calc, Repeat("(", limit + 1) + "a" + Repeat(")", limit + 1)).has_value());
    // The million-fold texts have to come back as ordinary failures without overflowing the stack,
    // whether the nesting is balanced, never closed, or made of unknown characters or operators
    // without operands.
    EXPECT_FALSE(Evaluated(calc, Repeat("(", 1000000) + "a" + Repeat(")", 1000000)).has_value());
    EXPECT_FALSE(Evaluated(calc, Repeat("SQRT(", 1000000)).has_value());
    EXPECT_FALSE(Evaluated(calc, Repeat("(", 1000000)).has_value());
    EXPECT_FALSE(Evaluated(calc, Repeat("#", 1000000)).has_value());
    EXPECT_FALSE(Evaluated(calc, "a" + Repeat(" +", 1000000)).has_value());
}

}  // namespace
