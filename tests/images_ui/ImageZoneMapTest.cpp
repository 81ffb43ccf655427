// The image zone map: zones from block lines, circular zones and templates.
#include "images/ImageZoneMap.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CVamasBlock BlockWithLines(const std::vector<std::string>& lines)
{
    CVamasBlock block;
    for (const std::string& line : lines)
        block.InsertHistoryEntry(-1, line);
    return block;
}

CImageZoneMap Defined(int w, int h, const std::vector<std::string>& lines, int& zones)
{
    CImageZoneMap map;
    map.FitTo(w, h);
    zones = map.DefineFromZones(BlockWithLines(lines));
    return map;
}

int At(const CImageZoneMap& map, int x, int y)
{
    return map.m_labels[static_cast<std::size_t>(y) * map.m_width + x];
}

TEST(ImageZoneMap, RectangularZonesOverlapAndSkipBadBoxes)
{
    int zones = 0;
    CImageZoneMap map = Defined(10, 10, {"Image ZONE ( 0 , 0 ) ( 4 , 4 )", "Image ZONE ( 9 , 9 ) ( 3 , 3 )"}, zones);
    EXPECT_EQ(zones, 2);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int expected = (x >= 3 && y >= 3) ? 1 : (x <= 4 && y <= 4 ? 0 : -1);
            ASSERT_EQ(At(map, x, y), expected) << x << "," << y;
        }

    // A box beyond the image and an unreadable line use up numbers 0 and 1.
    map = Defined(10, 10,
                  {"Image ZONE ( 0 , 0 ) ( 10 , 4 )", "Image ZONE ( a , 0 ) ( 1 , 1 )", "Image ZONE ( 2 , 2 ) ( 3 , 3 )"},
                  zones);
    EXPECT_EQ(zones, 3);
    int twos = 0;
    for (int label : map.m_labels) {
        EXPECT_TRUE(label == -1 || label == 2);
        twos += label == 2;
    }
    EXPECT_EQ(twos, 4);
}

TEST(ImageZoneMap, CircularZonesFollowRectangularOnes)
{
    int zones = 0;
    CImageZoneMap map = Defined(10, 10, {"Image CZONE ( 2 , 2 ) ( 6 , 6 )", "Image ZONE ( 0 , 0 ) ( 1 , 1 )"}, zones);
    EXPECT_EQ(zones, 2);
    EXPECT_EQ(At(map, 0, 0), 0);
    // Rows 2 and 6 hold the single pixel x = 4, row 4 the pixels 2..6.
    for (int y : {2, 6})
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(map, x, y), x == 4 ? 1 : -1) << x << "," << y;
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(At(map, x, 4), (x >= 2 && x <= 6) ? 1 : -1);
    EXPECT_EQ(At(map, 2, 3), 1);
    EXPECT_EQ(At(map, 5, 3), 1);
    EXPECT_EQ(At(map, 6, 3), -1);

    // A box one row high labels nothing but takes its number; a column box
    // labels one pixel a row.
    map = Defined(10, 10, {"Image CZONE ( 1 , 5 ) ( 8 , 5 )", "Image CZONE ( 3 , 0 ) ( 3 , 4 )"}, zones);
    EXPECT_EQ(zones, 2);
    int ones = 0;
    for (int label : map.m_labels) {
        EXPECT_NE(label, 0);
        ones += label == 1;
    }
    EXPECT_EQ(ones, 5);
    EXPECT_EQ(At(map, 3, 2), 1);

    // No zone line: the caller chooses a template.
    map = Defined(10, 10, {"calc something"}, zones);
    EXPECT_EQ(zones, 0);
}

TEST(ImageZoneMap, MarkCircularZonesWithReset)
{
    CImageZoneMap map;
    map.FitTo(8, 8);
    map.FillLabels(3);
    int counter = 7;
    map.MarkCircularZones(BlockWithLines({"Image CZONE ( 0 , 0 ) ( 2 , 2 )"}), true, counter);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(At(map, 1, 1), 0);
    EXPECT_EQ(At(map, 7, 7), -1);
}

struct TemplateCase {
    int index;
    int w, h;
    int x, y;
    int label;
};

TEST(ImageZoneMap, Templates)
{
    const TemplateCase cases[] = {
        {0, 10, 10, 9, 9, 20}, {0, 10, 10, 0, 0, 0},  {0, 10, 10, 3, 2, 5},  {9, 10, 10, 9, 9, 20},
        {2, 7, 5, 3, 4, 4},    {2, 16, 16, 0, 15, 7}, {3, 16, 16, 15, 0, 7}, {7, 12, 9, 11, 8, 0},
        {4, 16, 16, 8, 8, 0},  {4, 16, 16, 0, 0, 4},  {4, 16, 16, 15, 8, 3},
        // Under 16 pixels the eight ellipses coincide: the ellipse is zone 8.
        {1, 10, 10, 5, 5, 8},  {1, 10, 10, 0, 0, 0},  {1, 32, 32, 16, 16, 8}, {1, 32, 32, 16, 0, 1},
        {1, 32, 32, 0, 0, 0},
    };
    for (const TemplateCase& c : cases) {
        std::vector<int> labels;
        CImageZoneMap::FillTemplate(c.index, c.w, c.h, labels);
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.w * c.h));
        EXPECT_EQ(labels[static_cast<std::size_t>(c.y) * c.w + c.x], c.label)
            << "template " << c.index << " at " << c.x << "," << c.y;
    }
    // Each row of a 5-high image is its own band.
    std::vector<int> rows;
    CImageZoneMap::FillTemplate(2, 3, 5, rows);
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    // The two diagonal templates mirror each other about the centre row,
    // with labels rising across the stripes.
    std::vector<int> d5, d6;
    CImageZoneMap::FillTemplate(5, 16, 16, d5);
    CImageZoneMap::FillTemplate(6, 16, 16, d6);
    for (int y = 1; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_GE(d5[y * 16 + x], 0);
            EXPECT_EQ(d5[y * 16 + x], d6[(16 - y) * 16 + x]) << x << "," << y;
        }
    EXPECT_EQ(d5[0], 0);
    EXPECT_EQ(d5[15 * 16 + 15], 9);
}

TEST(ImageZoneMap, SizeChangesAndBitmap)
{
    CImageZoneMap map;
    EXPECT_EQ(map.m_lut_description, "None");
    EXPECT_TRUE(map.FitTo(4, 3));
    EXPECT_FALSE(map.FitTo(4, 3));
    EXPECT_TRUE(map.Matches(4, 3));
    EXPECT_FALSE(map.Matches(3, 4));
    map.FillTemplate(3);
    map.m_labels[0] = -1;
    map.m_labels[1] = 17;
    qx::COLORREF colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = qx::RGB(i, 2 * i, 3 * i);
    ASSERT_TRUE(map.BuildBitmap(colours, qx::RGB(9, 9, 9)));
    EXPECT_EQ(map.m_bitmap.Width(), 4);
    EXPECT_EQ(map.m_bitmap.GetPixel(0, 0), colours[15]);
    EXPECT_EQ(map.m_bitmap.GetPixel(1, 0), colours[1]);
    EXPECT_EQ(map.m_bitmap.GetPixel(3, 2), colours[map.m_labels[11] % 16]);

    // "Change Size": no reader uses the map any more.
    map.Forget();
    EXPECT_FALSE(map.Matches(4, 3));
    EXPECT_FALSE(map.BuildBitmap(colours, 0));
    EXPECT_TRUE(map.m_bitmap.IsEmpty());
    EXPECT_TRUE(map.FitTo(-2, 5));
    EXPECT_EQ(map.m_width, 0);
    EXPECT_TRUE(map.m_labels.empty());
}

}  // namespace
