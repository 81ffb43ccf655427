// Propagation across files in the running shell: regions copied together
// with a calibration step follow that calibration, so that the copy reads
// back as it was propagated; component error bars from Monte Carlo runs.
#include "ShellFixture.h"

#include "fit/Component.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <array>

#include <filesystem>

namespace {

// Opens the same example twice, as a.vms and b.vms, and propagates from a source block to whatever
// is selected in the open files. Since the files are equal, a block index found in one is valid
// for the other. A test first clears both selections, then selects its target block, and only then
// calls Propagate, which collects its targets from those selections. The results are read from the
// target block, its history and its document.
class PropagationCalibration : public app_sims_test::ShellFixture {
protected:
    bool StartOnTwoExamples()
    {
        std::vector<std::string> files;
        for (const char* name : {"a.vms", "b.vms"}) {
            files.push_back(m_dir.Path(name));
            // copy_file throws when the example is missing or the destination already exists.
            std::filesystem::copy_file(std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms", files.back());
        }
        return Start(files) && DocumentCount() == 2;
    }
    // The index of the first block of `file` that `has` accepts.
    template <typename Has>
    static int FirstBlock(CVamasFile& file, Has has)
    {
        for (int i = 0; i < file.GetNumberOfBlocks(); ++i)
            if (has(*file.GetBlock(i)))
                return i;
        // Callers assert that the index is not negative before they pass it to GetBlock.
        return -1;
    }
    // The worker's steps over the selection of every open file.
    void Propagate(CVamasBlock* source, const std::array<int, CQuorXPSApp::kPropagateOptions>& options)
    {
        const std::vector<CQuorXPSApp::PropagationTarget> targets = m_app.CollectPropagationTargets();
        for (const CQuorXPSApp::PropagationTarget& target : targets)
            m_app.PropagateToTarget(source, options, target);
        // Marking comes after the loop and takes the number of targets handled, here all of them.
        m_app.MarkPropagatedDocuments(targets, static_cast<int>(targets.size()));
    }
};

TEST_F(PropagationCalibration, CopiedRegionsFollowTheCopiedCalibration)
{
    ASSERT_TRUE(StartOnTwoExamples());
    CVamasFile& a = *Doc(0)->GetVamasFile();
    const int index = FirstBlock(a, [](CVamasBlock& b) { return b.GetNumberOfRegions() > 0; });
    ASSERT_GE(index, 0);
    CVamasBlock* source = a.GetBlock(index);
    std::string step = "Calib M = 100 A = 101";
    // Applying the step shifts the source by 101 - 100 = 1; the next line then enters the same
    // text in its history.
    ASSERT_TRUE(CProcessing().ApplyHistoryEntry(step, source));
    source->InsertHistoryEntry(-1, step);

    // A selection left in either browser would add further targets.
    Browser(0).SelectAll(false);
    Browser(1).SelectAll(false);
    Browser(1).SelectBlocks({index}, false);
    Propagate(source, {1, 1, 0, 0, 0, 0, 0, 0});

    CVamasBlock& target = *Doc(1)->GetVamasFile()->GetBlock(index);
    ASSERT_EQ(target.GetNumberOfRegions(), source->GetNumberOfRegions());
    EXPECT_NEAR(target.GetCalibrationShift(), 1.0, 1e-9);
    // Regions copied without following the calibration would lie 1 away from the shifted data.
    for (int r = 0; r < target.GetNumberOfRegions(); ++r)
        EXPECT_NEAR(target.GetRegion(r)->GetShift(), target.GetCalibrationShift(), 1e-9) << r;
    std::string line;
    // History entries count from 0, so the last is at count - 1. One entry has to hold both the
    // calibration and the regions.
    ASSERT_TRUE(target.GetHistoryEntry(target.GetNumberOfHistoryEntries() - 1, line));
    EXPECT_NE(line.find("Calib M = 100 A = 101"), std::string::npos) << line;
    EXPECT_NE(line.find(" Regions"), std::string::npos) << line;
    EXPECT_TRUE(Doc(1)->IsModified());
}

TEST_F(PropagationCalibration, ComponentErrorBarsFromMonteCarloRuns)
{
    ASSERT_TRUE(StartOnTwoExamples());
    CVamasFile& b = *Doc(1)->GetVamasFile();
    const int fitted = FirstBlock(b, [](CVamasBlock& block) { return block.GetNumberOfComponents() > 0; });
    ASSERT_GE(fitted, 0);
    Browser(0).SelectAll(false);
    Browser(1).SelectAll(false);
    Browser(1).SelectBlocks({fitted}, false);
    CVamasBlock& block = *b.GetBlock(fitted);
    // The block is source and target at once, with only the fifth option on.
    Propagate(&block, {0, 0, 0, 0, 1, 0, 0, 0});
    for (int c = 0; c < block.GetNumberOfComponents(); ++c) {
        double area = 0.0, position = 0.0, fwhm = 0.0;
        block.GetComponent(c)->GetParameterErrors(area, position, fwhm);
        // Monte Carlo results are random, so the test asks for errors above the initial 0.0 rather
        // than exact values.
        EXPECT_GT(area, 0.0) << c;
        EXPECT_GT(fwhm, 0.0) << c;
    }
}

}  // namespace
