/*
 * Looks up numbers in a block by name and checks the errors of component concentrations. A name
 * starting with "$" reads a value of the block itself; other names add up the regions and
 * components that carry the name. A list selector picks regions, components or both, and a mode
 * picks the quantity, which in mode 2 is decided by the item's tag. The two helpers write results
 * straight into regions and components, so no spectrum has to be computed and the expected values
 * can be worked out by hand.
 */
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockQuantities.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Distinct values are planted in the result fields, so a wrong choice of field shows up as a wrong
// number. The rate area is half the area, and the three errors are those of area, position and
// width.
CQuantRegion VamasBlockQuantitiesRegion(const std::string& name, double rsf, double area, double area_sd,
                    const std::string& tag = "NoTag")
{
    CQuantRegion r;
    r.SetName(name);
    r.SetTag(tag);
    r.SetParameter(CQuantRegion::PARAM_RSF, rsf);
    r.m_area = area;
    r.m_rate_area = area / 2.0;
    r.m_max_height = 40.0;
    r.m_min_height = 10.0;
    r.m_position = 1200.0;
    r.m_mass = 12.0;
    r.SetParameterErrors(area_sd, 0.1, 0.2);
    return r;
}

// The correction divides together with the RSF: an area of 60 with RSF 2 and correction 2 gives a
// corrected area of 15.
CComponent Component(const std::string& name, double rsf, double area, double area_sd, double correction = 1.0)
{
    CComponent c;
    c.SetName(name);
    c.SetParameter(CComponent::PARAM_RSF, rsf, 0.0);
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, 1.5, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION, 1201.0, 0.0);
    c.SetCorrection(correction);
    c.SetAreaStdev(area_sd);
    return c;
}

TEST(NamedQuantities, BlockValues)
{
    CVamasBlock b;
    b.SetNumberOfExperimentalVariables(2);
    b.SetExperimentalVariableValueAt(0, 5.0);
    b.SetExperimentalVariableValueAt(1, 7.0);
    // The number after $VALUE counts from 0, so 1 is the second variable. An index that doesn't
    // exist, a missing index and a name where "$VALUE" isn't at the start give 0.
    EXPECT_EQ(GetQuantityByName(b, "$VALUE1", 0, 0, 0.0), 7.0);
    EXPECT_EQ(GetQuantityByName(b, "$VALUE9", 0, 0, 0.0), 0.0);
    EXPECT_EQ(GetQuantityByName(b, "x$VALUE1", 0, 0, 0.0), 0.0);
    EXPECT_EQ(GetQuantityByName(b, "$VALUE", 0, 0, 0.0), 0.0);
    EXPECT_EQ(GetQuantityByName(b, "$PHOTON", 0, 0, 0.0), 0.0);
    // A pass energy that was not set comes back as 1e37 and not as 0, unlike the photon energy
    // above, so a caller has to tell this marker from a real value.
    EXPECT_EQ(GetQuantityByName(b, "$PASSENERGY", 0, 0, 0.0), 1e37);
    b.SetSignalCollectionTime(0.0);
    EXPECT_EQ(GetQuantityByName(b, "$ACQTIME", 0, 0, 0.0), 1.0) << "no valid dwell time";
    b.SetSourceEnergy(1486.6);
    b.SetAnalyserPassEnergy(20.0);
    b.SetNumberOfScans(4);
    b.SetSignalCollectionTime(0.5);
    b.SetMfpExponent(0.7, 1);
    // List selector 5 picks neither regions nor components, as the next test shows, but names
    // starting with "$" don't depend on it.
    EXPECT_EQ(GetQuantityByName(b, "$PHOTON", 5, 0, 0.0), 1486.6) << "whatever the list selector";
    EXPECT_EQ(GetQuantityByName(b, "$PASSENERGY", 0, 0, 0.0), 20.0);
    // Dwell time times scans: 0.5 * 4 = 2.
    EXPECT_EQ(GetQuantityByName(b, "$ACQTIME", 0, 0, 0.0), 2.0);
    EXPECT_EQ(GetQuantityByName(b, "$OPTION", 0, 0, 0.0), 0.7);
}

TEST(NamedQuantities, SumsOverRegionsAndComponents)
{
    CVamasBlock b;
    b.AddRegion(VamasBlockQuantitiesRegion("C 1s", 1.0, 100.0, 40.0));
    b.AddRegion(VamasBlockQuantitiesRegion("C 1s", 2.0, 130.0, 40.0));
    b.AddRegion(VamasBlockQuantitiesRegion("C 1s", 0.0, 500.0, 1.0));  // RSF 0: adds nothing
    // Has another name and must stay out of the sums; it would add 25 in mode 0.
    b.AddRegion(VamasBlockQuantitiesRegion("O 1s", 2.0, 50.0, 1.0));
    b.m_components = {Component("C 1s", 1.0, 30.0, 3.0, 2.0), Component("C 1s", 0.0, 30.0, 3.0)};

    // Selector 1 takes regions, 2 components and 0 both. Mode 0 adds area over RSF: 100 / 1 + 130
    // / 2 = 165, and the component gives 30 / (1 * 2) = 15. Mode 1 adds height above the minimum
    // over RSF: 30 + 30 / 2. Mode 3 is mode 0 for regions whose area exceeds the threshold times
    // its error. The "STDEV:" prefix adds the errors in the same way, not in quadrature, and names
    // are case-sensitive.
    const struct {
        const char* name;
        int list;
        int mode;
        double threshold;
        double expected;
    } cases[] = {
        {"C 1s", 1, 0, 0.0, 100.0 + 65.0},
        {"C 1s", 2, 0, 0.0, 15.0},
        {"C 1s", 0, 0, 0.0, 180.0},
        {"STDEV:C 1s", 0, 0, 0.0, 40.0 + 20.0 + 1.5},
        {"C 1s", 1, 1, 0.0, 30.0 + 15.0},
        {"C 1s", 1, 3, 3.0, 65.0},  // 100 is not above 3 x 40; 130 is
        {"C 1s", 1, 3, -1.0, 165.0},
        {"C 1s", 2, 3, 100.0, 15.0},  // no threshold for components
        {"C 1s", 5, 0, 0.0, 0.0},
        {"C 1s", 1, 7, 0.0, 0.0},
        {"c 1s", 0, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GetQuantityByName(b, c.name, c.list, c.mode, c.threshold), c.expected)
            << c.name << " list " << c.list << " mode " << c.mode;
    }
}

TEST(NamedQuantities, QuantityChosenByTheTag)
{
    CVamasBlock b;
    b.SetSourceEnergy(1486.6);
    b.m_chi_square = 50.0;
    b.m_degrees_of_freedom = 26.0;
    b.m_weighting_mode = 1;
    // With RSF 2 some quantities are divided and others not: "height" is 40 / 2 = 20 but "plus" is
    // the bare 40, and "corrected area" is 100 / 2 = 50. "binding" is 1486.6 - 1200. A tag that
    // isn't recognised falls back to the rate area over RSF, 50 / 2 = 25.
    const struct {
        const char* tag;
        double expected;
    } regions[] = {
        {"height", 20.0}, {"plus", 40.0}, {"minus", 10.0}, {"position", 1200.0}, {"binding", 286.6},
        {"stdev position", 0.1}, {"stdev fwhm", 0.2}, {"corrected area", 50.0}, {"%mass", 600.0},
        {"raw area cpsev", 50.0}, {"stdev raw area cpsev", 2.0}, {"figure of merit", std::sqrt(2.0)},
        {"cross_section_b of the loss", 299.0}, {"anything else", 25.0},
    };
    for (const auto& c : regions) {
        b.m_regions = {VamasBlockQuantitiesRegion("P", 2.0, 100.0, 4.0, c.tag)};
        EXPECT_NEAR(GetQuantityByName(b, "P", 1, 2, 0.0), c.expected, 1e-9) << c.tag;
    }
    b.m_regions = {VamasBlockQuantitiesRegion("P", 0.0, 100.0, 4.0, "plus")};
    EXPECT_EQ(GetQuantityByName(b, "P", 1, 2, 0.0), 0.0) << "RSF 0 adds nothing, whatever the tag";
    // Name and tag ask for different quantities. The name must win for this background type,
    // giving 20 and not the 40 that "plus" would give.
    CQuantRegion formula = VamasBlockQuantitiesRegion("height", 2.0, 100.0, 4.0, "plus");
    formula.SetBackgroundType(CQuantRegion::BG_V_TOUGAARD);
    b.m_regions = {formula};
    EXPECT_EQ(GetQuantityByName(b, "height", 1, 2, 0.0), 20.0) << "its name stands for the tag";

    // "raw area cpsev" is the plain 60, an unknown tag divides by the RSF to 30, and "corrected
    // area" divides by the correction as well to 15.
    const struct {
        const char* tag;
        double expected;
    } components[] = {
        {"position", 1201.0}, {"binding", 285.6}, {"fwhm", 1.5}, {"corrected area", 15.0},
        {"raw area cpsev", 60.0}, {"anything", 30.0},
    };
    for (const auto& c : components) {
        CComponent component = Component("P", 2.0, 60.0, 1.0, 2.0);
        component.SetTag(c.tag);
        b.m_regions.clear();
        b.m_components = {component};
        EXPECT_NEAR(GetQuantityByName(b, "P", 2, 2, 0.0), c.expected, 1e-9) << c.tag;
    }
}

TEST(NamedQuantities, ComponentConcentrationErrors)
{
    CVamasBlock b;
    EXPECT_EQ(CalculateComponentConcentrationErrors(b), 0) << "no application";
    // From here on an application exists, so the next 0 has a different cause: the block has no
    // components.
    CScopedSettings settings;
    EXPECT_EQ(CalculateComponentConcentrationErrors(b), 0) << "no component";

    b.m_components = {Component("A", 1.0, 60.0, 6.0), Component("B", 2.0, 80.0, 4.0), Component("C", 1.0, -10.0, 5.0)};
    // Propagates the errors of a share e / total, where f is the error of e and squares the sum of
    // all squared errors. For A that is 3600 * 29 + 900 * 36 = 136800, whose root over 90 squared
    // gives about 4.57 %.
    const auto expected = [](double e, double f, double total, double squares) {
        const double v = e * e * (squares - f * f) + (total - e) * (total - e) * f * f;
        return 100.0 * std::sqrt(v) / (total * total);
    };
    // The errors are divided by the RSF like the areas: 6, 4 / 2 = 2 and 5. The areas become 60,
    // 40 and -10, so the total is 90, or 100 once the negative one is clipped.
    const double squares = 36.0 + 4.0 + 25.0;
    ASSERT_EQ(CalculateComponentConcentrationErrors(b), 1);
    EXPECT_NEAR(b.m_components[0].GetPercentConcStdev(), expected(60.0, 6.0, 90.0, squares), 1e-9);

    settings.m_clip_concentration = true;
    ASSERT_EQ(CalculateComponentConcentrationErrors(b), 1);
    EXPECT_NEAR(b.m_components[0].GetPercentConcStdev(), expected(60.0, 6.0, 100.0, squares), 1e-9)
        << "the negative area is left out of the total, not out of the squares";
}

}  // namespace
