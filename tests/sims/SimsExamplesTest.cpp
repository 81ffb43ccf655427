// The shipped SIMS examples read back and give what they were made with:
// the implant's dose and RSF, and the ToF spectrum's calibration.
#include "sims/DepthProfileBuilder.h"
#include "processing/ReadVamasFile.h"
#include "sims/DepthProfileStatistics.h"
#include "sims/DynamicSimsCalibration.h"
#include "sims/UnitMassSplit.h"

#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives null unless the reader returns 1, so callers assert on the pointer before using it.
std::unique_ptr<CVamasFile> ReadExample(const char* name)
{
    auto file = std::make_unique<CVamasFile>();
    const std::string path = std::string(QUORXPS_SOURCE_DIR) + "/examples/" + name;
    if (ReadVamasFile(*file, path) != 1)
        return nullptr;
    return file;
}

}  // namespace

TEST(SimsExamples, ImplantProfileCalibratesToItsDose)
{
    auto file = ReadExample("B-implant-in-Si.vms");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    ASSERT_TRUE(file->GetBlock(1)->IsDynamicSimsBlock());

    // Regions, the RSF from the known dose, applied to every cycle of the implant.
    ASSERT_EQ(CDynamicSimsCalibration::DefineSurfaceAndBackground(*file, {1}, {}), 1);
    SDynamicSimsSettings settings;
    settings.dose = 1e15;
    // The rate has to be set before ComputeRsf, which needs a depth scale to set the integrated
    // implant signal against the dose. Further down it is computed again from the crater depth.
    settings.sputter_rate = 1e-7;
    CDynamicSimsCalibration::Messages messages;
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeRsf(*file, 1, false, settings, messages, nullptr));
    EXPECT_NEAR(settings.rsf, 3e22, 3e22 * 0.05) << "the planted RSF within the noise";
    // A crater of 300 nm in cm. With a rate of 1e-7 cm/s this corresponds to 3e-5 / 1e-7 = 300 s
    // of etching.
    settings.depth = 300e-7;
    ASSERT_TRUE(CDynamicSimsCalibration::ComputeSputterRate(*file, {0, 1}, settings));
    EXPECT_NEAR(settings.sputter_rate, 1e-7, 1e-12);
    // Selecting cycle 0 picks the matrix it names, and the values go to the cycles naming the same
    // one. Calibrate reads the RSF from the file's columns, so this step must precede it.
    ASSERT_TRUE(CDynamicSimsCalibration::ApplyRsfAndSputterRate(*file, 1, {0, 1}, dsims::kMatrixIndex, {0}, settings,
                                                                messages, nullptr));

    // The calibrated profile's areal density over the whole depth is the dose.
    auto calibrated = CDepthProfileBuilder::Calibrate(*file, {{0, 1}}, settings, false, false);
    ASSERT_TRUE(calibrated);
    SSimsMarkedBox box;
    box.x1 = 0.0;
    // Beyond the 300 nm crater, so the window runs to the last point.
    box.x2 = 400.0;
    // With an RSF near 3e22 this is about 6e17 atoms/cm3, taken off before integrating.
    box.y = 20.0 / 1e6 * settings.rsf;  // the background count rate as a density
    int n = 0;
    const double *x = nullptr, *y = nullptr, *s = nullptr;
    // The pointers refer to arrays owned by the calibrated file, which must outlive the statistics
    // call.
    calibrated->GetBlock(1)->GetOrdinateArray(0, n, x);
    calibrated->GetBlock(1)->GetOrdinateArray(1, n, y);
    calibrated->GetBlock(1)->GetOrdinateArray(3, n, s);
    const SImplantStatistics stats = CDepthProfileStatistics::Implant(x, y, s, n, box, 1e-7);
    EXPECT_NEAR(stats.areal_density, 1e15, 1e15 * 0.05);
    EXPECT_NEAR(stats.peak_depth, 100.0, 4.0);
}

TEST(SimsExamples, ToFSpectrumSplitsIntoUnitMasses)
{
    auto file = ReadExample("ToF-SIMS-spectrum.vms");
    ASSERT_TRUE(file);
    const CVamasBlock& b = *file->GetBlock(0);
    ASSERT_TRUE(b.IsToFTimeBinSpectrum());
    // Mass to time bin and back must return the same mass, so the two conversions have to be
    // inverses of each other.
    EXPECT_NEAR(b.TimeBinToMass(b.MassToTimeBin(27.97638)), 27.97638, 1e-9);
    std::unique_ptr<CVamasFile> split;
    ASSERT_EQ(CUnitMassSplit::SplitToUnitMassBlocks(*file, b, SUnitMassSplitOptions(), split), 1);
    int first = 0, last = 0;
    ASSERT_TRUE(CUnitMassSplit::MassRange(b, first, last));
    // Both end masses count and masses between them are not skipped: a range of 1 to 100 would
    // give 100 blocks.
    EXPECT_EQ(split->GetNumberOfBlocks(), last - first + 1);
}
