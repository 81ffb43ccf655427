// The block's background array and region quantification: what the block
// does around its regions' passes, the concentrations over its regions, and
// its region operations.
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include "fit/Component.h"
#include "elements/ElementLibraries.h"
#include "processing/BlockPeakRegions.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The area under a Gaussian is height * sigma * sqrt(2 pi), which gives the tests exact areas to
// compare with.
constexpr double kPi = 3.14159265358979323846;

std::size_t At(int i)
{
    return static_cast<std::size_t>(i);
}

double Gauss(double x, double centre, double sigma, double height)
{
    const double u = (x - centre) / sigma;
    return height * std::exp(-0.5 * u * u);
}

// A regular block of n channels from x0 with the given values, dwell time 1.
void VamasBlockRegionsFill(CVamasBlock& block, double x0, double step, const std::vector<double>& y)
{
    vamas_test::FillCounts(block, x0, step, y);
}

// The background type is given as a plain number, so tests can name any type; 22, for example,
// reads back as BG_SMOOTH.
CQuantRegion VamasBlockRegionsRegion(int type, double start, double end, double rsf = 1.0)
{
    CQuantRegion r(type);
    r.SetParameter(CQuantRegion::PARAM_START, start);
    r.SetParameter(CQuantRegion::PARAM_END, end);
    r.SetParameter(CQuantRegion::PARAM_RSF, rsf);
    r.SetAverageWidthMode(0);
    return r;
}

// An empty vector stands for "no background array yet", which some tests use to show that an
// operation created one.
std::vector<double> VamasBlockRegionsBackground(const CVamasBlock& block)
{
    int n = 0;
    const double* b = nullptr;
    if (!block.GetBackgroundArray(n, b))
        return {};
    return std::vector<double>(b, b + n);
}

// Three Gaussians (sigma 1) on a line, 0.05 eV from 500 eV.
std::vector<double> ThreePeaks()
{
    // The 1201 channels reach from 500 to 560 eV, with the peaks at channels 300, 600 and 900. A
    // straight line drawn between points clear of the peaks is the true background, so areas and
    // levels are known exactly.
    std::vector<double> y;
    for (int i = 0; i < 1201; ++i) {
        const double x = 500.0 + 0.05 * i;
        y.push_back(200.0 + 0.5 * (x - 500.0) + Gauss(x, 515.0, 1.0, 1000.0) + Gauss(x, 530.0, 1.0, 2000.0) +
                    Gauss(x, 545.0, 1.0, 600.0));
    }
    return y;
}

}  // namespace

TEST(VamasBlockBackgrounds, WithoutRegionsTheBackgroundIsTheData)
{
    CVamasBlock block;
    const std::vector<double> y = ThreePeaks();
    VamasBlockRegionsFill(block, 500.0, 0.05, y);
    EXPECT_EQ(CalculateBackground(block), 1);
    EXPECT_EQ(VamasBlockRegionsBackground(block), y);
    // An irregular block too.
    CVamasBlock irregular;
    // Variable 0 holds the abscissa 0 to 40 and variable 1 the counts 3 to 7. The background has
    // to follow the active variable, so a copy of variable 0 would be noticed.
    irregular.SetNumberOfCorrespondingVariables(2);
    irregular.InitialiseOrdinates(5);
    double* values = nullptr;
    int n = 0;
    irregular.GetOrdinateArray(0, n, values);
    for (int i = 0; i < 5; ++i)
        values[i] = 10.0 * i;
    irregular.GetOrdinateArray(1, n, values);
    for (int i = 0; i < 5; ++i)
        values[i] = 3.0 + i;
    irregular.SetAbscissaVariableIndex(0);
    irregular.SetActiveVariableIndex(1);
    irregular.SetAbscissaFromVariable(1);
    EXPECT_EQ(CalculateBackground(irregular), 1);
    EXPECT_EQ(VamasBlockRegionsBackground(irregular), (std::vector<double>{3, 4, 5, 6, 7}));
}

// A locked region freezes the whole background array and not just its own channels. The array is
// made from the data when there is none, and left alone when there is one.
TEST(VamasBlockBackgrounds, LockKeepsTheStoredBackground)
{
    CVamasBlock block;
    const std::vector<double> y = ThreePeaks();
    VamasBlockRegionsFill(block, 500.0, 0.05, y);
    block.AddRegion(VamasBlockRegionsRegion(74, 510.0, 520.0));
    ASSERT_EQ(CalculateBackground(block), 1);
    EXPECT_EQ(VamasBlockRegionsBackground(block), y) << "every region Lock and no array: a copy of the data";
    block.AddRegion(VamasBlockRegionsRegion(1, 525.0, 535.0));
    // A recognisable constant that no computation on these data would give. It must survive the
    // next call even in the second region, which isn't locked itself.
    block.m_background->assign(y.size(), 7.0);
    ASSERT_EQ(CalculateBackground(block), 1);
    EXPECT_EQ(VamasBlockRegionsBackground(block), std::vector<double>(y.size(), 7.0));
}

// Two equal peaks stand on a flat 1000 and the region covers just the first. The filter may work
// over the whole spectrum, but outside the regions the data must be put back.
TEST(VamasBlockBackgrounds, DefaultRegionClipsPeaksAndRestoresOutsideRegions)
{
    CVamasBlock block;
    std::vector<double> y;
    for (int i = 0; i < 400; ++i)
        y.push_back(1000.0 + Gauss(i, 200.0, 3.0, 20000.0) + Gauss(i, 330.0, 3.0, 20000.0));
    VamasBlockRegionsFill(block, 0.0, 1.0, y);
    block.AddRegion(VamasBlockRegionsRegion(16, 150.0, 250.0));
    ASSERT_EQ(CalculateBackground(block), 1);
    const std::vector<double> b = VamasBlockRegionsBackground(block);
    EXPECT_LT(b[200], 1500.0) << "the peak inside the region is clipped away";
    // The data are about 21000 here, at the top of the second peak, so a background that had been
    // clipped without being restored would be far lower.
    EXPECT_EQ(b[330], y[330]) << "channels outside every region keep the data";
    EXPECT_EQ(b[100], y[100]);
}

TEST(VamasBlockBackgrounds, SmoothRegionTakesThePeakRegionEstimate)
{
    std::vector<double> y;
    for (int i = 0; i < 400; ++i)
        y.push_back(1000.0 + Gauss(i, 200.0, 3.0, 20000.0) + Gauss(i, 330.0, 3.0, 20000.0));
    CVamasBlock reference;
    VamasBlockRegionsFill(reference, 0.0, 1.0, y);
    // Gives the estimate to compare with, computed on a separate block so that the peak search
    // can't influence the block under test.
    ASSERT_EQ(FindPeakRegions(reference, CElementLibraries(), 1), 1);
    const std::vector<double> estimate = VamasBlockRegionsBackground(reference);
    // Makes sure the estimate really removes the peak outside the region. Otherwise the comparison
    // of all channels below couldn't tell the estimate from the data.
    ASSERT_LT(estimate[330], 2000.0);

    CVamasBlock block;
    VamasBlockRegionsFill(block, 0.0, 1.0, y);
    block.AddRegion(VamasBlockRegionsRegion(22, 150.0, 250.0));
    ASSERT_EQ(CalculateBackground(block), 1);
    EXPECT_EQ(VamasBlockRegionsBackground(block), estimate) << "without an automatic region the estimate covers every channel";
    EXPECT_EQ(block.GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_SMOOTH);
    double* values = nullptr;
    int n = 0;
    block.GetOrdinateArray(0, n, values);
    EXPECT_EQ(std::vector<double>(values, values + n), y) << "the data stay as they were";

    // A "Default" region after it: the estimate inside, the data outside.
    block.AddRegion(VamasBlockRegionsRegion(16, 300.0, 310.0));
    // With a "Default" region present the channels outside the regions go back to the data, so
    // channel 330 changes from the estimate to the peak itself.
    ASSERT_EQ(CalculateBackground(block), 1);
    std::vector<double> b = VamasBlockRegionsBackground(block);
    EXPECT_EQ(b[200], estimate[200]);
    EXPECT_EQ(b[330], y[330]);
    // A "Default" region first selects the clipping filter instead.
    CVamasBlock clipped;
    VamasBlockRegionsFill(clipped, 0.0, 1.0, y);
    // The same kinds of region in the opposite order. The first of them decides how the background
    // is estimated, so the order in which regions are added matters.
    clipped.AddRegion(VamasBlockRegionsRegion(16, 300.0, 310.0));
    clipped.AddRegion(VamasBlockRegionsRegion(22, 150.0, 250.0));
    ASSERT_EQ(CalculateBackground(clipped), 1);
    b = VamasBlockRegionsBackground(clipped);
    EXPECT_NE(b[200], estimate[200]);
    EXPECT_LT(b[200], 1500.0);
}

TEST(VamasBlockBackgrounds, BackgroundPerCycleTimeAtTheEndOfTheSecondRegion)
{
    // A profile of 20 cycles: counts 100 + i in variable 1, cycle etch
    // time 2 s in variable 4, collection time 5 s in variable 8 when present.
    const auto profile = [](int variables) {
        // Captures nothing and returns a new block for a given number of variables, so the cases
        // differ just in which cycle-time variables exist.
        CVamasBlock block;
        block.SetNumberOfCorrespondingVariables(variables);
        block.InitialiseOrdinates(20);
        for (int k = 0; k < variables; ++k) {
            double* v = nullptr;
            int n = 0;
            block.GetOrdinateArray(k, n, v);
            for (int i = 0; i < n; ++i)
                v[i] = k == 1 ? 100.0 + i : (k == 4 ? 2.0 : 5.0);
        }
        block.SetActiveVariableIndex(1);
        block.SetAbscissaStart(0.0);
        block.SetAbscissaIncrement(1.0);
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(1.0);
        return block;
    };
    CVamasBlock block = profile(5);
    // Two results mean "no value": 0 when there is no background array, and -1 when a region or a
    // usable cycle time is lacking.
    EXPECT_EQ(GetBackgroundPerCycleTime(block), 0.0) << "no background yet";
    block.AddRegion(VamasBlockRegionsRegion(1, 2.0, 6.0));
    CalculateBackground(block);
    EXPECT_EQ(GetBackgroundPerCycleTime(block), -1.0) << "one region";
    block.AddRegion(VamasBlockRegionsRegion(1, 10.0, 15.0));
    CalculateBackground(block);
    EXPECT_EQ(block.GetRegion(1)->GetEndIndex(), 15.0);
    // The time is taken from variable 4, and the background at the end index 15 meets the data
    // there: 100 + 15 = 115, over 2 s.
    EXPECT_DOUBLE_EQ(GetBackgroundPerCycleTime(block), 115.0 / 2.0);

    CVamasBlock collected = profile(9);
    collected.AddRegion(VamasBlockRegionsRegion(1, 2.0, 6.0));
    collected.AddRegion(VamasBlockRegionsRegion(1, 10.0, 15.0));
    CalculateBackground(collected);
    EXPECT_DOUBLE_EQ(GetBackgroundPerCycleTime(collected), 115.0 / 5.0) << "collection time before etch time";
    double* v = nullptr;
    int n = 0;
    collected.GetOrdinateArray(8, n, v);
    // Zero is put at channel 15 because the time is read at the end of the second region, not as
    // one value for the whole profile.
    v[15] = 0.0;
    EXPECT_EQ(GetBackgroundPerCycleTime(collected), -1.0) << "no division by a zero cycle time";

    // Four variables end at index 3, so neither variable 4 nor variable 8 exists. The array
    // pointer must then come back null, and the division isn't attempted.
    CVamasBlock plain = profile(4);
    plain.AddRegion(VamasBlockRegionsRegion(1, 2.0, 6.0));
    plain.AddRegion(VamasBlockRegionsRegion(1, 10.0, 15.0));
    CalculateBackground(plain);
    const double* cycle = nullptr;
    EXPECT_EQ(plain.GetCycleTimeArray(n, cycle), 0);
    EXPECT_EQ(cycle, nullptr);
    EXPECT_EQ(GetBackgroundPerCycleTime(plain), -1.0);
}

// One region lying beyond the last energy, 560 eV, makes the call return 0 without stopping it. A
// result of 0 therefore doesn't mean that the background array is unusable.
TEST(VamasBlockBackgrounds, RegionPassesAndFailures)
{
    CVamasBlock block;
    const std::vector<double> y = ThreePeaks();
    VamasBlockRegionsFill(block, 500.0, 0.05, y);
    block.AddRegion(VamasBlockRegionsRegion(1, 510.0, 520.0));
    block.AddRegion(VamasBlockRegionsRegion(1, 700.0, 720.0));  // beyond the data: this region fails
    block.AddRegion(VamasBlockRegionsRegion(2, 525.0, 535.0));
    EXPECT_EQ(CalculateBackground(block), 0);
    const std::vector<double> b = VamasBlockRegionsBackground(block);
    EXPECT_NE(b[At(300)], y[300]) << "the regions after a failing one are still computed";
    // Channel 300 is the top of the peak at 515 eV, where the data reach about 1207.5; the line
    // underneath is 200 + 0.5 * 15 = 207.5.
    EXPECT_NEAR(b[At(300)], 200.0 + 0.5 * 15.0, 0.5);
    EXPECT_LT(b[At(600)], y[600]);
}

TEST(VamasBlockBackgrounds, LookUps)
{
    CVamasBlock block;
    VamasBlockRegionsFill(block, 10.0, 2.0, {1, 3, 5, 7, 9});
    // Without regions the background equals the data, so the look-ups can be checked against 1, 3,
    // 5, 7, 9 at energies 10 to 18.
    ASSERT_EQ(CalculateBackground(block), 1);
    // Halfway between 12 and 14, so halfway between 3 and 5.
    EXPECT_DOUBLE_EQ(block.GetBackgroundAt(13.0), 4.0);
    EXPECT_DOUBLE_EQ(block.GetBackgroundAt(20.0), 11.0) << "extrapolated from the last pair";
    // Takes the value of channel 14 without interpolating. Far outside the data this look-up gives
    // 0, where the interpolating one would go on along the last slope.
    EXPECT_EQ(block.GetBackgroundAtNearestChannel(13.9), 5.0);
    EXPECT_EQ(block.GetBackgroundAtNearestChannel(100.0), 0.0);
    CVamasBlock single;
    VamasBlockRegionsFill(single, 10.0, 2.0, {4});
    CalculateBackground(single);
    // A single channel has no pair to take a slope from, so its value holds at any energy.
    EXPECT_EQ(single.GetBackgroundAt(30.0), 4.0);
    // Tagged backgrounds of untagged regions: the data minimum everywhere.
    block.AddRegion(VamasBlockRegionsRegion(2, 11.0, 17.0));
    // The array from the earlier call is replaced: the tagged pass fills it with the smallest
    // count, 1, even inside the untagged region.
    EXPECT_EQ(CalculateTaggedBackgrounds(block, 0), 1);
    EXPECT_EQ(VamasBlockRegionsBackground(block), std::vector<double>(5, 1.0));
}

TEST(VamasBlockQuantification, PercentConcentrations)
{
    CScopedSettings settings;
    CVamasBlock block;
    VamasBlockRegionsFill(block, 500.0, 0.05, ThreePeaks());
    // The limits lie 6 sigma from each centre. The tails there are negligible, so the straight
    // background is right and the full Gaussian area is measured.
    struct Case {
        double start, end, rsf, height;
    } cases[] = {{509.0, 521.0, 1.0, 1000.0}, {524.0, 536.0, 2.93, 2000.0}, {539.0, 551.0, 0.78, 600.0}};
    double total = 0.0;
    for (const Case& c : cases) {
        block.AddRegion(VamasBlockRegionsRegion(1, c.start, c.end, c.rsf));
        // Concentrations are shares of area over RSF. In units of sqrt(2 pi) the terms are 1000,
        // 2000 / 2.93 = 682.6 and 600 / 0.78 = 769.2, so the first region holds about 40.8 %.
        total += c.height * std::sqrt(2.0 * kPi) / c.rsf;
    }
    ASSERT_EQ(RecalculateRegionResults(block), 1);
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        const double area = c.height * std::sqrt(2.0 * kPi);
        EXPECT_NEAR(block.GetRegion(i)->GetArea(), area, 1e-5 * area);
        EXPECT_NEAR(block.GetRegion(i)->GetConcentration(), 100.0 * (area / c.rsf) / total, 1e-4);
    }
    // A region with RSF 0 adds nothing and shows 0 %.
    block.GetRegion(2)->SetParameter(CQuantRegion::PARAM_RSF, 0.0);
    // The RSF doesn't enter the background, so it is enough to repeat the areas and
    // concentrations. The remaining two regions must again add up to 100.
    CalculateRegionAreas(block);
    EXPECT_EQ(block.GetRegion(2)->GetConcentration(), 0.0);
    EXPECT_NEAR(block.GetRegion(0)->GetConcentration() + block.GetRegion(1)->GetConcentration(), 100.0, 1e-9);
    // Without an application object nothing is computed.
    CVamasBlock orphan;
    EXPECT_EQ(CalculateRegionAreas(orphan), 0);
}

TEST(VamasBlockQuantification, ClippingTransmissionAndDwell)
{
    CScopedSettings settings;
    CVamasBlock block;
    std::vector<double> y = ThreePeaks();
    VamasBlockRegionsFill(block, 500.0, 0.05, y);
    block.AddRegion(VamasBlockRegionsRegion(1, 509.0, 521.0));
    block.AddRegion(VamasBlockRegionsRegion(18, 552.0, 558.0));  // Max: a level above the rising line, a negative area
    ASSERT_EQ(RecalculateRegionResults(block), 1);
    // These point to the block's own regions, so they show the new concentrations after the later
    // calculation without being fetched again.
    const CQuantRegion* positive = block.GetRegion(0);
    const CQuantRegion* negative = block.GetRegion(1);
    ASSERT_LT(negative->GetArea(), 0.0);
    // A negative area lowers the total: areas of 100 and -20 would give 125 % and -25 %. With
    // clipping the negative one counts as zero, which leaves 0 % and 100 %.
    EXPECT_LT(negative->GetConcentration(), 0.0) << "without clipping it lowers the total";
    EXPECT_GT(positive->GetConcentration(), 100.0);
    settings.m_clip_concentration = true;
    CalculateRegionAreas(block);
    EXPECT_EQ(negative->GetConcentration(), 0.0);
    EXPECT_DOUBLE_EQ(positive->GetConcentration(), 100.0);
    settings.m_clip_concentration = false;

    // A transmission variable in last place divides the areas, unless the
    // history says the data are already intensity-calibrated.
    CVamasBlock withtr;
    VamasBlockRegionsFill(withtr, 500.0, 0.05, y);
    withtr.SetNumberOfCorrespondingVariables(2);
    // The ordinates are laid out anew for two variables, so the spectrum has to be written in
    // again after this.
    withtr.InitialiseOrdinates(static_cast<int>(y.size()));
    double* v = nullptr;
    int n = 0;
    withtr.GetOrdinateArray(0, n, v);
    std::copy(y.begin(), y.end(), v);
    withtr.GetOrdinateArray(1, n, v);
    std::fill(v, v + n, 4.0);
    withtr.SetTransmissionIndex(1);
    withtr.AddRegion(VamasBlockRegionsRegion(1, 509.0, 521.0));
    RecalculateRegionResults(withtr);
    // The flat transmission of 4 divides the area by 4. Once the history says that the data are
    // already corrected, the same region must give four times as much.
    const double corrected = withtr.GetRegion(0)->GetArea();
    withtr.InsertHistoryEntry(0, "InCalib 0 -1");
    CalculateRegionAreas(withtr);
    EXPECT_NEAR(withtr.GetRegion(0)->GetArea(), 4.0 * corrected, 1e-9 * corrected);

    // An irregular SIMS profile in nm with dwell 1 is quantified with 1e7.
    CVamasBlock sims;
    sims.SetNumberOfCorrespondingVariables(2);
    sims.InitialiseOrdinates(50);
    sims.GetOrdinateArray(0, n, v);
    for (int i = 0; i < 50; ++i)
        v[i] = i;
    sims.GetOrdinateArray(1, n, v);
    // The peak is 1e7 high, so the factor cancels and 3 * sqrt(2 pi), about 7.52, is left. Without
    // it the area would be ten million times larger.
    for (int i = 0; i < 50; ++i)
        v[i] = 100.0 + Gauss(i, 25.0, 3.0, 1e7);
    sims.SetAbscissaVariableIndex(0);
    sims.SetActiveVariableIndex(1);
    sims.SetAbscissaFromVariable(1);
    sims.SetTechnique(7);
    sims.SetAbscissaUnits(kUnitsNm);
    sims.SetNumberOfScans(1);
    sims.SetSignalCollectionTime(1.0);
    sims.AddRegion(VamasBlockRegionsRegion(1, 5.0, 45.0));
    ASSERT_EQ(RecalculateRegionResults(sims), 1);
    EXPECT_NEAR(sims.GetRegion(0)->GetArea(), 3.0 * std::sqrt(2.0 * kPi), 1e-3);
}

TEST(VamasBlockQuantification, RegionOperations)
{
    CScopedSettings settings;
    CVamasBlock block;
    std::vector<double> y(10, 100.0);
    VamasBlockRegionsFill(block, 0.0, 1.0, y);
    // The single whole-spectrum region, computed at once.
    ASSERT_EQ(SetSingleRegion(block, "5, 5, 0, 0"), 1);
    ASSERT_EQ(block.GetNumberOfRegions(), 1);
    const CQuantRegion* single = block.GetRegion(0);
    EXPECT_EQ(single->GetName(), "Single Region");
    EXPECT_EQ(single->GetBackgroundType(), CQuantRegion::BG_CURVED);
    // The ten channels run from 0 to 9, so the region stops one channel short of both ends.
    EXPECT_EQ(single->GetStart(), 1.0);
    EXPECT_EQ(single->GetEnd(), 8.0);
    // No background calculation is called in this test, so the array can just have come from
    // setting the region.
    EXPECT_FALSE(VamasBlockRegionsBackground(block).empty()) << "the backgrounds were recomputed with the change";

    // Components and regions.
    CComponent c;
    // The position limits reach from 0 to 20, wider than the regions below, so that constraining
    // the component has something to cut.
    c.SetParameter(CComponent::PARAM_POSITION, 11.0, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, 1.5, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, 20.0);
    block.GetComponents().push_back(c);
    const CQuantRegion clear = VamasBlockRegionsRegion(1, 2.0, 10.0);
    EXPECT_EQ(IsRegionFreeOfComponents(block, &clear, 0, 1), 0) << "1 eV outside but a FWHM of 1.5 overlaps";
    const CQuantRegion far = VamasBlockRegionsRegion(1, 0.0, 5.0);
    // The component reaches down to 11 - 1.5 = 9.5, well clear of the region's end at 5.
    EXPECT_EQ(IsRegionFreeOfComponents(block, &far, 0, 1), 1);
    const CQuantRegion step = VamasBlockRegionsRegion(36, 0.0, 5.0);
    // For this type the last argument decides: the same region, with the same distance to the
    // component, counts as free or not depending on it.
    EXPECT_EQ(IsRegionFreeOfComponents(block, &step, 0, 0), 0);
    EXPECT_EQ(IsRegionFreeOfComponents(block, &step, 0, 1), 1);
    const CQuantRegion around = VamasBlockRegionsRegion(1, 8.0, 14.0);
    EXPECT_EQ(ConstrainComponentsToRegion(block, &around, 1), 0);
    EXPECT_EQ(block.GetComponent(0)->GetPositionMax(), 20.0) << "check only";
    // Returns 0 although the limits are now cut to the region, because they didn't fit when the
    // call began. The check that follows returns 1, which shows that the cut took effect.
    EXPECT_EQ(ConstrainComponentsToRegion(block, &around, 0), 0);
    EXPECT_EQ(block.GetComponent(0)->GetPositionMin(), 8.0);
    EXPECT_EQ(block.GetComponent(0)->GetPositionMax(), 14.0);
    EXPECT_EQ(ConstrainComponentsToRegion(block, &around, 1), 1);

    // End-point fractions never divide by an empty channel.
    EXPECT_DOUBLE_EQ(GetEndPointOffsetFraction(block, 3.0, 25.0), 0.75);
    double* v = nullptr;
    int n = 0;
    block.GetOrdinateArray(0, n, v);
    v[3] = 0.0;
    EXPECT_EQ(GetEndPointOffsetFraction(block, 3.0, 25.0), 0.0);
    // Energy 30 is outside the spectrum, which gives 0 just as the empty channel does.
    EXPECT_EQ(GetEndPointOffsetFraction(block, 30.0, 25.0), 0.0);

    // Counts over a region's channels; tags set on every region, and recomputed.
    v[3] = 100.0;
    const CQuantRegion counted = VamasBlockRegionsRegion(1, 2.0, 6.0);
    // Both limits are included: the five channels 2 to 6 with 100 counts each.
    EXPECT_EQ(GetRegionCounts(block, &counted), 500.0);
    SetRegionTags(block, "S:N");
    EXPECT_EQ(block.GetRegion(0)->GetTag(), "S:N");
    EXPECT_EQ(block.GetRegion(0)->GetTagValue(), 100.0);
}

// Dragging stores an end-point offset as a percentage of the data, while the handle is read and
// set as a negative number of counts. On a level of 200 a handle at -50 is an offset of 25 %, so
// the background there drops to 150.
TEST(VamasBlockQuantification, DragHandlesThroughTheBlock)
{
    CScopedSettings settings;
    CVamasBlock block;
    VamasBlockRegionsFill(block, 0.0, 1.0, std::vector<double>(60, 200.0));
    block.AddRegion(VamasBlockRegionsRegion(1, 10.0, 40.0));
    CQuantRegion* r = block.GetRegion(0);
    // The press at 10.4 isn't exactly on the start at 10, but it must still take the start handle.
    ASSERT_EQ(SetRegionHandleValue(block, r, -50.0, 10.4), 1);
    EXPECT_DOUBLE_EQ(r->GetStartOffset(), 25.0);
    double value = 0.0;
    ASSERT_EQ(GetRegionHandleValue(block, r, value, 10.0), 1);
    EXPECT_DOUBLE_EQ(value, -50.0);
    EXPECT_NEAR(VamasBlockRegionsBackground(block)[10], 150.0, 1e-9) << "recomputed with the drag";
    // A press on the region's last point takes its end handle.
    ASSERT_EQ(SetRegionHandleValue(block, r, -100.0, 40.0), 1);
    EXPECT_DOUBLE_EQ(r->GetEndOffset(), 50.0);
    ASSERT_EQ(GetRegionHandleValue(block, r, value, 40.0), 1);
    EXPECT_DOUBLE_EQ(value, -100.0);
}

TEST(VamasBlockQuantification, PerturbedLimitsStayWithinTheAmplitude)
{
    CScopedSettings settings;
    CVamasBlock block;
    VamasBlockRegionsFill(block, 0.0, 1.0, std::vector<double>(60, 200.0));
    block.AddRegion(VamasBlockRegionsRegion(1, 10.0, 40.0));
    block.AddRegion(VamasBlockRegionsRegion(1, 42.0, 55.0));
    // Shows that there was no array before, so the 60 values found after the call prove that the
    // move itself recomputed the backgrounds.
    ASSERT_TRUE(VamasBlockRegionsBackground(block).empty());
    EXPECT_EQ(PerturbRegionLimits(block, 2, 2.0), 2);
    EXPECT_EQ(VamasBlockRegionsBackground(block).size(), 60u) << "recomputed with the move";
    EXPECT_NEAR(block.GetRegion(0)->GetStart(), 10.0, 2.0);
    EXPECT_NEAR(block.GetRegion(0)->GetEnd(), 40.0, 2.0);
    // Staying within the amplitude would also hold if nothing had moved, so a real change is asked
    // for as well.
    EXPECT_NE(block.GetRegion(0)->GetStart(), 10.0);
    EXPECT_NEAR(block.GetRegion(1)->GetStart(), 42.0, 2.0);
    const double start = block.GetRegion(1)->GetStart();
    // The result is 2 as before although no limit changes, so it can't be used to tell whether
    // regions were moved.
    EXPECT_EQ(PerturbRegionLimits(block, 1, 2.0), 2) << "other kinds move nothing";
    EXPECT_EQ(block.GetRegion(1)->GetStart(), start);
}

namespace {

// A component of area `area` and FWHM 1.5 at `position` with the given
// line-shape text (the shape itself a Gaussian) and tag.
CComponent VamasBlockRegionsPeak(double position, double area, const std::string& text, const std::string& tag)
{
    CComponent c;
    // Shape and text are set apart from each other: the shape stays a plain Gaussian, while the
    // text may carry extra terms that the background code reads.
    c.m_lineshape.SetFromText("GL(0)", true, false);
    c.m_lineshape_text = text;
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, 1.5, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    c.SetTag(tag);
    return c;
}

}  // namespace

// Both blocks have the same data, region and tag, and they differ just in the K(0.1,0,0) of the
// component's text. Any difference between the backgrounds must then come from that term.
TEST(VamasBlockBackgrounds, KappaStepsOnRegionsTaggedKappa)
{
    CScopedSettings settings;
    std::vector<double> y;
    for (int i = 0; i < 200; ++i)
        y.push_back(100.0 + Gauss(i * 0.1 + 280.0, 290.0, 0.64, 1000.0));
    CVamasBlock plain, kappa;
    for (CVamasBlock* block : {&plain, &kappa}) {
        VamasBlockRegionsFill(*block, 280.0, 0.1, y);
        CQuantRegion r = VamasBlockRegionsRegion(1, 282.0, 298.0);
        r.SetTag("kappa");
        block->AddRegion(r);
    }
    plain.GetComponents().push_back(VamasBlockRegionsPeak(290.0, 1600.0, "GL(0)", "NoTag"));
    kappa.GetComponents().push_back(VamasBlockRegionsPeak(290.0, 1600.0, "GL(0)K(0.1,0,0)", "NoTag"));
    ASSERT_EQ(CalculateBackground(plain), 1);
    ASSERT_EQ(CalculateBackground(kappa), 1);
    const std::vector<double> without = VamasBlockRegionsBackground(plain), with = VamasBlockRegionsBackground(kappa);
    // The peak is at channel 100 and the region spans channels 20 to 180. Channel 170 lies inside
    // it above the peak, 40 inside it below the peak, and 10 outside it.
    EXPECT_EQ(with[170], without[170]) << "no step above the peak";
    EXPECT_GT(with[40], without[40] + 1.0) << "the step below the peak";
    EXPECT_EQ(with[10], without[10]) << "outside the region";
}

// Starts from flat data of 50, so everything above that level is made from the component tagged
// like the region. With 1 as the last argument the spectrum itself is rewritten, not just the
// background.
TEST(VamasBlockBackgrounds, TaggedComponentsMakeBackgroundsAndSpectra)
{
    CScopedSettings settings;
    CVamasBlock block;
    VamasBlockRegionsFill(block, 280.0, 0.1, std::vector<double>(200, 50.0));
    // U 4 Tougaard with the universal cross section: an unscaled loss tail.
    CQuantRegion r = VamasBlockRegionsRegion(10, 281.0, 298.0);
    r.SetCrossSection(2866.0, -1643.0, 0.0, 0.0);
    r.SetTag("O 1s");
    block.AddRegion(r);
    block.GetComponents().push_back(VamasBlockRegionsPeak(292.0, 500.0, "GL(0)", "O 1s"));
    ASSERT_EQ(CalculateTaggedBackgrounds(block, 1), 1);
    double* values = nullptr;
    int n = 0;
    // Read after the call, because the ordinates now hold the made-up spectrum instead of the flat
    // data.
    block.GetOrdinateArray(0, n, values);
    const CComponent& c = block.GetComponents().front();
    // The spectrum holds the component on its own loss tail above the minimum.
    EXPECT_NEAR(values[120] - 50.0, c.GetPeakValue(292.0) + (VamasBlockRegionsBackground(block)[120] - 50.0), 1e-9);
    EXPECT_GT(VamasBlockRegionsBackground(block)[60], 50.0 + 1.0) << "a tail below the peak";
    // Channel 190 is 299 eV, above both the peak and the region's end at 298, so no loss tail
    // reaches it and the minimum is left.
    EXPECT_NEAR(VamasBlockRegionsBackground(block)[190], 50.0, 1e-6);
}

TEST(VamasBlockBackgrounds, BValueFromTaggedComponents)
{
    CScopedSettings settings;
    std::vector<double> y;
    // The peak sits at channel 300, and the channels below it are 40 counts higher than those from
    // the peak upwards. That gives the fitted background a step to account for.
    for (int i = 0; i < 400; ++i)
        y.push_back(80.0 + Gauss(i * 0.1 + 260.0, 290.0, 0.64, 1000.0) + (i < 300 ? 40.0 : 0.0));
    CVamasBlock block;
    VamasBlockRegionsFill(block, 260.0, 0.1, y);
    CQuantRegion r = VamasBlockRegionsRegion(51, 262.0, 298.0);
    r.SetTag("C 1s");
    r.SetCrossSection(5.0, 400.0, 100.0, 0.0);  // B point 5 eV below the end
    block.AddRegion(r);
    block.GetComponents().push_back(VamasBlockRegionsPeak(290.0, 1600.0, "GL(0)", "C 1s"));
    ASSERT_EQ(RecalculateRegionResults(block), 1);
    const CQuantRegion* region = block.GetRegion(0);
    // Copied, because the region is recomputed and its array thrown away below before the results
    // are compared with these.
    const std::vector<double> computed = VamasBlockRegionsBackground(block);
    const double amplitude = region->GetLossSeriesAmplitude();
    EXPECT_GT(region->GetLossSeriesAmplitude(), 0.0);
    EXPECT_TRUE(std::isfinite(region->GetArea()));
    for (double v : VamasBlockRegionsBackground(block))
        EXPECT_TRUE(std::isfinite(v));
    // Tagged "NoTag", the region keeps what the other passes left.
    block.GetRegion(0)->SetTag("NoTag");
    RecalculateRegionResults(block);
    // Without a matching tag the fitted background is gone and the data come back, so nothing of
    // the earlier fit is left over in the array.
    EXPECT_EQ(VamasBlockRegionsBackground(block), y);
    // Without a background array the pass starts from a copy of the data,
    // which is all the other passes leave here.
    block.GetRegion(0)->SetTag("C 1s");
    block.m_background.reset();
    EXPECT_EQ(FitParameterBackgrounds(block), 1);
    ASSERT_NE(block.m_background, nullptr);
    // The pass run by itself gives the same values as the full recalculation, so its result
    // depends on the data and the region and not on the call that came before.
    EXPECT_EQ(VamasBlockRegionsBackground(block), computed);
    EXPECT_EQ(block.GetRegion(0)->GetLossSeriesAmplitude(), amplitude);
    // An array of another length is left alone.
    block.m_background->assign(10, -1.0);
    // The array has 10 values against 400 channels. The call reports 0, and the contents are
    // checked to be unchanged.
    EXPECT_EQ(FitParameterBackgrounds(block), 0);
    EXPECT_EQ(*block.m_background, std::vector<double>(10, -1.0));
}
