// The transmission curve from region areas: the series, their scaling at
// the reference ratio and the overall fit against an independent numpy
// computation (tests/tools/transmission_fit_reference.py), the result file's
// layout and comment lines, its naming, and the failures.
#include "processing/TransmissionCurve.h"

#include "quant/QuantRegion.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

CQuantRegion Region(const std::string& name, double position, double rate_area)
{
    CQuantRegion region(2);
    region.SetName(name);
    region.m_position = position;
    region.m_rate_area = rate_area;
    return region;
}

// Four blocks at pass energies 10, 20, 40 and 80, each with regions A at
// 1200 and B at 900 whose areas follow a power law of the retardation ratio.
std::unique_ptr<CVamasFile> MakeSource()
{
    auto owned = std::make_unique<CVamasFile>();
    CVamasFile& file = *owned;
    const double passes[] = {10.0, 20.0, 40.0, 80.0};
    for (int k = 0; k < 4; ++k) {
        file.m_blocks.emplace_back();
        CVamasBlock& block = file.m_blocks.back();
        const double pe = passes[k];
        block.SetAnalyserPassEnergy(pe);
        for (const auto& [name, position, factor] : {std::tuple{"A", 1200.0, 1.0}, std::tuple{"B", 900.0, 1.3}})
            block.AddRegion(Region(name, position, pe * 50.0 * std::pow(position / pe, -0.8) * factor * (1.0 + 0.01 * k)));
    }
    file.GetExperiment().SetInstrumentModelIdentifier("M1:x");
    return owned;
}

std::vector<double> Values(const CVamasBlock& block, int variable)
{
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(variable, count, values);
    return std::vector<double>(values, values + count);
}

TEST(TransmissionCurve, FromRegionsAgreesWithAnIndependentComputation)
{
    const double kCurveCoefficients[] = {1.2021149479848567, -0.81339742408153659, -0.00033377819005374495,
                                         3.0320124269103703e-05};
    const auto owned = MakeSource();
    const CVamasFile& source = *owned;
    CTransmissionCurve::Result result;
    ASSERT_TRUE(CTransmissionCurve::FromRegions(source, {0, 1, 2, 3}, 3, result)) << result.failure;
    EXPECT_DOUBLE_EQ(result.reference_ratio, 30.0);
    ASSERT_EQ(result.coefficients.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(result.coefficients[k], kCurveCoefficients[k], 1e-9 * std::fabs(kCurveCoefficients[k])) << k;

    const CVamasFile& file = *result.file;
    ASSERT_EQ(file.GetNumberOfBlocks(), 7);
    const char* identifiers[] = {"A", "B", "A", "B", "A", "B", "Trans. Curve"};
    const char* labels[] = {"Area / PE : KE / PE", "Area / PE : KE / PE", "Raw Area / PE : KE / PE",
                            "Raw Area / PE : KE / PE", "Raw Area : RR", "Raw Area : RR", "Poly TC"};
    for (int b = 0; b < 7; ++b) {
        std::string species;
        file.GetBlock(b)->GetSpeciesLabel(species);
        EXPECT_EQ(file.GetBlock(b)->GetBlockIdentifier(), identifiers[b]);
        EXPECT_EQ(species, labels[b]);
    }
    EXPECT_EQ(file.GetBlock(6)->GetSampleIdentifier(), "A B");
    EXPECT_EQ(Values(*file.GetBlock(0), 0), (std::vector<double>{120.0, 60.0, 30.0, 15.0}));
    EXPECT_EQ(Values(*file.GetBlock(2), 1)[1], source.GetBlock(1)->GetRegion(0)->GetRateArea() / 20.0);
    EXPECT_EQ(Values(*file.GetBlock(4), 1)[1], source.GetBlock(1)->GetRegion(0)->GetRateArea());
    // The curve: 250 points from the smallest ratio to twice the largest minus it.
    const std::vector<double> grid = Values(*file.GetBlock(6), 0);
    ASSERT_EQ(grid.size(), 250u);
    EXPECT_DOUBLE_EQ(grid.front(), 11.25);
    EXPECT_DOUBLE_EQ(grid.back(), 2 * 120.0 - 11.25);

    std::vector<std::string> lines;
    file.GetExperiment().GetCommentLines(lines);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "TC Coefficients (Retardation Ratio Reference = 30)");
    EXPECT_EQ(lines[1], "3");
    EXPECT_EQ(lines[2], "4");
    EXPECT_EQ(lines[7], "End of TC Coefficients");
    EXPECT_EQ(lines[8].rfind("Transmission Curve Mean Relative Error = ", 0), 0u);
    EXPECT_EQ(lines[9], "Transmission Curve Pass Energies: 10 20 40 80");
    EXPECT_EQ(lines[10].rfind("TFCParameters: 1 , 1 , 8 , 120 , 60 ", 0), 0u) << lines[10];
    EXPECT_EQ(lines[11].rfind("TFCParameters: 1 , 1000 , 3 , 4 , 1.2021149479848", 0), 0u) << lines[11];

    // Loaded into a block, the curve is its pass energy times 10^p(log10(E / PE)).
    CVamasBlock target;
    target.SetNumberOfCorrespondingVariables(1);
    target.InitialiseOrdinates(5);
    target.SetAbscissaStart(200.0);
    target.SetAbscissaIncrement(100.0);
    target.SetAnalyserPassEnergy(20.0);
    ASSERT_EQ(target.ApplyTransmissionTables(lines), 1);
    const std::vector<double> transmission = Values(target, 1);
    ASSERT_EQ(transmission.size(), 5u);
    for (int j = 0; j < 5; ++j) {
        const double t = std::log10((200.0 + 100.0 * j) / 20.0);
        const double p = kCurveCoefficients[0] + t * (kCurveCoefficients[1] + t * (kCurveCoefficients[2] + t * kCurveCoefficients[3]));
        EXPECT_NEAR(transmission[j], 20.0 * std::pow(10.0, p), 1e-8 * transmission[j]) << j;
    }
}

TEST(TransmissionCurve, Failures)
{
    struct Case {
        const char* what;
        std::function<void(CVamasFile&)> change;
        std::vector<int> blocks;
    } cases[] = {
        {"no block selected", [](CVamasFile&) {}, {}},
        {"missing block", [](CVamasFile&) {}, {0, 1, 2, 9}},
        {"three pass energies for a cubic", [](CVamasFile&) {}, {0, 1, 2}},
        {"zero pass energy", [](CVamasFile& f) { f.GetBlock(1)->SetAnalyserPassEnergy(0.0); }, {0, 1, 2, 3}},
        {"negative area", [](CVamasFile& f) { f.GetBlock(2)->GetRegion(1)->m_rate_area = -1.0; }, {0, 1, 2, 3}},
        {"a name in one block only",
         [](CVamasFile& f) { f.GetBlock(3)->AddRegion(Region("C", 500.0, 10.0)); }, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const auto owned = MakeSource();
        CVamasFile& source = *owned;
        c.change(source);
        CTransmissionCurve::Result result;
        EXPECT_FALSE(CTransmissionCurve::FromRegions(source, c.blocks, 3, result)) << c.what;
        EXPECT_FALSE(result.file) << c.what;
        EXPECT_TRUE(result.coefficients.empty()) << c.what;
    }
}

TEST(TransmissionCurve, ResultName)
{
    struct Case {
        const char* title;
        const char* suffix;
        const char* model;
        const char* lens;
        const char* stamp;
        const char* name;
    } cases[] = {
        {"scan1.vms", "_TransCurve", "M1:x", "L2", "-Mar0524142530", "scan1_TransCurve_TF_M1_x_L2-Mar0524142530"},
        {"run_TransCurve.vms", "_TransCurve", "Not Specified", "", "", "run_TransCurve"},
        {".vms", "_TransCurve", "", "", "", ".vms_TransCurve"},
        {"scan1.vms", "_TF", "M1", "L2", "-Mar0524142530", "scan1_TF_M1_L2-Mar0524142530"},
        {"run_TF_M1-Mar0524142530.vms", "_TF", "", "", "", "run_TF"},
        {"_TF.vms", "_TF", "", "", "", "_TF_TF"},
        {"a b.x.vms", "_RR_TF", "", "", "", "a b.x_RR_TF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTransmissionCurve::ResultName(c.title, c.suffix, c.model, c.lens, c.stamp), c.name) << c.title;
    const std::string stamp = CTransmissionCurve::TimeStamp(0);
    EXPECT_EQ(stamp.size(), 14u) << stamp;
    EXPECT_EQ(stamp.find(':'), std::string::npos);
}

}  // namespace
