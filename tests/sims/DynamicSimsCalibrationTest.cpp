// RSF and sputter rate from standards, matrix and interface indices, and the
// cycle table of the dynamic SIMS calibration.
#include "sims/DynamicSimsCalibration.h"

#include "SimsTestProfiles.h"
#include "quant/QuantRegion.h"
#include "sims/BlockDynamicSims.h"

#include <gtest/gtest.h>

#include <cmath>

using sims_test::ProfileColumns;
using sims_test::Uniform;

namespace {

// A matrix (block 0, 1e6 c/s) and a boron implant (block 1) of dose 1e15
// atoms/cm2, range 60 nm and straggle 15 nm, measured through 100 cycles of
// 1 s at 2e-7 cm/s with a planted RSF of 3e22 atoms/cm3 and a background of
// 20 c/s: the numbers of tests/tools/sims_depth_profile_reference.py.
std::unique_ptr<CVamasFile> ImplantStandard()
{
    const double r = 2e-7, F = 3e22, M = 1e6, D = 1e15, Rp = 60.0, dRp = 15.0;
    std::vector<double> implant, matrix(100, M);
    for (int i = 0; i < 100; ++i) {
        const double z = (i + 1) * r * 1e7;
        const double c = D / (dRp * 1e-7 * std::sqrt(2.0 * M_PI)) * std::exp(-(z - Rp) * (z - Rp) / (2 * dRp * dRp));
        implant.push_back(c / F * M + 20.0);
    }
    auto file = sims_test::ProfileFile({Uniform(matrix, 1.0, 1.0, r, 0.0), Uniform(implant, 1.0, 1.0, r, 0.0)});
    file->GetBlock(1)->SetSpeciesLabel("B");
    file->GetBlock(1)->SetTransitionLabel("11");
    return file;
}

}  // namespace

TEST(DynamicSimsCalibration, ImplantOfKnownDoseRecoversThePlantedRsf)
{
    auto file = ImplantStandard();
    CDynamicSimsCalibration::Messages messages;
    SDynamicSimsSettings settings;
    settings.dose = 1e15;
    settings.sputter_rate = 2e-7;
    EXPECT_FALSE(CDynamicSimsCalibration::ComputeRsf(*file, 1, false, settings, messages, nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Please define peak and background regions.");

    ASSERT_EQ(CDynamicSimsCalibration::DefineSurfaceAndBackground(*file, {1}, {}), 1);
    const CVamasBlock& implant = *file->GetBlock(1);
    ASSERT_EQ(implant.GetNumberOfRegions(), 2);
    EXPECT_EQ(implant.GetRegion(0)->GetName(), "Peak");
    EXPECT_EQ(implant.GetRegion(0)->GetStart(), 2.0);
    EXPECT_EQ(implant.GetRegion(0)->GetEnd(), 33.0);
    EXPECT_EQ(implant.GetRegion(1)->GetStart(), 66.0);
    EXPECT_EQ(implant.GetRegion(1)->GetEnd(), 98.0);
    EXPECT_NEAR(GetBackgroundAtSecondRegionEnd(implant), 20.002814366819731, 1e-9) << "mean of cycles 66..98";

    messages.clear();
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeRsf(*file, 1, false, settings, messages, nullptr));
    EXPECT_TRUE(messages.empty());
    EXPECT_NEAR(settings.rsf, 3e22, 3e22 * 1e-3) << "the planted RSF";
    EXPECT_NEAR(settings.rsf, 3.0003697170892871e22, 3e22 * 1e-12) << "numpy, from cycle 2 above the background";

    // With the abundance of 11B (0.801) the elemental RSF is the isotope's over it.
    settings.elemental_rsf = true;
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeRsf(*file, 1, false, settings, messages, nullptr));
    EXPECT_NEAR(settings.rsf, 3.0003697170892871e22 / 0.801, 3e22 * 1e-3);

    // The reference signal instead of the matrix: none on the implant gives 0, raised to 1.
    settings.elemental_rsf = false;
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeRsf(*file, 1, true, settings, messages, nullptr));
    EXPECT_EQ(settings.rsf, 1.0);
    file->GetBlock(1)->SetAdditionalParameter("CAMECA Reference Signal", kUnitsCountsPerSecond, 1e6);
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeRsf(*file, 1, true, settings, messages, nullptr));
    EXPECT_NEAR(settings.rsf, 3.0003697170892871e22, 3e22 * 1e-12);
    EXPECT_TRUE(messages.empty());

    // The sputter rate back from the crater: 100 cycles of 1 s through 200 nm.
    settings.depth = 200e-7;
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeSputterRate(*file, {0, 1}, settings));
    EXPECT_NEAR(settings.sputter_rate, 2e-7, 1e-20);
}

TEST(DynamicSimsCalibration, RsfFailuresLeaveTheSettings)
{
    auto file = ImplantStandard();
    SDynamicSimsSettings settings;
    settings.rsf = 7.0;
    CDynamicSimsCalibration::Messages messages;
    EXPECT_FALSE(CDynamicSimsCalibration::ComputeRsf(*file, 5, false, settings, messages, nullptr));
    EXPECT_EQ(messages.at(0), "Please insert the implant into the Active Tile.");

    // An implant at the background level everywhere has an integral of 0:
    // the division is not guarded and the RSF shows it.
    auto flat = sims_test::ProfileFile({Uniform(std::vector<double>(30, 5.0)), Uniform(std::vector<double>(30, 5.0))});
    CDynamicSimsCalibration::DefineSurfaceAndBackground(*flat, {1}, {});
    messages.clear();
    EXPECT_TRUE(CDynamicSimsCalibration::ComputeRsf(*flat, 1, false, settings, messages, nullptr));
    EXPECT_TRUE(std::isinf(settings.rsf)) << settings.rsf;
    EXPECT_TRUE(messages.empty());
    settings.rsf = 7.0;

    // Bulk doped with a matrix without regions.
    settings.use_bulk_doped = true;
    messages.clear();
    EXPECT_FALSE(CDynamicSimsCalibration::ComputeRsf(*flat, 1, false, settings, messages, nullptr));
    EXPECT_EQ(messages.at(0), "Please define peak and background regions for matrix.");

    // Unknown isotope with "Elemental RSF": the message, then 1 is used.
    settings.use_bulk_doped = false;
    settings.elemental_rsf = true;
    flat->GetBlock(1)->SetSpeciesLabel("Xx");
    EXPECT_EQ(CDynamicSimsCalibration::ImplantAbundance(*flat->GetBlock(1), true, nullptr), -1.0);
    EXPECT_EQ(CDynamicSimsCalibration::ImplantAbundance(*flat->GetBlock(1), false, nullptr), 1.0);
    messages.clear();
    CDynamicSimsCalibration::CheckImplantDose(*flat, 1, settings, messages, nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Failed to find implant relative abundance.\n", 0), 0u);
}

TEST(DynamicSimsCalibration, SputterRateFromTheRowsEtchTimes)
{
    ProfileColumns a = Uniform(std::vector<double>(120, 1.0)), b = Uniform(std::vector<double>(118, 1.0));
    auto file = sims_test::ProfileFile({a, b});
    SDynamicSimsSettings settings;
    settings.depth = 500e-7;
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeSputterRate(*file, {0, 1}, settings));
    EXPECT_NEAR(settings.sputter_rate, 5e-5 / 120.0, 1e-18);
    // The total sputter time of the instrument wins from where it is met.
    file->GetBlock(0)->SetAdditionalParameter("CAMECA Total Sputter Time", kUnitsSecond, 250.0);
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeSputterRate(*file, {0, 1}, settings));
    EXPECT_NEAR(settings.sputter_rate, 5e-5 / 250.0, 1e-18);

    // Zero sputter time: the rate becomes 1.
    ProfileColumns zero = Uniform(std::vector<double>(10, 1.0));
    std::fill(zero.etch.begin(), zero.etch.end(), 0.0);
    auto none = sims_test::ProfileFile({zero});
    settings.sputter_rate = 3e-7;
    EXPECT_TRUE(CDynamicSimsCalibration::ComputeSputterRate(*none, {0}, settings));
    EXPECT_EQ(settings.sputter_rate, 1.0);
    // A block without etch times ends the command with no change.
    auto bare = sims_test::ProfileFile({Uniform(std::vector<double>(10, 1.0))});
    bare->GetBlock(0)->SetNumberOfCorrespondingVariables(2);
    settings.sputter_rate = 3e-7;
    EXPECT_FALSE(CDynamicSimsCalibration::ComputeSputterRate(*bare, {0}, settings));
    EXPECT_EQ(settings.sputter_rate, 3e-7);
}

TEST(DynamicSimsCalibration, DepthByCycleScalesTheCrater)
{
    auto file = sims_test::ProfileFile({Uniform(std::vector<double>(100, 1e4)), Uniform(std::vector<double>(100, 50.0))});
    SDynamicSimsSettings settings;
    CDynamicSimsCalibration::Messages messages;
    int cycle = -2;
    ASSERT_TRUE(CDynamicSimsCalibration::ChooseDepthCycle(*file->GetBlock(1), {}, cycle, messages));
    EXPECT_EQ(cycle, 99) << "no selection: the last cycle";
    EXPECT_FALSE(CDynamicSimsCalibration::ChooseDepthCycle(*file->GetBlock(1), {3, 4}, cycle, messages));
    EXPECT_EQ(messages.at(0), "Please select a single cycle in the adjacent table.");
    ASSERT_TRUE(CDynamicSimsCalibration::ChooseDepthCycle(*file->GetBlock(1), {49}, cycle, messages));
    EXPECT_EQ(cycle, 49);

    messages.clear();
    CDynamicSimsCalibration::ApplyDepthAtCycle(*file, 1, {0, 1}, 49, 250.0, 5e22, true, settings, messages, nullptr);
    EXPECT_NEAR(settings.depth * 1e7, 500.0, 1e-9);
    EXPECT_NEAR(settings.sputter_rate, 500e-7 / 100.0, 1e-18);
    EXPECT_NEAR(settings.rsf, 5e22 * 1e4 / 50.0, 1e9) << "atom density x matrix rate / profile rate";
    EXPECT_TRUE(messages.empty());

    EXPECT_NEAR(CDynamicSimsCalibration::ToAngstromPerMinute(1e-8 / 60.0), 1.0, 1e-12);
    EXPECT_NEAR(CDynamicSimsCalibration::FromAngstromPerMinute(60.0), 1e-8, 1e-20);
}

TEST(DynamicSimsCalibration, MatrixIndicesAndAppliedValues)
{
    auto file = sims_test::ProfileFile({Uniform(std::vector<double>(4, 100.0)), Uniform(std::vector<double>(4, 10.0))});
    CDynamicSimsCalibration::Messages messages;
    // Two selected cycles: every row block gets the profile's index there only.
    ASSERT_TRUE(CDynamicSimsCalibration::DefineIndex(*file, 1, {0, 1}, dsims::kMatrixIndex, {1, 3}, false, messages));
    for (int b = 0; b < 2; ++b) {
        int n = 0;
        const double* m = nullptr;
        file->GetBlock(b)->GetOrdinateArray(dsims::kMatrixIndex, n, m);
        EXPECT_EQ(std::vector<double>(m, m + n), (std::vector<double>{0, 1, 0, 1}));
    }
    EXPECT_FALSE(CDynamicSimsCalibration::DefineIndex(*file, 1, {0, 1}, dsims::kInterfaceIndex, {}, false, messages));
    EXPECT_EQ(messages.at(0), "Please make a selection in the adjacent table.");
    EXPECT_STREQ(CDynamicSimsCalibration::ApplyAllQuestion(dsims::kInterfaceIndex),
                 "No interface Index Selection.\nApply to all Cycles?");

    // Apply RSF/SR to Matrix at the cycles naming block 1.
    SDynamicSimsSettings settings;
    settings.rsf = 4e21;
    settings.sputter_rate = 3e-7;
    messages.clear();
    EXPECT_FALSE(CDynamicSimsCalibration::ApplyRsfAndSputterRate(*file, 1, {0, 1}, dsims::kInterfaceIndex, {0},
                                                                 settings, messages, nullptr))
        << "interface index -1";
    EXPECT_EQ(messages.at(0), "Please select one interface entry from the table.");
    messages.clear();
    ASSERT_TRUE(
        CDynamicSimsCalibration::ApplyRsfAndSputterRate(*file, 1, {0, 1}, dsims::kMatrixIndex, {3}, settings, messages,
                                                        nullptr));
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(1), 1, 2), "4e+21");
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(1), 0, 2), "1");
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(0), 3, 3), "3e-07") << "row blocks' rate";
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(0), 3, 2), "1") << "not their RSF";
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(1), 1, 0), "P1 [1]");
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(1), 0, 1), "-1");
    EXPECT_EQ(CDynamicSimsCalibration::CycleCellText(*file, *file->GetBlock(1), 9, 4), "N/A");

    // Values of the selected cycle back into the settings.
    SDynamicSimsSettings taken;
    EXPECT_FALSE(CDynamicSimsCalibration::TakeCycleValues(nullptr, {1}, true, true, taken, messages));
    messages.clear();
    EXPECT_FALSE(CDynamicSimsCalibration::TakeCycleValues(file->GetBlock(1), {1, 2}, true, true, taken, messages));
    EXPECT_EQ(messages.at(0), "Please select one Matrix entry from the table.");
    ASSERT_TRUE(CDynamicSimsCalibration::TakeCycleValues(file->GetBlock(1), {1}, true, false, taken, messages));
    EXPECT_EQ(taken.rsf, 4e21);
    EXPECT_EQ(taken.sputter_rate, 1.0);
}

TEST(DynamicSimsCalibration, SurfaceRegionsNeedEightCycles)
{
    auto file = sims_test::ProfileFile({Uniform(std::vector<double>(7, 1.0)), Uniform(std::vector<double>(30, 1.0))});
    EXPECT_EQ(CDynamicSimsCalibration::DefineSurfaceAndBackground(*file, {0, 1}, {}), 1);
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfRegions(), 0);
    const CVamasBlock& b = *file->GetBlock(1);
    ASSERT_EQ(b.GetNumberOfRegions(), 2);
    EXPECT_EQ(b.GetRegion(0)->GetStart(), 2.0);
    EXPECT_EQ(b.GetRegion(0)->GetEnd(), 10.0);
    EXPECT_EQ(b.GetRegion(1)->GetStart(), 19.0);
    EXPECT_EQ(b.GetRegion(1)->GetEnd(), 28.0);
    EXPECT_EQ(b.GetRegion(1)->GetName(), "Background");

    // The question comes at the first block in tile order that has regions:
    // No ends the command there, the blocks before it keep their new regions.
    auto three = sims_test::ProfileFile({Uniform(std::vector<double>(30, 1.0)), Uniform(std::vector<double>(30, 1.0)),
                                         Uniform(std::vector<double>(7, 1.0))});
    three->GetBlock(1)->AddRegion(CQuantRegion(1));
    three->GetBlock(2)->AddRegion(CQuantRegion(1));
    int asked = 0;
    EXPECT_EQ(CDynamicSimsCalibration::DefineSurfaceAndBackground(*three, {0, 1, 2}, [&] { return ++asked, false; }), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(three->GetBlock(0)->GetNumberOfRegions(), 2);
    EXPECT_EQ(three->GetBlock(1)->GetNumberOfRegions(), 1);
    // Yes, asked once: every block loses its regions, a short one gets none.
    EXPECT_EQ(CDynamicSimsCalibration::DefineSurfaceAndBackground(*three, {0, 1, 2}, [&] { return ++asked, true; }), 2);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(three->GetBlock(1)->GetNumberOfRegions(), 2);
    EXPECT_EQ(three->GetBlock(2)->GetNumberOfRegions(), 0);
}
