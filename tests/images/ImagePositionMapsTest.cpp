// Maps from spectra at stage positions: position layouts, grid sizing and
// painting (the grid rules worked by hand: floor(n (X - min) / extent + 0.5)).
#include "images/ImagePositionMaps.h"

#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "quant/QuantRegion.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;
using images::PositionLayout;

std::unique_ptr<CVamasFile> Spectra(const std::vector<std::vector<std::string>>& comments)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(0);
    file->SetNumberOfBlocks(static_cast<int>(comments.size()));
    for (std::size_t i = 0; i < comments.size(); ++i) {
        CVamasBlock& block = *file->GetBlock(static_cast<int>(i));
        vamas_test::FillCounts(block, 280.0, 0.5, std::vector<double>(8, 10.0));
        for (const std::string& line : comments[i])
            block.AddCommentLine(line);
    }
    return file;
}

// A region named `name` tagged "block": its block index is painted.
void ImagePositionMapsAddRegion(CVamasBlock& block, const std::string& name)
{
    CQuantRegion region;
    region.SetName(name);
    region.SetTag("block");
    block.AddRegion(region);
}

TEST(ImagePositionMaps, PositionLayouts)
{
    struct Case {
        PositionLayout layout;
        std::string line;
        bool found;
        double x;
        double y;
    };
    const Case cases[] = {
        {PositionLayout::StageRadiusAngle, "Stage coordinates:x=3,y=4,z=1,r=90", true, 0.0, -5.0},
        {PositionLayout::StageRadiusAngle, "Stage coordinates:x=0,y=5,z=1,r=0", true, 5.0, 0.0},
        {PositionLayout::StageXY, "Stage coordinates:x=3,y=4,z=1,r=90", true, 3.0, -4.0},
        {PositionLayout::StageXY, "Stage coordinates:x=3,y=4", false, 0, 0},
        {PositionLayout::FoVPosition, "FoV Position [ 1500 ,-250 ] um", true, 1.5, -0.25},
        {PositionLayout::FoVPosition, "Stage FoV Position [ 1500 ,-250 ] um", false, 0, 0},
        {PositionLayout::BracketXY, "Stage X Y [ 200 , 300 ]", true, 0.2, 0.3},
        {PositionLayout::BracketXY, "Point [ 200 , 300 ]", true, 0.2, 0.3},
        {PositionLayout::PositionText, "( 0.001 m , 0.002 m , 0 m )  Angle: 0", true, 1.0, -2.0},
        {PositionLayout::PositionText, "Description : ( 4 , 5 , 6 )", true, 4.0, -5.0},
        {PositionLayout::PositionText, "( 0.001 m )  Angle: 0", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto file = Spectra({{"other", c.line}});
        images::CStagePoint p;
        ASSERT_EQ(images::ReadStagePosition(*file->GetBlock(0), c.layout, p), c.found) << c.line;
        if (c.found) {
            EXPECT_NEAR(p.x, c.x, 1e-12) << c.line;
            EXPECT_NEAR(p.y, c.y, 1e-12) << c.line;
        }
    }
}

TEST(ImagePositionMaps, GridAndPainting)
{
    // Nine spectra over 2 mm in X and 1 mm in Y: base 32, 32 x 16.
    std::vector<std::vector<std::string>> comments;
    for (int i = 0; i < 9; ++i)
        comments.push_back({qx::Format("FoV Position [ %d ,%d ] um", 250 * (i % 3) * 4, 500 * (i / 3))});
    auto file = Spectra(comments);
    for (int i = 0; i < 9; ++i)
        ImagePositionMapsAddRegion(*file->GetBlock(i), i == 4 ? "O 1s" : "C 1s");
    // A component of the same name shares the map.
    CComponent c;
    c.SetName("C 1s");
    c.SetTag("block");
    file->GetBlock(8)->GetComponents().push_back(c);
    Documents docs;
    ASSERT_TRUE(images::CreatePositionMaps(6, 0, Source(*file, docs), {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(docs.titles, std::vector<std::string>{"sample_image"});
    const CVamasFile& out = docs.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 2);
    EXPECT_EQ(out.GetBlock(0)->GetBlockIdentifier(), "C 1s");
    EXPECT_EQ(out.GetBlock(1)->GetBlockIdentifier(), "O 1s");
    ExpectSize(*out.GetBlock(0), 32, 16);
    // X from -0.1 to 2.1, Y from -0.05 to 1.05.
    auto pixel = [](double x, double y) {
        const int c = static_cast<int>(std::floor(32 * (x + 0.1) / 2.2 + 0.5));
        const int r = static_cast<int>(std::floor(16 * (y + 0.05) / 1.1 + 0.5));
        return r * 32 + c;
    };
    const std::vector<double> carbon = Values(*out.GetBlock(0));
    const std::vector<double> oxygen = Values(*out.GetBlock(1));
    EXPECT_EQ(carbon[pixel(1.0, 0.5)], 0.0);
    EXPECT_EQ(oxygen[pixel(1.0, 0.5)], 4.0);
    EXPECT_EQ(carbon[pixel(2.0, 0.0)], 2.0);
    EXPECT_EQ(carbon[pixel(2.0, 1.0)], 8.0);
    double total = 0.0;
    for (double v : carbon)
        total += v;
    EXPECT_EQ(total, 1 + 2 + 3 + 5 + 6 + 7 + 8);
    std::vector<std::string> lines;
    out.GetBlock(0)->GetCommentLines(lines);
    EXPECT_EQ(lines.front(), "( -0.001 m , -0.0005 m , 0 m ) Angle: 0");
}

TEST(ImagePositionMaps, PixelIndicesAndOneLine)
{
    // Pixel columns 0..9 and rows 0..4 give a 10 x 5 map; column 3, row 1
    // lands at row 3.
    std::vector<std::vector<std::string>> comments;
    for (int i = 0; i < 4; ++i) {
        const int column = i == 0 ? 9 : i == 1 ? 0 : 3;
        const int row = i == 0 ? 4 : i == 1 ? 0 : 1;
        comments.push_back({qx::Format("( %g m , %g m , 0 m )  Angle: 0 Pixel ( %d , %d )", 0.001 * (i + 1),
                                       0.0005 * (i * i), column, row)});
    }
    comments.pop_back();
    auto file = Spectra(comments);
    for (int i = 0; i < 3; ++i)
        ImagePositionMapsAddRegion(*file->GetBlock(i), "Si 2p");
    Documents docs;
    ASSERT_TRUE(images::CreatePositionMaps(5, 0, Source(*file, docs), {0, 1, 2}));
    ExpectSize(*docs.Last().GetBlock(0), 10, 5);
    EXPECT_EQ(Values(*docs.Last().GetBlock(0))[3 * 10 + 3], 2.0);

    // Ten spectra along one line in Y: 3 columns and 32 rows, all in column 2.
    comments.clear();
    for (int i = 0; i < 10; ++i)
        comments.push_back({qx::Format("Stage coordinates:x=1,y=%d,z=0,r=0", i)});
    file = Spectra(comments);
    for (int i = 0; i < 10; ++i)
        ImagePositionMapsAddRegion(*file->GetBlock(i), "Fe 2p");
    std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(images::CreatePositionMaps(3, 0, Source(*file, docs), all));
    ExpectSize(*docs.Last().GetBlock(0), 3, 32);
    const std::vector<double> v = Values(*docs.Last().GetBlock(0));
    int painted = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] > 0) {
            EXPECT_EQ(i % 3, 2u);
            ++painted;
        }
    EXPECT_EQ(painted, 9);  // block 0 paints 0, which never lands
}

TEST(ImagePositionMaps, SpectraAtOnePositionShareItsPixel)
{
    // The C 1s and O 1s spectra of three points, listed point by point, and
    // a spectrum whose position is not a number, which is left out.
    std::vector<std::vector<std::string>> comments;
    for (int point = 0; point < 3; ++point)
        for (int k = 0; k < 2; ++k)
            comments.push_back({qx::Format("Stage coordinates:x=%d,y=%d,z=0,r=0", point, point % 2)});
    comments.push_back({"Stage coordinates:x=nan,y=1,z=0,r=0"});
    auto file = Spectra(comments);
    auto peak = [](const std::string& name, double area) {
        CComponent c;
        c.SetName(name);
        c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
        return c;
    };
    const double areas[] = {10, 20, 30, 40, 50, 60, 70};
    for (int i = 0; i < 7; ++i)
        file->GetBlock(i)->GetComponents().push_back(peak(i % 2 == 0 ? "C 1s" : "O 1s", areas[i]));
    // Two more C 1s peaks at point 1: intensities add while they exceed the
    // pixel; the smaller one is dropped.
    file->GetBlock(2)->GetComponents().push_back(peak("C 1s", 35.0));
    file->GetBlock(2)->GetComponents().push_back(peak("C 1s", 5.0));
    Documents docs;
    ASSERT_TRUE(images::CreatePositionMaps(3, 0, Source(*file, docs), {0, 1, 2, 3, 4, 5, 6}));
    const CVamasFile& out = docs.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 2);
    // X over 0..2 and Y over -1..0 widened by 5 %: base 32, 32 x 16.
    ExpectSize(*out.GetBlock(0), 32, 16);
    auto pixel = [](double x, double y) {
        const int c = static_cast<int>(std::floor(32 * (x + 0.1) / 2.2 + 0.5));
        const int r = static_cast<int>(std::floor(16 * (y + 1.05) / 1.1 + 0.5));
        return r * 32 + c;
    };
    const std::vector<double> carbon = Values(*out.GetBlock(0));
    const std::vector<double> oxygen = Values(*out.GetBlock(1));
    EXPECT_EQ(carbon[pixel(0, 0)], 10.0);
    EXPECT_EQ(oxygen[pixel(0, 0)], 20.0);
    EXPECT_EQ(carbon[pixel(1, -1)], 30.0 + 35.0);
    EXPECT_EQ(oxygen[pixel(1, -1)], 40.0);
    EXPECT_EQ(carbon[pixel(2, 0)], 50.0);
    EXPECT_EQ(oxygen[pixel(2, 0)], 60.0);
    double total = 0.0;
    for (double v : carbon)
        total += v;
    EXPECT_EQ(total, 10.0 + 65.0 + 50.0);
}

TEST(ImagePositionMaps, Refusals)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> comments;
        bool regions;
        int mode;
    };
    const Case cases[] = {
        {"no region or component", {{"Stage coordinates:x=1,y=1,z=0,r=0"}, {"Stage coordinates:x=2,y=1,z=0,r=0"}}, false, 3},
        {"no readable position", {{"nothing"}, {"nothing"}}, true, 3},
        {"positions that are not numbers", {{"Stage coordinates:x=nan,y=1,z=0,r=0"}, {"Stage coordinates:x=inf,y=2,z=0,r=0"}}, true, 3},
        {"every spectrum at one position", {{"Stage coordinates:x=1,y=1,z=0,r=0"}, {"Stage coordinates:x=1,y=1,z=0,r=0"}}, true, 3},
        {"an unknown mode", {{"Stage coordinates:x=1,y=1,z=0,r=0"}, {"Stage coordinates:x=2,y=1,z=0,r=0"}}, true, 9},
        {"a band too thin for one row", {{"Stage coordinates:x=0,y=0,z=0,r=0"}, {"Stage coordinates:x=100,y=0.5,z=0,r=0"}}, true, 3},
    };
    for (const Case& c : cases) {
        auto file = Spectra(c.comments);
        std::vector<int> blocks;
        for (int i = 0; i < file->GetNumberOfBlocks(); ++i) {
            blocks.push_back(i);
            if (c.regions)
                ImagePositionMapsAddRegion(*file->GetBlock(i), "C 1s");
        }
        Documents docs;
        EXPECT_FALSE(images::CreatePositionMaps(c.mode, 0, Source(*file, docs), blocks)) << c.what;
        EXPECT_TRUE(docs.files.empty()) << c.what;
    }
}

}  // namespace

namespace {

TEST(ImagePositionMaps, PositionTextMarkerAndRemarks)
{
    // Twelve spectra row by row, four X positions a row: only the first
    // carries a parenthesised line, marked "PHI_AES"; the others give their
    // place in the description form, so the marker of that first line still
    // holds for them. A later remark in parentheses is no position line and
    // leaves the position read before it.
    std::vector<std::vector<std::string>> comments;
    for (int i = 0; i < 12; ++i) {
        const int column = i % 4;
        const int row = i / 4;
        comments.push_back({i == 0 ? std::string("( 0 m , 0 m , 0 m )  Angle: 0 PHI_AES")
                                   : qx::Format("Description : ( %d , %d , 0 )", column, row),
                            "(remark) recorded by operator"});
    }
    auto file = Spectra(comments);
    std::vector<int> all;
    for (int i = 0; i < 12; ++i) {
        ImagePositionMapsAddRegion(*file->GetBlock(i), "N 1s");
        all.push_back(i);
    }
    images::CStagePoint p;
    ASSERT_TRUE(images::ReadStagePosition(*file->GetBlock(5), PositionLayout::PositionText, p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, -1.0);
    Documents docs;
    ASSERT_TRUE(images::CreatePositionMaps(5, 0, Source(*file, docs), all));
    ExpectSize(*docs.Last().GetBlock(0), 4, 4);
    // X over -0.15..3.15 and Y over -2.1..0.1: block 5 at (1, -1) lands on
    // column floor(4 x 1.15 / 3.3 + 0.5) = 1 and row floor(4 x 1.1 / 2.2 + 0.5) = 2.
    EXPECT_EQ(Values(*docs.Last().GetBlock(0))[2 * 4 + 1], 5.0);
}

}  // namespace
