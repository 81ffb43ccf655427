// The unit-mass split of calibrated ToF time-bin spectra; windows against
// tests/tools/sims_depth_profile_reference.py.
#include "sims/MassSpectraFromTimeBins.h"
#include "sims/UnitMassSplit.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

namespace {

// A time-bin spectrum of n channels, mass = alpha t^2 + beta t + gamma,
// counts (7919 t) mod 13 in the first variable and t in the second.
std::unique_ptr<CVamasFile> ToFFile(int n, double alpha, double beta, double gamma)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(1);
    CVamasBlock& b = *file->GetBlock(0);
    b.SetTechnique(kTechniqueSIMS);
    b.SetBlockIdentifier("spectrum");
    b.SetSampleIdentifier("wafer");
    b.SetAbscissaLabel("Time Bin");
    // Start 0 and step 1 make the channel index equal to the time bin, so the tests can compare
    // window limits with array indices directly.
    b.SetAbscissaStart(0.0);
    b.SetAbscissaIncrement(1.0);
    b.SetNumberOfCorrespondingVariables(2);
    b.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    b.SetCorrespondingVariable(1, "Channel", kUnitsDimensionless);
    b.SetNumberOfExperimentalVariables(1);
    // The value 7 differs from the masses checked below, so a copied variable cannot be mistaken
    // for one replaced by the mass.
    b.SetExperimentalVariableValueAt(0, 7.0);
    b.AllocateOrdinates(n);
    int count = 0;
    double* y = nullptr;
    double* t = nullptr;
    // Both pointers are fetched after AllocateOrdinates, since they point into the block's own
    // arrays and the loop fills them in place.
    b.GetOrdinateArray(0, count, y);
    b.GetOrdinateArray(1, count, t);
    for (int i = 0; i < n; ++i) {
        // 7919 leaves 2 when divided by 13, so the counts run 0, 2, 4 up to 12, then 1, 3 and so
        // on, repeating every 13 channels. They are whole numbers, so their sums are exact in a
        // double.
        y[i] = static_cast<double>((7919LL * i) % 13);
        // Each point carries its own channel number, so a block cut out of the spectrum shows
        // where it came from.
        t[i] = i;
    }
    b.SetToFMassCalibration(alpha, beta, gamma);
    return file;
}

}  // namespace

TEST(UnitMassSplit, WindowsMatchNumpy)
{
    // Channel 0 lies at mass 0.4 and channel 69999 at about 489.99 + 70.00 + 0.4 = 560.4, so the
    // whole masses inside are 1 to 560.
    auto file = ToFFile(70000, 1e-7, 1e-3, 0.4);
    const CVamasBlock& b = *file->GetBlock(0);
    ASSERT_TRUE(b.IsToFTimeBinSpectrum());
    int first = 0, last = 0;
    ASSERT_TRUE(CUnitMassSplit::MassRange(b, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 560);
    // The limits are channels and both belong to the window: 501 channels at mass 5, 286 at 50 and
    // 92 at 500. They shrink because a channel spans 2 alpha t + beta in mass, which grows with t.
    const struct {
        int mass, lo, hi;
    } cases[] = {{5, 3172, 3672}, {50, 17682, 17967}, {500, 65813, 65904}};
    for (const auto& c : cases) {
        int lo = 0, hi = 0;
        CUnitMassSplit::MassWindow(b, c.mass, SUnitMassSplitOptions(), lo, hi);
        EXPECT_EQ(lo, c.lo) << c.mass;
        EXPECT_EQ(hi, c.hi) << c.mass;
    }
    // An offset of 20 % of a half-width of 0.5 u moves mass 28's window to 27.6 .. 28.6 u.
    SUnitMassSplitOptions shifted;
    shifted.offset_percent = 20.0;
    // The half-width is this factor times the calibration slope at the mass, so dividing 0.5 by
    // the slope at 28 gives exactly 0.5 u. The offset of 20 % is then 0.1 u, and 28.1 - 0.5 and
    // 28.1 + 0.5 are the limits below.
    shifted.dm_factor = 0.5 / b.MassCalibrationSlope(static_cast<int>(b.MassToTimeBin(28.0)));
    int lo = 0, hi = 0;
    CUnitMassSplit::MassWindow(b, 28, shifted, lo, hi);
    EXPECT_EQ(lo, static_cast<int>(b.MassToTimeBin(27.6)));
    EXPECT_EQ(hi, static_cast<int>(b.MassToTimeBin(28.6)));
}

TEST(UnitMassSplit, MassRangeExcludesTheEnds)
{
    const int n = 1000;
    const double alpha = 1e-9, gamma = 3.7;
    // Solves the calibration for beta so that the last channel, t = 999, lies at mass 120. The
    // first lies at gamma = 3.7.
    const double beta = (120.0 - gamma - alpha * (n - 1) * (n - 1)) / (n - 1);
    auto file = ToFFile(n, alpha, beta, gamma);
    int first = 0, last = 0;
    ASSERT_TRUE(CUnitMassSplit::MassRange(*file->GetBlock(0), first, last));
    EXPECT_EQ(first, 4);
    // Mass 120 falls on the last channel itself and is left out, so the range stops at 119.
    EXPECT_EQ(last, 119);
    // A single channel spans no masses, so there is no range, and the split below returns 0
    // without creating a file.
    auto one = ToFFile(1, alpha, beta, gamma);
    EXPECT_FALSE(CUnitMassSplit::MassRange(*one->GetBlock(0), first, last));
    std::unique_ptr<CVamasFile> out;
    EXPECT_EQ(CUnitMassSplit::SplitToUnitMassBlocks(*one, *one->GetBlock(0), SUnitMassSplitOptions(), out), 0);
    EXPECT_FALSE(out);
}

TEST(UnitMassSplit, BlocksOfTimeBinsOrRebinnedMasses)
{
    auto file = ToFFile(70000, 1e-7, 1e-3, 0.4);
    const CVamasBlock& source = *file->GetBlock(0);
    SUnitMassSplitOptions options;
    options.rebin = false;
    std::unique_ptr<CVamasFile> out;
    ASSERT_EQ(CUnitMassSplit::SplitToUnitMassBlocks(*file, source, options, out), 1);
    // One block for each mass from 1 to 560, none skipped, so mass m is at index m - 1 and block
    // 49 holds mass 50.
    ASSERT_EQ(out->GetNumberOfBlocks(), 560);
    const CVamasBlock& m50 = *out->GetBlock(49);
    EXPECT_EQ(m50.GetBlockIdentifier(), "50 amu");
    std::string text;
    m50.GetSpeciesLabel(text);
    EXPECT_EQ(text, "50");
    EXPECT_EQ(m50.GetExperimentalVariableValueAt(0), 7.0) << "a row: the source's value";
    EXPECT_EQ(m50.GetSampleIdentifier(), "wafer");
    EXPECT_EQ(m50.GetAbscissaLabel(), "Time Bin");
    EXPECT_TRUE(m50.IsToFTimeBinSpectrum()) << "keeps the calibration";
    EXPECT_EQ(m50.GetAbscissaStart(), 17682.0);
    // Both limits belong to the window, hence the + 1: 286 points.
    ASSERT_EQ(m50.GetPointsPerOrdinate(), 17967 - 17682 + 1);
    int n = 0;
    const double* channel = nullptr;
    m50.GetOrdinateArray(1, n, channel);
    EXPECT_EQ(channel[0], 17682.0) << "every variable copied";
    std::string label;
    e_units units = kUnitsDimensionless;
    out->GetExperiment().GetExperimentalVariable(0, label, units);
    EXPECT_EQ(label, "AMU");

    // The next call puts its result into the same pointer, so m50 and channel, which belong to the
    // first result, are not read after this point.
    options.rebin = true;
    // Without the row option the experimental variable becomes the mass, 50 instead of 7, and the
    // species stays the source's identifier instead of "50".
    options.row = false;
    ASSERT_EQ(CUnitMassSplit::SplitToUnitMassBlocks(*file, source, options, out), 1);
    const CVamasBlock& r50 = *out->GetBlock(49);
    EXPECT_EQ(r50.GetAbscissaLabel(), "Mass");
    EXPECT_FALSE(r50.IsToFTimeBinSpectrum());
    EXPECT_EQ(r50.GetExperimentalVariableValueAt(0), 50.0);
    r50.GetSpeciesLabel(text);
    EXPECT_EQ(text, "spectrum");
    double sum = 0.0, expected = 0.0;
    const double* y = nullptr;
    r50.GetOrdinateArray(0, n, y);
    for (int i = 0; i < n; ++i)
        sum += y[i];
    // Sums the source counts over the same window with both limits included, to compare with the
    // rebinned block.
    for (int t = 17682; t <= 17967; ++t)
        expected += static_cast<double>((7919LL * t) % 13);
    EXPECT_NEAR(sum, expected, 1e-9) << "the summed spectrum keeps every count";
}

TEST(UnitMassSplit, NarrowWindowsAreSkipped)
{
    // About 2 u per channel: most windows hold one channel.
    auto file = ToFFile(300, 1e-6, 2.0, 0.1);
    std::unique_ptr<CVamasFile> out;
    std::vector<int> skipped;
    // The call succeeds even though masses are left out; their numbers are returned in skipped.
    ASSERT_EQ(CUnitMassSplit::SplitToUnitMassBlocks(*file, *file->GetBlock(0), SUnitMassSplitOptions(), out, &skipped), 1);
    // Without a skipped mass the checks below would say nothing about narrow windows.
    ASSERT_FALSE(skipped.empty());
    for (int k = 0; k < out->GetNumberOfBlocks(); ++k)
        EXPECT_GE(out->GetBlock(k)->GetPointsPerOrdinate(), 2);
    int first = 0, last = 0;
    CUnitMassSplit::MassRange(*file->GetBlock(0), first, last);
    // Each mass in the range is accounted for once, either as a block or as a skipped entry.
    EXPECT_EQ(out->GetNumberOfBlocks() + static_cast<int>(skipped.size()), last - first + 1);
}

TEST(UnitMassSplit, TitlesAndMessages)
{
    std::string path;
    // The folder and the extension are dropped from the title, for backslashes as well as slashes,
    // and the path adds ".vms" to that title.
    EXPECT_EQ(CUnitMassSplit::ResultTitle("C:\\data\\run.vms", &path), "run_unit_amu");
    EXPECT_EQ(path, "run_unit_amu.vms");
    EXPECT_EQ(CUnitMassSplit::ResultTitle("/home/x.y/run"), "run_unit_amu") << "a dot in a folder name";
    auto file = ToFFile(10, 1e-7, 1e-3, 0.4);
    // The text is built from the block and sample identifiers alone; this block does have a
    // calibration.
    EXPECT_EQ(CUnitMassSplit::NotTimeBinMessage(*file->GetBlock(0)),
              "No valid time-to-mass calibration available.\nspectrum : wafer");
}

TEST(MassSpectraFromTimeBins, ChecksBeforeRebinning)
{
    // Both limits are inclusive: 100 is the smallest number of bins accepted and 2000001 the
    // largest.
    EXPECT_FALSE(CMassSpectraFromTimeBins::IsValidBinCount(99));
    EXPECT_TRUE(CMassSpectraFromTimeBins::IsValidBinCount(100));
    EXPECT_TRUE(CMassSpectraFromTimeBins::IsValidBinCount(2000000));
    EXPECT_TRUE(CMassSpectraFromTimeBins::IsValidBinCount(2000001));
    EXPECT_FALSE(CMassSpectraFromTimeBins::IsValidBinCount(2000002));
    EXPECT_EQ(CMassSpectraFromTimeBins::RememberedViewBins(), 250000);

    auto file = ToFFile(5000, 1e-7, 1e-3, 0.4);
    std::unique_ptr<CVamasFile> out;
    std::string message;
    // 99 bins are refused before any work is done, so out is still null.
    EXPECT_FALSE(CMassSpectraFromTimeBins::FromBlock("run.vms", *file, *file->GetBlock(0), 99, out, message));
    EXPECT_FALSE(out);
    ASSERT_TRUE(CMassSpectraFromTimeBins::FromBlock("run.vms", *file, *file->GetBlock(0), 1000, out, message));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumberOfBlocks(), 3);

    // With alpha 0 the mass would be simply t, and such a calibration counts as not valid.
    file->GetBlock(0)->SetToFMassCalibration(0.0, 1.0, 0.0);
    // out still holds the result of the successful call, so from here on only the return value and
    // the message are checked.
    EXPECT_FALSE(CMassSpectraFromTimeBins::FromBlock("run.vms", *file, *file->GetBlock(0), 1000, out, message));
    EXPECT_EQ(message, "No valid time-to-mass calibration available.");
    // For a selection the message also names the block concerned on a second line.
    EXPECT_FALSE(CMassSpectraFromTimeBins::FromSelection("run.vms", *file, {file->GetBlock(0)}, 1000, out, message));
    EXPECT_EQ(message, "No valid time-to-mass calibration available.\nspectrum");
}
