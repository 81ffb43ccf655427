/*
 * Checks one entry of the calculator's evaluation: its table look-up of the complementary error
 * function, and its changes between empty, scalar, variable and vector. The table tests compare
 * fixed entries with reference values, then sweep the whole range against std::erfc, then leave
 * the range at both ends. The last test passes a calculator to the entry, since reading a vector
 * or adding may need to look up a name.
 */
#include "calculator/CalcAccum.h"
#include "calculator/Calculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Table step and index of x = 0. Entries 0 to 10000 therefore cover x from -5 up to, but not
// including, 5.001.
constexpr double kStep = 0.001;
constexpr int kHalf = 5000;

// The table entry k is read for any x in [(k - 5000) * step, (k - 4999) * step).
double ReadTable(CCalcAccum& entry, int k)
{
    // Reading at the middle of the interval keeps rounding from slipping into a neighbouring
    // entry: k = 5000 reads x = 0.0005.
    return entry.ErfcLookup((k - kHalf + 0.5) * kStep);
}

TEST(CalcAccumErfc, TableMatchesTheIndependentBuild)
{
    // tests/tools/calc_erfc_table.py
    const struct {
        int k;
        double value;
    } reference[] = {
        {0, 1.99999999999692},
        {1, 1.999999999996904},
        {2, 1.9999999999968883},
        {100, 1.9999999999942253},
        {2500, 1.9995919561002007},
        {4999, 1.0005641899205275},
        {5000, 0.99943581112956126},
        {5001, 0.99830743346696915},
        {7500, 0.00040586558077598296},
        {9998, 3.1547245039833272e-14},
        {9999, 1.5718644583351825e-14},
        {10000, 0},
    };
    CCalcAccum entry;
    for (const auto& r : reference)
        EXPECT_NEAR(ReadTable(entry, r.k), r.value, 1e-12) << "k = " << r.k;
    // Zero lies on the lower edge of entry 5000, and that edge belongs to the entry.
    EXPECT_EQ(entry.ErfcLookup(0.0), ReadTable(entry, 5000));
}

TEST(CalcAccumErfc, AgreesWithTheErrorFunctionToHalfAStepOfItsSlope)
{
    // Floor look-up at step 0.001 of a running integral offset by half a
    // step: |error| <= step / sqrt(pi) = 5.642e-4 (the script finds 5.6419e-4).
    CCalcAccum entry;
    double worst = 0.0;
    // The sweep takes about 100 points in each table interval and runs one unit past both ends, so
    // the limits 2 and 0 are covered too.
    for (int i = -600000; i <= 600000; ++i) {
        const double x = i * 1e-5;
        worst = std::max(worst, std::fabs(entry.ErfcLookup(x) - std::erfc(x)));
    }
    EXPECT_LT(worst, 5.65e-4);
    // The lower bound matters as much as the upper one: interpolating would shrink the error and
    // change the results, and this line would notice.
    EXPECT_GT(worst, 5.5e-4) << "the table is not interpolated";
}

TEST(CalcAccumErfc, OutsideTheTableAndNonNumbers)
{
    CCalcAccum entry;
    for (double x : {-5.0011, -6.0, -1e300, -HUGE_VAL})
        EXPECT_EQ(entry.ErfcLookup(x), 2.0) << x;
    for (double x : {5.001, 5.5, 1e300, HUGE_VAL})
        EXPECT_EQ(entry.ErfcLookup(x), 0.0) << x;
    // A non-number must come back as such; it cannot be turned into a table index.
    EXPECT_TRUE(std::isnan(entry.ErfcLookup(std::nan(""))));

    CCalcAccum other;
    EXPECT_EQ(other.ErfcLookup(-0.7), entry.ErfcLookup(-0.7));
}

TEST(CalcAccum, EntriesAndTheirVectors)
{
    CCalculator calc;  // resolves every name to 2, 3, 5
    CCalcAccum entry;
    EXPECT_EQ(entry.GetKind(), CCalcAccum::KIND_EMPTY);
    EXPECT_EQ(entry.GetScalar(), 0.0);

    entry.SetScalar(4.0);
    int count = 0;
    const double* values = nullptr;
    ASSERT_TRUE(entry.GetVector(calc, count, values));
    ASSERT_EQ(count, 3) << "a scalar spreads over the length of its own name's look-up";
    EXPECT_EQ(values[0], 4.0);
    EXPECT_EQ(values[2], 4.0);

    CCalcAccum variable;
    // The name is resolved only when the vector is asked for, and the entry then turns into a
    // vector.
    variable.SetVariable("x");
    ASSERT_TRUE(variable.GetVector(calc, count, values));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(values[2], 5.0);
    EXPECT_EQ(variable.GetKind(), CCalcAccum::KIND_VECTOR);
    EXPECT_EQ(variable.GetName(), "x") << "the name stays";

    CCalcAccum vector;
    vector.SetScalar(9.0);
    vector.SetVector(2, nullptr);
    EXPECT_EQ(vector.GetCount(), 2);
    EXPECT_EQ(vector.GetScalar(), 9.0) << "the scalar stays";
    ASSERT_TRUE(vector.GetVector(calc, count, values));
    EXPECT_EQ(values[0], 0.0) << "no values given: zeros";
    // A negative count is taken as 0.
    vector.SetVector(-4, nullptr);
    EXPECT_EQ(vector.GetCount(), 0);

    // Copies own their values.
    const double data[] = {1.0, 2.0};
    CCalcAccum original;
    original.SetVector(2, data);
    CCalcAccum copy(original);
    CCalcAccum rhs;
    rhs.SetScalar(10.0);
    // The scalar 10 is added at each point of the copy, 2 + 10 = 12 at index 1, while the original
    // keeps 2.
    copy.Add(calc, rhs);
    ASSERT_TRUE(original.GetVector(calc, count, values));
    EXPECT_EQ(values[1], 2.0);
    ASSERT_TRUE(copy.GetVector(calc, count, values));
    EXPECT_EQ(values[1], 12.0);
}

}  // namespace
