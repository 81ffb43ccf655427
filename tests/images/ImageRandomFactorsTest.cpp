// Random mixtures and randomised / subspace iterative SVD of image sets;
// singular values from the factor_svd() part of
// tests/tools/image_ops_reference.py (numpy.linalg.svd).
#include "images/ImageRandomMixes.h"
#include "images/ImageSubspaceSVD.h"

#include "ImageTestSupport.h"

#include <algorithm>

namespace {

using namespace images_test;

// Checks random mixtures and iterated decompositions through properties that hold for any draw:
// unit length, positive weights, orthogonality and singular values. Dot supplies the lengths and
// angles; it runs over the size of its first vector, so the second must be at least as long.
// Mixing unit images makes the weights readable from the output pixels, while the decompositions
// are judged by the lengths of their output vectors. Refused calls must add no document.
double Dot(const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// Three images of four pixels: image m is 1 at pixel m, so that a result's
// first three values are its weights.
std::unique_ptr<CVamasFile> UnitImages()
{
    return MakeImageFile({{2, 2, {1, 0, 0, 0}}, {2, 2, {0, 1, 0, 0}}, {2, 2, {0, 0, 1, 0}}});
}

TEST(ImageRandomMixes, NormalisedPositiveWeights)
{
    for (bool projection : {false, true}) {
        auto file = UnitImages();
        file->GetBlock(1)->SetBlockIdentifier("Fe");
        Documents docs;
        ASSERT_TRUE(projection ? images::RandomProjectionImages(Source(*file, docs), {0, 1, 2})
                               : images::RandomMixImages(Source(*file, docs), {0, 1, 2}));
        EXPECT_EQ(docs.titles[0], projection ? "sample_Randomx2" : "sample_Random");
        const CVamasFile& out = docs.Last();
        ASSERT_EQ(out.GetNumberOfBlocks(), 3);
        EXPECT_EQ(out.GetBlock(1)->GetBlockIdentifier(), projection ? "Fe randomx2" : "Fe random");
        EXPECT_EQ(out.GetBlock(1)->GetNumberOfScans(), 1);
        std::vector<double> previous;
        for (int j = 0; j < 3; ++j) {
            const std::vector<double> w = Values(*out.GetBlock(j));
            EXPECT_NEAR(Dot(w, w), 1.0, 1e-12);
            // The fourth pixel is 0 in all three inputs, so a weighted sum cannot put anything
            // else there.
            EXPECT_EQ(w[3], 0.0);
            const double low = *std::min_element(w.begin(), w.begin() + 3);
            const double high = *std::max_element(w.begin(), w.begin() + 3);
            EXPECT_GT(low, 0.0);
            // The weights stay within a factor of 3, so no image vanishes from a mix. For example,
            // (1, 2, 2) / 3 has length 1 and ratio 2.
            EXPECT_LT(high / low, 3.0);
            // Here previous is still empty for the first output; from the second on, a repeated
            // set of weights fails.
            EXPECT_NE(w, previous);
            previous = w;
        }
        ExpectNear(Values(*file->GetBlock(0)), {1, 0, 0, 0}, 0.0);
    }
}

TEST(ImageRandomMixes, OneImageAndRefusals)
{
    auto file = MakeImageFile({Img(3, 2), Img(3, 2), Img(2, 2)});
    Documents docs;
    ASSERT_TRUE(images::RandomMixImages(Source(*file, docs), {0}));
    // A single positive weight of unit length can only be 1, so the mix is the image itself.
    ExpectNear(Values(*docs.Last().GetBlock(0)), TestImage(3, 2), 1e-12);
    EXPECT_FALSE(images::RandomMixImages(Source(*file, docs), {0, 2}));
    EXPECT_FALSE(images::RandomProjectionImages(Source(*file, docs), {0, 5}));
    // Blocks 0 and 1 agree in size, which leaves the zero scan count as the reason to refuse.
    file->GetBlock(1)->SetNumberOfScans(0);
    EXPECT_FALSE(images::RandomProjectionImages(Source(*file, docs), {0, 1}));
    EXPECT_EQ(docs.files.size(), 1u);
}

TEST(ImageSubspaceSVD, FullRankGivesTheSingularValues)
{
    const std::vector<double> expected = {32.62727509675272, 11.981851719925439, 8.345426838846533};
    for (bool random : {false, true}) {
        // The shapes differ but each image has 12 pixels, which is enough for them to be combined.
        // Three images have at most three components, so 5 as the last argument still gives three
        // blocks.
        auto file = MakeImageFile({Img(4, 3), Img(3, 4), Img(6, 2)});
        Documents docs;
        const auto source = Source(*file, docs);
        ASSERT_TRUE(random ? images::RandomisedIterativeSVDImages(source, {0, 1, 2}, 5)
                           : images::SubspaceIterativeSVDImages(source, {0, 1, 2}, 3));
        EXPECT_EQ(docs.titles[0], random ? "sample_randISVD" : "sample_subspaceISVD");
        const CVamasFile& out = docs.Last();
        ASSERT_EQ(out.GetNumberOfBlocks(), 3);
        std::vector<double> norms;
        for (int i = 0; i < 3; ++i) {
            const std::vector<double> v = Values(*out.GetBlock(i));
            // An output is a unit vector times its singular value, so its length is that value.
            norms.push_back(std::sqrt(Dot(v, v)));
            for (int j = 0; j < i; ++j)
                EXPECT_NEAR(Dot(v, Values(*out.GetBlock(j))), 0.0, 1e-6);
            std::vector<std::string> comments;
            out.GetBlock(i)->GetCommentLines(comments);
            EXPECT_EQ(comments.back(), "Rand iSVD [Total 0 Mins] [Total 0 Secs]");
        }
        // Sorting through reverse iterators puts the largest first, as in expected, whatever the
        // block order.
        std::sort(norms.rbegin(), norms.rend());
        ExpectNear(norms, expected, 1e-6);
        EXPECT_EQ(out.GetBlock(0)->GetBlockIdentifier(), random ? "Image 0 rand_iSVD" : "Image 0 subspace_iSVD");
    }
}

TEST(ImageSubspaceSVD, GroupSumsAndRefusals)
{
    std::vector<std::vector<double>> data(10, std::vector<double>(2));
    std::vector<const double*> inputs;
    for (int m = 0; m < 10; ++m) {
        // Pixel 0 holds a power of two, so a sum shows which images went in; pixel 1 counts them.
        data[m] = {double(1 << m), 1.0};
        inputs.push_back(data[m].data());
    }
    std::vector<std::vector<double>> start;
    images::GroupSumStartVectors(inputs, 3, 2, start);
    // 10 / 3 gives groups of 3, and the last also takes the remainder: 1 + 2 + 4 = 7, 8 + 16 + 32
    // = 56, 64 + 128 + 256 + 512 = 960.
    EXPECT_EQ(start, (std::vector<std::vector<double>>{{7, 3}, {56, 3}, {960, 4}}));
    inputs.resize(5);
    images::GroupSumStartVectors(inputs, 4, 2, start);
    // 5 / 4 gives groups of 1, with images 3 and 4 in the last: 8 + 16 = 24. Vectors from the call
    // before must be replaced.
    EXPECT_EQ(start, (std::vector<std::vector<double>>{{1, 1}, {2, 1}, {4, 1}, {24, 2}}));

    auto file = MakeImageFile({Img(4, 3), Img(3, 4), Img(5, 3)});
    Documents docs;
    EXPECT_FALSE(images::SubspaceIterativeSVDImages(Source(*file, docs), {0, 1}, 1));
    EXPECT_FALSE(images::SubspaceIterativeSVDImages(Source(*file, docs), {0}, 3));
    EXPECT_FALSE(images::RandomisedIterativeSVDImages(Source(*file, docs), {0, 1, 2}, 2));
    EXPECT_TRUE(docs.files.empty());
    // The same images twice: the same subspace result.
    ASSERT_TRUE(images::SubspaceIterativeSVDImages(Source(*file, docs), {0, 1}, 2));
    ASSERT_TRUE(images::SubspaceIterativeSVDImages(Source(*file, docs), {0, 1}, 2));
    // Exact equality leaves no room for random start values in the subspace form.
    EXPECT_EQ(Values(*docs.files[0]->GetBlock(1)), Values(*docs.files[1]->GetBlock(1)));
}

}  // namespace
