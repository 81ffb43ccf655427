// Carrying analysis between blocks: referenced calibrations, annotations and
// peak labels, and the data shift step.
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"

#include "annotations/Annotate.h"
#include "fit/Component.h"
#include "fit/LineShape.h"
#include "fit/blocks/BlockFit.h"
#include "processing/BlockPropagation.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives 200 channels on a flat level of 20, with peaks of 2000 at channel 60 and 1000 at channel
// 140. Both centres fall on whole channels and the peaks are too far apart to overlap, so the
// values at the tops are 2020 and 1020 and tests can ask for an exact channel index.
std::vector<double> TwoPeaks()
{
    std::vector<double> data(200);
    for (int i = 0; i < 200; ++i)
        data[static_cast<std::size_t>(i)] = 20.0 + 2000.0 * std::exp(-((i - 60) / 3.0) * ((i - 60) / 3.0)) +
                                            1000.0 * std::exp(-((i - 140) / 3.0) * ((i - 140) / 3.0));
    return data;
}

using vamas_test::FillBlock;

// Copies one variable's ordinates into a vector, so whole spectra can be compared with a single
// EXPECT_EQ and the copy stays as it was when the block is processed again.
std::vector<double> VamasBlockPropagationValues(const CVamasBlock& block, int variable = 0)
{
    const double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(variable, n, y);
    return std::vector<double>(y, y + n);
}

// A C 1s window: KE 1196.6 .. 1206.6 on Al (BE 290 .. 280), the peak at
// BE `peak_be` on a channel.
void MakeCarbonBlock(CVamasBlock& block, double peak_be)
{
    std::vector<double> data(101);
    // Energies run upwards on a kinetic scale, so the binding energy is turned round first: 284.8
    // gives 1486.6 - 284.8 = 1201.8, which is channel 52 of the window, and 286.0 gives 1200.6,
    // channel 40. Both peaks sit on a channel, so the measured maximum needs no interpolation.
    const double peak_ke = 1486.6 - peak_be;
    for (int i = 0; i < 101; ++i) {
        const double ke = 1196.6 + 0.1 * i;
        data[static_cast<std::size_t>(i)] = 100.0 + 5000.0 * std::exp(-((ke - peak_ke) / 0.5) * ((ke - peak_ke) / 0.5));
    }
    FillBlock(block, data, 1196.6, 0.1);
    // The binding-energy lines used by the test need this value to convert between the two scales.
    block.SetSourceEnergy(1486.6);
}

// Source block 0 holds calibrations that point to another block by "vb". Propagation doesn't copy
// the measured 284.8 but measures the position again on the target's data, using the window found
// in the referenced source block. The target peaks lie at 286, so the new line must read M = 286
// while A = 285 and the reference stay the same.
TEST(VamasBlockPropagation, ReferencedCalibrationsAreMeasuredAgain)
{
    CVamasFile source_file, target_file;
    source_file.SetNumberOfBlocks(2);
    target_file.SetNumberOfBlocks(2);
    CVamasBlock* source = source_file.GetBlock(0);
    MakeCarbonBlock(*source_file.GetBlock(1), 284.8);
    // A processing line stands ahead of the calibration, so the windowed entry has to be searched
    // for in the referenced block's history rather than taken from its first place.
    source_file.GetBlock(1)->InsertHistoryEntry(-1, "Sm SG D(2) P(5)");
    // The two numbers after M are the window limits in binding energy. They span the whole carbon
    // window, so the peak is found in it at 284.8 as well as at 286.
    source_file.GetBlock(1)->InsertHistoryEntry(-1, "Calib M = 280 , 290 A = 285 BE");
    source->InsertHistoryEntry(-1, "Calib M = 284.8 A = 285 BE vb = 1");
    source->InsertHistoryEntry(-1, "Calib M = 284.8 A = 285 BE vb = 7");  // no block 7: skipped
    MarkReferencedCalibrationsNotPropagated(*source);
    std::string line;
    source->GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 284.8 A = 285 BE vb = 1 Prop = FALSE");
    // Marking twice must give the same text as marking once: an entry that already ends in "Prop =
    // FALSE" doesn't get a second marker.
    MarkReferencedCalibrationsNotPropagated(*source);
    source->GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Calib M = 284.8 A = 285 BE vb = 1 Prop = FALSE");

    CVamasBlock* target = target_file.GetBlock(0);
    // Both target blocks carry the peak at 286.0, so the expected line is the same whichever of
    // them is measured.
    MakeCarbonBlock(*target, 286.0);
    MakeCarbonBlock(*target_file.GetBlock(1), 286.0);
    // The result counts the lines added to the target. Of the two source calibrations one refers
    // to block 1 and is carried over, the other refers past the end of a two-block file, hence 1.
    EXPECT_EQ(PropagateReferencedCalibrations(target, source, &source_file, &target_file), 1);
    ASSERT_EQ(target->GetNumberOfHistoryEntries(), 1);
    target->GetHistoryEntry(0, line);
    // The comparison is exact, including the blank after the block number. The "Prop = FALSE"
    // marker of the source line isn't taken along.
    EXPECT_EQ(line, "Calib M = 286 A = 285 BE vb = 1 ");
    EXPECT_TRUE(target->IsModified());

    // A referenced block without a windowed calibration stops the call.
    source_file.GetBlock(1)->ClearProcessingHistory();
    EXPECT_EQ(PropagateReferencedCalibrations(target, source, &source_file, &target_file), 0);
    // A null source block gives 0 as well, so callers see the same result as for a call that had
    // nothing to carry over.
    EXPECT_EQ(PropagateReferencedCalibrations(target, nullptr, &source_file, &target_file), 0);
}

// Peak labels are copied, moved by the difference of the source energies and then drawn to a peak
// found nearby on the target. The three outcomes are a label already on the peak, one close enough
// to be pulled onto it, and one too far away that stays where the energy shift put it.
TEST(VamasBlockPropagation, AnnotationsFollowTheFoundPeaks)
{
    qx::LogFont font;
    font.height = -10;
    font.face = "Arial";
    CVamasBlock source;
    source.SetSourceEnergy(1486.6);
    // Just the peak labels are carried over. This title must not turn up on the target, which is
    // why four annotations are expected later from five on the source.
    source.InsertAnnotation(-1, "annot title Display 0.5 0.9", "Title");
    // On the target (Mg, 233 eV lower) these fall at 60, 66.9 and 67; the
    // label of an Auger line is not moved by the source energies.
    source.InsertAnnotation(-1, "annot text peak Data 293 10 RGB(1,2,3)", "C 1s");
    source.InsertAnnotation(-1, "annot text peak Data 299.9 10", "near");
    source.InsertAnnotation(-1, "annot text peak Data 300 10", "far");
    source.InsertAnnotation(-1, "annot text peak Data 66.9 10", "C KLL AES");  // not moved by the sources
    CVamasBlock target;
    FillBlock(target, TwoPeaks(), 0.0, 1.0);
    target.SetSourceEnergy(1253.6);
    // The target's own annotation is replaced, not kept beside the new ones, so it must be gone
    // from the final four.
    target.InsertAnnotation(-1, "annot text Display 0.1 0.1", "own");
    ASSERT_EQ(PropagateAnnotationsFrom(target, &source), 1);
    ASSERT_EQ(target.GetNumberOfAnnotations(), 4);
    const std::vector<double> data = TwoPeaks();
    // Listed in source order, which the copies must keep. The peak is at 60: a label at 66.9 is
    // 6.9 away and moves to 60, while one at 67 is 7 away and stays. The Auger label starts at
    // 66.9 without any energy shift and so ends at 60 too.
    struct Want {
        const char* text;
        double x;
    } wants[] = {{"C 1s", 60}, {"near", 60}, {"far", 67}, {"C KLL AES", 60}};
    for (int k = 0; k < 4; ++k) {
        std::string text;
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(target.GetAnnotation(k)->GetPeakLabel(text, x, y));
        EXPECT_EQ(text, wants[k].text);
        EXPECT_NEAR(x, wants[k].x, 1e-9) << text;
        // The height is read again from the target's data instead of being copied as 10: 2020 for
        // the labels on the peak, and about 28.6 for "far", on the peak's flank at channel 67.
        EXPECT_NEAR(y, data[static_cast<std::size_t>(wants[k].x)], 1e-3) << text;
    }
    // The label's position is rewritten inside the command text, and the other parts of the
    // command, such as the colour, have to survive that.
    EXPECT_NE(target.GetAnnotation(0)->GetCommand().find("RGB(1,2,3)"), std::string::npos);
    // The peaks searched for on the way are working data: none may stay stored on the target.
    EXPECT_EQ(target.GetPeakCount(), 0);
    EXPECT_EQ(PropagateAnnotationsFrom(target, nullptr), 0);
    // Source and target may be the same block. The call must still succeed although it replaces
    // the very annotations it reads.
    EXPECT_EQ(PropagateAnnotationsFrom(target, &target), 1);
}

// Labels are placed by channel index and take both coordinates from the data. Indices outside the
// spectrum are passed over one by one, while lists of unequal length make the whole call add
// nothing.
TEST(VamasBlockPropagation, PeakLabelsAtDataPoints)
{
    CVamasBlock block;
    FillBlock(block, TwoPeaks(), 100.0, 0.5);
    qx::LogFont font;
    font.height = -10;
    font.face = "Arial";
    // Of the three indices just 60 lies within 0 to 199, so "a" is added and "b" and "c" are
    // dropped with their indices.
    AddPeakLabels(block, qx::RGB(0, 0, 255), font, {60, 500, -1}, {"a", "b", "c"});
    ASSERT_EQ(block.GetNumberOfAnnotations(), 1);
    std::string text;
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(block.GetAnnotation(0)->GetPeakLabel(text, x, y));
    EXPECT_EQ(text, "a");
    // Channel 60 converts to 100 + 60 * 0.5 = 130 on the abscissa, and the label's height is the
    // peak top, 20 + 2000.
    EXPECT_DOUBLE_EQ(x, 130.0);
    EXPECT_NEAR(y, 2020.0, 1e-3);
    // One index with two texts is a mismatch. The count stays at the one label from before, so not
    // even the matching first pair is used.
    AddPeakLabels(block, qx::RGB(0, 0, 255), font, {60}, {"a", "b"});
    EXPECT_EQ(block.GetNumberOfAnnotations(), 1);
}

// The step finds the maximum between the two M limits and moves the data so that it lands on A.
// This is done separately for each corresponding variable, with its own maximum and so its own
// shift.
TEST(VamasBlockPropagation, ShiftDataMovesEachMaximum)
{
    CVamasBlock block;
    block.SetNumberOfCorrespondingVariables(2);
    block.InitialiseOrdinates(200);
    const std::vector<double> peaks = TwoPeaks();
    double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(0, n, y);
    std::copy(peaks.begin(), peaks.end(), y);
    block.GetOrdinateArray(1, n, y);
    for (int i = 0; i < 200; ++i)
        y[i] = peaks[static_cast<std::size_t>((i + 3) % 200)];  // its maximum at 57
    // Starting at 0 with a step of 1 makes energies equal to channel numbers, so the M and A
    // values below can be read as channels.
    block.SetAbscissaStart(0.0);
    block.SetAbscissaIncrement(1.0);
    EXPECT_EQ(ShiftData(block, "ShiftData M = 50 , 70 A = 65 Regions Comps"), 1);
    // Variable 0 has to move by 5 channels, from 60 to 65, and variable 1 by 8, from 57 to 65. A
    // shift measured on the first variable and used for both would leave the second at 62.
    for (int v = 0; v < 2; ++v) {
        const std::vector<double> shifted = VamasBlockPropagationValues(block, v);
        EXPECT_EQ(std::max_element(shifted.begin(), shifted.end()) - shifted.begin(), 65) << v;
    }
    // The binding-energy form converts all three numbers.
    CVamasBlock be;
    FillBlock(be, peaks, 0.0, 1.0);
    // With a source energy of 100 the window 50 to 30 becomes 50 to 70 in kinetic energy and the
    // target 35 becomes 65, which is the first case again. The limits change their order on
    // conversion, so they are given the other way round.
    be.SetSourceEnergy(100.0);
    EXPECT_EQ(ShiftData(be, "ShiftData M = 50 , 30 A = 35 BE"), 1);
    const std::vector<double> shifted = VamasBlockPropagationValues(be);
    EXPECT_EQ(std::max_element(shifted.begin(), shifted.end()) - shifted.begin(), 65);
    // Fewer than three numbers move nothing; one point fails.
    CVamasBlock unread;
    FillBlock(unread, peaks, 0.0, 1.0);
    EXPECT_EQ(ShiftData(unread, "ShiftData M = 50 A = 65"), 0);
    // Compared with the complete input, because a result of 0 has to mean that no channel was
    // touched.
    EXPECT_EQ(VamasBlockPropagationValues(unread), peaks);
    CVamasBlock single;
    FillBlock(single, {5.0}, 0.0, 1.0);
    EXPECT_EQ(ShiftData(single, "ShiftData M = 0 , 1 A = 0.5"), 0);
}

}  // namespace

#include "processing/Processing.h"

namespace {

// Builds a region from its limits and tag. The tag isn't decoration: when regions are propagated,
// a tag naming an Auger line keeps the region from moving with the source energy.
CQuantRegion RegionAt(double start, double end, const char* tag)
{
    CQuantRegion region(1);
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    region.SetTag(tag);
    return region;
}

// Checks which history lines travel. Of the five, the smoothing and the plain calibration are
// taken over, while the "calc" line, the "PCA" line and the calibration marked "Prop = FALSE" stay
// behind. The lines taken are carried out on the target's raw data, not just written into its
// history.
TEST(VamasBlockPropagationFrom, ProcessingIsCopiedExceptLinesThatStayBehind)
{
    CVamasBlock source, target, expected;
    FillBlock(source, TwoPeaks(), 0.0, 1.0);
    FillBlock(target, TwoPeaks(), 0.0, 1.0);
    // The third block has the same raw data and receives the smoothing alone, giving the spectrum
    // the target has to end with.
    FillBlock(expected, TwoPeaks(), 0.0, 1.0);
    for (const char* line : {"Sm SG D(2) P(5)", "calc scale 2 0", "Calib M = 290 A = 285 vb = 3 Prop = FALSE",
                             "PCA project 3", "Calib M = 286 A = 285"})
        source.InsertHistoryEntry(-1, line);
    // The target's own processing is replaced, starting from its raw data.
    std::string own = "Sm MA P(9)";
    // The smoothing is carried out and then recorded, so the target has altered data together with
    // the history line for it. If propagation didn't return to the raw data first, the two
    // smoothings would add up and the exact comparison below would not hold.
    CProcessing().ApplyHistoryEntry(own, &target);
    target.InsertHistoryEntry(-1, own);
    target.AddRegion(RegionAt(10, 20, "NoTag"));
    ASSERT_EQ(PropagateFrom(target, &source, {.processing = true, .iterate = true, .prefit = true}), 1);
    ASSERT_EQ(target.GetNumberOfHistoryEntries(), 2);
    std::string line;
    target.GetHistoryEntry(0, line);
    EXPECT_EQ(line, "Sm SG D(2) P(5)");
    target.GetHistoryEntry(1, line);
    EXPECT_EQ(line, "Calib M = 286 A = 285 Regions");  // marked for the target's region
    std::string smooth = "Sm SG D(2) P(5)";
    CProcessing().ApplyHistoryEntry(smooth, &expected);
    EXPECT_EQ(VamasBlockPropagationValues(target), VamasBlockPropagationValues(expected));
    // The shift is A - M = 285 - 286 = -1. The first calibration would have given -5, so this also
    // shows that it wasn't applied.
    EXPECT_DOUBLE_EQ(target.GetCalibrationShift(), -1.0);
    EXPECT_DOUBLE_EQ(target.GetRegion(0)->GetStart(), 9.0);  // moved with the calibration
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(PropagateFrom(target, nullptr,
                            {.processing = true,
                             .regions = true,
                             .components = true,
                             .fit = true,
                             .iterate = true,
                             .prefit = true}), 0);
}

// Copied regions and components move by target minus source energy, 1253.6 - 1486.6 = -233, when
// both blocks are XPS. With an Auger technique on either side they stay put. Items whose tag names
// an Auger line don't move in any of the cases.
TEST(VamasBlockPropagationFrom, RegionsAndComponentsFollowTheSourceEnergy)
{
    struct Case {
        int source_technique, target_technique;
        double shift;  // how far copied regions and components move
    } cases[] = {
        {kTechniqueXPS, kTechniqueXPS, -233.0},
        {kTechniqueAESDir, kTechniqueXPS, 0.0},
        {kTechniqueXPS, kTechniqueAESDiff, 0.0},
    };
    for (const Case& c : cases) {
        CVamasBlock source, target;
        FillBlock(source, TwoPeaks(), 0.0, 1.0);
        FillBlock(target, TwoPeaks(), 0.0, 1.0);
        source.SetSourceEnergy(1486.6);
        target.SetSourceEnergy(1253.6);
        source.SetTechnique(c.source_technique);
        target.SetTechnique(c.target_technique);
        source.AddRegion(RegionAt(1200, 1210, "NoTag"));
        // Lower case here and upper case on the component below: both spellings must be recognised
        // as an Auger tag.
        source.AddRegion(RegionAt(1000, 1010, "c kll aes"));
        // A shift already stored on a region belongs to the source's own calibration. The copy
        // must start again at 0, or the move with the source energy would be mixed with it.
        source.m_regions[0].SetShift(4.0);
        source.SetNumberOfComponents(2);
        source.m_components[0].SetParameter(CComponent::PARAM_POSITION, 1205.0, 0.0);
        source.m_components[1].SetParameter(CComponent::PARAM_POSITION, 1005.0, 0.0);
        source.m_components[1].SetTag("AES");
        // These two block settings belong to the quantification of the regions and are expected to
        // travel with them.
        source.SetEscapeDepthType(3);
        source.SetMfpExponent(0.7, 1);
        // The target's old calibration claims to have moved its regions and components. Once these
        // are replaced by copies the claim no longer fits them, so the two words are dropped and
        // the calibration itself is kept.
        target.InsertHistoryEntry(-1, "Calib M = 1 A = 2 Regions Comps");
        target.AddRegion(RegionAt(1, 2, "NoTag"));
        ASSERT_EQ(PropagateFrom(target, &source, {.regions = true, .components = true, .prefit = true}), 1);
        // Two regions, not three: the target's own region is replaced.
        ASSERT_EQ(target.GetNumberOfRegions(), 2);
        EXPECT_DOUBLE_EQ(target.GetRegion(0)->GetStart(), 1200.0 + c.shift);
        EXPECT_DOUBLE_EQ(target.GetRegion(0)->GetShift(), 0.0);
        EXPECT_DOUBLE_EQ(target.GetRegion(1)->GetStart(), 1000.0);
        ASSERT_EQ(target.GetNumberOfComponents(), 2);
        EXPECT_DOUBLE_EQ(target.GetComponent(0)->GetPosition(), 1205.0 + c.shift);
        EXPECT_DOUBLE_EQ(target.GetComponent(1)->GetPosition(), 1005.0);
        EXPECT_EQ(target.GetEscapeDepthType(), 3);
        EXPECT_DOUBLE_EQ(target.GetMfpExponent(), 0.7);
        std::string line;
        target.GetHistoryEntry(0, line);
        EXPECT_EQ(line, "Calib M = 1 A = 2");
    }
}

// A block may be propagated onto itself, which refits it in place. Processing, regions and
// components are then both read and replaced, so their numbers must come out unchanged: one
// component and one history line, neither lost nor doubled.
TEST(VamasBlockPropagationFrom, RefitOfTheBlockItself)
{
    CScopedSettings settings;
    CVamasBlock block;
    FillBlock(block, TwoPeaks(), 0.0, 1.0);
    block.SetNumberOfComponents(1);
    block.InsertHistoryEntry(-1, "Sm SG D(2) P(5)");
    settings.m_chisq_loop_limit = 1;  // one fit only: not known to have converged
    ASSERT_EQ(PropagateFrom(block, &block,
                            {.processing = true,
                             .regions = true,
                             .components = true,
                             .fit = true,
                             .iterate = true,
                             .prefit = true}), 1);
    EXPECT_EQ(block.GetNumberOfComponents(), 1);
    EXPECT_EQ(block.GetNumberOfHistoryEntries(), 1);
    e_units units = kUnitsEV;
    // Starts at a value the call doesn't store, so the 0 expected below can't be mistaken for a
    // variable that was left alone.
    double converged = -1.0;
    ASSERT_EQ(block.GetAdditionalParameter("PROPAGATION_CONVERGED", units, converged), 1);
    EXPECT_EQ(converged, 0.0);
}

}  // namespace

namespace {

// A free peak of 1.2 eV at `position`, movable by 2 eV either way.
CComponent FreePeak(double position)
{
    CComponent c;
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    // The free range decides whether a refit can reach the target's peak. A start at 285.0 may
    // move between 283 and 287, which covers the peak at 285.4 used below.
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - 2.0, position + 2.0);
    c.SetParameter(CComponent::PARAM_FWHM, 1.2, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.5, 3.0);
    c.SetParameter(CComponent::PARAM_AREA, 2000.0, 0.0);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 1e6);
    std::vector<CLineShape> shapes;
    c.ResolveLineShape(shapes);
    return c;
}

// Regions and components come from a source with its peak at 285.0 and are fitted to a target with
// the peak at 285.4. Neither block is given a source energy, so the 0.4 eV must be found by the
// fit and not by a shift of the copied components.
TEST(VamasBlockPropagationFrom, TakenComponentsAreRefittedToTheTarget)
{
    CScopedSettings settings;
    // The data are made from the same component model that is fitted, on a flat level of 100. The
    // fit can therefore reproduce them almost exactly, and the position and the area of 2000 are
    // known beforehand.
    auto spectrum = [&](double position) {
        const CComponent c = FreePeak(position);
        std::vector<double> y(201);
        for (int i = 0; i < 201; ++i)
            y[static_cast<std::size_t>(i)] = 100.0 + c.GetPeakValue(280.0 + 0.05 * i);
        return y;
    };
    // The iteration measures the chi-square in weighting mode 0 and its
    // root in mode 1; both settle within the default three fits.
    for (const int weighting : {1, 0}) {
        CVamasBlock source, target;
        FillBlock(source, spectrum(285.0), 280.0, 0.05);
        FillBlock(target, spectrum(285.4), 280.0, 0.05);
        for (CVamasBlock* b : {&source, &target}) {
            // With one second and one scan, counts and counts per second are the same number, so
            // the fitted area can be compared directly with 2000.
            b->SetSignalCollectionTime(1.0);
            b->SetNumberOfScans(1);
        }
        CQuantRegion region(CQuantRegion::BG_LINEAR);
        region.SetParameter(CQuantRegion::PARAM_START, 280.5);
        region.SetParameter(CQuantRegion::PARAM_END, 289.5);
        source.AddRegion(region);
        source.m_components = {FreePeak(285.0)};
        // Set on the source alone: the target has to take over the weighting together with the
        // components, which is checked after the call.
        source.SetFitStatisticType(weighting);
        ASSERT_EQ(PropagateFrom(target, &source,
                                {.regions = true,
                                 .components = true,
                                 .fit = true,
                                 .iterate = true,
                                 .prefit = true}), 1);
        EXPECT_EQ(target.GetFitStatisticType(), weighting);
        ASSERT_EQ(target.GetNumberOfComponents(), 1);
        EXPECT_NEAR(target.GetComponent(0)->GetPosition(), 285.4, 0.01) << weighting;
        EXPECT_NEAR(target.GetComponent(0)->GetArea(), 2000.0, 20.0) << weighting;
        EXPECT_GE(target.GetFitChiSquare(), 0.0);
        e_units units = kUnitsEV;
        double converged = -1.0;
        ASSERT_EQ(target.GetAdditionalParameter("PROPAGATION_CONVERGED", units, converged), 1);
        EXPECT_EQ(converged, 1.0) << weighting;
    }
}

}  // namespace

namespace {

TEST(VamasBlockPropagationFrom, TakenRegionsEndAsAFreshComputationGivesThem)
{
    // Regions whose backgrounds follow from the data alone are computed
    // once on the target, the others after the step optimiser: either way
    // the target ends with what a fresh computation gives.
    for (int type : {CQuantRegion::BG_SHIRLEY, CQuantRegion::BG_LINEAR, CQuantRegion::BG_TOUGAARD,
                     CQuantRegion::BG_STEP_UP}) {
        CVamasBlock source, target, fresh;
        FillBlock(source, TwoPeaks(), 0.0, 1.0);
        // The ripple is put on the target and on the reference block but not on the source.
        // Backgrounds or areas merely copied from the source would therefore differ from what the
        // target's data give.
        std::vector<double> noisy = TwoPeaks();
        for (std::size_t i = 0; i < noisy.size(); ++i)
            noisy[i] += 7.0 * std::sin(0.7 * static_cast<double>(i));
        FillBlock(target, noisy, 0.0, 1.0);
        FillBlock(fresh, noisy, 0.0, 1.0);
        // The first region runs through the four background types and the second stays a Shirley,
        // so kinds handled at different points of the propagation meet in one block.
        CQuantRegion first(type), second(CQuantRegion::BG_SHIRLEY);
        first.SetParameter(CQuantRegion::PARAM_START, 40.0);
        first.SetParameter(CQuantRegion::PARAM_END, 80.0);
        second.SetParameter(CQuantRegion::PARAM_START, 120.0);
        second.SetParameter(CQuantRegion::PARAM_END, 160.0);
        source.AddRegion(first);
        source.AddRegion(second);
        ASSERT_EQ(PropagateFrom(target, &source,
                                {.regions = true, .fit = true, .iterate = true, .prefit = true}), 1) << type;
        ASSERT_EQ(PropagateFrom(fresh, &source,
                                {.regions = true, .fit = true, .iterate = true, .prefit = true}), 1) << type;
        // The background comes first, since the region areas are measured above it.
        CalculateBackground(fresh, 0);
        CalculateRegionAreas(fresh);
        const double* b = nullptr;
        const double* expected = nullptr;
        int n = 0, m = 0;
        ASSERT_EQ(target.GetBackgroundArray(n, b), 1);
        ASSERT_EQ(fresh.GetBackgroundArray(m, expected), 1);
        ASSERT_EQ(n, m);
        // Compared without a tolerance: both blocks went through the same propagation, and
        // computing the results once more must not change a single value.
        EXPECT_EQ(std::vector<double>(b, b + n), std::vector<double>(expected, expected + m)) << type;
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(target.GetRegion(r)->GetArea(), fresh.GetRegion(r)->GetArea()) << type << " region " << r;
            EXPECT_EQ(target.GetRegion(r)->GetPosition(), fresh.GetRegion(r)->GetPosition()) << type;
            EXPECT_EQ(target.GetRegion(r)->GetFwhm(), fresh.GetRegion(r)->GetFwhm()) << type;
        }
    }
}

}  // namespace

namespace {

// In weighting mode 0 the iteration stops once the chi-square itself settles
// (not its root, the measure of mode 1). The tolerance is set around the
// chi-square's relative change from the first fit to the second, measured on
// a copy.
TEST(VamasBlockPropagationFrom, ConvergenceInWeightingZeroIsJudgedOnTheChiSquare)
{
    CScopedSettings settings;
    // Two peaks close together, fitted with three components and no simplex
    // pre-fit: the fit settles slowly, so a second fit still moves the
    // chi-square.
    std::vector<double> measured(201);
    // The second peak enters at 0.8 of its height, 0.7 eV from the first, and the ripple of 9
    // can't be described by the components. The chi-square therefore stays well away from zero,
    // and its relative change is a usable number.
    const CComponent first = FreePeak(285.0), second = FreePeak(285.7);
    for (int i = 0; i < 201; ++i) {
        const double x = 280.0 + 0.05 * i;
        measured[static_cast<std::size_t>(i)] =
            100.0 + first.GetPeakValue(x) + 0.8 * second.GetPeakValue(x) + 9.0 * std::sin(1.3 * i);
    }
    // Probe and target are built by the same function, so both start from identical data, region,
    // components and weighting. Their fits can then be compared step by step.
    const auto make = [&](CVamasBlock& source, CVamasBlock& target, int weighting) {
        FillBlock(source, measured, 280.0, 0.05);
        FillBlock(target, measured, 280.0, 0.05);
        for (CVamasBlock* b : {&source, &target}) {
            b->SetSignalCollectionTime(1.0);
            b->SetNumberOfScans(1);
        }
        CQuantRegion region(CQuantRegion::BG_LINEAR);
        region.SetParameter(CQuantRegion::PARAM_START, 280.5);
        region.SetParameter(CQuantRegion::PARAM_END, 289.5);
        source.AddRegion(region);
        source.m_components = {FreePeak(284.4), FreePeak(285.3), FreePeak(286.4)};
        source.SetFitStatisticType(weighting);
    };
    // Suppose the chi-square falls from 110 to 100, a relative change of 0.1. A tolerance of 0.075
    // must then count as not settled and one of 0.15 as settled. The root changes by about half as
    // much, 0.049, and would pass the first tolerance, so the factor 0.75 tells the two measures
    // apart.
    const struct {
        double factor;  // the tolerance over the chi-square's relative change
        double converged;
    } cases[] = {{0.75, 0.0}, {1.5, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        // The first fit (no iteration) and a second one on a copy.
        CVamasBlock probe_source, probe;
        make(probe_source, probe, 0);
        // Without the iterate option the propagation makes a single fit, whose chi-square is the
        // first of the two values.
        ASSERT_EQ(PropagateFrom(probe, &probe_source, {.regions = true, .components = true, .fit = true}), 1);
        const double chi0 = probe.GetFitChiSquare();
        int failing = -1;
        probe.FlattenComponentLinks(failing);
        // Continues from the parameters the first fit left, which makes it the counterpart of the
        // second fit in the loop.
        FitComponents(probe, 1, nullptr, 0, 0);
        const double chi1 = probe.GetFitChiSquare();
        const double change = std::fabs(chi0 - chi1) / chi1;
        // With no change the tolerance would be zero in both cases and the comparison would mean
        // nothing, so the test stops here instead.
        ASSERT_GT(change, 1e-9) << "the second fit moves the chi-square";

        // The loop must end after the second fit whether it has settled or not. More fits would
        // shrink the change and blur the result.
        settings.m_chisq_loop_limit = 2;  // two fits
        settings.m_chisq_tolerance = c.factor * change;
        CVamasBlock source, target;
        make(source, target, 0);
        // The simplex pre-fit is left out here as in the probe. It would give another starting
        // point, and the two sequences of fits would no longer match.
        ASSERT_EQ(PropagateFrom(target, &source,
                                {.regions = true, .components = true, .fit = true, .iterate = true}), 1);
        // The same two fits; the loop reports the chi-square evaluated anew
        // in the data's units, the fit its own, scaled back: equal to rounding.
        EXPECT_NEAR(target.GetFitChiSquare(), chi1, 1e-12 * chi1) << "the same two fits";
        e_units units = kUnitsEV;
        double converged = -1.0;
        ASSERT_EQ(target.GetAdditionalParameter("PROPAGATION_CONVERGED", units, converged), 1);
        EXPECT_EQ(converged, c.converged);
    }
}

}  // namespace
