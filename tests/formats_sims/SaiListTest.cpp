// SAI list directories: depth folders and image files enumerated in number
// order, ".xtspc" event lists (built here from their record layout) summed
// by time bin, and damaged files.
#include "formats/sims/TRIFTFile.h"
#include "formats_sims/SimsFixtures.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using simstest::PutU32;

struct Event {
    std::int32_t bin;
    std::uint16_t count;
};

// An ".xtspc" file: 12 header words, N pixel entries (int64 offset, int64
// length), then each pixel's 6-byte records; `extra` bytes follow a pixel's
// records inside its length.
std::string Xtspc(const std::vector<std::vector<Event>>& pixels, int extra = 0, int count = -1)
{
    std::string header;
    for (int w = 0; w < 12; ++w)
        PutU32(header, w == 10 ? static_cast<std::uint32_t>(count < 0 ? static_cast<int>(pixels.size()) : count) : 7u);
    std::string table, records;
    const std::size_t start = 48 + 16 * pixels.size();
    for (const auto& events : pixels) {
        const std::size_t offset = start + records.size();
        for (const Event& e : events) {
            PutU32(records, static_cast<std::uint32_t>(e.bin));
            records.push_back(static_cast<char>(e.count & 0xFF));
            records.push_back(static_cast<char>(e.count >> 8));
        }
        records.append(static_cast<std::size_t>(extra), '\0');
        const std::size_t length = events.size() * 6 + static_cast<std::size_t>(extra);
        PutU32(table, static_cast<std::uint32_t>(offset));
        PutU32(table, 0xFFFF0000u);  // high words are not used
        PutU32(table, static_cast<std::uint32_t>(length));
        PutU32(table, 0u);
    }
    return header + table + records;
}

void Save(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<double> Values(const CVamasBlock& block)
{
    int n = 0;
    const double* v = nullptr;
    if (block.GetOrdinateArray(0, n, v) == 0)
        return {};
    return {v, v + n};
}

TEST(SaiList, DirectoryEnumeratedAndSummed)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    Save(dir.Path("Depth2/Image1.xtspc"), Xtspc({{{5, 2}, {7, 1}}, {{5, 3}, {3, 1}}}, 1));
    Save(dir.Path("Depth2/Image5.xtspc"), Xtspc({{}, {{-1, 9}, {2000000, 9}, {3, 3}}, {{7, 1}}}));
    Save(dir.Path("Depth2/scan1.xtspc"), Xtspc({{{1, 100}}}));
    Save(dir.Path("depth10/image2.xtspc"), Xtspc({{{10, 5}}}));
    Save(dir.Path("Depth_a/image1.xtspc"), Xtspc({{{1, 100}}}));
    Save(dir.Path("Depth5"), "not a folder");
    fs::create_directories(dir.Path("Depth7"));
    Save(dir.Path(".Depth3/image1.xtspc"), Xtspc({{{1, 100}}}));

    CTRIFTFile reader;
    std::vector<std::string> list;
    std::string folder = dir.Path("");
    int highest = 0, depths = 0;
    reader.FindSaiListFiles(list, folder, highest, depths);
    EXPECT_EQ(list, (std::vector<std::string>{"Depth2/Image1.xtspc", "Depth2/Image5.xtspc", "depth10/image2.xtspc"}));
    EXPECT_EQ(highest, 5);
    EXPECT_EQ(depths, 3);  // Depth7 has no images and still counts
    EXPECT_EQ(fs::path(folder), fs::path(dir.Path("")).lexically_normal().parent_path());

    std::string path = dir.Write("scan.xtp", "never read");
    ASSERT_EQ(reader.ConvertXtp(path), 1);
    EXPECT_EQ(path, dir.Path("scan.xtp.vms"));
    EXPECT_TRUE(desktop->Messages().empty());
    const auto file = convtest::ReadVamas(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    const CVamasExp& header = file->GetExperiment();
    EXPECT_EQ(header.m_experiment_identifier, "SAI List Dir:" + folder);
    EXPECT_EQ(header.GetExperimentMode(), kModeMAP);
    EXPECT_EQ(header.GetNumberOfDiscreteX(), 3);  // widest file
    EXPECT_EQ(header.GetNumberOfDiscreteY(), 5);  // highest image number
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_EQ(block.m_block_identifier, "Wide");
    EXPECT_EQ(block.m_technique, kTechniqueSIMS);
    EXPECT_EQ(block.GetAbscissaLabel(), "Time Bin");
    EXPECT_EQ(Values(block), (std::vector<double>{0, 0, 0, 4, 0, 5, 0, 2, 0, 0, 5}));
    double scans = 0.0;
    e_units units{};
    ASSERT_TRUE(block.GetAdditionalParameter("SAI LIST DIR Number of Scans", units, scans));
    EXPECT_DOUBLE_EQ(scans, 3.0);

    // Through the dispatcher.
    CConvertDispatcher dispatcher;
    std::string again = dir.Path("scan.xtp");
    ASSERT_EQ(dispatcher.ConvertFile(again, 0, 0), 1);
    EXPECT_EQ(again, dir.Path("scan.xtp.vms"));
}

TEST(SaiList, DamagedFilesAndEdges)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<double> sum;  // time bins from 0
        int messages;
    } cases[] = {
        {"no pixels", Xtspc({{{2, 1}}}, 0, 0), {}, 0},
        {"2049 pixels", Xtspc({{{2, 1}}}, 0, 2049), {}, 0},
        {"last record cut", Xtspc({{{2, 1}, {3, 4}}}).substr(0, 48 + 16 + 6 + 3), {0, 0, 1}, 1},
        {"cut in the table", Xtspc({{{2, 1}}, {{3, 1}}}).substr(0, 60), {}, 1},
        {"offset beyond the file", Xtspc({{{2, 1}}}).substr(0, 64) + std::string(2, '\0'), {}, 1},
        {"five bytes hold no record", Xtspc({{}, {{2, 1}}}, 5), {0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        Save(dir.Path("Depth1/Image1.xtspc"), c.bytes);
        Save(dir.Path("Depth1/Image2.xtspc"), Xtspc({{{4, 2}}}));
        std::vector<double> expected = c.sum;
        expected.resize(5, 0.0);
        expected[4] += 2;
        std::string path = dir.Write("a.xtp", "");
        ASSERT_EQ(CTRIFTFile().ConvertXtp(path), 1);
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(Values(*file->GetBlock(0)), expected);
        EXPECT_EQ(static_cast<int>(desktop->Messages().size()), c.messages);
    }
    // 2048 pixels read; the last time bin counts.
    {
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::vector<std::vector<Event>> pixels(2048);
        pixels.back() = {{1999999, 1}};
        Save(dir.Path("Depth1/Image1.xtspc"), Xtspc(pixels));
        std::string path = dir.Write("a.xtp", "");
        CTRIFTFile reader;
        ASSERT_EQ(reader.ConvertXtp(path), 1);
        EXPECT_EQ(reader.CountTimeBins(), 2000000);
        EXPECT_DOUBLE_EQ(reader.GetCountsBuffer()[1999999], 1.0);
    }
    // No depth folder, or nothing but bin 0: nothing written, a failure.
    for (const std::string& bytes : {std::string(), Xtspc({{{0, 5}}})}) {
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        if (!bytes.empty())
            Save(dir.Path("Depth1/Image1.xtspc"), bytes);
        std::string path = dir.Write("a.xtp", "");
        EXPECT_EQ(CTRIFTFile().ConvertXtp(path), 0);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(desktop->Messages().back(), "Failed to write VAMAS file");
    }
}

}  // namespace
