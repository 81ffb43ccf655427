// The data and image calculators over the blocks of a real VAMAS file and of
// small files built in memory: every variable checked against the block's
// own data, abscissa and background.
#include "quant/blocks/BlockBackgrounds.h"
#include "support/TestPaths.h"
#include "calculator/ops/CalcData.h"
#include "calculator/ops/CalcFileSource.h"
#include "calculator/CalcImage.h"
#include "calculator/CalcTestSupport.h"
#include "vamas/VamasBlock.h"

#include "processing/ReadVamasFile.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The directory comes from a macro that the build has to define as a string literal; the slash is
// added here, so `name` carries none.
std::string Fixture(const char* name) { return std::string(QUORXPS_TESTDATA_DIR) + "/" + name; }

// Lists the names an expression may use, because Evaluate fails on a name missing from its list.
// For 9 blocks this gives 28 names: the reference block's, then data, abscissa and background for
// blocks 0 to 8.
std::vector<std::string> BlockNames(int blocks)
{
    std::vector<std::string> names = {"vb-1"};
    for (int i = 0; i < blocks; ++i)
        for (const char* prefix : {"vb", "vb$", "vb#"})
            names.push_back(prefix + std::to_string(i));
    return names;
}

using calc_test::Evaluated;

// Copies the active ordinate out of the block, so expected values stay as they were when a test
// changes the block afterwards. The check is an EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
std::vector<double> Data(CVamasBlock& block)
{
    int count = 0;
    double* values = nullptr;
    EXPECT_TRUE(CVamasFile::GetActiveOrdinate(&block, count, values));
    return std::vector<double>(values, values + count);
}

::testing::AssertionResult CalcFileSourceNear(const std::optional<std::vector<double>>& actual, const std::vector<double>& expected)
{
    // A failed evaluation and one that gives no values are different outcomes: an expected `{}`
    // matches only a successful evaluation with a count of 0.
    if (!actual)
        return ::testing::AssertionFailure() << "evaluation failed";
    if (actual->size() != expected.size())
        return ::testing::AssertionFailure() << actual->size() << " values, expected " << expected.size();
    // The tolerance is absolute near zero and relative for large values: 1e-9 for an expected 0,
    // about 2.75e-6 for 2751. The comparison is written as a negated `<=` so that a NaN counts as
    // a mismatch; a plain `>` would let it pass.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!(std::fabs((*actual)[i] - expected[i]) <= 1e-9 * (1.0 + std::fabs(expected[i]))))
            return ::testing::AssertionFailure() << "value " << i << " is " << (*actual)[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

// Nine regular kinetic-energy blocks of a Kratos Axis file; blocks 5 and 7
// cover the same range, block 2 (948.69 .. 971.69 eV, step 0.1) lies inside
// block 0 (386.69 .. 1486.69 eV, step 1).
class CalcFileSourceTest : public ::testing::Test {
protected:
    // Runs before each test and reads the file anew, so a test may change scans, regions or shifts
    // without touching the next one. A failed ASSERT here keeps the test body from running on
    // missing blocks.
    void SetUp() override
    {
        ASSERT_EQ(ReadVamasFile(m_file, Fixture("kratos-axis-mjr9_59c.vms")), 1);
        ASSERT_EQ(m_file.GetNumberOfBlocks(), 9);
    }

    // The index has to lie in 0 to 8, the range SetUp has asserted.
    CVamasBlock& Block(int index) { return *m_file.GetBlock(index); }

    // A calculator whose grid runs through the midpoints of block `b`'s
    // points, beginning half a step before its first point; it reads
    // `source`, else the file's blocks without a reference block.
    std::unique_ptr<CCalcData> MidpointCalc(int b, CCalcBlockSource* source = nullptr)
    {
        double start = 0.0, step = 0.0;
        int n = 0;
        EXPECT_TRUE(Block(b).GetAbscissa(start, step, n, 0));
        auto calc = std::make_unique<CCalcData>("", 12, false, source != nullptr ? source : &m_source);
        // Grid point i lies at start + (i - 0.5) * step, so n points need n + 1 grid points to
        // reach half a step past the end. Block 2 has 231 points from 948.69 in steps of 0.1,
        // which gives 232 grid points from 948.64 to 971.74.
        calc->m_grid_start = start - 0.5 * step;
        calc->m_grid_step = step;
        calc->m_grid_count = n + 1;
        return calc;
    }

    // What the grid of MidpointCalc holds for values y: the first value from
    // before the start through the first interval, midpoints after it, the
    // last value half a step beyond the end.
    static std::vector<double> AtMidpoints(const std::vector<double>& y)
    {
        // Both the point before the start and the midpoint of the first interval take y[0];
        // averaging begins with the second interval. {2, 4, 8, 16} becomes {2, 2, 6, 12, 16}, one
        // value more than the input, which matches m_grid_count. The input needs at least two
        // values for that size to hold.
        std::vector<double> out = {y.front(), y.front()};
        for (std::size_t i = 1; i + 1 < y.size(); ++i)
            out.push_back(0.5 * (y[i] + y[i + 1]));
        out.push_back(y.back());
        return out;
    }

    CVamasFile m_file;
    // Takes the address of m_file while the file is still empty; SetUp reads the blocks later and
    // look-ups find them through this pointer. Declared after m_file, it is also destroyed before
    // it.
    CCalcFileSource m_source{&m_file};
    const std::vector<std::string> m_names = BlockNames(9);
};

TEST_F(CalcFileSourceTest, BlockDataAndAbscissaOnTheGrid)
{
    // The chosen blocks include the first and last index and two different step widths, 1 eV in
    // block 0 and 0.1 eV in block 2.
    for (int b : {0, 2, 8}) {
        double start = 0.0, step = 0.0;
        int n = 0;
        ASSERT_TRUE(Block(b).GetAbscissa(start, step, n, 0));
        std::vector<double> abscissa;
        for (int i = 0; i < n; ++i)
            abscissa.push_back(start + i * step);
        const std::string index = std::to_string(b);
        auto calc = MidpointCalc(b);
        EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb" + index, m_names), AtMidpoints(Data(Block(b))))) << b;
        // The abscissa goes through the same interpolation as the data, end rules included: on
        // block 2's grid the first two values are both 948.69, not the grid's own 948.64 and
        // 948.74.
        EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb$" + index, m_names), AtMidpoints(abscissa))) << b;
    }
    // The first values of the file's first and last blocks.
    auto calc = MidpointCalc(0);
    // Exact comparison works here because the point before the start takes the first value
    // unchanged, without interpolation.
    EXPECT_EQ(Evaluated(*calc, "vb0", m_names)->at(0), 2751.0);
    // Grid point 2 is the midpoint of points 1 and 2, the first place where two values are
    // averaged; 2775 is point 1.
    EXPECT_EQ(Evaluated(*calc, "vb0", m_names)->at(2), 0.5 * (2775.0 + Data(Block(0))[2]));
    calc = MidpointCalc(8);
    EXPECT_EQ(Evaluated(*calc, "vb8", m_names)->at(0), 340.0);
}

TEST_F(CalcFileSourceTest, BlocksOfOtherRangesAndStepsMeetOnOneGrid)
{
    // On block 5's grid: block 7 covers the same energies, block 2 none of
    // them, block 0 all of them at ten times the step.
    auto calc = MidpointCalc(5);
    // Blocks 5 and 7 cover the same range, so both lists have equal length and the loop can index
    // vb7 by the size of vb5.
    const std::vector<double> vb5 = AtMidpoints(Data(Block(5)));
    const std::vector<double> vb7 = AtMidpoints(Data(Block(7)));
    std::vector<double> sum;
    for (std::size_t i = 0; i < vb5.size(); ++i)
        sum.push_back(vb5[i] + 2.0 * vb7[i]);
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb5 + 2 * vb7", m_names), sum));
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb5 + vb2", m_names), vb5)) << "block 2 is 0 here";

    // Block 0 at the grid point 1312.64 + 10 * 0.1 = 1313.64: between its
    // points 926 (1312.69) and 927 (1313.69), 95 % of the way.
    const std::vector<double> wide = Data(Block(0));
    // Block 0 is read on a grid ten times finer than its own step, so neighbouring grid points
    // fall into the same interval and differ only in their weights.
    const auto vb0 = Evaluated(*calc, "vb0", m_names);
    ASSERT_TRUE(vb0.has_value());
    EXPECT_NEAR((*vb0)[10], 0.05 * wide[926] + 0.95 * wide[927], 1e-9 * wide[927]);

    // The default grid: 0 to 52428.75 eV in steps of 0.05. Block 2 starts
    // at 948.69 eV = grid point 18973.8; one step (0.1 eV) before it the
    // values are 0.
    CCalcData wide_grid("", 12, false, &m_source);
    const auto vb2 = Evaluated(wide_grid, "vb2", m_names);
    ASSERT_TRUE(vb2.has_value());
    ASSERT_EQ(vb2->size(), 1048576u);
    // Grid point 18971 is 948.55 eV, 0.14 before the block's start and so beyond the one step of
    // 0.1 in which the first value is still held. The next point, 948.60 eV, is only 0.09 before
    // it and takes that value, 75.
    EXPECT_EQ((*vb2)[18971], 0.0);
    EXPECT_EQ((*vb2)[18972], 75.0);
    // 948.80 lies between the second point at 948.79, with value 74, and the third at 948.89. The
    // distance of 0.01 over a step of 0.1 gives the weights 0.9 and 0.1.
    EXPECT_NEAR((*vb2)[18976], 0.9 * 74.0 + 0.1 * Data(Block(2))[2], 1e-9) << "948.8 eV: 10 % beyond the second point";
    // Grid point 20000 is 1000 eV, past the block's end at 971.69.
    EXPECT_EQ((*vb2)[20000], 0.0);
}

TEST_F(CalcFileSourceTest, DwellTimeDividesTheDataOnly)
{
    double dwell = 0.0;
    ASSERT_TRUE(Block(2).GetTotalDwellTime(dwell));
    // Pins the dwell time well away from 1; with a value of 1 a missing division would go
    // unnoticed.
    ASSERT_NEAR(dwell, 2.6087, 1e-4);
    auto calc = MidpointCalc(2);
    calc->m_divide_by_dwell = true;
    std::vector<double> divided = AtMidpoints(Data(Block(2)));
    // The expected values are divided after interpolation. Interpolation is linear, so dividing
    // the block's data first would give the same numbers.
    for (double& v : divided)
        v /= dwell;
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb2", m_names), divided));
    // The last grid point holds the block's last abscissa value. Had the division reached the
    // abscissa, this would be about 372.5 instead of 971.69.
    const auto abscissa = Evaluated(*calc, "vb$2", m_names);
    ASSERT_TRUE(abscissa.has_value());
    EXPECT_NEAR(abscissa->back(), 971.69, 1e-9);

    // With no scans there is no dwell time to divide by. The evaluation still succeeds but has a
    // count of 0, and the undivided data is not used in its place.
    Block(2).SetNumberOfScans(0);
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb2", m_names), {})) << "no dwell time: nothing";
}

TEST_F(CalcFileSourceTest, BackgroundOnceComputed)
{
    // The name is in the list and parses, so the evaluation succeeds; it is the look-up that finds
    // no background and leaves the result empty.
    auto calc = MidpointCalc(3);
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb#3", m_names), {})) << "no background yet";
    // A linear background under a region over the whole block.
    CQuantRegion region(CQuantRegion::BG_LINEAR);
    // The limits are the block's first and last energies, so the background covers every point and
    // AtMidpoints can be applied to the whole array.
    region.SetParameter(CQuantRegion::PARAM_START, 1076.69);
    region.SetParameter(CQuantRegion::PARAM_END, 1097.69);
    region.SetAverageWidthMode(0);
    Block(3).AddRegion(region);
    ASSERT_TRUE(CalculateBackground(Block(3)));
    int count = 0;
    const double* background = nullptr;
    ASSERT_TRUE(Block(3).GetBackgroundArray(count, background));
    // Copies the array into a vector of its own before the expected values are formed, so nothing
    // here keeps reading through the pointer into the block.
    const std::vector<double> expected = AtMidpoints(std::vector<double>(background, background + count));
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb#3", m_names), expected));
    EXPECT_NE(expected.front(), expected.back()) << "a sloping line, not a constant";
    calc->m_divide_by_dwell = true;
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb#3", m_names), expected)) << "not divided by the dwell time";
}

TEST_F(CalcFileSourceTest, CalibrationShiftAndSourceEnergyMoveTheBlock)
{
    const std::vector<double> y = Data(Block(4));
    auto calc = MidpointCalc(4);
    // The calculator was made before the shift, so its grid stays at the old energies and only the
    // block moves. Measured from the old start, the block now begins at 0.2, while grid points 1,
    // 2 and 5 lie at 0.05, 0.15 and 0.45.
    Block(4).SetCalibrationShift(0.2, 0, 0, 0);  // two points up
    auto shifted = Evaluated(*calc, "vb4", m_names);
    ASSERT_TRUE(shifted.has_value());
    EXPECT_EQ((*shifted)[1], 0.0) << "more than one step before the shifted start";
    EXPECT_EQ((*shifted)[2], y[0]);
    // 0.45 on the grid is 0.25 into the shifted block, halfway between its points 2 and 3.
    EXPECT_NEAR((*shifted)[5], 0.5 * (y[2] + y[3]), 1e-9 * y[3]);

    // The calibration shift is taken back so that the second half measures the source energy
    // alignment alone.
    Block(4).SetCalibrationShift(0.0, 0, 0, 0);
    calc->m_align_source_energy = true;
    calc->m_reference_energy = 1486.69 - 0.3;  // 1486.69 eV Al source: 0.3 eV down
    shifted = Evaluated(*calc, "vb4", m_names);
    ASSERT_TRUE(shifted.has_value());
    // The block now begins 0.3 below its old start. Grid point 2, at 0.15 above the old start, is
    // therefore 0.45 into the block, between points 4 and 5.
    EXPECT_NEAR((*shifted)[2], 0.5 * (y[4] + y[5]), 1e-9 * y[5]);
}

TEST_F(CalcFileSourceTest, ReferenceBlockIsTheOneGiven)
{
    auto calc = MidpointCalc(6);
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb-1", m_names), {})) << "no reference block";
    CVamasBlock reference;
    // The reference is a separate block with block 6's data, so the expected values of `vb-1` can
    // be taken from block 6.
    reference.CopyFrom(Block(6), m_file.GetExperiment(), 0, 0, 0, 1);
    CCalcFileSource with_reference(&m_file, &reference);
    calc = MidpointCalc(6, &with_reference);
    const std::vector<double> vb6 = AtMidpoints(Data(Block(6)));
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb-1", m_names), vb6));
    // The text has to be read as block 6 minus the name `vb-1`, not as `vb` minus 1. Equal data
    // then cancels to zero at each grid point.
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(*calc, "vb6 - vb-1", m_names), std::vector<double>(vb6.size(), 0.0)));
}

TEST_F(CalcFileSourceTest, NamesThatResolveToNothing)
{
    CCalcData calc("", 12, false, &m_source);
    calc.m_grid_count = 10;
    // Starting at -1 shows that a failed look-up writes the 0 itself and does not just leave the
    // caller's count alone.
    int count = -1;
    const double* values = nullptr;
    // Each name fails for its own reason: indexes past the last block, a background not yet
    // computed, a prefix without an index, a foreign name, and a reference block that was not
    // given.
    for (const char* name : {"vb9", "vb$9", "vb#0", "vb", "x1", "vb-1"}) {
        EXPECT_FALSE(calc.LookupVariable(name, count, values)) << name;
        EXPECT_EQ(count, 0) << name;
    }
    // The look-up is called directly, without the parser, and is lenient: blanks before the name
    // or before the number and text after the number do not stop it from finding the block.
    for (const char* name : {"vb 1", "vb1 and more", " vb$1"})
        EXPECT_TRUE(calc.LookupVariable(name, count, values)) << name;

    CVamasBlock reference;
    // A reference block is given but no file, to show that even `vb-1` needs the file.
    CCalcFileSource no_file(nullptr, &reference);
    CCalcData unconnected("", 12, false, &no_file);
    EXPECT_FALSE(unconnected.LookupVariable("vb0", count, values));
    EXPECT_FALSE(unconnected.LookupVariable("vb-1", count, values)) << "no reference without a file";
    CCalcImage image("", &m_source);
    EXPECT_FALSE(image.LookupVariable("vb0", count, values)) << "a MAP file holds no images";
}

// An irregular block: the abscissa in a second corresponding variable.
TEST(CalcFileSource, IrregularBlockInterpolatesItself)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    CVamasBlock& block = *file.GetBlock(0);
    block.SetNumberOfCorrespondingVariables(2);
    block.AllocateOrdinates(4);
    // The values are ten times the abscissa, so linear interpolation over the uneven gaps must
    // give ten times the grid energy. At 5, a quarter of the way from 4 to 8, the result is 40 +
    // 0.25 * 40 = 50.
    const double y[] = {10, 20, 40, 80};
    const double x[] = {1.0, 2.0, 4.0, 8.0};
    double* data = nullptr;
    int n = 0;
    // The returned pointer leads into the block's own storage, so copying through it fills the
    // block. Variable 0 gets the values and variable 1 the abscissa.
    ASSERT_TRUE(block.GetOrdinateArray(0, n, data));
    std::copy(y, y + 4, data);
    ASSERT_TRUE(block.GetOrdinateArray(1, n, data));
    std::copy(x, x + 4, data);
    block.SetActiveVariableIndex(0);
    block.SetAbscissaVariableIndex(1);
    block.SetAbscissaFromVariable(1);
    // Two scans of 0.5 give a dwell time of 1, so the division switched on below must leave the
    // data unchanged.
    block.SetNumberOfScans(2);
    block.SetSignalCollectionTime(0.5);

    CCalcFileSource source(&file);
    CCalcData calc("", 12, false, &source);
    calc.m_grid_start = 1.0;
    calc.m_grid_step = 1.0;
    calc.m_grid_count = 8;
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(calc, "vb0", {"vb0", "vb$0"}), {10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(calc, "vb$0", {"vb0", "vb$0"}), {1, 2, 3, 4, 5, 6, 7, 8}));
    calc.m_divide_by_dwell = true;
    // Ten times the energy minus the energy is nine times the energy, which also shows both names
    // meeting on the same grid.
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(calc, "vb0 - vb$0", {"vb0", "vb$0"}), {9, 18, 27, 36, 45, 54, 63, 72}));
}

// Images of 3 columns by 2 rows and one of 2 by 2 in a "MAPSV" file.
TEST(CalcFileSource, ImagesOfTheFile)
{
    CVamasFile file;
    file.GetExperiment().SetExperimentMode(2);
    file.SetNumberOfBlocks(3);
    // The first two images have equal pixel counts and can be combined; the third has four pixels
    // and serves as the mismatch.
    const std::vector<std::vector<double>> pixels = {{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}, {7, 7, 7, 7}};
    for (int b = 0; b < 3; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        block.SetNumberOfCorrespondingVariables(1);
        block.AllocateOrdinates(static_cast<int>(pixels[b].size()));
        double* data = nullptr;
        int n = 0;
        ASSERT_TRUE(block.GetOrdinateArray(0, n, data));
        std::copy(pixels[b].begin(), pixels[b].end(), data);
        // Lines of 3 pixels from (1, 1) to (3, 1), the last ending at (3, 2).
        block.m_first_linescan_start_x = block.m_first_linescan_start_y = 1;
        block.m_first_linescan_finish_x = 3;
        block.m_first_linescan_finish_y = 1;
        block.m_last_linescan_finish_x = 3;
        block.m_last_linescan_finish_y = 2;
    }
    int first = 0, second = 0;
    ASSERT_TRUE(file.GetBlock(0)->GetImageDimensions(first, second));
    CCalcFileSource source(&file);
    CCalcImage calc("", &source);
    const std::vector<std::string> names = {"vb0", "vb1", "vb2", "vb-1"};
    // The product is formed before the subtraction: the first pixel is 10 - 1 * 2 = 8, where
    // working strictly from the left would give 18.
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(calc, "vb1 - vb0 * 2", names), {8, 16, 24, 32, 40, 48}));
    // Evaluating has also set the calculator's image size, 3 * 2 = 6 pixels, with the dimensions
    // as block 0 itself reports them.
    EXPECT_EQ(calc.m_image_count, 6.0);
    EXPECT_EQ(calc.m_image_lines, first);
    EXPECT_EQ(calc.m_image_pixels, second);
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(calc, "vb0 + vb2", names), {1, 2, 3, 4, 5, 6})) << "another size passes";
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(calc, "vb0 + vb-1", names), {1, 2, 3, 4, 5, 6})) << "no reference image";

    // A new calculator is used because `calc` already carries the size of the 3 by 2 images.
    CCalcImage square("", &source);
    EXPECT_TRUE(CalcFileSourceNear(Evaluated(square, "vb2 * 2", names), {14, 14, 14, 14}));
}

}  // namespace
