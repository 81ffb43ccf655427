// Interpolation and difference series, copies, image series and the
// three-spectrum mixtures.
#include "calculator/ops/SpectrumSeries.h"

#include "calculator/ops/RotateSpectra.h"

#include "../dataops/DataOpsTestSupport.h"

#include <cmath>

namespace {

using dataops_test::MakeFile;
using dataops_test::Values;

// Checks the series that MixTwoSpectra and MixThreeSpectra build from blocks of a small VAMAS
// file. The mixing tests make the blocks with MakeFile, pick the sources by block index and
// compare the members of the returned file with sums worked out by hand. The comment a member
// received last names its source blocks and, for two spectra, their vector angle, which is why
// LastComment takes the end of the list; a block without comments gives an empty string. Refused
// input shows as a false result with an exact, sometimes empty, message.
std::string LastComment(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines.empty() ? std::string() : lines.back();
}

TEST(SpectrumSeries, LengthsOfTheSeries)
{
    struct Case {
        double increment;
        int members;
    };
    // An increment of 30 gives 0, 30, 60, 90 and then 100, so five members: the end belongs to the
    // series even when the step does not land on it. 0.05 gives 100 / 0.05 + 1 = 2001, and an
    // increment of 0 gives a length of 0.
    const Case cases[] = {{10, 11}, {30, 5}, {0.05, 2001}, {0.1, 1001}, {100, 2}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(dataops::SeriesLength(c.increment), c.members) << c.increment;
}

TEST(SpectrumSeries, InterpolationRunsFromAToB)
{
    // B ends before A: beyond its end B holds its last value.
    auto file = MakeFile({{{1, 2, 3, 4}, 0.0, 1.0}, {{4, 0, 2}, 0.0, 1.0}});
    CNewFileResult result = calculator::MixTwoSpectra(*file, {0, 1}, 30.0, false, false, "sample.vms", 1);
    ASSERT_TRUE(result) << result.message;
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 5);
    const double percent[] = {0, 30, 60, 90, 100};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(result.file->GetBlock(i)->GetExperimentalVariableValueAt(0), percent[i], 1e-12);
    dataops_test::ExpectNear(Values(*result.file->GetBlock(0)), {1, 2, 3, 4}, 1e-12);
    // At 60 percent a member is 0.4 A + 0.6 B. The first point is 0.4 * 1 + 0.6 * 4 = 2.8, and the
    // fourth is 0.4 * 4 + 0.6 * 2 = 2.8, using the held value 2 of B.
    dataops_test::ExpectNear(Values(*result.file->GetBlock(2)), {0.4 + 2.4, 0.8, 1.2 + 1.2, 1.6 + 1.2}, 1e-12);
    dataops_test::ExpectNear(Values(*result.file->GetBlock(4)), {4, 0, 2, 2}, 1e-12);
    EXPECT_EQ(LastComment(*result.file->GetBlock(3)).rfind("C 1s   C 1s   (vb0 and vb1) : Vector Angle (deg) = ", 0),
              0u);
    // The extension of the given name is dropped before the stamp and the suffix go on; the 1
    // passed last is the time the stamp is made from.
    EXPECT_EQ(result.name, "sample" + calculator::LongTimeStamp(1) + "_interpolated.vms");
    EXPECT_EQ(result.path, result.name);
}

TEST(SpectrumSeries, DifferenceTurnsMembersPositiveAndAnglesAreClamped)
{
    auto file = MakeFile({{{1, 2, 3}}, {{1, 2, 3}}, {{1, 0, 1}}, {{0, 5, 0}}});
    CNewFileResult same = calculator::MixTwoSpectra(*file, {0, 1}, 50.0, true, false, "t", 1);
    ASSERT_TRUE(same);
    ASSERT_EQ(same.file->GetNumberOfBlocks(), 3);
    dataops_test::ExpectNear(Values(*same.file->GetBlock(0)), {1, 2, 3}, 1e-12);
    // With A equal to B the middle member is 0.5 A - 0.5 B = 0. The last one is -B, which comes
    // out as {1, 2, 3} only because negative members are turned positive.
    dataops_test::ExpectNear(Values(*same.file->GetBlock(1)), {0, 0, 0}, 1e-12);
    dataops_test::ExpectNear(Values(*same.file->GetBlock(2)), {1, 2, 3}, 1e-12);
    // Proportional ends give exactly 0 degrees (the cosine is clamped).
    EXPECT_EQ(LastComment(*same.file->GetBlock(0)), "C 1s   C 1s   (vb0 and vb1) : Vector Angle (deg) = 0");
    CNewFileResult apart = calculator::MixTwoSpectra(*file, {2, 3}, 50.0, false, false, "t", 1);
    ASSERT_TRUE(apart);
    // {1, 0, 1} and {0, 5, 0} have no nonzero point in common, so the dot product is 0 and the
    // angle 90 degrees.
    EXPECT_EQ(LastComment(*apart.file->GetBlock(0)), "C 1s   C 1s   (vb2 and vb3) : Vector Angle (deg) = 90");
}

TEST(SpectrumSeries, CopiesOfOneSpectrumAndStatusMessages)
{
    auto file = MakeFile({{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}});
    EXPECT_TRUE(calculator::SeriesAsksForCopies(*file, {0}, false));
    EXPECT_FALSE(calculator::SeriesAsksForCopies(*file, {0}, true));
    CNewFileResult copies = calculator::MixTwoSpectra(*file, {1}, 50.0, false, true, "s.vms", 1);
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies.name, "s_copy.vms");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Values(*copies.file->GetBlock(i)), (std::vector<double>{4, 5, 6}));
    EXPECT_FALSE(calculator::MixTwoSpectra(*file, {1}, 50.0, false, false, "s.vms", 1));

    const std::string two = "Error: Please load two spectra into the active tile.";
    const std::string scale = "Error: Please enter scale in the interval (0.1,100].";
    struct Case {
        std::vector<int> tile;
        double increment;
        bool difference;
        std::string message;
    };
    // Copies are allowed in all of these calls, yet {0} with a difference still asks for two
    // spectra. Index 7 is beyond the three blocks and fails with an empty message, so a caller
    // cannot count on a text being there.
    const Case cases[] = {
        {{}, 10, false, two},   {{0}, 10, true, two},       {{0, 1, 2}, 10, false, two},
        {{0, 1}, 0.04, false, scale}, {{0, 1}, 100.5, true, scale}, {{0, 7}, 10, false, ""},
    };
    for (const Case& c : cases) {
        CNewFileResult result = calculator::MixTwoSpectra(*file, c.tile, c.increment, c.difference, true, "t", 1);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, c.message);
    }
}

TEST(SpectrumSeries, ImagesMixPixelByPixelWithTheRolesSwapped)
{
    auto file = MakeFile({{{1, 2, 3, 4}}, {{8, 6, 4, 2}}, {{1, 1}}});
    file->GetExperiment().SetExperimentMode(kModeMAPSV);
    file->GetBlock(0)->SetImageDimensions(2, 2);
    file->GetBlock(1)->SetImageDimensions(2, 2);
    file->GetBlock(2)->SetImageDimensions(1, 2);
    CNewFileResult result = calculator::MixTwoSpectra(*file, {0, 1}, 50.0, false, false, "t", 1);
    ASSERT_TRUE(result) << result.message;
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(Values(*result.file->GetBlock(0)), (std::vector<double>{8, 6, 4, 2}));
    // Half of each image: 0.5 * 8 + 0.5 * 1 = 4.5. The series starts at the second image and ends
    // at the first, the reverse of the spectrum series above.
    EXPECT_EQ(Values(*result.file->GetBlock(1)), (std::vector<double>{4.5, 4, 3.5, 3}));
    EXPECT_EQ(Values(*result.file->GetBlock(2)), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(result.name.empty());
    EXPECT_EQ(calculator::MixTwoSpectra(*file, {0}, 50.0, false, true, "t", 1).message,
              "Error: Please load images spectra into the active tile.");
    EXPECT_EQ(calculator::MixTwoSpectra(*file, {0, 1}, 0.05, false, true, "t", 1).message,
              "Error: Please enter scale in the interval (0.1,100].");
    // Images of 2 x 2 and 1 x 2 pixels cannot be summed pixel by pixel, so the mixture fails,
    // without a message.
    CNewFileResult sizes = calculator::MixTwoSpectra(*file, {0, 2}, 50.0, false, true, "t", 1);
    EXPECT_FALSE(sizes);
    EXPECT_TRUE(sizes.message.empty());
}

TEST(SpectrumSeries, ThreeSpectrumMixtures)
{
    auto file = MakeFile({{{1, 2}}, {{3, 5}}, {{7, 11}}, {{1, 1}}});
    CNewFileResult result = calculator::MixThreeSpectra(*file, {0, 1, 2}, "m.vms", 1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 231);
    // The first member weighs the spectra 0.4, 2 and 1, so its first point is 0.4 + 6 + 7 = 13.4.
    // In the last member only the first weight differs, 4.4, which gives 17.4.
    dataops_test::ExpectNear(Values(*result.file->GetBlock(0)), {0.4 * 1 + 2 * 3 + 7, 0.4 * 2 + 2 * 5 + 11}, 1e-12);
    const CVamasBlock& last = *result.file->GetBlock(230);
    EXPECT_NEAR(last.GetExperimentalVariableValueAt(0), 360.0, 1e-9);
    dataops_test::ExpectNear(Values(last), {4.4 * 1 + 2 * 3 + 7, 4.4 * 2 + 2 * 5 + 11}, 1e-9);
    EXPECT_EQ(LastComment(last), "C 1s   C 1s   C 1s   (vb0, vb1 and vb2)");
    EXPECT_EQ(result.name, "m" + calculator::LongTimeStamp(1) + "_cylinder.vms");
    EXPECT_EQ(calculator::MixThreeSpectra(*file, {0, 1, 2, 3}, "m", 1).message,
              "Error: Please load three spectra into the active tile.");
    // This changes the file the whole test shares, so it has to come after the mixtures that need
    // a constant step.
    file->GetExperiment().SetScanMode(kScanIrregular);
    EXPECT_EQ(calculator::MixThreeSpectra(*file, {0, 1, 2}, "m", 1).message,
              "Error: Please load three spectra with constant step-size in energy into the active tile.");
}

}  // namespace
