// The element table page, its line list and entry dialog, and the periodic
// table page, driven headless against a stand-in spectrum view.
#include "FakeElementTarget.h"

#include "app/QuorXPSApp.h"
#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "pages/elements/ELibMiscString.h"
#include "pages/elements/ElEditor.h"
#include "pages/elements/ElEntryPopupDlg.h"
#include "pages/elements/MSThresholdDlg.h"
#include "pages/elements/PeriodicPage.h"
#include "platform/ListCtrl.h"
#include "platform/PropertySheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/RecordingDrawContext.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The application with a small main library: C 1s, O 1s, C KLL, Fe 2p, CH3.
struct Library {
    // The member app is constructed before this body runs, so its library can be filled here.
    // Storage order differs from list order: m_entries[1] is C 1s, which the list shows in row 3.
    Library()
    {
        CElementLib& lib = *app.GetElementLibrary();
        using test::LibraryLine;
        lib.m_entries = {LibraryLine("O", "1s", 531.0, 2.93), LibraryLine("C", "1s", 285.0, 1.0),
                         LibraryLine("Fe", "2p", 707.0, 16.4), LibraryLine("C", "KLL", 1223.0, 0.2),
                         LibraryLine("CH3", "frag", 15.0, 1.0)};
        // The index is built after the entries are in place, because the list rows come from it. A
        // test that changes the entries directly builds it again.
        lib.BuildIndex(std::string(), nullptr);
    }
    CElementLib& lib() { return *app.GetElementLibrary(); }
    CQuorXPSApp app;
};

TEST(ElEditor, ListShowsTheIndexWithTitlesOfTheTechnique)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    for (const int technique : {int{kTechniqueXPS}, int{kTechniqueSIMS}}) {
        // The technique is set before a new page opens, so each pass checks the titles chosen at
        // opening.
        view.GetActiveBlock()->SetTechnique(technique);
        CElEditor page;
        test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
            qx::CListCtrl& list = d.List(CElEditor::kList);
            ASSERT_EQ(list.GetColumnCount(), 9);
            EXPECT_EQ(list.GetColumn(1).title, technique == kTechniqueSIMS ? "Mass" : "Energy");
            EXPECT_EQ(list.GetColumn(3).title, technique == kTechniqueSIMS ? "Rel.Abund." : "R.S.F.");
            // The rows run from high to low binding energy: C KLL 1223, Fe 2p 707, O 1s 531, C 1s
            // 285, CH3 15. With 1486.6 for Al, that is kinetic energy rising from 263.6 to 1471.6.
            // The row numbers in the other tests rely on this order.
            ASSERT_EQ(list.GetItemCount(), 5);
            // Kinetic-energy order on the Al scale.
            EXPECT_EQ(list.GetItemText(0, 0), "C KLL");
            EXPECT_EQ(list.GetItemText(1, 6), "Fe");
            EXPECT_EQ(list.GetItemText(4, 7), "frag");
        });
    }
}

TEST(ElEditor, WithoutABlockTheTitlesAreThoseOfXps)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    // A view with no blocks gives the page no technique to read, so the titles must fall back to a
    // default.
    test::CFakeElementTarget view(0);
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        qx::CListCtrl& list = d.List(CElEditor::kList);
        EXPECT_EQ(list.GetColumn(1).title, "Energy");
        EXPECT_EQ(list.GetColumn(2).title, "FWHM");
    });
}

TEST(ElEditor, PickedPositionSelectsItsLineAndShowsTheText)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        // The two arguments are an energy and an intensity. The position text shows the first with
        // four decimals and the second with one.
        page.ScrollToEnergy(530.0, 1234.5);
        // The row is compared with the library's own search, so the page and the library must
        // agree on which line is nearest to 530.
        EXPECT_EQ(page.m_selected_line, library.lib().FindIndexByEnergy(530.0));
        EXPECT_EQ(d.Text(CElEditor::kPosition), "530.0000 : 1234.5");
    });
}

TEST(ElEditor, ClickedLineZoomsAndCreatesOnlyOnTheQuantificationPages)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        // With both options still off, a click must leave the view alone.
        page.OnLibraryLineClicked(285.0);
        EXPECT_TRUE(view.zooms.empty());
        d.Click(CElEditor::kZoomWhenSelected);
        d.Click(CElEditor::kCreateWhenSelected);
        page.OnLibraryLineClicked(285.0);
        ASSERT_EQ(view.zooms.size(), 1u);
        // The window reaches 25 to each side of the line: 285 gives 260 to 310.
        EXPECT_DOUBLE_EQ(view.zooms[0].first, 260.0);
        EXPECT_DOUBLE_EQ(view.zooms[0].second, 310.0);
        // The create option is on by now, but the view shows no quantification page yet. Setting
        // regions_page below is what lets the same click create a region, and no component comes
        // with it.
        EXPECT_TRUE(view.created_regions.empty());
        view.regions_page = true;
        page.OnLibraryLineClicked(285.0);
        EXPECT_EQ(view.created_regions, std::vector<double>{285.0});
        EXPECT_TRUE(view.created_components.empty());
    });
}

TEST(ElListCtrl, LeftClickTogglesTheElementAndUsesUpTheMark)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        d.Click(CElEditor::kZoomWhenSelected);
        CVamasBlock& block = *view.GetActiveBlock();
        // Row 3 is C 1s, after C KLL, Fe 2p and O 1s.
        const int c1s = 3;
        double energy = 0.0;
        ASSERT_TRUE(library.lib().GetEnergyByName("C 1s", energy));
        page.GetListCtrl().OnLButtonDown(c1s);
        EXPECT_TRUE(block.HasElementMarker("C"));
        ASSERT_EQ(view.zooms.size(), 1u);
        EXPECT_DOUBLE_EQ(view.zooms[0].first, energy - 25.0);
        EXPECT_DOUBLE_EQ(view.zooms[0].second, energy + 25.0);
        // A second click on the same row takes the marker off again, yet it zooms as well. That is
        // why the count reaches 3 after the fragment click: two clicks on C 1s and one on CH3.
        page.GetListCtrl().OnLButtonDown(c1s);
        EXPECT_FALSE(block.HasElementMarker("C"));
        // A fragment toggles no marker on XPS but still zooms; on SIMS it does.
        page.GetListCtrl().OnLButtonDown(4);
        EXPECT_FALSE(block.HasElementMarker("CH3"));
        EXPECT_EQ(view.zooms.size(), 3u);
        // The technique changes while the page is open, and the next click must already follow it.
        block.SetTechnique(kTechniqueSIMS);
        page.GetListCtrl().OnLButtonDown(4);
        EXPECT_TRUE(block.HasElementMarker("CH3"));
        // Reading the selected row uses it up: the first call returns 4, the second finds nothing
        // and returns -1.
        EXPECT_EQ(page.GetSelectedIndex(false), 4);
        EXPECT_EQ(page.GetSelectedIndex(false), -1);
    });
}

TEST(ElListCtrl, MarkedLineFramesEveryLineOfItsElement)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        qx::CListCtrl& list = d.List(CElEditor::kList);
        page.GetListCtrl().SetMarkedRow(3);  // C 1s
        // Draws one row into a fresh recording context and looks for a rectangle that matches the
        // cell of column 0 exactly. The new context for each call keeps the drawing of one row
        // from counting for another.
        const auto framed = [&](int row) {
            qx::CRecordingDrawContext dc;
            page.GetListCtrl().DrawItem(dc, qx::ListDrawItem{row, list.GetItemRect(row), false, false});
            const qx::CRect label = list.GetSubItemRect(row, 0);
            for (const qx::DrawCall& call : dc.CallsOf("Rectangle"))
                if (call.rect == label)
                    return true;
            return false;
        };
        EXPECT_TRUE(framed(3));
        // Row 0 was not marked itself. It is framed because it shares the element C with the
        // marked row 3.
        EXPECT_TRUE(framed(0));   // C KLL
        EXPECT_FALSE(framed(2));  // O 1s
    });
}

// Right click on a line with the "Edit Entry" dialog answered by `script`.
void EditLine(CElEditor& page, qx::CHeadlessDesktop& desktop, int row, const std::function<void(qx::CDialogDriver&)>& script)
{
    // The script has to be queued first, since the right click opens the dialog and runs it before
    // returning. Callers can therefore capture locals by reference and check the library straight
    // afterwards.
    desktop.QueueDialog(script);
    page.GetListCtrl().OnRButtonDown(row);
}

TEST(ElEntryPopupDlg, EntriesAreEditedCreatedAndDeleted)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        qx::CListCtrl& list = d.List(CElEditor::kList);
        EditLine(page, *desktop, 3, [](qx::CDialogDriver& e) {
            EXPECT_EQ(e.Text(CElEntryPopupDlg::kName), "C 1s");
            EXPECT_EQ(e.Text(CElEntryPopupDlg::kElement), "C");
            e.SetText(CElEntryPopupDlg::kRsf, "1.25");
            e.Click(qx::IDOK);
        });
        // Row 3 of the list is entry 1 in storage, so the edit must go through the index to reach
        // the right entry.
        EXPECT_DOUBLE_EQ(library.lib().m_entries[1].m_rsf, 1.25);
        EXPECT_TRUE(library.lib().IsModified());

        // Changes the name and energy in the dialog and presses Create instead of OK. It runs
        // twice, first without a transform in the view and then with one, and only the second run
        // may add an entry.
        const auto create = [&](int row) {
            EditLine(page, *desktop, row, [](qx::CDialogDriver& e) {
                e.SetText(CElEntryPopupDlg::kName, "C 1s carbide");
                e.SetText(CElEntryPopupDlg::kEnergy, "282.9");
                e.Click(CElEntryPopupDlg::kCreate);
            });
        };
        create(3);
        EXPECT_EQ(library.lib().m_entries.size(), 5u) << "no new line on stored energies";

        // On the tile's binding-energy scale a default line takes the fields.
        view.transform.emplace();
        view.transform->SetDataMapping(1, 1486.6, 0, 1.0);
        view.transform->SetRescaleXAxis(0);
        // The value 7 serves as a tracer: if Create copied the clicked entry, the new one would
        // carry 7 instead of 0. The index is rebuilt because the entries were changed behind its
        // back.
        library.lib().m_entries[1].m_value = 7.0;
        library.lib().BuildIndex(std::string(), nullptr);
        int row = -1;
        ASSERT_TRUE(library.lib().FindIndexByName("C 1s", row));
        create(row);
        ASSERT_EQ(library.lib().m_entries.size(), 6u);
        EXPECT_EQ(list.GetItemCount(), 6);
        // The new entry is appended to the storage, whatever row the index gives it, so back()
        // finds it.
        const CElLibEntry& added = library.lib().m_entries.back();
        EXPECT_EQ(added.m_name, "C 1s carbide");
        EXPECT_NEAR(added.m_energy, 282.9, 1e-9);
        EXPECT_EQ(added.m_kind, 0);
        EXPECT_EQ(added.m_value, 0.0) << "a default line, not a copy of the clicked one";

        // The row is looked up again by name, because adding an entry can shift the rows of the
        // list.
        ASSERT_TRUE(library.lib().FindIndexByName("C 1s", row));
        // Delete asks for confirmation, so the answer is queued before the click. No leaves 6
        // entries, Yes brings them down to 5.
        desktop->QueueAnswer(qx::MsgAnswer::No);
        EditLine(page, *desktop, row, [](qx::CDialogDriver& e) { e.Click(CElEntryPopupDlg::kDelete); });
        EXPECT_EQ(library.lib().m_entries.size(), 6u);
        desktop->QueueAnswer(qx::MsgAnswer::Yes);
        EditLine(page, *desktop, row, [](qx::CDialogDriver& e) { e.Click(CElEntryPopupDlg::kDelete); });
        EXPECT_EQ(library.lib().m_entries.size(), 5u);
        EXPECT_EQ(list.GetItemCount(), 5);
    });
}

TEST(ElEntryPopupDlg, ALongMiscTextShownCutShortIsKeptWhole)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    // The text has 25 + 120 = 145 characters. The dialog shows the first 99 and three dots, so
    // writing the shown text back would lose the last 46.
    const std::string misc = "doublet( 1.2 , 0.5 , 1 ) " + std::string(120, 'x');
    library.lib().m_entries[1].m_misc = misc;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver&) {
        std::string shown;
        EditLine(page, *desktop, 3, [&shown](qx::CDialogDriver& e) {
            shown = e.Text(CElEntryPopupDlg::kMisc);
            // The R.S.F. changes and the misc field is left alone. The dialog must tell an
            // untouched field from an edited one, or OK would store the shortened text.
            e.SetText(CElEntryPopupDlg::kRsf, "1.5");
            e.Click(qx::IDOK);
        });
        EXPECT_EQ(shown, misc.substr(0, 99) + "...");
        EXPECT_DOUBLE_EQ(library.lib().m_entries[1].m_rsf, 1.5);
        EXPECT_EQ(library.lib().m_entries[1].m_misc, misc) << "an untouched misc text keeps its tail";
        EditLine(page, *desktop, 3, [](qx::CDialogDriver& e) {
            e.SetText(CElEntryPopupDlg::kMisc, "doublet( 0.6 , 0.5 , 1 )");
            e.Click(qx::IDOK);
        });
        EXPECT_EQ(library.lib().m_entries[1].m_misc, "doublet( 0.6 , 0.5 , 1 )") << "an edited one is taken";
    });
}

TEST(ElEntryPopupDlg, HashMiscWritesTheDoubletOfTheLinkedCurrentComponent)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CVamasBlock& block = *view.GetActiveBlock();
    block.SetNumberOfComponents(2);
    CComponent& partner = *block.GetComponent(1);
    // Component 1 follows component 0 with half its area and the same width. These two links stay
    // in place for all three cases, so the position link alone separates the second case from the
    // third.
    partner.SetLink(CComponent::PARAM_AREA, 0.5, 0);
    partner.SetLink(CComponent::PARAM_FWHM, 1.0, 0);
    struct Case {
        int current;
        bool position_linked;
        const char* misc;
    };
    // With no current component, or with one whose position is not linked, the # is stored as
    // typed. In the third case the offset -6.1, the area ratio 0.5 and the width ratio 1 become
    // doublet(6.1,0.5,1), with the sign of the offset dropped.
    const Case cases[] = {{-1, true, "#"}, {1, false, "#"}, {1, true, "doublet(6.1,0.5,1)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.misc);
        view.current_component = c.current;
        // A link target of -1 means no link, so this also undoes what the previous case set.
        partner.SetLink(CComponent::PARAM_POSITION, -6.1, c.position_linked ? 0 : -1);
        CElEditor page;
        test::RunPage(page, *desktop, [&](qx::CDialogDriver&) {
            EditLine(page, *desktop, 3, [](qx::CDialogDriver& e) {
                EXPECT_EQ(e.Text(CElEntryPopupDlg::kName), "C 1s");
                e.SetText(CElEntryPopupDlg::kMisc, "#");
                e.Click(qx::IDOK);
            });
        });
        EXPECT_EQ(library.lib().m_entries[1].m_misc, c.misc);
    }
}

TEST(ElEditor, TileFormatButtonsStepTheViewsFormatForwardAndBack)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        d.Click(CElEditor::kNextTileFormat);
        d.Click(CElEditor::kNextTileFormat);
        d.Click(CElEditor::kPreviousTileFormat);
    });
    // The view notes true for a step forward and false for a step back, in the order of the
    // clicks.
    EXPECT_EQ(view.steps, (std::vector<bool>{true, true, false}));
}

TEST(ElEditor, LinkedBlocksOfTheBrowserSelectionAboveTheThreshold)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view(4);
    // Species "28", "12", "13", "12 x" with maxima 50, 100, 3, 80.
    const char* species[] = {"28", "12", "13", "12 x"};
    const double maxima[] = {50.0, 100.0, 3.0, 80.0};
    for (int i = 0; i < 4; ++i) {
        CVamasBlock& b = *view.file.GetBlock(i);
        b.SetSpeciesLabel(species[i]);
        b.SetNumberOfCorrespondingVariables(1);
        // The ordinates are set up before their array is fetched and written through the pointer.
        // The peak sits in the middle between two values of 1, so the maximum of each block is the
        // value from the table.
        b.InitialiseOrdinates(3);
        int count = 0;
        double* y = nullptr;
        b.GetOrdinateArray(0, count, y);
        y[0] = 1.0;
        y[1] = maxima[i];
        y[2] = 1.0;
    }
    view.browser_selection = {0, 1, 2, 3};
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        std::string caption;
        // Each click on a linked button opens the threshold dialog, so its script is queued
        // beforehand. The first time the field holds 0.
        desktop->QueueDialog([&](qx::CDialogDriver& t) {
            caption = t.Text(CMSThresholdDlg::kCaption);
            EXPECT_EQ(t.Text(CMSThresholdDlg::kThreshold), "0");
            t.SetText(CMSThresholdDlg::kThreshold, "10");
            t.Click(qx::IDOK);
        });
        d.Click(CElEditor::kOverlayLinked);
        EXPECT_EQ(caption, "From Selected VAMAS Blocks");
        // Cancel shows nothing; the threshold stays.
        desktop->QueueDialog([](qx::CDialogDriver& t) {
            EXPECT_EQ(t.Text(CMSThresholdDlg::kThreshold), "10");
            t.Click(qx::IDCANCEL);
        });
        d.Click(CElEditor::kDisplayLinked);
        // Nothing is typed here, so this run uses the 10 kept from the first dialog.
        desktop->QueueDialog([](qx::CDialogDriver& t) { t.Click(qx::IDOK); });
        d.Click(CElEditor::kDisplayLinked);
    });
    // Mass order 28, 12, 13, 12: block 2 is under the cut, block 3's label is no mass.
    ASSERT_EQ(view.displayed.size(), 2u);
    EXPECT_EQ(view.displayed[0].first, (std::vector<int>{0, 1}));
    EXPECT_FALSE(view.displayed[0].second);
    EXPECT_EQ(view.displayed[1].first, (std::vector<int>{0, 1}));
    EXPECT_TRUE(view.displayed[1].second);
}

// A number field that does not read keeps its value; nothing is refused.
TEST(ElEntryPopupDlg, UnreadableNumbersKeepTheirValues)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    CElEditor page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver&) {
        EditLine(page, *desktop, 3, [&](qx::CDialogDriver& e) {
            e.SetText(CElEntryPopupDlg::kEnergy, "abc");
            // Unlike the other two texts, -1 is a readable number and is stored, so a negative
            // width must not be rejected as bad input.
            e.SetText(CElEntryPopupDlg::kFwhm, "-1");
            e.SetText(CElEntryPopupDlg::kRsf, "x");
            e.Click(qx::IDOK);
            // OK closes the dialog even though two fields cannot be read, and no message box
            // appears.
            EXPECT_TRUE(e.Ended());
        });
    });
    EXPECT_TRUE(desktop->Messages().empty());
    const CElLibEntry& c1s = library.lib().m_entries[1];
    EXPECT_EQ(c1s.m_energy, 285.0);
    EXPECT_EQ(c1s.m_fwhm, -1.0) << "the width of an ion line";
    EXPECT_EQ(c1s.m_rsf, 1.0);
}

TEST(ELibMiscString, ShowsAndEditsTheMiscText)
{
    qx::CHeadlessDesktopScope desktop;
    CELibMiscString dialog;
    dialog.m_title = "C 1s";
    dialog.m_misc = "doublet";
    // The title and text are set on the dialog object before it opens. DoModal returns after the
    // script has pressed OK, and m_misc then holds the edited text.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        EXPECT_EQ(d.Text(CELibMiscString::kTitle), "C 1s");
        d.SetText(CELibMiscString::kMisc, "singlet");
        d.Click(qx::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), qx::IDOK);
    EXPECT_EQ(dialog.m_misc, "singlet");
}

TEST(PeriodicPage, ButtonsSitOnTheGrid)
{
    // A grid 15 units wide and 13 high; the f-block rows below, from the fourth column.
    const struct {
        int z;
        qx::CPoint at;
    } cases[] = {
        {1, {8, 6}},     {2, {263, 6}},  {5, {188, 19}},  {26, {113, 45}}, {57, {38, 71}},
        {58, {68, 102}}, {71, {263, 102}}, {72, {53, 71}}, {89, {38, 84}},  {103, {263, 115}},
    };
    // Counting columns and rows from 0, the corner is at (8 + 15 * column, 6 + 13 * row). Fe in
    // column 7, row 3 gives (113, 45). The f-block starts in column 4 at y 102, which is 5 below
    // where row 7 would be, and its second row follows at 115.
    for (const auto& c : cases)
        EXPECT_EQ(CPeriodicPage::ElementPosition(c.z), c.at) << "Z = " << c.z;
    CPeriodicPage page;
    // A button's control id is the base plus the atomic number.
    EXPECT_EQ(page.Control(CPeriodicPage::kElementBase + 26)->text, "Fe");
    EXPECT_EQ(page.Control(CPeriodicPage::kElementBase + 103)->text, "Lr");
}

TEST(PeriodicPage, ElementButtonsToggleMarkersAndShowThem)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view(2);
    CPeriodicPage page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        const int fe = CPeriodicPage::kElementBase + 26;
        // Draws the button into a recording context and returns the colour of its last text. Red
        // stands for a marked element, so calling it before and after a click shows whether the
        // drawing follows the marker.
        const auto caption_colour = [&] {
            qx::CRecordingDrawContext dc;
            page.DrawButton(dc, qx::OwnerDrawItem{fe, qx::CRect(0, 0, 20, 20)});
            return dc.CallsOf("DrawText").back().text_colour;
        };
        EXPECT_NE(caption_colour(), qx::RGB(255, 0, 0));
        d.Click(fe);
        EXPECT_TRUE(view.GetActiveBlock()->HasElementMarker("Fe"));
        // This static check takes no page, so it must find the marker through the active spectrum.
        EXPECT_TRUE(CPeriodicPage::IsElementMarked(26));
        EXPECT_EQ(caption_colour(), qx::RGB(255, 0, 0));
        d.Click(fe);
        EXPECT_FALSE(view.GetActiveBlock()->HasElementMarker("Fe"));
        d.Click(CPeriodicPage::kLanthanides);  // no action
        // Clear All Elements clears every block of the active tile.
        d.Click(fe);
        // The marker goes straight onto the second block, which the Fe button did not touch, to
        // show that clearing reaches beyond the active block.
        view.file.GetBlock(1)->AddElementMarker("O");
        d.Click(CPeriodicPage::kClearAllElements);
        EXPECT_EQ(view.file.GetBlock(0)->GetNumberOfElementMarkers(), 0);
        EXPECT_EQ(view.file.GetBlock(1)->GetNumberOfElementMarkers(), 0);
        // Three clicks on Fe and one on Clear All Elements make four refreshes at least.
        EXPECT_GE(view.peak_label_refreshes, 4);
    });
}

TEST(PeriodicPage, RegionTablesTakeTheDataAreaFontOnce)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    test::CFakeElementTarget view;
    view.table_font.face = "Courier New";
    // The height is negative, but the annotation must carry it without the sign, as Font(17,.
    view.table_font.height = -17;
    view.table_colour = qx::RGB(10, 20, 30);
    // The regions are made from markers, so one must exist before the button is clicked.
    view.GetActiveBlock()->AddElementMarker("C");
    CPeriodicPage page;
    test::RunPage(page, *desktop, [&](qx::CDialogDriver& d) {
        d.Click(CPeriodicPage::kCreateRegionsFromMarkers);
        d.Click(CPeriodicPage::kCreateRegionsFromMarkers);
    });
    const CVamasBlock& block = *view.GetActiveBlock();
    ASSERT_EQ(block.GetNumberOfAnnotations(), 1) << "one table, however often";
    std::string command, text;
    block.GetAnnotationText(0, command, text);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(command.rfind("annot regions", 0), 0u);
    EXPECT_NE(command.find("RGB(10,20,30)"), std::string::npos) << command;
    EXPECT_NE(command.find("Font(17,"), std::string::npos) << command;
    EXPECT_NE(command.find(",Courier New)"), std::string::npos) << command;
    // The second click adds no table but still refreshes the annotations, which gives two.
    EXPECT_GE(view.annotation_refreshes, 2);
}

TEST(PeriodicPage, WithoutASpectrumEveryButtonIsRaised)
{
    qx::CHeadlessDesktopScope desktop;
    Library library;
    CPeriodicPage page;
    // No view exists here, so toggling has no block to mark. It must return quietly, and the check
    // afterwards must report the element as unmarked.
    page.ToggleElement(26);
    EXPECT_FALSE(CPeriodicPage::IsElementMarked(26));
}

}  // namespace
