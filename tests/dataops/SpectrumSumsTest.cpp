// Sums by browser column, row and sample identifier; reference sums from
// tests/tools/dataops_reference.py.
#include "dataops/SpectrumSums.h"

#include "dataops/ResultName.h"
#include "DataOpsTestSupport.h"

namespace {

using dataops_test::GridTable;
using dataops_test::MakeFile;
using dataops_test::Spectrum;
using dataops_test::Values;

TEST(SpectrumSums, ShortensSampleIdentifiers)
{
    struct Case {
        const char* in;
        bool by_column;
        const char* out;
    };
    const Case cases[] = {
        {"Fe oxide(2)", true, "Fe oxide"}, {"Fe oxide[2]", true, "Fe oxide"}, {"Fe oxide[2]", false, "Fe oxide[2]"},
        {"Sample10", true, "Sample"},      {"Sample", true, "Sample"},        {"Fe(x)", true, "Fe(x)"},
        {"Sample 3", false, "Sample "},    {"Run7+", true, "Run"},            {"123", true, ""},
        {"Fe ( 4 )", false, "Fe "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataops::ShortenSampleIdentifier(c.in, c.by_column), c.out) << c.in;
}

TEST(SpectrumSums, SumsMatchingBlocksOfEachColumn)
{
    // Rows: three acquisitions of Cu, one of Cu oxide, one of Ag; columns C 1s and O 1s.
    std::vector<Spectrum> s;
    const std::vector<std::vector<double>> c1s = {
        {1.5, 2.0, 3.0, 4.0, 5.0}, {0.5, 0.25, 8.0, 1.0, 2.0}, {10.0, 20.0, 30.0, 40.0, 50.0}};
    for (int r = 0; r < 3; ++r) {
        s.push_back({c1s[static_cast<std::size_t>(r)], 280.0, 1.0, " Cu ", "C", "1s", 5, 0.2});
        s.push_back({{1, 1, 1}, 525.0, 1.0, "Cu", "O", "1s", 2, 0.5});
    }
    s.push_back({{100, 100, 100, 100, 100}, 280.0, 1.0, "Cu oxide", "C", "1s"});
    s.push_back({{7, 7, 7}, 525.0, 1.0, "Ag", "O", "1s"});
    auto file = MakeFile(s);
    GridTable grid({{0, 1}, {2, 3}, {4, 5}, {6, -1}, {-1, 7}}, {0, 1, 2, 3, 4, 5, 6, 7});

    CNewFileResult result = dataops::SumSpectraByColumn(*file, grid, 0, "run 5.vms", true, false);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 2);
    // "Cu" is a prefix of "Cu oxide": four C 1s blocks, three O 1s blocks.
    const CVamasBlock& c = *result.file->GetBlock(0);
    dataops_test::ExpectNear(Values(c), {112.0, 122.25, 141.0, 145.0, 157.0}, 1e-12);
    EXPECT_EQ(c.GetNumberOfScans(), 1);
    EXPECT_DOUBLE_EQ(c.GetSignalCollectionTime(), 3 * 1.0 + 1.0);
    EXPECT_EQ(c.GetSampleIdentifier(), "Cu");
    std::vector<std::string> lines;
    c.GetCommentLines(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Sum of 4 spectra in column containing 16 scans");
    EXPECT_EQ(Values(*result.file->GetBlock(1)), (std::vector<double>{3, 3, 3}));
    EXPECT_EQ(result.name, "run_5_Cu");
    EXPECT_EQ(result.path, "run_5_Cu.vms");

    // Only the selected cells take part; "Cu oxide" alone.
    GridTable some({{0, 1}, {2, 3}, {4, 5}, {6, -1}, {-1, 7}}, {0, 2, 4});
    result = dataops::SumSpectraByColumn(*file, some, 0, "run 5.vms", true, false);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 1);
    dataops_test::ExpectNear(Values(*result.file->GetBlock(0)), {12.0, 22.25, 41.0, 45.0, 57.0}, 1e-12);
    result = dataops::SumSpectraByColumn(*file, grid, 6, "run 5.vms", false, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.file->GetNumberOfBlocks(), 1);
}

TEST(SpectrumSums, RowSumsAndNames)
{
    auto file = MakeFile({{{1, 2}, 0, 1, "Cu #1"}, {{10, 20}, 5, 1, "Cu #1"}, {{100, 200}, 0, 1, "Cu #2"}});
    GridTable grid({{0, 1}, {2, -1}}, {});
    CNewFileResult result = dataops::SumSpectraByRow(*file, grid, 0, "run 5.vms", false, false);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(Values(*result.file->GetBlock(0)), (std::vector<double>{11, 22}));
    EXPECT_EQ(result.name, "run 5_Cu_#1.vms");
    std::vector<std::string> lines;
    result.file->GetBlock(0)->GetCommentLines(lines);
    EXPECT_EQ(lines.back(), "Sum of 2 spectra in row containing 2 scans");
    result = dataops::SumSpectraByColumn(*file, grid, 0, "run 5.vms", false, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result.name, "run_5_Cu_");
}

TEST(SpectrumSums, RefusesUnequalLengthsAndEmptyInput)
{
    auto file = MakeFile({{{1, 2, 3}, 0, 1, "A"}, {{1, 2}, 0, 1, "A"}});
    GridTable grid({{0}, {1}}, {0, 1});
    EXPECT_FALSE(dataops::SumSpectraByColumn(*file, grid, 0, "x.vms", true, false));
    EXPECT_FALSE(dataops::SumSpectraByColumn(*file, grid, 5, "x.vms", true, false));
    GridTable none({{0}, {1}}, {});
    EXPECT_FALSE(dataops::SumSpectraByColumn(*file, none, 0, "x.vms", true, false));
    EXPECT_FALSE(dataops::SumBlocksByColumnAndSampleId(*file, grid, {"A"}, {}, "x.vms", true));
}

TEST(SpectrumSums, SumsEverySampleOfTheFile)
{
    // Rows 1-3 sample A, rows 4-5 sample B; each row a C 1s and an O 1s block.
    std::vector<Spectrum> s;
    std::vector<std::vector<int>> rows;
    for (int r = 0; r < 5; ++r) {
        const std::string sample = r < 3 ? "A" : "B";
        s.push_back({{1.0 * (r + 1), 2.0}, 280, 1, sample, "C", "1s"});
        s.push_back({{10.0 * (r + 1), 20.0}, 525, 1, sample, "O", "1s"});
        rows.push_back({2 * r, 2 * r + 1});
    }
    auto file = MakeFile(s);
    std::set<int> all;
    for (int i = 0; i < 10; ++i)
        all.insert(i);
    GridTable grid(rows, all);
    std::vector<std::string> ids;
    std::vector<int> firsts;
    file->GetDistinctSampleIdentifiers(ids, firsts);
    CNewFileResult result = dataops::SumBlocksByColumnAndSampleId(*file, grid, ids, firsts, "my run.vms", true);
    ASSERT_TRUE(result);
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 4);
    EXPECT_EQ(Values(*result.file->GetBlock(0)), (std::vector<double>{6, 6}));
    EXPECT_EQ(Values(*result.file->GetBlock(1)), (std::vector<double>{60, 60}));
    EXPECT_EQ(Values(*result.file->GetBlock(2)), (std::vector<double>{9, 4}));
    EXPECT_EQ(Values(*result.file->GetBlock(3)), (std::vector<double>{90, 40}));
    EXPECT_EQ(result.name, "my_run_B");
}

TEST(ResultName, CutsTitlesAndStampsTime)
{
    EXPECT_EQ(dataops::BaseName("my data.vms"), "my_data");
    EXPECT_EQ(dataops::BaseName("/home/u/run 3.vms"), "run_3");
    EXPECT_EQ(dataops::BaseName("C:\\data\\run 3.vms"), "run_3");
    EXPECT_EQ(dataops::BaseName(".hidden"), ".hidden");
    EXPECT_EQ(dataops::CutExtension("a.b.vms"), "a.b");
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 30;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    EXPECT_EQ(dataops::TimeStamp(std::mktime(&when)), "-Jan0526093007");
}

}  // namespace
