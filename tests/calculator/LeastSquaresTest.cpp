// Non-negative least squares of spectra against scipy.optimize.nnls
// (tests/tools/calculator_ops_reference.py).
#include "calculator/LeastSquares.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the non-negative least squares solver on small column-major matrices with known answers,
// then on input it must refuse. Matrix splits one flat buffer into the column pointers the solver
// takes, with a work buffer of equal size beside it. Those pointers aim into the object's own
// vectors, so a copied Matrix would still point at the source's storage.
struct Matrix {
    Matrix(std::vector<double> column_major, int rows) : values(std::move(column_major)), points(rows)
    {
        // Ten values with 5 rows give two columns, at offsets 0 and 5. The size must be a multiple
        // of a non-zero row count.
        for (std::size_t k = 0; k < values.size() / static_cast<std::size_t>(rows); ++k)
            columns.push_back(values.data() + k * static_cast<std::size_t>(rows));
        // Sized before its pointers are taken, since a later reallocation would leave them
        // dangling.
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
        // Starting at 7 exposes a coefficient the solver never writes, even where the answer is 0.
        std::vector<double> x(c.expected.size(), 7.0);
        ASSERT_TRUE(calculator::NonNegativeLeastSquares(a.columns, a.work_columns, c.target.data(), x.data(), c.rows));
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k], c.expected[k], 1e-10) << k;
    }
    Matrix a({1, 2, 3}, 3);
    std::vector<double> x = {5};
    EXPECT_FALSE(calculator::NonNegativeLeastSquares(a.columns, a.work_columns, nullptr, x.data(), 3));
    // The target pointer is valid here, so the refusal comes from the single row.
    EXPECT_FALSE(calculator::NonNegativeLeastSquares(a.columns, a.work_columns, a.values.data(), x.data(), 1));
    // Neither refused call may touch the caller's coefficients.
    EXPECT_EQ(x[0], 5.0);
}

}  // namespace
