// Factor analysis of image sets: processing texts, sweep schedules and the
// iterative SVD; singular values from the factor_svd() part of
// tests/tools/image_ops_reference.py (numpy.linalg.svd).
#include "factor/ImageFactorAnalysis.h"

#include "ImageTestSupport.h"
#include "platform/RecordingReporter.h"

#include <algorithm>

namespace {

using namespace images_test;
using images::CFactorSettings;

// Checks the factor analysis of image sets, from the text that records a run to the sweep schedule
// and the in-place decomposition. The settings hold the number of factors, a second count and a
// flag for SVD, and both the text and the schedule are derived from them. Negative codes are shown
// as their bitwise complement, so -9 gives 8, and the second count is printed before the factors.
// Decomposition runs overwrite the image values, add history and comment lines, and report
// refusals through a recording reporter.
TEST(ImageFactorAnalysis, ProcessingTexts)
{
    const CFactorSettings initial;
    EXPECT_EQ(images::FactorAnalysisText(-1, initial), "PCA data NIPALS 0 12 6 NPL");
    EXPECT_EQ(images::FactorAnalysisText(-9, {4, 20, true}), "PCA data NIPALS 8 20 4 SVD");
    EXPECT_EQ(images::FactorAnalysisText(-15, initial), "PCA data NIPALS 14 12 6 NPL");
    EXPECT_EQ(images::FactorAnalysisText(3, initial), "PCA data ORTHOSORT 3 12 6");
    EXPECT_EQ(images::FactorAnalysisText(~1000, initial), "PCA data TEST CODE 12");
    EXPECT_EQ(images::FactorAnalysisText(1000, initial), "PCA data TEST CODE 12");
}

// The schedule depends on both the factor count and the SVD flag: 8 factors give schedule 14 with
// SVD and 4 without. Counts of 1 and 17 share one result.
TEST(ImageFactorAnalysis, SweepSchedules)
{
    struct Case {
        int factors;
        bool svd;
        int schedule;
        int block_size;
        char letter;
    };
    const Case cases[] = {
        {8, true, 14, 12, 'C'}, {8, false, 4, 12, ' '}, {1, true, 4, 3, 'q'}, {17, true, 4, 3, 'q'},
        {2, true, 1, 4, 'q'},   {6, true, 12, 4, 'S'},  {14, true, 21, 12, 'D'}, {16, true, 7, 3, 'Y'},
    };
    for (const Case& c : cases) {
        const images::CSweepSchedule s = images::QuickSVDSchedule({c.factors, 12, c.svd});
        EXPECT_EQ(s.schedule, c.schedule) << c.factors;
        EXPECT_EQ(s.block_size, c.block_size) << c.factors;
        EXPECT_EQ(s.letter, c.letter) << c.factors;
    }
}

TEST(ImageFactorAnalysis, IterativeSVDLeavesTheSingularVectors)
{
    qx::CRecordingReporter reporter;
    // The shapes differ, but each image has 12 values, and that is all the decomposition needs to
    // treat them as rows of one matrix.
    auto file = MakeImageFile({Img(4, 3), Img(3, 4), Img(6, 2)});
    ASSERT_TRUE(images::QuickSVDSort(reporter, file.get(), {0, 1, 2}, {16, 3, true}));
    std::vector<std::vector<double>> v;
    for (int b = 0; b < 3; ++b)
        v.push_back(Values(*file->GetBlock(b)));
    std::vector<double> norms;
    // After the run each block holds a singular vector scaled by its singular value. The length of
    // a block is therefore the singular value, and any two blocks are orthogonal.
    for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (double x : v[i])
            s += x * x;
        norms.push_back(std::sqrt(s));
        for (int j = 0; j < i; ++j) {
            double d = 0.0;
            for (std::size_t p = 0; p < v[i].size(); ++p)
                d += v[i][p] * v[j][p];
            EXPECT_NEAR(d, 0.0, 1e-6);
        }
    }
    // Sorted from largest to smallest because the test does not depend on which block receives
    // which vector.
    std::sort(norms.rbegin(), norms.rend());
    ExpectNear(norms, {32.62727509675272, 11.981851719925439, 8.345426838846533}, 1e-7);
    const std::vector<std::string> history = History(*file->GetBlock(1));
    ASSERT_EQ(history.size(), 1u);
    // Only the start is compared, since the iteration count follows. The Y is the schedule letter
    // for 16 factors with SVD.
    EXPECT_EQ(history[0].rfind("iSVD 3x3Y Iter = ", 0), 0u) << history[0];
    std::vector<std::string> comments;
    file->GetBlock(0)->GetCommentLines(comments);
    ASSERT_EQ(comments.size(), 1u);
    // The leading 7 is the schedule number for 16 factors; the time after it changes from run to
    // run.
    EXPECT_EQ(comments[0].rfind("7 ## Total time ", 0), 0u);
    // Factors of blocks x values.
    EXPECT_NE(comments[0].find("## AF = 3 of 3 x 12"), std::string::npos) << comments[0];
    file->GetBlock(0)->RestoreOriginalData();
    // A tolerance of 0 demands the exact original counts, not a reconstruction from the factors.
    ExpectNear(Values(*file->GetBlock(0)), TestImage(4, 3), 0.0);
}

TEST(ImageFactorAnalysis, IterativeSVDRefusals)
{
    qx::CRecordingReporter reporter;
    auto file = MakeImageFile({Img(4, 3), Img(5, 3)});
    // A single block is refused without a text, while the 12 against 15 values of the next call
    // are reported.
    EXPECT_FALSE(images::QuickSVDSort(reporter, file.get(), {0}, {}));
    EXPECT_TRUE(reporter.Texts().empty());
    EXPECT_FALSE(images::QuickSVDSort(reporter, file.get(), {0, 1}, {}));
    ASSERT_EQ(reporter.Texts().size(), 1u);
    EXPECT_EQ(reporter.Texts().back(), "Data must have same number of data channels.");
    // The size check has to come before any writing: a refused run leaves no history, no comment
    // and no changed value on either block.
    for (int b = 0; b < 2; ++b) {
        EXPECT_TRUE(History(*file->GetBlock(b)).empty());
        std::vector<std::string> comments;
        file->GetBlock(b)->GetCommentLines(comments);
        EXPECT_TRUE(comments.empty());
    }
    ExpectNear(Values(*file->GetBlock(0)), TestImage(4, 3), 0.0);

    // A spectra file of irregular scans is left alone.
    auto spectra = MakeImageFile({Img(4, 3), Img(4, 3)});
    spectra->GetExperiment().SetExperimentMode(0);
    spectra->GetExperiment().SetScanMode(1);
    EXPECT_FALSE(images::QuickSVDSort(reporter, spectra.get(), {0, 1}, {}));
    EXPECT_TRUE(History(*spectra->GetBlock(0)).empty());
}

TEST(ImageFactorAnalysis, AnalysisAppendsItsTextOnlyOnSuccess)
{
    qx::CRecordingReporter reporter;
    auto file = MakeImageFile({Img(6, 5), Img(6, 5), Img(6, 5), Img(6, 5)});
    for (int b = 1; b < 4; ++b) {
        std::vector<double> v = TestImage(6, 5);
        // Each block gets its own scale and a sine of its own frequency. Plain copies of one image
        // would leave nothing for a second factor to describe.
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = v[i] * (1.0 + 0.3 * b) + std::sin(0.7 * i * b);
        vamas_test::FillCounts(*file->GetBlock(b), 0.0, 1.0, v);
    }
    EXPECT_TRUE(images::FactorAnalyseBlocks(reporter, file.get(), {0, 1, 2, 3}, -1, {2, 12, false}));
    // The line matches the processing text for code -1 with these settings: the complement 0, then
    // 12, then 2 factors.
    EXPECT_EQ(History(*file->GetBlock(3)), std::vector<std::string>{"PCA data NIPALS 0 12 2 NPL"});
    EXPECT_FALSE(images::FactorAnalyseBlocks(reporter, file.get(), {}, -1, {}));
}

}  // namespace
