// Carrying an analysis from one block to others: processing, regions,
// components and annotations, calibrations measured on a referenced block,
// the data shift step and labels on found peaks.
#include "processing/BlockPropagation.h"

#include "annotations/Annotate.h"
#include "fit/Component.h"
#include "fit/blocks/BlockFit.h"
#include "geometry/Transform.h"
#include "platform/StringUtil.h"
#include "numerics/Interpolate.h"
#include "processing/BlockNoise.h"
#include "processing/BlockReplay.h"
#include "processing/Processing.h"
#include "processing/ProcessingArrays.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/FitSettings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>

using processing_arrays::ActiveValues;

namespace {


using qx::Contains;
using qx::StartsWith;

// Takes the calibration back, regions and components with it.
void ClearCalibrationShift(CVamasBlock& block)
{
    // Tested before the reset, because afterwards the old shift can no longer be told from none.
    if (block.GetCalibrationShift() != 0.0)
        block.SetModified(true);
    block.SetCalibrationShift(0.0, 1, 1, 0);
}

// True when every region's background follows from the data alone (its
// end values and the data between them), whatever the region held before.
bool BackgroundsFromDataAlone(const CVamasBlock& block)
{
    // One region of another type is enough to send the caller to the optimiser.
    for (int r = 0; r < block.GetNumberOfRegions(); ++r) {
        const int type = block.GetRegion(r)->GetBackgroundType();
        if (type != CQuantRegion::BG_LINEAR && type != CQuantRegion::BG_SHIRLEY)
            return false;
    }
    return true;
}

// Optimises the adjustable backgrounds (200 iterations, no initialisation)
// and recomputes backgrounds and areas; FALSE when the background
// calculation fails.
bool RecomputeTakenRegions(CVamasBlock& block)
{
    if (block.GetNumberOfRegions() > 0) {
        // With no adjustable region the optimiser only evaluates the
        // components and computes the backgrounds and areas, which the lines
        // below compute again; where that gives the same results, once.
        if (!BackgroundsFromDataAlone(block))
            OptimiseRegionBackgrounds(block, 200, 0);
        else
            FitComponents(block, 0, nullptr, 0, 1);
    }
    // The areas are computed even when the backgrounds fail; the result is only held back for
    // PropagateFrom, which then leaves out the fit.
    const bool background = CalculateBackground(block, 0) != 0;
    CalculateRegionAreas(block);
    return background;
}

// One fit of the components (fit flag 1, no covariance, pre-fit mode 1 with `prefit`);
// the measure of its result: the chi-square, or the square root of its
// magnitude in weighting mode 1.
double FitOnce(CVamasBlock& block, bool prefit)
{
    int failing = -1;
    block.FlattenComponentLinks(failing);
    FitComponents(block, 1, nullptr, 0, prefit ? 1 : 0);
    const double chi = block.GetFitChiSquare();
    // The root also changes what the convergence test sees: a chi-square going from 4.00 to 4.04
    // moves by 1 %, its root from 2.00 to 2.01 by only 0.5 %.
    return block.GetFitStatisticType() == 1 ? std::sqrt(std::fabs(chi)) : chi;
}

// The upper-case comparison of a tag or label with "AES".
bool IsAuger(const std::string& text)
{
    return Contains(qx::ToUpper(text), "AES");
}

// Cuts `mark` (with its leading blank) from every calibration line that
// holds the word after its start.
void CutMarks(std::vector<std::string>& history, const char* word, const char* mark)
{
    // With the mark " Regions", "Calib M = 285 A = 284.8 Regions Comps" becomes "Calib M = 285 A =
    // 284.8 Comps", so the two marks can be removed independently.
    for (std::string& line : history) {
        const std::size_t at = line.find(word);
        if (!StartsWith(line, "Calib") || at == std::string::npos || at == 0)
            continue;
        const std::size_t cut = line.find(mark);
        if (cut != std::string::npos)
            line.erase(cut, std::char_traits<char>::length(mark));
    }
}

}  // namespace

// Works in a fixed order: quantification settings, replay of the history, regions with their
// backgrounds, components, then the fit, each step building on the data and backgrounds left by
// the ones before. Only a null source gives 0; a failed background merely suppresses the fit, and
// a fit that does not settle is reported through `m_propagation_converged`, not through the return
// value.
int PropagateFrom(CVamasBlock& block, CVamasBlock* source, const PropagationOptions& options,
                  const CElementLibraries* libraries)
{
    if (source == nullptr)
        return 0;
    // A block takes nothing from itself; it may still be fitted.
    const bool itself = source == &block;
    const bool apply_processing = options.processing && !itself;
    const bool take_regions = options.regions && !itself;
    const bool take_components = options.components && !itself;
    const bool fit = options.fit;
    block.SetModified(true);
    if (take_regions || take_components) {
        // The old transmission index is dropped first, so that a source without a transmission
        // variable leaves this block without one too. Blocks with their own abscissa variable keep
        // their index.
        if (block.HasAbscissaVariable() != 1) {
            block.m_transmission_index = -1;
            if (source->GetTransmissionVariableIndex() >= 0)
                block.UpdateTransmissionVariableIndex();
        }
        block.SetEscapeDepthType(source->GetEscapeDepthType());
        block.SetMfpExponent(source->GetMfpExponent(), 1);
    }
    // The taken regions and components are assigned over the present ones
    // below, reusing their storage; only a processing run needs them gone.
    if (take_regions) {
        // Regions still present during the replay would make MarkCalibrationLine add " Regions" to
        // the replayed lines, although those regions are about to be replaced.
        if (apply_processing)
            block.m_regions.clear();
        // The marks tie calibration lines to the old regions. The taken ones start below with an
        // accumulated shift of 0, so a mark left behind would claim a shift they do not have.
        CutMarks(block.m_history, "Regions", " Regions");
    }
    if (take_components) {
        if (apply_processing)
            block.m_components.clear();
        CutMarks(block.m_history, "Comps", " Comps");
    }
    if (apply_processing) {
        // The replay has to start from unprocessed data, no calibration shift and an empty
        // history; otherwise the source's steps would come on top of this block's own, and its
        // history would list both.
        block.RestoreOriginalData();
        block.SetCalibrationShift(0.0, 1, 1, 0);
        block.ClearProcessingHistory();
        CProcessing engine(libraries != nullptr ? *libraries : CElementLibraries());
        for (const std::string& line : source->m_history) {
            // These are substring tests on the whole line. "Prop = FALSE" is the mark set by
            // MarkReferencedCalibrationsNotPropagated, whose lines PropagateReferencedCalibrations
            // measures anew instead.
            if (Contains(line, "Prop = FALSE") || Contains(line, "PCA") || Contains(line, "calc"))
                continue;
            // A copy is worked on because marking may append to the text; the source's history
            // must stay as it is. The marks depend on the regions and components this block holds
            // now, including those it keeps.
            std::string text = line;
            MarkCalibrationLine(block, text);
            engine.ApplyHistoryEntry(text, &block);
            block.InsertHistoryEntry(-1, text);
        }
    }

    double source_energy = 0.0, target_energy = 0.0;
    source->GetSourceEnergy(source_energy);
    block.GetSourceEnergy(target_energy);
    const auto is_aes = [](int technique) { return technique == kTechniqueAESDiff || technique == kTechniqueAESDir; };
    // Photoelectron lines move in kinetic energy with the excitation energy, Auger lines do not. A
    // source at 1486.6 and a target at 1253.6 give d = 233; if either block is an AES measurement,
    // nothing is moved.
    const double d =
        (is_aes(source->GetTechnique()) || is_aes(block.GetTechnique())) ? 0.0 : source_energy - target_energy;

    bool background_ok = true;
    if (take_regions) {
        block.m_regions = source->m_regions;
        for (CQuantRegion& region : block.m_regions) {
            // Setting the shift to 0 takes the source's accumulated calibration shift out of the
            // limits before they are offset for the excitation energy. Regions tagged as Auger
            // keep their limits from there.
            region.SetShift(0.0);
            if (!IsAuger(region.GetTag()))
                region.OffsetLimits(d);
        }
        background_ok = RecomputeTakenRegions(block);
    } else if (fit && source->GetNumberOfRegions() > 0) {
        // A fit without taken regions still needs current backgrounds, so the block's own regions
        // are recomputed.
        background_ok = RecomputeTakenRegions(block);
    }
    // Taking regions alone ends here, which leaves the present chi-square untouched.
    if (!take_components && !fit)
        return 1;
    if (take_components) {
        block.m_components = source->m_components;
        for (CComponent& component : block.m_components) {
            // As with the regions, the calibration shift comes out first and only components not
            // tagged as Auger follow the excitation energy.
            component.SetShift(0.0);
            if (!IsAuger(component.GetTag()))
                component.ShiftPosition(d);
        }
    }
    // A value of -1 stands for no statistic, so without a fit below, the figure of the earlier
    // components or data does not linger.
    block.m_chi_square = -1.0;
    if (block.GetNumberOfComponents() > 0 && background_ok && fit) {
        const CFitSettings* settings = GetFitSettings();
        double tolerance = settings != nullptr ? settings->m_chisq_tolerance : 0.01;
        int limit = settings != nullptr ? settings->m_chisq_loop_limit : 3;
        // Written as a negation so that a tolerance that is not a number also ends up at 1e-10.
        if (!(tolerance >= 1e-10))
            tolerance = 1e-10;
        // A limit out of range is replaced, not clamped: 5000 becomes 30, not 3000.
        if (limit < 0 || limit > 3000)
            limit = 30;
        // Taken over before the first fit, so that the whole series is fitted with the source's
        // weighting.
        block.m_weighting_mode = source->m_weighting_mode;
        double r0 = FitOnce(block, options.prefit);
        // A single fit without `iterate` counts as converged; the loop below replaces this with
        // its own finding.
        block.m_propagation_converged = 1;
        if (options.iterate) {
            bool converged = false;
            // The fit above counts as the first, so a limit of 3 allows at most two more, and a
            // limit of 0 or 1 allows none and reports no convergence.
            for (int k = 1; k < limit && !converged; ++k) {
                const double r1 = FitOnce(block, options.prefit);
                // The change is relative to the newer value: from 2.000 to 1.990 it is 0.010,
                // below 0.01 * 1.990 = 0.0199, which settles it. The comparison is strict, so a
                // measure of exactly 0 does not count as settled.
                converged = std::fabs(r0 - r1) < tolerance * r1;
                r0 = r1;
            }
            block.m_propagation_converged = converged ? 1 : 0;
        }
        static const std::string converged_label = "PROPAGATION_CONVERGED";
        block.SetAdditionalParameter(converged_label, kUnitsDimensionless, block.m_propagation_converged);
        CalculateComponentConcentrations(block);
    }
    return 1;
}

// Replaces the block's annotations with the source's, titles excepted, then moves each peak label
// to the nearest found peak of this block. The copy comes first: when the data or abscissa cannot
// be had, the result is 0 but the annotations are already in place at the source's positions.
int PropagateAnnotationsFrom(CVamasBlock& block, const CVamasBlock* source)
{
    if (source == nullptr)
        return 0;
    // Without this return the clearing below would empty the very list that is to be copied.
    if (source == &block)
        return 1;
    block.m_annotations.clear();
    for (const CAnnotate& annotation : source->m_annotations) {
        if (!Contains(annotation.GetCommand(), "annot title"))
            block.InsertAnnotation(-1, annotation.GetCommand(), annotation.GetText());
    }
    block.SetModified(true);
    double* y = nullptr;
    int n = 0;
    double* abscissa = nullptr;
    int abscissa_count = 0;
    double start = 0.0, step = 0.0;
    int count = 0;
    block.GetAbscissa(start, step, count, 0);
    const bool irregular = block.HasAbscissaVariable() == 1;
    if (!ActiveValues(&block, y, n) ||
        (irregular && !processing_arrays::AbscissaVariable(&block, abscissa, abscissa_count)) ||
        !(std::fabs(step) >= 1e-20))
        return 0;
    double source_energy = 0.0, target_energy = 0.0;
    source->GetSourceEnergy(source_energy);
    block.GetSourceEnergy(target_energy);
    const double d = source_energy - target_energy;

    // Fills the block's peak list, which the search below reads for each label and which is
    // emptied again at the end.
    FindPeaks(block, 0);
    for (CAnnotate& annotation : block.m_annotations) {
        std::string label;
        double x = 0.0, ignored = 0.0;
        if (!annotation.GetPeakLabel(label, x, ignored))
            continue;
        // A label at 1201.6 from a source at 1486.6 is looked for at 1201.6 - 233 = 968.6 on a
        // target at 1253.6. Labels naming AES stay at their energy.
        if (!Contains(qx::ToUpper(label), "AES"))
            x -= d;
        // A label that falls outside this block's data keeps the position it was copied with.
        const int index = block.AbscissaToIndex(x);
        if (index < 0 || index >= n)
            continue;
        // The fallback when no peak is near enough: the label sits on the data at its expected
        // energy.
        double label_x = x, label_y = y[index];
        double best = 100000.0;
        for (int p = 0; p < block.GetPeakCount(); ++p) {
            const int peak = block.GetPeakIndex(p);
            if (peak < 0 || peak >= n || (irregular && peak >= abscissa_count))
                continue;
            // Values of an abscissa variable need the calibration shift added here, whereas the
            // start from GetAbscissa is used as it comes.
            const double peak_x = irregular ? abscissa[peak] + block.m_calibration_shift : start + peak * step;
            const double distance = std::fabs(peak_x - x);
            // For a label expected at 968.6, peaks at 966.0 and 970.1 lie 2.6 and 1.5 away, so the
            // second one wins. A peak 7.0 or more away is not taken, and of two equally near peaks
            // the first stays.
            if (distance < best && distance < 7.0) {
                best = distance;
                label_x = peak_x;
                label_y = y[peak];
            }
        }
        annotation.SetPosition(CTransform(), label_x, label_y);
    }
    block.ClearPeakList();
    return 1;
}

// For each calibration of the source that refers to a block by "vb =", measures the same peak in
// the block of that number in the target's file and applies the result to the target. Both files
// must therefore number their blocks alike. A failure part way returns 0, and the calibrations
// applied before it remain on the target.
int PropagateReferencedCalibrations(CVamasBlock* target, const CVamasBlock* source, const CVamasFile* source_file,
                                    CVamasFile* target_file)
{
    if (source == nullptr || target == nullptr)
        return 0;
    CProcessing engine;
    for (const std::string& line : source->m_history) {
        const std::size_t vb = line.find("vb =");
        if (!StartsWith(line, "Calib") || vb == std::string::npos)
            continue;
        int n = 0;
        if (CProcessing::ScanText(std::string_view(line).substr(vb), "vb = %d ", {&n}) != 1)
            continue;
        const CVamasBlock* referenced = source_file != nullptr ? source_file->GetBlock(n) : nullptr;
        // A reference that cannot be read or found is passed over; from here on, a missing window,
        // block or peak ends the whole call.
        if (referenced == nullptr)
            continue;
        double lo = 0.0, hi = 0.0, actual = 0.0;
        const std::string* window = nullptr;
        for (const std::string& candidate : referenced->m_history) {
            // Only a line with two limits and a target gives all three numbers, as "Calib M = 280
            // , 290 A = 284.8" does; one with a single measured position is passed over. The first
            // match is used.
            if (CProcessing::ScanText(candidate, "Calib M = %lg , %lg A = %lg", {&lo, &hi, &actual}) == 3) {
                window = &candidate;
                break;
            }
        }
        if (window == nullptr)
            return 0;
        CVamasBlock* measured = target_file != nullptr ? target_file->GetBlock(n) : nullptr;
        if (measured == nullptr)
            return 0;
        // The referenced line decides whether its limits are binding energies, not the line being
        // carried over.
        const bool binding = Contains(*window, "BE");
        double position = 0.0;
        if (!engine.FindCalibrationPeak(measured, lo, hi, binding, position))
            return 0;
        const std::size_t a = line.find("A =");
        if (a == std::string::npos)
            return 0;
        // Only the measured position is replaced: for a position of 285.6, "Calib M = 285.3 A =
        // 284.8 BE vb = 3" becomes "Calib M = 285.6 A = 284.8 BE vb = 3".
        std::string text = qx::Format("Calib M = %lg ", position) + line.substr(a);
        // The mark is cut with everything after it, since PropagateFrom would otherwise skip the
        // new line when this target later serves as a source.
        const std::size_t prop = text.find("Prop = FALSE");
        if (prop != std::string::npos && prop > 0)
            text.erase(prop);
        engine.ApplyHistoryEntry(text, target);
        target->InsertHistoryEntry(-1, text);
        target->SetModified(true);
    }
    return 1;
}

// Marks the calibrations that refer to another block, so that PropagateFrom leaves them out of its
// replay. Lines already marked are passed over, so a second call changes nothing.
int MarkReferencedCalibrationsNotPropagated(CVamasBlock& block)
{
    for (std::string& line : block.m_history) {
        if (StartsWith(line, "Calib") && Contains(line, "vb =") && !Contains(line, "Prop = FALSE")) {
            line += " Prop = FALSE";
            block.SetModified(true);
        }
    }
    return 1;
}

// Moves the highest point within a window to the energy given as A by resampling the ordinates;
// the abscissa stays as it is. Each corresponding variable is aligned by its own maximum. The
// calibration shift is cleared before the text is even checked, so it is gone also when the result
// is 0.
int ShiftData(CVamasBlock& block, const std::string& text)
{
    ClearCalibrationShift(block);
    std::vector<double> x;
    if (block.HasAbscissaVariable() == 1) {
        double* a = nullptr;
        int count = 0;
        if (!processing_arrays::AbscissaVariable(&block, a, count))
            return 0;
        x.assign(a, a + count);
    } else if (block.HasAbscissaVariable() == 0) {
        double start = 0.0, step = 0.0;
        int count = 0;
        block.GetAbscissa(start, step, count, 0);
        if (count <= 0)
            return 0;
        x.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            x[static_cast<std::size_t>(i)] = start + i * step;
    } else {
        return 0;
    }
    if (!StartsWith(text, "ShiftData"))
        return 0;
    // The marks are blanked in a copy so that they cannot stand in the way of the scan pattern
    // below.
    std::string copy = text;
    qx::ReplaceAll(copy, "Regions", " ");
    qx::ReplaceAll(copy, "Comps", " ");
    double lo = 0.0, hi = 0.0, actual = 0.0;
    // Without all three numbers there is no target to move the peaks to.
    if (CProcessing::ScanText(copy, "ShiftData M = %lg , %lg A = %lg", {&lo, &hi, &actual}) != 3)
        return 0;
    // Turns binding into kinetic energies: at 1486.6 a window of 280 to 290 becomes 1206.6 to
    // 1196.6, so `lo` is then the larger limit.
    if (Contains(text, "BE")) {
        double energy = 0.0;
        block.GetSourceEnergy(energy);
        lo = energy - lo;
        hi = energy - hi;
        actual = energy - actual;
    }
    const int count = static_cast<int>(x.size());
    int first = 0, last = 0;
    if (!CVamasBlock::FindIndexRange(x.data(), count, lo, hi, first, last))
        return 0;
    const bool irregular = block.HasAbscissaVariable() == 1;
    for (int k = 0; k < block.GetNumberOfCorrespondingVariables(); ++k) {
        double* v = nullptr;
        int n = 0;
        // An abscissa stored as a variable must not be resampled along with the ordinates.
        if ((irregular && k == block.GetAbscissaVariableIndex()) || !processing_arrays::Values(&block, k, v, n))
            continue;
        // Starting from the target gives a shift of 0, so a variable that does not cover the
        // window is left unchanged.
        double peak = actual;
        if (first >= 0 && last < n && last < count) {
            int at = first;
            for (int i = first + 1; i <= last; ++i) {
                // The strict comparison keeps the first of several equal maxima.
                if (v[i] > v[at])
                    at = i;
            }
            peak = x[static_cast<std::size_t>(at)];
        }
        const double shift = actual - peak;
        // The table needs one ordinate for each abscissa value, and the negated test also skips a
        // shift that is not a number.
        if (n != count || !(std::fabs(shift) > 1e-200))
            continue;
        CInterpolate table;
        if (!table.SetIrregular(x.data(), count, v, 0.0))
            return 0;
        for (int i = 0; i < n; ++i)
            v[i] = table.Interpolate(x[static_cast<std::size_t>(i)] - shift);
    }
    block.SetModified(true);
    return 1;
}

// The two lists belong together by position; if their lengths differ, or the abscissa count does
// not match the data, nothing is added. An index outside the data is skipped together with its
// text.
void AddPeakLabels(CVamasBlock& block, qx::COLORREF colour, const qx::LogFont& font, const std::vector<int>& indices,
                   const std::vector<std::string>& texts)
{
    double* y = nullptr;
    int n = 0;
    double start = 0.0, step = 0.0;
    int count = 0;
    block.GetAbscissa(start, step, count, 0);
    if (!ActiveValues(&block, y, n) || count != n || indices.size() != texts.size())
        return;
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const int index = indices[k];
        if (index < 0 || index >= n)
            continue;
        // Index 25 on an abscissa starting at 1190 with step 0.1, at a height of 840, gives "annot
        // text peak Data 1192.5 840", to which the colour and font are then appended.
        std::string command = "annot text peak" + qx::Format(" Data %lg %lg", start + index * step, y[index]);
        CAnnotate::AppendRGB(command, colour);
        CAnnotate::AppendFont(command, font, false);
        block.InsertAnnotation(-1, command, texts[k]);
        block.SetModified(true);
    }
}

namespace {

// The data must be copied before the history is replayed on them, and the annotations come last
// because their labels are placed on peaks found in the processed data.
void CopyWithAnalysis(CVamasBlock& target, CVamasBlock& source, const CVamasExp& header, int index,
                      const CElementLibraries& libraries)
{
    target.CopyFrom(source, header, index, 0, 1, 1);
    PropagateFrom(target, &source, {.processing = true, .regions = true, .components = true}, &libraries);
    PropagateAnnotationsFrom(target, &source);
}

}  // namespace

int AppendBlockWithAnalysis(CVamasFile& file, CVamasBlock& source, int numbering)
{
    // Taken before the block is added, so it is the position the new block will have.
    const int index = file.GetNumberOfBlocks();
    // The source may itself be a block of this file, and adding one could move the blocks in
    // memory. The copy is therefore finished in a temporary first, and `source` is not used after
    // the list has grown.
    CVamasBlock temporary;
    CopyWithAnalysis(temporary, source, file.m_experiment, index, file.GetLibraries());
    file.m_blocks.emplace_back();
    CVamasBlock& block = file.m_blocks.back();
    CopyWithAnalysis(block, temporary, file.m_experiment, index, file.GetLibraries());
    if (numbering)
        block.AppendSequenceNumberToTransition();
    return 1;
}
