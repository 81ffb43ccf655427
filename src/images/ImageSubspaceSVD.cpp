/*
 * Finds a few factor images that represent a larger image set. RunSubspace carries both public
 * forms, which differ in start vectors and in names. It projects the inputs on orthonormal start
 * patterns to get weights per image, orthonormalises those weights, mixes the inputs with them and
 * makes the mixes orthogonal. The mixes are written straight into the blocks of the result, so
 * that work has to end before the file is delivered.
 */
#include "images/ImageSubspaceSVD.h"

#include "images/ImageRandomMixes.h"
#include "platform/StringUtil.h"
#include "svd/BallOptimisation.h"
#include "vamas/VamasBlock.h"

#include <algorithm>

namespace images {

namespace {

// Mutually orthogonal combinations of the vectors, in place.
void Orthogonalise(std::vector<double*>& vectors, int length)
{
    // The same vectors serve as input and work space, so the caller's data is overwritten.
    CBallOptimisation engine;
    int sweeps = 0;
    const int a = static_cast<int>(vectors.size());
    engine.Run(vectors, vectors, a, length, a, &sweeps, 1, 3);
}

// Scaling comes after the rotation, because orthogonal vectors stay orthogonal when each is
// scaled.
void OrthonormaliseAll(std::vector<std::vector<double>>& set, int length)
{
    std::vector<double*> pointers;
    for (auto& v : set)
        pointers.push_back(v.data());
    Orthogonalise(pointers, length);
    for (auto& v : set)
        NormaliseVector(v.data(), length);
}


bool RunSubspace(const CImageSource& source, const std::vector<int>& blocks, int factors, bool random)
{
    const int n = static_cast<int>(blocks.size());
    // No more factors than images can be had: 10 requested from 6 images gives a = 6. A single
    // factor is refused.
    const int a = std::min(factors, n);
    if (a < 2)
        return false;
    std::vector<const double*> inputs;
    int P = 0;
    auto result = PrepareMixResult(source, blocks, a, random ? " rand_iSVD" : " subspace_iSVD", inputs, P);
    if (!result)
        return false;
    const long long start = NowSeconds();
    std::vector<std::vector<double>> Q;
    if (random) {
        Q.assign(a, std::vector<double>(P));
        for (auto& q : Q)
            for (double& v : q)
                v = RandomWeight(2);
    } else {
        GroupSumStartVectors(inputs, a, P, Q);
    }
    OrthonormaliseAll(Q, P);
    // B holds a rows of n weights: B[c][m] is the dot product of pattern c with image m, so the
    // pixels collapse to one number per image.
    std::vector<std::vector<double>> B(a, std::vector<double>(n));
    for (int c = 0; c < a; ++c) {
        for (int m = 0; m < n; ++m) {
            double s = 0.0;
            for (int k = 0; k < P; ++k)
                s += Q[c][k] * inputs[m][k];
            B[c][m] = s;
        }
        // Brings the rows to a common scale before they are orthogonalised together.
        NormaliseVector(B[c].data(), n);
    }
    OrthonormaliseAll(B, n);
    std::vector<double*> images(a);
    for (int c = 0; c < a; ++c) {
        int count = 0;
        // images[c] points into the block's own ordinates, so the mix and the final rotation need
        // no copying back.
        result->GetBlock(c)->GetOrdinateArray(0, count, images[c]);
        MixImages(inputs, B[c].data(), P, images[c]);
    }
    // Not normalised afterwards, unlike Q and B: the norm of each image carries the size of its
    // factor.
    Orthogonalise(images, P);
    const long long elapsed = NowSeconds() - start;
    const std::string comment = qx::Format("Rand iSVD [Total %d Mins] [Total %d Secs]",
                                           static_cast<int>(elapsed / 60), static_cast<int>(elapsed));
    for (int c = 0; c < a; ++c)
        result->GetBlock(c)->AddCommentLine(comment);
    return DeliverResult(source, std::move(result), random ? "_randISVD" : "_subspaceISVD");
}

}  // namespace

void GroupSumStartVectors(const std::vector<const double*>& inputs, int a, int length,
                          std::vector<std::vector<double>>& start)
{
    const int n = static_cast<int>(inputs.size());
    // With n = 7 and a = 3, g is 2 and the groups are images 0-1, 2-3 and 4-6, the last taking the
    // remainder.
    const int g = std::max(1, n / std::max(a, 1));
    start.assign(a, std::vector<double>(length, 0.0));
    for (int l = 0; l < a; ++l) {
        int e = (l + 1) * g;
        // Also limits the range when a exceeds n: with n = 2 and a = 4, the last two groups are
        // empty and their vectors stay zero.
        if (l == a - 1 || e > n)
            e = n;
        for (int m = l * g; m < e; ++m)
            for (int k = 0; k < length; ++k)
                start[l][k] += inputs[m][k];
    }
}

bool RandomisedIterativeSVDImages(const CImageSource& source, const std::vector<int>& blocks, int factors)
{
    return RunSubspace(source, blocks, factors, true);
}

bool SubspaceIterativeSVDImages(const CImageSource& source, const std::vector<int>& blocks, int factors)
{
    return RunSubspace(source, blocks, factors, false);
}

}  // namespace images
