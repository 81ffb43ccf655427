// The fitting dialogs headless: the tile's constraint adjustment, the
// constraints dialog of the component table, the line-shape list and the
// scan interval of a uniqueness plot.
#include "QuantPagesTestSupport.h"

#include "fit/LineShape.h"
#include "pages_display/FakeDisplayTarget.h"
#include "pages/quant/CompIndexSelectionDlg.h"
#include "pages/quant/CompList.h"
#include "pages/quant/ConstraintAdjustDlg.h"
#include "pages/quant/ConstraintsDlg.h"
#include "pages/quant/LineShapeParamScan.h"
#include "pages/quant/LineshapeListDlg.h"
#include "platform/ListCtrl.h"
#include "platform/headless/DialogDriver.h"
#include "platform/headless/RecordingDrawContext.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using quant_pages_test::CFakeQuantContext;

namespace {

TEST(LineShapeScan, IntervalIsCheckedAndProposed)
{
    // The text goes in as typed and comes back as the next proposal, an error or the accepted
    // form. A refused text leaves low and high at the zeros they start with.
    struct Case {
        const char* typed;
        bool accepted;
        const char* next;  // the text shown again (or kept)
        double low, high;
    };
    // An empty interval is filled from the current shape's value with a quarter either way: 30 *
    // 0.75 = 22.5 and 30 * 1.25 = 37.5. That works only for the same shape, so the LA text gets an
    // error. Refused texts come back with spaces and accepted ones without, and an error prefix
    // already present is not repeated.
    const Case cases[] = {
        {"SGL([])", false, "SGL( [22.5 , 37.5] )", 0, 0},
        {"SGL( [22.5 , 37.5] )", true, "SGL([22.5,37.5])", 22.5, 37.5},
        {"SGL(30)", false, "ERROR in Scan String:SGL( 30 )", 0, 0},
        {"ERROR in Scan String:SGL( 30 )", false, "ERROR in Scan String:SGL( 30 )", 0, 0},
        {"SGL([a,b])", false, "ERROR in Scan String:SGL( [A , B] )", 0, 0},
        {"LA(1,[],140)", false, "ERROR in Scan String:LA( 1 , [] , 140 )", 0, 0},
        // Typed text is taken in capitals, so a lower-case "[]" still finds the value.
        {"sgl( [ ] )", false, "SGL( [22.5 , 37.5] )", 0, 0},
        {"sgl([5,40])", true, "SGL([5,40])", 5, 40},
        {"ERROR in Scan String:gl(30)", false, "ERROR in Scan String:GL( 30 )", 0, 0},
    };
    for (const Case& c : cases) {
        // All three are declared inside the loop, so one case cannot pass on the values left by
        // another.
        std::string text = c.typed;
        double low = 0, high = 0;
        EXPECT_EQ(LineShapeParamScan::CheckScanText("SGL(30)", text, low, high), c.accepted) << c.typed;
        EXPECT_EQ(text, c.next) << c.typed;
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }

    qx::CHeadlessDesktopScope desktop;
    std::vector<std::string> shown;
    // The first round types an empty interval, which is refused, so the dialog opens again with
    // the proposal. The second types nothing and accepts it as shown.
    for (const char* typed : {"SGL([])", ""}) {
        // The typed text is captured by value because the loop has moved on by the time the dialog
        // runs, while the shown texts are collected by reference.
        desktop->QueueDialog([&shown, typed](qx::CDialogDriver& d) {
            shown.push_back(d.Text(LineShapeParamScan::IDC_SCAN_TEXT));
            if (*typed)
                d.SetText(LineShapeParamScan::IDC_SCAN_TEXT, typed);
            d.Click(qx::IDOK);
        });
    }
    std::string text;
    double low = 0, high = 0;
    EXPECT_TRUE(LineShapeParamScan::ChooseInterval("SGL(30)", text, low, high));
    ASSERT_EQ(shown.size(), 2u);
    // The first showing starts from the current shape itself, spaced out, since no scan text was
    // passed in.
    EXPECT_EQ(shown[0], "SGL( 30 )");
    EXPECT_EQ(shown[1], "SGL( [22.5 , 37.5] )");
    EXPECT_DOUBLE_EQ(low, 22.5);
    EXPECT_DOUBLE_EQ(high, 37.5);
}

TEST(LineshapeList, ChoosesATabulatedShape)
{
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    // The list of shapes is static and may hold entries from other tests, so it is emptied to
    // reach the placeholder row. OK on that row must give the default GL(30) and not the
    // placeholder's text.
    CLineShape::ClearList();
    {
        CLineshapeListDlg dlg;
        std::string row;
        desktop->QueueDialog([&row](qx::CDialogDriver& d) {
            row = d.List(CLineshapeListDlg::IDC_LINE_SHAPES).GetItemText(0, 0);
            d.Click(qx::IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDOK);
        EXPECT_EQ(row, "Empty List");
        EXPECT_EQ(dlg.GetResultText(), "GL(30)");
    }
    // Setting a shape from text also enters it in the static list, where it stays after the
    // component has gone.
    for (const char* text : {"GL(10)", "GL(50)", "GL(70)"}) {
        CComponent component;
        ASSERT_TRUE(component.m_lineshape.SetFromText(text, true, false)) << text;
    }
    ASSERT_GE(CLineShape::GetListSize(), 3);
    {
        CLineshapeListDlg first, third;
        // OK without a click takes row 0, so the first row is preselected. Results are compared
        // with the list's own text, which keeps the test independent of the order of the entries.
        desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
        first.DoModal();
        EXPECT_EQ(first.GetResultText(), CLineShape::GetListText(0));
        desktop->QueueDialog([](qx::CDialogDriver& d) {
            d.List(CLineshapeListDlg::IDC_LINE_SHAPES).ClickRow(2);
            d.Click(qx::IDOK);
        });
        third.DoModal();
        EXPECT_EQ(third.GetResultText(), CLineShape::GetListText(2));
    }
    CLineshapeListDlg reset;
    int rows = 0;
    // The reset acts while the dialog is open: the rows are refilled at once with the single
    // placeholder, and OK then gives the default again.
    desktop->QueueDialog([&rows](qx::CDialogDriver& d) {
        d.Click(CLineshapeListDlg::IDC_RESET_LIST);
        rows = d.List(CLineshapeListDlg::IDC_LINE_SHAPES).GetItemCount();
        d.Click(qx::IDOK);
    });
    reset.DoModal();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(reset.GetResultText(), "GL(30)");
}

TEST(ColourIndexSelection, PresetAndChoice)
{
    qx::CHeadlessDesktopScope desktop;
    struct Case {
        int preset;
        int clicked;  // -1: OK without a click
        int result;
    };
    // A preset from 0 to 15 is kept, but one out of range is not moved to the nearest end: -1
    // becomes the last index, 15, and 20 becomes the first, 0. A click overrides the preset.
    for (const Case& c : {Case{7, -1, 7}, Case{-1, -1, 15}, Case{20, -1, 0}, Case{3, 12, 12}}) {
        CCompIndexSelectionDlg dlg;
        dlg.SetSelectedIndex(c.preset);
        int rows = 0;
        desktop->QueueDialog([&rows, c](qx::CDialogDriver& d) {
            qx::CListCtrl& list = d.List(CCompIndexSelectionDlg::IDC_COLOUR_LIST);
            rows = list.GetItemCount();
            if (c.clicked >= 0)
                list.Click(list.GetItemRect(c.clicked).CenterPoint(), qx::ListMouse::LeftDown);
            d.Click(qx::IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), qx::IDOK);
        EXPECT_EQ(rows, 16);
        EXPECT_EQ(dlg.GetSelectedIndex(), c.result) << c.preset;
    }
}

// Fixture for the component table without its page: three blocks in one tile, each with the same
// three components, and a list and a CCompList joined by hand. The list is declared before the
// CCompList that points to it, so it is destroyed after it.
struct TileComponents : ::testing::Test {
    TileComponents()
    {
        context.tile_blocks = {0, 1, 2};
        for (int b = 0; b < 3; ++b) {
            CVamasBlock& block = *context.file->GetBlock(b);
            block.AddRegion(quant_pages_test::MakeRegion("R", 1190.0, 1280.0));
            // Areas 500, 400, 300 and widths 2, 3, 4 all differ, so a value taken from the wrong
            // component is noticed.
            block.AppendComponents({vamas_test::FitPeak(500.0, 1210.0, 2.0, 5.0),
                                    vamas_test::FitPeak(400.0, 1220.0, 3.0, 5.0),
                                    vamas_test::FitPeak(300.0, 1230.0, 4.0, 5.0)});
        }
        // The geometry has to be set before the table is filled; the tests find cells by their
        // rectangles, which need the column widths and row height.
        list.SetViewGeometry(qx::CSize(800, 400), 17, 20);
        comps.Attach(&list, &context);
        std::string caption;
        comps.Fill(caption);
    }
    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeQuantContext context;
    qx::CListCtrl list;
    CCompList comps;
};

TEST_F(TileComponents, ColourEditedInTheIndexDialogReachesTheTile)
{
    // Ctrl-click on the Comp Index cell of A opens the colour index dialog,
    // whose rows show the active tile's component colours.
    test::CFakeDisplayTarget target;
    CTileDisplay& tile = target.tiles[0];
    // A copy of the whole table, taken before the edit, to compare the other rows with.
    const CTileDisplay::ColourTable before = tile.m_colour_synth_comps;
    CScopedSettings settings;
    // Row 10 is the Comp Index and column 1 is component A, as column 0 holds the labels.
    const qx::CRect cell = list.GetSubItemRect(10, 1);
    // Answers the colour chooser that the right click on row 4 opens inside the index dialog, so
    // it must be queued before the dialog starts.
    desktop->QueueColour(qx::RGB(1, 2, 3));
    qx::COLORREF row_text = 0;
    desktop->QueueDialog([&row_text](qx::CDialogDriver& d) {
        qx::CListCtrl& colours = d.List(CCompIndexSelectionDlg::IDC_COLOUR_LIST);
        qx::CRecordingDrawContext dc;
        // Draws row 3 into a recording context. Only the call with the text " 3 :" tells the
        // colour of the row's label, as a row may draw other texts too.
        colours.on_draw_item(dc, qx::ListDrawItem{3, colours.GetItemRect(3)});
        for (const auto& call : dc.CallsOf("DrawText"))
            if (call.text == " 3 :")
                row_text = call.text_colour;
        colours.Click(colours.GetItemRect(4).CenterPoint(), qx::ListMouse::RightDown);
        // Cancel is used on purpose: the colour must already have been stored by then.
        d.Click(qx::IDCANCEL);
    });
    list.Click(cell.CenterPoint(), qx::ListMouse::LeftDown, false, /*ctrl=*/true);
    EXPECT_EQ(row_text, before[3]) << "a row is written in its colour";
    EXPECT_EQ(tile.m_colour_synth_comps[4], qx::RGB(1, 2, 3)) << "the edit reaches the tile at once, whatever the dialog's end";
    EXPECT_EQ(tile.m_colour_synth_comps[3], before[3]) << "the others as the tile had them";
    EXPECT_EQ(settings.m_component_colours[4], qx::RGB(1, 2, 3)) << "and the program's defaults";

    // Without an active tile a right click only selects.
    target.active = -1;
    // No colour answer is queued for this dialog, because without a tile no chooser may open; the
    // right click only moves the selection to 5.
    CCompIndexSelectionDlg plain;
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        qx::CListCtrl& colours = d.List(CCompIndexSelectionDlg::IDC_COLOUR_LIST);
        colours.Click(colours.GetItemRect(5).CenterPoint(), qx::ListMouse::RightDown);
        d.Click(qx::IDOK);
    });
    plain.DoModal();
    EXPECT_EQ(plain.GetSelectedIndex(), 5);
    EXPECT_EQ(tile.m_colour_synth_comps[5], before[5]);
}

TEST_F(TileComponents, SelectLineShapeBlocksSelectsTheNamedBlocksEverywhere)
{
    CVamasFile& file = *context.file;
    // The two spellings differ from "%REF" in case and in a blank, and both must match.
    file.GetBlock(0)->SetBlockIdentifier("%Ref");
    file.GetBlock(2)->SetBlockIdentifier("% ref");
    // Block 1 is selected at the start and does not match, so the result {0, 2} also shows that
    // the old selection is replaced and not extended.
    quant_pages_test::CFakeSelection selection(app, file, {1});
    CCompList::SelectLineShapeBlocks("%REF");
    EXPECT_EQ(selection.Selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(selection.one_per_tile, 1);

    // Reached from the line-shape list of the table (Ctrl-click on a Line Shape cell).
    selection.ClearSelection(0, false);
    CLineShape shape;
    // Makes sure that GL(30) is in the static list. Its row is searched for below because the
    // list's content depends on the tests that ran earlier.
    ASSERT_TRUE(shape.SetFromText("GL(30)", true, false));
    int row = -1;
    for (int i = 0; i < CLineShape::GetListSize(); ++i)
        if (CLineShape::GetListText(i) == "GL(30)")
            row = i;
    ASSERT_GE(row, 0);
    // Blocks are matched by identifier against the text of the chosen shape, so block 1 is named
    // after it.
    file.GetBlock(1)->SetBlockIdentifier("GL(30)");
    desktop->QueueDialog([row](qx::CDialogDriver& d) {
        // The button selects the blocks straight away; Cancel only closes the dialog and leaves
        // the selection standing.
        d.List(CLineshapeListDlg::IDC_LINE_SHAPES).SetSelected(row, true);
        d.Click(CLineshapeListDlg::IDC_SELECT_BLOCKS);
        d.Click(qx::IDCANCEL);
    });
    list.Click(list.GetSubItemRect(2, 1).CenterPoint(), qx::ListMouse::LeftDown, false, /*ctrl=*/true);
    EXPECT_EQ(selection.Selected(), (std::vector<int>{1}));
}

TEST_F(TileComponents, AdjustTheTileFwhmLimits)
{
    // The half width is static and keeps the last value typed, so it is set to a known start.
    CConstraintAdjustDlg::s_half_width = 0.01;
    double shown = 0.0;
    desktop->QueueDialog([&shown](qx::CDialogDriver& d) {
        shown = std::stod(d.Text(CConstraintAdjustDlg::IDC_HALF_WIDTH));
        d.SetText(CConstraintAdjustDlg::IDC_HALF_WIDTH, "0.05");
        // This button both picks the kind of limit and ends the dialog, so no OK follows; the
        // question comes after it.
        d.Click(CConstraintAdjustDlg::IDC_FWHM);
    });
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    CConstraintAdjustDlg::AdjustTileConstraints(context);
    EXPECT_DOUBLE_EQ(shown, 0.01);
    EXPECT_EQ(desktop->Messages().back(), "Update FWHM Constraints (+/- 0.05) for 3 VAMAS Blocks?");
    for (int b = 0; b < 3; ++b) {
        // Component 1 has a FWHM of 3.0, so the limits become 3.0 - 0.05 = 2.95 and 3.0 + 0.05 =
        // 3.05 in each block of the tile.
        const CComponent& c = *context.file->GetBlock(b)->GetComponent(1);
        EXPECT_DOUBLE_EQ(c.m_fwhm_min, 2.95);
        EXPECT_DOUBLE_EQ(c.m_fwhm_max, 3.05);
    }
    EXPECT_DOUBLE_EQ(CConstraintAdjustDlg::s_half_width, 0.05);

    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    CConstraintAdjustDlg::AdjustTileConstraints(context);
    EXPECT_DOUBLE_EQ(CConstraintAdjustDlg::s_half_width, 0.05) << "kept for the next run";
}

// A constraint that names the current component itself is applied the other way round: all the
// other components are linked to it.
TEST_F(TileComponents, ConstraintsDialogLinksTheOtherComponents)
{
    CVamasBlock& block = *context.GetActiveBlock();
    // This link has to be removed by the dialog, or A would follow B while B follows A.
    block.GetComponent(1)->SetLink(3, 2.0, 0);  // B's area follows A
    const qx::CRect cell = list.GetSubItemRect(0, 2);
    // The constraint goes to the component whose column was clicked last, so B has to be made
    // current before the dialog opens.
    list.Click(cell.CenterPoint(), qx::ListMouse::LeftDown);  // B current
    std::string preset;
    desktop->QueueDialog([&preset](qx::CDialogDriver& d) {
        preset = d.Text(CConstraintsDlg::IDC_CONSTRAINT);
        d.SetText(CConstraintsDlg::IDC_CONSTRAINT, "B * 0.5");
        d.Click(qx::IDOK);
    });
    comps.SetComponentConstraints(4);
    // Searching backwards from position 0 can only match at the start, so this tests that the text
    // begins with "#".
    EXPECT_EQ(preset.rfind("#", 0), 0u);
    EXPECT_EQ(block.GetComponent(1)->GetAreaLinkIndex(), -1) << "B's own link goes";
    for (int i : {0, 2}) {
        EXPECT_EQ(block.GetComponent(i)->GetAreaLinkIndex(), 1) << i;
        // Compared with B's area as it stands now and not with a fixed number, since B's earlier
        // link may have changed it.
        EXPECT_DOUBLE_EQ(block.GetComponent(i)->GetArea(), 0.5 * block.GetComponent(1)->GetArea()) << i;
    }
    EXPECT_EQ(context.file->GetBlock(1)->GetComponent(0)->GetAreaLinkIndex(), -1) << "the current block only";
}

}  // namespace
