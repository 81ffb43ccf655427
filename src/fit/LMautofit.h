// Levenberg-Marquardt least squares over the area, position and FWHM of a
// block's synthetic components, or, without fitting, the chi-square, the
// degrees of freedom and the covariance of those parameters at their
// present values. The optimiser works on its own copies of the components
// and the data; the caller's components change only in ApplyBest.
//
// Parameter vector: area / scale, position and FWHM of component i in slots
// 3i, 3i+1 and 3i+2.
#pragma once

#include "fit/Component.h"

#include <memory>
#include <vector>

class CSVDecom;

class CLMautofit {
public:
    CLMautofit();
    CLMautofit(const CLMautofit&) = delete;
    CLMautofit& operator=(const CLMautofit&) = delete;
    virtual ~CLMautofit();

    // y, x, s: m background-subtracted counts, abscissae and standard
    // deviations; data and deviations are divided by `divisor`, data and
    // areas by |scale|. Independent mode 1 evaluates without following the
    // links in the derivatives. Weight mode 0 takes s / divisor (1 where
    // |s| <= 0.5), mode 1 takes 1 / divisor, any other mode 1. FALSE for
    // m <= 0, divisor < 1e-300, a second call, no components, every
    // parameter fixed, or links that run in a circle.
    bool Initialise(const std::vector<CComponent>& components, double divisor, int m, const double* y, const double* x,
                    const double* s, int independent_mode, int weight_mode, double scale);
    // Lets Initialise run again for a new fit. The work arrays, the
    // component copies and the decomposition are kept, so a fit of the same
    // size as the last one allocates nothing.
    void Reset() { m_initialised = false; }
    // One iteration; returns the Marquardt factor (1e10 before Initialise).
    double Iterate(int& converged);
    // Chi-square and degrees of freedom at the components' present values
    // (as GetCovariance gives them after Initialise with independent mode 0
    // and scale 1), from the model alone, without the derivatives a fit
    // needs; FALSE where Initialise is. Leaves the fit to be initialised.
    bool EvaluateChiSquare(const std::vector<CComponent>& components, double divisor, int m, const double* y,
                           const double* x, const double* s, int weight_mode, double& chi_square,
                           double& degrees_of_freedom);
    // Best chi-square, degrees of freedom and, for 0 < k <= 3n and a
    // buffer, the leading k x k block of the covariance row by row. FALSE
    // (buffer untouched) when the curvature matrix cannot be decomposed.
    bool GetCovariance(double& chi_square, double& degrees_of_freedom, double* covariance, int k);
    // Writes the fitted parameters back; FALSE when the component count
    // changed or the fit made the chi-square worse.
    bool ApplyBest(std::vector<CComponent>& components, double& chi_square);

    double GetLambda() const { return m_lambda; }
    double GetBestChiSquare() const { return m_best_chi_square * m_scale * m_scale; }
    double GetInitialChiSquare() const { return m_initial_chi_square * m_scale * m_scale; }

    // --- Shared with the simplex: links and model over a parameter vector ---
    // One pass in component order: area sums or area links, position links
    // plus offset, FWHM links plus (mode 0) or times (mode 1) the value;
    // indices outside 0..n-1 count as no link.
    static void ApplyLinks(const std::vector<CComponent>& components, double* p);
    // Sum over components with |FWHM| > 1e-200 of A / w g((x - c) / w).
    static double EvaluateModel(const std::vector<CComponent>& components, const double* p, double x);
    // TRUE when following area (links and sum terms), position or FWHM links
    // from some component comes back to a component already on the path.
    static bool HasLinkCycle(const std::vector<CComponent>& components);

private:
    bool IsValidLink(int index) const { return index >= 0 && index < m_n; }
    // Initialise without the first curvature: copies, data, weights and the
    // linked start parameters.
    bool Prepare(const std::vector<CComponent>& components, double divisor, int m, const double* y, const double* x,
                 const double* s, int independent_mode, int weight_mode, double scale);
    double DegreesOfFreedom() const;
    void LoadParameters();
    void EvaluateCurvature();
    // The derivatives of the model at x into d (3n values); returns the model.
    double Derivatives(double x, double* d) const;
    // m_alpha_augmented = the matrix with unit diagonal after the diagonal
    // is multiplied by `diagonal_factor`; m_scaling holds the divisors.
    void ScaleMatrix(const std::vector<double>& matrix, double diagonal_factor);
    bool SolveStep();
    // m_delta = the solution of m_alpha_augmented x = m_rhs by Cholesky over
    // the parameters with curvature; false where a pivot is too small for it.
    bool SolveByCholesky();
    void TakeStep();
    bool Clamp();
    void Accept();
    void SaveState();
    void RestoreState();

    int m_n = 0;
    std::vector<CComponent> m_components;
    int m_m = 0;
    std::vector<double> m_y;
    std::vector<double> m_x;
    std::vector<double> m_sigma;
    std::vector<double> m_weight;  // 1 / sigma^2
    int m_parameters = 0;          // N = 3n
    std::vector<double> m_alpha;
    std::vector<double> m_alpha_saved;
    std::vector<double> m_alpha_augmented;
    std::vector<double> m_beta;
    std::vector<double> m_beta_saved;
    std::vector<int> m_clamped;
    std::vector<int> m_fixed;
    // EvaluateCurvature's points in chunks: the derivatives, point by point,
    // and the same times the weights.
    static constexpr int kChunkPoints = 256;
    std::vector<double> m_chunk_rows;
    std::vector<double> m_chunk_weighted;
    std::vector<double> m_factor;  // SolveByCholesky's triangular factor
    std::vector<int> m_active;     // the parameters with curvature
    std::vector<double> m_delta;
    std::vector<double> m_p;
    std::vector<double> m_p_saved;
    std::vector<double> m_row;
    std::vector<double> m_scaling;
    std::vector<double> m_rhs;
    std::vector<double> m_link_offsets;  // ApplyBest: position-link offsets before the fit
    std::vector<char> m_link_windows;    // ApplyBest: which of those links have a window
    double m_lambda = 0.001;
    double m_chi_square = 0.0;
    double m_initial_chi_square = 0.0;
    double m_best_chi_square = 0.0;
    int m_small_change_count = 0;
    std::unique_ptr<CSVDecom> m_svd;
    int m_svd_size = 0;  // the parameter count m_svd was made for
    int m_independent = 0;
    double m_scale = 1.0;
    bool m_initialised = false;
};
