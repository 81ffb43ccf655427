// The unit-mass split and the block store against a numpy windowing
// reference (tests/tools/sims_unit_mass_reference.py), and ToF spectrum
// text in its layouts.
#include "formats_sims/SimsFixtures.h"
#include "formats/sims/TRIFTFile.h"

#include "formats/vendor/VendorText.h"
#include "platform/headless/HeadlessDesktop.h"
#include "settings/Settings.h"
#include "vamas/VamasExp.h"
#include "support/ShownReporter.h"

#include <cmath>
#include <filesystem>
#include <numeric>

namespace {

namespace fs = std::filesystem;
using simstest::Values;

// Splits synthetic time-bin spectra into unit-mass blocks and compares their points, axes and sums
// with the reference tables below, whether the blocks go to a file or add up in the reader's block
// store. MakeSpectrum builds the input with a known calibration, and Weighted helps to reduce an
// output block to numbers that can be compared. The later tests feed text to the same reader and
// so cover the way from rows through calibration to the split. In the split's mode argument, 2
// writes a file and 4 fills the store.
struct SplitRow {
    int mass, points;
    // The step is the mean bin width over the window. Mass 1 starts at bin 311, 0.0096721 + 0.311
    // + 0.4 = 0.7206721 u, and its 502nd point is bin 812 at 1.2779344 u, so the step is 0.5572623
    // / 501 = 0.0011123.
    double first, step, sum, weighted;
};
// tests/tools/sims_unit_mass_reference.py
const SplitRow kSplit[] = {
    {1, 502, 0.7206721, 0.0011123, 3017, 746642},
    {2, 501, 1.6797904, 0.0012796, 3010, 741094},
    {3, 502, 2.6416996, 0.0014273, 3010, 745382},
    {4, 501, 3.6093136, 0.0015612, 3001, 741923},
    {5, 501, 4.5781584, 0.0016844, 3006, 747490},
    {6, 501, 5.5492516, 0.0017992, 3008, 744373},
    {7, 501, 6.5229796, 0.0019072, 3002, 742562},
    {8, 501, 7.4961616, 0.0020092, 3005, 745772},
    {9, 501, 8.4719524, 0.0021064, 3010, 744973},
    {10, 501, 9.4498009, 0.0021994, 3007, 746680},
    {11, 501, 10.4260864, 0.0022884, 3010, 745411},
    {12, 501, 11.4047641, 0.0023742, 3010, 745646},
    {13, 501, 12.3841225, 0.002457, 3008, 745994},
    {14, 501, 13.3654096, 0.0025372, 3006, 750454},
    {15, 498, 14.3480625, 0.0026147, 2981, 735581},
    {16, 485, 15.3477681, 0.0026902, 2907, 699074},
    {17, 471, 16.3497889, 0.0027636, 2832, 660726},
    {18, 459, 17.3490916, 0.002835, 2758, 627592},
    {19, 448, 18.349, 0.0029047, 2690, 597097},
    {20, 439, 19.3476025, 0.0029728, 2631, 573527},
    {21, 429, 20.3490289, 0.0030394, 2574, 549422},
    {22, 420, 21.3487969, 0.0031045, 2527, 526767},
    {23, 411, 22.3484496, 0.0031682, 2467, 502786},
    {24, 403, 23.3498209, 0.0032308, 2418, 486967},
    {25, 396, 24.3485169, 0.0032921, 2378, 467062},
    {26, 388, 25.3498624, 0.0033523, 2328, 448349},
    {27, 382, 26.3495689, 0.0034115, 2288, 433050},
    {28, 375, 27.3499921, 0.0034696, 2244, 417281},
    {29, 370, 28.3467601, 0.0035267, 2219, 408426},
    {30, 363, 29.3494756, 0.003583, 2172, 393128},
    {31, 359, 30.3468169, 0.0036384, 2149, 384878},
    {32, 353, 31.3487521, 0.003693, 2120, 370377},
    {33, 348, 32.34736, 0.0037467, 2086, 360642},
    {34, 343, 33.3493584, 0.0037998, 2060, 351038},
    {35, 339, 34.3466281, 0.003852, 2039, 344964},
    {36, 334, 35.3499904, 0.0039037, 1996, 332246},
    {37, 330, 36.3473664, 0.0039545, 1982, 325010},
    {38, 325, 37.3499044, 0.0040048, 1950, 313334},
    {39, 321, 38.3492544, 0.0040544, 1922, 306313},
    {40, 318, 39.3488881, 0.0041035, 1909, 302230},
    {41, 314, 40.3483609, 0.0041519, 1886, 293175},
    {42, 311, 41.3472336, 0.0041998, 1867, 288245},
    {43, 307, 42.3492889, 0.0042472, 1843, 280650},
    {44, 303, 43.3499761, 0.004294, 1825, 274678},
    {45, 300, 44.3488704, 0.0043403, 1800, 267305},
    {46, 297, 45.3499089, 0.0043862, 1774, 263448},
    {47, 294, 46.3484121, 0.0044315, 1754, 257539},
    {48, 291, 47.3484169, 0.0044764, 1739, 251720},
    {49, 288, 48.3496521, 0.0045209, 1726, 246538},
    {50, 286, 49.3473124, 0.0045649, 1716, 243672},
    {51, 284, 50.3455801, 0.0046085, 1696, 240841},
    {52, 280, 51.3488161, 0.0046517, 1677, 232964},
    {53, 278, 52.3475556, 0.0046945, 1672, 230734},
    {54, 276, 53.3461209, 0.0047369, 1659, 228253},
    {55, 273, 54.3490081, 0.004779, 1638, 224679},
    {56, 271, 55.3465024, 0.0048206, 1627, 220060},
    {57, 268, 56.3478976, 0.0048619, 1606, 214407},
    {58, 266, 57.3481924, 0.0049029, 1591, 210680},
    {59, 264, 58.3471396, 0.0049435, 1584, 208826},
};
// Expected content of one store slot after two spectra were added; the slot number is the nominal
// mass. Slot 1 holds the 3017 counts of the first spectrum's mass 1 and about 1500 of the
// second's. The sums are not whole numbers because the second spectrum is interpolated onto the
// first one's axis.
struct SlotRow {
    int slot;
    double sum, weighted;
};
const SlotRow kSlots[] = {
    {1, 4515.32785256, 1116626.82582},
    {2, 4504.81706934, 1109258.51271},
    {3, 4516.29766004, 1116813.72216},
    {4, 4508.61311244, 1114995.6273},
    {5, 4503.16206568, 1117909.71585},
    {6, 4508.22201804, 1115434.2708},
    {7, 4506.54117647, 1117114.2605},
    {8, 4508.34393381, 1120050.13628},
    {9, 4508.59421943, 1117089.30747},
    {10, 4512.10488937, 1121530.96212},
    {11, 4510.83834981, 1117287.3712},
    {12, 4513.88059701, 1119112.65899},
    {13, 4513.45856759, 1119235.82938},
    {14, 4504.64888749, 1122819.35979},
    {15, 4476.41852632, 1103988.55181},
    {16, 4361.68653274, 1048638.0083},
    {17, 4242.90678641, 990855.917542},
    {18, 4135.56433337, 941267.275336},
    {19, 4033.0276304, 895649.950872},
    {20, 3948.5675239, 860000.801266},
    {21, 3863.53466781, 824783.272404},
    {22, 3786.60419017, 789730.695407},
    {23, 3699.19511733, 754577.770963},
    {24, 3630.05971074, 729702.808356},
    {25, 3564.00775005, 700008.037139},
    {26, 3493.6275967, 672594.174397},
    {27, 3435.22210165, 651642.822272},
    {28, 3368.88609822, 627281.970472},
    {29, 3331.86502511, 612550.696945},
    {30, 3259.93256639, 589499.769022},
    {31, 3226.15662121, 576779.610207},
    {32, 3181.2977732, 556129.2534},
    {33, 3127.62233318, 541094.178126},
    {34, 3088.79400769, 525643.189405},
    {35, 3049.16751071, 515489.767433},
    {36, 2999.24438123, 498533.957356},
    {37, 2973.29203137, 487357.38553},
    {38, 2925.0212075, 471032.036195},
    {39, 2885.69017247, 460171.873276},
    {40, 2862.62785538, 452958.216241},
    {41, 2825.16171546, 440234.686255},
    {42, 2801.58796208, 432523.420517},
    {43, 2760.75691271, 420975.78129},
    {44, 2738.14036109, 412362.844613},
    {45, 2697.21288806, 401439.749222},
    {46, 2665.63656267, 396029.678754},
    {47, 2635.35599648, 386215.797522},
    {48, 2613.23637461, 378590.292396},
    {49, 2591.24128241, 370865.33826},
    {50, 2573.15006026, 365938.615624},
    {51, 2550.64219048, 361397.548337},
    {52, 2517.23481851, 350356.029073},
    {53, 2509.71440138, 346599.678435},
    {54, 2490.41253484, 343040.034547},
    {55, 2455.63684695, 336064.363153},
    {56, 2441.94422542, 330202.587086},
    {57, 2407.59215751, 321740.592158},
    {58, 2388.37009609, 316900.504131},
    {59, 2376.89850879, 312975.10052},
};

constexpr int kBins = 20000;

// A calibrated time-bin spectrum: mass = 1e-7 t^2 + 1e-3 t + gamma.
void MakeSpectrum(std::vector<CVamasBlock>& blocks, double gamma, long long prime, int modulus)
{
    // Clearing first gives a newly built block on each call. With resize alone, a vector used for
    // an earlier split would keep its old block.
    blocks.clear();
    blocks.resize(1);
    CTRIFTFile::InitWideBlock(blocks[0]);
    blocks[0].AllocateOrdinates(kBins);
    int count = 0;
    double* y = nullptr;
    // y points into the block's own ordinates, so the loop below fills the block directly. The
    // array has to be allocated before the pointer is taken.
    blocks[0].GetOrdinateArray(0, count, y);
    // The counts are whole numbers below the modulus, which keeps the reference sums exact. The
    // product is formed in 64 bits because prime is long long; the largest here is 104729 * 19999
    // = 2094475271.
    for (int t = 0; t < kBins; ++t)
        y[t] = static_cast<double>((prime * t) % modulus);
    blocks[0].SetToFMassCalibration(1e-7, 1e-3, gamma);
}

// Sums index times value, which notices shifted or reordered points that a plain sum misses: {1,
// 2, 3} gives 8 and {3, 2, 1} gives 4, though both add up to 6. The value at index 0 adds nothing,
// and an empty vector gives 0.
double Weighted(const std::vector<double>& v)
{
    double s = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i)
        s += static_cast<double>(i) * v[i];
    return s;
}

class UnitMass : public ::testing::Test {
protected:
    qx::CHeadlessDesktopScope desktop;
    qxtest::CTempDir dir;
};

TEST_F(UnitMass, SplitMatchesWindowingReference)
{
    std::vector<CVamasBlock> blocks;
    MakeSpectrum(blocks, 0.4, 7919, 13);
    const std::string output = dir.Path("a.trf.vms");
    CTRIFTFile reader(ShownReporter());
    // Mode 2 writes the blocks to the output and leaves the store empty, as the next check
    // confirms. The last argument becomes the sample index of the blocks.
    ASSERT_EQ(reader.SplitIntoUnitMassBlocks(output, CVamasExp(), 1, blocks, 2, 3.0), 1);
    EXPECT_EQ(reader.GetBlockStoreSize(), 0);
    auto file = convtest::ReadVamas(output);
    ASSERT_NE(file, nullptr);
    // Asserted because the loop below takes blocks by index, mass - 1.
    ASSERT_EQ(file->GetNumberOfBlocks(), static_cast<int>(std::size(kSplit)));
    std::string label;
    e_units units = kUnitsSecond;
    ASSERT_TRUE(file->GetExperiment().GetExperimentalVariable(0, label, units));
    EXPECT_EQ(label, "Sample Index");
    // Up to mass 14 the windows hold 501 or 502 points. From 15 on they reach 0.65 u to either
    // side, so neighbours overlap: 15 ends near 15.648 u and 16 starts near 15.348 u, and counts
    // in between belong to both.
    for (const SplitRow& row : kSplit) {
        SCOPED_TRACE(row.mass);
        CVamasBlock& block = *file->GetBlock(row.mass - 1);
        EXPECT_EQ(block.GetBlockIdentifier(), std::to_string(row.mass));
        EXPECT_EQ(block.GetExperimentalVariableValueAt(0), 3.0);  // the sample index
        EXPECT_EQ(block.GetAbscissaLabel(), "Mass");
        const std::vector<double> v = Values(block);
        ASSERT_EQ(static_cast<int>(v.size()), row.points);
        EXPECT_NEAR(block.GetDisplayAbscissaStart(), row.first, 1e-9);
        EXPECT_NEAR(block.GetDisplayAbscissaStep(), row.step, 1e-12);
        EXPECT_DOUBLE_EQ(std::accumulate(v.begin(), v.end(), 0.0), row.sum);
        EXPECT_DOUBLE_EQ(Weighted(v), row.weighted);
    }
}

TEST_F(UnitMass, StoreSumsByNominalMass)
{
    CTRIFTFile reader(ShownReporter());
    std::vector<CVamasBlock> blocks;
    MakeSpectrum(blocks, 0.4, 7919, 13);
    // Mode 4 keeps the blocks in the reader and writes no file, so both splits must go through the
    // same reader to add up.
    ASSERT_EQ(reader.SplitIntoUnitMassBlocks(dir.Path("a.vms"), CVamasExp(), 1, blocks, 4, 0.0), 1);
    // The constant term differs by 0.03 u, so the same mass falls on other bins and the second set
    // of blocks does not share the first set's axes. That forces the store to interpolate instead
    // of adding point by point.
    MakeSpectrum(blocks, 0.43, 104729, 7);
    ASSERT_EQ(reader.SplitIntoUnitMassBlocks(dir.Path("b.vms"), CVamasExp(), 1, blocks, 4, 1.0), 1);
    EXPECT_FALSE(fs::exists(dir.Path("a.vms")));
    // Slots are indexed by mass, so masses up to 59 need 60 slots; slot 0 stays unfilled.
    EXPECT_EQ(reader.GetBlockStoreSize(), 60);
    for (const SlotRow& row : kSlots) {
        SCOPED_TRACE(row.slot);
        ASSERT_NE(reader.m_block_store_filled[static_cast<std::size_t>(row.slot)], 0);
        const std::vector<double> v = Values(reader.m_block_store[static_cast<std::size_t>(row.slot)]);
        // The tolerance is relative, about 0.00045 for slot 1, since interpolated sums carry
        // rounding and the table holds rounded figures.
        EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0), row.sum, 1e-7 * row.sum);
        EXPECT_NEAR(Weighted(v), row.weighted, 1e-7 * row.weighted);
    }
    EXPECT_EQ(reader.m_block_store_filled[0], 0);
    reader.ResetBlockStore();
    EXPECT_EQ(reader.GetBlockStoreSize(), 0);
}

TEST_F(UnitMass, RefusedSplitsAndStoreLimits)
{
    CTRIFTFile reader(ShownReporter());
    std::vector<CVamasBlock> blocks;
    // Uncalibrated: mass = bin, so 3002 bins give 3001 unit masses.
    blocks.resize(1);
    CTRIFTFile::InitWideBlock(blocks[0]);
    blocks[0].AllocateOrdinates(3002);
    // The size limit also holds for mode 3, and a refused split leaves the store as it was.
    EXPECT_EQ(reader.SplitIntoUnitMassBlocks(dir.Path("x.vms"), CVamasExp(), 1, blocks, 3, 0.0), 0);
    EXPECT_EQ(reader.GetBlockStoreSize(), 0);
    // Bins 0 to 3000 give 3000 unit masses, the most a split takes.
    blocks[0].AllocateOrdinates(3001);
    // A third argument of 0 is refused for the same block that passes with 1 below. This call
    // comes first because the passing one creates x.vms, after which its absence could no longer
    // be checked.
    EXPECT_EQ(reader.SplitIntoUnitMassBlocks(dir.Path("x.vms"), CVamasExp(), 0, blocks, 2, 0.0), 0);
    EXPECT_FALSE(fs::exists(dir.Path("x.vms")));
    EXPECT_EQ(reader.SplitIntoUnitMassBlocks(dir.Path("x.vms"), CVamasExp(), 1, blocks, 2, 0.0), 1);
    EXPECT_TRUE(fs::exists(dir.Path("x.vms")));
    // The store accepts 9999 slots and refuses 10000. Asking again for the size it already has
    // returns 0, so 0 does not always mean that the limit was passed.
    EXPECT_EQ(reader.GrowBlockStore(10000), 0);
    EXPECT_EQ(reader.GrowBlockStore(9999), 1);
    EXPECT_EQ(reader.GrowBlockStore(9999), 0);
}

// Different axes: the source interpolated onto the target's, end values
// held beyond its ends.
TEST_F(UnitMass, AddSpectrumIntoInterpolates)
{
    CVamasBlock target, source;
    for (CVamasBlock* b : {&target, &source}) {
        CTRIFTFile::InitWideBlock(*b);
        b->AllocateOrdinates(4);
        b->SetNumberOfScans(1);
    }
    int n = 0;
    double* t = nullptr;
    double* s = nullptr;
    target.GetOrdinateArray(0, n, t);
    source.GetOrdinateArray(0, n, s);
    for (int i = 0; i < 4; ++i) {
        t[i] = 1.0;
        s[i] = 10.0 * i;
    }
    // The source's points now lie at 0.5, 1.5, 2.5 and 3.5 with values 0, 10, 20 and 30. At the
    // target's 0 the first value, 0, is held; at 1, 2 and 3 the midpoints 5, 15 and 25 are added
    // to the ones already there.
    source.SetAbscissaStart(0.5);
    ASSERT_EQ(CTRIFTFile::AddSpectrumInto(target, source), 1);
    EXPECT_EQ(Values(target), (std::vector<double>{1.0, 6.0, 16.0, 26.0}));
    EXPECT_EQ(target.GetNumberOfScans(), 2);
    // With equal axes the points add one to one: 6 + 10, 16 + 20 and 26 + 30. The target still
    // holds the result of the first addition.
    source.SetAbscissaStart(0.0);
    ASSERT_EQ(CTRIFTFile::AddSpectrumInto(target, source), 1);
    EXPECT_EQ(Values(target), (std::vector<double>{1.0, 16.0, 36.0, 56.0}));
}

// ToF spectrum text: layouts, ends of the data, refusals.
TEST_F(UnitMass, TimeBinAndMassText)
{
    // For time-bin text the index in values is the bin number, so bins without a row appear as
    // zeros. For mass text the values are just the rows in order.
    struct Case {
        const char* name;
        std::string text;
        bool mass;
        int result;
        std::vector<double> values;
    };
    std::string thousand;
    for (int i = 1; i <= 1000; ++i)
        thousand += std::to_string(i) + " 1\n";
    // In the second case the space in "2 , 5" selects the space layout, which takes that row but
    // ends at the comma of the next, leaving only bin 2. In the repeated-bin case bin 2 gets 1 + 2
    // = 3, and the rows for -1 and 2000000 are dropped without ending the read, so bin 3 still
    // arrives.
    const Case cases[] = {
        {"comma rows after a line without spaces", "title\n5,120\n6 , 7\n7,8\n", false, 1,
         {0, 0, 0, 0, 0, 120, 7, 8}},
        {"comma first line with spaces stops at the next comma", "2 , 5\n3 , 6\n", false, 1, {0, 0, 5}},
        {"space layout, END closes the data", "1 4\n2 5\n3 6\nEND\n", false, 1, {0, 4, 5, 6}},
        {"a last row without a line end is kept", "1 4\n2 5\n3 6", false, 1, {0, 4, 5, 6}},
        {"repeated bins add up, out-of-range bins dropped", "2 1\n2 2\n-1 5\n2000000 9\n3 1\n", false, 1,
         {0, 0, 3, 1}},
        // Nothing to write: no file, and the entry says so.
        {"tab rows are skipped", "1\t4\n2\t5\n", false, 0, {}},
        {"column titles with a space fail", "bin counts\n1 4\n", false, 0, {}},
        {"mass layout with uneven masses", "x\n10.0, 1\n10.5, 2\n11.5, 3\n", true, 1, {1, 2, 3}},
        {"bin, mass, counts as mass text", "1, 10.0, 1\n2, 10.2, 2\n", true, 1, {1, 2}},
        {"mass title with a comma fails", "mass, counts\n1,2\n", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVendorText in;
        in.SetText(c.text);
        const std::string output = dir.Path("t.vms");
        // The cases share one output name, and a file left by the previous case could be read back
        // as this one's result.
        fs::remove(output);
        CTRIFTFile reader(ShownReporter());
        const int result = c.mass ? reader.ReadMassText(in, output, 0) : reader.ReadTimeBinText(in, output, 0, 0.0);
        EXPECT_EQ(result != 0, c.result != 0);
        if (!result || c.values.empty())
            continue;
        auto file = convtest::ReadVamas(output);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetNumberOfBlocks(), 1);
        EXPECT_EQ(Values(*file->GetBlock(0)), c.values);
        if (c.mass) {
            // The step is the difference of the first two masses, even when the later ones are
            // uneven: 10.0, 10.5, 11.5 gives 0.5. The first character of the text tells the two
            // successful mass cases apart.
            EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Mass");
            // The step is kept exactly as computed (10.2 - 10.0 is a little under 0.2).
            EXPECT_DOUBLE_EQ(file->GetBlock(0)->GetDisplayAbscissaStep(), c.text[0] == 'x' ? 0.5 : 10.2 - 10.0);
        }
    }
    // Bins 1..1000 give 1001 points.
    const std::string path = dir.Write("run.x.trf", thousand);
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertTrf(path, 0, 0.0), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Values(*file->GetBlock(0)).size(), 1001u);
    // The list is not cleared in this test, so this also shows that the refused texts above put
    // nothing on the desktop; the reading methods only return 0.
    EXPECT_TRUE(desktop->Messages().empty());
}

// Rows "bin, mass, counts" with masses above 10 at bins that are multiples
// of 100 calibrate the spectrum from five of them, then split it.
TEST_F(UnitMass, TextCalibratesAndSplits)
{
    std::string text;
    // Masses pass 10 u at bin 980, so the first usable multiple of 100 is bin 1000 at 10.4 u. Bin
    // 2000 lies at 40 + 0.4 = 40.4 u, and bin 3000 at 90.4 u, which gives the 90 blocks expected
    // below.
    for (int t = 0; t <= 3000; ++t) {
        const double m = 1e-5 * t * t + 0.4;
        text += std::to_string(t) + ", " + std::to_string(m) + ", " + std::to_string((t * 31) % 9) + "\n";
    }
    const std::string path = dir.Write("cal.trf", text);
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertTrf(path, 0, 0.0), 1);
    auto file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    CVamasBlock& block = *file->GetBlock(0);
    EXPECT_NEAR(block.TimeBinToMass(2000), 40.4, 0.1);
    // Mode 2 writes to the same output name, so the split replaces the whole spectrum converted
    // above. The block reference taken from the old file must not be used once file is reassigned.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertTrf(path, 2, 5.0), 1);
    file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetNumberOfBlocks(), 90);
    EXPECT_EQ(file->GetBlock(9)->GetBlockIdentifier(), "10");

    // The input filter's ToF choice converts through the same reader.
    std::string sniffed = path;
    // On success the path argument becomes the output's; on failure, as with bad.txt below, it
    // keeps naming the input.
    ASSERT_EQ(CTRIFTFile(ShownReporter()).ConvertSniffedText(sniffed, 1), 1);
    EXPECT_EQ(sniffed, path + ".vms");
    std::string bad = dir.Write("bad.txt", "a b\n");
    EXPECT_EQ(CTRIFTFile(ShownReporter()).ConvertSniffedText(bad, 1), 0);
    EXPECT_EQ(bad, dir.Path("bad.txt"));
    EXPECT_EQ(desktop->Messages(),
              std::vector<std::string>{"bad.txt: line 1: \"a b\" is not a row of bin and counts, or of bin, mass and counts"});
}

}  // namespace

namespace {

// The application's window settings: with the half-width held at 0.65 u,
// an offset of 20 % stretches mass M's window to M - 0.52 .. M + 0.78 u.
// With "trf format use mass bins" the ".trf" converter writes the whole
// spectrum in every mode and stores nothing.
TEST_F(UnitMass, ApplicationWindowSettingsAndMassBins)
{
    CScopedSettings settings;
    // The large factor holds the half-width at 0.65 u even for light masses; in kSplit the window
    // of mass 5 reaches only 0.42 u down. The offset then scales the two sides to 0.65 * 0.8 =
    // 0.52 and 0.65 * 1.2 = 0.78.
    settings.m_tof_dm_factor = 1e6;
    settings.m_tof_dm_offset = 20.0;
    std::vector<CVamasBlock> blocks;
    std::vector<CVamasBlock> reference;
    // A second copy of the spectrum supplies the expected bins, so they do not depend on what the
    // split does to the blocks it is given.
    MakeSpectrum(reference, 0.4, 7919, 13);
    const CVamasBlock& source = reference[0];
    MakeSpectrum(blocks, 0.4, 7919, 13);
    const std::string output = dir.Path("w.vms");
    ASSERT_EQ(CTRIFTFile(ShownReporter()).SplitIntoUnitMassBlocks(output, CVamasExp(), 1, blocks, 2, 0.0), 1);
    auto file = convtest::ReadVamas(output);
    ASSERT_NE(file, nullptr);
    for (int mass : {5, 20, 40}) {
        SCOPED_TRACE(mass);
        // Window edges are cut down to whole bins, and the block's axis starts at that bin's mass.
        // For mass 5 the edge 4.48 u lies between bins 3111 and 3112, so the axis starts at bin
        // 3111, 4.4788 u.
        const int lo = static_cast<int>(source.MassToTimeBin(mass - 0.52));
        const int hi = static_cast<int>(source.MassToTimeBin(mass + 0.78));
        CVamasBlock& block = *file->GetBlock(mass - 1);
        EXPECT_EQ(block.GetBlockIdentifier(), std::to_string(mass));
        const double start = block.GetDisplayAbscissaStart();
        // A block of n points spans n - 1 steps.
        const double end = start + block.GetDisplayAbscissaStep() * (Values(block).size() - 1);
        EXPECT_NEAR(start, source.TimeBinToMass(lo), 1e-6);
        EXPECT_NEAR(end, source.TimeBinToMass(hi), 1e-6);
    }

    settings.m_trf_use_mass_bins = true;
    const std::string path = dir.Write("m.trf", "x\n10.0, 1\n10.5, 2\n11.0, 3\n");
    CTRIFTFile reader(ShownReporter());
    // Mode 4 would otherwise fill the store; with the setting on, the one whole block goes to the
    // file instead.
    ASSERT_EQ(reader.ConvertTrf(path, 4, 0.0), 1);
    EXPECT_EQ(reader.GetBlockStoreSize(), 0);
    file = convtest::ReadVamas(path + ".vms");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetNumberOfBlocks(), 1);
    EXPECT_EQ(file->GetBlock(0)->GetAbscissaLabel(), "Mass");
    EXPECT_EQ(Values(*file->GetBlock(0)), (std::vector<double>{1, 2, 3}));
}

}  // namespace
