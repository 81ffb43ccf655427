// Point arithmetic between the two tile blocks, the Hill equation and the
// proportion of a reference image.
#include "images/ImageArithmetic.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

TEST(ImageArithmetic, EachCodeWithGuardedPoints)
{
    const double nan = std::nan("");
    // The pairs cover two ordinary points, then a zero, a not-a-number, a negative and a tiny
    // second operand. The tiny one counts as zero: 2 / 1e-201 would be huge, but the division is
    // expected to leave 2. The negative one is calculated normally, as in (5 + 1) / -1 = -6 for
    // code 4.
    const std::vector<double> a = {6, 8, 4, 3, 5, 2};
    const std::vector<double> b = {2, 4, 0, nan, -1, 1e-201};
    struct Case {
        int code;
        std::vector<double> expected;
        const char* history;
    };
    // Code 9 stands for an unknown code, which falls back to the sum, in the values as well as in
    // the history line.
    const Case cases[] = {
        {0, {8, 12, 4, 3, 4, 2}, "calc Image Processing: vb0 + vb1"},
        {1, {4, 4, 4, 3, 6, 2}, "calc Image Processing: vb0 - vb1"},
        // Where b is zero or not a number a keeps its value, also in a product.
        {2, {12, 32, 4, 3, -5, 2}, "calc Image Processing: vb0 x vb1"},
        {3, {3, 2, 4, 3, -5, 2}, "calc Image Processing: vb0 / vb1"},
        {4, {2, 1, 4, 3, -6, 2}, "calc Image Processing: (vb0 - vb1)/ vb1"},
        {9, {8, 12, 4, 3, 4, 2}, "calc Image Processing: vb0 + vb1"},
    };
    for (const Case& c : cases) {
        // A new file for each code keeps the results and history lines of one operation out of the
        // next.
        auto file = MakeImageFile({{3, 2, a}, {3, 2, b}});
        const images::CInPlaceResult r = images::ImageArithmetic(file.get(), {0, 1}, c.code);
        EXPECT_TRUE(r.changed) << c.code;
        EXPECT_EQ(Values(*file->GetBlock(0)), c.expected) << c.code;
        EXPECT_EQ(History(*file->GetBlock(0)), std::vector<std::string>{c.history});
        // The result goes into the first block of the tile; the second is just read and gets no
        // history line.
        EXPECT_TRUE(History(*file->GetBlock(1)).empty());
        // The operation must keep the original data, so that it can be undone.
        file->GetBlock(0)->RestoreOriginalData();
        EXPECT_EQ(Values(*file->GetBlock(0)), a);
    }
}

TEST(ImageArithmetic, HillEquation)
{
    auto file = MakeImageFile({{2, 2, {1, 3, 0, 2}}, {2, 2, {1, 1, 1, -1}}});
    // The angle is in degrees: cos(60) = 0.5, so the factor is 2.5 x 0.5 = 1.25. Point 1 then
    // gives 1.25 ln(1 + 3 / 1) = 1.25 ln 4. Unlike the other operations, a point that cannot be
    // calculated becomes 0 and does not keep its old value.
    images::CHillParameters hill{2.5, 60.0};
    ASSERT_TRUE(images::ImageArithmetic(file.get(), {0, 1}, images::kImageHill, hill).changed);
    // L cos(theta) ln(1 + a / b), 0 where a or b is not positive.
    ExpectNear(Values(*file->GetBlock(0)), {1.25 * std::log(2.0), 1.25 * std::log(4.0), 0, 0}, 1e-12);
    EXPECT_EQ(History(*file->GetBlock(0))[0], "calc Image Processing: 2.5 * cos (60) log(1 + vb0 / vb1)");
}

TEST(ImageArithmetic, AllVariablesButTheIrregularAbscissa)
{
    auto file = MakeImageFile({{2, 1, {1, 2}}, {2, 1, {10, 20}}});
    for (int i = 0; i < 2; ++i) {
        CVamasBlock& block = *file->GetBlock(i);
        // The number of variables is set before the allocation so that both get room for two
        // points. The first variable is then filled again with the values the file was made with.
        block.SetNumberOfCorrespondingVariables(2);
        block.AllocateOrdinates(2);
        double* v = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, v);
        v[0] = 1 + 9 * i, v[1] = 2 + 18 * i;
        block.GetOrdinateArray(1, n, v);
        v[0] = 5, v[1] = 6;
    }
    ASSERT_TRUE(images::ImageArithmetic(file.get(), {0, 1}, images::kImageSum).changed);
    EXPECT_EQ(Values(*file->GetBlock(0), 0), (std::vector<double>{11, 22}));
    // The second variable is added as well: 5 + 5 and 6 + 6.
    EXPECT_EQ(Values(*file->GetBlock(0), 1), (std::vector<double>{10, 12}));
}

TEST(ImageArithmetic, RefusalsChangeNothing)
{
    // Not two blocks: a refresh only.
    auto file = MakeImageFile({Img(3, 3), Img(3, 3), {2, 2, {0, 0, 0, 0}}, Img(2, 3)});
    // A tile with one block gives no pair to work on.
    images::CInPlaceResult r = images::ImageArithmetic(file.get(), {0}, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.refresh);
    // Mismatched sizes end silently.
    r = images::ImageArithmetic(file.get(), {0, 3}, 0);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.message.empty());
    EXPECT_FALSE(r.refresh);
    EXPECT_EQ(Values(*file->GetBlock(0)), TestImage(3, 3));
    EXPECT_TRUE(History(*file->GetBlock(0)).empty());
    // Division by an all-zero image runs and leaves a as it was.
    auto zero = MakeImageFile({{2, 2, {1, 2, 3, 4}}, {2, 2, {0, 0, 0, 0}}});
    // Both divisions run on the same file, so the second starts from the result of the first. They
    // report a change and add a history line each, although the guard for zero leaves the values
    // as they were.
    for (int code : {3, 4}) {
        r = images::ImageArithmetic(zero.get(), {0, 1}, code);
        EXPECT_TRUE(r.changed);
        EXPECT_TRUE(r.message.empty());
    }
    EXPECT_EQ(Values(*zero->GetBlock(0)), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(History(*zero->GetBlock(0)).size(), 2u);
    // Block 9 does not exist in this file of four, and the call must return without a change.
    EXPECT_FALSE(images::ImageArithmetic(file.get(), {0, 9}, 0).changed);
}

TEST(ImageArithmetic, AnyTwoBlocksOfEqualCountsPointByPoint)
{
    // Equal pixel counts in other shapes, and a block shown twice in the tile.
    auto shapes = MakeImageFile({{4, 1, {1, 2, 3, 4}}, {2, 2, {10, 20, 30, 40}}});
    // The number of points decides, not the shape: 4 x 1 and 2 x 2 both hold four, paired in
    // storage order.
    images::CInPlaceResult r = images::ImageArithmetic(shapes.get(), {0, 1}, images::kImageSum);
    EXPECT_TRUE(r.changed);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(Values(*shapes->GetBlock(0)), (std::vector<double>{11, 22, 33, 44}));
    // The block is both operands and the result, so each point must be read before it is
    // overwritten: 10 x 10 = 100. The sum before this left block 1 as it was.
    r = images::ImageArithmetic(shapes.get(), {1, 1}, images::kImageProduct);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(Values(*shapes->GetBlock(1)), (std::vector<double>{100, 400, 900, 1600}));
    EXPECT_EQ(History(*shapes->GetBlock(1)), std::vector<std::string>{"calc Image Processing: vb1 x vb1"});
}

TEST(ImageProportion, SharesTheReferenceByPositiveValues)
{
    // At point 0 the shares are 1 and 3, so the reference value of 10 is split into 10 x 1/4 = 2.5
    // and 10 x 3/4 = 7.5. At the other two points neither selected image is positive; both results
    // are 0, which also avoids a division by zero.
    auto file = MakeImageFile({{3, 1, {10, 5, 8}}, {3, 1, {1, 0, -1}}, {3, 1, {3, -2, -4}}, Img(2, 2)});
    const images::CInPlaceResult r = images::ImageProportion(file.get(), {0}, {1, 2});
    ASSERT_TRUE(r.changed);
    EXPECT_EQ(Values(*file->GetBlock(1)), (std::vector<double>{2.5, 0, 0}));
    EXPECT_EQ(Values(*file->GetBlock(2)), (std::vector<double>{7.5, 0, 0}));
    EXPECT_EQ(History(*file->GetBlock(2))[0], "calc Image Processing: proportion vb0");
    struct Case {
        std::vector<int> tile;
        std::vector<int> selected;
        const char* message;
    };
    // The refusals are a second image in the tile, a single selected image, images of 3 and 4
    // pixels, and a selection that includes the reference itself.
    const Case refused[] = {
        {{0, 1}, {1, 2}, "Please enter one and only one image in the Active Tile."},
        {{0}, {1}, "Please select two or more images in the Browser."},
        {{0}, {1, 3}, "Images must have the same number of pixels."},
        {{0}, {1, 0}, "Please deselect the VAMAS Block displayed in the Active Tile."},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(images::ImageProportion(file.get(), c.tile, c.selected).message, c.message);
        // The file still holds the result of the successful call, so 2.5 shows that a refused call
        // did not touch it.
        EXPECT_EQ(Values(*file->GetBlock(1)), (std::vector<double>{2.5, 0, 0}));
    }
}

}  // namespace
