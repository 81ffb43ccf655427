// The shape record: defaults, copying, table evaluation at the table edges,
// the scaled forms and the class-wide list.
#include "LineShapeTestHelpers.h"

#include "platform/StringUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace lineshape_test;

namespace {

// A shape whose tables are straight lines, so every interpolation is exact:
// fine entry i = i, coarse entry i = 1000 + 2 i, derivatives 5 + i and 7 - i.
CLineShape LinearShape(double width_scale)
{
    CLineShape s;
    for (int i = 0; i < s.m_count; ++i) {
        s.m_table[static_cast<std::size_t>(i)] = i;
        s.m_coarse_table[static_cast<std::size_t>(i)] = 1000.0 + 2.0 * i;
        s.m_table_derivative[static_cast<std::size_t>(i)] = 5.0 + i;
        s.m_coarse_derivative[static_cast<std::size_t>(i)] = 7.0 - i;
    }
    s.m_width_scale = width_scale;
    return s;
}

TEST(LineShapeModel, DefaultShape)
{
    const CLineShape s;
    EXPECT_EQ(s.m_count, 601);
    EXPECT_EQ(s.m_peak_index, 300);
    EXPECT_DOUBLE_EQ(s.m_step, 0.025);
    EXPECT_DOUBLE_EQ(s.m_coarse_step, 1.0);
    EXPECT_DOUBLE_EQ(s.m_width_scale, 1.0);
    EXPECT_TRUE(s.m_text.empty());
    EXPECT_EQ(s.m_table.size(), 601u);
    EXPECT_EQ(s.m_coarse_derivative.size(), 601u);
    EXPECT_EQ(s.m_keep_size, 0);
}

TEST(LineShapeModel, EvaluateAtTheEdgesOfTheTables)
{
    const double s = 2.0;
    const CLineShape shape = LinearShape(s);
    const int n = shape.m_count;
    // u maps to table abscissa s u and fine position (s u) / 0.025 + 300.
    auto u_at_fine = [&](double p) { return (p - 300.0) * 0.025 / s; };
    auto u_at_coarse = [&](double q) { return (q - 300.0) * 1.0 / s; };

    EXPECT_NEAR(shape.Evaluate(0.0), s * 300.0, 1e-9);
    EXPECT_NEAR(shape.Evaluate(u_at_fine(123.25)), s * 123.25, 1e-9);
    EXPECT_NEAR(shape.Evaluate(u_at_fine(n - 1)), s * (n - 1), 1e-9);
    // Just past the fine table the coarse table serves.
    const double q = 300.0 + (n - 1 - 300.0 + 1e-6) * 0.025;
    EXPECT_NEAR(shape.Evaluate(u_at_fine(n - 1 + 1e-6)), s * (1000.0 + 2.0 * q), 1e-6);
    // Below and above the coarse table: straight lines through the end entries.
    EXPECT_NEAR(shape.Evaluate(u_at_coarse(-7.5)), s * (1000.0 + 2.0 * -7.5), 1e-9);
    EXPECT_NEAR(shape.Evaluate(u_at_coarse(n + 4.0)), s * (1000.0 + 2.0 * (n + 4.0)), 1e-9);
}

TEST(LineShapeModel, DerivativeAtTheEdgesOfTheTables)
{
    const double s = 0.5;
    const CLineShape shape = LinearShape(s);
    const int n = shape.m_count;
    auto u_at_fine = [&](double p) { return (p - 300.0) * 0.025 / s; };
    auto u_at_coarse = [&](double q) { return (q - 300.0) / s; };
    EXPECT_NEAR(shape.EvaluateDerivative(u_at_fine(10.5)), s * s * 15.5, 1e-9);
    // Between n - 1 and n the last fine derivative entry is used.
    EXPECT_NEAR(shape.EvaluateDerivative(u_at_fine(n - 0.5)), s * s * (5.0 + n - 1), 1e-9);
    // From n - 1 up to n in the coarse table: its last entry; from n on the line.
    EXPECT_NEAR(shape.EvaluateDerivative(u_at_coarse(n - 0.5)), s * s * (7.0 - (n - 1)), 1e-9);
    EXPECT_NEAR(shape.EvaluateDerivative(u_at_coarse(n + 3.0)), s * s * (7.0 - (n + 3.0)), 1e-9);
    EXPECT_NEAR(shape.EvaluateDerivative(u_at_coarse(-2.0)), s * s * (7.0 + 2.0), 1e-9);
}

// The value and derivative looked up together are those looked up apart,
// bit for bit, on each side of every table edge, off the peak's centre, and
// for a shape whose derivative tables are missing.
TEST(LineShapeModel, ValueAndDerivativeTogetherAreTheSeparateLookUps)
{
    CLineShape offset = LinearShape(1.5);
    offset.m_peak_offset = 0.37;
    CLineShape no_derivative = LinearShape(1.0);
    no_derivative.m_table_derivative.resize(10);
    const int n = offset.m_count;
    const double fine_positions[] = {0.0, 0.5, 123.25, n - 1.0, n - 0.5, n - 1e-9, n + 0.0};
    const double coarse_positions[] = {-1e6, -7.5, -1e-9, 0.5, n - 1.5, n - 1.0, n - 0.5, n + 0.0, n + 4.0, 1e6};
    std::vector<double> us{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double p : fine_positions)
        us.push_back((p - 300.0) * 0.025);
    for (double q : coarse_positions)
        us.push_back(q - 300.0);
    for (const CLineShape* shape : {&offset, &no_derivative}) {
        for (double u : us) {
            for (double scaled : {u, u / shape->m_width_scale, -u}) {
                SCOPED_TRACE(scaled);
                double value = -1.0, derivative = -1.0;
                shape->EvaluateWithDerivative(scaled, value, derivative);
                const double apart[2] = {shape->Evaluate(scaled), shape->EvaluateDerivative(scaled)};
                EXPECT_EQ(std::memcmp(&value, &apart[0], sizeof value), 0) << value << " " << apart[0];
                EXPECT_EQ(std::memcmp(&derivative, &apart[1], sizeof value), 0) << derivative << " " << apart[1];
            }
        }
    }
}

TEST(LineShapeModel, ScaledFormsAndHeights)
{
    const CLineShape shape = LinearShape(1.0);
    EXPECT_NEAR(shape.EvaluateScaled(3.0, 2.0, 4.0, 10.0), 10.0 / 4.0 * shape.Evaluate(0.25), 1e-12);
    EXPECT_NEAR(shape.EvaluateDerivativeScaled(3.0, 2.0, 4.0, 10.0),
                10.0 / 4.0 * shape.EvaluateDerivative(0.25) / 4.0, 1e-12);
    EXPECT_NEAR(shape.GetCentreHeight(7.0, 2.0, 3.0), 1.5 * shape.Evaluate(0.0), 1e-12);
    for (double width : {0.0, -1.0}) {
        EXPECT_EQ(shape.EvaluateScaled(1.0, 0.0, width, 1.0), 0.0);
        EXPECT_EQ(shape.EvaluateDerivativeScaled(1.0, 0.0, width, 1.0), 0.0);
    }

    CLineShape h = LinearShape(2.0);
    h.m_max_index = 100;
    EXPECT_NEAR(h.GetHeightForArea(4.0, 3.0), 2.0 * 3.0 * 100.0 / 4.0, 1e-12);
    EXPECT_EQ(h.GetHeightForArea(0.0, 3.0), 0.0);
    EXPECT_EQ(h.GetHeightForArea(1e-201, 3.0), 0.0);
    h.m_max_index = 601;
    EXPECT_EQ(h.GetHeightForArea(1.0, 1.0), 0.0);
    h.m_max_index = -1;
    EXPECT_EQ(h.GetHeightForArea(1.0, 1.0), 0.0);
}

TEST(LineShapeModel, CopyTakesTheSourceTableSize)
{
    CLineShape big;
    big.SetTableSize(1203);
    for (int i = 0; i < 1203; ++i)
        big.m_table[static_cast<std::size_t>(i)] = 0.5 * i;
    big.m_text = "X";
    CLineShape target;
    target = big;
    EXPECT_EQ(target.m_count, 1203);
    EXPECT_EQ(target.m_table, big.m_table);
    EXPECT_EQ(target.m_coarse_derivative.size(), 1203u);

    const CLineShape before = target;
    CLineShape& alias = target;
    target = alias;
    EXPECT_EQ(target.m_table, before.m_table);
    EXPECT_EQ(target.m_text, "X");
}

TEST(LineShapeModel, SetTableSizeResetsTheDescription)
{
    CLineShape s;
    s.m_peak_index = 12;
    s.m_peak_offset = 3.0;
    s.m_width_scale = 7.0;
    s.m_asymmetry = 0.3;
    s.m_data_position = 5.0;
    s.m_max_index = 9;
    s.m_step = 0.1;
    s.SetTableSize(601);  // same size: nothing changes
    EXPECT_EQ(s.m_peak_index, 12);
    s.SetTableSize(1001);
    EXPECT_EQ(s.m_count, 1001);
    EXPECT_EQ(s.m_table.size(), 1001u);
    EXPECT_EQ(s.m_peak_index, 500);
    EXPECT_EQ(s.m_peak_offset, 0.0);
    EXPECT_EQ(s.m_width_scale, 1.0);
    EXPECT_EQ(s.m_asymmetry, 0.0);
    EXPECT_EQ(s.m_data_position, 0.0);
    EXPECT_EQ(s.m_max_index, 0);
    EXPECT_DOUBLE_EQ(s.m_step, 0.1);
}

using LineShapeList = LineShapeTest;

TEST_F(LineShapeList, ListTextsAndClearing)
{
    EXPECT_EQ(CLineShape::GetListSize(), 0);
    EXPECT_EQ(CLineShape::GetListText(0), "Empty");
    CLineShape s;
    ASSERT_TRUE(s.SetFromText("GL(30)", true));
    ASSERT_TRUE(s.SetFromText("LA(1.53,243)", true));
    EXPECT_EQ(CLineShape::GetListSize(), 2);
    EXPECT_EQ(CLineShape::GetListText(0), "GL(30)");
    EXPECT_EQ(CLineShape::GetListText(1), "LA(1.53,243)");
    EXPECT_EQ(CLineShape::GetListText(-1), "Empty");
    EXPECT_EQ(CLineShape::GetListText(2), "Empty");
    EXPECT_TRUE(CLineShape::ClearList());
    EXPECT_EQ(CLineShape::GetListSize(), 0);
}

TEST_F(LineShapeList, ListedShapeIsCopiedNotTabulatedAgain)
{
    CLineShape first;
    ASSERT_TRUE(first.SetFromText("GL(30)", true));
    // A listed shape is taken as listed, even where a fresh parse would differ.
    CLineShape wide;
    ASSERT_TRUE(wide.SetFromText("GL(30)", false, true));
    CLineShape second = wide;
    ASSERT_TRUE(second.SetFromText("GL(30)", true));
    EXPECT_DOUBLE_EQ(second.m_step, 0.025);
    EXPECT_EQ(second.m_table, first.m_table);
    EXPECT_EQ(CLineShape::GetListSize(), 1);
}

TEST_F(LineShapeList, EachNormalFormIsListedOnce)
{
    CLineShape s;
    for (const char* text : {"GL(30)", "GL(30.0)", "GL(30.)", "GL(30)", "LA(40?)", "LA(1,841)"})
        ASSERT_TRUE(s.SetFromText(text, true)) << text;
    EXPECT_EQ(CLineShape::GetListSize(), 2);
    EXPECT_EQ(CLineShape::GetListText(0), "GL(30)");
    EXPECT_EQ(CLineShape::GetListText(1), "LA(1,841)");
    // Failed parses are not listed.
    EXPECT_FALSE(s.SetFromText("GL(150)", true));
    EXPECT_EQ(CLineShape::GetListSize(), 2);
}

TEST_F(LineShapeList, ListStopsGrowingAtItsLimit)
{
    CLineShape s;
    for (int i = 0; i < CLineShape::kMaxListEntries + 20; ++i) {
        const std::string text = "GL(" + qx::Format("%lg", i * 0.25) + ")";
        ASSERT_TRUE(s.SetFromText(text, true)) << text;
    }
    EXPECT_EQ(CLineShape::GetListSize(), CLineShape::kMaxListEntries);
    // Past the limit a shape is still parsed and tabulated.
    EXPECT_EQ(s.m_text, "GL(" + qx::Format("%lg", (CLineShape::kMaxListEntries + 19) * 0.25) + ")");
    EXPECT_GT(s.Evaluate(0.0), 0.0);
}

}  // namespace
