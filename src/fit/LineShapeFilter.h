// The convolution rows with which line shapes are smoothed, differentiated
// and integrated: Savitzky-Golay rows, the Gaussian window, the named kernels
// and the Gaussian of a given FWHM. Rows are applied in place, the array
// padded at each end with copies of its first and last value.
#pragma once

#include <string>
#include <vector>

class CLineShapeFilter {
public:
    // Gaussian window exp(-((k - h)/(h/3))^2) of an odd width, sum 1.
    explicit CLineShapeFilter(int width);
    // "Moving Average", "Cauchy" or "Lorentzian %lg " (one-sided decay), odd width.
    CLineShapeFilter(const std::string& kernel, int width);
    // Gaussian of the given FWHM sampled at `step`; m_fwhm holds its measured
    // width when it has more than 7 points.
    CLineShapeFilter(double fwhm, double step);
    // Savitzky-Golay rows of an odd width and a degree above 0.
    CLineShapeFilter(int width, int degree);

    bool Convolve(double* values, int count) const;
    bool Differentiate(double* values, int count, double step) const;
    // values[0] = 0, values[k] = step times the sum of the filtered values 1..k.
    bool Integrate(bool shift, double* values, int count, double step) const;
    // Filters the values in place and gives step times the sum of 1..count-1.
    bool IntegrateTotal(double* values, int count, double step, double& total) const;

    // Full width at half maximum of the highest peak of an array, in abscissa units.
    static bool MeasureWidth(const double* values, int count, double step, double& width, double& asymmetry);

    int m_width = 0;  // 0 for a rejected (empty) filter
    double m_fwhm = 0.0;

private:
    bool Apply(const std::vector<double>& row, double* values, int count) const;

    std::vector<double> m_kernel_row;
    std::vector<double> m_first_derivative_row;
    std::vector<double> m_integral_row;
};
