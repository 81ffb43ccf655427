// The regions list headless: the transposed table, the cell editor and its
// commit, region creation and the copy buffer.
#include "QuantPagesTestSupport.h"
#include "../quant/RegionTestSupport.h"

#include "elements/ElActiveView.h"
#include "elements/ElementLib.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/QuantSettings.h"
#include "pages/quant/BG_TypeDlg.h"
#include "pages/quant/RegionsList.h"
#include "platform/ChildEdit.h"
#include "platform/ListCtrl.h"
#include "platform/headless/DialogDriver.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

using quant_pages_test::CFakeQuantContext;
using quant_pages_test::LibraryOfFe2p;
using quant_pages_test::MakeRegion;

namespace {

// Runs a CRegionsList on a bare list control with no page around it. The default region, which
// commits change, is saved and reset here and put back at the end. The list and the context are
// declared before the regions object that keeps pointers to them, so they are destroyed after it.
struct RegionsListFixture : ::testing::Test {
    RegionsListFixture()
    {
        saved_default = theDefaultRegion();
        theDefaultRegion() = CQuantRegion();
        // The geometry comes before the first fill because the column widths are fractions of
        // these 600 pixels.
        list.SetViewGeometry(qx::CSize(600, 400), 17, 20);
        regions.Attach(&list, &context);
    }
    ~RegionsListFixture() override { theDefaultRegion() = saved_default; }

    CVamasBlock& Block() { return *context.GetActiveBlock(); }
    // Puts regions 4 wide at steps of 5: "A" at 1200 to 1204, "B" at 1205 to 1209, "C" at 1210 to
    // 1214. The limits expected in the tests below come from these numbers. Areas are calculated
    // after the background, and the table is filled last so that it shows the results.
    void AddRegions(std::initializer_list<const char*> names)
    {
        double x = 1200.0;
        for (const char* name : names) {
            Block().AddRegion(MakeRegion(name, x, x + 4.0));
            x += 5.0;
        }
        CalculateBackground(Block());
        CalculateRegionAreas(Block());
        std::string id;
        regions.Fill(id);
    }
    // A left click in the middle of a cell.
    void ClickCell(int row, int column, bool ctrl = false)
    {
        // Column 0 holds the row labels, so column n belongs to region n - 1.
        const qx::CRect r = list.GetSubItemRect(row, column);
        list.Click(r.CenterPoint(), qx::ListMouse::LeftDown, false, ctrl);
    }
    // Types `text` into the open editor and presses Enter.
    void Commit(const std::string& text)
    {
        // The editor is fetched on each call, because Enter moves editing on to another cell. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        qx::CChildEdit* editor = regions.GetEditor();
        ASSERT_NE(editor, nullptr);
        editor->UserSetText(text);
        editor->UserKey(qx::VK_RETURN, {});
    }
    std::string Cell(int row, int column) const { return list.GetItemText(row, column); }

    qx::CHeadlessDesktopScope desktop;
    CQuorXPSApp app;
    CFakeQuantContext context;
    qx::CListCtrl list;
    CRegionsList regions;
    CQuantRegion saved_default;
};

TEST(BackgroundTypeDialog, ListsEveryTypeInCodeOrderAndReturnsTheChosenName)
{
    qx::CHeadlessDesktopScope desktop;
    CBG_TypeDlg dlg;
    int rows = 0;
    std::string first, last;
    // The function collects values while DoModal runs and the test checks them afterwards, when
    // the dialog has closed.
    desktop->QueueDialog([&](qx::CDialogDriver& d) {
        qx::CListCtrl& list = d.List(CBG_TypeDlg::IDC_BACKGROUND_LIST);
        rows = list.GetItemCount();
        first = list.GetItemText(0, 0);
        // The row number equals the type's code, so the last of 85 types is in row 84. Other tests
        // choose a type by clicking the row with its code.
        last = list.GetItemText(84, 0);
        list.ClickRow(84);
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), qx::IDOK);
    EXPECT_EQ(rows, 85);
    EXPECT_EQ(first, "None");
    EXPECT_EQ(last, "Flex Shirley");
    EXPECT_EQ(dlg.GetBackgroundName(), "Flex Shirley");

    CBG_TypeDlg none;
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDOK); });
    EXPECT_EQ(none.DoModal(), qx::IDOK);
    // OK with no row chosen gives the first type, not an empty name.
    EXPECT_EQ(none.GetBackgroundName(), "None");
}

TEST_F(RegionsListFixture, FillShowsTheActiveBlockTransposed)
{
    context.has_view = false;
    std::string id = "unchanged";
    // Without a view, the fill empties the table and leaves the caller's text alone.
    regions.Fill(id);
    EXPECT_EQ(list.GetColumnCount(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(id, "unchanged");

    context.has_view = true;
    regions.Fill(id);
    EXPECT_EQ(id, "Block 0");
    ASSERT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetColumn(0).title, "Regions");
    // With no regions the label column is wider: 180 of 600 pixels, against the 120 it gets once
    // regions are present.
    EXPECT_EQ(list.GetColumnWidth(0), 600 * 3 / 10);
    ASSERT_EQ(list.GetItemCount(), 18);
    EXPECT_EQ(Cell(0, 0), "Name");
    EXPECT_EQ(Cell(4, 0), "BG Type");
    EXPECT_EQ(Cell(17, 0), "Peak to Peak %Conc");

    // 27 regions are the fewest that go past the single letters: column 26 is "Z" and column 27 is
    // "AA".
    for (int i = 0; i < 27; ++i)
        Block().AddRegion(MakeRegion("R" + std::to_string(i), 1200.0 + i, 1200.5 + i));
    regions.Fill(id);
    ASSERT_EQ(list.GetColumnCount(), 28);
    EXPECT_EQ(list.GetColumn(26).title, "Z");
    EXPECT_EQ(list.GetColumn(27).title, "AA");
    // Every column a fifth of the width, the labels' too (a label that does
    // not fit is drawn shortened), the last one and a half times as wide.
    EXPECT_EQ(list.GetColumnWidth(0), 120);
    EXPECT_EQ(list.GetColumnWidth(1), 120);
    EXPECT_EQ(list.GetColumnWidth(27), 180);
    EXPECT_EQ(Cell(0, 27), "R26");

    // Four regions: the last column keeps its extra half although the table
    // then runs past the window.
    context.active = 1;
    // Block 1 is active now, so these regions go there and block 0 keeps its 27.
    for (int i = 0; i < 4; ++i)
        Block().AddRegion(MakeRegion("R" + std::to_string(i), 1200.0 + i, 1200.5 + i));
    regions.Fill(id);
    ASSERT_EQ(list.GetColumnCount(), 5);
    EXPECT_EQ(list.GetColumnWidth(3), 120);
    // Four columns of 120 and one of 180 make 660, more than the 600 of the view.
    EXPECT_EQ(list.GetColumnWidth(4), 180);
    context.active = 0;
    regions.Fill(id);
    // Counts from 0: 25 is "Z", 26 is "AA", 51 is "AZ" and 52 is "BA".
    EXPECT_EQ(CRegionsList::ColumnCaption(52), "BA");

    // A cell holds 255 characters: a longer name shows its beginning.
    const std::string long_name(300, 'x');
    Block().GetRegion(0)->SetName(long_name);
    regions.Fill(id);
    EXPECT_EQ(Cell(0, 1), long_name.substr(0, 255));
}

// Follows the current cell through Tab, Enter and clicks. Tab moves along the row and skips the
// label column when it wraps. Enter commits and moves down the same column, going from the Tag row
// back to the Name row.
TEST_F(RegionsListFixture, CellEditorWalksRowsAndColumns)
{
    AddRegions({"A", "B", "C"});
    ClickCell(9, 3);
    ASSERT_NE(regions.GetEditor(), nullptr);
    EXPECT_EQ(regions.GetCurrentRow(), 9);
    EXPECT_EQ(regions.GetCurrentColumn(), 3);
    EXPECT_EQ(regions.GetEditor()->GetText(), "NoTag");

    regions.GetEditor()->UserKey(qx::VK_TAB, {});
    EXPECT_EQ(regions.GetCurrentColumn(), 1) << "Tab from the last region wraps to A";
    EXPECT_EQ(regions.GetCurrentRow(), 9);
    Commit("Tagged");
    EXPECT_EQ(regions.GetCurrentRow(), 0) << "Enter on Tag moves to Name";
    EXPECT_EQ(Block().GetRegion(0)->GetTag(), "Tagged");
    EXPECT_EQ(regions.GetEditor()->GetText(), "A");

    // A click on a result row opens nothing; one on BG Type's label opens the type list.
    ClickCell(12, 2);
    // The click was in column 2, but a result row cannot be edited, so the current column stays 1.
    EXPECT_EQ(regions.GetCurrentColumn(), 1);
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.List(CBG_TypeDlg::IDC_BACKGROUND_LIST).ClickRow(2);
        d.Click(qx::IDOK);
    });
    // A label belongs to no region, so the list of types works on the current column, here region
    // "A".
    ClickCell(4, 0);
    ASSERT_NE(regions.GetEditor(), nullptr);
    EXPECT_EQ(regions.GetEditor()->GetText(), BackgroundTypeNames[2]);
    EXPECT_EQ(Block().GetRegion(0)->GetBackgroundType(), 2) << "committed only on Enter";
}

TEST_F(RegionsListFixture, CommitSetsTheRegionRecomputesAndMarksModified)
{
    AddRegions({"A", "B"});
    // Row 1 is the sensitivity factor and column 2 is region "B".
    ClickCell(1, 2);
    const int modified = context.modified;
    Commit("2.5");
    EXPECT_DOUBLE_EQ(Block().GetRegion(1)->GetRSF(), 2.5);
    EXPECT_EQ(Cell(1, 2), "2.5");
    EXPECT_GT(context.modified, modified);
    // Enter has moved from row 1 to row 2, which is why the next value is typed without another
    // click.
    EXPECT_EQ(regions.GetCurrentRow(), 2);
    EXPECT_DOUBLE_EQ(theDefaultRegion().GetRSF(), 2.5) << "the next region starts from the last commit";

    Commit("1212.5");  // "Start" beyond "End": the limits stay ascending
    // "B" ran from 1205 to 1209. Typing 1212.5 as its start makes the old end the new start, so
    // the pair becomes 1209 and 1212.5, and both cells are rewritten.
    EXPECT_DOUBLE_EQ(Block().GetRegion(1)->GetStart(), 1209.0);
    EXPECT_DOUBLE_EQ(Block().GetRegion(1)->GetEnd(), 1212.5);
    EXPECT_EQ(Cell(2, 2), "1209");
    EXPECT_EQ(Cell(3, 2), "1212.5");

    // On a binding-energy tile the limits are shown and typed as binding energies.
    context.reverse = true;
    std::string id;
    regions.Fill(id);
    // The binding energy is the source energy less the stored value: 1486.6 - 1209 = 277.6.
    EXPECT_EQ(Cell(2, 2), "277.6");
    ClickCell(3, 2);
    // 280.6 typed as the end stands for 1486.6 - 280.6 = 1206. That lies below the start of 1209,
    // so the two change places again.
    Commit("280.6");
    EXPECT_NEAR(Block().GetRegion(1)->GetStart(), 1206.0, 1e-9);
    EXPECT_NEAR(Block().GetRegion(1)->GetEnd(), 1209.0, 1e-9);
}

TEST_F(RegionsListFixture, BadInputShowsInputErrorAndChangesNothing)
{
    AddRegions({"A"});
    // A copy and not a reference, since it must keep the old values while the region is edited.
    const CQuantRegion before = *Block().GetRegion(0);
    struct Case {
        int row;
        const char* text;
    };
    // "nan" and "inf" read as numbers but are refused as values. One bad entry among the four in
    // row 8 is enough to reject the whole list.
    const Case cases[] = {
        {1, "abc"}, {1, "nan"}, {2, "x"}, {4, "Not a type"}, {5, "-3"}, {6, "x"}, {8, "1,inf,2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClickCell(c.row, 1);
        // Both counts are read after the click, so that only the commit itself is measured.
        const int modified = context.modified;
        const std::size_t messages = desktop->Messages().size();
        Commit(c.text);
        ASSERT_EQ(desktop->Messages().size(), messages + 1);
        EXPECT_EQ(desktop->Messages().back(), "Input Error");
        EXPECT_EQ(context.modified, modified);
        EXPECT_EQ(regions.GetCurrentRow(), c.row) << "the editor stays on its cell";
        const CQuantRegion& now = *Block().GetRegion(0);
        EXPECT_EQ(now.GetRSF(), before.GetRSF());
        EXPECT_EQ(now.GetStart(), before.GetStart());
        EXPECT_EQ(now.GetEnd(), before.GetEnd());
        EXPECT_EQ(now.GetBackgroundType(), before.GetBackgroundType());
        EXPECT_EQ(now.GetStartOffset(), before.GetStartOffset());
    }
}

// What the region's row takes is committed, also a sensitivity factor of 0
// (the region then adds nothing to the totals) and limits that leave the
// data: the background computation fails, says so, and the commit goes on.
TEST_F(RegionsListFixture, AcceptedValuesAreCommittedEvenWhenTheBackgroundFails)
{
    AddRegions({"A", "B"});
    ClickCell(1, 1);
    Commit("0");
    EXPECT_EQ(Block().GetRegion(0)->GetRSF(), 0.0);
    EXPECT_EQ(Block().GetRegion(0)->GetConcentration(), 0.0);
    // With a factor of 0, "A" no longer counts towards the total and "B" makes up all 100 percent.
    EXPECT_DOUBLE_EQ(Block().GetRegion(1)->GetConcentration(), 100.0);
    EXPECT_EQ(regions.GetCurrentRow(), 2);

    const std::size_t messages = desktop->Messages().size();
    const int modified = context.modified;
    // Goes into the start of "A", which ran from 1200 to 1204. The old end becomes the start and
    // 5000 the end, far outside the data.
    Commit("5000");
    ASSERT_EQ(desktop->Messages().size(), messages + 1);
    EXPECT_EQ(desktop->Messages().back(), "Input Error: Failed to calculate background.\nProbably cause: Av Width too big.");
    EXPECT_EQ(Block().GetRegion(0)->GetStart(), 1204.0) << "the pair kept ascending";
    EXPECT_EQ(Block().GetRegion(0)->GetEnd(), 5000.0);
    EXPECT_EQ(Block().GetRegion(0)->GetArea(), 0.0) << "no results outside the data";
    EXPECT_GT(context.modified, modified);
    // The editor moves on as after any accepted value; it stays on its cell only when the input
    // itself is refused.
    EXPECT_EQ(regions.GetCurrentRow(), 3);
}

// Certain texts on the Tag and Name rows are commands rather than values: they set the mass, tag
// all regions, expand a template or name all regions. Enter on the Tag row moves to the Name row,
// so each command needs its own click on the right cell.
TEST_F(RegionsListFixture, CommandsOfTheNameAndTagRows)
{
    AddRegions({"A", "B", "C"});
    ClickCell(9, 2);
    Commit("Mass = 12.5");
    EXPECT_DOUBLE_EQ(Block().GetRegion(1)->GetMass(), 12.5);
    // The text was used up as a command, so it is not stored as the tag.
    EXPECT_EQ(Block().GetRegion(1)->GetTag(), "NoTag");

    ClickCell(9, 1);
    // With nothing after the equals sign the command changes no tag. The next one trims the blanks
    // around "Layer" and writes it to all three regions.
    Commit("set=");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Block().GetRegion(i)->GetTag(), "NoTag");
    ClickCell(9, 1);
    Commit("set= Layer ");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Cell(9, i + 1), "Layer");
    ClickCell(9, 1);
    Commit("#texp");
    EXPECT_EQ(Block().GetRegion(0)->GetTag(), "texp <B0> <AHP> <lambda> <theta>");

    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    ClickCell(0, 2);
    // Yes names all regions and adds the suffixes a, b and c in region order, whichever column the
    // command was typed in.
    Commit(">Fe 2p");
    EXPECT_EQ(Block().GetRegion(0)->GetName(), "Fe 2p a");
    EXPECT_EQ(Block().GetRegion(1)->GetName(), "Fe 2p b");
    EXPECT_EQ(Block().GetRegion(2)->GetName(), "Fe 2p c");
    EXPECT_EQ(Cell(0, 3), "Fe 2p c");

    desktop->QueueAnswer(qx::MsgAnswer::No);
    ClickCell(0, 2);
    Commit("> O 1s");
    EXPECT_EQ(desktop->Messages().back(), "Update with suffix to Region Name for all Regions ?\n\n Name = O 1s");
    // No still names the region being edited, trimmed and without a suffix, and leaves the others
    // alone.
    EXPECT_EQ(Block().GetRegion(1)->GetName(), "O 1s");
    EXPECT_EQ(Block().GetRegion(0)->GetName(), "Fe 2p a");
}

// The spectrum view as the element library sees it: the context's file.
struct RegionsLibraryView : CElActiveView {
    // Registers itself for the whole process and the destructor clears the entry, so just one such
    // view may exist at a time. It must not outlive the context it refers to.
    explicit RegionsLibraryView(CFakeQuantContext& c) : context(c) { CElActiveView::Set(this); }
    ~RegionsLibraryView() override { CElActiveView::Set(nullptr); }
    // Hands out block 0 whatever block the context has active, so tests that use this view should
    // work on block 0.
    const CVamasBlock* GetActiveBlock() const override { return context.file->GetBlock(0); }
    const CVamasFile* GetActiveFile() const override { return context.file.get(); }
    bool GetActiveTileTransform(CBlockTransform& transform) const override
    {
        return context.GetActiveTransform(transform);
    }
    CFakeQuantContext& context;
};

// "#" and a name on the Name row fill the region from that library entry
// (sensitivity factor, tag, mass) and show them; a name the library does
// not hold only names the region.
TEST_F(RegionsListFixture, HashNameTakesTheLibraryEntry)
{
    // Must stay alive to the end of the test, because the commits below look up the library
    // through it.
    RegionsLibraryView view(context);
    context.file->SetSourceAnalyserAngle(1e37);  // no angular correction
    LibraryOfFe2p(app);
    AddRegions({"A", "B"});
    const double start = Block().GetRegion(0)->GetStart();

    ClickCell(0, 1);
    // The blanks around the name are dropped, so the name and the tag both read "Fe 2p".
    Commit("# Fe 2p ");
    const CQuantRegion& filled = *Block().GetRegion(0);
    EXPECT_EQ(filled.GetName(), "Fe 2p");
    EXPECT_DOUBLE_EQ(filled.m_rsf, 16.5);
    EXPECT_EQ(filled.GetTag(), "Fe 2p");
    EXPECT_NEAR(filled.GetMass(), 55.85, 0.01);
    EXPECT_EQ(filled.GetStart(), start) << "the limits stay";
    EXPECT_EQ(Cell(0, 1), "Fe 2p");
    EXPECT_EQ(Cell(9, 1), "Fe 2p");

    // Read first, to show that a name missing from the library changes neither the factor nor the
    // tag.
    const double rsf = Block().GetRegion(1)->m_rsf;
    const std::string tag = Block().GetRegion(1)->GetTag();
    ClickCell(0, 2);
    Commit("#Xx 9z");
    EXPECT_EQ(Block().GetRegion(1)->GetName(), "Xx 9z");
    EXPECT_EQ(Block().GetRegion(1)->m_rsf, rsf);
    EXPECT_EQ(Block().GetRegion(1)->GetTag(), tag);
}

TEST_F(RegionsListFixture, NewBackgroundTypeOffersToInitialiseItsCoefficients)
{
    Block().AddRegion(MakeRegion("A", 1240.0, 1260.0));
    CalculateBackground(Block());
    CalculateRegionAreas(Block());
    std::string id;
    regions.Fill(id);
    const CQuantRegion& r = *Block().GetRegion(0);
    // Read before the type changes, because the expected coefficients are derived from them.
    const double max = r.GetMaxData(), min = r.GetMinData();

    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    ClickCell(4, 1);
    Commit("Step Up");
    EXPECT_EQ(desktop->Messages().back(), "Initialise Coefficients?");
    double b = 0, c = 0, d = 0, t0 = 0;
    Block().GetRegion(0)->GetCrossSection(b, c, d, t0);
    EXPECT_DOUBLE_EQ(b, max - min);
    // The starting position is the middle of the region: (1240 + 1260) / 2 = 1250. The height is
    // the data's maximum less its minimum, and the minimum is the base.
    EXPECT_DOUBLE_EQ(c, 1250.0);
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_DOUBLE_EQ(t0, min);
    // The commit also updates the default region, so the next region created starts with this
    // type.
    EXPECT_EQ(region_test::DefaultBackgroundType(), Block().GetRegion(0)->GetBackgroundType());

    const std::size_t messages = desktop->Messages().size();
    ClickCell(4, 1);
    Commit("Step Up");
    EXPECT_EQ(desktop->Messages().size(), messages) << "the same type again asks nothing";

    desktop->QueueAnswer(qx::MsgAnswer::No);
    ClickCell(4, 1);
    Commit("U 2 Tougaard");
    Block().GetRegion(0)->GetCrossSection(b, c, d, t0);
    // 1250 came from the first initialisation, so finding it here shows that the new type took
    // over the old numbers.
    EXPECT_DOUBLE_EQ(c, 1250.0) << "No keeps the previous coefficients";
}

TEST_F(RegionsListFixture, AverageWidthCommitSwitchesTheTileMarkers)
{
    AddRegions({"A"});
    ClickCell(5, 1);
    Commit("3");
    // The region keeps one more than the number typed: 3 is stored as 4.
    EXPECT_EQ(Block().GetRegion(0)->GetAverageWidth(), 4);
    EXPECT_EQ(context.av_width_markers, 1);
    ClickCell(5, 1);
    Commit("3");
    // Each commit on this row switches the markers, even when the same width is typed again.
    EXPECT_EQ(context.av_width_markers, 0);
    EXPECT_EQ(region_test::DefaultAverageWidth(), 4);
}

// A new region is centred in the displayed range and takes the given fraction of its width. With a
// width of 20 around 1210, 0.9 gives 1201 to 1219 and 0.5 gives 1205 to 1215. A factor of 0.4 is
// not used as it stands; the result is the same as for 0.9.
TEST_F(RegionsListFixture, CreateRegionFromTheDisplayedRange)
{
    Block().SetSpeciesLabel(" C");
    Block().SetTransitionLabel("1s ");
    struct Case {
        double factor;
        double start;
        double end;
    };
    for (const Case& c : {Case{0.9, 1201.0, 1219.0}, Case{0.4, 1201.0, 1219.0}, Case{0.5, 1205.0, 1215.0}}) {
        app.m_create_region_width_factor = c.factor;
        // New regions are added at the end, so the old count is the index of the new one.
        const int n = Block().GetNumberOfRegions();
        regions.CreateRegion();
        ASSERT_EQ(Block().GetNumberOfRegions(), n + 1);
        const CQuantRegion& r = *Block().GetRegion(n);
        EXPECT_DOUBLE_EQ(r.GetStart(), c.start) << c.factor;
        EXPECT_DOUBLE_EQ(r.GetEnd(), c.end) << c.factor;
        // Made from the species and transition labels, each trimmed and joined by one blank.
        EXPECT_EQ(r.GetName(), "C 1s");
    }
    EXPECT_EQ(context.last_region_marker, 1);
    EXPECT_EQ(list.GetColumnCount(), 4);
    EXPECT_GE(context.modified, 3);

    // The next region inherits the last committed one.
    ClickCell(4, 1);
    Commit("Shirley");
    ClickCell(5, 1);
    Commit("5");
    regions.CreateRegion();
    const CQuantRegion& r = *Block().GetRegion(3);
    EXPECT_EQ(r.GetBackgroundType(), CQuantRegion::FindBackgroundType("Shirley"));
    // 5 was typed, which is kept as 6, and the new region inherits the stored value.
    EXPECT_EQ(r.GetAverageWidth(), 6);

    regions.CreateNamedRegion("Na", 1210.0, 1211.0);
    regions.CreateNamedRegion("Na", 1212.0, 1213.0);
    EXPECT_EQ(Block().GetNumberOfRegions(), 5) << "a name that exists is skipped";
}

TEST_F(RegionsListFixture, NothingChangesWhileAWorkerOwnsTheBlocks)
{
    AddRegions({"A"});
    ClickCell(1, 1);
    // Set after the cell was opened, so there is an editor to type into and it is the commit that
    // is refused.
    context.worker_running = true;
    const int modified = context.modified;
    Commit("3");
    regions.CreateRegion();
    regions.CopyAllRegions();
    regions.PasteRegions();
    // The commit and the four calls are all ignored without an error: the block keeps its one
    // region with a factor of 1, and the document is not marked.
    regions.DeleteCurrentRegion();
    EXPECT_EQ(Block().GetNumberOfRegions(), 1);
    EXPECT_DOUBLE_EQ(Block().GetRegion(0)->GetRSF(), 1.0);
    EXPECT_EQ(context.modified, modified);
}

TEST_F(RegionsListFixture, DeleteCutsTheCurrentRegion)
{
    AddRegions({"A", "B", "C"});
    ClickCell(0, 3);
    regions.DeleteCurrentRegion();
    ASSERT_EQ(Block().GetNumberOfRegions(), 2);
    // Deleting works as a cut: the region goes into the copy buffer.
    ASSERT_EQ(regions.GetCopyBuffer().size(), 1u);
    EXPECT_EQ(regions.GetCopyBuffer()[0].GetName(), "C");
    EXPECT_EQ(regions.GetCurrentColumn(), 3) << "one past the last column: nothing is current";
    // Column 3 no longer exists, so neither this delete nor the paste after it finds a current
    // region, and both leave the block alone.
    regions.DeleteCurrentRegion();
    regions.PasteRegions();
    EXPECT_EQ(Block().GetNumberOfRegions(), 2);
}

TEST_F(RegionsListFixture, PasteInsertsBeforeTheCurrentRegionAndShiftsBySourceEnergy)
{
    AddRegions({"A", "B", "C"});
    regions.CopyAllRegions();
    ASSERT_EQ(regions.GetCopyBuffer().size(), 3u);

    // Two buffered regions pasted with B current: A, p, q, B, C.
    ClickCell(0, 1);
    regions.CopyCurrentRegion();
    ClickCell(0, 3);
    regions.CopyCurrentRegion();
    // Copying one region replaces the buffer instead of adding to it: after copying "A" and then
    // "C" it holds one entry.
    ASSERT_EQ(regions.GetCopyBuffer().size(), 1u);
    regions.CopyAllRegions();
    CVamasBlock& target = *context.file->GetBlock(1);
    target.SetSourceEnergy(1253.6);
    context.active = 1;
    target.AddRegion(MakeRegion("X", 1000, 1004));
    target.AddRegion(MakeRegion("Y", 1010, 1014));
    std::string id;
    regions.Fill(id);
    // Column 2 of the target is "Y", so the three regions go in between "X" and "Y" and keep their
    // own order.
    ClickCell(0, 2);
    regions.PasteRegions();
    ASSERT_EQ(target.GetNumberOfRegions(), 5);
    const char* order[] = {"X", "A", "B", "C", "Y"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(target.GetRegion(i)->GetName(), order[i]);
    // The shift is the difference of the source energies: 1253.6 - 1486.6 = -233, which moves 1200
    // to 967.
    EXPECT_NEAR(target.GetRegion(1)->GetStart(), 1200.0 - 233.0, 1e-9);

    // A SIMS target pastes unshifted; a SIMS source shifts by the target's whole energy.
    CVamasBlock& sims = *context.file->GetBlock(2);
    sims.SetTechnique(kTechniqueSIMS);
    context.active = 2;
    regions.Fill(id);
    // This block has no region to insert before, and the paste still goes in.
    regions.PasteRegions();
    EXPECT_DOUBLE_EQ(sims.GetRegion(0)->GetStart(), 1200.0);
    regions.CopyAllRegions();
    context.active = 0;
    regions.Fill(id);
    // Column 2 is "B", which fixes the result: "A", the three pasted regions, then "B" and "C".
    // The first pasted region is therefore at index 1 and "B" at index 4.
    ASSERT_EQ(regions.GetCurrentColumn(), 2);
    regions.PasteRegions();
    ASSERT_EQ(Block().GetNumberOfRegions(), 6);
    EXPECT_DOUBLE_EQ(Block().GetRegion(1)->GetStart(), 1200.0 + 1486.6);
    EXPECT_EQ(Block().GetRegion(4)->GetName(), "B");
}

TEST_F(RegionsListFixture, PasteToTilesAppendsToEveryLeadBlock)
{
    AddRegions({"A"});
    ClickCell(0, 1);
    regions.CopyCurrentRegion();
    context.file->GetBlock(1)->SetSourceEnergy(1253.6);
    regions.PasteRegionsToTiles();
    EXPECT_EQ(Block().GetNumberOfRegions(), 2) << "the active tile's lead block is a target too";
    ASSERT_EQ(context.file->GetBlock(1)->GetNumberOfRegions(), 1);
    // The shift is worked out for each target block: this one gets -233.
    EXPECT_NEAR(context.file->GetBlock(1)->GetRegion(0)->GetStart(), 1200.0 - 233.0, 1e-9);
    EXPECT_EQ(context.file->GetBlock(2)->GetNumberOfRegions(), 1);
}

}  // namespace

// A click on a region's caption only changes the view and the current column, while a click on
// "Regions" changes the data. The test therefore expects no modification after the first kind of
// click and exactly one after the second.
TEST_F(RegionsListFixture, HeaderClicksZoomOntoARegionOrRefitTheBlock)
{
    AddRegions({"A", "B"});
    std::vector<int> component_refreshes;
    regions.on_select_component = [&](int index) { component_refreshes.push_back(index); };

    // A region's caption: the tile shows its limits and its column is current.
    list.ClickColumn(2);
    EXPECT_EQ(context.range_min, 1205.0);
    EXPECT_EQ(context.range_max, 1209.0);
    EXPECT_EQ(regions.GetCurrentRegionIndex(), 1);
    EXPECT_EQ(regions.GetEditor(), nullptr) << "no current row, no editor";
    EXPECT_EQ(context.modified, 0);
    // Makes row 2 current first. The next header click then has a row in which to open the editor,
    // and it shows the start of "B".
    ClickCell(2, 1);
    list.ClickColumn(2);
    ASSERT_NE(regions.GetEditor(), nullptr) << "the current row keeps an editor in the new column";
    EXPECT_EQ(regions.GetEditor()->GetText(), "1205");

    // "Regions": the block's adjustable backgrounds are refitted, both pages refreshed.
    CQuantRegion step = MakeRegion("S", 1240.0, 1260.0);
    step.SetBackgroundType(CQuantRegion::BG_STEP_UP);
    Block().AddRegion(step);
    CalculateBackground(Block());
    CalculateRegionAreas(Block());
    // The second of the four coefficients is the position of the step. The fit must move it and
    // keep it within the region's limits.
    double before[4], after[4];
    Block().GetRegion(2)->GetCrossSection(before[0], before[1], before[2], before[3]);
    list.ClickColumn(0);
    Block().GetRegion(2)->GetCrossSection(after[0], after[1], after[2], after[3]);
    EXPECT_NE(after[1], before[1]) << "the step was fitted";
    EXPECT_GE(after[1], 1240.0);
    EXPECT_LE(after[1], 1260.0);
    EXPECT_EQ(context.modified, 1);
    // One call with -1, which names no component. The two clicks on region captions before it made
    // no call.
    EXPECT_EQ(component_refreshes, std::vector<int>{-1});
}

TEST_F(RegionsListFixture, CtrlClicksOpenTheTypeListOrSwitchTheAverageWidthMode)
{
    AddRegions({"A"});
    // Ctrl on "BG Type": the chosen name waits in the editor for Enter.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        d.List(CBG_TypeDlg::IDC_BACKGROUND_LIST).ClickRow(CQuantRegion::BG_STEP_DOWN);
        d.Click(qx::IDOK);
    });
    ClickCell(4, 1, true);
    ASSERT_NE(regions.GetEditor(), nullptr);
    EXPECT_EQ(regions.GetEditor()->GetText(), "Step Down");
    EXPECT_EQ(Block().GetRegion(0)->GetBackgroundType(), 2);
    // Changing to a step type asks whether to initialise the coefficients; this answers that
    // question in the commit below.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    Commit(regions.GetEditor()->GetText());
    EXPECT_EQ(Block().GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_STEP_DOWN);

    // The "BG Type" label of the current column opens the list as well; Cancel keeps the text.
    desktop->QueueDialog([](qx::CDialogDriver& d) { d.Click(qx::IDCANCEL); });
    // The last commit moved the editor off this row, but column 1 is still current, so the label
    // click opens the list for the same region.
    ClickCell(4, 0);
    ASSERT_NE(regions.GetEditor(), nullptr);
    EXPECT_EQ(regions.GetEditor()->GetText(), "Step Down");

    // Ctrl on "Av. Width": the region, the default region and the setting switch.
    ASSERT_EQ(Block().GetRegion(0)->GetAverageWidthMode(), 0);
    desktop->QueueAnswer(qx::MsgAnswer::No);
    ClickCell(5, 1, true);
    EXPECT_EQ(desktop->Messages().back(), "Switch Av Width mode from Average to Fit?");
    // No leaves the mode alone. After Yes, the region, the default region and the setting all
    // change, and the document is marked once.
    EXPECT_EQ(Block().GetRegion(0)->GetAverageWidthMode(), 0);
    const int marked = context.modified;
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    ClickCell(5, 1, true);
    EXPECT_EQ(Block().GetRegion(0)->GetAverageWidthMode(), 1);
    EXPECT_EQ(theDefaultRegion().GetAverageWidthMode(), 1);
    EXPECT_TRUE(GetQuantSettings()->m_av_width_fit);
    EXPECT_EQ(context.modified, marked + 1);
    desktop->QueueAnswer(qx::MsgAnswer::Yes);
    ClickCell(5, 1, true);
    // The question names the direction, which follows from the region's present mode.
    EXPECT_EQ(desktop->Messages().back(), "Switch Av Width mode from Fit to Average?");
    EXPECT_EQ(Block().GetRegion(0)->GetAverageWidthMode(), 0);
    EXPECT_FALSE(GetQuantSettings()->m_av_width_fit);

    // A result row opens nothing.
    const std::size_t messages = desktop->Messages().size();
    ClickCell(12, 1, true);
    EXPECT_EQ(desktop->Messages().size(), messages);
}

// A commit on any row recomputes the background; the coefficient and tag
// cells the computation rewrites show the new values, as a fresh fill does.
TEST_F(RegionsListFixture, CommitShowsTheCoefficientsTheComputationRewrote)
{
    for (const char* type : {"Power Fit", "U PC Tougaard", "Energy Power", "Quadratic", "Fermi", "HV Function"}) {
        SCOPED_TRACE(type);
        // Empties the block so that each type starts with a single new region in column 1.
        Block().SetNumberOfRegions(0);
        AddRegions({"A"});
        ClickCell(4, 1);
        desktop->QueueAnswer(qx::MsgAnswer::No);
        // The commit is followed by another on the start limit, so the coefficients are computed
        // again after the type was set.
        Commit(type);
        ClickCell(2, 1);
        Commit("1201.5");

        qx::CListCtrl fresh_list;
        fresh_list.SetViewGeometry(qx::CSize(600, 400), 17, 20);
        CRegionsList fresh;
        // A second table on the same context reads its values straight from the block. Any cell
        // the commit failed to rewrite in the first table would differ from it.
        fresh.Attach(&fresh_list, &context);
        std::string id;
        fresh.Fill(id);
        // Only the rows that the computation can rewrite, the coefficients and the tag, are
        // compared.
        for (int row : {6, 7, 8, 9})
            EXPECT_EQ(Cell(row, 1), fresh_list.GetItemText(row, 1)) << "row " << row;
    }
}
