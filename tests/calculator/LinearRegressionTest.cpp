// The linear analysis of spectra: layout of the result file, coefficients,
// comment lines and the failures that build nothing.
#include "calculator/ops/LinearRegression.h"

#include "BlockTestSupport.h"

#include <cmath>

namespace {

using dataops_test::MakeFile;
using calc_test::Comments;
using dataops_test::Values;

TEST(LinearRegression, RecoversPlantedCoefficientsWithTheResultLayout)
{
    // Basis 0 ranges over 4, basis 1 over 2: the target is 2 b0/4 + 3 b1/2.
    const std::vector<double> b0 = {0, 1, 4, 1, 0, 0, 0};
    const std::vector<double> b1 = {1, 1, 1, 2, 3, 2, 1};
    std::vector<double> target;
    for (std::size_t i = 0; i < b0.size(); ++i)
        target.push_back(2.0 * b0[i] / 4.0 + 3.0 * b1[i] / 2.0);
    auto file = MakeFile({{b0}, {b1}, {target, 0.0, 1.0, "depth 3"}, {target}});
    file->GetBlock(0)->SetBlockIdentifier("metal");
    file->GetBlock(1)->SetBlockIdentifier("oxide");
    CLinearRegression regression;
    CNewFileResult result = regression.FitTargetsToBasis(*file, {0, 1}, {2, 3}, false, "/data/run 1.vms");
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(result.name, "run_1_LREGR");
    EXPECT_EQ(result.path, "run_1_LREGR.vms");
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 8);

    const CVamasFile& out = *result.file;
    EXPECT_EQ(Values(*out.GetBlock(0)), target);
    EXPECT_EQ(out.GetBlock(0)->GetSampleIdentifier(), "0:depth 3");
    const CVamasBlock& curve = *out.GetBlock(1);
    EXPECT_EQ(curve.GetBlockIdentifier(), "LLS Curve");
    std::string transition;
    curve.GetTransitionLabel(transition);
    EXPECT_EQ(transition, "1s Predicted");
    dataops_test::ExpectNear(Values(curve), target, 1e-9);
    const std::string rms = Comments(curve).back();
    ASSERT_EQ(rms.rfind("Linear regression RMS = ", 0), 0u);
    EXPECT_LT(std::fabs(std::stod(rms.substr(24))), 1e-9);

    const double expected[] = {2.0, 3.0};
    const char* letters[] = {"1s a", "1s b"};
    const char* names[] = {"metal", "oxide"};
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *out.GetBlock(2 + b);
        EXPECT_EQ(block.GetBlockIdentifier(), names[b]);
        block.GetTransitionLabel(transition);
        EXPECT_EQ(transition, letters[b]);
        const std::string line = Comments(block).back();
        ASSERT_EQ(line.rfind("Linear Regression Coefficient = ", 0), 0u);
        EXPECT_NEAR(std::stod(line.substr(32)), expected[b], 1e-9);
    }
    dataops_test::ExpectNear(Values(*out.GetBlock(3)), {1.5, 1.5, 1.5, 3, 4.5, 3, 1.5}, 1e-9);
    // The second target is fitted alike, its blocks after the first's.
    EXPECT_EQ(out.GetBlock(4)->GetSampleIdentifier(), "1:");
    dataops_test::ExpectNear(Values(*out.GetBlock(5)), target, 1e-9);
    // The source is untouched.
    EXPECT_EQ(file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(Values(*file->GetBlock(1)), b1);
}

TEST(LinearRegression, NegativeCoefficientsBecomeZero)
{
    // Orthogonal basis, target 2 col0 - col1.
    auto file = MakeFile({{{1, 0, 1, 0, 1}}, {{0, 1, 0, 1, 0}}, {{2, -1, 2, -1, 2}}});
    CLinearRegression regression;
    CNewFileResult result = regression.FitTargetsToBasis(*file, {0, 1}, {2}, false, "t");
    ASSERT_TRUE(result);
    dataops_test::ExpectNear(Values(*result.file->GetBlock(1)), {2, 0, 2, 0, 2}, 1e-9);
    EXPECT_EQ(Comments(*result.file->GetBlock(3)).back(), "Linear Regression Coefficient = 0");
}

TEST(LinearRegression, BadInputBuildsNothing)
{
    auto file = MakeFile({{{1, 2, 3, 4}}, {{2, 4, 6, 8}}, {{1, 5, 2, 7}}, {{1, 2}}, {{3, 1}}, {{0, 5}}});
    CLinearRegression regression;
    struct Case {
        std::vector<int> basis, targets;
        std::string message;
    };
    const Case cases[] = {
        // Basis 1 is twice basis 0: rank deficient.
        {{0, 1}, {2}, "The basis spectra are linearly dependent (rank 1 of 2): the least-squares solution is not "
                      "unique."},
        {{0}, {}, ""},
        {{}, {2}, ""},
        {{0, 9}, {2}, ""},
        {{0}, {9}, ""},
        // Three basis blocks of two points: the grid is too short.
        {{3, 4, 5}, {2}, ""},
        {std::vector<int>(201, 0), {2}, "At most 200 basis spectra can be fitted."},
    };
    for (const Case& c : cases) {
        CNewFileResult result = regression.FitTargetsToBasis(*file, c.basis, c.targets, false, "t");
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(file->GetNumberOfBlocks(), 6);
}

}  // namespace
