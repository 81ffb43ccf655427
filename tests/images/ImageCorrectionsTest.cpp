// Corrected copies: counts per second, threshold, offset and zone mask.
#include "images/ImageCorrections.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks the functions that write corrected copies of images into a new document: counts per
// second, threshold, offset removal and masking by a zone map. Each call reads blocks of a source
// file by index and leaves its title, values and, for threshold and offset, a comment line in the
// recorded document. The helper reads those lines from the experiment of the file, not from a
// block.
std::vector<std::string> FileComment(const CVamasFile& file)
{
    std::vector<std::string> lines;
    file.GetExperiment().GetCommentLines(lines);
    return lines;
}

// The divisor is scans times collection time, 4 x 0.5 s = 2 s, so 100 becomes 50. The copy is then
// labelled 1 scan of 1 s, which keeps a second conversion from dividing again.
TEST(ImageCorrections, CountsPerSecond)
{
    auto file = MakeImageFile({{2, 2, {100, 8, 4, 0}}, {2, 2, {1, 2, 3, 4}}});
    file->GetBlock(0)->SetNumberOfScans(4);
    file->GetBlock(0)->SetSignalCollectionTime(0.5);
    Documents documents;
    ASSERT_TRUE(images::ImagesToCountsPerSecond(Source(*file, documents), {0, 1}));
    EXPECT_EQ(documents.titles[0], "sample_CPS");
    const CVamasBlock& copy = *documents.Last().GetBlock(0);
    EXPECT_EQ(Values(copy), (std::vector<double>{50, 4, 2, 0}));
    EXPECT_EQ(copy.GetNumberOfScans(), 1);
    EXPECT_EQ(copy.GetSignalCollectionTime(), 1.0);
    EXPECT_EQ(copy.GetBlockIdentifier(), "Image 0 CPS");
    // The source image must keep its counts; only the copy is converted.
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{100, 8, 4, 0}));
    // Again: divided by 1, " CPS" once more.
    Documents again;
    ASSERT_TRUE(images::ImagesToCountsPerSecond({documents.files[0].get(), "sample_CPS", &again}, {0}));
    EXPECT_EQ(again.Last().GetBlock(0)->GetBlockIdentifier(), "Image 0 CPS CPS");
    EXPECT_EQ(again.titles[0], "sample_CPS_CPS");
    // One image without scans refuses the list.
    file->GetBlock(1)->SetNumberOfScans(0);
    EXPECT_FALSE(images::ImagesToCountsPerSecond(Source(*file, documents), {0, 1}));
    // The count stays at the one document of the first call, although image 0 alone could have
    // been converted.
    EXPECT_EQ(documents.files.size(), 1u);
}

TEST(ImageCorrections, ThresholdAndOffset)
{
    auto file = MakeImageFile({{2, 2, {9.99, 10, 12, -5}}, {2, 2, {2, 3, 4, 5}}, {2, 2, {3, 4, 5, 6}}});
    Documents documents;
    ASSERT_TRUE(images::ThresholdImages(Source(*file, documents), {0}, 10));
    EXPECT_EQ(documents.titles[0], "sample_Threshold");
    // The limit itself is kept: 10 stays, while 9.99 and -5 become 0.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{0, 10, 12, 0}));
    EXPECT_EQ(FileComment(documents.Last()).back(), "Threshold = 10");
    // A parameter of -1 asks for the offset to be found from the images. The lowest value of the
    // whole list, -5 in image 0, is subtracted from both, so image 1 moves from 2 to 7 and the
    // images stay comparable.
    ASSERT_TRUE(images::RemoveImageOffset(Source(*file, documents), {0, 1}, -1));
    EXPECT_EQ(documents.titles[1], "sample_OFFSET");
    ExpectNear(Values(*documents.Last().GetBlock(0)), {14.99, 15, 17, 0}, 1e-12);
    EXPECT_EQ(Values(*documents.Last().GetBlock(1)), (std::vector<double>{7, 8, 9, 10}));
    // The comment records the parameter as passed, not the offset of -5 that was found.
    EXPECT_EQ(FileComment(documents.Last()).back(), "Threshold = -1");
    ASSERT_TRUE(images::RemoveImageOffset(Source(*file, documents), {2}, -1));
    // On its own, image 2 is shifted by its own minimum of 3.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_FALSE(images::ThresholdImages(Source(*file, documents), {}, 1));
    EXPECT_FALSE(images::RemoveImageOffset(Source(*file, documents), {0, 5}, -1));
}

TEST(ImageCorrections, ZeroOutsideTheZones)
{
    // A label of -1 lies outside every zone; zones 0 and 1 are kept alike.
    const std::vector<int> labels = {0, -1, 1, -1, 0, -1};
    struct Case {
        std::vector<double> values;
        std::vector<double> expected;
    };
    // The fill for masked pixels depends on the values in the zones. With 2, 10 and 5 it is 0;
    // with -4, 16 and 5 it is -5, below the lowest kept value. The masked 50 and -50 must not
    // influence it.
    const Case cases[] = {
        {{2, 50, 10, -50, 5, 7}, {2, 0, 10, 0, 5, 0}},
        {{-4, 50, 16, -50, 5, 7}, {-4, -5, 16, -5, 5, -5}},
    };
    for (const Case& c : cases) {
        auto file = MakeImageFile({{3, 2, c.values}});
        Documents documents;
        ASSERT_TRUE(images::ZeroOutsideImageMask(Source(*file, documents), {0}, labels, 3, 2));
        EXPECT_EQ(documents.titles[0], "sample_ZeroNotFC");
        ExpectNear(Values(*documents.Last().GetBlock(0)), c.expected, 1e-12);
    }
    // No pixel in a zone: everything 0; a map of another size refuses.
    auto file = MakeImageFile({{3, 2, {-1, -2, -3, 4, 5, 6}}});
    Documents documents;
    ASSERT_TRUE(images::ZeroOutsideImageMask(Source(*file, documents), {0}, std::vector<int>(6, -1), 3, 2));
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), std::vector<double>(6, 0.0));
    // Swapped sides still make six labels, so the dimensions themselves have to be compared.
    EXPECT_FALSE(images::ZeroOutsideImageMask(Source(*file, documents), {0}, labels, 2, 3));
    // Two labels cannot cover a 3 x 2 image, even though the stated size fits.
    EXPECT_FALSE(images::ZeroOutsideImageMask(Source(*file, documents), {0}, {0, 1}, 3, 2));
}

}  // namespace
