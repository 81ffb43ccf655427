// The view's file comment and identifier editors, the display switch, the
// slice and ordinate-index steps and the display shortcuts.
#include "ViewTestSupport.h"
#include "commands/CommandIds.h"

#include "browser/dialogs/EditBlockCommentDlg.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "support/TempDir.h"
#include "support/ViewMouse.h"
#include "view/VAMASFileInstrumentDlg.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using view_test::HostedView;
using Lines = std::vector<std::string>;

// Drives the view's commands without a screen and checks what they leave in the VAMAS file, in the
// tiles and in the static default tile. The tests build a hosted view over a few blocks, then send
// command ids or call view methods directly. Dialog handlers and message answers are queued before
// the call that opens them, because that call returns only once they have been used. The default
// tile belongs to the view class and outlives a test, so a test that changes it must put the old
// one back.
Lines CommentLines(const CVamasFile& file)
{
    Lines lines;
    file.GetExperiment().GetCommentLines(lines);
    return lines;
}

// The comment editor's text after a run of `command`, replaced by `edited` (OK) or cancelled.
std::string RunCommentEditor(qx::CHeadlessDesktop& desktop, CQuorXPSView& view, bool with_time,
                             const std::optional<std::string>& edited)
{
    // Filled through the handler's reference capture while EditFileComments runs, so it holds text
    // only after that call returns.
    std::string shown;
    desktop.QueueDialog([&](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "VAMAS File Comments");
        // Read before SetText, so the caller gets the text the editor offered and not its own
        // replacement.
        shown = d.Text(CEditBlockCommentDlg::kTextId);
        if (!edited) {
            d.Click(qx::IDCANCEL);
            return;
        }
        d.SetText(CEditBlockCommentDlg::kTextId, *edited);
        d.Click(qx::IDOK);
    });
    view.EditFileComments(with_time);
    return shown;
}

TEST(QuorXPSViewFileInfo, CommentsAndIdentifiersAreEditedAndSavedWithTheFile)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(2, {0, 1});
    CVamasFile& file = *h.document.file;
    // The extra spaces in the second line are deliberate: the editor has to show them unchanged,
    // since trimming applies only to the description taken from the line.
    file.GetExperiment().SetCommentLines({"Sample cleaned by Ar+", "FileDesc:  first run  "});

    // Cancel changes nothing; the editor lists the lines, each ended by CR LF.
    EXPECT_EQ(RunCommentEditor(*desktop, h.view, false, std::nullopt), "Sample cleaned by Ar+\r\nFileDesc:  first run  \r\n");
    EXPECT_FALSE(h.document.modified);

    // The acquisition time heads the text; an older time line is not kept twice.
    double seconds = 0.0;
    ASSERT_TRUE(file.GetTotalAcquisitionTime(seconds));
    ASSERT_GT(seconds, 0.0);
    // The file gives seconds and the comment line shows hours to three decimals, so 5400 s would
    // read "= 1.500 hours".
    const std::string time_line =
        "Total Acquisition Time for All Spectra in File =" + qx::Format(" %.3f hours", seconds / 3600.0);
    // An empty string is still a value, so this run presses OK on an empty text; only nullopt
    // cancels.
    std::string shown = RunCommentEditor(*desktop, h.view, true, std::string());
    EXPECT_EQ(shown.substr(0, shown.find("\r\n")), time_line);
    EXPECT_EQ(CommentLines(file), Lines{}) << "an empty text gives an empty comment";
    // Stores a comment that already begins with the time line. The next run adds the time again,
    // so an old line that was not dropped would show up twice.
    RunCommentEditor(*desktop, h.view, true, time_line + "\r\nold note");
    shown = RunCommentEditor(*desktop, h.view, true, std::nullopt);
    EXPECT_EQ(shown, time_line + "\r\nold note\r\n");

    // Lines typed in the window (LF on this platform); the last non-empty
    // "FileDesc:" gives the description, trimmed.
    RunCommentEditor(*desktop, h.view, false, "Depth profile\nFileDesc:   SiO2 on Si  \nFileDesc:");
    // The lines are stored as typed, spaces included. The last one has nothing after "FileDesc:",
    // so the description comes from the line before it.
    EXPECT_EQ(CommentLines(file), (Lines{"Depth profile", "FileDesc:   SiO2 on Si  ", "FileDesc:"}));
    EXPECT_EQ(file.GetFileDescription(), "SiO2 on Si");
    EXPECT_TRUE(h.document.modified);

    // The quantification field opens with the trimmed file description, and what is typed there
    // goes back into a FileDesc comment line. The other four fields are checked through the header
    // identifiers after the file is read again.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Dialog().GetCaption(), "VAMAS File Instrument");
        EXPECT_EQ(d.Text(CVAMASFileInstrumentDlg::kQuantificationEdit), "SiO2 on Si");
        d.SetText(CVAMASFileInstrumentDlg::kInstrumentEdit, "Axis Ultra");
        d.SetText(CVAMASFileInstrumentDlg::kOperatorEdit, "J. Smith");
        d.SetText(CVAMASFileInstrumentDlg::kInstitutionEdit, "Surface Lab");
        d.SetText(CVAMASFileInstrumentDlg::kExperimentEdit, "Run 42");
        d.SetText(CVAMASFileInstrumentDlg::kQuantificationEdit, "oxide thickness");
        d.Click(qx::IDOK);
    });
    h.view.EditInstrumentIdentifiers();
    EXPECT_EQ(CommentLines(file), (Lines{"Depth profile", "FileDesc: oxide thickness", "FileDesc:"}))
        << "the first FileDesc line is replaced";

    // Saved and read again.
    qxtest::CTempDir dir;
    ASSERT_TRUE(file.Write(dir.Path("edited.vms")));
    // A fresh object, so that the values checked below can only have come from the file on disk.
    CVamasFile read;
    ASSERT_TRUE(ReadVamasFile(read, dir.Path("edited.vms")));
    const CVamasExp& header = read.GetExperiment();
    std::string text;
    header.GetInstrumentModelIdentifier(text);
    EXPECT_EQ(text, "Axis Ultra");
    header.GetOperatorIdentifier(text);
    EXPECT_EQ(text, "J. Smith");
    header.GetInstitutionIdentifier(text);
    EXPECT_EQ(text, "Surface Lab");
    header.GetExperimentIdentifier(text);
    EXPECT_EQ(text, "Run 42");
    Lines read_lines = CommentLines(read);
    // Taking the minimum keeps resize from padding a short list with empty strings, so a lost line
    // still fails the comparison.
    read_lines.resize(std::min<std::size_t>(read_lines.size(), 3));  // the reader may note the angle after them
    EXPECT_EQ(read_lines, CommentLines(file));
    header.GetFileDescription(text);
    EXPECT_EQ(text, "oxide thickness");
}

TEST(QuorXPSViewDisplaySwitch, OneClickOnAnotherTileFlipsItsOption)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(3, {0, 1, 2});
    h.view.OnCmdMsg(cmd::kDisplayOnePerTile);
    h.view.OnCmdMsg(cmd::kDisplaySwitch);
    ASSERT_EQ(h.view.GetTileCount(), 86);
    // Tile 0 is made active first so that the click lands on a tile that is not yet active.
    h.view.SetActiveTile(0, 0, 0);
    // The option's number is also the index of its tile on the switch page, so it serves below to
    // find the tile to click.
    const int log_option = h.view.m_tiles[0].m_log_scale_toggle;
    const int before = h.view.m_tiles[0].m_use_log_scale;
    qx::CRect area = h.view.m_tiles[static_cast<std::size_t>(log_option)].m_data_area_rect;
    area.NormalizeRect();
    // The tile's rectangle is in logical units and mouse messages carry device points. OnPrepareDC
    // has to set the mapping before LPtoDP can convert the centre.
    auto dc = h.view.GetClientDC();
    h.view.OnPrepareDC(*dc, nullptr);
    const qx::CPoint p = dc->LPtoDP(area.CenterPoint());
    // The press makes the tile active, the release in it flips its option.
    qxtest::SendMouse(h.view, qx::MouseKind::LeftDown, p);
    qxtest::SendMouse(h.view, qx::MouseKind::LeftUp, p);
    EXPECT_EQ(h.view.m_active_tile, log_option);
    for (const CTileDisplay& tile : h.view.m_tiles)
        EXPECT_NE(tile.m_use_log_scale, before);
}

TEST(QuorXPSViewDisplaySwitch, OneTilePerOptionFlipsForAllAndLeavingRestoresThePage)
{
    qx::CHeadlessDesktopScope desktop;
    HostedView h(3, {0, 1, 2});
    h.view.OnCmdMsg(cmd::kDisplayOnePerTile);
    ASSERT_EQ(h.view.GetTileCount(), 3);
    // The active tile at this moment matters twice: the switch page is filled with copies of it,
    // and it is the tile that takes the options on return.
    h.view.SetActiveTile(1, 0, 0);
    h.view.OnCmdMsg(cmd::kDisplaySwitch);
    ASSERT_EQ(h.view.GetTileCount(), 86);
    for (const CTileDisplay& tile : h.view.m_tiles) {
        EXPECT_EQ(tile.GetBlockIndices(), std::vector<int>{1}) << "copies of the active tile";
        EXPECT_FALSE(tile.m_toggle_label.empty());
    }
    // Flip "Log Scale" (option 35) on every copy.
    const int log_option = h.view.m_tiles[0].m_log_scale_toggle;
    const int before = h.view.m_tiles[0].m_use_log_scale;
    // ToggleDisplaySwitchOption takes no argument and flips the option of the active tile, so the
    // tile has to be chosen first.
    h.view.SetActiveTile(log_option, 0, 0);
    h.view.ToggleDisplaySwitchOption();
    for (const CTileDisplay& tile : h.view.m_tiles)
        EXPECT_NE(tile.m_use_log_scale, before);
    EXPECT_NE(h.view.m_tiles[log_option].m_toggle_label.find(before ? ": OFF" : ": ON"), std::string::npos);

    // No: the page comes back as it was.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    h.view.OnCmdMsg(cmd::kDisplaySwitch);
    ASSERT_EQ(h.view.GetTileCount(), 3);
    EXPECT_EQ(h.view.m_active_tile, 1);
    for (const CTileDisplay& tile : h.view.m_tiles) {
        EXPECT_TRUE(tile.m_toggle_label.empty());
        EXPECT_EQ(tile.m_use_log_scale, before);
    }
    // Yes: the tile the user came from takes the chosen options, the others
    // keep theirs; new tiles take all the chosen tile's settings.
    view_test::DefaultTileGuard guard;
    // The No answer left tile 1 active, so this second visit copies tile 1 again and returns to
    // it.
    h.view.OnCmdMsg(cmd::kDisplaySwitch);
    h.view.SetActiveTile(log_option, 0, 0);
    h.view.ToggleDisplaySwitchOption();
    h.view.m_tiles[log_option].m_line_width = 6;  // changed on the switch, no option of it
    h.view.RefreshDisplaySwitch();
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    h.view.OnCmdMsg(cmd::kDisplaySwitch);
    ASSERT_EQ(h.view.GetTileCount(), 3);
    EXPECT_EQ(h.view.m_tiles[1].m_use_log_scale, !before);
    EXPECT_EQ(h.view.m_tiles[0].m_use_log_scale, before);
    EXPECT_EQ(h.view.m_tiles[2].m_use_log_scale, before);
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_use_log_scale, !before);
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_line_width, 6);
}

// Gives block `index` `count` variables, variable v holding v + 1 everywhere.
void GiveVariables(CVamasFile& file, int index, int count)
{
    CVamasBlock& block = *file.GetBlock(index);
    // Taken before the variable count changes and passed to AllocateOrdinates afterwards, so the
    // new count cannot affect it.
    const int points = block.GetNumberOfOrdinateValues();
    block.SetNumberOfCorrespondingVariables(count);
    for (int v = 0; v < count; ++v)
        block.SetCorrespondingVariable(v, "counts", kUnitsDimensionless);
    block.AllocateOrdinates(points);
    for (int v = 0; v < count; ++v) {
        double* y = nullptr;
        int n = 0;
        // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and
        // the calling test carries on.
        ASSERT_TRUE(block.GetOrdinateArray(v, n, y));
        for (int i = 0; i < n; ++i)
            y[i] = v + 1.0;
    }
}

TEST(QuorXPSViewSlices, StepsClampAndTheOrdinateIndexMovesOnlyTheActiveTile)
{
    HostedView h(3, {0, 1, 2});
    CVamasFile& file = *h.document.file;
    // Block 0 gets indices 0 to 2 and block 2 gets 0 to 1, while block 1 is left as built and
    // stays at 0 throughout. The last slices are therefore {2, 0, 1}.
    GiveVariables(file, 0, 3);
    GiveVariables(file, 2, 2);
    h.view.OnCmdMsg(cmd::kDisplayOnePerTile);
    h.view.SetActiveTile(0, 0, 0);
    const auto active = [&file] {
        std::vector<int> a;
        for (int b = 0; b < 3; ++b)
            a.push_back(file.GetBlock(b)->GetActiveVariableIndex());
        return a;
    };
    struct Step {
        int command;
        std::vector<int> expected;
    };
    // Each row starts from the state the row before it left, so the order matters: stepping down
    // from {2, 0, 1} gives {1, 0, 0}, with block 1 held at 0.
    const Step steps[] = {
        {cmd::kStepSliceUp, {1, 0, 1}},
        {cmd::kStepSliceUp, {2, 0, 1}},  // block 2 stays on its last variable
        {cmd::kStepSliceUp, {2, 0, 1}},  // no wrap
        {cmd::kResetSlices, {0, 0, 0}},
        {cmd::kLastSlices, {2, 0, 1}},
        {cmd::kStepSliceDown, {1, 0, 0}},
        {cmd::kStepOrdinateDown, {0, 0, 0}},  // the active tile shows block 0 only
        {cmd::kLastOrdinateIndex, {2, 0, 0}},
        {cmd::kResetOrdinateIndex, {0, 0, 0}},
        {cmd::kStepOrdinateUp, {1, 0, 0}},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(h.view.OnCmdMsg(step.command));
        EXPECT_EQ(active(), step.expected) << step.command;
    }
    EXPECT_EQ(h.view.m_tiles[0].m_corresponding_variable_index, 1);
    // Going to the first or the last spectrum leaves the index label as it was.
    h.view.m_tiles[0].m_corresponding_variable_index = 0;
    for (int command : {cmd::kResetSlices, cmd::kLastSlices, cmd::kResetOrdinateIndex, cmd::kLastOrdinateIndex}) {
        ASSERT_TRUE(h.view.OnCmdMsg(command));
        EXPECT_EQ(h.view.m_tiles[0].m_corresponding_variable_index, 0) << command;
    }
    // The loop ended with block 0 on its last variable, index 2. One step down takes it to 1 and
    // the label, still 0, takes that index too; it is not counted down itself.
    ASSERT_TRUE(h.view.OnCmdMsg(cmd::kStepSliceDown));
    EXPECT_EQ(h.view.m_tiles[0].m_corresponding_variable_index, 1);
}

TEST(QuorXPSViewShortcuts, EachLookShowsItsResidualGeometryAndBox)
{
    // A look becomes the default of new tiles: the default is put back after.
    const CTileDisplay kept = CQuorXPSView::DefaultTileDisplay;
    const bool had = CQuorXPSView::HasDefaultTileDisplay;
    HostedView h(2, {0, 1});
    struct Case {
        int code;
        const char* look;
        int residual;
        int geometry;  // 1: 3-D
        int box;
    };
    // In this order each look changes what the one before it showed.
    const Case cases[] = {
        {2, "residual", 1, 0, 1}, {4, "3-D", 0, 1, 0},     {3, "titled", 1, 0, 1},
        {0, "spectrum", 0, 0, 0}, {1, "profile", 0, 0, 1}, {4, "3-D", 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Names the look in each failure message, since the expected numbers alone do not tell the
        // cases apart.
        SCOPED_TRACE(c.look);
        h.view.ApplyShortcutDisplay(c.code);
        const CTileDisplay& tile = h.view.m_tiles[static_cast<std::size_t>(h.view.m_active_tile)];
        EXPECT_EQ(tile.m_draw_residual, c.residual);
        EXPECT_EQ(tile.m_tile_geometry, c.geometry);
        EXPECT_EQ(tile.m_draw_graph_box, c.box);
    }
    // The loop uses only EXPECT, which does not return, so a failed check still gets here. An
    // ASSERT inside it would skip the restore and leak the last look into later tests.
    CQuorXPSView::DefaultTileDisplay = kept;
    CQuorXPSView::HasDefaultTileDisplay = had;
}

TEST(QuorXPSViewShortcuts, OffsetSpectraByBlockCountAndTheLooksGoToEveryTile)
{
    HostedView h(7, {0, 1, 2, 3, 4, 5, 6});
    struct Case {
        int blocks;
        int offset;
        int minor_ticks;
    };
    // For 2, 4 and 5 blocks the offset is 100 divided by the count. One block gives 90, and seven
    // give 16 where the division would give 14. Only the single block has minor tick marks.
    for (const Case c : {Case{1, 90, 1}, Case{2, 50, 0}, Case{4, 25, 0}, Case{5, 20, 0}, Case{7, 16, 0}}) {
        // The block count reaches the tile through the browser's selection, so it is set before
        // the command that builds the page.
        h.browser.selected = tile_test::FirstBlocks(c.blocks);
        h.view.OnCmdMsg(cmd::kDisplayManyPerTile);
        // This reference is used across both shortcut calls, so it relies on the shortcut changing
        // the tile in place and not rebuilding the tile list.
        CTileDisplay& tile = h.view.m_tiles[static_cast<std::size_t>(h.view.m_active_tile)];
        // Code 12 is a toggle. Starting from off makes the first call turn the offset on and the
        // second turn it off.
        tile.m_offset_enabled_flag = 0;
        h.view.ApplyShortcutDisplay(12);
        EXPECT_EQ(tile.m_offset_enabled_flag, 1) << c.blocks;
        EXPECT_EQ(tile.m_percentage_offset, c.offset) << c.blocks;
        EXPECT_EQ(tile.m_display_y_minor_tickmarks, c.minor_ticks) << c.blocks;
        // Both fields are set to the opposite of what turning the offset off must leave, so the
        // checks below cannot pass on old values.
        tile.m_draw_residual = 1;
        tile.m_draw_offset_x_axes = 0;
        h.view.ApplyShortcutDisplay(12);
        EXPECT_EQ(tile.m_offset_enabled_flag, 0);
        EXPECT_EQ(tile.m_percentage_offset, 90);
        EXPECT_EQ(tile.m_draw_residual, 0) << "turning the offset off also hides the residual";
        EXPECT_EQ(tile.m_draw_offset_x_axes, 1);
    }
    // The profile look goes to every tile; the page before it is the last-used list.
    h.browser.selected = {0, 1, 2};
    h.view.OnCmdMsg(cmd::kDisplayOnePerTile);
    // Applied once, with a single tile active; the loop then expects the look on all three tiles.
    h.view.ApplyShortcutDisplay(1);
    for (const CTileDisplay& tile : h.view.m_tiles) {
        EXPECT_EQ(tile.m_abscissa_type, 1);
        EXPECT_EQ(tile.m_draw_box_grid, 1);
    }
    EXPECT_TRUE(h.view.HasSavedTileList(CQuorXPSView::kLastUsedSlot));
}

}  // namespace
