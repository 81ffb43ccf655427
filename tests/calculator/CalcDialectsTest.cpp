/*
 * Tests four calculators that share the expression syntax but resolve names differently: blocks on
 * a common grid, images of equal shape, plain numbers, and offsets of a line shape. For blocks and
 * images a test fills the in-memory source, and the calculator asks it for the block a name refers
 * to. The names an expression may use are handed in with it, and the values that come out are
 * compared within rounding. Grid and alignment settings are members of the calculator and have to
 * be set before evaluation.
 */
#include "calculator/CalcBlockSource.h"
#include "calculator/ops/CalcData.h"
#include "calculator/CalcImage.h"
#include "calculator/CalcTestSupport.h"
#include "calculator/FormulaCalc.h"
#include "calculator/LSCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The defaults make a regular block that starts at 0 with step 1 and a dwell time of 1, so a test
// sets only what differs. The number of points is the size of the data.
struct FakeBlock {
    bool irregular = false;
    double start = 0.0;  // displayed start, calibration shift included
    double step = 1.0;
    std::vector<double> data;
    std::vector<double> background;
    double dwell = 1.0;  // not positive: no dwell time
    double calibration_shift = 0.0;
    double source_energy = 0.0;
    int first = 0;  // image dimensions; 0: none
    int second = 0;
};

// Blocks of one file in memory; index -1 is the reference block.
class CFakeSource : public CCalcBlockSource {
public:
    bool BeginLookup() override { return m_available; }
    int GetExperimentMode() override { return m_mode; }
    // Must be asked before the other queries about an index, since they use the result of Find
    // without testing it for null.
    bool HasBlock(int index) override { return Find(index) != nullptr; }
    bool GetTotalDwellTime(int index, double& value) override
    {
        // The value is written even when the result is false, so a caller must go by the return
        // value.
        value = Find(index)->dwell;
        return value > 0.0;
    }
    bool HasAbscissaVariable(int index) override { return Find(index)->irregular; }
    bool InterpolateOntoGrid(int index, double start, double step, int count, double* values, Kind kind) override
    {
        const FakeBlock* b = Find(index);
        // False tells the caller that the block is regular and has to be placed on the grid from
        // its start, step and values.
        if (!b->irregular)
            return false;
        // Keeps the grid that was asked for, so a test can check the start, the step and the
        // truncated count.
        m_grid_calls.push_back({start, step, static_cast<double>(count)});
        // Stands for the block's irregular interpolation: a recognisable ramp.
        const double base = kind == KIND_DATA ? 100.0 : kind == KIND_ABSCISSA ? 200.0 : 300.0;
        for (int i = 0; i < count; ++i)
            values[i] = base + i;
        return true;
    }
    bool GetAbscissa(int index, double& start, double& step, int& count) override
    {
        const FakeBlock* b = Find(index);
        start = b->start;
        step = b->step;
        count = static_cast<int>(b->data.size());
        return true;
    }
    double GetCalibrationShift(int index) override { return Find(index)->calibration_shift; }
    double GetSourceEnergy(int index) override { return Find(index)->source_energy; }
    // The pointer is borrowed. Data and background point into the stored block and hold until that
    // block changes; the abscissa is built on demand in one shared buffer and holds only until the
    // next abscissa request, whichever block that is for.
    bool GetValues(int index, Kind kind, int& count, const double*& values) override
    {
        const FakeBlock* b = Find(index);
        if (kind == KIND_ABSCISSA) {
            m_abscissa.clear();
            for (std::size_t i = 0; i < b->data.size(); ++i)
                m_abscissa.push_back(b->start + static_cast<double>(i) * b->step);
            count = static_cast<int>(m_abscissa.size());
            values = m_abscissa.data();
            return count > 0;
        }
        const std::vector<double>& v = kind == KIND_DATA ? b->data : b->background;
        count = static_cast<int>(v.size());
        values = v.empty() ? nullptr : v.data();
        return !v.empty();
    }
    bool GetImageDimensions(int index, int& first, int& second) override
    {
        const FakeBlock* b = Find(index);
        // A first dimension of 0 marks a block that is no image, and the outputs are then left
        // alone.
        if (b->first <= 0)
            return false;
        first = b->first;
        second = b->second;
        return true;
    }

    const FakeBlock* Find(int index) const
    {
        // Negative indices all lead to key -1, the reference block.
        const auto it = m_blocks.find(index < 0 ? -1 : index);
        return it == m_blocks.end() ? nullptr : &it->second;
    }

    std::map<int, FakeBlock> m_blocks;
    bool m_available = true;
    int m_mode = 0;
    std::vector<std::vector<double>> m_grid_calls;

private:
    // Backing store of the abscissa values handed out by GetValues; it has to outlive the call.
    std::vector<double> m_abscissa;
};

using calc_test::Evaluated;

// Values equal to within rounding; an empty expectation asks for no values.
::testing::AssertionResult CalcDialectsNear(const std::optional<std::vector<double>>& actual, const std::vector<double>& expected)
{
    // No optional value means the evaluation itself failed. An empty vector is another outcome:
    // the evaluation succeeded but gave no values, as for a block that cannot be resolved.
    if (!actual)
        return ::testing::AssertionFailure() << "evaluation failed";
    if (actual->size() != expected.size())
        return ::testing::AssertionFailure() << actual->size() << " values, expected " << expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (std::fabs((*actual)[i] - expected[i]) > 1e-9)
            return ::testing::AssertionFailure() << "value " << i << " is " << (*actual)[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

// Names are matched as whole tokens, so "vb-1" is not read as a subtraction and "vb 0" may hold a
// space.
const std::vector<std::string> kBlockNames = {"vb0", "vb1", "vb2", "vb3", "vb-1", "vb$0", "vb#0", "vb$1", "vb 0"};

// Two blocks of different ranges and steps, a single-value block and one
// without dwell time, on the grid 0, 1, ..., 10.
class CalcDataTest : public ::testing::Test {
protected:
    // Block 0 lies at 2, 3, 4, block 1 at 6, 8, 10 and the reference block at 0, 5, 10, so blocks
    // 0 and 1 do not overlap and their steps differ.
    void SetUp() override
    {
        FakeBlock b0;
        b0.start = 2.0;
        b0.step = 1.0;
        b0.data = {10, 20, 30};
        b0.background = {1, 2, 3};
        b0.dwell = 2.0;
        FakeBlock b1;
        b1.start = 6.0;
        b1.step = 2.0;
        b1.data = {1, 2, 3};
        FakeBlock b2;
        b2.data = {7};
        FakeBlock b3;
        b3.start = 2.0;
        b3.data = {5, 5, 5};
        b3.dwell = 0.0;
        FakeBlock reference;
        reference.start = 0.0;
        reference.step = 5.0;
        reference.data = {0, 50, 100};
        m_source.m_blocks = {{0, b0}, {1, b1}, {2, b2}, {3, b3}, {-1, reference}};
    }

    std::optional<std::vector<double>> Eval(const std::string& text, bool by_dwell = false)
    {
        // A new calculator for each expression, so no state carries over from one check to the
        // next. The grid has 11 points, which makes the index of a value equal to its x.
        CCalcData calc("", 12, false, &m_source);
        calc.m_grid_count = 11;
        calc.m_grid_step = 1.0;
        calc.m_grid_start = 0.0;
        calc.m_divide_by_dwell = by_dwell;
        return Evaluated(calc, text, kBlockNames);
    }

    CFakeSource m_source;
};

TEST_F(CalcDataTest, BlocksMeetOnTheCommonGrid)
{
    // vb0 covers 2..4: its first value from one step before its start, the
    // first interval not interpolated, its last value up to one step beyond.
    const std::vector<double> vb0 = {0, 10, 10, 20, 30, 0, 0, 0, 0, 0, 0};
    // Block 1 has step 2, so it begins at x = 4, exactly one step before its start, and holds 1
    // through x = 7. At 9 it is halfway between 2 and 3. The far edge is exclusive: vb0 ends at 4
    // and is already 0 at 5.
    const std::vector<double> vb1 = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2.5, 3};
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0"), vb0));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb 0"), vb0));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb1"), vb1));
    // Outside a block's range its values are 0, so the sum is the other block.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0 + vb1"), {0, 10, 10, 20, 31, 1, 1, 1, 2, 2.5, 3}));
    // "$" selects the block's abscissa and "#" its background. Both are placed on the grid by the
    // same rules as the data, so the first value again shows up at x = 1.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb$0"), {0, 2, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb#0"), {0, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    // The first interval, 0 to 5, holds the first value 0; from 5 on the values are interpolated
    // in steps of 10.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb-1"), {0, 0, 0, 0, 0, 50, 60, 70, 80, 90, 100}));
}

TEST_F(CalcDataTest, NamesResolveByPattern)
{
    CCalcData calc("", 12, false, &m_source);
    calc.m_grid_count = 11;
    calc.m_grid_step = 1.0;
    // The output pointer starts out non-null and the count at -1, so the checks prove that a
    // failed look-up clears both.
    static const double kSentinel = 1.0;
    const double* v = nullptr;
    // Leading blanks, a plus sign and text after the number are accepted, and all of these names
    // mean block 0.
    for (const char* name : {"vb0", "vb 0", " vb0", "vb0 with more text", "vb+0"}) {
        int n = 0;
        EXPECT_TRUE(calc.LookupVariable(name, n, v)) << name;
        ASSERT_EQ(n, 11) << name;
        EXPECT_EQ(v[4], 30.0) << name;
    }
    // These fail for different reasons: no number, wrong prefix or case, a block that does not
    // exist, an unknown marker, and a number too large for an index.
    for (const char* name : {"", "vb", "x0", "VB0", "vb 9", "vb$9", "vb%0", "vb99999999999"}) {
        int n = -1;
        v = &kSentinel;
        EXPECT_FALSE(calc.LookupVariable(name, n, v)) << name;
        EXPECT_EQ(n, 0) << name;
        EXPECT_EQ(v, nullptr) << name;
    }
}

TEST_F(CalcDataTest, DwellTimeDividesTheDataOnly)
{
    // Block 0 has a dwell time of 2, so 10 becomes 5; its abscissa and background below stay as
    // they are.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0", true), {0, 5, 5, 10, 15, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb$0", true), {0, 2, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb#0", true), {0, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb3", true), {})) << "no dwell time: nothing";
    // An operand that gives no values leaves the left one unchanged.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0 + vb3", true), {0, 5, 5, 10, 15, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb3", false), {0, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CalcDataTest, ASingleValueIsNoTableAndLeavesAGridOperandAlone)
{
    // One point makes no table, so the value is not spread over the grid and the result has a
    // single value.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb2 * 2"), {14}));
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0 + vb2"), {0, 10, 10, 20, 30, 0, 0, 0, 0, 0, 0}));
    // When the lengths differ the left operand wins, so swapping the operands changes the result
    // from 11 values to one.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb2 + vb0"), {7}));
}

TEST_F(CalcDataTest, NothingResolvesWithoutFileBlockOrSource)
{
    m_source.m_available = false;
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0"), {}));
    m_source.m_available = true;
    // A constant, unlike a single-value block, is added at each grid point, also where the block
    // itself gives 0.
    EXPECT_TRUE(CalcDialectsNear(Eval("vb0 + 1"), {1, 11, 11, 21, 31, 1, 1, 1, 1, 1, 1}));
    m_source.m_blocks.erase(-1);
    EXPECT_TRUE(CalcDialectsNear(Eval("vb-1"), {})) << "no reference block";

    // Without a source the evaluation still succeeds, with an empty result; the count starts at -1
    // to show that it is written.
    CCalcData unconnected("vb0 * 2", 12, false, nullptr);
    ASSERT_TRUE(unconnected.Evaluate(kBlockNames));
    int count = -1;
    const double* values = nullptr;
    EXPECT_TRUE(unconnected.GetResult(count, values));
    EXPECT_EQ(count, 0);
}

TEST_F(CalcDataTest, IrregularBlocksInterpolateOntoTheGridThemselves)
{
    m_source.m_blocks[1].irregular = true;
    m_source.m_blocks[1].dwell = 4.0;
    CCalcData calc("", 12, false, &m_source);
    calc.m_grid_count = 5.9;  // truncated
    calc.m_grid_step = 0.5;
    calc.m_grid_start = 3.0;
    calc.m_divide_by_dwell = true;
    // The source's ramp 100 to 104 divided by the dwell time 4 gives 25 to 26. The abscissa ramp
    // on the next line is not divided.
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb1", kBlockNames), {25, 25.25, 25.5, 25.75, 26}));
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb$1", kBlockNames), {200, 201, 202, 203, 204}));
    ASSERT_EQ(m_source.m_grid_calls.size(), 2u);
    EXPECT_EQ(m_source.m_grid_calls[0], (std::vector<double>{3.0, 0.5, 5.0}));
}

TEST_F(CalcDataTest, SourceEnergyAlignmentMovesTheAbscissa)
{
    m_source.m_blocks[0].source_energy = 1000.0;
    CCalcData calc("", 12, false, &m_source);
    calc.m_grid_count = 11;
    calc.m_grid_step = 1.0;
    calc.m_align_source_energy = true;
    // The abscissa moves by the reference energy less the block's own, 1002 - 1000 = 2.
    calc.m_reference_energy = 1002.0;  // start 2 becomes 4
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb0", kBlockNames), {0, 0, 0, 10, 10, 20, 30, 0, 0, 0, 0}));
}

TEST_F(CalcDataTest, CalibrationShiftMovesValuesThatMakeNoTable)
{
    // A span below 1e-12 loads no table: the block's own values come back,
    // moved by whole points of the calibration shift.
    const struct {
        double shift;
        std::vector<double> expected;
    } cases[] = {
        {0.0, {1, 2, 3, 4}},
        {1e-13, {1, 1, 2, 3}},    // -1 point: towards higher indices
        {-2e-13, {3, 4, 3, 4}},   // +2 points: towards lower indices
        {5e-13, {1, 2, 3, 4}},    // a shift not below the count moves nothing
    };
    for (const auto& c : cases) {
        m_source.m_blocks[2].data = {1, 2, 3, 4};
        // Four points at this step span 3e-13, which is below the limit. The shift divided by the
        // step gives the whole points to move by, with the sign reversed, and positions with no
        // source point keep their old value: for +2 points, 3 and 4 move to the front while the
        // last two stay.
        m_source.m_blocks[2].step = 1e-13;
        m_source.m_blocks[2].calibration_shift = c.shift;
        EXPECT_TRUE(CalcDialectsNear(Eval("vb2"), c.expected)) << c.shift;
    }
}

TEST(CalcData, GridDefaults)
{
    CFakeSource source;
    CCalcData xps("", 12, true, &source);
    EXPECT_EQ(xps.m_grid_count, 1048576.0);
    EXPECT_EQ(xps.m_grid_step, 0.05);
    EXPECT_EQ(xps.m_grid_start, 0.0);
    EXPECT_FALSE(xps.m_divide_by_dwell);
    EXPECT_FALSE(xps.m_align_source_energy);
    EXPECT_EQ(xps.m_reference_energy, 0.0);
    EXPECT_EQ(xps.GetGridPoints(), 1048576);
    // With 7 the default step depends on the flag, 0.001 or 1.0; with 12 it is 0.05 for either
    // value of the flag.
    EXPECT_EQ(CCalcData("", 7, true, &source).m_grid_step, 0.001);
    EXPECT_EQ(CCalcData("", 7, false, &source).m_grid_step, 1.0);
    EXPECT_EQ(CCalcData("", 7, false, &source).m_grid_count, 1048576.0);

    // A count that is not a number, not positive or below one point gives an empty grid.
    for (double count : {0.0, -5.0, 0.5, std::nan("")})
        EXPECT_EQ([&] { xps.m_grid_count = count; return xps.GetGridPoints(); }(), 0) << count;
    // A count too large for an int is held at the largest int, since converting it directly would
    // be undefined.
    xps.m_grid_count = 1e300;
    EXPECT_EQ(xps.GetGridPoints(), 2147483647);

    // The default grid: 1048576 points from 0 in steps of 0.05.
    FakeBlock block;
    // The block lies at 100.0, 100.1 and 100.2, and grid index i lies at 0.05 * i. Index 2003 is
    // halfway between the last two points, which gives 2.5, and index 2005 is less than one step
    // past the end and still holds 3.
    block.start = 100.0;
    block.step = 0.1;
    block.data = {1, 2, 3};
    source.m_blocks[0] = block;
    CCalcData calc("vb0", 12, false, &source);
    ASSERT_TRUE(calc.Evaluate({"vb0"}));
    int count = 0;
    const double* values = nullptr;
    ASSERT_TRUE(calc.GetResult(count, values));
    ASSERT_EQ(count, 1048576);
    EXPECT_EQ(values[1997], 0.0);   // x = 99.85, more than one step before the start
    EXPECT_EQ(values[1999], 1.0);   // x = 99.95
    EXPECT_NEAR(values[2003], 2.5, 1e-9);  // x = 100.15
    EXPECT_EQ(values[2005], 3.0);
    EXPECT_EQ(values[2008], 0.0);   // x = 100.4
}

class CalcImageTest : public ::testing::Test {
protected:
    // Blocks 0 to 3 all hold six values, so the tests can tell a comparison of shapes from a mere
    // comparison of counts.
    void SetUp() override
    {
        FakeBlock a;  // 3 columns by 2 rows
        a.data = {1, 2, 3, 4, 5, 6};
        a.first = 3;
        a.second = 2;
        FakeBlock b = a;
        b.data = {10, 20, 30, 40, 50, 60};
        FakeBlock c;  // 2 by 3: the same count, another shape
        c.data = {7, 7, 7, 7, 7, 7};
        c.first = 2;
        c.second = 3;
        FakeBlock no_dimensions;
        no_dimensions.data = {1, 1, 1, 1, 1, 1};
        m_source.m_blocks = {{0, a}, {1, b}, {2, c}, {3, no_dimensions}, {-1, b}};
        m_source.m_mode = 2;
    }
    CFakeSource m_source;
};

TEST_F(CalcImageTest, TheFirstImageFixesTheSize)
{
    const std::vector<std::string> names = {"vb0", "vb1", "vb2", "vb3", "vb-1"};
    // One calculator serves the whole sequence on purpose: the first evaluation fixes the size at
    // 3 by 2 and the later ones are measured against it.
    CCalcImage calc("", &m_source);
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb1 - vb0", names), {9, 18, 27, 36, 45, 54}));
    EXPECT_EQ(calc.m_image_count, 6.0);
    EXPECT_EQ(calc.m_image_lines, 3.0);
    EXPECT_EQ(calc.m_image_pixels, 2.0);
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb0 + vb2", names), {1, 2, 3, 4, 5, 6})) << "another shape passes";
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb2", names), {})) << "the size stays fixed for the object's life";
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb0 + vb3", names), {1, 2, 3, 4, 5, 6})) << "no dimensions";
    // The source does hold a block under -1, yet the image calculator does not resolve the name,
    // so the left image passes through.
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb0 + vb-1", names), {1, 2, 3, 4, 5, 6})) << "no reference image";

    // A new calculator has no size yet and takes 2 by 3 from vb2, which the earlier one refused.
    CCalcImage other("", &m_source);
    EXPECT_TRUE(CalcDialectsNear(Evaluated(other, "vb2 * 2", names), {14, 14, 14, 14, 14, 14}));
}

TEST_F(CalcImageTest, OnlyMapsvFilesResolve)
{
    m_source.m_mode = 0;
    CCalcImage calc("", &m_source);
    EXPECT_TRUE(CalcDialectsNear(Evaluated(calc, "vb0", {"vb0"}), {}));
    // A look-up that fails must not fix the image size.
    EXPECT_EQ(calc.m_image_count, 0.0);
    CCalcImage unconnected("vb0", nullptr);
    EXPECT_TRUE(CalcDialectsNear(Evaluated(unconnected, "vb0", {"vb0"}), {}));
}

TEST(FormulaCalc, NumberNamesStandForTheirNumber)
{
    CFormulaCalc calc("");
    // The number text is a name, so its sign and exponent stay one token.
    calc.SetExpression("2 * -1.5e-3 + 1");
    ASSERT_TRUE(calc.Evaluate({"-1.5e-3"}));
    EXPECT_DOUBLE_EQ(calc.GetScalarResult(), 0.997);

    int count = -1;
    const double* values = nullptr;
    EXPECT_TRUE(calc.LookupVariable(" 2.5 trailing", count, values));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(values[0], 2.5);
    EXPECT_TRUE(calc.LookupVariable("nan", count, values)) << "read as %lg reads it";
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(std::isnan(values[0]));
    // Names that do not start with a number are refused and the count is reset to 0.
    for (const char* name : {"B", "", "$X1"}) {
        EXPECT_FALSE(calc.LookupVariable(name, count, values)) << name;
        EXPECT_EQ(count, 0) << name;
    }

    // A constant formula: no value for the empty name, yet a scalar result.
    CFormulaCalc constant("3 * 4");
    ASSERT_TRUE(constant.Evaluate({"1"}));
    EXPECT_DOUBLE_EQ(constant.GetScalarResult(), 12.0);
    // A constant formula succeeds with no values here, so a caller has to read the scalar result
    // instead.
    EXPECT_TRUE(constant.GetResult(count, values));
    EXPECT_EQ(count, 0);
}

TEST(LSCalc, OffsetsAfterDollarXAndZeroForEverythingElse)
{
    // The look-up succeeds for any of these names and gives one value: the number after "$X", or 0
    // if there is none or the name is something else.
    CLSCalc calc;
    const struct {
        const char* name;
        double value;
    } cases[] = {{"$X-2.5", -2.5}, {"$X 3", 3.0}, {"  $X1e2", 100.0}, {"$X", 0.0}, {"Y", 0.0}, {"", 0.0}};
    for (const auto& c : cases) {
        int count = 0;
        const double* values = nullptr;
        EXPECT_TRUE(calc.LookupVariable(c.name, count, values)) << c.name;
        ASSERT_EQ(count, 1) << c.name;
        EXPECT_EQ(values[0], c.value) << c.name;
    }

    // A user line shape at the offset 1.5: the name carries the offset.
    calc.SetExpression("EXP(-1 * $X1.5 * $X1.5) + 4 * 0");
    ASSERT_TRUE(calc.Evaluate({"$X1.5"}));
    int count = 0;
    const double* values = nullptr;
    ASSERT_TRUE(calc.GetResult(count, values));
    ASSERT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(values[0], std::exp(-2.25));

    // The same object takes a new expression. The empty name resolves to one value here, so a
    // constant comes back as a vector of length one, unlike in the formula calculator above.
    calc.SetExpression("4 * 2");
    ASSERT_TRUE(calc.Evaluate({"$X0"}));
    ASSERT_TRUE(calc.GetResult(count, values));
    ASSERT_EQ(count, 1) << "a constant gives one value";
    EXPECT_EQ(values[0], 8.0);
}

}  // namespace
