// Line scans through image zones; the column sums from
// tests/tools/image_ops_reference.py (line_scans).
#include "images/ImageLineScans.h"

#include "ImageTestSupport.h"

#include <algorithm>

namespace {

using namespace images_test;

// Two 64 x 64 images (the test image and the same turned half round) with
// three zones on the first; field of view 640 um wide.
std::unique_ptr<CVamasFile> ZonedSet()
{
    std::vector<double> turned = TestImage(64, 64);
    // Reversing the row-by-row values moves pixel (x, y) to (63 - x, 63 - y), so the second
    // image's row 63 is the first one's row 0 read backwards.
    std::reverse(turned.begin(), turned.end());
    auto file = MakeImageFile({Img(64, 64), {64, 64, turned}});
    CVamasBlock& first = *file->GetBlock(0);
    // 640 um over 64 columns makes 10 um a pixel. It is set on this image only, yet the scans of
    // both images are checked against it.
    first.SetFieldOfView(640.0, 320.0);
    first.SetNumberOfScans(2);
    first.SetSignalCollectionTime(0.5);
    first.SetSourceEnergy(1486.6);
    first.SetSpeciesLabel("C");
    first.SetTransitionLabel("1s");
    first.InsertHistoryEntry(-1, "Image ZONE ( 10 , 0 ) ( 19 , 4 )");
    // This entry must not count as a zone: the four entries give three scans per image.
    first.InsertHistoryEntry(-1, "Image CZONE ( 0 , 0 ) ( 1 , 1 )");
    // The corners are given right to left and bottom to top; they are put in order as columns 60
    // to 66 and rows 2 to 3. Columns 64 to 66 lie beyond the image and give zeros.
    first.InsertHistoryEntry(-1, "Image ZONE ( 66 , 3 ) ( 60 , 2 )");
    // The narrowest zone that passes, three columns wide, on the last row only.
    first.InsertHistoryEntry(-1, "Image ZONE ( 0 , 63 ) ( 2 , 63 )");
    return file;
}

TEST(ImageLineScans, EveryZoneOfEveryImage)
{
    auto file = ZonedSet();
    Documents documents;
    // The return value counts the documents made, not the scans: one document holds all six.
    ASSERT_EQ(images::CreateLineScans(Source(*file, documents), {0, 1}), 1);
    EXPECT_EQ(documents.titles[0], "sample_LineScan");
    const CVamasFile& result = documents.Last();
    EXPECT_EQ(result.GetFileName(), "sample_LineScan");
    ASSERT_EQ(result.GetNumberOfBlocks(), 6);
    std::string variable;
    e_units units = kUnitsEV;
    ASSERT_TRUE(result.GetExperiment().GetExperimentalVariable(0, variable, units));
    EXPECT_EQ(variable, "Line Scan");
    EXPECT_EQ(units, kUnitsDimensionless);

    // The three zones of image 0 come first, then the same zones on image 1, which has no zone
    // entries of its own. Each number is the sum of one column over the rows of the zone.
    const std::vector<std::vector<double>> expected = {
        {46.5, 40.0, 44.5, 49.0, 53.5, 58.0, 62.5, 56.0, 60.5, 65.0},
        {70.75, 63.75, 67.75, 71.75, 0.0, 0.0, 0.0},  // past the right edge
        {-987.25, -990.75, -983.25},
        {-4498.25, -4502.75, -4496.25, -4500.75, -4505.25, -4509.75, -4514.25, -4518.75, -4512.25, -4516.75},
        {-1818.25, -1822.25, -1815.25, -1819.25, 0.0, 0.0, 0.0},
        {32.5, 36.0, 39.5},
    };
    // The scan count of a result is the number of rows summed: rows 0 to 4 give 5, rows 2 to 3
    // give 2 and row 63 gives 1.
    const int scans[] = {5, 2, 1};
    const int starts[] = {10, 60, 0};
    for (int j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        const CVamasBlock& block = *result.GetBlock(j);
        ExpectNear(Values(block, 0), expected[static_cast<std::size_t>(j)], 1e-9);
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), j % 3);
        EXPECT_EQ(block.GetBlockIdentifier(), j < 3 ? "Image 0" : "Image 1");
        EXPECT_EQ(block.GetNumberOfScans(), scans[j % 3]);
        // A scan starts at the left column of its zone times the pixel size: 100, 600 and 0 um.
        // The pixel size here is width / columns, not width / (columns - 1) as in the scans of all
        // rows.
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), starts[j % 3] * 10.0);
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), 10.0);
        EXPECT_EQ(block.GetAbscissaLabel(), "Distance");
        EXPECT_EQ(block.GetAbscissaUnits(), kUnitsUm);
        EXPECT_EQ(block.GetTechnique(), 12);
    }
    const CVamasBlock& first = *result.GetBlock(0);
    std::vector<std::string> comments;
    first.GetCommentLines(comments);
    // back() on an empty vector is undefined, so the test has to stop here if there are no
    // comments.
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments.back(), "Line Scan from (10,0) to (19,4)");
    EXPECT_DOUBLE_EQ(first.GetSignalCollectionTime(), 1.0);  // 2 scans x 0.5 s
    double energy = 0;
    first.GetSourceEnergy(energy);
    EXPECT_EQ(energy, 1486.6);
    std::string label;
    first.GetTransitionLabel(label);
    EXPECT_EQ(label, "1s");
    // The second image has no dwell time of its own: 1 s.
    EXPECT_DOUBLE_EQ(result.GetBlock(3)->GetSignalCollectionTime(), 1.0);
    // The source is only read.
    EXPECT_EQ(Values(*file->GetBlock(0)), TestImage(64, 64));
}

// 1e37 marks a field of view that is not set. It gets no special treatment and is divided by the 8
// columns like any width, so the scan starts at 2.5e36 with steps of 1.25e36.
TEST(ImageLineScans, UnsetFieldOfViewScalesAllTheSame)
{
    auto file = MakeImageFile({Img(8, 8)});
    file->GetBlock(0)->SetFieldOfView(1e37, 1e37);
    file->GetBlock(0)->InsertHistoryEntry(-1, "Image ZONE ( 2 , 1 ) ( 5 , 1 )");
    Documents documents;
    ASSERT_EQ(images::CreateLineScans(Source(*file, documents), {0}), 1);
    const CVamasBlock& block = *documents.Last().GetBlock(0);
    EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), 2 * 1e37 / 8);
    EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), 1e37 / 8);
}

// Every case must return 0 and open no document. Each spoils one thing in a set that would
// otherwise pass.
TEST(ImageLineScans, Refusals)
{
    struct Case {
        const char* name;
        std::vector<Grid> grids;
        std::vector<std::string> zones;
        int mode;
        std::vector<int> blocks;
    };
    const std::string good = "Image ZONE ( 0 , 0 ) ( 4 , 2 )";
    // In the first case a good zone stands before the narrow one, so a single bad zone refuses the
    // whole call instead of being skipped. The 8 x 7 image differs from the first in height alone,
    // though the zone fits in both.
    const std::vector<Case> cases = {
        {"zone two pixels wide", {Img(8, 8)}, {good, "Image ZONE ( 3 , 0 ) ( 4 , 7 )"}, 2, {0}},
        {"unreadable zone", {Img(8, 8)}, {"Image ZONE ( a , 0 ) ( 4 , 2 )"}, 2, {0}},
        {"images of different sizes", {Img(8, 8), Img(8, 7)}, {good}, 2, {0, 1}},
        {"not an image set", {Img(8, 8)}, {good}, 0, {0}},
        {"missing block", {Img(8, 8)}, {good}, 2, {0, 3}},
        {"no blocks", {Img(8, 8)}, {good}, 2, {}},
        {"too many zones", {Img(8, 8)}, std::vector<std::string>(1001, good), 2, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = MakeImageFile(c.grids);
        // The mode is set on every file, so that the cases with mode 2 do not depend on what
        // MakeImageFile chooses.
        file->GetExperiment().SetExperimentMode(c.mode);
        for (const std::string& zone : c.zones)
            file->GetBlock(0)->InsertHistoryEntry(-1, zone);
        Documents documents;
        EXPECT_EQ(images::CreateLineScans(Source(*file, documents), c.blocks), 0);
        EXPECT_TRUE(documents.files.empty());
    }
    // Without a zone the new document holds no spectra.
    auto none = MakeImageFile({Img(8, 8)});
    Documents empty;
    // A missing zone is not a failure: the call returns 1 and delivers an empty document, unlike
    // the cases above.
    ASSERT_EQ(images::CreateLineScans(Source(*none, empty), {0}), 1);
    EXPECT_EQ(empty.Last().GetNumberOfBlocks(), 0);
    EXPECT_EQ(empty.titles[0], "sample_LineScan");
    // No document opens: nothing is delivered.
    auto file = MakeImageFile({Img(8, 8)});
    file->GetBlock(0)->InsertHistoryEntry(-1, good);
    Documents refusing;
    refusing.refuse = true;
    // The zone is the good one from above, so the refused document is the only reason for the 0.
    EXPECT_EQ(images::CreateLineScans(Source(*file, refusing), {0}), 0);
}

}  // namespace
