// MultiPak maps, images and photos.
#include "formats/phi/PHIBinaryFile.h"

#include "formats_phi/MultiPakFixture.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

namespace {

using phitest::Build;
using phitest::Entry;
using phitest::Region;

// Builds MultiPak map, image and photo files, converts them and checks which blocks come out and
// where each pixel lands. ReadImage writes and reads one file and fills the caller's header and
// blocks; Pixel then looks up a value in a block. The pixel checks rest on a change of order: the
// file stores an image row by row, a block holds it column by column. Each test creates its
// settings object before the first read.
int ReadImage(const std::vector<std::string>& lines, const std::vector<Entry>& entries, CVamasExp& header,
              std::vector<CVamasBlock>& blocks)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    CPHIBinaryFile reader(ShownReporter());
    return reader.ReadMultiPak(dir.Write("i.map", Build(lines, entries)), header, blocks);
}

// Returns -1 when the block has no values or the index is past the end. The stored test values are
// all 0 or more, so -1 cannot pass for a pixel. A negative index is not checked.
double Pixel(const CVamasBlock& block, int index)
{
    int n = 0;
    const double* v = nullptr;
    return block.GetOrdinateArray(0, n, v) && index < n ? v[index] : -1.0;
}

TEST(MultiPakImages, ImageSetIsOneBlockPerImage)
{
    CScopedSettings settings;
    // Each value equals its position in the file, row × 3 + column. Row 1, column 0 is therefore 3
    // and moves to index 1 in the block; row 0, column 2 is 2 and moves to index 4.
    std::vector<double> values;
    for (int i = 0; i < 6; ++i)
        values.push_back(i);
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    // A = 3 columns, B = 2 rows, C = 1 image; stored row by row.
    ASSERT_EQ(ReadImage({"FileType: SXI", "XrayScanIncXY: 2 3 um", "NoSpectralReg: 0"}, {Entry{4, 1, 3, 2, 1, "u1", values}},
                        header, blocks),
              1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(header.GetScanMode(), 2);
    EXPECT_EQ(header.GetExperimentMode(), 2);
    std::string variable;
    e_units units{};
    header.GetExperimentalVariable(0, variable, units);
    EXPECT_EQ(variable, "Detector");
    EXPECT_EQ(blocks[0].GetNumberOfCorrespondingVariables(), 1);
    // pixel index column × rows + row
    EXPECT_EQ(Pixel(blocks[0], 0 * 2 + 1), 3.0);  // row 1, column 0
    EXPECT_EQ(Pixel(blocks[0], 2 * 2 + 0), 2.0);  // row 0, column 2
    double fx = 0, fy = 0;
    blocks[0].GetFieldOfView(fx, fy);
    EXPECT_EQ(fx, 4.0);
    EXPECT_EQ(fy, 9.0);
}

TEST(MultiPakImages, EnergySeriesKeepsTheValuesOfOnePixelTogether)
{
    CScopedSettings settings;
    // A = 3 energies, B = 2 columns, C = 1 row.
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    ASSERT_EQ(ReadImage({"FileType: MAP", "Technique: AES", "NoSpectralReg: 1", Region("Cu", 3, 2, 900, 904, 1, 20)},
                        {Entry{1, 1, 3, 2, 1, "f4", {10, 11, 12, 20, 21, 22}}}, header, blocks),
              1);
    ASSERT_EQ(blocks.size(), 3u);
    // Block k takes value k of each pixel's run of three, at pixel × 3 + k in the file. Block 1
    // thus holds 11 and 21 at energy 902.
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(blocks[static_cast<std::size_t>(k)].GetExperimentalVariableValueAt(0), 900.0 + 2 * k);
        EXPECT_EQ(Pixel(blocks[static_cast<std::size_t>(k)], 0), 10.0 + k);
        EXPECT_EQ(Pixel(blocks[static_cast<std::size_t>(k)], 1), 20.0 + k);
    }
}

TEST(MultiPakImages, PhotosAndBadRegionNumbers)
{
    CScopedSettings settings;
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    // Of the two PlatenDesc lines the later one names the block. The second entry belongs to
    // region 0 and does not stop the conversion.
    ASSERT_EQ(ReadImage({"FileType: PHOTO", "PlatenDesc: first", "PlatenDesc: wafer 7", "NoSpectralReg: 0"},
                        {Entry{4, 1, 1, 1, 1, "u1", {9}}, Entry{8, 0, 2, 1, 0, "f8", {1, 2}}}, header, blocks),
              1);
    EXPECT_EQ(blocks[0].GetBlockIdentifier(), "wafer 7");
    std::string species;
    blocks[0].GetSpeciesLabel(species);
    EXPECT_EQ(species, "Photo");
    CVamasExp h2;
    std::vector<CVamasBlock> b2;
    // Here the image entry itself has region 0, and that fails the whole file.
    EXPECT_EQ(ReadImage({"FileType: SEM", "NoSpectralReg: 0"}, {Entry{4, 0, 1, 1, 1, "u1", {9}}}, h2, b2), 0);
}

// An energy series of no image, or an image set of none, gives no block
// however large its images: the other entries convert.
TEST(MultiPakImages, EntriesOfNoImageGiveNoBlock)
{
    CScopedSettings settings;
    const Entry image{4, 1, 2, 2, 1, "u1", {1, 2, 3, 4}};
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"energy series", {"FileType: MAP", "NoSpectralReg: 1", Region("Cu", 2, 2, 900, 902, 1, 20)}},
        {"image set", {"FileType: SXI", "NoSpectralReg: 0"}},
    };
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        // The zero sits in A for the energy series and in C for the image set. The other two sizes
        // multiply to 4294967296, one more than 32 bits can hold, so the zero has to be respected
        // before any size is worked out from them.
        Entry empty = lines[0] == "FileType: MAP" ? Entry{1, 1, 0, 65536, 65536, "u1", {}}
                                                  : Entry{4, 1, 65536, 65536, 0, "u1", {}};
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        ASSERT_EQ(ReadImage(lines, {empty, image}, header, blocks), 1);
        ASSERT_EQ(blocks.size(), 1u);
        // The empty entry comes first but stores no bytes, so the real image starts right after
        // the trailer. Index 1 is row 1, column 0, the third stored value; a wrong offset would
        // give another number.
        EXPECT_EQ(Pixel(blocks[0], 1), 3.0);
    }
}

}  // namespace
