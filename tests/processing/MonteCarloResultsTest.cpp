/*
 * Checks the evaluation of Monte Carlo replicas, from single statistics up to a complete result
 * file. The spread function works on a plain array, the score function on chosen blocks of a VAMAS
 * file, and the table function turns a flat array of rows into a new file with one block per
 * column and a last block for the scores. The tests also fix which inputs are refused and which
 * merely give an empty or zero result.
 */
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

TEST(MonteCarloResults, SpreadNeedsTwentyDistinctValues)
{
    // Nineteen different values are one too few, and a hundred equal ones hold a single distinct
    // value; both give 0, which therefore stands for "no spread" and not for an error.
    std::vector<double> values(19);
    for (int i = 0; i < 19; ++i)
        values[static_cast<size_t>(i)] = i;
    EXPECT_EQ(CProcessing::GetSpreadFor683Percent(values.data(), 19), 0.0);
    std::vector<double> equal(100, 3.5);
    EXPECT_EQ(CProcessing::GetSpreadFor683Percent(equal.data(), 100), 0.0);
    // 0..99 around 49.5: |x - m| runs 0.5..49.5 in pairs; 68.3 % of them lie
    // below about 34, counted in bins of D / 1000.
    std::vector<double> ramp(100);
    for (int i = 0; i < 100; ++i)
        ramp[static_cast<size_t>(i)] = i;
    const double spread = CProcessing::GetSpreadFor683Percent(ramp.data(), 100);
    // The 34 pairs from 0.5 to 33.5 hold 68 of the 100 values and the pair at 34.5 brings them to
    // 70, so the 68.3 % mark is crossed between those two distances. The limits leave room for the
    // bin width.
    EXPECT_GT(spread, 33.5);
    EXPECT_LT(spread, 35.0);
}

TEST(MonteCarloResults, ScoresOfOneColumnAreNormalisedMagnitudes)
{
    CVamasFile file;
    ASSERT_NE(file.SetNumberOfBlocks(1), 0);
    CVamasBlock* block = file.GetBlock(0);
    block->SetNumberOfCorrespondingVariables(1);
    block->SetCorrespondingVariable(0, "v", kUnitsDimensionless);
    block->AllocateOrdinates(5);
    int count = 0;
    double* values = nullptr;
    // The pointer leads to the block's own storage, so the copy below fills the block that the
    // scores are computed from.
    ASSERT_NE(block->GetOrdinateArray(0, count, values), 0);
    const double data[5] = {1.0, -2.0, 3.0, 0.5, -1.5};
    std::copy(data, data + 5, values);
    std::vector<double> scores;
    ASSERT_TRUE(CProcessing::ComputeMonteCarloScores(&file, {0}, scores));
    // The squares add up to 16.5, whose root is about 4.062; -2.0 thus scores about 0.492, its
    // sign dropped.
    double norm = 0.0;
    for (double x : data)
        norm += x * x;
    ASSERT_EQ(scores.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(scores[static_cast<size_t>(i)], std::fabs(data[i]) / std::sqrt(norm), 1e-9);
    // Not more replicas than blocks: no scores, but no failure; no blocks: failure.
    ASSERT_TRUE(CProcessing::ComputeMonteCarloScores(&file, {0, 0, 0, 0, 0}, scores));
    // The vector still held five scores from the call before, so it has to be emptied, not just
    // left alone.
    EXPECT_TRUE(scores.empty());
    EXPECT_FALSE(CProcessing::ComputeMonteCarloScores(&file, {}, scores));
    // The file has a single block, so index 3 names none.
    EXPECT_FALSE(CProcessing::ComputeMonteCarloScores(&file, {3}, scores));
}

TEST(MonteCarloResults, TableBuilderMakesOneBlockPerColumnAndScores)
{
    const int params = 4, quantities = 2, rows = 10, columns = params + quantities;
    std::vector<double> table(static_cast<size_t>(rows * columns));
    // Rows follow one another in the array: column k of row i is at i * 6 + k. Columns differ in
    // level and in size of variation, so a column stored in the wrong block would show.
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
            table[static_cast<size_t>(i * columns + k)] = std::sin(1.3 * i + 0.7 * k * k) * (k + 1) + 10.0 * k;
    const std::vector<std::string> names = {"H", "P", "W", "O", "Area", "Ratio"};
    std::unique_ptr<CVamasFile> file;
    ASSERT_TRUE(CProcessing::AnalyseMonteCarloTable(static_cast<int>(table.size()), table.data(), params, quantities,
                                                    rows, names, &file));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), columns + 1);
    EXPECT_EQ(file->GetFileName(), "QuorXPS_MC_Analysis");
    for (int k = 0; k < columns; ++k) {
        CVamasBlock* block = file->GetBlock(k);
        EXPECT_EQ(block->GetBlockIdentifier(), names[static_cast<size_t>(k)]);
        std::string transition;
        block->GetTransitionLabel(transition);
        EXPECT_EQ(transition, k < params ? "Param" : "Quantity");
        int count = 0;
        double* value = nullptr;
        double* absolute = nullptr;
        // Ordinate 3 keeps the column as it came in, ordinate 1 its deviations, which add up to 0,
        // and ordinate 2 a flag for the replicas that lie inside the 68.3 % limit.
        ASSERT_NE(block->GetOrdinateArray(3, count, value), 0);
        ASSERT_EQ(count, rows);
        ASSERT_NE(block->GetOrdinateArray(1, count, absolute), 0);
        double sum = 0.0;
        for (int i = 0; i < rows; ++i) {
            EXPECT_DOUBLE_EQ(value[i], table[static_cast<size_t>(i * columns + k)]);
            sum += absolute[i];
        }
        EXPECT_NEAR(sum, 0.0, 1e-9);
        double* flags = nullptr;
        ASSERT_NE(block->GetOrdinateArray(2, count, flags), 0);
        int inside = 0;
        for (int i = 0; i < rows; ++i)
            inside += flags[i] > 0.5 ? 1 : 0;
        EXPECT_EQ(inside, 7);  // below the sorted score at ceil(6.83) = 7
    }
    EXPECT_EQ(file->GetBlock(columns)->GetBlockIdentifier(), " Scores");

    // Wrong name count: "Column %d"; too few values or parameters: refused.
    ASSERT_TRUE(CProcessing::AnalyseMonteCarloTable(static_cast<int>(table.size()), table.data(), params, quantities,
                                                    rows, {"a"}, &file));
    // The new result replaces the file held by the pointer, so block pointers from the first
    // analysis must not be used from here on. The substitute names count from 0.
    EXPECT_EQ(file->GetBlock(5)->GetBlockIdentifier(), "Column 5");
    // One value short of the 60 that 10 rows of 6 columns need.
    EXPECT_FALSE(CProcessing::AnalyseMonteCarloTable(static_cast<int>(table.size()) - 1, table.data(), params,
                                                     quantities, rows, {}, nullptr));
    // One parameter and five quantities still make 6 columns, so the size fits and the parameter
    // count alone causes the refusal.
    EXPECT_FALSE(CProcessing::AnalyseMonteCarloTable(static_cast<int>(table.size()), table.data(), 1, 5, rows, {},
                                                     nullptr));
    // A null result pointer is allowed, which shows that the two refusals above did not come from
    // it.
    EXPECT_TRUE(CProcessing::AnalyseMonteCarloTable(static_cast<int>(table.size()), table.data(), params, quantities,
                                                    rows, {}, nullptr));
}
