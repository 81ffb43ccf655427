// The SVD engine through the SVD wrapper beside Eigen's BDCSVD on the same
// matrices, square ones from 50 x 50 to 2000 x 2000, tall ones to 65536 x
// 100 and a wide one (200 x 5000), each random (uniform entries) and
// ill-conditioned (singular values spread evenly in log from 1 to 1e-12).
// Eigen is called as a user calls it: one BDCSVD of the matrix (mapped, not
// copied) with thin U and V, compiled with this program's flags. The wrapper
// takes at least as many rows as columns, so ours decomposes a wide matrix
// as its transpose, the transposition timed with it.
//
// BM_SVDecomAgainstBDCSVD runs ours and BDCSVD one after the other in each
// of 7 rounds (which goes first alternates; a shape that takes less than 20
// ms runs several times a side within a round) on one thread, and reports
// per shape the medians of the times of one decomposition ("ours_ms",
// "bdcsvd_ms"), the median
// and range of the rounds' ratios ("ours_over_bdcsvd", "_min", "_max"; goal:
// at most 0.8 for every shape), the same for the thread's processor time
// ("cpu_ratio", which a loaded machine disturbs less), the orthogonality of
// the long and the short factor, max |X^T X - I| ("orth_u_ours",
// "orth_u_bdcsvd", "orth_v_ours", "orth_v_bdcsvd"; goal: ours at most 3
// times BDCSVD's, "orth_over_bdcsvd" the larger of the two quotients) and
// the largest singular-value difference from BDCSVD relative to the largest
// value ("sv_err_rel").
// After the runs the program prints these as one table:
//     taskset -c 2 bench_SVDBench --benchmark_filter=AgainstBDCSVD
// BM_SVDecom, BM_EigenJacobiSVD and BM_EigenBDCSVD time the tall shapes alone.
#include "multivariate/SVDecom.h"

#include "EigenOracle.h"

#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Core>
#include <eigen3/Eigen/SVD>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using oracle::Matrix;

// Shape kind 0: uniform random entries; 1: singular values 1 .. 1e-12.
// A wide shape is the transpose of the tall one.
Matrix TestMatrix(int rows, int cols, int kind)
{
    if (rows < cols)
        return TestMatrix(cols, rows, kind).transpose();
    if (kind == 0)
        return oracle::RandomMatrix(rows, cols, 12345);
    std::vector<double> s(static_cast<std::size_t>(cols));
    for (int k = 0; k < cols; ++k)
        s[static_cast<std::size_t>(k)] = std::pow(10.0, -12.0 * k / std::max(cols - 1, 1));
    return oracle::WithSingularValues(rows, cols, s, 12345);
}

Eigen::Map<const Eigen::MatrixXd> View(const Matrix& a) { return {a.data(), a.rows(), a.cols()}; }

// Eigen's decompositions as a user writes them.
using EigenBdc = Eigen::BDCSVD<Eigen::MatrixXd>;
constexpr unsigned kThin = Eigen::ComputeThinU | Eigen::ComputeThinV;

double Orthogonality(const Eigen::MatrixXd& u)
{
    return (u.transpose() * u - Eigen::MatrixXd::Identity(u.cols(), u.cols())).cwiseAbs().maxCoeff();
}

double Orthogonality(const Matrix& u) { return Orthogonality(Eigen::MatrixXd(View(u))); }

// Ours on the matrix a: the wrapper on a itself, or on its transpose when a
// is wide (the transposition counted as part of the work).
class Ours {
public:
    explicit Ours(const Matrix& a) : m_a(a), m_wide(a.rows() < a.cols())
    {
        if (m_wide)
            m_t = Matrix(a.cols(), a.rows());
    }
    int Rows() const { return m_wide ? m_a.cols() : m_a.rows(); }
    int Cols() const { return m_wide ? m_a.rows() : m_a.cols(); }
    bool Run(CSVDecom& svd)
    {
        if (!m_wide)
            return svd.Decompose(m_a.data(), 0);
        const int rows = m_a.rows(), cols = m_a.cols();
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i)
                m_t(j, i) = m_a(i, j);
        return svd.Decompose(m_t.data(), 0);
    }

private:
    const Matrix& m_a;
    bool m_wide;
    Matrix m_t;
};

void BM_SVDecom(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    Ours ours(a);
    for (auto _ : state) {
        CSVDecom svd(ours.Rows(), ours.Cols());
        const bool ok = ours.Run(svd);
        benchmark::DoNotOptimize(ok);
    }
}

void BM_EigenJacobiSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        const Eigen::JacobiSVD<Eigen::MatrixXd> svd(View(a), kThin);
        benchmark::DoNotOptimize(svd.singularValues().data());
    }
}

void BM_EigenBDCSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const Matrix a = TestMatrix(rows, cols, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        const EigenBdc svd(View(a), kThin);
        benchmark::DoNotOptimize(svd.singularValues().data());
    }
}

struct Summary {
    double median = 0.0, low = 0.0, high = 0.0;
};

Summary Summarise(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]), v.front(), v.back()};
}

struct Clocks {
    double wall;
    double cpu;
};

Clocks Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec)};
}

// One line of the closing table per shape.
struct TableRow {
    int rows, cols, kind;
    double ours_ms, bdc_ms;
    Summary wall, cpu;
    double orth_u_ours, orth_u_bdc, orth_v_ours, orth_v_bdc, sv_error;
};
std::map<std::vector<int>, TableRow>& Table()
{
    static std::map<std::vector<int>, TableRow> table;
    return table;
}

constexpr int kRounds = 7;

void BM_SVDecomAgainstBDCSVD(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
    const int kind = static_cast<int>(state.range(2));
    const Matrix a = TestMatrix(rows, cols, kind);
    Ours ours(a);
    // One untimed run of each first, so that neither pays for first touches;
    // small shapes repeat each side within a round to at least 20 ms.
    int repeats = 1;
    {
        const Clocks start = Now();
        CSVDecom warm(ours.Rows(), ours.Cols());
        ours.Run(warm);
        const EigenBdc bdc(View(a), kThin);
        const double seconds = Now().wall - start.wall;
        repeats = static_cast<int>(std::clamp(0.04 / std::max(seconds, 1e-6), 1.0, 1000.0));
    }
    std::vector<double> ours_wall, bdc_wall, wall_ratio, cpu_ratio;
    TableRow row{rows, cols, kind, 0, 0, {}, {}, 0, 0, 0, 0, 0};
    int round = 0;
    for (auto _ : state) {
        CSVDecom svd(ours.Rows(), ours.Cols());
        std::optional<EigenBdc> bdc;
        const auto time = [](auto&& run) {
            const Clocks start = Now();
            run();
            const Clocks end = Now();
            return Clocks{end.wall - start.wall, end.cpu - start.cpu};
        };
        const auto run_ours = [&] {
            for (int r = 0; r < repeats; ++r) {
                CSVDecom again(ours.Rows(), ours.Cols());
                benchmark::DoNotOptimize(ours.Run(again));
            }
            benchmark::DoNotOptimize(ours.Run(svd));
        };
        const auto run_bdc = [&] {
            for (int r = 0; r < repeats; ++r) {
                const EigenBdc again(View(a), kThin);
                benchmark::DoNotOptimize(again.singularValues().data());
            }
            bdc.emplace(View(a), kThin);
        };
        Clocks t_ours{}, t_bdc{};
        if (round % 2 == 0) {
            t_ours = time(run_ours);
            t_bdc = time(run_bdc);
        } else {
            t_bdc = time(run_bdc);
            t_ours = time(run_ours);
        }
        ours_wall.push_back(t_ours.wall / (repeats + 1));
        bdc_wall.push_back(t_bdc.wall / (repeats + 1));
        wall_ratio.push_back(t_ours.wall / t_bdc.wall);
        cpu_ratio.push_back(t_ours.cpu / t_bdc.cpu);
        state.SetIterationTime(t_ours.wall + t_bdc.wall);
        if (round++ > 0)
            continue;
        // The results, checked once: they are the same every round. The long
        // factor (U of a tall matrix, V of a wide one) is compared with the
        // long one, the short with the short.
        state.PauseTiming();
        const int m = ours.Rows(), n = ours.Cols();
        Matrix u(m, n), v(n, n);
        std::vector<double*> columns = oracle::Columns(u);
        svd.GetSortedLeftVectors(columns, false);
        std::vector<double> vk;
        for (int k = 0; k < n; ++k) {
            svd.GetSortedRightVector(k, vk, false);
            for (int i = 0; i < n && i < static_cast<int>(vk.size()); ++i)
                v(i, k) = vk[static_cast<std::size_t>(i)];
            double e = 0.0;
            svd.GetEigenvalue(k, e);
            row.sv_error = std::max(row.sv_error, std::fabs(std::sqrt(e) - bdc->singularValues()(k)));
        }
        row.sv_error /= bdc->singularValues()(0);
        const bool wide = rows < cols;
        row.orth_u_ours = Orthogonality(u);
        row.orth_u_bdc = Orthogonality(wide ? bdc->matrixV() : bdc->matrixU());
        row.orth_v_ours = Orthogonality(v);
        row.orth_v_bdc = Orthogonality(wide ? bdc->matrixU() : bdc->matrixV());
        state.ResumeTiming();
    }
    row.ours_ms = 1e3 * Summarise(ours_wall).median;
    row.bdc_ms = 1e3 * Summarise(bdc_wall).median;
    row.wall = Summarise(wall_ratio);
    row.cpu = Summarise(cpu_ratio);
    state.counters["ours_ms"] = row.ours_ms;
    state.counters["bdcsvd_ms"] = row.bdc_ms;
    state.counters["ours_over_bdcsvd"] = row.wall.median;
    state.counters["ours_over_bdcsvd_min"] = row.wall.low;
    state.counters["ours_over_bdcsvd_max"] = row.wall.high;
    state.counters["cpu_ratio"] = row.cpu.median;
    state.counters["orth_u_ours"] = row.orth_u_ours;
    state.counters["orth_u_bdcsvd"] = row.orth_u_bdc;
    state.counters["orth_v_ours"] = row.orth_v_ours;
    state.counters["orth_v_bdcsvd"] = row.orth_v_bdc;
    state.counters["orth_over_bdcsvd"] =
        std::max(row.orth_u_ours / row.orth_u_bdc, row.orth_v_ours / row.orth_v_bdc);
    state.counters["sv_err_rel"] = row.sv_error;
    Table()[{kind, cols == rows ? 0 : 1, rows, cols}] = row;
}

void PrintTable()
{
    if (Table().empty())
        return;
    std::printf("\nSVD against Eigen's BDCSVD, %d interleaved rounds a shape (ratios: median and range)\n", kRounds);
    std::printf("%-12s %-7s %10s %10s  %-24s %-24s %-19s %-19s %9s\n", "shape", "kind", "ours ms", "BDCSVD ms",
                "ours/BDCSVD wall", "ours/BDCSVD cpu", "orth U ours/BDC", "orth V ours/BDC", "sv err");
    for (const auto& [key, r] : Table()) {
        char shape[32], wall[40], cpu[40], ou[40], ov[40];
        std::snprintf(shape, sizeof shape, "%dx%d", r.rows, r.cols);
        std::snprintf(wall, sizeof wall, "%.3f (%.3f-%.3f)", r.wall.median, r.wall.low, r.wall.high);
        std::snprintf(cpu, sizeof cpu, "%.3f (%.3f-%.3f)", r.cpu.median, r.cpu.low, r.cpu.high);
        std::snprintf(ou, sizeof ou, "%.1e/%.1e", r.orth_u_ours, r.orth_u_bdc);
        std::snprintf(ov, sizeof ov, "%.1e/%.1e", r.orth_v_ours, r.orth_v_bdc);
        std::printf("%-12s %-7s %10.2f %10.2f  %-24s %-24s %-19s %-19s %9.1e\n", shape, r.kind ? "illcond" : "random",
                    r.ours_ms, r.bdc_ms, wall, cpu, ou, ov, r.sv_error);
    }
}

void TallShapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rows", "cols", "illcond"});
    for (int kind : {0, 1})
        b->Args({1000, 50, kind})->Args({4000, 200, kind})->Args({65536, 100, kind});
    b->Unit(benchmark::kMillisecond);
}

// Square sets from 50 x 50 to 2000 x 2000, near-square, tall and wide ones.
void AllShapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rows", "cols", "illcond"});
    for (int kind : {0, 1}) {
        for (int n : {50, 100, 200, 500, 1000, 2000})
            b->Args({n, n, kind});
        b->Args({1200, 1000, kind})->Args({1000, 50, kind})->Args({4000, 200, kind})->Args({5000, 200, kind});
        b->Args({200, 5000, kind})->Args({65536, 100, kind});
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SVDecomAgainstBDCSVD)->Apply(AllShapes)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_SVDecom)->Apply(TallShapes);
BENCHMARK(BM_EigenJacobiSVD)->Apply(TallShapes);
BENCHMARK(BM_EigenBDCSVD)->Apply(TallShapes);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
