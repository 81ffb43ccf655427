// Region images by browser column: both routes against a recording image
// maker, the result's name, comments and field of view, and the question
// about keeping the pixel spectra.
#include "images/RegionImagesByColumn.h"

#include "quant/QuantRegion.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// One image per region of the reference, labelled with the number of
// spectra it was given; null without regions.
class Maker : public images::IRegionImageMaker {
public:
    std::unique_ptr<CVamasFile> MakeRegionImages(CVamasBlock& reference, CVamasFile& spectra,
                                                 const std::vector<int>& blocks) override
    {
        // The call is recorded before the test for regions, so the tests also see calls that end
        // in null. The address kept here is only compared later, not followed.
        references.push_back(&reference);
        lists.push_back(blocks);
        // Reads the last listed spectrum block, so the list must not be empty. The count shows
        // whether the regions were put on the spectra themselves and not just on the reference.
        regions_on_last.push_back(spectra.GetBlock(blocks.back())->GetNumberOfRegions());
        if (reference.GetNumberOfRegions() == 0)
            return nullptr;
        std::vector<Grid> grids(static_cast<std::size_t>(reference.GetNumberOfRegions()), Img(3, 2));
        auto file = MakeImageFile(grids);
        // The label value is ten times the number of calls so far plus the image's index: the
        // first call gives 10, 11 and so on, the second 20, 21. Images of different columns
        // therefore stay distinguishable after a merge.
        for (int b = 0; b < file->GetNumberOfBlocks(); ++b)
            file->SetBlockLabelVariableValue(b, static_cast<double>(lists.size() * 10 + b));
        return file;
    }
    std::vector<const CVamasBlock*> references;
    std::vector<std::vector<int>> lists;
    std::vector<int> regions_on_last;
};

void RegionImagesByColumnAddRegion(CVamasBlock& block, double start, double end)
{
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    block.AddRegion(region);
}

// Six 3 x 2 images at 10 .. 15 in two columns of three.
std::unique_ptr<CVamasFile> ImageSet()
{
    // Image b has label value 10 + b, so the columns {0, 1, 2} and {3, 4, 5} used below cover 10
    // to 12 and 13 to 15. Region limits in the tests are given on this scale.
    auto file = MakeImageFile(std::vector<Grid>(6, Img(3, 2)));
    for (int b = 0; b < 6; ++b)
        file->SetBlockLabelVariableValue(b, 10.0 + b);
    file->SetPath("C:\\data\\set.vms");
    return file;
}

TEST(RegionImagesByColumn, Titles)
{
    // The odd rows fix the order of the cuts. In the third, the dot in the folder name ends the
    // text, leaving C:\my and so "my". In the last, a dot at the very start cuts nothing, so the
    // whole name stays.
    const std::pair<const char*, const char*> titles[] = {
        {"C:\\data\\set.vms", "set_r_images"},
        {"/home/me/set.vms", "set_r_images"},
        {"C:\\my.data\\set", "my_r_images"},
        {"set", "set_r_images"},
        {".vms", ".vms_r_images"},
    };
    for (const auto& [name, title] : titles)
        EXPECT_EQ(images::RegionImagesTitle(name), title) << name;
}

TEST(RegionImagesByColumn, ImageSetColumnsMergeIntoOneDocument)
{
    auto file = ImageSet();
    // One region on the first column's first image and two on the second column's make 1 + 2 = 3
    // region images in the merged result.
    RegionImagesByColumnAddRegion(*file->GetBlock(0), 10.5, 12.0);
    RegionImagesByColumnAddRegion(*file->GetBlock(3), 13.0, 14.5);
    RegionImagesByColumnAddRegion(*file->GetBlock(3), 14.0, 15.0);
    // Block 1 has no region of its own. It supplies the note and the field of view that the three
    // result images must take over.
    file->GetBlock(1)->AddCommentLine("reference note");
    file->GetBlock(1)->SetFieldOfView(250.0, 125.0);
    Documents docs;
    Maker maker;
    bool asked = false;
    images::CRegionImagesRequest request{Source(*file, docs), {1, 0}, {{0, 1, 2}, {3, 4, 5}}, 1, &maker,
                                         [&](int) { return asked = true; }};
    ASSERT_EQ(images::ImageSetRegionsToImagesByColumn(request), 1);
    // Region images were made, so there is no reason to ask about keeping the spectra.
    EXPECT_FALSE(asked);
    // Each column's pixel spectra (2 rows) took the column's regions.
    ASSERT_EQ(maker.lists.size(), 2u);
    // These indices count blocks of the converted pixel spectra, one per image row, and not blocks
    // of the source: a column of three 3 x 2 images becomes two blocks.
    EXPECT_EQ(maker.lists[0], (std::vector<int>{0, 1}));
    // The first column's spectra carry its one region and the second column's carry two, so the
    // regions of one column do not leak into the other.
    EXPECT_EQ(maker.regions_on_last, (std::vector<int>{1, 2}));
    ASSERT_EQ(docs.titles, std::vector<std::string>{"set_r_images"});
    const CVamasFile& result = docs.Last();
    EXPECT_EQ(result.GetFileName(), "set_r_images.vms");
    ASSERT_EQ(result.GetNumberOfBlocks(), 3);
    for (int b = 0; b < 3; ++b) {
        std::vector<std::string> comments;
        result.GetBlock(b)->GetCommentLines(comments);
        EXPECT_EQ(comments.back(), "reference note");
        double fx = 0.0, fy = 0.0;
        result.GetBlock(b)->GetFieldOfView(fx, fy);
        EXPECT_EQ(fx, 250.0);
        EXPECT_EQ(fy, 125.0);
    }
    // The source is only read.
    EXPECT_EQ(file->GetNumberOfBlocks(), 6);
    EXPECT_EQ(file->GetBlock(1)->GetNumberOfRegions(), 0);
}

TEST(RegionImagesByColumn, NoRegionsAsksToKeepTheSpectra)
{
    // Both answers count as a full run with result 1; the answer only decides whether the
    // converted spectra open as documents.
    for (const bool keep : {true, false}) {
        auto file = ImageSet();
        Documents docs;
        Maker maker;
        int asked = -1;
        images::CRegionImagesRequest request{Source(*file, docs), {0}, {{0, 1, 2}, {3, 4, 5}}, 0, &maker,
                                             [&](int count) {
                                                 asked = count;
                                                 return keep;
                                             }};
        ASSERT_EQ(images::ImageSetRegionsToImagesByColumn(request), 1);
        // The question is put with the number of spectra files made, one for each of the two
        // columns. The start value -1 would show that it was not asked.
        EXPECT_EQ(asked, 2);
        if (keep)
            EXPECT_EQ(docs.titles, (std::vector<std::string>{"sample_spectra_0001", "sample_spectra_0002"}));
        else
            EXPECT_TRUE(docs.files.empty());
    }
}

TEST(RegionImagesByColumn, RefusedConversionEndsEverything)
{
    auto file = ImageSet();
    RegionImagesByColumnAddRegion(*file->GetBlock(0), 10.5, 12.0);
    Documents docs;
    Maker maker;
    bool asked = false;
    // The second column is one image shorter than the first, and its conversion is refused after
    // the first column has already gone through the maker. The run must then return 0 and open
    // nothing, not a half result.
    images::CRegionImagesRequest request{Source(*file, docs), {0}, {{0, 1, 2}, {3, 4}}, 0, &maker,
                                         [&](int) { return asked = true; }};
    EXPECT_EQ(images::ImageSetRegionsToImagesByColumn(request), 0);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(docs.files.empty());
    // The first column's images were made, then dropped with the rest.
    EXPECT_EQ(maker.lists.size(), 1u);
    // Nor does anything run without a tile or a maker.
    request.columns = {{0, 1, 2}};
    request.tile_blocks.clear();
    EXPECT_EQ(images::ImageSetRegionsToImagesByColumn(request), 0);
    request.tile_blocks = {0};
    request.maker = nullptr;
    EXPECT_EQ(images::ImageSetRegionsToImagesByColumn(request), 0);
    EXPECT_TRUE(docs.files.empty());
    EXPECT_EQ(maker.lists.size(), 1u);
}

TEST(RegionImagesByColumn, PixelSpectraRoute)
{
    auto file = ImageSet();
    file->GetExperiment().SetExperimentMode(4);
    RegionImagesByColumnAddRegion(*file->GetBlock(2), 0.0, 2.0);
    Documents docs;
    Maker maker;
    // On this route the listed blocks are pixel spectra already, so no conversion runs and the
    // maker gets the column lists unchanged. No question callback is given, since there are no
    // converted spectra to keep.
    images::CRegionImagesRequest request{Source(*file, docs), {5}, {{2, 0}, {4, 5}}, 0, &maker, {}};
    ASSERT_EQ(images::PixelSpectraRegionsToImagesByColumn(request), 1);
    ASSERT_EQ(maker.references.size(), 2u);
    // The reference is the column's first block in list order, here block 2 of {2, 0}, and not the
    // lowest index. It is the source's own block, not a copy.
    EXPECT_EQ(maker.references[0], file->GetBlock(2));
    EXPECT_EQ(maker.lists[1], (std::vector<int>{4, 5}));
    ASSERT_EQ(docs.titles, std::vector<std::string>{"set_r_images"});
    // Block 4, the first of the second column, has no region, so the maker returns null for it.
    // That column is skipped without ending the run, and block 2's one region gives the one image.
    EXPECT_EQ(docs.Last().GetNumberOfBlocks(), 1);
    // No region anywhere: nothing opens, still a full run.
    file->GetBlock(2)->SetNumberOfRegions(0);
    EXPECT_EQ(images::PixelSpectraRegionsToImagesByColumn(request), 1);
    // The count is still the one document of the run before.
    EXPECT_EQ(docs.files.size(), 1u);
}

}  // namespace
