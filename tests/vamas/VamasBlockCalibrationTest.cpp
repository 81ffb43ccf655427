/*
 * Checks that a calibration shift moves a block's abscissa and, on request, its quantification
 * regions and fit components with it. The block, each region and each component keep a running
 * total of their own, which lets an absolute shift undo the previous one before it is applied.
 * Those totals can drift apart when only some parts are moved or when the block is reset. A last
 * test covers the removal of calibration marks from processing lines.
 */
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BlockCalibration, AbsoluteShiftsReplaceAndAddedShiftsAccumulate)
{
    CScopedSettings settings;
    CVamasBlock b;
    CQuantRegion step(36);  // "Step Up": its step centre moves too
    step.SetParameter(CQuantRegion::PARAM_START, 280.0);
    step.SetParameter(CQuantRegion::PARAM_END, 290.0);
    step.SetParameter(CQuantRegion::PARAM_POSITION, 285.0);
    // The second value, 284.0, is the step centre, which is read back as c below.
    step.SetCrossSection(1.0, 284.0, 0.5, 0.0);
    b.AddRegion(step);
    b.AddRegion(CQuantRegion(1));
    b.SetNumberOfComponents(2);
    CComponent& free = *b.GetComponent(0);
    free.SetParameter(CComponent::PARAM_POSITION, 285.0, 0.0);
    free.SetParameter(CComponent::PARAM_POSITION_LIMITS, 283.0, 287.0);
    CComponent& linked = *b.GetComponent(1);
    linked.SetLink(7, 1.0, 0);
    // For a linked component these limits are offsets from its target, not energies, so shifting
    // them would break the link window.
    linked.SetParameter(CComponent::PARAM_POSITION_LIMITS, 0.2, 0.3);

    b.SetCalibrationShift(2.0, 1, 1, 0);
    // The last argument 0 makes the shift absolute: the 2 is replaced, so the start goes 280, 282,
    // 283.
    b.SetCalibrationShift(3.0, 1, 1, 0);
    EXPECT_EQ(b.GetCalibrationShift(), 3.0);
    EXPECT_EQ(b.GetRegionCalibrationShift(), 3.0);
    EXPECT_EQ(b.GetComponentCalibrationShift(), 3.0);
    const CQuantRegion& r = *b.GetRegion(0);
    EXPECT_EQ(r.GetStart(), 283.0) << "3 from the start, not 5";
    EXPECT_EQ(r.GetEnd(), 293.0);
    EXPECT_EQ(r.GetPosition(), 288.0);
    double bb, c, d, t0;
    r.GetCrossSection(bb, c, d, t0);
    EXPECT_EQ(c, 287.0);
    EXPECT_EQ(r.GetShift(), 3.0);
    b.GetRegion(1)->GetCrossSection(bb, c, d, t0);
    EXPECT_EQ(c, CQuantRegion(1).m_c) << "no step centre outside the step types";
    EXPECT_EQ(free.GetPosition(), 288.0);
    EXPECT_EQ(free.GetPositionMin(), 286.0);
    EXPECT_EQ(linked.GetPositionMin(), 0.2) << "a link window stays";

    // With the last argument 1 the shift is added to the total: 3 + 1 = 4.
    b.SetCalibrationShift(1.0, 1, 1, 1);
    EXPECT_EQ(b.GetCalibrationShift(), 4.0);
    EXPECT_EQ(b.GetRegion(0)->GetStart(), 284.0);
    EXPECT_EQ(free.GetPosition(), 289.0);
    EXPECT_EQ(free.GetShift(), 4.0);

    // Without the move flags only the abscissa moves.
    b.SetCalibrationShift(10.0, 0, 0, 0);
    EXPECT_EQ(b.GetCalibrationShift(), 10.0);
    EXPECT_EQ(free.GetPosition(), 289.0);
    EXPECT_EQ(b.GetRegionCalibrationShift(), 4.0);

    // The reset clears the block's totals but moves nothing back: the component stays at 289 and
    // remembers its own shift of 4.
    b.ResetCalibrationShifts();
    EXPECT_EQ(b.GetCalibrationShift(), 0.0);
    EXPECT_EQ(b.GetComponentCalibrationShift(), 0.0);
    EXPECT_EQ(free.GetPosition(), 289.0);
    EXPECT_EQ(free.GetShift(), 4.0);
}

TEST(BlockCalibration, CalibrationMarksAreStrippedFromCalibLinesOnly)
{
    const struct {
        const char* line;
        int result;
        const char* written;
    } cases[] = {
        {"Calib M = 285 A = 284.2 BE ADD Regions Comps", 1, "Calib M = 285 A = 284.2 BE ADD"},
        {"Calib M = 285 A = 284.2 Comps", 1, "Calib M = 285 A = 284.2"},
        {"Calib M = 1 A = 2", 1, "Calib M = 1 A = 2"},
        {"Smoothing Regions Comps", 0, "Smoothing Regions Comps"},
    };
    const CVamasBlock block;
    for (const auto& k : cases) {
        std::string line = k.line;
        EXPECT_EQ(block.StripCalibrationMarks(line), k.result) << k.line;
        EXPECT_EQ(line, k.written);
    }
}

}  // namespace
