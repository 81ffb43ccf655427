// The calculator page over a file in memory: its buttons open the results
// of the spectrum operations, write the status line and run the block
// calculator from the expression dialog.
#include "pages/calculator/CalcSpectra.h"

#include "dataops/NewFileResult.h"
#include "pages/calculator/CalcExpression.h"
#include "pages/calculator/CalculatorContext.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

namespace {

class CMemoryContext : public ICalculatorContext {
public:
    CMemoryContext()
    {
        file.SetPath("/data/run1.vms");
        file.GetExperiment().SetExperimentalVariable("Exp Variable", kUnitsDimensionless);
        file.SetNumberOfBlocks(3);
        const std::vector<std::vector<double>> values = {{1, 2, 3, 4}, {4, 3, 2, 1}, {1, 1, 2, 2}};
        for (int i = 0; i < 3; ++i)
            vamas_test::FillCounts(*file.GetBlock(i), 10.0, 1.0, values[static_cast<std::size_t>(i)], 1);
    }
    CVamasFile* GetCurrentFile() override { return &file; }
    bool GetActiveTileBlockIndices(std::vector<int>& blocks) override
    {
        blocks = tile;
        return true;
    }
    std::vector<int> GetSelectedBlocks() override { return selected; }
    std::vector<int> GetSelectedBlocksByColumn() override { return by_column; }
    std::string GetDocumentTitle() override { return "run1.vms"; }
    bool OpenNewDocument(CNewFileResult& result) override
    {
        opened.push_back(std::move(result.file));
        names.push_back(result.name);
        return true;
    }

    CVamasFile file;
    std::vector<int> tile;
    std::vector<int> selected;
    std::vector<int> by_column;
    std::vector<std::unique_ptr<CVamasFile>> opened;
    std::vector<std::string> names;
};

TEST(CalcSpectra, ButtonsOpenTheirResultsOrWriteTheStatusLine)
{
    qx::CHeadlessDesktopScope desktop;
    CMemoryContext context;
    CCalcSpectra page(&context);

    context.tile = {0, 1};
    page.UserClick(CCalcSpectra::kRotateSpectra);
    EXPECT_EQ(page.m_status, "Error: Please load three spectra into the active tile.");
    EXPECT_TRUE(context.opened.empty());

    context.tile = {0, 1, 2};
    page.UserClick(CCalcSpectra::kRotateSpectra);
    ASSERT_EQ(context.opened.size(), 1u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 3);

    // Three spectra: the 231 mixtures; two: the series in steps of 0.1 %.
    page.UserClick(CCalcSpectra::kInterpolateSpectra);
    ASSERT_EQ(context.opened.size(), 2u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 231);
    context.tile = {0, 1};
    page.UserClick(CCalcSpectra::kDifferenceSpectra);
    ASSERT_EQ(context.opened.size(), 3u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 1001);

    // One spectrum: copies only when the user says Yes.
    context.tile = {2};
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.UserClick(CCalcSpectra::kInterpolateSpectra);
    EXPECT_EQ(context.opened.size(), 3u);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CCalcSpectra::kInterpolateSpectra);
    ASSERT_EQ(context.opened.size(), 4u);
    EXPECT_EQ(context.names.back(), "run1_copy.vms");

    context.selected = {2, 0};
    page.UserClick(CCalcSpectra::kHistogram);
    ASSERT_EQ(context.opened.size(), 5u);
    EXPECT_EQ(context.names.back(), "run1_histogram");

    context.by_column = {0, -1, 1, 2, -1};
    page.UserClick(CCalcSpectra::kNoBinsSelected);
    ASSERT_EQ(context.opened.size(), 6u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 2);
    EXPECT_EQ(page.m_status, "Error: Please load more than one spectrum into the active tile.");
    context.by_column = {};
    page.UserClick(CCalcSpectra::kRebinSelected);
    EXPECT_EQ(context.opened.size(), 6u);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_NE(desktop->Messages().back().find("Please selected VAMAS blocks in Right-Hand Pane."), std::string::npos);
}

TEST(CalcSpectra, ExpressionRunsTheBlockCalculatorAndKeepsTheText)
{
    qx::CHeadlessDesktopScope desktop;
    CMemoryContext context;
    CCalcSpectra page(&context);
    CCalcSpectra::s_expression.clear();

    // Cancel keeps the typed text for the next time.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, "vb0 + vb1");
        d.Click(qx::IDCANCEL);
    });
    page.UserClick(CCalcSpectra::kExpression);
    EXPECT_TRUE(context.opened.empty());
    EXPECT_EQ(CCalcSpectra::s_expression, "vb0 + vb1");

    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, "vb0 + vb1\nvb2 * 2");
        d.Click(qx::IDOK);
    });
    page.UserClick(CCalcSpectra::kExpression);
    EXPECT_EQ(CCalcSpectra::s_expression, "vb0 + vb1\r\nvb2 * 2");
    ASSERT_EQ(context.opened.size(), 1u);
    EXPECT_EQ(context.opened.back()->GetNumberOfBlocks(), 2);
    EXPECT_EQ(context.names.back().substr(context.names.back().size() - 5), "_CALC");

    // A line naming a missing block: the message ends with the line, the
    // file is unchanged and nothing opens.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CCalcExpression::kEditId, "vb0 / vb7");
        d.Click(qx::IDOK);
    });
    page.UserClick(CCalcSpectra::kExpression);
    EXPECT_EQ(context.opened.size(), 1u);
    ASSERT_FALSE(desktop->Messages().empty());
    EXPECT_NE(desktop->Messages().back().find("An Error occured whilst calculating expression.\nvb0 / vb7"),
              std::string::npos);
    EXPECT_EQ(context.file.GetNumberOfBlocks(), 3);
}

TEST(CalcExpression, CaptionAndTextComeBackWithCrLf)
{
    qx::CHeadlessDesktopScope desktop;
    CCalcExpression dialog;
    EXPECT_EQ(dialog.GetCaption(), "VAMAS Block Expression");
    dialog.m_caption = "Image Calculator";
    dialog.m_expression_text = "vb1\r\nvb2";
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CCalcExpression::kEditId), "vb1\r\nvb2");
        d.Click(qx::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDCANCEL);
    EXPECT_EQ(dialog.GetCaption(), "Image Calculator");
    EXPECT_EQ(dialog.m_expression_text, "vb1\r\nvb2");
}

}  // namespace
