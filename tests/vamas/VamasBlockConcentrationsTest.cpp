/*
 * Checks how a block's components are estimated, counted, ordered, perturbed and turned into
 * percentage concentrations. Two fixtures build a block of 100 channels whose contents are plain
 * enough for the expected numbers to be worked out by hand. The tests change components, regions
 * or settings in place and call the free functions again on the same block, so later expectations
 * rest on the state earlier steps left behind. Both fixtures install an empty set of line shape
 * services and put the former set back afterwards.
 */
#include "fit/Component.h"
#include "fit/LineShapeServices.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// 100 channels from 0 eV in steps of 0.5 eV on a flat background of 10
// counts, one scan of `dwell` seconds.
class BlockEstimateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The setter hands back the services that were in force. Without the restore in TearDown
        // the empty set would carry over into tests run later in the same process.
        m_saved = SetLineShapeServices({});
        settings.m_default_line_shape = "GL(0)";
        b.SetNumberOfCorrespondingVariables(1);
        b.InitialiseOrdinates(100);
        b.SetAbscissaStart(0.0);
        b.SetAbscissaIncrement(0.5);
        b.SetNumberOfScans(1);
        b.SetSignalCollectionTime(1.0);
        // Set directly instead of being calculated from a region, so a residual is simply the data
        // value less 10: a channel of 110 stands 100 above the background.
        b.m_background = std::make_unique<std::vector<double>>(100, 10.0);
        Data().assign(100, 10.0);
    }
    void TearDown() override { SetLineShapeServices(m_saved); }

    std::vector<double> Data()
    {
        int n = 0;
        double* y = nullptr;
        b.GetOrdinateArray(0, n, y);
        return std::vector<double>(y, y + n);
    }
    void SetData(const std::vector<double>& values)
    {
        // The pointer leads into the block's own storage, so the copy below changes the block
        // itself. The size of `values` is not compared with n, so a caller must pass no more than
        // 100 values.
        int n = 0;
        double* y = nullptr;
        b.GetOrdinateArray(0, n, y);
        std::copy(values.begin(), values.end(), y);
    }

    // Members are built in this order and destroyed in reverse, so the settings object exists
    // before the block and outlives it.
    CScopedSettings settings;
    CLineShapeServices m_saved;
    CVamasBlock b;
};

TEST_F(BlockEstimateTest, NarrowPeakTakesTenChannelSpacingsAndTheResidualHeight)
{
    std::vector<double> y(100, 10.0);
    // Channels 49 and 51 stand at exactly half of the residual 100, so the first channels below
    // half are 48 and 52. That width, 4 x 0.5 = 2 eV, is under the minimum of ten spacings, so the
    // minimum is returned.
    y[49] = 60.0;
    y[50] = 110.0;
    y[51] = 60.0;
    SetData(y);
    double fwhm = 0, position = 0, height = 0;
    ASSERT_TRUE(EstimateNewComponent(b, 0.0, 50.0, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 25.0);
    // The spacing is the span of 49.5 eV divided by the 100 channels, 0.495, and not the step of
    // 0.5; ten of them give 4.95.
    EXPECT_DOUBLE_EQ(fwhm, 4.95) << "spacing 49.5 / 100";
    EXPECT_DOUBLE_EQ(height, 100.0);

    // A dip gives a negative height; a wide peak keeps its half-maximum width.
    for (int j = 30; j <= 70; ++j)
        y[j] = 10.0 - 40.0 * (1.0 - std::abs(j - 50) / 20.0);
    // At channels 40 and 60 the residual is -40 x (1 - 10 / 20) = -20, exactly half, which does
    // not count as below half. Channels 39 and 61 do, hence (61 - 39) x 0.5 = 11 eV, more than the
    // minimum of 4.95.
    SetData(y);
    ASSERT_TRUE(EstimateNewComponent(b, 0.0, 50.0, fwhm, position, height));
    EXPECT_DOUBLE_EQ(height, -40.0);
    EXPECT_DOUBLE_EQ(fwhm, 11.0) << "channels 39 and 61 are the first below half";

    // Existing components give their mean width (the newest, last one, excepted).
    b.SetNumberOfComponents(3);
    // The mean (1.2 + 1.6) / 2 = 1.4 replaces the 11 eV read from the data. Component 2 plays the
    // newest one and keeps its default width, which must not enter the mean.
    b.GetComponent(0)->SetParameter(CComponent::PARAM_FWHM, 1.2, 0.0);
    b.GetComponent(1)->SetParameter(CComponent::PARAM_FWHM, 1.6, 0.0);
    ASSERT_TRUE(EstimateNewComponent(b, 0.0, 50.0, fwhm, position, height));
    EXPECT_DOUBLE_EQ(fwhm, 1.4);

    // The residual needs a background; without one the estimate reports failure through its return
    // value.
    b.m_background.reset();
    EXPECT_FALSE(EstimateNewComponent(b, 0.0, 50.0, fwhm, position, height));
}

TEST_F(BlockEstimateTest, ExistingComponentsAreTakenFromTheDataInTheRange)
{
    std::vector<double> y(100, 10.0);
    // The second component is the newest one and stays at its defaults; the first is the one whose
    // peak must be subtracted.
    b.SetNumberOfComponents(2);
    CComponent& first = *b.GetComponent(0);
    first.SetParameter(CComponent::PARAM_AREA, 100.0, 0.0);
    first.SetParameter(CComponent::PARAM_FWHM, 2.0, 0.0);
    first.SetParameter(CComponent::PARAM_POSITION, 10.0, 0.0);
    // The data are the background, exactly the first component's peak, and 30 extra counts at
    // channel 80, which is 40 eV. Once the modelled peak is gone, the largest residual is those 30
    // counts.
    for (int j = 0; j < 100; ++j)
        y[j] += first.GetPeakValue(j * 0.5) + (j == 80 ? 30.0 : 0.0);
    SetData(y);
    double fwhm = 0, position = 0, height = 0;
    ASSERT_TRUE(EstimateNewComponent(b, 0.0, 49.5, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 40.0) << "the modelled peak is subtracted";
    // With no components nothing is subtracted, so the peak at 10 eV, taller than 30 counts, wins.
    // Moving the start of the range to 30 eV shuts it out and the spike is found again.
    b.SetNumberOfComponents(0);
    ASSERT_TRUE(EstimateNewComponent(b, 0.0, 49.5, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 10.0);
    ASSERT_TRUE(EstimateNewComponent(b, 30.0, 49.5, fwhm, position, height));
    EXPECT_DOUBLE_EQ(position, 40.0) << "outside the range the residual is the background";
}

TEST_F(BlockEstimateTest, CountsUnderAComponent)
{
    // The dwell of 2 differs from the fixture's 1 so that a missing factor would show: 100 / 0.5 x
    // 2 = 400. The component is not part of the block, which only supplies the abscissa and the
    // dwell. The tolerance of 1 leaves room for tail values that are left out.
    b.SetSignalCollectionTime(2.0);
    CComponent c;
    c.SetParameter(CComponent::PARAM_AREA, 100.0, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, 1.0, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION, 25.0, 0.0);
    // Sum of value x dwell over channels: about area / step x dwell = 400.
    EXPECT_NEAR(GetComponentCounts(b, c), 400.0, 1.0);
    // An area of 0.1 over a width of 1 eV keeps every channel under one count, so nothing is
    // summed and the result is exactly 0.
    c.SetParameter(CComponent::PARAM_AREA, 0.1, 0.0);
    EXPECT_EQ(GetComponentCounts(b, c), 0.0) << "values below one count are left out";
}

TEST_F(BlockEstimateTest, OrderByCompIndexAndPosition)
{
    b.SetNumberOfComponents(3);
    const int indices[] = {2, -1, 0};
    const double positions[] = {30.0, 10.0, 20.0};
    for (int i = 0; i < 3; ++i) {
        b.GetComponent(i)->SetCompIndex(indices[i]);
        b.GetComponent(i)->SetParameter(CComponent::PARAM_POSITION, positions[i], 0.0);
    }
    std::vector<int> order;
    // With the last argument 1 the Comp Index decides: 0 belongs to component 2, then 2 to
    // component 0. The negative index of component 1 goes last, not first as plain numeric order
    // would have it.
    GetComponentOrder(b, order, 1);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    GetComponentOrder(b, order, 0);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // The setting works even with the last argument 0: positions 10, 20 and 30 belong to
    // components 1, 2 and 0.
    settings.m_order_by_position = true;
    GetComponentOrder(b, order, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    // Components 1 and 2 now share Comp Index 0, and their positions 10 and 20 break the tie.
    b.GetComponent(1)->SetCompIndex(0);
    GetComponentOrder(b, order, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0})) << "position order within a Comp Index";

    EXPECT_EQ(SetComponentNameLabels(b, 1), 3);
    EXPECT_EQ(b.GetComponent(2)->IsMarked(), 1);
    ScaleComponentAreas(b, 2.0);
}

}  // namespace

namespace {

TEST(BlockPerturbation, ChangesStayWithinTheAmplitudeAndTheLimits)
{
    CScopedSettings settings;
    CVamasBlock b;
    // The checks below need only some of the components to move or to reach a limit, so many of
    // them are used.
    b.SetNumberOfComponents(40);
    for (int i = 0; i < 40; ++i) {
        CComponent& c = *b.GetComponent(i);
        c.SetParameter(CComponent::PARAM_AREA, 100.0, 0.0);
        c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e6);
        c.SetParameter(CComponent::PARAM_FWHM, 2.0, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.1, 10.0);
        c.SetParameter(CComponent::PARAM_POSITION, 50.0, 0.0);
        // the second half may not rise above 50.5
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.0, i < 20 ? 1000.0 : 50.5);
    }
    // The amplitude is relative to the area: 0.5 of 100 allows 50 to 150. The area limits are far
    // wider, so they play no part here.
    EXPECT_EQ(PerturbComponents(b, 3, 0.5), 40);
    bool changed = false;
    for (int i = 0; i < 40; ++i) {
        const double area = b.GetComponent(i)->GetArea();
        EXPECT_GE(area, 50.0);
        EXPECT_LE(area, 150.0);
        changed = changed || area != 100.0;
    }
    EXPECT_TRUE(changed);
    PerturbComponents(b, 7, 1.0);
    int clamped = 0;
    for (int i = 0; i < 40; ++i) {
        const double position = b.GetComponent(i)->GetPosition();
        EXPECT_GE(position, 46.0);
        EXPECT_LE(position, i < 20 ? 54.0 : 50.5);
        // Adds 1 for a component that sits exactly on its limit. The exact comparison works
        // because a clamped value is the limit itself, not a computed number.
        clamped += position == 50.5;
    }
    EXPECT_GT(clamped, 0) << "positions beyond the upper limit stop at it";
    b.GetComponent(0)->SetLink(5, 1.0, 1);
    // Equal limits leave an unlinked FWHM no value but 2.0, so any other value after the passes
    // shows that the link lifts them.
    b.GetComponent(0)->SetParameter(CComponent::PARAM_FWHM_LIMITS, 2.0, 2.0);
    for (int k = 0; k < 5; ++k)
        PerturbComponents(b, 5, 2.0);
    EXPECT_NE(b.GetComponent(0)->GetFwhm(), 2.0) << "a linked FWHM is not held to its limits";
    EXPECT_EQ(PerturbComponents(b, 4, 1.0), 40);
}

}  // namespace

namespace {

// A regular block of 100 channels from 0 eV in steps of 0.5 eV with a
// transmission variable in last place (T = 1 + channel), not yet active.
class BlockConcentrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = SetLineShapeServices({});
        settings.m_default_line_shape = "GL(0)";
        b.SetNumberOfCorrespondingVariables(2);
        b.InitialiseOrdinates(100);
        b.SetAbscissaStart(0.0);
        b.SetAbscissaIncrement(0.5);
        b.SetNumberOfScans(1);
        b.SetSignalCollectionTime(1.0);
        double* v = nullptr;
        int n = 0;
        b.GetOrdinateArray(0, n, v);
        std::fill(v, v + n, 10.0);
        // A different value on each channel lets a correction tell which channel was read: 21 can
        // only come from channel 20.
        b.GetOrdinateArray(1, n, v);
        for (int j = 0; j < n; ++j)
            v[j] = 1.0 + j;
        // Type 0 keeps the escape-depth ratio at 1 until a test selects another type.
        b.SetEscapeDepthType(0);
    }
    void TearDown() override { SetLineShapeServices(m_saved); }

    void AddComponent(double area, double rsf, double position, double mass = 0.0)
    {
        const int i = b.GetNumberOfComponents();
        b.SetNumberOfComponents(i + 1);
        // Fetched only after the count has grown, since growing the list may move the components
        // and leave an earlier reference dangling.
        CComponent& c = *b.GetComponent(i);
        c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
        c.SetParameter(CComponent::PARAM_RSF, rsf, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM, 1.0, 0.0);
        c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
        c.SetMass(mass);
    }
    double Percent(int i) { return b.GetComponent(i)->GetPercentConc(); }
    // A region over 5..45 eV around a spike of 100 counts at channel 50.
    void AddSpikeRegion()
    {
        double* v = nullptr;
        int n = 0;
        b.GetOrdinateArray(0, n, v);
        // One channel 100 above the level of 10 gives a region area of 100 x 0.5 = 50. The data
        // stay changed for the rest of the test.
        v[50] = 110.0;
        b.AddRegion(CQuantRegion(1));
        b.GetRegion(b.GetNumberOfRegions() - 1)->SetParameter(CQuantRegion::PARAM_START, 5.0);
        b.GetRegion(b.GetNumberOfRegions() - 1)->SetParameter(CQuantRegion::PARAM_END, 45.0);
    }

    CScopedSettings settings;
    CLineShapeServices m_saved;
    CVamasBlock b;
};

TEST_F(BlockConcentrationTest, PercentagesAreAreaOverRsfNormalisedWithTheBlockSummaries)
{
    // The terms are 200 / 2 = 100 and 100 / 1 = 100, hence 50 percent each. The third area still
    // enters the effective RSF, (200 + 100 + 50) / (100 + 100) = 1.75, but its mass of 99 stays
    // out of the effective mass of 14.
    AddComponent(200.0, 2.0, 10.0, 12.0);
    AddComponent(100.0, 1.0, 20.0, 16.0);
    AddComponent(50.0, 0.0, 30.0, 99.0);  // RSF 0: no term, no sensitivity, but its area counts
    b.AddRegion(CQuantRegion(1));
    b.AddRegion(CQuantRegion(1));
    // Nonzero errors are planted so that their clearing can be seen; the locals that receive them
    // start at 1 for the same reason.
    b.GetComponent(0)->SetAreaStdev(3.0);
    b.GetComponent(0)->SetPositionStdev(0.2);
    b.GetComponent(0)->SetFwhmStdev(0.1);
    b.GetComponent(0)->SetPercentConcStdev(4.0);
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    EXPECT_DOUBLE_EQ(Percent(0), 50.0);
    EXPECT_DOUBLE_EQ(Percent(1), 50.0);
    EXPECT_EQ(Percent(2), 0.0);
    EXPECT_DOUBLE_EQ(b.GetEffectiveRSF(), 350.0 / 200.0) << "every area over the sensitivity sum";
    EXPECT_DOUBLE_EQ(b.GetComponentAreaRSF(), 350.0 / 200.0);
    EXPECT_DOUBLE_EQ(b.GetEffectiveMass(), (12.0 * 100.0 + 16.0 * 100.0) / 200.0);
    double area_sd = 1, position_sd = 1, fwhm_sd = 1;
    b.GetComponent(0)->GetParameterErrors(area_sd, position_sd, fwhm_sd);
    EXPECT_EQ(area_sd, 0.0) << "the earlier error estimates are cleared";
    EXPECT_EQ(position_sd, 0.0);
    EXPECT_EQ(fwhm_sd, 0.0);
    EXPECT_EQ(b.GetComponent(0)->GetPercentConcStdev(), 0.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.GetComponent(i)->GetCorrection(), 1.0);
        EXPECT_EQ(b.GetComponent(i)->GetEscapeDepth(), 1.0);
    }

    // One region: its uncorrected area stands for the component areas.
    b.RemoveRegion(1);
    // Taken off from the back, because removing region 0 first would leave no index 1.
    b.RemoveRegion(0);
    AddSpikeRegion();
    // Must run before the concentrations, which read the area it stores in the region.
    ASSERT_TRUE(RecalculateRegionResults(b));
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    EXPECT_DOUBLE_EQ(b.GetRegion(0)->GetUncorrectedArea(), 50.0);
    EXPECT_DOUBLE_EQ(b.GetEffectiveRSF(), 50.0 / 200.0);
    EXPECT_DOUBLE_EQ(b.GetComponentAreaRSF(), 350.0 / 200.0);

    // All areas 0: the percentages keep their values, the summaries become 0.
    for (int i = 0; i < 3; ++i)
        b.GetComponent(i)->SetParameter(CComponent::PARAM_AREA, 0.0, 0.0);
    // With a term sum of 0 there is nothing to normalise by, so the 50 percent of the previous run
    // stays. The effective RSF becomes 0 although the region still has its area of 50.
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    EXPECT_DOUBLE_EQ(Percent(0), 50.0);
    EXPECT_EQ(b.GetEffectiveRSF(), 0.0);
    EXPECT_EQ(b.GetComponentAreaRSF(), 0.0);
}

TEST_F(BlockConcentrationTest, TransmissionAndEscapeDepthCorrectTheTerms)
{
    AddComponent(100.0, 1.0, 10.0);  // channel 20, T = 21
    AddComponent(100.0, 1.0, 20.0);  // channel 40, T = 41
    AddComponent(100.0, 1.0, 80.0);  // beyond the data: no correction

    // Escape depth by a power of the energy, without transmission: c = 1 / E.
    b.SetEscapeDepthType(1);
    // The exponent 0.5 makes the escape depth the square root of the energy, as in `e` below.
    b.SetMfpExponent(0.5, 1);
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    const double e[] = {std::sqrt(10.0), std::sqrt(20.0), std::sqrt(80.0)};
    double total = 0.0;
    for (double x : e)
        total += 100.0 * x;
    // Dividing by 1 / E multiplies each area by E: 3.162, 4.472 and 8.944 give about 19.1, 27.0
    // and 53.9 percent. Without transmission no channel is looked up, so the component at 80 eV is
    // corrected too.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(b.GetComponent(i)->GetEscapeDepth(), e[i]);
        EXPECT_DOUBLE_EQ(b.GetComponent(i)->GetCorrection(), 1.0 / e[i]);
        EXPECT_NEAR(Percent(i), 100.0 * 100.0 * e[i] / total, 1e-9);
    }
    b.SetAnalysisSourceLabel("NMR");
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    EXPECT_NEAR(Percent(0), 100.0 / 3.0, 1e-9) << "no escape-depth correction for NMR";
    b.SetAnalysisSourceLabel("Al");

    // The transmission variable in last place: c = T / E at the position's
    // channel; a position outside the data keeps correction and ratio 1.
    b.SetTransmissionIndex(1);
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    // The corrections are about 6.64, 9.17 and 1, so the terms are 15.06, 10.91 and 100. The
    // component outside the data loses its escape-depth ratio as well and ends near 79.4 percent.
    const double c[] = {21.0 / e[0], 41.0 / e[1], 1.0};
    EXPECT_DOUBLE_EQ(b.GetComponent(0)->GetCorrection(), c[0]);
    EXPECT_DOUBLE_EQ(b.GetComponent(1)->GetCorrection(), c[1]);
    EXPECT_EQ(b.GetComponent(2)->GetCorrection(), 1.0);
    EXPECT_EQ(b.GetComponent(2)->GetEscapeDepth(), 1.0);
    total = 100.0 / c[0] + 100.0 / c[1] + 100.0;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Percent(i), 100.0 * (100.0 / c[i]) / total, 1e-9);

    // Region quantification takes the same transmission rule: already
    // intensity-calibrated data are not corrected again.
    AddSpikeRegion();
    ASSERT_TRUE(RecalculateRegionResults(b));
    // The spike and the middle of the region both lie at 25 eV, channel 50, where T = 51.
    EXPECT_EQ(b.GetRegion(0)->GetTransmission(), 51.0);
    // The history entry marks the data as calibrated. Only the transmission factor drops out; the
    // escape depth still applies, so the correction is 1 / E again.
    b.InsertHistoryEntry(0, "InCalib 0 -1");
    ASSERT_TRUE(CalculateComponentConcentrations(b));
    EXPECT_DOUBLE_EQ(b.GetComponent(0)->GetCorrection(), 1.0 / e[0]);
    ASSERT_TRUE(RecalculateRegionResults(b));
    EXPECT_EQ(b.GetRegion(0)->GetTransmission(), 1.0);
}

TEST_F(BlockConcentrationTest, SetComponentValuesCopiesTheSourceWithTheFirstShift)
{
    AddComponent(10.0, 1.0, 10.0);
    // Only the target's first component carries a shift, so finding 0.25 on all three copies shows
    // where it came from.
    b.GetComponent(0)->SetShift(0.25);
    std::vector<CComponent> source(3);
    const double areas[] = {300.0, 100.0, 100.0};
    for (int i = 0; i < 3; ++i) {
        source[static_cast<std::size_t>(i)].SetParameter(CComponent::PARAM_AREA, areas[i], 0.0);
        source[static_cast<std::size_t>(i)].SetParameter(CComponent::PARAM_POSITION, 10.0 + i, 0.0);
        source[static_cast<std::size_t>(i)].SetName("S" + std::to_string(i));
    }
    ASSERT_TRUE(SetComponentValues(b, source));
    ASSERT_EQ(b.GetNumberOfComponents(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.GetComponent(i)->GetName(), "S" + std::to_string(i));
        EXPECT_EQ(b.GetComponent(i)->GetShift(), 0.25);
        EXPECT_DOUBLE_EQ(b.GetComponent(i)->GetPosition(), 10.0 + i) << "the shift is recorded, not applied";
    }
    // The RSF values are equal, so the areas alone decide: 300 / (300 + 100 + 100) = 60 percent.
    EXPECT_DOUBLE_EQ(Percent(0), 60.0) << "concentrations follow at once";
    // An empty source is valid: it succeeds and leaves the block without components.
    ASSERT_TRUE(SetComponentValues(b, {}));
    EXPECT_EQ(b.GetNumberOfComponents(), 0);
}

}  // namespace
