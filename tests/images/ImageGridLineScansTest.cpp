// Line scans of every row and every column of an image set, the profile of
// one image along a line, and rectangle sums through an image set (numbers
// from tests/tools/image_line_scans_reference.py).
#include "images/ImageViewLineScans.h"

#include "ImageTestSupport.h"

namespace {

// Two images of the test pattern, the second offset by 100, in a "MAPSV" file.
std::unique_ptr<CVamasFile> GridScanImages(int width, int height)
{
    images_test::Grid second = images_test::Img(width, height);
    // The offset tells the two images apart: a scan taken from the wrong one is off by 100 in
    // every sample.
    for (double& v : second.values)
        v += 100.0;
    return images_test::MakeImageFile({images_test::Img(width, height), second});
}

// Scans are stored image by image, so block = image * scans per image + scan. Two images of 32
// rows give 64 row scans, and with 64 columns they give 128 column scans. Within an image the
// numbering starts at the last row or column and runs backwards.
TEST(ImageGridLineScans, RowsAndColumnsOfEveryImage)
{
    auto file = GridScanImages(64, 32);
    images_test::Documents documents;
    const auto source = images_test::Source(*file, documents);
    ASSERT_TRUE(images::MakeLineScansByRows(source, {0, 1}));
    ASSERT_TRUE(images::MakeLineScansByColumns(source, {0, 1}));
    ASSERT_EQ(documents.titles, (std::vector<std::string>{"sample_LineScanByRows", "sample_LineScanByColumns"}));
    const CVamasFile& rows = *documents.files[0];
    const CVamasFile& columns = *documents.files[1];
    ASSERT_EQ(rows.GetNumberOfBlocks(), 64);
    ASSERT_EQ(columns.GetNumberOfBlocks(), 128);
    const std::vector<double> image = images_test::TestImage(64, 32);
    // Image 1, scan 5: row 32 - 1 - 5 of the second image.
    const CVamasBlock& row_scan = *rows.GetBlock(32 + 5);
    std::vector<double> expected(image.begin() + 26 * 64, image.begin() + 27 * 64);
    for (double& v : expected)
        v += 100.0;
    images_test::ExpectNear(images_test::Values(row_scan, 0), expected, 0.0);
    // 64 samples span 63 intervals, so the increment is 100 / 63 and not 100 / 64. The column
    // scans below divide by 31 in the same way.
    EXPECT_NEAR(row_scan.GetAbscissaIncrement(), 100.0 / 63.0, 1e-12);
    // The label counts scans within one image: block 37 carries 5. Starting at -1 makes a label
    // that was not filled in fail the check.
    double label = -1.0;
    row_scan.GetExperimentalVariableValue(rows.GetExperiment(), 0, label);
    EXPECT_EQ(label, 5.0);
    EXPECT_EQ(row_scan.GetNumberOfCommentLines(), 0);
    // Image 0, scan 3: column 64 - 1 - 3.
    std::vector<double> column(32);
    for (int i = 0; i < 32; ++i)
        column[static_cast<std::size_t>(i)] = image[static_cast<std::size_t>(i * 64 + 60)];
    // Only the numbering of the scans runs backwards. The samples within a column scan keep the
    // order of the image rows, from row 0 upwards.
    images_test::ExpectNear(images_test::Values(*columns.GetBlock(3), 0), column, 0.0);
    EXPECT_NEAR(columns.GetBlock(3)->GetAbscissaIncrement(), 100.0 / 31.0, 1e-12);
}

TEST(ImageGridLineScans, FieldOfViewStepsAndRefusedSets)
{
    auto file = GridScanImages(5, 4);
    file->GetBlock(0)->SetFieldOfView(40.0, 30.0);
    images_test::Documents documents;
    const auto source = images_test::Source(*file, documents);
    ASSERT_TRUE(images::MakeLineScansByRows(source, {0, 1}));
    ASSERT_TRUE(images::MakeLineScansByColumns(source, {0}));
    // Rows step by 40 / (5 - 1) = 10 and columns by 30 / (4 - 1) = 10, so each direction uses its
    // own side of the field of view.
    EXPECT_NEAR(documents.files[0]->GetBlock(0)->GetAbscissaIncrement(), 10.0, 1e-12);
    EXPECT_NEAR(documents.files[1]->GetBlock(0)->GetAbscissaIncrement(), 10.0, 1e-12);

    auto narrow = GridScanImages(2, 4);
    EXPECT_FALSE(images::MakeLineScansByRows(images_test::Source(*narrow, documents), {0})) << "fewer than 3 columns";
    // Both grids hold 20 pixels; only their shape differs.
    auto mixed = images_test::MakeImageFile({images_test::Img(5, 4), images_test::Img(4, 5)});
    EXPECT_FALSE(images::MakeLineScansByColumns(images_test::Source(*mixed, documents), {0, 1}));
    // The source made above refers to this file, so the changed mode reaches the next call without
    // a new source.
    file->GetExperiment().SetExperimentMode(kModeMAP);
    EXPECT_FALSE(images::MakeLineScansByRows(source, {0}));
    // Still the two documents from the start: none of the three refusals opened one.
    EXPECT_EQ(documents.files.size(), 2u);
    // No document opens: both directions fail.
    auto good = GridScanImages(5, 4);
    images_test::Documents refusing;
    refusing.refuse = true;
    EXPECT_FALSE(images::MakeLineScansByRows(images_test::Source(*good, refusing), {0}));
    EXPECT_FALSE(images::MakeLineScansByColumns(images_test::Source(*good, refusing), {0}));

    // A single row still gets a finite column step.
    auto single = GridScanImages(4, 1);
    // One row leaves 1 - 1 = 0 intervals to divide by, so the step is set to 1 instead.
    ASSERT_TRUE(images::MakeLineScansByColumns(images_test::Source(*single, documents), {0}));
    EXPECT_EQ(documents.files.back()->GetBlock(0)->GetAbscissaIncrement(), 1.0);
}

TEST(ImageGridLineScans, ABandKeepsTheWidthDrawnBeyondTheImage)
{
    // 10,000,001 columns from column 0 of a 4 x 3 image: the column sums of
    // its two lower rows, then zeros to the band's end.
    auto file = images_test::MakeImageFile({images_test::Img(4, 3)});
    images_test::Documents documents;
    // Both corners are part of the band: columns 0 to 10000000 and rows 1 to 2. The width follows
    // from the corners alone and is not cut to the four columns of the image.
    ASSERT_TRUE(images::MakeBandLineScan(images_test::Source(*file, documents), {0}, 0, 1, 10000000, 2));
    const std::vector<double> band = images_test::Values(*documents.Last().GetBlock(0));
    ASSERT_EQ(band.size(), 10000001u);
    const std::vector<double> image = images_test::TestImage(4, 3);
    // In a grid four wide, row 1 starts at value 4 and row 2 at value 8.
    for (std::size_t c = 0; c < 4; ++c)
        EXPECT_EQ(band[c], image[4 + c] + image[8 + c]);
    EXPECT_EQ(band.back(), 0.0);
}

TEST(ImageGridLineScans, ProfileSamplesTheNearestPixelAndMarksOutsideSamples)
{
    auto file = GridScanImages(6, 5);
    const std::vector<double> image = images_test::TestImage(6, 5);
    std::vector<double> values;
    std::vector<int> columns, rows;
    // Along row 0 from column 0 out to column 11: samples past column 5 lie outside.
    ASSERT_TRUE(images::SampleImageLine(*file, 0, 0, 0, 11, 0, values, columns, rows));
    // A profile has 512 samples however short the line is, so sample i lies at i / 511 of the way
    // and the last one falls on the end point.
    ASSERT_EQ(values.size(), 512u);
    EXPECT_EQ(values[0], image[0]);
    EXPECT_EQ(columns[0], 0);
    EXPECT_EQ(rows[0], 0);
    // A pixel inside the image may hold 0 too, so the index -1 and not the value marks a sample as
    // outside.
    EXPECT_EQ(columns[511], -1);
    EXPECT_EQ(rows[511], -1);
    EXPECT_EQ(values[511], 0.0);
    // Sample 250 lies at x = 11 * 250 / 511 = 5.38: column 5.
    EXPECT_EQ(columns[250], 5);
    EXPECT_EQ(values[250], image[5]);

    file->GetExperiment().SetExperimentMode(kModeMAP);
    EXPECT_FALSE(images::SampleImageLine(*file, 0, 0, 0, 3, 3, values, columns, rows));
    // The 512 values of the call before are cleared, so a refused call leaves no old profile
    // behind.
    EXPECT_TRUE(values.empty());
}

TEST(ImageGridLineScans, RectangleSumsPerSecondWithLabels)
{
    auto file = images_test::MakeImageFile(std::vector<images_test::Grid>(3, images_test::Img(6, 5)));
    for (int b = 0; b < 3; ++b)
        file->GetBlock(b)->SetSignalCollectionTime(2.0);
    std::vector<double> sums, labels;
    ASSERT_TRUE(images::SumImageSetRectangle(*file, {2, 0, 1}, 1, 1, 3, 2, sums, labels));
    // Sums and labels follow the order of the selection, not the order of the blocks in the file.
    EXPECT_EQ(labels, (std::vector<double>{2.0, 0.0, 1.0}));
    // The rectangle takes in both corners, columns 1 to 3 and rows 1 to 2. Its six pixels add up
    // to 27.25, and the collection time of 2 s makes that 13.625 per second.
    for (double s : sums)
        EXPECT_NEAR(s, 13.625, 1e-12);
    // Columns 4 to 5 and rows 3 to 4 are left of this rectangle: four pixels with 18.5 counts, or
    // 9.25 per second.
    ASSERT_TRUE(images::SumImageSetRectangle(*file, {0, 1, 2}, 4, 3, 9, 9, sums, labels));
    EXPECT_NEAR(sums[0], 9.25, 1e-12) << "only the pixels inside count";
    // A rectangle wholly outside the image is no error; it succeeds with sums of 0.
    ASSERT_TRUE(images::SumImageSetRectangle(*file, {0, 1, 2}, 7, 7, 9, 9, sums, labels));
    EXPECT_EQ(sums[0], 0.0);

    EXPECT_FALSE(images::SumImageSetRectangle(*file, {0, 1}, 0, 0, 1, 1, sums, labels)) << "two images";
    EXPECT_TRUE(sums.empty());
    EXPECT_FALSE(images::SumImageSetRectangle(*file, {0, 1, 7}, 0, 0, 1, 1, sums, labels));
    // The call before left sums empty, so these three entries come from this one: the outputs are
    // sized to the selection even though block 7 does not exist. Callers must go by the return
    // value and not by an empty output.
    EXPECT_EQ(sums.size(), 3u) << "the outputs keep their size";
    file->GetExperiment().SetExperimentMode(kModeMAP);
    EXPECT_FALSE(images::SumImageSetRectangle(*file, {0, 1, 2}, 0, 0, 1, 1, sums, labels));
}

}  // namespace
