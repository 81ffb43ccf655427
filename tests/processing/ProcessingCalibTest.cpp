// Energy calibration through "Calib" texts, and its replay with the
// calibration marks.
#include "processing/Processing.h"

#include "fit/LineShape.h"
#include "processing/BlockReplay.h"
#include "processing/ProcessingTestBlocks.h"
#include "quant/QuantRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using processing_test::MakeBlock;
using processing_test::Values;

namespace {

// C 1s at binding energy `peak_be` on Al K alpha, 0.05 eV steps on the KE
// scale over BE 290 .. 280.
void MakeCarbon(CVamasBlock& block, double peak_be)
{
    // Kinetic energy is photon energy minus binding energy: BE 285 stands at KE 1201.6. The scale
    // therefore runs opposite to binding energy, and its first point, 1196.6, is BE 290.
    const double peak_ke = 1486.6 - peak_be;
    std::vector<double> data(201);
    for (int i = 0; i < 201; ++i) {
        const double ke = 1196.6 + 0.05 * i;
        // A Gaussian of height 9000 on a level of 300, so the maximum is clear and free of noise.
        data[static_cast<std::size_t>(i)] = 300.0 + 9000.0 * std::exp(-((ke - peak_ke) / 0.6) * ((ke - peak_ke) / 0.6));
    }
    MakeBlock(block, data, 1196.6, 0.05);
    block.SetSourceEnergy(1486.6);
}

// Takes the text by value because ApplyHistoryEntry wants a string it may rewrite. Returns the
// block's total shift after the step, not the part this step added.
double ProcessingCalibApply(CVamasBlock& block, std::string text)
{
    CProcessing().ApplyHistoryEntry(text, &block);
    return block.GetCalibrationShift();
}

CQuantRegion ProcessingCalibRegion(double start, double end)
{
    CQuantRegion region(1);
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    return region;
}

TEST(ProcessingCalib, DirectShifts)
{
    // The shift is A minus M on the kinetic scale, 285 - 290 = -5, and has the opposite sign when
    // the text says BE. A plain calibration replaces the shift before it, so repeating it changes
    // nothing, while ADD sums: twice -5 is -10. In the last case the 5 from the first text gives
    // way to 1.5 - 1 = 0.5.
    struct Case {
        std::vector<const char*> texts;
        double shift;
    } cases[] = {
        {{"Calib M = 290 A = 285"}, -5.0},
        {{"Calib M = 290 A = 285", "Calib M = 290 A = 285"}, -5.0},
        {{"Calib M = 290 A = 285 ADD", "Calib M = 290 A = 285 ADD"}, -10.0},
        {{"Calib M = 290 A = 285 BE"}, 5.0},
        {{"Calib M = 290 A = 285 BE", "Calib M = 1 A = 1.5"}, 0.5},
    };
    for (const Case& c : cases) {
        // A fresh block for each case, as shifts would otherwise carry over from one case to the
        // next.
        CVamasBlock block;
        MakeCarbon(block, 285.0);
        double shift = 0.0;
        for (const char* text : c.texts)
            shift = ProcessingCalibApply(block, text);
        EXPECT_DOUBLE_EQ(shift, c.shift) << c.texts[0];
    }
}

TEST(ProcessingCalib, RegionsMoveOnlyWithTheirMark)
{
    CVamasBlock block;
    MakeCarbon(block, 285.0);
    block.AddRegion(ProcessingCalibRegion(1200.0, 1205.0));
    ProcessingCalibApply(block, "Calib M = 290 A = 285");
    // The block is now shifted by -5, yet the region stays, because the text did not name regions.
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1200.0);
    ProcessingCalibApply(block, "Calib M = 290 A = 285 Regions");
    // The same calibration again, now with the word: the region moves by the full -5 even though
    // the block's shift does not change.
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1195.0);
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetShift(), -5.0);
    // An absolute calibration first takes the old one back.
    ProcessingCalibApply(block, "Calib M = 290 A = 287 Regions");
    // 1195 + 5 is back at 1200, then 287 - 290 = -3 gives 1197.
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1197.0);
    ProcessingCalibApply(block, "Calib M = 290 A = 289 Regions ADD");
    // ADD takes nothing back: 1197 - 1 = 1196, and the shift becomes -3 - 1 = -4.
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1196.0);
    EXPECT_DOUBLE_EQ(block.GetCalibrationShift(), -4.0);
}

TEST(ProcessingCalib, KnownPeakMovesToItsTrueEnergy)
{
    // Charging moved C 1s to 286.37 eV; the windowed calibration puts it back at 284.8.
    CVamasBlock block;
    MakeCarbon(block, 286.37);
    // Two numbers after M give a window in which the peak is looked for, here BE 284 to 289,
    // instead of a measured energy.
    std::string text = "Calib M = 284 , 289 A = 284.8 BE";
    ASSERT_TRUE(CProcessing().ApplyHistoryEntry(text, &block));
    // The tolerance is a tenth of the 0.05 eV step. The peak, at KE 1200.23, lies between the
    // points 1200.20 and 1200.25, so taking the highest point alone would miss by 0.02.
    EXPECT_NEAR(block.GetCalibrationShift(), 286.37 - 284.8, 0.005);
    // On the displayed scale the data's maximum now stands at BE 284.8.
    double start = 0.0, step = 0.0;
    int count = 0;
    // The start read here includes the shift, about 1196.6 + 1.57 = 1198.17; without it the check
    // below would find the old peak energy.
    block.GetAbscissa(start, step, count, 0);
    const std::vector<double> y = Values(block);
    const int peak = static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin());
    double refined = 0.0;
    // The index of the highest point is the starting place, and the refined position comes back on
    // the kinetic scale, hence the subtraction from 1486.6.
    CProcessing::RefinePeakPosition(y.data(), count, peak, start, step, refined);
    EXPECT_NEAR(1486.6 - refined, 284.8, 0.005);
    // A window that leaves the data measures nothing and changes nothing.
    CVamasBlock other;
    MakeCarbon(other, 286.37);
    // The data cover BE 290 to 280, so this window holds no point.
    text = "Calib M = 270 , 275 A = 284.8 BE";
    EXPECT_FALSE(CProcessing().ApplyHistoryEntry(text, &other));
    EXPECT_EQ(other.GetCalibrationShift(), 0.0);
}

TEST(ProcessingReplay, ReplayRebuildsTheProcessedData)
{
    // The steps do not commute: smoothing, differentiation, integration and two kinds of
    // calibration are mixed, so a replay that skips or reorders a line is likely to end with other
    // values.
    const char* const history[] = {"Sm SG D(2) P(7)", "Calib M = 290 A = 285", "InCalib 0.6 -2", "Sm MA P(5)",
                                   "Diff SG D(3) P(9)", "Int ZA", "calc scale 2 1"};
    CVamasBlock live, replayed;
    MakeCarbon(live, 285.5);
    MakeCarbon(replayed, 285.5);
    CProcessing engine;
    for (const char* line : history) {
        std::string text = line;
        engine.ApplyHistoryEntry(text, &live);
        // The text is recorded after it was applied, since applying may rewrite it, and both
        // blocks get the same recorded form.
        live.InsertHistoryEntry(-1, text);
        replayed.InsertHistoryEntry(-1, text);
    }
    std::vector<CLineShape> line_shapes;
    EXPECT_EQ(ReplayHistory(replayed, CElementLibraries(), line_shapes), 1);
    // Exact equality is meant: the same operations in the same order on the same data must give
    // the same doubles.
    EXPECT_EQ(Values(replayed), Values(live));
    EXPECT_EQ(replayed.GetCalibrationShift(), live.GetCalibrationShift());
    // Rebuilding data from the history is not a change made by the user, so the block stays
    // unmodified.
    EXPECT_FALSE(replayed.IsModified());
    EXPECT_TRUE(replayed.HasHistoryEntry("InCalib"));
    // The trailing blank matters: the stored line goes on with "290", so "2 " does not match it.
    EXPECT_FALSE(replayed.HasHistoryEntry("Calib M = 2 "));
    EXPECT_FALSE(replayed.HasHistoryEntry(nullptr));
}

TEST(ProcessingReplay, CalibrationMarksAndRebase)
{
    // Regions saved at their calibrated place keep it; they record the shift.
    CVamasBlock block;
    MakeCarbon(block, 285.0);
    block.AddRegion(ProcessingCalibRegion(1200.0, 1205.0));
    // Both lines are absolute, so the shift ends at 285 - 284.5 = 0.5 and not at 1.
    block.InsertHistoryEntry(-1, "Calib M = 284.5 A = 285");
    block.InsertHistoryEntry(-1, "Calib M = 284.5 A = 285");
    std::vector<CLineShape> line_shapes;
    ReplayHistory(block, CElementLibraries(), line_shapes);
    std::string line;
    block.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 284.5 A = 285 Regions");
    block.GetHistoryEntry(1, line);
    EXPECT_EQ(line, "Calib M = 284.5 A = 285 Regions");
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1200.0);
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetShift(), block.GetCalibrationShift());
    EXPECT_DOUBLE_EQ(block.GetCalibrationShift(), 0.5);
    // A new absolute calibration with the marks moves the region from where it was saved.
    std::string text = "Calib M = 284.5 A = 286";
    MarkCalibrationLine(block, text);
    EXPECT_EQ(text, "Calib M = 284.5 A = 286 Regions");
    CProcessing().ApplyHistoryEntry(text, &block);
    // The recorded shift of 0.5 is taken back before 286 - 284.5 = 1.5 is added: 1200 - 0.5 + 1.5
    // = 1201. Had the replay not stored the shift in the region, the result would be 1201.5.
    EXPECT_DOUBLE_EQ(block.GetRegion(0)->GetStart(), 1201.0);

    // With components too; a line that has its mark already is left alone.
    CVamasBlock both;
    MakeCarbon(both, 285.0);
    both.AddRegion(ProcessingCalibRegion(1200.0, 1205.0));
    both.SetNumberOfComponents(1);
    both.InsertHistoryEntry(-1, "Calib M = 284.5 A = 285");
    both.InsertHistoryEntry(-1, "Calib M = 284.5 A = 285 Regions Comps");
    ReplayHistory(both, CElementLibraries(), line_shapes);
    both.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 284.5 A = 285 Regions Comps");
    both.GetHistoryEntry(1, line);
    EXPECT_EQ(line, "Calib M = 284.5 A = 285 Regions Comps");
    // The component takes part as the region does: it records the shift of 0.5.
    EXPECT_DOUBLE_EQ(both.GetComponent(0)->GetShift(), 0.5);
    EXPECT_EQ(both.GetFitChiSquare(), -1.0);

    // Without regions or components no line is marked.
    CVamasBlock bare;
    MakeCarbon(bare, 285.0);
    bare.InsertHistoryEntry(-1, "Calib M = 284.5 A = 285");
    ReplayHistory(bare, CElementLibraries(), line_shapes);
    bare.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 284.5 A = 285");
    bare.AddRegion(ProcessingCalibRegion(1.0, 2.0));
    // The region joined after the replay and so knows nothing of the shift of 0.5. Rebasing
    // records it there and marks the line; "Comps" is not added although both flags are set,
    // because the block has no component.
    RebaseOnCalibrationShift(bare, 1, 1);
    bare.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 284.5 A = 285 Regions");
    EXPECT_DOUBLE_EQ(bare.GetRegion(0)->GetShift(), 0.5);
}

// The marks go at the end of the line, behind any words after the actual
// energy; a saved line reads back marked the same way.
TEST(ProcessingReplay, MarksAreAppendedAndComeBackAfterASave)
{
    CVamasBlock block;
    MakeCarbon(block, 285.0);
    block.AddRegion(ProcessingCalibRegion(1200.0, 1205.0));
    block.SetNumberOfComponents(1);
    const std::pair<const char*, const char*> cases[] = {
        {"Calib M = 284.5 A = 285 BE ADD", "Calib M = 284.5 A = 285 BE ADD Regions Comps"},
        {"Calib M = 282 , 288 A = 285 BE ADD vb = 2", "Calib M = 282 , 288 A = 285 BE ADD vb = 2 Regions Comps"},
        {"Calib M = 1201 A = 1200.5 ADD Prop = FALSE", "Calib M = 1201 A = 1200.5 ADD Prop = FALSE Regions Comps"},
        {"Calib M = 284.5 A = 285 eV BE ADD", "Calib M = 284.5 A = 285 eV BE ADD Regions Comps"},
        {"Calib M = 284.5 A = 285", "Calib M = 284.5 A = 285 Regions Comps"},
    };
    // The outer block serves only to show that a region and a component exist; no calibration is
    // applied to it.
    for (const auto& [line, marked] : cases) {
        std::string text = line;
        MarkCalibrationLine(block, text);
        EXPECT_EQ(text, marked);
        CVamasBlock read;
        MakeCarbon(read, 285.0);
        read.AddRegion(ProcessingCalibRegion(1200.0, 1205.0));
        read.SetNumberOfComponents(1);
        std::string stripped = marked;
        // Plays the part of saving and reading: the line enters the history without its marks, so
        // the marks found after the replay must have been put there by the replay.
        read.StripCalibrationMarks(stripped);
        read.InsertHistoryEntry(-1, stripped);
        std::vector<CLineShape> line_shapes;
        ReplayHistory(read, CElementLibraries(), line_shapes);
        read.GetHistoryEntry(0, text);
        EXPECT_EQ(text, marked);
    }
}

}  // namespace
