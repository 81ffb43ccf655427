/*
 * Does arithmetic on the active ordinates of spectra, either in place on a file's blocks or into a
 * new file built from a source that is only read. In-place operations save a block's original data
 * before touching its values, then write a history line. The routines that build files clear the
 * output first, check tiles and block totals, fill a local file, and hand it over only at the end,
 * so a failure leaves the output null. Region list and block numbers are rebuilt once all blocks
 * are filled.
 */
#include "processing/CalculatorSpectra.h"

#include "platform/StringUtil.h"
#include "processing/BlockPropagation.h"
#include "processing/Processing.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

// The active variable's values; null when the block has none.
// The active variable's values of a block, const or not; null when there are none.
template <typename Block>
auto* ActiveValues(Block* block, int& count)
{
    // The pointer takes the constness of the block, so one template serves both the blocks being
    // changed and those only read. Callers test the returned pointer before they trust the count.
    std::conditional_t<std::is_const_v<Block>, const double*, double*> values = nullptr;
    count = 0;
    if (!block || !block->GetOrdinateArray(block->GetActiveVariableIndex(), count, values))
        values = nullptr;
    return values;
}

// The preset of 1 keeps the result usable as a time even when the block has none to give.
double Dwell(const CVamasBlock& block)
{
    double dwell = 1.0;
    block.GetTotalDwellTime(dwell);  // 1 when not set
    return dwell;
}

// A new file with the source's header and angle, its label variable the acquisition time.
std::unique_ptr<CVamasFile> TimeLabelledFile(const CVamasFile& source)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment() = source.GetExperiment();
    file->SetSourceAnalyserAngle(source.GetSourceAnalyserAngle());
    file->SetLabelVariableNameAndUnits("Acquisition Time (s)", kUnitsDimensionless);
    return file;
}

void SetLabel(const CVamasFile& file, CVamasBlock& block, double value)
{
    block.SetExperimentalVariableValueAt(file.GetExperiment().GetLabelVariableIndex(), value);
}

}  // namespace

// Works tile by tile and skips what does not fit, so one unsuitable tile does not stop the others.
// The result goes into the first block and the second keeps its values. The tiles run in order, so
// a block that was the first of one tile enters a later tile with its changed values.
std::string CCalculatorSpectra::CombineTwo(CVamasFile& file, const Tiles& tiles, int code)
{
    std::string message;
    for (const std::vector<int>& tile : tiles) {
        if (tile.size() != 2)
            continue;
        CVamasBlock* a = file.GetBlock(tile[0]);
        CVamasBlock* b = file.GetBlock(tile[1]);
        int na = 0, nb = 0;
        double* ya = ActiveValues(a, na);
        const double* yb = ActiveValues(static_cast<const CVamasBlock*>(b), nb);
        if (!ya || !yb || na != nb)
            continue;
        a->SaveOriginalData();
        b->SaveOriginalData();
        if (code == kAngle) {
            double ab = 0.0, aa = 0.0, bb = 0.0;
            for (int i = 0; i < na; ++i) {
                ab += ya[i] * yb[i];
                aa += ya[i] * ya[i];
                bb += yb[i] * yb[i];
            }
            // The norms guard the division below: a spectrum that is zero throughout has no
            // direction, so no angle is written for it.
            const double norm_a = std::sqrt(aa), norm_b = std::sqrt(bb);
            if (norm_a > 1e-200 && norm_b > 1e-200) {
                // Rounding can push the cosine of two proportional spectra just past 1, where acos
                // gives NaN; the clamp prevents that. As atan(1) is a quarter of pi, the factor 45
                // / atan(1) turns radians into degrees: a cosine of 0 gives 90.
                const double c = std::clamp(ab / (norm_a * norm_b), -1.0, 1.0);
                message = qx::Format("Angle between: vb%d and vb%d = %lg", tile[0], tile[1],
                                     std::acos(c) * 45.0 / std::atan(1.0));
                a->AddCommentLine(message);
            }
            // An angle leaves the ordinates alone, so it is kept as a comment line and skips the
            // history entry that the two difference codes write.
            continue;
        }
        if (code == kRelativeDifference) {
            for (int i = 0; i < na; ++i) {
                // The mean is taken of the magnitudes, which bounds the result to -2..2 and keeps
                // it finite when the values have opposite signs. Values 3 and 1 give 2 / (0.5 * 4)
                // = 1. Where both are practically zero the divisor falls back to 0.5 and the
                // result is practically 0.
                double d = std::fabs(ya[i]) + std::fabs(yb[i]);
                if (d < 1e-200)
                    d = 1.0;
                ya[i] = (ya[i] - yb[i]) / (0.5 * d);
            }
            message = qx::Format("calc Spec Processing: (vb%d - vb%d) / ((vb%d + vb%d)/2)", tile[0], tile[1], tile[0],
                                 tile[1]);
        } else {
            double sum = 0.0;
            for (int i = 0; i < na; ++i) {
                ya[i] -= yb[i];
                sum += ya[i];
            }
            // The sign is turned for the whole spectrum at once, never point by point, so the
            // shape of the difference survives. Differences 1, -4, 1 sum to -2 and become -1, 4,
            // -1.
            if (sum < 0.0)
                for (int i = 0; i < na; ++i)
                    ya[i] = -ya[i];
            message = qx::Format("calc Spec Processing: vb%d - vb%d", tile[0], tile[1]);
        }
        a->InsertHistoryEntry(-1, message);
    }
    return message;
}

// A block that fails is passed over and the loop goes on, so a false result can still leave other
// blocks changed and with their history lines. Only a missing operand ends the run at once.
bool CCalculatorSpectra::ApplyOperation(CVamasFile& file, const std::vector<int>& blocks, int code,
                                        const CVamasBlock* operand, std::string& message)
{
    double factor = 1.0;
    // The message is input as well as output, so the factor has to be read before the text is
    // overwritten below. The prefix is 9 characters long, hence the substr(9).
    if (qx::StartsWith(message, "Factor = ")) {
        const std::string rest = message.substr(9);
        if (!qx::ParseDoublePrefix(rest, factor))
            factor = 1.0;
    }
    // Set in advance as the text the caller gets if the operand turns out to be missing.
    message = "An error occurred during computation of results";
    if (code < kAdd || code > kTotalIonNorm)
        code = kNorm;
    int error_index = -1;
    bool success = true;
    for (int index : blocks) {
        CVamasBlock* block = file.GetBlock(index);
        int n = 0;
        double* y = ActiveValues(block, n);
        if (!y) {
            error_index = index;
            success = false;
            continue;
        }
        block->SaveOriginalData();
        std::string line;
        if (code >= kAdd && code <= kDivide) {
            if (!operand)
                return false;
            // The operand is matched point by point by index, so its length must equal that of the
            // block; energies are not compared.
            int m = 0;
            const double* o = ActiveValues(operand, m);
            if (!o || m != n) {
                error_index = index;
                success = false;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                switch (code) {
                case kAdd: y[i] += o[i]; break;
                case kSubtract: y[i] -= o[i]; break;
                case kMultiply: y[i] *= o[i]; break;
                default:
                    // A point where the operand is practically zero keeps its value instead of
                    // becoming infinite.
                    if (std::fabs(o[i]) > 1e-200)
                        y[i] /= o[i];
                }
            }
            // Indexed by code - kAdd, so the order of the texts must follow the order of the codes
            // 5 to 8.
            static const char* const kLines[] = {"calc Spec Processing: add operand to vb%d",
                                                 "calc Spec Processing: subtract operand from vb%d",
                                                 "calc Spec Processing: multiply vb%d by operand",
                                                 "calc Spec Processing: ratio vb%d to operand"};
            line = qx::Format(kLines[code - kAdd], index);
        } else {
            double s = 0.0;
            for (int i = 0; i < n; ++i)
                s += code == kTotalIonNorm ? y[i] : y[i] * y[i];
            if (code == kNorm)
                s = std::sqrt(s);
            // Dividing the divisor by the factor makes the factor the norm or sum that is reached.
            // Values 3 and 4 have norm 5; with a factor of 10, s becomes 0.5, the values become 6
            // and 8, and their norm is 10. The history line records this final s.
            if (factor > 1e-200)
                s /= factor;
            // A zero spectrum, or a total that is not positive, leaves the values as they are.
            if (s > 1e-200)
                for (int i = 0; i < n; ++i)
                    y[i] /= s;
            line = qx::Format(code == kNorm ? "calc Spec Processing: norm vb%d = %lg"
                                            : "calc Spec Processing: Total Ion Norm vb%d = %lg",
                              index, s);
        }
        message = line;
        block->InsertHistoryEntry(-1, line);
    }
    // Replaces the last history line if any block failed; with several failures the number is that
    // of the last one.
    if (!success)
        message = qx::Format("Error occurred when calculating result for vb%d.", error_index);
    return success;
}

// Within a tile each new block holds the sum of all blocks up to its place, and its label is the
// time gathered so far. Dwell times 2, 3 and 4 give labels 2, 5 and 9. Each tile starts again from
// zero.
bool CCalculatorSpectra::Cumulative(const CVamasFile& source, const Tiles& tiles, std::unique_ptr<CVamasFile>& out)
{
    out.reset();
    if (source.GetNumberOfBlocks() < 1 || tiles.empty())
        return false;
    std::size_t total = 0;
    for (const std::vector<int>& tile : tiles) {
        if (tile.empty())
            return false;
        total += tile.size();
    }
    if (total > static_cast<std::size_t>(CVamasFile::kMaxBlocks))
        return false;
    auto file = TimeLabelledFile(source);
    file->SetNumberOfBlocks(static_cast<int>(total));
    int next = 0;
    for (const std::vector<int>& tile : tiles) {
        double t = 0.0;
        for (std::size_t k = 0; k < tile.size(); ++k, ++next) {
            const CVamasBlock* from = source.GetBlock(tile[k]);
            CVamasBlock* block = file->GetBlock(next);
            if (!from || !block)
                return false;
            block->CopyFrom(*from, source.GetExperiment(), next, 0, 0, 1);
            block->ResetCalibrationShifts();
            // Must be read before the collection time is replaced below, while the copy still
            // carries the time of its own source block.
            const double d = Dwell(*block);
            if (k == 0) {
                t = d;
                SetLabel(*file, *block, t);
                continue;
            }
            // Since k is above 0 here, the block before belongs to the same tile and already holds
            // its running sum. Adding that one block is therefore enough, and the blocks have to
            // be filled in order.
            const CVamasBlock* previous = file->GetBlock(next - 1);
            const double p = Dwell(*previous);
            t += d;
            block->SetSignalCollectionTime(d + p);
            // The time set above is already a total, so the scan count copied from the source must
            // not count again.
            block->SetNumberOfScans(1);
            SetLabel(*file, *block, t);
            int n = 0, m = 0;
            double* y = ActiveValues(block, n);
            const double* before = ActiveValues(previous, m);
            if (!y || !before || n != m)
                return false;
            for (int i = 0; i < n; ++i)
                y[i] += before[i];
        }
    }
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    out = std::move(file);
    return true;
}

bool CCalculatorSpectra::Simulate(const CVamasFile& source, const Tiles& tiles, int copies, double factor,
                                  std::unique_ptr<CVamasFile>& out)
{
    out.reset();
    if (source.GetNumberOfBlocks() < 1 || tiles.empty() || copies < 1)
        return false;
    // Used both for the total and for skipping tiles in the main loop; the two must agree, or the
    // blocks allocated would not match those filled.
    const auto modelled = [](const CVamasBlock& b) { return b.GetNumberOfComponents() > 0 || b.GetNumberOfRegions() > 0; };
    // The wide type lets a large number of copies add up without overflow before the limit is
    // checked.
    long long total = 0;
    for (const std::vector<int>& tile : tiles) {
        if (tile.size() != 1 || !source.GetBlock(tile[0]))
            return false;
        if (modelled(*source.GetBlock(tile[0])))
            total += copies;
    }
    if (total < 1 || total > CVamasFile::kMaxBlocks)
        return false;
    auto file = TimeLabelledFile(source);
    file->SetNumberOfBlocks(static_cast<int>(total));
    const bool irregular = source.GetExperiment().GetScanMode() == kScanIrregular;
    CProcessing engine;
    int next = 0;
    for (const std::vector<int>& tile : tiles) {
        const CVamasBlock* from = source.GetBlock(tile[0]);
        if (!modelled(*from))
            continue;
        // A scratch block outside any file: the model is propagated into it and its data replaced
        // by the envelope once, then every copy is taken from it with fresh noise.
        CVamasBlock work;
        work.CopyFrom(*from, source.GetExperiment(), 0, 0, 0, 1);
        // Propagation only reads its source.
        PropagateFrom(work, const_cast<CVamasBlock*>(from), {.regions = true, .components = true});
        work.ResetCalibrationShifts();
        if (!(irregular ? engine.ReplaceByEnvelopeIrregular(&work) : engine.ReplaceByEnvelope(&work)))
            return false;
        // The scaling has to come before the noise, so that the noise matches the lowered counts.
        // With a factor of 10, 1000 counts in 2 s become 100 counts in 0.2 s, and the relative
        // Poisson noise rises from about 3 to 10 percent.
        if (factor > 1e-200) {
            int n = 0;
            double* y = ActiveValues(&work, n);
            for (int i = 0; y && i < n; ++i)
                y[i] /= factor;
            work.SetSignalCollectionTime(Dwell(work) / factor);
            work.SetNumberOfScans(1);
        }
        work.UpdateOriginalData();
        std::string transition;
        work.GetTransitionLabel(transition);
        transition += " " + from->GetBlockIdentifier();
        for (int c = 0; c < copies; ++c, ++next) {
            CVamasBlock* block = file->GetBlock(next);
            if (!block)
                return false;
            block->CopyFrom(work, source.GetExperiment(), next, 0, 0, 1);
            if (block->FindMonteCarloEnvelopeVariable() > 0)
                engine.AddNoiseToEnvelope(block);
            else
                engine.AddPoissonNoise(block);
            block->UpdateOriginalData();
            SetLabel(*file, *block, Dwell(*block));
            block->SetTransitionLabel(transition);
        }
    }
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    out = std::move(file);
    return true;
}

bool CCalculatorSpectra::Percentage(const CVamasFile& source, const std::vector<int>& blocks,
                                    std::unique_ptr<CVamasFile>& out)
{
    out.reset();
    if (blocks.size() < 2)
        return false;
    int length = -1;
    // This first pass proves that every block exists and has values of one length, which lets the
    // later passes use the block pointers and index the sums without further checks.
    for (int index : blocks) {
        int n = 0;
        if (!ActiveValues(source.GetBlock(index), n) || (length >= 0 && n != length))
            return false;
        length = n;
    }
    if (length <= 1)
        return false;
    std::vector<double> sums(static_cast<std::size_t>(length), 0.0);
    for (int index : blocks) {
        const CVamasBlock* block = source.GetBlock(index);
        double r = 0.0;
        // The dwell time is a divisor here and again below, so a missing or zero one refuses the
        // whole request.
        if (!block->GetTotalDwellTime(r) || std::fabs(r) < 1e-200)
            return false;
        int n = 0;
        const double* y = ActiveValues(block, n);
        for (int i = 0; i < n; ++i)
            if (y[i] > 0.0)
                sums[static_cast<std::size_t>(i)] += y[i] / r;
    }
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment() = source.GetExperiment();
    file->CopyFileInfo(&source);
    file->SetNumberOfBlocks(static_cast<int>(blocks.size()));
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const CVamasBlock* from = source.GetBlock(blocks[k]);
        CVamasBlock* block = file->GetBlock(static_cast<int>(k));
        block->CopyFrom(*from, source.GetExperiment(), static_cast<int>(k), 0, 0, 0);
        double label = 0.0;
        if (source.GetBlockLabelVariableValue(blocks[k], &label))
            file->SetBlockLabelVariableValue(static_cast<int>(k), label);
        // The shares are already free of time, so the copy gets one scan of 1 s. The real dwell
        // time is therefore read from the source block below, not from the copy.
        block->SetNumberOfScans(1);
        block->SetSignalCollectionTime(1.0);
        double r = 1.0;
        from->GetTotalDwellTime(r);
        int n = 0;
        double* y = ActiveValues(block, n);
        for (int i = 0; y && i < n; ++i) {
            const double s = sums[static_cast<std::size_t>(i)];
            // With 30 counts in 3 s and 30 counts in 1 s the rates are 10 and 30, their sum 40,
            // and the shares 25 and 75. Values that are not positive were left out of the sum and
            // get 0 here, so the shares at a point add up to 100 wherever any value is positive.
            y[i] = s > 0.0 && y[i] > 0.0 ? (y[i] / r * 100.0) / s : 0.0;
        }
    }
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    out = std::move(file);
    return true;
}

bool CCalculatorSpectra::Snapshot(const CVamasFile& source, const Tiles& tiles, std::unique_ptr<CVamasFile>& out)
{
    out.reset();
    if (tiles.empty() || source.GetNumberOfBlocks() < 1)
        return false;
    // Channels per tile: the points of its snapshots, all of one count.
    std::vector<int> channels;
    long long total = 0;
    for (const std::vector<int>& tile : tiles) {
        // Two snapshots are the minimum because the step of the new spectra comes from the labels
        // of the first two.
        if (tile.size() < 2)
            return false;
        int n = 0;
        for (int index : tile) {
            const CVamasBlock* block = source.GetBlock(index);
            int count = 0;
            const double* values = nullptr;
            if (!block || !block->GetOrdinateArray(0, count, values))
                return false;
            if (n == 0)
                n = count;
            else if (count != 0 && count != n)
                return false;
        }
        channels.push_back(n);
        total += n;
    }
    if (total < 1 || total > CVamasFile::kMaxBlocks)
        return false;
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment() = source.GetExperiment();
    file->SetSourceAnalyserAngle(source.GetSourceAnalyserAngle());
    file->SetLabelVariableNameAndUnits("Pass Energy (eV)", kUnitsDimensionless);
    file->SetNumberOfBlocks(static_cast<int>(total));
    int base = 0;
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const std::vector<int>& tile = tiles[t];
        const CVamasBlock& reference = *source.GetBlock(tile[0]);
        double l0 = 0.0, l1 = 0.0, pass = 0.0;
        source.GetBlockLabelVariableValue(tile[0], &l0);
        source.GetBlockLabelVariableValue(tile[1], &l1);
        reference.GetAnalyserPassEnergy(pass);
        const double x0 = reference.GetDisplayAbscissaStart(), s = reference.GetDisplayAbscissaStep();
        const int n = channels[t], m = static_cast<int>(tile.size());
        const int variables = reference.GetNumberOfCorrespondingVariables();
        // One block per channel, with room for one point per snapshot: three snapshots of five
        // channels become five blocks of three points. Headers and variables come from the tile's
        // first snapshot.
        for (int l = 0; l < n; ++l) {
            CVamasBlock* block = file->GetBlock(base + l);
            block->CopyHeaderFrom(reference, source.GetExperiment(), base + l, 0, 0, 0);
            block->SetNumberOfCorrespondingVariables(variables);
            block->AllocateOrdinates(m);
            // Spreads the channels evenly about the pass energy. Five channels with a step of 0.1
            // around 20 get 19.8, 19.9, 20.0, 20.1 and 20.2.
            const double energy = pass - s * (n - 1) / 2.0 + l * s;
            block->SetExperimentalVariableValue(energy);
            block->SetAnalyserPassEnergy(energy);
            block->SetAbscissaStart(x0 + l * s);
            // Takes the distance between the first two labels as the step for the whole tile;
            // later labels are not consulted.
            block->SetAbscissaIncrement(std::fabs(l1 - l0));
            for (int v = 0; v < variables; ++v) {
                std::string label;
                e_units units = kUnitsDimensionless;
                reference.GetCorrespondingVariable(v, label, units);
                block->SetCorrespondingVariable(v, label, units);
            }
        }
        // The transposition: channel l of snapshot c becomes point c of block base + l, for each
        // corresponding variable.
        for (int c = 0; c < m; ++c) {
            const CVamasBlock* snapshot = source.GetBlock(tile[static_cast<std::size_t>(c)]);
            // The new blocks have only the variables of the first snapshot, so a later one with
            // more has nowhere to put them.
            if (snapshot->GetNumberOfCorrespondingVariables() > variables)
                return false;
            for (int v = 0; v < snapshot->GetNumberOfCorrespondingVariables(); ++v) {
                int count = 0;
                const double* in = nullptr;
                if (!snapshot->GetOrdinateArray(v, count, in) || !in)
                    return false;
                // The channel count was checked on variable 0 only, so each variable's own length
                // limits the copy as well.
                for (int l = 0; l < n && l < count; ++l) {
                    int points = 0;
                    double* values = nullptr;
                    if (!file->GetBlock(base + l)->GetOrdinateArray(v, points, values) || !values)
                        return false;
                    if (c < points)
                        values[c] = in[l];
                }
            }
        }
        // The next tile's blocks start after this tile's channels, whose number may differ from
        // tile to tile.
        base += n;
    }
    file->BuildSpectralRegionList();
    file->RenumberBlocks();
    out = std::move(file);
    return true;
}
