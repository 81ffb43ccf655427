// Smoothing, spike and outlier filters; references from
// tests/tools/image_ops_reference.py (scipy.ndimage, mode "nearest").
#include "images/ImageFilters.h"
#include "images/ImageKernels.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks filters that change image blocks in place: smoothing by code, and replacement of spikes
// and outliers by code and percentage. A call works through a list of block indices and returns
// whether values changed, whether the tiles need drawing again, and a message. Every filtered
// block gains a history line for each pass and can be restored to its original data. Expected
// smoothing values are compared for two images per call, so a run must carry on past the first.
TEST(ImageSmoothing, AgreesWithScipy)
{
    struct Case {
        int code;
        int width;
        int height;
        std::vector<double> expected;
    };
    // Code 2 smooths up to the edge by repeating border pixels. Code 1 changes only pixels at
    // least two in from each edge, here a 3 x 2 interior of the 7 x 6 image. Both give 4.3889 at
    // row 2, column 2.
    const Case cases[] = {
        {2, 5, 4, {3.0833333333333335, 4.416666666666667, 7.027777777777778, 7.194444444444444, 8.527777777777777,
                   2.861111111111111, 4.194444444444445, 5.583333333333333, 6.972222222222222, 8.305555555555555,
                   2.8888888888888893, 4.222222222222222, 4.388888888888889, 5.777777777777779, 5.88888888888889,
                   2.3333333333333335, 3.6666666666666665, 3.8333333333333335, 5.222222222222222, 4.111111111111112}},
        {1, 7, 6, {0.0,  7.5,  4.0,  11.5, 8.0,  4.5,  12.0, 1.75, 9.25, 5.75, 2.25, 9.75, 6.25, 2.75,
                   3.0,  -0.5, 4.388888888888889,  5.777777777777779, 5.9444444444444455, 7.5, 4.0,
                   3.75, 0.25, 2.694444444444444, 4.083333333333333, 5.472222222222222, 8.25, 4.75,
                   4.0,  0.5,  -3.0, 4.5,  1.0,  8.5,  5.0,  3.75, 0.25, -3.25, 4.25, 0.75, -2.75, 4.75}},
        {3, 5, 4, {4.586688850668058,  4.815237297704662,  5.183787071281556,  5.550792307720321,
                   5.776841862081626,  4.515918189258874,  4.736235483835412,  5.091448795603352,
                   5.4450948716688385, 5.662876776045324,  4.415825945772322,  4.624500990547481,
                   4.960850902564883,  5.2956013087457885, 5.501689073677259,  4.3450448039330904,
                   4.545486371183293,  4.868495865311176,  5.189882915275782,  5.387700317120928}},
    };
    for (const Case& c : cases) {
        auto file = MakeImageFile({Img(c.width, c.height), Img(c.width, c.height)});
        ASSERT_TRUE(images::FilterImages(file.get(), {0, 1}, c.code).changed);
        for (int b = 0; b < 2; ++b) {
            ExpectNear(Values(*file->GetBlock(b)), c.expected, 1e-12);
            EXPECT_EQ(History(*file->GetBlock(b)),
                      std::vector<std::string>{"calc Image Filter " + std::to_string(c.code)});
        }
    }
}

TEST(ImageSmoothing, SmallAndConstantImages)
{
    auto file = MakeImageFile({{1, 1, {4.0}}, {4, 4, std::vector<double>(16, 2.5)}, {3, 3, TestImage(3, 3)}});
    // The codes run one after another on the same blocks, which works because a single pixel and a
    // constant image must come out unchanged each time.
    for (int code : {1, 2, 3, 4}) {
        ASSERT_TRUE(images::FilterImages(file.get(), {0, 1}, code).changed);
        ExpectNear(Values(*file->GetBlock(0)), {4.0}, 1e-12);
        ExpectNear(Values(*file->GetBlock(1)), std::vector<double>(16, 2.5), 1e-12);
    }
    // The corner of a clamped 3 x 3 mean.
    const std::vector<double> v = TestImage(3, 3);
    ASSERT_TRUE(images::FilterImages(file.get(), {2}, 2).changed);
    // At the corner the repeated border makes the pixel itself count four times, its two side
    // neighbours twice each and the diagonal one once, nine weights in all.
    EXPECT_NEAR(Values(*file->GetBlock(2))[0], (4 * v[0] + 2 * v[1] + 2 * v[3] + v[4]) / 9, 1e-12);
}

TEST(ImageSmoothing, ABlockThatIsNoImageEndsTheRunSilently)
{
    auto file = MakeImageFile({Img(4, 4), Img(4, 4), Img(4, 4)});
    // Seven values cannot fill the 4 x 4 grid, so this block no longer counts as an image.
    vamas_test::FillBlock(*file->GetBlock(1), std::vector<double>(7, 1.0));
    // Blocks are checked one at a time as the run reaches them, not all beforehand, which is why
    // the run can end half done.
    const images::CInPlaceResult r = images::FilterImages(file.get(), {0, 1, 2}, 2);
    EXPECT_TRUE(r.message.empty());
    // The image before it is filtered, the one after it is not.
    EXPECT_TRUE(r.changed);
    EXPECT_NE(Values(*file->GetBlock(0)), TestImage(4, 4));
    EXPECT_EQ(History(*file->GetBlock(0)), std::vector<std::string>{"calc Image Filter 2"});
    EXPECT_TRUE(History(*file->GetBlock(1)).empty());
    EXPECT_EQ(Values(*file->GetBlock(2)), TestImage(4, 4));
    EXPECT_TRUE(History(*file->GetBlock(2)).empty());
    // The first block no image: nothing changes and nothing is drawn again.
    auto first = MakeImageFile({Img(4, 4), Img(4, 4)});
    vamas_test::FillBlock(*first->GetBlock(0), std::vector<double>(7, 1.0));
    const images::CInPlaceResult none = images::FilterImages(first.get(), {0, 1}, 2);
    EXPECT_FALSE(none.changed);
    EXPECT_FALSE(none.refresh);
    EXPECT_EQ(Values(*first->GetBlock(1)), TestImage(4, 4));
    // A run that did not stop draws the tiles again, also over an empty tile
    // or without a file.
    EXPECT_TRUE(images::FilterImages(first.get(), {}, 2).refresh);
    EXPECT_TRUE(images::FilterImageOutliers(nullptr, {0}, 5, 70.0).refresh);
}

// A 5 x 5 image of zeros with one value in the centre, index 12, so that its surroundings are
// perfectly even.
std::vector<double> Spiked(double value)
{
    std::vector<double> v(25, 0.0);
    v[12] = value;
    return v;
}

// Codes 4 and 6 replace only values that stick out upwards, so -100 survives them. Code 5 replaces
// spikes and dips alike. The replacement is 0, the level of the surroundings.
TEST(ImageOutliers, SpikesAndDipsByCode)
{
    struct Case {
        int code;
        double spike;
        double percent;
        double after;
    };
    const Case cases[] = {
        {6, 100, 70, 0}, {6, -100, 70, -100}, {5, 100, 70, 0}, {5, -100, 70, 0}, {4, 100, 70, 0}, {4, -100, 70, -100},
    };
    for (const Case& c : cases) {
        auto file = MakeImageFile({{5, 5, Spiked(c.spike)}});
        ASSERT_TRUE(images::FilterImageOutliers(file.get(), {0}, c.code, c.percent).changed);
        EXPECT_EQ(Values(*file->GetBlock(0))[12], c.after) << c.code << " " << c.spike;
    }
    // A constant image keeps its values.
    for (int code : {5, 6, 7}) {
        auto file = MakeImageFile({{4, 3, std::vector<double>(12, 3.0)}});
        images::FilterImageOutliers(file.get(), {0}, code, 70);
        EXPECT_EQ(Values(*file->GetBlock(0)), std::vector<double>(12, 3.0));
    }
}

TEST(ImageOutliers, FlatSurroundingsOnly)
{
    std::vector<double> flat(25, 10.0);
    flat[12] = 100.0;
    auto file = MakeImageFile({{5, 5, flat}});
    ASSERT_TRUE(images::FilterImageOutliers(file.get(), {0}, 7, 70).changed);
    // The centre takes the level of its neighbours, 10, and not 0.
    EXPECT_EQ(Values(*file->GetBlock(0))[12], 10.0);
    // f = 1 never replaces.
    auto strict = MakeImageFile({{5, 5, flat}});
    images::FilterImageOutliers(strict.get(), {0}, 7, 100);
    EXPECT_EQ(Values(*strict->GetBlock(0))[12], 100.0);
}

TEST(ImageOutliers, OutlierFilterAgreesWithScipy)
{
    std::vector<double> v = TestImage(5, 4);
    // A spike at row 1, column 2 and a dip at row 2, column 3 touch diagonally, so each is among
    // the neighbours of the other.
    v[1 * 5 + 2] = 60.0;
    v[2 * 5 + 3] = -30.0;
    auto file = MakeImageFile({{5, 4, v}});
    ASSERT_TRUE(images::FilterImageOutliers(file.get(), {0}, 5, 70).changed);
    // A replaced pixel becomes the mean of its eight neighbours, with the border repeated. The
    // spike turns into 11 / 8 = 1.375, pulled down by the dip, and the dip into 102.75 / 8 =
    // 12.84375, which still includes the 60. The means must therefore read the unfiltered values;
    // filtering in place would feed 1.375 into the second one.
    ExpectNear(Values(*file->GetBlock(0)),
               {3.46875, 7.5, 14.1875, 11.5, 8.0, 1.75, 9.25, 1.375, 2.25, 9.75, 3.0, 11.59375, 7.0, 12.84375, 11.0,
                3.75, 4.09375, 7.75, 4.25, 0.75},
               1e-12);
}

TEST(ImageOutliers, RepeatedPassesEachAddAHistoryLine)
{
    auto file = MakeImageFile({Img(5, 5), Img(5, 5)});
    ASSERT_TRUE(images::RepeatImageOutlierFilter(file.get(), {0, 1}, 5, 70, 5).changed);
    EXPECT_EQ(History(*file->GetBlock(1)), std::vector<std::string>(5, "calc Image Filter Outliers [70]"));
    auto once = MakeImageFile({Img(5, 5)});
    // A pass count of 0 still filters once and leaves one history line.
    images::RepeatImageOutlierFilter(once.get(), {0}, 4, 12.5, 0);
    EXPECT_EQ(History(*once->GetBlock(0)), std::vector<std::string>{"calc Image Filter Spikes [12.5]"});
    once->GetBlock(0)->RestoreOriginalData();
    // Restoring goes back to the counts from before the filter, not just to an intermediate state.
    EXPECT_EQ(Values(*once->GetBlock(0)), TestImage(5, 5));
}

}  // namespace
