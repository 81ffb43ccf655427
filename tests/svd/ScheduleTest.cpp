// The schedule driver, the subspace-iteration schedules and the Gram-matrix
// schedule.
#include "svd/BallOptimisation.h"
#include "support/EigenOracle.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>
#include <vector>

using oracle::Matrix;
using oracle::Vector;

namespace {

// Twelve spectra of 40 channels mixed from three smooth peaks, with a little
// noise: rank three in effect.
Matrix LowRankSet(unsigned seed)
{
    Matrix peaks(40, 3);
    for (int l = 0; l < 40; ++l)
        for (int k = 0; k < 3; ++k)
            peaks(l, k) = 30.0 * std::exp(-0.5 * std::pow((l - 8.0 - 12.0 * k) / (3.0 + k), 2));
    const Matrix mix = oracle::RandomMatrix(3, 12, seed).cwiseAbs();
    return peaks * mix + 1e-3 * oracle::RandomMatrix(40, 12, seed + 7);
}

int RunType(Matrix& x, int type, int limit, int* sweeps, int count = -1)
{
    auto p = oracle::Columns(x);
    CBallOptimisation engine;
    return engine.Run(p, p, count < 0 ? static_cast<int>(x.cols()) : count, static_cast<int>(x.rows()), limit, sweeps,
                      0, type);
}

enum class Outcome {
    Orthogonal,  // the whole set swept: orthogonal, squared lengths the Gram eigenvalues
    Subspace,    // the leading vectors span the dominant subspace
};

struct TypeCase {
    int type;
    Outcome outcome;
    int limit;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << c.type; }

const TypeCase kTypes[] = {
    {1, Outcome::Orthogonal, 12},  {2, Outcome::Orthogonal, 12},  {3, Outcome::Orthogonal, 12},
    {4, Outcome::Orthogonal, 12},  {5, Outcome::Orthogonal, 12},  {6, Outcome::Orthogonal, 12},
    {7, Outcome::Orthogonal, 12},  {8, Outcome::Subspace, 3},     {9, Outcome::Orthogonal, 12},
    {10, Outcome::Subspace, 3},    {11, Outcome::Subspace, 3},    {12, Outcome::Subspace, 3},
    {13, Outcome::Subspace, 3},    {14, Outcome::Subspace, 3},    {15, Outcome::Subspace, 3},
    {16, Outcome::Subspace, 3},    {18, Outcome::Subspace, 3},    {19, Outcome::Subspace, 3},
    {20, Outcome::Subspace, 3},    {21, Outcome::Subspace, 3},    {0, Outcome::Orthogonal, 12},
};

class ScheduleType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ScheduleType, FindsTheDominantDirections)
{
    const TypeCase& c = GetParam();
    Matrix x = LowRankSet(5);
    const Matrix before = x;
    int sweeps = 0;
    RunType(x, c.type, c.limit, &sweeps);
    ASSERT_TRUE(x.allFinite());
    const oracle::Svd ref(before);
    const Vector s = ref.singularValues();
    if (c.outcome == Outcome::Orthogonal) {
        const Matrix gram = x.transpose() * x;
        Vector norms = gram.diagonal();
        const double top = s(0) * s(0);
        for (int i = 0; i < 12; ++i)
            for (int j = i + 1; j < 12; ++j)
                EXPECT_LE(std::fabs(gram(i, j)), 1e-6 * top) << "type " << c.type;
        // Type 6 orders ascending.
        if (c.type == 6)
            norms.reverseInPlace();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(norms(i), s(i) * s(i), 1e-8 * top) << "type " << c.type << " value " << i;
        EXPECT_LE(oracle::SubspaceDistance(x, before), 1e-9) << "type " << c.type;
    } else {
        // The first three vectors span the dominant subspace (the noise
        // limits how well it is defined).
        EXPECT_LE(oracle::SubspaceDistance(x.leftCols(3), ref.matrixU().leftCols(3)), 1e-3) << "type " << c.type;
        const Matrix lead = x.leftCols(3);
        const Matrix gram = lead.transpose() * lead;
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_LE(std::fabs(gram(i, j)), 1e-3 * gram.norm()) << "type " << c.type;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ScheduleType, ::testing::ValuesIn(kTypes),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             return "type" + std::to_string(info.param.type);
                         });

TEST(Run, UnknownTypesRunTheDefaultSchedule)
{
    Matrix reference = LowRankSet(6);
    int ref_sweeps = 0;
    RunType(reference, 3, 5, &ref_sweeps);
    for (int type : {0, -1, 22, 1000}) {
        Matrix x = LowRankSet(6);
        int sweeps = 0;
        EXPECT_EQ(RunType(x, type, 5, &sweeps), 0);
        EXPECT_EQ(sweeps, ref_sweeps) << type;
        EXPECT_EQ((x - reference).cwiseAbs().maxCoeff(), 0.0) << type;
    }
}

TEST(Run, SweepCounterRules)
{
    // Replaced: the counter holds the sweeps of the one call.
    {
        Matrix a = LowRankSet(7), b = a;
        int sweeps = 7;
        RunType(a, 2, 12, &sweeps);
        auto pb = oracle::Columns(b);
        CBallOptimisation e;
        int direct = -1;
        e.SweepPairs(pb, 12, 40, 12, &direct, 0, 1e-9);
        EXPECT_EQ(sweeps, direct);
    }
    // Added: the counter grows by the sweeps of the calls.
    {
        Matrix a = LowRankSet(7), b = a;
        int sweeps = 10;
        RunType(a, 3, 12, &sweeps);
        int fresh = 0;
        RunType(b, 3, 12, &fresh);
        EXPECT_GT(fresh, 0);
        EXPECT_EQ(sweeps, 10 + fresh);
    }
    // Set: types 14, 16 and 21 to 1, 18 to 2, 15 to its pivot limit; type 1
    // with four vectors leaves it alone.
    const std::pair<int, int> fixed[] = {{14, 1}, {16, 1}, {21, 1}, {18, 2}, {15, 5}};
    for (const auto& [type, expected] : fixed) {
        Matrix x = LowRankSet(8);
        int sweeps = 99;
        RunType(x, type, type == 15 ? 5 : 3, &sweeps);
        EXPECT_EQ(sweeps, expected) << type;
    }
    Matrix four = oracle::RandomMatrix(9, 4, 3);
    int sweeps = 42;
    RunType(four, 1, 4, &sweeps);
    EXPECT_EQ(sweeps, 42);
    EXPECT_LE(std::fabs(four.col(0).dot(four.col(1))), 1e-12 * four.squaredNorm());
}

TEST(Run, TypeTenStopsItsExtraPassesAtTheCount)
{
    // Six vectors and pivot limit 2: one pass with pivot limit 1, and no more
    // (2 + 4 is not below 6).
    Matrix a = oracle::RandomMatrix(15, 6, 12), b = a;
    int sweeps = 55;
    RunType(a, 10, 2, &sweeps);
    auto pb = oracle::Columns(b);
    CBallOptimisation e;
    int direct = 0;
    e.SweepQuadruples(pb, 6, 15, 1, &direct, 0, 1e-4);
    EXPECT_EQ(sweeps, direct);
    EXPECT_EQ((a - b).cwiseAbs().maxCoeff(), 0.0);
}

TEST(Run, OnlyTheGramSchedulesReturnAValue)
{
    for (int type = 1; type <= 21; ++type) {
        Matrix x = LowRankSet(9);
        int sweeps = 0;
        const int result = RunType(x, type, 3, &sweeps);
        EXPECT_GE(result, 0) << type;
        if (type != 11 && type != 12) {
            EXPECT_EQ(result, 0) << type;
        }
    }
}

// ---- Subspace iteration ------------------------------------------------------

TEST(SubspaceIteration, GroupSumsAreTheStartVectors)
{
    // With no iterations the group sums are written back and orthogonalised;
    // the vectors from r on keep their values.
    struct Case {
        int count, leading;
        std::vector<std::vector<int>> groups;
    };
    const Case cases[] = {{5, 2, {{0, 1}, {2, 3, 4}}}, {7, 3, {{0, 1}, {2, 3}, {4, 5, 6}}}};
    for (const Case& c : cases) {
        Matrix x = oracle::RandomMatrix(10, c.count, 13);
        const Matrix before = x;
        auto p = oracle::Columns(x);
        CBallOptimisation engine;
        engine.IterateSubspaceFromGroupSums(p, c.count, 10, c.leading, 0);
        Matrix sums = Matrix::Zero(10, c.leading);
        for (int g = 0; g < c.leading; ++g)
            for (int j : c.groups[g])
                sums.col(g) += before.col(j);
        EXPECT_LE(oracle::SubspaceDistance(x.leftCols(c.leading), sums), 1e-12);
        EXPECT_EQ((x.rightCols(c.count - c.leading) - before.rightCols(c.count - c.leading)).cwiseAbs().maxCoeff(), 0.0);
    }
}

TEST(SubspaceIteration, SmallSetsGetOneGroupStepAndLargeLeadingCountsAreCut)
{
    Matrix a = oracle::RandomMatrix(8, 3, 14), b = a;
    auto pa = oracle::Columns(a), pb = oracle::Columns(b);
    CBallOptimisation e1, e2;
    e1.IterateSubspaceFromGroupSums(pa, 3, 8, 2, 1);
    e2.m_triple_warm = 0;
    e2.RotateTriple(pb[0], pb[1], pb[2], 8);
    EXPECT_EQ((a - b).cwiseAbs().maxCoeff(), 0.0);

    // A leading count beyond the set: every vector is replaced.
    Matrix x = LowRankSet(15);
    const Matrix before = x;
    auto p = oracle::Columns(x);
    CBallOptimisation e3;
    e3.IterateSubspaceFromGroupSums(p, 12, 40, 30, 2);
    EXPECT_LE(oracle::SubspaceDistance(x, before), 1e-9);
}

TEST(SubspaceIteration, BinnedSumsRefuseTooManyVectors)
{
    Matrix x = oracle::RandomMatrix(3, 2049, 16);
    const Matrix before = x;
    auto p = oracle::Columns(x);
    CBallOptimisation engine;
    engine.ProjectBinnedSums(p, 2049, 3, 2);
    EXPECT_EQ((x - before).cwiseAbs().maxCoeff(), 0.0);
    // Fewer positions than vectors: the bins past the end are empty, and the
    // leading vectors still come out orthogonal and inside the set's span.
    Matrix y = oracle::RandomMatrix(6, 9, 17);
    const Matrix ybefore = y;
    auto q = oracle::Columns(y);
    engine.ProjectBinnedSums(q, 9, 6, 3);
    ASSERT_TRUE(y.allFinite());
    const Matrix g = y.leftCols(3).transpose() * y.leftCols(3);
    EXPECT_LE(std::fabs(g(0, 1)) + std::fabs(g(0, 2)) + std::fabs(g(1, 2)), 1e-9 * g.norm());
}

// ---- Gram-matrix schedule ------------------------------------------------------

TEST(GramSchedule, SingularValuesAndLeftVectors)
{
    Matrix x = oracle::RandomMatrix(30, 8, 18);
    const Matrix before = x;
    auto p = oracle::Columns(x);
    CBallOptimisation engine;
    int sweeps = -1;
    EXPECT_EQ(engine.DecomposeByGramMatrix(p, 30, 3, 0, &sweeps), 0);
    EXPECT_GE(sweeps, 0);
    const oracle::Svd ref(before);
    Vector w = oracle::Map(engine.GetW().data(), 8);
    std::sort(w.data(), w.data() + 8, std::greater<double>());
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(w(i), ref.singularValues()(i), 1e-9 * ref.singularValues()(0)) << i;
    // The three leading vectors are written back as scaled left vectors.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(x.col(k).norm(), ref.singularValues()(k), 1e-9 * ref.singularValues()(0));
        EXPECT_NEAR(std::fabs(x.col(k).normalized().dot(ref.matrixU().col(k))), 1.0, 1e-9);
    }
    EXPECT_EQ((x.rightCols(5) - before.rightCols(5)).cwiseAbs().maxCoeff(), 0.0);
    EXPECT_EQ(engine.GetVectorCount(), 8);
    EXPECT_EQ(engine.GetVectorLength(), 30);
}

TEST(GramSchedule, OneVectorWithAndWithoutSmoothing)
{
    // The smoothed diagonal of (1, 2, 3) is 2*3 + 1*2 + 0.5*(1 + 3)*2 = 12.
    for (int smoothing : {0, 1}) {
        std::vector<double> v = {1, 2, 3};
        std::vector<double*> p = {v.data()};
        CBallOptimisation engine;
        int sweeps = -1;
        engine.DecomposeByGramMatrix(p, 3, 1, smoothing, &sweeps);
        const double w = std::sqrt(smoothing ? 12.0 : 14.0);
        EXPECT_NEAR(engine.GetW()[0], w, 1e-14);
        EXPECT_EQ(sweeps, 0);
        EXPECT_NEAR(v[2], 3.0 * w / std::sqrt(14.0), 1e-14);
    }
    // Lengths of one or two: the plain squared length.
    std::vector<double> v = {3, 4};
    std::vector<double*> p = {v.data()};
    CBallOptimisation engine;
    engine.DecomposeByGramMatrix(p, 2, 1, 1, nullptr);
    EXPECT_NEAR(engine.GetW()[0], 5.0, 1e-14);
}

TEST(GramSchedule, FactorCountsAndRefusals)
{
    // No factor: singular values only, nothing written.
    Matrix x = oracle::RandomMatrix(12, 5, 19);
    const Matrix before = x;
    auto p = oracle::Columns(x);
    CBallOptimisation a;
    a.DecomposeByGramMatrix(p, 12, 0, 0, nullptr);
    EXPECT_EQ((x - before).cwiseAbs().maxCoeff(), 0.0);
    EXPECT_EQ(a.GetW().size(), 5u);
    // More factors than vectors: all are replaced.
    CBallOptimisation b;
    b.DecomposeByGramMatrix(p, 12, 50, 0, nullptr);
    EXPECT_EQ(b.GetU().size(), 5u * 12u);
    EXPECT_LE(oracle::SubspaceDistance(x, before), 1e-9);
    // Sizes left with more vectors than points: refused at once.
    Matrix wide = oracle::RandomMatrix(3, 5, 20);
    CBallOptimisation c;
    c.Decompose(oracle::Columns(static_cast<const Matrix&>(wide)), 3, 0);
    Matrix y = before;
    auto q = oracle::Columns(y);
    EXPECT_EQ(c.DecomposeByGramMatrix(q, 12, 2, 0, nullptr), 0);
    EXPECT_EQ((y - before).cwiseAbs().maxCoeff(), 0.0);
    CBallOptimisation d;
    EXPECT_EQ(d.DecomposeByGramMatrix(q, 0, 2, 0, nullptr), 0);
    EXPECT_FALSE(d.HoldsResults());
}

}  // namespace
