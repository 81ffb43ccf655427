// The test data page driven over a file in memory.
#include "pages/dataops/TestDataPage.h"

#include "PagesDataOpsTestSupport.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Presses the test data page's buttons and checks where each result goes: a command text passed to
// the context, a change to the blocks of the current file, or a new document handed to the
// context. The Gain and offset fields are stored in static members of CTestDataPage that outlive
// the page, so a test that types into them puts the old values back at its end. Within the last
// test the steps build on each other, because blocks added by one button are counted by the next.
std::unique_ptr<pages_dataops_test::CMemoryContext> FittedContext()
{
    std::vector<std::vector<double>> spectra(2, std::vector<double>(40));
    // The points alternate 5 below and 5 above a level of 100 for block 0 and 110 for block 1, so
    // block 1 starts 105, 115.
    for (int b = 0; b < 2; ++b)
        for (int j = 0; j < 40; ++j)
            spectra[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)] = 100.0 + 10.0 * b + (j % 2 ? 5.0 : -5.0);
    // Forty points from 280 in steps of 0.5 end at 280 + 39 * 0.5 = 299.5, so the region covers
    // the whole spectrum.
    return std::make_unique<pages_dataops_test::CMemoryContext>(spectra, 280.0, 0.5, 280.0, 299.5);
}

TEST(TestDataPage, HistoryLinesAndGainOffsetValues)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = FittedContext();
    auto& context = *owned;
    CTestDataPage page(&context);
    // The button ids run on from kPmma, and the offset becomes the number in the text: 5 gives
    // "Test 5".
    page.UserClick(CTestDataPage::kPmma + 5);
    page.UserClick(CTestDataPage::kAddNoise);
    page.UserClick(CTestDataPage::kReplaceByEnvelope);
    page.UserSetText(CTestDataPage::kM1, "1.5");
    page.UserSetText(CTestDataPage::kT1, "2");
    page.UserSetText(CTestDataPage::kM2, "10");
    page.UserSetText(CTestDataPage::kT2, "11.25");
    page.UserClick(CTestDataPage::kApply);
    // The rebin text lists the fields in the order M1, T1, M2, T2 and ends with a space. The
    // comparison is exact, so that space is part of the expected form.
    EXPECT_EQ(context.applied, (std::vector<std::string>{"Test 5", "Random Noise", "Replace",
                                                         "rebin 1.5 2 10 11.25 "}));
    EXPECT_EQ(CTestDataPage::s_m1, 1.5);
    // Restores the shared fields; otherwise a page made by a later test would start from the
    // numbers typed here.
    CTestDataPage::s_m1 = CTestDataPage::s_m2 = CTestDataPage::s_t1 = 0.15;
    CTestDataPage::s_t2 = 0.0;
}

// The component texts carry the Comp Index selected on the quantification
// sheet (-1, every component, when none is), in the form of the file's scan mode.
// "Set Value" redraws with the scales kept and marks the document; "BG From
// Comps" and "Cr. Spec From Comps" rescale the active tile only.
TEST(TestDataPage, SetValueAndTaggedBackgroundsRedraw)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = FittedContext();
    CTestDataPage page(owned.get());
    page.UserSetText(CTestDataPage::kM1, "7");
    page.UserClick(CTestDataPage::kSetValue);
    const double* y = nullptr;
    int n = 0;
    ASSERT_TRUE(owned->file.GetBlock(1)->GetOrdinateArray(0, n, y));
    // The last point of block 1 was 115 and is now 7, so the value reaches a block other than the
    // active one.
    EXPECT_EQ(y[n - 1], 7.0);
    page.UserClick(CTestDataPage::kBgFromComps);
    page.UserClick(CTestDataPage::kSpecFromComps);
    // The two "tile" entries lack ", modified": these commands redraw the active tile without
    // marking the document.
    EXPECT_EQ(owned->refreshes, (std::vector<std::string>{"redraw, modified", "tile", "tile"}));
    CTestDataPage::s_m1 = 0.15;
}

TEST(TestDataPage, ComponentTextsTakeTheSelectedCompIndex)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = FittedContext();
    auto& context = *owned;
    CTestDataPage page(&context);
    struct Case {
        int selected;
        int scan_mode;
        int button;
        const char* text;
    } cases[] = {
        {-1, 0, CTestDataPage::kReplaceByCompsIndex, "Replace by Comps -1"},
        {2, 0, CTestDataPage::kReplaceByCompsIndex, "Replace by Comps 2"},
        {7, 0, CTestDataPage::kReplaceByDiffComps, "Replace by Derivative Comps 7"},
        {2, 1, CTestDataPage::kReplaceByCompsIndex, "Replace by Irregular Comps 2"},
        {0, 1, CTestDataPage::kReplaceByDiffComps, "Replace by Derivative Irregular Comps 0"},
    };
    // One page serves every case, so the index and the scan mode must be read from the context at
    // each click and not kept from when the page was made. Scan mode 1 puts "Irregular" into the
    // text.
    for (const Case& c : cases) {
        context.comp_index = c.selected;
        context.file.GetExperiment().SetScanMode(c.scan_mode);
        // The texts pile up in the context; clearing them leaves just the one from this click to
        // compare.
        context.applied.clear();
        page.UserClick(c.button);
        EXPECT_EQ(context.applied, std::vector<std::string>{c.text});
    }
}

TEST(TestDataPage, SumsReplicasAndExports)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = FittedContext();
    auto& context = *owned;
    CTestDataPage page(&context);
    page.UserClick(CTestDataPage::kSum);
    ASSERT_EQ(context.file.GetNumberOfBlocks(), 3);
    // Two refreshes follow but only the one for the added block marks the document, so the change
    // counts once.
    EXPECT_EQ(context.changes, 1);
    // The browser lists the new block; the active tile keeps its axis ranges.
    EXPECT_EQ(context.refreshes, (std::vector<std::string>{"blocks, modified", "tile layout"}));
    page.UserClick(CTestDataPage::kMcData);
    ASSERT_EQ(context.opened.size(), 1u);
    // The simulated blocks go into a document of their own; the current file stays at three
    // blocks.
    EXPECT_EQ(context.opened[0]->GetNumberOfBlocks(), 200);
    // The new name is the document title "run 1.vms" without its extension, with "_sim" added.
    EXPECT_EQ(context.names[0], "run 1_sim");
    page.UserClick(CTestDataPage::kMergeIrregular);
    ASSERT_EQ(context.opened.size(), 2u);
    EXPECT_EQ(context.opened[1]->GetBlock(0)->GetNumberOfCorrespondingVariables(), 2);
    page.UserClick(CTestDataPage::kMergeRegular);
    // Three blocks plus this merge make four. The irregular merge before it opened a second
    // document and added nothing here.
    ASSERT_EQ(context.file.GetNumberOfBlocks(), 4);
    // The merged block has as many regions as the tile's two blocks have together, one from each.
    EXPECT_EQ(context.file.GetBlock(3)->GetNumberOfRegions(), 2);

    qxtest::CTempDir dir;
    desktop->QueueSaveFile(dir.Path("images.txt"));
    page.UserClick(CTestDataPage::kWriteAscii);
    std::ifstream in(dir.Path("images.txt"));
    std::string line;
    std::getline(in, line);
    // The file holds four blocks by now, yet the count is 2: the export covers the blocks of the
    // tile, not the whole file.
    EXPECT_EQ(line, "Number of Images = 2");

    page.UserSetText(CTestDataPage::kM1, "3.5");
    page.UserClick(CTestDataPage::kRegions);
    ASSERT_FALSE(desktop->Messages().empty());
    // Looks for a fragment of the latest message, so the wording around it may change without
    // breaking the test.
    EXPECT_NE(desktop->Messages().back().find("Increment Scale entered in the Gain field"), std::string::npos);
    CTestDataPage::s_m1 = 0.15;

    // A merge appends its block and updates every view.
    context.refreshes.clear();
    // Counted afresh, so this step does not depend on how many blocks the earlier ones added.
    const int before = context.file.GetNumberOfBlocks();
    page.UserClick(CTestDataPage::kMerge);
    EXPECT_EQ(context.file.GetNumberOfBlocks(), before + 1);
    EXPECT_EQ(context.refreshes, std::vector<std::string>{"blocks, modified"});
}

}  // namespace
