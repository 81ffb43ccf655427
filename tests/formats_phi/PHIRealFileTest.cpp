// The real MultiPak spectrum file converts with the region, abscissa,
// dwell, pass energy, intensities and transmission that an independent
// reader (tests/tools/multipak_reference.py) finds in it.
#include "formats/phi/PHIBinaryFile.h"

#include "convert/ConvertDispatcher.h"

#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Runs one measured spectrum through the MultiPak reader, through its conversion to a VAMAS file
// and through the convert dispatcher, and holds the results to fixed reference values. One block
// check serves both the block in memory and the one read back from the written file, so a loss in
// writing or reading back shows as well. The damaged copies are made in memory from the good
// bytes, and the positions in their expected messages are computed from the offsets that made the
// cuts. Conversions work in temporary folders, as the result lands beside its input.
const std::string kRealFile = std::string(QUORXPS_TESTDATA_DIR) + "/phi-SnO2_10nm.spe";

// A failed ASSERT leaves this function but not the test that calls it. The ASSERT lines guard the
// pointers and indexes used after them: index 1750 needs all 1751 values.
void ExpectBlockMatchesReference(const CVamasBlock& block)
{
    EXPECT_EQ(block.GetBlockIdentifier(), "Su1s 1");
    EXPECT_EQ(block.GetTechnique(), 12);
    EXPECT_EQ(block.GetAnalyserMode(), 0);
    EXPECT_NEAR(block.GetAbscissaStart(), 86.6, 1e-9);
    EXPECT_NEAR(block.GetAbscissaIncrement(), 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), 0.12);
    EXPECT_EQ(block.GetNumberOfScans(), 1);
    double pe = 0.0;
    block.GetAnalyserPassEnergy(pe);
    EXPECT_DOUBLE_EQ(pe, 224.0);
    EXPECT_DOUBLE_EQ(block.m_work_function, 4.506);
    EXPECT_EQ(block.m_year, 2024);
    EXPECT_EQ(block.m_month, 1);
    EXPECT_EQ(block.m_day, 22);
    std::string label;
    block.GetAnalysisSourceLabel(label);
    EXPECT_EQ(label, "Al");
    ASSERT_EQ(block.GetNumberOfCorrespondingVariables(), 2);
    int n = 0;
    const double* intensity = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(0, n, intensity));
    ASSERT_EQ(n, 1751);
    const struct {
        int index;
        double value;
    } points[] = {{0, 6584.0001562500001}, {1, 6394.0003124999994}, {875, 10673.000624999999}, {1750, 23.000000610351563}};
    // The tolerance is relative, so the last point, near 23, is held as tightly in proportion as
    // the first, near 6584.
    for (const auto& p : points)
        EXPECT_NEAR(intensity[p.index], p.value, 1e-9 * p.value) << "point " << p.index;
    // The points above are a sample; the sum makes a wrong value between them show.
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += intensity[i];
    EXPECT_NEAR(sum, 13999945.389933471, 1e-6);
    const double* transmission = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(1, n, transmission));
    EXPECT_NEAR(transmission[0], 566.366893944, 1e-6);
    EXPECT_NEAR(transmission[875], 213.530510798, 1e-6);
    EXPECT_NEAR(transmission[1750], 215.851954854, 1e-6);
}

TEST(PHIRealFile, ReadsTheRegionAsTheIndependentReaderDoes)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    CPHIBinaryFile reader(ShownReporter());
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    ASSERT_EQ(reader.ReadMultiPak(kRealFile, header, blocks), 1);
    ASSERT_EQ(blocks.size(), 1u);
    ExpectBlockMatchesReference(blocks[0]);
    std::string text;
    header.GetExperimentIdentifier(text);
    EXPECT_EQ(text, "FILE:20240122_SBenz_102_20240122_SBenz_SnO2_10nm.spe;BATCH:20240122_Mark;DESC:(1, SnO2_10nm);");
    header.GetInstrumentModelIdentifier(text);
    EXPECT_EQ(text, "VersaProbe 4");
    // The fitted transmission coefficients are kept in the experiment comment.
    std::vector<std::string> lines;
    header.GetCommentLines(lines);
    const auto tf = std::find(lines.begin(), lines.end(), "TF Coefficients");
    ASSERT_NE(tf, lines.end());
    // The heading and the six lines after it must exist before tf[6] is read.
    ASSERT_GE(lines.end() - tf, 7);
    EXPECT_EQ(tf[2], "4");
    EXPECT_NEAR(std::stod(tf[3]), 0.100261556316, 1e-5);
    EXPECT_NEAR(std::stod(tf[6]), -0.196712279114, 1e-5);
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST(PHIRealFile, ConvertsToAVamasFileBesideIt)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    qxtest::CTempDir dir;
    const std::string input = dir.Path("SnO2.spe");
    // Converting a copy keeps the output out of the test data folder.
    fs::copy_file(kRealFile, input);
    std::string path = input;
    CPHIBinaryFile converter(ShownReporter());
    // The path goes in naming the spectrum and comes back naming the written file, which is then
    // read.
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    EXPECT_EQ(path, dir.Path("SnO2.vms"));
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    ASSERT_EQ(file.GetNumberOfBlocks(), 1);
    ExpectBlockMatchesReference(*file.GetBlock(0));
}

// Damaged copies of the real file: the conversion says what is wrong and
// where, after the file's name, and writes nothing.
TEST(PHIRealFile, DamagedCopiesSayWhy)
{
    qx::CHeadlessDesktopScope desktop;
    CScopedSettings settings;
    qxtest::CTempDir dir;
    std::ifstream in(kRealFile, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Offset of the first byte after the line holding EOFH, where the directory starts.
    const std::size_t binary = good.find('\n', good.find("EOFH")) + 1;
    // Counts the newlines before byte n; adding 1 gives the number, from 1, of the line that a cut
    // at n falls in.
    const auto lines_before = [&](std::size_t n) { return std::count(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n), '\n'); };
    std::string regions = good;
    // Old and new text are both 16 characters long, so the offsets behind them stay as they were
    // and the region count is the one thing wrong.
    regions.replace(regions.find("NoSpectralReg: 1"), 16, "NoSpectralReg: 2");
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"cut in the text header", good.substr(0, 3000),
         "the file ends at line " + std::to_string(lines_before(3000) + 1) +
             " of its text header, before the \"EOFH\" line that closes it"},
        {"more regions than defined", regions,
         "the text header gives 2 spectral regions (\"NoSpectralReg:\") but defines 1"},
        {"cut in the directory", good.substr(0, binary + 50),
         "the file ends in the directory after the text header (byte " + std::to_string(binary) +
             "): its first entry takes 96 bytes, 50 are left"},
    };
    // The cases share one file name, each replacing the last, so a .vms left behind by one would
    // also fail the checks of those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.Write("SnO2.spe", c.bytes);
        CConvertDispatcher dispatcher;
        std::string path = input;
        const qx::CFileResult result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, "SnO2.spe: " + c.message);
        EXPECT_TRUE(desktop->Messages().empty());
        EXPECT_FALSE(fs::exists(dir.Path("SnO2.vms")));
    }
    // Cut inside its values: the values it holds convert, the rest are 0,
    // and the conversion says where the file ends.
    const std::string input = dir.Write("SnO2.spe", good.substr(0, good.size() - 100));
    CConvertDispatcher dispatcher;
    std::string path = input;
    const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
    ASSERT_TRUE(converted.Ok());
    EXPECT_EQ(converted.warnings,
              std::vector<std::string>{"SnO2.spe: the file ends at byte " + std::to_string(good.size() - 100) +
                                       ", inside the values of entry 1 of its directory: the values from byte " +
                                       std::to_string(good.size() - 100) + " on are 0"});
    // The path now names the converted file, as the dispatcher changed it in place.
    CVamasFile cut;
    ASSERT_TRUE(ReadVamasFile(cut, path));
    int n = 0;
    const double* values = nullptr;
    ASSERT_TRUE(cut.GetBlock(0)->GetOrdinateArray(0, n, values));
    ASSERT_EQ(n, 1751);
    CVamasFile whole;
    // Another name gives the undamaged copy its own output, apart from that of the cut one.
    std::string whole_path = dir.Write("whole.spe", good);
    ASSERT_EQ(CPHIBinaryFile(ShownReporter()).ConvertMultiPak(whole_path), 1);
    ASSERT_TRUE(ReadVamasFile(whole, whole_path));
    // The whole file's values are the measure: indexes 0 to 1725 must equal them, and 1726 to 1750
    // must be 0.
    int m = 0;
    const double* expected = nullptr;
    ASSERT_TRUE(whole.GetBlock(0)->GetOrdinateArray(0, m, expected));
    // 1751 values of 4 bytes: the last 100 bytes held 25 of them.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(values[i], i < n - 25 ? expected[i] : 0.0) << i;
    EXPECT_TRUE(desktop->Messages().empty());
}

}  // namespace
