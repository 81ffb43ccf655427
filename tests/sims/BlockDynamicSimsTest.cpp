// Dynamic SIMS profile operations on a small synthetic profile block, and
// the strongest library line of an element in an energy window.
#include "elements/ElementLib.h"
#include "quant/QuantRegion.h"
#include "sims/BlockDynamicSims.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A SIMS depth profile of six cycles with nine variables: 1 counts, 2 etch
// time, 3 RSF, 4 cycle etch time, 5 sputter rate, 6 matrix index, 8
// collection time (0 in cycle 2).
CVamasBlock Profile(int variables = 9)
{
    // The outer index is the variable and the inner one the cycle. There are nine rows, so
    // `variables` must not exceed 9.
    const std::vector<std::vector<double>> columns{
        {0, 0, 0, 0, 0, 0},       {10, 20, 30, 40, 50, 60}, {1, 2, 3, 4, 5, 6},
        {7, 7, 7, 7, 7, 7},       {1, 1, 1, 1, 1, 1},       {2, 2, 2, 2, 2, 2},
        {0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0},       {0.5, 0.5, 0.0, 0.5, 0.5, 0.5},
    };
    CVamasBlock b;
    b.SetTechnique(kTechniqueSIMS);
    b.SetNumberOfCorrespondingVariables(variables);
    // Label 6 must match exactly, since recognition as a profile depends on its case. A block of
    // six variables ends at index 5 and never gets it.
    for (int k = 0; k < variables; ++k)
        b.SetCorrespondingVariable(k, k == 6 ? "Matrix Index" : "V" + std::to_string(k), kUnitsDimensionless);
    // The six values per variable must exist before the loop below, because std::copy writes
    // through `v` without looking at `n`.
    b.InitialiseOrdinates(6);
    for (int k = 0; k < variables; ++k) {
        int n = 0;
        double* v = nullptr;
        b.GetOrdinateArray(k, n, v);
        std::copy(columns[static_cast<std::size_t>(k)].begin(), columns[static_cast<std::size_t>(k)].end(), v);
    }
    return b;
}

// A region whose last background pass found channels first..last.
CQuantRegion Channels(double first, double last)
{
    CQuantRegion r;
    r.m_spline_range = {first, last};
    return r;
}

}  // namespace

TEST(BlockDynamicSims, RecognisesProfilesAndTheirCycleTimes)
{
    EXPECT_EQ(Profile().IsDynamicSimsBlock(), 1);
    EXPECT_EQ(Profile(6).IsDynamicSimsBlock(), 0) << "six variables";
    CVamasBlock lower = Profile();
    lower.SetCorrespondingVariable(6, "matrix index", kUnitsDimensionless);
    EXPECT_EQ(lower.IsDynamicSimsBlock(), 0);
    CVamasBlock xps = Profile();
    xps.SetTechnique(kTechniqueXPS);
    EXPECT_EQ(xps.IsDynamicSimsBlock(), 0);

    // The cycle time comes from variable 8 in the nine-variable block and from variable 4 in the
    // five-variable one; their values 0.5 and 1 tell them apart. With four variables neither
    // exists, and the pointer left from the previous call is reset to null.
    int n = 0;
    const double* t = nullptr;
    const CVamasBlock nine = Profile();
    ASSERT_EQ(nine.GetCycleTimeArray(n, t), 1);
    EXPECT_EQ(t[0], 0.5) << "variable 8";
    const CVamasBlock five = Profile(5);
    ASSERT_EQ(five.GetCycleTimeArray(n, t), 1);
    EXPECT_EQ(t[0], 1.0) << "variable 4";
    EXPECT_EQ(Profile(4).GetCycleTimeArray(n, t), 0);
    EXPECT_EQ(t, nullptr);
}

TEST(BlockDynamicSims, SumsAndRatesFromTheRegions)
{
    CVamasBlock b = Profile();
    // The count sum reports missing regions with -1, a value no total of counts can take, while
    // the mean rate reports 0. The sum needs two regions, the mean over the first region only one.
    EXPECT_EQ(SumCountsFromRegionStart(b), -1.0) << "no regions";
    EXPECT_EQ(MeanCountRateInFirstRegion(b), 0.0);
    b.AddRegion(Channels(2.7, 4.2));
    EXPECT_EQ(SumCountsFromRegionStart(b), -1.0) << "one region";
    EXPECT_EQ(IntegrateCountRateOverDepth(b, 2.0, 10.0), -1.0);
    EXPECT_EQ(GetBackgroundAtSecondRegionEnd(b), -1.0);
    // Region 0 covers cycles 2 to 4; cycle 2 has no collection time.
    EXPECT_DOUBLE_EQ(MeanCountRateInFirstRegion(b), (40 / 0.5 + 50 / 0.5) / 2);
    b.AddRegion(Channels(4.0, 5.0));

    // The 30 counts of cycle 2 are included, so a start of 2.7 is cut to 2 and not rounded to 3.
    // The sum runs on to the last cycle, past the region's own end at 4.2.
    EXPECT_DOUBLE_EQ(SumCountsFromRegionStart(b), 30 + 40 + 50 + 60);
    EXPECT_DOUBLE_EQ(SumCycleTimesFromRegionStart(b), 0.0 + 0.5 + 0.5 + 0.5);
    // Cycle 2 has no collection time and drops out of both the sum and the divisor: 300 / 3 = 100,
    // not 300 / 4.
    EXPECT_DOUBLE_EQ(MeanCountRateFromRegionStart(b, &b), (80 + 100 + 120) / 3.0);
    EXPECT_EQ(MeanCountRateFromRegionStart(b, nullptr), 0.0);
    // Depth = rate x etch time; before cycle 2 the depth is 2 x 2.
    EXPECT_DOUBLE_EQ(IntegrateCountRateOverDepth(b, 2.0, 10.0), 30 / 0.5 * 2 + 40 / 0.5 * 2 + 50 / 0.5 * 2);
    EXPECT_EQ(GetBackgroundAtSecondRegionEnd(b), b.GetBackgroundAt(5.0));

    // From the first point the depth before it is 0; another block without
    // regions rates from its first point.
    CVamasBlock first = Profile();
    first.AddRegion(Channels(-3.0, 1.0));
    first.AddRegion(Channels(4.0, 5.0));
    // Cycle 1's 20 counts add nothing, while cycle 2's 30 are divided by 0.5. These figures fit a
    // division by the following cycle's collection time, which is 0 for cycle 1. Each cycle spans
    // a depth of 2 x 1, so the total is 0 + 40 + 120 + 160 + 200 = 520.
    EXPECT_DOUBLE_EQ(IntegrateCountRateOverDepth(first, 2.0, 10.0),
                     0.0 + 10 / 0.5 * 2 + 30 / 0.5 * 2 + 40 / 0.5 * 2 + 50 / 0.5 * 2);
    // The region in b starts at cycle 2, so the 20 and 40 of cycles 0 and 1 show that the start is
    // not taken from b here. The mean is 360 / 5 = 72.
    EXPECT_DOUBLE_EQ(MeanCountRateFromRegionStart(b, &first), (20 + 40 + 80 + 100 + 120) / 5.0);

    // All cycle times of the region zero: no rate.
    CVamasBlock idle = Profile();
    // Cycle 2 is the only one in this region, so no rate is left to average and the divisor would
    // be 0.
    idle.AddRegion(Channels(2.0, 2.0));
    EXPECT_EQ(MeanCountRateInFirstRegion(idle), 0.0);
}

TEST(BlockDynamicSims, CopiesRsfAndSputterRateVariables)
{
    CVamasBlock source = Profile();
    // The source is shorter than the target, which shows how the copy fills the rest: it repeats
    // the last source value.
    source.AllocateOrdinates(3);
    for (int k : {3, 5}) {
        int n = 0;
        double* v = nullptr;
        source.GetOrdinateArray(k, n, v);
        for (int i = 0; i < n; ++i)
            v[i] = 10.0 * k + i;
    }
    CVamasBlock target = Profile();
    target.AllocateOrdinates(5);
    ASSERT_EQ(CopyRsfVariableFrom(target, &source), 1);
    ASSERT_EQ(CopyDSimsVariableFrom(target, 5, &source), 1);
    int n = 0;
    const double* v = nullptr;
    target.GetOrdinateArray(3, n, v);
    EXPECT_EQ(std::vector<double>(v, v + n), (std::vector<double>{30, 31, 32, 32, 32}));
    target.GetOrdinateArray(5, n, v);
    EXPECT_EQ(std::vector<double>(v, v + n), (std::vector<double>{50, 51, 52, 52, 52}));

    // Both blocks have a variable 4, so the refusal depends on the index itself and not on a
    // missing column.
    EXPECT_EQ(CopyDSimsVariableFrom(target, 4, &source), 0);
    EXPECT_EQ(CopyRsfVariableFrom(target, nullptr), 0);
    CVamasBlock narrow = Profile(3);
    EXPECT_EQ(CopyRsfVariableFrom(target, &narrow), 0) << "the source has no variable 3";
    EXPECT_EQ(CopyRsfVariableFrom(narrow, &source), 0) << "the target has none";
}

TEST(BlockDynamicSims, StrongestLineInAnEnergyWindow)
{
    EXPECT_EQ(FindStrongestLineInRange(nullptr, 26, 0.0, 2000.0), "") << "no library";
    auto line = [](const std::string& element, const std::string& name, double energy, double rsf) {
        CElLibEntry e;
        e.m_element = element;
        e.m_name = name;
        e.m_energy = energy;
        e.m_rsf = rsf;
        e.m_kind = 1;
        e.m_source = "Any";
        return e;
    };
    CElementLib lib;
    lib.m_entries = {line("Fe", "Fe 3p", 53.0, 1.0), line("Fe", "Fe 2p3/2:metal", 707.0, 10.0),
                     line("Fe", "Fe 2p1/2", 720.0, 5.0), line("Fe", "Fe 2p", 710.0, 10.0),
                     line("Fe", ":odd", 712.0, 20.0), line("O", "O 1s", 531.0, 2.9)};
    lib.BuildIndex("Any", nullptr);
    EXPECT_EQ(FindStrongestLineInRange(&lib, 26, 700.0, 711.0), "Fe 2p3/2") << "cut at ':', ties keep the first";
    // Widening the window to 720 brings in the entry at 712, whose RSF of 20 beats 10. Cutting at
    // its leading ':' would leave an empty name, the same as the result for no line.
    EXPECT_EQ(FindStrongestLineInRange(&lib, 26, 700.0, 720.0), ":odd") << "a leading ':' stays";
    EXPECT_EQ(FindStrongestLineInRange(&lib, 26, 720.0, 720.0), "Fe 2p1/2") << "both ends included";
    EXPECT_EQ(FindStrongestLineInRange(&lib, 26, 100.0, 500.0), "");
    EXPECT_EQ(FindStrongestLineInRange(&lib, 0, 0.0, 2000.0), "");
    // This window spans the Fe entries too, some with an RSF above 2.9, so the atomic number has
    // to keep them out.
    EXPECT_EQ(FindStrongestLineInRange(&lib, 8, 0.0, 2000.0), "O 1s");
}
