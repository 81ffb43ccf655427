// ToF-SIMS mass calibration: storage of the coefficients and points, the
// square-root and quadratic fits against numpy (tests/tools/tof_reference.py)
// and the refusals that leave the block's calibration as it was.
#include "elements/ElementLib.h"
#include "elements/IsotopeMassTable.h"
#include "platform/DesktopReporter.h"
#include "platform/StringUtil.h"
#include "platform/headless/HeadlessDesktop.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"
#include "sims/BlockToFCalibration.h"
#include "vamas/VamasBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vamas/VamasTestSupport.h"

namespace {

// A SIMS time-bin spectrum of `n` channels.
CVamasBlock ToFBlock(int n = 20000)
{
    CVamasBlock b;
    b.SetTechnique(kTechniqueSIMS);
    // The label must be exactly "Time Bin" for the spectrum to count as a time-bin one. Channel i
    // lies at bin i, and the default 20000 channels reach past the largest calibration time of
    // about 18671.
    b.SetAbscissaLabel("Time Bin");
    vamas_test::FillBlock(b, std::vector<double>(static_cast<std::size_t>(n), 1.0), 0.0, 1.0);
    return b;
}

// A count above 1 means that a repeated calibration appended a parameter instead of overwriting
// the one already there.
int CountParameters(const CVamasBlock& b, const std::string& label)
{
    int count = 0;
    for (const std::string& l : b.m_additional_labels)
        count += l == label ? 1 : 0;
    return count;
}

// The tolerance is scaled by the magnitude because beta is negative, and a negative tolerance
// could not be met. An expected value of 0 would demand exact equality.
void ExpectRelative(double value, double expected, double tolerance, const char* what)
{
    EXPECT_NEAR(value, expected, std::fabs(expected) * tolerance) << what;
}

// From tests/tools/tof_reference.py: t = 1234.5 + 2100.25 sqrt(m), moved a little.
const std::vector<double> kMasses{1.007825, 12.0, 22.98977, 38.96371, 55.9349, 68.9256};
const std::vector<double> kTimes{3343.25121575982,   8509.77941719307,   11304.804883484776,
                                 14344.203296283396, 16942.343788106875, 18671.1285688549};
// The order is alpha, beta, gamma of mass = alpha t^2 + beta t + gamma. The two-term law is a
// perfect square, so its gamma equals beta^2 / (4 alpha), about 0.34557. The three-term fit leaves
// gamma free and gives 0.34428, where that formula would give 0.34512.
constexpr double kTwoTerm[3] = {2.2670761391802862e-07, -0.0005597986986741248, 0.3455713039599889};
constexpr double kThreeTerm[3] = {2.2668766294327917e-07, -0.0005594057849922029, 0.34428402130587454};

}  // namespace

TEST(BlockToFCalibration, StoresCoefficientsOnceInTheParametersAndThePointsInOneCommentLine)
{
    CVamasBlock b = ToFBlock(10);
    b.AddCommentLine("first");
    std::string points;
    // The comment line already there is not a points line, so the block still reads as
    // uncalibrated.
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points, "Not Calibrated");

    b.SetToFMassCalibration(1e-6, -2e-3, 1.0);
    b.SetToFMassCalibration(2e-6, -3e-3, 4.0);
    for (const char* label : {"ToF Mass Calibration Alpha", "ToF Mass Calibration Beta", "ToF Mass Calibration Gamma"})
        EXPECT_EQ(CountParameters(b, label), 1) << label;
    EXPECT_EQ(b.GetNumberOfAdditionalParameters(), 3);
    EXPECT_EQ(b.m_additional_values, (std::vector<double>{2e-6, -3e-3, 4.0}));
    EXPECT_EQ(b.m_additional_units[0], kUnitsDimensionless);
    // At bin 1000 the mass is 2 - 3 + 4 = 3, and the slope, 2 alpha t + beta, is 0.001.
    EXPECT_EQ(b.TimeBinToMass(1000.0), 2e-6 * 1e6 - 3.0 + 4.0);
    EXPECT_EQ(b.MassCalibrationSlope(1000.0), 4e-3 - 3e-3);
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 1);

    // The text goes straight after the "ToF Mass Calib Points:" prefix, so a list of points brings
    // its own leading space, while "None" follows the colon directly.
    b.SetToFMassCalibrationPoints(" [M: 12, C ]");
    EXPECT_EQ(b.GetNumberOfCommentLines(), 2) << "a new last line";
    b.SetToFMassCalibrationPoints("None");
    EXPECT_EQ(b.GetNumberOfCommentLines(), 2) << "replaced in place";
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points, "ToF Mass Calib Points:None");
    // Text of this length is not cut short but replaced as a whole by a notice.
    b.SetToFMassCalibrationPoints(std::string(20000, 'x'));
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points, "ToF Mass Calib Points: Too Many");

    // gamma exactly 0, or a label in another case: not a calibrated spectrum.
    b.SetToFMassCalibration(2e-6, -3e-3, 0.0);
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 0);
    // Gamma goes back to 4 so that only the label can cause the next refusal.
    b.SetToFMassCalibration(2e-6, -3e-3, 4.0);
    b.SetAbscissaLabel("time bin");
    EXPECT_EQ(b.IsToFTimeBinSpectrum(), 0);
}

TEST(BlockToFCalibration, PointFitsAgreeWithNumpyPolyfit)
{
    for (int three_term : {0, 1}) {
        CVamasBlock b = ToFBlock();
        ASSERT_EQ(CalibrateToFMassFromPoints(b, three_term, 0, kMasses, kTimes, nullptr), 1);
        const double* want = three_term ? kThreeTerm : kTwoTerm;
        ExpectRelative(b.m_tof_alpha, want[0], 1e-9, "alpha");
        ExpectRelative(b.m_tof_beta, want[1], 1e-9, "beta");
        ExpectRelative(b.m_tof_gamma, want[2], 1e-9, "gamma");
        // The inverse lands within a time bin of every point (they sit at
        // most 0.3 bins off the law).
        for (std::size_t i = 0; i < kMasses.size(); ++i)
            EXPECT_NEAR(b.MassToTimeBin(kMasses[i]), kTimes[i], 1.0) << kMasses[i];
        // Here each entry shows the time after the mass, both in six significant digits, so
        // 8509.77941719307 appears as 8509.78. Calling rfind with position 0 tests for a prefix.
        std::string points;
        b.GetToFMassCalibrationPoints(points);
        EXPECT_EQ(points.rfind("ToF Mass Calib Points: [M: 1.00782, 3343.25 ] [M: 12, 8509.78 ]", 0), 0u) << points;
    }
}

TEST(BlockToFCalibration, RegionFitUsesFormulaMassesAndLeftMarkers)
{
    CScopedSettings settings;  // the regions take the quantification settings
    CIsotopeMassTable table;
    const std::vector<std::string> names{"H", "C", "Na", "K"};
    CVamasBlock b = ToFBlock();
    std::vector<double> masses;
    for (const std::string& name : names) {
        const double m = table.GetFormulaMass(name, nullptr);
        ASSERT_GT(m, 0.0) << name;
        masses.push_back(m);
        CQuantRegion r;
        r.SetName(name);
        r.m_left_marker = 100.0 + 2000.0 * std::sqrt(m);  // t0 100, C = 1 / 2000^2
        b.AddRegion(r);
    }
    ASSERT_EQ(CalibrateToFMassFromRegions(b, 0), 1);
    // Expanding m = C (t - t0)^2 gives C t^2 - 2 C t0 t + C t0^2, so the coefficients are 2.5e-7,
    // -5e-5 and 0.0025.
    ExpectRelative(b.m_tof_alpha, 1.0 / 4e6, 1e-9, "C");
    ExpectRelative(b.m_tof_beta, -2.0 * 100.0 / 4e6, 1e-9, "-2 C t0");
    ExpectRelative(b.m_tof_gamma, 100.0 * 100.0 / 4e6, 1e-9, "C t0^2");
    std::string points;
    b.GetToFMassCalibrationPoints(points);
    std::string expected = "ToF Mass Calib Points:";
    // A fit from regions lists the region name after the mass, in region order, and not the time
    // as the fit from bare points does.
    for (std::size_t i = 0; i < names.size(); ++i)
        expected += qx::Format(" [M: %lg, ", masses[i]) + names[i] + " ]";
    EXPECT_EQ(points, expected);

    // The quadratic law through exact points gives the same map.
    ASSERT_EQ(CalibrateToFMassFromRegions(b, 1), 1);
    for (double m : masses)
        EXPECT_NEAR(b.TimeBinToMass(100.0 + 2000.0 * std::sqrt(m)), m, 1e-9 * m);
}

// Ion names written compactly (C2H3) calibrate as their expressions do; the
// points line keeps the names as the regions give them.
TEST(BlockToFCalibration, RegionNamesMayBeCompactFormulas)
{
    CScopedSettings settings;
    CIsotopeMassTable table;
    struct Case {
        const char* name;
        const char* expression;
    };
    const Case cases[] = {{"CH3", "C + H * 3"}, {"C2H3", "C * 2 + H * 3"}, {"C3H5", "C * 3 + H * 5"},
                          {"C * 4 + H * 7", "C * 4 + H * 7"}};
    CVamasBlock b = ToFBlock();
    std::string expected = "ToF Mass Calib Points:";
    for (const Case& c : cases) {
        // The marker is placed from the spelled-out expression, while the region carries the
        // compact name. Reading C2H3 as anything but about 27.02 would move that point off the
        // law, and alpha would miss its tolerance.
        const double m = table.GetFormulaMass(c.expression, nullptr);
        ASSERT_GT(m, 0.0) << c.expression;
        CQuantRegion r;
        r.SetName(c.name);
        r.m_left_marker = 100.0 + 2000.0 * std::sqrt(m);
        b.AddRegion(r);
        expected += qx::Format(" [M: %lg, ", m) + c.name + " ]";
    }
    ASSERT_EQ(CalibrateToFMassFromRegions(b, 0), 1);
    ExpectRelative(b.m_tof_alpha, 1.0 / 4e6, 1e-9, "C");
    std::string points;
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points, expected);
}

TEST(BlockToFCalibration, RefusedFitsKeepTheCoefficientsAndWriteNone)
{
    struct Case {
        const char* what;
        std::vector<double> masses, times;
        int three_term;
    };
    // The two falling points ask for the three-term law, but two points leave only the square-root
    // law, which needs times that rise with the mass.
    const Case cases[] = {
        {"one point", {12.0}, {8000.0}, 0},
        {"lengths differ", {12.0, 13.0}, {8000.0}, 0},
        {"zero mass", {0.0, 13.0, 14.0}, {0.0, 8000.0, 8100.0}, 0},
        {"negative mass", {-1.0, 13.0, 14.0}, {100.0, 8000.0, 8100.0}, 1},
        {"times falling with mass, two points", {12.0, 13.0}, {8100.0, 8000.0}, 1},
        {"500 points", std::vector<double>(500, 12.0), std::vector<double>(500, 8000.0), 0},
        // The quadratic law's squares overflow: its solve fails, which must
        // neither store zeros nor report success.
        {"quadratic solve fails", {12.0, 13.0, 14.0}, {1e200, 2e200, 3e200}, 1},
    };
    for (const Case& c : cases) {
        CVamasBlock b = ToFBlock();
        // Starting from a known calibration shows that a refusal leaves the coefficients alone.
        // The points line is rewritten all the same: it says "None" even though the old law still
        // applies.
        b.SetToFMassCalibration(1e-6, -2e-3, 1.0);
        EXPECT_EQ(CalibrateToFMassFromPoints(b, c.three_term, 0, c.masses, c.times, nullptr), 0) << c.what;
        EXPECT_EQ(b.m_tof_alpha, 1e-6) << c.what;
        EXPECT_EQ(b.m_tof_beta, -2e-3) << c.what;
        EXPECT_EQ(b.m_tof_gamma, 1.0) << c.what;
        std::string points;
        b.GetToFMassCalibrationPoints(points);
        EXPECT_EQ(points, "ToF Mass Calib Points:None") << c.what;
    }

    // Three points whose square-root fit falls: the quadratic law takes over.
    CVamasBlock falling = ToFBlock();
    // These points lie on a straight line, one mass unit per -500 bins, so the quadratic law comes
    // out with a slope of about -0.002 at bin 8500.
    EXPECT_EQ(CalibrateToFMassFromPoints(falling, 0, 0, {12.0, 13.0, 14.0}, {9000.0, 8500.0, 8000.0}, nullptr), 1);
    EXPECT_LT(falling.MassCalibrationSlope(8500.0), 0.0);

    // Non-SIMS blocks and a region that is no formula.
    CVamasBlock xps;
    EXPECT_EQ(CalibrateToFMassFromPoints(xps, 0, 0, kMasses, kTimes, nullptr), 0);
    // Unlike the refused SIMS fits above, a block of another technique does not even get the
    // "None" line.
    EXPECT_EQ(xps.GetNumberOfCommentLines(), 0) << "nothing touched";
    CVamasBlock regions = ToFBlock();
    CQuantRegion r;
    r.SetName("C");
    regions.AddRegion(r);
    EXPECT_EQ(CalibrateToFMassFromRegions(regions, 0), 0) << "one region";
    r.SetName("not a formula (");
    regions.AddRegion(r);
    EXPECT_EQ(CalibrateToFMassFromRegions(regions, 0), 0);
    EXPECT_EQ(regions.m_tof_alpha, 0.0);

    // A spectrum without values.
    CVamasBlock empty;
    // The technique is set and the same points fitted well earlier, so neither of these is what
    // refuses the fit.
    empty.SetTechnique(kTechniqueSIMS);
    EXPECT_EQ(CalibrateToFMassFromPoints(empty, 0, 0, kMasses, kTimes, nullptr), 0);
}

TEST(BlockToFCalibration, LibraryPointsAndTheThreePointAdjustment)
{
    qx::CHeadlessDesktopScope desktop;
    CElementLib lib;
    // In these entries the energy field holds the mass and the FWHM field the time bin. A time of
    // -1 stands for a line without a marked position, which the fit skips.
    auto line = [](const std::string& name, double mass, double time) {
        CElLibEntry e;
        e.m_name = name;
        e.m_element = name;
        e.m_energy = mass;
        e.m_fwhm = time;
        return e;
    };
    lib.m_entries = {line("C+", kMasses[1], kTimes[1]), line("Unmarked", 40.0, -1.0),
                     line("Na+", kMasses[2], kTimes[2])};

    // Two marked lines with the three-term flag: the square-root law.
    CVamasBlock b = ToFBlock();
    // Three terms need three points, so two marked lines fall back to the square-root law. Two
    // points fix its two unknowns exactly, hence the tight 1e-9 on both masses.
    ASSERT_EQ(CalibrateToFMassFromLibrary(b, 1, &lib), 1);
    EXPECT_NEAR(b.TimeBinToMass(kTimes[1]), kMasses[1], 1e-9);
    EXPECT_NEAR(b.TimeBinToMass(kTimes[2]), kMasses[2], 1e-9);
    std::string points;
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points, "ToF Mass Calib Points: [M: 12, C+ ] [M: 22.9898, Na+ ]");

    // The unmarked line does not count towards the three points needed, so only two remain and the
    // refusal is reported as a message.
    EXPECT_EQ(AdjustToFMassCalibration(b, &lib, qx::DesktopReporter()), 0);
    ASSERT_EQ(desktop->Messages().size(), 1u);
    EXPECT_EQ(desktop->Messages()[0], "Adjustment requires at least three calibration points");

    lib.m_entries.push_back(line("K+", kMasses[3], kTimes[3]));
    lib.m_entries.push_back(line("Fe+", kMasses[4], kTimes[4]));
    ASSERT_EQ(AdjustToFMassCalibration(b, &lib, qx::DesktopReporter()), 1);
    // Indices 1 to 4 are the masses present in the library; the first and last of kMasses were not
    // added to it.
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(b.MassToTimeBin(kMasses[i]), kTimes[i], 1.0);

    // Without a library there are no points: refused, the coefficients kept.
    const double alpha = b.m_tof_alpha;
    EXPECT_EQ(CalibrateToFMassFromLibrary(b, 0, nullptr), 0);
    EXPECT_EQ(b.m_tof_alpha, alpha);
    b.GetToFMassCalibrationPoints(points);
    EXPECT_EQ(points, "ToF Mass Calib Points:None");
}
