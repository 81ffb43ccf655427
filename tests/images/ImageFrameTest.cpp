// The image grid, the in-place step, result names and documents, and the
// regular-series test.
#include "images/ImageFrame.h"
#include "processing/Processing.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// At(3, 2) on ten columns is value 2 * 10 + 3 = 23, so pixels are stored row by row. The write is
// read back from the block itself, which shows that CImage is a view of the block's data and not a
// copy.
TEST(ImageGrid, PixelOrderAndDimensionsRoundTrip)
{
    auto file = MakeImageFile({{10, 5, std::vector<double>(50)}});
    CVamasBlock& block = *file->GetBlock(0);
    block.SetAdditionalParameter("SWICTH_IMAGE_DIMENSIONS", kUnitsDimensionless, 1.0);
    block.SetImageDimensions(10, 5);
    images::CImage image;
    ASSERT_TRUE(images::GetImage(block, -1, image));
    EXPECT_EQ(image.width, 10);
    EXPECT_EQ(image.height, 5);
    image.At(3, 2) = 7.0;
    EXPECT_EQ(Values(block)[23], 7.0);
    // Values that fill no grid are no image.
    vamas_test::FillBlock(block, std::vector<double>(4000));
    // 4000 values match neither the 10 * 5 = 50 set above nor a square image (63 * 63 = 3969, 64 *
    // 64 = 4096).
    EXPECT_FALSE(images::GetImage(block, -1, image));
}

TEST(ImageGrid, InPlaceStepsRestoreToTheFirstValues)
{
    auto file = MakeImageFile({Img(3, 2)});
    CVamasBlock& block = *file->GetBlock(0);
    images::BeginInPlace(block, "calc one");
    images::CImage image;
    ASSERT_TRUE(images::GetImage(block, -1, image));
    image.values[0] = 100.0;
    images::BeginInPlace(block, "calc two");
    // The view is fetched again after the second BeginInPlace, so that the write goes to the data
    // the block holds now.
    ASSERT_TRUE(images::GetImage(block, -1, image));
    image.values[0] = 200.0;
    EXPECT_EQ(History(block), (std::vector<std::string>{"calc one", "calc two"}));
    // Pixel 0 was 100 when the second step began. A backup renewed at that step would bring back
    // 100 instead of the pattern's own value.
    block.RestoreOriginalData();
    EXPECT_EQ(Values(block), TestImage(3, 2));
}

TEST(ImageResultName, CutsTheLastExtension)
{
    struct Case {
        const char* title;
        const char* suffix;
        bool once;
        const char* name;
    };
    // A dot in first place starts no extension, so ".vms" stays whole. With once set, a suffix
    // already at the end of the stem is not added again, unless the stem is nothing but the
    // suffix.
    const Case cases[] = {
        {"sample.vms", "_Rotated", false, "sample_Rotated"},
        {".vms", "_Rotated", false, ".vms_Rotated"},
        {"a.b.vms", "_x4", false, "a.b_x4"},
        {"plain", "_x4", false, "plain_x4"},
        {"sample_Rotated.vms", "_Rotated", true, "sample_Rotated"},
        {"_Rotated", "_Rotated", true, "_Rotated_Rotated"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(images::ResultTitle(c.title, c.suffix, c.once), c.name) << c.title;
}

TEST(ImageResultDocument, OpensTheFileUnderTheResultName)
{
    auto source = MakeImageFile({Img(4, 4)});
    Documents documents;
    auto result = images::NewResultFile(*source, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetExperiment().GetExperimentMode(), 2);
    ASSERT_TRUE(images::SetUpResultImage(*result, 0, *source, 0, 2, 3));
    const CVamasBlock& block = *result->GetBlock(0);
    ExpectSize(block, 2, 3);
    EXPECT_EQ(block.GetNumberOfCorrespondingVariables(), 1);
    // A width of 0 is refused after the same block was set up as 2 x 3.
    EXPECT_FALSE(images::SetUpResultImage(*result, 0, *source, 0, 0, 3));
    // The move hands the file over, so from here on the result is reached through documents and
    // not through result or block.
    EXPECT_TRUE(images::DeliverResult(Source(*source, documents), std::move(result), "_image"));
    ASSERT_EQ(documents.titles.size(), 1u);
    EXPECT_EQ(documents.titles[0], "sample_image");
    EXPECT_EQ(documents.Last().GetFileName(), "sample_image");
    documents.refuse = true;
    EXPECT_FALSE(images::DeliverResult(Source(*source, documents), images::NewResultFile(*source, 1), "_image"));
}

// Each change to a block is undone before the next one, so each refusal has a single cause. The
// last check shows that the undone series is regular again.
TEST(ImageSeries, RegularWhenGridDwellAndStepsAgree)
{
    auto file = MakeImageFile({Img(4, 4), Img(4, 4), Img(4, 4), Img(4, 4)});
    EXPECT_TRUE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2, 3}));
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), {0, 1}));
    // Uneven steps, a small step, another grid, another dwell time, another mode.
    file->GetBlock(3)->SetExperimentalVariableValueAt(0, 3.01);
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2, 3}));
    // A last step of 1.0005 against 1 still passes, while 1.01 did not.
    file->GetBlock(3)->SetExperimentalVariableValueAt(0, 3.0005);
    EXPECT_TRUE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2, 3}));
    // In this order the steps are 2 and -1.
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), {0, 2, 1}));
    file->GetBlock(2)->SetNumberOfScans(2);
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2}));
    file->GetBlock(2)->SetNumberOfScans(1);
    // 2 x 8 has the same 16 pixels as 4 x 4, so the shape must agree and not just the pixel count.
    file->GetBlock(1)->SetImageDimensions(2, 8);
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2}));
    file->GetBlock(1)->SetImageDimensions(4, 4);
    file->GetExperiment().SetExperimentMode(1);
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2}));
    file->GetExperiment().SetExperimentMode(0);
    EXPECT_TRUE(CProcessing::IsRegularImageSeries(file.get(), {0, 1, 2}));
}

}  // namespace
