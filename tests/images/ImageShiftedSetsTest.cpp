// Shifted image sets: crops as numpy slices a[dy:dy+h, dx:dx+w], and factor
// images that span the shifted copies of planes a + b x + c y.
#include "images/ImageShiftedSets.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Cuts the w x h window whose first pixel is (dx, dy), row by row. Nothing is checked here, so the
// caller must keep dx + w and dy + h within the grid.
std::vector<double> Crop(const Grid& g, int dx, int dy, int w, int h)
{
    std::vector<double> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(g.values[static_cast<std::size_t>(y + dy) * g.width + x + dx]);
    return out;
}

// The block returns its label through an argument; this wrapper lets the checks compare it in one
// expression.
std::string Label(const CVamasBlock& block)
{
    std::string label;
    block.GetTransitionLabel(label);
    return label;
}

TEST(ImageShiftedSets, FourCopiesShiftedByOnePixel)
{
    const Grid a = Img(4, 4);
    const Grid b = Img(6, 5);
    auto file = MakeImageFile({a, b});
    file->GetBlock(0)->SetTransitionLabel("C 1s");
    Documents docs;
    // The two images differ in size, which is allowed here: each loses one column and one row, 4 x
    // 4 to 3 x 3 and 6 x 5 to 5 x 4.
    ASSERT_EQ(images::MAFShiftImages(Source(*file, docs), {0, 1}), 1);
    EXPECT_EQ(docs.titles, std::vector<std::string>{"sample_shifted"});
    const CVamasFile& out = docs.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 8);
    // The copies of one image stay together, blocks 0 to 3 for the first and 4 to 7 for the
    // second, with the x shift changing fastest. The number behind the label is the place in this
    // order.
    const int shifts[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        ExpectSize(*out.GetBlock(k), 3, 3);
        ExpectNear(Values(*out.GetBlock(k)), Crop(a, shifts[k][0], shifts[k][1], 3, 3), 0.0);
        ExpectNear(Values(*out.GetBlock(4 + k)), Crop(b, shifts[k][0], shifts[k][1], 5, 4), 0.0);
        EXPECT_EQ(Label(*out.GetBlock(k)), "C 1s " + std::to_string(k));
    }
    // The source block must not gain a history entry from being copied.
    EXPECT_TRUE(History(*file->GetBlock(0)).empty());
}

TEST(ImageShiftedSets, NineCopiesShiftedByUpToTwoPixels)
{
    const Grid a = Img(5, 6);
    auto file = MakeImageFile({a, Img(7, 5)});
    file->GetBlock(0)->SetTransitionLabel("O 1s");
    Documents docs;
    ASSERT_EQ(images::MAFShiftImagesX9(Source(*file, docs), {0, 1}), 1);
    EXPECT_EQ(docs.titles, std::vector<std::string>{"sample_shifted"});
    const CVamasFile& out = docs.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 18);
    for (int k = 0; k < 9; ++k) {
        ExpectSize(*out.GetBlock(k), 3, 4);
        ExpectSize(*out.GetBlock(9 + k), 5, 3);
        // k % 3 is the shift in x and k / 3 that in y: copy 5 starts at (2, 1).
        ExpectNear(Values(*out.GetBlock(k)), Crop(a, k % 3, k / 3, 3, 4), 0.0);
        EXPECT_EQ(Label(*out.GetBlock(k)), "O 1s " + std::to_string(k));
    }
    // Images below 5 x 5 are refused.
    auto small = MakeImageFile({Img(5, 5), Img(4, 9)});
    // The first image is just large enough, but the 4-wide second one refuses the set. The count
    // of 1 below is the document of the earlier success.
    EXPECT_EQ(images::MAFShiftImagesX9(Source(*small, docs), {0, 1}), 0);
    EXPECT_EQ(docs.files.size(), 1u);
}

TEST(ImageShiftedSets, FactorImagesSpanTheShiftedCopies)
{
    // Planes: every shift of them stays in span{1, x, y}.
    const double coefficients[4][3] = {{1, 2, 0.5}, {3, -1, 2}, {0.5, 0.25, -1}, {2, 1, 1}};
    std::vector<Grid> grids;
    for (const auto& c : coefficients) {
        Grid g{10, 9, {}};
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 10; ++x)
                g.values.push_back(c[0] + c[1] * x + c[2] * y);
        grids.push_back(g);
    }
    auto file = MakeImageFile(grids);
    for (int b = 0; b < 4; ++b)
        file->GetBlock(b)->SetTransitionLabel("T" + std::to_string(b));
    Documents docs;
    // Three factors are calculated and two marked as used. The result holds the 3 factors first
    // and then the 4 images, 7 blocks in all.
    ASSERT_EQ(images::MAFShiftFactorImages(Source(*file, docs), {0, 1, 2, 3}, 3, 2), 1);
    const CVamasFile& out = docs.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 7);
    std::vector<std::vector<double>> factors;
    for (int k = 0; k < 3; ++k) {
        const CVamasBlock& f = *out.GetBlock(k);
        ExpectSize(f, 8, 7);
        EXPECT_EQ(Label(f), "AF : T" + std::to_string(k));
        std::vector<std::string> comments;
        f.GetCommentLines(comments);
        // Only the factors in use carry the comment, so the third has none. The text is compared
        // as a prefix, as more may follow it.
        EXPECT_EQ(comments.size(), k < 2 ? 1u : 0u);
        if (k < 2) {
            EXPECT_EQ(comments[0].rfind("MAF PCA AF Calculated = 3, AF Used = 2 [Total 0 Mins]", 0), 0u);
        }
        factors.push_back(Values(f));
    }
    // The images are cut to the window of the middle shift, (1, 1), so that they have the 8 x 7
    // size of the factors.
    for (int j = 0; j < 4; ++j)
        ExpectNear(Values(*out.GetBlock(3 + j)), Crop(grids[j], 1, 1, 8, 7), 0.0);

    // Orthonormal basis of span{1, x, y} on the 8 x 7 grid by Gram-Schmidt.
    std::vector<std::vector<double>> basis(3);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            basis[0].push_back(1.0);
            basis[1].push_back(x);
            basis[2].push_back(y);
        }
    auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
        double s = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            s += a[i] * b[i];
        return s;
    };
    // Each function loses its parts along the earlier ones before it is scaled to length 1. The
    // earlier ones must already have length 1, or d would not be the right amount to subtract.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < i; ++j) {
            const double d = dot(basis[i], basis[j]);
            for (std::size_t p = 0; p < basis[i].size(); ++p)
                basis[i][p] -= d * basis[j][p];
        }
        const double n = std::sqrt(dot(basis[i], basis[i]));
        for (double& v : basis[i])
            v /= n;
    }
    // Each factor lies in the span, and together they fill it.
    double gram[3][3];
    for (int k = 0; k < 3; ++k) {
        // What is left of the factor after its parts along the basis are removed; it must vanish
        // if the factor lies in the span.
        std::vector<double> rest = factors[k];
        const double norm = std::sqrt(dot(rest, rest));
        ASSERT_GT(norm, 0.0);
        for (int i = 0; i < 3; ++i) {
            const double d = dot(factors[k], basis[i]);
            // Dividing by the norm makes the determinant below independent of how the factors are
            // scaled. The check above keeps a zero factor from reaching this division.
            gram[k][i] = d / norm;
            for (std::size_t p = 0; p < rest.size(); ++p)
                rest[p] -= d * basis[i][p];
        }
        EXPECT_LT(std::sqrt(dot(rest, rest)), 1e-8 * norm) << "factor " << k;
    }
    // The rows have length 1, so the determinant is 1 or -1 for factors at right angles and 0 if
    // one depends on the others. The sign of a factor is arbitrary, hence the absolute value.
    const double det = gram[0][0] * (gram[1][1] * gram[2][2] - gram[1][2] * gram[2][1]) -
                       gram[0][1] * (gram[1][0] * gram[2][2] - gram[1][2] * gram[2][0]) +
                       gram[0][2] * (gram[1][0] * gram[2][1] - gram[1][1] * gram[2][0]);
    EXPECT_GT(std::fabs(det), 0.5);
}

TEST(ImageShiftedSets, RefusesUnsuitableSets)
{
    // `what` names the case in a failure message; `k` serves as both factor counts and is not used
    // when `factors` is false.
    struct Case {
        const char* what;
        std::vector<Grid> grids;
        bool factors;
        int k;
    };
    // In each row the first image is acceptable, so the refusal comes from the second image, from
    // the pair, or from the number of factors.
    const Case cases[] = {
        {"3 x 10 for one-pixel shifts", {Img(6, 6), Img(3, 10)}, false, 0},
        {"4 x 10 for two-pixel shifts", {Img(6, 6), Img(4, 10)}, true, 1},
        {"images of two sizes", {Img(6, 6), Img(7, 6)}, true, 1},
        {"more factors than images", {Img(6, 6), Img(6, 6)}, true, 3},
        {"no factor", {Img(6, 6), Img(6, 6)}, true, 0},
    };
    for (const Case& c : cases) {
        auto file = MakeImageFile(c.grids);
        Documents docs;
        const int done = c.factors ? images::MAFShiftFactorImages(Source(*file, docs), {0, 1}, c.k, c.k)
                                   : images::MAFShiftImages(Source(*file, docs), {0, 1});
        EXPECT_EQ(done, 0) << c.what;
        EXPECT_TRUE(docs.files.empty()) << c.what;
    }
    // K below the factors used is raised to them.
    auto file = MakeImageFile({Img(6, 6), Img(6, 6), Img(6, 6)});
    Documents docs;
    // One factor asked for but two in use gives 2 factors and 3 images, 5 blocks.
    ASSERT_EQ(images::MAFShiftFactorImages(Source(*file, docs), {0, 1, 2}, 1, 2), 1);
    EXPECT_EQ(docs.Last().GetNumberOfBlocks(), 5);
    // No factor in use: the factors are made, none carries the comment.
    ASSERT_EQ(images::MAFShiftFactorImages(Source(*file, docs), {0, 1, 2}, 2, 0), 1);
    ASSERT_EQ(docs.Last().GetNumberOfBlocks(), 5);
    std::vector<std::string> comments;
    docs.Last().GetBlock(0)->GetCommentLines(comments);
    EXPECT_TRUE(comments.empty());
}

}  // namespace
