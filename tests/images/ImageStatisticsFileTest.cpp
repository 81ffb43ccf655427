// Comment previews and the statistics profile of an image set; statistics
// from the profile_statistics() part of tests/tools/image_ops_reference.py.
#include "images/ImageStatisticsFile.h"
#include "images/ImageStatistics.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

TEST(ImageStatisticsFile, CommentPreviewAndItsLimit)
{
    auto file = MakeImageFile({Img(2, 2)});
    CVamasBlock& block = *file->GetBlock(0);
    block.AddCommentLine("old");
    // The flag decides how the lines end: with true they are joined and the last has no line
    // break, with false each one has it.
    EXPECT_EQ(images::CommentPreviewText(block, {"Mean: 2.5"}, true), "old\r\nMean: 2.5");
    EXPECT_EQ(images::CommentPreviewText(block, {"a", "b"}, false), "old\r\na\r\nb\r\n");
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    images::SetCommentFromText(block, text);
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.back(), "line 99");
}

TEST(ImageStatisticsFile, Name)
{
    // In std::tm months count from 0 and years from 1900, so 11 is December and 126 is 2026;
    // weekday 6 is Saturday.
    std::tm when{};
    when.tm_wday = 6;
    when.tm_mon = 11;
    when.tm_mday = 12;
    when.tm_year = 126;
    when.tm_hour = 23;
    when.tm_min = 53;
    when.tm_sec = 50;
    EXPECT_EQ(images::StatisticsFileName("C:\\data\\run7.vms", when), "run7-Saturday-December-12-2026-23h53m50s-stats");
    // Only the part behind the last separator counts, so the dot in the folder "set.a" does not
    // cut the name.
    EXPECT_EQ(images::StatisticsFileName("/home/u/set.a/run8.vms", when),
              "run8-Saturday-December-12-2026-23h53m50s-stats");
    when.tm_mday = 3;
    when.tm_hour = 7;
    // The weekday is taken from tm_wday as given and not worked out from the date, so it remains
    // Saturday for the 3rd. Day and hour are padded to two digits, and the colon becomes an
    // underscore.
    EXPECT_EQ(images::StatisticsFileName("c:x.vms", when), "c_x-Saturday-December-03-2026-07h53m50s-stats");
}

TEST(ImageStatisticsFile, ProfileOfTheImages)
{
    auto file = MakeImageFile({Img(4, 3), Img(5, 2), Img(1, 1)});
    file->GetExperiment().SetExperimentalVariable("Etch", kUnitsDimensionless);
    file->SetPath("/data/run7.vms");
    // Only the second image gets a value; the first keeps 0, which gives the axis 0, 30 checked
    // below.
    file->GetBlock(1)->SetExperimentalVariableValueAt(0, 30.0);
    auto stats = images::BuildImageStatisticsFile(*file, {0, 1}, "run7-stats");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->GetFileName(), "run7-stats.vms");
    ASSERT_EQ(stats->GetNumberOfBlocks(), 4);
    // One row per image, one column per statistic. The file is laid out the other way round: block
    // b holds statistic b with one point per image, so its values come from column b of both rows.
    const std::vector<double> expected[2] = {{4.583333333333333, 3.688639397672346, -0.5, 11.5},
                                             {5.975, 3.848610860499611, 0.0, 11.5}};
    const char* const names[4] = {"Mean", "StDev", "Min", "Max"};
    for (int b = 0; b < 4; ++b) {
        const CVamasBlock& block = *stats->GetBlock(b);
        EXPECT_EQ(block.GetBlockIdentifier(), names[b]);
        EXPECT_EQ(block.GetActiveVariableIndex(), 1);
        // Variable 0 is the etch value of each image and variable 1, the active one, the statistic
        // plotted against it.
        ExpectNear(Values(block, 0), {0.0, 30.0}, 0.0);
        ExpectNear(Values(block, 1), {expected[0][b], expected[1][b]}, 1e-12);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        EXPECT_EQ(comments.back(), "/data/run7.vms");
    }
    // One image, or an image whose statistics fail: no file.
    EXPECT_FALSE(images::BuildImageStatisticsFile(*file, {0}, "x"));
    EXPECT_FALSE(images::BuildImageStatisticsFile(*file, {0, 2}, "x"));
    // The file has three images, so index 7 does not exist; the valid image 0 does not save the
    // call.
    EXPECT_FALSE(images::BuildImageStatisticsFile(*file, {0, 7}, "x"));
}

}  // namespace
