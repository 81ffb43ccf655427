/*
 * Checks what a library line writes into a component or a quantification region, and what it
 * leaves alone. Entries built by SiLine() are applied first directly and then through the library,
 * which finds the entry by index position and takes the energy scale and angle from the active
 * view and file. A doublet needs two steps: the pair is set up first, then the RSF is divided
 * between main line and partner. The angle 1e37 stands for an unknown angle and leaves the RSF
 * uncorrected.
 */
#include "ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The name has a part after a colon so that the tests can see it cut off. The RSF of 0.5 is the
// base of the expected RSF values below.
CElLibEntry SiLine(const std::string& transition, const std::string& misc = "")
{
    CElLibEntry entry;
    entry.m_element = "Si";
    entry.m_transition = transition;
    entry.m_name = "Si " + transition + ":oxide";
    entry.m_energy = 99.3;
    entry.m_fwhm = 1.2;
    entry.m_line_shape = "GL(30)";
    entry.m_rsf = 0.5;
    entry.m_source = "Al";
    entry.m_misc = misc;
    return entry;
}

// The width limits are both set to the width itself, leaving no room to move. A test that sees a
// new width and wider limits therefore knows that the filling replaced them.
CComponent Peak(double position, double area, double fwhm)
{
    CComponent c;
    c.SetParameter(CComponent::PARAM_POSITION, position, 0.0);
    c.SetParameter(CComponent::PARAM_POSITION_LIMITS, position - 2.0, position + 2.0);
    c.SetParameter(CComponent::PARAM_AREA, area, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM, fwhm, 0.0);
    c.SetParameter(CComponent::PARAM_FWHM_LIMITS, fwhm, fwhm);
    return c;
}

// The two flags at the end of FillComponent() choose whether the width and the line shape are
// taken; name, RSF, tag and mass are set regardless of them.
TEST(ElLibEntryFill, ComponentTakesTheLine)
{
    CScopedSettings settings;
    const CBlockTransform scale = eltest::EnergyScale(1486.6);
    const CElLibEntry entry = SiLine("2p");
    EXPECT_FALSE(entry.FillComponent(nullptr, scale, 1e37, true, true));

    CComponent c = Peak(1387.3, 100.0, 2.4);
    ASSERT_TRUE(entry.FillComponent(&c, scale, 1e37, true, true));
    EXPECT_EQ(c.GetName(), "Si 2p") << "the name before the colon";
    EXPECT_EQ(c.GetLineShapeText(), "GL(30)");
    EXPECT_EQ(c.GetRsf(), 0.5);
    EXPECT_EQ(c.GetUncorrectedRsf(), 0.5);
    EXPECT_EQ(c.GetTag(), "Si 2p");
    // The area is scaled by new width over old, 100 * 1.2 / 2.4 = 50. The width limits become a
    // fifth and five times the library width, 1.2 / 5 = 0.24 and 1.2 * 5 = 6.
    EXPECT_DOUBLE_EQ(c.GetArea(), 50.0) << "the height stays at the library's width";
    EXPECT_EQ(c.GetFwhm(), 1.2);
    EXPECT_DOUBLE_EQ(c.GetFwhmMin(), 0.24);
    EXPECT_DOUBLE_EQ(c.GetFwhmMax(), 6.0);
    EXPECT_NEAR(c.GetMass(), 28.085, 0.001);
    // Position and position limits stay as Peak() set them; the lower limit is still 1387.3 - 2.
    EXPECT_EQ(c.GetPosition(), 1387.3) << "the caller places the component";
    EXPECT_EQ(c.GetPositionMin(), 1385.3);

    // Without the width and line-shape flags, and a component of no width.
    CComponent flat = Peak(1387.3, 100.0, 0.0);
    const std::string shape = flat.GetLineShapeText();
    // The width flag is on here, yet a component of width 0 keeps its width and area: there is no
    // ratio of new to old width to scale the area by. The line-shape flag is off, so the shape
    // text stays too.
    ASSERT_TRUE(entry.FillComponent(&flat, scale, 1e37, true, false));
    EXPECT_EQ(flat.GetArea(), 100.0);
    EXPECT_EQ(flat.GetFwhm(), 0.0);
    EXPECT_EQ(flat.GetLineShapeText(), shape);

    // The angular correction applies to the RSF, not to the uncorrected one.
    settings.m_correct_angular_distribution = true;
    const double angle = std::acos(0.0);  // 90 degrees
    ASSERT_TRUE(entry.FillComponent(&c, scale, angle, false, false));
    EXPECT_NEAR(c.GetRsf(), 0.5 * entry.AngularAsymmetryFactor(angle), 1e-12);
    // Makes the check above meaningful: with a factor of 1 it would also pass if no correction
    // were applied.
    EXPECT_NE(entry.AngularAsymmetryFactor(angle), 1.0);
    EXPECT_EQ(c.GetUncorrectedRsf(), 0.5);

    // An ion gun source is recognised whatever its case and surrounding blanks. Both RSFs become
    // 1, although the entry says 0.5 and the angular correction is still switched on.
    CElLibEntry ion = entry;
    ion.m_source = "  ion GUN ";
    ASSERT_TRUE(ion.FillComponent(&c, scale, angle, false, false));
    EXPECT_EQ(c.GetRsf(), 1.0);
    EXPECT_EQ(c.GetUncorrectedRsf(), 1.0);
}

// A region takes the name, both RSFs, the tag and the mass of the line. Its limits and background
// type belong to the user's choice of range and are compared with their values from before the
// call.
TEST(ElLibEntryFill, RegionTakesTheLine)
{
    CScopedSettings settings;
    const CBlockTransform scale = eltest::EnergyScale(1486.6);
    const CElLibEntry entry = SiLine("2p");
    EXPECT_FALSE(entry.FillRegion(nullptr, scale, 1e37));
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, 1380.0);
    region.SetParameter(CQuantRegion::PARAM_END, 1395.0);
    const int type = region.GetBackgroundType();
    ASSERT_TRUE(entry.FillRegion(&region, scale, 1e37));
    EXPECT_EQ(region.GetName(), "Si 2p");
    EXPECT_EQ(region.GetRSF(), 0.5);
    EXPECT_EQ(region.GetUncorrectedRSF(), 0.5);
    EXPECT_EQ(region.GetTag(), "Si 2p");
    EXPECT_NEAR(region.GetMass(), 28.085, 0.001);
    EXPECT_EQ(region.GetStart(), 1380.0) << "limits and background stay";
    EXPECT_EQ(region.GetEnd(), 1395.0);
    EXPECT_EQ(region.GetBackgroundType(), type);

    // Uses the other of the two angular settings, which is off in the fresh settings object. The
    // expected value is computed with AngularAsymmetryFactor() itself, so this checks that the
    // factor is passed on, not how large it is.
    settings.m_rsf_source_angle_54_44 = true;
    const double angle = std::acos(0.0);
    ASSERT_TRUE(entry.FillRegion(&region, scale, angle));
    EXPECT_NEAR(region.GetRSF(), 0.5 * entry.AngularAsymmetryFactor(angle), 1e-12);
    CElLibEntry ion = entry;
    ion.m_source = "Ion Gun";
    ion.FillRegion(&region, scale, angle);
    EXPECT_EQ(region.GetRSF(), 1.0);
    EXPECT_EQ(region.GetUncorrectedRSF(), 1.0);

    EXPECT_FALSE(entry.SetRegionRsfShare(nullptr, 1e37, false));
    // For a d line the areas are 3 : 2, so the partner gets 0.5 * 2 / 5 = 0.2. The angular setting
    // is still on, but the unknown angle keeps its factor at 1.
    ASSERT_TRUE(SiLine("3d5/2").SetRegionRsfShare(&region, 1e37, true));
    EXPECT_DOUBLE_EQ(region.GetRSF(), 0.5 / 2.5) << "d: the partner line's share, 1 / (1 + 3/2)";
}

// The last argument picks the line: false gives the main line its share, true the partner. With
// the p ratio of 0.5 these are 0.5 / 1.5 and half of that, 0.5 / 3, which add up to the entry's
// 0.5 again.
TEST(ElLibEntryFill, DoubletShareOfTheRsf)
{
    const CElLibEntry entry = SiLine("2p3/2");
    CComponent c;
    EXPECT_FALSE(entry.SetComponentRsfShare(nullptr, 1e37, false));
    ASSERT_TRUE(entry.SetComponentRsfShare(&c, 1e37, false));
    EXPECT_DOUBLE_EQ(c.GetRsf(), 0.5 / 1.5) << "p: the partner has half the area";
    EXPECT_DOUBLE_EQ(c.GetUncorrectedRsf(), 0.5 / 1.5);
    ASSERT_TRUE(entry.SetComponentRsfShare(&c, 1e37, true));
    EXPECT_DOUBLE_EQ(c.GetRsf(), 0.5 / 3.0);
}

// ParseDoublets() turns two components into a linked or split pair. The last argument is the main
// component's index, which the partner stores in its links.
TEST(ElLibEntryFill, DoubletPairs)
{
    CComponent main, partner;
    EXPECT_FALSE(SiLine("2p3/2").ParseDoublets(&main, nullptr, 0));

    // The stronger line with a doublet definition: the partner follows it.
    main = Peak(1387.3, 90.0, 1.1);
    // Position, area and width are far from the results expected below, so a value that was not
    // written shows up at once.
    partner = Peak(1300.0, 5.0, 3.0);
    main.SetParameter(CComponent::PARAM_RSF, 0.8, 0.0);
    // The three numbers are the separation, the area ratio and the width ratio, and blanks around
    // them are accepted. The partner lands at 1387.3 - 0.6 = 1386.7 with a width of 1.1 * 1.2 =
    // 1.32.
    ASSERT_TRUE(SiLine("2p3/2", "fit doublet( 0.6 , 0.5 , 1.2 )").ParseDoublets(&main, &partner, 4));
    EXPECT_DOUBLE_EQ(partner.GetPosition(), 1387.3 - 0.6);
    EXPECT_EQ(partner.GetPositionLinkIndex(), 4);
    EXPECT_EQ(partner.GetPositionLinkOffset(), -0.6);
    // The partner's position is now tied to the main component, and the limits of 1298 and 1302 it
    // had from Peak() are cleared to zero.
    EXPECT_EQ(partner.GetPositionMin(), 0.0);
    EXPECT_EQ(partner.GetPositionMax(), 0.0);
    // The main component's area is divided, not copied: 90 / (1 + 0.5) = 60 and 30 for the
    // partner. The total stays 90, and the partner's old area of 5 is dropped.
    EXPECT_DOUBLE_EQ(main.GetArea(), 60.0);
    EXPECT_DOUBLE_EQ(partner.GetArea(), 30.0);
    EXPECT_EQ(partner.GetAreaLinkIndex(), 4);
    EXPECT_EQ(partner.GetAreaLinkFactor(), 0.5);
    EXPECT_DOUBLE_EQ(partner.GetFwhm(), 1.1 * 1.2);
    EXPECT_EQ(partner.GetFwhmLinkIndex(), 4);
    EXPECT_EQ(partner.GetFwhmLinkValue(), 1.2);
    // The RSF stays on the component that stands for the entry's own line; the other gets 0. In
    // the next case the entry is the weaker line, so the 0.8 moves to the partner.
    EXPECT_EQ(main.GetRsf(), 0.8);
    EXPECT_EQ(partner.GetRsf(), 0.0);
    EXPECT_EQ(partner.GetName(), "Si 2p1/2");

    // The weaker line without a definition: the pair 0.5 eV apart, split by
    // the subshell ratio; the main component takes the stronger line's name.
    main = Peak(1387.3, 90.0, 1.1);
    partner = Peak(1300.0, 5.0, 3.0);
    main.SetParameter(CComponent::PARAM_RSF, 0.8, 0.0);
    ASSERT_TRUE(SiLine("2p1/2").ParseDoublets(&main, &partner, 2));
    EXPECT_DOUBLE_EQ(partner.GetPosition(), 1386.8);
    // An index of -1 means no link. Without a definition the partner is placed once, at 1387.3 -
    // 0.5, and is not tied to the main component's position.
    EXPECT_EQ(partner.GetPositionLinkIndex(), -1);
    EXPECT_DOUBLE_EQ(main.GetArea(), 60.0);
    EXPECT_DOUBLE_EQ(partner.GetArea(), 30.0);
    EXPECT_EQ(partner.GetFwhm(), 1.1);
    EXPECT_EQ(partner.GetFwhmLinkValue(), 1.0);
    EXPECT_EQ(main.GetName(), "Si 2p3/2");
    EXPECT_EQ(main.GetRsf(), 0.0);
    EXPECT_EQ(partner.GetRsf(), 0.8);

    // A kinetic-energy line: positions and areas stay, the names still change.
    CElLibEntry auger = SiLine("3d5/2", "doublet( 0.6 , 0.5 , 1 )");
    // The transition is a d line with a complete definition, so it is the kind that holds back the
    // shift and the division of the area.
    auger.m_kind = 1;
    main = Peak(1387.3, 90.0, 1.1);
    partner = Peak(1300.0, 5.0, 3.0);
    ASSERT_TRUE(auger.ParseDoublets(&main, &partner, 0));
    EXPECT_EQ(partner.GetPosition(), 1300.0);
    EXPECT_EQ(main.GetArea(), 90.0);
    EXPECT_EQ(partner.GetName(), "Si 3d3/2");
}

// Goes through the library's own calls, which take an index position, not an entry number.
// FakeView supplies the transform and the file, and the test adds and removes them to show which
// call depends on which.
TEST(ElLibEntryFill, LibraryPlacesComponentsThroughTheActiveView)
{
    CScopedSettings settings;
    eltest::FakeView view;
    view.transform = eltest::EnergyScale(1486.6);
    CElementLib lib;
    lib.m_entries = {SiLine("2p3/2", "doublet(0.6,0.5,1)"), SiLine("2s")};
    lib.m_entries[1].m_energy = 150.0;
    lib.BuildIndex("Al", &*view.transform);
    ASSERT_EQ(lib.GetIndexCount(), 2);
    // The index is sorted by kinetic energy: 2s lies at 1486.6 - 150 = 1336.6 and 2p3/2 at 1486.6
    // - 99.3 = 1387.3. The first entry of the library is therefore at index position 1.
    const int p2p = 1;  // higher kinetic energy
    ASSERT_EQ(lib.GetEntryIndex(p2p), 0);

    CComponent c = Peak(1387.3, 100.0, 2.4);
    EXPECT_FALSE(lib.SetComponentFromEntry(p2p, &c, true, true)) << "no active file";
    EXPECT_FALSE(lib.IndexedEntryHasDoublet(p2p));
    view.file.emplace();
    // With an unknown angle the RSF values below are pure doublet shares.
    view.file->SetSourceAnalyserAngle(1e37);
    EXPECT_FALSE(lib.SetComponentFromEntry(p2p, nullptr, true, true));
    EXPECT_FALSE(lib.SetComponentFromEntry(2, &c, true, true)) << "no such index position";
    // Still the default name, so none of the failed calls above wrote to the component.
    EXPECT_EQ(c.GetName(), "No Name");
    ASSERT_TRUE(lib.SetComponentFromEntry(p2p, &c, true, false));
    EXPECT_EQ(c.GetName(), "Si 2p3/2");
    EXPECT_EQ(c.GetFwhm(), 1.2);

    EXPECT_TRUE(lib.IndexedEntryHasDoublet(p2p));
    EXPECT_FALSE(lib.IndexedEntryHasDoublet(0));
    CComponent partner;
    ASSERT_TRUE(lib.SetComponentsFromDoublet(p2p, &c, &partner, 0));
    EXPECT_EQ(partner.GetName(), "Si 2p1/2");
    // Replaces the partner's RSF with its share of the entry's RSF, 0.5 / 3, using the angle from
    // the file. It follows the pair set-up, which gives the partner no such share.
    ASSERT_TRUE(lib.SetComponentAtFileEnergy(p2p, &partner, true));
    EXPECT_DOUBLE_EQ(partner.GetRsf(), 0.5 / 3.0);

    CQuantRegion region;
    ASSERT_TRUE(lib.SetRegionFromEntry(p2p, &region));
    EXPECT_EQ(region.GetName(), "Si 2p3/2");
    EXPECT_FALSE(lib.SetRegionFromEntry(-1, &region));
    ASSERT_TRUE(lib.SetRegionAtFileEnergy(p2p, &region, false));
    EXPECT_DOUBLE_EQ(region.GetRSF(), 0.5 / 1.5);

    // Without a transform there is no energy scale to place a line on, so the filling calls fail.
    // The RSF share needs only the file's angle and still succeeds.
    view.transform.reset();
    EXPECT_FALSE(lib.SetComponentsFromDoublet(p2p, &c, &partner, 0)) << "no active tile";
    EXPECT_FALSE(lib.SetRegionFromEntry(p2p, &region));
    EXPECT_TRUE(lib.SetComponentAtFileEnergy(p2p, &partner, false)) << "needs only the file";
}

}  // namespace
