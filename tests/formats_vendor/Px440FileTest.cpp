// Px440 ".mpa" files (fixtures from tests/tools/make_vendor_fixtures.py):
// blocks per region and scan, the header's source, mode, date and comment
// fields, the packed counts, and damaged files.
#include "formats/vendor/Px440File.h"

#include "../../fuzz/VendorBinaryFuzzOne.h"
#include "VendorFixtures.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/TestPaths.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using vendortest::Comments;

// JoinWords swaps the 16-bit halves of its argument and reads the result as signed: 0x00020001
// becomes 0x00010002, which is 65538, and all ones gives -1.
TEST(Px440File, WordsAndCounts)
{
    EXPECT_EQ(CPx440File::JoinWords(0x00020001u), 65538);  // bytes 01 00 02 00
    EXPECT_EQ(CPx440File::JoinWords(0xFFFFFFFFu), -1);
    EXPECT_EQ(CPx440File::JoinWords(0x00000001u), 65536);
    // The expected counts fit a sign bit, a 4-bit exponent and an 11-bit mantissa. 0x0801 has
    // exponent 1 and mantissa 1, so 1 * 2 = 2, and 0x7FFF gives 2047 * 2^15 = 67076096, the
    // largest value.
    EXPECT_EQ(CPx440File::DecodeCount(0x0801), 2.0);
    EXPECT_EQ(CPx440File::DecodeCount(0x7FFF), 67076096.0);
    // The sign is a separate bit, not two's complement: 0x8005 is minus 5, where a plain signed
    // 16-bit read would give -32763.
    EXPECT_EQ(CPx440File::DecodeCount(0x8005), -5.0);
    EXPECT_EQ(CPx440File::DecodeCount(0x0000), 0.0);
}

// Converts a depth profile of three scans over three regions and checks that each region of each
// scan becomes its own block, with the scan's etch time and the region's axis settings.
TEST(Px440File, ScansTimesRegionsBlocks)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    std::string path = vendortest::CopyFixture(dir, "px440/depth.mpa");
    // Convert takes the path by reference and on success returns 1 and leaves the output's name in
    // it, so the reads below open the new .vms file.
    ASSERT_EQ(CPx440File(ShownReporter()).Convert(path), 1);
    EXPECT_EQ(path, dir.Path("depth.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    // An ASSERT, because the loop below indexes nine blocks and must not run past a shorter file.
    ASSERT_EQ(file->GetNumberOfBlocks(), 9);
    const char* ids[] = {"C1s 1", "O1s 1", "Si2p 1", "C1s 2", "O1s 2", "Si2p 2", "C1s 3", "O1s 3", "Si2p 3"};
    // One etch time per scan. 65538 doesn't fit in 16 bits, so it passes only if both words are
    // read and joined in the right order, as in WordsAndCounts.
    const double etch[] = {0, 65538, 20};
    // Region records: start, step, time / points, scans (0 reads as 1), points.
    const struct {
        const char* species;
        double start, step, dwell;
        int scans, points;
    } regions[] = {{"C1s", 278.0, 0.5, 10.0, 3, 4}, {"O1s", 950.0, 0.25, 10.0, 1, 3}, {"Si2p", 1386.0, 1.0, 5.0, 2, 2}};
    // Blocks run region by region within a scan, so b / 3 is the scan and b % 3 the region. Block
    // 5 is scan index 1, region index 2: "Si2p 2" with etch time 65538.
    for (int b = 0; b < 9; ++b) {
        SCOPED_TRACE(b);
        const CVamasBlock& block = *file->GetBlock(b);
        const auto& r = regions[b % 3];
        EXPECT_EQ(block.m_block_identifier, ids[b]);
        EXPECT_EQ(block.m_species_label, r.species);
        EXPECT_DOUBLE_EQ(block.GetExperimentalVariableValueAt(0), etch[b / 3]);
        EXPECT_EQ(block.m_technique, kTechniqueXPS);
        EXPECT_EQ(block.m_analysis_source_label, "Al");
        EXPECT_DOUBLE_EQ(block.m_source_energy, 1486.6);
        EXPECT_DOUBLE_EQ(block.m_work_function, 4.5);
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), r.start);
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), r.step);
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), r.dwell);
        EXPECT_EQ(block.GetNumberOfScans(), r.scans);
        EXPECT_EQ(block.GetAbscissaLabel(), "Kinetic Energy");
        EXPECT_EQ(block.m_year, 1998);
        EXPECT_EQ(block.m_month, 1);
        EXPECT_EQ(block.m_day, 5);
        // The inner parentheses are needed: without them the preprocessor would split the braced
        // list at its commas into extra macro arguments.
        EXPECT_EQ(Comments(block), (std::vector<std::string>{"High Resolution", "Low Magnification", "Anode: AL"}));
        // The expected counts encode their own position, so a swapped scan, region or point shows
        // up. Block 5 expects 100 * 1 + 10 * 2 + i, that is 120 and 121.
        std::vector<double> expected;
        for (int i = 0; i < r.points; ++i)
            expected.push_back(100 * (b / 3) + 10 * (b % 3) + i);
        EXPECT_EQ(standardtest::Values(block), expected);
    }
    labtest::ExpectXyconvAgrees(path, *file);
}

// Covers a file with a title, an electron gun source and an empty scan in the middle. Here the
// title serves as experiment identifier, block identifier and comment.
TEST(Px440File, TitleFrrAndEmptyScans)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // The copy's name has an upper-case extension and a dot in its stem. Only the last extension
    // may be replaced, giving run.1.vms and not run.vms.
    std::string path = vendortest::CopyFixture(dir, "px440/title.mpa", "run.1.MPA");
    ASSERT_EQ(CPx440File(ShownReporter()).Convert(path), 1);
    EXPECT_EQ(path, dir.Path("run.1.vms"));
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().m_experiment_identifier, "Depth run");
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);  // the middle scan is marked -1
    // The second block holds the first one's values in reverse order, so reading the same scan
    // twice would fail.
    const std::vector<double> values[] = {{2, 67076096, -5, 0}, {0, -5, 67076096, 2}};
    for (int b = 0; b < 2; ++b) {
        const CVamasBlock& block = *file->GetBlock(b);
        EXPECT_EQ(block.m_block_identifier, "Depth run");
        EXPECT_EQ(Comments(block), std::vector<std::string>{"Depth run"});
        EXPECT_EQ(block.m_technique, kTechniqueAESDir);
        EXPECT_EQ(block.m_analyser_mode, 1);
        EXPECT_EQ(block.m_analysis_source_label, "Electron Gun");
        EXPECT_EQ(block.m_year, 2003);
        EXPECT_EQ(block.m_month, 3);
        EXPECT_EQ(standardtest::Values(block), values[b]);
    }
    // Skipping the empty scan must not shift the etch times: the second block has to carry the
    // time of its own scan, not the -1 of the skipped one.
    EXPECT_DOUBLE_EQ(file->GetBlock(1)->GetExperimentalVariableValueAt(0), 7.0);
}

// Source fields (hundredths of an eV) against the lines of
// tests/tools/source_lines_reference.py, then the anode code; dates.
TEST(Px440File, SourcesModesAndDates)
{
    // A source energy close to a known line keeps the file's value: 1485.0 is 1.6 eV from 1486.6
    // and stays. At 1250.0 the anode code decides, and the energy becomes the line's 1253.6. An
    // unmatched source or an unreadable month doesn't fail the conversion; it yields "Unknown"
    // with energy 0, or month 0.
    const struct {
        const char* fixture;
        const char* label;
        double energy;
        int technique, year, month;
    } cases[] = {
        {"al.mpa", "Al", 1486.6, kTechniqueXPS, 1998, 1},        // xraylib Al K-alpha1 1486.7
        {"al1485.mpa", "Al", 1485.0, kTechniqueXPS, 2049, 2},    // within 2 eV: the file's energy
        {"mg.mpa", "Mg", 1253.6, kTechniqueXPS, 1950, 12},       // 1250.0: 3.6 eV off, anode "MG"
        {"anode_al.mpa", "Al", 1486.6, kTechniqueXPS, 2010, 0},  // anode "AL"; month "XYZ"
        {"unknown.mpa", "Unknown", 0.0, kTechniqueXPS, 2010, 6},
        {"he1.mpa", "He I", 21.21, kTechniqueXPS, 2010, 6},      // NIST He I 21.218
        {"he2.mpa", "He II", 40.8, kTechniqueXPS, 2010, 6},      // NIST He II 40.814
        {"ag.mpa", "Ag", 2984.2, kTechniqueXPS, 2010, 6},        // xraylib Ag L-alpha1 2984.4
        {"mixed.mpa", "Al", 1486.6, kTechniqueXPS, 2010, 6},     // "Frr" is not FRR
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::string path = vendortest::CopyFixture(dir, std::string("px440/") + c.fixture);
        ASSERT_EQ(CPx440File(ShownReporter()).Convert(path), 1);
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(block.m_analysis_source_label, c.label);
        // The tolerance absorbs only floating-point rounding, so a slightly different reference
        // energy, such as 1486.7 for Al, would fail.
        EXPECT_NEAR(block.m_source_energy, c.energy, 1e-9);
        EXPECT_EQ(block.m_technique, c.technique);
        EXPECT_EQ(block.m_analyser_mode, 0);
        EXPECT_EQ(block.m_year, c.year);
        EXPECT_EQ(block.m_month, c.month);
        EXPECT_EQ(standardtest::Values(block), (std::vector<double>{1, 2}));
    }
}

// Damaged files fail, naming the file and what was wrong where, and write nothing.
TEST(Px440File, DamagedFilesFailCleanly)
{
    const struct {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"short_counts.mpa", "short_counts.mpa: it ends inside the counts of scan 1, region O1s"},
        {"regions21.mpa", "regions21.mpa: its header names 21 regions (bytes 332-333), more than 20"},
        {"scans_beyond.mpa", "scans_beyond.mpa: its header counts 65534 scans, more than the file holds"},
        {"no_scans.mpa", "no_scans.mpa: its header counts no scans (bytes 222-229)"},
        {"all_empty.mpa",
         "all_empty.mpa: it holds no spectrum: every scan is marked empty (etch time -1), or no region is set"},
        {"short_header.mpa", "short_header.mpa: it ends inside its 1024-byte header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::string path = vendortest::CopyFixture(dir, std::string("px440/") + c.fixture);
        // Convert can change its argument, so the original name is kept to show that a failure
        // leaves the path alone.
        const std::string input = path;
        EXPECT_EQ(CPx440File(ShownReporter()).Convert(path), 0);
        EXPECT_EQ(path, input);
        EXPECT_FALSE(fs::exists(fs::path(input).replace_extension(".vms")));
        // Comparing the whole list also proves that exactly one message was shown. It starts with
        // the bare file name, without the temporary directory.
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
    }
    // The two cases below share this desktop, so their messages add up in one list.
    qx::CHeadlessDesktopScope desktop;
    std::string missing = "/nonexistent/run.mpa";
    EXPECT_EQ(CPx440File(ShownReporter()).Convert(missing), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"run.mpa: it cannot be opened"});
    // An output that cannot be written fails; the path keeps naming the input.
    qxtest::CTempDir dir;
    std::string path = vendortest::CopyFixture(dir, "px440/al.mpa", "run1.mpa");
    // A directory already holding the output's name makes writing the file fail, without relying
    // on permissions, which a privileged user could bypass.
    fs::create_directory(dir.Path("run1.vms"));
    EXPECT_EQ(CPx440File(ShownReporter()).Convert(path), 0);
    EXPECT_EQ(path, dir.Path("run1.mpa"));
    // Only the last message is compared, since the list still begins with the one about the
    // missing file.
    EXPECT_EQ(desktop->Messages().back(), "Failed to write VAMAS file");
}

// The vendor binary fuzz target's seeds run without a fault.
TEST(VendorBinaryFuzz, SeedsRunClean)
{
    qx::CHeadlessDesktopScope desktop;
    // Directory order is unspecified, so the trace names the seed that failed. A missing directory
    // makes the iterator throw, which fails the test.
    for (const auto& entry : fs::directory_iterator(fs::path(QUORXPS_SOURCE_DIR) / "fuzz" / "seeds" / "VendorBinary")) {
        SCOPED_TRACE(entry.path().string());
        const std::string bytes = labtest::Bytes(entry.path().string());
        // The target gets a pointer into bytes, which therefore has to live until the call
        // returns.
        EXPECT_TRUE(fuzzone::RunVendorBinary(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
}

}  // namespace
