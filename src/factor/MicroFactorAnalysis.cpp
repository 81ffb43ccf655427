/*
 * Smooths spectra or images by projecting small neighbourhoods onto their leading one or two
 * factors. Spectra take a sliding window of three: FilterWindow rebuilds them from the
 * eigenvectors of their Gram matrix, and the results go into a new document. Image stacks go
 * through RunImages, which changes the blocks in place, by 3 x 3 pixel windows through the stack,
 * by triples of neighbouring images, or both. When both passes run, the triple pass works on the
 * output of the pixel pass. A window that cannot be decomposed is skipped and its data stay as
 * they were.
 */
#include "factor/MicroFactorAnalysis.h"

#include "multivariate/SVDecom.h"
#include "svd/RowKernels.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using svdrows::Dot;

// Upper limit for the points of a spectrum and the pixels of an image; it also keeps the pixel
// count within an int for the SVD below.
constexpr int kMaxPoints = 10000000;

// Variable 0 of the block, or null.
double* Data(CVamasFile& file, int index, int& count)
{
    CVamasBlock* block = file.GetBlock(index);
    double* values = nullptr;
    count = 0;
    if (block == nullptr || !block->GetOrdinateArray(0, count, values))
        return nullptr;
    return values;
}

// The unit eigenvector of the symmetric 3 x 3 matrix G for eigenvalue
// `lambda`; false when the elimination meets a vanishing pivot.
bool EigenVector(const double G[3][3], double lambda, double e[3])
{
    // Fixes the third component at 1 and solves the first two rows of (G - lambda I) e = 0 for the
    // others; the third row then follows because lambda is an eigenvalue. den is minus the
    // determinant of those two equations, so it vanishes when the eigenvector has no third
    // component.
    const double d1 = G[0][0] - lambda, d2 = G[1][1] - lambda;
    const double den = G[0][1] * G[0][1] - d1 * d2;
    if (std::fabs(den) <= 1e-20 || std::fabs(d1) <= 1e-20)
        return false;
    e[1] = (G[1][2] * d1 - G[0][1] * G[0][2]) / den;
    // Back substitution into the first row, so e[1] must be known before this line.
    e[0] = (-G[0][2] - G[0][1] * e[1]) / d1;
    e[2] = 1.0;
    const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (int a = 0; a < 3; ++a)
        e[a] /= length;
    return true;
}

// c x u1 written back for every image at `pixel`, c = kept . u1.
void Project(std::vector<double*>& images, long long pixel, const std::vector<double>& kept,
             const std::vector<double>& u1)
{
    // `kept` is the pixel's column as it was read, so the sum does not depend on the values being
    // overwritten. With u1 = (0.6, 0.8) and kept = (5, 10), c is 3 + 8 = 11 and the pixel becomes
    // 6.6 and 8.8.
    double c = 0.0;
    for (std::size_t r = 0; r < images.size(); ++r)
        c += kept[r] * u1[r];
    for (std::size_t r = 0; r < images.size(); ++r)
        images[r][pixel] = c * u1[r];
}

}  // namespace

bool CMicroFactorAnalysis::FilterWindow(const double* const x[3], int n, bool minimum_offset, int mode,
                                        std::vector<double> out[3])
{
    const std::size_t len = static_cast<std::size_t>(n);
    double offset[3];
    std::vector<double> y[3];
    for (int a = 0; a < 3; ++a) {
        // The minimum search starts from a huge value and the mean from a zero sum. Values 2, 4
        // and 9 give an offset of 2 by minimum and 5 by mean.
        double o = minimum_offset ? 1e200 : 0.0;
        for (int i = 0; i < n; ++i)
            o = minimum_offset ? std::min(o, x[a][i]) : o + x[a][i];
        offset[a] = minimum_offset ? o : o / n;
        y[a].resize(len);
        for (int i = 0; i < n; ++i)
            y[a][static_cast<std::size_t>(i)] = x[a][i] - offset[a];
    }
    // Working with the 3 x 3 matrix of dot products keeps the eigenproblem small however many
    // points the spectra have.
    double G[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b)
            G[a][b] = G[b][a] = Dot(y[a].data(), y[b].data(), n);
    // Eigenvalues by the trigonometric solution of the characteristic cubic.
    const double p = -(G[0][0] + G[1][1] + G[2][2]);
    const double q = (G[0][0] * G[1][1] + G[0][0] * G[2][2] + G[1][1] * G[2][2]) -
                     (G[0][1] * G[0][1] + G[1][2] * G[1][2] + G[0][2] * G[0][2]);
    const double r = -(G[0][0] * G[1][1] * G[2][2] + 2.0 * G[0][1] * G[0][2] * G[1][2] -
                       (G[0][0] * G[1][2] * G[1][2] + G[1][1] * G[0][2] * G[0][2] + G[2][2] * G[0][1] * G[0][1]));
    const double Q = (3.0 * q - p * p) / 9.0;
    const double R = (9.0 * p * q - 27.0 * r - 2.0 * p * p * p) / 54.0;
    // A negative value means three distinct real roots, and it makes Q negative, so the square
    // roots below are real. The negated test also refuses NaN. With the eigenvalues 3, 2 and 1, Q
    // is -1/3 and R is 0, which gives -1/27 and passes.
    if (!(Q * Q * Q + R * R < -1e-200))
        return false;
    // Rounding can push the ratio just past 1 in size, where acos would return NaN; hence the
    // clamp.
    const double theta = std::acos(std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0)) / 3.0;
    std::array<double, 3> roots;
    for (int m = 0; m < 3; ++m)
        roots[static_cast<std::size_t>(m)] =
            2.0 * std::sqrt(-Q) * std::cos(theta + 2.0 * std::numbers::pi * m / 3.0) - p / 3.0;
    // The formula does not deliver the roots in descending order: the example above comes out as
    // 3, 1, 2. L, M and S rely on the sort.
    std::sort(roots.begin(), roots.end(), std::greater<double>());
    const double L = roots[0], M = roots[1], S = roots[2];
    double eL[3], eM[3], eS[3];
    if (!EigenVector(G, L, eL) || !EigenVector(G, M, eM) || !EigenVector(G, S, eS))
        return false;
    bool two = mode == 2;
    // The right side reduces to M * M - S * S, so two factors are kept when that reaches 20000 *
    // (L + M). With L = 100000 and S = 0, M = 50000 gives 2.5e9 against 3e9 and keeps one factor,
    // while M = 60000 gives 3.6e9 against 3.2e9 and keeps two. The outcome depends on the scale of
    // the data.
    if (mode != 1 && mode != 2)
        two = !(20000.0 * (M + L) > ((M + L) - (S + L)) * (S + M));
    std::vector<double> tL(len), tM(len);
    // Each score is the combination of the three offset spectra weighted by an eigenvector, one
    // value per point.
    for (std::size_t i = 0; i < len; ++i) {
        tL[i] = eL[0] * y[0][i] + eL[1] * y[1][i] + eL[2] * y[2][i];
        tM[i] = eM[0] * y[0][i] + eM[1] * y[1][i] + eM[2] * y[2][i];
    }
    const double lL = Dot(tL.data(), tL.data(), n), lM = Dot(tM.data(), tM.data(), n);
    for (int a = 0; a < 3; ++a) {
        // A score of no length contributes nothing.
        const double cL = lL > 1e-200 ? Dot(y[a].data(), tL.data(), n) / lL : 0.0;
        const double cM = two && lM > 1e-200 ? Dot(y[a].data(), tM.data(), n) / lM : 0.0;
        out[a].resize(len);
        for (std::size_t i = 0; i < len; ++i)
            out[a][i] = offset[a] + cL * tL[i] + cM * tM[i];
    }
    return true;
}

int CMicroFactorAnalysis::MicroFactorAnalysis(int mode, const images::CImageSource& source,
                                              const std::vector<int>& blocks)
{
    if (source.file == nullptr || source.documents == nullptr)
        return 0;
    // Modes 4, 5 and 6 become 1, 2 and 3 with minimum offsets; mode 3 itself keeps mean offsets
    // and lets each window choose its number of factors.
    const bool minimum = mode > 3;
    if (minimum)
        mode -= 3;
    const int count = static_cast<int>(blocks.size());
    if (count < 4)
        return 0;
    CVamasFile& file = *source.file;
    auto result = images::NewResultFile(file, count);
    if (!result)
        return 0;
    // Copies of the listed blocks, each with its label value; the windows
    // read the source data, never a value another window rebuilt.
    std::vector<const double*> data(static_cast<std::size_t>(count), nullptr);
    // -1 marks a block that is missing or has no data. The windows together cover the whole list,
    // so one such entry makes the function return 0 before anything is delivered.
    std::vector<int> points(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const CVamasBlock* from = file.GetBlock(blocks[static_cast<std::size_t>(i)]);
        if (from == nullptr)
            continue;
        CVamasBlock& to = *result->GetBlock(i);
        to.CopyFrom(*from, file.GetExperiment(), i, 0, 0, 0);
        double label = 0.0;
        if (file.GetBlockLabelVariableValue(blocks[static_cast<std::size_t>(i)], &label))
            to.SetExperimentalVariableValue(label);
        int n = 0;
        const double* values = nullptr;
        if (from->GetOrdinateArray(0, n, values) && values != nullptr) {
            data[static_cast<std::size_t>(i)] = values;
            points[static_cast<std::size_t>(i)] = n;
        }
    }
    std::vector<double> out[3];
    for (int k = 1; k <= count - 2; ++k) {
        const int n = points[static_cast<std::size_t>(k)];
        if (n < 1 || n > kMaxPoints)
            return 0;
        // Source and copy must both have n values for all three spectra. As neighbouring windows
        // overlap, this forces one common length on the whole list.
        for (int a = k - 1; a <= k + 1; ++a) {
            int o = 0;
            if (points[static_cast<std::size_t>(a)] != n || Data(*result, a, o) == nullptr || o != n)
                return 0;
        }
        const double* const x[3] = {data[static_cast<std::size_t>(k - 1)], data[static_cast<std::size_t>(k)],
                                    data[static_cast<std::size_t>(k + 1)]};
        if (!FilterWindow(x, n, minimum, mode, out))
            continue;
        const auto write = [&](int block, const std::vector<double>& values) {
            int o = 0;
            double* y = Data(*result, block, o);
            if (y != nullptr && o == n)
                std::copy(values.begin(), values.end(), y);
        };
        // Each window writes its middle spectrum. The first and last spectra are never in the
        // middle, so the outermost windows write them too: with 5 spectra, k = 1 writes 1 and 0,
        // and k = 3 writes 3 and 4.
        write(k, out[1]);
        if (k == 1)
            write(0, out[0]);
        if (k == count - 2)
            write(count - 1, out[2]);
    }
    return images::DeliverResult(source, std::move(result), "_x4") ? 1 : 0;
}

int CMicroFactorAnalysis::MicroFactorAnalysisImages(int centring, int image_pass, CVamasFile& file,
                                                    const std::vector<int>& blocks)
{
    // A pixel window has nine columns with one row per image, so nine images give it at least as
    // many rows as columns.
    if (blocks.size() < 9)
        return 0;
    const std::string line = std::string(centring == 0 ? "calc 3D MFA Mean Centred" : "calc 3D MFA") +
                             (image_pass ? " spectra and images" : " spectra only");
    return RunImages(centring, true, image_pass != 0, file, blocks, line);
}

int CMicroFactorAnalysis::MicroFactorAnalysisImagesOnly(int centring, CVamasFile& file,
                                                        const std::vector<int>& blocks)
{
    if (blocks.size() < 3)
        return 0;
    const std::string line = std::string(centring == 0 ? "calc 3D MFA Mean Centred" : "calc 3D MFA") + " Images only";
    return RunImages(centring, false, true, file, blocks, line);
}

// Common worker of both image entry points. The dimensions and lengths of all images are checked
// before the first one is changed.
int CMicroFactorAnalysis::RunImages(int centring, bool pixel_pass, bool image_pass, CVamasFile& file,
                                    const std::vector<int>& blocks, const std::string& history)
{
    if (file.GetExperiment().GetExperimentMode() != 2)
        return 0;
    const int count = static_cast<int>(blocks.size());
    int d1 = -1, d2 = -1;
    // Every image must have the first one's dimensions and fill them, so
    // that no window reads past an image's end.
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const CVamasBlock* block = file.GetBlock(blocks[k]);
        int a = 0, b = 0;
        if (block == nullptr || !block->GetImageDimensions(a, b))
            return 0;
        if (k == 0)
            d1 = a, d2 = b;
        else if (a != d1 || b != d2)
            return 0;
    }
    if (d1 < 0 || d2 < 0)
        return 0;
    // The product is formed in 64 bits, so 100000 x 100000 gives 10000000000 and is refused
    // instead of overflowing an int.
    const long long pixels = static_cast<long long>(d1) * d2;
    if (pixels < 1 || pixels > kMaxPoints)
        return 0;
    std::vector<double*> images;
    for (int index : blocks) {
        int n = 0;
        double* values = Data(file, index, n);
        if (values == nullptr || n != pixels)
            return 0;
        images.push_back(values);
    }
    for (int index : blocks)
        file.GetBlock(index)->SaveOriginalData();
    // Saving copies the data; the arrays themselves stay where they are,
    // but read them again to be sure.
    for (int k = 0; k < count; ++k) {
        int n = 0;
        images[static_cast<std::size_t>(k)] = Data(file, blocks[static_cast<std::size_t>(k)], n);
        if (images[static_cast<std::size_t>(k)] == nullptr || n != pixels)
            return 0;
    }
    const std::size_t size = static_cast<std::size_t>(pixels);
    std::vector<double> mean;
    // Once the mean image is subtracted, failed windows are passed over with `continue` and the
    // function does not return early, so the mean is added back at the end. An early return placed
    // in between would leave centred data in the file.
    if (centring == 0) {
        mean.assign(size, 0.0);
        for (double* image : images)
            for (std::size_t i = 0; i < size; ++i)
                mean[i] += image[i];
        for (double& v : mean)
            v /= count;
        for (double* image : images)
            for (std::size_t i = 0; i < size; ++i)
                image[i] -= mean[i];
    }
    // Pixels are stored with p running fastest: for d1 = 4, p = 2 and q = 3 give 3 * 4 + 2 = 14.
    const auto at = [d1](int p, int q) { return static_cast<long long>(q) * d1 + p; };
    if (pixel_pass) {
        std::vector<std::vector<double>> columns(9, std::vector<double>(static_cast<std::size_t>(count)));
        std::vector<double*> column_list;
        for (auto& c : columns)
            column_list.push_back(c.data());
        std::vector<double> centre, edge, u1;
        CSVDecom svd(count, 9);
        for (int i = 1; i <= d1 - 2; ++i)
            for (int j = 1; j <= d2 - 2; ++j) {
                // t counts the window with p fastest: t = 0 is (i - 1, j - 1), t = 4 the centre
                // and t = 8 (i + 1, j + 1). The values are read from the images being rewritten,
                // so a window sees what earlier ones left and the loop order affects the result.
                for (int t = 0; t < 9; ++t)
                    for (int r = 0; r < count; ++r)
                        columns[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)] =
                            images[static_cast<std::size_t>(r)][at(i - 1 + t % 3, j - 1 + t / 3)];
                // A window that does not decompose stays as it was.
                if (!svd.DecomposeColumns(std::vector<const double*>(column_list.begin(), column_list.end()), 0))
                    continue;
                centre = columns[4];
                // Picks the border pixel that this window also rebuilds, since no window is
                // centred on the border; -1 means none. The corners are tested first because i ==
                // 1 or j == 1 alone would match there as well.
                int ep = -1, eq = -1;
                if (i == 1 && j == 1)
                    ep = i - 1, eq = j - 1;
                else if (i == 1 && j == d2 - 2)
                    ep = i - 1, eq = j + 1;
                else if (i == d1 - 2 && j == 1)
                    ep = i + 1, eq = j - 1;
                else if (i == d1 - 2 && j == d2 - 2)
                    ep = i + 1, eq = j + 1;
                else if (i == 1)
                    ep = i - 1, eq = j;
                else if (i == d1 - 2)
                    ep = i + 1, eq = j;
                else if (j == 1)
                    ep = i, eq = j - 1;
                else if (j == d2 - 2)
                    ep = i, eq = j + 1;
                // Converts the border pixel back to its column in the window: for i = j = 1 and
                // pixel (0, 0) it is column 0, and for pixel (i + 1, j) it is column 5.
                if (ep >= 0)
                    edge = columns[static_cast<std::size_t>(ep - i + 1 + 3 * (eq - j + 1))];
                if (!svd.GetSortedLeftVector(0, u1, false))
                    continue;
                Project(images, at(i, j), centre, u1);
                if (ep >= 0)
                    Project(images, at(ep, eq), edge, u1);
            }
    }
    if (image_pass) {
        const int m = static_cast<int>(pixels);
        std::vector<double> u1;
        for (int k = 1; k <= count - 2; ++k) {
            // Here the pixels are the rows and the three images the columns, so the left vector is
            // itself an image.
            CSVDecom svd(m, 3);
            const std::vector<const double*> triple = {images[static_cast<std::size_t>(k - 1)],
                                                       images[static_cast<std::size_t>(k)],
                                                       images[static_cast<std::size_t>(k + 1)]};
            if (!svd.DecomposeColumns(triple, 0) || !svd.GetSortedLeftVector(0, u1, false))
                continue;
            // c is taken from the image before it is overwritten. With three images k = 1 is both
            // the first and the last window, so all three are projected onto the same vector.
            const auto project = [&](double* image) {
                const double c = Dot(u1.data(), image, m);
                for (int i = 0; i < m; ++i)
                    image[i] = c * u1[static_cast<std::size_t>(i)];
            };
            project(images[static_cast<std::size_t>(k)]);
            if (k == 1)
                project(images[0]);
            if (k == count - 2)
                project(images[static_cast<std::size_t>(count - 1)]);
        }
    }
    if (centring == 0)
        for (double* image : images)
            for (std::size_t i = 0; i < size; ++i)
                image[i] += mean[i];
    for (int index : blocks)
        file.GetBlock(index)->InsertHistoryEntry(-1, history);
    return 1;
}
