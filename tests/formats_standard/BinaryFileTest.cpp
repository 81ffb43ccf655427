// Time spectra (.tdc) and the image-block builders over byte-built files.
#include "formats/standard/BinaryFile.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "ImageFixtures.h"
#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Records = std::vector<std::pair<std::int32_t, std::int32_t>>;

using standardtest::Values;

// Building the string from the byte range keeps zero bytes, which binary files are full of; a C
// string would end at the first one. The path returned by dir.Write is what the tests then hand to
// the converters.
std::string BinaryFileWriteBytes(const qxtest::CTempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes)
{
    return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

// 128 more records with rising bins, so that the data section is found;
// only the first `word / 4` records are read.
Records WithTail(Records records, std::int32_t from)
{
    // With `from` 20 the tail covers bins 20 to 147, 1000 counts in each. Two leading records plus
    // this tail make 130 records, hence the record word 4 * 130 in the cases.
    for (std::int32_t i = 0; i < 128; ++i)
        records.emplace_back(from + i, 1000);
    return records;
}

// GoogleTest builds a new fixture for each test, so the folder and the recorded messages start
// empty. The desktop keeps message boxes as text, which lets a test check that none was shown.
class TimeSpectra : public ::testing::Test {
protected:
    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

// Each case is read by two routes: ConvertTdc writes a VAMAS file that is read back, and
// ReadTdcSpectrumFromFile reads the input directly to get at its note.
TEST_F(TimeSpectra, RecordsSumIntoTheirBins)
{
    struct Case {
        std::string name;
        std::size_t pad;
        // Four times the record count, rounded down on reading: 19 / 4 gives the 4 records of the
        // first case, so its tail at bins 20 and up stays out of the spectrum.
        std::int32_t word;
        Records records;
        std::vector<double> values;
        std::string note;  // what the spectrum lacks
    };
    // The data section passes where the record word lies within twice its
    // offset of the file length: the small record words need 200 bytes
    // before it. Words below 17 would let the position one byte earlier
    // pass first (its word is the record word times 256 plus a byte).
    std::vector<double> all(148, 0.0);
    // 148 values are bins 0 to 147. Bins 3 to 19 hold no record and stay 0, since the spectrum has
    // a point for each bin up to the last one filled.
    all[1] = 4;
    all[2] = 6;
    std::fill(all.begin() + 20, all.end(), 1000.0);
    // The first 128 bins rise (the section test reads them); the rest may not.
    Records skipped;
    // Bin 130 is the highest one accepted, so the spectrum has 131 points and bin 0 stays empty.
    std::vector<double> skipped_values(131, 0.0);
    for (std::int32_t bin = 1; bin <= 128; ++bin) {
        skipped.emplace_back(bin, 1);
        skipped_values[static_cast<std::size_t>(bin)] = 1;
    }
    // Bins -1, 100 and 128 are not above the last accepted bin, 128, and add nothing. Bin 2000000
    // is left out too and must not become the last accepted bin, or 130 after it would be refused.
    // With the 128 rising records this makes 133, the count in the record word.
    for (const auto& record : Records{{-1, 5}, {2000000, 5}, {100, 7}, {128, 9}, {130, 2}})
        skipped.push_back(record);
    skipped_values[130] = 2;
    // The last case declares 8000000 / 4 = 2000000 records while the file holds 2 + 128. It still
    // converts, with the same values as the case before it, and the shortfall is told in the note
    // alone.
    const Case cases[] = {
        {"bins 5 9 12 13", 200, 19, WithTail({{5, 1}, {9, 2}, {12, 3}, {13, 4}}, 20),
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 3, 4}, ""},
        {"bins that do not move forward are skipped", 200, 4 * 133, skipped, skipped_values, ""},
        {"data right at 874, every record read", 0, 4 * 130, WithTail({{1, 4}, {2, 6}}, 20), all, ""},
        {"record word at the limit, file shorter", 4100000, 8000000, WithTail({{1, 4}, {2, 6}}, 20), all,
         "the file ends after 130 of the 2000000 records its data section declares"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = BinaryFileWriteBytes(dir, "run.tdc", imagefix::Tdc("first text", "", c.pad, c.word, c.records));
        // ConvertTdc replaces `path` by the name of its output, so the input name is kept for the
        // second read below.
        const std::string input = path;
        ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertTdc(path), 1);
        EXPECT_EQ(path, input + ".vms");
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        const CVamasBlock& block = *file->GetBlock(0);
        EXPECT_EQ(Values(block), c.values);
        EXPECT_EQ(block.GetBlockIdentifier(), "run.tdc");
        EXPECT_EQ(block.GetTechnique(), kTechniqueSIMS);
        EXPECT_EQ(block.GetAbscissaLabel(), "Time Bin");
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        EXPECT_EQ(comments, std::vector<std::string>{"first text"});
        // Preset so that a read with nothing to report has to clear the note; the cases that
        // expect an empty one would fail otherwise.
        std::string note = "stale";
        CVamasExp header;
        CVamasBlock again;
        ASSERT_TRUE(CBinaryFile::ReadTdcSpectrumFromFile(input, header, again, &note));
        EXPECT_EQ(note, c.note);
    }
}

// The word 20 gives five records, bins 1 to 5. Bins 4 and 5 hold zero counts but still extend the
// spectrum, so the other reader must see six points, 0 to 5. The line break inside the first text
// has to become a blank, or it would split the comment line.
TEST_F(TimeSpectra, CommentsAndTheOracle)
{
    std::string path = BinaryFileWriteBytes(dir, "a.tdc", imagefix::Tdc("one\nline", "two", 200, 20,
                                                                 WithTail({{1, 1}, {2, 5}, {3, 2}, {4, 0}, {5, 0}}, 9)));
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertTdc(path), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    std::vector<std::string> lines;
    file->GetExperiment().GetCommentLines(lines);
    // The `min` keeps resize from growing a short list: padding with empty strings would hide how
    // many lines were really there.
    lines.resize(std::min<std::size_t>(lines.size(), 3));  // our reader adds lines of its own
    EXPECT_EQ(lines, (std::vector<std::string>{"FileDesc: one line", "FileDesc: two", "EOFH"}));
    // The checks above have already run at this point; the skip leaves out the comparison with the
    // outside program and nothing else.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(path, "vamas");
    ASSERT_EQ(oracle.size(), 1u);
    EXPECT_EQ(oracle[0].columns, (std::vector<std::vector<double>>{{0, 1, 2, 3, 4, 5}, {0, 1, 5, 2, 0, 0}}));
}

// The dispatcher is used here because it hands back the reason as text. After a failure the path
// must still name the input and no output may exist.
TEST_F(TimeSpectra, BadFilesWriteNothing)
{
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        std::string why;
    };
    // Shared by three cases: a file that stops at byte 874, one whose bins do not rise, and one
    // with fewer records than the 128 that the section test reads.
    const std::string none = "no data section found after byte 874";
    // The two record limits meet here and in the test above: 8000000 / 4 = 2000000 records pass,
    // 8000004 / 4 = 2000001 do not. In the "bin 0 only" case all 129 records are read, but the 128
    // tail bins start at 2000000 and are dropped, which leaves the 7 counts in bin 0. The rising
    // tail is needed in these cases, as the search would otherwise end with the "no data section"
    // reason.
    const Case cases[] = {
        {"too short", std::vector<unsigned char>(874, 0), none},
        {"negative record word: no counts", imagefix::Tdc("", "", 200, -4, WithTail({{1, 7}}, 20)),
         "no record holds counts above time bin 0"},
        {"counts in bin 0 only", imagefix::Tdc("", "", 200, 4 * 129, WithTail({{0, 7}}, 2000000)),
         "no record holds counts above time bin 0"},
        {"no rising bins", imagefix::Tdc("", "", 0, 12, Records(140, {5, 1})), none},
        {"record count beyond the limit", imagefix::Tdc("", "", 4100000, 8000004, WithTail({}, 1)),
         "the data section at byte 4100874 declares 2000001 records, more than 2,000,000"},
        {"truncated probe", imagefix::Tdc("", "", 0, 12, Records{{1, 1}, {2, 2}}), none},
    };
    CConvertDispatcher dispatcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = BinaryFileWriteBytes(dir, "bad.tdc", c.bytes);
        const auto result = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.reason, "bad.tdc: " + c.why);
        // On success the path is replaced by the output name, so an unchanged path is part of
        // reporting a failure.
        EXPECT_EQ(path, dir.Path("bad.tdc"));
        EXPECT_FALSE(fs::exists(path + ".vms"));
    }
    // A file that cannot be read fails rather than pass as converted.
    std::string missing = dir.Path("none.tdc");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertTdc(missing), 0);
    EXPECT_EQ(dispatcher.ConvertFile(missing, 0, 0, ShownReporter()).reason, "none.tdc: it cannot be opened or read");
    std::string bin = dir.Write("x.bin", "data");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertBin(bin), 0);
    // A null buffer of length 0 has no section; -1 cannot be mistaken for an offset.
    EXPECT_EQ(CBinaryFile::FindTdcDataSection(nullptr, 0), -1);
}

// The data-tag scan answers 1 for any path and changes nothing: no output,
// the path as it was, the file as it was.
TEST_F(TimeSpectra, TheDataTagScanKeepsNothing)
{
    // The zero byte is added as a character of its own. Written inside one literal it would end
    // the text, because std::string reads a literal up to its first zero.
    const std::string tagged = std::string("xxDATA") + '\0' + "ab" + "12345678";
    // The texts are a tag with bytes after it, no tag at all, and a tag that ends the file, where
    // a scan has nothing left to read behind it.
    for (const std::string& text : {tagged, std::string("no tag here"), std::string("DATA")}) {
        std::string path = dir.Write("tag.dat", text);
        EXPECT_EQ(CBinaryFile(ShownReporter()).ScanDataTagFile(path), 1);
        EXPECT_EQ(path, dir.Path("tag.dat"));
        EXPECT_FALSE(fs::exists(path + ".vms"));
    }
    std::string missing = dir.Path("none.dat");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ScanDataTagFile(missing), 1);
    // The empty path is the exception to the answer 1, while a name without a file still gets 1.
    // Neither may raise a message.
    std::string empty;
    EXPECT_EQ(CBinaryFile(ShownReporter()).ScanDataTagFile(empty), 0);
    EXPECT_TRUE(desktop->Messages().empty());
}

// Success is seen from the path, which takes ".vms" after the full name "s.tdc". A ".bin" file
// must be refused by the dispatcher just as ConvertBin answers 0 for it.
TEST_F(TimeSpectra, TheDispatcherRunsTdcAndRefusesBin)
{
    CConvertDispatcher dispatcher;
    std::string path = BinaryFileWriteBytes(dir, "s.tdc", imagefix::Tdc("", "", 200, 20, WithTail({{1, 1}, {2, 1}}, 5)));
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("s.tdc.vms"));
    std::string bin = dir.Write("x.bin", "data");
    EXPECT_FALSE(dispatcher.ConvertFile(bin, 0, 0, ShownReporter()).Ok());
}

// --- Images -------------------------------------------------------------

std::vector<std::int64_t> Ramp(std::size_t n, std::int64_t mul, std::int64_t mod, std::int64_t offset = 0)
{
    // Product first, then remainder, in 64 bits. With 3001 and 65536, pixel 21 is 63021 and pixel
    // 22 wraps to 486, so both bytes vary and a swapped byte or misplaced row changes the result.
    std::vector<std::int64_t> p(n);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<std::int64_t>(i) * mul % mod + offset;
    return p;
}

// Bin sums of width x height pixels, as a loop over every pixel.
std::vector<double> Binned(const std::vector<std::int64_t>& p, int width, int height, int bin)
{
    // Integer division drops the pixels right of and below the last whole bin: 100 pixels in bins
    // of 7 give 14 bins, and pixels 98 and 99 are not used.
    const int W = width / bin, H = height / bin;
    std::vector<double> out(static_cast<std::size_t>(W * H), 0.0);
    // The bounds stop at whole bins. Running x to 99 with bins of 7 would give x / bin = 14, which
    // is the first cell of the next row of bins.
    for (int y = 0; y < H * bin; ++y)
        for (int x = 0; x < W * bin; ++x)
            out[static_cast<std::size_t>((y / bin) * W + x / bin)] += static_cast<double>(p[static_cast<std::size_t>(y * width + x)]);
    return out;
}

// Width 7 and height 5 differ on purpose: ReadTiffPixels takes height before width, both plain
// int, and a mix-up would compile but fail here.
TEST(ImagePixels, TiffByteOrderDepthAndFormat)
{
    struct Case {
        std::string name;
        imagefix::TiffLayout layout;
        std::vector<std::int64_t> stored;    // as written
        std::vector<std::int64_t> expected;  // as read
    };
    const auto u16 = Ramp(35, 3001, 65536);
    // The same stored bits read as signed: pixel 11 is written as 33011 and must come back as
    // 33011 - 65536 = -32525. The 8-bit ramp does likewise, 148 becoming -108.
    auto s16_read = u16;
    for (auto& v : s16_read)
        v = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    const auto u8 = Ramp(35, 37, 256);
    auto s8_read = u8;
    for (auto& v : s8_read)
        v = static_cast<std::int8_t>(static_cast<std::uint8_t>(v));
    // A layout lists big-endian, bits, sample format (1 unsigned, 2 signed), width, height and
    // rows per strip. Five rows do not divide by 2 or 3, so the last strip is shorter than the
    // others: one row in strips of 2, two rows in strips of 3.
    const Case cases[] = {
        {"little-endian 16 bit", {false, 16, 1, 7, 5}, u16, u16},
        {"big-endian 16 bit", {true, 16, 1, 7, 5}, u16, u16},
        {"little-endian 8 bit", {false, 8, 1, 7, 5}, u8, u8},
        {"big-endian 8 bit, strips of 2 rows", {true, 8, 1, 7, 5, 2}, u8, u8},
        {"16 bit strips of 3 rows", {false, 16, 1, 7, 5, 3}, u16, u16},
        {"signed 16 bit", {true, 16, 2, 7, 5}, u16, s16_read},
        {"signed 8 bit", {false, 8, 2, 7, 5}, u8, s8_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = imagefix::Tiff(c.layout, c.stored);
        int height = 0, width = 0;
        std::vector<std::int32_t> pixels;
        ASSERT_TRUE(CBinaryFile::ReadTiffPixels(bytes.data(), bytes.size(), height, width, pixels));
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 5);
        EXPECT_EQ(std::vector<std::int64_t>(pixels.begin(), pixels.end()), c.expected);
    }
}

TEST(ImagePixels, UnusableTiffsFail)
{
    struct Case {
        std::string name;
        imagefix::TiffLayout layout;
    };
    // 4097 x 4096 is 4096 pixels over the largest size taken. 65536 x 65536 is 2^32, which wraps
    // to 0 in 32 bits and would slip under a limit checked in that width.
    const Case cases[] = {
        {"4097 x 4096", {false, 16, 1, 4097, 4096, 0, 1, false}},
        {"65536 x 65536 (32-bit product wraps)", {false, 16, 1, 65536, 65536, 0, 1, false}},
        {"zero width", {false, 16, 1, 0, 4, 0, 1, false}},
        {"compressed", {false, 16, 1, 2, 2, 0, 5, true}},
        {"12 bit", {false, 16, 1, 2, 2, 0, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = imagefix::Tiff(c.layout, std::vector<std::int64_t>(4, 1));
        if (c.name == "12 bit")
            for (std::size_t e = 0; e + 12 < bytes.size(); ++e)
                if (bytes[e] == 2 && bytes[e + 1] == 1 && bytes[e + 2] == 3)  // tag 258, SHORT
                    bytes[e + 8] = 12;
        int height = 0, width = 0;
        std::vector<std::int32_t> pixels;
        EXPECT_FALSE(CBinaryFile::ReadTiffPixels(bytes.data(), bytes.size(), height, width, pixels));
    }
    // 4096 x 4096 is the largest image taken.
    const auto bytes = imagefix::Tiff({false, 16, 1, 4096, 4096, 0, 1, false}, {});
    int height = 0, width = 0;
    std::vector<std::int32_t> pixels;
    EXPECT_TRUE(CBinaryFile::ReadTiffPixels(bytes.data(), bytes.size(), height, width, pixels));
    // Truncations of a good file never read outside it.
    const auto good = imagefix::Tiff({false, 16, 1, 7, 5, 2}, Ramp(35, 1, 100));
    for (std::size_t n = 0; n < good.size(); n += 3)
        CBinaryFile::ReadTiffPixels(good.data(), n, height, width, pixels);
}

TEST(ImagePixels, BitmapsGiveTheirBlueChannel)
{
    // Bitmap rows are padded to a multiple of 4 bytes. Five pixels take 5 bytes at 8 bits and 15
    // at 24 bits, so both need padding, while 32 bits needs none. A reader that ignored the
    // padding would shift the second row.
    const int width = 5, height = 3;
    std::vector<int> blue(width * height);
    for (std::size_t i = 0; i < blue.size(); ++i)
        blue[i] = static_cast<int>(i * 17 % 256);
    for (int bits : {8, 24, 32})
        for (bool top_down : {false, true}) {
            SCOPED_TRACE(std::to_string(bits) + (top_down ? " top-down" : " bottom-up"));
            // Both row orders are expected to give the same `blue`, that is, the reader returns
            // the top row first whichever way the file stores it.
            const auto bytes = imagefix::Bmp(bits, width, height, blue, top_down);
            int h = 0, w = 0;
            std::vector<std::int32_t> pixels;
            ASSERT_TRUE(CBinaryFile::ReadBmpPixels(bytes.data(), bytes.size(), h, w, pixels));
            EXPECT_EQ(w, width);
            EXPECT_EQ(h, height);
            EXPECT_EQ(std::vector<int>(pixels.begin(), pixels.end()), blue);
            // Cut short, it fails.
            EXPECT_FALSE(CBinaryFile::ReadBmpPixels(bytes.data(), bytes.size() - 1, h, w, pixels));
        }
}

TEST(ImagePixels, TextImagesCountTabsAndLineEnds)
{
    struct Case {
        std::string text;
        int rows, columns;
        std::vector<int> pixels;
    };
    // A final line end opens one more row, filled with zeros. Numbers are placed in the order
    // read, not by cell: in the third case the empty third column takes no place, so 3 follows 2
    // directly. The "x" stops the reading and the rest stays 0. Without a line end a single cell
    // is left, as "5\t6" shows.
    const Case cases[] = {
        {"1\t2\t3\n4\t5\t6", 2, 3, {1, 2, 3, 4, 5, 6}},
        {"1\t2\t3\n4\t5\t6\n", 3, 3, {1, 2, 3, 4, 5, 6, 0, 0, 0}},
        {"1\t2\t\r\n3\t4\t\r\n", 3, 3, {1, 2, 3, 4, 0, 0, 0, 0, 0}},
        {"-1\t+2\r3\t4", 2, 2, {-1, 2, 3, 4}},
        {"1\t2\nx\t3\n", 3, 2, {1, 2, 0, 0, 0, 0}},
        {"5\t6", 1, 1, {5}},
    };
    for (const Case& c : cases) {
        int rows = 0, columns = 0;
        std::vector<std::int32_t> pixels;
        ASSERT_TRUE(CBinaryFile::ReadTextImagePixels(reinterpret_cast<const unsigned char*>(c.text.data()),
                                                     c.text.size(), rows, columns, pixels))
            << c.text;
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(columns, c.columns) << c.text;
        EXPECT_EQ(std::vector<int>(pixels.begin(), pixels.end()), c.pixels) << c.text;
    }
    // No cell, or more cells than an image may hold.
    int rows = 0, columns = 0;
    std::vector<std::int32_t> pixels;
    const std::string none = "12";
    EXPECT_FALSE(CBinaryFile::ReadTextImagePixels(reinterpret_cast<const unsigned char*>(none.data()), none.size(),
                                                  rows, columns, pixels));
    // 10,000 bytes stand for about 5001 x 5001 cells, some 25 million, well above 4096 x 4096. A
    // small file can thus ask for a very large image.
    const std::string huge = std::string(5000, '\t') + std::string(5000, '\n');
    EXPECT_FALSE(CBinaryFile::ReadTextImagePixels(reinterpret_cast<const unsigned char*>(huge.data()), huge.size(),
                                                  rows, columns, pixels));
}

// One index picks both the path and the block, so each builder gets the place of its own file type
// in `paths`. The expected values come from Binned, which shares no code with the readers.
TEST(ImageBlocks, BuildersBinIntoBlocks)
{
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
    const int width = 100, height = 100;
    const auto stored = Ramp(static_cast<std::size_t>(width * height), 7919, 65536);
    std::vector<int> blue(stored.size());
    // The bitmap keeps the low byte of each stored value, since its channel holds 8 bits; that is
    // why it is compared with its own sums below.
    for (std::size_t i = 0; i < blue.size(); ++i)
        blue[i] = static_cast<int>(stored[i] % 256);
    std::string text;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            text += std::to_string(stored[static_cast<std::size_t>(y * width + x)]) + (x + 1 < width ? "\t" : "\n");
    // The last line end must go, or the text image would gain a 101st row of zeros and its block
    // would no longer match.
    text.pop_back();
    const std::vector<std::string> paths = {
        BinaryFileWriteBytes(dir, "a.tif", imagefix::Tiff({true, 16, 1, width, height, 7}, stored)),
        BinaryFileWriteBytes(dir, "b.bmp", imagefix::Bmp(24, width, height, blue, false)),
        dir.Write("c.txt", text),
    };
    std::vector<std::int64_t> blue64(blue.begin(), blue.end());
    // Bin 1 copies the image; 3 and 7 do not divide 100 and give 33 x 33 = 1089 and 14 x 14 = 196
    // points, which checks that the rest is cut off.
    for (int bin : {1, 3, 7}) {
        SCOPED_TRACE(bin);
        CVamasExp header;
        std::vector<CVamasBlock> blocks(3);
        CBinaryFile reader(ShownReporter());
        ASSERT_EQ(reader.AddImageBlocks(header, blocks, 0, paths, bin), 1);
        ASSERT_EQ(reader.AddBmpImageBlocks(header, blocks, 1, paths, bin), 1);
        ASSERT_EQ(reader.AddTextImageBlocks(header, blocks, 2, paths, bin), 1);
        EXPECT_EQ(Values(blocks[0]), Binned(stored, width, height, bin));
        EXPECT_EQ(Values(blocks[1]), Binned(blue64, width, height, bin));
        EXPECT_EQ(Values(blocks[2]), Binned(stored, width, height, bin));
        EXPECT_EQ(blocks[0].GetPointsPerOrdinate(), (width / bin) * (height / bin));
        EXPECT_EQ(blocks[2].GetBlockIdentifier(), "2");
        std::string species;
        blocks[1].GetSpeciesLabel(species);
        EXPECT_EQ(species, "Image");
    }
    // Bad arguments, a missing file and a bin larger than the image fail.
    CVamasExp header;
    std::vector<CVamasBlock> blocks(3);
    CBinaryFile reader(ShownReporter());
    // Index 3 is one past the last block. A bin of 101 is refused because 100 / 101 leaves no
    // whole bin. After all four calls the block must still be empty.
    EXPECT_EQ(reader.AddImageBlocks(header, blocks, 3, paths, 1), 0);
    EXPECT_EQ(reader.AddImageBlocks(header, blocks, -1, paths, 1), 0);
    EXPECT_EQ(reader.AddImageBlocks(header, blocks, 0, paths, 0), 0);
    EXPECT_EQ(reader.AddImageBlocks(header, blocks, 0, paths, 101), 0);
    EXPECT_EQ(blocks[0].GetPointsPerOrdinate(), 0);
    // A file that cannot be opened, or a folder named like an image, leaves
    // the block as it was and the caller goes on.
    fs::create_directory(dir.Path("folder.tif"));
    for (const char* name : {"none.tif", "folder.tif"}) {
        // The answer 1 means "go on" here, not "block filled"; the point count and the identifier
        // show that nothing was stored.
        EXPECT_EQ(reader.AddImageBlocks(header, blocks, 0, {dir.Path(name)}, 1), 1) << name;
        EXPECT_EQ(blocks[0].GetPointsPerOrdinate(), 0) << name;
        EXPECT_EQ(blocks[0].GetBlockIdentifier(), "Not Specified") << name;
    }
    dir.Write("text.tif", "not a tiff");
    // In contrast to a missing file, a file that opens but is no image gives 0, and ImageFailure
    // then holds the reason.
    EXPECT_EQ(reader.AddImageBlocks(header, blocks, 0, {dir.Path("text.tif")}, 1), 0);
    EXPECT_EQ(reader.ImageFailure(), "it is no TIFF image of uncompressed 8- or 16-bit grey samples");
    EXPECT_EQ(reader.AddTextImageBlocks(header, blocks, 0, {""}, 1), 0);
    // The index is checked against the blocks too: `paths` has an entry 1, but this list has one
    // block.
    std::vector<CVamasBlock> one(1);
    EXPECT_EQ(reader.AddImageBlocks(header, one, 1, paths, 1), 0);
}

}  // namespace
