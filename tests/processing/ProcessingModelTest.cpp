// Operations that use the block's regions, backgrounds and components:
// background subtraction, the model replacements, scaling by region areas and
// the Poisson scale factor.
#include "processing/Processing.h"

#include "fit/Component.h"
#include "fit/LineShape.h"
#include "processing/BlockNoise.h"
#include "processing/ProcessingTestBlocks.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using processing_test::MakeBlock;
using processing_test::Originals;
using processing_test::SetValues;
using processing_test::Values;

namespace {

// Applies a step and returns the text as the engine left it, which matters for steps that write
// their result into it, such as "poissonfactor".
std::string ProcessingModelApply(CVamasBlock& block, const char* text)
{
    std::string copy = text;
    CProcessing().ApplyHistoryEntry(copy, &block);
    return copy;
}

CQuantRegion Linear(double start, double end)
{
    CQuantRegion region(CQuantRegion::BG_LINEAR);
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    // With a width of 1, the line rests on the single points at the region's ends. A wider average
    // would mix in their neighbours, for instance the 15s next to the 10s in the area test, and
    // lift the background.
    region.SetAverageWidth(1);
    return region;
}

// A GL(30) component of the given position, width and area.
CComponent Component(double position, double fwhm, double area, int comp_index)
{
    CComponent c;
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    // The index lets the replacement texts pick components; -1 marks one that has no index of its
    // own.
    c.SetCompIndex(comp_index);
    std::vector<CLineShape> shapes;
    c.ResolveLineShape(shapes);
    return c;
}

TEST(ProcessingModel, BackgroundSubtraction)
{
    // A flat level of 10 under one region: the linear background is 10.
    CVamasBlock block;
    MakeBlock(block, {10, 10, 12, 8, 10, 10, 10});
    block.AddRegion(Linear(0, 6));
    ProcessingModelApply(block, "(Data-BG)/BG");
    // The ratio is scaled by a million: (12 - 10) / 10 gives 200000. The 8 would give a negative
    // ratio and becomes 0.
    EXPECT_EQ(Values(block), (std::vector<double>{0, 0, 200000, 0, 0, 0, 0}));
    CVamasBlock minus;
    MakeBlock(minus, {10, 10, 12, 8, 10, 10, 10});
    minus.AddRegion(Linear(0, 6));
    ProcessingModelApply(minus, "BackgroundSubtract");
    // Here the value below the background is kept as -2, not cut off.
    EXPECT_EQ(Values(minus), (std::vector<double>{0, 0, 2, -2, 0, 0, 0}));
    // Without a region the background is the data themselves.
    CVamasBlock none;
    MakeBlock(none, {1, 2, 3});
    EXPECT_TRUE(CProcessing().SubtractBackground(&none));
    EXPECT_EQ(Values(none), (std::vector<double>{0, 0, 0}));

    // "BG Comps Subtract" takes the background array as it stands and
    // clips at 0.
    CVamasBlock comps;
    MakeBlock(comps, {10, 12, 9});
    // Set by hand, with no region in the block, so the 2 in the result can come only from this
    // array; 9 - 10 is clipped to 0.
    comps.m_background = std::make_unique<std::vector<double>>(std::vector<double>{10, 10, 10});
    ProcessingModelApply(comps, "BG Comps Subtract");
    EXPECT_EQ(Values(comps), (std::vector<double>{0, 2, 0}));
}

TEST(ProcessingModel, ComponentReplacements)
{
    // Zeros, so that anything left of the data would show as a deviation from the pure model.
    const std::vector<double> zeros(201, 0.0);
    // Two components on a 0.1 eV grid from 280: Comp Index 2 at 285, none at 288.
    auto make = [&](CVamasBlock& block) {
        MakeBlock(block, zeros, 280.0, 0.1);
        // Two scans of one second each give the factor 2 used in the expected values.
        block.SetNumberOfScans(2);
        block.m_components = {Component(285.0, 1.2, 100.0, 2), Component(288.0, 1.2, 50.0, -1)};
    };
    // Builds the model from the block's own components: the flags choose which of the two take
    // part and whether the slope or the height is summed.
    auto expected = [&](const CVamasBlock& block, bool first, bool second, bool derivative) {
        std::vector<double> v(201, 0.0);
        for (int j = 0; j < 201; ++j) {
            const double x = 280.0 + 0.1 * j;
            const CComponent* a = block.GetComponent(0);
            const CComponent* b = block.GetComponent(1);
            if (first)
                v[static_cast<std::size_t>(j)] += 2.0 * (derivative ? a->GetPeakDerivative(x) : a->GetPeakValue(x));
            if (second)
                v[static_cast<std::size_t>(j)] += 2.0 * (derivative ? b->GetPeakDerivative(x) : b->GetPeakValue(x));
        }
        return v;
    };
    struct Case {
        // The number after the keyword is read as a Comp Index, 2.9 counting as 2. For the plain
        // replacement -1 means both components, while the derivative form takes it literally and
        // picks only the component whose index is -1.
        const char* text;
        bool first, second, derivative;
    } cases[] = {
        {"Replace by Comps 2.9", true, false, false},
        {"Replace by Comps -1", true, true, false},
        {"Replace by Derivative Comps -1", false, true, true},
        {"Replace by Derivative Comps 2", true, false, true},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        make(block);
        ProcessingModelApply(block, c.text);
        const std::vector<double> want = expected(block, c.first, c.second, c.derivative);
        const std::vector<double> got = Values(block);
        for (int j = 0; j < 201; ++j)
            EXPECT_NEAR(got[static_cast<std::size_t>(j)], want[static_cast<std::size_t>(j)], 1e-9) << c.text << j;
    }
}

// The fitted model in place of the data: the background plus the dwell time
// times every component, on a regular abscissa ("Replace") or on one held in
// a variable, calibration shift added ("Replace by Irregular"). A block that
// lacks an input keeps its data.
TEST(ProcessingModel, EnvelopeReplacement)
{
    // The one input a case goes without; the others are supplied, so unchanged data can be put
    // down to that input.
    enum class Lack { Nothing, Background, DwellTime, SecondPoint, AbscissaVariable };
    struct Case {
        const char* text;
        bool irregular;
        Lack lack;
    } cases[] = {
        {"Replace", false, Lack::Nothing},
        {"Replace", false, Lack::Background},
        {"Replace", false, Lack::DwellTime},
        {"Replace", false, Lack::SecondPoint},
        {"Replace by Irregular", true, Lack::Nothing},
        {"Replace by Irregular", true, Lack::Background},
        {"Replace by Irregular", true, Lack::DwellTime},
        {"Replace by Irregular", true, Lack::SecondPoint},
        {"Replace by Irregular", true, Lack::AbscissaVariable},
    };
    for (const Case& c : cases) {
        // A single point leaves no step between abscissa values, which is what SecondPoint tests.
        const int n = c.lack == Lack::SecondPoint ? 1 : 201;
        const std::vector<double> data(static_cast<std::size_t>(n), 3.0);
        CVamasBlock block;
        if (c.irregular) {
            // The variable's points lie 0.5 below the grid the shift puts them on.
            std::vector<double> x;
            // The first point is 279.5 and the shift 0.5, so the components are evaluated from 280
            // on, the same grid as in the regular case. Without the shift the model would be half
            // an eV off.
            for (int j = 0; j < n; ++j)
                x.push_back(279.5 + 0.1 * j);
            block.SetNumberOfCorrespondingVariables(2);
            block.InitialiseOrdinates(n);
            SetValues(block, 0, data);
            SetValues(block, 1, x);
            block.SetAbscissaFromVariable(1);
            // Two variables have the indices 0 and 1, so 2 points to a variable that does not
            // exist.
            block.SetAbscissaVariableIndex(c.lack == Lack::AbscissaVariable ? 2 : 1);
            block.SetCalibrationShift(0.5, 0, 0, 0);
        } else {
            MakeBlock(block, data, 280.0, 0.1);
        }
        block.SetNumberOfScans(2);
        // A dwell time of 0 would remove the components from the sum, so the block must keep its
        // data instead of becoming mere background.
        block.SetSignalCollectionTime(c.lack == Lack::DwellTime ? 0.0 : 1.0);
        block.m_components = {Component(285.0, 1.2, 100.0, 2), Component(288.0, 1.2, 50.0, -1)};
        if (c.lack != Lack::Background)
            block.m_background = std::make_unique<std::vector<double>>(static_cast<std::size_t>(n), 7.0);

        ProcessingModelApply(block, c.text);
        const std::vector<double> got = Values(block, 0);
        ASSERT_EQ(got.size(), data.size()) << c.text << static_cast<int>(c.lack);
        if (c.lack != Lack::Nothing) {
            // The constant 3 differs from the background level of 7, so a half-done replacement
            // would show.
            EXPECT_EQ(got, data) << c.text << static_cast<int>(c.lack);
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const double x = 280.0 + 0.1 * j;
            // The background is added as it stands; the factor of 2, two scans of one second,
            // applies to the components alone.
            const double want = 7.0 + 2.0 * (block.GetComponent(0)->GetPeakValue(x) + block.GetComponent(1)->GetPeakValue(x));
            EXPECT_NEAR(got[static_cast<std::size_t>(j)], want, 1e-9) << c.text << j;
        }
    }
}

TEST(ProcessingModel, SubtractComponentBackgroundStartsFromTheRawData)
{
    std::vector<double> data(101, 100.0);
    CVamasBlock block;
    MakeBlock(block, data, 280.0, 0.1);
    // The component at 285 has no index and is subtracted; the one at 284 has index 3 and must
    // stay out, so the result dips below 100 around 285 alone.
    block.m_components = {Component(285.0, 1.0, 10.0, -1), Component(284.0, 1.0, 10.0, 3)};
    ProcessingModelApply(block, "Sm SG D(2) P(5)");
    ProcessingModelApply(block, "Subtract BG Comps");
    const std::vector<double> got = Values(block);
    for (int j = 0; j < 101; ++j) {
        const double x = 280.0 + 0.1 * j;
        EXPECT_NEAR(got[static_cast<std::size_t>(j)], 100.0 - block.GetComponent(0)->GetPeakValue(x), 1e-9);
    }
}

TEST(ProcessingModel, ScalingByRegionArea)
{
    CScopedSettings settings;
    // Data 5 above a flat background of 10; one region over all of it.
    CVamasBlock block;
    MakeBlock(block, {10, 15, 15, 15, 15, 15, 10}, 0.0, 1.0);
    block.SetSignalCollectionTime(2.0);
    block.AddRegion(Linear(0, 6));
    // The background comes first because the raw area is measured above it, and the scaling below
    // divides by that area.
    CalculateBackground(block, 0);
    CalculateRegionAreas(block);
    const double raw = block.GetRegion(0)->GetRawArea();
    // Stops the test before it divides by an area near 0.
    ASSERT_GT(raw, 1.0);
    ProcessingModelApply(block, "calc areascale 1.0 0.0");
    const std::vector<double> got = Values(block);
    // Height above the background times dwell time over raw area: (15 - 10) * 2 / raw. The end
    // points lie on the background and become 0.
    EXPECT_NEAR(got[3], 5.0 * 2.0 / raw, 1e-12);
    EXPECT_NEAR(got[0], 0.0, 1e-12);

    // With the peak model: its areas scale as the data do; without, they stay.
    for (const bool model : {true, false}) {
        CVamasBlock fitted;
        MakeBlock(fitted, {10, 15, 15, 15, 15, 15, 10}, 0.0, 1.0);
        fitted.SetSignalCollectionTime(2.0);
        fitted.AddRegion(Linear(0, 6));
        fitted.m_components = {Component(3.0, 1.0, 40.0, -1)};
        CalculateBackground(fitted, 0);
        CalculateRegionAreas(fitted);
        ProcessingModelApply(fitted, model ? "calc areascale 1.0 0.0 Scale Peak Model" : "calc areascale 1.0 0.0");
        // The data and region are the same as in the first block, so its raw area serves here too.
        // The model follows the factor 2 / raw only when the text asks for it.
        EXPECT_NEAR(fitted.GetComponent(0)->GetArea(), model ? 40.0 * 2.0 / raw : 40.0, 1e-9) << model;
    }
}

TEST(ProcessingModel, NormaliseCanScaleThePeakModel)
{
    CVamasBlock block;
    MakeBlock(block, {10, 20, 30});
    block.m_components = {Component(1.0, 1.0, 40.0, -1)};
    ProcessingModelApply(block, "Normalise Comp Scale Peak Model");
    EXPECT_EQ(Values(block), (std::vector<double>{0, 0.5, 1}));
    // The data were divided by their range of 30 - 10 = 20, so the area falls from 40 to 2;
    // subtracting the minimum has no effect on it.
    EXPECT_NEAR(block.GetComponent(0)->GetArea(), 40.0 / 20.0, 1e-12);
}

TEST(ProcessingModel, PoissonScaleFactor)
{
    // Counting data about a straight line, then the same counts times 4.
    std::mt19937 random(11);
    std::vector<double> counts(400);
    // Counts scatter about means from 5000 to 5798 with a variance equal to the mean. The drawn
    // numbers can differ between standard libraries, so the checks below use tolerances.
    for (int i = 0; i < 400; ++i)
        counts[static_cast<std::size_t>(i)] = std::poisson_distribution<int>(5000.0 + 2.0 * i)(random);
    std::vector<double> four = counts;
    // Times 4, the mean grows 4 times but the variance 16 times. The scatter is then 4 times too
    // large for counts, and a factor of 1/4 sets it right.
    for (double& v : four)
        v *= 4.0;
    auto make = [](CVamasBlock& block, const std::vector<double>& data) {
        MakeBlock(block, data, 0.0, 1.0);
        // A regression background over the full range can follow the straight trend, so what
        // remains is the counting noise alone.
        CQuantRegion region(CQuantRegion::BG_REGRESSION);
        region.SetParameter(CQuantRegion::PARAM_START, 0.0);
        region.SetParameter(CQuantRegion::PARAM_END, 399.0);
        block.AddRegion(region);
    };
    CVamasBlock plain;
    make(plain, counts);
    std::string text = "poissonfactor";
    const double chi = CalculatePoissonScaleFactor(plain, text, 0);
    // Unscaled counts already scatter as they should, so the result is close to 1.
    EXPECT_NEAR(chi, 1.0, 0.1);
    EXPECT_EQ(text.rfind("calc Poisson Scale Factor = ", 0), 0u);

    CVamasBlock scaled;
    make(scaled, four);
    EXPECT_EQ(ProcessingModelApply(scaled, "poissonfactor").rfind("calc Poisson Scale Factor = 0.2", 0), 0u);
    // "poissonfactor" only works out the number and writes it into the text; the data change with
    // "poissonadjust" below.
    EXPECT_EQ(Values(scaled), four);
    ProcessingModelApply(scaled, "poissonadjust");
    // The factor is an estimate from 400 points, hence the margin of 0.03.
    EXPECT_NEAR(Values(scaled)[200] / four[200], 0.25, 0.03);
    EXPECT_EQ(Originals(scaled), four);

    // Two regions, or a region of another type: nothing, and the text stays.
    CVamasBlock two;
    make(two, counts);
    two.AddRegion(Linear(0, 100));
    EXPECT_EQ(ProcessingModelApply(two, "poissonfactor"), "poissonfactor");
    CVamasBlock other;
    MakeBlock(other, counts, 0.0, 1.0);
    other.AddRegion(Linear(0, 399));
    // The text is set to "x" inside the call and passed on by reference, so the next line can tell
    // whether it was rewritten. A result of 0 means that no factor could be found.
    EXPECT_EQ(CalculatePoissonScaleFactor(other, text = "x", 0), 0.0);
    EXPECT_EQ(text, "x");
}

}  // namespace
