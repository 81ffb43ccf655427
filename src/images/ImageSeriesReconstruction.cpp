/*
 * Each image is treated as one vector of pixels, and three neighbours at a time are reduced to
 * their 3 x 3 matrix of sums of products. LeadingTripleFactors solves that matrix for two
 * eigenvectors, RebuildSeries turns them into score images, and Rebuild projects an image onto
 * those scores. RebuildSeries reads one file and writes another, so the rebuilding of one triple
 * never feeds into the next within a pass. The iterative form feeds the result back through a
 * working copy between passes.
 */
#include "images/ImageSeriesReconstruction.h"

#include "vamas/VamasBlock.h"

#include <algorithm>
#include <cmath>

namespace images {

namespace {

constexpr int kMaxPasses = 12;

// The eigenvector of the symmetric matrix s (S11 S22 S33 S12 S13 S23) for
// the eigenvalue `lambda`, with its third element 1 before normalising.
bool TripleEigenvector(const std::array<double, 6>& s, double lambda, std::array<double, 3>& e)
{
    // With the third element set to 1, the first two rows of (S - lambda) e = 0 are two linear
    // equations. Eliminating e[0] gives e[1], and the first row then gives e[0].
    const double d1 = s[0] - lambda;
    const double d2 = s[1] - lambda;
    const double l = s[3] * s[3] - d1 * d2;
    // Both quantities are divisors below. The negated form also refuses NaN, for which every
    // comparison is false.
    if (!(std::fabs(l) > 1e-20 && std::fabs(d1) > 1e-20))
        return false;
    e[2] = 1.0;
    e[1] = (s[5] * d1 - s[3] * s[4]) / l;
    e[0] = (-s[4] - s[3] * e[1]) / d1;
    const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (double& v : e)
        v /= length;
    return std::isfinite(e[0]) && std::isfinite(e[1]);
}

double Dot(const double* x, const double* y, long long n)
{
    double sum = 0.0;
    for (long long k = 0; k < n; ++k)
        sum += x[k] * y[k];
    return sum;
}

// The two terms of `t` on the score images: (sum t s / sum s^2) s.
void FactorTerms(const double* t, const std::vector<double>& s1, const std::vector<double>& s2,
                 std::vector<double>& f1, std::vector<double>& f2)
{
    const long long n = static_cast<long long>(s1.size());
    const double q1 = Dot(s1.data(), s1.data(), n), q2 = Dot(s2.data(), s2.data(), n);
    // Each coefficient is a least-squares fit to one score image alone. That is enough because
    // scores from different eigenvectors of the same matrix are orthogonal. A score image that is
    // practically zero contributes nothing instead of causing a division by zero.
    const double c1 = q1 > kTiny ? Dot(t, s1.data(), n) / q1 : 0.0;
    const double c2 = q2 > kTiny ? Dot(t, s2.data(), n) / q2 : 0.0;
    f1.resize(s1.size());
    f2.resize(s1.size());
    for (long long k = 0; k < n; ++k) {
        f1[static_cast<std::size_t>(k)] = c1 * s1[static_cast<std::size_t>(k)];
        f2[static_cast<std::size_t>(k)] = c2 * s2[static_cast<std::size_t>(k)];
    }
}

// Image `t` rebuilt into `out` by `type` (2 both terms, 1 the first, any
// other the second only where the first leaves a residual above 0.9 of it).
void Rebuild(const double* t, const std::vector<double>& s1, const std::vector<double>& s2, int type, double* out)
{
    std::vector<double> f1, f2;
    FactorTerms(t, s1, s2, f1, f2);
    bool second = type == 2;
    // The choice is made once for the whole image from sums of absolute values. With a residual of
    // 10 and a contribution of 12 the limit is 10.8, so the second term is left out.
    if (type != 1 && type != 2) {
        double residual = 0.0, contribution = 0.0;
        for (std::size_t k = 0; k < f1.size(); ++k) {
            residual += std::fabs(t[k] - f1[k]);
            contribution += std::fabs(f2[k]);
        }
        second = residual > 0.9 * contribution;
    }
    for (std::size_t k = 0; k < f1.size(); ++k)
        out[k] = f1[k] + (second ? f2[k] : 0.0);
}

const double* Values0(const CVamasBlock* block, int& count)
{
    const double* values = nullptr;
    count = 0;
    if (block == nullptr || !block->GetOrdinateArray(0, count, values) || values == nullptr)
        return nullptr;
    return values;
}

// Result block `i` of `into` as a full copy of image `index` of `from` with
// its label value.
bool CopyInto(CVamasFile& into, int i, const CVamasFile& from, int index)
{
    CVamasBlock* block = into.GetBlock(i);
    const CVamasBlock* source = from.GetBlock(index);
    if (block == nullptr || source == nullptr)
        return false;
    block->CopyFrom(*source, from.GetExperiment(), i, 0, 0, 0);
    double label = 0.0;
    if (from.GetBlockLabelVariableValue(index, &label))
        into.SetBlockLabelVariableValue(i, label);
    return true;
}

// One pass over the triples of neighbours of the images `indices` of
// `from`, into blocks 0 .. n - 1 of `into`. False when an image is missing,
// too small or of another value count.
bool RebuildSeries(const CVamasFile& from, const std::vector<int>& indices, CVamasFile& into, int type)
{
    const int n = static_cast<int>(indices.size());
    // Only images with a neighbour on both sides are visited. With fewer than three images the
    // loop does not run, nothing is written and the result is still true.
    for (int i = 1; i + 1 < n; ++i) {
        const CVamasBlock* middle = from.GetBlock(indices[i]);
        CImage image;
        if (from.GetBlock(indices[i - 1]) == nullptr || middle == nullptr || from.GetBlock(indices[i + 1]) == nullptr ||
            !GetImage(*middle, 0, image) || !WithinPixelLimit(image.width, image.height) || image.width < 4 ||
            image.height < 4)
            return false;
        // The end images are copied along with the first and the last triple. For n = 3 both
        // conditions hold at i = 1, so one triple supplies all three blocks.
        if (!CopyInto(into, i, from, indices[i]) || (i == 1 && !CopyInto(into, 0, from, indices[0])) ||
            (i == n - 2 && !CopyInto(into, n - 1, from, indices[n - 1])))
            return false;
        int na = 0, nb = 0, nc = 0, nr = 0;
        const double* a = Values0(from.GetBlock(indices[i - 1]), na);
        const double* b = Values0(middle, nb);
        const double* c = Values0(from.GetBlock(indices[i + 1]), nc);
        double* r = nullptr;
        // All four arrays must have equal counts, since the loops below index them with the same
        // k.
        if (!a || !b || !c || !into.GetBlock(i)->GetOrdinateArray(0, nr, r) || r == nullptr || na != nb ||
            nc != nb || nr != nb)
            return false;
        std::array<double, 3> e1{}, e2{};
        if (!LeadingTripleFactors(a, b, c, nb, e1, e2))
            continue;  // the copies stay
        std::vector<double> s1(static_cast<std::size_t>(nb)), s2(static_cast<std::size_t>(nb));
        for (int k = 0; k < nb; ++k) {
            // A score image is the sum of the three images weighted by one eigenvector's elements.
            s1[static_cast<std::size_t>(k)] = e1[0] * a[k] + e1[1] * b[k] + e1[2] * c[k];
            s2[static_cast<std::size_t>(k)] = e2[0] * a[k] + e2[1] * b[k] + e2[2] * c[k];
        }
        // `b` belongs to `from` and `r` to `into`, so the next triple still sees this image
        // unrebuilt. The two must be different files.
        Rebuild(b, s1, s2, type, r);
        int m = 0;
        double* end = nullptr;
        // The end images are never the middle of a triple, so they are rebuilt from the scores of
        // the nearest one.
        if (i == 1 && into.GetBlock(0)->GetOrdinateArray(0, m, end) && end && m == nb)
            Rebuild(a, s1, s2, type, end);
        if (i == n - 2 && into.GetBlock(n - 1)->GetOrdinateArray(0, m, end) && end && m == nb)
            Rebuild(c, s1, s2, type, end);
    }
    return true;
}

}  // namespace

bool LeadingTripleFactors(const double* a, const double* b, const double* c, long long n,
                          std::array<double, 3>& first, std::array<double, 3>& second)
{
    // S11 S22 S33 S12 S13 S23
    const std::array<double, 6> s = {Dot(a, a, n), Dot(b, b, n), Dot(c, c, n),
                                     Dot(a, b, n), Dot(a, c, n), Dot(b, c, n)};
    // Coefficients of the characteristic polynomial x^3 + p x^2 + q x + r: minus the trace, the
    // sum of the principal 2 x 2 minors, and minus the determinant.
    const double p = -(s[0] + s[1] + s[2]);
    const double q = s[0] * s[1] - s[3] * s[3] + s[0] * s[2] - s[4] * s[4] + s[1] * s[2] - s[5] * s[5];
    const double det = s[0] * (s[1] * s[2] - s[5] * s[5]) - s[3] * (s[3] * s[2] - s[5] * s[4]) +
                       s[4] * (s[3] * s[5] - s[1] * s[4]);
    const double r = -det;
    const double Q = (3.0 * q - p * p) / 9.0;
    const double R = (9.0 * p * q - 27.0 * r - 2.0 * p * p * p) / 54.0;
    // A negative discriminant means three distinct real roots. Three identical images with sum of
    // squares s have the eigenvalues 3s, 0 and 0; there Q = -s^2 and R = s^3, the discriminant is
    // 0 and the triple is refused. All-zero images are refused in the same way.
    if (!(Q * Q * Q + R * R < -1e-200))
        return false;
    const double pi = 4.0 * std::atan(1.0);
    // Rounding can push the ratio slightly beyond 1, where acos would return NaN, hence the clamp.
    // `theta` already includes the division by 3 of the trigonometric solution.
    const double theta = std::acos(std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0)) / 3.0;
    std::array<double, 3> lambda{};
    for (int k = 0; k < 3; ++k)
        lambda[k] = 2.0 * std::sqrt(-Q) * std::cos(theta + 2.0 * pi * k / 3.0) - p / 3.0;
    int largest = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(lambda[k]) > std::fabs(lambda[largest]))
            largest = k;
    const double top = std::fabs(lambda[largest]);
    // A matrix of sums of products has no negative eigenvalues, and k = 0 gives the largest root
    // because theta lies between 0 and pi / 3. What remains is the larger of the other two: 9, 1,
    // 4 leaves 4.
    double next = lambda[0] == top ? lambda[1] : lambda[0];
    if (lambda[2] > next)
        next = lambda[2];
    return TripleEigenvector(s, lambda[largest], first) && TripleEigenvector(s, next, second);
}

int ReconstructImageSeries(const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.empty() ||
        blocks.size() > static_cast<std::size_t>(CVamasFile::kMaxBlocks))
        return 0;
    auto result = NewResultFile(*source.file, static_cast<int>(blocks.size()));
    // A single pass with both factors, reading straight from the source file; `blocks` gives the
    // order that decides which images are neighbours.
    if (!result || !RebuildSeries(*source.file, blocks, *result, 2))
        return 0;
    return DeliverResult(source, std::move(result), "_x4") ? 1 : 0;
}

int ReconstructImageSeriesIterative(int type, const CImageSource& source, const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr || blocks.size() < 4 ||
        blocks.size() > static_cast<std::size_t>(CVamasFile::kMaxBlocks))
        return 0;
    const int n = static_cast<int>(blocks.size());
    // The working copy: full copies of the images with their label values.
    auto working = NewResultFile(*source.file, n);
    auto result = NewResultFile(*source.file, n);
    if (!working || !result)
        return 0;
    // The working copy is numbered 0 to n - 1 in the order of `blocks`, so RebuildSeries gets
    // these plain indices instead of the source's.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!CopyInto(*working, i, *source.file, blocks[static_cast<std::size_t>(i)]))
            return 0;
        order[static_cast<std::size_t>(i)] = i;
    }
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (!RebuildSeries(*working, order, *result, type))
            return 0;
        // After the last permitted pass the result is delivered as it is, so neither the test nor
        // the copy back is needed.
        if (pass == kMaxPasses - 1)
            break;
        bool settled = true;
        for (int i = 0; i < n; ++i) {
            int nw = 0, nr = 0;
            double* w = nullptr;
            const double* r = nullptr;
            // An image whose arrays cannot be compared is passed over and does not keep the series
            // from settling.
            if (!working->GetBlock(i)->GetOrdinateArray(0, nw, w) || !result->GetBlock(i)->GetOrdinateArray(0, nr, r) ||
                w == nullptr || r == nullptr || nw != nr || nw <= 0)
                continue;
            double change = 0.0;
            for (int k = 0; k < nw; ++k)
                change += std::fabs(r[k] - w[k]);
            // Taken before the copy below overwrites `w`, so the tolerance refers to the values
            // that went into this pass. A largest value of 50 allows a mean change of 0.005, one
            // of 0.2 allows 1e-4.
            const double largest = *std::max_element(w, w + nw);
            settled = settled && change / nw <= 1e-4 * std::max(1.0, largest);
            // Copied for every compared image, even after one has failed the test, so that the
            // next pass starts from a complete set.
            std::copy(r, r + nr, w);
        }
        if (settled)
            break;
    }
    return DeliverResult(source, std::move(result), "_x4") ? 1 : 0;
}

}  // namespace images
