/*
 * Builds new images as weighted sums of the selected ones, as many results as inputs. Mix has
 * PrepareMixResult check the inputs and make the result blocks, then for each result draws
 * weights, scales them to unit length and has MixImages overwrite the copied values. The weights
 * are either random numbers or the products of the images with a random pattern. The inputs are
 * borrowed pointers into the source document, which must stay alive and unchanged until the mixing
 * is done.
 */
#include "images/ImageRandomMixes.h"

#include "multivariate/Random.h"
#include "processing/BlockPropagation.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace images {

std::unique_ptr<CVamasFile> PrepareMixResult(const CImageSource& source, const std::vector<int>& blocks, int copies,
                                             const std::string& identifier_suffix,
                                             std::vector<const double*>& inputs, int& length)
{
    inputs.clear();
    length = 0;
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() || copies < 1 ||
        copies > static_cast<int>(blocks.size()))
        return nullptr;
    auto result = NewResultFile(*source.file, copies);
    if (!result)
        return nullptr;
    // Each listed block is checked, even those beyond `copies` that get no result block, because
    // all of them enter the mixtures. After a null return `inputs` may be partly filled.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        CVamasBlock* from = source.file->GetBlock(blocks[i]);
        double dwell = 0.0;
        int count = 0;
        const double* values = nullptr;
        if (from == nullptr || !from->GetTotalDwellTime(dwell) || dwell < kTiny ||
            !static_cast<const CVamasBlock*>(from)->GetOrdinateArray(0, count, values) || values == nullptr ||
            count <= 0 || (i > 0 && count != length))
            return nullptr;
        length = count;
        inputs.push_back(values);
        if (static_cast<int>(i) >= copies)
            continue;
        const int j = static_cast<int>(i);
        CVamasBlock& block = *result->GetBlock(j);
        block.CopyFrom(*from, source.file->GetExperiment(), j, 0, 0, 0);
        PropagateFrom(block, from, {.regions = true});
        double label = 0.0;
        if (source.file->GetBlockLabelVariableValue(blocks[i], &label))
            result->SetBlockLabelVariableValue(j, label);
        block.SetNumberOfScans(1);
        block.SetSignalCollectionTime(1.0);
        block.SetBlockIdentifier(from->GetBlockIdentifier() + identifier_suffix);
        int n = 0;
        double* out = nullptr;
        // Mix fetches this array again without testing the outcome, so its presence and length are
        // settled here.
        if (!block.GetOrdinateArray(0, n, out) || n != length)
            return nullptr;
    }
    return result;
}

void NormaliseVector(double* v, long long n)
{
    double s = 0.0;
    for (long long i = 0; i < n; ++i)
        s += v[i] * v[i];
    // A vector whose sum of squares is not above kTiny stays as it is, which avoids dividing by
    // zero; (3, 4) becomes (0.6, 0.8).
    if (s > kTiny) {
        const double norm = std::sqrt(s);
        for (long long i = 0; i < n; ++i)
            v[i] /= norm;
    }
}

void MixImages(const std::vector<const double*>& inputs, const double* weights, int length, double* out)
{
    // The output is cleared first, so it must not overlap an input. `weights` needs one entry for
    // each input.
    std::fill(out, out + length, 0.0);
    for (std::size_t m = 0; m < inputs.size(); ++m)
        for (int k = 0; k < length; ++k)
            out[k] += weights[m] * inputs[m][k];
}

double RandomWeight(int generator)
{
    // The generators are shared by all callers and keep their state between calls, so the lock
    // guards every draw. An index out of range is clamped: 7 uses generator 2.
    static std::mutex lock;
    static CRandom generators[3];
    std::lock_guard<std::mutex> guard(lock);
    return generators[std::clamp(generator, 0, 2)].UniformDeviate(0) + 0.5;
}

namespace {

bool Mix(const CImageSource& source, const std::vector<int>& blocks, bool projection)
{
    std::vector<const double*> inputs;
    int length = 0;
    const int n = static_cast<int>(blocks.size());
    auto result = PrepareMixResult(source, blocks, n, projection ? " randomx2" : " random", inputs, length);
    if (!result)
        return false;
    std::vector<double> weights(blocks.size());
    std::vector<double> pattern(projection ? length : 0);
    for (int j = 0; j < n; ++j) {
        if (projection) {
            // A new unit pattern over the pixels is drawn for each result, and each image's weight
            // is its dot product with that pattern, so images resembling the pattern count for
            // more.
            for (double& u : pattern)
                u = RandomWeight(1);
            NormaliseVector(pattern.data(), length);
            for (int m = 0; m < n; ++m) {
                double c = 0.0;
                for (int k = 0; k < length; ++k)
                    c += pattern[k] * inputs[m][k];
                weights[m] = c;
            }
        } else {
            for (double& w : weights)
                w = RandomWeight(0);
        }
        NormaliseVector(weights.data(), n);
        int count = 0;
        double* out = nullptr;
        result->GetBlock(j)->GetOrdinateArray(0, count, out);
        MixImages(inputs, weights.data(), length, out);
    }
    return DeliverResult(source, std::move(result), projection ? "_Randomx2" : "_Random");
}

}  // namespace

bool RandomMixImages(const CImageSource& source, const std::vector<int>& blocks)
{
    return Mix(source, blocks, false);
}

bool RandomProjectionImages(const CImageSource& source, const std::vector<int>& blocks)
{
    return Mix(source, blocks, true);
}

}  // namespace images
