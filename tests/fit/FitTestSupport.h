// Components and data for the optimiser tests: GL(30) components with
// limits, the synthetic spectra, and a model evaluated from components.
#pragma once

#include "fit/Component.h"
#include "fit/SyntheticPeaksData.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace fit_test {

// An application (the line-shape list needs one) and an empty shape list.
class FitTest : public ::testing::Test {
protected:
    void SetUp() override { CLineShape::ClearList(); }
    void TearDown() override { CLineShape::ClearList(); }
    CScopedSettings m_settings;
};

inline CComponent MakeComponent(double area, double position, double fwhm, const std::string& shape = "GL(30)")
{
    CComponent c;
    c.m_lineshape_text = shape;
    EXPECT_TRUE(c.m_lineshape.SetFromText(shape, true, false)) << shape;
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, std::max(10.0 * area, 1.0));
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - 2.0, position + 2.0);
    c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, 0.3, 4.0);
    return c;
}

// Components at the start point of a synthetic spectrum.
inline std::vector<CComponent> StartComponents(const SyntheticSpectrum& s)
{
    std::vector<CComponent> components;
    for (int i = 0; i < s.peaks; ++i) {
        CComponent c = MakeComponent(s.start_point[3 * i], s.start_point[3 * i + 1], s.start_point[3 * i + 2]);
        c.SetParameter(CComponent::PARAM_AREA_LIMITS, 0.0, 20.0 * s.truth[3 * i]);
        c.SetParameter(CComponent::PARAM_POSITION_LIMITS, s.truth[3 * i + 1] - 1.5, s.truth[3 * i + 1] + 1.5);
        components.push_back(c);
    }
    return components;
}

// Abscissa, data minus background and Poisson deviations of a spectrum.
struct Points {
    std::vector<double> x, d, s;
};

inline Points SpectrumPoints(const SyntheticSpectrum& spectrum)
{
    Points p;
    for (int k = 0; k < spectrum.count; ++k) {
        p.x.push_back(spectrum.start + k * spectrum.step);
        p.d.push_back(spectrum.counts[k] - spectrum.background[k]);
        p.s.push_back(std::max(1.0, std::sqrt(std::fabs(spectrum.counts[k]))));
    }
    return p;
}

// Sum of the components' peaks at x.
inline double Model(const std::vector<CComponent>& components, double x)
{
    double f = 0.0;
    for (const CComponent& c : components)
        f += c.GetPeakValue(x);
    return f;
}

inline double Parameter(const CComponent& c, int slot)
{
    return slot == 0 ? c.GetArea() : slot == 1 ? c.GetPosition() : c.GetFwhm();
}

}  // namespace fit_test
