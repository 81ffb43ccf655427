// Image and zone statistics and the zone concentration table; references
// from tests/tools/image_ops_reference.py (numpy, ddof = 1).
#include "images/ImageStatistics.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks image statistics for whole images, for the zones of a label map and for the value ranges
// in an image's history, along with the texts made from them. Each test builds its own file in
// memory and compares with worked values. The zone and concentration tests share this map: read as
// 4 x 3 it puts four pixels in zone 0, five in zone 1 and two in zone 2, and leaves one at -1.
// Zone 2 gets no line because a zone needs more than two pixels.
const std::vector<int> kLabels = {0, 0, 1, 1, 0, 1, 1, 1, 0, 2, 2, -1};

TEST(ImageStatistics, MeanDeviationAndRange)
{
    auto file = MakeImageFile({{4, 3, {1, 2, 3, 4, 5, 6, -7, 8, 9, 10, 11, 12}}, {1, 1, {3}}});
    images::CImageStats s;
    ASSERT_TRUE(images::ImageStatistics(file.get(), 0, s));
    // The sum is 64 over 12 pixels, and the negative pixel counts here, unlike in the zone
    // statistics below. The deviation divides by n - 1.
    EXPECT_NEAR(s.mean, 5.333333333333333, 1e-12);
    EXPECT_NEAR(s.deviation, 5.29722626103568, 1e-12);
    EXPECT_EQ(s.minimum, -7);
    EXPECT_EQ(s.maximum, 12);
    // Block 1 has a single pixel, for which n - 1 is zero; index 5 lies past the two blocks. Both
    // give false.
    EXPECT_FALSE(images::ImageStatistics(file.get(), 1, s));
    EXPECT_FALSE(images::ImageStatistics(file.get(), 5, s));
    EXPECT_EQ(images::FormatImageStatistics({1.5, 2, -3, 4e-7}), "Mean: 1.5     St Dev: 2     Min: -3     Max 4e-07");
}

TEST(ImageStatistics, ZonesWithMoreThanTwoPixels)
{
    auto file = MakeImageFile({{4, 3, {1, 2, 3, 4, 5, 6, -7, 8, 9, 10, 11, 12}}});
    std::vector<std::string> lines;
    std::vector<double> means;
    // Zone 1 covers 3, 4, 6, -7 and 8, but its line reports four pixels: the negative value is
    // left out, giving 21 / 4 = 5.25.
    ASSERT_EQ(images::ZoneStatistics(file.get(), 0, kLabels, 4, 3, lines, means), 2);
    EXPECT_EQ(lines[0], "Image 0\tLUT 0 #Pixels 4: Mean: 4.25     St Dev: 3.59398     Min: 1     Max 9");
    EXPECT_EQ(lines[1], "Image 0\tLUT 1 #Pixels 4: Mean: 5.25     St Dev: 2.21736     Min: 3     Max 8");
    EXPECT_EQ(means, (std::vector<double>{4.25, 5.25}));
    // The map has the right 12 labels but the wrong shape, so width and height must each match the
    // image.
    EXPECT_EQ(images::ZoneStatistics(file.get(), 0, kLabels, 3, 4, lines, means), 0);
}

TEST(ImageStatistics, LookUpColouringAndRangeStatistics)
{
    // Values 0..9 on levels 0, 28, 56, 85, 113, 141, 170, 198, 226, 255.
    auto file = MakeImageFile({{5, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, 3, {-9, -8, -7, -6, 5, 10}}});
    CVamasBlock& image = *file->GetBlock(0);
    std::vector<std::string> texts;
    std::vector<qx::COLORREF> colours;
    ASSERT_TRUE(images::CalculateLutStatistics(file.get(), 0, texts, colours));
    // No range is in the history yet, so there are no lines, just grey levels 255 v / 9 cut to
    // whole numbers: 2 gives 56.67, hence 56.
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(colours[2], qx::RGB(56, 56, 56));
    EXPECT_EQ(colours[9], qx::RGB(255, 255, 255));

    // The second range takes value 3 from the first; the third (value 9
    // alone) gives no line, and the fourth keeps its number.
    const qx::COLORREF red = qx::RGB(255, 0, 0), green = qx::RGB(0, 255, 0), blue = qx::RGB(0, 0, 255);
    image.InsertHistoryEntry(-1, "Image LUT 0 , 3 RGB(255,0,0)");
    image.InsertHistoryEntry(-1, "Image LUT 2.5 , 5 RGB(0,255,0)");
    image.InsertHistoryEntry(-1, "Image LUT 8.9 , 9 RGB(0,0,255)");
    image.InsertHistoryEntry(-1, "Image LUT 6 , 8 RGB(9,9,9)");
    ASSERT_TRUE(images::CalculateLutStatistics(file.get(), 0, texts, colours));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "LUT 0 #Pixels 3: Mean: 1     St Dev: 1     Min: 0     Max 2",
                         "LUT 1 #Pixels 3: Mean: 4     St Dev: 1     Min: 3     Max 5",
                         "LUT 3 #Pixels 3: Mean: 7     St Dev: 1     Min: 6     Max 8"}));
    EXPECT_EQ(colours, (std::vector<qx::COLORREF>{red, red, red, green, green, green, qx::RGB(9, 9, 9),
                                                  qx::RGB(9, 9, 9), qx::RGB(9, 9, 9), blue}));

    // With a zone only its pixels are coloured; the others keep their grey.
    image.InsertHistoryEntry(-1, "Image ZONE (1,1) (0,0)");
    image.InsertHistoryEntry(-1, "Image ZONE (3,0) (7,1)");  // beyond the image: ignored
    ASSERT_TRUE(images::CalculateLutStatistics(file.get(), 0, texts, colours));
    // The zone's corners come in reverse order and still cover x 0..1, y 0..1, which are values 0,
    // 1, 5 and 6. No range has more than two of these pixels, so no line is made.
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(colours[1], red);
    EXPECT_EQ(colours[6], qx::RGB(9, 9, 9));
    EXPECT_EQ(colours[2], qx::RGB(56, 56, 56));
    // Pixel (3,0) would be green if the second zone were cut to the image instead of dropped
    // whole.
    EXPECT_EQ(colours[3], qx::RGB(85, 85, 85));

    // A range of negative values reports its own maximum.
    file->GetBlock(1)->InsertHistoryEntry(-1, "Image LUT -9 , -6 RGB(1,1,1)");
    ASSERT_TRUE(images::CalculateLutStatistics(file.get(), 1, texts, colours));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "LUT 0 #Pixels 4: Mean: -7.5     St Dev: 1.29099     Min: -9     Max -6");
    // Not an image of its grid: nothing.
    auto single = MakeImageFile({{1, 1, {3}}});
    EXPECT_FALSE(images::CalculateLutStatistics(single.get(), 0, texts, colours));
    EXPECT_TRUE(colours.empty());
}

TEST(ImageStatistics, ConcentrationTablePerZone)
{
    auto file = MakeImageFile({{4, 3, std::vector<double>(12, 3.0)}, {4, 3, std::vector<double>(12, 1.0)}});
    // Each share is the image's zone mean over the sum of means: 3 / (3 + 1) gives 75. Zone 1 now
    // has five pixels, since none is negative.
    const std::string table = images::ZoneQuantificationTable(file.get(), {0, 1}, kLabels, 4, 3);
    EXPECT_EQ(table,
              "%Concentration\r\n"
              "75\tImage 0\tLUT 0 #Pixels 4: Mean: 3     St Dev: 0     Min: 3     Max 3\r\n"
              "25\tImage 1\tLUT 0 #Pixels 4: Mean: 1     St Dev: 0     Min: 1     Max 1\r\n\r\n"
              "75\tImage 0\tLUT 1 #Pixels 5: Mean: 3     St Dev: 0     Min: 3     Max 3\r\n"
              "25\tImage 1\tLUT 1 #Pixels 5: Mean: 1     St Dev: 0     Min: 1     Max 1\r\n\r\n");
    struct Case {
        std::vector<int> tile;
        int width, height;  // of the zone map
        const char* table;
    };
    const Case others[] = {
        {{0}, 4, 3, ""},                    // one image: nothing
        {{0, 1}, 3, 4, "%Concentration\r\n"},  // the map fits no image: the heading alone
    };
    for (const Case& c : others)
        EXPECT_EQ(images::ZoneQuantificationTable(file.get(), c.tile, kLabels, c.width, c.height), c.table);
    // Images that report different numbers of zones: nothing.
    auto mixed = MakeImageFile({{4, 3, std::vector<double>(12, 3.0)}, {4, 3, {1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, 1}}});
    // In the second image zone 1 keeps just two non-negative pixels, so that image reports one
    // zone and the first reports two.
    EXPECT_EQ(images::ZoneQuantificationTable(mixed.get(), {0, 1}, kLabels, 4, 3), "");
}

TEST(ImageStatistics, CommentFromEditedText)
{
    auto file = MakeImageFile({Img(2, 2)});
    CVamasBlock& block = *file->GetBlock(0);
    block.AddCommentLine("old");
    images::SetCommentFromText(block, "first\r\n\r\nthird\r\n");
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    // The old line is replaced, the blank line in the middle stays, and the final line break adds
    // no fourth line.
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third"}));
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += "x\r\n";
    images::SetCommentFromText(block, many);
    EXPECT_EQ(block.GetNumberOfCommentLines(), 100);
}

}  // namespace
