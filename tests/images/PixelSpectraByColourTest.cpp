// Pixel spectra gathered by false-colour class, and back into images.
#include "images/ImagesFromSpectra.h"
#include "images/PixelSpectraByColour.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// 3 row blocks of 4 spectra of 2 points: pixel (x, y) holds 10 x + y, 1.
std::unique_ptr<CVamasFile> Rows()
{
    // The file mimics a spectrum map: the block index is the pixel's y and the corresponding
    // variable's index is its x. Point 0 carries the pixel's identity, so pixel (3, 2) holds 32
    // there, and a value found in any result tells which pixel it came from.
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(3);
    for (int y = 0; y < 3; ++y) {
        CVamasBlock& block = *file->GetBlock(y);
        block.SetSampleIdentifier("S1");
        block.SetNumberOfCorrespondingVariables(4);
        block.AllocateOrdinates(2);
        for (int x = 0; x < 4; ++x) {
            double* v = nullptr;
            int n = 0;
            block.GetOrdinateArray(x, n, v);
            v[0] = 10.0 * x + y;
            v[1] = 1.0;
        }
    }
    return file;
}

TEST(PixelSpectraByColour, OneBlockPerClassColumnByColumn)
{
    auto file = Rows();
    // Labels run row by row, so pixel (x, y) sits at y * 4 + x, and -1 leaves a pixel out. Class 1
    // is used by no pixel, which gives the test an empty class between two filled ones.
    const std::vector<int> labels = {0, 2, -1, 0,  //
                                     2, 0, -1, -1,  //
                                     0, -1, -1, 2};
    Documents documents;
    ASSERT_TRUE(images::PixelSpectraByLUTColour(Source(*file, documents), labels, 4, 3, "Image 0 : sample.vms"));
    EXPECT_EQ(documents.titles[0], "sample_LUT_PIXEL_SPECTRA");
    const CVamasFile& out = documents.Last();
    // The highest label is 2, so classes 0, 1 and 2 get a block each, the unused class 1 included.
    ASSERT_EQ(out.GetNumberOfBlocks(), 3);
    const CVamasBlock& zero = *out.GetBlock(0);
    ASSERT_EQ(zero.GetNumberOfCorrespondingVariables(), 4);
    // x outer, y inner: (0,0), (0,2), (1,1), (3,0).
    const int expected[][2] = {{0, 0}, {0, 2}, {1, 1}, {3, 0}};
    for (int j = 0; j < 4; ++j) {
        std::string label;
        e_units units;
        zero.GetCorrespondingVariable(j, label, units);
        EXPECT_EQ(label, std::to_string(expected[j][0]) + " , " + std::to_string(expected[j][1]) + " Intensity");
        EXPECT_EQ(Values(zero, j)[0], 10.0 * expected[j][0] + expected[j][1]);
    }
    EXPECT_EQ(zero.GetSampleIdentifier(), "LUT 0S1");
    std::vector<std::string> comments;
    zero.GetCommentLines(comments);
    // This must stop the test on a short list, because size() - 2 below would wrap round for fewer
    // than two lines.
    ASSERT_GE(comments.size(), 2u);
    EXPECT_EQ(comments[comments.size() - 2], "Spectra for LUT index 0. VAMAS block contains 4 spectra.");
    EXPECT_EQ(comments.back(), "Image 0 : sample.vms");
    out.GetBlock(1)->GetCommentLines(comments);
    EXPECT_EQ(comments[comments.size() - 2], "Spectra for LUT index 1. VAMAS block contains NO spectra.");

    // Back into images by the labels: the classified pixels return.
    Documents images_back;
    // The way back relies on the pixel coordinates that the labels checked above carry, so the
    // spectra may come in class order and still land on their own pixels.
    ASSERT_TRUE(images::ImagesFromLUTPixelSpectra({documents.files[0].get(), "x", &images_back}));
    const std::vector<double> first = Values(*images_back.Last().GetBlock(0));
    ExpectSize(*images_back.Last().GetBlock(0), 4, 3);
    // Index 8 is pixel (0, 2) with 10 * 0 + 2 = 2, and index 3 is pixel (3, 0) with 30; both
    // belong to class 0.
    EXPECT_EQ(first[2 * 4 + 0], 2.0);
    EXPECT_EQ(first[0 * 4 + 3], 30.0);
}

TEST(PixelSpectraByColour, Refusals)
{
    auto file = Rows();
    Documents documents;
    // Three bad inputs: no pixel has a class, 8 labels fit 4 x 2 but not the file's three rows,
    // and 10 labels are not 4 * 3.
    EXPECT_FALSE(images::PixelSpectraByLUTColour(Source(*file, documents), std::vector<int>(12, -1), 4, 3, ""));
    EXPECT_FALSE(images::PixelSpectraByLUTColour(Source(*file, documents), std::vector<int>(8, 0), 4, 2, ""));
    EXPECT_FALSE(images::PixelSpectraByLUTColour(Source(*file, documents), std::vector<int>(10, 0), 4, 3, ""));
    EXPECT_TRUE(documents.files.empty());
    // No document opens: the result is dropped and the call fails.
    documents.refuse = true;
    // Twelve labels of class 0 are valid input, so the refused document is the one reason left for
    // this call to fail.
    EXPECT_FALSE(images::PixelSpectraByLUTColour(Source(*file, documents), std::vector<int>(12, 0), 4, 3, ""));
    EXPECT_TRUE(documents.files.empty());
}

}  // namespace
