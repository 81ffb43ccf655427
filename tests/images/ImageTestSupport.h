// Image files, the test image of tests/tools/image_ops_reference.py and a
// recorder of the documents that operations open.
#pragma once

#include "images/ImageFrame.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace images_test {

// ((7x + 13y) mod 11) + x / 2 - y^2 / 4, row after row.
inline std::vector<double> TestImage(int width, int height)
{
    // Pixel (1,1) gives 20 mod 11 = 9, plus 0.5, minus 0.25, so 9.25. There is no random part, so
    // two calls agree.
    std::vector<double> v;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v.push_back(std::fmod(x * 7.0 + y * 13.0, 11.0) + 0.5 * x - 0.25 * y * y);
    return v;
}

// Values are stored row after row, so pixel (x, y) is values[y * width + x].
struct Grid {
    int width;
    int height;
    std::vector<double> values;
};

inline Grid Img(int width, int height) { return {width, height, TestImage(width, height)}; }

// A "MAPSV" file of one image block per grid, label values 0, 1, 2, ...
inline std::unique_ptr<CVamasFile> MakeImageFile(const std::vector<Grid>& grids)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(2);
    file->GetExperiment().SetExperimentalVariable("Energy", kUnitsEV);
    // The blocks have to exist before the loop asks for them by index.
    file->SetNumberOfBlocks(static_cast<int>(grids.size()));
    for (std::size_t i = 0; i < grids.size(); ++i) {
        CVamasBlock& block = *file->GetBlock(static_cast<int>(i));
        vamas_test::FillCounts(block, 0.0, 1.0, grids[i].values);
        block.SetImageDimensions(grids[i].width, grids[i].height);
        block.SetBlockIdentifier("Image " + std::to_string(i));
        block.SetNumberOfExperimentalVariables(1);
        // The label value is the block's index until a test overwrites it with an energy.
        block.SetExperimentalVariableValueAt(0, static_cast<double>(i));
    }
    return file;
}

// A negative variable means the block's active one. The values are copied out, so the result stays
// valid after the block changes; missing ordinates give an empty vector.
inline std::vector<double> Values(const CVamasBlock& block, int variable = -1)
{
    const double* y = nullptr;
    int n = 0;
    if (!block.GetOrdinateArray(variable < 0 ? block.GetActiveVariableIndex() : variable, n, y) || y == nullptr)
        return {};
    return std::vector<double>(y, y + n);
}

inline void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    // On a size mismatch this leaves just the helper, before the loop can read past the end; the
    // calling test runs on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

inline std::vector<std::string> History(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    for (int i = 0; i < block.GetNumberOfHistoryEntries(); ++i) {
        std::string line;
        block.GetHistoryEntry(i, line);
        lines.push_back(line);
    }
    return lines;
}

// Keeps every document that an operation opens.
class Documents : public images::IImageDocuments {
public:
    // On refusal the file is destroyed with the parameter and neither list grows, so files and
    // titles keep matching indexes.
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override
    {
        if (refuse)
            return false;
        files.push_back(std::move(file));
        titles.push_back(title);
        return true;
    }
    // Needs at least one opened document. The reference survives later openings, since the list
    // holds pointers and the file itself does not move.
    const CVamasFile& Last() const { return *files.back(); }
    bool refuse = false;
    std::vector<std::unique_ptr<CVamasFile>> files;
    std::vector<std::string> titles;
};

// The source of an operation on `file`, titled "sample.vms".
inline images::CImageSource Source(CVamasFile& file, Documents& documents, std::string title = "sample.vms")
{
    // The source holds plain pointers, so the file and the recorder must outlive it.
    return {&file, std::move(title), &documents};
}

inline void ExpectSize(const CVamasBlock& block, int width, int height)
{
    int w = 0;
    int h = 0;
    ASSERT_TRUE(block.GetImageDimensions(w, h));
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
}

}  // namespace images_test
