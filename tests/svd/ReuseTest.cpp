// The SVD wrapper keeps its arrays and the engine's between decompositions:
// a repeated decomposition and a Levenberg-Marquardt iteration allocate
// nothing once the first has run, give the results of a fresh object, and a
// failed allocation is reported as a failure. A principal component analysis
// of a shape done before allocates only its results.
#include "multivariate/PrincipalComponents.h"
#include "multivariate/SVDecom.h"
#include "svd/BallOptimisation.h"

#include "fit/FitTestSupport.h"
#include "fit/LMautofit.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

std::atomic<long long> g_allocations{0};
std::atomic<bool> g_refuse{false};
std::atomic<int> g_allow_first{0};  // allocations still granted while refusing

}  // namespace

// Counts every allocation of the program; refuses them while g_refuse is set,
// after the first g_allow_first.
bool RefuseAllocation()
{
    if (g_refuse.load(std::memory_order_relaxed) && g_allow_first.fetch_sub(1, std::memory_order_relaxed) <= 0)
        return true;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return false;
}

#include "support/ReplacedNew.h"

namespace {

using namespace fit_test;

// Allocations made by f.
template <typename F>
long long Allocations(F f)
{
    const long long before = g_allocations.load(std::memory_order_relaxed);
    f();
    return g_allocations.load(std::memory_order_relaxed) - before;
}

// Refuses every allocation after the first `allowed` for the scope's life.
struct RefuseAllocations {
    explicit RefuseAllocations(int allowed = 0)
    {
        g_allow_first = allowed;
        g_refuse = true;
    }
    ~RefuseAllocations() { g_refuse = false; }
};

// Column-major m x n with entries from a fixed recurrence, shifted by `seed`.
std::vector<double> ReuseTestMatrix(int m, int n, int seed)
{
    std::vector<double> a(static_cast<std::size_t>(m) * n);
    unsigned state = 12345u + 977u * static_cast<unsigned>(seed);
    for (double& v : a) {
        state = state * 1103515245u + 12345u;
        v = static_cast<double>((state >> 8) % 2001) / 1000.0 - 1.0;
    }
    return a;
}

struct Shape {
    const char* name;
    int m;
    int n;
    int option;
};

// Square (both methods), barely tall and tall: the engine's three roads.
const Shape kShapes[] = {{"square", 12, 12, 0}, {"square symmetric", 9, 9, 1}, {"rectangular", 15, 10, 0},
                         {"tall", 60, 8, 0}};

// Everything a caller reads back: solution, eigenvalues, sorted vectors.
std::vector<double> Results(CSVDecom& svd, int m, int n)
{
    std::vector<double> out(static_cast<std::size_t>(n));
    std::vector<double> b(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i)
        b[static_cast<std::size_t>(i)] = 1.0 + 0.1 * i;
    EXPECT_TRUE(svd.SolveLeastSquares(b.data(), m, out.data()));
    for (int k = 0; k < n; ++k) {
        double e = 0.0;
        svd.GetEigenvalue(k, e);
        out.push_back(e);
        std::vector<double> v;
        EXPECT_TRUE(svd.GetSortedLeftVector(k, v, true));
        out.insert(out.end(), v.begin(), v.end());
        EXPECT_TRUE(svd.GetSortedRightVector(k, v, false));
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

TEST(SVDecomReuse, RepeatedDecompositionsAllocateNothingAndMatchAFreshObject)
{
    for (const Shape& s : kShapes) {
        const std::vector<double> a = ReuseTestMatrix(s.m, s.n, 1);
        const std::vector<double> b = ReuseTestMatrix(s.m, s.n, 2);
        std::vector<double> x(static_cast<std::size_t>(s.n));
        std::vector<double> rhs(static_cast<std::size_t>(s.m), 1.0);
        CSVDecom reused(s.m, s.n);
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(reused.Decompose(a.data(), s.option)) << s.name;
            ASSERT_TRUE(reused.SolveLeastSquares(rhs.data(), s.m, x.data())) << s.name;
        }
        const long long count = Allocations([&] {
            for (const std::vector<double>* matrix : {&b, &a, &b}) {
                EXPECT_TRUE(reused.Decompose(matrix->data(), s.option)) << s.name;
                EXPECT_TRUE(reused.SolveLeastSquares(rhs.data(), s.m, x.data())) << s.name;
            }
        });
        EXPECT_EQ(count, 0) << s.name;

        CSVDecom fresh(s.m, s.n);
        ASSERT_TRUE(fresh.Decompose(b.data(), s.option)) << s.name;
        EXPECT_EQ(Results(reused, s.m, s.n), Results(fresh, s.m, s.n)) << s.name << ": bit for bit";
    }
}

TEST(SVDecomReuse, AllocationFailureIsReported)
{
    for (const Shape& s : kShapes) {
        const std::vector<double> a = ReuseTestMatrix(s.m, s.n, 3);
        std::vector<double> x(static_cast<std::size_t>(s.n), -7.0);
        std::vector<double> rhs(static_cast<std::size_t>(s.m), 1.0);
        CSVDecom svd(s.m, s.n);
        {
            RefuseAllocations refuse;
            EXPECT_FALSE(svd.Decompose(a.data(), s.option)) << s.name;
            EXPECT_FALSE(svd.HasFactors()) << s.name;
            EXPECT_FALSE(svd.SolveLeastSquares(rhs.data(), s.m, x.data())) << s.name;
        }
        EXPECT_EQ(x[0], -7.0) << s.name << ": nothing written";
        // Once the arrays exist, a decomposition needs no memory.
        ASSERT_TRUE(svd.Decompose(a.data(), s.option)) << s.name;
        ASSERT_TRUE(svd.Decompose(a.data(), s.option)) << s.name;
        const std::vector<double> expected = Results(svd, s.m, s.n);
        {
            RefuseAllocations refuse;
            EXPECT_TRUE(svd.Decompose(a.data(), s.option)) << s.name;
            EXPECT_TRUE(svd.SolveLeastSquares(rhs.data(), s.m, x.data())) << s.name;
        }
        EXPECT_EQ(Results(svd, s.m, s.n), expected) << s.name;
    }
}

TEST(SVDecomReuse, EachAllocationRefusedInTurnFailsOrSolvesAsBefore)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        const std::vector<double> a = ReuseTestMatrix(s.m, s.n, 5);
        std::vector<double> rhs(static_cast<std::size_t>(s.m));
        for (int i = 0; i < s.m; ++i)
            rhs[static_cast<std::size_t>(i)] = 1.0 + 0.1 * i;
        std::vector<double> expected(static_cast<std::size_t>(s.n));
        CSVDecom reference(s.m, s.n);
        ASSERT_TRUE(reference.Decompose(a.data(), s.option));
        ASSERT_TRUE(reference.SolveLeastSquares(rhs.data(), s.m, expected.data()));
        bool refused = true;
        for (int allowed = 0; refused && allowed < 500; ++allowed) {
            SCOPED_TRACE(allowed);
            CSVDecom svd(s.m, s.n);
            std::vector<double> x(static_cast<std::size_t>(s.n), -7.0);
            bool decomposed = false;
            {
                RefuseAllocations refuse(allowed);
                decomposed = svd.Decompose(a.data(), s.option);
                refused = g_allow_first.load() < 0;
            }
            if (!decomposed) {
                EXPECT_TRUE(refused);
                EXPECT_FALSE(svd.HasFactors());
                EXPECT_FALSE(svd.SolveLeastSquares(rhs.data(), s.m, x.data()));
                EXPECT_EQ(x[0], -7.0);
                continue;
            }
            ASSERT_TRUE(svd.SolveLeastSquares(rhs.data(), s.m, x.data()));
            for (int j = 0; j < s.n; ++j)
                EXPECT_NEAR(x[static_cast<std::size_t>(j)], expected[static_cast<std::size_t>(j)], 1e-9) << j;
        }
        EXPECT_FALSE(refused) << "still refusing after 500 allocations";
    }
}

TEST(SVDecomReuse, EngineSaysSoWhenAnyAllocationIsRefused)
{
    struct Results {
        std::vector<double> U, V, w;
        int m = 0, n = 0;
    };
    // Beside the three roads: a tall set of many vectors, whose dense
    // decomposition of the triangular factor needs arrays of its own.
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    shapes.push_back({"tall, many vectors", 80, 40, 0});
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::vector<double> a = ReuseTestMatrix(s.m, s.n, 6);
        std::vector<const double*> columns;
        for (int j = 0; j < s.n; ++j)
            columns.push_back(a.data() + static_cast<std::size_t>(s.m) * j);
        Results expected;
        {
            CBallOptimisation engine;
            ASSERT_TRUE(engine.Decompose(columns, s.m, s.option));
            ASSERT_TRUE(engine.DetachResults(expected.U, expected.V, expected.w, expected.m, expected.n));
        }
        bool refused = true;
        for (int allowed = 0; refused && allowed < 500; ++allowed) {
            SCOPED_TRACE(allowed);
            CBallOptimisation engine;
            bool decomposed = false;
            {
                RefuseAllocations refuse(allowed);
                decomposed = engine.Decompose(columns, s.m, s.option);
                refused = g_allow_first.load() < 0;
            }
            if (!decomposed) {
                EXPECT_TRUE(refused);
                continue;
            }
            // Reported done: the results are there and are those of a run with memory enough.
            Results got;
            ASSERT_TRUE(engine.DetachResults(got.U, got.V, got.w, got.m, got.n));
            EXPECT_EQ(got.m, expected.m);
            EXPECT_EQ(got.n, expected.n);
            for (const auto& [ours, theirs] : {std::pair{&got.U, &expected.U}, std::pair{&got.V, &expected.V},
                                               std::pair{&got.w, &expected.w}}) {
                ASSERT_EQ(ours->size(), theirs->size());
                for (std::size_t k = 0; k < ours->size(); ++k)
                    EXPECT_NEAR((*ours)[k], (*theirs)[k], 1e-9) << k;
            }
        }
        EXPECT_FALSE(refused) << "still refusing after 500 allocations";
    }
}

TEST(SVDecomReuse, EngineKeepsWhatItGotBeforeAnAllocationFailed)
{
    // U is had, V is not: the engine holds U, refuses the hand-over and a
    // second decomposition until it is emptied.
    const std::vector<double> a = ReuseTestMatrix(15, 10, 4);
    std::vector<const double*> columns;
    for (int j = 0; j < 10; ++j)
        columns.push_back(a.data() + 15 * j);
    CBallOptimisation engine;
    {
        RefuseAllocations refuse(1);
        EXPECT_FALSE(engine.Decompose(columns, 15, 0));
    }
    EXPECT_TRUE(engine.HoldsResults());
    std::vector<double> U, V, w;
    int m = -1, n = -1;
    EXPECT_FALSE(engine.DetachResults(U, V, w, m, n));
    EXPECT_EQ(m, -1);
    EXPECT_FALSE(engine.Decompose(columns, 15, 0));
    engine.ClearResults();
    EXPECT_TRUE(engine.Decompose(columns, 15, 0));
}

TEST(SVDecomReuse, EngineKeepsItsArraysWhicheverAllocationFailed)
{
    // A refusal after U, V and w were had (work arrays of the iteration, the
    // square roads' norms, a tall set's new U) leaves them held: no hand-over
    // and no second decomposition until the engine is emptied.
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    shapes.push_back({"tall, many vectors", 80, 40, 0});
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const std::vector<double> a = ReuseTestMatrix(s.m, s.n, 7);
        std::vector<const double*> columns;
        for (int j = 0; j < s.n; ++j)
            columns.push_back(a.data() + static_cast<std::size_t>(s.m) * j);
        bool all_three_held = false;
        bool decomposed = false;
        for (int allowed = 0; !decomposed && allowed < 500; ++allowed) {
            SCOPED_TRACE(allowed);
            CBallOptimisation engine;
            {
                RefuseAllocations refuse(allowed);
                decomposed = engine.Decompose(columns, s.m, s.option);
            }
            if (decomposed)
                break;
            std::vector<double> U, V, w;
            int m = -1, n = -1;
            EXPECT_FALSE(engine.DetachResults(U, V, w, m, n));
            EXPECT_EQ(m, -1);
            EXPECT_TRUE(U.empty() && V.empty() && w.empty());
            if (!engine.HoldsResults())
                continue;
            if (!engine.GetU().empty() && !engine.GetV().empty() && !engine.GetW().empty())
                all_three_held = true;
            const std::vector<double> held = engine.GetU();
            EXPECT_FALSE(engine.Decompose(columns, s.m, s.option));
            EXPECT_EQ(engine.GetU(), held);
            EXPECT_FALSE(engine.DetachResults(U, V, w, m, n));
            engine.ClearResults();
            ASSERT_TRUE(engine.Decompose(columns, s.m, s.option));
            EXPECT_TRUE(engine.DetachResults(U, V, w, m, n));
            EXPECT_EQ(m, s.m);
            EXPECT_EQ(n, s.n);
        }
        EXPECT_TRUE(decomposed);
        EXPECT_TRUE(all_three_held);
    }
}

TEST(SVDecomReuse, LevenbergMarquardtIterationsAllocateNothingAfterTheFirst)
{
    CScopedSettings settings;
    const SyntheticSpectrum* spectrum = nullptr;
    for (const SyntheticSpectrum& candidate : kSyntheticSpectra)
        if (std::string(candidate.name) == "Five1000")
            spectrum = &candidate;
    ASSERT_NE(spectrum, nullptr);
    const Points p = SpectrumPoints(*spectrum);
    double largest = 0.0;
    for (double d : p.d)
        largest = std::max(largest, std::fabs(d));
    CLMautofit fit;
    ASSERT_TRUE(fit.Initialise(StartComponents(*spectrum), 1.0, static_cast<int>(p.d.size()), p.d.data(), p.x.data(),
                               p.s.data(), 0, 0, largest));
    int converged = 0;
    fit.Iterate(converged);
    int iterations = 1;
    const long long count = Allocations([&] {
        while (!converged && iterations < 200) {
            fit.Iterate(converged);
            ++iterations;
        }
    });
    EXPECT_GT(iterations, 2);
    EXPECT_EQ(count, 0) << "over " << iterations - 1 << " iterations";
}

TEST(SVDecomReuse, RepeatedPrincipalComponentsAllocateOnlyTheirResults)
{
    // Tall sets through the QR road: the triangular factor by the QR
    // iteration and by divide and conquer.
    for (const auto& [m, n] : {std::pair{90, 40}, std::pair{160, 70}}) {
        const std::vector<double> a = ReuseTestMatrix(m, n, 8);
        const auto analyse = [&, m = m, n = n](std::vector<double>& data, CPrincipalComponents& pca) {
            data = a;
            std::vector<double*> columns;
            columns.reserve(static_cast<std::size_t>(n));
            for (int j = 0; j < n; ++j)
                columns.push_back(data.data() + static_cast<std::size_t>(j) * m);
            EXPECT_TRUE(pca.Analyse(columns, m, false));
        };
        std::vector<double> first, again;
        CPrincipalComponents pca_first, pca_again;
        const long long count_first = Allocations([&] { analyse(first, pca_first); });
        const long long count_again = Allocations([&] { analyse(again, pca_again); });
        // Each loading vector, the eigenvalues, the list of loadings, the
        // column list and the sort's buffer; the data copy and its column
        // pointers.
        EXPECT_LE(count_again, n + 4 + 2) << m << "x" << n;
        EXPECT_GT(count_first, count_again) << m << "x" << n;
        EXPECT_EQ(first, again) << m << "x" << n << ": factors bit for bit";
        EXPECT_EQ(pca_first.GetEigenvalues(), pca_again.GetEigenvalues());
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(pca_first.GetLoadings(j), pca_again.GetLoadings(j));
    }
}

}  // namespace
