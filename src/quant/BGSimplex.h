// The background optimiser: a downhill simplex over the adjustable
// background parameters of regions (spline corrections, steps and edges, the
// Fermi edge, the HV step), alone or with the area, position and FWHM of a
// block's components, minimising the weighted chi-square of components plus
// backgrounds against the data. It works on its own copies and writes back
// only through ApplyBest.
#pragma once

#include "fit/Component.h"
#include "quant/QuantRegion.h"

#include <vector>

class CBGSimplex {
public:
    CBGSimplex() = default;
    CBGSimplex(const CBGSimplex&) = delete;
    CBGSimplex& operator=(const CBGSimplex&) = delete;
    virtual ~CBGSimplex() { Release(); }

    // All components with all regions; y, x, w hold m points.
    bool Initialise(const std::vector<CComponent>& components, const std::vector<CQuantRegion>& regions, double scale,
                    int m, const double* y, const double* x, const double* w);
    // Exactly one region without components, fitted over its own range.
    bool InitialiseRegion(const std::vector<CQuantRegion>& regions, double scale, int m, const double* y,
                          const double* x, const double* w);
    void Step();
    double GetSpread() const;
    bool GetBestValue(double& value);
    bool ApplyBest(std::vector<CComponent>& components, std::vector<CQuantRegion>& regions, double& value);
    bool Restart();
    bool RestartRegion();
    void Release();

    static constexpr int kRegionParameters = 6;

private:
    bool BuildStart(bool one_region);
    void SumVertices();
    void OrderVertices();
    double TryPoint(double factor);
    double Evaluate(double* q);
    double EvaluateFermi(double* q);
    bool IsFree(int parameter) const { return m_fixed[static_cast<std::size_t>(parameter)] == 0; }
    double* Vertex(int v) { return m_vertices.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(m_n); }

    std::vector<CComponent> m_components;
    int m_component_count = 0;
    std::vector<double> m_start;
    std::vector<int> m_fixed;  // n + 1 entries, the last always 0
    std::vector<CQuantRegion> m_regions;
    int m_region_count = 0;
    int m_first_region_parameter = -1;
    double m_scale = 1.0;
    int m_points = 0;
    std::vector<double> m_targets;
    std::vector<double> m_x;
    std::vector<double> m_sigma;
    std::vector<double> m_background;
    std::vector<double> m_vertices;  // (n + 1) x n
    std::vector<double> m_values;    // n + 1
    int m_n = 0;
    std::vector<double> m_sums;
    std::vector<double> m_trial;
    int m_best = 0;
    int m_worst = 0;
    int m_second_worst = 0;
    int m_ndim = 0;
    bool m_ready = false;
};
