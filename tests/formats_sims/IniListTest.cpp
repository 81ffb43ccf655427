// ToF INI list files: settings, the dead-time filter, and the chain of the
// four list-file operations against numpy sums
// (tests/tools/sims_list_reference.py).
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/EventStream.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using simstest::Values;

// tests/tools/sims_list_reference.py: 109 markers, 634 accepted events
const std::vector<double> kIniSum = {0, 0, 0, 13, 0, 0, 10, 0, 0, 5, 0, 0, 14, 0, 0, 7, 0, 0, 18, 0, 0, 13, 0, 0, 19, 0, 0, 12, 0, 0, 12, 0, 0, 13, 0, 0, 12, 0, 0, 10, 0, 0, 17, 0, 0, 12, 0, 0, 6, 0, 0, 10, 0, 0, 16, 0, 0, 11, 0, 0, 13, 0, 0, 23, 0, 0, 9, 0, 0, 16, 0, 0, 11, 0, 0, 13, 0, 0, 13, 0, 0, 9, 0, 0, 17, 0, 0, 8, 0, 0, 9, 0, 0, 10, 0, 0, 9, 0, 0, 16, 0, 0, 9, 0, 0, 14, 0, 0, 5, 0, 0, 14, 0, 0, 14, 0, 0, 8, 0, 0, 23, 0, 0, 12, 0, 0, 12, 0, 0, 13, 0, 0, 15, 0, 0, 8, 0, 0, 16, 0, 0, 19, 0, 0, 11, 0, 0, 13, 0, 0, 14};
// Pairs of pixel index and count for region A. The indices end at 54 because 109 cycles at 2 per
// point reach points 0 to 54 (108 / 2 = 54). The counts add up to 230, the same as channels 5 to
// 60 of kIniSum, so both region limits are inclusive.
const std::vector<std::pair<int, double>> kIniImage0 = {{0, 4}, {1, 12}, {2, 6}, {3, 1}, {4, 3}, {5, 7}, {6, 2}, {8, 2}, {9, 1}, {10, 2}, {12, 7}, {13, 1}, {14, 6}, {15, 5}, {16, 3}, {17, 7}, {18, 14}, {19, 3}, {20, 1}, {21, 6}, {22, 4}, {23, 3}, {24, 4}, {25, 6}, {26, 4}, {27, 5}, {28, 3}, {30, 7}, {31, 1}, {32, 5}, {33, 4}, {34, 1}, {35, 2}, {36, 12}, {37, 2}, {38, 5}, {39, 8}, {40, 5}, {41, 3}, {42, 7}, {43, 1}, {44, 6}, {45, 2}, {46, 2}, {47, 8}, {48, 2}, {49, 12}, {50, 3}, {51, 1}, {52, 4}, {53, 4}, {54, 1}};
const std::vector<std::pair<int, double>> kIniImage1 = {{0, 8}, {1, 18}, {2, 16}, {3, 3}, {4, 10}, {5, 26}, {6, 1}, {7, 2}, {8, 7}, {9, 3}, {10, 5}, {11, 4}, {12, 8}, {13, 3}, {14, 9}, {15, 5}, {16, 5}, {17, 15}, {18, 26}, {19, 6}, {21, 10}, {22, 8}, {23, 14}, {24, 10}, {25, 8}, {26, 11}, {27, 7}, {28, 11}, {29, 2}, {30, 5}, {31, 9}, {32, 22}, {33, 5}, {34, 4}, {35, 2}, {36, 24}, {37, 2}, {38, 9}, {39, 8}, {40, 13}, {41, 4}, {42, 15}, {43, 5}, {44, 12}, {45, 7}, {46, 2}, {47, 17}, {48, 3}, {49, 20}, {50, 7}, {51, 3}, {52, 1}, {53, 2}, {54, 6}};
// The chain test labels pixels 0 to 15 with i % 3, so this spectrum takes the events of pixels 0,
// 3, 6, 9, 12 and 15. Its channels 5 to 60 add up to 20, as do those six pixels in kIniImage0: 4 +
// 1 + 2 + 1 + 7 + 5.
const std::vector<double> kIniLut0 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2};
const std::vector<double> kIniLut1 = {0, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2};
const std::vector<double> kIniLut2 = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 3, 0, 0, 1, 0, 0, 1, 0, 0, 3, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 4, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 3, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0, 1, 0, 0, 1};
// Ten layers of 10 cycles use 100 of the 109 cycles; the last 9 fill no whole layer and are left
// out. These counts therefore add up to 217, where the image of the same region holds 230.
const std::vector<double> kIniProfile0 = {26, 12, 16, 32, 18, 18, 18, 29, 22, 26};
const std::vector<double> kIniProfile1 = {54, 39, 29, 57, 42, 39, 45, 45, 49, 49};
// Only layers 1 and 2 count here: channels 5 to 60 add up to 28, which is 12 + 16 from
// kIniProfile0.
const std::vector<double> kIniLayers03 = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 4, 0, 0, 1, 0, 0, 3, 0, 0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 4, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 3, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 6, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0, 0, 3, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 2, 0, 0, 2};


// Packs each value into three bytes, highest byte first, and drops the bits above 24. For example
// 2000005, which is 0x1E8485, becomes the bytes 1E 84 85.
std::string Records(const std::vector<std::uint32_t>& values)
{
    std::string out;
    for (std::uint32_t v : values) {
        out += static_cast<char>((v >> 16) & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    }
    return out;
}

std::string IniFixtureRecords()
{
    // The seed, the number of draws and their order fix every kIni constant above; after a change
    // to any of them the reference sums have to be computed again.
    simstest::Lcg g(13);
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 800; ++i) {
        const int v = g.Next(60);
        // Draws 0 to 7 become a zero, which marks a new cycle. Draws 8 and 9 become values too
        // large to count as events. The rest become times in steps of 3, from (10 - 9) * 3 = 3 to
        // (59 - 9) * 3 = 150, so the expected spectra have 151 channels and only multiples of 3
        // are filled.
        values.push_back(v < 8 ? 0u : v == 8 ? 0xFFFF10u : v == 9 ? 2000005u : static_cast<std::uint32_t>((v - 9) * 3));
    }
    return Records(values);
}

// Expands the pairs to a full vector, so a comparison also demands zero in each pixel that is not
// listed. A key must lie below size, as the write is not range checked.
std::vector<double> IniListSparse(const std::vector<std::pair<int, double>>& entries, std::size_t size)
{
    std::vector<double> out(size, 0.0);
    for (const auto& [k, v] : entries)
        out[static_cast<std::size_t>(k)] = v;
    return out;
}

class IniList : public ::testing::Test {
protected:
    // Collects the messages shown during one test, so that a test can compare the exact list or
    // demand that it is empty.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(IniList, Settings)
{
    // The expected dead time follows 20 divided by the time unit, rounded: 0.5 gives 40, 0.3 gives
    // 67 and 1 gives 20, while zero or negative units leave the default of 80. A key counts only
    // at the start of a line, the later of two equal keys wins, and a last line without a newline
    // is not read. A comment is what follows the first '=' of its line, trimmed, so "a=b
    // Comment=c" gives "b Comment=c".
    const struct {
        const char* text;
        // In raster and per_point, -1 means that the text did not set the value.
        int raster, per_point, period, dead;
        const char* comment;
    } cases[] = {
        {"nothing known\n", -1, -1, 1, 80, ""},
        {"Map resolution=4\nCycles per point= 3\nCycle period us=100\nTime unit ns=0.5\n", 4, 3, 100, 40, ""},
        {"Time unit ns= 0.3\n", -1, -1, 1, 67, ""},
        {"Time unit ns=0\nTime unit ns=-2\n", -1, -1, 1, 80, ""},
        {"Time unit ns=1\n", -1, -1, 1, 20, ""},
        {"  Map resolution=4\n", -1, -1, 1, 80, ""},
        {"x Comment=  run A  \r\n", -1, -1, 1, 80, "run A"},
        {"a=b Comment=c\n", -1, -1, 1, 80, "b Comment=c"},
        {"Frames=2 Comment=c\n", -1, -1, 1, 80, ""},
        {"Map resolution=5\nMap resolution=6\nCycles per point=9", 6, -1, 1, 80, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.Write("s.ini", c.text);
        CEventStream in;
        ASSERT_TRUE(in.Open(path));
        // A new reader for each case starts from the defaults; a shared one could carry settings
        // over from the case before.
        CTRIFTFile reader(ShownReporter());
        reader.ReadIniSettings(in);
        EXPECT_EQ(reader.m_raster_code, c.raster);
        EXPECT_EQ(reader.m_cycles_per_point, c.per_point);
        EXPECT_EQ(reader.m_cycle_period_us, c.period);
        EXPECT_EQ(reader.m_dead_time_bins, c.dead);
        EXPECT_EQ(reader.m_comment, c.comment);
    }
}

TEST_F(IniList, DeadTimeFilter)
{
    // With the default dead time of 80 bins, 150 comes only 50 bins after the accepted 100 and is
    // dropped. The second zero opens a new cycle, where 100 counts again. 0xFFFF00 and 2000000 are
    // beyond the usable times, and the single byte at the end is no whole record.
    dir.Write("d.lst", Records({0, 100, 150, 0, 100, 0xFFFF00, 2000000}) + std::string("\x01", 1));
    std::string path = dir.Write("d.ini", "Comment=x\n");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertIni(path), 1);
    EXPECT_EQ(path, dir.Path("d.vms"));
    auto file = convtest::ReadVamas(path);
    ASSERT_NE(file, nullptr);
    CVamasBlock& b = *file->GetBlock(0);
    const std::vector<double> v = Values(b);
    // The spectrum ends at the highest accepted time, so 101 channels prove that 150 was not
    // counted.
    ASSERT_EQ(v.size(), 101u);
    EXPECT_EQ(v[100], 2.0);
    EXPECT_EQ(simstest::Parameter(b, "KORE LIST FILE Number of cycles"), 2.0);
    EXPECT_EQ(b.GetAbscissaUnits(), kUnitsDimensionless);
    std::string identifier;
    file->GetExperiment().GetExperimentIdentifier(identifier);
    // The identifier names the list, not the ".ini" that was converted, because the later
    // operations start from the list.
    EXPECT_EQ(identifier, "ToF INI List File:" + dir.Path("d.lst"));

    // No list beside the ini, no usable '.'.
    path = dir.Write("alone.ini", "\n");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertIni(path), 0);
    // On failure the path keeps its input value; only a successful conversion replaces it with the
    // output name.
    EXPECT_EQ(path, dir.Path("alone.ini"));
    fs::create_directory(dir.Path("x.d"));
    // The only dot of the file name is its first character and the other dot belongs to the
    // folder, so neither can be used to swap the extension.
    path = dir.Write("x.d/.ini", "\n");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertIni(path), 0);
    // An ".ini" that does not open fails without a word (the dispatcher names it).
    path = dir.Path("none.ini");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertIni(path), 0);
    // The same check in the other direction: the name "lst" has no dot from which an ".ini" name
    // could be formed.
    std::string list = dir.Path("x.d/lst");
    CVamasBlock source;
    EXPECT_EQ(CTRIFTFile(ShownReporter()).IniToLayerSpectra(list, &source), 0);
    // A list of no events: the ".ini" chosen and its list named.
    dir.Write("e.lst", std::string("\x01", 1));
    path = dir.Write("e.ini", "\n");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertIni(path), 0);
    EXPECT_FALSE(fs::exists(dir.Path("e.vms")));
    // The whole list is compared in order, which also proves that none.ini added no message of its
    // own.
    EXPECT_EQ(desktop->Messages(), (std::vector<std::string>{"Cannot open file : " + dir.Path("alone.lst"),
                                                             "Failed to identify lst file from ini file",
                                                             "Failed to identify ini file from lst file",
                                                             "e.ini: its list e.lst: it holds no events"}));
}

TEST_F(IniList, ChainOfTheFourOperations)
{
    // Raster code 4 gives a 32 x 32 image. The time unit of 2 ns sets a dead time of 20 / 2 = 10
    // bins. The spaces around the comment must be gone when it comes back from the image file.
    dir.Write("run.ini", "Map resolution=4\nCycles per point=2\nCycle period us=100\nTime unit ns=2\nComment= run A \n");
    const std::string list = dir.Write("run.lst", IniFixtureRecords());
    std::string path = dir.Path("run.ini");
    CConvertDispatcher dispatcher;
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    ASSERT_EQ(path, dir.Path("run.vms"));
    auto sum_file = convtest::ReadVamas(path);
    ASSERT_NE(sum_file, nullptr);
    CVamasBlock& sum = *sum_file->GetBlock(0);
    EXPECT_EQ(Values(sum), kIniSum);
    EXPECT_EQ(simstest::Parameter(sum, "KORE LIST FILE Number of cycles"), 109.0);

    // The regions overlap from 40 to 60, so an event there counts in both images.
    simstest::AddRegion(sum, "A", 5, 60);
    simstest::AddRegion(sum, "B", 40, 150);
    path = list;
    // The operation gets the list path and finds the ".ini" beside it by name. It overwrites the
    // path with its output, hence the reset to list before each of the next operations.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).IniRegionsToImages(path, &sum), 1);
    EXPECT_EQ(path, dir.Path("run_image.vms"));
    auto images = convtest::ReadVamas(path);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Values(*images->GetBlock(0)), IniListSparse(kIniImage0, 32 * 32));
    EXPECT_EQ(Values(*images->GetBlock(1)), IniListSparse(kIniImage1, 32 * 32));
    std::vector<std::string> comments;
    images->GetBlock(0)->GetCommentLines(comments);
    EXPECT_EQ(comments, std::vector<std::string>{"run A"});

    std::vector<int> entries(32 * 32, -1);
    for (int i = 0; i < 16; ++i)
        entries[static_cast<std::size_t>(i)] = i % 3;
    // Kept outside the block so that the zone map is gone before the result is asserted and before
    // the profile is made.
    int lut_result = 0;
    {
        simstest::ZoneMapScope raster(32, 32, entries);
        path = list;
        lut_result = CTRIFTFile(ShownReporter()).IniToLutSpectra(path);
    }
    ASSERT_EQ(lut_result, 1);
    auto lut = convtest::ReadVamas(path);
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(Values(*lut->GetBlock(0)), kIniLut0);
    EXPECT_EQ(Values(*lut->GetBlock(1)), kIniLut1);
    EXPECT_EQ(Values(*lut->GetBlock(2)), kIniLut2);

    path = list;
    // The layer length comes from the ".ini", not from the 10000 passed here: layers of 1 ms at
    // 100 us per cycle make 10 cycles per layer.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).IniToProfile(path, &sum, 10000, 1e-4), 1);
    auto profile = convtest::ReadVamas(path);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Values(*profile->GetBlock(0)), kIniProfile0);
    EXPECT_EQ(Values(*profile->GetBlock(1)), kIniProfile1);
    EXPECT_EQ(profile->GetBlock(0)->GetAbscissaLabel(), "Time (ms)");
    EXPECT_EQ(simstest::Parameter(*profile->GetBlock(0), "KORE PROFILE FILE cycles per layer"), 10.0);

    CVamasBlock& layers = *profile->GetBlock(0);
    // For this list type the limits themselves are outside, so 0 to 3 selects layers 1 and 2.
    simstest::AddRegion(layers, "L", 0, 3);
    path = list;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).IniToLayerSpectra(path, &layers), 1);
    auto layer_spectra = convtest::ReadVamas(path);
    ASSERT_NE(layer_spectra, nullptr);
    EXPECT_EQ(Values(*layer_spectra->GetBlock(0)), kIniLayers03);
    EXPECT_TRUE(desktop->Messages().empty());
}

// Layers of one millisecond: about 1000 / P whole cycles.
TEST_F(IniList, ProfileLayersOfOneMillisecond)
{
    std::vector<std::uint32_t> values;
    // Forty cycles with a single event each, so the count in a layer equals its number of cycles.
    for (int i = 0; i < 40; ++i) {
        values.push_back(0);
        values.push_back(50);
    }
    const std::string list = dir.Write("p.lst", Records(values));
    // Built by hand in place of a converted sum spectrum: the operation needs a region and the
    // cycle count. The region from 50 to 50 still catches the events at 50, as its limits are
    // inclusive.
    CVamasBlock source;
    CTRIFTFile::InitWideBlock(source);
    simstest::AddRegion(source, "A", 50, 50);
    source.SetAdditionalParameter("KORE LIST FILE Number of cycles", kUnitsDimensionless, 40);
    // Layers are 40 cycles divided by the whole cycles in 1 ms. At 125 us that is 40 / 8 = 5; at
    // 400 us the 2.5 cycles are cut to 2, giving 20; at 2000 us the length is held at 1 cycle,
    // giving 40. A period of 0 is refused.
    const struct {
        const char* ini;
        int layers;
    } cases[] = {{"Cycle period us=125\n", 5}, {"Cycle period us=100\n", 4}, {"Cycle period us=2000\n", 40},
                 {"Cycle period us=0\n", 0},   {"Cycle period us=250\n", 10}, {"Cycle period us=400\n", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        dir.Write("p.ini", c.ini);
        std::string path = list;
        const int result = CTRIFTFile(ShownReporter()).IniToProfile(path, &source, 1, 0.0);
        ASSERT_EQ(result, c.layers > 0 ? 1 : 0);
        if (!result)
            continue;
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        const std::vector<double> v = Values(*file->GetBlock(0));
        ASSERT_EQ(static_cast<int>(v.size()), c.layers);
        // For 5 layers this is 40 / 5 = 8 events in the first layer.
        EXPECT_EQ(v[0], 40.0 / c.layers);
    }
    // The layer length comes from the run's time in double precision: at
    // 125 us, 123,457 cycles give 7 cycles per layer, 50,000 give 8.
    dir.Write("p.ini", "Cycle period us=125\n");
    // 1 ms over 125 us is 8 in exact arithmetic for both runs, so the 7 depends on how the double
    // result rounds before it is cut. Changing the type or the order of the calculation can change
    // it.
    for (const auto& [cycles, per_layer] : {std::pair{123457, 7}, std::pair{50000, 8}}) {
        source.SetAdditionalParameter("KORE LIST FILE Number of cycles", kUnitsDimensionless, cycles);
        std::string path = list;
        ASSERT_EQ(CTRIFTFile(ShownReporter()).IniToProfile(path, &source, 1, 0.0), 1);
        auto file = convtest::ReadVamas(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(simstest::Parameter(*file->GetBlock(0), "KORE PROFILE FILE cycles per layer"), per_layer);
        // The size follows the cycle count in the block and not the 40 markers of the list: 123457
        // / 7 gives 17636 layers, with 5 cycles left over.
        EXPECT_EQ(Values(*file->GetBlock(0)).size(), static_cast<std::size_t>(cycles / per_layer));
    }
}

}  // namespace
