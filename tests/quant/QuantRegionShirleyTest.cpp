// Shirley backgrounds against a numpy re-implementation of the textbook
// iteration (tests/tools/shirley_reference.py), and the rules of the Shirley
// variants.
#include "quant/QuantRegion.h"

#include "RegionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using region_test::MakeRegion;

namespace {

// A peak on a rising step, 280 .. 295 eV, step 0.5 (the script's data).
const std::vector<double> kQuantRegionShirleyData = {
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

// Two peaks with a dip below the straight Shirley step between them, 120
// channels (the script's Flex Shirley data).
std::vector<double> TwoPeaksWithDip()
{
    // The levels are 100 up to channel 50, -150 on channels 51 to 60, 150 on 61 to 69 and 400 from
    // 70 on, with the peaks added. Both comparisons are strict, so channel 60 is the last one at
    // the bottom of the dip. The ends are close to 100 and 400, so a single Shirley step between
    // them would pass some 250 or more above the dip.
    std::vector<double> y;
    for (int i = 0; i < 120; ++i) {
        const double x = i;
        y.push_back(100.0 + region_test::Gaussian(x, 30.0, 6.0, 2000.0) + region_test::Gaussian(x, 85.0, 6.0, 500.0) +
                    (x > 60.0 ? 300.0 : 0.0) - (x > 50.0 && x < 70.0 ? 250.0 : 0.0));
    }
    return y;
}

// Agreement with a numpy reference, relative for large values.
void ExpectCloseToReference(const std::vector<double>& actual, const std::vector<double>& expected, const char* name)
{
    // The assertion leaves only this helper, not the calling test, but it keeps the loop from
    // reading past a shorter reference list.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    // Below a magnitude of 1 the tolerance is an absolute 1e-8, so values near zero are not held
    // to an impossible relative error; at 400 it is 4e-6.
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-8 * std::max(1.0, std::fabs(expected[i]))) << name << ", channel " << i;
}

}  // namespace

TEST(QuantRegionShirley, MatchesTheTextbookIteration)
{
    // The output starts as a copy of the data, as in the other tests here, and the background is
    // written over it. The data are passed separately and stay untouched.
    std::vector<double> b = kQuantRegionShirleyData;
    ASSERT_TRUE(CQuantRegion::ShirleyBackground(b.data(), kQuantRegionShirleyData.data(), kQuantRegionShirleyData.front(), kQuantRegionShirleyData.back(), 0, 30));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], kShirley[i], 1e-6) << i;
    EXPECT_EQ(b.back(), kQuantRegionShirleyData.back()) << "the last channel holds y2 exactly";
    // Through the dispatcher, with the region over the whole scan.
    CQuantRegion r = MakeRegion(CQuantRegion::BG_SHIRLEY, 280.0, 295.0);
    // The limits 280 and 295 fall on channels 0 and (295 - 280) / 0.5 = 30, so the dispatcher has
    // to pass the same ends and range as the direct call. That is why the results are compared
    // exactly.
    std::vector<double> via = kQuantRegionShirleyData;
    ASSERT_TRUE(r.CalculateBackground(kQuantRegionShirleyData.data(), 31, 280.0, 0.5, via.data(), false, false));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(via[i], b[i]);
    // A first channel after the last is an empty range and is refused.
    EXPECT_FALSE(CQuantRegion::ShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 1.0, 2.0, 5, 4));
}

TEST(QuantRegionShirley, IteratedShirleyPassCounts)
{
    // T0 selects the stop. A negative value asks for that many passes, cut to a whole number (-7.9
    // gives 7) and capped at 10000; 0 gives 50 passes; a positive value stops on the change
    // between passes. The -1 in the last case only marks that no fixed count is expected.
    struct Case {
        double t0;
        double passes;
    } cases[] = {{-20000.0, 10000.0}, {0.0, 50.0}, {-7.9, 7.0}, {5.0, -1.0}};
    for (const Case& c : cases) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_ITERATED_SHIRLEY, 280.0, 295.0);
        r.SetCrossSection(0, 0, 0, c.t0);
        std::vector<double> b = kQuantRegionShirleyData;
        // The method reports through the region: it writes the number of passes into B, so the 0
        // set above does not survive the call.
        ASSERT_TRUE(r.IteratedShirleyBackground(b.data(), kQuantRegionShirleyData.data(), kQuantRegionShirleyData.front(), kQuantRegionShirleyData.back(), 0, 30));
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
    std::vector<double> b = kQuantRegionShirleyData;
    // Rising ends: the straight line is the result.
    ASSERT_TRUE(CQuantRegion::ClaesPakBackground(b.data(), kQuantRegionShirleyData.data(), 100.0, 160.0, 0, 30));
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(b[static_cast<std::size_t>(i)], 100.0 + 2.0 * i, 1e-12);
    // Falling ends: the scaled running sum meets y2 at the high end and the
    // low end within the scale's tolerance.
    std::vector<double> falling(kQuantRegionShirleyData.rbegin(), kQuantRegionShirleyData.rend());
    // Only a first end above the last one reaches the running sum. Reversing the data puts the
    // high side first, so y1 is 160 and y2 is 100.
    ASSERT_TRUE(CQuantRegion::ClaesPakBackground(b.data(), falling.data(), 160.0, 100.0, 0, 30));
    EXPECT_EQ(b[30], 100.0);
    EXPECT_NEAR(b[0], 160.0, 0.5);
    // No net area at all: the line stays, nothing divides by zero.
    const std::vector<double> line = {10, 8, 6, 4, 2};
    // The data lie exactly on the line between their ends, 10 and 2, so every net value is zero
    // and there is no sum to scale by.
    std::vector<double> out = line;
    ASSERT_TRUE(CQuantRegion::ClaesPakBackground(out.data(), line.data(), 10.0, 2.0, 0, 4));
    EXPECT_EQ(out, line);

    // Irregular scan, first end not above the last: the step is built from
    // the first point upwards and the last point keeps the straight line.
    std::vector<double> x;
    std::vector<int> c;
    // The irregular form takes the abscissae and the channel numbers as two parallel lists. Here
    // they describe an even scan, so the data used above can serve again.
    for (int i = 0; i <= 30; ++i) {
        x.push_back(280.0 + 0.5 * i);
        c.push_back(i);
    }
    std::vector<double> irregular = kQuantRegionShirleyData;
    ASSERT_TRUE(CQuantRegion::ShirleyBackgroundIrregular(irregular.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, x, c));
    EXPECT_EQ(irregular[0], 100.0);
    EXPECT_EQ(irregular[30], 160.0);
    // The background may not fall from one point to the next, apart from rounding of 1e-9. Point
    // 30 is left out because it comes from the straight line and not from the running sum.
    for (std::size_t i = 1; i < 30; ++i)
        EXPECT_GE(irregular[i] + 1e-9, irregular[i - 1]);
    // Again data without net area, now on the irregular path: the call succeeds instead of failing
    // on the empty sum.
    EXPECT_TRUE(CQuantRegion::ShirleyBackgroundIrregular(out.data(), line.data(), 5, 10.0, 2.0, {0, 1, 2, 3, 4},
                                                         {0, 1, 2, 3, 4}));
    // Two points at the same abscissa span no width, so the call is refused.
    EXPECT_FALSE(CQuantRegion::ShirleyBackgroundIrregular(out.data(), line.data(), 5, 10.0, 2.0, {1, 1}, {0, 1}));
}

TEST(QuantRegionShirley, ReducedAndFlexShirley)
{
    CQuantRegion reduced = MakeRegion(CQuantRegion::BG_REDUCED_SHIRLEY, 280.0, 295.0);
    // T0 is the power of the abscissa that weights the data. With 0 each weight is 1, which leaves
    // the textbook iteration.
    reduced.SetCrossSection(0, 0, 0, 0.0);
    std::vector<double> b = kQuantRegionShirleyData;
    ASSERT_TRUE(reduced.ReducedShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 100.0, 160.0, 0, 30, 280.0, 0.5));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], kShirley[i], 1e-6) << "power 0 is the plain Shirley";
    // A power with no real value leaves the region as it was.
    reduced.SetCrossSection(0, 0, 0, 0.5);
    std::vector<double> kept = kQuantRegionShirleyData;
    // Starting at -10 eV makes the first abscissae negative, and a negative number has no real
    // square root. The refusal must come before anything is written, since the output is compared
    // with the data afterwards.
    EXPECT_FALSE(reduced.ReducedShirleyBackground(kept.data(), kQuantRegionShirleyData.data(), 100.0, 160.0, 0, 30, -10.0, 0.5));
    EXPECT_EQ(kept, kQuantRegionShirleyData);

    // Flex Shirley on a region shorter than w + 2 channels changes nothing.
    CQuantRegion flex = MakeRegion(CQuantRegion::BG_FLEX_SHIRLEY, 280.0, 295.0, 3);
    std::vector<double> short_region = kQuantRegionShirleyData;
    ASSERT_TRUE(flex.FlexShirleyBackground(short_region.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, 10, 14));
    EXPECT_EQ(short_region, kQuantRegionShirleyData);
    // The Shirley step passes the data only by about 1e-3 on the flat high
    // side; the splits there leave the background all but unchanged.
    flex.SetCrossSection(0, 0, 0, 5.0);
    std::vector<double> whole = kQuantRegionShirleyData;
    // The tolerance is 2e-3 here instead of 1e-6, to leave room for the small splits on the flat
    // side.
    ASSERT_TRUE(flex.FlexShirleyBackground(whole.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, 0, 30));
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_NEAR(whole[i], kShirley[i], 2e-3);
}

// Reduced Shirley at powers where it differs from the plain Shirley, against
// tests/tools/shirley_variants_reference.py; at T0 = -3 the weighted data lie
// far below 1e4, so the scaled stop rule applies.
TEST(QuantRegionShirley, ReducedShirleyAgreesWithNumpy)
{
    // Weighting by a power of the abscissa tilts the parts that are flat in the plain Shirley. Up
    // to channel 11 the expected background sinks from 100 to 96.96 at T0 = 2 and climbs to 106.50
    // at T0 = -3. The two ends stay at 100 and 160 in both cases, because they are fixed in the
    // unweighted data.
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
        std::vector<double> b = kQuantRegionShirleyData;
        // The start abscissa and the step enter the result here, unlike at power 0: they give the
        // weights, so 280.0 and 0.5 must match the scan for which the reference was made.
        ASSERT_TRUE(reduced.ReducedShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 100.0, 160.0, 0, 30, 280.0, 0.5));
        for (std::size_t i = 0; i < b.size(); ++i)
            EXPECT_NEAR(b[i], c.expected[i], 1e-8 * c.expected[i]) << "T0 " << c.t0 << ", channel " << i;
    }
}

TEST(QuantRegionShirley, FlexShirleySplitsWhereTheBackgroundPassesTheData)
{
    const std::vector<double> y = TwoPeaksWithDip();
    // The last argument is the shown width, 1. The limits 0 and 119 match channels at 1 eV,
    // although the direct call below gets its range from the channel numbers.
    CQuantRegion flex = MakeRegion(CQuantRegion::BG_FLEX_SHIRLEY, 0.0, 119.0, 1);
    flex.SetCrossSection(0, 0, 0, 5.0);
    std::vector<double> b = y;
    ASSERT_TRUE(flex.FlexShirleyBackground(b.data(), y.data(), 120, y[0], y[119], 0, 119));
    // Each split starts new sums over a part of the region, and a part without net area could
    // leave a NaN or an infinity. These would not show in the single comparison at channel 60.
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_TRUE(std::isfinite(b[i]));
    // The split lets the background follow the dip instead of passing over it.
    EXPECT_LE(b[60], y[60] + 1.0);
}

// Flex Shirley where it splits, against tests/tools/shirley_variants_reference.py:
// both settings split once, at channel 60; the second one also averages the
// split levels over 7 channels, raises the threshold and applies the offsets.
TEST(QuantRegionShirley, FlexShirleyAgreesWithNumpy)
{
    const std::vector<double> y = TwoPeaksWithDip();
    // The split turns one step into two: in the first case the background falls from 100 to -150
    // at channel 50, stays there through channel 60 and climbs to 400 at channel 119. With the
    // offsets the start is lowered by about 10 % to 89.86 and the end by 5 % to 380, while the
    // level of the dip stays at -150.
    struct Case {
        const char* name;
        int shown_width;
        double c, start_offset, end_offset;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"width 1, C 0, no offsets", 1, 0.0, 0.0, 0.0,
         {
          100, 99.9999999998, 99.9999999993, 99.9999999976, 99.9999999933, 99.999999984, 99.9999999653,
          99.9999999307, 99.99999987, 99.999999769, 99.9999996072, 99.9999993572, 99.9999989819,
          99.9999984276, 99.9999975646, 99.9999955955, 99.9999859377, 99.999918671, 99.9994684485,
          99.9968327825, 99.9835555689, 99.9261679738, 99.7134578507, 99.0373965149, 97.1947816214,
          92.887683542, 84.2515288605, 69.3929593276, 47.4456741827, 19.5891573242, -10.8434839527,
          -39.5526603178, -63.0936131208, -80.1075634876, -91.2743131343, -98.3383614407, -103.068216518,
          -106.710598609, -109.946024206, -113.074296639, -116.204415081, -119.369719457, -122.579148386,
          -125.835144022, -129.13871188, -132.490597511, -135.89151414, -139.342179662, -142.843321812,
          -146.395678896, -150, -150, -150, -150, -150, -150, -150, -150, -150, -150, -150, -133.647389365,
          -118.186133182, -103.56764682, -89.7459933468, -76.6777393624, -64.3218186534, -52.6394032495,
          -41.593781482, -31.1502426218, -7.64879176899, 14.5716360083, 35.5809123099, 55.4453565071,
          74.2290449565, 91.9987352751, 108.84073224, 124.90860363, 140.529379422, 156.376198158,
          173.629954245, 193.917354866, 218.777844432, 248.684377718, 282.166532441, 315.843858272,
          345.665242412, 368.655317297, 383.991076569, 392.811972058, 397.17792323, 399.035160378,
          399.713646402, 399.926402284, 399.983648676, 399.996863449, 399.999480541, 399.99992544,
          399.999990537, 399.99999884, 399.99999982, 399.999999954, 399.999999984, 399.999999995,
          399.999999998, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400}},
        {"width 3, C 5, offsets 10 % and 5 %", 3, 5.0, 10.0, 5.0,
         {
          89.862950338, 89.7240225993, 89.5831910697, 89.4404296773, 89.2957119836, 89.1490111736,
          89.0003000442, 88.8495509926, 88.6967360029, 88.5418266322, 88.3847939957, 88.2256087502,
          88.0642410771, 87.9006606601, 87.7348366118, 87.5667369032, 87.3963235507, 87.2235174207,
          87.047980806, 86.8679917733, 86.6755956489, 86.4394103492, 86.0552454759, 85.234611759,
          83.3190544381, 79.0935398355, 70.8132900428, 56.7082030684, 35.9721066149, 9.71632541031,
          -18.9310461309, -45.9392403457, -68.0820582681, -84.0906292784, -94.607238525, -101.271159459,
          -105.742715772, -109.191890351, -112.257143894, -115.219674553, -118.181663099, -121.174312501,
          -124.205935099, -127.278748151, -130.393619831, -133.551172833, -136.751997844, -139.996688199,
          -143.285844695, -146.620076239, -150, -150, -150, -150, -150, -150, -150, -150, -150, -150, -150,
          -137.196875013, -124.940143135, -113.206486711, -101.973583228, -91.2200628221, -80.9254676096,
          -71.0702127498, -61.635549173, -52.6035278636, -33.2876944599, -14.7961929185, 2.90619195627,
          19.8533728664, 36.078889169, 51.6196825934, 66.5292715356, 80.9152365587, 95.022931496,
          109.372178478, 124.886885672, 142.850973972, 164.494672241, 190.226408038, 218.935813959,
          248.001717596, 274.245453149, 295.293365114, 310.431289009, 320.476903223, 326.982290074,
          331.432193366, 334.848551498, 337.78342003, 340.480355719, 343.030156847, 345.463400691,
          347.79120645, 350.019385121, 352.152425797, 354.194425614, 356.149275286, 358.020695232,
          359.812246566, 361.527338322, 363.169233986, 364.741057712, 366.245800274, 367.686324755,
          369.065372004, 370.385565858, 371.649418136, 372.859333425, 374.017613662, 375.126462517,
          376.187989591, 377.204214438, 378.177070403, 379.108408315, 380}},
    };
    for (const Case& c : cases) {
        CQuantRegion flex = MakeRegion(CQuantRegion::BG_FLEX_SHIRLEY, 0.0, 119.0, c.shown_width);
        // C is the threshold for a split, and T0 is the same in both cases, so it explains none of
        // the difference between them.
        flex.SetCrossSection(0, c.c, 0, 5.0);
        // The offsets are percentages, not counts: 5 at an end value of 400 takes off 20.
        flex.SetParameter(CQuantRegion::PARAM_START_OFFSET, c.start_offset);
        flex.SetParameter(CQuantRegion::PARAM_END_OFFSET, c.end_offset);
        std::vector<double> b = y;
        ASSERT_TRUE(flex.FlexShirleyBackground(b.data(), y.data(), 120, y.front(), y.back(), 0, 119));
        // The case name is passed on because a failure is reported from inside the helper, where
        // the case is not visible.
        ExpectCloseToReference(b, c.expected, c.name);
    }
}

TEST(QuantRegionShirley, CompressAndOffsetShirley)
{
    // The channel arguments are the first and last channel of the region, then the channel k that
    // the map works with, then the mode: 1 for compress, 2 for offset.
    const int f = 0, l = 30;
    // T0 = 0: the identity map; the Shirley step from the line, unshaped.
    CQuantRegion compress = MakeRegion(CQuantRegion::BG_COMPRESS_SHIRLEY, 280.0, 295.0);
    compress.SetCrossSection(0, 0, 0, 0);
    std::vector<double> b = kQuantRegionShirleyData;
    // With k equal to the last channel nothing is compressed.
    ASSERT_TRUE(compress.CompressOffsetShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 100.0, 160.0, f, l, l, 1));
    // At channel 15 the line is at 130 and the plain Shirley at 139.59, so the mirrored value is
    // 260 - 139.59 = 120.41. The tolerance is wide because the two are not computed in the same
    // way.
    EXPECT_NEAR(b[15], 2.0 * 130.0 - kShirley[15], 0.5) << "a rising step is mirrored below the line";
    EXPECT_EQ(b[0], 100.0);
    EXPECT_NEAR(b[30], 160.0, 1e-9);
    // Offset by 10 channels on a falling step: the last 10 channels hold b(k).
    const std::vector<double> falling(kQuantRegionShirleyData.rbegin(), kQuantRegionShirleyData.rend());
    CQuantRegion offset = MakeRegion(CQuantRegion::BG_OFFSET_SHIRLEY, 280.0, 295.0);
    offset.SetCrossSection(0, 0, 0, 5.0);
    std::vector<double> o = falling;
    // T0 = 5 eV at 0.5 eV per channel is 10 channels, so k = 30 - 10 = 20. The direct call takes k
    // as given, so the caller has to keep the two in step.
    ASSERT_TRUE(offset.CompressOffsetShirleyBackground(o.data(), falling.data(), 160.0, 100.0, f, l, 20, 2));
    for (int j = 21; j <= 30; ++j)
        EXPECT_EQ(o[static_cast<std::size_t>(j)], o[20]);
    // D = 3 is stored as 1, and the result is the line.
    offset.SetCrossSection(0, 0, 3.0, 5.0);
    // D is the share of the straight line in the mixture. It is limited to 1, where nothing of the
    // step remains, and the limited value is stored back in the region.
    ASSERT_TRUE(offset.CompressOffsetShirleyBackground(o.data(), falling.data(), 160.0, 100.0, f, l, 20, 2));
    double pb, pc, pd, pt;
    offset.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pd, 1.0);
    for (int j = f; j <= l; ++j)
        EXPECT_NEAR(o[static_cast<std::size_t>(j)], 160.0 - 2.0 * j, 1e-9);
    // With k on the first channel no range is left for the step, and the call is refused.
    EXPECT_FALSE(offset.CompressOffsetShirleyBackground(o.data(), kQuantRegionShirleyData.data(), 100.0, 160.0, f, l, f, 2));
}

// Compress and Offset Shirley with shaping and mixing, where they differ from
// the plain Shirley, against tests/tools/shirley_variants_reference.py.
TEST(QuantRegionShirley, CompressAndOffsetShirleyAgreeWithNumpy)
{
    const std::vector<double> falling(kQuantRegionShirleyData.rbegin(), kQuantRegionShirleyData.rend());
    // The data member is a reference to avoid copying the scans. That holds only because both the
    // local reversed scan and the constant at the top outlive the table of cases.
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
        {"compress, rising", CQuantRegion::BG_COMPRESS_SHIRLEY, kQuantRegionShirleyData, 100.0, 160.0, 22, 1,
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
        // T0 stays 0 although k differs from the last channel in each case: the map follows the k
        // passed below, and only B, C and D act through the region.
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
    // B is the length of the tail in eV and C the size of the step. D is an output: the 0 given
    // here is replaced during the call.
    extrap.SetCrossSection(3.0, 0.0, 0.0, 0.0);
    // An end offset of 50 % of the last value, 160, gives g = 80, so the flat tail at 160 comes
    // down to 80 over the whole region.
    extrap.SetParameter(CQuantRegion::PARAM_END_OFFSET, 50.0);
    std::vector<double> b = kQuantRegionShirleyData;
    ASSERT_TRUE(extrap.ExtrapShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, 0, 30, 280.0, 0.5));
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_NEAR(b[i], 80.0, 1e-3) << "the fitted flat tail lowered by g = 80";
    double pb, pc, pd, pt;
    extrap.GetCrossSection(pb, pc, pd, pt);
    // The last 3 eV begin at 295 - 3 = 292, and the stored abscissa is one channel below that.
    EXPECT_EQ(pd, 291.5) << "D is the abscissa where the tail begins";
    // C is limited to 0 .. 25.
    extrap.SetCrossSection(3.0, 40.0, 0.0, 0.0);
    extrap.ExtrapShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, 0, 30, 280.0, 0.5);
    extrap.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc, 25.0);
    // A region of one channel is refused, after D is reset and C limited.
    extrap.SetCrossSection(3.0, -4.0, 7.0, 0.0);
    b = kQuantRegionShirleyData;
    EXPECT_FALSE(extrap.ExtrapShirleyBackground(b.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, 5, 5, 280.0, 0.5));
    EXPECT_EQ(b, kQuantRegionShirleyData);
    extrap.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pc, 0.0);
    EXPECT_EQ(pd, 0.0);

    // L Shirley with D = 0 and start offset 0: the line from y1r to y2r lowered by g.
    CQuantRegion lsh = MakeRegion(CQuantRegion::BG_L_SHIRLEY, 280.0, 295.0);
    // D = 0 selects the sloping base and any other value a level one. B and C are outputs here and
    // receive the lowered end levels.
    lsh.SetCrossSection(0, 0, 0, 0);
    lsh.SetParameter(CQuantRegion::PARAM_END_OFFSET, 10.0);
    std::vector<double> l = kQuantRegionShirleyData;
    // g is 10 % of the last end, 0.1 * 160 = 16, and is taken from both ends alike: 84 and 144
    // remain.
    ASSERT_TRUE(lsh.LShirleyBackground(l.data(), kQuantRegionShirleyData.data(), 31, 100.0, 160.0, 0, 30, 280.0, 0.5));
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(l[static_cast<std::size_t>(i)], 100.0 + 2.0 * i - 16.0, 1e-9);
    lsh.GetCrossSection(pb, pc, pd, pt);
    EXPECT_EQ(pb, 100.0 - 16.0);
    EXPECT_EQ(pc, 160.0 - 16.0);
}

// Extrap and L Shirley with a step, a shift by T0 and offsets, against
// tests/tools/shirley_variants_reference.py.
TEST(QuantRegionShirley, ExtrapShirleyAgreesWithNumpy)
{
    const std::vector<double> falling(kQuantRegionShirleyData.rbegin(), kQuantRegionShirleyData.rend());
    // The last number before the expected values is what D must hold after the call. In the first
    // case the tail ends near 95, which is 100 lowered by the 5 % end offset; in the second the
    // start is lowered by 10 %, from 160 to about 144.
    struct Case {
        const char* name;
        double b, c, t0, start_offset, end_offset;
        double tail_start;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // A line fitted over the last 3 eV; 4 passes meet the scale test.
        {"fitted tail, shifted up", 3.0, 10.0, 0.5, 0.0, 5.0, 291.5,
         {
          159.999982196, 159.999942258, 159.999853417, 159.999671364, 159.999334071, 159.998761832,
          159.997858027, 159.996517867, 159.994596567, 159.988562982, 159.915028262, 159.235985617,
          155.731164923, 145.483212964, 128.063622935, 110.541755165, 100.068706907, 96.3490618553,
          95.510715633, 95.3101608825, 95.1847829822, 95.062037014, 95.0000389001, 95.0000324385,
          95.000025977, 95.0000195154, 95.0000130538, 95.0000065923, 95.0000001307, 94.9999936692,
          94.9999872076}},
        // Two points in the last 0.4 eV: a constant tail; shifted down.
        {"constant tail, shifted down", 0.4, 25.0, -1.0, 10.0, 0.0, 295.0,
         {
          143.747082157, 143.747082157, 143.747082157, 143.747082157, 143.492126402, 143.233004001,
          142.969533301, 142.701532654, 142.428820435, 142.151215519, 141.868542667, 141.580612839,
          141.285159178, 140.943024218, 140.222687799, 137.758254335, 131.150629108, 120.176943491,
          109.242554344, 102.760833515, 100.508296096, 100.056350364, 100.003932456, 100.000210143,
          100.000011515, 100.000000634, 100.000000028, 100.000000001, 100, 100, 100}},
    };
    // T0 shifts the step along the abscissa. At 0.5 eV per channel, 0.5 is one whole channel and
    // -1.0 is two in the other direction.
    for (const Case& c : cases) {
        CQuantRegion extrap = MakeRegion(CQuantRegion::BG_EXTRAP_SHIRLEY, 280.0, 295.0);
        extrap.SetCrossSection(c.b, c.c, 0.0, c.t0);
        extrap.SetParameter(CQuantRegion::PARAM_START_OFFSET, c.start_offset);
        extrap.SetParameter(CQuantRegion::PARAM_END_OFFSET, c.end_offset);
        std::vector<double> b = falling;
        ASSERT_TRUE(extrap.ExtrapShirleyBackground(b.data(), falling.data(), 31, 160.0, 100.0, 0, 30, 280.0, 0.5));
        ExpectCloseToReference(b, c.expected, c.name);
        double pb, pc, pd, pt;
        extrap.GetCrossSection(pb, pc, pd, pt);
        // An exact comparison is possible because abscissae of the form 280 + 0.5 j have no
        // rounding error.
        EXPECT_EQ(pd, c.tail_start) << c.name;
    }
}

TEST(QuantRegionShirley, LShirleyAgreesWithNumpy)
{
    const std::vector<double> falling(kQuantRegionShirleyData.rbegin(), kQuantRegionShirleyData.rend());
    // The stored levels follow from the offsets. In the first case g is 5 % of 100, so 160 and 100
    // become 155 and 95. In the second g is 0 and the start offset gives a step of 20 % of 100, so
    // B holds 80 while C keeps 160; the background itself starts at 80 + 20 = 100.
    struct Case {
        const char* name;
        const std::vector<double>& data;
        double y1r, y2r, d, t0, start_offset, end_offset;
        double stored_b, stored_c;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // D not 0: the step stands on the level y2r.
        {"falling, level base", falling, 160.0, 100.0, 1.0, 0.7, 0.0, 5.0, 155.0, 95.0,
         {
          154.999999898, 154.999999667, 154.999999111, 154.999997946, 154.999995758, 154.999992552,
          154.999985336, 154.99997265, 154.997435756, 154.943800772, 154.414330644, 151.569787714,
          142.830914503, 127.072265989, 110.247438278, 99.7002912605, 95.8847899106, 95.0993879566,
          95.0069737016, 95.0003724993, 95.0000204067, 95.0000011265, 95.0000000504, 95.0000000017, 95, 95,
          95, 95, 95, 95, 95}},
        // D = 0: the base is the line, the step height the start offset's share.
        {"rising, sloping base", kQuantRegionShirleyData, 100.0, 160.0, 0.0, -1.2, 20.0, 0.0, 80.0, 160.0,
         {
          99.9999999542, 102.666666621, 105.333333288, 107.989004839, 110.626426787, 113.245724629,
          115.847023019, 118.430445746, 120.996115739, 123.544155326, 126.074690752, 128.587935493,
          131.085761488, 133.591864369, 136.108362167, 137.849512484, 137.556225333, 135.30364569,
          133.238076421, 133.154761592, 134.778705795, 137.088833956, 139.554152059, 142.051605254,
          144.567202897, 147.100327649, 149.651100011, 152.219645309, 154.806087569, 157.410551496,
          160.033162657}},
    };
    for (const Case& c : cases) {
        CQuantRegion lsh = MakeRegion(CQuantRegion::BG_L_SHIRLEY, 280.0, 295.0);
        // The shifts of 0.7 and -1.2 eV are 1.4 and 2.4 channels, so the step has to be evaluated
        // between channels. The zeros for B and C are placeholders that the call overwrites.
        lsh.SetCrossSection(0.0, 0.0, c.d, c.t0);
        lsh.SetParameter(CQuantRegion::PARAM_START_OFFSET, c.start_offset);
        lsh.SetParameter(CQuantRegion::PARAM_END_OFFSET, c.end_offset);
        std::vector<double> b = c.data;
        // The ends are passed in, not read from the scan, so y1r and y2r must fit the direction of
        // the data in each case.
        ASSERT_TRUE(lsh.LShirleyBackground(b.data(), c.data.data(), 31, c.y1r, c.y2r, 0, 30, 280.0, 0.5));
        ExpectCloseToReference(b, c.expected, c.name);
        double pb, pc, pd, pt;
        lsh.GetCrossSection(pb, pc, pd, pt);
        EXPECT_NEAR(pb, c.stored_b, 1e-12) << c.name;
        EXPECT_NEAR(pc, c.stored_c, 1e-12) << c.name;
    }
}

TEST(QuantRegionShirley, AnalyticAndKappaStages)
{
    // Analytic Shirley with B = C = D = T0 = 0 is a plain Shirley step from y2
    // at the last channel; the step factor cancels.
    for (double step : {0.5, 2.0}) {
        CQuantRegion r = MakeRegion(CQuantRegion::BG_ANALYTIC_SHIRLEY, 0.0, 1.0);
        r.SetCrossSection(0, 0, 0, 0);
        // The stage refines a background that already exists: the array holds the first stage,
        // here a constant 100, and the net signal is the data minus that. Filling it with the data
        // would leave no net signal.
        std::vector<double> b(kQuantRegionShirleyData.size(), 100.0);
        ASSERT_TRUE(r.AnalyticShirleyStage(b.data(), kQuantRegionShirleyData.data(), step, 100.0, 160.0, 0, 30));
        EXPECT_EQ(b[30], 160.0);
        EXPECT_EQ(b[0], 100.0) << "the first channel keeps the first stage";
        for (std::size_t i = 1; i < b.size(); ++i)
            EXPECT_TRUE(std::isfinite(b[i]));
        // One comparison of the two step widths is enough, so it is made only in the first turn.
        // The twin starts from its own first stage of 100, because b has already been overwritten.
        // Its step is four times as wide, which scales the partial sums and the total alike.
        if (step == 0.5) {
            std::vector<double> other(kQuantRegionShirleyData.size(), 100.0);
            CQuantRegion twin = r;
            twin.AnalyticShirleyStage(other.data(), kQuantRegionShirleyData.data(), 2.0, 100.0, 160.0, 0, 30);
            for (std::size_t i = 0; i < b.size(); ++i)
                EXPECT_NEAR(other[i], b[i], 1e-9);
        }
    }
    // No net area: the stage fails.
    CQuantRegion r = MakeRegion(CQuantRegion::BG_KAPPA_SHIRLEY, 0.0, 1.0);
    // The first stage equals the data, so the net signal is zero in every channel and there is no
    // area A to divide by.
    std::vector<double> flat = kQuantRegionShirleyData;
    EXPECT_FALSE(r.KappaShirleyStage(flat.data(), kQuantRegionShirleyData.data(), 0.5, 100.0, 160.0, 0, 30));
    // The kappa stage writes T0 = B (y1 - y2) / A.
    r.SetCrossSection(1.0, 0.0, 0.0, 0.0);
    // A constant first stage of 100 leaves the peak and the raised high side as a positive net
    // area, so A is above zero.
    std::vector<double> b(kQuantRegionShirleyData.size(), 100.0);
    ASSERT_TRUE(r.KappaShirleyStage(b.data(), kQuantRegionShirleyData.data(), 0.5, 100.0, 160.0, 0, 30));
    // With B = 1 and y1 - y2 = 100 - 160 = -60, a positive A makes T0 negative. The region's T0 is
    // thus a result of the stage, and the 0 set before the call is lost.
    EXPECT_LT(r.GetT0(), 0.0);
    // The first channel takes the value of the second, unlike in the analytic stage, where it
    // keeps the first stage.
    EXPECT_EQ(b[0], b[1]);
}
