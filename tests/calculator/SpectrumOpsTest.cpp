// Histograms and the rotation of three spectra; rotation numbers from
// tests/tools/calculator_ops_reference.py (numpy).
#include "calculator/ops/RotateSpectra.h"
#include "calculator/ops/SpectrumHistograms.h"

#include "BlockTestSupport.h"

#include <cmath>

namespace {

using dataops_test::MakeFile;
using calc_test::Comments;
using dataops_test::Values;

// Checks histograms of spectra and the rotation of three spectra through two angles. Each test
// builds a small file in memory, runs the operation on chosen block indices, and reads the blocks
// of the new file it returns. Histogram checks cover binning, statistics lines and inputs too
// small or too uniform to bin. Rotation checks compare with reference numbers, the preserved sum
// of squares and exact quarter turns. Several tests change the experiment mode last, because that
// makes the same file unacceptable afterwards.
TEST(SpectrumHistograms, BinsThreePointsEachAndBoxPlotLines)
{
    std::vector<double> ramp300, ramp301, short29, fives(40, 5.0);
    // 37 and 300 share no factor, so the products modulo 300 hit every value from 0 to 299 once.
    for (int i = 0; i < 300; ++i)
        ramp300.push_back(static_cast<double>((i * 37) % 300));  // 0..299 shuffled
    for (int i = 0; i < 301; ++i)
        ramp301.push_back(static_cast<double>(300 - i));
    for (int i = 0; i < 29; ++i)
        short29.push_back(static_cast<double>(29 - i));
    auto file = MakeFile({{ramp300}, {ramp301}, {short29}, {fives}, {{7.0}}});
    // Lets the test see that the statistics lines go in front of the comments the source already
    // had.
    file->GetBlock(0)->AddCommentLine("source line");
    file->GetExperiment().SetExperimentMode(kModeMAPDP);
    CNewFileResult result = calculator::MakeHistograms(*file, {0, 1, 2, 3, 4}, "sample.vms");
    ASSERT_TRUE(result);
    EXPECT_EQ(result.name, "sample_histogram");
    EXPECT_EQ(result.path, "sample_histogram");
    EXPECT_EQ(result.file->GetExperiment().GetExperimentMode(), kModeNORM);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 5);

    // 300 values: 100 bins of three equal points adding up to 300.
    const CVamasBlock& h300 = *result.file->GetBlock(0);
    std::vector<double> v = Values(h300);
    ASSERT_EQ(v.size(), 300u);
    double total = 0.0;
    // Each bin spans three points of equal height, so summing one point per bin counts every value
    // once.
    for (int b = 0; b < 100; ++b) {
        EXPECT_EQ(v[3 * b], v[3 * b + 1]);
        EXPECT_EQ(v[3 * b], v[3 * b + 2]);
        total += v[3 * b];
    }
    EXPECT_EQ(total, 300.0);
    double start = 0.0, step = 0.0;
    int count = 0;
    ASSERT_TRUE(h300.GetAbscissa(start, step, count, 0));
    EXPECT_EQ(start, 0.0);
    // The axis runs from the smallest to the largest value: 299 steps over 300 points end at 299.
    EXPECT_NEAR(start + (count - 1) * step, 299.0, 1e-9);
    const std::vector<std::string> lines = Comments(h300);
    ASSERT_GE(lines.size(), 3u);
    // rfind with position 0 is a prefix test, so the quartile figures after it are left unchecked.
    EXPECT_EQ(lines[0].rfind("Boxplot: min = 0, max = 299, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("StDev: Mean Average = 149.5, StDev = ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "source line");
    EXPECT_EQ(h300.GetTechnique(), kTechniqueAESDir);
    EXPECT_EQ(h300.GetNumberOfScans(), 1);
    EXPECT_EQ(h300.GetExperimentalVariableValueAt(0), 0.0);

    // 301 values: the last point has no bin.
    v = Values(*result.file->GetBlock(1));
    // 301 / 3 gives 100 whole bins, which fill points 0 to 299 and leave point 300 at zero.
    ASSERT_EQ(v.size(), 301u);
    EXPECT_EQ(v[300], 0.0);
    EXPECT_EQ(result.file->GetBlock(1)->GetExperimentalVariableValueAt(0), 1.0);

    // 29 values stay sorted with the StDev line only; equal values likewise.
    v = Values(*result.file->GetBlock(2));
    ASSERT_EQ(v.size(), 29u);
    // The input ran from 29 down to 1, so the ends show the ascending sort.
    EXPECT_EQ(v.front(), 1.0);
    EXPECT_EQ(v.back(), 29.0);
    EXPECT_EQ(Comments(*result.file->GetBlock(2)).size(), 1u);
    // Forty values would be enough to bin, but they have no spread, so the block keeps its values
    // and gains only this line.
    EXPECT_EQ(Comments(*result.file->GetBlock(3)).front(), "StDev: Mean Average = 5, StDev = 0");
    EXPECT_EQ(Values(*result.file->GetBlock(3)), fives);
    // One value: an unchanged copy without lines.
    EXPECT_EQ(Values(*result.file->GetBlock(4)), std::vector<double>{7.0});
    EXPECT_TRUE(Comments(*result.file->GetBlock(4)).empty());
    // The source is untouched.
    EXPECT_EQ(Values(*file->GetBlock(2)), short29);
}

TEST(SpectrumHistograms, NothingForImagesEmptySelectionOrMissingBlocks)
{
    auto file = MakeFile({{{1, 2, 3}}});
    EXPECT_FALSE(calculator::MakeHistograms(*file, {}, "t"));
    // One missing index refuses the whole selection, although block 0 exists.
    EXPECT_FALSE(calculator::MakeHistograms(*file, {0, 3}, "t"));
    // A name already ending in the suffix does not get it twice.
    EXPECT_EQ(calculator::MakeHistograms(*file, {0}, "a_histogram.vms").name, "a_histogram");
    file->GetExperiment().SetExperimentMode(kModeMAPSV);
    EXPECT_FALSE(calculator::MakeHistograms(*file, {0}, "t"));
}

TEST(RotateSpectra, AgreesWithNumpyAndKeepsTheNorm)
{
    // The third spectrum starts half a step later, so it has to be interpolated onto the first
    // one's axis before the three can be mixed.
    auto file = MakeFile({{{1, 3, 7, 4, 2}, 0.0, 1.0},
                          {{2, 1, 5, 3, 8}, 0.0, 1.0},
                          {{0.5, 4, 1, 2, 6}, 0.5, 1.0}});
    file->GetBlock(0)->SetBlockIdentifier("A");
    file->GetBlock(1)->SetBlockIdentifier("B");
    file->GetBlock(2)->SetBlockIdentifier("C");
    CNewFileResult result = calculator::RotateThreeSpectra(*file, {0, 1, 2}, 30.0, -50.0, "sample.vms", 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 3);
    // The beta turn comes first and mixes spectra one and three, then alpha mixes that result with
    // spectrum two. At point 0 the inputs are 1, 2 and 0.5: beta = -50 gives 0.6428 - 0.3830 =
    // 0.2598 and 1.0874 for the third, then alpha = 30 gives 0.2250 - 1 = -0.7750 for the first.
    const std::vector<std::vector<double>> expected = {
        {-0.7750365748580497, -0.3226701857008534, -0.26184207583741004, -0.26843932534772974, -5.540314994222914},
        {1.8619335016324021, 0.9684068198053973, 5.622328098926357, 3.3091180983871613, 6.038901953724093},
        {1.0874382479622478, 3.744405451151648, 6.9692801260491954, 4.028359187005721, 4.103239324984114}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CVamasBlock& block = *result.file->GetBlock(k);
        dataops_test::ExpectNear(Values(block), expected[static_cast<std::size_t>(k)], 1e-12);
        // The first result is labelled with alpha, the other two with beta.
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), k == 0 ? 30.0 : -50.0);
        EXPECT_EQ(Comments(block).back(), "A   B   C   (vb 0, vb1 and vb2)");
    }
    const std::vector<double> a = Values(*file->GetBlock(0));
    const std::vector<double> b = Values(*file->GetBlock(1));
    // A rotation keeps the sum of squares at each point; at point 0 it is 1 + 4 + 0.25 = 5.25.
    for (std::size_t j = 0; j < 5; ++j) {
        double squares = 0.0;
        for (int k = 0; k < 3; ++k)
            squares += std::pow(Values(*result.file->GetBlock(k))[j], 2);
        // The third spectrum as seen on the first one's axis: its first value is held before its
        // start, and later points fall midway between two samples, such as (0.5 + 4) / 2 = 2.25 at
        // point 1.
        const double c = j == 0 ? 0.5 : 0.5 * (std::vector<double>{0.5, 4, 1, 2, 6}[j - 1] +
                                                std::vector<double>{0.5, 4, 1, 2, 6}[j]);
        EXPECT_NEAR(squares, a[j] * a[j] + b[j] * b[j] + c * c, 1e-9);
    }
    std::string label;
    e_units units{};
    ASSERT_TRUE(result.file->GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Angle");
    EXPECT_EQ(units, kUnitsDegree);
    // The stamp is computed by the same function, so the expected name does not depend on the
    // local time zone.
    EXPECT_EQ(result.name, "sample" + calculator::LongTimeStamp(1) + "_rotate.vms");
    EXPECT_EQ(result.path, result.name);
    EXPECT_EQ(Values(*file->GetBlock(1)), (std::vector<double>{2, 1, 5, 3, 8}));
}

TEST(RotateSpectra, QuarterTurnsPermuteTheSpectra)
{
    auto file = MakeFile({{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}});
    struct Case {
        double alpha, beta;
        std::vector<std::vector<double>> out;
    };
    // Alpha = 90 puts minus the second spectrum first and the first one second; beta = 90 puts the
    // third first and minus the first one third.
    const Case cases[] = {
        {0, 0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {90, 0, {{-4, -5, -6}, {1, 2, 3}, {7, 8, 9}}},
        {0, 90, {{7, 8, 9}, {4, 5, 6}, {-1, -2, -3}}},
    };
    for (const Case& c : cases) {
        // Folds both angles into one number for the trace: beta = 90 shows as 90000.
        SCOPED_TRACE(c.alpha + 1000 * c.beta);
        CNewFileResult result = calculator::RotateThreeSpectra(*file, {0, 1, 2}, c.alpha, c.beta, "t", 1);
        ASSERT_TRUE(result);
        for (int k = 0; k < 3; ++k)
            dataops_test::ExpectNear(Values(*result.file->GetBlock(k)), c.out[static_cast<std::size_t>(k)], 1e-12);
    }
}

TEST(RotateSpectra, BadInputGivesTheStatusMessageAndNoFile)
{
    auto file = MakeFile({{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}, {{1.0}}});
    const std::string three = "Error: Please load three spectra into the active tile.";
    const std::string angles = "Error: Please enter angles (degrees) in the interval [-360,360] and [-180,180].";
    struct Case {
        std::vector<int> tile;
        double alpha, beta;
        std::string message;
    };
    // A wrong tile count or an angle out of range carries a message. A missing block, or one of a
    // single point, is refused with an empty one.
    const Case cases[] = {
        {{0, 1}, 0, 0, three},       {{0, 1, 2, 0}, 0, 0, three}, {{0, 1, 2}, 361, 0, angles},
        {{0, 1, 2}, 0, -180.5, angles}, {{0, 1, 7}, 0, 0, ""},       {{0, 1, 3}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CNewFileResult result = calculator::RotateThreeSpectra(*file, c.tile, c.alpha, c.beta, "t", 1);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, c.message);
    }
    // Both interval ends are allowed, so -360 and 180 still give a file.
    EXPECT_TRUE(calculator::RotateThreeSpectra(*file, {0, 1, 2}, -360, 180, "t", 1));
    file->GetExperiment().SetExperimentMode(kModeMAPSV);
    EXPECT_FALSE(calculator::RotateThreeSpectra(*file, {0, 1, 2}, 0, 0, "t", 1));
}

TEST(RotateSpectra, LongTimeStamp)
{
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so month 2 is March.
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 30;
    when.tm_sec = 15;
    // Lets mktime work out daylight saving itself, so the local hour comes back as 14.
    when.tm_isdst = -1;
    EXPECT_EQ(calculator::LongTimeStamp(std::mktime(&when)), "-March052024143015");
}

}  // namespace
