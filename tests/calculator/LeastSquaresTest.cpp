// Least squares of spectra against numpy.linalg.lstsq and scipy.optimize.nnls
// (tests/tools/calculator_ops_reference.py).
#include "calculator/LeastSquares.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Matrix {
    Matrix(std::vector<double> column_major, int rows) : values(std::move(column_major)), points(rows)
    {
        for (std::size_t k = 0; k < values.size() / static_cast<std::size_t>(rows); ++k)
            columns.push_back(values.data() + k * static_cast<std::size_t>(rows));
        work.assign(values.size(), 0.0);
        for (std::size_t k = 0; k < columns.size(); ++k)
            work_columns.push_back(work.data() + k * static_cast<std::size_t>(rows));
    }
    std::vector<double> values;
    int points;
    std::vector<const double*> columns;
    std::vector<double> work;
    std::vector<double*> work_columns;
};

TEST(LeastSquares, AgreesWithNumpyLstsq)
{
    Matrix a({0.0012301533574825742, -0.45467078517172255, -0.49220651855132963, 0.10541424899789856,
              -1.344214547285082,    -1.8417350377917323,  0.15675108662422516,  -0.048500945401071985,
              -0.9785190780566395,   -0.0325217049455206,  0.11046414324948059,  1.3588234217415376,
              0.2987455375084699,    -0.9916465549964624,  -0.6204748998199404,  -0.9304680447082047,
              -0.45761576104021817,  -0.23509113107468127, -0.18693094462995438, 0.11330898600330756,
              -0.8088372394255993,   0.8843898673831739,   0.06378177425506196,  -1.5471446781284823,
              -0.2741378553622176,   0.060143602597438485, 0.4898420501851982,   -0.02925182246327349,
              -1.901222739800844,    -1.2674464814437032,  -2.516759710820513,   -1.5301357655053935,
              1.0608986233860787,    -0.583600432743302,   -1.2250558264176934,  0.8593826880215982,
              -0.8905918387572742,   1.3402152455545335,   0.35688700816006075,  0.6953031944582878,
              -1.289537739784976,    0.2712643588217015,   -0.5386928958466366,  -0.47775327603393064,
              -0.8075346753318965,   -0.11170194958415963, 0.0761402303770081,   0.11935402569658124},
             12);
    const std::vector<double> b = {-0.6414703941072214,  2.000416546342423,   0.7622597120847118, -1.1992889021052233,
                                   0.07451622877146342,  0.5766895836701853,  -0.1887821253507493, 0.682910267195206,
                                   -0.06651732014941557, 0.6672475608343279,  1.438522591656152,  -0.6756622510056528};
    const std::vector<double> expected = {-0.3952943345863673, 0.14861624385905725, -0.23841848025617787,
                                          0.6922801403015089};
    std::vector<double> x(4, 0.0);
    std::string message;
    ASSERT_TRUE(calculator::SolveLeastSquares(a.columns, 12, b.data(), x.data(), message)) << message;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(x[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)], 1e-10);
    EXPECT_EQ(calculator::BasisRank(a.columns, 12), 4);
}

TEST(LeastSquares, RankDeficientOrTooShortGivesAMessageAndNoSolution)
{
    // Column 2 is column 0 plus column 1.
    Matrix dependent({1, 2, 3, 4, 5, 0, 1, 0, 1, 0, 1, 3, 3, 5, 5}, 5);
    std::vector<double> x = {9, 9, 9};
    const std::vector<double> b = {1, 2, 3, 4, 6};
    std::string message;
    EXPECT_EQ(calculator::BasisRank(dependent.columns, 5), 2);
    EXPECT_FALSE(calculator::SolveLeastSquares(dependent.columns, 5, b.data(), x.data(), message));
    EXPECT_EQ(message, "The basis spectra are linearly dependent (rank 2 of 3): the least-squares solution is not "
                       "unique.");
    EXPECT_EQ(x, (std::vector<double>{9, 9, 9}));

    Matrix wide({1, 2, 3, 4, 5, 6}, 2);
    EXPECT_FALSE(calculator::SolveLeastSquares(wide.columns, 2, b.data(), x.data(), message));
    EXPECT_EQ(message, "Fewer points (2) than basis spectra (3): the least-squares solution is not unique.");
}

TEST(LeastSquares, NonNegativeAgreesWithScipyNnls)
{
    struct Case {
        const char* what;
        std::vector<double> a;
        int rows;
        std::vector<double> target;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // Orthogonal columns, target 2 col0 - col1: the subset of column 0 wins.
        {"orthogonal", {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 5, {2, -1, 2, -1, 2}, {2, 0}},
        {"exact", {1, 2, 3, 4, 0, 1, 0, 1}, 4, {2, 7, 6, 11}, {2, 3}},
        {"random 9 x 3",
         {0.03419276725318417, 0.5103070767876675, 0.5697263575719601, 1.8473247989741095, 0.6803784532741461,
          0.46311015859758675, 0.15278617857019708, 1.5143835037313955, 1.9203405901180286, 1.3597475403099617,
          0.2979695111064471, 0.056064439045617594, 1.5665487746995206, 0.13656633397682774, 0.824513527530113,
          0.685698610809258, 0.39498186274953, 0.8140536639453595, 1.2247210785859324, 0.5273841930334252,
          0.7468856162565439, 0.09643216015562055, 0.3790985670748533, 0.20252987069345152, 0.8703406419471712,
          0.6705658236878794, 0.467597558892747},
         9,
         {-0.8591066174653118, -0.7092342084018496, 1.1758404579991917, 2.038445396476593, 0.6822420619851581,
          -0.5307187381215533, 0.8912031954712134, 2.570581038501318, 1.587381206771069},
         {1.0617405366521973, 0.0, 0.0}},
        // Every coefficient negative: all zero.
        {"all negative", {1, 1, 1, 0, 1, 2}, 3, {-1, -2, -3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix a(c.a, c.rows);
        std::vector<double> x(c.expected.size(), 7.0);
        ASSERT_TRUE(calculator::NonNegativeLeastSquares(a.columns, a.work_columns, c.target.data(), x.data(), c.rows));
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k], c.expected[k], 1e-10) << k;
    }
    Matrix a({1, 2, 3}, 3);
    std::vector<double> x = {5};
    EXPECT_FALSE(calculator::NonNegativeLeastSquares(a.columns, a.work_columns, nullptr, x.data(), 3));
    EXPECT_FALSE(calculator::NonNegativeLeastSquares(a.columns, a.work_columns, a.values.data(), x.data(), 1));
    EXPECT_EQ(x[0], 5.0);
}

}  // namespace
