// Time-bin spectra rebinned to mass: the three forms against numpy
// (tests/tools/tof_reference.py), conservation of counts, the new file's
// blocks, the selection and in-place forms (the latter through each of its
// paths), and refused input.
#include "processing/Processing.h"
#include "processing/RebinMassPaths.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ProcessingTestBlocks.h"

using processing_test::Values;

namespace {

// From tests/tools/tof_reference.py: 40 channels, 25 bins.
const std::vector<double> kRebinMassSummed{7.5,  28.0, 20.5, 26.5, 18.5, 26.5, 23.5, 31.5, 10.5, 32.5, 11.0, 33.5, 22.5,
                                  19.0, 38.5, 19.5, 16.0, 23.5, 36.5, 24.0, 20.5, 28.0, 24.5, 21.0, 28.5};
// These are not the summed bins divided by their channel counts: bin 0 gathers channels 0 and 1, 0
// + 7.5, whose mean would be 3.75, while 22.02 is expected here. The last bin is 0 although its
// sum is 28.5.
const std::vector<double> kRebinMassAveraged{
    22.020689655172415, 23.1981981981982,   21.458333333333336, 16.233695652173914, 26.591503267973856,
    25.28181818181818,  24.41810344827586,  20.350806451612907, 25.359848484848484, 16.42028985507246,
    23.961805555555554, 30.9,               25.415584415584412, 24.784375,          24.198795180722893,
    19.38823529411765,  27.821839080459775, 20.886111111111116, 26.580645161290327, 22.226315789473688,
    29.7319587628866,   25.489898989898993, 21.415841584158418, 28.5,               0.0};
// The two end bins equal the values of channels 0 and 39 themselves, 0 and 9 + 19.5 = 28.5.
const std::vector<double> kRebinMassInterpolated{
    0.0,                29.647669735341765, 26.852734400316063, 28.59085432676158,  18.650391044320124,
    26.31174278569735,  22.096114457496164, 28.87542386597734,  17.565790989525233, 25.053723590765543,
    17.348928383203443, 23.62778881256711,  30.6470368072588,   23.635192935409854, 26.16021528419411,
    24.555859277847592, 20.801771500299147, 26.08448346675799,  20.724899614791802, 24.059272863589378,
    23.129728265823406, 28.819076334992907, 25.742263266294135, 21.494965016956318, 28.5};

// Builds the source spectrum for these tests. Mass follows alpha*t*t + beta*t + gamma, with t the
// abscissa value start + step * channel. The 5 scans and the experimental variable 7 differ from
// what the three-form file is given (1 scan, variables 1 to 3), so a test can tell a value kept
// from the source from one written by the rebinning.
CVamasBlock RebinMassTestTimeBinBlock(int n, double alpha, double beta, double gamma, double start = 0.0, double step = 1.0)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    // Each value is a multiple of 0.5, so sums of them are exact in a double in whatever order
    // they are added. The exact comparisons of the summed form depend on this.
    for (int c = 0; c < n; ++c)
        y[static_cast<std::size_t>(c)] = (7 * c) % 11 + 0.5 * c;
    CVamasBlock b;
    processing_test::MakeBlock(b, y, start, step);
    b.SetTechnique(kTechniqueSIMS);
    b.SetAbscissaLabel("Time Bin");
    b.SetNumberOfScans(5);
    b.SetToFMassCalibration(alpha, beta, gamma);
    b.SetToFMassCalibrationPoints(" [M: 12, C ]");
    b.SetExperimentalVariableValue(7.0);
    return b;
}

void RebinMassTestExpectClose(const std::vector<double>& got, const std::vector<double>& want, const char* what)
{
    // A failed ASSERT returns from this helper, not from the calling test; it keeps the loop below
    // from indexing past the end of got.
    ASSERT_EQ(got.size(), want.size()) << what;
    // The tolerance scales with the expected value but does not fall below 1e-12, so bins expected
    // to be 0 still have some room.
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12 * (1.0 + std::fabs(want[i]))) << what << " bin " << i;
}

double RebinMassTestSum(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// The in-place sums capped at one path while it lives.
class RebinMassTestPath {
public:
    // The value CapSumPath returns is kept and passed back by the destructor, so a test that
    // leaves early through a failed ASSERT does not leave its cap in force for later tests.
    explicit RebinMassTestPath(rebin_mass::SumPath path) : m_before(rebin_mass::CapSumPath(path)) {}
    ~RebinMassTestPath() { rebin_mass::CapSumPath(m_before); }
    // A copy would put the earlier cap back a second time, possibly while another object's cap is
    // in force.
    RebinMassTestPath(const RebinMassTestPath&) = delete;
    RebinMassTestPath& operator=(const RebinMassTestPath&) = delete;

private:
    rebin_mass::SumPath m_before;
};

// Widest vectors first. On a processor without the wider instructions a capped run may take a
// narrower path, so the name in a failure message is the cap and not necessarily the path that
// ran.
const struct {
    rebin_mass::SumPath path;
    const char* name;
} kRebinMassPaths[] = {
    {rebin_mass::SumPath::Avx512, "AVX-512"},
    {rebin_mass::SumPath::Avx2, "AVX2"},
    {rebin_mass::SumPath::Sse2, "SSE2"},
};

}  // namespace

TEST(ProcessingRebinMass, ThreeFormsAgreeWithNumpyInANewFile)
{
    // The new file takes the source file's experiment header (not the defaults).
    CVamasFile file;
    file.GetExperiment().SetExperimentMode(kModeSDP);
    file.GetExperiment().AddCommentLine("ToF run 42");
    const CVamasBlock block = RebinMassTestTimeBinBlock(40, 2e-3, 0.05, 0.5);
    CProcessing engine;
    std::unique_ptr<CVamasFile> made;
    ASSERT_EQ(engine.RebinTimeToMass("run.vms", &file, &block, made, 25), 1);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->GetNumberOfBlocks(), 3);
    EXPECT_EQ(made->GetFileName(), "run_MassCalib");
    EXPECT_EQ(made->GetExperiment().GetExperimentMode(), kModeSDP);
    std::vector<std::string> header;
    made->GetExperiment().GetCommentLines(header);
    EXPECT_EQ(header, std::vector<std::string>{"ToF run 42"});

    RebinMassTestExpectClose(Values(*made->GetBlock(0)), kRebinMassAveraged, "averaged");
    // Bins are centred on the axis points, so a channel goes to the nearest one. With start 0.5
    // and width 0.208 the first boundary is 0.604: channel 1 at 0.552 stays in bin 0, channels 2
    // to 5 (0.608 to 0.8) make bin 1, 4 + 11.5 + 8 + 4.5 = 28.
    EXPECT_EQ(Values(*made->GetBlock(1)), kRebinMassSummed);
    EXPECT_EQ(RebinMassTestSum(Values(*made->GetBlock(1))), RebinMassTestSum(Values(block))) << "every channel lands in a bin";
    RebinMassTestExpectClose(Values(*made->GetBlock(2)), kRebinMassInterpolated, "interpolated");

    const char* kinds[] = {"Average", "Summed", "Interpolated"};
    for (int i = 0; i < 3; ++i) {
        const CVamasBlock& m = *made->GetBlock(i);
        EXPECT_EQ(m.GetAbscissaLabel(), "Mass");
        EXPECT_EQ(m.GetAbscissaUnits(), kUnitsU);
        EXPECT_DOUBLE_EQ(m.GetAbscissaStart(), 0.5);
        // The axis runs from the first channel's mass to the last one's, and n bins span n - 1
        // widths: channel 39 lies at 3.042 + 1.95 + 0.5 = 5.492, and (5.492 - 0.5) / 24 = 0.208.
        EXPECT_DOUBLE_EQ(m.GetAbscissaIncrement(), 0.208);
        EXPECT_EQ(m.GetNumberOfCorrespondingVariables(), 1);
        std::string label, source;
        e_units units;
        m.GetCorrespondingVariable(0, label, units);
        EXPECT_EQ(label, "Intensity");
        EXPECT_EQ(m.GetNumberOfScans(), 1);
        m.GetAnalysisSourceLabel(source);
        EXPECT_EQ(source, "Ion Gun");
        EXPECT_EQ(m.IsToFTimeBinSpectrum(), 0);
        // The abscissa already holds masses, so the source's coefficients must not stay on the new
        // block, where they would convert it a second time.
        EXPECT_EQ(m.TimeBinToMass(3.0), 3.0) << "identity calibration";
        EXPECT_EQ(m.GetExperimentalVariableValueAt(0), i + 1.0);
        std::vector<std::string> lines;
        m.GetCommentLines(lines);
        EXPECT_EQ(lines, (std::vector<std::string>{std::string("Mass Spectrum Rebinned from Time Domain : ") + kinds[i],
                                                   "Calibration Points", "ToF Mass Calib Points: [M: 12, C ]"}));
        EXPECT_EQ(m.GetBlockIndex(), i);
    }

    // A title without an extension; a source without calibration points.
    CVamasBlock plain = RebinMassTestTimeBinBlock(40, 2e-3, 0.05, 0.5);
    // The calibration points are kept as text among the comment lines. Clearing those removes the
    // points while the coefficients stay, so the block still rebins but is reported as not
    // calibrated.
    plain.ClearCommentLines();
    ASSERT_EQ(engine.RebinTimeToMass("run", &file, &plain, made, 25), 1);
    EXPECT_EQ(made->GetFileName(), "run_MassCalib");
    std::vector<std::string> lines;
    made->GetBlock(1)->GetCommentLines(lines);
    EXPECT_EQ(lines.back(), "ToF Mass Calib Points:Not Calibrated");
}

TEST(ProcessingRebinMass, SummedFormsConserveCounts)
{
    // A realistic calibration, many channels per bin and more bins than channels.
    std::mt19937 random(7);
    // The standard leaves the algorithm of this distribution to the library, so the counts can
    // differ between platforms even with a fixed seed. The checks therefore compare totals and
    // name no single value; whole counts keep those totals exact.
    std::poisson_distribution<int> counts(20.0);
    CVamasBlock block = RebinMassTestTimeBinBlock(5000, 1e-6, 2e-4, 0.3, 100.0, 2.0);
    std::vector<double> y(5000);
    for (double& v : y)
        v = counts(random);
    processing_test::SetValues(block, 0, y);
    CVamasFile file;
    CProcessing engine;
    for (int bins : {500, 20000}) {
        std::unique_ptr<CVamasFile> made;
        const CVamasBlock* blocks[] = {&block, &block};
        // The same block is passed twice and the second result is examined, which shows that the
        // selection form makes one summed block per entry. The title loses just its last
        // extension.
        ASSERT_EQ(engine.RebinTimeToMassSelection("a.b.vms", &file, {blocks[0], blocks[1]}, made, bins), 1);
        ASSERT_EQ(made->GetNumberOfBlocks(), 2);
        EXPECT_EQ(made->GetFileName(), "a.b_MassCalib");
        const CVamasBlock& m = *made->GetBlock(1);
        EXPECT_DOUBLE_EQ(RebinMassTestSum(Values(m)), RebinMassTestSum(y)) << bins;
        // At abscissa 100 the mass is 0.01 + 0.02 + 0.3 = 0.33; taking the channel number 0
        // instead would give 0.3.
        EXPECT_DOUBLE_EQ(m.GetAbscissaStart(), block.TimeBinToMass(100.0)) << "abscissa values, not channels";
        EXPECT_EQ(m.GetExperimentalVariableValueAt(0), 7.0) << "the source's value";
        // 5000 channels can fill at most 5000 of the 20000 bins, so at least 15000 stay empty.
        if (bins > 5000) {
            const std::vector<double> v = Values(m);
            EXPECT_GT(std::count(v.begin(), v.end(), 0.0), 0) << "empty bins between filled ones";
        }
    }

    for (const auto& p : kRebinMassPaths) {
        const RebinMassTestPath path(p.path);
        CVamasBlock in_place;
        // Rebinning in place overwrites its input, so each path starts from a fresh copy.
        in_place.CopyFrom(block, file.GetExperiment(), 0, 0, 0, 0);
        ASSERT_EQ(engine.RebinTimeToMassInPlace(&in_place), 1) << p.name;
        EXPECT_DOUBLE_EQ(RebinMassTestSum(Values(in_place)), RebinMassTestSum(y)) << p.name;
    }
    // The caps have been lifted again here, so this run takes whichever path is chosen without
    // them.
    CVamasBlock in_place;
    in_place.CopyFrom(block, file.GetExperiment(), 0, 0, 0, 0);
    ASSERT_EQ(engine.RebinTimeToMassInPlace(&in_place), 1);
    // In place there is no bin count to pass: the spectrum keeps its number of points, and the
    // width below is the mass span divided by 4999.
    EXPECT_EQ(in_place.GetPointsPerOrdinate(), 5000);
    EXPECT_EQ(in_place.GetAbscissaLabel(), "Mass");
    EXPECT_DOUBLE_EQ(in_place.GetAbscissaStart(), block.TimeBinToMass(100.0));
    EXPECT_DOUBLE_EQ(in_place.GetAbscissaIncrement(),
                     (block.TimeBinToMass(100.0 + 2.0 * 4999) - block.TimeBinToMass(100.0)) / 4999);
    EXPECT_EQ(in_place.GetNumberOfScans(), 5) << "kept in place";
    std::vector<std::string> lines;
    in_place.GetCommentLines(lines);
    EXPECT_EQ(lines.size(), 2u) << "one line appended";
    EXPECT_EQ(lines.back(), "Mass Spectrum Rebinned from Time Domain : Summed");
    EXPECT_EQ(in_place.TimeBinToMass(9.0), 9.0);
}

TEST(ProcessingRebinMass, InPlaceSumsEqualTheSelectionFormBitForBit)
{
    // Real-valued channels, so that any change in the order of additions
    // shows. The calibrations give runs of many channels per bin, runs of
    // one to eight, bins left empty, and (a dip of the mass below the first
    // channel's) channels off the axis and bins met again; the channel
    // counts are not multiples of the group sizes.
    const struct {
        // In the second case the mass falls until channel 500, 0.0025 or about six bin widths
        // below its start, and is back at channel 1000, so channels in between lie off the axis
        // and the first bins are met twice. In the last case the width is 0.36 / 6 = 0.06: channel
        // 3 at 0.09 sits on the boundary 1.5, and bin 5 receives nothing.
        int n;
        double alpha, beta, gamma, start, step;
    } cases[] = {
        {50001, 1e-8, -2e-7, 0.5, 0.0, 1.0},
        {40003, 1e-8, -1e-5, 0.5, 0.0, 1.0},
        {30011, 3e-9, 1e-6, 2.0, 100.0, 2.0},
        {1003, 1e-6, 0.0, 0.0, 0.0, 1.0},
        {7, 1e-2, 0.0, 0.0, 0.0, 1.0},  // fewer channels than a group, one on a boundary
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> level(0.0, 100.0);
    CVamasFile file;
    CProcessing engine;
    for (const auto& k : cases) {
        CVamasBlock block = RebinMassTestTimeBinBlock(k.n, k.alpha, k.beta, k.gamma, k.start, k.step);
        std::vector<double> y(static_cast<std::size_t>(k.n));
        for (double& v : y)
            v = level(random);
        processing_test::SetValues(block, 0, y);
        std::unique_ptr<CVamasFile> made;
        // The bin count equals the channel count because that is what the in-place form uses; with
        // another number the two axes would differ and the bins could not be compared.
        ASSERT_EQ(engine.RebinTimeToMassSelection("s", &file, {&block}, made, k.n), 1);
        const std::vector<double> want = Values(*made->GetBlock(0));
        EXPECT_GT(std::count(want.begin(), want.end(), 0.0), 0) << "bins left empty";
        for (const auto& p : kRebinMassPaths) {
            const RebinMassTestPath path(p.path);
            // Narrower paths have greater enumerator values, so "at least" admits the capped path
            // or a narrower one.
            ASSERT_GE(rebin_mass::ChosenSumPath(), p.path) << "never wider than the cap";
            CVamasBlock in_place;
            in_place.CopyFrom(block, file.GetExperiment(), 0, 0, 0, 0);
            ASSERT_EQ(engine.RebinTimeToMassInPlace(&in_place), 1);
            const std::vector<double> got = Values(in_place);
            ASSERT_EQ(got.size(), want.size());
            int differing = 0;
            for (std::size_t i = 0; i < want.size(); ++i) {
                // Comparing bytes also tells 0.0 from -0.0, which == would not. The counter
                // advances on each differing bin, while messages stop after three so that one
                // wrong path does not flood the log.
                if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0 && ++differing <= 3)
                    ADD_FAILURE() << k.n << " channels, " << p.name << ": bin " << i << " holds " << got[i]
                                  << ", not " << want[i];
            }
            EXPECT_EQ(differing, 0) << k.n << " channels, " << p.name;
        }
    }
}

TEST(ProcessingRebinMass, RefusedInputMakesNothingAndChangesNothing)
{
    CVamasFile file;
    CProcessing engine;
    std::unique_ptr<CVamasFile> made;
    const CVamasBlock block = RebinMassTestTimeBinBlock(40, 2e-3, 0.05, 0.5);
    EXPECT_EQ(engine.RebinTimeToMass("t", nullptr, &block, made, 25), 0);
    EXPECT_EQ(engine.RebinTimeToMass("t", &file, nullptr, made, 25), 0);
    // The width divides by the bin count less one, which would be 0 here.
    EXPECT_EQ(engine.RebinTimeToMass("t", &file, &block, made, 1), 0) << "one bin has no width";
    EXPECT_FALSE(made);

    // Every channel at one mass: no mass axis.
    const CVamasBlock flat = RebinMassTestTimeBinBlock(40, 1.0, -39.0, 1.0);
    // The curve gives 1 at channel 0 and 1521 - 1521 + 1 = 1 at channel 39, so the axis from the
    // first to the last mass has no length.
    EXPECT_EQ(engine.RebinTimeToMass("t", &file, &flat, made, 25), 0);
    EXPECT_FALSE(made);

    CVamasBlock unreadable;
    EXPECT_EQ(engine.RebinTimeToMass("t", &file, &unreadable, made, 25), 0) << "no values to read";
    CVamasBlock empty;
    empty.SetNumberOfCorrespondingVariables(1);
    // Success with no file made is a possible outcome, so a caller has to test the pointer as well
    // as the return value.
    EXPECT_EQ(engine.RebinTimeToMass("t", &file, &empty, made, 25), 1) << "no points: nothing to make";
    EXPECT_FALSE(made);

    EXPECT_EQ(engine.RebinTimeToMassSelection("t", &file, {}, made, 25), 0);
    // One null entry refuses the whole selection, even though the block before it could be
    // rebinned.
    EXPECT_EQ(engine.RebinTimeToMassSelection("t", &file, {&block, nullptr}, made, 25), 0);
    EXPECT_FALSE(made);
    ASSERT_EQ(engine.RebinTimeToMassSelection("t", &file, {&block, &empty}, made, 5), 1);
    EXPECT_EQ(made->GetBlock(0)->GetPointsPerOrdinate(), 0) << "five bins or fewer: an empty block";

    CVamasBlock two = RebinMassTestTimeBinBlock(2, 2e-3, 0.05, 0.5);
    // Returns 1 although nothing is converted, so the return value alone does not tell that the
    // abscissa is now mass; the label does.
    EXPECT_EQ(engine.RebinTimeToMassInPlace(&two), 1);
    EXPECT_EQ(two.GetAbscissaLabel(), "Time Bin") << "two points stay";
    CVamasBlock same;
    same.CopyFrom(flat, file.GetExperiment(), 0, 0, 0, 0);
    EXPECT_EQ(engine.RebinTimeToMassInPlace(&same), 0);
    // The refusal must come before the first write, since in place there is no other copy of the
    // counts.
    EXPECT_EQ(Values(same), Values(flat));
    EXPECT_EQ(engine.RebinTimeToMassInPlace(nullptr), 0);
}
