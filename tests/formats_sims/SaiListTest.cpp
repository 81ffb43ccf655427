// SAI list directories: depth folders and image files enumerated in number
// order, ".xtspc" event lists (built here from their record layout) summed
// by time bin, and damaged files.
#include "formats/sims/TRIFTFile.h"
#include "formats_sims/SimsFixtures.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "support/ShownReporter.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using simstest::PutU32;

using simstest::Event;
using simstest::Xtspc;

// Parent folders are made first because an output stream creates none. The temporary stream closes
// at the end of its statement, so the bytes are on disk before a reader opens the file.
void Save(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies the ordinates out of the block, so the result does not depend on the block's own array. A
// block that yields no array gives an empty vector, which then fails the comparison instead of
// reading through a null pointer.
std::vector<double> SaiListValues(const CVamasBlock& block)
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
    // With the next file and depth10/image2, the expected sums are 1 + 3 = 4 in bin 3, 2 + 3 = 5
    // in bin 5, 1 + 1 = 2 in bin 7 and 5 in bin 10.
    Save(dir.Path("Depth2/Image1.xtspc"), Xtspc({{{5, 2}, {7, 1}}, {{5, 3}, {3, 1}}}, 1));
    // Bins -1 and 2000000 lie just outside the range 0 to 1999999, so their counts of 9 must not
    // show up in the sum. The empty first pixel still counts towards the map width of 3.
    Save(dir.Path("Depth2/Image5.xtspc"), Xtspc({{}, {{-1, 9}, {2000000, 9}, {3, 3}}, {{7, 1}}}));
    // The decoys from here on hold 100 counts in bin 1, so a wrongly accepted name would show at
    // once as a non-zero bin 1.
    Save(dir.Path("Depth2/scan1.xtspc"), Xtspc({{{1, 100}}}));
    Save(dir.Path("depth10/image2.xtspc"), Xtspc({{{10, 5}}}));
    Save(dir.Path("Depth_a/image1.xtspc"), Xtspc({{{1, 100}}}));
    Save(dir.Path("Depth5"), "not a folder");
    fs::create_directories(dir.Path("Depth7"));
    Save(dir.Path(".Depth3/image1.xtspc"), Xtspc({{{1, 100}}}));

    CTRIFTFile reader(ShownReporter());
    std::vector<std::string> list;
    std::string folder = dir.Path("");
    int highest = 0, depths = 0;
    reader.FindSaiListFiles(list, folder, highest, depths);
    // Number order puts Depth2 before depth10, where plain text order would compare "1" with "2"
    // and reverse them. Upper and lower case both match, and the spelling on disk is kept.
    EXPECT_EQ(list, (std::vector<std::string>{"Depth2/Image1.xtspc", "Depth2/Image5.xtspc", "depth10/image2.xtspc"}));
    EXPECT_EQ(highest, 5);
    EXPECT_EQ(depths, 3);  // Depth7 has no images and still counts
    // The folder argument is also an output: it comes back normalised, and the same text is
    // expected after the tag in the experiment identifier.
    EXPECT_EQ(fs::path(folder), fs::path(dir.Path("")).lexically_normal().parent_path());

    // The chosen file only says which directory to list; its content has no effect on the result.
    // The path argument is replaced by that of the VAMAS file.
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
    EXPECT_EQ(SaiListValues(block), (std::vector<double>{0, 0, 0, 4, 0, 5, 0, 2, 0, 0, 5}));
    double scans = 0.0;
    e_units units{};
    // The number of scans is the count of depth folders, so the empty Depth7 is included: 2, 7 and
    // 10 make 3.
    ASSERT_TRUE(block.GetAdditionalParameter("SAI LIST DIR Number of Scans", units, scans));
    EXPECT_DOUBLE_EQ(scans, 3.0);

    // Through the dispatcher.
    CConvertDispatcher dispatcher;
    std::string again = dir.Path("scan.xtp");
    ASSERT_TRUE(dispatcher.ConvertFile(again, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(again, dir.Path("scan.xtp.vms"));
}

TEST(SaiList, DamagedFilesAndEdges)
{
    // Each case damages or limits Image1 only. In "last record cut" the 48 + 16 bytes before the
    // records stay, then one whole six-byte record and half of the next, so {2, 1} is summed and
    // {3, 4} is lost with one message. Pixel counts of 0 and 2049 skip the file without a message.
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
        // An intact second file shows that a damaged one does not stop the run: its 2 counts in
        // bin 4 must arrive in each case.
        Save(dir.Path("Depth1/Image2.xtspc"), Xtspc({{{4, 2}}}));
        std::vector<double> expected = c.sum;
        // Padding to 5 bins makes room for bin 4, as the spectrum reaches up to the highest bin
        // with counts. For example {0, 0, 1} becomes {0, 0, 1, 0, 2}.
        expected.resize(5, 0.0);
        expected[4] += 2;
        std::string path = dir.Write("a.xtp", "");
        ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertXtp(path), 1);
        const auto file = convtest::ReadVamas(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(SaiListValues(*file->GetBlock(0)), expected);
        EXPECT_EQ(static_cast<int>(desktop->Messages().size()), c.messages);
    }
    // 2048 pixels read; the last time bin counts.
    {
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        std::vector<std::vector<Event>> pixels(2048);
        // The only event sits in the last pixel and the last valid bin, so it is found only if all
        // 2048 pixels are read.
        pixels.back() = {{1999999, 1}};
        Save(dir.Path("Depth1/Image1.xtspc"), Xtspc(pixels));
        std::string path = dir.Write("a.xtp", "");
        // The reader is a named object here because its bin count and buffer are examined after
        // the conversion.
        CTRIFTFile reader(ShownReporter());
        ASSERT_EQ(reader.ConvertXtp(path), 1);
        EXPECT_EQ(reader.CountTimeBins(), 2000000);
        EXPECT_DOUBLE_EQ(reader.GetCountsBuffer()[1999999], 1.0);
    }
    // No depth folder, or nothing but bin 0: nothing written, a failure that says why.
    const struct {
        std::string bytes;
        std::string message;
    } empty[] = {
        {std::string(), "a.xtp: no \"Depth<n>\" folder beside it holds an \"Image<m>.xtspc\" list file"},
        {Xtspc({{{0, 5}}}), "a.xtp: its list files count no event in a time bin above 0"},
    };
    for (const auto& c : empty) {
        qxtest::CTempDir dir;
        qx::CHeadlessDesktopScope desktop;
        // An empty byte string stands for the case with no depth folder at all, so nothing is
        // saved.
        if (!c.bytes.empty())
            Save(dir.Path("Depth1/Image1.xtspc"), c.bytes);
        std::string path = dir.Write("a.xtp", "");
        EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertXtp(path), 0);
        // The input a.xtp exists, so this holds only if path comes back changed, even on failure,
        // to a name with no file behind it.
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
    }
}

// The chain of the four list operations on 3 depth folders of 4 x 4 pixels;
// sums from tests/tools/sai_list_reference.py (numpy add.at and bincount).
void AddRegions(CVamasBlock& block, const std::vector<std::pair<double, double>>& windows)
{
    for (const auto& [start, end] : windows) {
        CQuantRegion region;
        // The name uses the count before the region is added, so the first is R0 and the next R1.
        // The image file's first block passes R0 on to the name of the LUT spectra file.
        region.SetName("R" + std::to_string(block.GetNumberOfRegions()));
        region.SetParameter(CQuantRegion::PARAM_START, start);
        region.SetParameter(CQuantRegion::PARAM_END, end);
        block.AddRegion(region);
    }
}

TEST(SaiList, ListOperationsChain)
{
    qxtest::CTempDir dir;
    qx::CHeadlessDesktopScope desktop;
    // Depth d, row r, pixel j holds 1 + j counts in bin (d + r + j) % 6 and d + 1 counts in bin 3.
    // The second part alone gives bin 3 16 * (1 + 2 + 3) = 96 of its 115 counts. Where both fall
    // in bin 3, they add.
    for (int d = 0; d < 3; ++d)
        for (int r = 0; r < 4; ++r) {
            std::vector<std::vector<Event>> pixels;
            for (int j = 0; j < 4; ++j)
                pixels.push_back({{(d + r + j) % 6, static_cast<std::uint16_t>(1 + j)}, {3, static_cast<std::uint16_t>(d + 1)}});
            Save(dir.Path("Depth" + std::to_string(d) + "/Image" + std::to_string(r + 1) + ".xtspc"), Xtspc(pixels));
        }
    std::string path = dir.Write("run.xtp", "");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertXtp(path), 1);
    auto sum = convtest::ReadVamas(path);
    ASSERT_TRUE(sum);
    CVamasBlock& wide = *sum->GetBlock(0);
    EXPECT_EQ(SaiListValues(wide), (std::vector<double>{21, 15, 14, 115, 25, 26}));
    const std::string identifier = sum->GetExperiment().m_experiment_identifier;
    // Cuts at the first colon only, so a colon inside the path itself would survive.
    const std::string folder = identifier.substr(identifier.find(':') + 1);
    // Both window ends are inclusive, so bin 2 belongs to both regions.
    AddRegions(wide, {{1, 2}, {2, 4}});

    // Each list operation takes the directory in this string and replaces it with the output path,
    // hence a fresh copy of folder for each call.
    std::string images = folder;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).SaiRegionsToImages(images, sum->GetExperiment(), &wide), 1);
    EXPECT_EQ(images, folder + "/Wide_image.vms");
    auto image_file = convtest::ReadVamas(images);
    ASSERT_TRUE(image_file);
    ASSERT_EQ(image_file->GetNumberOfBlocks(), 2);
    EXPECT_EQ(image_file->GetExperiment().m_experiment_identifier, identifier);
    // Rows follow the image number and columns the pixel, summed over all depths. The first value
    // is depth 1 with 1 count in bin 1 plus depth 2 with 1 count in bin 2. The 16 values add up to
    // 29, which is bins 1 and 2 of the sum spectrum, 15 + 14.
    EXPECT_EQ(SaiListValues(*image_file->GetBlock(0)), (std::vector<double>{2, 4, 3, 0, 2, 2, 0, 0, 1, 0, 0, 4, 0, 0, 3, 8}));
    EXPECT_EQ(SaiListValues(*image_file->GetBlock(1)),
              (std::vector<double>{7, 10, 15, 14, 8, 12, 12, 10, 9, 10, 9, 6, 8, 8, 6, 10}));

    std::string lut = folder;
    {
        // Each entry gives a pixel's zone, and -1 leaves the pixel out. Zone 0 has five pixels, so
        // bin 3 holds 5 * 6 counts from the fixed events and 5 more, 35. The scope ends before the
        // later check that needs no raster to be marked.
        simstest::ZoneMapScope raster(4, 4, {0, 1, 2, -1, 1, 1, 0, 2, 2, 0, 1, 1, -1, 2, 0, 0});
        ASSERT_EQ(CTRIFTFile(ShownReporter()).SaiToLutSpectra(lut, image_file->GetBlock(0)), 1);
    }
    EXPECT_EQ(lut, folder + "/R0_LUTSpectra.vms");
    auto lut_file = convtest::ReadVamas(lut);
    ASSERT_TRUE(lut_file);
    ASSERT_EQ(lut_file->GetNumberOfBlocks(), 3);
    EXPECT_EQ(SaiListValues(*lut_file->GetBlock(0)), (std::vector<double>{8, 8, 5, 35, 5, 8}));
    EXPECT_EQ(SaiListValues(*lut_file->GetBlock(1)), (std::vector<double>{7, 7, 5, 35, 5, 7}));
    EXPECT_EQ(SaiListValues(*lut_file->GetBlock(2)), (std::vector<double>{6, 0, 4, 28, 10, 6}));

    std::string profile = folder;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).SaiToProfile(profile, &wide), 1);
    EXPECT_EQ(profile, folder + "/Wide_profile.vms");
    auto profile_file = convtest::ReadVamas(profile);
    ASSERT_TRUE(profile_file);
    // One value per depth folder; 9 + 8 + 12 = 29 again matches bins 1 and 2 of the sum spectrum.
    EXPECT_EQ(SaiListValues(*profile_file->GetBlock(0)), (std::vector<double>{9, 8, 12}));
    EXPECT_EQ(SaiListValues(*profile_file->GetBlock(1)), (std::vector<double>{41, 51, 62}));
    EXPECT_EQ(profile_file->GetBlock(0)->GetAbscissaLabel(), "Depth Index");

    CVamasBlock& depth_profile = *profile_file->GetBlock(0);
    // The output name drops the part of the identifier from the dot on, so "C.12" gives "C".
    depth_profile.SetBlockIdentifier("C.12");
    // These regions lie on the depth axis: 0 to 1 takes depths 0 and 1, while 1.5 to 2 takes depth
    // 2 alone. Together they cover each depth once, so the two layer spectra add up to the whole
    // sum, as in 12 + 9 = 21 for bin 0.
    AddRegions(depth_profile, {{0, 1}, {1.5, 2}});
    std::string layers = folder;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).SaiToLayerSpectra(layers, &depth_profile), 1);
    EXPECT_EQ(layers, folder + "/C_LayerSpectra.vms");
    auto layer_file = convtest::ReadVamas(layers);
    ASSERT_TRUE(layer_file);
    EXPECT_EQ(SaiListValues(*layer_file->GetBlock(0)), (std::vector<double>{12, 8, 9, 64, 19, 16}));
    EXPECT_EQ(SaiListValues(*layer_file->GetBlock(1)), (std::vector<double>{9, 7, 5, 51, 6, 10}));
    EXPECT_TRUE(desktop->Messages().empty());

    // Failed checks: nothing written, the block and what is wrong with it said.
    CVamasExp small = sum->GetExperiment();
    small.SetNumberOfDiscreteX(3);
    std::string bad = folder;
    EXPECT_EQ(CTRIFTFile(ShownReporter()).SaiRegionsToImages(bad, small, &wide), 0);
    const std::string name = fs::path(folder).filename().string();
    EXPECT_EQ(desktop->Messages().back(), name + ": the map size of the file shown, 3 x 4, is outside 4 x 4 to 2097152 pixels");
    // The depth count stored in the block is altered, not the folders, to show that the operation
    // relies on this parameter.
    wide.SetAdditionalParameter("SAI LIST DIR Number of Scans", kUnitsDimensionless, 2);
    EXPECT_EQ(CTRIFTFile(ShownReporter()).SaiToProfile(bad, &wide), 0);
    EXPECT_EQ(desktop->Messages().back(),
              name + ": the block \"Wide\" gives 2 depth folders (\"SAI LIST DIR Number of Scans\"), and a profile needs 3");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).SaiToLutSpectra(bad, image_file->GetBlock(0)), 0);  // no raster
    EXPECT_EQ(desktop->Messages().back(), name + ": no look-up zones are marked on a false-colour image");
    depth_profile.SetAdditionalParameter("SAI LIST DIR Number of TimeBins", kUnitsDimensionless, 2097153);
    EXPECT_EQ(CTRIFTFile(ShownReporter()).SaiToLayerSpectra(bad, &depth_profile), 0);
    EXPECT_EQ(desktop->Messages().back(),
              name + ": the block \"C.12\" gives \"SAI LIST DIR Number of TimeBins\" 2097153, not 1 to 2097152");
    // None of the four failed calls may touch the path, which is why one string can serve them
    // all.
    EXPECT_EQ(bad, folder);
    // Names from identifiers stay inside the directory; a missing directory is refused.
    wide.SetBlockIdentifier("up/../a");
    // Puts back the valid depth count, without which the call would fail on the earlier check.
    wide.SetAdditionalParameter("SAI LIST DIR Number of Scans", kUnitsDimensionless, 3);
    std::string inside = folder;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).SaiToProfile(inside, &wide), 1);
    EXPECT_EQ(inside, folder + "/up_._profile.vms");
    std::string missing = folder + "/nowhere";
    EXPECT_EQ(CTRIFTFile(ShownReporter()).SaiToProfile(missing, &wide), 0);
    EXPECT_EQ(desktop->Messages().back(),
              "The list directory \"" + missing + "\" named in the file's experiment identifier cannot be found.");
    // A null block is refused with 0.
    EXPECT_EQ(CTRIFTFile(ShownReporter()).SaiToProfile(inside, nullptr), 0);
}

}  // namespace
