// Image series as pixel spectra (regular, irregular and numbered by image)
// and the sums of pixel spectra per false-colour class.
#include "images/ImageTestSupport.h"
#include "images_ui/ImageViewTestSupport.h"
#include "images/ImageViewLutSpectra.h"
#include "images/ImageViewLineScans.h"
#include "images/ImageViewPixelSpectra.h"
#include "images/ImageViewRegionSpectra.h"
#include "images/ImageViewSpectraImages.h"
#include "images/ImageViewVariablesToBlocks.h"
#include "platform/StringUtil.h"
#include "processing/Processing.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

namespace {

using images_test::Values;

// Three (or `labels.size()`) 2 x 2 images with pixel p of image m = 10 m + p.
std::unique_ptr<CVamasFile> Series(const std::vector<double>& labels, double source_energy = 1486.6)
{
    // Reading one pixel through the images gives steps of 10: pixel 3 is 3, 13, 23. The tens name
    // the image and the units the pixel, which makes a mixed-up order visible in the expected
    // values.
    std::vector<images_test::Grid> grids;
    for (std::size_t m = 0; m < labels.size(); ++m) {
        const double b = 10.0 * static_cast<double>(m);
        grids.push_back({2, 2, {b, b + 1, b + 2, b + 3}});
    }
    auto file = images_test::MakeImageFile(grids);
    for (std::size_t m = 0; m < labels.size(); ++m) {
        CVamasBlock& block = *file->GetBlock(static_cast<int>(m));
        block.SetExperimentalVariableValueAt(0, labels[m]);
        block.SetSourceEnergy(source_energy);
    }
    return file;
}

TEST(ImagesToPixelSpectra, RegularSeriesAndItsAxis)
{
    // Two images are too few for a series. With three, the steps may differ slightly: 1 and 1.0005
    // pass, 1 and 1.002 do not. The temporary file lives until the end of the full expression, so
    // the pointer from get() stays valid during the call.
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(Series({10, 11}).get(), {0, 1}));
    EXPECT_TRUE(CProcessing::IsRegularImageSeries(Series({10, 11, 12.0005}).get(), {0, 1, 2}));
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(Series({10, 11, 12.002}).get(), {0, 1, 2}));

    struct Case {
        std::vector<double> labels;
        bool kinetic;
        double start, step;
    };
    // Falling labels are subtracted from the source energy unless the flag is set: 300, 299, 298
    // become 1186.6, 1187.6, 1188.6. With the flag they stay and the step is -1. Rising labels
    // stay as they are even without it.
    for (const Case& c : {Case{{300, 299, 298}, false, 1186.6, 1.0}, Case{{300, 299, 298}, true, 300.0, -1.0},
                          Case{{300, 301, 302}, false, 300.0, 1.0}}) {
        SCOPED_TRACE(c.labels[1]);
        auto file = Series(c.labels);
        std::string message;
        auto spectra = images::ImagesToRegularSpectra(*file, {0, 1, 2}, c.kinetic, message);
        ASSERT_TRUE(spectra);
        // Each image row becomes a block and each column a variable of it, with the images as
        // channels.
        ASSERT_EQ(spectra->GetNumberOfBlocks(), 2);
        const CVamasBlock& row1 = *spectra->GetBlock(1);
        EXPECT_NEAR(row1.GetAbscissaStart(), c.start, 1e-9);
        EXPECT_EQ(row1.GetAbscissaIncrement(), c.step);
        ASSERT_EQ(row1.GetNumberOfCorrespondingVariables(), 2);
        // Pixel (1, 1) through the images.
        EXPECT_EQ(Values(row1, 1), (std::vector<double>{3, 13, 23}));
        EXPECT_EQ(spectra->GetExperiment().GetExperimentMode(), kModeMAP);
    }
    // Equal first values and unequal dwell times are reported.
    std::string message;
    EXPECT_FALSE(images::ImagesToRegularSpectra(*Series({5, 5, 5}), {0, 1, 2}, false, message));
    EXPECT_EQ(message, "Non-sequential KE values found.\nPlease adjust Experimental Variable.");
    auto file = Series({1, 2, 3});
    // The labels 1, 2, 3 are regular, so the refusal comes from the dwell time alone: scans count
    // towards it, and the third image now has twice that of the others.
    file->GetBlock(2)->SetNumberOfScans(2);
    EXPECT_FALSE(images::ImagesToRegularSpectra(*file, {0, 1, 2}, false, message));
    EXPECT_EQ(message, "Dwell time is not constant within image set.");
}

TEST(ImagesToPixelSpectra, IrregularSeriesDescendsAndCountsPerSecond)
{
    auto file = Series({100, 130, 110});
    // Unequal dwell times, refused for a regular series, are accepted here because the counts are
    // divided by them: 11 over two scans becomes 5.5.
    file->GetBlock(1)->SetNumberOfScans(2);
    // The list is kept in a variable because the call reorders it in place, by descending label:
    // 130, 110, 100 are the images 1, 2, 0.
    std::vector<int> images = {0, 1, 2};
    auto spectra = images::ImagesToIrregularSpectra(*file, images, false);
    ASSERT_TRUE(spectra);
    EXPECT_EQ(images, (std::vector<int>{1, 2, 0}));
    const CVamasBlock& row0 = *spectra->GetBlock(0);
    ASSERT_EQ(row0.GetNumberOfCorrespondingVariables(), 3);
    // Variables 0 and 1 are the two pixels of the row. The energies follow in variable 2, since a
    // start and one increment cannot describe uneven steps.
    EXPECT_EQ(row0.GetAbscissaVariableIndex(), 2);
    images_test::ExpectNear(Values(row0, 2), {1486.6 - 130, 1486.6 - 110, 1486.6 - 100}, 1e-9);
    // Pixel (1, 0): image 1 (value 11, two scans) first.
    EXPECT_EQ(Values(row0, 1), (std::vector<double>{5.5, 21, 1}));
    // Raman labels keep their values whatever the flag; "MAP" files are refused.
    file->GetBlock(0)->SetAnalysisSourceLabel("RaMaN 785");
    // The first call left the list sorted, so it is put back to the order of the file.
    images = {0, 1, 2};
    spectra = images::ImagesToIrregularSpectra(*file, images, false);
    ASSERT_TRUE(spectra);
    // The source label is recognised in mixed case, and its numbers are not subtracted from the
    // source energy: 130 stays 130 where it gave 1356.6 before.
    EXPECT_EQ(spectra->GetBlock(0)->GetAbscissaLabel(), "Raman Shift (1/cm)");
    EXPECT_EQ(Values(*spectra->GetBlock(0), 2), (std::vector<double>{130, 110, 100}));
    file->GetExperiment().SetExperimentMode(kModeMAP);
    EXPECT_FALSE(images::ImagesToIrregularSpectra(*file, images, false));
}

TEST(ImagesToPixelSpectra, DeliveryAndNumberedByImage)
{
    auto file = Series({300, 290, 310});
    images_test::Documents documents;
    const images::CImageSource source = images_test::Source(*file, documents);
    EXPECT_FALSE(images::ImagesToSpectra(source, {0, 1}, false));
    std::unique_ptr<CVamasFile> out;
    // Given a place for the result, the function hands the file to the caller and makes no
    // document, as the empty list below shows.
    ASSERT_TRUE(images::ImagesToSpectra(source, {0, 1, 2}, false, nullptr, &out));
    EXPECT_EQ(out->GetFileName(), "sample_spectra");
    EXPECT_TRUE(documents.files.empty());

    std::string message;
    // The labels 300, 290, 310 play no part here: the axis counts 1, 2, 3 and the images keep the
    // order of the selection, so pixel 0 reads 0, 10, 20.
    ASSERT_TRUE(images::ImageSetToPixelSpectra(source, {0, 1, 2}, message));
    ASSERT_EQ(documents.titles, std::vector<std::string>{"sample_spectra"});
    const CVamasBlock& row = *documents.Last().GetBlock(0);
    EXPECT_EQ(row.GetAbscissaStart(), 1.0);
    EXPECT_EQ(row.GetAbscissaIncrement(), 1.0);
    EXPECT_EQ(Values(row, 0), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(documents.Last().GetExperiment().GetExperimentMode(), kModeNORM);
    file->GetBlock(2)->SetSignalCollectionTime(2.0);
    EXPECT_FALSE(images::ImageSetToPixelSpectra(source, {0, 1, 2}, message));
    EXPECT_EQ(message, "Dwell time is not constant within image set.");
}

TEST(SumSpectraByFalseColour, ClassesSumTheirPixels)
{
    // Three row blocks of two pixel spectra of 3 points; dwell times 2, 1, 4.
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(3);
    const double dwell[] = {2, 1, 4};
    for (int r = 0; r < 3; ++r) {
        CVamasBlock& block = *file->GetBlock(r);
        block.SetNumberOfCorrespondingVariables(2);
        block.AllocateOrdinates(3);
        for (int c = 0; c < 2; ++c) {
            double* y = nullptr;
            int n = 0;
            block.GetOrdinateArray(c, n, y);
            for (int i = 0; i < 3; ++i)
                y[i] = 100.0 * r + 10.0 * c + i;
        }
        block.SetSignalCollectionTime(dwell[r]);
        block.SetNumberOfScans(1);
    }
    images_test::Documents documents;
    const images::CImageSource source = images_test::Source(*file, documents);
    // Pixels (0, 0) and (0, 2) are class 3; nothing is class 0..2.
    std::vector<int> labels(6, -1);
    // Labels run row by row, index = 2 * row + column, so index 4 is the first pixel of row 2. The
    // -1 left elsewhere keeps a pixel out of the sums.
    labels[0] = 3;
    labels[4] = 3;
    ASSERT_TRUE(images::SumSpectraByFalseColour(source, labels, 2, 3, "Image 0 : a.vms"));
    ASSERT_EQ(documents.titles, std::vector<std::string>{"sample_LUT_SPECTRA"});
    const CVamasFile& result = documents.Last();
    // The highest class in use, 3, sets the number of blocks. Unused classes below it get empty
    // blocks, so that the block number equals the class.
    ASSERT_EQ(result.GetNumberOfBlocks(), 4);
    const CVamasBlock& three = *result.GetBlock(3);
    // Plain sums of 0, 1, 2 and 200, 201, 202; the different dwell times do not weight them.
    EXPECT_EQ(Values(three, 0), (std::vector<double>{200, 202, 204}));
    EXPECT_EQ(three.GetNumberOfScans(), 2);
    // The mean of the two rows that take part, (2 + 4) / 2. Row 1 with its 1 s has no pixel in the
    // class.
    EXPECT_EQ(three.GetSignalCollectionTime(), 3.0);
    EXPECT_EQ(result.GetBlock(1)->GetNumberOfScans(), 0);
    // A class without pixels keeps a new block's identifier.
    const std::string sample = result.GetBlock(1)->GetSampleIdentifier();
    // If the marker were absent, find would return npos and substr would throw, which fails the
    // test.
    EXPECT_EQ(sample.substr(sample.find(":LUT:")), ":LUT:Image 0 : a.vms");

    std::string message;
    // Eight labels as 2 x 4 describe four rows, but the file has three row blocks; the message
    // gives these two numbers.
    EXPECT_FALSE(images::SumSpectraByFalseColour(source, std::vector<int>(8, 0), 2, 4, "", &message));
    EXPECT_EQ(message, "False Colour Image Buffer mismatch: buffer size = 4, data size = 3");
    EXPECT_FALSE(images::SumSpectraByFalseColour(source, std::vector<int>(6, -1), 2, 3, ""));
}

}  // namespace

namespace {

TEST(SpectraToImages, StackedAbscissaVariableAndCovarianceSides)
{
    // An abscissa held in variable 1 (10, 12, 13): start 10, mean step 1.5.
    auto file = images_ui_test::Spectra(3, 3, 2);
    for (int b = 0; b < 3; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        int n = 0;
        double* x = nullptr;
        ASSERT_TRUE(block.GetOrdinateArray(1, n, x));
        x[0] = 10;
        x[1] = 12;
        x[2] = 13;
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(1);
    }
    images_test::Documents documents;
    ASSERT_TRUE(images::StackSpectraToImage(images_test::Source(*file, documents), {0, 1, 2}));
    EXPECT_EQ(documents.Last().GetBlock(0)->GetAbscissaStart(), 10.0);
    // The steps are 2 and 1, but the image has a single increment, so the span is shared out: (13
    // - 10) / 2 = 1.5.
    EXPECT_EQ(documents.Last().GetBlock(0)->GetAbscissaIncrement(), 1.5);

    // Below 1024 blocks the image pairs the blocks, from 1024 it pairs the
    // channels, and channels of 1024 or more are refused.
    struct Case {
        int blocks;
        int points;
        int side;
    };
    for (const Case& c : {Case{1023, 5, 1023}, Case{1024, 100, 100}, Case{1024, 2000, 0}}) {
        SCOPED_TRACE(c.blocks * 10000 + c.points);
        auto many = images_ui_test::Spectra(c.blocks, c.points, 1);
        std::vector<int> list(static_cast<std::size_t>(c.blocks));
        for (int i = 0; i < c.blocks; ++i)
            list[static_cast<std::size_t>(i)] = i;
        images_test::Documents out;
        ASSERT_EQ(images::CovarianceImage(images_test::Source(*many, out), list, false), c.side > 0);
        if (c.side > 0)
            images_test::ExpectSize(*out.Last().GetBlock(0), c.side, c.side);
        else
            EXPECT_TRUE(out.files.empty());
    }
}

TEST(SpectraToImages, RowsStacksAndCovariance)
{
    auto file = images_ui_test::Spectra(3, 4, 3);
    images_test::Documents documents;
    const images::CImageSource source = images_test::Source(*file, documents, "scan.vms");
    ASSERT_TRUE(images::SpectraToImages(source, {1}));
    EXPECT_EQ(documents.titles.back(), "scan_image");
    images_test::ExpectSize(*documents.Last().GetBlock(0), 4, 3);
    // Rows hold four channels, one row per variable, so index 4 is the first channel of variable
    // 1.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0))[4], 102.0);
    // Two variables are too few for the whole selection.
    auto two = images_ui_test::Spectra(2, 4, 2);
    EXPECT_FALSE(images::SpectraToImages(images_test::Source(*two, documents), {0, 1}));
    // A block of more than 10,000,000 values is one image like any other.
    auto large = images_ui_test::Spectra(1, 3333334, 3);
    // 3333334 * 3 = 10000002 values, just over the ten million.
    ASSERT_TRUE(images::SpectraToImages(images_test::Source(*large, documents), {0}));
    images_test::ExpectSize(*documents.Last().GetBlock(0), 3333334, 3);

    // Stacked: the last selected spectrum is the first row.
    ASSERT_TRUE(images::StackSpectraToImage(source, {0, 1, 2}));
    const std::vector<double> stacked = Values(*documents.Last().GetBlock(0));
    // Block 2 starts with 3 and block 0 with 1; at four channels a row, index 8 begins the third
    // row.
    EXPECT_EQ(stacked[0], 3.0);
    EXPECT_EQ(stacked[8], 1.0);
    EXPECT_EQ(documents.Last().GetBlock(0)->GetAbscissaIncrement(), 0.5);

    // Covariance and angles from tests/tools/image_view_reference.py (rows [1 2 3 4], [2 3 4 5], [3 4 5 6]).
    ASSERT_TRUE(images::CovarianceImage(source, {0, 1, 2}, false));
    // These are plain sums of products, with no mean taken off: 1*1 + 2*2 + 3*3 + 4*4 = 30 and 1*2
    // + 2*3 + 3*4 + 4*5 = 40.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{30, 40, 50, 40, 54, 68, 50, 68, 86}));
    // Angles (degrees, arccos of the normalised products), zero on the diagonal.
    ASSERT_TRUE(images::CovarianceImage(source, {0, 1, 2}, true));
    const std::vector<double> a = Values(*documents.Last().GetBlock(0));
    EXPECT_EQ(a[0], 0.0);
    // From the matrix above: arccos(40 / sqrt(30 * 54)) is about 6.38 degrees.
    EXPECT_NEAR(a[1], 6.37937021, 1e-7);
    EXPECT_NEAR(a[2], 10.14210616, 1e-7);
    EXPECT_EQ(a[1], a[3]);
}

}  // namespace

namespace {

TEST(VariablesToBlocks, StagePositionsFromTheFieldOfView)
{
    auto file = images_ui_test::Spectra(8, 3, 4);
    CVamasBlock& block = *file->GetBlock(7);
    block.AddCommentLine("( 0.001 m , 0.002 m , 0 m )  Angle: 0 degrees");
    block.SetFieldOfView(100.0, 50.0);
    block.SetCorrespondingVariable(3, "Intensity", kUnitsDimensionless);
    block.SetTransitionLabel("1s");
    images_test::Documents documents;
    const images::CImageSource source = images_test::Source(*file, documents);
    ASSERT_TRUE(images::CorrespondingVariablesToBlocks(source, {7}, false));
    EXPECT_EQ(documents.titles, std::vector<std::string>{"sample_CV"});
    const CVamasFile& result = documents.Last();
    ASSERT_EQ(result.GetNumberOfBlocks(), 4);
    std::vector<std::string> comments;
    result.GetBlock(0)->GetCommentLines(comments);
    double x = 0, y = 0, z = 0, a = 0;
    // Four numbers must be read, so a changed wording of the line fails here. The expected x lies
    // two steps from the centre, each a third of the 0.0001 m field for four pixels: about
    // -0.00106667, with the sign of the stage x turned.
    ASSERT_EQ(qx::Scan(comments.at(0).c_str(), "( %lg m , %lg m , %lg m )  Angle: %lg degrees", &x, &y, &z, &a), 4);
    // "%lg" keeps six digits.
    EXPECT_NEAR(x, -0.001 - 2 * 0.0001 / 3, 1e-8);
    EXPECT_NEAR(y, 0.002, 1e-12);
    const CVamasBlock& third = *result.GetBlock(3);
    std::string label, transition;
    e_units units = kUnitsEV;
    third.GetCorrespondingVariable(0, label, units);
    // The label names the variable first, then the source block: variable 3 of block 7. The
    // transition gets the variable number alone.
    EXPECT_EQ(label, " 3 , 7 : Intensity");
    third.GetTransitionLabel(transition);
    EXPECT_EQ(transition, "1s:3");
    EXPECT_EQ(Values(third), (std::vector<double>{308, 309, 310}));

    // Without a field of view, pixel numbers; the second block of a selection gets -1.
    file->GetBlock(7)->SetFieldOfView(1e37, 1e37);
    ASSERT_TRUE(images::CorrespondingVariablesToBlocks(source, {0, 7}, false));
    // Block 0 supplies the results 0 to 3, so result 5 is variable 1 of block 7, hence x = 1.
    documents.Last().GetBlock(5)->GetCommentLines(comments);
    EXPECT_EQ(comments.at(0), "( 1 m , -1 m , 0 m ) Angle: 0");
    // An irregular file keeps its abscissa variable in each block.
    EXPECT_FALSE(images::CorrespondingVariablesToBlocks(source, {0}, true));
}

}  // namespace

namespace {

TEST(ImageLineScans, TwoPointBandAndFieldOfView)
{
    auto file = images_test::MakeImageFile({images_test::Img(64, 32), images_test::Img(64, 32)});
    images_test::Documents documents;
    const images::CImageSource source = images_test::Source(*file, documents);
    // Coinciding ends sample one pixel over 0..100.
    ASSERT_TRUE(images::MakeLineScan(source, {0}, 3, 2, 3, 2));
    const CVamasBlock& point = *documents.Last().GetBlock(0);
    // 512 samples have 511 intervals between them, so the span is 511 increments.
    EXPECT_NEAR(point.GetAbscissaIncrement() * 511, 100.0, 1e-9);
    // The image is stored row by row, so pixel (3, 2) is at 2 * 64 + 3 = 131.
    EXPECT_EQ(Values(point), std::vector<double>(512, images_test::TestImage(64, 32)[2 * 64 + 3]));
    // A horizontal line of 511 pixels without a field of view: step 1; outside samples are 0.
    ASSERT_TRUE(images::MakeLineScan(source, {0, 1}, 0, 0, 511, 0));
    EXPECT_EQ(documents.Last().GetNumberOfBlocks(), 2);
    EXPECT_NEAR(documents.Last().GetBlock(0)->GetAbscissaIncrement(), 1.0, 1e-12);
    // Sample 100 falls on column 100, past the image's last column, 63.
    EXPECT_EQ(Values(*documents.Last().GetBlock(1))[100], 0.0);

    // A band of 5 rows drawn bottom to top, with a field of view.
    file->GetBlock(0)->SetFieldOfView(128.0, 64.0);
    // Columns 10 to 19 give ten samples, and rows 2 to 6 are summed into them although the line is
    // drawn upwards; the five rows count as five scans.
    ASSERT_TRUE(images::MakeBandLineScan(source, {0}, 10, 6, 19, 2));
    const CVamasBlock& band = *documents.Last().GetBlock(0);
    EXPECT_EQ(band.GetNumberOfScans(), 5);
    // 128 units over 64 columns make 2 per pixel, so column 10 lies at 20.
    EXPECT_EQ(band.GetAbscissaStart(), 20.0);
    EXPECT_EQ(band.GetAbscissaIncrement(), 2.0);
    const std::vector<double> image = images_test::TestImage(64, 32);
    double sum = 0.0;
    for (int r = 2; r <= 6; ++r)
        sum += image[static_cast<std::size_t>(r) * 64 + 10];
    EXPECT_EQ(Values(band).size(), 10u);
    EXPECT_NEAR(Values(band)[0], sum, 1e-12);
    std::vector<std::string> comments;
    band.GetCommentLines(comments);
    EXPECT_EQ(comments.at(0), "Line Scan from (10,6) to (19,2)");
    // A "MAP" file is refused.
    file->GetExperiment().SetExperimentMode(kModeMAP);
    EXPECT_FALSE(images::MakeLineScan(source, {0}, 0, 0, 5, 5));

    // A horizontal line of 100 pixels and length 50 on a 256-column image.
    auto wide = images_test::MakeImageFile({images_test::Img(256, 4)});
    double x = 0, y = 0;
    ASSERT_TRUE(images::FieldOfViewFromLine(*wide->GetBlock(0), 10, 1, 110, 1, 50.0, x, y));
    // 50 units over 100 pixels are 0.5 per pixel, and 256 columns make 128. The same value goes to
    // y even though the image has four rows.
    EXPECT_EQ(x, 128.0);
    EXPECT_EQ(y, 128.0);
    EXPECT_FALSE(images::FieldOfViewFromLine(*wide->GetBlock(0), 3, 3, 3, 3, 50.0, x, y));
}

}  // namespace

namespace {

void AddRegionTo(CVamasBlock& block, const std::string& name, double start, double end)
{
    CQuantRegion region;
    region.SetName(name);
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    block.AddRegion(region);
}

TEST(RegionSpectra, OneBlockPerRegionOverItsChannels)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(1);
    CVamasBlock& block = *file->GetBlock(0);
    std::vector<double> counts;
    for (int i = 0; i < 20; ++i)
        counts.push_back(i);
    // Channel i lies at 100 + i and holds i, so a value names its channel and the last one is at
    // 119.
    vamas_test::FillCounts(block, 100.0, 1.0, counts);
    block.SetTechnique(kTechniqueAESDir);
    // Without regions there is nothing to make, and the result is null.
    EXPECT_FALSE(images::RegionsToRegularSpectra(*file, block));
    AddRegionTo(block, "A", 105.0, 110.0);
    AddRegionTo(block, "B", 112.0, 116.0);
    auto result = images::RegionsToRegularSpectra(*file, block);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetNumberOfBlocks(), 2);
    const CVamasBlock& a = *result->GetBlock(0);
    EXPECT_EQ(a.GetBlockIdentifier(), "A");
    // Both limits are included: 105 to 110 are the channels 5 to 10, six values.
    EXPECT_EQ(Values(a), (std::vector<double>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(a.GetAbscissaStart(), 105.0);
    EXPECT_EQ(a.GetAbscissaIncrement(), 1.0);
    EXPECT_EQ(Values(*result->GetBlock(1)).front(), 12.0);
    // A region beyond the data fails the whole block.
    AddRegionTo(block, "C", 115.0, 130.0);
    // C starts inside the data but ends at 130, past the last channel at 119. A and B would still
    // fit, yet no file is returned rather than one that lacks a region.
    EXPECT_FALSE(images::RegionsToRegularSpectra(*file, block));
}

}  // namespace
