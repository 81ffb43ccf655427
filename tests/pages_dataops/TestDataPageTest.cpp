// The test data page driven over a file in memory.
#include "pages/dataops/TestDataPage.h"

#include "dataops/NewFileResult.h"
#include "pages/dataops/DataOpsContext.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class CFakeContext : public IDataOpsContext {
public:
    CFakeContext()
    {
        file.SetNumberOfBlocks(2);
        for (int b = 0; b < 2; ++b) {
            CVamasBlock& block = *file.GetBlock(b);
            std::vector<double> y(40);
            for (int j = 0; j < 40; ++j)
                y[static_cast<std::size_t>(j)] = 100.0 + 10.0 * b + (j % 2 ? 5.0 : -5.0);
            vamas_test::FillCounts(block, 280.0, 0.5, y);
            block.SetSampleIdentifier("S");
            block.AddRegion(vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 280.0, 299.5));
            block.CalculateBackground();
        }
    }
    CVamasFile* GetCurrentFile() override { return &file; }
    CVamasBlock* GetActiveBlock() override { return file.GetBlock(0); }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = {0, 1};
        return true;
    }
    std::vector<std::vector<int>> GetTileBlockIndices() override { return {{0, 1}}; }
    const IBlockGrid* GetGrid() override { return nullptr; }
    std::string GetDocumentTitle() override { return "run 1.vms"; }
    bool OpenNewDocument(CNewFileResult& result) override
    {
        opened.push_back(std::move(result.file));
        names.push_back(result.name);
        return true;
    }
    void ApplyToActiveBlock(const std::string& text) override { applied.push_back(text); }
    void FileChanged(bool modified) override { changes += modified ? 1 : 0; }

    CVamasFile file;
    std::vector<std::unique_ptr<CVamasFile>> opened;
    std::vector<std::string> names;
    std::vector<std::string> applied;
    int changes = 0;
};

TEST(TestDataPage, HistoryLinesAndGainOffsetValues)
{
    qx::CHeadlessDesktopScope desktop;
    CFakeContext context;
    CTestDataPage page(&context);
    page.UserClick(CTestDataPage::kPmma + 5);
    page.UserClick(CTestDataPage::kAddNoise);
    page.UserClick(CTestDataPage::kReplaceByEnvelope);
    page.UserSetText(CTestDataPage::kM1, "1.5");
    page.UserSetText(CTestDataPage::kT1, "2");
    page.UserSetText(CTestDataPage::kM2, "10");
    page.UserSetText(CTestDataPage::kT2, "11.25");
    page.UserClick(CTestDataPage::kApply);
    EXPECT_EQ(context.applied, (std::vector<std::string>{"Test 5", "Random Noise", "Replace",
                                                         "rebin 1.5 2 10 11.25 "}));
    EXPECT_EQ(CTestDataPage::s_m1, 1.5);
    CTestDataPage::s_m1 = CTestDataPage::s_m2 = CTestDataPage::s_t1 = 0.15;
    CTestDataPage::s_t2 = 0.0;
}

TEST(TestDataPage, SumsReplicasAndExports)
{
    qx::CHeadlessDesktopScope desktop;
    CFakeContext context;
    CTestDataPage page(&context);
    page.UserClick(CTestDataPage::kSum);
    ASSERT_EQ(context.file.GetNumberOfBlocks(), 3);
    EXPECT_EQ(context.changes, 1);
    page.UserClick(CTestDataPage::kMcData);
    ASSERT_EQ(context.opened.size(), 1u);
    EXPECT_EQ(context.opened[0]->GetNumberOfBlocks(), 200);
    EXPECT_EQ(context.names[0], "run 1_sim");
    page.UserClick(CTestDataPage::kMergeIrregular);
    ASSERT_EQ(context.opened.size(), 2u);
    EXPECT_EQ(context.opened[1]->GetBlock(0)->GetNumberOfCorrespondingVariables(), 2);
    page.UserClick(CTestDataPage::kMergeRegular);
    ASSERT_EQ(context.file.GetNumberOfBlocks(), 4);
    EXPECT_EQ(context.file.GetBlock(3)->GetNumberOfRegions(), 2);

    qxtest::CTempDir dir;
    desktop->QueueSaveFile(dir.Path("images.txt"));
    page.UserClick(CTestDataPage::kWriteAscii);
    std::ifstream in(dir.Path("images.txt"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Number of Images = 2");

    page.UserSetText(CTestDataPage::kM1, "3.5");
    page.UserClick(CTestDataPage::kRegions);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_NE(desktop->Messages().back().find("Increment Scale entered in the Gain field"), std::string::npos);
    CTestDataPage::s_m1 = 0.15;
}

}  // namespace
