// The tile display sheet driven headlessly: page order, filling from a tile,
// Apply to the active tile or to all tiles, Cancel, and the range messages.
#include "FakeDisplayTarget.h"

#include "pages/display/DrawShapesDialog.h"
#include "pages/display/TileDisplayPropSh.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "tiles/TileDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using qx::CSheetDriver;

// These indexes hold for page order 0 only. A test that selects another order in the settings
// cannot use them with SelectTab.
enum Tab { kX = 0, kY = 1, kGeometry = 2, kDisplay = 3, kColours = 4, kGlobal = 5 };  // the default order

// Turns a tile into its saved text, so one string comparison covers every field that the format
// writes. Fields outside the format are not compared.
std::string Saved(const CTileDisplay& tile)
{
    std::string out;
    tile.WriteTileFormat(out);
    return out;
}

std::vector<std::string> Captions(const qx::CPropertySheet& sheet)
{
    std::vector<std::string> out;
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        out.push_back(sheet.GetPage(i)->GetCaption());
    return out;
}

TEST(TileDisplaySheet, PageOrderFollowsTheApplicationSetting)
{
    qx::CHeadlessDesktopScope desktop;
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"X Axis", "Y Axis", "Geometry", "Display", "Colours", "Global"}},
        {1, {"Display", "X Axis", "Y Axis", "Geometry", "Colours", "Global"}},
        {2, {"Display", "Colours", "X Axis", "Y Axis", "Geometry", "Global"}},
    };
    for (const auto& [order, captions] : cases) {
        // The settings object lives for one pass of the loop, so each order is read from a fresh
        // one by AddPagesInOrder.
        CScopedSettings settings;
        settings.m_tile_display_page_order = order;
        CTileDisplayPropSh sheet;
        sheet.AddPagesInOrder();
        EXPECT_EQ(Captions(sheet), captions) << "order " << order;
    }
    // The last settings object went out of scope with the loop. Without one, the pages fall back
    // to the order that starts with the X axis.
    CTileDisplayPropSh without_app;
    without_app.AddPagesInOrder();
    EXPECT_EQ(without_app.GetPage(0)->GetCaption(), "X Axis");
}

TEST(TileDisplaySheet, CancelChangesNothingAndOkWritesThePages)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    test::CFakeDisplayTarget target;
    CTileDisplay& tile = target.tiles[0];
    // With type 1 the range is stored as typed. Type 0 shows the range converted through the
    // excitation energy, and the 250 typed below would not come back as 250.
    tile.m_abscissa_type = 1;
    const std::string before = Saved(tile);
    // Both runs share these edits, so Cancel and OK are compared on the same input. It relies on
    // the sheet opening on the X axis page, since the first two lines select no tab.
    const auto edit = [](CSheetDriver& s) {
        s.Page().SetText(CXAxisSpec::kMin, "250");
        s.Page().Click(CXAxisSpec::kReverse);
        ASSERT_TRUE(s.SelectTab(kDisplay));
        s.Page().SetText(CTileOptionPage::kLineWidth, "4");
        s.Page().Click(CTileOptionPage::CheckId(&CTileDisplay::m_draw_tile_key));
        ASSERT_TRUE(s.SelectTab(kGeometry));
        s.Page().Click(CTileGeometryPage::kGeometry2D + 1);
    };
    {
        CTileDisplayPropSh sheet;
        desktop->QueueSheet([&](CSheetDriver& s) {
            edit(s);
            s.Cancel();
        });
        // EditTile returns 1 after Cancel as well as after OK, so a caller cannot tell from the
        // result whether the tile changed.
        EXPECT_EQ(sheet.EditTile(tile, "Title"), 1);
        // Compared with == inside EXPECT_TRUE so that a failure does not print two complete saved
        // tiles.
        EXPECT_TRUE(Saved(tile) == before);
        EXPECT_EQ(target.tiles_changed, 0);
    }
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        edit(s);
        EXPECT_TRUE(s.OK());
    });
    EXPECT_EQ(sheet.EditTile(tile, "New Title"), 1);
    EXPECT_EQ(tile.m_min_abscissa, 250.0);
    EXPECT_EQ(tile.m_switch_abscissa_plot, 1);
    EXPECT_EQ(tile.m_line_width, 4);
    EXPECT_EQ(tile.m_draw_tile_key, 1);
    EXPECT_EQ(tile.m_tile_geometry, 1);
    // The heading is not edited on a page here: the title passed to EditTile is what OK writes to
    // the tile.
    EXPECT_EQ(tile.m_heading_text, "New Title");
    // The edited tile is the model of new tiles, and its colours the application's.
    ASSERT_TRUE(target.default_tile.has_value());
    EXPECT_TRUE(Saved(*target.default_tile) == Saved(tile));
    EXPECT_EQ(settings.m_spectra_colours, tile.m_colour_spectra);
    EXPECT_EQ(target.quant_refreshed, 1);
}

TEST(TileDisplaySheet, PagesNeverShownGiveTheTileItsOwnValuesBack)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    test::CFakeDisplayTarget target;
    CTileDisplay& tile = target.tiles[0];
    // Values a tile-format file may hold beyond what the pages let the user type.
    tile.m_percentage_offset = 250;
    tile.m_normalise_marker_av_width = -5;
    tile.m_back_plane_scale_x = 150;
    tile.m_scatter_offset_y = -300;
    CTileDisplayPropSh sheet;
    // OK succeeds because a page that was not shown has no controls to check. Its members, filled
    // from the tile, are still written back, so they have to carry odd values through without
    // clipping them.
    desktop->QueueSheet([&](CSheetDriver& s) { EXPECT_TRUE(s.OK()); });  // only the X axis page is shown
    sheet.EditTile(tile, "");
    EXPECT_EQ(tile.m_percentage_offset, 250);
    EXPECT_EQ(tile.m_normalise_marker_av_width, -5);
    EXPECT_EQ(tile.m_back_plane_scale_x, 150);
    EXPECT_EQ(tile.m_scatter_offset_y, -300);
}

TEST(TileDisplaySheet, ApplyToAllTilesTakesRangesOnlyWhenIncluded)
{
    qx::CHeadlessDesktopScope desktop;
    test::CFakeDisplayTarget target(3);
    for (CTileDisplay& t : target.tiles) {
        t.m_abscissa_type = 1;
        t.m_min_abscissa = 10.0;
        t.m_max_abscissa = 20.0;
        t.m_heading_text = "Own";
    }
    // The middle tile is made active, so there is an inactive one on either side of it to check.
    target.active = 1;
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        s.Page().SetText(CXAxisSpec::kMin, "100");
        s.Page().SetText(CXAxisSpec::kMax, "900");
        ASSERT_TRUE(s.SelectTab(kDisplay));
        s.Page().Click(CTileOptionPage::CheckId(&CTileDisplay::m_draw_box_grid));
        ASSERT_TRUE(s.SelectTab(kGlobal));
        EXPECT_EQ(s.Page().Checked(CTileDsplyGlobal::kApplyToAll), 0);
        s.Page().Click(CTileDsplyGlobal::kApplyToAll);
        // Apply does the writing here. The Cancel that follows closes the sheet and does not undo
        // it.
        EXPECT_TRUE(s.Apply());
        s.Cancel();
    });
    sheet.EditTile(target.tiles[1], "Active");
    // Tiles 0 and 2 take the box grid but keep their own range and title, because the options that
    // include those were not switched on. The active tile takes all of them.
    for (int i : {0, 2}) {
        const CTileDisplay& other = target.tiles[static_cast<std::size_t>(i)];
        EXPECT_EQ(other.m_min_abscissa, 10.0) << i;
        EXPECT_EQ(other.m_max_abscissa, 20.0) << i;
        EXPECT_EQ(other.m_draw_box_grid, 1) << i;
        EXPECT_EQ(other.m_heading_text, "Own") << "title only with Include Title";
    }
    EXPECT_EQ(target.tiles[1].m_min_abscissa, 100.0);
    EXPECT_EQ(target.tiles[1].m_max_abscissa, 900.0);
    EXPECT_EQ(target.tiles[1].m_heading_text, "Active");
    // A lower bound, because the number of notices sent for one Apply is not part of what is
    // promised.
    EXPECT_GE(target.tiles_changed, 1);

    // A new sheet starts with Apply To All Tiles cleared.
    CTileDisplayPropSh again;
    desktop->QueueSheet([&](CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(kGlobal));
        EXPECT_EQ(s.Page().Checked(CTileDsplyGlobal::kApplyToAll), 0);
        s.Cancel();
    });
    // Set by hand before the sheet runs, so the cleared box seen by the script shows that EditTile
    // itself resets the choice. The script was queued above but runs inside the next call.
    again.m_global.m_apply_to_all = 1;
    again.EditTile(target.tiles[1], "Active");
}

TEST(TileDisplaySheet, WritingKeepsMappingAbscissaAndClearsNegativeLogMinimum)
{
    CTileDisplayPropSh sheet;
    CTileDisplay tile;
    tile.m_scan_mode = 2;
    tile.m_abscissa_type = 1;
    tile.m_ke_label = "Distance";
    // FillPages and ApplyToTile are called directly, with no window shown, so the page members can
    // be given combinations without going through the controls.
    sheet.FillPages(tile, "");
    // In scan mode 2 the tile keeps its own abscissa type and label, so these two page values must
    // be dropped on writing.
    sheet.m_x_axis.m_abscissa_type = 0;
    sheet.m_x_axis.m_ke_label = "Changed";
    sheet.m_y_axis.m_log_scale = 1;
    // A logarithmic axis cannot start below zero. The -5 is stored as 0, and the zero baseline
    // flag is turned on even though the page has it off.
    sheet.m_y_axis.m_min = -5.0;
    sheet.m_y_axis.m_zero_baseline = 0;
    sheet.ApplyToTile(tile, 1);
    EXPECT_EQ(tile.m_abscissa_type, 1);
    EXPECT_EQ(tile.m_ke_label, "Distance");
    EXPECT_EQ(tile.m_min_ordinate, 0.0);
    EXPECT_EQ(tile.m_zero_baseline, 1);
}

// Out-of-range entries keep the sheet open on their page with the exact message.
TEST(TileDisplaySheet, RangeMessagesAreExact)
{
    struct Case {
        int tab;
        int id;
        std::string text;
        const char* message;
    };
    // Each row puts one bad entry on one page. Most values are just past a limit, such as 11 for 1
    // to 10; "abc" is not a number at all and gets the message without a range.
    const Case cases[] = {
        {kX, CXAxisSpec::kManualTicks, "11", "Enter an integer between 1 and 10."},
        {kX, CXAxisSpec::kMin, "2e38", "Enter a number between -1e+38 and 1e+38."},
        {kY, CYAxisSpec::kOffsetPercent, "0", "Enter an integer between 1 and 100."},
        {kY, CYAxisSpec::kNormaliseWidth, "101", "Enter an integer between 0 and 100."},
        {kGeometry, CTileGeometryPage::kRotX, "400", "Enter a number between 0 and 360."},
        {kGeometry, CTileGeometryPage::kBackShiftX, "-101", "Enter an integer between -100 and 100."},
        {kGeometry, CTileGeometryPage::kFrontScaleY, "abc", "Enter an integer."},
        {kDisplay, CTileOptionPage::kLineWidth, "21", "Enter an integer between 0 and 20."},
        {kDisplay, CTileOptionPage::kShapeWidth, "31", "Enter an integer between 0 and 30."},
        {kDisplay, CTileOptionPage::kPointSpacing, "1001", "Enter an integer between 0 and 1000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string& text = c.text;
        qx::CHeadlessDesktopScope desktop;
        test::CFakeDisplayTarget target;
        const std::string before = Saved(target.tiles[0]);
        CTileDisplayPropSh sheet;
        desktop->QueueSheet([&](CSheetDriver& s) {
            ASSERT_TRUE(s.SelectTab(c.tab));
            s.Page().SetText(c.id, text);
            // A refused entry must leave the user where the mistake is: the sheet stays open, the
            // tab does not change and the focus is on the offending control.
            EXPECT_FALSE(s.OK());
            EXPECT_FALSE(s.Ended());
            EXPECT_EQ(s.ActiveIndex(), c.tab);
            EXPECT_EQ(s.Page().FocusId(), c.id);
            // The sheet is still running after the refused OK, so the script has to close it for
            // EditTile to return.
            s.Cancel();
        });
        sheet.EditTile(target.tiles[0], "Tile Title");
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(Saved(target.tiles[0]) == before);
    }
}

TEST(XAxisPage, BindingEnergyShowsTheRangeFromTheExcitationEnergy)
{
    qx::CHeadlessDesktopScope desktop;
    CTileDisplay tile;
    tile.m_current_source_energy = 1486.6;
    tile.m_abscissa_type = 0;
    tile.m_min_abscissa = 400.0;
    tile.m_max_abscissa = 1400.0;
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        EXPECT_EQ(s.Page().Checked(CXAxisSpec::kBindingEnergy), 1);
        // The tile stores kinetic energy and the page shows excitation energy minus that: 1486.6 -
        // 400 = 1086.6 and 1486.6 - 1400 = 86.6. The displayed minimum is therefore larger than
        // the maximum.
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMin), "1086.6");
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMax), "86.6");  // rounding noise of 1486.6 - 1400 not shown
        // Switching the type converts the shown range at once and enables Apply. Going back and
        // forth has to return to the same numbers, or every switch would shift the range a little.
        s.Page().Click(CXAxisSpec::kKineticEnergy);
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMin), "400");
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMax), "1400");
        EXPECT_TRUE(s.ApplyEnabled());
        s.Page().Click(CXAxisSpec::kBindingEnergy);
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMin), "1086.6");
        EXPECT_TRUE(s.OK());
    });
    sheet.EditTile(tile, "");
    EXPECT_EQ(tile.m_abscissa_type, 0);
    // The range is converted back on OK, so the stored values are still kinetic energies. A
    // tolerance is needed because the subtraction is done in floating point.
    EXPECT_NEAR(tile.m_min_abscissa, 400.0, 1e-9);
    EXPECT_NEAR(tile.m_max_abscissa, 1400.0, 1e-9);
}

TEST(XAxisPage, SetScaleKeepsTheRangeAndShowsTheScalePoints)
{
    qx::CHeadlessDesktopScope desktop;
    CTileDisplay tile;
    tile.m_abscissa_type = 1;
    tile.m_min_abscissa = 5.0;
    tile.m_max_abscissa = 15.0;
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        s.Page().SetText(CXAxisSpec::kMin, "10");
        s.Page().SetText(CXAxisSpec::kMax, "20");
        // Set Scale treats the typed numbers as new positions for the present range ends, so 5
        // maps to 10 and 15 maps to 20. The range fields then return to 5 and 15.
        s.Page().Click(CXAxisSpec::kSetScale);
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMin), "5");
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kMax), "15");
        EXPECT_EQ(s.Page().Text(CXAxisSpec::kScalePoints), "Scale Points:\n(5 , 10)\n(15 , 20)");
        EXPECT_TRUE(s.OK());
    });
    sheet.EditTile(tile, "");
    EXPECT_EQ(tile.m_min_abscissa, 5.0);
    EXPECT_EQ(tile.m_max_abscissa, 15.0);
    // The two pairs are stored as old and new positions beside the unchanged range, first the
    // minimum and then the maximum.
    EXPECT_EQ(tile.m_old_x1, 5.0);
    EXPECT_EQ(tile.m_new_x1, 10.0);
    EXPECT_EQ(tile.m_old_x2, 15.0);
    EXPECT_EQ(tile.m_new_x2, 20.0);
}

TEST(YAxisPage, PerSecondUsesTheDwellTimeAboveTheFloor)
{
    qx::CHeadlessDesktopScope desktop;
    CTileDisplay tile;
    tile.m_ordinate_type = 1;
    tile.m_min_ordinate = 100.0;
    tile.m_max_ordinate = 500.0;
    tile.m_current_dwell_time = 0.5;
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(kY));
        s.Page().Click(CYAxisSpec::kCountsPerSec);
        // Rates are counts divided by the dwell time: 100 / 0.5 = 200 and 500 / 0.5 = 1000. OK
        // turns them back into counts, so the type changes and the stored range does not.
        EXPECT_EQ(s.Page().Text(CYAxisSpec::kMin), "200");
        EXPECT_EQ(s.Page().Text(CYAxisSpec::kMax), "1000");
        EXPECT_TRUE(s.OK());
    });
    sheet.EditTile(tile, "");
    EXPECT_EQ(tile.m_ordinate_type, 0);
    EXPECT_EQ(tile.m_min_ordinate, 100.0);
    EXPECT_EQ(tile.m_max_ordinate, 500.0);

    CYAxisSpec page;
    // A dwell time of zero is replaced by 1, which avoids a division by zero and makes the rate
    // equal to the counts.
    page.SetDwellTime(0.0);
    EXPECT_EQ(page.GetDwellTime(), 1.0);
    EXPECT_EQ(page.CountsToRate(7.0), 7.0);
}

TEST(YAxisPage, LabelFontIsTurnedThroughARightAngle)
{
    CYAxisSpec page;
    qx::LogFont font;
    font.face = "DejaVu Sans";
    page.SetLabelFont(font, qx::RGB(1, 2, 3));
    qx::LogFont out;
    qx::COLORREF colour = 0;
    page.GetLabelFont(out, colour);
    // Angles are in tenths of a degree, so -900 is a quarter turn. SetLabelFont was given a font
    // with no angle; the turn is the page's own addition.
    EXPECT_EQ(out.escapement, -900);
    EXPECT_EQ(out.orientation, -900);
    EXPECT_EQ(colour, qx::RGB(1, 2, 3));
    CScopedSettings settings;
    // Text compensation reverses the sign of the turn. The setting is read when the font is
    // fetched, so the same page gives a different angle without being set again.
    settings.m_hp_text_compensation = true;
    page.GetLabelFont(out, colour);
    EXPECT_EQ(out.escapement, 900);
    EXPECT_EQ(out.face, "DejaVu Sans");
}

TEST(DisplayPage, DashesExcludedTablesAndRotationsConvert)
{
    qx::CHeadlessDesktopScope desktop;
    CTileDisplay tile;
    // The dash settings are bits in one number: 1 is for components and 2 for lines. The page
    // shows them as two boxes, and ticking the second gives 1 + 2 = 3.
    tile.m_dashed_lines = 1;
    // The box has the opposite sense to the field: 0 in the tile shows as a ticked exclude box,
    // and clearing the box stores 1.
    tile.m_draw_annot_tables = 0;
    // Twice atan(1) is half of pi. The tile stores radians and the page shows degrees, hence 90,
    // and the value has to survive the way back when OK is pressed.
    tile.m_scatter_rot_x = std::atan(1.0) * 2.0;
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(kGeometry));
        EXPECT_EQ(s.Page().Text(CTileGeometryPage::kRotX), "90");
        EXPECT_FALSE(s.Page().Visible(CTileGeometryPage::kFrontShiftY));
        ASSERT_TRUE(s.SelectTab(kDisplay));
        EXPECT_EQ(s.Page().Checked(CTileOptionPage::kDashedComps), 1);
        EXPECT_EQ(s.Page().Checked(CTileOptionPage::kDashedLines), 0);
        EXPECT_EQ(s.Page().Checked(CTileOptionPage::kExcludeAnnotTables), 1);
        s.Page().Click(CTileOptionPage::kDashedLines);
        s.Page().Click(CTileOptionPage::kExcludeAnnotTables);
        EXPECT_TRUE(s.OK());
    });
    sheet.EditTile(tile, "");
    EXPECT_EQ(tile.m_dashed_lines, 3);
    EXPECT_EQ(tile.m_draw_annot_tables, 1);
    EXPECT_NEAR(tile.m_scatter_rot_x, std::atan(1.0) * 2.0, 1e-12);
}

TEST(DisplayPage, AxesLabelFontGoesToTheAxisPagesOnly)
{
    qx::CHeadlessDesktopScope desktop;
    CTileDisplay tile;
    tile.m_data_area_font.face = "Axes";
    tile.m_horizontal_label_font.face = "Horizontal";
    qx::FontChoice chosen;
    chosen.font.face = "Chosen";
    chosen.font.height = -20;
    chosen.colour = qx::RGB(10, 20, 30);
    desktop->QueueFont(chosen);
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(kDisplay));
        s.Page().Click(CTileOptionPage::kAxesLabelFont);
        EXPECT_TRUE(s.ApplyEnabled());
        EXPECT_TRUE(s.OK());
    });
    sheet.EditTile(tile, "");
    // The calls are kept in a local so that begin and end refer to the same container, and
    // font_call stays valid for the checks after the search.
    const auto calls = desktop->Calls();
    const auto font_call = std::find_if(calls.begin(), calls.end(), [](const qx::DesktopCall& c) { return c.kind == "Font"; });
    ASSERT_NE(font_call, calls.end());
    EXPECT_EQ(font_call->text, "Axes") << "the dialog starts on the axes font";
    // The data area font is just the starting point for the dialog. The choice goes to the two
    // axis label fonts and leaves this one alone.
    EXPECT_EQ(tile.m_data_area_font.face, "Axes");
    EXPECT_EQ(tile.m_horizontal_label_font.face, "Chosen");
    EXPECT_EQ(tile.m_vertical_label_font.face, "Chosen");
    // The chosen font has no angle; the Y axis page adds the quarter turn when the label font is
    // written to the tile.
    EXPECT_EQ(tile.m_vertical_label_font.escapement, -900);
    EXPECT_EQ(tile.m_horizontal_label_colour, qx::RGB(10, 20, 30));
}

TEST(GlobalPage, SetAllFontsAndRestoreDefaults)
{
    qx::CHeadlessDesktopScope desktop;
    test::CFakeDisplayTarget target;
    CTileDisplay& tile = target.tiles[0];
    qx::FontChoice chosen;
    chosen.font.face = "All";
    chosen.colour = qx::RGB(1, 1, 1);
    desktop->QueueFont(chosen);
    // The No is meant for the question asked by the restore button. The font button asks none, so
    // one answer is enough for both clicks.
    desktop->QueueAnswer(qx::MsgAnswer::No);
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(kGlobal));
        s.Page().Click(CTileDsplyGlobal::kSetAllFonts);
        s.Page().Click(CTileDsplyGlobal::kRestoreDefaults);
        EXPECT_TRUE(s.OK());
    });
    sheet.EditTile(tile, "");
    for (const qx::LogFont* f : {&tile.m_heading_font, &tile.m_describe_font, &tile.m_data_area_font,
                                 &tile.m_horizontal_label_font, &tile.m_vertical_label_font})
        EXPECT_EQ(f->face, "All");
    // One message shows that the question was asked once, and the zero count shows that answering
    // No stops the restore.
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{CTileDsplyGlobal::kRestoreQuestion});
    EXPECT_EQ(target.defaults_restored, 0) << "answered No";
}

TEST(GlobalPage, EditedShapeListReachesTheActiveTileOnApply)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    test::CFakeDisplayTarget target;
    CTileDisplay& tile = target.tiles[0];
    int shapes[16];
    // Every entry starts equal to its own index, so the edited entry 3 stands out and an untouched
    // one such as entry 2 is easy to recognise.
    std::iota(shapes, shapes + 16, 0);
    tile.SetShapeSymbolList(shapes, 16);
    // This script belongs to the shape editor, which opens from inside the sheet's script. Both
    // are queued beforehand, each in its own queue call.
    desktop->QueueDialog([](qx::CDialogDriver& d) {
        test::PressRow(d.List(CDrawShapesDialog::kDefaultList), 9);
        test::PressRow(d.List(CDrawShapesDialog::kCustomList), 3);
        d.Click(CDrawShapesDialog::kUpdateEntry);
        d.Click(qx::IDOK);
    });
    CTileDisplayPropSh sheet;
    desktop->QueueSheet([&](CSheetDriver& s) {
        ASSERT_TRUE(s.SelectTab(kGlobal));
        s.Page().Click(CTileDsplyGlobal::kEditShapes);
        EXPECT_TRUE(s.ApplyEnabled());
        // Apply is pressed from the X axis page to show that the edited list is written whichever
        // page is in front.
        ASSERT_TRUE(s.SelectTab(kX));
        EXPECT_TRUE(s.Apply());
        EXPECT_EQ(tile.m_draw_shape_symbol_list[3], 9);
        // Entry 2 still holds 2, so the editor worked on the tile's own list. Its class-wide table
        // could hold values left by an earlier use.
        EXPECT_EQ(tile.m_draw_shape_symbol_list[2], 2);
        EXPECT_EQ(settings.m_symbol_shapes[3], 9);
        s.Cancel();
    });
    sheet.EditTile(tile, "");
    EXPECT_EQ(tile.m_draw_shape_symbol_list[3], 9) << "Cancel leaves what Apply did";
}

}  // namespace
