// The image sheet: the "Colour Scales" page against a fake active tile, and
// the definition pre-processor of calculator expressions.
#include "images/ui/ImageContext.h"
#include "images/ui/ImagePhSheet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "tiles/TileDisplay.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

namespace {

struct FakeImageContext : IImageContext {
    bool has_tile = true;
    CTileDisplay tile;
    CVamasBlock block;
    int sets = 0, rescales = 0, invalidates = 0, processing = 0;
    bool GetActiveTileDisplay(CTileDisplay& out) override
    {
        if (has_tile)
            out = tile;
        return has_tile;
    }
    bool SetActiveTileDisplay(const CTileDisplay& in) override
    {
        if (!has_tile)
            return false;
        tile = in;
        ++sets;
        return true;
    }
    CVamasBlock* GetActiveBlock() override { return has_tile ? &block : nullptr; }
    CVamasFile* GetCurrentFile() override { return nullptr; }
    void RescaleAllTiles() override { ++rescales; }
    void InvalidateView(bool) override { ++invalidates; }
    void UpdateProcessingSheet() override { ++processing; }
    void AddImageLutRanges(double minimum, double maximum) override { lut_limits = {minimum, maximum}; }
    bool DefineImageZone(bool circular) override
    {
        zones.push_back(circular);
        return drawn;
    }
    bool PlaceImageLineScan(bool shift) override
    {
        lines.push_back(shift);
        return drawn;
    }
    bool drawn = true;  // a box or line was drawn on the tile
    std::pair<double, double> lut_limits{-1.0, -1.0};
    std::vector<bool> zones, lines;
};

TEST(ImageSheet, ColourScalesPageLoadsAndAppliesTheActiveTile)
{
    FakeImageContext context;
    context.tile.m_colour_scale_type = 3;
    context.tile.m_colour_scale_max = 100.0;
    context.tile.m_colour_scale_min = 10.0;
    context.tile.m_overlay_green_max = 7.0;
    context.has_tile = false;
    CImagePhSheet sheet(&context);
    ASSERT_TRUE(sheet.Create());
    CImageScales& page = sheet.ScalesPage();
    ASSERT_TRUE(sheet.SetActivePage(&page));
    // Opened without an active view: no scale chosen.
    EXPECT_EQ(page.m_scale_type, -1);
    for (int id = CImageScales::kScaleGrey; id <= 1570; ++id)
        if (const qx::CDialogControl* c = page.Control(id); c && c->decl.kind == qx::ControlKind::RadioButton) {
            EXPECT_EQ(c->check, 0) << id;
        }
    for (int id : {CImageScales::kAddFalseColour, CImageScales::kCalc, CImageScales::kOrderFalseColours})
        EXPECT_TRUE(page.Control(id)->enabled) << id;

    context.has_tile = true;
    page.UserClick(CImageScales::kRefresh);
    EXPECT_EQ(page.m_scale_type, 3);
    EXPECT_EQ(page.GetDlgItemText(CImageScales::kScaleMax), "100");
    EXPECT_EQ(page.GetDlgItemText(CImageScales::kGreenMax), "7");

    // A read-out with the histogram on sets the scale limits; without a text only the tile loads.
    context.tile.m_histogram_active = 1;
    sheet.UpdateColourScalesPage("x 3 y 4", 5.0, 2.0);
    EXPECT_EQ(page.m_text, "x 3 y 4");
    EXPECT_EQ(page.m_scale_max, 5.0);
    EXPECT_EQ(page.m_scale_min, 2.0);
    sheet.UpdateColourScalesPage("", 50.0, 20.0);
    EXPECT_EQ(page.m_scale_max, 100.0);

    // "1st" copies the scale limits to red and applies every value.
    page.UserClick(CImageScales::kFirst);
    EXPECT_EQ(context.tile.m_overlay_red_max, 100.0);
    EXPECT_EQ(context.tile.m_overlay_red_min, 10.0);
    EXPECT_EQ(context.sets, 1);
    EXPECT_GE(context.invalidates, 1);

    // Choosing "Cyan" and applying stores 14; the mask switch stores 7.
    page.UserClick(1556 + 11);
    page.UserClick(CImageScales::kApply);
    EXPECT_EQ(context.tile.m_colour_scale_type, 14);
    EXPECT_TRUE(sheet.SetActiveTileMaskScale());
    EXPECT_EQ(context.tile.m_colour_scale_type, 7);

    // A limit beyond 1e37 stops the exchange with its prompt after it was
    // read; "Apply" still writes the page: the values read up to it, the
    // page's own after it.
    {
        qx::CHeadlessDesktopScope desktop;
        const int sets = context.sets;
        page.UserSetText(CImageScales::kGreenMin, "-3");
        page.UserSetText(CImageScales::kRedMin, "2e37");
        page.UserSetText(CImageScales::kScaleMax, "300");
        page.UserClick(CImageScales::kApply);
        EXPECT_EQ(desktop->Messages().size(), 1u);
        EXPECT_EQ(context.sets, sets + 1);
        EXPECT_EQ(context.tile.m_colour_scale_type, 14);
        EXPECT_EQ(context.tile.m_overlay_green_min, -3.0);
        EXPECT_EQ(context.tile.m_overlay_red_min, 2e37);
        EXPECT_EQ(context.tile.m_colour_scale_max, 100.0);
        // "1st" goes on the same way and applies the page's scale limits.
        page.UserSetText(CImageScales::kScaleMin, "20");
        page.UserClick(CImageScales::kFirst);
        EXPECT_EQ(desktop->Messages().size(), 2u);
        EXPECT_EQ(context.sets, sets + 2);
        EXPECT_EQ(context.tile.m_overlay_red_max, 100.0);
        EXPECT_EQ(context.tile.m_overlay_red_min, 10.0);
        EXPECT_EQ(context.tile.m_colour_scale_min, 10.0);
        EXPECT_EQ(page.GetDlgItemText(CImageScales::kRedMin), "10");
        EXPECT_EQ(page.GetDlgItemText(CImageScales::kScaleMax), "100");
    }

    // "Order False Colours" recolours the active block's LUT lines.
    context.block.InsertHistoryEntry(-1, "Image LUT 50 , 60 RGB(1,2,3)");
    context.block.InsertHistoryEntry(-1, "Image LUT 10 , 20 RGB(4,5,6)");
    page.UserClick(CImageScales::kOrderFalseColours);
    EXPECT_EQ(context.rescales, 1);
    EXPECT_EQ(context.processing, 1);

    // "Add False Colour" passes the page's stored limits, then the tile's
    // scale becomes its image's extremes.
    context.tile.m_image_max = 900.0;
    context.tile.m_image_min = 3.0;
    page.UserClick(CImageScales::kRefresh);
    page.UserSetText(CImageScales::kScaleMax, "555");  // typed, not read
    page.UserClick(CImageScales::kAddFalseColour);
    EXPECT_EQ(context.lut_limits, std::make_pair(10.0, 100.0));
    EXPECT_EQ(context.tile.m_colour_scale_max, 900.0);
    EXPECT_EQ(context.tile.m_colour_scale_min, 3.0);
    EXPECT_EQ(page.GetDlgItemText(CImageScales::kScaleMax), "900");
    // Values read from the controls but not applied stay on the page.
    page.UserSetText(CImageScales::kGreenMax, "42");
    page.UserClick(CImageScales::kCalc);  // reads the controls; no file, so no calculator
    page.UserClick(CImageScales::kAddFalseColour);
    EXPECT_EQ(page.m_green_max, 42.0);
    EXPECT_EQ(page.GetDlgItemText(CImageScales::kGreenMax), "42");
    EXPECT_EQ(context.tile.m_overlay_green_max, 7.0);

    // The zone and the line-scan line go to the view, which is rescaled or
    // repainted afterwards whether or not anything was drawn.
    for (bool drawn : {true, false}) {
        context.drawn = drawn;
        context.zones.clear();
        context.lines.clear();
        const int rescales = context.rescales, invalidates = context.invalidates;
        page.UserClick(CImageScales::kDefineZone);
        EXPECT_EQ(context.zones, std::vector<bool>{false});
        EXPECT_EQ(context.rescales, rescales + 1);
        page.UserClick(CImageScales::kSetPosition);
        page.UserClick(CImageScales::kShiftPosition);
        EXPECT_EQ(context.lines, (std::vector<bool>{false, true}));
        EXPECT_EQ(context.invalidates, invalidates + 2);
    }
    sheet.DestroyWindow();
}

TEST(ImageSheet, ExpressionDefinitions)
{
    struct Case {
        std::string in, out;
        int result;
    };
    const Case cases[] = {
        {"<sum>\r vb1 + vb2\r<sum> / vb3", "(vb1 + vb2) / vb3\r", 1},
        // The line right after the header is the definition; a use above stays.
        {"<a>\rvb1\rvb2 * <a>\r<a>", "vb2 * (vb1)\r(vb1)\r", 1},
        {"<b> + 1\r<b>\r<b> - vb4", "<b> - vb4\r", 1},
        {"<c\rvb9\rvb5", "vb5\r", 1},
        {"vb1\r// a comment", "vb1\r// a comment\r", 1},
        {"// gone\rvb2", "vb2\r", 1},
        // Definitions may use the tags defined above them.
        {"<x>\rvb1\r<y>\r<x>*2\r<y>+<x>", "((vb1)*2)+(vb1)\r", 1},
        {"  \r \t \r", "  \r \t \r", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(CImagePhSheet::ExpandExpressionDefinitions(text), c.result) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
    // Nested definitions grow only up to the line limit.
    std::string text = "<t0>\rvb1+vb1";
    for (int i = 1; i < 40; ++i)
        text += "\r<t" + std::to_string(i) + ">\r<t" + std::to_string(i - 1) + "><t" + std::to_string(i - 1) + ">";
    text += "\r<t39>";
    EXPECT_EQ(CImagePhSheet::ExpandExpressionDefinitions(text), 1);
    EXPECT_LE(text.size(), CImagePhSheet::kMaxExpandedLine + 2);
}

}  // namespace
