// The spectrum view under the headless backend: painting the page of tiles,
// the active-tile services, the browser marks, the cursor markers and the
// tile refresh and block-index services.
#include "ViewTestSupport.h"
#include "app/QuorXPSApp.h"
#include "settings/Settings.h"
#include "platform/ImageBuffer.h"
#include "platform/headless/HeadlessViewHost.h"
#include "view/QuorXPSView.h"
#include "view/SelectionSource.h"
#include "view/ViewDocument.h"
#include "view/ViewSheets.h"
#include "tiles/TileFormat.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using view_test::CTestBrowser;
using view_test::CTestDocument;
using view_test::HostedView;

int CountOp(const std::vector<qx::DrawCall>& calls, const std::string& op)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const qx::DrawCall& c) { return c.op == op; }));
}

TEST(QuorXPSView, InitialUpdateLaysTheSelectionOutOnePerTileAndMarksTheBrowser)
{
    HostedView h(4, {2, 0, 7});  // block 7 does not exist: its tile draws no block
    ASSERT_EQ(h.view.GetTileCount(), 3);
    std::vector<int> blocks;
    ASSERT_TRUE(h.view.GetTileBlockIndices(1, blocks));
    EXPECT_EQ(blocks, std::vector<int>{0});
    EXPECT_FALSE(h.host.Paint().empty());
    EXPECT_EQ(h.browser.marked, std::vector<int>{2});
    EXPECT_EQ(h.browser.marked_colours.size(), 1u);
    CVamasBlock* block = nullptr;
    ASSERT_EQ(h.view.GetActiveBlock(block), 1);
    EXPECT_EQ(block, h.document.file->GetBlock(2));
    CBlockTransform transform;
    EXPECT_EQ(h.view.GetActiveTileTransform(transform), 1);

    // Tiles of the page lie inside the client area, one above the other.
    const qx::CRect a = h.view.m_tiles[0].m_tile_rect, b = h.view.m_tiles[1].m_tile_rect;
    EXPECT_NE(a, b);
    EXPECT_GT(a.Width(), 0);

    // An empty tile list: no active tile, the browser marks cleared.
    h.view.m_tiles.clear();
    h.view.SetActiveTile(-1, 0, 1);
    EXPECT_EQ(h.browser.marked, std::vector<int>{-1});
    EXPECT_EQ(h.view.GetActiveBlock(block), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(h.view.GetActiveTileTransform(transform), 0);
}

TEST(QuorXPSView, PaintFillsThePageAndDrawsTheTiles)
{
    HostedView h(3, {0, 1, 2});
    std::vector<qx::DrawCall> calls = h.host.Paint();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().op, "FillSolidRect");
    EXPECT_EQ(calls.front().colour, CQuorXPSView::kPageBackgroundColour);
    EXPECT_GT(CountOp(calls, "Polyline"), 0) << "the spectra are drawn";
}

// The error text of a view without a file is centred on one line; one wider
// than the view wraps inside a margin either side, as on one line it would
// lose its start and its end.
TEST(QuorXPSView, WithoutAFileTheErrorTextIsCentredOnOneLineOrWrapsWhenWider)
{
    CScopedSettings settings;
    settings.m_default_font_colour = qx::RGB(10, 20, 30);  // the message text colour
    const std::string long_text = "VAMAS File Error: " + std::string(400, 'x') + " is not a VAMAS file";
    const struct {
        std::string error;
        bool one_line;
    } cases[] = {{"The file could not be read.", true}, {long_text, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.size());
        HostedView h(0);
        h.document.error = c.error;
        const std::vector<qx::DrawCall> calls = h.host.Paint();
        const auto text =
            std::find_if(calls.begin(), calls.end(), [](const qx::DrawCall& d) { return d.op == "DrawText"; });
        ASSERT_NE(text, calls.end());
        EXPECT_EQ(text->text, c.error);
        EXPECT_EQ(text->text_colour, qx::RGB(10, 20, 30));
        qx::CRect page = calls.front().rect;
        page.NormalizeRect();
        qx::CRect shown = text->rect;
        shown.NormalizeRect();
        if (c.one_line) {
            EXPECT_EQ(text->flags,
                      unsigned(qx::DT_CENTER | qx::DT_VCENTER | qx::DT_SINGLELINE | qx::DT_NOCLIP | qx::DT_NOPREFIX));
            EXPECT_EQ(shown, page) << "centred in the whole visible area";
        } else {
            EXPECT_EQ(text->flags, unsigned(qx::DT_CENTER | qx::DT_VCENTER | qx::DT_WORDBREAK | qx::DT_NOPREFIX));
            EXPECT_EQ(shown.left - page.left, page.Width() / 20) << "a margin on the left";
            EXPECT_EQ(page.right - shown.right, page.Width() / 20) << "and on the right";
        }
        EXPECT_EQ(h.view.GetTileCount(), 0);
    }
}

TEST(QuorXPSView, ExpandingTheIntervalReadsCtrlFromTheBrowsersAndLogScalesTakeAZeroBaseline)
{
    view_test::DefaultTileGuard guard;
    HostedView h(2, {0, 1});
    CTileDisplay& tile = h.view.m_tiles[0];
    const double width = tile.m_max_abscissa - tile.m_min_abscissa;
    h.browser.control = true;  // held while another pane has the keys
    ASSERT_TRUE(h.view.OnCmdMsg(32823));
    EXPECT_NEAR(tile.m_max_abscissa - tile.m_min_abscissa, 0.8 * width, 1e-9 * width);

    // A log ordinate that keeps a negative minimum (no zoom level to rescale
    // from) switches the zero baseline on in the tile and for new tiles.
    tile.m_zoom_stack.clear();
    tile.m_use_log_scale = 1;
    tile.m_min_ordinate = -5.0;
    tile.m_zero_baseline = 0;
    CQuorXPSView::DefaultTileDisplay.m_zero_baseline = 0;
    h.view.ExpandAbscissaScale(h.view.IsControlDown());
    EXPECT_EQ(tile.m_zero_baseline, 1);
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_zero_baseline, 1);
}

TEST(QuorXPSView, WithoutAFileOrAnErrorTheTileMessagePictureFillsTheView)
{
    CQuorXPSApp app;
    HostedView h(0);
    const auto images = [&h] {
        int n = 0;
        for (const qx::DrawCall& c : h.host.Paint())
            n += c.op == "StretchImage" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(images(), 0) << "no picture: the background only";
    app.m_tile_message_bitmap = std::make_unique<qx::CImageBuffer>(30, 20, qx::RGB(10, 20, 30));
    EXPECT_EQ(images(), 1);
    h.document.error = "The file could not be read.";
    EXPECT_EQ(images(), 0) << "an error text is shown instead";
}

TEST(QuorXPSView, CursorMarkersAreComplementaryXorDashesThatEraseThemselves)
{
    HostedView h(1, {0});
    auto draw = [&] {
        qx::CRecordingDrawContext dc;
        dc.SetMapMode(qx::MapMode::LoMetric);
        h.view.DrawCursorMarkers(&dc);
        return dc.Calls();
    };
    h.view.m_marker_x2 = 300.0;
    EXPECT_EQ(CountOp(draw(), "LineTo"), 0) << "nothing without the first marker";

    CBlockTransform t;
    ASSERT_TRUE(h.view.GetActiveTileTransform(t));
    h.view.m_marker_x1 = 1200.0;
    h.view.m_marker_x2 = 1250.0;
    h.view.m_marker_y1 = 500.0;
    const std::vector<qx::DrawCall> calls = draw();
    ASSERT_EQ(CountOp(calls, "LineTo"), 45);
    for (const qx::DrawCall& c : calls)
        if (c.op == "LineTo") {
            EXPECT_EQ(c.rop, qx::RasterOp::XorPen);
            EXPECT_EQ(c.pen, qx::kWhitePen);
        }
    // The two vertical markers: first dashes start at y1, second at the second segment.
    std::vector<int> first_x;
    for (const qx::DrawCall& c : calls)
        if (c.op == "LineTo" && c.points.size() == 2 && c.points[0].x == c.points[1].x)
            first_x.push_back(c.points[0].x);
    EXPECT_EQ(std::count(first_x.begin(), first_x.end(), t.XToClient(1200.0)), 15);
    EXPECT_EQ(std::count(first_x.begin(), first_x.end(), t.XToClient(1250.0)), 15);

    // Through the overlay: drawn twice, gone.
    for (int pass = 0; pass < 2; ++pass) {
        auto dc = h.view.GetClientDC();
        h.view.OnPrepareDC(*dc, nullptr);
        h.view.DrawCursorMarkers(dc.get());
    }
    EXPECT_TRUE(h.host.Overlay().IsEmpty());
    h.view.ResetCursorMarkers();
    EXPECT_EQ(h.view.m_marker_x1, CQuorXPSView::kUnsetMarker);
}

TEST(QuorXPSView, PageCountIsLimitedByTheScrollHeight)
{
    HostedView h(1, {0});
    EXPECT_EQ(h.view.SetPageCount(0), 1);
    EXPECT_EQ(h.view.m_page_count, 1);
    EXPECT_EQ(h.view.SetPageCount(3), 1);
    EXPECT_EQ(h.view.m_page_count, 3);
    EXPECT_EQ(h.view.SetPageCount(10000000), 2);
    auto dc = h.view.GetClientDC();
    h.view.OnPrepareDC(*dc, nullptr);
    qx::CRect client = dc->DPtoLP(h.view.GetClientRect());
    client.NormalizeRect();
    EXPECT_EQ(h.view.m_page_count, static_cast<int>(3.2767e8 / client.Height()));

    CQuorXPSView unhosted;
    EXPECT_EQ(unhosted.SetPageCount(2), 0);
    EXPECT_EQ(unhosted.m_page_count, 1);
}

TEST(QuorXPSView, BlockIndexServices)
{
    HostedView h(9, {0, 1, 2});
    ASSERT_TRUE(h.view.SetTileBlockIndices(0, {7, 8}));
    ASSERT_TRUE(h.view.SetTileBlockIndices(1, {2}));
    ASSERT_TRUE(h.view.SetTileBlockIndices(2, {5, 1}));
    EXPECT_FALSE(h.view.SetTileBlockIndices(2, {}));
    EXPECT_FALSE(h.view.SetTileBlockIndices(3, {1}));
    h.view.SetActiveTile(2, 0, 0);
    std::vector<int> lead;
    ASSERT_TRUE(h.view.GetLeadBlockIndices(lead));
    EXPECT_EQ(lead, (std::vector<int>{5, 7, 2}));
    std::vector<int> active;
    ASSERT_TRUE(h.view.GetActiveTileBlockIndices(active));
    EXPECT_EQ(active, (std::vector<int>{5, 1}));

    // Distinct labels: C1s, O1s, C1s and an empty label give the first two.
    const char* species[] = {"C", "O", "C", ""};
    const char* transitions[] = {"1s", "1s", "1s", ""};
    for (int i = 0; i < 4; ++i) {
        h.document.file->GetBlock(i)->SetSpeciesLabel(species[i]);
        h.document.file->GetBlock(i)->SetTransitionLabel(transitions[i]);
    }
    ASSERT_TRUE(h.view.SetTileBlockIndices(2, {0, 1, 2, 3, 42}));
    std::vector<int> distinct{99};
    ASSERT_TRUE(h.view.GetActiveTileDistinctLabelBlocks(distinct));
    EXPECT_EQ(distinct, (std::vector<int>{0, 1}));

    h.view.SetActiveTile(5, 0, 0);
    EXPECT_FALSE(h.view.GetLeadBlockIndices(lead));
    EXPECT_FALSE(h.view.GetActiveTileDistinctLabelBlocks(distinct));
    EXPECT_TRUE(distinct.empty());
}

TEST(QuorXPSView, RelayoutRescaleAndLineWidths)
{
    HostedView h(3, {0, 1, 2});
    h.view.m_page_format = CTileFormat(3);
    ASSERT_TRUE(h.view.RelayoutTiles());
    const qx::CRect third = h.view.m_tiles[2].m_tile_rect;
    // Deleting a middle tile gives the rest consecutive positions.
    h.view.m_tiles.erase(h.view.m_tiles.begin() + 1);
    ASSERT_TRUE(h.view.RelayoutTiles());
    EXPECT_NE(h.view.m_tiles[1].m_tile_rect, third);

    // An inset keeps its ranges on rescale while page tiles take the data's.
    CTileDisplay inset = h.view.m_tiles[0];
    inset.m_parent_tile_index = 0;
    inset.m_min_abscissa = 1200.0;
    inset.m_max_abscissa = 1210.0;
    h.view.m_tiles.push_back(inset);
    h.view.m_tiles[0].m_min_abscissa = 1250.0;
    h.view.m_tiles[0].m_max_abscissa = 1260.0;
    ASSERT_TRUE(h.view.RelayoutTiles());
    h.view.RescaleAllTiles(false);
    EXPECT_DOUBLE_EQ(h.view.m_tiles[2].m_min_abscissa, 1200.0);
    EXPECT_DOUBLE_EQ(h.view.m_tiles[2].m_max_abscissa, 1210.0);
    EXPECT_LT(h.view.m_tiles[0].m_min_abscissa, 1200.0);

    // Line widths: 3 then -3 restores 1, 2, 3; a width of 4 by -3 becomes 1.
    for (int i = 0; i < 3; ++i)
        h.view.m_tiles[i].m_line_width = i + 1;
    h.view.ScaleTileLineWidths(3);
    EXPECT_EQ(h.view.m_tiles[1].m_line_width, 6);
    h.view.ScaleTileLineWidths(-3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h.view.m_tiles[i].m_line_width, i + 1);
    h.view.m_tiles[0].m_line_width = 4;
    h.view.ScaleTileLineWidths(-3);
    EXPECT_EQ(h.view.m_tiles[0].m_line_width, 1);

    // The abscissa range of a region, given in either order.
    h.view.SetActiveTile(0, 0, 0);
    h.view.SetActiveTileAbscissaRange(1300.0, 1280.0);
    double lo = 0, hi = 0;
    ASSERT_EQ(h.view.GetActiveTileAbscissaRange(lo, hi), 1);
    EXPECT_DOUBLE_EQ(lo, 1280.0);
    EXPECT_DOUBLE_EQ(hi, 1300.0);
}

// Rescaling draws images anew (an inset's too) and shows the active block in
// the open quantification sheet with no row chosen.
TEST(QuorXPSView, RescalingDropsCachedImagesAndRefreshesTheQuantificationSheet)
{
    HostedView h(2, {0, 1});
    view_test::CTestSheets sheets;
    h.view.SetViewSheets(&sheets);
    h.view.m_tiles[1].m_parent_tile_index = 0;
    h.view.m_tiles[1].m_image_cached = 1;
    h.view.RescaleAllTiles(false);
    EXPECT_EQ(h.view.m_tiles[1].m_image_cached, 0);
    h.view.RescaleActiveTile();
    EXPECT_EQ(sheets.rows, (std::vector<std::vector<int>>{{-1, -1, 0}}));
    h.view.SetViewSheets(nullptr);
}

TEST(QuorXPSView, ActiveTileToggles)
{
    HostedView h(1, {0});
    CTileDisplay& tile = h.view.m_tiles[0];
    tile.m_colour_with_comp_index = 1;
    tile.m_combine_components = 1;
    // Colouring by component index turned off also ends combined components;
    // turned on it leaves them as they were.
    tile.ToggleColourWithCompIndex();
    EXPECT_EQ(tile.m_colour_with_comp_index, 0);
    EXPECT_EQ(tile.m_combine_components, 0);
    tile.m_combine_components = 1;
    tile.ToggleColourWithCompIndex();
    EXPECT_EQ(tile.m_colour_with_comp_index, 1);
    EXPECT_EQ(tile.m_combine_components, 1);
    tile.m_combine_components = 0;
    tile.ToggleCombinedComponents();
    EXPECT_EQ(tile.m_fill_combined_components, 1);
    tile.ToggleCombinedComponents();
    EXPECT_EQ(tile.m_combine_components + tile.m_colour_with_comp_index + tile.m_fill_combined_components, 0);

    qx::COLORREF colours[20] = {};
    qx::COLORREF background = 0;
    ASSERT_EQ(h.view.GetActiveTileSpectraColours(colours, 20, background), 1);
    EXPECT_EQ(background, tile.m_colour_background);
    h.view.m_active_tile = 3;
    EXPECT_EQ(h.view.GetActiveTileSpectraColours(colours, 20, background), 0);
}

}  // namespace

namespace {

// A document with a second file to cycle to, and sheets with chosen pages showing.
class CViewTwoFileDocument : public CTestDocument {
public:
    using CTestDocument::CTestDocument;
    bool HasSecondVamasFile() const override { return second; }
    int GetFileIndex() const override { return index; }
    bool second = true;
    int index = 0;
};


std::vector<std::string> QuorXPSViewTexts(const std::vector<qx::DrawCall>& calls, const std::string& containing)
{
    std::vector<std::string> found;
    for (const qx::DrawCall& c : calls)
        if (c.op == "TextOut" && c.text.find(containing) != std::string::npos)
            found.push_back(c.text);
    return found;
}

}  // namespace

// The pages' copy of the active tile and its way back; without an active
// tile the copy is a default tile's and nothing is written back.
TEST(QuorXPSView, TheActiveTileDisplayIsCopiedOutAndBack)
{
    view_test::DefaultTileGuard guard;
    HostedView h(2, {0, 1});
    CTileDisplay copy;
    h.view.GetActiveTileDisplay(copy);
    EXPECT_EQ(copy.GetBlockIndices(), std::vector<int>{0});
    copy.m_line_width = 5;
    copy.m_draw_annot_tables = 1;
    CQuorXPSView::DefaultTileDisplay.m_draw_annot_tables = 0;
    ASSERT_TRUE(h.view.SetActiveTileDisplay(copy));
    EXPECT_EQ(h.view.m_tiles[0].m_line_width, 5);
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_line_width, 5) << "new tiles take the look";
    EXPECT_EQ(CQuorXPSView::DefaultTileDisplay.m_draw_annot_tables, 0) << "the default keeps its annotation tables";

    h.view.m_active_tile = 9;
    h.view.GetActiveTileDisplay(copy);
    EXPECT_TRUE(copy.GetBlockIndices().empty()) << "a default tile";
    EXPECT_FALSE(h.view.SetActiveTileDisplay(copy));
}

TEST(QuorXPSView, EveryTileWritesItsStatusLineAfterItIsPainted)
{
    CViewTwoFileDocument document(2);
    CTestBrowser browser;
    browser.selected = {0, 1};
    view_test::CTestSheets sheets;
    CQuorXPSView view;
    view.SetViewDocument(&document);
    view.SetSelectionSource(&browser);
    view.SetViewSheets(&sheets);
    qx::CHeadlessViewHost host{view};
    view.AttachHost(&host);
    view.OnInitialUpdate();
    ASSERT_EQ(view.GetTileCount(), 2);
    view.m_page_format = CTileFormat(2);  // both on the page in sight
    view.RelayoutTiles();

    // The main file of a document with a second one: the key to cycle, in every tile.
    EXPECT_EQ(QuorXPSViewTexts(host.Paint(), "Ctrl+F8").size(), 2u);
    EXPECT_EQ(QuorXPSViewTexts(host.Paint(), "Ctrl+F8").front(), "Ctrl+F8 SPECTRA");

    // The second file, a tile drawing neither lines nor points, and both the
    // regions and the annotation history pages showing.
    document.index = 1;
    view.m_tiles[1].m_draw_lines = 0;
    view.m_tiles[1].m_draw_points = 0;
    sheets.regions = sheets.history = true;
    const std::vector<std::string> texts = QuorXPSViewTexts(host.Paint(), "Ctrl+F8");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Ctrl+F8 PROFILE : Region INACTIVE / Annotation History ACTIVE");
    EXPECT_EQ(texts[1], "Ctrl+F8 PROFILE : TILE DISPLAY: NO LINES and NO POINTS : Region INACTIVE / Annotation History ACTIVE");

    // A single file and nothing to say: no status line.
    document.second = false;
    sheets.regions = sheets.history = false;
    view.m_tiles[1].m_draw_lines = 1;
    EXPECT_TRUE(QuorXPSViewTexts(host.Paint(), "Ctrl+F8").empty());
    EXPECT_TRUE(QuorXPSViewTexts(host.Paint(), "INACTIVE").empty());
    view.AttachHost(nullptr);
}

TEST(QuorXPSView, AHeadingTypedForTheTileBecomesTheBlocksTitle)
{
    HostedView h(2, {0, 1});
    CTileDisplay& tile = h.view.m_tiles[1];
    tile.m_heading_text = "Sputtered surface";
    EXPECT_FALSE(h.view.StoreTileTitle(1)) << "the tile does not draw its title from text";
    EXPECT_FALSE(h.document.modified);

    tile.m_draw_title_from_text = 1;
    ASSERT_TRUE(h.view.StoreTileTitle(1));
    EXPECT_TRUE(h.document.modified);
    std::string title;
    const std::vector<int> blocks = tile.GetBlockIndices();
    ASSERT_FALSE(blocks.empty());
    ASSERT_TRUE(h.document.file->GetBlock(blocks[static_cast<std::size_t>(tile.m_current_block)])->GetTitleAnnotation(title));
    EXPECT_EQ(title, "Sputtered surface");
    EXPECT_FALSE(h.view.StoreTileTitle(7));
}

TEST(QuorXPSView, TheCalculatorPageShowsTheOperandOnTopOfEveryTile)
{
    CQuorXPSApp app;
    view_test::HostedView h(3, {0, 1});
    view_test::CTestSheets sheets;
    h.view.SetViewSheets(&sheets);
    h.view.m_page_format = CTileFormat(2);  // both tiles on the page in sight
    h.view.RelayoutTiles();
    const qx::COLORREF operand_colour = qx::RGB(196, 128, 0);
    const auto operand_curves = [&](const std::vector<qx::DrawCall>& calls) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == "Polyline" && calls[i].pen.colour == operand_colour)
                at.push_back(i);
        return at;
    };

    // The page without an operand, and with one while the page is hidden: no operand curve.
    sheets.calculator = true;
    const std::vector<qx::DrawCall> plain = h.host.Paint();
    EXPECT_TRUE(operand_curves(plain).empty());
    ASSERT_TRUE(app.SetReferenceBlock(*h.document.file->GetBlock(2), h.document.file->GetExperiment()));
    sheets.calculator = false;
    EXPECT_TRUE(operand_curves(h.host.Paint()).empty());

    // Showing: one curve per tile, after the tile's own spectra, through its first block's transform.
    sheets.calculator = true;
    const std::vector<qx::DrawCall> calls = h.host.Paint();
    const std::vector<std::size_t> at = operand_curves(calls);
    ASSERT_EQ(at.size(), 2u);
    for (int tile = 0; tile < 2; ++tile) {
        const CBlockTransform& t = h.view.m_tiles[static_cast<std::size_t>(tile)].m_blocks[0].GetTransform();
        const qx::DrawCall& curve = calls[at[static_cast<std::size_t>(tile)]];
        ASSERT_GE(curve.points.size(), 2u);
        for (const qx::CPoint& p : curve.points) {
            EXPECT_GE(p.x, std::min(t.GetClientX1(), t.GetClientX2()));
            EXPECT_LE(p.x, std::max(t.GetClientX1(), t.GetClientX2()));
        }
        const qx::COLORREF own = h.view.m_tiles[static_cast<std::size_t>(tile)].m_blocks[0].m_spectrum_colour;
        // The tile's own spectrum comes before it (and after the previous tile's operand).
        const std::size_t from = tile == 0 ? 0 : at[0] + 1;
        const auto spectrum = std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(from),
                                           calls.begin() + static_cast<std::ptrdiff_t>(at[static_cast<std::size_t>(tile)]),
                                           [&](const qx::DrawCall& c) {
                                               return c.op == "Polyline" && c.pen.colour == own && c.points.size() > 20;
                                           });
        ASSERT_NE(spectrum, calls.begin() + static_cast<std::ptrdiff_t>(at[static_cast<std::size_t>(tile)]));
        EXPECT_NE(spectrum->points, curve.points) << "the operand is block 2, not the tile's block";
    }
    h.view.SetViewSheets(nullptr);
}
