// Downhill simplex over the area, position and FWHM of a block's synthetic
// components, minimising their chi-square against a set of points with each
// free parameter kept inside its limits. Works on its own copies; the
// caller's components change only in ApplyBest.
//
// Parameters of component i: area, position, FWHM in slots 3i, 3i+1, 3i+2
// (absolute units). Vertex v < N belongs to parameter v, vertex N is the
// start point; a vertex takes part while its parameter is free.
#pragma once

#include "fit/Component.h"

#include <vector>

class CSimplex {
public:
    CSimplex() = default;
    CSimplex(const CSimplex&) = delete;
    CSimplex& operator=(const CSimplex&) = delete;
    virtual ~CSimplex() = default;

    // y, x, s: m background-subtracted counts, abscissae and standard
    // deviations; data and deviations are divided by `divisor` (deviations
    // of magnitude 0.5 or less count as 1). FALSE for m <= 0, divisor <
    // 1e-300, no components, every parameter held, links that run in a
    // circle, or a second call.
    bool Initialise(const std::vector<CComponent>& components, double divisor, int m, const double* y, const double* x,
                    const double* s);
    void Step();
    // 2 |worst - best| / (|worst| + |best|) of the last ordering.
    double GetSpread() const;
    void GetBestValue(double& value);
    // Writes area, position and FWHM of the best vertex; FALSE when the
    // component count changed.
    bool ApplyBest(std::vector<CComponent>& components, double& value);
    // Holds a group besides the components' own holds: 0 areas, 1
    // positions, 2 FWHMs, 3 areas and FWHMs, 5 positions and FWHMs; other
    // groups hold nothing. Returns the number of free parameters left (0
    // before Initialise).
    int FixParameterGroup(int group);

    int GetFreeParameterCount() const { return m_dimensions; }

private:
    bool IsActive(int v) const { return m_held[static_cast<std::size_t>(v)] == 0; }
    double* Vertex(int v) { return m_vertices.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(m_np); }
    void LoadHeldFlags();
    void BuildSimplex();
    double Objective(double* q);
    void ComputeSums();
    void Order();
    double LimitFactor(double factor);
    double TryFactor(double factor);
    void Shrink();

    std::vector<CComponent> m_components;
    int m_n = 0;
    std::vector<double> m_start;
    std::vector<int> m_held;       // N + 1; the last (start vertex) always 0
    std::vector<int> m_flag_list;  // copy of the held flags at the build
    int m_m = 0;
    std::vector<double> m_y;
    std::vector<double> m_x;
    std::vector<double> m_weight;  // 1 / sigma^2
    std::vector<double> m_vertices;
    std::vector<double> m_values;
    int m_np = 0;  // N = 3n
    std::vector<double> m_sums;
    std::vector<double> m_trial;
    std::vector<double> m_lower;
    std::vector<double> m_upper;
    int m_best = 0;
    int m_worst = 0;
    int m_next_worst = 0;
    int m_dimensions = 0;
    bool m_initialised = false;
};
