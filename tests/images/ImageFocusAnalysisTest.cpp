// Focus analysis of aperture images; centroids and edges from
// tests/tools/image_focus_reference.py (scipy curve_fit of the erfc step
// model). Region results need the settings.
#include "images/ImageFocusAnalysis.h"

#include "platform/StringUtil.h"
#include "settings/Settings.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

double Edge(double t, double left, double right, double d)
{
    return 0.25 * std::erfc((left - t) / d) * std::erfc((t - right) / d);
}

// A 40 x 30 aperture with edges of width d over a level of 5.
Grid Aperture(double d)
{
    Grid g{40, 30, {}};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            g.values.push_back(100.0 * Edge(y, 8.3, 21.6, d) * Edge(x, 12.2, 27.4, d) + 5.0);
    return g;
}

std::vector<std::string> Comments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

TEST(ImageFocusAnalysis, EdgesOfTheHorizontalProfile)
{
    // A faint aperture (values below 1) fits as the bright one does.
    for (const double scale : {1.0, 1e-3}) {
        SCOPED_TRACE(scale);
        CScopedSettings settings;
        const Grid g = Aperture(2.5);
        std::vector<double> row(g.values.begin() + 14 * 40, g.values.begin() + 15 * 40);
        for (double& v : row)
            v *= scale;
        images::CEdgePair e;
        ASSERT_TRUE(images::FitProfileEdges(row, 1.0, 19.7313396354775, 39.0, 19.73 / 2.5, 20.27 / 2.5, e));
        EXPECT_NEAR(e.position[0], 12.199999149887983, 0.02);
        EXPECT_NEAR(e.position[1], 27.400003751796472, 0.02);
        EXPECT_NEAR(e.width[0], 2.4999985238238636, 0.02);
        EXPECT_NEAR(e.width[1], 2.4999934041433374, 0.02);
        EXPECT_NEAR(e.step[0], 94.93599546929836 * scale, 0.1 * scale);
        EXPECT_NEAR(e.step[1], 94.93588800162509 * scale, 0.1 * scale);
    }
}

TEST(ImageFocusAnalysis, CommentsAndOrder)
{
    CScopedSettings settings;
    auto file = MakeImageFile({Aperture(2.5), Aperture(1.0), Aperture(1.6)});
    file->GetBlock(0)->AddCommentLine("kept");
    std::vector<int> order;
    ASSERT_TRUE(images::OrderImagesByFocus(file.get(), {0, 1, 2}, order));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    // Twice: one analysis section, after the comment kept.
    ASSERT_TRUE(images::OrderImagesByFocus(file.get(), {0, 1, 2}, order));
    const std::vector<std::string> lines = Comments(*file->GetBlock(0));
    ASSERT_EQ(lines.size(), 1u + 1u + 4u * 4u + 1u);
    EXPECT_EQ(lines[0], "kept");
    double cx = 0.0;
    double cy = 0.0;
    ASSERT_EQ(qx::Scan(lines[1].c_str(), "Image Focus Centroid = %lg and %lg", &cx, &cy), 2);
    EXPECT_NEAR(cx, 19.731339635477504, 1e-4);
    EXPECT_NEAR(cy, 14.8470085915405, 1e-4);
    EXPECT_EQ(lines[2], "Linescan:");
    double diameter = 0.0;
    ASSERT_EQ(qx::Scan(lines[3].c_str(), "Horizontal: Diameter = %lg", &diameter), 1);
    EXPECT_NEAR(diameter, 15.2, 0.05);
    double w0 = 0.0;
    double w1 = 0.0;
    ASSERT_EQ(qx::Scan(lines[4].c_str(), "Horizontal: FWHM = %lg and %lg", &w0, &w1), 2);
    EXPECT_NEAR(w0, 2.4999985238238636, 0.02);
    EXPECT_NEAR(w1, 2.4999934041433374, 0.02);
    EXPECT_EQ(lines[5].rfind("Horizontal: Step-Size = ", 0), 0u);
    EXPECT_EQ(lines[6], "Linescan:");
    ASSERT_EQ(qx::Scan(lines[8].c_str(), "Vertical: FWHM = %lg and %lg", &w0, &w1), 2);
    EXPECT_NEAR(w0, 2.499982470005733, 0.02);
    EXPECT_NEAR(w1, 2.4998735766335796, 0.02);
    EXPECT_EQ(lines[11].rfind("Diagonal A: Diameter = ", 0), 0u);
    EXPECT_EQ(lines[15].rfind("Diagonal B: Diameter = ", 0), 0u);
    EXPECT_EQ(lines.back(), "Image Focus Information End");
}

TEST(ImageFocusAnalysis, SpotInACornerAndStops)
{
    CScopedSettings settings;
    // A spot near the corner: horizontal and vertical results only.
    Grid g{40, 30, {}};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            g.values.push_back(100.0 * Edge(y, 1.5, 5.5, 1.0) * Edge(x, 1.5, 6.5, 1.0) + 1.0);
    auto file = MakeImageFile({g, {2, 2, {0, 0, 0, 0}}, Aperture(1.0)});
    file->GetBlock(1)->AddCommentLine("Image Focus Centroid = 1 and 1");
    file->GetBlock(1)->AddCommentLine("old");
    std::vector<int> order;
    // The image of zeros stops the analysis before its comment is touched;
    // the image before it keeps its section, the one after is not analysed.
    EXPECT_FALSE(images::OrderImagesByFocus(file.get(), {0, 1, 2}, order));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(Comments(*file->GetBlock(0)).size(), 1u + 2u * 4u + 1u);
    EXPECT_EQ(Comments(*file->GetBlock(1)).size(), 2u);
    EXPECT_TRUE(Comments(*file->GetBlock(2)).empty());
    EXPECT_FALSE(images::OrderImagesByFocus(file.get(), {0, 9}, order));
    // An unclosed earlier section drops every line after it.
    file->GetBlock(2)->AddCommentLine("Image Focus Centroid = 1 and 1");
    file->GetBlock(2)->AddCommentLine("gone");
    ASSERT_TRUE(images::OrderImagesByFocus(file.get(), {2}, order));
    EXPECT_EQ(Comments(*file->GetBlock(2))[0].rfind("Image Focus Centroid = 19.7", 0), 0u);
}

TEST(ImageFocusAnalysis, EqualFocusValuesReverseTheSelection)
{
    CScopedSettings settings;
    auto file = MakeImageFile({Aperture(1.6), Aperture(1.6), Aperture(1.0)});
    std::vector<int> order;
    ASSERT_TRUE(images::OrderImagesByFocus(file.get(), {0, 1, 2}, order));
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(images::OrderImagesByFocus(file.get(), {}, order));
    EXPECT_FALSE(images::OrderImagesByFocus(nullptr, {0}, order));
}

}  // namespace
