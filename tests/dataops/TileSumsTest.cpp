// Sums of the compatible blocks of a tile and the image text export.
#include "dataops/TileSums.h"

#include "DataOpsTestSupport.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <fstream>
#include <sstream>

namespace {

using dataops_test::MakeFile;
using dataops_test::Spectrum;
using dataops_test::Values;

// Checks that tile sums append a new block to the file, and that images export as text. Each test
// builds a small in-memory file, runs one operation on a list of block indices, then reads the
// appended block by its index or the text line by line. Block counts grow from step to step, so
// the order of calls fixes the indices.
TEST(TileSums, AddsCompatibleBlocksIntoANewLastBlock)
{
    auto file = MakeFile({{{1, 2, 3}, 100, 0.5, "", "C", "1s", 2, 0.1},
                          {{10, 20, 30}, 200, 0.5, "", "C", "1s", 3, 0.1},       // other start: added
                          {{5, 5, 5}, 100, 0.5, "", "C", "1s", 1, 0.1000001},    // other time: left out
                          {{7, 7, 7}, 100, 0.5, "", "C", "1s", 0, 0.1},          // no scans: left out
                          {{9, 9, 9, 9}, 100, 0.5, "", "C", "1s", 1, 0.1}});     // other length: left out
    ASSERT_TRUE(dataops::SumTileBlocks(*file, {0, 1, 2, 3, 4}));
    ASSERT_EQ(file->GetNumberOfBlocks(), 6);
    const CVamasBlock& sum = *file->GetBlock(5);
    // Blocks 0 and 1 alone take part: 1 + 10, 2 + 20, 3 + 30, and their scans 2 + 3 give 5.
    EXPECT_EQ(Values(sum), (std::vector<double>{11, 22, 33}));
    EXPECT_EQ(sum.GetNumberOfScans(), 5);
    EXPECT_EQ(sum.GetBlockIdentifier().substr(0, 3), "Pr:");
    double start = 0, step = 0;
    int n = 0;
    sum.GetAbscissa(start, step, n, 0);
    // The sum keeps the start of the first block, 100, although block 1 starts at 200.
    EXPECT_EQ(start, 100.0);

    // One block alone: its own copy.
    ASSERT_TRUE(dataops::SumTileBlocks(*file, {3}));
    // Block 3 has no scans and was left out of the sum above, yet listed alone it is copied with
    // its zero scans.
    EXPECT_EQ(Values(*file->GetBlock(6)), (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(file->GetBlock(6)->GetNumberOfScans(), 0);
    // An empty list is refused and adds nothing, so the count stays at 7.
    EXPECT_FALSE(dataops::SumTileBlocks(*file, {}));
    EXPECT_EQ(file->GetNumberOfBlocks(), 7);
}

TEST(TileSums, SumAllAddsEveryCompatibleVariable)
{
    auto file = MakeFile({{{1, 2}, 0, 1, "", "C", "1s", 2}, {{10, 20}, 0, 1, "", "C", "1s", 3}});
    for (int b = 0; b < 2; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        // The counts are copied out before the ordinates are set up again for two variables, then
        // written back as variable 0.
        const std::vector<double> v = Values(block);
        block.SetNumberOfCorrespondingVariables(2);
        block.InitialiseOrdinates(2);
        double* y = nullptr;
        int n = 0;
        block.GetOrdinateArray(0, n, y);
        std::copy(v.begin(), v.end(), y);
        block.GetOrdinateArray(1, n, y);
        y[0] = 100;
        y[1] = 100;
    }
    ASSERT_TRUE(dataops::SumAllTileVariables(*file, {0, 1}));
    const CVamasBlock& sum = *file->GetBlock(2);
    EXPECT_EQ(sum.GetNumberOfCorrespondingVariables(), 1);
    // Both variables of both blocks add into one: 1 + 100 + 10 + 100 = 211 and 2 + 100 + 20 + 100
    // = 222.
    EXPECT_EQ(Values(sum, 0), (std::vector<double>{211, 222}));
    // Scans count once per variable added, hence the factor 2.
    EXPECT_EQ(sum.GetNumberOfScans(), 2 * (2 + 3));
}

TEST(TileSums, WritesImagesAsTabSeparatedText)
{
    std::vector<double> pixels(6);
    for (int i = 0; i < 6; ++i)
        pixels[static_cast<std::size_t>(i)] = 1000.0 * i + 0.5;
    auto file = MakeFile({{pixels}, {{1, 2, 3, 4, 5}}});
    file->GetBlock(0)->SetImageDimensions(2, 3);
    // Index 9 names no block, but the header still counts the three indices asked for.
    const std::string text = dataops::ImageText(*file, {0, 1, 9});
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Number of Images = 3");
    int w = 0, h = 0;
    file->GetBlock(0)->GetImageDimensions(w, h);
    std::getline(in, line);
    EXPECT_EQ(line, "Width = " + std::to_string(w) + " Height = " + std::to_string(h));
    std::getline(in, line);
    // The first pixel, 0.5, takes 12 characters, and the tab after it makes 13.
    EXPECT_EQ(line.substr(0, 13), "5.000000e-01\t");
    EXPECT_EQ(line.back(), '\t');

    qxtest::CTempDir dir;
    const std::string path = dir.Path("images.txt");
    EXPECT_EQ(dataops::WriteImageText(*file, {0, 1}, path), "");
    std::ifstream saved(path);
    std::getline(saved, line);
    EXPECT_EQ(line, "Number of Images = 2");
    EXPECT_EQ(dataops::WriteImageText(*file, {0}, dir.Path("missing/x.txt")), "Failed to Open File. Data Not Saved.");
    // A write that fails says so and leaves the earlier file as it was.
    {
        // Sixteen bytes hold just "Number of Images", so a file cut off at the limit would fail
        // the comparison of the first line below.
        qxtest::CFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(dataops::WriteImageText(*file, {0, 1}, path), "File : Input format error");
    }
    std::ifstream kept(path);
    std::getline(kept, line);
    EXPECT_EQ(line, "Number of Images = 2");
}

}  // namespace
