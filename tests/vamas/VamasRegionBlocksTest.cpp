// Regions written as blocks: each region's data as a block of its own.
#include "processing/ReadVamasFile.h"
#include "quant/QuantRegion.h"
#include "vamas/VamasFile.h"
#include "VamasTestSupport.h"
#include "settings/Settings.h"

#include <cmath>

using namespace vamas_test;

namespace {

// Block 0: 100 points from 100 eV in steps of 0.1, values 0..99 and
// 1234567..1234666 (more digits than six), with the regions given; block 1:
// the same without regions.
void VamasRegionBlocksMakeFile(CVamasFile& file, const std::vector<std::pair<double, double>>& regions)
{
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(2);
    for (int i = 0; i < 2; ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetSpeciesLabel("C");
        b.SetTransitionLabel("1s");
        // Binding energy is the source energy minus the kinetic energy; the binding energy test
        // relies on this value.
        b.SetSourceEnergy(1486.6);
        b.SetNumberOfCorrespondingVariables(2);
        b.InitialiseOrdinates(100);
        for (int k = 0; k < 2; ++k) {
            int n = 0;
            double* y = nullptr;
            b.GetOrdinateArray(k, n, y);
            // The value tells the point: point 10 is 10 in variable 0 and 1234577 in variable 1,
            // so the tests can see from a value which point was written.
            for (int p = 0; p < n; ++p)
                y[p] = p + 1234567 * k;
        }
        b.SetAbscissaStart(100.0);
        b.SetAbscissaIncrement(0.1);
        b.SetExperimentalVariableValue(0.0);
    }
    int count = 0;
    for (const auto& [start, end] : regions) {
        CQuantRegion r(1);
        // Names count up from R0 in the order given, which lets a test match each written block to
        // its region.
        r.SetName("R" + std::to_string(count++));
        r.SetParameter(CQuantRegion::PARAM_START, start);
        r.SetParameter(CQuantRegion::PARAM_END, end);
        file.GetBlock(0)->AddRegion(r);
    }
}

std::vector<double> VamasRegionBlocksValues(const CVamasBlock& b, int k)
{
    int n = 0;
    const double* y = nullptr;
    b.GetOrdinateArray(k, n, y);
    return std::vector<double>(y, y + n);
}

}  // namespace

TEST(VamasRegionBlocks, EachRegionBecomesABlockOfItsData)
{
    CScopedSettings settings;
    CScratchDir dir;
    struct Case {
        double scale;
        int points;
        double increment;
        double first, last;  // of variable 0
    } cases[] = {{1.0, 40, 0.1, 10, 49}, {0.5, 79, 0.05, 10, 49}, {3.0, 14, 0.3, 10, 49}};
    for (const Case& c : cases) {
        CVamasFile file;
        VamasRegionBlocksMakeFile(file, {{100.95, 104.95}, {102.05, 103.55}, {100.0, 100.55}});
        ASSERT_TRUE(file.SaveRegionsAsBlocks(dir / "regions.vms", c.scale).Ok());
        CVamasFile back;
        ASSERT_EQ(ReadVamasFile(back, dir / "regions.vms"), 1) << back.GetLastError();
        // Three regions in block 0 give three blocks; block 1 has no regions and adds none.
        ASSERT_EQ(back.GetNumberOfBlocks(), 3);
        const CVamasBlock& b = *back.GetBlock(0);
        // The region's name takes the place of the species label, and the old species and
        // transition move together into the transition label.
        EXPECT_EQ(b.m_species_label, "R0");
        EXPECT_EQ(b.m_transition_label, "C 1s");
        EXPECT_EQ(b.GetAbscissaLabel(), "Kinetic Energy");
        // The block starts at its first data point, not at the region limit of 100.95.
        EXPECT_DOUBLE_EQ(b.m_abscissa_start, 101.0);
        EXPECT_DOUBLE_EQ(b.m_abscissa_increment, c.increment) << c.scale;
        EXPECT_EQ(b.GetNumberOfCorrespondingVariables(), 2);
        // The limits stored for variable 1 read back as 0 and 1. They are not the range of its
        // data, which starts at 1234577.
        EXPECT_EQ(b.GetMinimumOrdinateValue(1), 0.0);
        EXPECT_EQ(b.GetMaximumOrdinateValue(1), 1.0);
        const std::vector<double> v = VamasRegionBlocksValues(b, 0);
        ASSERT_EQ(static_cast<int>(v.size()), c.points) << c.scale;
        EXPECT_DOUBLE_EQ(v.front(), c.first);
        EXPECT_NEAR(v.back(), c.scale == 3.0 ? 49.0 : c.last, 1e-9) << c.scale;
        // Counts keep every digit, resampled ones too.
        EXPECT_EQ(VamasRegionBlocksValues(b, 1).front(), 1234577.0);
        if (c.scale == 0.5) {
            // Points between the stored ones are interpolated in a straight line: halfway from 10
            // to 11 is 10.5, and the next point is the stored 11 again. In variable 1 the half has
            // to survive behind seven digits, so a save with six digits would fail here.
            EXPECT_NEAR(v[1], 10.5, 1e-9);
            EXPECT_NEAR(v[2], 11.0, 1e-9);
            EXPECT_EQ(VamasRegionBlocksValues(b, 1)[1], 1234577.5);
        }
        EXPECT_EQ(back.GetBlock(2)->m_species_label, "R2");
    }
}

TEST(VamasRegionBlocks, BindingEnergyBlocksStartAtTheRegionsLowestBindingEnergy)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    VamasRegionBlocksMakeFile(file, {});
    CVamasBlock& b = *file.GetBlock(0);
    b.SetBindingEnergyDisplay(1);
    // With a source of 1486.6 the first point is at binding energy 100, and the negative increment
    // makes binding energy rise from point to point. The limits below are binding energies too,
    // since the display is switched to them.
    b.SetAbscissaStart(1386.6);  // stored KE descending from here: BE 100 .. 109.9
    b.SetAbscissaIncrement(-0.1);
    CQuantRegion r(1);
    r.SetParameter(CQuantRegion::PARAM_START, 100.95);
    r.SetParameter(CQuantRegion::PARAM_END, 104.95);
    b.AddRegion(r);
    ASSERT_TRUE(file.SaveRegionsAsBlocks(dir / "be.vms", 1.0).Ok());
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "be.vms"), 1);
    EXPECT_EQ(back.GetBlock(0)->GetAbscissaLabel(), "Kinetic Energy");
    // The first point inside the region is number 10, with binding energy 101.0 and kinetic energy
    // 1385.6. The start written is the binding energy, while the label stays "Kinetic Energy".
    EXPECT_NEAR(back.GetBlock(0)->m_abscissa_start, 101.0, 1e-9);
}

// Three ways to end without a result: no region at all, which has its own kind and no error text;
// a region that reaches to 120 although the data stop at 109.9; and an increment scale that is
// refused as too small. The target exists beforehand, and its text must still be there afterwards.
TEST(VamasRegionBlocks, FailuresLeaveNoFileBehind)
{
    using Kind = qx::FileResultKind;
    struct Case {
        std::vector<std::pair<double, double>> regions;
        double scale;
        const char* error;
        Kind kind;
    } cases[] = {
        {{}, 1.0, "", Kind::kNothingWritten},
        {{{100.95, 120.0}}, 1.0, "Bad region definition. Check region limits?", Kind::kFormat},
        {{{100.95, 104.95}}, 0.005, "Error: increment scale is too small.", Kind::kFormat},
    };
    for (const Case& c : cases) {
        CScopedSettings settings;
        CScratchDir dir;
        WriteText(dir / "regions.vms", "old");
        CVamasFile file;
        VamasRegionBlocksMakeFile(file, c.regions);
        const qx::CFileResult saved = file.SaveRegionsAsBlocks(dir / "regions.vms", c.scale);
        EXPECT_FALSE(saved.Ok());
        EXPECT_EQ(file.GetLastError(), c.error);
        EXPECT_EQ(ReadText(dir / "regions.vms"), "old");
        // The words to show are the save's own, here the last-error text.
        EXPECT_EQ(saved.kind, c.kind) << c.error;
        EXPECT_EQ(saved.reason, c.error);
        // The output path is filled in only when a file was written, so a caller cannot take the
        // old file for the new one.
        EXPECT_EQ(saved.output, "");
    }
}

// A target that cannot be written: the reason says so, for the caller to
// show, and an existing file keeps its text.
TEST(VamasRegionBlocks, ATargetThatCannotBeWrittenGivesTheReasonToShow)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    VamasRegionBlocksMakeFile(file, {{100.95, 104.95}});
    // The folder itself does not exist, so no file can be created in it; the reason names the
    // folder, not the file.
    const qx::CFileResult missing = file.SaveRegionsAsBlocks(dir / "missing/regions.vms", 1.0);
    EXPECT_EQ(missing.kind, qx::FileResultKind::kCannotCreate);
    EXPECT_EQ(missing.reason, "Error writing VAMAS file: cannot create a file in " + (dir / "missing") +
                                  ": No such file or directory");

    const std::string locked = dir / "locked.vms";
    WriteText(locked, "keep");
    // Replaces the permissions with read bits alone, so that the file exists but may not be
    // written.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const qx::CFileResult read_only = file.SaveRegionsAsBlocks(locked, 1.0);
    EXPECT_EQ(read_only.kind, qx::FileResultKind::kReadOnly);
    EXPECT_EQ(read_only.reason, "Error writing File: File not saved!\nFile could be read-only?");
    EXPECT_EQ(ReadText(locked), "keep");

    // The same object saves after two failures, and the reason is empty again: nothing of the
    // earlier errors may show in a successful result.
    const qx::CFileResult saved = file.SaveRegionsAsBlocks(dir / "regions.vms", 1.0);
    EXPECT_EQ(saved.kind, qx::FileResultKind::kDone);
    EXPECT_EQ(saved.output, dir / "regions.vms");
    EXPECT_EQ(saved.reason, "");
}
