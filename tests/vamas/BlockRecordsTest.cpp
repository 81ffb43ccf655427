// The region, component and peak-model records the block holds by value.
#include "fit/Component.h"
#include "quant/PeakModelEntry.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

// Checks the value records of a block: the defaults they start with, which numeric codes their
// setters accept, and how they are copied. Defaults are tested twice, first with no settings
// object alive and then inside a CScopedSettings, whose values new records pick up when they are
// constructed. The order of statements therefore matters: moving the settings object up would
// change the expected values. The last test stores both record lists in a peak-model entry and
// gets them back.
TEST(QuantRegionRecord, DefaultsAndConstructors)
{
    const CQuantRegion r;
    EXPECT_EQ(r.GetName(), "No Name");
    EXPECT_EQ(r.GetRSF(), 1.0);
    EXPECT_EQ(r.GetStart(), 100.0);
    EXPECT_EQ(r.GetEnd(), 80.0);
    EXPECT_EQ(r.GetTag(), "NoTag");
    EXPECT_EQ(r.GetBackgroundType(), CQuantRegion::BG_LINEAR);
    EXPECT_EQ(r.GetAverageWidth(), 1);
    EXPECT_EQ(r.GetAverageWidthMode(), 0);
    EXPECT_EQ(r.GetFwhm(), 1.0);
    EXPECT_EQ(r.GetPosition(), 90.0);
    EXPECT_EQ(r.m_max_channel, -1);
    double b, c, d, t0;
    r.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b, 299.0);
    EXPECT_EQ(c, 542.0);
    EXPECT_EQ(d, 275.0);
    EXPECT_EQ(t0, 9.3);
    CScopedSettings settings;
    // The settings are changed before the next region is built: background type 21 arrives as
    // BG_ZERO, and the fit flag as averaging mode 1.
    settings.m_default_background_type = 21;
    settings.m_av_width_fit = true;
    const CQuantRegion from_app;
    EXPECT_EQ(from_app.GetBackgroundType(), CQuantRegion::BG_ZERO);
    EXPECT_EQ(from_app.GetAverageWidthMode(), 1);
    // A type passed to the constructor wins over the 21 still held by the settings.
    const CQuantRegion smooth(22);
    EXPECT_EQ(smooth.GetBackgroundType(), CQuantRegion::BG_SMOOTH);
}

TEST(QuantRegionRecord, ParametersCopiesAndNames)
{
    CQuantRegion r;
    const int codes[] = {1, 2, 3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17};
    // Each code stores 1.5 times itself, so a getter's value tells which code feeds it: start 3.0
    // comes from code 2 and end 4.5 from code 3.
    for (int code : codes)
        EXPECT_TRUE(r.SetParameter(code, code * 1.5)) << code;
    EXPECT_FALSE(r.SetParameter(4, 9.0));
    EXPECT_FALSE(r.SetParameter(18, 9.0));
    EXPECT_EQ(r.GetStart(), 3.0);
    EXPECT_EQ(r.GetEnd(), 4.5);
    // Codes 15 and 16 hold 22.5 and 24, so the height is -1.5: a plain difference that keeps its
    // sign.
    EXPECT_EQ(r.GetPeakToPeakHeight(), 15 * 1.5 - 16 * 1.5);
    r.SetParameter(CQuantRegion::PARAM_START, 500.0);
    EXPECT_EQ(r.GetStart(), 500.0) << "limits are stored without reordering";
    r.m_line_shape.m_text = "GL(30)";
    CQuantRegion copy(r);
    EXPECT_EQ(copy.GetStart(), 500.0);
    EXPECT_EQ(copy.m_line_shape.m_text, "GL(30)");

    // Names match whatever their case and with blanks around them, but only as a whole.
    EXPECT_EQ(CQuantRegion::FindBackgroundType("  shirley "), CQuantRegion::BG_SHIRLEY);
    EXPECT_EQ(CQuantRegion::FindBackgroundType("FLEX SHIRLEY"), CQuantRegion::BG_FLEX_SHIRLEY);
    EXPECT_EQ(CQuantRegion::FindBackgroundType("Retardation Ratio"), CQuantRegion::BG_RETARDATION_RATIO);
    EXPECT_EQ(CQuantRegion::FindBackgroundType("S"), -1) << "abbreviations are not accepted";
    // The position of a name in this table is its background type number, so inserting a name in
    // the middle would shift the later ones.
    EXPECT_STREQ(BackgroundTypeNames[57], "U 2 Tougaard");
    EXPECT_STREQ(BackgroundTypeNames[74], "Lock");

    EXPECT_TRUE(r.SetCrossSectionFromText(" 1 , 2 , 3 , 4 "));
    double b, c, d, t0;
    r.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(t0, 4.0);
    // A single number after the hash sign is accepted; it sets b and also moves t0, from 4 to 8.
    EXPECT_TRUE(r.SetCrossSectionFromText("# 2"));
    r.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(t0, 8.0);
    // A false result does not mean the region is unchanged: the two numbers are stored, and d ends
    // up with the last of them.
    EXPECT_FALSE(r.SetCrossSectionFromText("5,6"));
    r.GetCrossSection(b, c, d, t0);
    EXPECT_EQ(b, 5.0);
    EXPECT_EQ(c, 6.0);
    EXPECT_EQ(d, 6.0);

    r.SetParameterErrors(1, 2, 3);
    double a, p, f;
    r.GetParameterErrors(a, p, f);
    EXPECT_EQ(p, 2.0);
    r.ClearParameterErrors();
    r.GetParameterErrors(a, p, f);
    EXPECT_EQ(a + p + f, 0.0);
}

TEST(ComponentRecord, DefaultsAndCodes)
{
    const CComponent without_app;
    EXPECT_EQ(without_app.GetLineShapeText(), "GL(30)");
    // With settings alive the default line shape changes from GL(30) to LA(40); the other defaults
    // are checked in this state.
    CScopedSettings settings;
    const CComponent c;
    EXPECT_EQ(c.GetLineShapeText(), "LA(40)");
    EXPECT_EQ(c.GetName(), "No Name");
    EXPECT_EQ(c.GetFwhm(), 1.0);
    EXPECT_EQ(c.GetFwhmMin(), 1.0);
    EXPECT_EQ(c.GetPosition(), 90.0);
    EXPECT_EQ(c.GetPositionMax(), 90.0);
    EXPECT_EQ(c.GetAreaLinkIndex(), -1);
    EXPECT_EQ(c.GetFwhmLinkMode(), 1);
    EXPECT_EQ(c.GetPositionLinkOffset(), 1.0);
    EXPECT_EQ(c.GetCompIndex(), -1);
    EXPECT_EQ(c.GetTag(), "NoTag");
    EXPECT_EQ(c.GetShift(), 0.0);

    CComponent d;
    EXPECT_TRUE(d.SetParameter(CComponent::PARAM_AREA_LIMITS, 1.0, 9.0));
    EXPECT_EQ(d.GetAreaMax(), 9.0);
    EXPECT_TRUE(d.SetParameter(CComponent::PARAM_ASYMMETRY, 5.0, 0.0));
    EXPECT_FALSE(d.SetParameter(2, 5.0, 0.0));
    double v = -1.0;
    // The limits code can be set but not read through GetParameter, and a refused read leaves the
    // caller's variable as it was.
    EXPECT_FALSE(d.GetParameter(CComponent::PARAM_AREA_LIMITS, v));
    EXPECT_EQ(v, -1.0);
    EXPECT_TRUE(d.GetParameter(CComponent::PARAM_ASYMMETRY, v));
    // The last argument is the index of the linked component; code 5 addresses the width and code
    // 7 below the position, while code 1 is refused.
    EXPECT_TRUE(d.SetLink(5, 1.5, 2));
    EXPECT_EQ(d.GetFwhmLinkIndex(), 2);
    EXPECT_EQ(d.GetFwhmLinkMode(), 1) << "the mode is not changed";
    EXPECT_FALSE(d.SetLink(1, 1.0, 0));
    EXPECT_TRUE(d.SetLinkIndex(7, 3));
    EXPECT_EQ(d.GetPositionLinkIndex(), 3);
    // 15 is stored and 16 is not, which fixes the upper end of the accepted range.
    d.SetCompIndex(16);
    EXPECT_EQ(d.GetCompIndex(), -1);
    d.SetCompIndex(15);
    EXPECT_EQ(d.GetCompIndex(), 15);
    d.m_area_sum_index = {0, 1};
    d.m_area_sum_factor = {0.5, 0.5};
    CComponent copy = d;
    EXPECT_EQ(copy.m_area_sum_factor, d.m_area_sum_factor);
    copy.ToggleMarked();
    EXPECT_EQ(copy.IsMarked(), 1);
}

TEST(PeakModelEntry, StoreAndRestoreCopyBothLists)
{
    std::vector<CQuantRegion> regions(2);
    std::vector<CComponent> components(3);
    regions[1].SetName("kept");
    CPeakModelEntry entry;
    entry.Store(regions, components);
    regions.clear();
    std::vector<CComponent> out(7);
    // Recall replaces the contents of both lists: the emptied one grows back to 2 and the one of 7
    // shrinks to 3.
    entry.Recall(regions, out);
    EXPECT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[1].GetName(), "kept");
    EXPECT_EQ(out.size(), 3u);
}

}  // namespace
