// Float image stacks (.ric), text images (.pgm) and image folders (.aif,
// .sai), built here byte by byte from their layouts, read back pixel by pixel.
#include "formats/standard/BinaryFile.h"
#include "formats/standard/NistSTDFiles.h"

#include "../convert/ConvertFixtures.h"
#include "BlockValues.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using standardtest::Values;

// Writes the low byte first and overwrites in place, so `bytes` must already reach offset + 4: the
// callers size their header before the first call. 250 at offset 24 becomes FA 00 00 00.
void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value)
{
    // The unsigned cast comes before the shift, so a negative count keeps its two's complement
    // bytes: -3 is written as FD FF FF FF.
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff);
}

// A .ric stack of `images` images of first x second pixels; pixel p of
// image i is 100 i + p + 0.5.
std::string Ric(int first, int second, int images, int dwell, std::int64_t stored = -1)
{
    std::string bytes(96, '\0');
    PutInt32(bytes, 0, 0x11111111);
    PutInt32(bytes, 16, first);
    PutInt32(bytes, 24, dwell);
    PutInt32(bytes, 44, second);
    PutInt32(bytes, 92, images);
    // `stored` sets how many floats follow the header, whatever the counts claim: Ric(2, 3, 2, 1,
    // 11) announces 12 and holds 11. Left at -1 it gives way to the full product in 64 bits; a
    // negative product, as with -1 images, writes no pixel at all.
    const std::int64_t n = stored >= 0 ? stored : static_cast<std::int64_t>(first) * second * images;
    for (std::int64_t k = 0; k < n; ++k) {
        // Both divisions below need a non-zero image size. With a width of 0 and `stored` left
        // out, n is 0 too and the loop body does not run.
        const std::int64_t pixels = static_cast<std::int64_t>(first) * second;
        // With 4 x 5 pixels, k = 27 falls into image 1 at pixel 7 and gives 107.5. Halves of this
        // size are exact in a float, so the tests can compare with EXPECT_EQ.
        const float value = static_cast<float>(100 * (k / pixels) + k % pixels) + 0.5f;
        char word[4];
        std::memcpy(word, &value, 4);
        bytes.append(word, 4);
    }
    return bytes;
}

std::vector<std::string> ImageFilesComments(const CVamasBlock& block)
{
    std::vector<std::string> lines;
    block.GetCommentLines(lines);
    return lines;
}

// GoogleTest builds a new fixture for each test, so folder, desktop and message list are not
// shared between tests. Inside one test they persist, and loops over cases have to clear the
// messages and remove old output themselves.
class ImageFiles : public ::testing::Test {
protected:
    // Uses EXPECT because an ASSERT macro needs a void function. A failed read therefore still
    // returns null, and callers follow with ASSERT_TRUE(file) before they dereference it.
    std::unique_ptr<CVamasFile> Read(const std::string& path)
    {
        auto file = convtest::ReadVamas(path);
        EXPECT_NE(file, nullptr) << path;
        return file;
    }
    std::vector<std::string> Messages() { return (*desktop).Messages(); }

    CScopedSettings settings;
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(ImageFiles, RicStackGivesOneImageBlockPerImage)
{
    std::string path = dir.Write("x.ric", Ric(4, 5, 3, 250));
    // The converter takes the path by reference and, on success, replaces it with the name of the
    // file it wrote. That is why Read(path) below opens the .vms and not the .ric.
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertRic(path), 1);
    EXPECT_EQ(path, dir.Path("x.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), kModeMAPSV);
    EXPECT_EQ(file->GetExperiment().GetScanMode(), kScanMapping);
    ASSERT_EQ(file->GetNumberOfBlocks(), 3);
    for (int i = 0; i < 3; ++i) {
        const CVamasBlock& block = *file->GetBlock(i);
        EXPECT_EQ(block.GetBlockIdentifier(), qx::Format("Image %d", i));
        EXPECT_EQ(convtest::Species(block), "Image");
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), i);
        // The dwell word 250 comes back as 0.25, so the header's value is divided by 1000 on the
        // way.
        EXPECT_EQ(block.GetSignalCollectionTime(), 0.25);
        int first = 0, second = 0;
        block.GetImageDimensions(first, second);
        EXPECT_EQ(first, 4);
        EXPECT_EQ(second, 5);
        std::vector<double> expected;
        for (int p = 0; p < 20; ++p)
            expected.push_back(100 * i + p + 0.5);
        EXPECT_EQ(Values(block), expected) << i;
    }
}

TEST_F(ImageFiles, RicEdges)
{
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        bool message;
    };
    // Two ways to fail are kept apart. An image count outside 1 to 500 ends silently, while a
    // width or height of 0 or less, or a file too short for its header or pixels, shows the
    // message. The overflow case announces 65536 x 65537 = 4295032832 pixels, beyond 32 bits, over
    // only 4 stored floats.
    const Case cases[] = {
        {"no images", Ric(2, 3, 0, 1), 0, false},
        {"negative image count", Ric(2, 3, -1, 1), 0, false},
        {"501 images", Ric(2, 3, 501, 1, 0), 0, false},
        {"one image", Ric(2, 3, 1, 1), 1, false},
        {"500 images", Ric(1, 1, 500, 1), 1, false},
        {"truncated pixels", Ric(2, 3, 2, 1, 11), 0, true},
        {"counts whose product overflows 32 bits", Ric(65536, 65537, 1, 1, 4), 0, true},
        {"zero width", Ric(0, 3, 1, 1), 0, true},
        {"negative height", Ric(2, -3, 1, 1, 0), 0, true},
        {"header cut short", Ric(2, 3, 1, 1).substr(0, 90), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        // All cases share one output name, so a file left by an earlier success would spoil the
        // exists() check of a later failure. Removing a file that is not there is no error.
        fs::remove(dir.Path("e.vms"));
        std::string path = dir.Write("e.ric", c.bytes);
        EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertRic(path), c.result);
        EXPECT_EQ(fs::exists(dir.Path("e.vms")), c.result != 0);
        EXPECT_EQ(path, dir.Path(c.result != 0 ? "e.vms" : "e.ric"));
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{"e.ric: its images need more bytes than it holds, "
                                                                   "so no VAMAS file was written"}
                                        : std::vector<std::string>{});
    }
    std::string missing = dir.Path("none.ric");
    EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertRic(missing), 0);
}

TEST_F(ImageFiles, OutputNameReplacesOnlyAThreeCharacterExtension)
{
    // /d/x.ric loses the three characters after its dot; a longer or shorter extension is kept and
    // .vms is added behind it, so x.ric2 becomes x.ric2.vms.
    EXPECT_EQ(CBinaryFile::ExtensionOutputName("/d/x.ric"), "/d/x.vms");
    EXPECT_EQ(CBinaryFile::ExtensionOutputName("/d/x.pgm"), "/d/x.vms");
    EXPECT_EQ(CBinaryFile::ExtensionOutputName("/d/x.ric2"), "/d/x.ric2.vms");
    EXPECT_EQ(CBinaryFile::ExtensionOutputName("/d/scan.ri"), "/d/scan.ri.vms");
}

// A .pgm text: a title, the counts, six header lines and the pixels.
std::string Pgm(const std::string& title, const std::string& counts, const std::string& end,
                const std::vector<std::string>& header, const std::string& pixels)
{
    // `end` closes the title, the counts and each header line, but `counts` brings its own break
    // between the two numbers and `pixels` is appended as given. A test with "\r" as `end`
    // therefore has to use "\r" inside `counts` as well.
    std::string text = title + end + counts + end;
    for (const std::string& line : header)
        text += line + end;
    return text + pixels;
}

TEST_F(ImageFiles, PgmTextImageReadsPixelsInTextOrder)
{
    const std::vector<std::string> header = {"#A", "#B  ", "#SizeX: 250", "#SizeY: 125.5", "#E", "#F"};
    // "3 cols" and "2 rows" show that a count is the number at the start of its line and that the
    // text behind it is ignored.
    std::string path = dir.Write("t.pgm", Pgm("  Gold grid ", "3 cols\r\n2 rows", "\r\n", header,
                                              "1 2 3\r\n40000 -5 6\r\n"));
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertPgm(path), 1);
    EXPECT_EQ(path, dir.Path("t.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    const CVamasBlock& block = *file->GetBlock(0);
    // The leading blanks are gone because this title went through a VAMAS file; the next test
    // looks at the block before that step and still finds them.
    EXPECT_EQ(block.GetSampleIdentifier(), "Gold grid");
    EXPECT_EQ(block.GetBlockIdentifier(), "Image 0");
    int first = 0, second = 0;
    block.GetImageDimensions(first, second);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2);
    double x = 0.0, y = 0.0;
    block.GetFieldOfView(x, y);
    EXPECT_EQ(x, 250.0);
    EXPECT_EQ(y, 125.5);
    EXPECT_EQ(ImageFilesComments(block), (std::vector<std::string>{"#A", "#B", "#SizeX: 250", "#SizeY: 125.5", "#E", "#F"}));
    // 40000 is above the signed 16-bit maximum of 32767 and -5 is negative, so neither a signed
    // nor an unsigned 16-bit pixel type could hold this row.
    EXPECT_EQ(Values(block), (std::vector<double>{1, 2, 3, 40000, -5, 6}));
}

TEST_F(ImageFiles, PgmTitleKeepsLeadingBlanksAndAnEmptyTitleNoIdentifier)
{
    const std::vector<std::string> plain = {"a", "b", "c", "d", "e", "f"};
    for (const auto& [title, identifier] : {std::pair<std::string, std::string>{"  Gold grid \r", "  Gold grid"},
                                            {"", "Not Specified"}}) {
        CVamasExp header;
        CVamasBlock block;
        ASSERT_EQ(CBinaryFile::ReadPgmImage(Pgm(title, "5\n1", "\n", plain, "1 2 3 4 5"), header, block), 1);
        EXPECT_EQ(block.GetSampleIdentifier(), identifier);
    }
}

TEST_F(ImageFiles, PgmEdges)
{
    const std::vector<std::string> plain = {"a", "b", "c", "d", "e", "f"};
    auto pixels = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += std::to_string(i) + " ";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        int result;
        bool message;
        double fov_x;
    };
    // Unusable counts end silently; a text that runs out of header lines or integers after good
    // counts shows the message. The smallest image has 5 pixels, which makes -5 x -1 telling: its
    // product is 5, and only a look at the signs refuses it. The 1.0 is the field of view when no
    // header line gives a size.
    const Case cases[] = {
        {"2 x 2 pixels are too few", Pgm("t", "2\n2", "\n", plain, pixels(4)), 0, false, 0},
        {"5 x 1 pixels convert", Pgm("t", "5\n1", "\n", plain, pixels(5)), 1, false, 1.0},
        {"4096 x 5121 pixels are too many", Pgm("t", "4096\n5121", "\n", plain, pixels(5)), 0, false, 0},
        {"counts that do not read", Pgm("t", "x\n1", "\n", plain, pixels(5)), 0, false, 0},
        {"negative counts", Pgm("t", "-5\n-1", "\n", plain, pixels(5)), 0, false, 0},
        {"counts whose product overflows 32 bits", Pgm("t", "65536\n65537", "\n", plain, pixels(5)), 0, false, 0},
        {"carriage returns alone in a short file", Pgm("t", "5\r1", "\r", plain, pixels(5)), 0, false, 0},
        {"pixels missing", Pgm("t", "5\n2", "\n", plain, pixels(9)), 0, true, 0},
        {"a pixel that is not an integer", Pgm("t", "5\n1", "\n", plain, "1 2 x 4 5 6 7 8 9 10"), 0, true, 0},
        {"header lines missing", "t\n5\n1\na\nb\n", 0, true, 0},
        {"empty file", "", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        fs::remove(dir.Path("e.vms"));
        std::string path = dir.Write("e.pgm", c.text);
        EXPECT_EQ(CBinaryFile(ShownReporter()).ConvertPgm(path), c.result);
        EXPECT_EQ(fs::exists(dir.Path("e.vms")), c.result != 0);
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{"e.pgm: it holds fewer header lines or pixel values "
                                                                   "than its counts need, so no VAMAS file was written"}
                                        : std::vector<std::string>{});
        if (c.result == 0)
            continue;
        auto file = Read(path);
        ASSERT_TRUE(file);
        double x = 0.0, y = 0.0;
        file->GetBlock(0)->GetFieldOfView(x, y);
        EXPECT_EQ(x, c.fov_x);
    }
}

TEST_F(ImageFiles, PgmWithCarriageReturnsAloneInALongFileSplitsThere)
{
    std::string pixels;
    for (int i = 0; i < 1200; ++i)
        pixels += "1000 ";
    const std::string text = Pgm("t", "40\r30", "\r", {"a", "b", "#SizeX: 7", "d", "e", "f"}, pixels);
    // Guards the premise of the test: in PgmEdges a short text with the same line ends is refused,
    // so a shorter pixel string here would check the other path.
    ASSERT_GE(text.size(), 4095u);
    std::string path = dir.Write("cr.pgm", text);
    ASSERT_EQ(CBinaryFile(ShownReporter()).ConvertPgm(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    double x = 0.0, y = 0.0;
    file->GetBlock(0)->GetFieldOfView(x, y);
    // The 7 stands on the third header line, so reading it proves that the lines were split at the
    // lone carriage returns.
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(Values(*file->GetBlock(0)).size(), 1200u);
}

// ---- .aif / .sai ----

// A text image of `rows` x `columns` numbers listed column by column; the
// number at row k, column j is 10 k + j.
std::string TextImage(int rows, int columns)
{
    // One text line holds one column of the image, so TextImage(5, 3) starts with "0 10 20 30 40"
    // and has three lines of five numbers.
    std::string text;
    for (int j = 0; j < columns; ++j) {
        for (int k = 0; k < rows; ++k)
            text += std::to_string(10 * k + j) + " ";
        text += "\n";
    }
    return text;
}

// An SAI image: the two leading words, the counts, then 16-bit pixels.
std::string Sai(int lead1, int lead2, int first, int second, const std::vector<int>& pixels)
{
    // Only the low bytes of the two leading words are set, which is enough for the small values 1
    // and 2 used here. The header bytes not written below stay zero, and pixels start at 24.
    std::string bytes(24, '\0');
    bytes[0] = static_cast<char>(lead1);
    bytes[2] = static_cast<char>(lead2);
    PutInt32(bytes, 8, first);
    PutInt32(bytes, 12, second);
    for (int p : pixels) {
        bytes += static_cast<char>(p & 0xff);
        bytes += static_cast<char>((p >> 8) & 0xff);
    }
    return bytes;
}

TEST_F(ImageFiles, AifFolderBinsTextImagesTwoByTwo)
{
    dir.Write("b.dat", TextImage(5, 3));
    dir.Write("a.dat", TextImage(5, 3));
    dir.Write("notes.txt", "not an image\n");
    // The options travel in the same string as the path, and the converter takes them off: on
    // success `path` holds the bare output name. No x.aif is created, since its folder and name
    // are enough.
    std::string path = dir.Path("x.aif") + " -rows 5 -cols 3";
    ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertAif(path), 1);
    EXPECT_EQ(path, dir.Path("x.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), kModeMAPSV);
    std::vector<std::string> comments;
    file->GetExperiment().GetCommentLines(comments);
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments[0], "Conversion string = " + dir.Path("x.aif") + " -rows 5 -cols 3");
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    for (int i = 0; i < 2; ++i) {
        const CVamasBlock& block = *file->GetBlock(i);
        EXPECT_EQ(block.GetBlockIdentifier(), std::to_string(i));
        int first = 0, second = 0;
        block.GetImageDimensions(first, second);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(second, 3);
        // Rows (0,1), (2,3), (4) by columns (0,1), (2): four times the mean of each bin.
        EXPECT_EQ(Values(block), (std::vector<double>{22, 28, 102, 108, 162, 168}));
    }
}

TEST_F(ImageFiles, AifFolderEdges)
{
    {
        SCOPED_TRACE("only .txt files: read from them, 640 x 512 by default");
        fs::create_directories(dir.Path("txt"));
        dir.Write("txt/a.txt", TextImage(512, 640));
        std::string path = dir.Path("txt/x.aif");
        ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertAif(path), 1);
        auto file = Read(path);
        ASSERT_TRUE(file);
        int first = 0, second = 0;
        file->GetBlock(0)->GetImageDimensions(first, second);
        EXPECT_EQ(first, 320);
        EXPECT_EQ(second, 256);
        EXPECT_EQ(file->GetBlock(0)->GetPointsPerOrdinate(), 81920);
    }
    {
        SCOPED_TRACE("an image short of its numbers fails, nothing written");
        fs::create_directories(dir.Path("short"));
        // Twenty characters hold the first line and "1 11 ", which is 7 of the 15 numbers asked
        // for.
        dir.Write("short/a.dat", TextImage(5, 3).substr(0, 20));
        std::string path = dir.Path("short/x.aif") + " -rows 5 -cols 3";
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertAif(path), 0);
        EXPECT_FALSE(fs::exists(dir.Path("short/x.vms")));
        EXPECT_EQ(Messages().back(), "x.aif: a.dat, it holds fewer than 5 x 3 numbers (-rows and -cols give other "
                                     "sizes), so no VAMAS file was written");
    }
    {
        SCOPED_TRACE("a huge image size is refused before anything is allocated");
        fs::create_directories(dir.Path("huge"));
        dir.Write("huge/a.dat", TextImage(5, 3));
        // Each size still fits a 32-bit int, but their product is 4e18 numbers, so the request has
        // to fail on a check of its size and not on an attempt to reserve memory.
        std::string path = dir.Path("huge/x.aif") + " -rows 2000000000 -cols 2000000000";
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertAif(path), 0);
        EXPECT_FALSE(fs::exists(dir.Path("huge/x.vms")));
    }
    {
        SCOPED_TRACE("an empty folder");
        fs::create_directories(dir.Path("none"));
        std::string path = dir.Path("none/x.aif");
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertAif(path), 0);
        EXPECT_EQ(Messages().back(), "x.aif: its folder holds no .dat or .txt image, so no VAMAS file was written");
    }
}

TEST_F(ImageFiles, SaiFolderReadsSignedSixteenBitPixels)
{
    fs::create_directories(dir.Path("one"));
    // 65535 and 32768 are the bit patterns of -1 and -32768, the values where a signed and an
    // unsigned reading part.
    dir.Write("one/s1.sai", Sai(1, 1, 3, 2, {0, 1, 32767, 65535, 32768, 7}));
    std::string path = dir.Path("one/s1.sai");
    ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertSaiFolder(path), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(path, dir.Path("one/s1.vms"));
    auto file = Read(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    const CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.GetTechnique(), kTechniqueAESDir);
    int first = 0, second = 0;
    block.GetImageDimensions(first, second);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Values(block), (std::vector<double>{0, 1, 32767, -1, -32768, 7}));
}

TEST_F(ImageFiles, SaiFolderAsksBeforeSeveralFiles)
{
    dir.Write("c.sai", Sai(1, 1, 1, 1, {3}));
    dir.Write("a.sai", Sai(1, 1, 1, 1, {1}));
    dir.Write("b.sai", Sai(1, 2, 1, 1, {2}));
    (*desktop).QueueAnswer(qx::MsgAnswer::No);
    std::string path = dir.Path("a.sai");
    EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertSaiFolder(path), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"3 SAI files found in current directory.\nContinue?"}));
    EXPECT_EQ(path, dir.Path("a.sai"));
    EXPECT_FALSE(fs::exists(dir.Path("a.vms")));

    (*desktop).QueueAnswer(qx::MsgAnswer::Yes);
    ASSERT_EQ(CNistSTDFiles(ShownReporter()).ConvertSaiFolder(path), 1);
    auto file = Read(path);
    ASSERT_TRUE(file);
    // Leading words 1 and 2: no image, so no block (a block without data cannot be written).
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(Values(*file->GetBlock(0)), std::vector<double>{1});
    // Identifiers follow the position among the sorted files, not among the blocks: b.sai is
    // number 1 and is skipped, so c.sai keeps 2.
    EXPECT_EQ(file->GetBlock(1)->GetBlockIdentifier(), "2");
    EXPECT_EQ(Values(*file->GetBlock(1)), std::vector<double>{3});
}

TEST_F(ImageFiles, SaiFolderEdges)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"zero first count", Sai(1, 1, 0, 2, {1, 2})},
        {"negative second count", Sai(1, 1, 2, -1, {1, 2})},
        {"pixels missing", Sai(1, 1, 2, 2, {1, 2, 3})},
        {"counts whose product overflows 32 bits", Sai(1, 1, 65536, 65537, {1})},
        {"header cut short", Sai(1, 1, 1, 1, {1}).substr(0, 10)},
        {"no image of this kind", Sai(2, 1, 1, 1, {1})},
    };
    // The reason of each, after the selected file's name.
    const char* const reasons[] = {
        "its image counts are 0 or less, or its pixels need more bytes than it holds",
        "its image counts are 0 or less, or its pixels need more bytes than it holds",
        "its image counts are 0 or less, or its pixels need more bytes than it holds",
        "its image counts are 0 or less, or its pixels need more bytes than it holds",
        "it is shorter than its 24-byte header",
        "no .sai file of its folder holds an image this program reads (its first two words 1 and 1)",
    };
    // One index walks both arrays, so a new case needs its reason at the same position.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        (*desktop).Clear();
        // The converter looks at the whole folder, so it is emptied for each case: a second .sai
        // file would bring up the question instead of the reason under test.
        fs::remove_all(dir.Path("bad"));
        fs::create_directories(dir.Path("bad"));
        dir.Write("bad/e.sai", c.bytes);
        std::string path = dir.Path("bad/e.sai");
        EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertSaiFolder(path), 0);
        EXPECT_FALSE(fs::exists(dir.Path("bad/e.vms")));
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string("e.sai: ") + reasons[k] +
                                                       ", so no VAMAS file was written"});
    }
    fs::create_directories(dir.Path("empty"));
    std::string path = dir.Path("empty/e.sai");
    (*desktop).Clear();
    EXPECT_EQ(CNistSTDFiles(ShownReporter()).ConvertSaiFolder(path), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to find any SAI file in current directory."}));
}

}  // namespace
