// Decomposition of tall matrices: the iterative engine through the SVD
// wrapper beside Eigen's JacobiSVD and BDCSVD on the same matrices.
#include "multivariate/SVDecom.h"

#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/SVD>

#include <random>

namespace {

Eigen::MatrixXd TestMatrix(int rows, int cols)
{
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Eigen::MatrixXd a(rows, cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            a(i, j) = dist(gen);
    return a;
}

void BM_SVDecom(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Eigen::MatrixXd a = TestMatrix(rows, cols);
    for (auto _ : state) {
        CSVDecom svd(rows, cols);
        const bool ok = svd.Decompose(a.data(), 0);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_EigenJacobiSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Eigen::MatrixXd a = TestMatrix(rows, cols);
    for (auto _ : state) {
        Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        benchmark::DoNotOptimize(svd.singularValues().data());
    }
}

void BM_EigenBDCSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Eigen::MatrixXd a = TestMatrix(rows, cols);
    for (auto _ : state) {
        Eigen::BDCSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
        benchmark::DoNotOptimize(svd.singularValues().data());
    }
}

void Shapes(benchmark::internal::Benchmark* b)
{
    b->Args({1000, 50})->Args({4000, 200})->Args({65536, 100})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SVDecom)->Apply(Shapes);
BENCHMARK(BM_EigenJacobiSVD)->Apply(Shapes);
BENCHMARK(BM_EigenBDCSVD)->Apply(Shapes);
