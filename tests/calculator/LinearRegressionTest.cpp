// The linear analysis of spectra: layout of the result file, coefficients,
// comment lines and the failures that build nothing.
#include "calculator/ops/LinearRegression.h"

#include "BlockTestSupport.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"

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

TEST(LinearRegression, BasisLettersRunOnPastZ)
{
    // Letters follow character codes from 'a': the 27th basis block gets '{'.
    std::vector<dataops_test::Spectrum> spectra;
    std::vector<int> basis;
    for (int b = 0; b < 27; ++b) {
        std::vector<double> v(30);
        for (int i = 0; i < 30; ++i)
            v[static_cast<std::size_t>(i)] = i == b ? 1.0 : 0.0;
        spectra.push_back({v});
        basis.push_back(b);
    }
    spectra.push_back({std::vector<double>(30, 1.0)});
    auto file = MakeFile(spectra);
    CLinearRegression regression;
    CNewFileResult result = regression.FitTargetsToBasis(*file, basis, {27}, false, "t");
    ASSERT_TRUE(result) << result.message;
    std::string transition;
    result.file->GetBlock(2 + 25)->GetTransitionLabel(transition);
    EXPECT_EQ(transition, "1s z");
    result.file->GetBlock(2 + 26)->GetTransitionLabel(transition);
    EXPECT_EQ(transition, "1s {");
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

TEST(LinearRegression, DependentBasisStillFits)
{
    // Basis 1 is twice basis 0: divided by their ranges the columns are equal,
    // and the search still finds the least-squares curve.
    auto file = MakeFile({{{1, 2, 3, 4}}, {{2, 4, 6, 8}}, {{1, 5, 2, 7}}});
    CLinearRegression regression;
    CNewFileResult result = regression.FitTargetsToBasis(*file, {0, 1}, {2}, false, "t");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.message.empty());
    dataops_test::ExpectNear(Values(*result.file->GetBlock(1)), {1.5, 3, 4.5, 6}, 1e-6);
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
        {{0}, {}, ""},
        {{}, {2}, ""},
        {{0, 9}, {2}, ""},
        {{0}, {9}, ""},
        // Three basis blocks of two points: the grid is too short.
        {{3, 4, 5}, {2}, ""},
        {std::vector<int>(201, 0), {2}, ""},
    };
    for (const Case& c : cases) {
        CNewFileResult result = regression.FitTargetsToBasis(*file, c.basis, c.targets, false, "t");
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, c.message);
    }
    EXPECT_EQ(file->GetNumberOfBlocks(), 6);
}

// Two basis spectra on sloping backgrounds, each with a linear-background
// region and one component, and targets 2 b0/range + 3 b1/range.
class LinearRegressionPeakModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_default = theDefaultRegion();
        std::vector<double> b0, b1, target;
        for (int i = 0; i < 21; ++i) {
            b0.push_back(10.0 + 0.5 * i + 40.0 * std::exp(-0.5 * (i - 7) * (i - 7)));
            b1.push_back(30.0 - 0.5 * i + 20.0 * std::exp(-0.25 * (i - 13) * (i - 13)));
        }
        const auto [lo0, hi0] = std::minmax_element(b0.begin(), b0.end());
        const auto [lo1, hi1] = std::minmax_element(b1.begin(), b1.end());
        m_scale = {2.0 / (*hi0 - *lo0), 3.0 / (*hi1 - *lo1)};
        for (std::size_t i = 0; i < b0.size(); ++i)
            target.push_back(m_scale[0] * b0[i] + m_scale[1] * b1[i]);
        m_file = dataops_test::MakeFile({{b0}, {b1}, {target}, {target}});
        const double positions[] = {7.0, 13.0};
        for (int b = 0; b < 2; ++b) {
            CVamasBlock& block = *m_file->GetBlock(b);
            block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 1.0, 19.0));
            block.GetComponents().push_back(vamas_test::FitPeak(100.0 + b, positions[b], 2.0, 3.0));
            CalculateBackground(block);
            CalculateRegionAreas(block);
        }
        // The targets carry a region of their own.
        for (int t = 2; t < 4; ++t)
            m_file->GetBlock(t)->AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 2.0, 18.0));
    }
    void TearDown() override { theDefaultRegion() = m_default; }

    CNewFileResult Fit(bool answer, int& asked)
    {
        CLinearRegression regression;
        return regression.FitTargetsToBasis(*m_file, {0, 1}, {2, 3}, false, "run.vms", [&] {
            ++asked;
            return answer;
        });
    }

    // Line shapes and region areas read the settings.
    CScopedSettings m_settings;
    CQuantRegion m_default;
    std::unique_ptr<CVamasFile> m_file;
    std::vector<double> m_scale;
};

// The block's spectrum held in `variables` corresponding variables alike.
void RepeatSpectrum(CVamasBlock& block, int variables)
{
    const std::vector<double> values = Values(block);
    block.SetNumberOfCorrespondingVariables(variables);
    block.InitialiseOrdinates(static_cast<int>(values.size()));
    for (int v = 0; v < variables; ++v) {
        double* y = nullptr;
        int n = 0;
        ASSERT_TRUE(block.GetOrdinateArray(v, n, y));
        std::copy(values.begin(), values.end(), y);
    }
}

std::vector<double> Background(const CVamasBlock& block)
{
    const double* y = nullptr;
    int n = 0;
    if (!block.GetBackgroundArray(n, y) || y == nullptr)
        return {};
    return std::vector<double>(y, y + n);
}

TEST_F(LinearRegressionPeakModels, YesCopiesTheBasisModelsBehindAnInitialBackground)
{
    // The second target holds its spectrum twice: both variables are
    // fitted, the peak models are rescaled and copied once.
    RepeatSpectrum(*m_file->GetBlock(3), 2);
    int asked = 0;
    CNewFileResult result = Fit(true, asked);
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(asked, 1) << "asked once per run";
    const CVamasFile& out = *result.file;
    ASSERT_EQ(out.GetNumberOfBlocks(), 8);
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const CVamasBlock& copy = *out.GetBlock(4 * t);
        const CVamasBlock& curve = *out.GetBlock(4 * t + 1);
        const CVamasBlock* basis[] = {out.GetBlock(4 * t + 2), out.GetBlock(4 * t + 3)};

        // The basis components are rescaled to the fitted amount.
        for (int b = 0; b < 2; ++b) {
            ASSERT_EQ(basis[b]->GetNumberOfComponents(), 1);
            EXPECT_NEAR(basis[b]->GetComponent(0)->GetArea(), (100.0 + b) * m_scale[static_cast<std::size_t>(b)],
                        1e-6 * (100.0 + b));
        }
        // The copy: "Initial BG" (Lock) in front of its own region, now
        // Skip, over the second to the last-but-one point; the basis
        // components in basis order.
        ASSERT_EQ(copy.GetNumberOfRegions(), 2);
        EXPECT_EQ(copy.GetRegion(0)->GetName(), "Initial BG");
        EXPECT_EQ(copy.GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_LOCK);
        EXPECT_DOUBLE_EQ(copy.GetRegion(0)->GetStart(), 1.0);
        EXPECT_DOUBLE_EQ(copy.GetRegion(0)->GetEnd(), 19.0);
        EXPECT_EQ(copy.GetRegion(1)->GetBackgroundType(), CQuantRegion::BG_SKIP);
        ASSERT_EQ(copy.GetNumberOfComponents(), 2);
        for (int b = 0; b < 2; ++b)
            EXPECT_DOUBLE_EQ(copy.GetComponent(b)->GetArea(), basis[b]->GetComponent(0)->GetArea());
        // Its background is the sum of the basis backgrounds.
        const std::vector<double> b0 = Background(*basis[0]), b1 = Background(*basis[1]);
        ASSERT_EQ(b0.size(), 21u);
        ASSERT_EQ(b1.size(), 21u);
        std::vector<double> sum;
        for (std::size_t i = 0; i < b0.size(); ++i)
            sum.push_back(b0[i] + b1[i]);
        dataops_test::ExpectNear(Background(copy), sum, 1e-9);
        EXPECT_GT(copy.GetRegion(0)->GetArea(), 0.0);
        // The fitted curve carries the target's data as its background,
        // meeting the curve over three points at either end.
        const std::vector<double> orig = Values(copy), pred = Values(curve), line = Background(curve);
        ASSERT_EQ(line.size(), orig.size());
        for (std::size_t i = 0; i < line.size(); ++i)
            EXPECT_DOUBLE_EQ(line[i], (i < 3 || i >= line.size() - 3) ? pred[i] : orig[i]) << i;
    }
    EXPECT_EQ(theDefaultRegion().GetName(), "Initial BG");
}

TEST_F(LinearRegressionPeakModels, NoLeavesTheCopyAloneAndNonSimpleTargetsAreNotAsked)
{
    int asked = 0;
    CNewFileResult result = Fit(false, asked);
    ASSERT_TRUE(result);
    EXPECT_EQ(asked, 1);
    for (int t = 0; t < 2; ++t) {
        const CVamasBlock& copy = *result.file->GetBlock(4 * t);
        ASSERT_EQ(copy.GetNumberOfRegions(), 1);
        EXPECT_EQ(copy.GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_LINEAR);
        EXPECT_EQ(copy.GetNumberOfComponents(), 0);
    }

    // A target of three variables on a regular abscissa is not a simple
    // spectrum: its variables are fitted, but no peak models and no question.
    const std::vector<double> values = Values(*m_file->GetBlock(3));
    RepeatSpectrum(*m_file->GetBlock(3), 3);
    asked = 0;
    CLinearRegression regression;
    result = regression.FitTargetsToBasis(*m_file, {0, 1}, {3}, false, "run.vms", [&] { return ++asked > 0; });
    ASSERT_TRUE(result);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(result.file->GetBlock(0)->GetNumberOfComponents(), 0);
    dataops_test::ExpectNear(Values(*result.file->GetBlock(1), 2), values, 1e-6);
}

}  // namespace
