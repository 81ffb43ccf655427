// Pivot sweeps over groups of two to five vectors.
#include "svd/BallOptimisation.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <functional>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

using Sweep = std::function<void(CBallOptimisation&, std::vector<double*>&, int count, int length, int limit, int*)>;

// One row of the parameter table. The group size also picks the smallest set tested, and the
// ascending flag decides which end of the spectrum is expected first.
struct SweepCase {
    const char* name;
    int group;
    Sweep sweep;
    bool ascending;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

// Each lambda fixes the option and tolerance arguments, so sweeps with different signatures can
// share the same tests. The ascending sweep takes no tolerance.
const SweepCase kSweeps[] = {
    {"quintuples", 5,
     [](CBallOptimisation& e, std::vector<double*>& x, int c, int l, int p, int* s) {
         e.SweepQuintuples(x, c, l, p, s, 0, 1e-12);
     },
     false},
    {"quadruples", 4,
     [](CBallOptimisation& e, std::vector<double*>& x, int c, int l, int p, int* s) {
         // This tolerance is looser than that of the other rows, yet the result still has to meet
         // the same 1e-9 bounds.
         e.SweepQuadruples(x, c, l, p, s, 0, 1e-6);
     },
     false},
    {"triples", 3,
     [](CBallOptimisation& e, std::vector<double*>& x, int c, int l, int p, int* s) {
         e.SweepTriples(x, c, l, p, s, 0, 1e-12);
     },
     false},
    {"pairs", 2,
     [](CBallOptimisation& e, std::vector<double*>& x, int c, int l, int p, int* s) {
         e.SweepPairs(x, c, l, p, s, 0, 1e-12);
     },
     false},
    {"pairs ascending", 2,
     [](CBallOptimisation& e, std::vector<double*>& x, int c, int l, int p, int* s) {
         e.SweepPairsAscending(x, c, l, p, s, 0);
     },
     true},
};

class PivotSweep : public ::testing::TestWithParam<SweepCase> {};

// Swept to convergence with every vector a pivot, the set spans the same
// space with mutually orthogonal vectors whose squared lengths are the
// eigenvalues of its Gram matrix, in order.
TEST_P(PivotSweep, OrthogonalisesTheWholeSet)
{
    const SweepCase& c = GetParam();
    // The three sizes cover a set that is exactly one group, a set one vector larger, and a longer
    // sweep. For triples that is 3, 4 and 11 vectors.
    for (int count : {c.group, c.group + 1, 11}) {
        Matrix x = oracle::RandomMatrix(30, count, 40 + count);
        const Matrix before = x;
        auto p = oracle::Columns(x);
        CBallOptimisation engine;
        // Starting at -1 makes the check below fail if the sweep never writes the counter.
        int sweeps = -1;
        c.sweep(engine, p, count, 30, count, &sweeps);
        EXPECT_GE(sweeps, 0);
        const Matrix gram = x.transpose() * x;
        // The eigenvalues come in increasing order, so cases that put the longest vector first
        // compare against the reversed list.
        Vector expected = oracle::SymmetricEigen(before.transpose() * before).eigenvalues();
        // Two vectors get the plain pair step, larger first, in either order.
        if (!c.ascending || count == 2)
            expected.reverseInPlace();
        // Errors are measured against the largest eigenvalue, so small eigenvalues are held to the
        // same absolute error as large ones.
        const double top = expected.cwiseAbs().maxCoeff();
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(gram(i, i), expected(i), 1e-9 * top) << c.name << " count " << count << " vector " << i;
            for (int j = i + 1; j < count; ++j)
                EXPECT_LE(std::fabs(gram(i, j)), 1e-9 * top) << c.name << " count " << count;
        }
        // Matching lengths and zero dot products would also fit vectors pointing elsewhere; this
        // check ties the result to the span of the input.
        EXPECT_LE(oracle::SubspaceDistance(x, before), 1e-9);
    }
}

// The instantiation covers every TEST_P of the suite, including the one defined further down.
INSTANTIATE_TEST_SUITE_P(Sweeps, PivotSweep, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             std::string s = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "pairs
                             // ascending" becomes "pairs_ascending".
                             for (char& ch : s)
                                 if (ch == ' ')
                                     ch = '_';
                             return s;
                         });

TEST_P(PivotSweep, RefusedSetsAreLeftAlone)
{
    const SweepCase& c = GetParam();
    Matrix x = oracle::RandomMatrix(6, 8, 3);
    const Matrix before = x;
    auto p = oracle::Columns(x);
    CBallOptimisation engine;
    // The counter is set to a nonzero value before a refused call, which shows that refusal still
    // writes 0 to it.
    int sweeps = 9;
    c.sweep(engine, p, 1, 6, 8, &sweeps);  // one vector
    EXPECT_EQ(sweeps, 0);
    sweeps = 9;
    c.sweep(engine, p, 9, 6, 8, &sweeps);  // more than the set holds
    EXPECT_EQ(sweeps, 0);
    // The counter is already 0 here, so the next two calls only have to keep it there.
    c.sweep(engine, p, 8, 0, 8, &sweeps);  // no length
    c.sweep(engine, p, 8, 6, 0, &sweeps);  // no pivot
    EXPECT_EQ(sweeps, 0);
    if (!c.ascending) {
        c.sweep(engine, p, 8, 6, -3, &sweeps);
        EXPECT_EQ(sweeps, 0);
    }
    EXPECT_EQ((x - before).cwiseAbs().maxCoeff(), 0.0);
}

TEST(Sweeps, SmallSetsGetOneGroupStep)
{
    // Sets no larger than the group: the direct step, counter 0.
    Matrix a = oracle::RandomMatrix(7, 5, 8), b = a;
    auto pa = oracle::Columns(a), pb = oracle::Columns(b);
    CBallOptimisation e1, e2;
    int sweeps = 4;
    e1.SweepQuintuples(pa, 5, 7, 5, &sweeps, 0, 0.01);
    EXPECT_EQ(sweeps, 0);
    // This engine calls the group step directly, so its warm state is set by hand. The exact
    // comparison needs both engines to do the same arithmetic from the same state.
    e2.m_quint_warm = 0;
    e2.RotateQuintuple(pb[0], pb[1], pb[2], pb[3], pb[4], 7);
    EXPECT_EQ((a - b).cwiseAbs().maxCoeff(), 0.0);
}

// The last group is closed by one group step when the pivot limit reaches it.
TEST(Sweeps, ClosingStepOnTheLastGroup)
{
    struct Case {
        const char* name;
        int group;
        int limit;
        bool closed;
        std::function<void(CBallOptimisation&, std::vector<double*>&, int, int*)> sweep;
    };
    // This has to stay a const int with a constant initialiser, because the lambdas below use it
    // with empty capture lists.
    const int count = 8;
    // The limits come in pairs on either side of the threshold. For groups of three to five the
    // closing step runs once the limit reaches the start of the last group: 8 - 5 = 3, 8 - 4 = 4,
    // 8 - 3 = 5. Pairs need one more, 7 and not 8 - 2 = 6, because their last pair is itself a
    // pivot step.
    const Case cases[] = {
        {"quintuples limit 3", 5, 3, true,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepQuintuples(x, count, 12, p, s, 0, 1e-12); }},
        {"quintuples limit 2", 5, 2, false,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepQuintuples(x, count, 12, p, s, 0, 1e-12); }},
        {"quadruples limit 4", 4, 4, true,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepQuadruples(x, count, 12, p, s, 0, 1e-6); }},
        {"quadruples limit 3", 4, 3, false,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepQuadruples(x, count, 12, p, s, 0, 1e-6); }},
        {"chained limit 4", 4, 4, true,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) {
             // The option is 1 here because with 0 the chained sweep makes a single sweep per
             // pivot whatever the tolerance, as SweepCapsPerPivot checks.
             e.SweepQuadruplesChained(x, count, 12, p, s, 1, 1e-12);
         }},
        {"chained limit 3", 4, 3, false,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) {
             e.SweepQuadruplesChained(x, count, 12, p, s, 1, 1e-12);
         }},
        {"triples limit 5", 3, 5, true,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepTriples(x, count, 12, p, s, 0, 1e-12); }},
        {"triples limit 4", 3, 4, false,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepTriples(x, count, 12, p, s, 0, 1e-12); }},
        {"pairs limit 7", 2, 7, true,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepPairs(x, count, 12, p, s, 0, 1e-12); }},
        {"pairs limit 6", 2, 6, false,
         [](CBallOptimisation& e, std::vector<double*>& x, int p, int* s) { e.SweepPairs(x, count, 12, p, s, 0, 1e-12); }},
    };
    for (const Case& c : cases) {
        Matrix x = oracle::RandomMatrix(12, count, 77);
        auto p = oracle::Columns(x);
        CBallOptimisation engine;
        int sweeps = 0;
        c.sweep(engine, p, c.limit, &sweeps);
        const Matrix tail = x.rightCols(c.group);
        const Matrix gram = tail.transpose() * tail;
        // Largest dot product between two different vectors of the last group; the diagonal is
        // removed first. The two bounds lie a factor of 1000 apart, so a group left open has to
        // miss orthogonality clearly, not by rounding.
        const double off = (gram - Matrix(gram.diagonal().asDiagonal())).cwiseAbs().maxCoeff();
        if (c.closed)
            EXPECT_LE(off, 1e-9 * gram.norm()) << c.name;
        else
            EXPECT_GT(off, 1e-6 * gram.norm()) << c.name;
    }
}

TEST(Sweeps, NegativeTolerancePairsMakeOnePassFromTheEnd)
{
    Matrix a = oracle::RandomMatrix(6, 4, 9), b = a;
    auto pa = oracle::Columns(a), pb = oracle::Columns(b);
    CBallOptimisation e1, e2;
    int sweeps = 5;
    e1.SweepPairs(pa, 4, 6, 4, &sweeps, 0, -1.0);
    EXPECT_EQ(sweeps, 0);
    // Neighbouring pairs share a vector, so each step works on what the one before it left. Any
    // other order would give different columns and break the exact comparison.
    e2.RotatePair(pb[2], pb[3], 6);
    e2.RotatePair(pb[1], pb[2], 6);
    e2.RotatePair(pb[0], pb[1], 6);
    EXPECT_EQ((a - b).cwiseAbs().maxCoeff(), 0.0);
}

TEST(Sweeps, PairSweepsOrderByLength)
{
    // Multiples of distinct unit vectors.
    Matrix x = Matrix::Zero(3, 3);
    // The columns are orthogonal from the start, so the sweeps have nothing to do but reorder
    // them, and the lengths must survive almost to the last bit.
    x(0, 0) = 1;
    x(1, 1) = 2;
    x(2, 2) = 3;
    auto p = oracle::Columns(x);
    CBallOptimisation engine;
    int sweeps = 0;
    engine.SweepPairs(p, 3, 3, 3, &sweeps, 0, 1e-9);
    EXPECT_NEAR(x.col(0).norm(), 3, 1e-15);
    EXPECT_NEAR(x.col(1).norm(), 2, 1e-15);
    EXPECT_NEAR(x.col(2).norm(), 1, 1e-15);
    // Runs on the result of the sweep above, so the lengths 3, 2, 1 have to be turned round again.
    engine.SweepPairsAscending(p, 3, 3, 3, &sweeps, 0);
    EXPECT_NEAR(x.col(0).norm(), 1, 1e-15);
    EXPECT_NEAR(x.col(1).norm(), 2, 1e-15);
    EXPECT_NEAR(x.col(2).norm(), 3, 1e-15);

    // Already in decreasing order: one sweep for each pivot but the last,
    // whose single pair step is not counted.
    Matrix y = Matrix::Zero(5, 5);
    for (int i = 0; i < 5; ++i)
        y(i, i) = 5 - i;
    auto q = oracle::Columns(y);
    engine.SweepPairs(q, 5, 5, 5, &sweeps, 0, 1e-9);
    // With five vectors, pivots 0, 1 and 2 count one sweep each, and pivot 3 is the final pair
    // step, which gives 3.
    EXPECT_EQ(sweeps, 3);
}

TEST(Sweeps, SweepCapsPerPivot)
{
    Matrix x = oracle::RandomMatrix(20, 9, 10), y = x;
    auto p = oracle::Columns(x), q = oracle::Columns(y);
    CBallOptimisation engine;
    int sweeps = 0;
    // Negative tolerance: at most two sweeps a pivot.
    engine.SweepTriples(p, 9, 20, 9, &sweeps, 0, -1e-12);
    EXPECT_GT(sweeps, 0);
    // Nine vectors leave 9 - 3 = 6 pivots ahead of the last triple, so the cap is 2 * 6 = 12.
    EXPECT_LE(sweeps, 2 * 6);
    // Chained quadruples with option 0: exactly one sweep a pivot, whatever the tolerance.
    engine.SweepQuadruplesChained(q, 9, 20, 9, &sweeps, 0, 1e300);
    // Groups of four leave 9 - 4 = 5 counted pivots. The second call works on vectors already
    // swept and has a tiny tolerance, yet must count the same 5.
    EXPECT_EQ(sweeps, 5);
    engine.SweepQuadruplesChained(q, 9, 20, 9, &sweeps, 0, 1e-300);
    EXPECT_EQ(sweeps, 5);
}

TEST(Sweeps, MissingPivotStopsTheSweep)
{
    Matrix x = oracle::RandomMatrix(10, 7, 11);
    auto p = oracle::Columns(x);
    // Only the pointer is cleared; the column stays in the matrix, out of the sweep's reach.
    p[2] = nullptr;
    CBallOptimisation engine;
    int sweeps = 3;
    engine.SweepTriples(p, 7, 10, 7, &sweeps, 0, 1e-9);
    // The counter ends at 0 even though two pivots were swept, so it does not tell a caller
    // whether the vectors were changed.
    EXPECT_EQ(sweeps, 0);
    // Pivots 0 and 1 were swept before the missing one.
    EXPECT_LE(std::fabs(x.col(0).dot(x.col(6))), 1e-9 * x.squaredNorm());
}

}  // namespace
