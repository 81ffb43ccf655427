// The least-squares polynomial of the active variable over the abscissa.
#include "fit/blocks/BlockPolynomial.h"

#include "multivariate/SVDecom.h"
#include "vamas/VamasBlock.h"

#include <cmath>

// Both the fit and the evaluation work in a normalised abscissa u, so the same centre and width
// must map the fit points and the block's own points. The block is first written in the last loop,
// after every check has passed, which is why a failure leaves it untouched.
int FitPolynomialToActiveVariable(CVamasBlock& block, int terms, const std::vector<double>& x,
                                  const std::vector<double>& y)
{
    const int n = static_cast<int>(x.size());
    if (terms < 1 || terms >= 36 || n < terms + 2 || y.size() != x.size())
        return 0;
    double largest = 0.0;
    for (double v : y)
        largest = std::max(largest, std::fabs(v));
    // Brings the right-hand side within -1 .. 1; data that are all zero keep scale 1, so the
    // division at the end stays defined.
    const double scale = largest > 0.0 ? 1.0 / largest : 1.0;
    double high = -1e200, low = 1e200;
    for (double v : x) {
        high = std::max(high, v);
        low = std::min(low, v);
    }
    const double centre = (high + low) / 2.0;
    const double width = high - low;
    // Written as a negated comparison so that a NaN width is refused as well.
    if (!(std::fabs(width) >= 1e-200))
        return 0;

    std::vector<double> coefficients(static_cast<std::size_t>(terms), 0.0);
    {
        // Column k holds u^k, u running over -0.5 .. 0.5.
        std::vector<double> design(static_cast<std::size_t>(n) * static_cast<std::size_t>(terms));
        std::vector<const double*> columns(static_cast<std::size_t>(terms));
        std::vector<double> rhs(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) {
            // With x from 280 to 290, centre is 285 and width 10, so x = 290 gives u = 0.5.
            const double u = (x[static_cast<std::size_t>(j)] - centre) / width;
            double power = 1.0;
            for (int k = 0; k < terms; ++k) {
                // Columns lie one after another: with n = 100, column 2 of point 5 is element 205.
                design[static_cast<std::size_t>(k) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] = power;
                power *= u;
            }
            rhs[static_cast<std::size_t>(j)] = y[static_cast<std::size_t>(j)] * scale;
        }
        for (int k = 0; k < terms; ++k)
            columns[static_cast<std::size_t>(k)] = design.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
        CSVDecom svd(n, terms);
        if (!svd.DecomposeColumns(columns, 0) || !svd.Solve(rhs.data(), n, coefficients.data()))
            return 0;
    }

    int count = 0;
    double* values = nullptr;
    if (!block.GetOrdinateArray(block.m_active_variable, count, values) || values == nullptr || count < 2)
        return 0;
    std::vector<double> abscissa;
    if (block.m_abscissa_from_variable == 1) {
        int m = 0;
        const double* a = nullptr;
        if (!block.GetAbscissaVariable(m, a) || a == nullptr || m != count)
            return 0;
        abscissa.assign(a, a + m);
        for (double& v : abscissa)
            v += block.m_calibration_shift;
    } else {
        double start = 0.0, step = 0.0;
        int m = 0;
        if (!block.GetAbscissa(start, step, m, 0) || !(step >= 1e-300) || m <= 0)
            return 0;
        abscissa.resize(static_cast<std::size_t>(count));
        // The length comes from the ordinates; m is only checked to be positive.
        for (int i = 0; i < count; ++i)
            abscissa[static_cast<std::size_t>(i)] = start + i * step;
    }
    for (int i = 0; i < count; ++i) {
        const double u = (abscissa[static_cast<std::size_t>(i)] - centre) / width;
        double sum = 0.0;
        // Horner's scheme from the highest power down: coefficients 1, 2, 4 at u = 0.5 give 4,
        // then 4, then 3.
        for (int k = terms - 1; k >= 0; --k)
            sum = sum * u + coefficients[static_cast<std::size_t>(k)];
        values[i] = sum / scale;
    }
    return 1;
}
