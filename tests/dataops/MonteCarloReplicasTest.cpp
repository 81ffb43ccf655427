// Monte Carlo replicas: the noise model's mean and variance reproduced by
// the project's deviates with a fixed seed.
#include "dataops/MonteCarloReplicas.h"

#include "DataOpsTestSupport.h"
#include "multivariate/Random.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"

#include <cmath>

namespace {

using dataops_test::Values;

// 100 points around 1000 with a residual pattern of +-20 and a linear
// background over the whole range.
std::unique_ptr<CVamasFile> FittedFile(int n = 100)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        y[static_cast<std::size_t>(j)] = 1000.0 + ((j % 2 == 0) ? 20.0 : -20.0) + 0.5 * j;
    auto file = dataops_test::MakeFile({{y, 200.0, 0.5, "S"}});
    CVamasBlock& block = *file->GetBlock(0);
    block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 200.0, 200.0 + 0.5 * (n - 1)));
    CalculateBackground(block);
    return file;
}

struct Moments {
    double mean = 0.0;
    double variance = 0.0;
};

Moments Of(const std::vector<double>& z)
{
    Moments m;
    for (double v : z)
        m.mean += v;
    m.mean /= static_cast<double>(z.size());
    for (double v : z)
        m.variance += (v - m.mean) * (v - m.mean);
    m.variance /= static_cast<double>(z.size() - 1);
    return m;
}

TEST(MonteCarloReplicas, NoisyReplicasFollowTheModelAndItsNoiseEstimate)
{
    auto file = FittedFile();
    const CVamasBlock& source = *file->GetBlock(0);
    std::vector<double> model, noise;
    ASSERT_TRUE(dataops::FitModel(source, model, noise));
    for (double s : noise)
        ASSERT_GT(s, 1.0);

    CRandom random;
    random.UniformDeviate(4711);
    CNewFileResult result =
        dataops::MonteCarloReplicas(*file, source, dataops::EReplicaDocument::Data, "run.a.vms", &random);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 200);
    EXPECT_EQ(result.name, "run.a_sim");
    // 200 x 100 standardised deviations: mean 0 (standard error 0.007) and
    // variance 1 (standard error 0.01); tolerances of about four errors.
    std::vector<double> z;
    for (int i = 0; i < 200; ++i) {
        const std::vector<double> y = Values(*result.file->GetBlock(i));
        ASSERT_EQ(y.size(), model.size());
        for (std::size_t j = 0; j < y.size(); ++j)
            z.push_back((y[j] - model[j]) / noise[j]);
    }
    const Moments m = Of(z);
    EXPECT_NEAR(m.mean, 0.0, 0.03);
    EXPECT_NEAR(m.variance, 1.0, 0.045);
    // The replicas carry the source's regions; the source is unchanged.
    EXPECT_EQ(result.file->GetBlock(7)->GetNumberOfRegions(), 1);
    EXPECT_EQ(Values(source)[0], 1020.0);
}

TEST(MonteCarloReplicas, PoissonReplicasScaleWithTheData)
{
    auto file = FittedFile();
    const CVamasBlock& source = *file->GetBlock(0);
    std::vector<double> model, noise;
    ASSERT_TRUE(dataops::FitModel(source, model, noise));
    const std::vector<double> data = Values(source);
    CRandom random;
    random.UniformDeviate(99);
    CNewFileResult result =
        dataops::MonteCarloReplicas(*file, source, dataops::EReplicaDocument::PoissonData, "t", &random);
    ASSERT_TRUE(result);
    std::vector<double> z;
    for (int i = 0; i < 200; ++i) {
        const std::vector<double> y = Values(*result.file->GetBlock(i));
        for (std::size_t j = 0; j < y.size(); ++j)
            z.push_back((y[j] - model[j]) / std::sqrt(data[j]));
    }
    const Moments m = Of(z);
    EXPECT_NEAR(m.mean, 0.0, 0.03);
    EXPECT_NEAR(m.variance, 1.0, 0.045);
}

TEST(MonteCarloReplicas, EnvelopeVariablesModelAndEdges)
{
    auto file = FittedFile(9);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> model, noise;
    ASSERT_TRUE(dataops::FitModel(block, model, noise));
    ASSERT_TRUE(dataops::SimulateFitData(block, 1));
    const int envelope = block.FindMonteCarloEnvelopeVariable();
    const int estimate = block.FindMonteCarloNoiseVariable();
    ASSERT_GE(envelope, 0);
    ASSERT_GE(estimate, 0);
    EXPECT_EQ(Values(block, envelope), model);
    // n = 9: one window, its value at every point.
    EXPECT_EQ(Values(block, estimate), std::vector<double>(9, noise[4]));
    ASSERT_TRUE(dataops::SimulateFitData(block, 3));
    EXPECT_EQ(Values(block), model);
    const double* u = nullptr;
    int n = 0;
    ASSERT_TRUE(block.GetOriginalOrdinateArray(block.GetActiveVariableIndex(), n, u));
    EXPECT_EQ(std::vector<double>(u, u + n), model);

    // Eight points: a noisy replica keeps the data.
    auto small = FittedFile(8);
    const std::vector<double> before = Values(*small->GetBlock(0));
    ASSERT_TRUE(dataops::SimulateFitData(*small->GetBlock(0), 2));
    EXPECT_EQ(Values(*small->GetBlock(0)), before);
    EXPECT_FALSE(dataops::SimulateFitData(*small->GetBlock(0), 4));
}

TEST(MonteCarloReplicas, RefusesBlocksWithoutModel)
{
    auto file = dataops_test::MakeFile({{std::vector<double>(20, 5.0)}});
    EXPECT_FALSE(dataops::SimulateFitData(*file->GetBlock(0), 2));
    EXPECT_FALSE(dataops::SimulatePoissonData(*file->GetBlock(0)));
    EXPECT_FALSE(dataops::MonteCarloReplicas(*file, *file->GetBlock(0), dataops::EReplicaDocument::Sim, "t"));
    EXPECT_FALSE(dataops::DiffSyntheticEnvelope(*file, {0}, "t"));
    EXPECT_FALSE(dataops::DiffSyntheticEnvelope(*file, {}, "t"));
}

}  // namespace
