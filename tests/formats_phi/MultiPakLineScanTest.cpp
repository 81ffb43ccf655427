// MultiPak line scans and line profiles.
#include "formats/phi/PHIBinaryFile.h"

#include "formats_phi/MultiPakFixture.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using phitest::Build;
using phitest::Entry;
using phitest::Region;

// Checks how ReadMultiPakLineScan turns a line-scan file into an experiment header and blocks.
// Each test describes a file as header lines plus directory entries; Build makes the bytes,
// ReadLine writes them to a temporary folder, runs the reader and hands back its result code,
// header and blocks. TwoRegions supplies the header most tests share, and MultiPakLineScanValue
// picks single ordinates out of a block. The expectations cover the position given to each block,
// dwell-time scaling, line profiles with their abscissa, the transmission, and files whose
// directory claims too much.
struct MultiPakLineScanResult {
    int result = 0;
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
};

// The desktop, the temporary folder and the reader end with this call, so whatever a test needs
// afterwards has to be in the returned struct. With counts set, the intensities stay as stored
// instead of being multiplied by the dwell time.
MultiPakLineScanResult ReadLine(const std::vector<std::string>& lines, const std::vector<Entry>& entries, bool counts = false)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CPHIBinaryFile reader(ShownReporter());
    reader.m_counts_option = counts ? 1 : 0;
    MultiPakLineScanResult r;
    r.result = reader.ReadMultiPakLineScan(dir.Write("l.lin", Build(lines, entries)), r.header, r.blocks);
    return r;
}

// Gives -1.0 when the block has no such variable or the array is too short, so a missing value
// shows up as a failed comparison. Callers pass an index of 0 or more; just the upper end is
// checked.
double MultiPakLineScanValue(const CVamasBlock& block, int variable, int index)
{
    int n = 0;
    const double* v = nullptr;
    // The order matters: GetOrdinateArray fills n and v, and the && lets them be used after it has
    // succeeded.
    return block.GetOrdinateArray(variable, n, v) && index < n ? v[index] : -1.0;
}

// The extra lines go ahead of the region count and the region definitions. Both regions have 2
// points, a step of -1, a dwell time of 0.05 s and a pass energy of 23.5, so a stored 100 reads as
// 5.
std::vector<std::string> TwoRegions(const std::vector<std::string>& extra)
{
    std::vector<std::string> lines = extra;
    lines.push_back("NoSpectralReg: 2");
    lines.push_back(Region("C1s", 2, -1, 290, 289, 0.05, 23.5));
    lines.push_back(Region("O1s", 2, -1, 535, 534, 0.05, 23.5));
    return lines;
}

TEST(MultiPakLineScan, PositionsAlongTheLine)
{
    CScopedSettings settings;
    const std::vector<double> six = {100, 100, 100, 100, 100, 100};
    // Region 1 with 2 points at 3 positions in 1 channel: six f8 values that become three blocks.
    const Entry spectra{1, 1, 2, 3, 1, "f8", six};
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        double third;
    };
    // The step along the line is the length of the two increments, √(3² + 4²) = 5, so the third
    // block lies at 2 × 5 = 10. Without the LINEPRO type, or with a step that does not parse, the
    // position falls back to the block index, 2, and the file still reads.
    const Case cases[] = {
        {"LINEPRO with a step", {"FileType: LINEPRO", "EBeamScanIncXY: 3 4 um"}, 10.0},
        {"another file type", {"FileType: LINE", "EBeamScanIncXY: 3 4 um"}, 2.0},
        {"a step that is no number", {"FileType: LINEPRO", "EBeamScanIncXY: x y"}, 2.0},
    };
    for (const Case& c : cases) {
        const MultiPakLineScanResult r = ReadLine(TwoRegions(c.lines), {spectra});
        ASSERT_EQ(r.result, 1) << c.name;
        // The size has to be asserted before blocks[2] is touched; a failed ASSERT leaves the
        // whole test, not just this case.
        ASSERT_EQ(r.blocks.size(), 3u) << c.name;
        EXPECT_DOUBLE_EQ(r.blocks[2].GetExperimentalVariableValueAt(0), c.third) << c.name;
        EXPECT_EQ(MultiPakLineScanValue(r.blocks[0], 0, 0), 5.0) << c.name;  // 100 × 0.05 s
        EXPECT_EQ(r.blocks[0].GetNumberOfCorrespondingVariables(), 2) << c.name;
    }
    const MultiPakLineScanResult counts = ReadLine(TwoRegions({}), {spectra}, true);
    EXPECT_EQ(MultiPakLineScanValue(counts.blocks[0], 0, 0), 100.0);
    // The position table gives the second region's blocks its values 3, 4 and 5.
    const Entry table{8, 0, 3, 2, 0, "f8", {0, 1, 2, 3, 4, 5}};
    const MultiPakLineScanResult r = ReadLine(TwoRegions({}), {table, spectra, Entry{1, 2, 2, 3, 1, "f8", six}});
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.blocks[static_cast<std::size_t>(3 + i)].GetExperimentalVariableValueAt(0), 3.0 + i);
}

TEST(MultiPakLineScan, LineProfilesInTwoPointMode)
{
    CScopedSettings settings;
    // A profile entry with 2 points, 3 profiles and 2 channels, hence 12 values.
    const Entry profile{2, 1, 2, 3, 2, "f4", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    // XpsScanMode alone does not switch the mode on: the profile entry is skipped.
    MultiPakLineScanResult r = ReadLine(TwoRegions({"FileType: LINEPRO", "XpsScanMode: 2point"}),
                        {Entry{1, 1, 2, 1, 1, "f8", {1, 1}}, profile});
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.blocks.size(), 1u);
    r = ReadLine(TwoRegions({"FileType: LINEPRO", "ScanMode: 3point"}), {Entry{1, 1, 2, 1, 1, "f8", {1, 1}}, profile});
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks.size(), 4u);
    // Block numbers run on from the spectrum, which is number 1. The region of a profile follows
    // its block index modulo the region count: indices 1, 2 and 3 with two regions give O1s, C1s
    // and O1s.
    const char* names[] = {"O1s 2", "C1s 3", "O1s 4"};
    for (int i = 0; i < 3; ++i) {
        const CVamasBlock& block = r.blocks[static_cast<std::size_t>(1 + i)];
        EXPECT_EQ(block.GetBlockIdentifier(), names[i]);
        EXPECT_EQ(block.GetAbscissaLabel(), "Distance");
        EXPECT_EQ(block.GetNumberOfCorrespondingVariables(), 2);  // C intensities, no transmission
    }
    // Variable 1 is the second channel; its second point is the fourth stored value, 4, scaled by
    // the dwell time to 0.2.
    EXPECT_DOUBLE_EQ(MultiPakLineScanValue(r.blocks[1], 1, 1), 4 * 0.05);
    // Another file type drops the profile entries.
    r = ReadLine(TwoRegions({"FileType: LINE", "ScanMode: 3point"}), {Entry{1, 1, 2, 1, 1, "f8", {1, 1}}, profile});
    EXPECT_EQ(r.blocks.size(), 1u);
    // Without regions a profile has no abscissa and fails.
    r = ReadLine({"FileType: LINEPRO", "ScanMode: 2point"}, {profile});
    EXPECT_EQ(r.result, 0);
}

TEST(MultiPakLineScan, TransmissionAndEntryCounts)
{
    CScopedSettings settings;
    // The kinetic energy is 1486.6 - 286.6 = 1200, so R = 1200 / 23.5, about 51.06. The expected
    // 18.4568 is 23.5 × (38.627² / (38.627² + R²))^0.239. The entry declares 0 channels and still
    // yields one intensity beside the transmission.
    const MultiPakLineScanResult r = ReadLine({"IntensityCalCoeff: 38.627 0.239", "NoSpectralReg: 1",
                               Region("C1s", 1, -1, 286.6, 286.6, 1, 23.5)},
                              {Entry{1, 1, 1, 1, 0, "f8", {1}}});
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks[0].GetNumberOfCorrespondingVariables(), 2);
    EXPECT_NEAR(MultiPakLineScanValue(r.blocks[0], 1, 0), 18.4568, 5e-5);
    // A big-endian directory that says three entries.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CPHIBinaryFile reader(ShownReporter());
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    // The UNIX platform line and the big-endian flag of Build belong together: the line tells the
    // reader the byte order in which Build wrote the values. With a dwell time of 1 the stored 7
    // comes back unchanged.
    const std::string path = dir.Write(
        "b.lin", Build({"Platform: UNIX", "NoSpectralReg: 1", Region("C1s", 1, -1, 290, 290, 1, 20)},
                       {Entry{1, 1, 1, 1, 1, "f8", {7}}, Entry{9, 0, 1, 1, 1, "u1", {1}}, Entry{9, 0, 1, 1, 1, "u1", {1}}},
                       true));
    ASSERT_EQ(reader.ReadMultiPakLineScan(path, header, blocks), 1);
    EXPECT_EQ(MultiPakLineScanValue(blocks[0], 0, 0), 7.0);
}

// Positions without points read as empty blocks; a directory that gives more
// channels of them than the file has bytes is refused before they are made.
TEST(MultiPakLineScan, PositionsWithoutPoints)
{
    const std::vector<std::string> lines = {"NoSpectralReg: 1", Region("C1s", 1, -1, 290, 290, 1, 20)};
    const MultiPakLineScanResult empty = ReadLine(lines, {Entry{1, 1, 0, 2, 3, "f4", {}}});
    ASSERT_EQ(empty.result, 1);
    ASSERT_EQ(empty.blocks.size(), 2u);
    EXPECT_EQ(empty.blocks[1].GetNumberOfCorrespondingVariables(), 4);  // three channels and the transmission
    // 40 positions × 50 channels would make 2000 channels, although no value is declared for them,
    // so a check on the size of the values alone would let this entry through.
    const MultiPakLineScanResult huge = ReadLine(lines, {Entry{1, 1, 0, 40, 50, "f4", {}}});
    EXPECT_EQ(huge.result, 0);
    EXPECT_TRUE(huge.blocks.empty());
}

}  // namespace

namespace {

TEST(MultiPakLineScan, ExperimentalVariableAreasAndProfileAbscissaFromTheTable)
{
    CScopedSettings settings;
    // Joins label and unit into one string, so that one comparison covers both.
    auto variable = [](const CVamasExp& header) {
        std::string label;
        e_units units{};
        header.GetExperimentalVariable(0, label, units);
        return label + " " + std::to_string(static_cast<int>(units));
    };
    const Entry spectra{1, 1, 2, 3, 1, "f8", {1, 2, 3, 4, 5, 6}};
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string variable;
        std::vector<double> values;
    };
    // The header also carries a usable step. The third case therefore shows that the area numbers
    // 1, 2, 3 take precedence over the positions 0, 5, 10 which the same step gives in the first
    // case.
    const std::vector<std::string> areas = {"NoSpatialArea: 3", "SpatialAreaDesc: d1", "SpatialAreaDesc: d2",
                                            "SpatialAreaDesc: d3", "SpatialAreaDef: 1 A 1", "SpatialAreaDef: 1 B 2",
                                            "SpatialAreaDef: 1 C 3", "EBeamScanIncXY: 3 4 um"};
    std::vector<std::string> linepro_areas = areas;
    linepro_areas.push_back("FileType: LINEPRO");
    const Case cases[] = {
        {"line profile file", {"FileType: LINEPRO", "EBeamScanIncXY: 3 4 um"},
         "Position " + std::to_string(static_cast<int>(kUnitsUm)), {0, 5, 10}},
        {"map of a .sap name", {"FileType: MAP"}, "Detector " + std::to_string(static_cast<int>(kUnitsEV)), {0, 1, 2}},
        {"three areas replace the positions", linepro_areas,
         "Position Index " + std::to_string(static_cast<int>(kUnitsDimensionless)), {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const MultiPakLineScanResult r = ReadLine(TwoRegions(c.lines), {spectra});
        ASSERT_EQ(r.result, 1) << c.name;
        EXPECT_EQ(variable(r.header), c.variable) << c.name;
        ASSERT_EQ(r.blocks.size(), 3u) << c.name;
        for (std::size_t b = 0; b < 3; ++b)
            EXPECT_DOUBLE_EQ(r.blocks[b].GetExperimentalVariableValueAt(0), c.values[b]) << c.name << " block " << b;
    }

    // Line profiles take their start and step from the position table when
    // it holds A × B values: entries A × m and A × m + 1 for region m.
    const Entry table{8, 0, 2, 3, 0, "f8", {0.5, 0.25, 10, 20, 30, 40}};
    const Entry profile{2, 1, 2, 3, 1, "f8", {1, 2, 3, 4, 5, 6}};
    const MultiPakLineScanResult r = ReadLine(TwoRegions({"FileType: LINEPRO", "ScanMode: 2point"}), {table, profile});
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks.size(), 3u);
    // With A = 2, region 0 takes table entries 0 and 1 (0.5 and 0.25) and region 1 takes entries 2
    // and 3 (10 and 20). The third block is back at region 0, because regions repeat with the
    // block index; 30 and 40 are not used.
    const double starts[] = {0.5, 10, 0.5}, steps[] = {0.25, 20, 0.25};
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(r.blocks[b].GetAbscissaStart(), starts[b]) << b;
        EXPECT_EQ(r.blocks[b].GetAbscissaIncrement(), steps[b]) << b;
        EXPECT_EQ(r.blocks[b].GetAbscissaLabel(), "Distance") << b;
    }
}

}  // namespace
