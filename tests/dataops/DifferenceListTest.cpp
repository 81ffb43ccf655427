// The difference list and its vector angle against numpy
// (tests/tools/dataops_reference.py).
#include "dataops/DifferenceList.h"

#include "DataOpsTestSupport.h"

namespace {

using dataops_test::MakeFile;
using dataops_test::Values;

// The middle block of nines takes no part: the comment line names vb0 and vb2. The third spectrum
// starts at 0.5, so its values are interpolated at 0, 1, 2 and so on: at 1 it is (2 + 1) / 2 =
// 1.5, and beyond its ends the end values 2 and 4 are held.
TEST(DifferenceList, BlendsTwoSpectraOnTheAbscissaOfTheFirst)
{
    auto file = MakeFile({{{1, 3, 7, 4, 2, 5, 6, 2}, 0.0, 1.0},
                          {{9, 9, 9}, 0.0, 1.0},
                          {{2, 1, 5, 3, 8, 2, 4}, 0.5, 1.0}});
    file->GetBlock(0)->SetBlockIdentifier("A");
    file->GetBlock(2)->SetBlockIdentifier("B");
    CNewFileResult result = dataops::GenerateDifferenceSpectra(*file, {0, 1, 2}, "my data.vms", 1);
    ASSERT_TRUE(result);
    // The weights run from 0 to 1 in steps of 0.001 with both ends included, which makes 1001
    // blocks.
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 1001);
    struct Row {
        int block;
        std::vector<double> values;
    };
    // Block k holds (1 - k/1000) * A - (k/1000) * B. In block 500 the first value is 0.5 * 1 - 0.5
    // * 2 = -0.5, and in block 333 it is 0.667 - 0.666 = 0.001. The last block is B itself with a
    // positive sign, not -B.
    const Row rows[] = {
        {0, {1.0, 3.0, 7.0, 4.0, 2.0, 5.0, 6.0, 2.0}},
        {333, {0.0010000000000000009, 1.5015000000000003, 3.6700000000000004, 1.336, -0.49750000000000005, 1.67,
               3.0030000000000006, 0.0020000000000000018}},
        {500, {-0.5, 0.75, 2.0, 0.0, -1.75, 0.0, 1.5, -1.0}},
        {1000, {2.0, 1.5, 3.0, 4.0, 5.5, 5.0, 3.0, 4.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        const CVamasBlock& block = *result.file->GetBlock(row.block);
        dataops_test::ExpectNear(Values(block), row.values, 1e-12);
        // The experimental variable is the share of B in percent, so block 333 has 33.3.
        EXPECT_NEAR(block.GetExperimentalVariableValueAt(0), row.block / 10.0, 1e-12);
    }
    std::vector<std::string> lines;
    result.file->GetBlock(700)->GetCommentLines(lines);
    ASSERT_FALSE(lines.empty());
    const std::string prefix = "A   B   (vb0 and vb2) : Vector Angle (deg) = ";
    ASSERT_EQ(lines.back().substr(0, prefix.size()), prefix);
    // The angle is read back from printed text, which carries fewer digits than the value, hence
    // the wider tolerance.
    EXPECT_NEAR(std::stod(lines.back().substr(prefix.size())), 33.63376627481774, 1e-4);
    std::string label;
    e_units units{};
    ASSERT_TRUE(result.file->GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Exp Variable");
    EXPECT_EQ(result.file->GetExperiment().GetNumberOfExperimentalVariables(), 1);
    // The extension is dropped and the blank becomes an underscore. Only the start and end of the
    // name are compared; what lies between them is left open.
    EXPECT_EQ(result.name.substr(0, 7), "my_data");
    EXPECT_EQ(result.name.substr(result.name.size() - 13), "_interpolated");
    EXPECT_EQ(result.path, result.name + ".vms");
    // The source is untouched.
    EXPECT_EQ(file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(Values(*file->GetBlock(2)), (std::vector<double>{2, 1, 5, 3, 8, 2, 4}));
}

// Equal spectra cancel at the halfway block, while block 1000 is again the second spectrum with
// its own sign.
TEST(DifferenceList, EqualSpectraZeroSpectraAndBadInput)
{
    auto file = MakeFile({{{1, 2, 3, 4}}, {{1, 2, 3, 4}}, {{0, 0, 0, 0}}});
    CNewFileResult same = dataops::GenerateDifferenceSpectra(*file, {0, 1}, "t", 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(Values(*same.file->GetBlock(500)), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Values(*same.file->GetBlock(1000)), (std::vector<double>{1, 2, 3, 4}));

    // A spectrum of zeros has no direction. The file is still made, but the comment line ends
    // after the block names, without an angle.
    CNewFileResult zeros = dataops::GenerateDifferenceSpectra(*file, {2, 0}, "t", 1);
    ASSERT_TRUE(zeros);
    std::vector<std::string> lines;
    zeros.file->GetBlock(0)->GetCommentLines(lines);
    EXPECT_EQ(lines.back(), "C 1s   C 1s   (vb2 and vb0)");

    CNewFileResult one = dataops::GenerateDifferenceSpectra(*file, {0}, "t", 1);
    EXPECT_FALSE(one);
    EXPECT_EQ(one.message, "Error: Please load two spectra into the active tile.");
    // An empty list and a block index that does not exist also give no file.
    EXPECT_FALSE(dataops::GenerateDifferenceSpectra(*file, {}, "t", 1));
    EXPECT_FALSE(dataops::GenerateDifferenceSpectra(*file, {0, 9}, "t", 1));
}

// Checks a right angle, parallel vectors of different length, and a zero vector, for which the
// function returns false as there is no length to divide by.
TEST(DifferenceList, VectorAngle)
{
    const double u[] = {1, 0, 0};
    const double w[] = {0, 2, 0};
    const double v[] = {3, 0, 0};
    double angle = -1;
    ASSERT_TRUE(dataops::VectorAngleDegrees(u, w, 3, angle));
    EXPECT_NEAR(angle, 90.0, 1e-12);
    ASSERT_TRUE(dataops::VectorAngleDegrees(u, v, 3, angle));
    EXPECT_EQ(angle, 0.0);  // clamped, no NaN
    const double zero[] = {0, 0, 0};
    EXPECT_FALSE(dataops::VectorAngleDegrees(u, zero, 3, angle));
}

}  // namespace
