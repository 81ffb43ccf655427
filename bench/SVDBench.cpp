// Decomposition of tall matrices: the iterative engine through the SVD
// wrapper beside Eigen's JacobiSVD and BDCSVD (through the tests' oracle,
// which alone compiles Eigen) on the same matrices, random
// ones and ill-conditioned ones (singular values spread evenly in log from 1
// to 1e-12). BM_SVDecomAgainstBDCSVD alternates ours and BDCSVD on one core
// and reports the ratio of the medians of 5 ("ours_over_bdcsvd"; goal: at
// most 2), the orthogonality of U, max |U^T U - I| ("orth_ours",
// "orth_bdcsvd"; goal: ours at most twice BDCSVD's), that of V
// ("orth_v_ours", "orth_v_bdcsvd") and the largest singular-value difference
// from BDCSVD relative to the largest value ("sv_err_rel").
#include "multivariate/SVDecom.h"

#include "EigenOracle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using oracle::Matrix;

// Shape kind 0: uniform random entries; 1: singular values 1 .. 1e-12.
Matrix TestMatrix(int rows, int cols, int kind)
{
    if (kind == 0)
        return oracle::RandomMatrix(rows, cols, 12345);
    std::vector<double> s(static_cast<std::size_t>(cols));
    for (int k = 0; k < cols; ++k)
        s[static_cast<std::size_t>(k)] = std::pow(10.0, -12.0 * k / std::max(cols - 1, 1));
    return oracle::WithSingularValues(rows, cols, s, 12345);
}

double Orthogonality(const Matrix& u)
{
    const Matrix g = u.transpose() * u - Matrix::Identity(u.cols(), u.cols());
    return g.cwiseAbs().maxCoeff();
}

void BM_SVDecom(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        CSVDecom svd(rows, cols);
        const bool ok = svd.Decompose(a.data(), 0);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_EigenJacobiSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        const oracle::Svd svd(a, oracle::Svd::kJacobi);
        benchmark::DoNotOptimize(svd.singularValues().data());
    }
}

void BM_EigenBDCSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        const oracle::Svd svd(a, oracle::Svd::kDivideAndConquer);
        benchmark::DoNotOptimize(svd.singularValues().data());
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_SVDecomAgainstBDCSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    const auto seconds = [](auto&& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // One untimed run of each first, so that neither pays for first touches.
    {
        CSVDecom warm(rows, cols);
        warm.Decompose(a.data(), 0);
        const oracle::Svd bdc(a, oracle::Svd::kDivideAndConquer);
    }
    std::vector<double> ours, theirs;
    double orth_ours = 0.0, orth_theirs = 0.0, orth_v_ours = 0.0, orth_v_theirs = 0.0, sv_error = 0.0;
    for (auto _ : state) {
        CSVDecom svd(rows, cols);
        std::optional<oracle::Svd> bdc;
        const double t0 = seconds([&] { benchmark::DoNotOptimize(svd.Decompose(a.data(), 0)); });
        const double t1 = seconds([&] { bdc.emplace(a, oracle::Svd::kDivideAndConquer); });
        ours.push_back(t0);
        theirs.push_back(t1);
        state.SetIterationTime(t0 + t1);
        Matrix u(rows, cols), v(cols, cols);
        std::vector<double*> columns = oracle::Columns(u);
        svd.GetSortedLeftVectors(columns, false);
        std::vector<double> vk;
        sv_error = 0.0;
        for (int k = 0; k < cols; ++k) {
            svd.GetSortedRightVector(k, vk, false);
            for (int i = 0; i < cols && i < static_cast<int>(vk.size()); ++i)
                v(i, k) = vk[static_cast<std::size_t>(i)];
            double e = 0.0;
            svd.GetEigenvalue(k, e);
            sv_error = std::max(sv_error, std::fabs(std::sqrt(e) - bdc->singularValues()(k)));
        }
        sv_error /= bdc->singularValues()(0);
        orth_ours = Orthogonality(u);
        orth_theirs = Orthogonality(bdc->matrixU());
        orth_v_ours = Orthogonality(v);
        orth_v_theirs = Orthogonality(bdc->matrixV());
    }
    state.counters["ours_ms"] = 1e3 * Median(ours);
    state.counters["bdcsvd_ms"] = 1e3 * Median(theirs);
    state.counters["ours_over_bdcsvd"] = Median(ours) / Median(theirs);
    state.counters["orth_ours"] = orth_ours;
    state.counters["orth_bdcsvd"] = orth_theirs;
    state.counters["orth_v_ours"] = orth_v_ours;
    state.counters["orth_v_bdcsvd"] = orth_v_theirs;
    state.counters["sv_err_rel"] = sv_error;
}

void Shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rows", "cols", "illcond"});
    for (int kind : {0, 1})
        b->Args({1000, 50, kind})->Args({4000, 200, kind})->Args({65536, 100, kind});
    b->Unit(benchmark::kMillisecond);
}

// Square sets, which the triangular factor does not shrink; beside BDCSVD
// only (Jacobi takes minutes there).
void SquareShapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rows", "cols", "illcond"});
    for (int kind : {0, 1})
        b->Args({200, 200, kind})->Args({1000, 1000, kind});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SVDecomAgainstBDCSVD)->Apply(Shapes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SVDecomAgainstBDCSVD)->Apply(SquareShapes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SVDecom)->Apply(Shapes);
BENCHMARK(BM_EigenJacobiSVD)->Apply(Shapes);
BENCHMARK(BM_EigenBDCSVD)->Apply(Shapes);
