#include "display/BlockTransform.h"

#include <gtest/gtest.h>

namespace {

TEST(Transform, MapsClampsAndRefusesEmptyRectangles)
{
    const CTransform t(qx::CPoint(0, 0), qx::CPoint(100, 100), CDataPoint(0.0, 0.0), CDataPoint(10.0, 10.0));
    EXPECT_EQ(t.XToClient(5.0), 50);
    EXPECT_EQ(t.XToClient(-1e12), -327670000);
    EXPECT_EQ(t.XToClient(1e12), 327670000);
    EXPECT_DOUBLE_EQ(t.ClientToY(25), 2.5);
    try {
        CTransform bad(qx::CPoint(10, 10), qx::CPoint(10, 90), CDataPoint(0, 0), CDataPoint(1, 1));
        FAIL();
    } catch (const CTransformException& e) {
        EXPECT_EQ(e.m_code, 1);
        EXPECT_STREQ(e.m_message, "Empty Client Rectangle");
    }
    try {
        CTransform bad(qx::CPoint(0, 0), qx::CPoint(1, 1), CDataPoint(0, 0), CDataPoint(1e-26, 1));
        FAIL();
    } catch (const CTransformException& e) {
        EXPECT_EQ(e.m_code, 2);
    }
}

TEST(Transform, LogOrdinate)
{
    CTransform t(qx::CPoint(0, 0), qx::CPoint(100, 300), CDataPoint(0.0, 0.5), CDataPoint(1.0, 1000.0));
    t.SetLogScale(1);
    ASSERT_TRUE(t.IsLogScale());
    const std::pair<double, int> cases[] = {{1.0, 0}, {10.0, 100}, {100.0, 200}, {1000.0, 300}, {-4.0, 0}};
    for (const auto& [y, row] : cases)
        EXPECT_EQ(t.YToClient(y), row) << y;
    EXPECT_NEAR(t.ClientToY(200), 100.0, 1e-9);
    CTransform negative(qx::CPoint(0, 0), qx::CPoint(1, 1), CDataPoint(0.0, -1.0), CDataPoint(1.0, 100.0));
    negative.SetLogScale(1);
    EXPECT_FALSE(negative.IsLogScale());
}

TEST(BlockTransform, RescaleReversalAndOrdinateFactor)
{
    CBlockTransform t;
    EXPECT_EQ(t.ToDataX(5.0), 10.0) << "the default rescale doubles";
    EXPECT_EQ(t.DataXToClient(10.0), t.XToClient(5.0));
    EXPECT_EQ(t.ToDataY(7.0), 7.0);
    EXPECT_EQ(t.OrientDeltaX(3.0), 3.0);
    t.SetRescaleIntervals(5.0, 5.0, 0.0, 1.0);
    EXPECT_EQ(t.m_rescale_to_x2, 2.0) << "a degenerate interval is refused";

    t.SetRescaleXAxis(0);
    t.SetDataMapping(1, 1486.6, 1, 4.0);
    EXPECT_DOUBLE_EQ(t.ToDataX(1200.0), 286.6);
    EXPECT_EQ(t.OrientDeltaX(3.0), -3.0);
    EXPECT_EQ(t.ToDataY(8.0), 2.0);
    EXPECT_EQ(t.ScaleOrdinate(2.0), 8.0);
    t.SetDataMapping(1, 1486.6, 0, 4.0);
    EXPECT_EQ(t.ScaleOrdinate(2.0), 8.0) << "whatever the factor flag holds";
    const CBlockTransform copy = t;
    EXPECT_EQ(copy.m_reverse_offset, 1486.6);
    EXPECT_EQ(copy.IsReversed(), 1);
}

}  // namespace
