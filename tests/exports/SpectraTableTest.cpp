// The TAB/CSV spectra tables: the example file's blocks written in every
// layout and read back, here and by an independent reader (csv and numpy),
// and small in-memory blocks for the exact cell layouts.
#include "exports/ExportTestSupport.h"
#include "processing/ReadVamasFile.h"
#include "support/TestPaths.h"

#include "exports/ExportStream.h"
#include "exports/SpectraTableWriter.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using exporttest::Lines;

std::string ExamplePath() { return std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"; }

// Counts separators only and does not look at quotes, so a comma inside a quoted title would count
// as another cell.
std::size_t Cells(const std::string& line, char separator)
{
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) + 1;
}

void MakeBlock(CVamasBlock& block, const std::string& id, const std::string& sample, int technique,
               const std::vector<double>& values, double start = 100.0)
{
    exporttest::FillBlock(block, id, values);
    block.SetSampleIdentifier(sample);
    block.SetTechnique(technique);
    block.SetSourceEnergy(1486.6);
    block.SetAbscissaStart(start);
    block.SetAbscissaIncrement(0.5);
    // Two scans of 0.5 s make 1 s in total, so counts and counts per second are the same number in
    // the expected texts.
    block.SetNumberOfScans(2);
    block.SetSignalCollectionTime(0.5);
}

class ExampleTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ReadVamasFile(m_file, ExamplePath()), 1);
        for (int i = 0; i < m_file.GetNumberOfBlocks(); ++i)
            m_blocks.push_back(i);
    }
    // Layout 0 writes the tables side by side, 1 writes them one below the other and any other
    // value gives the row format of one line per block.
    std::string Write(char separator, int layout)
    {
        CExportStream out(separator);
        CSpectraTableWriter writer(m_file, CBlockTransform(), out);
        const int result = layout == 0 ? writer.WriteRowOfTables(m_blocks)
                                       : writer.WriteColumnOfTables(layout == 1 ? 1 : 0, m_blocks);
        EXPECT_EQ(result, 1);
        return out.GetText();
    }
    CVamasFile m_file;
    std::vector<int> m_blocks;
};

TEST_F(ExampleTables, ColumnOfTablesHoldsTheBlocksValues)
{
    const std::vector<std::string> lines = Lines(Write('\t', 1));
    // `at` is the first line of the current table. Each takes eight lines before its data (title,
    // energy and time, five component lines, column titles) and then one line per point.
    std::size_t at = 0;
    for (int b : m_blocks) {
        CVamasBlock& block = *m_file.GetBlock(b);
        // Keeps the lookups below inside the text when a table is missing.
        ASSERT_LT(at + 8, lines.size());
        EXPECT_NE(lines[at].find(block.GetBlockIdentifier()), std::string::npos) << lines[at];
        EXPECT_EQ(lines[at + 2].substr(0, 6), "Name\t\t");
        EXPECT_EQ(lines[at + 7].substr(0, 11), "K.E.\tCounts");
        const double* y = nullptr;
        int n = 0;
        ASSERT_TRUE(block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y));
        // Data lines must have as many cells as the column titles, also when some of them are
        // empty.
        const std::size_t width = Cells(lines[at + 7], '\t');
        for (int i = 0; i < n; ++i) {
            const std::vector<std::string> cells = qx::Split(lines[at + 8 + i], "\t");
            ASSERT_EQ(cells.size(), width) << "block " << b << " line " << i;
            double counts = 0.0;
            ASSERT_TRUE(qx::ParseDouble(cells[1], counts));
            // Six decimals in exponent form round a value by at most 5e-7 of its size.
            EXPECT_NEAR(counts, y[i], 5e-7 * std::fabs(y[i]));
        }
        at += 8 + static_cast<std::size_t>(n);
    }
    // The last table ends with a line end: nothing after it.
    ASSERT_EQ(at + 1, lines.size());
    EXPECT_EQ(lines[at], "");
}

TEST_F(ExampleTables, IndependentReaderAgrees)
{
    // A machine without Python or numpy skips the test instead of failing it.
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorxps_export_read";
    std::filesystem::create_directories(folder);
    for (char separator : {',', '\t'}) {
        const std::string ext = separator == ',' ? ".csv" : ".txt";
        const std::string columns = (folder / ("columns" + ext)).string();
        const std::string rows = (folder / ("rows" + ext)).string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the reader starts.
        std::ofstream(columns, std::ios::binary) << Write(separator, 1);
        std::ofstream(rows, std::ios::binary) << Write(separator, 0);
        const std::string command = "/usr/bin/python3 " + std::string(QUORXPS_SOURCE_DIR) +
                                    "/tests/tools/export_tables_read.py " + ExamplePath() + " " + columns + " " + rows;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // After a failure the tables are left in the folder so they can be compared by hand.
    if (!HasFailure())
        std::filesystem::remove_all(folder);
}

TEST_F(ExampleTables, RowOfTablesLinesHaveEqualWidth)
{
    const std::vector<std::string> lines = Lines(Write(',', 0));
    ASSERT_GT(lines.size(), 7u);
    EXPECT_EQ(lines[5], "");
    const std::size_t width = Cells(lines[7], ',');
    for (std::size_t i = 7; i < lines.size(); ++i)
        EXPECT_EQ(Cells(lines[i], ','), width) << "line " << i;
    EXPECT_EQ(Cells(lines[0], ','), width);
    // The example's blocks are XPS: binding energies.
    EXPECT_EQ(lines[6].substr(0, 5), "B.E.,");
}

TEST_F(ExampleTables, RowFormatIsOneLinePerBlock)
{
    const std::vector<std::string> lines = Lines(Write(',', 2));
    // Here every line is ended, which leaves one empty entry after the last block.
    ASSERT_EQ(lines.size(), m_blocks.size() + 1);
    for (int b : m_blocks) {
        const CVamasBlock& block = *m_file.GetBlock(b);
        // One cell comes before the block's ordinates. Using b as the line number works because
        // m_blocks lists every block in file order.
        EXPECT_EQ(Cells(lines[static_cast<std::size_t>(b)], ','),
                  static_cast<std::size_t>(block.GetPointsPerOrdinate()) + 1);
    }
}

// Small blocks without components or regions: the exact text.
class SmallTables : public ::testing::Test {
protected:
    // The two blocks differ in length, technique and sample: the first is XPS with a sample of
    // "not specified" between spaces, the second Auger with quotes in the sample and a comma in
    // the identifier.
    void SetUp() override
    {
        m_file.SetNumberOfBlocks(2);
        MakeBlock(*m_file.GetBlock(0), "C 1s", "  not specified ", kTechniqueXPS, {10, 20, 30});
        MakeBlock(*m_file.GetBlock(1), "O, 1s", "Fe \"ox\"", kTechniqueAESDir, {1, 2, 3, 4, 5});
    }
    CVamasFile m_file;
};

TEST_F(SmallTables, BlockTableWithoutModel)
{
    CExportStream out(',');
    CSpectraTableWriter writer(m_file, CBlockTransform(), out);
    // The sample "not specified" is left out of the title, and the component rows have no cells
    // beyond the fixed ones. Binding energy is source energy minus kinetic energy: 1486.6 - 100.5
    // = 1386.1 in the second row.
    ASSERT_EQ(writer.WriteColumnOfTables(1, {0}), 1);
    EXPECT_EQ(out.GetText(),
              "\"Cycle 0:C 1s\"\r\n"
              ",Characteristic Energy eV,1.486600e+03,Acquisition Time s,1.000000e+00\r\n"
              "Name,,\r\nPosition,,\r\nFWHM,,\r\nArea,,\r\nLineshape,,\r\n"
              "K.E.,Counts,,B.E.,CPS\r\n"
              "1.000000e+02,1.000000e+01,,1.386600e+03,1.000000e+01\r\n"
              "1.005000e+02,2.000000e+01,,1.386100e+03,2.000000e+01\r\n"
              "1.010000e+02,3.000000e+01,,1.385600e+03,3.000000e+01\r\n");
}

TEST_F(SmallTables, QuotedSampleTitleWithComma)
{
    CExportStream out(',');
    CSpectraTableWriter writer(m_file, CBlockTransform(), out);
    ASSERT_EQ(writer.WriteColumnOfTables(1, {1}), 1);
    EXPECT_EQ(Lines(out.GetText())[0], "\"Cycle 0:Fe \"ox\":O, 1s\"");
}

TEST_F(SmallTables, RowOfTablesPadsShorterBlocks)
{
    CExportStream out('\t');
    CSpectraTableWriter writer(m_file, CBlockTransform(), out);
    ASSERT_EQ(writer.WriteRowOfTables({0, 1}), 1);
    const std::vector<std::string> lines = Lines(out.GetText());
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Name\t\t\tName\t\t\t");
    // Only the XPS block is shown in binding energy. The Auger block keeps its plain abscissa, so
    // its first value is 100 and its fourth 100 + 3 * 0.5 = 101.5.
    EXPECT_EQ(lines[6], "B.E.\tCycle 0:C 1s:CPS\t\tAbscissa\tCycle 0:Fe \"ox\":O, 1s:CPS\t\t");
    EXPECT_EQ(lines[7], "1.386600e+03\t1.000000e+01\t\t1.000000e+02\t1.000000e+00\t\t");
    EXPECT_EQ(lines[10], "\t\t\t1.015000e+02\t4.000000e+00\t\t");
    EXPECT_EQ(lines[11], "\t\t\t1.020000e+02\t5.000000e+00\t\t");
}

TEST_F(SmallTables, EmptyListsAndMissingBlocks)
{
    CExportStream out('\t');
    CSpectraTableWriter writer(m_file, CBlockTransform(), out);
    EXPECT_EQ(writer.WriteColumnOfTables(1, {}), 1);
    // Indices past the end or below zero are skipped, and a list with nothing else in it still
    // succeeds.
    EXPECT_EQ(writer.WriteColumnOfTables(1, {7, -1}), 1);
    EXPECT_EQ(out.GetText(), "");
    EXPECT_EQ(writer.WriteRowOfTables({}), 1);
    // The row layout has seven fixed lines, and with no blocks only the six line ends between them
    // remain.
    EXPECT_EQ(out.GetText(), "\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SmallTables, NumbersIgnoreTheProcessLocale)
{
    // A decimal comma would split every number into two CSV cells. The call returns null when the
    // locale is not installed; the export then runs under the locale already set.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    CExportStream out(',');
    CSpectraTableWriter writer(m_file, CBlockTransform(), out);
    ASSERT_EQ(writer.WriteColumnOfTables(0, {0}), 1);
    // The locale belongs to the whole process, so it is set back before other tests can run under
    // it.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(out.GetText(), "0.000000e+00,1.000000e+01,2.000000e+01,3.000000e+01\r\n") << (german ? german : "");
}

}  // namespace
