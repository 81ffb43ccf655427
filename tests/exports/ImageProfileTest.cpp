// Image matrices (text and 16-bit) and irregular profile tables, read back
// as they are laid out.
#include "exports/ExportStream.h"
#include "exports/ExportTestSupport.h"
#include "exports/ImageProfileWriter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using exporttest::FillBlock;

// Block 0 has six different values in 2 rows and 3 columns, so swapped rows and columns show up.
// Block 1 holds one repeated value, the case without a range to scale.
class Images : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_file.GetExperiment().SetScanMode(kScanMapping);
        m_file.SetNumberOfBlocks(2);
        FillBlock(*m_file.GetBlock(0), "map", {0, 1, 2, 3, 4, 5});
        m_file.GetBlock(0)->SetImageDimensions(2, 3);
        FillBlock(*m_file.GetBlock(1), "flat", {7, 7, 7, 7});
        m_file.GetBlock(1)->SetImageDimensions(2, 2);
        int rows = 0, columns = 0;
        ASSERT_TRUE(m_file.GetBlock(0)->GetImageDimensions(rows, columns));
        ASSERT_EQ(rows, 2);
        ASSERT_EQ(columns, 3);
    }
    CVamasFile m_file;
};

TEST_F(Images, TextMatrixLinesAndColumns)
{
    CExportStream out(',');
    // Index 5 does not exist and is skipped; the call still succeeds and writes the other two.
    EXPECT_EQ(CImageProfileWriter(m_file, out).WriteImageMatrices(0, {0, 5, 1}), 1);
    // Values are stored column by column but written row by row: 0 to 5 in 2 rows become 0, 2, 4
    // and 1, 3, 5. An empty line comes before each matrix.
    EXPECT_EQ(out.GetText(),
              "\r\n0.000000e+00,2.000000e+00,4.000000e+00\r\n1.000000e+00,3.000000e+00,5.000000e+00\r\n"
              "\r\n7.000000e+00,7.000000e+00\r\n7.000000e+00,7.000000e+00\r\n");
}

TEST_F(Images, SixteenBitValuesAndFlatImage)
{
    CExportStream out('\t', false);
    EXPECT_EQ(CImageProfileWriter(m_file, out).WriteImageMatrices(1, {0}), 1);
    const std::string bytes = out.GetText();
    // Six values of two bytes each, with no separators or line ends between them.
    ASSERT_EQ(bytes.size(), 12u);
    std::vector<unsigned> values;
    // The low byte comes first. The casts to unsigned keep bytes above 127 from turning negative
    // when they are combined.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        values.push_back(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    // The smallest value maps to 0 and the largest to 65535, so with a range of 5 each unit is
    // 13107 and the value 2 becomes 26214. The order is again row by row.
    EXPECT_EQ(values, (std::vector<unsigned>{0, 26214, 52428, 13107, 39321, 65535}));
    // The flat image stops the export; the block before it stays written.
    CExportStream next('\t', false);
    // In a flat image the largest and smallest values are equal, which leaves no range to scale
    // by. The third entry is not reached, hence 12 bytes and not 24.
    EXPECT_EQ(CImageProfileWriter(m_file, next).WriteImageMatrices(1, {0, 1, 0}), 0);
    EXPECT_EQ(next.GetText().size(), 12u);
}

TEST(Profiles, SideBySidePairs)
{
    CVamasFile file;
    file.GetExperiment().SetScanMode(kScanIrregular);
    file.GetExperiment().SetExperimentMode(kModeSDPSV);
    file.SetNumberOfBlocks(2);
    // Three and five values: the shorter profile must be padded so that the longer one stays in
    // its columns.
    const std::vector<std::vector<double>> x = {{1, 2, 3}, {10, 20, 30, 40, 50}};
    for (int b = 0; b < 2; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        FillBlock(block, b == 0 ? "Si" : "O, 2", x[static_cast<std::size_t>(b)]);
        // The only variable serves as abscissa and ordinate at once, so both cells of a pair hold
        // the same number.
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(0);
    }
    int count = 0;
    double* values = nullptr;
    ASSERT_TRUE(file.GetBlockAbscissaValues(1, count, values));
    ASSERT_EQ(count, 5);
    CExportStream out(',');
    EXPECT_EQ(CImageProfileWriter(file, out).WriteIrregularProfiles({0, 1}), 1);
    std::string abscissa_label, ordinate_label;
    file.GetBlockAbscissaLabel(0, abscissa_label);
    file.GetBlockOrdinateLabel(0, ordinate_label);
    // Both blocks are built alike, so the labels of block 0 serve for both. Two separators come
    // before each pair; an ended profile leaves its cells empty, which gives the five commas in
    // the last two rows. The path closes the text without a line end.
    const std::string labels = ",,\"" + abscissa_label + "\",\"" + ordinate_label + "\"";
    EXPECT_EQ(out.GetText(), ",,\"Si\",\"Si\",,\"O, 2\",\"O, 2\"\r\n" + labels + labels + "\r\n" +
                                 ",,1.000000e+00,1.000000e+00,,1.000000e+01,1.000000e+01\r\n"
                                 ",,2.000000e+00,2.000000e+00,,2.000000e+01,2.000000e+01\r\n"
                                 ",,3.000000e+00,3.000000e+00,,3.000000e+01,3.000000e+01\r\n"
                                 ",,,,,4.000000e+01,4.000000e+01\r\n"
                                 ",,,,,5.000000e+01,5.000000e+01\r\n" +
                                 file.GetFileName());
    // An empty list: the two title lines and the path.
    CExportStream empty('\t');
    EXPECT_EQ(CImageProfileWriter(file, empty).WriteIrregularProfiles({}), 1);
    EXPECT_EQ(empty.GetText(), "\r\n\r\n" + file.GetFileName());
}

}  // namespace
