// ToF SIMS XYT files: sum spectrum, region images and LUT spectra of an
// event-form 4 x 4 file against numpy sums
// (tests/tools/sims_list_reference.py); the histogram form; bad files.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

using simstest::PutU32;
using simstest::Values;
using simstest::XytHeader;

// tests/tools/sims_list_reference.py
const std::vector<double> kXytSum = {0, 0, 3, 1, 1, 0, 3, 0, 3, 2, 3, 0, 0, 0, 1, 1, 2, 1, 2, 3, 3, 2, 2, 1, 3, 1, 2, 1, 1, 0, 3};
// Counts per pixel for the region from bin 5 to bin 20, both ends included: the image adds up to
// 24, as do entries 5 to 20 of kXytSum. The second region, 15 to 30, adds up to 28; bins 15 to 20
// count in both images.
const std::vector<double> kXytImage0 = {3, 1, 1, 0, 2, 0, 6, 0, 2, 0, 2, 1, 1, 2, 1, 2};
const std::vector<double> kXytImage1 = {2, 3, 2, 0, 3, 2, 3, 0, 4, 0, 1, 1, 1, 2, 1, 3};
// Spectra of the pixels in zones 0, 1 and 2. Pixels marked -1 belong to none, so the three need
// not add up to kXytSum: bin 18 has 2 ions there but only 0 + 1 + 0 here.
const std::vector<double> kXytLut0 = {0, 0, 1, 0, 0, 0, 2, 0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 0, 1, 2, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0};
const std::vector<double> kXytLut1 = {0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1};
const std::vector<double> kXytLut2 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2};


std::string XytEventFixture()
{
    // The expected tables hold only for this seed and this order of draws, a pixel's count first
    // and then its time bins. One more or one fewer draw would change everything after it.
    simstest::Lcg g(17);
    std::string out = XytHeader(1034, 4, true);
    for (int p = 0; p < 16; ++p) {
        const int n = g.Next(8);
        PutU32(out, static_cast<std::uint32_t>(n));
        for (int i = 0; i < n; ++i)
            PutU32(out, static_cast<std::uint32_t>(g.Next(31)));
    }
    return out;
}

class Xyt : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(Xyt, EventFormOperations)
{
    const std::string input = dir.Write("img.xyt", XytEventFixture());
    std::string path = input;
    CConvertDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("img.vms"));
    auto sum_file = convtest::ReadVamas(path);
    ASSERT_NE(sum_file, nullptr);
    CVamasBlock& sum = *sum_file->GetBlock(0);
    EXPECT_EQ(Values(sum), kXytSum);
    EXPECT_EQ(sum.GetSampleIdentifier(), "img.xyt");

    simstest::AddRegion(sum, "A", 5, 20);
    simstest::AddRegion(sum, "B", 15, 30);
    // The conversions replace path with their output, so it is set back to the input before the
    // next one.
    path = input;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).XytRegionsToImages(path, &sum, false), 1);
    auto images = convtest::ReadVamas(path);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Values(*images->GetBlock(0)), kXytImage0);
    EXPECT_EQ(Values(*images->GetBlock(1)), kXytImage1);

    int lut_result = 0;
    {
        // The zone map is in force only inside this block, and the result is kept outside so that
        // it can be checked afterwards.
        simstest::ZoneMapScope raster(4, 4, {0, 1, 2, -1, 1, 1, 0, 2, 2, 0, 1, 1, -1, 2, 0, 0});
        path = input;
        lut_result = CTRIFTFile(ShownReporter()).XytToLutSpectra(path);
    }
    ASSERT_EQ(lut_result, 1);
    auto lut = convtest::ReadVamas(path);
    ASSERT_NE(lut, nullptr);
    // The largest time bin is kept: M + 1 points.
    EXPECT_EQ(Values(*lut->GetBlock(0)), kXytLut0);
    EXPECT_EQ(Values(*lut->GetBlock(1)), kXytLut1);
    EXPECT_EQ(Values(*lut->GetBlock(2)), kXytLut2);
    EXPECT_TRUE(desktop->Messages().empty());
}

TEST_F(Xyt, HistogramFormAndBadFiles)
{
    // Pixel 0: bins 3, 5 with values 7, 2; pixel 1: n = 2,000,000 (count alone); the rest empty.
    auto histogram = [](std::int32_t type) {
        // A histogram record is a count n, then n bins, then n values. Pixel 0 is therefore 2, 3,
        // 5, 7, 2, and pixel 1 is a lone 2000000 that no entries follow. Fourteen zeros complete
        // the 4 x 4 raster.
        std::string out = XytHeader(type, 4, false);
        for (std::uint32_t v : {2u, 3u, 5u, 7u, 2u, 2000000u})
            PutU32(out, v);
        for (int p = 2; p < 16; ++p)
            PutU32(out, 0);
        return out;
    };
    const struct {
        std::int32_t type;
        std::vector<double> values;
    } cases[] = {{1034, {0, 0, 0, 7, 0, 2}}, {1408, {0, 0, 0, 1, 0, 1}}};
    // With type 1034 the stored values are added, 7 in bin 3 and 2 in bin 5; with type 1408 a
    // listed bin counts once, whatever its value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string path = dir.Write("h.xyt", histogram(c.type));
        ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(path), 1);
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.values);
    }

    desktop->Clear();
    std::string cut = XytEventFixture();
    // Removing two bytes leaves the last 32-bit word incomplete.
    cut.resize(cut.size() - 2);
    std::string path = dir.Write("cut.xyt", cut);
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(path), 0);
    std::string huge = XytHeader(1034, 3, false);
    // Unlike 2000000 above, 1999999 is still taken as a real count, so the file ends before the
    // entries it promises.
    PutU32(huge, 1999999);
    path = dir.Write("huge.xyt", huge);
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(path), 0);
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"File : Input format error", "File : Input format error"}));
    // N = 3: images refused.
    std::string small = XytHeader(1034, 3, true) + std::string(9 * 4, '\0');
    path = dir.Write("small.xyt", small);
    CVamasBlock source;
    CTRIFTFile::InitWideBlock(source);
    simstest::AddRegion(source, "A", 0, 9);
    // The list is cleared here for the last time, so the later checks look only at its newest
    // message.
    desktop->Clear();
    EXPECT_EQ(CTRIFTFile(ShownReporter()).XytRegionsToImages(path, &source, true), 0);
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"small.xyt: its raster side at byte 128, 3, is below 4"});
    // A side whose records cannot fit in the file is refused before allocating.
    path = dir.Write("big.xyt", XytHeader(1034, 40000, true) + std::string(64, '\0'));
    // The raster has 1.6 billion pixels, and even empty ones take a four-byte count each, 6.4
    // billion bytes in all.
    EXPECT_EQ(CTRIFTFile(ShownReporter()).XytRegionsToImages(path, &source, false), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("big_image.vms")));
    EXPECT_EQ(desktop->Messages().back(), "big.xyt: its 40000 x 40000 pixel records cannot fit in the 64 bytes after its header");
    // Ions only in time bin 0: no spectrum to write.
    std::string zero = XytHeader(1034, 4, true);
    // Pixel 0 holds two ions, both in bin 0, and the 15 counts appended next are zero. The file is
    // well formed, so the refusal comes from the ions' bins alone.
    for (std::uint32_t v : {2u, 0u, 0u})
        PutU32(zero, v);
    zero.append(15 * 4, '\0');
    path = dir.Write("zero.xyt", zero);
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertXyt(path), 0);
    EXPECT_EQ(desktop->Messages().back(), "zero.xyt: none of its ions lies in a time bin from 1 to 1999999");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("zero.vms")));
}

}  // namespace
