// Principal component analysis of block lists through the whole road
// (CFactorAnalysis::PCAImage: save, decompose, factors and loadings into
// the blocks) beside Eigen's BDCSVD (through the tests' oracle, which alone
// compiles Eigen) of the same matrix in the same run:
// 1,000 spectra of 1,000 points, and an image set of 256 x 256 pixels at 50
// energies (50 blocks of 65,536 points). The data are mixtures of three
// Gaussian component spectra with random proportions and noise.
// BM_PCAAgainstBDCSVD alternates the two on one core and reports the ratio
// of the medians ("pca_over_bdcsvd"; goal: at most 2).
#include "factor/FactorAnalysis.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "EigenOracle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

// rows points per spectrum (or pixels per image), cols spectra (or images).
using oracle::Matrix;

Matrix Mixtures(int rows, int cols)
{
    std::mt19937_64 gen(2024);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    Matrix components(rows, 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < rows; ++i) {
            const double t = (i - rows * (0.3 + 0.2 * k)) / (0.05 * rows);
            components(i, k) = 1000.0 * std::exp(-0.5 * t * t);
        }
    Matrix a(rows, cols);
    for (int j = 0; j < cols; ++j) {
        const double c0 = share(gen), c1 = share(gen), c2 = share(gen);
        a.col(j) = components * Matrix{c0, c1, c2};
        for (int i = 0; i < rows; ++i)
            a(i, j) += 50.0 + 3.0 * noise(gen);
    }
    return a;
}

std::unique_ptr<CVamasFile> MakeFile(const Matrix& a)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(static_cast<int>(a.cols()));
    for (int j = 0; j < a.cols(); ++j) {
        CVamasBlock& block = *file->GetBlock(j);
        block.SetNumberOfCorrespondingVariables(1);
        block.AllocateOrdinates(static_cast<int>(a.rows()));
        int n = 0;
        double* y = nullptr;
        block.GetOrdinateArray(0, n, y);
        const double* column = a.data() + static_cast<std::ptrdiff_t>(j) * a.rows();
        std::copy(column, column + n, y);
        block.SetAbscissaStart(0.0);
        block.SetAbscissaIncrement(1.0);
    }
    return file;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_PCAAgainstBDCSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = Mixtures(rows, cols);
    qx::CHeadlessDesktopScope desktop;
    auto file = MakeFile(a);
    std::vector<int> blocks(static_cast<std::size_t>(cols));
    for (int j = 0; j < cols; ++j)
        blocks[static_cast<std::size_t>(j)] = j;
    const auto seconds = [](auto&& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ours, theirs;
    double eigen_gap = 0.0;
    for (auto _ : state) {
        for (int j : blocks)
            file->GetBlock(j)->RestoreOriginalData();
        std::optional<oracle::Svd> bdc;
        int ok = 0;
        const double t0 = seconds([&] { ok = CFactorAnalysis::PCAImage(*file, blocks, 0, 0); });
        const double t1 = seconds([&] { bdc.emplace(a, oracle::Svd::kDivideAndConquer); });
        if (!ok) {
            state.SkipWithError("PCA failed");
            return;
        }
        ours.push_back(t0);
        theirs.push_back(t1);
        state.SetIterationTime(t0 + t1);
        // Largest relative difference of the leading eigenvalues.
        for (int k = 0; k < 3; ++k) {
            double e = 0.0;
            std::vector<int> list;
            std::vector<double> loadings;
            file->GetBlock(k)->GetFactorLoadings(e, list, loadings);
            const double s = bdc->singularValues()(k);
            eigen_gap = std::max(eigen_gap, std::fabs(e - s * s) / (s * s));
        }
    }
    state.counters["pca_ms"] = 1e3 * Median(ours);
    state.counters["bdcsvd_ms"] = 1e3 * Median(theirs);
    state.counters["pca_over_bdcsvd"] = Median(ours) / Median(theirs);
    state.counters["eigenvalue_rel_diff"] = eigen_gap;
}

}  // namespace

// 1,000 spectra x 1,000 points; 256 x 256 pixels x 50 energies.
BENCHMARK(BM_PCAAgainstBDCSVD)
    ->ArgNames({"points", "blocks"})
    ->Args({1000, 1000})
    ->Args({65536, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
