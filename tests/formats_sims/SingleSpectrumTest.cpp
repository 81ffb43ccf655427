// Single ToF spectra: ".pak", ".sur" (both byte orders), ".lif" and ".prn",
// through the dispatcher, and refused files.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using simstest::Values;

// Builds small spectrum files in memory, runs them through the ToF readers and reads the resulting
// VAMAS file back to compare counts, comments and path. Good files go mostly through the
// dispatcher, which rewrites the path it is given to that of its output; refused ones go straight
// to a CTRIFTFile so that the return value and the message can be checked. The fixture's headless
// desktop collects the messages and its temporary folder holds the files. Messages pile up across
// calls, so a test that expects an exact list clears the desktop first. Byte builders take the
// declared count apart from the data where a test needs the two to disagree.
std::string SurFile(bool unix, const std::vector<std::int32_t>& counts, const std::string& regdef)
{
    std::string head = "SpecBinSize: 1\nHeaderSize: 256\nSpectralRegDef: " + regdef + "\n";
    if (unix)
        head += "Platform: SUN UNIX\n";
    head += "EOFH\n";
    // Blanks fill the header to the 256 bytes that its own "HeaderSize" line declares. resize
    // would also cut a longer head, so the header text has to stay below that length.
    head.resize(256, ' ');
    // Twelve filler bytes stand between header and counts. They are not zero, so a reader that
    // starts too early yields 117901063 (four bytes of 7) instead of a believable empty channel.
    std::string body(12, '\x07');
    for (std::int32_t v : counts) {
        unsigned char b[4];
        // One flag drives both the "Platform" line and the byte order of the counts, so the two
        // cannot disagree in a fixture.
        qx::StoreUInt32(b, static_cast<std::uint32_t>(v), unix);
        body.append(reinterpret_cast<const char*>(b), 4);
    }
    return head + body;
}

// The count is a double at byte 2 and is independent of the number of counts written. That lets a
// caller declare 3.9 for three values, or 5 for two. The tail is appended unchanged after the
// counts.
std::string LifFile(double count, const std::vector<std::uint16_t>& counts, const std::string& tail)
{
    std::string out(62, '\0');
    unsigned char b[8];
    qx::StoreFloat64(b, count, true);
    out.replace(2, 8, reinterpret_cast<const char*>(b), 8);
    for (std::uint16_t v : counts) {
        // High byte first, the same order as the count in the header: 0xFFFF is unsigned and must
        // come back as 65535, not -1.
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    }
    return out + tail;
}

// A new desktop and folder exist for each test, so messages and files do not carry over from one
// test to another, though they do between the cases inside one.
class SingleSpectrum : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(SingleSpectrum, FormatsThroughTheDispatcher)
{
    // The cases also fix how loose input is read. "b.PAK" declares 4 points but holds 2, and the
    // rest become 0. "e.lif" declares 3.9 points, which counts as 3, and its two NUL-ended strings
    // become comments; the explicit length 13 keeps those NULs in the string. The ".prn" rows keep
    // their second column, with or without a title line, and a trailing "end" closes them.
    // Extensions are matched in either case.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<double> values;
        std::vector<std::string> comments;
    } cases[] = {
        {"a.pak", "Mass/Time: 1\nStartFlightTime: 0\nEOFH\n3\n5 6\n7\n", {5, 6, 7}, {"Mass/Time: 1", "StartFlightTime: 0"}},
        {"b.PAK", "EOFH\n4\n1 2\n", {1, 2, 0, 0}, {}},
        {"c.sur", SurFile(false, {10, -2, 3}, "1 Total 3"), {10, -2, 3},
         {"SpecBinSize: 1", "HeaderSize: 256", "SpectralRegDef: 1 Total 3"}},
        {"d.SUR", SurFile(true, {10, -2, 3}, "1 Total 3"), {10, -2, 3},
         {"SpecBinSize: 1", "HeaderSize: 256", "SpectralRegDef: 1 Total 3", "Platform: SUN UNIX"}},
        {"e.lif", LifFile(3.9, {1, 0xFFFF, 2}, std::string("first\0second\0", 13)), {1, 65535, 2}, {"first", "second"}},
        {"f.lif", LifFile(2, {4, 5}, "no end"), {4, 5}, {}},
        {"g.prn", "title\n10 5\n11 7\n", {5, 7}, {}},
        {"h.PRN", "10,5\n11 , 7\nend\n", {5, 7}, {}},
    };
    CConvertDispatcher dispatcher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Write(c.name, c.bytes);
        ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
        // ConvertFile has replaced the path with that of its output, which here is the full source
        // name plus ".vms", so "a.pak" becomes "a.pak.vms".
        EXPECT_EQ(path, dir.Path(c.name) + ".vms");
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.values);
        std::vector<std::string> comments;
        file->GetBlock(0)->GetCommentLines(comments);
        // Cuts the comments read to the expected number, so lines the conversion adds after them
        // do not matter. If fewer were read, the sizes still differ and the comparison fails.
        comments.resize(std::min(comments.size(), c.comments.size()));
        EXPECT_EQ(comments, c.comments);
    }
    // The desktop is not cleared between the cases, so this one check covers the whole loop.
    EXPECT_TRUE(desktop->Messages().empty());
}

// ToF text rows: a line that does not read, a row cut by the end of the
// file and rows of bins beyond the limit end or leave out rows, and the
// conversion says which; whole files say nothing.
TEST_F(SingleSpectrum, TextRowsLeftOutAreSaid)
{
    // The first row counts bin 1, so each expected list starts with a 0 for bin 0. In the last
    // case 3000000 and -4 both lie outside the range: the note counts 2 rows and names the first
    // one, and the row after them is still converted. A line that does not read ends the
    // conversion instead, so the good row "4,40" is lost with it.
    const struct {
        const char* what;
        std::string text;
        std::vector<double> values;
        std::string note;  // empty: none
    } cases[] = {
        {"whole", "1,10\n2,20\n", {0, 10, 20}, ""},
        {"a line that does not read", "1,10\n2,20\nx3,30\n4,40\n", {0, 10, 20},
         "line 3, \"x3,30\", is not a row of bin and counts: it and the lines after it were not converted, after 2 "
         "rows"},
        {"cut inside the last row", "1,10\n2,20\n3,", {0, 10, 20}, "the file ends inside its last row, after 2 rows"},
        {"bins beyond the limit", "1,10\n3000000,5\n-4,6\n2,20\n", {0, 10, 20},
         "2 row(s) count time bins outside 0 to 1999999 (the first, bin 3000000) and were not converted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.Write("rows.trf", c.text);
        CConvertDispatcher dispatcher;
        // With a conversion running, the notes come back in the result's warnings, prefixed with
        // the file name. Further down the same kind of note reaches the desktop, as the reader is
        // called directly there.
        const qx::CFileResult converted = dispatcher.ConvertFile(path, 0, 0, ShownReporter());
        ASSERT_TRUE(converted.Ok());
        EXPECT_EQ(converted.warnings,
                  c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{"rows.trf: " + c.note});
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.values);
        // The path now names the output. Each case writes the same "rows.trf", so removing the
        // result keeps a later case from reading the file of an earlier one.
        std::filesystem::remove(path);
    }
    // Mass and counts rows, converted with no conversion running: a message names the file.
    desktop->Clear();
    std::string path = dir.Write("mass.txt", "10.0,5\n10.5,6\nend of data\n");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertSniffedText(path, 0), 1);
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    // Mass rows give one value per row; unlike time bins, they are not filled up with zeros from
    // 0.
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{5, 6}));
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"mass.txt: line 3, \"end of data\", is not a row of mass and counts: it and the "
                                       "lines after it were not converted, after 2 rows"});
}

// Calls the readers directly: each must return 0, show exactly one message and leave no output
// file behind.
TEST_F(SingleSpectrum, RefusedFilesSayWhatIsWrongWhere)
{
    // Each message must name the place and the value found. The ".lif" count 0.5 is refused
    // because it holds no whole point. "cut.lif" declares 5 counts, so 5 * 2 = 10 bytes are needed
    // from byte 62, and its two values supply 4. "1 3" fails for want of the word "Total", while
    // "1 Total 0" is found but out of range.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"count.pak", "EOFH\n600001\n1\n",
         "count.pak: the point count 600001 after its \"EOFH\" line (line 1) is not from 1 to 600000"},
        {"text.pak", "EOFH\nmany\n1\n", "File : Input format error"},
        {"noeofh.pak", "Mass/Time: 1\nStartFlightTime: 0\n",
         "noeofh.pak: no \"EOFH\" line ends its header, so it holds no spectrum"},
        {"total.sur", SurFile(false, {1}, "1 3"),
         "total.sur: no \"SpectralRegDef:\" line before its \"EOFH\" line gives the point count after \"Total\""},
        {"none.sur", SurFile(false, {1}, "1 Total 0"), "none.sur: its \"SpectralRegDef:\" line gives 0 points, not 1 to 600000"},
        {"short.lif", std::string(40, '\0'), "short.lif: it is 40 bytes long, shorter than its 62-byte header"},
        {"zero.lif", LifFile(0.5, {}, ""), "zero.lif: the point count at byte 2 (0.5) is not from 1 to 600000"},
        {"cut.lif", LifFile(5, {1, 2}, ""),
         "cut.lif: it ends inside its counts: 5 counts of 2 bytes from byte 62 need 10 bytes, and 4 follow"},
        {"two.prn", "title\nsecond title\n1 2\n", "two.prn: no row of two numbers follows its title line"},
        {"comma.prn", "a,b\n1,2\n", "comma.prn: line 1: \"a,b\" holds a comma but not two numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->Clear();
        const std::string path = dir.Write(c.name, c.bytes);
        const std::string ext = path.substr(path.rfind('.') + 1);
        CTRIFTFile reader(ShownReporter());
        // The extension picks the reader, and whatever is not pak, sur or lif goes to ConvertPrn.
        // A case for another format needs its own branch here.
        const int result = ext == "pak" ? reader.ConvertPak(path) : ext == "sur" ? reader.ConvertSur(path)
                         : ext == "lif" ? reader.ConvertLif(path) : reader.ConvertPrn(path);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(path + ".vms"));
    }
}

}  // namespace

namespace {

// Writes a 4656-byte header with two texts, at bytes 244 and 500, and the channel count at byte
// 3948, followed by the counts 1, 2, 3 and so on. The replace calls overwrite as many bytes as
// they insert, so later offsets stay put; the first text has 256 bytes before the second begins.
std::string DatFile(std::int32_t c, const std::string& first, const std::string& second, int counts)
{
    std::string out(4656, '\0');
    out.replace(244, first.size(), first);
    out.replace(500, second.size(), second);
    unsigned char b[4];
    qx::StoreUInt32(b, static_cast<std::uint32_t>(c), false);
    out.replace(3948, 4, reinterpret_cast<const char*>(b), 4);
    for (int i = 0; i < counts; ++i) {
        qx::StoreUInt32(b, static_cast<std::uint32_t>(i + 1), false);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    return out;
}

// Fixes the rule that the file holds three points more than its channel count: 97 gives 100
// points, 0 gives 3, and -3 gives none and is refused.
TEST_F(SingleSpectrum, DatFiles)
{
    // The list-file mode of the dispatcher sends ".dat" here.
    std::string path = dir.Write("s.DAT", DatFile(97, "Run\r\nSample", "\r\n  Wafer \r\n", 10));
    CConvertDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.ConvertFile(path, 1, 0, ShownReporter()).Ok());
    // Here the extension is replaced, where the other single spectra get ".vms" added after it.
    EXPECT_EQ(path, dir.Path("s.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    CVamasBlock& block = *file->GetBlock(0);
    const std::vector<double> v = Values(block);
    ASSERT_EQ(v.size(), 100u);
    // Ten counts were written for 100 points. The last one given is 10, and the points the file
    // does not reach are 0.
    EXPECT_EQ(v[9], 10.0);
    EXPECT_EQ(v[10], 0.0);
    // The sample name comes from the second text: its first line is empty and is passed over, and
    // the blanks around "Wafer" are dropped. The comments below keep both the empty line and the
    // blanks.
    EXPECT_EQ(block.GetSampleIdentifier(), "Wafer");
    std::vector<std::string> comments;
    block.GetCommentLines(comments);
    comments.resize(std::min<std::size_t>(comments.size(), 5));
    EXPECT_EQ(comments, (std::vector<std::string>{"Run", "Sample", "", "  Wafer ", ""}));

    path = dir.Write("zero.dat", DatFile(0, "", "", 3));
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertDat(path), 1);
    file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{1, 2, 3}));
    // 19999998 + 3 = 20000001 is one point over the limit. That file holds no counts at all, yet
    // the message speaks of the points, so the range is tested before the length of the data.
    const struct {
        std::string name, bytes, message;
    } refused[] = {
        {"low.dat", DatFile(-3, "", "", 0), "low.dat: its channel count at byte 3948, -3, gives 0 points, not 1 to 20000000"},
        {"high.dat", DatFile(19999998, "", "", 0),
         "high.dat: its channel count at byte 3948, 19999998, gives 20000001 points, not 1 to 20000000"},
        {"short.dat", std::string(100, '\0'), "short.dat: it is 100 bytes long, shorter than its 4656-byte header"},
    };
    for (const auto& c : refused) {
        desktop->Clear();
        // ConvertDat takes the path by reference and may change it, so the path is set anew for
        // each case.
        path = dir.Write(c.name, c.bytes);
        EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertDat(path), 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
    }
}

}  // namespace

namespace {

// Every single-file entry: an empty path fails quietly, a missing file
// says so and writes nothing.
TEST_F(SingleSpectrum, MissingAndEmptySources)
{
    using Entry = std::function<int(CTRIFTFile&, const std::string&)>;
    // The lambdas give entries with different parameters one common shape. ConvertDat and
    // ConvertXyt take a string they can change, so they get a copy and the caller's path stays as
    // it was for the checks that follow.
    const struct {
        const char* name;
        Entry entry;
    } entries[] = {
        {"t.trf", [](CTRIFTFile& r, const std::string& p) { return r.ConvertTrf(p, 0, 0.0); }},
        {"t.pak", [](CTRIFTFile& r, const std::string& p) { return r.ConvertPak(p); }},
        {"t.sur", [](CTRIFTFile& r, const std::string& p) { return r.ConvertSur(p); }},
        {"t.lif", [](CTRIFTFile& r, const std::string& p) { return r.ConvertLif(p); }},
        {"t.prn", [](CTRIFTFile& r, const std::string& p) { return r.ConvertPrn(p); }},
        {"t.ion", [](CTRIFTFile& r, const std::string& p) { return r.ConvertSpectrumTable(p, 0, 0.0); }},
        {"t.dat", [](CTRIFTFile& r, const std::string& p) { std::string q = p; return r.ConvertDat(q); }},
        {"t.xyt", [](CTRIFTFile& r, const std::string& p) { std::string q = p; return r.ConvertXyt(q); }},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        desktop->Clear();
        CTRIFTFile reader(ShownReporter());
        EXPECT_EQ(e.entry(reader, ""), 0);
        EXPECT_TRUE(desktop->Messages().empty());
        const std::string missing = dir.Path(e.name);
        EXPECT_EQ(e.entry(reader, missing), 0);
        // Exactly one message is expected, so the empty path tried just before must have added
        // nothing to the list.
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Cannot open file : " + missing});
        EXPECT_FALSE(std::filesystem::exists(missing + ".vms"));
        // A folder of that name opens but does not read.
        const std::string folder = dir.Path(std::string("folder") + e.name);
        // Opening a folder can succeed on some platforms and fail only at the first read. The
        // reader has to report that as a file it cannot open, not as an empty or malformed one.
        std::filesystem::create_directory(folder);
        desktop->Clear();
        EXPECT_EQ(e.entry(reader, folder), 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Cannot open file : " + folder});
    }
    std::string sniffed = dir.Path("gone.txt");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertSniffedText(sniffed, 1), 0);
    // A failed conversion leaves the caller's path naming the source, not an output that was never
    // written.
    EXPECT_EQ(sniffed, dir.Path("gone.txt"));
}

}  // namespace
