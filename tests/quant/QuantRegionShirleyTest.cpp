// Shirley backgrounds against a numpy re-implementation of the textbook
// iteration (tests/tools/shirley_reference.py), and the rules of the Shirley
// variants.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using region_test::MakeRegion;

namespace {

// A peak on a rising step, 280 .. 295 eV, step 0.5 (the script's data).
const std::vector<double> kData = {
    100, 100, 100, 100, 100.000000003, 100.000000114, 100.000003423, 100.000075044, 100.001335719, 100.024415592,
    100.458156689, 106.339380715, 152.312996152, 340.463592795, 704.564490619, 930, 731.223103202, 386.148023036,
    207.687003848, 165.234053188, 160.26518293, 159.999998471, 159.999109276, 159.999929336, 159.9999966,
    159.999999886, 159.999999997, 160, 160, 160, 160,
};
// The textbook iteration; its scaled stop ends it after 6 passes.
const std::vector<double> kShirley = {
    100, 100, 100, 100, 100, 100.000000003, 100.000000082, 100.000001823, 100.000032796, 100.00059897, 100.011223558,
    100.158164724, 101.369211101, 106.921034066, 120.798444249, 139.588280937, 153.326173698, 158.73235266,
    159.869094291, 159.993671983, 159.999977279, 159.999977633, 159.999998433, 159.999999959, 159.999999995, 160, 160,
    160, 160, 160, 160,
};

}  // namespace

TEST(QuantRegionShirley, MatchesTheTextbookIteration)
{
    std::vector<double> b = kData;
    ASSERT_TRUE(CQuantRegion::ShirleyBackground(b.data(), kData.data(), kData.front(), kData.back(), 0, 30));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], kShirley[i], 1e-6) << i;
    EXPECT_EQ(b.back(), kData.back()) << "the last channel holds y2 exactly";
    // Through the dispatcher, with the region over the whole scan.
    CQuantRegion r = MakeRegion(CQuantRegion::BG_SHIRLEY, 280.0, 295.0);
    std::vector<double> via = kData;
    ASSERT_TRUE(r.CalculateBackground(kData.data(), 31, 280.0, 0.5, via.data(), false, false));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(via[i], b[i]);
    EXPECT_FALSE(CQuantRegion::ShirleyBackground(b.data(), kData.data(), 1.0, 2.0, 5, 4));
}

TEST(QuantRegionShirley, IteratedShirleyPassCounts)
{
    struct Case {
        double t0;
        double passes;
    } cases[] = {{-20000.0, 10000.0}, {0.0, 50.0}, {-7.9, 7.0}, {5.0, -1.0}};
    for (const Case& c : cases) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_ITERATED_SHIRLEY, 280.0, 295.0);
        r.SetCrossSection(0, 0, 0, c.t0);
        std::vector<double> b = kData;
        ASSERT_TRUE(r.IteratedShirleyBackground(b.data(), kData.data(), kData.front(), kData.back(), 0, 30));
        double pb, pc, pd, pt;
        r.GetCrossSection(pb, pc, pd, pt);
        if (c.passes >= 0.0) {
            EXPECT_EQ(pb, c.passes) << c.t0;
        } else {
            // The textbook iteration met the change test in its sixth pass.
            EXPECT_EQ(pb, 5.0);
            for (std::size_t i = 0; i < b.size(); ++i)
                EXPECT_NEAR(b[i], kShirley[i], 1e-6);
        }
    }
}

TEST(QuantRegionShirley, ClaesPakAndIrregularShirley)
{
    std::vector<double> b = kData;
    // Rising ends: the straight line is the result.
    ASSERT_TRUE(CQuantRegion::ClaesPakBackground(b.data(), kData.data(), 100.0, 160.0, 0, 30));
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(b[static_cast<std::size_t>(i)], 100.0 + 2.0 * i, 1e-12);
    // Falling ends: the scaled running sum meets y2 at the high end and the
    // low end within the scale's tolerance.
    std::vector<double> falling(kData.rbegin(), kData.rend());
    ASSERT_TRUE(CQuantRegion::ClaesPakBackground(b.data(), falling.data(), 160.0, 100.0, 0, 30));
    EXPECT_EQ(b[30], 100.0);
    EXPECT_NEAR(b[0], 160.0, 0.5);
    // No net area at all: the line stays, nothing divides by zero.
    const std::vector<double> line = {10, 8, 6, 4, 2};
    std::vector<double> out = line;
    ASSERT_TRUE(CQuantRegion::ClaesPakBackground(out.data(), line.data(), 10.0, 2.0, 0, 4));
    EXPECT_EQ(out, line);

    // Irregular scan, first end not above the last: the step is built from
    // the first point upwards and the last point keeps the straight line.
    std::vector<double> x;
    std::vector<int> c;
    for (int i = 0; i <= 30; ++i) {
        x.push_back(280.0 + 0.5 * i);
        c.push_back(i);
    }
    std::vector<double> irregular = kData;
    ASSERT_TRUE(CQuantRegion::ShirleyBackgroundIrregular(irregular.data(), kData.data(), 31, 100.0, 160.0, x, c));
    EXPECT_EQ(irregular[0], 100.0);
    EXPECT_EQ(irregular[30], 160.0);
    for (std::size_t i = 1; i < 30; ++i)
        EXPECT_GE(irregular[i] + 1e-9, irregular[i - 1]);
    EXPECT_TRUE(CQuantRegion::ShirleyBackgroundIrregular(out.data(), line.data(), 5, 10.0, 2.0, {0, 1, 2, 3, 4},
                                                         {0, 1, 2, 3, 4}));
    EXPECT_FALSE(CQuantRegion::ShirleyBackgroundIrregular(out.data(), line.data(), 5, 10.0, 2.0, {1, 1}, {0, 1}));
}

TEST(QuantRegionShirley, ReducedAndFlexShirley)
{
    CQuantRegion reduced = MakeRegion(CQuantRegion::BG_REDUCED_SHIRLEY, 280.0, 295.0);
    reduced.SetCrossSection(0, 0, 0, 0.0);
    std::vector<double> b = kData;
    ASSERT_TRUE(reduced.ReducedShirleyBackground(b.data(), kData.data(), 100.0, 160.0, 0, 30, 280.0, 0.5));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], kShirley[i], 1e-6) << "power 0 is the plain Shirley";
    // A power with no real value leaves the region as it was.
    reduced.SetCrossSection(0, 0, 0, 0.5);
    std::vector<double> kept = kData;
    EXPECT_FALSE(reduced.ReducedShirleyBackground(kept.data(), kData.data(), 100.0, 160.0, 0, 30, -10.0, 0.5));
    EXPECT_EQ(kept, kData);

    // Flex Shirley on a region shorter than w + 2 channels changes nothing.
    CQuantRegion flex = MakeRegion(CQuantRegion::BG_FLEX_SHIRLEY, 280.0, 295.0, 3);
    std::vector<double> short_region = kData;
    ASSERT_TRUE(flex.FlexShirleyBackground(short_region.data(), kData.data(), 31, 100.0, 160.0, 10, 14));
    EXPECT_EQ(short_region, kData);
    // The Shirley step passes the data only by about 1e-3 on the flat high
    // side; the splits there leave the background all but unchanged.
    flex.SetCrossSection(0, 0, 0, 5.0);
    std::vector<double> whole = kData;
    ASSERT_TRUE(flex.FlexShirleyBackground(whole.data(), kData.data(), 31, 100.0, 160.0, 0, 30));
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_NEAR(whole[i], kShirley[i], 2e-3);
}

// Reduced Shirley at powers where it differs from the plain Shirley, against
// tests/tools/shirley_variants_reference.py; at T0 = -3 the weighted data lie
// far below 1e4, so the scaled stop rule applies.
TEST(QuantRegionShirley, ReducedShirleyAgreesWithNumpy)
{
    struct Case {
        double t0;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {2.0,
         {100, 99.6538078306, 99.319143256, 98.9956365613, 98.6829299257, 98.380677041, 98.0885428216, 97.8062047821,
          97.5333822569, 97.2703826004, 97.0284164328, 96.9596987757, 98.1839557375, 104.650671081, 121.132985439,
          143.424453975, 159.437248775, 165.263154501, 165.898452248, 165.32862627, 164.892637149, 164.454122173,
          164.005147943, 163.545380811, 163.074551443, 162.592362817, 162.098508158, 161.592672398, 161.074532036,
          160.543754918, 160}},
        {-3.0,
         {100, 100.54493346, 101.1002472, 101.666150268, 102.242855793, 102.830581063, 103.429547556, 104.039980068,
          104.662090517, 105.295777326, 105.934950345, 106.495851704, 107.732265915, 111.765680643, 121.196577932,
          133.901144662, 143.511553276, 147.872918834, 149.524920638, 150.525356936, 151.440429101, 152.341213657,
          153.231787532, 154.112266058, 154.982726856, 155.843257274, 156.693944933, 157.534876875, 158.366139545,
          159.187818813, 160}},
    };
    for (const Case& c : cases) {
        CQuantRegion reduced = MakeRegion(CQuantRegion::BG_REDUCED_SHIRLEY, 280.0, 295.0);
        reduced.SetCrossSection(0, 0, 0, c.t0);
        std::vector<double> b = kData;
        ASSERT_TRUE(reduced.ReducedShirleyBackground(b.data(), kData.data(), 100.0, 160.0, 0, 30, 280.0, 0.5));
        for (std::size_t i = 0; i < b.size(); ++i)
            EXPECT_NEAR(b[i], c.expected[i], 1e-8 * c.expected[i]) << "T0 " << c.t0 << ", channel " << i;
    }
}

TEST(QuantRegionShirley, FlexShirleySplitsWhereTheBackgroundPassesTheData)
{
    // Two peaks with a dip below the straight Shirley step between them.
    std::vector<double> y;
    for (int i = 0; i < 120; ++i) {
        const double x = i;
        y.push_back(100.0 + region_test::Gaussian(x, 30.0, 6.0, 2000.0) + region_test::Gaussian(x, 85.0, 6.0, 500.0) +
                    (x > 60.0 ? 300.0 : 0.0) - (x > 50.0 && x < 70.0 ? 250.0 : 0.0));
    }
    CQuantRegion flex = MakeRegion(CQuantRegion::BG_FLEX_SHIRLEY, 0.0, 119.0, 1);
    flex.SetCrossSection(0, 0, 0, 5.0);
    std::vector<double> b = y;
    ASSERT_TRUE(flex.FlexShirleyBackground(b.data(), y.data(), 120, y[0], y[119], 0, 119));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_TRUE(std::isfinite(b[i]));
    // The split lets the background follow the dip instead of passing over it.
    EXPECT_LE(b[60], y[60] + 1.0);
}

TEST(QuantRegionShirley, CompressAndOffsetShirley)
{
    const int f = 0, l = 30;
    // T0 = 0: the identity map; the Shirley step from the line, unshaped.
    CQuantRegion compress = MakeRegion(CQuantRegion::BG_COMPRESS_SHIRLEY, 280.0, 295.0);
    compress.SetCrossSection(0, 0, 0, 0);
    std::vector<double> b = kData;
    ASSERT_TRUE(compress.CompressOffsetShirleyBackground(b.data(), kData.data(), 100.0, 160.0, f, l, l, 1));
    EXPECT_NEAR(b[15], 2.0 * 130.0 - kShirley[15], 0.5) << "a rising step is mirrored below the line";
    EXPECT_EQ(b[0], 100.0);
    EXPECT_NEAR(b[30], 160.0, 1e-9);
    // Offset by 10 channels on a falling step: the last 10 channels hold b(k).
    const std::vector<double> falling(kData.rbegin(), kData.rend());
    CQuantRegion offset = MakeRegion(CQuantRegion::BG_OFFSET_SHIRLEY, 280.0, 295.0);
    offset.SetCrossSection(0, 0, 0, 5.0);
    std::vector<double> o = falling;
    ASSERT_TRUE(offset.CompressOffsetShirleyBackground(o.data(), falling.data(), 160.0, 100.0, f, l, 20, 2));
    for (int j = 21; j <= 30; ++j)
        EXPECT_EQ(o[static_cast<std::size_t>(j)], o[20]);
    // D = 3 is stored as 1, and the result is the line.
    offset.SetCrossSection(0, 0, 3.0, 5.0);
    ASSERT_TRUE(offset.CompressOffsetShirleyBackground(o.data(), falling.data(), 160.0, 100.0, f, l, 20, 2));
    double pb, pc, pd, pt;
    offset.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pd, 1.0);
    for (int j = f; j <= l; ++j)
        EXPECT_NEAR(o[static_cast<std::size_t>(j)], 160.0 - 2.0 * j, 1e-9);
    EXPECT_FALSE(offset.CompressOffsetShirleyBackground(o.data(), kData.data(), 100.0, 160.0, f, l, f, 2));
}

// Compress and Offset Shirley with shaping and mixing, where they differ from
// the plain Shirley, against tests/tools/shirley_variants_reference.py.
TEST(QuantRegionShirley, CompressAndOffsetShirleyAgreeWithNumpy)
{
    const std::vector<double> falling(kData.rbegin(), kData.rend());
    struct Case {
        const char* name;
        int type;
        const std::vector<double>& data;
        double y1, y2;
        int k, mode;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"compress, falling", CQuantRegion::BG_COMPRESS_SHIRLEY, falling, 160.0, 100.0, 20, 1,
         {159.999999233, 159.679959062, 159.3579966, 159.032514178, 158.629446223, 158.126112062, 156.528387538,
          155.161686493, 148.280343394, 137.751811474, 115.199833173, 111.037242567, 109.673843813, 109.206782191,
          108.223133204, 107.547350757, 106.748262291, 106.164957375, 105.550826229, 105.06, 104.6, 104.14, 103.68,
          103.22, 102.76, 102.3, 101.84, 101.38, 100.92, 100.46, 100}},
        {"compress, rising", CQuantRegion::BG_COMPRESS_SHIRLEY, kData, 100.0, 160.0, 22, 1,
         {99.9999998938, 103.679995312, 107.359810504, 111.038404268, 114.713936158, 118.3417168, 121.894811173,
          125.189742335, 127.844781058, 127.839740655, 120.455525855, 98.9959617086, 98.3210633715, 100.866224385,
          104.400401227, 107.940401198, 111.220289456, 114.537349656, 117.891566439, 121.171469932, 124.637156644,
          128.14, 131.68, 135.22, 138.76, 142.3, 145.84, 149.38, 152.92, 156.46, 160}},
        {"offset, falling", CQuantRegion::BG_OFFSET_SHIRLEY, falling, 160.0, 100.0, 24, 2,
         {159.728427852, 159.17993158, 158.443875079, 157.428633623, 156.205642944, 154.818365295, 152.699842655,
          147.57853022, 137.266870151, 124.022859286, 114.253606843, 110.096456091, 108.839381366, 108.287839631,
          107.824480318, 107.363005387, 106.902408888, 106.442407731, 105.982407678, 105.368271787, 104.784963072,
          104.232481536, 103.710827179, 103.22, 102.76, 102.3, 101.84, 101.38, 100.92, 100.46, 100}},
    };
    for (const Case& c : cases) {
        CQuantRegion region = MakeRegion(c.type, 280.0, 295.0);
        region.SetCrossSection(0.2, 0.1, 0.3, 0.0);
        std::vector<double> b = c.data;
        ASSERT_TRUE(region.CompressOffsetShirleyBackground(b.data(), c.data.data(), c.y1, c.y2, 0, 30, c.k, c.mode));
        for (std::size_t i = 0; i < b.size(); ++i)
            EXPECT_NEAR(b[i], c.expected[i], 1e-8 * c.expected[i]) << c.name << ", channel " << i;
    }
}

TEST(QuantRegionShirley, ExtrapAndLShirley)
{
    // Extrap Shirley with C = 0: no step, the tail alone.
    CQuantRegion extrap = MakeRegion(CQuantRegion::BG_EXTRAP_SHIRLEY, 280.0, 295.0);
    extrap.SetCrossSection(3.0, 0.0, 0.0, 0.0);
    extrap.SetParameter(7, 50.0);
    std::vector<double> b = kData;
    ASSERT_TRUE(extrap.ExtrapShirleyBackground(b.data(), kData.data(), 31, 100.0, 160.0, 0, 30, 280.0, 0.5));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], 80.0, 1e-3) << "the fitted flat tail lowered by g = 80";
    double pb, pc, pd, pt;
    extrap.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pd, 291.5) << "D is the abscissa where the tail begins";
    // C is limited to 0 .. 25.
    extrap.SetCrossSection(3.0, 40.0, 0.0, 0.0);
    extrap.ExtrapShirleyBackground(b.data(), kData.data(), 31, 100.0, 160.0, 0, 30, 280.0, 0.5);
    extrap.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc, 25.0);

    // L Shirley with D = 0 and start offset 0: the line from y1r to y2r lowered by g.
    CQuantRegion lsh = MakeRegion(CQuantRegion::BG_L_SHIRLEY, 280.0, 295.0);
    lsh.SetCrossSection(0, 0, 0, 0);
    lsh.SetParameter(7, 10.0);
    std::vector<double> l = kData;
    ASSERT_TRUE(lsh.LShirleyBackground(l.data(), kData.data(), 31, 100.0, 160.0, 0, 30, 280.0, 0.5));
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(l[static_cast<std::size_t>(i)], 100.0 + 2.0 * i - 16.0, 1e-9);
    lsh.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pb, 100.0 - 16.0);
    EXPECT_EQ(pc, 160.0 - 16.0);
}

TEST(QuantRegionShirley, AnalyticAndKappaStages)
{
    // Analytic Shirley with B = C = D = T0 = 0 is a plain Shirley step from y2
    // at the last channel; the step factor cancels.
    for (double step : {0.5, 2.0}) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_ANALYTIC_SHIRLEY, 0.0, 1.0);
        r.SetCrossSection(0, 0, 0, 0);
        std::vector<double> b(kData.size(), 100.0);
        ASSERT_TRUE(r.AnalyticShirleyStage(b.data(), kData.data(), step, 100.0, 160.0, 0, 30));
        EXPECT_EQ(b[30], 160.0);
        EXPECT_EQ(b[0], 100.0) << "the first channel keeps the first stage";
        for (std::size_t i = 1; i < b.size(); ++i)
            EXPECT_TRUE(std::isfinite(b[i]));
        if (step == 0.5) {
            std::vector<double> other(kData.size(), 100.0);
            CQuantRegion twin = r;
            twin.AnalyticShirleyStage(other.data(), kData.data(), 2.0, 100.0, 160.0, 0, 30);
            for (std::size_t i = 0; i < b.size(); ++i)
                EXPECT_NEAR(other[i], b[i], 1e-9);
        }
    }
    // No net area: the stage fails.
    CQuantRegion r = MakeRegion(CQuantRegion::BG_KAPPA_SHIRLEY, 0.0, 1.0);
    std::vector<double> flat = kData;
    EXPECT_FALSE(r.KappaShirleyStage(flat.data(), kData.data(), 0.5, 100.0, 160.0, 0, 30));
    // The kappa stage writes T0 = B (y1 - y2) / A.
    r.SetCrossSection(1.0, 0.0, 0.0, 0.0);
    std::vector<double> b(kData.size(), 100.0);
    ASSERT_TRUE(r.KappaShirleyStage(b.data(), kData.data(), 0.5, 100.0, 160.0, 0, 30));
    EXPECT_LT(r.GetT0(), 0.0);
    EXPECT_EQ(b[0], b[1]);
}
