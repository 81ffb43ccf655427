// The data editor page over a file in memory.
#include "pages/dataops/DataEditor.h"

#include "PagesDataOpsTestSupport.h"
#include "browser/dialogs/EditSourceFieldsDlg.h"
#include "pages/dataops/DataEditorDlg.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the data editor page over two equal in-memory spectra and checks both sets of ordinates a
// block keeps, the working values and the original ones, since some commands change just one of
// them. The page works through a raw pointer to the context, so the context is created first and
// outlives it. Clicks run their dialogs and questions before returning, which is why answers are
// queued ahead. What a command asked of the view is read back from the context's refreshes and
// changes.
std::unique_ptr<pages_dataops_test::CMemoryContext> SpikeContext()
{
    // The values climb by one except at index 5, where 500 stands in place of 15; removing the
    // spike should therefore bring back 15, midway between 14 and 16. With start 0 and step 1 the
    // region from 4 to 8 has the spike inside it.
    const std::vector<double> y = {10, 11, 12, 13, 14, 500, 16, 17, 18, 19, 20};
    return std::make_unique<pages_dataops_test::CMemoryContext>(std::vector<std::vector<double>>{y, y}, 0.0, 1.0, 4.0,
                                                                8.0);
}

std::vector<double> Values(const CVamasBlock& block, bool original = false)
{
    const double* y = nullptr;
    int n = 0;
    // The flag chooses which array is read, and a failed read gives an empty vector. Callers index
    // the result directly, so they depend on the block having data.
    if (original ? !block.GetOriginalOrdinateArray(0, n, y) : !block.GetOrdinateArray(0, n, y))
        return {};
    // Copies the values, so a result kept from before a command can be compared with the block
    // afterwards.
    return std::vector<double>(y, y + n);
}

TEST(DataEditor, ListsTheActiveBlockAndEditsValues)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = SpikeContext();
    auto& context = *owned;
    CDataEditor page(&context);
    page.RefreshList();
    qx::CListCtrl& list = page.List(CDataEditor::kList);
    ASSERT_EQ(list.GetItemCount(), 11);
    EXPECT_EQ(list.GetItemText(5, 0), "5");
    EXPECT_EQ(list.GetItemText(5, 1), "500");
    // "Abscissa" takes a fifth of the list's width, "Ordinate" three fifths.
    const int width = std::max(list.GetClientSize().cx, 100);
    // The expected width has a floor of 100, so a very narrow list still gets columns of 20 and
    // 60.
    EXPECT_EQ(list.GetColumnWidth(0), width / 5);
    EXPECT_EQ(list.GetColumnWidth(1), width * 3 / 5);

    // A right click on a row edits its value; text that is no number changes nothing.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CDataEditorDlg::kOrdinate, "42.5");
        // With this box ticked the edit goes to the original values as well as the working ones,
        // so both checks below expect 42.5.
        d.Click(CDataEditorDlg::kChangeRawData);
        d.Click(qx::IDOK);
    });
    list.Click(list.GetItemRect(3).CenterPoint(), qx::ListMouse::RightDown);
    EXPECT_EQ(Values(*context.file.GetBlock(0))[3], 42.5);
    EXPECT_EQ(Values(*context.file.GetBlock(0), true)[3], 42.5);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CDataEditorDlg::kOrdinate, "abc");
        d.Click(qx::IDOK);
    });
    list.Click(list.GetItemRect(2).CenterPoint(), qx::ListMouse::RightDown);
    EXPECT_EQ(Values(*context.file.GetBlock(0))[2], 12.0);
    // The text is read as "%lg": a number followed by other text gives the number.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(CDataEditorDlg::kOrdinate, " 7.25 counts");
        d.Click(qx::IDOK);
    });
    list.Click(list.GetItemRect(2).CenterPoint(), qx::ListMouse::RightDown);
    EXPECT_EQ(Values(*context.file.GetBlock(0))[2], 7.25);
    // The raw data box was not clicked this time, so the original keeps 12. The tick from the
    // first edit is not carried over to later ones.
    EXPECT_EQ(Values(*context.file.GetBlock(0), true)[2], 12.0);
}

TEST(DataEditor, SpikesAndReversal)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = SpikeContext();
    auto& context = *owned;
    CDataEditor page(&context);
    page.UserClick(CDataEditor::kRemoveSpikes);
    // Only the working values are repaired here; the original still holds 500, which leaves a
    // spike for the raw command to remove.
    EXPECT_NEAR(Values(*context.file.GetBlock(0))[5], 15.0, 1e-9);
    EXPECT_EQ(Values(*context.file.GetBlock(0), true)[5], 500.0);
    // The raw command asks first, and No must leave the original values alone.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    page.UserClick(CDataEditor::kRemoveSpikesRaw);
    EXPECT_EQ(Values(*context.file.GetBlock(0), true)[5], 500.0);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CDataEditor::kRemoveSpikesRaw);
    EXPECT_NEAR(Values(*context.file.GetBlock(0), true)[5], 15.0, 1e-9);

    // "Reverse ..." answered No changes nothing; Yes twice restores the order.
    const std::vector<double> before = Values(*context.file.GetBlock(1));
    desktop->QueueAnswer(qx::MsgAnswer::No);
    // The reversal is checked on block 1 while block 0 is the active one, so it has to reach the
    // other blocks of the tile too.
    page.UserClick(CDataEditor::kReverse);
    EXPECT_EQ(Values(*context.file.GetBlock(1)), before);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CDataEditor::kReverse);
    // The two ends of the spectrum differ, 10 and 20, so a reversal that did nothing would be
    // noticed.
    EXPECT_EQ(Values(*context.file.GetBlock(1)).front(), before.back());
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    page.UserClick(CDataEditor::kReverse);
    EXPECT_EQ(Values(*context.file.GetBlock(1)), before);
}

// Edits redraw the view with the tiles' scales kept; the commands that lay
// the active tile out again say so; the document is marked as each says.
TEST(DataEditor, WhatEachCommandRedraws)
{
    qx::CHeadlessDesktopScope desktop;
    // The answers are queued in order before the click and stay empty for a command that asks
    // nothing. The refresh text is the one CMemoryContext::Changed builds, with ", modified" added
    // when the document is marked.
    struct Case {
        int button;
        std::vector<qx::MsgAnswer> answers;
        const char* refresh;
    };
    // "Subtract all" is answered No and still lays the tile out and marks the document, so No
    // there selects a variant and does not cancel the command.
    const Case cases[] = {
        {CDataEditor::kRemoveSpikes, {}, "redraw"},
        {CDataEditor::kRemoveSpikesRaw, {qx::MsgAnswer::Yes}, "redraw, modified"},
        {CDataEditor::kRemoveSatellites, {}, "redraw, modified"},
        {CDataEditor::kRemoveSatellitesRaw, {}, "tile layout, modified"},
        {CDataEditor::kSatelliteSubtractAll, {qx::MsgAnswer::No}, "tile layout, modified"},
        {CDataEditor::kReverse, {qx::MsgAnswer::Yes}, "tile layout, modified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new context for each case starts with an empty record and unedited data, so no command
        // sees the effects of the one before.
        auto owned = SpikeContext();
        CDataEditor page(owned.get());
        for (qx::MsgAnswer answer : c.answers)
            desktop->QueueAnswer(answer);
        page.UserClick(c.button);
        // Comparing the whole vector also catches a command that refreshes twice.
        EXPECT_EQ(owned->refreshes, std::vector<std::string>{c.refresh});
    }
}

TEST(DataEditor, UpsEditsTheActiveBlocksSourceFieldsThatAreTicked)
{
    qx::CHeadlessDesktopScope desktop;
    auto owned = SpikeContext();
    auto& context = *owned;
    CVamasBlock& block = *context.file.GetBlock(0);
    block.SetAnalysisSourceLabel("Al");
    block.SetSourceEnergy(1486.6);
    // Kept to show later that the 5 typed into the unticked field never reached the block.
    const double start = block.GetAbscissaStart();
    CDataEditor page(&context);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "Source and Analyzer Information");
        EXPECT_EQ(d.Text(CEditSourceFieldsDlg::kSourceLabelId), "Al");
        // The dialog opens with the source energy ticked and the abscissa start not; a field's
        // text is applied only if its box is ticked when OK is pressed.
        EXPECT_EQ(d.Checked(CEditSourceFieldsDlg::kUpdateSourceEnergyId), 1);
        EXPECT_EQ(d.Checked(CEditSourceFieldsDlg::kUpdateAbscissaStartId), 0);
        d.SetText(CEditSourceFieldsDlg::kSourceLabelId, "He I");
        d.SetText(CEditSourceFieldsDlg::kSourceEnergyId, "21.22");
        d.SetText(CEditSourceFieldsDlg::kAbscissaStartId, "5");
        d.Click(CEditSourceFieldsDlg::kUpdateSourceLabelId);  // untick: the label stays
        d.Click(qx::IDOK);
    });
    page.UserClick(CDataEditor::kUps);
    std::string label;
    block.GetAnalysisSourceLabel(label);
    double energy = 0.0;
    block.GetSourceEnergy(energy);
    // "He I" was typed, but its box was unticked before OK, so the old label remains while the
    // energy takes 21.22.
    EXPECT_EQ(label, "Al");
    EXPECT_DOUBLE_EQ(energy, 21.22);
    EXPECT_EQ(block.GetAbscissaStart(), start) << "the abscissa start is not ticked";
    EXPECT_EQ(context.changes, 1);
    // The choices are remembered: the label is unticked next time.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Checked(CEditSourceFieldsDlg::kUpdateSourceLabelId), 0);
        d.Click(CEditSourceFieldsDlg::kUpdateSourceLabelId);
        d.Click(qx::IDCANCEL);
    });
    page.UserClick(CDataEditor::kUps);
    // Cancel marks nothing, so the count stays at the one change made by the first dialog.
    EXPECT_EQ(context.changes, 1);
}

}  // namespace
