/*
 * Checks how elements are recognised in a synthetic survey scan and how quantification regions are
 * then created for them. The survey tests share one fixture: MakeSurvey writes Gaussian peaks into
 * the block and builds the matching peak regions. The block, the libraries and those regions then
 * go to the functions under test, whose results are read from the return value, the block's
 * element markers, its region list and the captured desktop messages. MakeSurvey leaves markers
 * and block regions alone, so a test that runs twice clears the markers itself. The last test
 * inserts spanning regions into small blocks of its own.
 */
#include "support/TestPaths.h"
#include "../quant/RegionTestSupport.h"
#include "geometry/BlockTransform.h"
#include "elements/ElementTestSupport.h"
#include "elements/ElementLib.h"
#include "elements/ElementLibraries.h"
#include "elements/blocks/BlockIdentify.h"
#include "platform/DesktopReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Source photon energy in eV. A line of binding energy B is placed at kinetic energy kAl - B, so
// carbon at 283.8 lies at 1202.8.
constexpr double kAl = 1486.6;

// One synthetic line. The height is counted above the flat background, so a height of 1000 gives a
// maximum near 1100 counts.
struct VamasBlockIdentifyPeak {
    double binding;  // eV
    double height;
};

// An Al survey on the kinetic-energy scale, binding energies 0 to 1100 eV,
// on a flat background of 100 with Gaussian peaks of FWHM 1.5 eV; the
// background estimate is that flat level.
class SurveyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Library texts are read through the active tile's transform.
        m_view.transform = eltest::EnergyScale(kAl);
        // The transform has to be in place before this call, because the line positions read here
        // depend on it.
        eltest::LoadInstalledLibraries(kAl, m_main, m_cross_section, m_quant, m_libraries);
    }

    // Peaks in the data; peak regions only for those listed in `found`
    // (all of them when empty).
    void MakeSurvey(const std::vector<VamasBlockIdentifyPeak>& peaks, const std::vector<double>& found = {})
    {
        const int n = 2201;
        m_block.SetSourceEnergy(kAl);
        m_block.SetAnalysisSourceLabel("Al");
        m_block.SetNumberOfCorrespondingVariables(1);
        m_block.InitialiseOrdinates(n);
        // The scan starts at 386.6 eV, and 2200 steps of 0.5 eV bring its last point to 1486.6,
        // which is binding energy 0.
        m_block.SetAbscissaStart(kAl - 1100.0);
        m_block.SetAbscissaIncrement(0.5);
        int count = 0;
        double* y = nullptr;
        // The pointer leads into the block's own storage, so the loop below fills the scan in
        // place. The ordinates must already have been initialised to n points.
        m_block.GetOrdinateArray(0, count, y);
        // A Gaussian's FWHM is 2.3548 times its sigma, which makes sigma about 0.637 eV here.
        const double sigma = 1.5 / 2.3548;
        for (int i = 0; i < n; ++i) {
            const double ke = kAl - 1100.0 + 0.5 * i;
            y[i] = 100.0;
            for (const VamasBlockIdentifyPeak& p : peaks)
                y[i] += p.height * std::exp(-0.5 * std::pow((ke - (kAl - p.binding)) / sigma, 2));
        }
        // One background value per data point. Each call installs a new estimate, so a test that
        // wants none must reset it after MakeSurvey.
        m_block.m_background = std::make_unique<std::vector<double>>(n, 100.0);
        m_peaks.clear();
        for (const VamasBlockIdentifyPeak& p : peaks) {
            // The comparison is exact, so `found` must repeat the binding energy with the same
            // literal as in `peaks`. A skipped peak is still present in the data and lacks just
            // its region.
            if (!found.empty() && std::find(found.begin(), found.end(), p.binding) == found.end())
                continue;
            CQuantRegion region(22);
            const double ke = kAl - p.binding;
            region.SetParameter(CQuantRegion::PARAM_START, ke - 4.0);
            region.SetParameter(CQuantRegion::PARAM_END, ke + 4.0);
            region.m_position = ke;
            // Area of a Gaussian from height and FWHM: height * FWHM * 1.0645. A peak of height
            // 1000 gets 1596.75. Position and area are set by hand, as no calculation is run on
            // these regions.
            region.m_raw_area = p.height * 1.5 * 1.0645;
            m_peaks.push_back(region);
        }
    }

    qx::CHeadlessDesktopScope m_desktop;
    eltest::FakeView m_view;
    // Region areas read the quantification settings.
    CSettings m_settings;
    // Takes the address of m_settings, so it must be declared after it. Members are destroyed in
    // reverse order, which removes the installation before the settings object goes.
    CSettingsInstall m_settings_install{&m_settings};
    CElementLib m_main;
    CElementLib m_cross_section;
    CElementLib m_quant;
    CElementLibraries m_libraries;
    CVamasBlock m_block;
    std::vector<CQuantRegion> m_peaks;
};

TEST_F(SurveyTest, CarbonAndOxygenOnly)
{
    MakeSurvey({{283.8, 1000.0}, {532.0, 2900.0}});
    ASSERT_EQ(IdentifyElements(m_block, m_libraries, 0, m_peaks), 1);
    // Comparing whole vectors makes the order of the markers part of the expected result and rules
    // out extra elements.
    EXPECT_EQ(m_block.m_element_markers, (std::vector<std::string>{"O", "C"}));
    EXPECT_TRUE(m_desktop->Messages().empty());
}

TEST_F(SurveyTest, StrongLinesOutsideThePeaksRejectAnElement)
{
    // Silver: 3d5/2 368.3... with the six strong lines of the library.
    const std::vector<VamasBlockIdentifyPeak> silver = {{366.7, 3000.0}, {372.8, 2100.0}, {571.4, 2300.0}, {602.4, 1200.0},
                                      {55.9, 400.0}};
    MakeSurvey(silver);
    ASSERT_EQ(IdentifyElements(m_block, m_libraries, 0, m_peaks), 1);
    EXPECT_TRUE(m_block.HasElementMarker("Ag")) << "3s, the first line in index order, may lie outside the peaks";

    std::vector<VamasBlockIdentifyPeak> without_partner = silver;
    // Takes out the line at 372.8 eV, leaving the 366.7 line without its doublet partner although
    // the scan covers that energy.
    without_partner.erase(without_partner.begin() + 1);
    // Markers survive from one identification to the next. Without this the "Ag" of the first run
    // would still be there and the last check would fail.
    m_block.m_element_markers.clear();
    MakeSurvey(without_partner);
    IdentifyElements(m_block, m_libraries, 0, m_peaks);
    EXPECT_FALSE(m_block.HasElementMarker("Ag")) << "3d3/2 in the scan but in no peak";
}

TEST_F(SurveyTest, LargePeaksLeftUnexplainedGetTheirCandidatesTested)
{
    // Copper's 2p3/2 found by the peak search, its 2p1/2, 2s and 3p not:
    // rejected at first, marked by the presence of its lines in the data.
    const std::vector<VamasBlockIdentifyPeak> copper = {{931.1, 3000.0}, {951.0, 1550.0}, {1096.1, 1000.0}, {73.6, 400.0}};
    // All four lines are in the data, but m_peaks holds one region, from 551.5 to 559.5 eV kinetic
    // energy. The 951.0 line lies at 535.6, outside it.
    MakeSurvey(copper, {931.1});
    ASSERT_EQ(IdentifyElements(m_block, m_libraries, 0, m_peaks), 1);
    EXPECT_EQ(m_block.m_element_markers, (std::vector<std::string>{"Cu"}));

    // Neon's 1s: its only candidate that fits is never marked.
    m_block.m_element_markers.clear();
    MakeSurvey({{870.1, 3000.0}});
    // The result is 1 although no marker is set, so it is not a count of the elements found.
    ASSERT_EQ(IdentifyElements(m_block, m_libraries, 0, m_peaks), 1);
    EXPECT_TRUE(m_block.m_element_markers.empty());
}

TEST_F(SurveyTest, PresenceOfAnElementsLines)
{
    const std::vector<VamasBlockIdentifyPeak> copper = {{931.1, 3000.0}, {951.0, 1550.0}, {1096.1, 1000.0}, {73.6, 400.0}};
    MakeSurvey(copper, {931.1});
    EXPECT_EQ(ElementLinesPresent(m_block, m_libraries, "Cu", m_peaks, 0), 1);
    MakeSurvey({{931.1, 3000.0}});
    EXPECT_EQ(ElementLinesPresent(m_block, m_libraries, "Cu", m_peaks, 0), 0) << "2p1/2 and 2s missing";
    EXPECT_EQ(ElementLinesPresent(m_block, m_libraries, "Ag", m_peaks, 0), 0) << "no peak holds its strongest line";
    EXPECT_EQ(ElementLinesPresent(m_block, m_libraries, "Xx", m_peaks, 0), 0);
    m_block.m_background.reset();
    MakeSurvey(copper, {931.1});
    // Must follow MakeSurvey, which installs a background. The data and the peak are those that
    // gave 1 at the top of this test, so the background is the one difference.
    m_block.m_background.reset();
    EXPECT_EQ(ElementLinesPresent(m_block, m_libraries, "Cu", m_peaks, 0), 0) << "needs the background estimate";
}

TEST_F(SurveyTest, MarkersSetBeforeStayAndTheFinalRulesApply)
{
    MakeSurvey({{283.8, 1000.0}, {532.0, 2900.0}});
    // Two of these are removed by the final rules although they were set beforehand. The survivor
    // keeps its place at the front, and the newly found elements follow it.
    m_block.m_element_markers = {"Nd", "Be", "Si"};
    IdentifyElements(m_block, m_libraries, 0, m_peaks);
    EXPECT_EQ(m_block.m_element_markers, (std::vector<std::string>{"Si", "O", "C"}))
        << "oxygen removes neodymium, silicon beryllium";
}

TEST_F(SurveyTest, WithoutCrossSectionsNothingIsMarked)
{
    MakeSurvey({{283.8, 1000.0}});
    // The libraries are handed over through m_libraries, so the test relies on that object
    // referring to m_cross_section and not to a copy.
    m_cross_section.RemoveAll();
    m_cross_section.SetReporter(qx::DesktopReporter());
    EXPECT_EQ(IdentifyElements(m_block, m_libraries, 0, m_peaks), 0);
    EXPECT_TRUE(m_block.m_element_markers.empty());
    ASSERT_EQ(m_desktop->Messages().size(), 1u);
    // A result of 0 from rfind with start position 0 means that the message begins with this text.
    // What follows it is left open.
    EXPECT_EQ(m_desktop->Messages()[0].rfind("Please place the file QuorXPS_scofield.lib in ", 0), 0u);
    EXPECT_EQ(IdentifyElements(m_block, m_libraries, 0, {}), 0);
}

}  // namespace

namespace {

TEST_F(SurveyTest, RegionForAnElement)
{
    MakeSurvey({{283.8, 1000.0}, {532.0, 2900.0}});
    EXPECT_EQ(CreateRegionForElement(m_block, m_libraries, "Si", m_peaks, 0), 0) << "no peak and no fallback";
    EXPECT_EQ(m_block.GetNumberOfRegions(), 0);

    // MakeSurvey keeps the order of its list, so m_peaks[0] is the carbon peak, with limits 1198.8
    // and 1206.8 eV.
    ASSERT_EQ(CreateRegionForElement(m_block, m_libraries, "C", m_peaks, 0), 1);
    ASSERT_EQ(m_block.GetNumberOfRegions(), 1);
    const CQuantRegion& carbon = *m_block.GetRegion(0);
    EXPECT_EQ(carbon.GetName(), "C 1s");
    EXPECT_EQ(carbon.GetStart(), m_peaks[0].GetStart()) << "the peak region's limits";
    EXPECT_EQ(carbon.GetEnd(), m_peaks[0].GetEnd());
    EXPECT_EQ(carbon.GetRSF(), 1.0);
    EXPECT_EQ(carbon.GetTag(), "C 1s");
    EXPECT_EQ(carbon.GetBackgroundType(), region_test::DefaultBackgroundType());

    // Silicon has no peak: with the fallback, 10 eV around its 2p line.
    ASSERT_EQ(CreateRegionForElement(m_block, m_libraries, "Si", m_peaks, 1), 1);
    const CQuantRegion& silicon = *m_block.GetRegion(1);
    EXPECT_EQ(silicon.GetName(), "Si 2p");
    // The line at binding energy 98.9 lies at 1387.7 eV, so the fallback limits are 1382.7 and
    // 1392.7.
    EXPECT_NEAR(silicon.GetStart(), kAl - 98.9 - 5.0, 1e-9);
    EXPECT_NEAR(silicon.GetEnd(), kAl - 98.9 + 5.0, 1e-9);
    EXPECT_NEAR(silicon.GetRSF(), 0.8175, 1e-4) << "no active file: the line's own RSF and tag";
    EXPECT_EQ(silicon.GetTag(), "Si 2p");

    // Through the active file the entry fills the region itself.
    m_view.file.emplace();
    m_view.file->SetSourceAnalyserAngle(1e37);
    ASSERT_EQ(CreateRegionForElement(m_block, m_libraries, "O", m_peaks, 0), 1);
    EXPECT_EQ(m_block.GetRegion(2)->GetName(), "O 1s");
    EXPECT_NEAR(m_block.GetRegion(2)->GetUncorrectedRSF(), 2.93, 0.01);
    EXPECT_NEAR(m_block.GetRegion(2)->GetMass(), 15.999, 0.001);
}

TEST_F(SurveyTest, RegionFromTheBlockLabels)
{
    MakeSurvey({{283.8, 1000.0}});
    // These two regions are there to be replaced: after the call the block holds one region, not
    // three.
    m_block.AddRegion(CQuantRegion());
    m_block.AddRegion(CQuantRegion());
    m_block.SetSpeciesLabel(" Survey");
    m_block.SetTransitionLabel("");
    ASSERT_EQ(CreateRegionFromLabel(m_block, &m_main), 1);
    ASSERT_EQ(m_block.GetNumberOfRegions(), 1);
    // The name is the species label, a space and the transition label. The leading space is kept,
    // and the empty transition leaves the joining space at the end.
    EXPECT_EQ(m_block.GetRegion(0)->GetName(), " Survey ");
    // For a survey the region runs from the second point, 387.1 eV, to the last one, 1486.6.
    EXPECT_DOUBLE_EQ(m_block.GetRegion(0)->GetStart(), kAl - 1100.0 + 0.5);
    EXPECT_DOUBLE_EQ(m_block.GetRegion(0)->GetEnd(), kAl);

    // A narrow C 1s scan on a falling background.
    CVamasBlock narrow;
    const int n = 81;
    narrow.SetNumberOfCorrespondingVariables(1);
    narrow.InitialiseOrdinates(n);
    narrow.SetAbscissaStart(1190.0);
    narrow.SetAbscissaIncrement(0.25);
    int count = 0;
    double* y = nullptr;
    narrow.GetOrdinateArray(0, count, y);
    for (int i = 0; i < n; ++i) {
        const double ke = 1190.0 + 0.25 * i;
        // The scan covers 1190 to 1210 eV. The background falls from about 535 to about 468
        // counts, and the peak sits at 1202.8, the position of binding energy 283.8.
        y[i] = 500.0 * std::pow(ke / 1200.0, -8.0) + 3000.0 * std::exp(-0.5 * std::pow((ke - 1202.8) / 0.6, 2));
    }
    narrow.SetSpeciesLabel("C");
    narrow.SetTransitionLabel("1s");
    m_view.file.emplace();
    m_view.file->SetSourceAnalyserAngle(1e37);
    ASSERT_EQ(CreateRegionFromLabel(narrow, &m_main), 1);
    ASSERT_EQ(narrow.GetNumberOfRegions(), 1);
    const CQuantRegion& region = *narrow.GetRegion(0);
    EXPECT_LT(region.GetStart(), 1202.8 - 1.0);
    EXPECT_GT(region.GetEnd(), 1202.8 + 1.0);
    // The limits are found from the data, so they are checked by bounds: around the peak, yet at
    // least three points inside either end, which means 1190.75 to 1209.25.
    EXPECT_GE(region.GetStart(), 1190.0 + 3 * 0.25);
    EXPECT_LE(region.GetEnd(), 1190.0 + (n - 4) * 0.25);
    EXPECT_EQ(region.GetTag(), "C 1s") << "filled from the library line it names";
    EXPECT_GT(region.GetArea(), 0.0) << "background and areas computed";

    CVamasBlock tiny;
    tiny.SetNumberOfCorrespondingVariables(1);
    tiny.InitialiseOrdinates(5);
    tiny.SetSpeciesLabel("Su");
    tiny.SetTransitionLabel("survey");
    EXPECT_EQ(CreateRegionFromLabel(tiny, &m_main), 0) << "a narrow scan of 5 points";
    EXPECT_EQ(tiny.GetNumberOfRegions(), 0);
}

TEST(SpanningRegion, LockOverTheWholeScan)
{
    CVamasBlock b;
    b.SetNumberOfCorrespondingVariables(1);
    b.InitialiseOrdinates(11);
    b.SetAbscissaStart(100.0);
    b.SetAbscissaIncrement(1.0);
    EXPECT_EQ(InsertSpanningRegion(b, "Initial BG", 74), 1);
    ASSERT_EQ(b.GetNumberOfRegions(), 1);
    for (int i = 0; i < 2; ++i)
        b.AddRegion(CQuantRegion(22));
    // The new region goes in at index 0. The three already there, including the spanning one from
    // the first call, move up and are switched to BG_SKIP.
    ASSERT_EQ(InsertSpanningRegion(b, "Initial BG", 74), 1);
    ASSERT_EQ(b.GetNumberOfRegions(), 4);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "Initial BG");
    EXPECT_EQ(b.GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_LOCK);
    // The points run from 100 to 110, and the region leaves out the first and the last of them.
    EXPECT_EQ(b.GetRegion(0)->GetStart(), 101.0);
    EXPECT_EQ(b.GetRegion(0)->GetEnd(), 109.0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(b.GetRegion(i)->GetBackgroundType(), CQuantRegion::BG_SKIP) << i;

    // On a calibrated block it lies on the shifted scan and has moved as far
    // as the other regions: a new calibration moves it by the difference.
    b.SetCalibrationShift(0.5, 1, 0, 0);
    ASSERT_EQ(InsertSpanningRegion(b, "Shifted", 22), 1);
    EXPECT_EQ(b.GetRegion(0)->GetStart(), 101.5);
    EXPECT_EQ(b.GetRegion(0)->GetShift(), 0.5);
    // The region has already moved by 0.5, so it now moves by 0.25, from 101.5 to 101.75. Had that
    // shift not been recorded, the full 0.75 would take it to 102.25.
    b.SetCalibrationShift(0.75, 1, 0, 0);
    EXPECT_EQ(b.GetRegion(0)->GetStart(), 101.75);
    EXPECT_EQ(b.GetRegion(0)->GetEnd(), 109.75);
    // The same on a calibrated block that had no region to copy.
    CVamasBlock bare;
    bare.SetNumberOfCorrespondingVariables(1);
    bare.InitialiseOrdinates(11);
    bare.SetAbscissaStart(100.0);
    bare.SetAbscissaIncrement(1.0);
    bare.SetCalibrationShift(0.5, 1, 0, 0);
    ASSERT_EQ(InsertSpanningRegion(bare, "Shifted", 22), 1);
    bare.SetCalibrationShift(0.75, 1, 0, 0);
    EXPECT_EQ(bare.GetRegion(0)->GetStart(), 101.75);

    // An explicit abscissa, falling: the second and last-but-one values.
    CVamasBlock irregular;
    irregular.SetNumberOfCorrespondingVariables(2);
    irregular.InitialiseOrdinates(4);
    int n = 0;
    double* x = nullptr;
    irregular.GetOrdinateArray(1, n, x);
    const double xs[] = {9.0, 7.0, 4.0, 1.0};
    std::copy(xs, xs + 4, x);
    irregular.SetAbscissaFromVariable(1);
    irregular.SetAbscissaVariableIndex(1);
    ASSERT_EQ(InsertSpanningRegion(irregular, "All", 1), 1);
    // The second value is 7 and the last but one is 4. They are swapped so that the start stays
    // below the end on a falling abscissa.
    EXPECT_EQ(irregular.GetRegion(0)->GetStart(), 4.0);
    EXPECT_EQ(irregular.GetRegion(0)->GetEnd(), 7.0);
    EXPECT_EQ(irregular.GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_LINEAR);
}

}  // namespace
