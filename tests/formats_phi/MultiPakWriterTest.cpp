// The MultiPak writer: its layout, and files that read back through the
// MultiPak reader as one block with the same values.
#include "formats/phi/PHIBinaryFile.h"

#include "formats/ByteReader.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Gives a test the same block apart from technique and values. Two scans of 0.1 s make a dwell of
// 0.2 s, which the rate and read-back checks build on. Source, species and transition labels
// contain blanks that do not appear in the written header.
void MakeBlock(CVamasBlock& block, int technique, const std::vector<double>& values)
{
    block.SetTechnique(technique);
    block.SetSourceEnergy(1486.6);
    block.SetAnalysisSourceLabel(" Al mono ");
    block.SetAnalyserPassEnergy(23.5);
    block.SetAbscissaStart(1000.0);
    block.SetAbscissaIncrement(0.5);
    block.SetNumberOfScans(2);
    block.SetSignalCollectionTime(0.1);
    block.SetSpeciesLabel("Ag ");
    block.SetTransitionLabel("3d 5/2");
    block.SetDateTime(2024, 3, 7, 0, 0, 0);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    // The array has to be given its size before GetOrdinateArray hands out the pointer, because
    // std::copy writes straight through that pointer and checks no bounds.
    block.AllocateOrdinates(static_cast<int>(values.size()));
    int n = 0;
    double* v = nullptr;
    block.GetOrdinateArray(0, n, v);
    std::copy(values.begin(), values.end(), v);
}

// Binary mode keeps the bytes as they are on disk, so offsets found in the string are file
// offsets. A file that cannot be opened gives an empty string, not an error.
std::string MultiPakWriterContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MultiPakWriter, LayoutOfTheWrittenFile)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    CVamasExp header;
    header.SetInstrumentModelIdentifier("Model X");
    CVamasBlock block;
    // Round brackets matter here: they make 1001 elements of 50.0, where braces would make a list
    // of two values.
    std::vector<double> values(1001, 50.0);
    MakeBlock(block, 12, values);
    CPHIBinaryFile writer(ShownReporter());
    ASSERT_TRUE(writer.WriteMultiPak(dir.Path("w.spe"), header, block));
    const std::string text = MultiPakWriterContents(dir.Path("w.spe"));
    const std::size_t eofh = text.find("EOFH\n");
    ASSERT_NE(eofh, std::string::npos);
    // "EOFH\n" is five characters long, so the binary part starts right after its line feed.
    const std::size_t binary = eofh + 5;
    // The binary part is 112 bytes of headers plus 1001 values of 8 bytes: 112 + 8008 = 8120.
    EXPECT_EQ(text.size(), binary + 8120);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + binary;
    // The headers must agree with the data: the point count at offset 36, the data's length in
    // bytes at 92, and at 96 the offset 112, where the first value is read below.
    EXPECT_EQ(qx::LoadUInt32(bytes + 36, true), 1001u);
    EXPECT_EQ(qx::LoadUInt32(bytes + 92, true), 8008u);
    EXPECT_EQ(qx::LoadUInt32(bytes + 96, true), 112u);
    double first = 0.0;
    // The text header can have any length, so the value may lie at an unaligned address. It is
    // loaded as an integer and its bits are copied into the double, which avoids reading through a
    // cast pointer.
    const std::uint64_t raw = qx::LoadUInt64(bytes + 112, true);
    std::memcpy(&first, &raw, 8);
    EXPECT_EQ(first, 250.0);  // 50 counts over 2 scans of 0.1 s
    // The blanks inside and around " Al mono " are gone, so the label stays one word before the
    // energy.
    EXPECT_NE(text.find("\nXraySource: Almono 1486.6\n"), std::string::npos);
    EXPECT_NE(text.find("\nFileDate:  2024  3  7 \n"), std::string::npos);
    // "Ag " and "3d 5/2" join without blanks to "Ag3d5/2", and the first four characters are kept.
    // The 1001 is the number of points.
    EXPECT_NE(text.find("\nSpectralRegDef: 1 1 Ag3d 1 1001 "), std::string::npos);
    // MakeBlock sets no source power. 1e+37 is the number VAMAS uses for a value that is not
    // given, and the writer passes it on.
    EXPECT_NE(text.find("\nXrayPower: 1e+37W\n"), std::string::npos);
    EXPECT_NE(text.find("\nInstrumentModel: Model X\n"), std::string::npos);
}

// One CPHIBinaryFile both writes and reads each case, and each case overwrites the same r.spe. A
// value must therefore survive both directions to pass.
TEST(MultiPakWriter, WrittenFileReadsBackAsOneBlock)
{
    CScopedSettings settings;
    // Declared outside the loop, so the check for no messages at the end covers the four cases
    // together.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::vector<double> values = {10, 20, 35, 40, 55};
    struct Case {
        const char* name;
        int technique;
        int binding_display;
    };
    const Case cases[] = {{"XPS", 12, 0}, {"XPS shown in binding energy", 12, 1}, {"AES", 1, 0}, {"UPS", 11, 0}};
    for (const Case& c : cases) {
        CVamasExp header;
        CVamasBlock block;
        MakeBlock(block, c.technique, values);
        block.SetBindingEnergyDisplay(c.binding_display);
        CPHIBinaryFile phi(ShownReporter());
        const std::string path = dir.Path("r.spe");
        ASSERT_TRUE(phi.WriteMultiPak(path, header, block)) << c.name;
        CVamasExp read_header;
        std::vector<CVamasBlock> blocks;
        ASSERT_EQ(phi.ReadMultiPak(path, read_header, blocks), 1) << c.name;
        ASSERT_EQ(blocks.size(), 1u) << c.name;
        const CVamasBlock& back = blocks[0];
        // The start stays 1000 in both display settings: showing the block in binding energy must
        // not change the abscissa that comes back.
        EXPECT_NEAR(back.GetAbscissaStart(), 1000.0, 1e-3) << c.name;
        EXPECT_NEAR(back.GetAbscissaIncrement(), 0.5, 1e-9) << c.name;
        // The technique does not always survive: 1 comes back as 1, but 11 comes back as 12, just
        // like 12 itself.
        EXPECT_EQ(back.GetTechnique(), c.technique == 1 ? 1 : 12) << c.name;
        double pe = 0.0;
        back.GetAnalyserPassEnergy(pe);
        EXPECT_EQ(pe, 23.5);
        double dwell = 0.0;
        ASSERT_TRUE(back.GetTotalDwellTime(dwell));
        // Two scans of 0.1 s come back as a total of 0.2 s, which the reader needs to turn rates
        // into counts again.
        EXPECT_DOUBLE_EQ(dwell, 0.2);
        int n = 0;
        const double* v = nullptr;
        ASSERT_TRUE(back.GetOrdinateArray(0, n, v));
        ASSERT_EQ(n, 5);
        // The file holds rates, so the first value, 10, is stored as 10 / 0.2 = 50 and must come
        // back as 50 × 0.2 = 10. The tolerance allows for rounding in the two steps.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(v[i], values[static_cast<std::size_t>(i)], 1e-9) << c.name << " value " << i;
    }
    EXPECT_TRUE(desktop->Messages().empty());
}

// Both refusals have to come before the output file is opened for writing, since opening it would
// already empty a file that exists.
TEST(MultiPakWriter, BlockWithoutDwellOrValuesWritesNothing)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    CVamasExp header;
    CVamasBlock no_dwell;
    MakeBlock(no_dwell, 12, {1, 2});
    // The block still has two scans and two values, but 2 × 0 s is no dwell, and counts cannot be
    // divided into a rate by it.
    no_dwell.SetSignalCollectionTime(0.0);
    // Not passed through MakeBlock, so no ordinates are ever allocated for it.
    CVamasBlock no_values;
    CPHIBinaryFile writer(ShownReporter());
    const std::string path = dir.Write("keep.spe", "old");
    EXPECT_FALSE(writer.WriteMultiPak(path, header, no_dwell));
    EXPECT_FALSE(writer.WriteMultiPak(path, header, no_values));
    EXPECT_EQ(MultiPakWriterContents(path), "old");
}

// The selection {0, 2} uses indices from zero, while file names use block numbers from one with
// four digits: index 2 becomes P0003.spe. The result is the number of files written, and block 2
// leaves a gap in the names.
TEST(MultiPakWriter, ExportNamesFilesByBlockNumber)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    CVamasFile file;
    file.SetNumberOfBlocks(3);
    for (int i = 0; i < 3; ++i)
        MakeBlock(*file.GetBlock(i), 12, {1.0 + i, 2.0});
    CPHIBinaryFile writer(ShownReporter());
    EXPECT_EQ(writer.ExportMultiPak(dir.Path("P"), file, {0, 2}), 2);
    EXPECT_TRUE(fs::exists(dir.Path("P0001.spe")));
    EXPECT_FALSE(fs::exists(dir.Path("P0002.spe")));
    EXPECT_TRUE(fs::exists(dir.Path("P0003.spe")));
}

}  // namespace

namespace {

TEST(MultiPakWriter, HeaderLinesOfUnusualBlocks)
{
    CScopedSettings settings;
    qxtest::CTempDir dir;
    struct Case {
        const char* name;
        int technique, analyser_mode;
        const char *species, *transition, *label;
        bool dated;
        // Each entry is looked for right after a line feed but without one behind it, so it may be
        // just the beginning of a header line.
        std::vector<std::string> lines;
    };
    // Technique 0 is written as XPS, and only analyser mode 1 gives FRR; modes 0, 2 and 3 give
    // FAT. In the last case the blanks go first: "S" and "2p 3/2" make "S2p3/2", cut to "S2p3".
    // Cutting first would leave only "S2p".
    const Case cases[] = {
        {"AES diff and a mass-spectrometer mode", 0, 2, "C", "1s", "Al", true,
         {"Technique: XPS", "AnalyserMode: FAT", "SpectralRegDef: 1 1 C1s 1 "}},
        {"AES direct in FRR", 1, 1, "Cu", "LMM", "Al", true, {"Technique: AES", "AnalyserMode: FRR"}},
        {"mode 3, no labels, no date", 12, 3, "", "", "", false,
         {"AnalyserMode: FAT", "SpectralRegDef: 1 1  1 ", "XraySource:  1486.6", "FileDate:  0 0 0 ",
          "AcqFileDate:  0 0 0 "}},
        {"long names are cut to four characters", 12, 0, "Ag ", "3d 5/2", " Mg K alpha ", true,
         {"SpectralRegDef: 1 1 Ag3d 1 ", "XraySource: MgKalpha 1486.6"}},
        {"blanks go before the cut", 12, 0, "S", "2p 3/2", "Al", true, {"SpectralRegDef: 1 1 S2p3 1 "}},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        // MakeBlock must run first, because it sets labels and a date of its own that the case
        // then replaces.
        MakeBlock(block, c.technique, {1, 2, 3});
        block.SetAnalyserMode(c.analyser_mode);
        block.SetSpeciesLabel(c.species);
        block.SetTransitionLabel(c.transition);
        block.SetAnalysisSourceLabel(c.label);
        if (!c.dated)
            block.SetDateTime(0, 0, 0, 0, 0, 0);
        CPHIBinaryFile writer(ShownReporter());
        ASSERT_TRUE(writer.WriteMultiPak(dir.Path("u.spe"), CVamasExp(), block)) << c.name;
        const std::string text = MultiPakWriterContents(dir.Path("u.spe"));
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find("\n" + line), std::string::npos) << c.name << ": " << line;
    }
}

}  // namespace
