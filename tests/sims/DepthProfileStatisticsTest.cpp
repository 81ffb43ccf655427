// Implant and interface statistics against the worked examples and the
// numpy reference of tests/tools/sims_depth_profile_reference.py.
#include "sims/DepthProfileStatistics.h"

#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

SSimsMarkedBox Box(double x1, double x2, double y)
{
    SSimsMarkedBox box;
    box.x1 = x1;
    box.x2 = x2;
    box.y = y;
    return box;
}

// Points come from start + step * i rather than a running sum, so rounding does not build up along
// the profile: Range(0.0, 2.0, 201) ends at exactly 400.
std::vector<double> Range(double start, double step, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(start + step * i);
    return v;
}

}  // namespace

TEST(DepthProfileStatistics, WindowTakesOnePointBeyondEachEdge)
{
    const std::vector<double> x{0, 1, 2, 3, 4};
    int lo = -1, hi = -1;
    // The outer points are taken so that the box edges lie inside the window: 0.5 falls between
    // indices 0 and 1 and gives lo = 0, while 3.5 falls between 3 and 4 and gives hi = 4.
    CDepthProfileStatistics::FindWindow(x.data(), 5, 0.5, 3.5, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    CDepthProfileStatistics::FindWindow(x.data(), 5, 2.5, 1.5, lo, hi);  // reversed box
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    // A box wider than the profile has no points beyond its edges, so the indices stop at the
    // first and last point.
    CDepthProfileStatistics::FindWindow(x.data(), 5, -1.0, 10.0, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
}

TEST(DepthProfileStatistics, GaussianImplantMatchesNumpy)
{
    const std::vector<double> x = Range(0.0, 2.0, 201);
    std::vector<double> y, s;
    for (double d : x) {
        // A Gaussian of height 1e19 at 120 nm with a sigma of 25 nm, on a constant 1e16 that the
        // box's y takes off again.
        y.push_back(1e16 + 1e19 * std::exp(-(d - 120.0) * (d - 120.0) / (2.0 * 25.0 * 25.0)));
        s.push_back(y.back() / 1e15);
    }
    const SImplantStatistics r =
        CDepthProfileStatistics::Implant(x.data(), y.data(), s.data(), 201, Box(10.0, 390.0, 1e16), 1e-7);
    // A point lying exactly on an edge does not count as the one beyond it: 10 nm is index 5 and
    // gives lo = 4, 390 nm is index 195 and gives hi = 196.
    EXPECT_EQ(r.lo, 4);
    EXPECT_EQ(r.hi, 196);
    EXPECT_NEAR(r.areal_density, 62665470374501.008, 62665470374501.008 * 1e-12);
    // The dose of the Gaussian, P S sqrt(2 pi), within the trapezoid's error.
    EXPECT_NEAR(r.areal_density, 62665706865775.0, 62665706865775.0 * 1e-5);
    EXPECT_DOUBLE_EQ(r.peak_depth, 120.0);
    EXPECT_DOUBLE_EQ(r.peak_height, 1e19);
    EXPECT_NEAR(r.decay_e, 23.240345484535371, 1e-9);
    EXPECT_NEAR(r.decay_10, 53.51287306872262, 1e-9);

    const std::string text = CDepthProfileStatistics::FormatImplant(r, true);
    EXPECT_EQ(text,
              "Areal Density 6.267e+13 atoms/cm2,   Background Intensity = 1e+16 atoms/cm3\r\n"
              "Peak Height 1e+19 atoms/cm3, Peak depth 120 nm\r\nDecay Length (1/e):23.24 nm (1/10):53.513 nm");
}

// After the peak of 5 the profile only falls to 3, above both 5/e = 1.84 and 5/10 = 0.5. Neither
// level is crossed, and 0 stands for a decay length that was not found.
TEST(DepthProfileStatistics, ImplantThatNeverDecaysHasNoDecayLengths)
{
    const std::vector<double> x{0, 1, 2, 3}, y{1, 5, 4, 3}, s{1, 5, 4, 3};
    // The last argument turns the depth unit into cm, here 1e-4 for um, where the nm profiles pass
    // 1e-7. It has to agree with the flag given to the formatter, which prints um for false.
    const SImplantStatistics r = CDepthProfileStatistics::Implant(x.data(), y.data(), s.data(), 4, Box(0, 3, 0), 1e-4);
    EXPECT_EQ(r.peak_index, 1);
    EXPECT_EQ(r.decay_e, 0.0);
    EXPECT_EQ(r.decay_10, 0.0);
    // Whole profile: every interval from the first to the last point.
    EXPECT_DOUBLE_EQ(r.areal_density, (3.0 + 4.5 + 3.5) * 1e-4);
    EXPECT_NE(CDepthProfileStatistics::FormatImplant(r, false).find("Peak depth 1 um"), std::string::npos);
}

TEST(DepthProfileStatistics, ErfInterfaceMatchesNumpy)
{
    const std::vector<double> x = Range(0.0, 1.5, 201);
    std::vector<double> y, s;
    for (double d : x) {
        // The signal climbs from 50 to 1000 around 150 nm with a sigma of 12 nm. The density is
        // the same curve times 1e18, so the background of 5e19 is the minimum signal of 50 on the
        // density scale.
        s.push_back(50.0 + 950.0 * (1.0 + std::erf((d - 150.0) / (std::sqrt(2.0) * 12.0))) / 2.0);
        y.push_back(1e18 * s.back());
    }
    const SInterfaceStatistics r =
        CDepthProfileStatistics::Interface(x.data(), y.data(), s.data(), 201, Box(40.0, 260.0, 0.0), 1e-7);
    EXPECT_EQ(r.lo, 26);
    EXPECT_EQ(r.hi, 174);
    EXPECT_EQ(r.imin, 26);
    // Far from the step the erf rounds to exactly 1 and the signal is flat at its maximum. The
    // first of equal values counts, which puts imax at 166 and not at the window's end.
    EXPECT_EQ(r.imax, 166);
    // Each of these is the first point at or past its level, and the depth is interpolated from
    // the point before it. The 16% level is 50 + 0.16 * 950 = 202, crossed between index 92 (138
    // nm) and index 93 (139.5 nm).
    EXPECT_EQ(r.i16, 93);
    EXPECT_EQ(r.i50, 100);
    EXPECT_EQ(r.i84, 108);
    EXPECT_NEAR(r.depth16, 138.06277660909777, 1e-9);
    EXPECT_NEAR(r.depth50, 150.0, 1e-9);
    EXPECT_NEAR(r.depth84, 161.93722339090223, 1e-9);
    // The width is the distance between the 16% and 84% depths. On an erf these lie about one
    // sigma either side of the middle, hence the comparison with 24 nm below.
    EXPECT_NEAR(r.width, 23.874446781804465, 1e-9);
    EXPECT_NEAR(r.width, 24.0, 0.2) << "2 sigma of the erf";
    EXPECT_NEAR(r.areal_density, 1115102242766642.2, 1115102242766642.2 * 1e-12);
    EXPECT_DOUBLE_EQ(r.background, 5e19);
}

TEST(DepthProfileStatistics, StepInterfacesRisingAndFalling)
{
    const std::vector<double> x{0, 1, 2, 3, 4}, rising{0, 0, 10, 10, 10}, falling{10, 10, 10, 0, 0};
    const SInterfaceStatistics up =
        CDepthProfileStatistics::Interface(x.data(), rising.data(), rising.data(), 5, Box(0.5, 3.5, 0), 1e-7);
    EXPECT_EQ(up.imin, 0);
    EXPECT_EQ(up.imax, 2);
    // The whole step lies between indices 1 and 2, so the 16% and 84% levels share an index and
    // only the interpolation separates them: 1 + 0.16 = 1.16 and 1 + 0.84 = 1.84.
    EXPECT_EQ(up.i16, 2);
    EXPECT_EQ(up.i84, 2);
    EXPECT_NEAR(up.depth16, 1.16, 1e-12);
    EXPECT_NEAR(up.depth50, 1.5, 1e-12);
    EXPECT_NEAR(up.depth84, 1.84, 1e-12);
    EXPECT_NEAR(up.width, 0.68, 1e-12);
    EXPECT_EQ(up.areal_density, 0.0) << "the minimum lies at index 0";
    EXPECT_EQ(up.background, 0.0);

    const SInterfaceStatistics down =
        CDepthProfileStatistics::Interface(x.data(), falling.data(), falling.data(), 5, Box(0.5, 3.5, 0), 1e-7);
    // Both ends of the range take the first of equal values: the 0 at index 3 before that at 4,
    // and the 10 at index 0 before those at 1 and 2.
    EXPECT_EQ(down.imin, 3);
    EXPECT_EQ(down.imax, 0);
    // Percentages are counted up from the minimum in either direction, so on a falling edge the
    // 16% depth is the deeper one: 3 - 0.16 = 2.84 against 3 - 0.84 = 2.16. The width stays
    // positive.
    EXPECT_NEAR(down.depth16, 2.84, 1e-12);
    EXPECT_NEAR(down.depth50, 2.5, 1e-12);
    EXPECT_NEAR(down.depth84, 2.16, 1e-12);
    EXPECT_NEAR(down.width, 0.68, 1e-12);
    EXPECT_EQ(CDepthProfileStatistics::FormatInterface(down, true),
              "Interface Areal Density 0 atoms/cm2,   Background Intensity = 0 atoms/cm3\r\n"
              "Interface 16%: 2.84, 50%: 2.5, 84%: 2.16, Width 16:84: 0.68 nm ");
}

TEST(DepthProfileStatistics, CommentEditKeepsEveryLine)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    file.GetBlock(0)->AddCommentLine("first");
    // The preview joins the new text to the existing comment with a line break.
    EXPECT_EQ(CDepthProfileStatistics::CommentPreview(file, 0, "stats"), "first\r\nstats");

    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    CDepthProfileStatistics::ApplyCommentText(file, 0, text);
    std::vector<std::string> lines;
    file.GetBlock(0)->GetCommentLines(lines);
    ASSERT_EQ(lines.size(), 150u);
    EXPECT_EQ(lines[99], "line 99");
    EXPECT_EQ(lines.back(), "line 149");

    text.clear();
    for (int i = 0; i < 120; ++i)
        text += "x\r\n";
    // Text after the last line break is a line of its own, giving 120 + 1 = 121.
    CDepthProfileStatistics::ApplyCommentText(file, 0, text + "rest");
    lines.clear();
    file.GetBlock(0)->GetCommentLines(lines);
    ASSERT_EQ(lines.size(), 121u);
    EXPECT_EQ(lines.back(), "rest");
}

TEST(DepthProfileStatistics, ReadsTheBlockColumnsAndUnits)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    CVamasBlock& b = *file.GetBlock(0);
    b.SetNumberOfCorrespondingVariables(4);
    b.AllocateOrdinates(5);
    // Columns 0, 1 and 3 hold the depth, the density and the signal of the rising step above.
    // Column 2 is all zeros, so reading it as the signal would find no step and no width of 0.68.
    const std::vector<double> cols[4] = {{0, 1, 2, 3, 4}, {0, 0, 10, 10, 10}, {0, 0, 0, 0, 0}, {0, 0, 10, 10, 10}};
    for (int k = 0; k < 4; ++k) {
        int n = 0;
        double* v = nullptr;
        b.GetOrdinateArray(k, n, v);
        // The copy writes straight into the block's own array, which must already hold five
        // points.
        std::copy(cols[k].begin(), cols[k].end(), v);
    }
    b.SetAbscissaUnits(kUnitsNm);
    std::string text;
    ASSERT_TRUE(CDepthProfileStatistics::InterfaceStatistics(file, 0, Box(0.5, 3.5, 0), text));
    EXPECT_NE(text.find("Width 16:84: 0.68 nm "), std::string::npos) << text;
    EXPECT_FALSE(CDepthProfileStatistics::ProfileStatistics(file, 3, Box(0.5, 3.5, 0), text)) << "no block 3";
    // This comes last because it takes away column 3, which the successful call above needs.
    b.SetNumberOfCorrespondingVariables(2);
    EXPECT_FALSE(CDepthProfileStatistics::ProfileStatistics(file, 0, Box(0.5, 3.5, 0), text)) << "no column 3";
}
