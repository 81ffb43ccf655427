// MultiPak spectra, depth profiles and angle sets: directory, skips, value
// tables, spatial areas, abscissa, intensities and transmission, and input
// that does not fit the file.
#include "formats/phi/PHIBinaryFile.h"

#include "app/QuorXPSApp.h"
#include "formats_phi/MultiPakFixture.h"
#include "platform/headless/HeadlessDesktop.h"
#include "processing/ReadVamasFile.h"
#include "vamas/ConversionOutputs.h"
#include "support/TempDir.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "support/ShownReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using phitest::Build;
using phitest::Entry;
using phitest::Region;
using phitest::SpectrumHeader;

// Checks reading and converting of MultiPak spectra against files built in memory. Tests of the
// reader go through ReadContent, which calls ReadMultiPak and returns header, blocks and messages.
// Tests of the conversion call ConvertMultiPak, which replaces the path it is given with that of
// the written file, and then load that file with ReadVamasFile. A CConversionOutputs alive during
// the call collects the reason for a refusal and the notes; without one, malformed input shows a
// message on the headless desktop. Settings come from the application object or from a folder
// beside the help file path.
struct Read {
    int result = 0;
    CVamasExp header;
    std::vector<CVamasBlock> blocks;
    std::vector<std::string> messages;
};

// The name counts as well as the content, since the experimental variable and the reader depend on
// its ending. The folder and the desktop last just for this call.
Read ReadContent(const std::string& content, const std::string& name = "a.spe", bool counts = false)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::string path = dir.Write(name, content);
    CPHIBinaryFile reader(ShownReporter());
    reader.m_counts_option = counts ? 1 : 0;
    Read r;
    r.result = reader.ReadMultiPak(path, r.header, r.blocks);
    // The messages belong to the desktop, which ends with this function, so they are copied into
    // the result.
    r.messages = desktop->Messages();
    return r;
}

// Returns -999.0 for a variable that is absent or an index past the end. A test can thereby check
// that a block stops where it should, as well as what it holds.
double MultiPakSpectraValue(const CVamasBlock& block, int variable, int index)
{
    int n = 0;
    const double* values = nullptr;
    if (!block.GetOrdinateArray(variable, n, values) || index >= n)
        return -999.0;
    return values[index];
}

double ExpVar(const CVamasBlock& block)
{
    return block.GetExperimentalVariableValueAt(0);
}

// The last value is from + n - 1: Ramp(15, 100) runs from 100 to 114.
std::vector<double> Ramp(int n, double from)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + i);
    return v;
}

TEST(MultiPakSpectra, ProfileTakesExperimentalVariableValuesFromTheValueTable)
{
    CQuorXPSApp app;
    const auto header = SpectrumHeader({Region("C1s", 3, -1, 290, 288, 0.5, 23.5), Region("O1s", 3, -1, 535, 533, 0.5, 23.5)});
    // 3 points × 5 cycles × 1 channel need 15 values. The two spectra use different value types,
    // f4 and u4, so the type has to be taken from each entry and not from the first one.
    const Entry c1s{1, 1, 3, 5, 1, "f4", Ramp(15, 1)};
    const Entry o1s{1, 2, 3, 5, 1, "u4", Ramp(15, 100)};
    std::vector<double> table;
    for (int i = 0; i < 10; ++i)
        table.push_back(10.5 * i);
    // 5 cycles × 2 regions give ten values, one for each block: C1s takes 0 to 42, O1s takes 52.5
    // to 94.5.
    const Entry values{8, 0, 5, 2, 0, "f8", table};
    // The table may stand before or after the spectra it describes, and both orders have to give
    // the same values. A reader that applied it as it met it would find no blocks yet in the first
    // order.
    for (bool table_first : {false, true}) {
        const Read r = ReadContent(Build(header, table_first ? std::vector<Entry>{values, c1s, o1s}
                                                             : std::vector<Entry>{c1s, o1s, values}),
                                   "p.pro");
        ASSERT_EQ(r.result, 1) << table_first;
        ASSERT_EQ(r.blocks.size(), 10u);
        for (int b = 0; b < 10; ++b)
            EXPECT_DOUBLE_EQ(ExpVar(r.blocks[static_cast<std::size_t>(b)]), 10.5 * b) << table_first << " block " << b;
        // Identifiers number the blocks across regions; values are scaled by the dwell time.
        EXPECT_EQ(r.blocks[5].GetBlockIdentifier(), "O1s 6");
        EXPECT_DOUBLE_EQ(MultiPakSpectraValue(r.blocks[0], 0, 0), 0.5);
        // Block 9 is the fifth O1s cycle, with the stored values 112, 113 and 114; its third
        // intensity is 0.5 × 114 = 57.
        EXPECT_DOUBLE_EQ(MultiPakSpectraValue(r.blocks[9], 0, 2), 0.5 * 114);
    }
    // Without a table the values stay the block indices.
    const Read r = ReadContent(Build(header, {c1s, o1s}), "p.pro");
    ASSERT_EQ(r.result, 1);
    EXPECT_DOUBLE_EQ(ExpVar(r.blocks[7]), 7.0);
}

TEST(MultiPakSpectra, SpatialAreasNumberTheCycles)
{
    CQuorXPSApp app;
    // Three areas are defined and the entry below has three cycles, so each cycle belongs to one
    // area. The lines after the region go into the same header.
    const auto header = SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20)},
                                       {"FileDesc: wafer", "NoSpatialArea: 3", "SpatialAreaDesc: first",
                                        "SpatialAreaDesc: second", "SpatialAreaDesc: third", "SpatialAreaDef: 1 A 1 (0 0)",
                                        "SpatialAreaDef: 1 B 2 (1 1)", "SpatialAreaDef: 1 C 3 (2 2)"});
    const Read r = ReadContent(Build(header, {Entry{1, 1, 2, 3, 1, "f8", Ramp(6, 1)}}));
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks.size(), 3u);
    std::string variable;
    e_units units{};
    r.header.GetExperimentalVariable(0, variable, units);
    EXPECT_EQ(variable, "Position Index");
    for (int c = 0; c < 3; ++c) {
        const CVamasBlock& block = r.blocks[static_cast<std::size_t>(c)];
        // Numbering by area starts at 1, whereas the block index used without areas starts at 0.
        EXPECT_DOUBLE_EQ(ExpVar(block), c + 1.0);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        const std::string desc[] = {"first", "second", "third"};
        const std::string def[] = {"A", "B", "C"};
        EXPECT_NE(std::find(comments.begin(), comments.end(), desc[c]), comments.end());
        // The identifier joins the letter of the area definition, the area description and the
        // file description, as in "A:first:wafer".
        EXPECT_EQ(block.GetSampleIdentifier(), def[c] + ":" + desc[c] + ":wafer");
    }
}

TEST(MultiPakSpectra, AbscissaIntensityAndTransmission)
{
    CQuorXPSApp app;
    struct Case {
        const char* name;
        std::string region;
        std::vector<std::string> extra;
        bool counts;
        // The increment is that of the abscissa as stored in the block, which for XPS is kinetic
        // energy; a region step of -1 in binding energy therefore becomes +1.
        double start, increment, intensity0, transmission0;
    };
    // For XPS the abscissa starts at 1486.6 minus the larger end of the binding energies: 1486.6 -
    // 1100 = 386.6, whichever end the region names first. For AES the region's 900 and 0.5 are
    // kept. Intensity is 50 × 0.1 = 5, or 50 as raw counts. Transmission is 1 unless the
    // calibration law applies, which gives 18.4568 at 1200 with pass energy 23.5; the FRR analyser
    // mode keeps it at 1 in spite of the coefficients.
    const Case cases[] = {
        {"binding energies falling", Region("C1s", 2, -1, 1100, 0, 0.1, 20), {}, false, 386.6, 1, 5, 1},
        {"binding energies rising", Region("C1s", 2, -1, 0, 1100, 0.1, 20), {}, false, 386.6, 1, 5, 1},
        {"raw counts", Region("C1s", 2, -1, 1100, 0, 0.1, 20), {}, true, 386.6, 1, 50, 1},
        {"intensity calibration law", Region("C1s", 2, -1, 286.6, 285.6, 0.1, 23.5), {"IntensityCalCoeff: 38.627 0.239"},
         false, 1200, 1, 5, 18.4568},
        {"FRR has no transmission", Region("C1s", 2, -1, 286.6, 285.6, 0.1, 23.5),
         {"IntensityCalCoeff: 38.627 0.239", "AnalyserMode: FRR"}, false, 1200, 1, 5, 1},
        {"AES keeps kinetic energies", Region("KLL", 2, 0.5, 900, 1000, 0.1, 20), {"Technique: AES"}, false, 900, 0.5, 5,
         1},
    };
    for (const Case& c : cases) {
        auto header = SpectrumHeader({c.region}, c.extra);
        const Read r = ReadContent(Build(header, {Entry{1, 1, 2, 1, 1, "f8", {50, 60}}}), "a.spe", c.counts);
        ASSERT_EQ(r.result, 1) << c.name;
        const CVamasBlock& block = r.blocks[0];
        EXPECT_NEAR(block.GetAbscissaStart(), c.start, 1e-9) << c.name;
        EXPECT_NEAR(block.GetAbscissaIncrement(), c.increment, 1e-12) << c.name;
        EXPECT_NEAR(MultiPakSpectraValue(block, 0, 0), c.intensity0, 1e-9) << c.name;
        // The tolerance is wider here because 18.4568 is itself rounded to four decimals.
        EXPECT_NEAR(MultiPakSpectraValue(block, 1, 0), c.transmission0, 5e-4) << c.name;
    }
}

TEST(MultiPakSpectra, BigEndianFileWithSkippedBytes)
{
    CQuorXPSApp app;
    auto header = SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20), Region("O1s", 2, -1, 535, 534, 1, 20)},
                                 {"Platform: UNIX"});
    // Entry 1 is preceded by (T0 - P12) = 4 skipped bytes: a padding value of entry 0's type.
    Entry first{1, 1, 2, 1, 1, "f4", {1.5, 2.5, 99}};
    // The second spectrum starts after the 104 - 100 = 4 bytes to be skipped, which is the size of
    // the one f4 value 99 placed after the first spectrum. Were they not skipped, O1s would read
    // 99 and 3.5 instead of 3.5 and 4.5.
    Entry second{1, 2, 2, 1, 1, "f4", {3.5, 4.5}};
    second.p12 = 100;
    Entry table{8, 0, 1, 1, 0, "u1", {7}};
    table.p0 = 104;
    // The third argument writes the numbers big-endian and has to agree with the "Platform: UNIX"
    // line, by which the reader recognises that order.
    const Read r = ReadContent(Build(header, {first, second, table}, true, 0));
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(r.blocks[0], 0, 1), 2.5);
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(r.blocks[1], 0, 0), 3.5);
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(r.blocks[1], 0, 1), 4.5);
}

// Input that does not fit: the conversion fails, says so where the file is
// malformed, and writes nothing.
TEST(MultiPakSpectra, BadInputFailsAndWritesNothing)
{
    CQuorXPSApp app;
    const auto header = SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20)});
    const std::string good = Build(header, {Entry{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}}});
    struct Case {
        const char* name;
        std::string content;
        // Whether a message is expected. It is compared in both directions below, so a message too
        // many fails as much as a missing one.
        bool message;
    };
    // The last argument of Build overrides the number of entries in the directory: 50 are claimed
    // with one written, so the directory runs past the end of the file, while -3 is refused as a
    // count. Note that not each failure brings a message: a directory or values that overrun the
    // file do, as does a negative cycle count, but a count out of range, an unknown type or a
    // mismatch of regions just returns 0.
    const Case cases[] = {
        {"no end of header", "SOFH\nTechnique: XPS\n", false},
        {"directory beyond the file", Build(header, {Entry{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}}}, false, 0, 50), true},
        {"entry count out of range", Build(header, {Entry{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}}}, false, 0, -3), false},
        {"negative cycles", Build(header, {Entry{1, 1, 4, -1, 1, "f8", {}}}), true},
        {"cut before the bytes that precede later values", [&] {
             // The second spectrum holds 4 × 8 = 32 bytes at the end of the file. Removing 40
             // takes these and 8 more, so the file already ends before the bytes to be skipped.
             // That is a failure, unlike a cut inside the values, which is tolerated.
             Entry second{1, 2, 4, 1, 1, "f8", {5, 6, 7, 8}};
             second.p12 = 100;
             const std::string two = Build(SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20),
                                                           Region("O1s", 4, -1, 535, 532, 1, 20)}),
                                           {Entry{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}}, second}, false, 104);
             return two.substr(0, two.size() - 40);
         }(),
         true},
        {"unknown value type", Build(header, {Entry{1, 1, 4, 1, 1, "x9", {}}}), false},
        {"more regions than defined", Build(header, {Entry{1, 1, 1, 1, 1, "f8", {1}}, Entry{1, 2, 1, 1, 1, "f8", {1}}}),
         false},
        {"region count differs", Build(SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20)}, {"NoSpectralReg: 2"}),
                                       {Entry{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}}}),
         false},
        {"a header line too long", "SOFH\n" + std::string(20000, 'x') + "\nEOFH\n", false},
    };
    for (const Case& c : cases) {
        // A new desktop for each case keeps the messages of one case from counting in the next.
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        std::string path = dir.Write("bad.spe", c.content);
        CPHIBinaryFile converter(ShownReporter());
        EXPECT_EQ(converter.ConvertMultiPak(path), 0) << c.name;
        EXPECT_FALSE(fs::exists(dir.Path("bad.vms"))) << c.name;
        EXPECT_EQ(!desktop->Messages().empty(), c.message) << c.name;
        // The guard keeps an absent message a plain failed expectation, without indexing an empty
        // list.
        if (c.message && !desktop->Messages().empty()) {
            EXPECT_EQ(desktop->Messages()[0], "File : Input format error") << c.name;
        }
    }
    // A file that cannot be opened is a failure too, with a message.
    qx::CHeadlessDesktopScope desktop;
    std::string missing = "/nonexistent-folder/x.spe";
    CPHIBinaryFile converter(ShownReporter());
    EXPECT_EQ(converter.ConvertMultiPak(missing), 0);
    ASSERT_EQ(desktop->Messages().size(), 1u);
}

// Within a conversion a refused file says what is wrong, and no box is shown.
TEST(MultiPakSpectra, RefusedFilesTellTheConversionWhy)
{
    CQuorXPSApp app;
    const auto header = SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20)});
    const Entry spectrum{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}};
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        std::string reason;
    };
    // Byte 177 follows from the length of the header text, so a change to the region or to
    // SpectrumHeader moves it. The fourth case repeats region 1, a region that exists: it is the
    // number of spectrum entries, 2 against 1 region, that is refused. The last case uses an image
    // file, whose region number has to be at least 1.
    const Case cases[] = {
        {"entry count out of range", "a.spe", Build(header, {spectrum}, false, 0, -3),
         "the directory after the text header (byte 177) gives -3 entries; 1 to 1000000 are read"},
        {"unknown value type", "a.spe", Build(header, {Entry{1, 1, 4, 1, 1, "x9", {}}}),
         "the first entry of the directory after the text header (byte 177) has the value type \"x9\", none of f8, "
         "f4, u4 and u1"},
        {"no spectrum", "a.spe", Build(header, {Entry{8, 0, 1, 1, 0, "f8", {1}}}), "its directory gives no block"},
        {"more spectra than regions", "a.spe", Build(header, {spectrum, spectrum}),
         "its directory holds more spectrum entries than the 1 regions of its header"},
        {"image set of region 0", "a.sxi", Build({"FileType: SXI", "NoSpectralReg: 0"}, {Entry{4, 0, 1, 1, 1, "u1", {9}}}),
         "an image set of its directory names region 0; regions count from 1"},
    };
    for (const Case& c : cases) {
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        std::string path = dir.Write(c.file, c.content);
        // Has to exist before ConvertMultiPak runs, since it is what receives the reason. The same
        // kinds of failure without it are tested above by their messages.
        CConversionOutputs conversion(path);
        CPHIBinaryFile converter(ShownReporter());
        EXPECT_EQ(converter.ConvertMultiPak(path), 0) << c.name;
        EXPECT_EQ(conversion.GetReason(), c.reason) << c.name;
        EXPECT_TRUE(desktop->Messages().empty()) << c.name;
    }
}

// A region whose spectra have no point gives no block; the other regions
// convert and the conversion is told.
TEST(MultiPakSpectra, RegionWithoutPointsGivesNoBlock)
{
    CQuorXPSApp app;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    // The C1s entry declares 3 cycles of 0 points, so it has no values and the O1s values follow
    // directly. The line-scan reader treats such an entry differently: there it gives empty
    // blocks.
    const std::string input = dir.Write(
        "e.spe", Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20), Region("O1s", 2, -1, 535, 534, 1, 20)}),
                       {Entry{1, 1, 0, 3, 1, "f8", {}}, Entry{1, 2, 2, 1, 1, "f8", {5, 6}}}));
    // ConvertMultiPak takes the path by reference and changes it to the output name, so the test
    // works on a copy and later reads the result through it.
    std::string path = input;
    CConversionOutputs conversion(input);
    CPHIBinaryFile converter(ShownReporter());
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    EXPECT_EQ(conversion.Notes(),
              std::vector<std::string>{"e.spe: the spectra of region C1s hold no point: the region gives no block"});
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    ASSERT_EQ(file.GetNumberOfBlocks(), 1);
    // O1s has number 1 although it is the second region: blocks are numbered as they are made, and
    // C1s made none.
    EXPECT_EQ(file.GetBlock(0)->GetBlockIdentifier(), "O1s 1");
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(*file.GetBlock(0), 0, 1), 6.0);
    // With no spectrum holding a point there is no block: refused.
    const std::string none = dir.Write("n.spe", Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20)}),
                                                      {Entry{1, 1, 0, 3, 1, "f8", {}}}));
    std::string p = none;
    // This object is created while the earlier one is still alive; the reason of the next
    // conversion goes to the newer of the two.
    CConversionOutputs refused(none);
    EXPECT_EQ(converter.ConvertMultiPak(p), 0);
    EXPECT_EQ(refused.GetReason(), "its directory gives no block");
}

// A later entry of a value type none of the four is read as bytes, as the
// format has it, and the conversion is told.
TEST(MultiPakSpectra, LaterEntryOfAnUnknownTypeIsReadAsBytesAndNoted)
{
    CQuorXPSApp app;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    // The unknown type is in the second entry on purpose. In the first entry it refuses the whole
    // file, as the tests of refused files show.
    const std::string input = dir.Write(
        "t.spe", Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20), Region("O1s", 2, -1, 535, 534, 1, 20)}),
                       {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}, Entry{1, 2, 2, 1, 1, "i2", {7, 8}}}));
    std::string path = input;
    CConversionOutputs conversion(input);
    CPHIBinaryFile converter(ShownReporter());
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    // The byte given is where the second entry of the directory starts, so it moves with the
    // length of the header text and has to be adjusted when the regions change.
    EXPECT_EQ(conversion.Notes(),
              std::vector<std::string>{"t.spe: entry 2 of the directory (byte 361) has the value "
                                       "type \"i2\", none of f8, f4, u4 and u1: its values are read as single bytes"});
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    ASSERT_EQ(file.GetNumberOfBlocks(), 2);
    // With a dwell time of 1 the single bytes 7 and 8 come back as they are.
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(*file.GetBlock(1), 0, 0), 7.0);
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(*file.GetBlock(1), 0, 1), 8.0);
}

// A file cut short inside its values converts: the values it holds are
// read, the others are 0, and the conversion is told where the file ends.
TEST(MultiPakSpectra, FilesCutShortInsideTheirValuesKeepWhatTheyHold)
{
    CQuorXPSApp app;
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        std::vector<double> first_block;  // intensities of the first block
        std::size_t blocks;
    };
    // Two cycles of 4 points in f4 take 32 bytes. Cutting 22 leaves 10: two whole values and half
    // of the third. With the dwell time of 0.5 the first block is therefore 0.5, 1, 0, 0, and the
    // second is all zeros.
    const std::string spectra = Build(SpectrumHeader({Region("C1s", 4, -1, 290, 287, 0.5, 20)}),
                                      {Entry{1, 1, 4, 2, 1, "f4", {1, 2, 3, 4, 5, 6, 7, 8}}});
    // A 2 × 2 image stored column by column as 1, 2, 3, 4 and written to the block row by row as
    // 1, 3, 2, 4. Losing the last byte turns just the final 4 into 0.
    const std::string image = Build({"FileType: SXI", "NoSpectralReg: 0"}, {Entry{4, 1, 2, 2, 1, "u1", {1, 2, 3, 4}}});
    // Two positions of 3 points in f8 take 48 bytes. Cutting 30 leaves 18: two whole values and 2
    // bytes of the third, which counts as missing.
    const std::string line = Build({"NoSpectralReg: 1", Region("C1s", 3, -1, 290, 288, 1, 20)},
                                   {Entry{1, 1, 3, 2, 1, "f8", {1, 2, 3, 4, 5, 6}}});
    // The block count stays that of the directory: a short file loses values here, not blocks.
    const Case cases[] = {
        // Cut inside the third value of the first cycle: the second cycle has none.
        {"spectrum", "c.spe", spectra.substr(0, spectra.size() - 22), {0.5, 1, 0, 0}, 2},
        // Pixel (column c, row r) is value c x rows + r: the last stored pixel is missing.
        {"image", "c.sxi", image.substr(0, image.size() - 1), {1, 3, 2, 0}, 1},
        // A value the file holds only part of is 0 as well.
        {"line scan", "c.lin", line.substr(0, line.size() - 30), {1, 2, 0}, 2},
    };
    for (const Case& c : cases) {
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        const std::string input = dir.Write(c.file, c.content);
        std::string path = input;
        CConversionOutputs conversion(input);
        CPHIBinaryFile converter(ShownReporter());
        ASSERT_EQ(converter.ConvertMultiPak(path), 1) << c.name;
        EXPECT_EQ(path, dir.Path("c.vms")) << c.name;
        const std::vector<std::string> notes = conversion.Notes();
        // One note for the file, even where several values and a whole cycle are missing.
        ASSERT_EQ(notes.size(), 1u) << c.name;
        // Searching backwards from position 0 can match just at the start, so this tests a prefix;
        // the rest of the note is left open.
        EXPECT_EQ(notes[0].rfind(c.file + ": the file ends at byte " + std::to_string(c.content.size()) +
                                     ", inside the values of entry 1 of its directory",
                                 0),
                  0u)
            << notes[0];
        EXPECT_TRUE(desktop->Messages().empty()) << c.name;
        CVamasFile file;
        ASSERT_TRUE(ReadVamasFile(file, path)) << c.name;
        ASSERT_EQ(static_cast<std::size_t>(file.GetNumberOfBlocks()), c.blocks) << c.name;
        for (std::size_t i = 0; i < c.first_block.size(); ++i)
            EXPECT_DOUBLE_EQ(MultiPakSpectraValue(*file.GetBlock(0), 0, static_cast<int>(i)), c.first_block[i])
                << c.name << " value " << i;
    }
}

// A directory that declares far more values than the file holds: the
// blocks have the values read, and none is made for values not there; a
// moderate cut (up to a megabyte missing, or as much as the file holds)
// keeps its blocks' whole length with the rest 0.
TEST(MultiPakSpectra, DeclaredCountsBeyondTheFileKeepTheValuesRead)
{
    CQuorXPSApp app;
    const auto header = SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20)});
    const std::vector<double> values{1, 2, 3, 4};
    struct Case {
        const char* name;
        Entry entry;
        // One number for each expected block, so the length of this list is also the expected
        // number of blocks.
        std::vector<int> points;  // of each block
    };
    // Each entry holds four f8 values, 32 bytes. Cycles of 3 points share them as 3 and 1. 100000
    // points need 800000 bytes, so 799968 are missing, less than a megabyte, and the block keeps
    // its length. 300000 points need 2400000 bytes, which is more than a megabyte short, and the
    // block shrinks to the 4 values present.
    const Case cases[] = {
        {"points", Entry{1, 1, 400000000, 1, 1, "f8", values}, {4}},
        {"cycles", Entry{1, 1, 4, 2000000000, 1, "f8", values}, {4}},
        {"cycles, the last held in part", Entry{1, 1, 3, 2000000000, 1, "f8", values}, {3, 1}},
        // Up to a megabyte missing (or as much as the file holds) is a cut:
        // the block keeps its length with the rest 0.
        {"a moderate cut", Entry{1, 1, 100000, 1, 1, "f8", values}, {100000}},
        {"more missing than a cut", Entry{1, 1, 300000, 1, 1, "f8", values}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = Build(header, {c.entry});
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        const std::string input = dir.Write("c.spe", content);
        std::string path = input;
        CConversionOutputs conversion(input);
        CPHIBinaryFile converter(ShownReporter());
        ASSERT_EQ(converter.ConvertMultiPak(path), 1);
        const std::vector<std::string> notes = conversion.Notes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].rfind("c.spe: the file ends at byte " + std::to_string(content.size()) +
                                     ", inside the values of entry 1 of its directory",
                                 0),
                  0u)
            << notes[0];
        CVamasFile file;
        ASSERT_TRUE(ReadVamasFile(file, path));
        ASSERT_EQ(static_cast<std::size_t>(file.GetNumberOfBlocks()), c.points.size());
        // Counts the values taken by earlier blocks, so that block b is compared from values[k]
        // on. With blocks of 3 and 1 the second compares values[3]. The limit 4 - k keeps the loop
        // inside the four known values when a block is longer, as with the 100000 points.
        int k = 0;
        for (std::size_t b = 0; b < c.points.size(); ++b) {
            const CVamasBlock& block = *file.GetBlock(static_cast<int>(b));
            int n = 0;
            const double* intensity = nullptr;
            ASSERT_TRUE(block.GetOrdinateArray(0, n, intensity));
            EXPECT_EQ(n, c.points[b]) << b;
            for (int i = 0; i < std::min(n, 4 - k); ++i)
                EXPECT_DOUBLE_EQ(intensity[i], values[static_cast<std::size_t>(k + i)]) << b << " " << i;
            k += c.points[b];
        }
    }
    // Two entries that each declare far more than the file: the second,
    // which holds nothing, gives no block.
    const auto two = SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20), Region("O1s", 4, -1, 535, 532, 1, 20)});
    // The first entry holds 2 of its 400000000 points. The second declares 400000000 × 2000000000
    // = 8 × 10^17 values, far beyond a 32-bit count, so sizes must be compared with the file
    // before any memory is taken for them.
    const Read r = ReadContent(Build(two, {Entry{1, 1, 400000000, 1, 1, "f8", {1, 2}},
                                           Entry{1, 2, 400000000, 2000000000, 1, "f8", {}}}));
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.blocks.size(), 1u);
    EXPECT_DOUBLE_EQ(MultiPakSpectraValue(r.blocks[0], 0, 1), 2.0);
    // The helper's -999.0 means there is no index 2: the block ends after the two values read and
    // is not filled up with zeros.
    EXPECT_EQ(MultiPakSpectraValue(r.blocks[0], 0, 2), -999.0);
}

TEST(MultiPakConvert, OptionsReaderChoiceAndOutputName)
{
    CQuorXPSApp app;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const std::string content =
        Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 0.5, 20)}), {Entry{1, 1, 2, 1, 1, "f8", {10, 20}}});
    dir.Write("a.spe", content);
    // The option travels as a suffix of the path. The converter has to take it off before opening
    // the file and remember it in m_counts_option; the output name is built from what remains.
    std::string path = dir.Path("a.spe") + " -counts";
    CPHIBinaryFile converter(ShownReporter());
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    EXPECT_EQ(path, dir.Path("a.vms"));
    EXPECT_EQ(converter.m_counts_option, 1);
    // A profile name gets "Etch Time"; a name whose last dot is not four
    // characters from the end keeps its whole name.
    dir.Write("b.pro", content);
    dir.Write("c.data", content);
    // In "b.pro" the dot is the fourth character from the end, so the ending is replaced. In
    // "c.data" it is the fifth, so ".vms" is appended to the whole name.
    for (const auto& [name, output] : {std::pair<std::string, std::string>{"b.pro", "b.vms"}, {"c.data", "c.data.vms"}}) {
        std::string p = dir.Path(name);
        ASSERT_EQ(converter.ConvertMultiPak(p), 1) << name;
        EXPECT_EQ(p, dir.Path(output));
    }
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST(MultiPakConvert, HeaderConfigurationAssemblesTheSampleIdentifier)
{
    qxtest::CTempDir dir;
    // The settings folder is found from this path by exchanging ".hlp" for ".PHI". The help file
    // itself is not created here; the path is enough.
    const std::string help = dir.Path("install/QuorXPS.hlp");
    fs::create_directories(dir.Path("install/QuorXPS.PHI"));
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a converter reads it. "platenid" is in lower case while the data file has
        // "PlatenID": keywords match regardless of case.
        std::ofstream(dir.Path("install/QuorXPS.PHI/header_config.txt")) << "SampleID\nplatenid\n";
    }
    qx::CHeadlessDesktopScope desktop;
    // The two header lines are swapped in the second round, yet the identifier stays "S1:P2": its
    // order is that of the configuration, not of the data file.
    for (bool sample_first : {true, false}) {
        std::vector<std::string> extra = {"SampleID: S1", "PlatenID: P2"};
        if (!sample_first)
            std::swap(extra[0], extra[1]);
        dir.Write("s.spe", Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20)}, extra),
                                 {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}}));
        std::string path = dir.Path("s.spe");
        CPHIBinaryFile converter(ShownReporter(), help);
        ASSERT_EQ(converter.ConvertMultiPak(path), 1);
        EXPECT_EQ(converter.m_pos_sampleid, 1);
        EXPECT_EQ(converter.m_pos_platenid, 2);
        EXPECT_EQ(converter.m_config_sample_id, "S1:P2");
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        // Reading again with the same converter checks that the values collected by the first run
        // are not appended a second time.
        ASSERT_EQ(converter.ReadMultiPak(dir.Path("s.spe"), header, blocks), 1);
        EXPECT_EQ(blocks[0].GetSampleIdentifier(), "S1:P2");
    }
    // Keywords of one line count in their fixed order; a missing file
    // changes nothing.
    CPHIBinaryFile one_line(ShownReporter());
    // The line names SampleID first, but FileDesc gets position 1 and SampleID position 2, because
    // keywords sharing a line are numbered in a fixed order.
    one_line.ReadHeaderConfiguration(dir.Write("one.txt", "  SampleID and FileDesc  \n"));
    EXPECT_EQ(one_line.m_pos_filedesc, 1);
    EXPECT_EQ(one_line.m_pos_sampleid, 2);
    // Positions count from 1, so the list has one element more than the two keywords, and a
    // position can be used directly as an index.
    EXPECT_EQ(one_line.m_config_values.size(), 3u);
    one_line.ReadHeaderConfiguration(dir.Path("absent.txt"));
    EXPECT_EQ(one_line.m_pos_sampleid, 2);
    EXPECT_EQ(one_line.m_config_values.size(), 3u);
}

}  // namespace

namespace {

TEST(MultiPakConvert, ModelTransmissionFileOfTheSettingsFolder)
{
    qxtest::CTempDir dir;
    const std::string help = dir.Path("install/QuorXPS.hlp");
    fs::create_directories(dir.Path("install/QuorXPS.PHI"));
    {
        // The coefficients are carried by the comment lines of the experiment. The single block
        // with one ordinate is there so that the file can be written as a VAMAS file.
        CVamasExp tf;
        for (const char* line : {"TC Coefficients", "3", "2", "0.5", "0.1"})
            tf.AddCommentLine(line);
        std::vector<CVamasBlock> one(1);
        one[0].SetNumberOfCorrespondingVariables(1);
        one[0].SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        one[0].AllocateOrdinates(1);
        // The file is found by the instrument model: "VersaX" in the header below leads to
        // TF_VersaX.vms.
        ASSERT_EQ(CVamasExp::WriteFile(dir.Path("install/QuorXPS.PHI/TF_VersaX.vms"), tf, 1, one, -1), 1);
    }
    qx::CHeadlessDesktopScope desktop;
    dir.Write("m.spe", Build(SpectrumHeader({Region("C1s", 4, -1, 290, 287, 1, 20)}, {"InstrumentModel: VersaX"}),
                             {Entry{1, 1, 4, 1, 1, "f8", {1, 2, 3, 4}}}));
    std::string path = dir.Path("m.spe");
    CPHIBinaryFile converter(ShownReporter(), help);
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    std::vector<std::string> comments;
    file.GetBlock(0)->GetCommentLines(comments);
    EXPECT_NE(std::find(comments.begin(), comments.end(), "Transmission Updated from : QuorXPS.PHI/TF_VersaX.vms"),
              comments.end());
    // The file's law replaced the transmission: 10^(0.5 + 0.1 log10(E / PE)) PE.
    int n = 0;
    const double* t = nullptr;
    ASSERT_TRUE(file.GetBlock(0)->GetOrdinateArray(1, n, t));
    // The first point has E = 1486.6 - 290 = 1196.6 and a pass energy of 20, so the ratio is 59.83
    // and the transmission about 95.2. Variable 0 holds the intensities, variable 1 the
    // transmission.
    EXPECT_NEAR(t[0], 20.0 * std::pow(10.0, 0.5 + 0.1 * std::log10(1196.6 / 20.0)), 1e-6);
}

}  // namespace

namespace {

// Reads a written file back and returns label and unit as one text. The two failures come back as
// texts too, so a failed comparison says which of them happened.
std::string ExperimentalVariable(const std::string& vms)
{
    CVamasFile file;
    if (!ReadVamasFile(file, vms))
        return "unreadable";
    std::string label;
    e_units units{};
    if (!file.GetExperiment().GetExperimentalVariable(0, label, units))
        return "none";
    return label + " " + std::to_string(static_cast<int>(units));
}

TEST(MultiPakConvert, ReaderChosenByTheLastFourCharactersAndVariableByTheName)
{
    CQuorXPSApp app;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    // Only the line-scan reader accepts a step along the line that is no
    // pair of numbers; the main reader fails on it.
    const std::string line_only = Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20)}, {"EBeamScanIncXY: none"}),
                                        {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}});
    dir.Write("A.map", line_only);
    dir.Write("l.lin", line_only);
    dir.Write("s.spe", line_only);
    struct Case {
        std::string path;
        int result;
        std::string output;
    };
    // A.SAP does not exist on disk; its name leads to A.map. The choice of the line-scan reader
    // looks at the last four characters of the path as given, with the option still attached, so
    // "l.lin -counts" goes to the main reader and fails. Even then the option is removed from the
    // path, while the name is not changed to ".vms".
    const Case cases[] = {
        {dir.Path("A.SAP"), 1, dir.Path("A.vms")},       // read from A.map
        {dir.Path("l.lin"), 1, dir.Path("l.vms")},
        {dir.Path("l.lin") + " -counts", 0, dir.Path("l.lin")},  // ".lin" no longer ends the name
        {dir.Path("s.spe"), 0, dir.Path("s.spe")},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        CPHIBinaryFile converter(ShownReporter());
        EXPECT_EQ(converter.ConvertMultiPak(path), c.result) << c.path;
        EXPECT_EQ(path, c.output) << c.path;
    }

    // The experimental variable follows the name: ".pro" wins over ".ang".
    const std::string spectrum =
        Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20)}), {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}});
    // The second name ends in ".ang" but also contains ".pro", so the test for ".pro" has to look
    // at the whole name and come first.
    const std::pair<const char*, std::string> names[] = {
        {"t.ang", "Angle " + std::to_string(static_cast<int>(kUnitsDegree))},
        {"t.pro.ang", "Etch Time " + std::to_string(static_cast<int>(kUnitsSecond))},
        {"t.pro", "Etch Time " + std::to_string(static_cast<int>(kUnitsSecond))},
    };
    for (const auto& [name, expected] : names) {
        std::string path = dir.Write(name, spectrum);
        CPHIBinaryFile converter(ShownReporter());
        ASSERT_EQ(converter.ConvertMultiPak(path), 1) << name;
        EXPECT_EQ(ExperimentalVariable(path), expected) << name;
    }
}

TEST(MultiPakConvert, PassEnergyTransmissionFilesWhenNoModelFileLoads)
{
    qxtest::CTempDir dir;
    const std::string help = dir.Path("install/QuorXPS.hlp");
    const std::string settings = dir.Path("install/QuorXPS.PHI");
    fs::create_directories(settings);
    // PE 20: a response-function file; PE 50: a PHI coefficient pair.
    dir.Write("install/QuorXPS.PHI/TF20.vms",
              "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\n"
              "end of experiment\n"
              "response function parameter a0 7.0\nresponse function parameter a1 0\n"
              "response function parameter a2 0\nresponse function parameter a3 0\nresponse function parameter a4 0\n"
              "response function parameter b1 0\nresponse function parameter b2 0\nresponse function parameter b3 0\n"
              "response function parameter b4 0\n");
    dir.Write("install/QuorXPS.PHI/TF50.txt", "30 0.5\n");
    qx::CHeadlessDesktopScope desktop;
    // The two regions differ in pass energy, 20 and 50, and so need different files. The model
    // named here has no file yet, which is what makes the converter turn to the pass-energy files.
    const std::string content =
        Build(SpectrumHeader({Region("C1s", 3, -1, 290, 288, 1, 20), Region("O1s", 3, -1, 535, 533, 1, 50)},
                             {"InstrumentModel: NoSuchModel"}),
              {Entry{1, 1, 3, 1, 1, "f8", {1, 2, 3}}, Entry{1, 2, 3, 1, 1, "f8", {4, 5, 6}}});
    std::string path = dir.Write("p.spe", content);
    CPHIBinaryFile converter(ShownReporter(), help);
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    CVamasFile file;
    ASSERT_TRUE(ReadVamasFile(file, path));
    ASSERT_EQ(file.GetNumberOfBlocks(), 2);
    std::vector<std::string> c1s, o1s;
    file.GetBlock(0)->GetCommentLines(c1s);
    file.GetBlock(1)->GetCommentLines(o1s);
    // Compares whole lines, so the expected texts must match to the last character, including the
    // folder.
    auto has = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has(c1s, "NPL Transmission Updated from : TF20.vms : " + settings + "/TF20.vms"));
    EXPECT_TRUE(has(o1s, "PHI Transmission Updated from : TF50.txt : " + settings + "/TF50.txt"));
    EXPECT_TRUE(has(o1s, "PHI Calibration Coefficients a = 30 , b = 0.5"));
    int n = 0;
    const double* t = nullptr;
    ASSERT_TRUE(file.GetBlock(0)->GetOrdinateArray(1, n, t));
    // Of the response function just a0 = 7 is not zero, so it is 7 at any energy. The value is
    // used as it is, without the factor of the pass energy that the coefficient laws have.
    EXPECT_EQ(t[0], 7.0);

    // Once a block loads the model's file, no pass-energy file is tried.
    {
        CVamasExp tf;
        for (const char* line : {"TC Coefficients", "3", "2", "0.5", "0.1"})
            tf.AddCommentLine(line);
        std::vector<CVamasBlock> one(1);
        one[0].SetNumberOfCorrespondingVariables(1);
        one[0].SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        one[0].AllocateOrdinates(1);
        // The model's file appears between two conversions by the same converter, so the earlier
        // failure to load it must not be remembered.
        ASSERT_EQ(CVamasExp::WriteFile(settings + "/TF_NoSuchModel.vms", tf, 1, one, -1), 1);
    }
    // The first conversion changed path to the output name, so it is set to the input again before
    // the second.
    path = dir.Write("p.spe", content);
    ASSERT_EQ(converter.ConvertMultiPak(path), 1);
    CVamasFile model;
    ASSERT_TRUE(ReadVamasFile(model, path));
    for (int b = 0; b < 2; ++b) {
        std::vector<std::string> lines;
        model.GetBlock(b)->GetCommentLines(lines);
        EXPECT_TRUE(has(lines, "Transmission Updated from : QuorXPS.PHI/TF_NoSuchModel.vms")) << b;
        // TF20.vms still lies in the folder and would match the first block; a line with "NPL
        // Transmission" would show that it had been used.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("NPL Transmission"), std::string::npos) << line;
    }
}

}  // namespace

namespace {

TEST(MultiPakSpectra, SampleIdentifiersUnderTheSettingsAndSpatialAreas)
{
    CQuorXPSApp app;
    const std::vector<std::string> one_area = {"NoSpatialArea: 1", "SpatialAreaDesc: first", "SpatialAreaDef: 1 A 1 (0 0)"};
    const std::vector<std::string> three_areas = {
        "SoftwareVersion: COMPASS",      "NoSpatialArea: 3",           "SpatialAreaDesc: first",
        "SpatialAreaDesc: second",       "SpatialAreaDesc: third",     "SpatialAreaDef: 1 A 1 (0 0)",
        "SpatialAreaDef: 1 B 2 (1 1)",   "SpatialAreaDef: 1 C 3 (2 2)"};
    // Takes the first list by value, so the shared lists stay as they are for the other cases.
    auto with = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool sorvin, pelk, configured;
        int cycles;
        std::vector<std::string> identifiers;  // per cycle
    };
    const std::vector<std::string> desc = {"FileDesc: wafer", "AcqFilename: D:\\acq\\run1.pdt"};
    // With both flags set, sorvin decides. From the acquisition file just the name after the last
    // backslash is used, "run1.pdt". Without a description the cycles are named by number. In the
    // COMPASS case the area description is added at the end without its letter, and a configured
    // identifier takes it the same way when spatialareadesc is in use.
    const Case cases[] = {
        {"no description", {}, false, false, false, 2, {"Cycle 1", "Cycle 2"}},
        {"description", desc, false, false, false, 1, {"wafer"}},
        {"sorvin", desc, true, false, false, 1, {"run1.pdt:wafer"}},
        {"pelk", desc, false, true, false, 1, {"run1.pdt"}},
        {"sorvin before pelk", desc, true, true, false, 1, {"run1.pdt:wafer"}},
        {"one area without description", one_area, false, false, false, 2, {"Cycle 1 : A:first", "Cycle 1 : A:first"}},
        {"one area", with(desc, one_area), false, false, false, 1, {"A:first:wafer"}},
        {"three areas, sorvin, COMPASS", with(desc, three_areas), true, false, false, 3,
         {"run1.pdt:wafer:first", "run1.pdt:wafer:second", "run1.pdt:wafer:third"}},
        {"configured, with the area description", with(with(desc, three_areas), {"SampleID: S1"}), false, false, true,
         3, {"S1:first", "S1:second", "S1:third"}},
        {"configured, no area", with(desc, {"SampleID: S1"}), false, false, true, 1, {"S1"}},
    };
    for (const Case& c : cases) {
        // The reader gets neither flag as an argument; it depends on the application object, so
        // they have to be set before the file is read. Setting both in each round keeps one case
        // from affecting the next.
        app.m_sorvin_sampleid_format = c.sorvin;
        app.m_pelk_sampleid_format = c.pelk;
        qx::CHeadlessDesktopScope desktop;
        qxtest::CTempDir dir;
        CPHIBinaryFile reader(ShownReporter());
        if (c.configured) {
            // A configuration naming only "sampleid" and "spatialareadesc".
            reader.m_header_config_loaded = 1;
            reader.m_pos_sampleid = 1;
            reader.m_use_spatialareadesc = 1;
            // Two elements: positions count from 1, so index 1 is the sample identifier and index
            // 0 stays empty. The list has to be large enough for the highest position set above.
            reader.m_config_values.assign(2, std::string());
        }
        // Each region has 2 points, so 2 × cycles values fill the entry exactly.
        const std::string path = dir.Write(
            "a.spe", Build(SpectrumHeader({Region("C1s", 2, -1, 290, 289, 1, 20)}, c.lines),
                           {Entry{1, 1, 2, c.cycles, 1, "f8", Ramp(2 * c.cycles, 1)}}));
        CVamasExp header;
        std::vector<CVamasBlock> blocks;
        ASSERT_EQ(reader.ReadMultiPak(path, header, blocks), 1) << c.name;
        ASSERT_EQ(blocks.size(), c.identifiers.size()) << c.name;
        for (std::size_t b = 0; b < blocks.size(); ++b)
            EXPECT_EQ(blocks[b].GetSampleIdentifier(), c.identifiers[b]) << c.name << " block " << b;
    }
    app.m_sorvin_sampleid_format = false;
    app.m_pelk_sampleid_format = false;
}

TEST(MultiPakSpectra, TransmissionCoefficientsOfTheFile)
{
    CQuorXPSApp app;
    // Logarithmic form: T = PE 10^(c0 + c1 log10 R); R = 1200 / 20 at the first point.
    const std::string coefficients = "TFCParameters: 1 , 1000 , 3 , 2 , 0.5 , -0.2";
    const Read r = ReadContent(Build(SpectrumHeader({Region("C1s", 2, -1, 286.6, 285.6, 1, 20)}, {coefficients}),
                                     {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}}));
    ASSERT_EQ(r.result, 1);
    // R = 60 gives 20 × 10^(0.5 - 0.2 × 1.778), about 27.89. The second point uses 1201, because
    // the kinetic energy rises by 1 as the binding energy falls by 1.
    EXPECT_NEAR(MultiPakSpectraValue(r.blocks[0], 1, 0), 20.0 * std::pow(10.0, 0.5 - 0.2 * std::log10(60.0)), 1e-9);
    EXPECT_NEAR(MultiPakSpectraValue(r.blocks[0], 1, 1), 20.0 * std::pow(10.0, 0.5 - 0.2 * std::log10(1201.0 / 20.0)),
                1e-9);
    // Sections per pass energy: each block takes its own; a block whose pass
    // energy has none gets T = 1 (times PE).
    const std::string per_pass_energy = "TFCParameters: 1 , 1001 , PE 50 , 4 , 2 2 0 1 , 1 , 2 , end";
    // Both regions cover the same energies and differ in pass energy alone, so different
    // transmissions can come just from the choice of section.
    const Read s = ReadContent(Build(SpectrumHeader({Region("C1s", 2, -1, 286.6, 285.6, 1, 20),
                                                     Region("O1s", 2, -1, 286.6, 285.6, 1, 50)},
                                                    {per_pass_energy}),
                                     {Entry{1, 1, 2, 1, 1, "f8", {1, 2}}, Entry{1, 2, 2, 1, 1, "f8", {1, 2}}}));
    ASSERT_EQ(s.result, 1);
    // This differs from a file without any coefficients, whose transmission is 1 and not the pass
    // energy.
    EXPECT_EQ(MultiPakSpectraValue(s.blocks[0], 1, 0), 20.0);  // no section for PE 20: T = 1, times PE
    // PE 50: (1 + 2 t) / 2 with t = (R - 0) / 1, R = 1200 / 50.
    EXPECT_NEAR(MultiPakSpectraValue(s.blocks[1], 1, 0), 50.0 * (1.0 + 2.0 * 24.0) / 2.0, 1e-9);
}

}  // namespace
