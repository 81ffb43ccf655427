// Region bands, background polygons, labels, clip rectangles and the
// "Rescale" notice.
#include "BlockDisplayTestSupport.h"

#include "quant/QuantRegion.h"
#include "platform/headless/RecordingDrawContext.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

using display_test::BlockScene;

// 101 channels at 0..100 of a level 100 with a peak near 50; the view
// 0..100 by 0..400 on client (0,0)-(1000,500).
std::unique_ptr<BlockScene> Scene(int regions)
{
    // The peak reaches 300 at channel 50 and has fallen to about 101.3 ten channels away (200 *
    // exp(-5) is 1.3), so the middle region spans it and the outer two lie on the flat level.
    std::vector<double> y;
    for (int i = 0; i <= 100; ++i)
        y.push_back(100.0 + 200.0 * std::exp(-(i - 50) * (i - 50) / 20.0));
    auto s = std::make_unique<BlockScene>(y, 0.0, 1.0, CDataPoint(0, 100), CDataPoint(0, 400));
    // One channel is 10 client units, so the regions start at x 100, 400 and 700. The table has
    // three rows, hence regions must not exceed 3.
    const double limits[3][2] = {{10, 30}, {40, 60}, {70, 90}};
    for (int i = 0; i < regions; ++i) {
        CQuantRegion r = vamas_test::FitRegion(0, limits[i][0], limits[i][1]);
        // The spaces around the name are deliberate: the label test expects "r0: Peak 0", with
        // them trimmed.
        r.SetName("  Peak " + std::to_string(i) + " ");
        s->Block().AddRegion(r);
    }
    // Runs after the regions are added, because the background is worked out from them; tests
    // below read and alter the resulting m_background.
    CalculateBackground(s->Block());
    s->display.SetRegionColour(qx::RGB(230, 255, 255));
    return s;
}

// The top fifth of the client area, as y runs upwards from 0 to 500.
const CWinPosition kTopBand(qx::CPoint(0, 400), qx::CPoint(1000, 500));

TEST(RegionDrawing, BandsAndTheLastRegionMarker)
{
    qx::CRecordingDrawContext dc;
    auto three = Scene(3);
    // The fills come in drawing order: entries 0 to 2 are the bands and 3 to 5 the marker, so the
    // indices below depend on the bands being drawn first.
    three->display.DrawRegionBands(&three->file, &dc, 1, 1, 1, 0, kTopBand, 0, 1);
    auto fills = dc.CallsOf("FillSolidRect");
    ASSERT_EQ(fills.size(), 6u) << "three bands, then the marker of the third region";
    // Limits 10 and 30 give x 100 and 300; the band runs 2 units past the client area at top and
    // bottom.
    EXPECT_EQ(fills[0].rect, qx::CRect(100, -2, 300, 502));
    EXPECT_EQ(fills[3].colour, three->display.m_region_limit_colours[2]);
    // The third region starts at 70, which is x 700, and its marker begins 6 units to the left.
    EXPECT_EQ(fills[3].rect.left, 700 - 6);
    dc.ClearCalls();
    three->display.DrawRegionBands(&three->file, &dc, 0, 1, 1, 0, kTopBand, 0, 1);
    fills = dc.CallsOf("FillSolidRect");
    ASSERT_EQ(fills.size(), 3u) << "regions not filled: the marker alone, in the region colour";
    EXPECT_EQ(fills[0].colour, qx::RGB(230, 255, 255));
    dc.ClearCalls();
    three->display.DrawRegionBands(&three->file, &dc, 1, 0, 1, 0, kTopBand, 0, 1);
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), 3u) << "not the current block";

    auto one = Scene(1);
    dc.ClearCalls();
    one->display.DrawRegionBands(&one->file, &dc, 1, 1, 1, 0, kTopBand, 0, 1);
    EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), 1u) << "a single region has no marker";

    auto none = Scene(0);
    dc.ClearCalls();
    none->display.DrawRegionBands(&none->file, &dc, 1, 0, 0, 1, kTopBand, 1, 1);
    fills = dc.CallsOf("FillSolidRect");
    ASSERT_EQ(fills.size(), 1u) << "no regions and a residual: the band filled";
    // The band passed in covers y 400 to 500 and is widened by 2 units at each end.
    EXPECT_EQ(fills[0].rect, qx::CRect(0, 398, 1000, 502));
}

TEST(RegionDrawing, BackgroundPolygonsAndTheDetectionLimitPass)
{
    qx::CRecordingDrawContext dc;
    auto s = Scene(2);
    s->display.DrawRegionBackgrounds(&s->file, &dc, 1, 0, 0);
    EXPECT_EQ(dc.CallsOf("FillPath").size(), 2u);
    const auto lines = dc.CallsOf("Polyline");
    // The outline inside the path is recorded as a Polyline as well, so entries 0 and 1 belong to
    // the first region and 2 and 3 to the second.
    ASSERT_EQ(lines.size(), 4u) << "each region: the closed fill outline, then the curve";
    EXPECT_EQ(lines[1].pen, s->display.BackgroundPen());
    EXPECT_EQ(lines[1].points.front().x, 100);
    EXPECT_EQ(lines[1].points.back().x, 300);
    EXPECT_EQ(lines[0].points.front(), qx::CPoint(100, 0)) << "closed down to the lower edge";

    // A background far above the view drops that region only.
    (*s->Block().m_background)[50] = 400.0 * 2000;
    // Channel 50 lies in the second region (40 to 60), and 800000 is 2000 times the top of the
    // view, so the one fill left is the first region's.
    dc.ClearCalls();
    s->display.DrawRegionBackgrounds(&s->file, &dc, 1, 0, 0);
    EXPECT_EQ(dc.CallsOf("FillPath").size(), 1u);

    // Limit of detection: not in pass 0, lifted by T0 sqrt(b) in pass 1.
    auto lod = Scene(1);
    // The type is changed after Scene has calculated the background, so the drawing lifts the
    // values already stored.
    lod->Block().GetRegion(0)->SetBackgroundType(CQuantRegion::BG_LIMIT_OF_DETECTION);
    lod->Block().GetRegion(0)->m_t0 = 3.0;
    EXPECT_EQ(lod->display.HasDetectionLimitRegion(&lod->file), 1);
    dc.ClearCalls();
    lod->display.DrawRegionBackgrounds(&lod->file, &dc, 0, 0, 0);
    EXPECT_TRUE(dc.CallsOf("Polyline").empty());
    // No clearing is needed before this pass, since the one before it left no Polyline.
    lod->display.DrawRegionBackgrounds(&lod->file, &dc, 0, 1, 0);
    const auto lifted = dc.CallsOf("Polyline");
    ASSERT_EQ(lifted.size(), 1u);
    // Channel 10 is the region's first point. If b were 100, the lift would be 3 * 10 and the
    // curve would start at 130; the tolerance of 1 allows for rounding to whole client units.
    const double b = (*lod->Block().m_background)[10];
    EXPECT_NEAR(lifted[0].points.front().y, lod->display.m_transform.YToClient(b + 3.0 * std::sqrt(b)), 1);
}

TEST(RegionDrawing, LabelsPrefixAndHangBelowDips)
{
    qx::CRecordingDrawContext dc;
    dc.SetMapMode(qx::MapMode::LoMetric);
    qx::LogFont font;
    font.height = -20;
    // Selected on the context as well as passed to the drawing, so that GetTextExtent below
    // measures in the same font.
    dc.SelectFont(font);
    auto s = Scene(2);
    s->display.DrawRegionLabels(&s->file, &dc, font, 0, 0, 1);
    const auto texts = dc.CallsOf("TextOut");
    ASSERT_GE(texts.size(), 2u);
    std::string all;
    for (const qx::DrawCall& c : texts)
        all += c.text;  // markup text is written a piece at a time
    EXPECT_NE(all.find("r0: Peak 0"), std::string::npos) << all;
    EXPECT_NE(all.find("r1: Peak 1"), std::string::npos) << all;

    // A dip: the label hangs 0.4 text heights below its largest raw intensity.
    dc.ClearCalls();
    CQuantRegion* r = s->Block().GetRegion(1);
    // The negative area is what makes the region a dip. Both fields are set by hand, so the
    // expected height does not depend on the calculated values.
    r->m_area = -10.0;
    r->m_max_data = 300.0;
    s->display.DrawRegionLabels(&s->file, &dc, font, 0, 0, 0);
    const auto dip = dc.CallsOf("TextOut");
    ASSERT_FALSE(dip.empty());
    const int h = dc.GetTextExtent("Peak 1").cy;
    // Region 1 is drawn last, so its text is the last call. 300 maps to y 375, and the offset is
    // subtracted because y runs upwards; the cast drops the fraction of 0.4 * h.
    EXPECT_EQ(dip.back().points[0].y, s->display.m_transform.YToClient(300.0) - static_cast<int>(0.4 * h));
}

TEST(RegionDrawing, ClipRectanglesAndRescaleNotice)
{
    qx::CRecordingDrawContext dc;
    auto s = Scene(2);
    int clip_set = 0;
    s->display.AddRegionsToClip(&s->file, &dc, CWinPosition(qx::CPoint(0, 0), qx::CPoint(1000, 500)), 1, &clip_set);
    EXPECT_EQ(clip_set, 1);
    EXPECT_TRUE(dc.HasClip());
    s->display.DrawRescalePrompt(&dc);
    const auto notice = dc.CallsOf("DrawText");
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0].text, "Rescale");
    EXPECT_EQ(notice[0].flags, 0x925u);
    EXPECT_EQ(dc.CallsOf("FillSolidRect")[0].colour, qx::RGB(150, 255, 150));

    // A region beyond the client range collapses to nothing.
    auto narrow = Scene(0);
    // Limits 200 and 300 map to x 2000 and 3000, beyond the right edge at 1000, so nothing is left
    // after clamping.
    narrow->Block().AddRegion(vamas_test::FitRegion(0, 200, 300));
    qx::CRecordingDrawContext fresh;
    // Reset because the earlier call set it to 1; the flag must stay 0 when no region adds to the
    // clip.
    clip_set = 0;
    narrow->display.AddRegionsToClip(&narrow->file, &fresh, CWinPosition(qx::CPoint(0, 0), qx::CPoint(1000, 500)), 1,
                                      &clip_set);
    EXPECT_EQ(clip_set, 0);
}

TEST(RegionDrawing, MarkersLimitsKnotsAndDepthResolution)
{
    auto s = Scene(3);
    // A colour that differs from the limit colours, so that the marked last region can be
    // recognised by it.
    s->display.SetFillColour(qx::RGB(9, 9, 9));
    qx::CRecordingDrawContext dc;
    dc.SetMapMode(qx::MapMode::LoMetric);
    s->display.DrawRegionMarkers(&s->file, &dc, qx::LogFont{}, 1, 0, 1, 0, 1);
    // Pens of width 1 pick out the limit lines from the other strokes. Two limits for each of
    // three regions give six entries in region order, so entry 5 is the last region's second
    // limit.
    std::vector<qx::COLORREF> limit_colours;
    for (const qx::DrawCall& c : dc.CallsOf("LineTo"))
        if (c.pen.width == 1)
            limit_colours.push_back(c.pen.colour);
    ASSERT_EQ(limit_colours.size(), 6u);
    EXPECT_EQ(limit_colours[0], s->display.m_region_limit_colours[0]);
    EXPECT_EQ(limit_colours[5], qx::RGB(9, 9, 9)) << "the last region, marked";
    dc.ClearCalls();
    s->display.DrawRegionMarkers(&s->file, &dc, qx::LogFont{}, 1, 0, 0, 0, 1);
    EXPECT_TRUE(dc.CallsOf("LineTo").empty()) << "not the current block";

    // Spline knots at fifths of the region: 100..300 gives 140, 180, 220, 260.
    auto spline = Scene(1);
    spline->Block().GetRegion(0)->SetBackgroundType(CQuantRegion::BG_SPLINE_LINEAR);
    dc.ClearCalls();
    spline->display.DrawRegionMarkers(&spline->file, &dc, qx::LogFont{}, 1, 0, 0, 1, 0);
    // The whole list is compared, so with these flags the knots must be the only lines drawn; a
    // limit line would add an entry.
    std::vector<int> knots;
    for (const qx::DrawCall& c : dc.CallsOf("LineTo"))
        knots.push_back(c.points[1].x);
    EXPECT_EQ(knots, (std::vector<int>{140, 180, 220, 260}));

    // D Parameter: the width text and the levels, on any block.
    auto depth = Scene(1);
    CQuantRegion* r = depth->Block().GetRegion(0);
    r->SetBackgroundType(CQuantRegion::BG_D_PARAMETER);
    // Shown to one decimal, 2.36 becomes "2.4 um".
    r->m_fwhm = 2.36;
    dc.ClearCalls();
    depth->display.DrawRegionMarkers(&depth->file, &dc, qx::LogFont{}, 1, 0, 0, 0, 0);
    std::vector<std::string> texts;
    for (const qx::DrawCall& c : dc.CallsOf("TextOut"))
        texts.push_back(c.text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "2.4 um");
}

TEST(RegionDrawing, PowerFitTextTakesThePositionDecimals)
{
    CScopedSettings settings;
    auto s = Scene(1);
    CQuantRegion* r = s->Block().GetRegion(0);
    r->SetBackgroundType(CQuantRegion::BG_POWER_FIT);
    // Sets the two coefficients, draws on a new context and joins the pieces, so each call returns
    // the text of one drawing alone.
    const auto text = [&](double c, double d) {
        r->SetCrossSection(0.0, c, d, 0.0);
        qx::CRecordingDrawContext dc;
        s->display.DrawRegionMarkers(&s->file, &dc, qx::LogFont{}, 1, 0, 1, 0, 0);
        std::string joined;
        for (const qx::DrawCall& call : dc.CallsOf("TextOut"))
            joined += call.text;
        return joined;
    };
    settings.SetPositionDecimalPlaces(2);
    const std::string fixed = text(1234.5678, -0.5);
    EXPECT_NE(fixed.find("1234.57"), std::string::npos) << fixed;
    EXPECT_NE(fixed.find("-0.50"), std::string::npos) << fixed;
    // Over 30 characters with the fixed form: the general form.
    EXPECT_NE(text(1.5e30, 2.0).find("1.5e+30"), std::string::npos);
    // A setting of -1 selects the general form. Six significant digits also give 1234.57, so it is
    // the missing "-0.50" (written -0.5 here) that tells the two forms apart.
    settings.SetPositionDecimalPlaces(-1);
    EXPECT_NE(text(1234.5678, -0.5).find("1234.57"), std::string::npos) << "%lg keeps six digits";
    EXPECT_EQ(text(1234.5678, -0.5).find("-0.50"), std::string::npos);
}

TEST(RegionDrawing, RegionsOutsideTheDataAndMissingBlocksDrawSafely)
{
    qx::CRecordingDrawContext dc;
    auto s = Scene(0);
    // One region lies wholly before the data; the other has limits far beyond what an int can
    // hold, so its coordinates must be limited before conversion.
    s->Block().AddRegion(vamas_test::FitRegion(0, -500, -400));
    s->Block().AddRegion(vamas_test::FitRegion(0, 1e300, 2e300));
    CalculateBackground(s->Block());
    s->display.DrawRegionBands(&s->file, &dc, 1, 1, 1, 1, kTopBand, 0, 1);
    s->display.DrawRegionBackgrounds(&s->file, &dc, 1, 0, 1);
    s->display.DrawRegionPositionMarkers(&s->file, &dc, 1, 1);
    s->display.DrawRegionLabels(&s->file, &dc, qx::LogFont{}, 1, 1, 1);
    // Each of these types is tried on the region outside the data, with every marker option on,
    // since the type decides which extra marks are drawn.
    for (int type : {CQuantRegion::BG_SPLINE_LINEAR, CQuantRegion::BG_SP2SP3, CQuantRegion::BG_BILINEAR, CQuantRegion::BG_EDGE_DOWN, CQuantRegion::BG_LEIS, CQuantRegion::BG_L_SHIRLEY, CQuantRegion::BG_D_PARAMETER, CQuantRegion::BG_POWER_FIT, CQuantRegion::BG_EXTRAP_SHIRLEY})
        s->Block().GetRegion(0)->SetBackgroundType(type), s->display.DrawRegionMarkers(&s->file, &dc, qx::LogFont{}, 1, 0, 1, 1, 1);
    int clip_set = 0;
    s->display.AddRegionsToClip(&s->file, &dc, kTopBand, 1, &clip_set);
    // The bound is well below the int limit of about 2.1e9, so sums and differences of two such
    // coordinates still fit.
    for (const qx::DrawCall& c : dc.Calls())
        for (const qx::CPoint& p : c.points)
            EXPECT_LE(std::abs(p.y), 327670000);
    // Index 3 names no block in this file: the drawing must simply return, and the query must
    // answer 0.
    s->display.SetBlockIndex(3);
    s->display.DrawRegionBands(&s->file, &dc, 1, 1, 1, 1, kTopBand, 0, 1);
    EXPECT_EQ(s->display.HasDetectionLimitRegion(&s->file), 0);
}

}  // namespace
