// Calibrated and concentration depth profiles of dynamic SIMS rows.
#include "sims/DepthProfileBuilder.h"
#include "sims/DynamicSimsCalibration.h"

#include "SimsTestProfiles.h"

#include <gtest/gtest.h>

using sims_test::ProfileColumns;
using sims_test::Uniform;

namespace {

std::vector<double> Values(const CVamasFile& file, int block, int column)
{
    int n = 0;
    const double* v = nullptr;
    file.GetBlock(block)->GetOrdinateArray(column, n, v);
    return v ? std::vector<double>(v, v + n) : std::vector<double>{};
}

}  // namespace

TEST(DepthProfileBuilder, DepthAdvancesThroughEverySpeciesOfTheCycle)
{
    // A then B, cycle etch times 1 s, 2e-7 cm/s; A is its own matrix.
    auto source = sims_test::ProfileFile({Uniform({100, 100, 100}, 1.0, 1.0, 2e-7, 0.0),
                                          Uniform({0, 50, 200}, 0.5, 2e20, 2e-7, 0.0)});
    SDynamicSimsSettings settings;
    auto out = CDepthProfileBuilder::Calibrate(*source, {{0, 1}}, settings, false, false);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumberOfBlocks(), 2);
    const std::vector<double> a = Values(*out, 0, 0), b = Values(*out, 1, 0);
    ASSERT_EQ(a.size(), 3u);
    // B's cycle etch time is 0.5 s: depth steps of 2 nm (A) and 1 nm (B).
    EXPECT_NEAR(a[0], 2.0, 1e-9);
    EXPECT_NEAR(b[0], 3.0, 1e-9);
    EXPECT_NEAR(a[1], 5.0, 1e-9);
    EXPECT_NEAR(b[2], 9.0, 1e-9);
    // Counts 0 over 0.5 s give a count rate of 2; density = rate x RSF / matrix rate.
    EXPECT_DOUBLE_EQ(Values(*out, 1, 3)[0], 2.0);
    EXPECT_DOUBLE_EQ(Values(*out, 1, 1)[2], 400.0 * 2e20 / 100.0);
    // The matrix is the profile itself: R = 1, density = count rate x RSF; A has
    // RSF 1 at every cycle and is rescaled onto B's range as "Arbitrary Units".
    std::string label;
    e_units units = kUnitsDimensionless;
    out->GetBlock(0)->GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "Arbitrary Units");
    out->GetBlock(1)->GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "Atom Density Atoms/cm3");
    EXPECT_EQ(out->GetBlock(1)->GetAbscissaUnits(), kUnitsNm);
    EXPECT_EQ(out->GetBlock(1)->GetAbscissaLabel(), "Depth");
}

TEST(DepthProfileBuilder, TwoSpeciesOfEqualEtchTimes)
{
    auto source = sims_test::ProfileFile({Uniform({10, 10, 10}, 1.0, 2.0, 2e-7, 0.0),
                                          Uniform({10, 10, 10}, 1.0, 3.0, 2e-7, 0.0)});
    SDynamicSimsSettings settings;
    settings.normalise_to_matrix = false;
    auto out = CDepthProfileBuilder::Calibrate(*source, {{0, 1}, {1}}, settings, false, true);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumberOfBlocks(), 3);
    EXPECT_EQ(Values(*out, 0, 0), (std::vector<double>{2, 6, 10}));
    EXPECT_EQ(Values(*out, 1, 0), (std::vector<double>{4, 8, 12}));
    EXPECT_EQ(Values(*out, 2, 0), (std::vector<double>{2, 4, 6})) << "the second row's own depth";
    EXPECT_EQ(out->GetBlock(2)->GetExperimentalVariableValueAt(0), 2.0);
    EXPECT_DOUBLE_EQ(Values(*out, 1, 1)[0], 30.0);
    // Every profile with RSF 1: relabelled and left unscaled.
    auto raw = sims_test::ProfileFile({Uniform({10, 20, 30}), Uniform({5, 6, 7})});
    auto plain = CDepthProfileBuilder::Calibrate(*raw, {{0, 1}}, settings, false, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(Values(*plain, 0, 1), (std::vector<double>{10, 20, 30}));
}

TEST(DepthProfileBuilder, ConcentrationsSumToAHundredPercent)
{
    auto source = sims_test::ProfileFile({Uniform({100, 100}, 1.0, 2.0), Uniform({300, 300}, 1.0, 1.0)});
    auto atomic = CDepthProfileBuilder::Concentrations(*source, {0, 1}, false, true);
    ASSERT_TRUE(atomic);
    EXPECT_NEAR(Values(*atomic, 0, 1)[0], 40.0, 1e-12);
    EXPECT_NEAR(Values(*atomic, 1, 1)[0], 60.0, 1e-12);
    std::string label;
    e_units units = kUnitsDimensionless;
    atomic->GetBlock(0)->GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "% Atomic Conc");

    // Mass percent without molar masses: both stay 0 (unnormalised).
    auto unweighted = CDepthProfileBuilder::Concentrations(*source, {0, 1}, true, true);
    ASSERT_TRUE(unweighted);
    EXPECT_EQ(Values(*unweighted, 0, 1)[0], 0.0);
    EXPECT_EQ(Values(*unweighted, 1, 1)[0], 0.0);

    source->GetBlock(0)->SetAdditionalParameter("SNMS Mass per Mole", kUnitsU, 10.0);
    source->GetBlock(1)->SetAdditionalParameter("SNMS Mass per Mole", kUnitsU, 30.0);
    auto mass = CDepthProfileBuilder::Concentrations(*source, {0, 1}, true, false);
    ASSERT_TRUE(mass);
    EXPECT_NEAR(Values(*mass, 0, 1)[1], 100.0 * 2000.0 / 11000.0, 1e-9);
    EXPECT_NEAR(Values(*mass, 1, 1)[1], 100.0 * 9000.0 / 11000.0, 1e-9);
    EXPECT_EQ(mass->GetBlock(0)->GetAbscissaUnits(), kUnitsUm);
}

TEST(DepthProfileBuilder, ShortestRowAndZeroTimes)
{
    ProfileColumns a = Uniform(std::vector<double>(100, 10.0)), b = Uniform(std::vector<double>(98, 10.0), 1.0, 0.0),
                   c = Uniform(std::vector<double>(99, 10.0));
    a.time[5] = 0.0;
    auto source = sims_test::ProfileFile({a, b, c});
    auto out = CDepthProfileBuilder::Concentrations(*source, {0, 1, 2}, false, true);
    ASSERT_TRUE(out);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out->GetBlock(k)->GetPointsPerOrdinate(), 98);
    // A species with RSF 0 has no share; a zero cycle time gives none at that cycle.
    EXPECT_EQ(Values(*out, 1, 1)[0], 0.0);
    EXPECT_NEAR(Values(*out, 0, 1)[0], 50.0, 1e-12);
    EXPECT_EQ(Values(*out, 0, 1)[5], 0.0);
    EXPECT_NEAR(Values(*out, 2, 1)[5], 100.0, 1e-12);
    EXPECT_GT(Values(*out, 0, 0)[6], Values(*out, 0, 0)[5]) << "the depth still advances";

    auto empty = sims_test::ProfileFile({Uniform({})});
    EXPECT_FALSE(CDepthProfileBuilder::Concentrations(*empty, {0}, false, true));
    EXPECT_FALSE(CDepthProfileBuilder::Calibrate(*empty, {{0}}, SDynamicSimsSettings(), false, false));
}

TEST(DepthProfileBuilder, ResultTitles)
{
    EXPECT_EQ(CDepthProfileBuilder::ResultTitle("depth.vms", "_Calibrated"), "depth_Calibrated");
    EXPECT_EQ(CDepthProfileBuilder::ResultTitle(".vms", "_Calibrated"), ".vms_Calibrated");
    EXPECT_EQ(CDepthProfileBuilder::ResultTitle("sample.vms", "_%AtConc.vms"), "sample_%AtConc.vms");
    EXPECT_EQ(CDepthProfileBuilder::ResultTitle("noext", "_x"), "noext_x");
}
