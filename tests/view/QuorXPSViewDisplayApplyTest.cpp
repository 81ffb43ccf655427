// How display changes spread: the toggles become the look of tiles made
// later, the tile display sheet applied to every tile keeps each tile's own
// dwell time and source energy, one font for every tile, the component the
// components page's column marks, the annotation placement guide, and the
// drawing units of the "Font Size Switch".
#include "../support/ViewMouse.h"
#include "../vamas/VamasTestSupport.h"
#include "ViewTestSupport.h"
#include "fit/Component.h"
#include "pages/display/TileDisplayPropSh.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kToggleComponents = 32807;
constexpr int kToggleResidual = 32808;
constexpr int kToggleZeroBaseline = 32877;

// Tiles of one block each; block b measured with `scans[b]` one-second scans
// and the source `sources[b]`.
struct PageView {
    // Both vectors are indexed by block, so sources needs at least as many entries as scans. The
    // document, browser, sheets and host are connected before OneBlockPerTile lays out the tiles.
    PageView(std::vector<int> scans, std::vector<double> sources)
    {
        document.file = std::make_unique<CVamasFile>();
        for (std::size_t b = 0; b < scans.size(); ++b)
            tile_test::AddXpsBlock(*document.file, tile_test::PeakCounts(201, 1000.0, 0.5, 200.0), 1186.6, 0.5,
                                   "Block " + std::to_string(b), sources[b], scans[b]);
        view.SetViewDocument(&document);
        view.SetSelectionSource(&browser);
        view.SetViewSheets(&sheets);
        view.AttachHost(&host);
        view_test::OneBlockPerTile(view, static_cast<int>(scans.size()));
    }
    // Members are destroyed in reverse order, the host before the view, so the view is detached
    // first and is not left holding a pointer to a destroyed host.
    ~PageView() { view.AttachHost(nullptr); }
    // The declaration order matters: the view comes after the document, browser and sheets it
    // points to and is destroyed before them, and the host is built from the finished view.
    view_test::CTestDocument document{0};
    view_test::CTestBrowser browser;
    view_test::CTestSheets sheets;
    CQuorXPSView view;
    qx::CHeadlessViewHost host{view};
};

TEST(QuorXPSViewDisplayApply, TogglesBecomeTheLookOfTilesMadeLater)
{
    // DefaultTileDisplay is static and the toggles below write to it, so a changed look could
    // reach views made later in the same process.
    view_test::DefaultTileGuard defaults;
    CScopedSettings settings;
    PageView v({1, 1}, {1486.6, 1486.6});
    // This reference is good until the new layout below, which may replace the tiles; the values
    // needed after that are kept as plain ints.
    CTileDisplay& tile = v.view.m_tiles[0];
    const int components = tile.m_draw_components;
    v.view.OnCmdMsg(kToggleComponents);
    ASSERT_NE(tile.m_draw_components, components);
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_draw_components, tile.m_draw_components);
    const int residual = tile.m_draw_residual;
    v.view.OnCmdMsg(kToggleResidual);
    ASSERT_NE(tile.m_draw_residual, residual);
    const int baseline = tile.m_zero_baseline;
    v.view.OnCmdMsg(kToggleZeroBaseline);
    // The flag is 0 or 1, so 1 - baseline is its toggled value: a start of 0 must give 1 and a
    // start of 1 must give 0.
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_zero_baseline, 1 - baseline);

    // A new layout: every tile starts from the toggled look.
    v.browser.selected = {0, 1};
    v.view.DisplayOnePerTile(true, false, false);
    ASSERT_EQ(v.view.GetTileCount(), 2);
    for (const CTileDisplay& t : v.view.m_tiles) {
        EXPECT_EQ(t.m_draw_components, 1 - components);
        EXPECT_EQ(t.m_draw_residual, 1 - residual);
    }
}

TEST(QuorXPSViewDisplayApply, ApplyingToAllTilesTakesEachTilesDwellTimeAndSourceEnergy)
{
    view_test::DefaultTileGuard defaults;
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    PageView v({1, 4}, {1486.6, 1253.6});
    CTileDisplay& first = v.view.m_tiles[0];
    CTileDisplay& second = v.view.m_tiles[1];
    for (CTileDisplay& t : v.view.m_tiles)
        t.m_ordinate_type = 0;  // counts per second
    CTileDisplayPropSh sheet;
    // Filled from the first tile before the changes below, which would otherwise be overwritten by
    // that tile's own values.
    sheet.FillPages(first, "");
    sheet.m_y_axis.m_ordinate_type = 0;
    sheet.m_y_axis.m_min = 10.0;
    sheet.m_y_axis.m_max = 500.0;
    sheet.m_global.m_apply_to_all = 1;
    sheet.m_global.m_include_y_range = 1;
    sheet.m_global.m_include_x_range = 1;
    double d0 = 0.0, d1 = 0.0;
    ASSERT_TRUE(v.document.file->GetBlock(0)->GetTotalDwellTime(d0));
    ASSERT_TRUE(v.document.file->GetBlock(1)->GetTotalDwellTime(d1));
    // The dwell times must differ, or a sheet applied with the first tile's time throughout would
    // pass as well. Four one-second scans against one give the factor of 4.
    ASSERT_DOUBLE_EQ(d1, 4.0 * d0);
    v.view.OnApplyTileDisplay(sheet);
    // The sheet holds counts per second and the tiles hold counts, so each limit is multiplied by
    // the tile's dwell time: 10 becomes 10 * d0 here and 40 * d0 on the second tile.
    EXPECT_NEAR(first.m_min_ordinate, 10.0 * d0, 1e-9);
    EXPECT_NEAR(first.m_max_ordinate, 500.0 * d0, 1e-9);
    EXPECT_NEAR(second.m_min_ordinate, 10.0 * d1, 1e-9) << "the same counts per second on the other tile";
    EXPECT_NEAR(second.m_max_ordinate, 500.0 * d1, 1e-9);
    // The same binding energies: the other tile's kinetic range moved by the sources' difference.
    EXPECT_NEAR(second.m_min_abscissa, first.m_min_abscissa + (1253.6 - 1486.6), 1e-6);
    // Kinetic energy is the source energy less the binding energy, so both limits move by 1253.6 -
    // 1486.6 = -233.0 and the range keeps its width.
    EXPECT_NEAR(second.m_max_abscissa, first.m_max_abscissa + (1253.6 - 1486.6), 1e-6);

    // Without the Y range the other tile keeps its own.
    const double kept = second.m_max_ordinate;
    sheet.m_global.m_include_y_range = 0;
    // A new maximum, so that a copied range would show: the second tile would go from 2000 * d0 to
    // 3200 * d0. The first tile takes the change whatever the include flag says.
    sheet.m_y_axis.m_max = 800.0;
    v.view.OnApplyTileDisplay(sheet);
    EXPECT_NEAR(first.m_max_ordinate, 800.0 * d0, 1e-9);
    EXPECT_DOUBLE_EQ(second.m_max_ordinate, kept);
}

TEST(QuorXPSViewDisplayApply, OneFontGoesToEveryTile)
{
    view_test::DefaultTileGuard defaults;
    CScopedSettings settings;
    PageView v({1, 1, 1}, {1486.6, 1486.6, 1486.6});
    qx::LogFont font;
    font.face = "Chosen";
    font.height = -40;
    // Despite its name, the call reaches the tiles that are not active and the default display
    // too.
    v.view.SetActiveTileFonts(font, qx::RGB(0, 0, 200));
    for (const CTileDisplay& t : v.view.m_tiles)
        for (const qx::LogFont* f : {&t.m_heading_font, &t.m_describe_font, &t.m_horizontal_label_font,
                                     &t.m_data_area_font, &t.m_vertical_label_font}) {
            EXPECT_EQ(f->face, "Chosen");
            EXPECT_EQ(t.m_data_area_colour, qx::RGB(0, 0, 200));
        }
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_heading_font.face, "Chosen");
}

TEST(QuorXPSViewDisplayApply, TheComponentListsColumnMarksItsComponent)
{
    CScopedSettings settings;  // the line shapes
    PageView v({1}, {1486.6});
    CVamasBlock* block = v.document.file->GetBlock(0);
    CTileDisplay& tile = v.view.m_tiles[0];
    // The region covers the middle 90% of the tile's range and the component sits at its centre,
    // so there is a peak inside the region to fill.
    const double x0 = tile.m_min_abscissa, w = tile.m_max_abscissa - x0;
    block->AddRegion(vamas_test::FitRegion(0, x0 + 0.05 * w, x0 + 0.95 * w));
    CalculateBackground(*block);
    block->m_components.push_back(vamas_test::FitPeak(600.0, x0 + 0.5 * w, 1.5, 0.3 * w));
    v.view.RescaleAllTiles(true);
    // Switched off so that the highlight can be seen to switch it on again.
    tile.m_draw_comp_labels = 0;
    // Other parts of the drawing may fill paths too, so the counts are compared with a first paint
    // instead of with fixed numbers.
    const auto filled_paths = [](const std::vector<qx::DrawCall>& calls) {
        return std::count_if(calls.begin(), calls.end(), [](const qx::DrawCall& c) { return c.op == "FillPath"; });
    };
    // Set before the first count, so that the page being in front is not what makes the later
    // count differ.
    v.sheets.components = true;
    const auto before = filled_paths(v.host.Paint());

    v.view.ToggleComponentHighlight(0);
    EXPECT_EQ(block->m_components[0].GetShowLabel(), 1);
    EXPECT_EQ(tile.m_draw_comp_labels, 1);
    EXPECT_GT(filled_paths(v.host.Paint()), before) << "the component's area is filled";
    v.sheets.components = false;
    EXPECT_EQ(filled_paths(v.host.Paint()), before) << "only while the components page is in front";
    v.sheets.components = true;

    // The same column again toggles the label back; no column ends the mark.
    v.view.ToggleComponentHighlight(0);
    EXPECT_EQ(block->m_components[0].GetShowLabel(), 0);
    v.view.ToggleComponentHighlight(-1);
    EXPECT_EQ(v.view.GetHighlightedComponent(), -1);
    EXPECT_EQ(filled_paths(v.host.Paint()), before);
    // The block has one component, so index 3 is out of range and must leave the highlight at -1.
    v.view.ToggleComponentHighlight(3);  // names no component
    EXPECT_EQ(v.view.GetHighlightedComponent(), -1);
}

TEST(QuorXPSViewDisplayApply, AnnotationGuideAndDrawingUnits)
{
    CScopedSettings settings;
    PageView v({1}, {1486.6});
    // Recognises the guide by its colour and width. The settings are captured by reference, so
    // changes made between paints are seen.
    const auto guide_fills = [&settings](const std::vector<qx::DrawCall>& calls, int side) {
        return std::count_if(calls.begin(), calls.end(), [&](const qx::DrawCall& c) {
            return c.op == "FillSolidRect" && c.colour == settings.m_selection_colours[3] && c.rect.Width() == side;
        });
    };
    settings.m_emf_width = 10.0;  // centimetres
    EXPECT_EQ(guide_fills(v.host.Paint(), 1000), 0) << "only on the annotation history page";
    v.sheets.history = true;
    // LoMetric units are tenths of a millimetre, so 10 cm gives a guide 1000 units wide.
    std::vector<qx::DrawCall> calls = v.host.Paint();
    EXPECT_EQ(guide_fills(calls, 1000), 1);
    const auto ruled = std::count_if(calls.begin(), calls.end(), [&settings](const qx::DrawCall& c) {
        return c.op == "LineTo" && c.pen.width == 8 && c.pen.colour == settings.m_selection_colours[2];
    });
    EXPECT_EQ(ruled, 16) << "four lines each way under the tiles and again over them";
    settings.m_emf_width = 25.0;
    EXPECT_EQ(guide_fills(v.host.Paint(), 760), 1) << "a width above 20.48 gives 7.6 cm";
    v.sheets.history = false;

    // "Font Size Switch" off: the view draws in hundredths of an inch.
    EXPECT_EQ(CQuorXPSView::DrawingMapMode(), qx::MapMode::LoMetric);
    settings.m_english_units = true;
    EXPECT_EQ(CQuorXPSView::DrawingMapMode(), qx::MapMode::LoEnglish);
    v.view.SetPageCount(1);  // the scroll sizes in the new units, as the dialog's OK does
    calls = v.host.Paint();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().map_mode, qx::MapMode::LoEnglish);
}

TEST(QuorXPSViewDisplayApply, ASelectionChangeRepaintsTilesShowingQuantificationTables)
{
    CScopedSettings settings;
    PageView v({1, 1}, {1486.6, 1486.6});
    // Uses up the repaints left over from the setup, so that what is invalid afterwards comes from
    // the calls below.
    v.host.PaintInvalid();
    v.view.InvalidateIfQuantAnnotations();
    EXPECT_TRUE(v.host.PaintInvalid().empty()) << "no tile shows a quantification table";
    // The table goes on the second tile's block, so a check that looked at the first tile alone
    // would miss it.
    v.document.file->GetBlock(1)->InsertAnnotation(-1, "annot quant basic Data 0.1 0.9", "");
    v.view.InvalidateIfQuantAnnotations();
    EXPECT_FALSE(v.host.PaintInvalid().empty());
}

}  // namespace
