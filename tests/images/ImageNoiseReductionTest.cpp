// 3 x 3 neighbourhood noise reduction; references from the maf() part of
// tests/tools/image_ops_reference.py (numpy.linalg.svd).
#include "images/ImageNoiseReduction.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

TEST(ImageNoiseReduction, AgreesWithNumpyAndKeepsTheBorder)
{
    const std::vector<double> expected_7x6 = {
        0.0, 7.5, 4.0, 11.5, 8.0, 4.5, 12.0, 1.75, 4.709628416118189, 6.225556318950899, 7.5812465841328756,
        7.656282542369857, 7.565970690217599, 2.75, 3.0, 4.754870276222182, 4.829906234459164, 6.132621847157754,
        6.6339875593930016, 6.487579676253916, 4.0, 3.75, 2.7783860446708935, 3.2797517569061396,
        4.795679659738852, 6.151369924920827, 6.226405883157808, 4.75, 4.0, 1.7261392393663568,
        2.2692746278578007, 2.3443105860947813, 3.6470261987933723, 4.148391911028618, 5.0, 3.75, 0.25, -3.25,
        4.25, 0.75, -2.75, 4.75};
    const std::vector<double> expected_6x8 = {
        0.0, 7.5, 4.0, 11.5, 8.0, 4.5, 1.75, 3.733142088261819, 4.561635691341259, 6.035400590748639,
        5.675250192822375, 6.25, 3.0, 3.844912569770316, 3.4847621718440522, 4.7748965025312735,
        5.185438512652018, 7.5, 3.75, 2.1796546542897803, 2.5901966644105263, 3.41869026748997,
        4.892455166897346, 8.25, 4.0, 1.1715381504729294, 1.8924594913926838, 1.532309093466421,
        2.8224434241536422, 8.5, 3.75, -1.0148799209661092, -0.5823060786141891, -0.17176406849344344,
        0.6567295345859999, -2.75, -8.0, -2.4439131212270575, -2.399930236957379, -1.6790088960376242,
        -2.039159293963888, -3.5, -9.25, -1.75, -5.25, -8.75, -1.25, -4.75};
    // Images of different sizes, each with its own decomposition.
    auto file = MakeImageFile({Img(7, 6), Img(6, 8)});
    ASSERT_EQ(images::MAFNoiseReduceImages(file.get(), {0, 1}), 1);
    ExpectNear(Values(*file->GetBlock(0)), expected_7x6, 1e-9);
    ExpectNear(Values(*file->GetBlock(1)), expected_6x8, 1e-9);
    EXPECT_EQ(History(*file->GetBlock(0)), std::vector<std::string>{"calc MAF Noise Reduced Image x9"});

    // A second pass keeps the values from before the first for restoring.
    ASSERT_EQ(images::MAFNoiseReduceImages(file.get(), {0}), 1);
    EXPECT_EQ(History(*file->GetBlock(0)).size(), 2u);
    file->GetBlock(0)->RestoreOriginalData();
    ExpectNear(Values(*file->GetBlock(0)), TestImage(7, 6), 0.0);
}

TEST(ImageNoiseReduction, ConstantAndZeroImages)
{
    auto file = MakeImageFile({{6, 6, std::vector<double>(36, 3.5)}, {7, 6, std::vector<double>(42, 0.0)}});
    ASSERT_EQ(images::MAFNoiseReduceImages(file.get(), {0, 1}), 1);
    ExpectNear(Values(*file->GetBlock(0)), std::vector<double>(36, 3.5), 1e-9);
    ExpectNear(Values(*file->GetBlock(1)), std::vector<double>(42, 0.0), 0.0);
}

TEST(ImageNoiseReduction, RefusesWithNothingChanged)
{
    struct Case {
        const char* what;
        std::vector<int> blocks;
        int mode;
    };
    const Case cases[] = {
        {"too narrow an image after a good one", {0, 1}, 2},
        {"a missing block between good ones", {0, 7, 2}, 2},
        {"no image set", {0, 2}, 0},
        {"no blocks", {}, 2},
    };
    for (const Case& c : cases) {
        auto file = MakeImageFile({Img(6, 6), Img(5, 40), Img(7, 7)});
        file->GetExperiment().SetExperimentMode(c.mode);
        EXPECT_EQ(images::MAFNoiseReduceImages(file.get(), c.blocks), 0) << c.what;
        for (int b = 0; b < 3; ++b) {
            EXPECT_TRUE(History(*file->GetBlock(b)).empty()) << c.what;
            int w = 0;
            int h = 0;
            file->GetBlock(b)->GetImageDimensions(w, h);
            ExpectNear(Values(*file->GetBlock(b)), TestImage(w, h), 0.0);
        }
    }
    EXPECT_EQ(images::MAFNoiseReduceImages(nullptr, {0}), 0);
}

}  // namespace
