// Polynomial least-squares fits of transmission functions and curves, and
// their evaluation. Two bases: the normalised basis fits y * scale by
// p((x - centre) / range); the log-log basis fits log10 y by p(log10 x).
// Coefficients run constant term first.
#pragma once

#include <vector>

// The normalisation that belongs to coefficients of the normalised basis.
struct TransmissionNormalisation {
    double scale = 1.0;
    double centre = 0.0;
    double range = 1.0;
};

class CTransmissionFit {
public:
    using Normalisation = TransmissionNormalisation;

    static constexpr int kMinCoefficients = 2;
    static constexpr int kMaxCoefficients = 20;

    // Fits a polynomial of `degree` to the points. False, with `coefficients`
    // empty, for fewer than two points, unequal counts, a degree outside
    // 1..19, fewer points than coefficients, a zero abscissa range
    // (normalised), a value not above 1e-200 (log-log) or a decomposition
    // that fails or gives no finite coefficients. `norm` receives
    // the normalisation in the normalised basis (also on a range failure).
    static bool Fit(int degree, const std::vector<double>& x, const std::vector<double>& y,
                    std::vector<double>& coefficients, bool log_log, Normalisation* norm = nullptr);
    // The fitted value at x: 1 with fewer than two coefficients, or for a
    // normalised range not above 1e-200.
    static double Evaluate(const std::vector<double>& coefficients, double x, bool log_log,
                           const Normalisation& norm = Normalisation());
};
