// Writing VAMAS files: round trips, number formats, and saves that fail
// without harming the file on disk.
#include "platform/StringUtil.h"
#include "processing/ReadVamasFile.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasException.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasSave.h"
#include "vamas/VamasTextStream.h"
#include "VamasTestSupport.h"
#include "settings/Settings.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <cmath>
#include <limits>
#include <random>

using namespace vamas_test;

namespace {

// Splits on CR LF and expects the last line to be closed as well: "a\r\nb\r\n" gives a and b, and
// empty text gives no lines. An unterminated tail fails the check and is left out of the result.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        // Leaving the loop here matters: npos + 2 wraps round to 1, so the search would start
        // again near the front and never end.
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Returns a copy, so the result stays valid when the block changes. A variable without an array
// gives an empty vector.
std::vector<double> VamasFileWriteValues(const CVamasBlock& block, int variable)
{
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(variable, count, values);
    return values != nullptr ? std::vector<double>(values, values + count) : std::vector<double>();
}

// Counts the entries directly in the directory, subdirectories included, so a leftover temporary
// file or a newly made folder shows up.
std::size_t FilesIn(const CScratchDir& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++n;
    return n;
}

// A one-block file in memory with `points` ordinate values of one variable.
void VamasFileWriteMakeFile(CVamasFile& file, const std::vector<double>& values)
{
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(1);
    CVamasBlock& b = *file.GetBlock(0);
    b.SetNumberOfCorrespondingVariables(1);
    // The storage is sized from values before the copy, which does no bounds check of its own and
    // relies on both lengths being equal.
    b.InitialiseOrdinates(static_cast<int>(values.size()));
    int count = 0;
    double* data = nullptr;
    b.GetOrdinateArray(0, count, data);
    std::copy(values.begin(), values.end(), data);
    b.SetExperimentalVariableValue(0.1);
}

}  // namespace

// The two written files are compared with each other, not with the fixture, whose number
// formatting need not be the writer's. Equal text shows that a second save changes nothing more.
TEST(VamasFileWrite, ReadWriteReadGivesTheSameFile)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile first;
    ASSERT_EQ(ReadVamasFile(first, Fixture("kratos-axis-mjr9_59c.vms")), 1);
    ASSERT_TRUE(first.Write(dir / "a.vms").Ok());
    CVamasFile second;
    ASSERT_EQ(ReadVamasFile(second, dir / "a.vms"), 1) << second.GetLastError();
    ASSERT_TRUE(second.Write(dir / "b.vms").Ok());
    EXPECT_EQ(ReadText(dir / "a.vms"), ReadText(dir / "b.vms"));

    // Two saves could agree and still both lack something the fixture held, so the blocks of the
    // first read are compared with those of the second, without any tolerance.
    ASSERT_EQ(second.GetNumberOfBlocks(), first.GetNumberOfBlocks());
    for (int i = 0; i < first.GetNumberOfBlocks(); ++i) {
        const CVamasBlock& a = *first.GetBlock(i);
        const CVamasBlock& b = *second.GetBlock(i);
        EXPECT_EQ(a.GetBlockIdentifier(), b.GetBlockIdentifier());
        EXPECT_EQ(a.m_abscissa_start, b.m_abscissa_start);
        EXPECT_EQ(a.m_source_energy, b.m_source_energy);
        EXPECT_EQ(a.m_exp_var_values, b.m_exp_var_values);
        for (int k = 0; k < a.GetNumberOfCorrespondingVariables(); ++k)
            EXPECT_EQ(VamasFileWriteValues(a, k), VamasFileWriteValues(b, k)) << "block " << i << " variable " << k;
    }
    EXPECT_EQ(second.GetExperiment().m_comment_lines, first.GetExperiment().m_comment_lines);
}

TEST(VamasFileWrite, NumberFormats)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values cover the special cases of the data format: 1e-301, NaN and -0.0 come out as 0,
    // while -2e-300 is still written in full. The seven values are the seven lines before the end
    // marker.
    VamasFileWriteMakeFile(file, {1e-301, -2e-300, 12345678.0, 1486.6, nan, -0.0, 0.1234567890123});
    CVamasBlock& b = *file.GetBlock(0);
    b.SetAbscissaStart(1486.12345678);
    b.SetAbscissaIncrement(-0.1);
    file.GetExperiment().AddExperimentalVariable("Angle", kUnitsDegree);  // the block holds one value only
    ASSERT_TRUE(file.Write(dir / "f.vms").Ok()) << file.GetLastError();
    const auto lines = Lines(ReadText(dir / "f.vms"));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4");
    EXPECT_EQ(lines.back(), "end of experiment");
    // Data values are written exactly, not rounded to six digits.
    const std::vector<std::string> data(lines.end() - 8, lines.end() - 1);
    EXPECT_EQ(data, (std::vector<std::string>{"0", "-2e-300", "12345678", "1486.6", "0", "0", "0.1234567890123"}));
    const auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(at("1486.12345678")) << "the start keeps the digits that place the channels";
    EXPECT_TRUE(at("-0.1"));
    // The experimental variable values follow the technique line directly, one for each variable
    // in the header. The second variable was added after the block got its single value, so its
    // line has to be filled in to keep the later lines in place.
    const auto technique = std::find(lines.begin(), lines.end(), "XPS");
    ASSERT_NE(technique, lines.end());
    EXPECT_EQ(technique[1], "0.1");
    EXPECT_EQ(technique[2], "0") << "a value the block lacks is written 0";
}

TEST(VamasFileWrite, AProcessedBlockIsSavedWithItsUnprocessedData)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    VamasFileWriteMakeFile(file, {1, 2, 3});
    CVamasBlock& b = *file.GetBlock(0);
    // The raw values 1, 2, 3 are set aside here. The 99 then goes into the working data only, and
    // a save that took those would read back as 1, 99, 3.
    b.SaveOriginalData();
    int count = 0;
    double* data = nullptr;
    b.GetOrdinateArray(0, count, data);
    data[1] = 99;
    ASSERT_TRUE(file.Write(dir / "p.vms").Ok());
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "p.vms"), 1);
    EXPECT_EQ(VamasFileWriteValues(*back.GetBlock(0), 0), (std::vector<double>{1, 2, 3}));
}

TEST(VamasFileWrite, AFailedSaveLeavesTheOldFileAsItWas)
{
    using Kind = qx::FileResultKind;
    // Each case damages an otherwise writable file. The defaults describe a file refused by a
    // format check, where the result's reason is the same text as the file's last error.
    struct Case {
        const char* what;
        std::function<void(CVamasFile&)> spoil;
        const char* error;
        Kind kind = Kind::kFormat;
        const char* reason = nullptr;  // where it is not the error itself
    } cases[] = {
        {"technique", [](CVamasFile& f) { f.GetBlock(0)->SetTechnique(14); }, "Illegal or No Technique found."},
        {"units", [](CVamasFile& f) { f.GetBlock(0)->SetAbscissaUnits(static_cast<e_units>(17)); },
         "Illegal or No Abscissa Units found."},
        {"points", [](CVamasFile& f) { f.GetBlock(0)->m_number_of_ordinate_values = 10; f.GetBlock(0)->SetNumberOfCorrespondingVariables(3); },
         "Illegal Number of Data Points per Ordinate set."},
        {"no blocks", [](CVamasFile& f) { f.SetNumberOfBlocks(0); }, "Illegal Number of Blocks."},
        {"short data", [](CVamasFile& f) { f.GetBlock(0)->m_number_of_ordinate_values = 30; },
         "corresponding variable 1 holds fewer values than the block announces", Kind::kStream,
         "Error writing VAMAS file: corresponding variable 1 holds fewer values than the block announces"},
    };
    // Ten values do not divide among three variables, so the points case is refused as a format
    // error. Thirty values for one variable pass that test, but the block holds three, so the save
    // fails only while writing: the kind is kStream and the reason gets a prefix that GetLastError
    // lacks.
    for (const Case& c : cases) {
        CScopedSettings settings;
        CScratchDir dir;
        const std::string path = dir / "good.vms";
        const std::string good = ReadText(Fixture("vamas/minimal.vms"));
        // A good file is put at the target path first, so a save that truncated or replaced it
        // before failing would show in the text comparison.
        WriteText(path, good);
        CVamasFile file;
        VamasFileWriteMakeFile(file, {1, 2, 3});
        c.spoil(file);
        const qx::CFileResult saved = file.Write(path);
        EXPECT_FALSE(saved.Ok()) << c.what;
        EXPECT_EQ(file.GetLastError(), c.error) << c.what;
        EXPECT_EQ(saved.kind, c.kind) << c.what;
        EXPECT_EQ(saved.reason, c.reason != nullptr ? c.reason : c.error) << c.what;
        EXPECT_EQ(ReadText(path), good) << c.what;
        EXPECT_EQ(FilesIn(dir), 1u) << c.what << ": no temporary file stays behind";
    }
    CScopedSettings settings;
    CVamasFile file;
    VamasFileWriteMakeFile(file, {1, 2, 3});
    const qx::CFileResult nowhere = file.Write("");
    EXPECT_FALSE(nowhere.Ok());
    EXPECT_EQ(nowhere.kind, qx::FileResultKind::kNothingWritten);
}

TEST(VamasFileWrite, SavesThatCannotStartSayWhy)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    VamasFileWriteMakeFile(file, {1, 2, 3});
    // The writer does not create missing folders. GetLastError holds the bare cause with the
    // system's own message, and the result puts its prefix before it.
    const qx::CFileResult missing = file.Write(dir / "missing/x.vms");
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(file.GetLastError(), "cannot create a file in " + (dir / "missing") + ": No such file or directory");
    EXPECT_EQ(missing.kind, qx::FileResultKind::kCannotCreate);
    EXPECT_EQ(missing.reason, "Error writing VAMAS file: " + file.GetLastError());

    const std::string locked = dir / "locked.vms";
    WriteText(locked, "keep");
    // Without write permission the target must be refused even though the folder would allow a new
    // file. The same CVamasFile is used again, so the error of the failed save above has to be
    // cleared, not repeated.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const qx::CFileResult read_only = file.Write(locked);
    EXPECT_FALSE(read_only.Ok());
    EXPECT_EQ(file.GetLastError(), "") << "a read-only target has no reason of its own";
    EXPECT_EQ(read_only.kind, qx::FileResultKind::kReadOnly);
    EXPECT_EQ(read_only.reason, "Error writing File: File not saved!\nFile could be read-only?");
    EXPECT_EQ(ReadText(locked), "keep");
    // Only locked.vms may be there: a temporary file, or a folder created for the first save,
    // would make it two.
    EXPECT_EQ(FilesIn(dir), 1u);
}

TEST(VamasFileWrite, EverySputteringModeWritesAReadableFile)
{
    CScopedSettings settings;
    // Mode 7 comes back as 1, so the file keeps only whether the mode is zero, not its number. The
    // data are checked too, since a line too many or too few would shift what the reader takes for
    // them.
    for (int mode : {0, 1, 7}) {
        CScratchDir dir;
        CVamasFile file;
        file.GetExperiment().SetExperimentMode(kModeSDP);
        VamasFileWriteMakeFile(file, {1, 2, 3});
        file.GetBlock(0)->m_sputter_mode = mode;
        ASSERT_TRUE(file.Write(dir / "s.vms").Ok());
        CVamasFile back;
        ASSERT_EQ(ReadVamasFile(back, dir / "s.vms"), 1) << mode << " " << back.GetLastError();
        EXPECT_EQ(back.GetBlock(0)->m_sputter_mode, mode == 0 ? 0 : 1);
        EXPECT_EQ(VamasFileWriteValues(*back.GetBlock(0), 0), (std::vector<double>{1, 2, 3}));
    }
}

TEST(VamasFileWrite, ABlockNamedLikeTheEndMarkerKeepsTheBlocksAfterIt)
{
    CScopedSettings settings;
    for (const char* name : {"end of experiment", "  end of experiment "}) {
        CScratchDir dir;
        CVamasFile file;
        VamasFileWriteMakeFile(file, {1, 2, 3});
        file.SetNumberOfBlocks(2);
        // The second block is copied while the first still has its old name, and each then gets
        // its own identifier. Growing from one block to two must keep the first block's data,
        // which this copy needs.
        file.GetBlock(1)->CopyFrom(*file.GetBlock(0), file.GetExperiment(), 0, 0, 0, 1);
        file.GetBlock(0)->SetBlockIdentifier(name);
        file.GetBlock(1)->SetBlockIdentifier("after");
        ASSERT_TRUE(file.Write(dir / "e.vms").Ok());
        CVamasFile back;
        ASSERT_EQ(ReadVamasFile(back, dir / "e.vms"), 1);
        EXPECT_EQ(back.GetLastError(), "") << name;
        ASSERT_EQ(back.GetNumberOfBlocks(), 2) << name;
        // The name returns with a capital E and without the outer spaces. The changed letter keeps
        // it apart from the real marker, at which the reader would otherwise stop before the
        // second block.
        EXPECT_EQ(back.GetBlock(0)->GetBlockIdentifier(), "End of experiment");
        EXPECT_EQ(back.GetBlock(1)->GetBlockIdentifier(), "after");
        EXPECT_EQ(VamasFileWriteValues(*back.GetBlock(1), 0), (std::vector<double>{1, 2, 3}));
    }
}

TEST(VamasFileWrite, ConvertersWriteAHeaderAndBlocks)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile source;
    ASSERT_EQ(ReadVamasFile(source, Fixture("vamas/minimal.vms")), 1);
    CVamasExp header;
    header.AddCommentLine("converted from x");
    header.AddCommentLine("second");
    header.SetNumberOfSpectralRegions(4);
    std::vector<CVamasBlock> blocks(3);
    for (CVamasBlock& b : blocks)
        b.CopyFrom(*source.GetBlock(0), header, 0, 0, 0, 1);

    // A negative count leaves the header's own number of spectral regions, 4, in force; 1 replaces
    // it in the file. Both rounds use the same path, so the second also overwrites an existing
    // file.
    for (int regions : {-1, 1}) {
        const std::string path = dir / "c.vms";
        ASSERT_EQ(CVamasExp::WriteFile(path, header, 3, blocks, regions), 1);
        const auto lines = Lines(ReadText(path));
        EXPECT_EQ(lines[5], "2");
        EXPECT_EQ(lines[6], "converted from x");
        EXPECT_EQ(lines[10], regions > 0 ? "1" : "4");
        EXPECT_EQ(lines[16], "3");
        EXPECT_EQ(lines.back(), "end of experiment");
        CVamasFile back;
        ASSERT_EQ(ReadVamasFile(back, path), 1);
        EXPECT_EQ(back.GetNumberOfBlocks(), 3);
        EXPECT_EQ(back.GetExperiment().GetAnnotationFontFlag(), 0);
    }

    // A header with an illegal mode is refused with 0, a message in the optional last argument,
    // and no file on disk.
    header.SetExperimentMode(9);
    std::string error;
    EXPECT_EQ(CVamasExp::WriteFile(dir / "bad.vms", header, 3, blocks, -1, &error), 0);
    EXPECT_EQ(error, "Illegal or No Experiment Mode.");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.vms"));
    // The call announces four blocks but passes three, and it must fail instead of reading past
    // the end of the vector.
    EXPECT_EQ(CVamasExp::WriteFile(dir / "none.vms", CVamasExp(), 4, blocks, -1), 0);
}

TEST(VamasTextWriter, EveryLineReadsBackAsOneLine)
{
    std::ostringstream out;
    CVamasTextWriter writer(out);
    // Each break character becomes one space, so CR LF gives two and a lone LF or CR one. The
    // 20000 characters are cut to 16383, and infinity is written as 0, so one call never yields
    // more than one line.
    writer.WriteLine("a\r\nb\nc\rd");
    writer.WriteLine(std::string(20000, 'x'));
    writer.WriteReal(std::numeric_limits<double>::infinity());
    EXPECT_EQ(out.str(), "a  b c d\r\n" + std::string(16383, 'x') + "\r\n0\r\n");
}

TEST(VamasFileWrite, ASaveOfManyBufferFullsHoldsTheTextInOrder)
{
    // Values formed in the save's buffer, lines copied into it and a piece
    // longer than the buffer, which goes to the file at once, across several
    // buffer fulls: the file must hold what the same writes give in memory.
    std::vector<double> first(70000), second(50000);
    // The first array holds short decimals from -300 to 697.2, the second reciprocals with many
    // digits, so line lengths vary and buffer ends fall at different places within the text.
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<double>(i % 9973) / 10.0 - 300.0;
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = 1.0 / static_cast<double>(i + 3);
    const double* both[] = {first.data(), second.data()};
    std::string long_piece;
    for (int i = 0; long_piece.size() <= CVamasSaveBuffer::kSize; ++i)
        long_piece += "line " + std::to_string(i) + "\r\n";
    // One function makes the same calls on the string stream and on the save, so a difference
    // between the texts can only come from the buffering. The first value call interleaves two
    // variables; the second writes one.
    const auto write = [&](std::ostream& stream) {
        CVamasTextWriter out(stream);
        out.WriteLine("start");
        out.WriteValueLines(both, 2, 50000);
        out.WriteRaw(long_piece);
        out.WriteInt(-42);
        out.WriteValueLines(both, 1, 70000);
        out.WriteReal(0.125);
    };
    std::ostringstream expected;
    write(expected);
    // Guards the test itself: with less text the buffer might not fill often enough for its order
    // to be tested.
    ASSERT_GT(expected.str().size(), 4 * CVamasSaveBuffer::kSize);

    CScratchDir dir;
    const std::string path = dir / "pieces.vms";
    ASSERT_TRUE(SaveVamasText(path, write).Ok());
    std::ifstream in(path, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Compares with == inside EXPECT_TRUE so that a failure prints the two sizes instead of both
    // long texts.
    EXPECT_TRUE(written == expected.str()) << "file of " << written.size() << " bytes, text of " << expected.str().size();
}

TEST(VamasFileWrite, DataValuesReadBackExactly)
{
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    // These values need more than six digits or lie outside the plain ranges: -123456789.25 would
    // return as -123457000 from six digits, and 4.5e15 is above the limit for writing whole
    // numbers as integers. They must compare equal without tolerance.
    const std::vector<double> values = {1.0 / 3.0, 2e6 / 7.0, 3.14159265358979e-7, -123456789.25, 987654321.0, 4.5e15};
    VamasFileWriteMakeFile(file, values);
    ASSERT_TRUE(file.Write(dir / "exact.vms").Ok()) << file.GetLastError();
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "exact.vms"), 1) << back.GetLastError();
    int count = 0;
    const double* data = nullptr;
    back.GetBlock(0)->GetOrdinateArray(0, count, data);
    ASSERT_EQ(count, static_cast<int>(values.size()));
    EXPECT_EQ(std::vector<double>(data, data + count), values);
}

TEST(VamasFileWrite, AnAbscissaOfMoreThanTenDigitsReopensOnTheSameChannels)
{
    // A converted file's start and step seldom hold in ten digits; a region
    // whose limits lie on channels must count the same channels after a save.
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    std::vector<double> values(101);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 100.0 + 1000.0 * std::exp(-std::pow((static_cast<double>(i) - 50.0) / 8.0, 2.0));
    VamasFileWriteMakeFile(file, values);
    CVamasBlock& b = *file.GetBlock(0);
    b.SetSignalCollectionTime(1.0);
    // Start and step are left as differences on purpose: 1486.6 - 1200.3 is close to 286.3 but
    // carries a binary rounding error, so its exact text needs more than ten digits. Typing 286.3
    // would make the test pass with a rounding writer.
    b.SetAbscissaStart(1486.6 - 1200.3);
    b.SetAbscissaIncrement((296.3 - 286.3) / 100.0);
    double x0 = 0.0, s = 0.0;
    int n = 0;
    ASSERT_TRUE(b.GetAbscissa(x0, s, n, 0));
    CQuantRegion region;
    // The limits are built from the block's own start and step, so they fall on channels 20 and
    // 80. If the saved step were rounded, a limit could end up just beside its channel and the
    // area would change.
    region.SetParameter(CQuantRegion::PARAM_START, x0 + 20 * s);
    region.SetParameter(CQuantRegion::PARAM_END, x0 + 80 * s);
    b.AddRegion(region);
    CalculateBackground(b, 0);
    CalculateRegionAreas(b);
    ASSERT_TRUE(file.Write(dir / "converted.vms").Ok()) << file.GetLastError();
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "converted.vms"), 1) << back.GetLastError();
    const CVamasBlock& r = *back.GetBlock(0);
    EXPECT_EQ(r.GetAbscissaStart(), b.GetAbscissaStart());
    EXPECT_EQ(r.GetAbscissaIncrement(), b.GetAbscissaIncrement());
    ASSERT_EQ(r.GetNumberOfRegions(), 1);
    EXPECT_EQ(r.GetRegion(0)->GetArea(), b.GetRegion(0)->GetArea());
}

TEST(VamasTextWriter, DataValuesAreWrittenAsTheShortestExactText)
{
    // Short decimals take a quick road; every fraction must come out as the
    // general form's shortest text that reads back exactly, with or without it.
    std::mt19937_64 gen(7);
    std::vector<double> values = {0.5, -0.25, 12345.6, 0.0001, 0.00012, 99999999.5, 1e8 + 0.5, 0.1 + 0.2, 1.0 / 3.0,
                                  -7.000001, 3.5e-5, 123.4560001};
    // Up to eleven digits are divided by a power of ten from 10 to 1e9, so 12345 with three places
    // gives 12.345. The generator's seed is fixed, which makes a failure repeatable.
    std::uniform_int_distribution<long long> digits(-99999999999LL, 99999999999LL);
    std::uniform_int_distribution<int> places(1, 9);
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<double>(digits(gen)) / std::pow(10.0, places(gen)));
    for (double v : values) {
        // A quotient such as 500 / 100 is whole. For those the two forms differ by design: 1e6 is
        // written as 1000000, but the general form gives 1e+06.
        if (v == std::trunc(v))
            continue;  // whole numbers are written as integers
        char ours[qx::kFormatGBuffer];
        char shortest[qx::kFormatGBuffer];
        // The text's extent comes from the return value, not from a closing zero byte. Without a
        // precision, std::to_chars gives the shortest text that reads back to the same double,
        // which serves as the reference.
        const std::string a(ours, CVamasTextWriter::FormatExactReal(ours, v));
        const std::string b(shortest, std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::general).ptr);
        ASSERT_EQ(a, b) << v;
    }
}

TEST(VamasTextWriter, DataValuesAtTheEdgesOfEachFormKeepTheirText)
{
    // Fixed point with the fewest decimals (at most six) from 1e-4 up to 1e6,
    // whole numbers as integers below 1e15, the general form elsewhere, 0 for
    // what a reader may refuse.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The cases stand in pairs on either side of a limit: 0.0001 and 9.9999e-5, 999999.5 and
    // 1000000.5, 999999999999999 and 1e15, 1e-300 and 9e-301. 12.0000001 needs seven decimals and
    // so takes the general form, which still prints it plainly. A changed limit should fail in
    // exactly one of these pairs.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {-0.00025, "-0.00025"},
        {9.9999e-5, "9.9999e-05"},
        {0.000123456, "0.000123456"},
        {0.001, "0.001"},
        {1.000001, "1.000001"},
        {12.0000001, "12.0000001"},
        {10.01, "10.01"},
        {305.0001, "305.0001"},
        {1000.05, "1000.05"},
        {-12345.6, "-12345.6"},
        {65536.125, "65536.125"},
        {100000.0, "100000"},
        {-7.0, "-7"},
        {123456.7, "123456.7"},
        {999999.5, "999999.5"},
        {999999.999999, "999999.999999"},
        {1e6, "1000000"},
        {1000000.5, "1.0000005e+06"},
        {1234567.25, "1.23456725e+06"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"},
        {-2e20, "-2e+20"},
        {1e300, "1e+300"},
        {1e-5, "1e-05"},
        {1.25e-7, "1.25e-07"},
        {1e-300, "1e-300"},
        {9e-301, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {-kInf, "0"},
    };
    for (const auto& c : cases) {
        char buffer[qx::kFormatGBuffer];
        EXPECT_EQ(std::string(buffer, CVamasTextWriter::FormatExactReal(buffer, c.value)), c.text) << c.value;
    }
}
