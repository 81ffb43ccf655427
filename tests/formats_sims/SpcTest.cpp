// SPC spectra: Galactic SPC files built byte by byte from the published
// layout (512-byte header, X array, 32-byte subfile headers, Y values as
// floats or as 2^e v / 2^32), read as a map or one spectrum, and ToF
// time-spectrum files.
#include "formats_sims/SimsFixtures.h"
#include "formats_sims/SpcFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using simstest::Values;

using simstest::FloatValues;
using simstest::Put;
using simstest::IntY;
using simstest::SpcHeaderBytes;
using simstest::SpcSpec;
using simstest::SubHeader;

// Feeds SPC files to the three readers of CTRIFTFile: map, single spectrum and time spectrum.
// Convert writes the bytes, runs the reader it is handed and reads the output back, so most tests
// state only the bytes and the expected block. The map and spectrum readers refuse a file silently
// so that another form can be tried, and the time-spectrum reader reports the failure. Tests of
// that fallback therefore check the desktop's messages as well as the return values.
class Spc : public ::testing::Test {
protected:
    // Takes the reader as a member pointer so that one helper serves all three. If a refusal is
    // expected it returns null after checking the result; otherwise it also checks that the reader
    // changed the path to the "_SPC.vms" name, then reads that file. A caller must test the
    // pointer before using it.
    std::unique_ptr<CVamasFile> Convert(const std::string& name, const std::string& bytes,
                                        int (CTRIFTFile::*entry)(std::string&), int expected = 1)
    {
        std::string path = dir.Write(name, bytes);
        EXPECT_EQ((CTRIFTFile(ShownReporter()).*entry)(path), expected);
        if (expected != 1)
            return nullptr;
        EXPECT_EQ(path, CTRIFTFile::ReplaceExtension(dir.Path(name), "_SPC.vms"));
        return convtest::ReadVamas(path);
    }
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

// Covers axis, labels and identifiers on one spectrum, then the scaling of Y on four short ones.
TEST_F(Spc, InfraredSpectrumAndYScaling)
{
    SpcSpec s;
    s.points = 1001;
    std::vector<std::int32_t> y(1001);
    for (int i = 0; i < 1001; ++i)
        y[static_cast<std::size_t>(i)] = 65536 * i;  // 2^16 v / 2^32 = v / 65536
    auto file = Convert("ir.spc", SpcHeaderBytes(s) + SubHeader(0, 0, 1001) + IntY(y), &CTRIFTFile::ConvertSpcSpectrum);
    ASSERT_NE(file, nullptr);
    CVamasBlock& b = *file->GetBlock(0);
    EXPECT_EQ(b.GetAbscissaLabel(), "Wave Number 1/CM");
    EXPECT_EQ(b.GetTechnique(), kTechniqueXPS);
    std::string source, label;
    b.GetAnalysisSourceLabel(source);
    EXPECT_EQ(source, "FTIR");
    // The axis falls from 4000 to 400, and its display start is negated so that it rises: from
    // -4000 in steps of (4000 - 400) / 1000 = 3.6.
    EXPECT_DOUBLE_EQ(b.GetDisplayAbscissaStart(), -4000.0);
    EXPECT_NEAR(b.GetDisplayAbscissaStep(), 3.6, 1e-12);
    e_units units = kUnitsSecond;
    b.GetCorrespondingVariable(0, label, units);
    EXPECT_EQ(label, "Absorbance");
    // The line break inside the memo becomes " : ". The sample name adds the file's stem with
    // "_SPC" to that.
    EXPECT_EQ(b.GetBlockIdentifier(), "sample : line");
    EXPECT_EQ(b.GetSampleIdentifier(), "sample : line ir_SPC");
    const std::vector<double> v = Values(b);
    ASSERT_EQ(v.size(), 1001u);
    EXPECT_EQ(v[1], 1.0);
    EXPECT_EQ(v[1000], 1000.0);

    // Y scaling: int32 v with exponent e is 2^e v / 2^32; exponent -128 floats.
    const struct {
        std::int8_t exponent;
        std::string y;
        std::vector<double> expected;
    } scalings[] = {
        {16, IntY({65536, -3, 0, 1}), {1.0, -3.0 / 65536.0, 0.0, 1.0 / 65536.0}},
        {32, IntY({7, -7, 2147483647, 0}), {7.0, -7.0, 2147483647.0, 0.0}},
        {0, IntY({1 << 30, 0, 0, 0}), {0.25, 0.0, 0.0, 0.0}},
        {-128, FloatValues({1.5f, -2.25f, 1e-3f, 3e5f}), {1.5, -2.25, static_cast<double>(1e-3f), 3e5}},
    };
    for (const auto& c : scalings) {
        SCOPED_TRACE(static_cast<int>(c.exponent));
        SpcSpec t;
        t.exponent = c.exponent;
        // Type 0 on the X axis reads as "Time Bin", where the default type 1 gave wave numbers.
        t.x_type = 0;
        t.y_type = 0;
        auto f = Convert("y.spc", SpcHeaderBytes(t) + SubHeader(0, 0, 4) + c.y, &CTRIFTFile::ConvertSpcSpectrum);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetBlock(0)->GetAbscissaLabel(), "Time Bin");
        EXPECT_EQ(Values(*f->GetBlock(0)), c.expected);
    }
}

// Covers the X array first, then axis labels taken from the file's own text.
TEST_F(Spc, XArrayMakesAnIrregularScan)
{
    SpcSpec s;
    // This flag announces X values between the header and the first subfile header. Their gaps are
    // 10, 15 and 25, so a start and a step could not describe them.
    s.flags = 0x80;
    s.x_type = 13;
    s.y_type = 0;
    const std::string bytes =
        SpcHeaderBytes(s) + FloatValues({100, 110, 125, 150}) + SubHeader(0, 0, 4) + IntY({65536, 131072, 0, 0});
    auto file = Convert("raman.spc", bytes, &CTRIFTFile::ConvertSpcSpectrum);
    ASSERT_NE(file, nullptr);
    CVamasBlock& b = *file->GetBlock(0);
    EXPECT_EQ(file->GetExperiment().GetScanMode(), 1);
    // An irregular scan stores the X values as variable 0 and moves the counts to variable 1; a
    // regular one has its counts in variable 0.
    ASSERT_EQ(b.GetNumberOfCorrespondingVariables(), 2);
    EXPECT_EQ(Values(b, 0), (std::vector<double>{100, 110, 125, 150}));
    EXPECT_EQ(Values(b, 1), (std::vector<double>{1, 2, 0, 0}));
    EXPECT_EQ(b.GetAbscissaLabel(), "Raman Shift 1/CM");
    std::string label;
    e_units units = kUnitsSecond;
    b.GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "Counts");

    // Both axes labelled in the file's label text.
    SpcSpec l;
    l.x_type = 15;
    l.y_type = 15;
    // The two labels are parted by a NUL, so the length is given: 9 + 1 + 6 = 16 characters.
    // Without it the string would end after "Field (G)" and the Y label would be lost.
    l.labels = std::string("Field (G)\0Signal", 16);
    file = Convert("nmr.spc", SpcHeaderBytes(l) + SubHeader(0, 0, 4) + IntY({0, 0, 0, 0}),
                   &CTRIFTFile::ConvertSpcSpectrum);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Field (G)");
    file->GetBlock(0)->GetCorrespondingVariable(0, label, units);
    EXPECT_EQ(label, "Signal");
}

// Checks how 12 subfiles become a map of 3 lines by 4 positions, with and without an X array, and
// what happens if they do not form a map.
TEST_F(Spc, MapOfThreeLines)
{
    SpcSpec s;
    s.subfiles = 12;
    std::string bytes = SpcHeaderBytes(s);
    // The header written here gives no line length. z runs 1, 2, 3, 5 and then starts again, and
    // that return, repeated in the next-z field of the fourth subfile, is what divides the 12
    // subfiles into lines.
    const float z[4] = {1.0f, 2.0f, 3.0f, 5.0f};
    for (int line = 0; line < 3; ++line)
        for (int p = 0; p < 4; ++p)
            bytes += SubHeader(z[p], p == 3 ? z[0] : z[p + 1], 4) + IntY({65536 * (line * 4 + p), 0, 0, 0});
    auto file = Convert("map.spc", bytes, &CTRIFTFile::ConvertSpcMap);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 12);
    EXPECT_EQ(file->GetExperiment().GetExperimentMode(), 0);
    EXPECT_EQ(file->GetBlock(0)->GetBlockIdentifier(), "0 , 0");
    EXPECT_EQ(file->GetBlock(3)->GetBlockIdentifier(), "0 , 3");
    // Blocks are named by line and position, both from 0: block 11 is 2 * 4 + 3, so "2 , 3".
    EXPECT_EQ(file->GetBlock(11)->GetBlockIdentifier(), "2 , 3");
    std::string species;
    file->GetBlock(11)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "X: 2");
    // The first Y value of each subfile is its own index after scaling, so block 7 must start with
    // 7. Subfiles read out of order or from a wrong offset would show here.
    EXPECT_EQ(Values(*file->GetBlock(7))[0], 7.0);
    // Without an X array the scan is regular: the wave numbers stay the abscissa.
    EXPECT_EQ(file->GetExperiment().GetScanMode(), kScanRegular);
    EXPECT_EQ(file->GetBlock(7)->GetAbscissaLabel(), "Wave Number 1/CM");
    EXPECT_DOUBLE_EQ(file->GetBlock(7)->GetDisplayAbscissaStart(), -4000.0);
    // Four points span three steps: (4000 - 400) / 3 = 1200.
    EXPECT_DOUBLE_EQ(file->GetBlock(7)->GetDisplayAbscissaStep(), 1200.0);
    // y = |z1 - z4| = 4, x = y * 2 / 4.
    double fov_x = 0.0, fov_y = 0.0;
    file->GetBlock(5)->GetFieldOfView(fov_x, fov_y);
    EXPECT_DOUBLE_EQ(fov_y, 4.0);
    EXPECT_DOUBLE_EQ(fov_x, 2.0);

    // With an X array the scan is irregular: the X values are the first
    // variable, the second names its line and position (its leading blank
    // is not kept by a VAMAS read).
    SpcSpec x = s;
    x.flags = 0x80;
    // Two subfiles, with z going from 1 to 2 and back to 1, make a single line of two positions.
    // The second is therefore "0 , 1".
    x.subfiles = 2;
    const std::string with_x = SpcHeaderBytes(x) + FloatValues({400, 500, 700, 900}) + SubHeader(1, 2, 4) +
                               IntY({65536, 0, 0, 0}) + SubHeader(2, 1, 4) + IntY({131072, 0, 0, 0});
    file = Convert("mapx.spc", with_x, &CTRIFTFile::ConvertSpcMap);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(file->GetExperiment().GetScanMode(), kScanIrregular);
    EXPECT_EQ(Values(*file->GetBlock(1), 0), (std::vector<double>{400, 500, 700, 900}));
    EXPECT_EQ(Values(*file->GetBlock(1), 1), (std::vector<double>{2, 0, 0, 0}));
    std::string label;
    e_units units = kUnitsSecond;
    file->GetBlock(1)->GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(qx::Trim(label), "0 , 1 Absorbance");

    // Subfile point counts of 0: not a map, but a spectrum from its first subfile.
    std::string zero = SpcHeaderBytes(s);
    // The Y values are present, but each subfile header declares 0 points.
    for (int k = 0; k < 12; ++k)
        zero += SubHeader(0, 0, 0) + IntY({1, 2, 3, 4});
    Convert("zero.spc", zero, &CTRIFTFile::ConvertSpcMap, 0);
    CConvertDispatcher dispatcher;
    std::string path = dir.Write("zero2.spc", zero);
    // The dispatcher goes on to the next form after the map is refused. Only one block results
    // although the header declares 12 subfiles, and the refusal leaves no message.
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    auto spectrum = convtest::ReadVamas(path);
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->GetNumberOfBlocks(), 1);
    EXPECT_EQ(spectrum->GetBlock(0)->GetBlockIdentifier(), "sample : line");
    EXPECT_TRUE(desktop->Messages().empty());
}

// Time spectra share the ".spc" extension with Galactic files and are told apart by content, so
// this also tests which reader accepts what.
TEST_F(Spc, TimeSpectraAndBadFiles)
{
    std::string t(12, '\0');
    // The time-spectrum header is 12 bytes: the resolution as a double at byte 0 and the channel
    // count at byte 8. The counts follow as 16-bit values, low byte first, so the bytes ff ff must
    // read as 65535.
    Put<double>(t, 0, 0.1);
    Put<std::int32_t>(t, 8, 3);
    t += std::string("\x01\x00\x02\x00\xff\xff", 6);
    auto file = Convert("tof.cgm", t, &CTRIFTFile::ConvertSpcTimeSpectrum);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{1, 2, 65535}));
    std::vector<std::string> comments;
    file->GetBlock(0)->GetCommentLines(comments);
    EXPECT_EQ(comments, std::vector<std::string>{"Time resolution 0.1"});
    // The Galactic readers refuse it: its point count lies in the resolution's upper half.
    Convert("tof2.spc", t, &CTRIFTFile::ConvertSpcSpectrum, 0);
    Convert("tof3.spc", t, &CTRIFTFile::ConvertSpcMap, 0);
    CConvertDispatcher dispatcher;
    std::string path = dir.Write("tof4.spc", t);
    // The dispatcher must get past the refusals of the Galactic readers to the time-spectrum
    // reader, and still end without a message.
    ASSERT_TRUE(dispatcher.ConvertFile(path, 1, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("tof4_SPC.vms"));
    EXPECT_TRUE(desktop->Messages().empty());

    // Counts beyond the file, a 10-byte file, a missing file.
    SpcSpec huge;
    huge.points = 20000000;
    const std::string as = "read as a ToF time spectrum, the last form of SPC file tried, ";
    // Sixteen bytes are the 12-byte header and two of the three counts it declares.
    std::string cut_counts = t.substr(0, 16);
    // The Galactic cases end up with the time-spectrum reader, which takes the low half of the
    // first X value as its channel count. For 4000.0 those four bytes are zero, hence the "0" in
    // both messages. Changing first_x in the fixture could change them.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } bad[] = {
        {"short.spc", std::string(10, '\x01'), "short.spc: " + as + "it is 10 bytes long, shorter than its 12-byte header"},
        {"huge.spc", SpcHeaderBytes(huge) + SubHeader(0, 0, 20000000) + IntY({1, 2}),
         "huge.spc: " + as + "its channel count at byte 8, 0, is not 1 to 20000000"},
        {"cut.spc", SpcHeaderBytes(SpcSpec()) + SubHeader(0, 0, 4) + IntY({1, 2, 3}),
         "cut.spc: " + as + "its channel count at byte 8, 0, is not 1 to 20000000"},
        {"counts.spc", cut_counts, "counts.spc: " + as + "it ends inside its 3 counts of 2 bytes"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        desktop->Clear();
        Convert(c.name, c.bytes, &CTRIFTFile::ConvertSpcMap, 0);
        Convert(c.name, c.bytes, &CTRIFTFile::ConvertSpcSpectrum, 0);
        // Tested before the last reader runs, as its message would otherwise hide one from the two
        // silent ones.
        EXPECT_TRUE(desktop->Messages().empty());
        Convert(c.name, c.bytes, &CTRIFTFile::ConvertSpcTimeSpectrum, 0);
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(CTRIFTFile::ReplaceExtension(dir.Path(c.name), "_SPC.vms")));
    }
    // A missing file: the silent readers pass it on, the last one says so.
    desktop->Clear();
    const std::string missing = dir.Path("gone.spc");
    // The desktop is not cleared inside the loop, so the single message expected below must come
    // from three calls together. Each call gets its own copy of the path, which must come back
    // unchanged.
    for (auto entry : {&CTRIFTFile::ConvertSpcMap, &CTRIFTFile::ConvertSpcSpectrum, &CTRIFTFile::ConvertSpcTimeSpectrum}) {
        std::string p = missing;
        EXPECT_EQ((CTRIFTFile(ShownReporter()).*entry)(p), 0);
        EXPECT_EQ(p, missing);
    }
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"Cannot open file : " + missing});
}

}  // namespace
