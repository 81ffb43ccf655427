// The block display record: setters, colours, normalisation and hit tests.
#include "BlockDisplayTestSupport.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

using display_test::BlockScene;

// Checks what a block's display record stores and computes: colours, its transform, the
// normalisation divisor and which item lies under the cursor. Most scenes hold one block mapped
// onto a client area of 1000 by 500, so expected hits follow from converting client distances into
// data units. Hit tests hand back the item through reference arguments, which the tests reuse from
// call to call to see what a miss leaves in them.
TEST(BlockDisplay, SettersCopyAtMostSixteenAndTransformsReset)
{
    CBlockDisplay d;
    const qx::COLORREF three[3] = {1, 2, 3};
    d.SetComponentColours(three, 3, 1);
    EXPECT_EQ(d.m_component_colours[2], 3u);
    // Three colours were given, so the fourth slot keeps its default blue.
    EXPECT_EQ(d.m_component_colours[3], qx::RGB(0, 0, 255));
    EXPECT_EQ(d.m_high_quality_components, 1);
    std::vector<qx::COLORREF> forty(40, 7);
    d.SetRegionLimitColours(forty.data(), 40, 1);
    // Forty colours are offered but the array has sixteen slots, so index 15 is the last one
    // filled.
    EXPECT_EQ(d.m_region_limit_colours[15], 7u);

    d.SetRescaleXAxis(0);
    d.SetDataMapping(0, 5.0, 0, 2.0);
    d.SetGrid(1, 42);
    d.SetTransform(nullptr, qx::CPoint(0, 0), qx::CPoint(10, 10), CDataPoint(0, 0), CDataPoint(1, 1));
    // Setting a transform drops the mapping and grid chosen above; callers must set them again
    // afterwards, as BlockScene does.
    EXPECT_EQ(d.m_transform.m_reverse_x, 1);
    EXPECT_EQ(d.m_transform.m_rescale_x, 1);
    EXPECT_EQ(d.m_transform.m_draw_grid, 0);
    // Both x corners are 0, and a rectangle without width cannot be mapped.
    EXPECT_THROW(d.SetTransform(nullptr, qx::CPoint(0, 0), qx::CPoint(0, 10), CDataPoint(0, 0), CDataPoint(1, 1)),
                 CTransformException);
    EXPECT_EQ(d.m_transform.GetClientX2(), 10) << "a refused rectangle leaves the transform";

    d.m_range_transform = CBlockTransform(qx::CPoint(0, 0), qx::CPoint(10, 10), CDataPoint(0, 10), CDataPoint(1, 20));
    d.WidenOrdinateToRange();
    // The range 10 to 20 gains 5 percent of its span on each side, giving 9.5 to 20.5 in place of
    // the earlier 0 to 1.
    EXPECT_DOUBLE_EQ(d.m_transform.GetDataYMin(), 9.5);
    const CBlockDisplay copy = d;
    EXPECT_EQ(copy.m_region_limit_colours[9], 7u);
    EXPECT_DOUBLE_EQ(copy.GetTransform().GetDataYMax(), 20.5);
}

TEST(BlockDisplay, ContrastAndComponentColours)
{
    CBlockDisplay d;
    d.SetLineWidth(1);
    // Light grey is darkened by 70 in each channel, while the next two colours are lightened by 80
    // and stop at 255, as in 180 + 80.
    EXPECT_EQ(d.ContrastColour(qx::RGB(200, 200, 200), 1), qx::RGB(130, 130, 130));
    EXPECT_EQ(d.ContrastColour(qx::RGB(0, 0, 255), 1), qx::RGB(80, 80, 255));
    EXPECT_EQ(d.ContrastColour(qx::RGB(180, 10, 10), 1), qx::RGB(255, 90, 90));
    d.SetLineWidth(0);
    // At line width 0 the colour comes back unchanged.
    EXPECT_EQ(d.ContrastColour(qx::RGB(180, 10, 10), 1), qx::RGB(180, 10, 10));

    for (int i = 0; i < 16; ++i)
        d.m_component_colours[i] = static_cast<qx::COLORREF>(100 + i);
    // Each slot holds 100 plus its index, so the result names the slot. A plain index wraps around
    // sixteen: 17 gives slot 1 and -1 gives slot 15.
    EXPECT_EQ(d.GetComponentColour(0, nullptr, 17), 101u);
    EXPECT_EQ(d.GetComponentColour(0, nullptr, -1), 115u);
    CComponent c;
    c.m_comp_index = 20;
    // The component's own index is limited, not wrapped: 20 gives slot 15, where wrapping would
    // give slot 4.
    EXPECT_EQ(d.GetComponentColour(1, &c, 3), 115u);
    c.m_comp_index = 4;
    EXPECT_EQ(d.GetComponentColour(1, &c, 3), 104u);
    // With the first argument 0 the component is ignored and the index 3 is used.
    EXPECT_EQ(d.GetComponentColour(0, &c, 3), 103u);
}

TEST(BlockDisplay, NormalisationWindowAndIntensity)
{
    BlockScene s({10, 20, 30, 40, 50, 60, 70, 80, 90}, 100.0, 1.0, CDataPoint(100, 108), CDataPoint(0, 100));
    CBlockDisplay& d = s.display;
    EXPECT_DOUBLE_EQ(d.CalcNormalisation(&s.file, 500.0, 0.0, 0, 0), 50.0) << "outside: the middle point";
    EXPECT_DOUBLE_EQ(d.m_normalise_x_first, 500.0);
    // Position 101 is index 1; three points either side would be -2 to 4, cut to 0 to 4, and the
    // mean of 10 to 50 is 30.
    EXPECT_DOUBLE_EQ(d.CalcNormalisation(&s.file, 101.0, 0.0, 0, 3), 30.0) << "indices 0..4";
    EXPECT_DOUBLE_EQ(d.m_normalise_x_first, 100.0);
    EXPECT_DOUBLE_EQ(d.m_normalise_x_last, 104.0);
    EXPECT_DOUBLE_EQ(d.m_normalise_x, 101.0);

    std::vector<double> zeros(9, 0.0);
    BlockScene z(zeros, 100.0, 1.0, CDataPoint(100, 108), CDataPoint(0, 100));
    // A mean of zero returns 1, while the stored intensity keeps the true 0.
    EXPECT_DOUBLE_EQ(z.display.CalcNormalisation(&z.file, 103.0, 0.0, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(z.display.m_normalise_intensity, 0.0);
    std::vector<double> negative(9, -500.0);
    BlockScene m(negative, 100.0, 1.0, CDataPoint(100, 108), CDataPoint(-600, 0));
    // The returned value is the magnitude; the sign survives in the stored intensity.
    EXPECT_DOUBLE_EQ(m.display.CalcNormalisation(&m.file, 103.0, 0.0, 0, 1), 500.0);
    EXPECT_DOUBLE_EQ(m.display.m_normalise_intensity, -500.0);
    EXPECT_DOUBLE_EQ(d.CalcNormalisation(nullptr, 1.0, 0.0, 0, 1), 1.0);
    d.SetBlockIndex(5);
    EXPECT_DOUBLE_EQ(d.CalcNormalisation(&s.file, 1.0, 0.0, 0, 1), 1.0) << "a missing block";
}

TEST(BlockDisplay, RegionHitsTakeTheLastAndBackgroundsSkipCurved)
{
    std::vector<double> y(101, 100.0);
    BlockScene s(y, 0.0, 1.0, CDataPoint(0, 100), CDataPoint(0, 200));
    s.Block().AddRegion(vamas_test::FitRegion(0, 10, 60));
    s.Block().AddRegion(vamas_test::FitRegion(0, 30, 90));
    CQuantRegion* region = nullptr;
    qx::CRect rect;
    int hit = -1;
    // Position 50 lies in both regions, so the count is 2 and the last one is handed back.
    EXPECT_EQ(s.display.HitTestRegion(&s.file, region, rect, hit, 50.0), 2);
    EXPECT_EQ(region, s.Block().GetRegion(1));
    EXPECT_EQ(hit, 1);
    // The region 30 to 90 spans 300 to 900 at 10 client units per channel, and its box is inset by
    // 2 at top and bottom.
    EXPECT_EQ(rect, qx::CRect(300, 2, 900, 498));
    EXPECT_EQ(s.display.HitTestRegion(&s.file, region, rect, hit, 95.0), 0);
    EXPECT_EQ(region, nullptr);

    // The linear background lies on the data (100); 12 client units are 4.8 counts.
    ASSERT_TRUE(CalculateBackground(s.Block()));
    // At 2.5 client units per count, 103 is 7.5 units off the background and hits, while 106 is 15
    // units off and misses.
    EXPECT_EQ(s.display.HitTestBackground(&s.file, region, 50.0, 103.0, hit), 1);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(s.display.HitTestBackground(&s.file, region, 50.0, 106.0, hit), 0);
    EXPECT_EQ(region, nullptr);
    s.Block().GetRegion(0)->m_background_type = 55;
    s.Block().GetRegion(1)->m_background_type = 55;
    // The cursor is exactly on the old background level, so distance cannot be the cause of the
    // miss.
    EXPECT_EQ(s.display.HitTestBackground(&s.file, region, 50.0, 100.0, hit), 0) << "Curved is never reported";
}

TEST(BlockDisplay, CurveHitWithinSixClientUnits)
{
    // A straight line rising 1 count per channel; client y = 2.5 per count.
    std::vector<double> y;
    for (int i = 0; i <= 100; ++i)
        y.push_back(i);
    BlockScene s(y, 0.0, 1.0, CDataPoint(0, 100), CDataPoint(0, 200));
    // The line's perpendicular: client (10, 2.5) per channel; 5 units off = 5 / 2.5 * sqrt(1+0.0625).
    const double per_unit = std::sqrt(1.0 + 0.25 * 0.25) / 2.5;
    // Halfway between channels 50 and 51 the line is at 50.5. Five units off is about 2.06 counts
    // and hits; seven is about 2.89 and misses.
    EXPECT_EQ(s.display.HitTestCurve(&s.file, 50.5, 50.5 + 5 * per_unit, 0), 0);
    EXPECT_EQ(s.display.HitTestCurve(&s.file, 50.5, 50.5 + 7 * per_unit, 0), -1);
    EXPECT_EQ(s.display.HitTestCurve(&s.file, 150.0, 50.0, 0), -1) << "beyond the data";
    EXPECT_EQ(s.display.HitTestCurve(nullptr, 50.0, 50.0, 0), -1);
}

TEST(BlockDisplay, ComponentHitStopsAtTheFirstUnlessTheLastIsAsked)
{
    CScopedSettings settings;
    // The line shape list is shared by the whole program, so it is emptied before and after the
    // test.
    CLineShape::ClearList();
    std::vector<double> y(101, 0.0);
    BlockScene s(y, 0.0, 1.0, CDataPoint(0, 100), CDataPoint(0, 200));
    std::vector<CComponent> comps = {vamas_test::FitPeak(100, 50, 4, 2), vamas_test::FitPeak(100, 51, 4, 2)};
    CComponent* hit_comp = nullptr;
    int hit = 0;
    // The cursor sits on the first peak's curve, and the second peak, one channel away, is close
    // enough to be hit too.
    const double top = comps[0].GetPeakValue(50.0);
    s.display.HitTestComponent(&s.file, hit_comp, 1, hit, 50.0, top, comps, 0);
    EXPECT_EQ(hit_comp, &comps[0]);
    EXPECT_EQ(hit, 1);
    s.display.HitTestComponent(&s.file, hit_comp, 1, hit, 50.0, top, comps, 1);
    EXPECT_EQ(hit_comp, &comps[1]);
    s.display.HitTestComponent(&s.file, hit_comp, 1, hit, 5.0, 150.0, comps, 0);
    EXPECT_EQ(hit, 0);
    // After a miss the pointer is still set, so callers must look at the hit value and not at the
    // pointer.
    EXPECT_EQ(hit_comp, &comps[1]) << "the last component asked";
    CLineShape::ClearList();
}

}  // namespace
