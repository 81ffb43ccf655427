// ToF-SIMS peaks: the peak search and its regions, the automatic
// calibration on a synthetic Poisson spectrum (planted law in
// tests/tools/tof_reference.py), the second-derivative peak model and the
// selected exact-mass lines.
#include "elements/ElementLib.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "sims/BlockToFCalibration.h"
#include "sims/BlockToFModel.h"
#include "sims/BlockToFPeaks.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "vamas/VamasTestSupport.h"

namespace {

CVamasBlock SimsBlock(const std::vector<double>& values, double start = 0.0, double step = 1.0)
{
    CVamasBlock b;
    b.SetTechnique(kTechniqueSIMS);
    b.SetAbscissaLabel("Time Bin");
    vamas_test::FillBlock(b, values, start, step);
    b.SetNumberOfScans(1);
    b.SetSignalCollectionTime(1.0);
    return b;
}

void AddGaussian(std::vector<double>& y, double centre, double sigma, double height)
{
    const int from = std::max(0, static_cast<int>(centre - 8 * sigma));
    const int to = std::min(static_cast<int>(y.size()) - 1, static_cast<int>(centre + 8 * sigma));
    for (int i = from; i <= to; ++i)
        y[static_cast<std::size_t>(i)] += height * std::exp(-0.5 * std::pow((i - centre) / sigma, 2));
}

struct Peaks {
    std::vector<int> centres, lower, upper;
};

}  // namespace

TEST(BlockToFPeaks, FindsPeaksRefinedOnTheFullDataAndDropsTouchingOnes)
{
    Peaks p;
    CVamasBlock tiny = SimsBlock(std::vector<double>(9, 5.0));
    EXPECT_EQ(FindToFPeaks(tiny, 1.0, p.centres, p.lower, p.upper, 0, 0, 21), 0);
    EXPECT_TRUE(p.centres.empty());

    // Two peaks sharing the valley channel 105: the lower one goes, and the
    // arrays end with a triple of three values N.
    std::vector<double> y(200, 0.0);
    const double shape[] = {10, 60, 100, 60, 55, 20, 40, 70, 40, 10};
    std::copy(std::begin(shape), std::end(shape), y.begin() + 100);
    CVamasBlock touching = SimsBlock(y);
    EXPECT_EQ(FindToFPeaks(touching, 5.0, p.centres, p.lower, p.upper, 0, 0, 21), 1);
    EXPECT_EQ(p.centres, (std::vector<int>{102, 200}));
    EXPECT_EQ(p.lower, (std::vector<int>{100, 200}));
    EXPECT_EQ(p.upper, (std::vector<int>{105, 200}));

    // Not binned (14999 channels): the most frequent value, a flat 20, is
    // the baseline, so only the peak stands out.
    std::vector<double> flat(14999, 20.0);
    AddGaussian(flat, 7000.4, 3.0, 500.0);
    CVamasBlock baseline = SimsBlock(flat);
    Peaks q;
    EXPECT_EQ(FindToFPeaks(baseline, 5.0, q.centres, q.lower, q.upper, 0, 0, 21), 1);
    EXPECT_EQ(q.centres[0], 7000);

    // Binned (30000 channels into 15000 bins): found on the bins, refined on
    // the channels. The threshold keeps the tails of the peaks out.
    std::vector<double> wide(30000, 0.0);
    AddGaussian(wide, 12345.0, 4.0, 1000.0);
    AddGaussian(wide, 25000.0, 4.0, 800.0);
    CVamasBlock binned = SimsBlock(wide);
    Peaks r;
    ASSERT_EQ(FindToFPeaks(binned, 300.0, r.centres, r.lower, r.upper, 0, 0, 21), 2);
    EXPECT_EQ(r.centres[0], 12345);
    EXPECT_EQ(r.centres[1], 25000);
    // Half height of a Gaussian of sigma 4 lies 4.71 channels out.
    EXPECT_EQ(r.lower[0], 12340);
    EXPECT_EQ(r.upper[0], 12350);
    EXPECT_EQ(binned.GetNumberOfRegions(), 0) << "no regions unless asked";

    // Binned, the bins keep their baseline: the lower peak stands above
    // twice the threshold only on its baseline of 400 counts a channel.
    std::vector<double> raised(30000, 400.0);
    AddGaussian(raised, 12345.0, 4.0, 1000.0);
    AddGaussian(raised, 25000.0, 4.0, 800.0);
    CVamasBlock on_baseline = SimsBlock(raised);
    Peaks s;
    ASSERT_EQ(FindToFPeaks(on_baseline, 450.0, s.centres, s.lower, s.upper, 0, 0, 21), 2);
    EXPECT_EQ(s.centres, (std::vector<int>{12345, 25000}));
    // Half of 1400 lies 6.2 channels out.
    EXPECT_EQ(s.lower[0], 12338);
    EXPECT_EQ(s.upper[0], 12352);
}

TEST(BlockToFPeaks, RegionsAreNamedByMassOrTimeAndMadeUnique)
{
    std::vector<double> y(4000, 0.0);
    for (double centre : {2790.0, 2810.0, 3500.0})
        AddGaussian(y, centre, 2.0, 100.0);
    struct Case {
        int label_mode;
        int type;
        std::vector<std::string> names;
        int want_type;
    };
    const Case cases[] = {
        {0, 5, {"Pk:028", "Pk:028:1", "Pk:035"}, 21},
        {1, 66, {"Time:28", "Time:28", "Time:35"}, 66},
        {0, 67, {"Pk:028", "Pk:028:1", "Pk:035"}, 67},
    };
    for (const Case& c : cases) {
        CVamasBlock b = SimsBlock(y, 0.0, 0.01);
        Peaks p;
        ASSERT_EQ(FindToFPeaks(b, 5.0, p.centres, p.lower, p.upper, c.label_mode, 1, c.type), 3);
        ASSERT_EQ(b.GetNumberOfRegions(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b.GetRegion(i)->GetName(), c.names[static_cast<std::size_t>(i)]);
            EXPECT_EQ(b.GetRegion(i)->GetBackgroundType(), c.want_type);
            EXPECT_DOUBLE_EQ(b.GetRegion(i)->GetStart(), 0.01 * p.lower[static_cast<std::size_t>(i)]);
            EXPECT_DOUBLE_EQ(b.GetRegion(i)->GetEnd(), 0.01 * p.upper[static_cast<std::size_t>(i)]);
        }
    }

    // A calibrated spectrum in label mode 1: the rounded mass alone.
    CVamasBlock calibrated = SimsBlock(y);
    calibrated.SetToFMassCalibration(1e-4, 0.0, 0.25);  // 2790 -> 778.7, 3500 -> 1225.25
    Peaks p;
    ASSERT_EQ(FindToFPeaks(calibrated, 5.0, p.centres, p.lower, p.upper, 1, 1, 21), 3);
    EXPECT_EQ(calibrated.GetRegion(0)->GetName(), "779");
    EXPECT_EQ(calibrated.GetRegion(2)->GetName(), "1225");

    // 400 peaks make at most 350 regions.
    std::vector<double> many(8100, 0.0);
    for (int k = 0; k < 400; ++k)
        AddGaussian(many, 20.0 + 20.0 * k, 1.5, 100.0);
    CVamasBlock crowded = SimsBlock(many);
    Peaks m;
    EXPECT_EQ(FindToFPeaks(crowded, 5.0, m.centres, m.lower, m.upper, 0, 1, 21), 400);
    EXPECT_EQ(crowded.GetNumberOfRegions(), 350);
}

TEST(BlockToFPeaks, AutomaticCalibrationFindsPlantedPeaksInAPoissonSpectrum)
{
    // Masses 1..30 at t = 1000 sqrt(m), sigma 0.0015 t, on 2 counts.
    std::vector<double> lambda(40000, 2.0);
    for (int m = 1; m <= 30; ++m)
        AddGaussian(lambda, 1000.0 * std::sqrt(m), 0.0015 * 1000.0 * std::sqrt(m), 400.0);
    std::mt19937 random(12345);
    std::vector<double> y(lambda.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = std::poisson_distribution<int>(lambda[i])(random);

    CVamasBlock b = SimsBlock(y);
    ASSERT_EQ(AutoCalibrateToFMass(b), 1);
    for (int m = 1; m <= 30; ++m)
        EXPECT_NEAR(b.TimeBinToMass(1000.0 * std::sqrt(m)), m, 0.1) << m;
    std::string points;
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points.rfind("ToF Mass Calib Points: [M: 2, ", 0), 0u) << points;

    // Not SIMS, or no peaks at all: nothing changes.
    CVamasBlock xps;
    vamas_test::FillBlock(xps, y, 0.0, 1.0);
    EXPECT_EQ(AutoCalibrateToFMass(xps), 0);
    CVamasBlock flat = SimsBlock(std::vector<double>(40000, 0.0));
    EXPECT_EQ(AutoCalibrateToFMass(flat), 0);
    EXPECT_EQ(flat.m_tof_beta, 1.0);
    EXPECT_EQ(flat.GetNumberOfCommentLines(), 0);
}

TEST(BlockToFPeaks, SecondDerivativeModelMakesOneRegionAndAComponentPerPeak)
{
    CScopedSettings settings;  // line shapes read the fit settings
    std::vector<double> y(600, 1.0);
    AddGaussian(y, 200.0, 4.0, 2000.0);
    AddGaussian(y, 400.0, 5.0, 1000.0);
    CVamasBlock b = SimsBlock(y, 10.0, 0.1);
    b.SetBlockIdentifier("run1");
    Peaks p;
    ASSERT_EQ(CreatePeaksFromSecondDerivative(b, 1.0, 5, 2, p.centres, p.lower, p.upper), 1);
    ASSERT_EQ(p.centres.size(), 2u);
    EXPECT_NEAR(p.centres[0], 200, 1);
    EXPECT_NEAR(p.centres[1], 400, 1);
    ASSERT_EQ(b.GetNumberOfRegions(), 1);
    EXPECT_EQ(b.GetRegion(0)->GetName(), "R:run1");
    EXPECT_EQ(b.GetRegion(0)->GetBackgroundType(), CQuantRegion::BG_ZERO);
    EXPECT_DOUBLE_EQ(b.GetRegion(0)->GetStart(), 10.1);
    ASSERT_EQ(b.GetNumberOfComponents(), 2);
    EXPECT_EQ(b.GetComponent(0)->GetName(), "C0030:1: run1");
    EXPECT_EQ(b.GetComponent(0)->GetLineShapeText(), "LA(3,2.6,0)");
    EXPECT_NEAR(b.GetComponent(0)->GetPosition(), 30.0, 0.2) << "fitted onto the peak";
    EXPECT_NEAR(b.GetComponent(1)->GetPosition(), 50.0, 0.2);
    // The starting FWHM is 1.1 times the run's span but at most 0.01, and
    // the fit keeps it within half and twice that.
    for (int i = 0; i < 2; ++i)
        EXPECT_LE(b.GetComponent(i)->GetFwhm(), 0.02) << i;

    // Too few values or no dwell time: 0.
    CVamasBlock tiny = SimsBlock(std::vector<double>(9, 5.0));
    EXPECT_EQ(CreatePeaksFromSecondDerivative(tiny, 1.0, 5, 2, p.centres, p.lower, p.upper), 0);
    CVamasBlock no_dwell = SimsBlock(y);
    no_dwell.SetSignalCollectionTime(0.0);
    EXPECT_EQ(CreatePeaksFromSecondDerivative(no_dwell, 1.0, 5, 2, p.centres, p.lower, p.upper), 0);
}

TEST(BlockToFPeaks, SelectedLibraryLinesAndTheirPositions)
{
    CVamasBlock b = SimsBlock(std::vector<double>(100, 1.0));
    EXPECT_EQ(SelectLibraryLine(b, "C2H3+"), 1);
    EXPECT_EQ(SelectLibraryLine(b, "C2H3+"), 0) << "once only";
    EXPECT_TRUE(IsLibraryLineSelected(b, "C2H3+"));
    EXPECT_FALSE(IsLibraryLineSelected(b, "c2h3+")) << "names compare exactly";
    EXPECT_EQ(DeselectLibraryLine(b, "Na+"), 0);

    std::vector<std::string> names;
    std::vector<double> positions, intensities;
    EXPECT_EQ(GetSelectedLibraryLinePositions(b, nullptr, names, positions, intensities), 0) << "no library";

    CElLibEntry e;
    e.m_name = "C2H3+";
    e.m_element = "C2H3+";
    e.m_energy = 27.0235;
    e.m_fwhm = 4321.0;
    e.m_rsf = 2.5;
    e.m_kind = 1;
    e.m_source = "Any";
    CElementLib lib;
    lib.m_entries = {e};
    lib.BuildIndex("Any", nullptr);
    ASSERT_GE(GetSelectedLibraryLinePositions(b, &lib, names, positions, intensities), 1);
    EXPECT_EQ(names[0], "C2H3+");
    EXPECT_EQ(positions[0], 4321.0) << "uncalibrated time bins: the defined time";
    EXPECT_EQ(intensities[0], 2.5);

    b.SetToFMassCalibration(1e-6, 0.0, 1e-9);
    ASSERT_GE(GetSelectedLibraryLinePositions(b, &lib, names, positions, intensities), 1);
    EXPECT_NEAR(b.TimeBinToMass(positions[0]), 27.0235, 1e-9) << "calibrated: the mass's time bin";

    EXPECT_EQ(DeselectLibraryLine(b, "C2H3+"), 1);
    EXPECT_EQ(b.GetNumberOfSelectedLibraryLines(), 0);
}
