// IonToF (.grd) and ToF SIMS (.lst) list files: conversion to a sum
// spectrum and the chain of the four list-file operations, against numpy
// sums (tests/tools/sims_list_reference.py); bad input.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "convert/ConvertDispatcher.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using simstest::Values;

// tests/tools/sims_list_reference.py
const std::vector<double> kGrdSum = {0, 3, 2, 4, 3, 8, 5, 3, 4, 2, 5, 1, 11, 3, 7, 3, 1, 5, 5, 7, 9, 4, 5, 4, 2, 4, 7, 7, 8, 7, 6, 2, 8, 6, 6, 6, 5, 8, 5, 4, 5};
// One count per pixel of the 4 x 4 map for region A. They add up to 79, as do channels 5 to 20 of
// kGrdSum, so both region limits are inclusive.
const std::vector<double> kGrdImage0 = {1, 5, 3, 6, 5, 8, 3, 7, 4, 2, 5, 5, 4, 9, 4, 8};
const std::vector<double> kGrdImage1 = {7, 10, 9, 7, 9, 7, 6, 6, 5, 6, 8, 9, 8, 6, 5, 4};
// Events of the pixels labelled 0 in the zone map of the test, which are pixels 0, 6, 9, 14 and
// 15. Channels 5 to 20 add up to 18, matching those pixels in kGrdImage0: 1 + 3 + 2 + 4 + 8.
const std::vector<double> kGrdLut0 = {0, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2, 1, 3, 2, 0, 0, 0, 1, 0, 1, 2, 0, 2, 0, 0, 0, 3, 3, 2, 1, 1, 1, 4, 3, 1, 3, 2, 3, 1, 1, 1};
const std::vector<double> kGrdLut1 = {0, 1, 0, 0, 0, 3, 2, 1, 2, 0, 1, 0, 4, 1, 3, 1, 0, 2, 4, 2, 2, 2, 2, 3, 1, 2, 3, 3, 3, 4, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
const std::vector<double> kGrdLut2 = {0, 0, 1, 3, 1, 3, 1, 1, 1, 1, 2, 0, 4, 0, 2, 1, 0, 1, 1, 2, 3, 2, 1, 0, 0, 1, 0, 1, 2, 1, 3, 0, 3, 1, 3, 0, 0, 2, 1, 1, 0};
// Six scans at 2 per layer fill exactly 3 layers, so no event is lost and the counts add up to the
// 79 of the image.
const std::vector<double> kGrdProfile0 = {20, 33, 26};
const std::vector<double> kGrdProfile1 = {33, 49, 30};
// Layers 0 and 1 both count: channels 5 to 20 add up to 53, which is 20 + 33 from kGrdProfile0.
const std::vector<double> kGrdLayers01 = {0, 3, 2, 1, 2, 5, 4, 3, 2, 1, 3, 1, 7, 1, 4, 3, 1, 4, 2, 5, 7, 3, 5, 3, 2, 3, 7, 3, 8, 5, 3, 1, 5, 4, 4, 4, 2, 7, 3, 4, 2};
// 87 markers
const std::vector<double> kLstSum = {0, 12, 13, 11, 14, 13, 20, 16, 12, 18, 13, 16, 6, 8, 17, 15, 13, 12, 10, 11, 12, 7, 9, 6, 12, 9, 13, 10, 6, 13, 12, 15, 10, 11, 18, 12, 6, 13, 18, 12, 15};
// Pairs of pixel index and count. With 2 cycles per pixel the 87 cycles reach pixels 0 to 43 (86 /
// 2 = 43). The counts add up to 212, as do channels 5 to 20 of kLstSum.
const std::vector<std::pair<int, double>> kLstImage0 = {{0, 2}, {1, 5}, {2, 5}, {3, 9}, {4, 4}, {5, 14}, {6, 7}, {7, 5}, {8, 10}, {9, 7}, {10, 7}, {11, 3}, {12, 3}, {13, 2}, {14, 10}, {15, 6}, {16, 4}, {17, 2}, {18, 1}, {19, 3}, {20, 1}, {21, 8}, {22, 2}, {23, 5}, {24, 5}, {25, 1}, {26, 5}, {27, 9}, {28, 10}, {29, 7}, {31, 12}, {32, 9}, {33, 5}, {34, 1}, {37, 11}, {38, 3}, {39, 3}, {41, 3}, {42, 2}, {43, 1}};
const std::vector<std::pair<int, double>> kLstImage1 = {{0, 3}, {1, 2}, {2, 5}, {3, 7}, {4, 2}, {5, 10}, {6, 11}, {7, 5}, {8, 8}, {9, 2}, {10, 10}, {11, 2}, {12, 9}, {13, 7}, {14, 8}, {15, 3}, {16, 7}, {17, 3}, {19, 6}, {20, 3}, {21, 5}, {22, 2}, {23, 10}, {24, 6}, {25, 3}, {26, 3}, {27, 13}, {28, 13}, {29, 8}, {30, 5}, {31, 13}, {32, 11}, {33, 3}, {34, 2}, {36, 1}, {37, 10}, {38, 4}, {39, 1}, {40, 1}, {41, 3}, {42, 5}, {43, 1}};
// Eight whole layers of 10 cycles; the last 7 of the 87 cycles are left out, so these counts add
// up to 205 and not to 212.
const std::vector<double> kLstProfile0 = {24, 43, 25, 16, 21, 32, 27, 17};
const std::vector<double> kLstProfile1 = {17, 36, 36, 19, 26, 40, 34, 16};
// Channels 5 to 20 add up to 68, which is 43 + 25, layers 1 and 2 of kLstProfile0.
const std::vector<double> kLstLayers03 = {0, 1, 3, 4, 4, 3, 3, 6, 4, 8, 3, 6, 1, 1, 5, 6, 2, 6, 4, 4, 6, 1, 1, 1, 5, 5, 4, 4, 1, 3, 5, 2, 4, 2, 4, 2, 2, 1, 5, 2, 7};
const std::vector<double> kLstLut0 = {0, 0, 2, 1, 1, 5, 3, 3, 3, 3, 2, 2, 2, 0, 1, 1, 1, 2, 1, 3, 2, 0, 0, 0, 3, 3, 4, 1, 1, 1, 4, 3, 3, 1, 1, 0, 1, 2, 3, 1, 1};
const std::vector<double> kLstLut1 = {0, 2, 0, 3, 3, 1, 2, 1, 0, 1, 3, 3, 0, 1, 3, 0, 1, 3, 1, 1, 2, 0, 2, 1, 4, 1, 1, 2, 0, 1, 0, 1, 2, 0, 3, 0, 1, 0, 2, 0, 2};
const std::vector<double> kLstLut2 = {0, 1, 2, 1, 3, 1, 2, 3, 2, 6, 2, 3, 2, 1, 5, 5, 1, 2, 2, 1, 4, 1, 0, 0, 0, 1, 0, 1, 2, 2, 3, 1, 0, 1, 4, 2, 0, 0, 1, 2, 5};

// Pixels that are not listed become 0 and are compared too, so a count in a wrong pixel fails the
// test. Keys must lie below size.
std::vector<double> ListFileSparse(const std::vector<std::pair<int, double>>& entries, std::size_t size)
{
    std::vector<double> out(size, 0.0);
    for (const auto& [k, v] : entries)
        out[static_cast<std::size_t>(k)] = v;
    return out;
}

// Returns null after recording the failure, since a fatal assertion cannot be used in a function
// that returns a value. Callers therefore have to assert the pointer before they use it.
std::unique_ptr<CVamasFile> ReadBack(const std::string& path)
{
    auto file = convtest::ReadVamas(path);
    EXPECT_NE(file, nullptr) << path;
    return file;
}

class ListFiles : public ::testing::Test {
protected:
    // Records the messages of the running test; the chains demand that none were shown, the
    // refusals compare the text.
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(ListFiles, GrdChainOfTheFourOperations)
{
    const std::string list = dir.Write("run.grd", simstest::GrdFixture());
    // The operations take the path by reference and replace it with the output name on success, so
    // the list name is kept apart.
    std::string path = list;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(path), 1);
    ASSERT_EQ(path, dir.Path("run.vms"));
    auto sum_file = ReadBack(path);
    ASSERT_NE(sum_file, nullptr);
    CVamasBlock& sum = *sum_file->GetBlock(0);
    EXPECT_EQ(Values(sum), kGrdSum);
    EXPECT_EQ(simstest::Parameter(sum, "IonToF LIST FILE Number of Scans"), 6.0);
    EXPECT_EQ(sum_file->GetExperiment().GetNumberOfDiscreteX(), 4);
    EXPECT_EQ(sum_file->GetExperiment().GetNumberOfDiscreteY(), 4);
    std::string identifier, tag, found;
    sum_file->GetExperiment().GetExperimentIdentifier(identifier);
    // The sum spectrum carries the list's path in its experiment identifier. Reading it back here
    // checks the link by which the later operations find the events again.
    ASSERT_TRUE(CTRIFTFile::FindListFile(identifier, false, tag, found));
    EXPECT_EQ(tag, "IonToF List File:");
    EXPECT_EQ(found, list);

    // A and B overlap from channel 15 to 20; an event there counts in both regions.
    simstest::AddRegion(sum, "A", 5, 20);
    simstest::AddRegion(sum, "B", 15, 35);
    path = found;
    // The map size is taken from the experiment of the sum spectrum, which holds 4 x 4; this list
    // type has no header to state it.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).IonToFRegionsToImages(path, sum_file->GetExperiment(), &sum), 1);
    EXPECT_EQ(path, dir.Path("run_image.vms"));
    auto images = ReadBack(path);
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->GetNumberOfBlocks(), 2);
    EXPECT_EQ(images->GetBlock(0)->GetBlockIdentifier(), "A");
    EXPECT_EQ(Values(*images->GetBlock(0)), kGrdImage0);
    EXPECT_EQ(Values(*images->GetBlock(1)), kGrdImage1);
    EXPECT_EQ(images->GetExperiment().GetExperimentMode(), 2);
    int w = 0, h = 0;
    images->GetBlock(0)->GetImageDimensions(w, h);
    EXPECT_EQ(w * h, 16);

    {
        // Pixels 3 and 12 carry -1 and belong to no spectrum. The zone map is in force only while
        // this object lives, so the call has to stay inside the block.
        simstest::ZoneMapScope raster(4, 4, {0, 1, 2, -1, 1, 1, 0, 2, 2, 0, 1, 1, -1, 2, 0, 0});
        path = found;
        ASSERT_EQ(CTRIFTFile(ShownReporter()).IonToFToLutSpectra(path), 1);
        auto lut = ReadBack(path);
        ASSERT_NE(lut, nullptr);
        // Labels 0 to 2 make three blocks, named by their label.
        ASSERT_EQ(lut->GetNumberOfBlocks(), 3);
        EXPECT_EQ(lut->GetBlock(2)->GetBlockIdentifier(), "LUT 2");
        EXPECT_EQ(Values(*lut->GetBlock(0)), kGrdLut0);
        EXPECT_EQ(Values(*lut->GetBlock(1)), kGrdLut1);
        EXPECT_EQ(Values(*lut->GetBlock(2)), kGrdLut2);
    }

    path = found;
    // Two scans per layer, and the scan total comes from the parameter that the conversion stored
    // in sum.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).IonToFToProfile(path, &sum, 2), 1);
    EXPECT_EQ(path, dir.Path("run_profile.vms"));
    auto profile = ReadBack(path);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Values(*profile->GetBlock(0)), kGrdProfile0);
    EXPECT_EQ(Values(*profile->GetBlock(1)), kGrdProfile1);
    EXPECT_EQ(profile->GetBlock(0)->GetAbscissaLabel(), "Layer Index");

    // The profile names the list file too, and its layers choose the events.
    CVamasBlock& layers = *profile->GetBlock(0);
    // For this list type the limits are inclusive, so 0 to 1 selects both layers. The list with
    // cycles excludes its limits instead.
    simstest::AddRegion(layers, "L01", 0, 1);
    profile->GetExperiment().GetExperimentIdentifier(identifier);
    // With true as the second argument fewer kinds of list are accepted, as the XYT case further
    // down shows; this kind is found either way. The path of the list goes straight into path.
    ASSERT_TRUE(CTRIFTFile::FindListFile(identifier, true, tag, path));
    ASSERT_EQ(CTRIFTFile(ShownReporter()).IonToFToLayerSpectra(path, &layers), 1);
    EXPECT_EQ(path, dir.Path("run_LayerSpectra.vms"));
    auto layer_spectra = ReadBack(path);
    ASSERT_NE(layer_spectra, nullptr);
    EXPECT_EQ(Values(*layer_spectra->GetBlock(0)), kGrdLayers01);
    EXPECT_TRUE(desktop->Messages().empty());

    // xyconv reads the sum spectrum the same.
    if (!convtest::HaveProgram("xyconv"))
        GTEST_SKIP() << "xyconv missing";
    const auto oracle = convtest::ReadWithXyconv(dir.Path("run.vms"), "vamas");
    ASSERT_EQ(oracle.size(), 1u);
    ASSERT_EQ(oracle[0].columns.size(), 2u);
    EXPECT_EQ(oracle[0].columns[1], kGrdSum);
}

TEST_F(ListFiles, LstChainOfTheFourOperations)
{
    // The header supplies what the other list type takes from the experiment: raster code 4 gives
    // a 32 x 32 image, and 2 cycles per pixel tie each cycle to its pixel.
    const std::string list = dir.Write(
        "scan.lst", simstest::LstHeader("SIMS Map (vs 1.00): Raster code 4", "Cycles per pixel 2, Frames requested 1") +
                        simstest::LstFixtureWords());
    std::string path = list;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertLst(path), 1);
    ASSERT_EQ(path, dir.Path("scan.vms"));
    auto sum_file = ReadBack(path);
    ASSERT_NE(sum_file, nullptr);
    CVamasBlock& sum = *sum_file->GetBlock(0);
    EXPECT_EQ(Values(sum), kLstSum);
    // Counts the cycle markers. The profile below divides this number into layers.
    EXPECT_EQ(simstest::Parameter(sum, "KORE LIST FILE Number of cycles"), 87.0);

    simstest::AddRegion(sum, "A", 5, 20);
    simstest::AddRegion(sum, "B", 15, 35);
    path = list;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).KoreRegionsToImages(path, &sum), 1);
    auto images = ReadBack(path);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(Values(*images->GetBlock(0)), ListFileSparse(kLstImage0, 32 * 32));
    EXPECT_EQ(Values(*images->GetBlock(1)), ListFileSparse(kLstImage1, 32 * 32));

    {
        // Starts with -1 everywhere, so only the first 16 pixels, labelled 0, 1, 2 in turn, add to
        // the three spectra.
        std::vector<int> entries(32 * 32, -1);
        for (int i = 0; i < 16; ++i)
            entries[static_cast<std::size_t>(i)] = i % 3;
        simstest::ZoneMapScope raster(32, 32, entries);
        path = list;
        ASSERT_EQ(CTRIFTFile(ShownReporter()).KoreToLutSpectra(path), 1);
        auto lut = ReadBack(path);
        ASSERT_NE(lut, nullptr);
        ASSERT_EQ(lut->GetNumberOfBlocks(), 3);
        EXPECT_EQ(Values(*lut->GetBlock(0)), kLstLut0);
        EXPECT_EQ(Values(*lut->GetBlock(1)), kLstLut1);
        EXPECT_EQ(Values(*lut->GetBlock(2)), kLstLut2);
    }

    path = list;
    // Here the caller sets the layer length: 87 cycles at 10 per layer give 8 layers.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).KoreToProfile(path, &sum, 10, 100e-6), 1);
    auto profile = ReadBack(path);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Values(*profile->GetBlock(0)), kLstProfile0);
    EXPECT_EQ(Values(*profile->GetBlock(1)), kLstProfile1);
    EXPECT_EQ(profile->GetBlock(0)->GetAbscissaLabel(), "Cycles");
    // The header's comments travel into every block.
    std::vector<std::string> comments;
    profile->GetBlock(1)->GetCommentLines(comments);
    // Guards the access to the first element; a fatal check is needed because an expectation would
    // go on and read an empty vector.
    ASSERT_GE(comments.size(), 2u);
    EXPECT_EQ(comments[0], "SIMS Map (vs 1.00): Raster code 4");

    // Layers strictly inside 0..3: layers 1 and 2.
    CVamasBlock& layers = *profile->GetBlock(0);
    simstest::AddRegion(layers, "L", 0, 3);
    path = list;
    ASSERT_EQ(CTRIFTFile(ShownReporter()).KoreToLayerSpectra(path, &layers), 1);
    auto layer_spectra = ReadBack(path);
    ASSERT_NE(layer_spectra, nullptr);
    EXPECT_EQ(Values(*layer_spectra->GetBlock(0)), kLstLayers03);
    EXPECT_TRUE(desktop->Messages().empty());
}

// Operations whose requirements fail write nothing and say so once.
TEST_F(ListFiles, RefusedOperationsWriteNothing)
{
    const std::string grd = dir.Write("g.grd", simstest::GrdFixture());
    // Code 13 is the first one past the last raster, 12, so no image size can be derived from it.
    const std::string lst_no_raster =
        dir.Write("n.lst", simstest::LstHeader("SIMS Map (vs 1.00): Raster code 13", "Cycles per pixel 1") +
                               simstest::LstFixtureWords());
    const std::string lst = dir.Write(
        "k.lst", simstest::LstHeader("SIMS Map (vs 1.00): Raster code 9", "Cycles per pixel 1") +
                     simstest::LstFixtureWords());
    // Carries a region and both totals, so that each case below fails for one reason only. It has
    // no layer length, which makes the layer operations refuse it.
    CVamasBlock regions;
    CTRIFTFile::InitWideBlock(regions);
    simstest::AddRegion(regions, "A", 1, 40);
    regions.SetAdditionalParameter("IonToF LIST FILE Number of Scans", kUnitsDimensionless, 2);
    regions.SetAdditionalParameter("KORE LIST FILE Number of cycles", kUnitsDimensionless, 87);
    // The same kind of block without regions or parameters.
    CVamasBlock bare;
    CTRIFTFile::InitWideBlock(bare);
    // A width of 3 is just below the least side of 4, though the height would do.
    CVamasExp small_map;
    small_map.SetNumberOfDiscreteX(3);
    small_map.SetNumberOfDiscreteY(100);
    // 2048 x 1025 is 2099200 pixels, one row of 2048 above the limit of 2097152.
    CVamasExp huge_map;
    huge_map.SetNumberOfDiscreteX(2048);
    huge_map.SetNumberOfDiscreteY(1025);

    struct Case {
        const char* name;
        // Takes the path by reference like the operations do, so the loop can check that a refusal
        // leaves it unchanged.
        std::function<int(std::string&)> op;
        std::string list;
        std::string output;
        std::string message;
    };
    // The common end of both map size messages; the size itself is put in front of it in each
    // case.
    const std::string map = ", is outside 4 x 4 to 2097152 pixels (the converted sum spectrum gives it; a file written by "
                            "a list operation has none)";
    // The case without regions also passes the small map, yet expects the message about regions,
    // so that check has to come before the one of the map size. The profile cases divide whole: 2
    // scans at 1 per layer give 2 layers, and 87 cycles at 44 per layer give 1, both below the 3 a
    // profile needs. The case without look-up zones relies on no zone map being alive in the loop.
    const Case cases[] = {
        {"grd image map 3x100",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).IonToFRegionsToImages(p, small_map, &regions); }, grd,
         dir.Path("g_image.vms"), "g.grd: the map size of the file shown, 3 x 100" + map},
        {"grd image map over 2097152 pixels",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).IonToFRegionsToImages(p, huge_map, &regions); }, grd,
         dir.Path("g_image.vms"), "g.grd: the map size of the file shown, 2048 x 1025" + map},
        {"grd image without regions",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).IonToFRegionsToImages(p, small_map, &bare); }, grd,
         dir.Path("g_image.vms"), "g.grd: the block \"Wide\" has no regions to make images of"},
        {"grd profile of 2 layers",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).IonToFToProfile(p, &regions, 1); }, grd,
         dir.Path("g_profile.vms"), "g.grd: its 2 scans, 1 to a layer, make only 2 layers, and a profile needs 3"},
        {"grd layers from a sum spectrum",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).IonToFToLayerSpectra(p, &regions); }, grd,
         dir.Path("g_LayerSpectra.vms"),
         "g.grd: the block \"Wide\" has no \"IonToF PROFILE FILE scans per layer\" parameter of 1 or more, which a "
         "profile of the list carries"},
        {"grd LUT without a raster", [&](std::string& p) { return CTRIFTFile(ShownReporter()).IonToFToLutSpectra(p); },
         grd, dir.Path("g_LUTSpectra.vms"), "g.grd: no look-up zones are marked on a false-colour image"},
        {"lst image raster code 13",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).KoreRegionsToImages(p, &regions); }, lst_no_raster,
         dir.Path("n_image.vms"), "n.lst: the raster code 13 of its header names no raster (codes 0 to 12)"},
        {"lst profile of 1 layer",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).KoreToProfile(p, &regions, 44, 0.0); }, lst,
         dir.Path("k_profile.vms"), "k.lst: its 87 cycles, 44 to a layer, make only 1 layer, and a profile needs 3"},
        {"lst profile 0 cycles per layer",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).KoreToProfile(p, &regions, 0, 0.0); }, lst,
         dir.Path("k_profile.vms"), "k.lst: 0 cycles per layer is below 1"},
        {"lst layers from a sum spectrum",
         [&](std::string& p) { return CTRIFTFile(ShownReporter()).KoreToLayerSpectra(p, &regions); }, lst,
         dir.Path("k_LayerSpectra.vms"),
         "k.lst: the block \"Wide\" has no \"KORE PROFILE FILE cycles per layer\" parameter of 1 or more, which a "
         "profile of the list carries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up within a test, so they are cleared before each case; otherwise the
        // comparison with a single message would fail from the second case on.
        desktop->Clear();
        std::string path = c.list;
        EXPECT_EQ(c.op(path), 0);
        EXPECT_EQ(path, c.list);
        EXPECT_FALSE(fs::exists(c.output));
        EXPECT_EQ(desktop->Messages(), std::vector<std::string>{c.message});
    }
    // A LUT raster of another size than the file's map.
    simstest::ZoneMapScope raster(64, 64, std::vector<int>(64 * 64, 0));
    std::string path = grd;
    desktop->Clear();
    EXPECT_EQ(CTRIFTFile(ShownReporter()).IonToFToLutSpectra(path), 0);
    // The assignment inside the call resets the path and passes the same variable on by reference.
    // Raster code 9 gives k.lst a 32 x 32 image, which does not match the 64 x 64 zones.
    EXPECT_EQ(CTRIFTFile(ShownReporter()).KoreToLutSpectra(path = lst), 0);
    EXPECT_EQ(desktop->Messages(),
              (std::vector<std::string>{"g.grd: its image, 4 x 4, differs from the look-up zones' image, 64 x 64",
                                        "k.lst: its image, 32 x 32, differs from the look-up zones' image, 64 x 64"}));
}

// Bad files: a cut last record is dropped, a header without "[DATA]" is
// refused, a missing or non-regular file is an error, and nothing leaves
// the list file's folder.
TEST_F(ListFiles, BadInputAndOutputNames)
{
    // The first values of a record are scan, x and y, then the time. The scans come out of order,
    // the second record has a time just past the last bin, and the 3 bytes at the end are no whole
    // record.
    std::string cut = simstest::GrdRecord(4, 63, 31, 10) + simstest::GrdRecord(0, 1, 1, 2000000) +
                      simstest::GrdRecord(1, 2, 2, 10) + std::string("\x01\x02\x03", 3);
    std::string path = dir.Write("cut.grd", cut);
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(path), 1);
    auto file = ReadBack(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Values(*file->GetBlock(0)).size(), 11u);
    // Two of the three whole records count, both at time 10.
    EXPECT_EQ(Values(*file->GetBlock(0))[10], 2.0);
    EXPECT_EQ(file->GetExperiment().GetNumberOfDiscreteX(), 64);
    EXPECT_EQ(file->GetExperiment().GetNumberOfDiscreteY(), 32);
    // The number of scans is the highest scan index plus one, 4 + 1, and not the number of
    // different scans seen.
    EXPECT_EQ(simstest::Parameter(*file->GetBlock(0), "IonToF LIST FILE Number of Scans"), 5.0);

    // Extreme words: the map size does not overflow.
    path = dir.Write("max.grd", simstest::GrdRecord(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu) +
                                    simstest::GrdRecord(0, 0, 0, 3));
    // The ordinary second record is needed: without an event in a valid time bin the conversion
    // would be refused, as zero.grd shows below.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(path), 1);
    file = ReadBack(path);
    ASSERT_NE(file, nullptr);
    // 0xFFFFFFFF plus one would wrap to 0 in 32 bits; the size is held at the largest int instead.
    EXPECT_EQ(file->GetExperiment().GetNumberOfDiscreteX(), INT_MAX);

    desktop->Clear();
    // The 16 zero bytes would be read as data if the header check did not stop first.
    path = dir.Write("nodata.lst", "header\n#cmline0=x\n" + std::string(16, '\0'));
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertLst(path), 0);
    EXPECT_EQ(path, dir.Path("nodata.lst"));
    EXPECT_FALSE(fs::exists(dir.Path("nodata.vms")));
    EXPECT_EQ(desktop->Messages(), std::vector<std::string>{"nodata.lst: no \"[DATA]\" line ends its header"});
    path = dir.Write("long.lst", "x\n" + std::string(3000, 'a') + "\n[DATA]\n");
    // The line length is judged before "[DATA]" is reached, so the valid end of the header does
    // not help. The count of header lines starts at 1.
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertLst(path), 0);
    EXPECT_EQ(desktop->Messages().back(), "long.lst: header line 2 is longer than 2047 characters");
    // Events that count in no time bin above 0 make no spectrum.
    path = dir.Write("zero.grd", simstest::GrdRecord(0, 1, 1, 0) + simstest::GrdRecord(1, 2, 2, 2000000));
    // Times 0 and 2000000 lie just outside either end of the valid range, 1 to 1999999.
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(path), 0);
    EXPECT_EQ(desktop->Messages().back(), "zero.grd: none of its 2 events lies in a time bin from 1 to 1999999");
    EXPECT_FALSE(fs::exists(dir.Path("zero.vms")));

    desktop->Clear();
    path = dir.Path("missing.lst");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertLst(path), 0);
    // A folder with a list extension exists but is no regular file. It has to give one message
    // too, whose wording is not compared here.
    fs::create_directory(dir.Path("folder.grd"));
    path = dir.Path("folder.grd");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(path), 0);
    EXPECT_EQ(desktop->Messages().size(), 2u);
    EXPECT_EQ(desktop->Messages()[0], "Cannot open file : " + dir.Path("missing.lst"));

    // Output names: only the file name is cut.
    EXPECT_EQ(CTRIFTFile::ReplaceExtension("/a.b/run", ".vms"), "/a.b/run.vms");
    // Only the last dot starts the extension, so ".x" stays part of the name.
    EXPECT_EQ(CTRIFTFile::ReplaceExtension("/a.b/run.x.lst", "_image.vms"), "/a.b/run.x_image.vms");
    // A dot at the start of the name is not an extension, so the suffix is added behind it.
    EXPECT_EQ(CTRIFTFile::ReplaceExtension("/a/.lst", ".vms"), "/a/.lst.vms");
    // A backslash ends a folder name as well, so the dot in "d.e" is left alone.
    EXPECT_EQ(CTRIFTFile::ReplaceExtension("C:\\d.e\\f", ".vms"), "C:\\d.e\\f.vms");
    fs::create_directory(dir.Path("d.x"));
    // The same rule on disk: the list has no extension and its folder has a dot, and the output
    // still lands in that folder.
    path = dir.Write("d.x/events", simstest::GrdRecord(0, 0, 0, 5));
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertGrd(path), 1);
    EXPECT_EQ(path, dir.Path("d.x/events.vms"));

    std::string tag, list;
    EXPECT_FALSE(CTRIFTFile::FindListFile("Not Specified", false, tag, list));
    // The same identifier is refused with true and accepted with false, so the flag and not the
    // text decides.
    EXPECT_FALSE(CTRIFTFile::FindListFile("ToF SIMS XYT File:/x.xyt", true, tag, list));
    ASSERT_TRUE(CTRIFTFile::FindListFile("ToF SIMS XYT File:/x.xyt", false, tag, list));
    EXPECT_EQ(list, "/x.xyt");
}

TEST_F(ListFiles, LutEntriesCount)
{
    EXPECT_EQ(CTRIFTFile::CountLutEntries(), 0);
    // The result is the highest label plus one, not the number of different labels: 0, 4 and 2
    // give 5. Pixels with -1 do not count, and a map without width gives 0 whatever its labels
    // are.
    const struct {
        int width, height;
        std::vector<int> labels;
        int expected;
    } cases[] = {
        {0, 4, {3, 3}, 0},
        {2, 2, {-1, -1, -1, -1}, 0},
        {2, 2, {0, 4, -1, 2}, 5},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each zone map ends before the next one begins.
        simstest::ZoneMapScope scope(c.width, c.height, c.labels);
        EXPECT_EQ(CTRIFTFile::CountLutEntries(), c.expected);
    }
}

// The dispatcher reaches both list readers by extension.
TEST_F(ListFiles, DispatcherConvertsListFiles)
{
    CConvertDispatcher dispatcher;
    std::string path = dir.Write("d.grd", simstest::GrdFixture());
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("d.vms"));
    // The extension matches in capitals too. A header that names no raster is enough here, because
    // a sum spectrum needs no pixel positions.
    path = dir.Write("e.LST", simstest::LstHeader("a", "b") + simstest::LstFixtureWords());
    ASSERT_TRUE(dispatcher.ConvertFile(path, 0, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("e.vms"));
    path = dir.Write("f.lst", simstest::LstHeader("a", "b") + simstest::LstFixtureWords());
    // Another value for the second argument has to lead to the same reader and output name.
    ASSERT_TRUE(dispatcher.ConvertFile(path, 1, 0, ShownReporter()).Ok());
    EXPECT_EQ(path, dir.Path("f.vms"));
}

}  // namespace
