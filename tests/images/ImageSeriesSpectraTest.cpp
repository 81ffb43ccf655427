// Image series to pixel spectra: the series test, the regular and irregular
// conversions and the regular spectra of the transmission page.
#include "images/ImageSeriesSpectra.h"
#include "images/ImageViewPixelSpectra.h"

#include "processing/Processing.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Three 3 x 2 images at `labels`; image m holds TestImage(3, 2) + 100 m.
std::unique_ptr<CVamasFile> Series(const std::vector<double>& labels, int mode = 2)
{
    std::vector<Grid> grids;
    for (std::size_t m = 0; m < labels.size(); ++m) {
        Grid g = Img(3, 2);
        // The offset of 100 per image lets a value tell which image it came from: a pixel v reads
        // v, v + 100, v + 200 through the series.
        for (double& v : g.values)
            v += 100.0 * static_cast<double>(m);
        grids.push_back(g);
    }
    auto file = MakeImageFile(grids);
    file->GetExperiment().SetExperimentMode(mode);
    for (std::size_t m = 0; m < labels.size(); ++m) {
        file->SetBlockLabelVariableValue(static_cast<int>(m), labels[m]);
        // The source energy is what the conversions subtract labels from when they turn them into
        // kinetic energies.
        file->GetBlock(static_cast<int>(m))->SetSourceEnergy(1486.6);
    }
    return file;
}

// Selects all blocks in file order: 0, 1, ..., n - 1.
std::vector<int> Indices(std::size_t n)
{
    std::vector<int> v;
    for (std::size_t i = 0; i < n; ++i)
        v.push_back(static_cast<int>(i));
    return v;
}

TEST(ImageSeriesSpectra, RegularSeriesAxis)
{
    // `ke` is the flag handed to the conversion. `start` and `step` are compared only when
    // `regular` is true, so the refused rows leave them at 0.
    struct Case {
        std::vector<double> labels;
        int ke;
        bool regular;
        double start;
        double step;
    };
    // A step may be off by 0.0005 but not by 0.002. Falling labels with flag 0 become kinetic
    // energies: 1486.6 - 300 = 1186.6, then rising by 1. With flag 1 they stay at 300 with step
    // -1, and rising labels stay as they are even with flag 0. Equal labels have no step, and two
    // images make no series.
    const Case cases[] = {
        {{10, 11, 12.0005}, 0, true, 10, 1},
        {{300, 299, 298}, 0, true, 1186.6, 1},
        {{300, 299, 298}, 1, true, 300, -1},
        {{300, 301, 302}, 0, true, 300, 1},
        {{10, 11, 12.002}, 0, false, 0, 0},
        {{10, 10, 10}, 0, false, 0, 0},
        {{10, 11}, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.back());
        auto file = Series(c.labels);
        const std::vector<int> blocks = Indices(c.labels.size());
        EXPECT_EQ(CProcessing::IsRegularImageSeries(file.get(), blocks), c.regular);
        Documents docs;
        std::unique_ptr<CVamasFile> out;
        std::string message;
        // With a pointer for the result the file is handed back through it and no document is
        // opened, in success as in failure.
        ASSERT_EQ(images::ImagesToRegularSpectra(Source(*file, docs), blocks, c.ke, &out, &message), c.regular);
        EXPECT_TRUE(docs.files.empty());
        if (!c.regular) {
            EXPECT_EQ(out, nullptr);
            // Two images are refused silently; the message is given only when there are enough
            // images but their labels are uneven.
            EXPECT_EQ(message, c.labels.size() < 3 ? "" : images::kNonSequentialMessage);
            continue;
        }
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetFileName(), "sample_spectra");
        const CVamasBlock& row = *out->GetBlock(0);
        EXPECT_NEAR(row.GetAbscissaStart(), c.start, 1e-9);
        // The wide tolerance is for the first case, whose steps are 1 and 1.0005.
        EXPECT_NEAR(row.GetAbscissaIncrement(), c.step, 1e-3);
    }
}

TEST(ImageSeriesSpectra, RegularLayoutAndDocument)
{
    auto file = Series({5, 6, 7});
    file->GetBlock(0)->AddCommentLine("first image");
    file->GetBlock(0)->SetFieldOfView(100.0, 80.0);
    Documents docs;
    // A null result pointer sends the spectra to a new document instead.
    ASSERT_TRUE(images::ImagesToRegularSpectra(Source(*file, docs), {0, 1, 2}, 0, nullptr));
    ASSERT_EQ(docs.titles, std::vector<std::string>{"sample_spectra"});
    const CVamasFile& out = docs.Last();
    EXPECT_EQ(out.GetExperiment().GetExperimentMode(), 0);
    // Each of the 2 image rows becomes a block, each of the 3 columns a variable in it, and each
    // image one point of the spectrum.
    ASSERT_EQ(out.GetNumberOfBlocks(), 2);
    const std::vector<double> image = TestImage(3, 2);
    for (int j = 0; j < 2; ++j) {
        const CVamasBlock& block = *out.GetBlock(j);
        // Starts at -1 so that a value left unset cannot pass for row 0.
        double label = -1.0;
        ASSERT_TRUE(out.GetBlockLabelVariableValue(j, &label));
        EXPECT_EQ(label, j);
        ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 3);
        EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        EXPECT_EQ(comments, std::vector<std::string>{"first image"});
        double fx = 0.0, fy = 0.0;
        block.GetFieldOfView(fx, fy);
        EXPECT_EQ(fx, 100.0);
        for (int l = 0; l < 3; ++l) {
            // Images are stored row by row: column l of row j is at j * 3 + l, for example 5 for
            // the last pixel.
            const double v = image[static_cast<std::size_t>(j * 3 + l)];
            ExpectNear(Values(block, l), {v, v + 100.0, v + 200.0}, 1e-12);
        }
    }
    // Builds the second image afresh, offset included, to show that the source kept its values.
    EXPECT_EQ(Values(*file->GetBlock(1)), [] {
        auto v = TestImage(3, 2);
        for (double& x : v)
            x += 100.0;
        return v;
    }());
}

TEST(ImageSeriesSpectra, DwellTimesAndModes)
{
    // Labels out of order, and below a longer time for the middle image: the set is unfit for a
    // regular axis on two counts.
    auto file = Series({12, 10, 11});
    file->GetBlock(1)->SetSignalCollectionTime(2.0);
    Documents docs;
    std::unique_ptr<CVamasFile> out;
    std::string message;
    std::vector<int> blocks{0, 1, 2};
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(file.get(), blocks));
    EXPECT_FALSE(images::ImagesToRegularSpectra(Source(*file, docs), blocks, 1, &out, &message));
    // The labels 12, 10, 11 are uneven as well, but the dwell time is the fault that gets
    // reported.
    EXPECT_EQ(message, images::kDwellNotConstantMessage);
    EXPECT_TRUE(docs.files.empty());

    // Irregular: descending label order, counts per second, E - v.
    ASSERT_TRUE(images::ImagesToIrregularSpectra(Source(*file, docs), blocks, 0, &out));
    // The call sorts the caller's own list: labels 12, 11, 10 belong to blocks 0, 2, 1. Code that
    // goes on using the list must expect the new order.
    EXPECT_EQ(blocks, (std::vector<int>{0, 2, 1}));
    const CVamasBlock& row = *out->GetBlock(1);
    // Three columns plus one variable for the energies, which cannot be given by start and step;
    // it comes last, at index 3.
    ASSERT_EQ(row.GetNumberOfCorrespondingVariables(), 4);
    EXPECT_EQ(row.HasAbscissaVariable(), 1);
    EXPECT_EQ(row.GetAbscissaVariableIndex(), 3);
    EXPECT_EQ(row.GetAbscissaLabel(), "Kinetic energy");
    ExpectNear(Values(row, 3), {1486.6 - 12, 1486.6 - 11, 1486.6 - 10}, 1e-9);
    // Row 1, column 1 of a 3-wide image is index 1 * 3 + 1 = 4. In the sorted order block 1 comes
    // last, and its 2 s halve v + 100.
    const double v = TestImage(3, 2)[4];
    ExpectNear(Values(row, 1), {v, v + 200.0, (v + 100.0) / 2.0}, 1e-12);

    // Raman data keep their values whatever the flag; equal values keep their order.
    auto raman = Series({7, 9, 7});
    raman->GetBlock(0)->SetAnalysisSourceLabel("Raman 532");
    // The list is set again because the previous call reordered it.
    blocks = {0, 1, 2};
    ASSERT_TRUE(images::ImagesToIrregularSpectra(Source(*raman, docs), blocks, 0, &out));
    EXPECT_EQ(blocks, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(out->GetBlock(0)->GetAbscissaLabel(), "Raman Shift (1/cm)");
    ExpectNear(Values(*out->GetBlock(0), 3), {9, 7, 7}, 1e-12);

    // "MAP" files are regular only; another grid stops both conversions.
    auto map = Series({1, 3, 4}, 0);
    blocks = {0, 1, 2};
    EXPECT_FALSE(images::ImagesToIrregularSpectra(Source(*map, docs), blocks, 0, &out));
    // A 2 x 3 image has the same 6 pixels as a 3 x 2 one, so comparing pixel counts would not tell
    // them apart.
    auto grids = MakeImageFile({Img(3, 2), Img(3, 2), Img(2, 3)});
    EXPECT_FALSE(images::ImagesToIrregularSpectra(Source(*grids, docs), blocks, 0, &out));
    EXPECT_FALSE(images::ImagesToRegularSpectra(Source(*grids, docs), blocks, 0, &out));
    EXPECT_TRUE(docs.files.empty());
}


}  // namespace

namespace {

TEST(ImageSeriesSpectra, ChecksComeImageByImage)
{
    // The second image breaks the step or the dwell time, the third has
    // another grid: the user hears of the second before the third fails.
    auto file = MakeImageFile({Img(3, 2), Img(3, 2), Img(2, 3)});
    file->GetExperiment().SetExperimentMode(0);
    for (int m = 0; m < 3; ++m)
        file->SetBlockLabelVariableValue(m, 10.0 + m);
    // The labels are now 10, 10, 12: the first step is 0, which already fails at the second image.
    file->SetBlockLabelVariableValue(1, 10.0);
    std::string message;
    EXPECT_EQ(images::ImagesToRegularSpectra(*file, {0, 1, 2}, true, message), nullptr);
    EXPECT_EQ(message, images::kNonSequentialMessage);

    file->GetBlock(1)->SetSignalCollectionTime(2.0);
    Documents docs;
    // Emptied so that the text checked next can only come from the following call.
    message.clear();
    EXPECT_FALSE(images::ImageSetToPixelSpectra(Source(*file, docs), {0, 1, 2}, message));
    EXPECT_EQ(message, images::kDwellNotConstantMessage);
    EXPECT_TRUE(docs.files.empty());

    // The series test compares total dwell times, 1 s for an image without
    // scans as for one scan of 1 s.
    auto series = Series({10, 11, 12});
    // The labels 10, 11, 12 are even, so only the dwell times can decide the two results that
    // follow.
    series->GetBlock(0)->SetNumberOfScans(0);
    EXPECT_TRUE(CProcessing::IsRegularImageSeries(series.get(), {0, 1, 2}));
    series->GetBlock(1)->SetSignalCollectionTime(2.0);
    EXPECT_FALSE(CProcessing::IsRegularImageSeries(series.get(), {0, 1, 2}));
}

}  // namespace
