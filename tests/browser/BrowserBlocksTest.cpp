// Deleting and reordering the blocks of the browser's file.
#include "browser/BrowserGridView.h"
#include "browser/dialogs/EditBlockCommentDlg.h"
#include "platform/Dialog.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct BrowserBlocksFileDocument : IBrowserDocument {
    CVamasFile file;
    int changes = 0;
    bool reinitialise = false, order_changed = false;
    CVamasFile* GetVamasFile() override { return &file; }
    void BlocksChanged() override { ++changes; }
    void SetReinitialiseRowLabels(bool on) override { reinitialise = on; }
    void SetBlockOrderChanged(bool on) override { order_changed = on; }
};

// Ten C 1s blocks "b0".."b9" with the given label values and samples.
void MakeFile(CVamasFile& file, const std::vector<double>& values, const std::vector<std::string>& samples = {})
{
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(static_cast<int>(values.size()));
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i) {
        CVamasBlock& b = *file.GetBlock(i);
        b.SetSpeciesLabel("C");
        b.SetTransitionLabel("1s");
        b.SetBlockIdentifier("b" + std::to_string(i));
        b.SetSampleIdentifier(samples.empty() ? "S" : samples[static_cast<size_t>(i)]);
        b.SetExperimentalVariableValue(values[static_cast<size_t>(i)]);
    }
}

std::vector<std::string> Identifiers(CVamasFile& file)
{
    std::vector<std::string> ids;
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i)
        ids.push_back(file.GetBlock(i)->GetBlockIdentifier());
    return ids;
}

}  // namespace

TEST(BrowserBlocks, DeleteAsksRemovesFromTheTopAndKeepsTheLastBlock)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserBlocksFileDocument document;
    MakeFile(document.file, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    CBrowserView& browser = view.GetBrowser();
    browser.ClearSelection(true);
    browser.SelectBlocks({9, 2, 5}, false);

    desktop->QueueAnswer(qx::MsgAnswer::No);
    EXPECT_EQ(browser.DeleteSelectedBlocks(), 0);
    EXPECT_EQ(document.file.GetNumberOfBlocks(), 10);
    EXPECT_EQ(document.changes, 0);
    EXPECT_FALSE(document.reinitialise);

    EXPECT_TRUE(view.OnCmdMsg(32910));  // the empty queue answers Yes
    EXPECT_EQ(Identifiers(document.file), (std::vector<std::string>{"b0", "b1", "b3", "b4", "b6", "b7", "b8"}));
    EXPECT_EQ(document.changes, 1);
    // The rows no longer match the stored row labels.
    EXPECT_TRUE(document.reinitialise);
    EXPECT_TRUE(document.order_changed);
    EXPECT_EQ(view.GetGridCtrl().GetRowCount(), 7);
    EXPECT_EQ(desktop->Messages().back(), "Delete Selected VAMAS Blocks?");

    browser.SelectAll(true);
    EXPECT_EQ(browser.DeleteSelectedBlocks(), 6);
    EXPECT_EQ(Identifiers(document.file), (std::vector<std::string>{"b0"}));
}

TEST(BrowserBlocks, ReorderingIsStableAndFollowsRowLabelClicks)
{
    CScopedSettings settings;
    struct Case {
        int order;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0, {"b0", "b1", "b2", "b3", "b4", "b5"}},
        {1, {"b1", "b4", "b3", "b5", "b0", "b2"}},
        {7, {"b1", "b4", "b3", "b5", "b0", "b2"}},
        {2, {"b0", "b2", "b3", "b5", "b1", "b4"}},
        {3, {"b2", "b5", "b0", "b1", "b3", "b4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        BrowserBlocksFileDocument document;
        MakeFile(document.file, {30, 10, 30, 20, 10, 20}, {"B", "B", "A", "B", "B", "A"});
        CBrowserView view(&document);
        EXPECT_EQ(view.ReorderBlocks(&document, c.order), 1);
        EXPECT_EQ(Identifiers(document.file), c.expected);
        for (int i = 0; i < document.file.GetNumberOfBlocks(); ++i)
            EXPECT_EQ(document.file.GetBlock(i)->GetBlockIndex(), i);
    }

    // Row-label clicks on list rows 2 then 0 (the two rows of value 30, as
    // both blocks are C 1s): their blocks first, the rest in block order.
    BrowserBlocksFileDocument document;
    MakeFile(document.file, {30, 10, 30, 20, 10, 20});
    CBrowserView view(&document);
    view.Rebuild();
    view.OnLeftClick(2, 0, false, false);
    view.OnLeftClick(0, 0, false, true);
    ASSERT_EQ(view.GetRowLabelClicks(), (std::vector<int>{2, 0}));
    EXPECT_EQ(view.ReorderBlocks(&document, 4), 1);
    EXPECT_EQ(Identifiers(document.file), (std::vector<std::string>{"b2", "b0", "b1", "b3", "b4", "b5"}));

    BrowserBlocksFileDocument empty;
    EXPECT_EQ(view.ReorderBlocks(&empty, 1), 0);
    EXPECT_EQ(view.ReorderBlocks(nullptr, 1), 0);
}

TEST(BrowserBlocks, EditDialogsChangeTheSelectedBlocksAndRefuseBadNumbers)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserBlocksFileDocument document;
    MakeFile(document.file, {0, 10, 20, 30, 40, 50});
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    CBrowserView& browser = view.GetBrowser();

    // Species and transition of blocks 1 and 4.
    browser.ClearSelection(true);
    browser.SelectBlocks({4, 1}, false);
    std::string shown_species, shown_transition;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        shown_species = d.Text(1410);
        shown_transition = d.Text(1411);
        d.SetText(1410, "F");
        d.Click(qx::IDOK);
    });
    EXPECT_TRUE(view.OnCmdMsg(32831));
    EXPECT_EQ(shown_species, "C");
    EXPECT_EQ(shown_transition, "1s");
    std::string species;
    document.file.GetBlock(4)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "F");
    EXPECT_EQ(view.GetGridCtrl().GetColumnCount(), 3);
    EXPECT_EQ(view.GetGridCtrl().GetColumn(2).title, "F 1s");
    EXPECT_EQ(document.changes, 1);

    // A value that is not a number keeps the dialog open; then 25 and a
    // decreasing sort, which keeps blocks 2 and 3 (both 25) in their order.
    browser.ClearSelection(true);
    browser.SelectBlocks({2, 3}, false);
    bool stayed_open = false;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        d.SetText(1475, "abc");
        d.Click(qx::IDOK);
        stayed_open = !d.Ended();
        d.SetText(1476, "Depth");
        d.SetText(1475, "25");
        d.Click(1805);
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32865);
    EXPECT_TRUE(stayed_open);
    EXPECT_NE(std::find(desktop->Messages().begin(), desktop->Messages().end(), "Enter a number."),
              desktop->Messages().end());
    EXPECT_EQ(Identifiers(document.file), (std::vector<std::string>{"b5", "b4", "b2", "b3", "b1", "b0"}));
    double value = 0.0;
    document.file.GetBlockLabelVariableValue(3, &value);
    EXPECT_EQ(value, 25.0);
    std::string label;
    document.file.GetLabelVariableName(label);
    EXPECT_EQ(label, "Depth");

    // Nothing selected: a message and no dialog.
    view.GetBrowser().ClearSelection(true);
    view.OnCmdMsg(32831);
    EXPECT_EQ(desktop->Messages().back(), "No Block Selected in Browser");
}

namespace {
struct FlagDocument : BrowserBlocksFileDocument {
    bool reinitialise = false;
    bool order_changed = false;
    bool GetReinitialiseRowLabels() const override { return reinitialise; }
    void SetReinitialiseRowLabels(bool on) override { reinitialise = on; }
    bool GetBlockOrderChanged() const override { return order_changed; }
    void SetBlockOrderChanged(bool on) override { order_changed = on; }
};
}  // namespace

TEST(BrowserBlocks, RowLabelsAreStoredAndEditedInPlace)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    FlagDocument document;
    MakeFile(document.file, {0, 0, 0}, {"S0", "S1", "S2"});
    document.file.m_row_label_mode = 1;
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);
    qx::CGridCtrl& grid = view.GetGridCtrl();

    // No stored labels: the sample identifiers, without a question.
    EXPECT_EQ(grid.GetColumn(0).title, "Sample Identifier");
    ASSERT_EQ(document.file.GetNumberOfRowLabels(), 3);
    EXPECT_EQ(document.file.GetRowLabel(2), "S2");
    EXPECT_TRUE(desktop->Messages().empty());
    EXPECT_FALSE(document.reinitialise);

    // Stored labels survive a rebuild.
    document.file.SetRowLabel(0, "Reference");
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(grid.GetItemText(0, 0), "Reference");

    // The order may have changed: No labels the rows from the first comment
    // line, or from the file a block was copied from when it has none.
    document.file.GetBlock(0)->AddCommentLine("sputtered");
    document.file.GetBlock(1)->SetOriginFileName("/data/copied.vms");
    document.order_changed = true;
    document.reinitialise = true;
    desktop->QueueAnswer(qx::MsgAnswer::No);
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(grid.GetItemText(0, 0), "sputtered");
    EXPECT_EQ(document.file.GetRowLabel(1), "/data/copied.vms");
    EXPECT_EQ(document.file.GetRowLabel(2), "");
    EXPECT_FALSE(document.order_changed || document.reinitialise);

    // Click a label, double-click it twice: the label editor opens.
    view.GridLeftClick(1, 0, {});
    view.GridLeftDoubleClick(1, 0);
    EXPECT_FALSE(grid.IsEditing());
    view.GridLeftDoubleClick(1, 0);
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.GetEditRow(), 1);
    grid.UserEndEdit("Clean", true);  // Yes: the sample identifiers follow
    EXPECT_EQ(document.file.GetRowLabel(1), "Clean");
    EXPECT_EQ(document.file.GetBlock(1)->GetSampleIdentifier(), "Clean");
    EXPECT_EQ(desktop->Messages().back(), "The Row Label has been edited.\n\nUpdate SampleId from Row Label?");
    desktop->RunPosted();  // the rebuild asks how to label the rows again
    EXPECT_EQ(grid.GetItemText(1, 0), "Clean");
    EXPECT_FALSE(document.order_changed);

    // An edited row that does not hold the first selected block changes nothing.
    const size_t messages = desktop->Messages().size();
    view.GridLeftClick(2, 1, {});
    const std::string text = "Other";
    EXPECT_FALSE(view.GetBrowser().OnEndLabelEdit(0, &text));
    EXPECT_EQ(document.file.GetRowLabel(0), "S0");
    EXPECT_EQ(desktop->Messages().size(), messages);

    // Outside edit mode the label is refused with a message.
    document.file.m_row_label_mode = 0;
    EXPECT_FALSE(view.GetBrowser().OnEndLabelEdit(2, &text));
    EXPECT_EQ(desktop->Messages().back(), "Browser is not in Edit Mode.\nRow Label has NOT been altered.");
}

TEST(BrowserBlocks, CommentSearchSelectsTheMatchingBlocks)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    BrowserBlocksFileDocument document;
    MakeFile(document.file, {0, 10, 20, 30}, {"S", "S", "argon", "S"});
    document.file.GetBlock(3)->AddCommentLine("after anneal");
    CBrowserGridView view(&document);
    view.OnUpdate(nullptr, 0);

    // Three lines, the middle one empty: two strings.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.SetText(1409, "anneal\r\n\r\nargon");
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32911);
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{2, 3}));
    EXPECT_EQ(desktop->Messages().back(), "String(s) matched 2 VAMAS blocks");

    // The text is offered again; no match leaves the selection.
    std::string offered;
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        offered = d.Text(1409);
        d.SetText(1409, "Anneal");
        d.Click(qx::IDOK);
    });
    view.OnCmdMsg(32911);
    EXPECT_EQ(offered, "anneal\r\n\r\nargon");
    EXPECT_EQ(desktop->Messages().back(), "No matches found in Block Comments");
    EXPECT_EQ(view.GetSelectedBlocks(), (std::vector<int>{2, 3}));
}

// The comment edit gives its lines with a bare LF; the dialog hands them
// on with CR LF, which every reader of its text splits at.
TEST(BrowserBlocks, CommentDialogEndsItsLinesWithCrLf)
{
    qx::CHeadlessDesktopScope desktop;
    CEditBlockCommentDlg dlg;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CEditBlockCommentDlg::kTextId), "");
        d.SetText(CEditBlockCommentDlg::kTextId, "one\ntwo\r\nthree\n");
        d.Click(qx::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(dlg.m_text, "one\r\ntwo\r\nthree\r\n");
}

TEST(BrowserColours, UserSelectionColoursAreLoadedOnlyWhenTheSettingIsOn)
{
    CScopedSettings settings;
    CBrowserView browser;
    const auto defaults = browser.GetColours();
    std::array<qx::COLORREF, 10> user{};
    for (std::size_t i = 0; i < user.size(); ++i)
        user[i] = qx::RGB(static_cast<int>(10 * i), 20, 30);
    settings.m_selection_colours = user;

    settings.m_user_selection_colours = false;
    browser.LoadSelectionColours();
    EXPECT_EQ(browser.GetColours(), defaults);

    settings.m_user_selection_colours = true;
    browser.LoadSelectionColours();
    EXPECT_EQ(browser.GetColours(), user);
    EXPECT_EQ(CBrowserView().GetColours(), user) << "a new browser starts with the user's colours";
}
