// Principal component analysis of block lists through the whole road
// (CFactorAnalysis::PCAImage: save, decompose, factors and loadings into
// the blocks) beside Eigen's BDCSVD of the same matrix in the same run (a
// plain call with thin U and V, as a user makes it):
// 200 and 1,000 spectra of 1,000 points, and an image set of 256 x 256 pixels at 50
// energies (50 blocks of 65,536 points). The data are mixtures of three
// Gaussian component spectra with random proportions and noise.
// BM_PCAAgainstBDCSVD alternates the two on one core and reports the ratio
// of the medians ("pca_over_bdcsvd"; goal: at most 2).
#include "factor/FactorAnalysis.h"
#include "platform/RecordingReporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "EigenOracle.h"

#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Core>
#include <eigen3/Eigen/SVD>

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
    qx::CRecordingReporter reporter;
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
    double eigen_gap = 0.0, sv_error = 0.0, orth_u = 0.0, orth_v = 0.0, orth_u_bdc = 0.0, orth_v_bdc = 0.0;
    for (auto _ : state) {
        for (int j : blocks)
            file->GetBlock(j)->RestoreOriginalData();
        std::optional<Eigen::BDCSVD<Eigen::MatrixXd>> bdc;
        int ok = 0;
        const double t0 = seconds([&] { ok = CFactorAnalysis(reporter).PCAImage(*file, blocks, 0, 0); });
        const double t1 = seconds([&] {
            bdc.emplace(Eigen::Map<const Eigen::MatrixXd>(a.data(), rows, cols),
                        Eigen::ComputeThinU | Eigen::ComputeThinV);
        });
        if (!ok) {
            state.SkipWithError("PCA failed");
            return;
        }
        ours.push_back(t0);
        theirs.push_back(t1);
        state.SetIterationTime(t0 + t1);
        // Largest relative difference of the leading eigenvalues; the
        // largest singular-value difference relative to the largest value;
        // orthogonality of the unit factors (block data over the singular
        // value) and of the loadings.
        Matrix u(rows, cols), v(cols, cols);
        sv_error = 0.0;
        for (int k = 0; k < cols; ++k) {
            double e = 0.0;
            std::vector<int> list;
            std::vector<double> loadings;
            file->GetBlock(k)->GetFactorLoadings(e, list, loadings);
            const double s = bdc->singularValues()(k);
            if (k < 3)
                eigen_gap = std::max(eigen_gap, std::fabs(e - s * s) / (s * s));
            sv_error = std::max(sv_error, std::fabs(std::sqrt(e) - s) / bdc->singularValues()(0));
            int count = 0;
            double* y = nullptr;
            file->GetBlockActiveOrdinate(k, count, y);
            if (count == rows && y != nullptr && e > 0.0)
                for (int i = 0; i < rows; ++i)
                    u(i, k) = y[i] / std::sqrt(e);
            if (static_cast<int>(loadings.size()) == cols)
                for (int j = 0; j < cols; ++j)
                    v(k, j) = loadings[static_cast<std::size_t>(j)];
        }
        const auto orthogonality = [](const Eigen::MatrixXd& q) {
            return (q.transpose() * q - Eigen::MatrixXd::Identity(q.cols(), q.cols())).cwiseAbs().maxCoeff();
        };
        orth_u = orthogonality(Eigen::Map<const Eigen::MatrixXd>(u.data(), rows, cols));
        orth_v = orthogonality(Eigen::Map<const Eigen::MatrixXd>(v.data(), cols, cols));
        orth_u_bdc = orthogonality(bdc->matrixU());
        orth_v_bdc = orthogonality(bdc->matrixV());
    }
    state.counters["pca_ms"] = 1e3 * Median(ours);
    state.counters["bdcsvd_ms"] = 1e3 * Median(theirs);
    state.counters["pca_over_bdcsvd"] = Median(ours) / Median(theirs);
    state.counters["eigenvalue_rel_diff"] = eigen_gap;
    state.counters["sv_err_rel"] = sv_error;
    state.counters["orth_u_ours"] = orth_u;
    state.counters["orth_u_bdcsvd"] = orth_u_bdc;
    state.counters["orth_v_ours"] = orth_v;
    state.counters["orth_v_bdcsvd"] = orth_v_bdc;
}

}  // namespace

// 200 and 1,000 spectra x 1,000 points; 256 x 256 pixels x 50 energies.
BENCHMARK(BM_PCAAgainstBDCSVD)
    ->ArgNames({"points", "blocks"})
    ->Args({1000, 200})
    ->Args({1000, 1000})
    ->Args({65536, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
