/*
 * Corrects image sets in place and keeps the values from before in each block's saved data.
 * ApplyTransmissionFile divides images by an interpolated transmission in two passes, the first
 * computing into copies and the second writing. ChargeCorrectImages orders the selected images
 * with SortImagesByLabelValue, then reads each pixel across them as a spectrum and moves it with
 * ShiftPixelSpectrum. CommitCorrectedData goes the other way and makes the current values the
 * saved ones, so the values from before are gone afterwards.
 */
#include "images/ImageTransmission.h"

#include "numerics/Interpolate.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace images {

bool ApplyTransmissionFile(const CVamasFile& transmission, CVamasFile& data)
{
    const int t_blocks = transmission.GetNumberOfBlocks();
    if (t_blocks < 2)
        return false;
    // Every division is made into copies first.
    struct Pending {
        int block;
        std::vector<double> values;
    };
    // Holds the divided values of the images that have a transmission pair. Nothing in the data
    // file is touched until this list is complete, so each return of false in the first pass
    // leaves the file unchanged.
    std::vector<Pending> pending;
    for (int b = 0; b < data.GetNumberOfBlocks(); ++b) {
        const CVamasBlock& block = *data.GetBlock(b);
        int n = 0;
        const double* v = nullptr;
        if (!block.GetOrdinateArray(0, n, v) || v == nullptr)
            return false;
        double source_energy = 0.0;
        block.GetSourceEnergy(source_energy);
        // With a source energy of 1486.6 and an experimental value of 500, the image belongs to
        // kinetic energy 986.6.
        const double energy = source_energy - block.GetExperimentalVariableValueAt(0);
        int upper = -1;
        for (int t = 0; t < t_blocks && upper < 0; ++t)
            if (transmission.GetBlock(t)->GetExperimentalVariableValueAt(0) >= energy)
                upper = t;
        // The index is -1 when no transmission block reaches the energy and 0 when the first one
        // already does. Neither case has a block on both sides, so the image is skipped and not
        // extrapolated.
        if (upper <= 0)
            continue;
        const CVamasBlock& hi = *transmission.GetBlock(upper);
        const CVamasBlock& lo = *transmission.GetBlock(upper - 1);
        const double e_hi = hi.GetExperimentalVariableValueAt(0);
        const double e_lo = lo.GetExperimentalVariableValueAt(0);
        // Written as a negated comparison so that NaN energies fail too. It also keeps the divisor
        // of the weight below above zero.
        if (!(e_hi - e_lo > kTiny))
            return false;
        int n_hi = 0;
        int n_lo = 0;
        const double* t_hi = nullptr;
        const double* t_lo = nullptr;
        if (!hi.GetOrdinateArray(0, n_hi, t_hi) || !lo.GetOrdinateArray(0, n_lo, t_lo) || t_hi == nullptr ||
            t_lo == nullptr || n != n_hi || n != n_lo)
            return false;
        // The weight of the upper block. For 986.6 between 980 and 990 it is 0.66, so
        // transmissions of 1.0 below and 2.0 above give 0.66 * 2.0 + 0.34 * 1.0 = 1.66.
        const double w = (energy - e_lo) / (e_hi - e_lo);
        Pending p{b, std::vector<double>(v, v + n)};
        for (int k = 0; k < n; ++k) {
            const double t = w * t_hi[k] + (1.0 - w) * t_lo[k];
            // Rejects zero, negative and NaN transmissions before the division; one such pixel
            // stops the whole correction.
            if (!(t >= kTiny))
                return false;
            p.values[static_cast<std::size_t>(k)] /= t;
        }
        pending.push_back(std::move(p));
    }
    // Every block keeps its values from before, divided or not.
    for (int b = 0; b < data.GetNumberOfBlocks(); ++b)
        data.GetBlock(b)->SaveOriginalData();
    for (Pending& p : pending) {
        CVamasBlock& block = *data.GetBlock(p.block);
        block.AddCommentLine(transmission.GetFileName());
        int n = 0;
        double* v = nullptr;
        block.GetOrdinateArray(0, n, v);
        // The save above has to come before this write, or the divided values would be stored as
        // the values from before.
        std::copy(p.values.begin(), p.values.end(), v);
    }
    return true;
}

// Works block by block without a check beforehand, so on false the blocks ahead of the failing one
// have already had their saved values replaced.
bool CommitCorrectedData(CVamasFile& file)
{
    for (int b = 0; b < file.GetNumberOfBlocks(); ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        const int v = block.GetActiveVariableIndex();
        int n = 0;
        int m = 0;
        const double* current = nullptr;
        double* saved = nullptr;
        if (!static_cast<const CVamasBlock&>(block).GetOrdinateArray(v, n, current) ||
            !block.GetOriginalOrdinateArray(v, m, saved) || current == nullptr || saved == nullptr)
            return false;
        // A block whose saved array has another length is passed over without counting as a
        // failure.
        if (n == m)
            std::copy(current, current + n, saved);
    }
    return true;
}

bool ShiftPixelSpectrum(std::vector<double>& values, const std::vector<double>& energies, double shift)
{
    // Only the common length is used; values beyond it stay as they are.
    const int n = static_cast<int>(std::min(values.size(), energies.size()));
    CInterpolate table;
    if (n <= 1 || !table.SetIrregular(energies.data(), n, values.data(), 0.0))
        return false;
    // Reading at energy minus shift moves features upwards for a positive shift: with a shift of
    // 2, a peak at 100 is found again at 102.
    for (int k = 0; k < n; ++k)
        values[static_cast<std::size_t>(k)] = table.Interpolate(energies[static_cast<std::size_t>(k)] - shift);
    return true;
}

bool SortImagesByLabelValue(const CVamasFile& file, int width, int height, std::vector<int>& images)
{
    if (width <= 0 || height <= 0 || file.GetExperiment().GetExperimentMode() != 2)
        return false;
    // The labels are collected in a full pass over the images before any sorting, so the caller's
    // list keeps its order when the function returns false.
    std::vector<double> labels;
    for (int index : images) {
        const CVamasBlock* block = file.GetBlock(index);
        int w = 0;
        int h = 0;
        double label = 0.0;
        if (block == nullptr || !block->GetImageDimensions(w, h) || w != width || h != height)
            return false;
        file.GetBlockLabelVariableValue(index, &label);
        labels.push_back(label);
    }
    // Bubble sort, descending; equal values keep their order.
    for (std::size_t pass = 0; pass + 1 < images.size(); ++pass)
        for (std::size_t i = 0; i + 1 < images.size() - pass; ++i)
            if (labels[i + 1] > labels[i]) {
                // Label and index are swapped together so that they stay paired. Labels 3, 5, 4
                // become 5, 3, 4 and then 5, 4, 3 within the first pass, which carries the
                // smallest to the end; later passes can therefore stop one place earlier.
                std::swap(labels[i], labels[i + 1]);
                std::swap(images[i], images[i + 1]);
            }
    return true;
}

// Takes the shift image from the single tile block and the images to correct from the selection.
// Refresh is requested for a null file and as soon as sorting is attempted, even if a later check
// fails, while changed is set only after the pixel loop has run.
CInPlaceResult ChargeCorrectImages(CVamasFile* file, const std::vector<int>& tile_blocks,
                                   const std::vector<int>& selected)
{
    CInPlaceResult result;
    if (file == nullptr) {
        result.refresh = true;
        return result;
    }
    if (tile_blocks.size() != 1 || file->GetExperiment().GetExperimentMode() != 2)
        return result;
    const CVamasBlock* shift_block = file->GetBlock(tile_blocks[0]);
    CImage shift;
    if (shift_block == nullptr || !GetImage(*shift_block, 0, shift) || selected.size() < 3)
        return result;
    // A copy is sorted, so the caller's selection keeps its order.
    std::vector<int> images = selected;
    result.refresh = true;
    if (!SortImagesByLabelValue(*file, shift.width, shift.height, images))
        return result;
    const std::size_t n = images.size();
    std::vector<double> energies(n);
    std::vector<double*> arrays(n);
    for (std::size_t k = 0; k < n; ++k) {
        CVamasBlock& block = *file->GetBlock(images[k]);
        int count = 0;
        double* values = nullptr;
        // One pixel index runs over the shift image and all the arrays below, so each array must
        // have exactly as many values as the shift image.
        if (!block.GetOrdinateArray(0, count, values) || values == nullptr || count != shift.Count())
            return result;
        file->GetBlockLabelVariableValue(images[k], &energies[k]);
    }
    // Every array is checked before the first block keeps its original values.
    for (std::size_t k = 0; k < n; ++k)
        file->GetBlock(images[k])->SaveOriginalData();
    // The array pointers are fetched after the save and not kept from the checking loop, so the
    // writes go to the arrays the blocks hold once their values are saved.
    for (std::size_t k = 0; k < n; ++k) {
        int count = 0;
        file->GetBlock(images[k])->GetOrdinateArray(0, count, arrays[k]);
    }
    std::vector<double> spectrum(n);
    // Pixel j is gathered from all images into one spectrum ordered like the energies, moved, and
    // spread back to the same places.
    for (long long j = 0; j < shift.Count(); ++j) {
        for (std::size_t k = 0; k < n; ++k)
            spectrum[k] = arrays[k][j];
        // A spectrum that cannot be moved leaves its pixel unchanged in every image, and the loop
        // goes on.
        if (!ShiftPixelSpectrum(spectrum, energies, shift.values[j]))
            continue;
        for (std::size_t k = 0; k < n; ++k)
            arrays[k][j] = spectrum[k];
    }
    result.changed = true;
    return result;
}

}  // namespace images
