// The spectrum calculator's operations: pairs of blocks per tile, the
// normalisations and operand arithmetic of a block list, and the new files
// of running sums, simulations, percentages and pass-energy snapshots.
#include "processing/CalculatorSpectra.h"

#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file of blocks of 100 eV + i, one per list of values, dwell 1 s, with
// one experimental variable.
std::unique_ptr<CVamasFile> File(const std::vector<std::vector<double>>& spectra)
{
    auto owned = std::make_unique<CVamasFile>();
    CVamasFile& file = *owned;
    // The variable is declared on the experiment and again on each block below, so that blocks can
    // carry a label value.
    file.GetExperiment().SetExperimentalVariable("Time", kUnitsDimensionless);
    for (const std::vector<double>& y : spectra) {
        file.m_blocks.emplace_back();
        vamas_test::FillCounts(file.m_blocks.back(), 100.0, 1.0, y);
        file.m_blocks.back().SetNumberOfExperimentalVariables(1);
    }
    return owned;
}

// Copies the ordinates of the block's active variable, so a result stays valid for comparison
// after the file is changed or released.
std::vector<double> CalculatorSpectraValues(const CVamasFile& file, int block)
{
    int count = 0;
    const double* y = nullptr;
    file.GetBlock(block)->GetOrdinateArray(file.GetBlock(block)->GetActiveVariableIndex(), count, y);
    return std::vector<double>(y, y + count);
}

// Returns the newest history line, or an empty string for a block without history, which avoids
// asking for entry -1.
std::string LastHistory(const CVamasFile& file, int block)
{
    std::string text;
    const CVamasBlock& b = *file.GetBlock(block);
    if (b.GetNumberOfHistoryEntries() > 0)
        b.GetHistoryEntry(b.GetNumberOfHistoryEntries() - 1, text);
    return text;
}

// Each two-block tile writes its result over its first block and logs it there. The last argument
// selects the operation: 0 subtracts, 3 reports an angle, 10 gives a relative difference.
TEST(CalculatorSpectra, CombinesTheTwoBlocksOfEachTile)
{
    const auto file_owned = File({{3, 1, 1}, {1, 2, 3}, {5, 5, 5}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {1, 0, 0}, {0, 1, 0}});
    CVamasFile& file = *file_owned;
    // Tiles of one and three blocks are passed over; the message names the last pair.
    const std::string text = CCalculatorSpectra::CombineTwo(file, {{0, 1}, {2}, {3, 4, 5}, {6, 7}}, 0);
    EXPECT_EQ(text, "calc Spec Processing: vb6 - vb7");
    // {3,1,1} - {1,2,3} is {2,-1,-2}, whose sum is negative, so the whole difference is negated.
    // For blocks 6 and 7 the difference {1,-1,0} sums to exactly 0, which does not trigger the
    // reversal.
    EXPECT_EQ(CalculatorSpectraValues(file, 0), (std::vector<double>{-2, 1, 2})) << "sum -1: signs reversed";
    EXPECT_EQ(CalculatorSpectraValues(file, 6), (std::vector<double>{1, -1, 0})) << "sum 0: signs kept";
    EXPECT_EQ(CalculatorSpectraValues(file, 2), (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(CalculatorSpectraValues(file, 3), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(LastHistory(file, 0), "calc Spec Processing: vb0 - vb1");

    const auto angles_owned = File({{1, 0}, {2, 0}, {1, 0}, {0, 3}, {0, 0}, {1, 1}});
    CVamasFile& angles = *angles_owned;
    // Treats the spectra as vectors: {1,0} and {2,0} are parallel whatever their lengths, {1,0}
    // and {0,3} are perpendicular. {0,0} has no direction, so that pair yields no message.
    EXPECT_EQ(CCalculatorSpectra::CombineTwo(angles, {{0, 1}}, 3), "Angle between: vb0 and vb1 = 0");
    EXPECT_EQ(CCalculatorSpectra::CombineTwo(angles, {{2, 3}}, 3), "Angle between: vb2 and vb3 = 90");
    EXPECT_EQ(CCalculatorSpectra::CombineTwo(angles, {{4, 5}}, 3), "");
    EXPECT_EQ(CalculatorSpectraValues(angles, 0), (std::vector<double>{1, 0})) << "an angle leaves the data";
    EXPECT_EQ(angles.GetBlock(0)->GetNumberOfHistoryEntries(), 0);

    const auto relative_owned = File({{3, 0, 1}, {1, 0, -1}});
    CVamasFile& relative = *relative_owned;
    EXPECT_EQ(CCalculatorSpectra::CombineTwo(relative, {{0, 1}}, 10),
              "calc Spec Processing: (vb0 - vb1) / ((vb0 + vb1)/2)");
    // Point 0 is (3 - 1) / 2 = 1. At point 1 both values are 0 and the result is 0; at point 2 the
    // mean of 1 and -1 is 0, and the plain difference 2 stays instead of an infinity.
    EXPECT_EQ(CalculatorSpectraValues(relative, 0), (std::vector<double>{1, 0, 2}));
}

TEST(CalculatorSpectra, NormalisesAndAppliesTheOperand)
{
    CVamasBlock operand;
    vamas_test::FillCounts(operand, 100.0, 1.0, {2, 0, 4});
    // One row per operation: the code, the text passed in, the ordinates before and after, and the
    // line expected both as message and as history. In the ratio row 7 / 0 leaves 7. For code 4,
    // {3,0,4} has length 5; factor 0 divides by 5, factor 10 divides by 5 / 10 = 0.5. For code 9
    // the total 4 over factor 2 gives the divisor 2, while a total of -1 is logged but leaves the
    // data alone.
    struct Case {
        int code;
        const char* factor;
        std::vector<double> before, after;
        const char* line;
    } cases[] = {
        {5, "", {1, 1, 1}, {3, 1, 5}, "calc Spec Processing: add operand to vb0"},
        {6, "", {1, 1, 1}, {-1, 1, -3}, "calc Spec Processing: subtract operand from vb0"},
        {7, "", {1, 1, 1}, {2, 0, 4}, "calc Spec Processing: multiply vb0 by operand"},
        {8, "", {4, 7, 2}, {2, 7, 0.5}, "calc Spec Processing: ratio vb0 to operand"},
        {4, "Factor = 0", {3, 0, 4}, {0.6, 0, 0.8}, "calc Spec Processing: norm vb0 = 5"},
        {4, "Factor = 10", {3, 0, 4}, {6, 0, 8}, "calc Spec Processing: norm vb0 = 0.5"},
        {9, "Factor = 2", {1, 2, 1}, {0.5, 1, 0.5}, "calc Spec Processing: Total Ion Norm vb0 = 2"},
        {9, "", {1, -2, 0}, {1, -2, 0}, "calc Spec Processing: Total Ion Norm vb0 = -1"},
        {12, "", {0, 0, 2}, {0, 0, 1}, "calc Spec Processing: norm vb0 = 2"},
    };
    for (const Case& c : cases) {
        // A fresh file per row, because the operation edits its block in place.
        const auto file_owned = File({c.before});
        CVamasFile& file = *file_owned;
        // The message works both ways: it carries the factor in and is overwritten with the result
        // line.
        std::string message = c.factor;
        EXPECT_TRUE(CCalculatorSpectra::ApplyOperation(file, {0}, c.code, &operand, message)) << c.line;
        EXPECT_EQ(message, c.line);
        EXPECT_EQ(LastHistory(file, 0), c.line);
        const std::vector<double> y = CalculatorSpectraValues(file, 0);
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], c.after[i], 1e-12) << c.line << " " << i;
    }
    // Another length fails that block only; the message names it.
    const auto file_owned = File({{1, 1, 1}, {1, 1}, {0, 0, 0}});
    CVamasFile& file = *file_owned;
    std::string message;
    // Processing goes on past a failure: block 1 has two points against the operand's three, block
    // 2 is still added to, and block 9 does not exist. Only the last failure survives in the
    // message, hence vb9 and not vb1.
    EXPECT_FALSE(CCalculatorSpectra::ApplyOperation(file, {0, 1, 2, 9}, 5, &operand, message));
    EXPECT_EQ(message, "Error occurred when calculating result for vb9.");
    EXPECT_EQ(CalculatorSpectraValues(file, 0), (std::vector<double>{3, 1, 5}));
    EXPECT_EQ(CalculatorSpectraValues(file, 1), (std::vector<double>{1, 1}));
    EXPECT_EQ(CalculatorSpectraValues(file, 2), (std::vector<double>{2, 0, 4}));
    // Without an operand the addition is refused and block 0 keeps the sums from the previous
    // call.
    EXPECT_FALSE(CCalculatorSpectra::ApplyOperation(file, {0}, 5, nullptr, message));
    EXPECT_EQ(CalculatorSpectraValues(file, 0), (std::vector<double>{3, 1, 5}));
}

// Both operations build a new file through the output pointer and report refusal by returning
// false.
TEST(CalculatorSpectra, NewFilesOfRunningSumsAndPercentages)
{
    const auto file_owned = File({{1, 2}, {3, 4}, {5, 6}, {2, 0}, {2, -1}});
    CVamasFile& file = *file_owned;
    file.GetBlock(1)->SetSignalCollectionTime(2.0);
    // Blocks without a valid dwell time count 1 s.
    file.GetBlock(3)->SetNumberOfScans(0);
    file.GetBlock(4)->SetNumberOfScans(0);
    std::unique_ptr<CVamasFile> sums;
    ASSERT_TRUE(CCalculatorSpectra::Cumulative(file, {{0, 1, 2}, {3, 4}}, sums));
    // One output block per input block, in tile order. The sum restarts with each tile, so block 2
    // totals blocks 0 to 2 and block 4 totals only blocks 3 and 4.
    ASSERT_EQ(sums->GetNumberOfBlocks(), 5);
    EXPECT_EQ(CalculatorSpectraValues(*sums, 2), (std::vector<double>{9, 12}));
    EXPECT_EQ(CalculatorSpectraValues(*sums, 4), (std::vector<double>{4, -1}));
    // Times accumulate like the counts: 1, 1 + 2, 1 + 2 + 1 in the first tile, then 1 and 1 + 1 in
    // the second. The label and the dwell time must agree.
    const double times[] = {1, 3, 4, 1, 2};
    for (int b = 0; b < 5; ++b) {
        double label = 0.0, dwell = 0.0;
        sums->GetBlockLabelVariableValue(b, &label);
        sums->GetBlock(b)->GetTotalDwellTime(dwell);
        EXPECT_EQ(label, times[b]) << b;
        EXPECT_EQ(dwell, times[b]) << b;
    }
    // One empty tile refuses the whole request, and the file left in the pointer by the earlier
    // call is cleared.
    EXPECT_FALSE(CCalculatorSpectra::Cumulative(file, {{0}, {}}, sums));
    EXPECT_FALSE(sums);

    const auto shares_owned = File({{2, 0, 3}, {2, 0, 1}});
    CVamasFile& shares = *shares_owned;
    std::unique_ptr<CVamasFile> percent;
    ASSERT_TRUE(CCalculatorSpectra::Percentage(shares, {0, 1}, percent));
    // Each point is a share of the sum over the blocks at that point: 2 of 4 is 50, 3 of 4 is 75.
    // Where both blocks are 0 the share is 0, not NaN.
    EXPECT_EQ(CalculatorSpectraValues(*percent, 0), (std::vector<double>{50, 0, 75}));
    EXPECT_EQ(CalculatorSpectraValues(*percent, 1), (std::vector<double>{50, 0, 25}));
    // A share needs at least two blocks, and below, blocks of equal length.
    EXPECT_FALSE(CCalculatorSpectra::Percentage(shares, {0}, percent));
    const auto uneven_owned = File({{2, 0, 3}, {2, 0}});
    CVamasFile& uneven = *uneven_owned;
    EXPECT_FALSE(CCalculatorSpectra::Percentage(uneven, {0, 1}, percent));
}

TEST(CalculatorSpectra, SimulationsOfFittedModels)
{
    CScopedSettings settings;
    std::vector<double> counts(101, 100.0);
    const auto file_owned = File({counts, counts, counts});
    CVamasFile& file = *file_owned;
    // Block 1 gets no region, so it has no model to simulate. The 101 points run from 100 to 200,
    // which keeps the region from 110 to 190 inside the data.
    for (int b : {0, 2}) {
        file.GetBlock(b)->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 110.0, 190.0));
        file.GetBlock(b)->SetBlockIdentifier("B" + std::to_string(b));
    }
    std::unique_ptr<CVamasFile> out;
    ASSERT_TRUE(CCalculatorSpectra::Simulate(file, {{0}, {1}, {2}}, 3, 0.0, out));
    // Two modelled blocks times three copies; the unmodelled tile is skipped without failing the
    // call. Copies are grouped by source, so blocks 3 to 5 come from block 2, and block 4 ends in
    // its identifier.
    ASSERT_EQ(out->GetNumberOfBlocks(), 6);
    std::string transition;
    out->GetBlock(4)->GetTransitionLabel(transition);
    EXPECT_EQ(transition.substr(transition.size() - 3), " B2");
    // Each copy is labelled by its acquisition time, its source's divided by the factor.
    for (const double factor : {0.0, 4.0}) {
        ASSERT_TRUE(CCalculatorSpectra::Simulate(file, {{0}, {1}, {2}}, 3, factor, out));
        for (int b = 0; b < out->GetNumberOfBlocks(); ++b) {
            double label = -1.0, dwell = 0.0, source = 0.0;
            ASSERT_TRUE(out->GetBlockLabelVariableValue(b, &label));
            ASSERT_TRUE(out->GetBlock(b)->GetTotalDwellTime(dwell));
            // Block 0 can stand for either source, since all blocks are filled alike. Factor 0
            // means no division; factor 4 turns 1 s into 0.25 s.
            file.GetBlock(0)->GetTotalDwellTime(source);
            EXPECT_EQ(label, dwell) << "copy " << b << ", factor " << factor;
            EXPECT_DOUBLE_EQ(dwell, factor > 0.0 ? source / factor : source) << "copy " << b;
        }
    }
    EXPECT_FALSE(CCalculatorSpectra::Simulate(file, {{0, 1}}, 3, 0.0, out)) << "a tile of two blocks";
    EXPECT_FALSE(CCalculatorSpectra::Simulate(file, {{1}}, 3, 0.0, out)) << "nothing modelled";
}

TEST(CalculatorSpectra, SnapshotsTurnedIntoChannels)
{
    // Three tiles of four snapshots of 100 channels: 300 blocks of four points.
    CVamasFile file;
    file.GetExperiment().SetExperimentalVariable("Mean BE", kUnitsDimensionless);
    // Each value encodes its origin as 1000 times the snapshot plus the channel, so a misplaced
    // point shows up. Start energy and label both fall by 10 from one snapshot to the next within
    // a tile, and start again with the next tile.
    for (int s = 0; s < 12; ++s) {
        std::vector<double> y;
        for (int l = 0; l < 100; ++l)
            y.push_back(1000.0 * s + l);
        file.m_blocks.emplace_back();
        vamas_test::FillCounts(file.m_blocks.back(), 500.0 - 10.0 * (s % 4), 0.5, y);
        file.m_blocks.back().SetAnalyserPassEnergy(20.0);
        file.m_blocks.back().SetNumberOfExperimentalVariables(1);
        file.SetBlockLabelVariableValue(s, 300.0 - 10.0 * (s % 4));
    }
    std::unique_ptr<CVamasFile> out;
    ASSERT_TRUE(CCalculatorSpectra::Snapshot(file, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}}, out));
    ASSERT_EQ(out->GetNumberOfBlocks(), 300);
    // Tile 1, channel 7: point c is channel 7 of snapshot c of the tile.
    EXPECT_EQ(CalculatorSpectraValues(*out, 107), (std::vector<double>{4007, 5007, 6007, 7007}));
    double pass = 0.0;
    out->GetBlock(107)->GetAnalyserPassEnergy(pass);
    // The channels are spread evenly about the snapshot's pass energy of 20 in steps of 0.5. The
    // 100 channels span 49.5, so channel 0 lies 24.75 below the centre and channel 7 comes to 20 -
    // 24.75 + 3.5 = -1.25.
    EXPECT_DOUBLE_EQ(pass, 20.0 - 0.5 * 99 / 2.0 + 7 * 0.5);
    EXPECT_DOUBLE_EQ(out->GetBlock(107)->GetAbscissaIncrement(), 10.0);
    // The complete first tile does not rescue the call; one short tile refuses it all.
    EXPECT_FALSE(CCalculatorSpectra::Snapshot(file, {{0, 1, 2, 3}, {4}}, out)) << "a tile of one snapshot";
}

}  // namespace
