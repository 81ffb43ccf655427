// Convolution filters over arrays of doubles: Savitzky-Golay smoothing,
// derivative and integral rows, the Gaussian and named kernels, and the
// full-width-at-half-maximum measure of a peak in an array.
#pragma once

#include <string>
#include <vector>

class CSGConv {
public:
    enum RowType { ROW_SMOOTH = 0, ROW_FIRST_DERIVATIVE = 1, ROW_SECOND_DERIVATIVE = 2, ROW_INTEGRAL = 3, ROW_KERNEL = 4 };

    // Widths above this (or Savitzky-Golay degrees above kMaxDegree) give an
    // empty filter, so a width read from text never sizes a huge array.
    static constexpr int kMaxWidth = 100001;
    static constexpr int kMaxDegree = 100;

    // Gaussian window exp(-((j - h) / (h / 3))^2) of an odd width >= 3.
    explicit CSGConv(int width);
    // Named kernel: "Moving Average", "Spike Average", "Edge Average %lg , %lg ",
    // "Lorentzian %lg " or "Cauchy", of an odd width.
    CSGConv(const std::string& kernel_text, int width);
    // Gaussian of the given full width at half maximum sampled at `step`.
    CSGConv(double fwhm, double step);
    // Savitzky-Golay filter of an odd width and a degree in 1 .. width - 1.
    CSGConv(int width, int degree);

    CSGConv(const CSGConv&) = delete;
    CSGConv& operator=(const CSGConv&) = delete;
    virtual ~CSGConv() = default;

    // In-place correlation with one row, ends padded with the end values.
    // FALSE, array unchanged, when the row is absent or count <= max(width, 2).
    bool Apply(int row_type, double* values, int count) const;
    bool Smooth(double* values, int count) const { return Apply(ROW_SMOOTH, values, count); }
    bool Convolve(double* values, int count) const { return Apply(ROW_KERNEL, values, count); }
    bool Differentiate(double* values, int count, double step) const;
    bool SecondDifferentiate(double* values, int count, double step) const;
    // Running integral from 0; with `shift` raised so its minimum is not below 0.
    bool Integrate(bool shift, double* values, int count, double step) const;
    // The integral row is left in `values`; `total` is the last running value.
    bool IntegrateTotal(double* values, int count, double step, double& total) const;
    // Smoothing row applied to one window of exactly m_width values.
    bool ApplyAtPoint(const double* window, int count, double& value) const;

    // FWHM (abscissa units) of the highest peak in any array, and 1 - right/left
    // half-width as its asymmetry.
    static bool MeasureWidth(const double* values, int count, double step, double& width, double& asymmetry);
    // MeasureWidth of the kernel row; 0 when there is none or it fails.
    double GetKernelWidth(double step) const;

    bool IsEmpty() const { return m_width == 0; }

    int m_degree = 0;
    int m_width = 0;
    double m_fwhm = 0.0;
    int m_spike_mode = 0;

private:
    const std::vector<double>* Row(int row_type) const;
    void MakeEmpty();
    bool NormaliseKernel();
    void BuildSavitzkyGolay(int width, int degree);

    // An empty vector is an absent row.
    std::vector<double> m_smooth_row;
    std::vector<double> m_first_derivative_row;
    std::vector<double> m_second_derivative_row;
    std::vector<double> m_integral_row;
    std::vector<double> m_kernel_row;
};
