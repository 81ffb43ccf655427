// The processing operations through their history texts, against
// independent values: scipy for the filters (tests/tools/processing_reference.py),
// closed forms and the worked cases of the operations.
#include "processing/Processing.h"

#include "processing/ProcessingTestBlocks.h"
#include "quant/QuantRegion.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using processing_test::MakeBlock;
using processing_test::Originals;
using processing_test::SetValues;
using processing_test::Values;

namespace {

// Twenty-five points whose fractional parts mirror about index 12, the top of the peak at exactly
// 169, on an uneven base. The tests pair it with a step of 0.5, so a filter that forgets to divide
// by the step is off by a factor of two in a first derivative.
const std::vector<double> kSpectrum = {
    1.1253517471925912e-05, 14.000144927888716, 20.00149453385248,  18.012340980408666, 30.081598783507214,
    34.432023947409405,     31.831563888873418, 46.217652402211627, 58.901331540606606, 83.787944117144235,
    119.11803884299546,     144.48393168143699, 169,                164.48393168143699, 137.11803884299547,
    121.78794411714424,     105.90133154060661, 91.217652402211627, 96.831563888873418, 97.432023947409405,
    102.08159878350722,     110.01234098040867, 110.00149453385248, 124.00014492788871, 130.00001125351747};

// Runs one history text on the block, the way a stored processing step is replayed. A new
// CProcessing is built for every call, so consecutive steps in a test meet through the block and
// not through members of the engine.
void ProcessingOperationsApply(CVamasBlock& block, const char* text)
{
    std::string copy = text;
    CProcessing().ApplyHistoryEntry(copy, &block);
}

// Compares element by element with a tolerance that is absolute near zero and relative for large
// values: with 1e-9 a wanted 0 allows 1e-9, a wanted 169 allows 1.7e-7. The text in what names the
// failing case.
void ProcessingOperationsExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                const std::string& what)
{
    // The size check has to be fatal, since the loop indexes got by the length of want. ASSERT
    // leaves only this helper; the calling test goes on with its next statement.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance * (1.0 + std::fabs(want[i]))) << what << " [" << i << "]";
}

TEST(ProcessingFilters, SmoothingAndDerivativesMatchScipy)
{
    // The moving average shows how the ends are handled: the end point is repeated to fill the
    // window. At index 12 the five points sum to 734.204 and give 146.841; at index 24 the sum is
    // 110.00 + 124.00 + 3 * 130.00, which gives 124.80. A change to zero padding or to a shrinking
    // window breaks the first and last entries while the middle still agrees.
    struct Case {
        const char* text;
        std::vector<double> scipy;
    } cases[] = {
        {"Sm SG D(3) P(7) I(2)",
         {6.4104234062519616, 10.802500702069771, 16.528310345598779, 22.362468652873876, 27.107053426018542,
          30.679068424148852, 35.592479774955777, 45.757590177120832, 62.888900754929637, 88.47284352089973,
          118.57380257499521, 144.35474471850659, 158.92579013911111, 157.59510753029795, 142.93434679268231,
          123.75402265922172, 106.79593023338771, 96.743984734943993, 94.606085217132687, 96.790179535260023,
          101.60818721286668, 108.1787951834862, 115.2788772390229, 121.58481362723995, 125.98411955137681}},
        {"Diff SG D(2) P(5)",
         {10.800620047008255, 11.205228546823488, 12.835074222499898, 10.188772457739239, 8.0159643354085439,
          11.632117589794447, 13.885018793800226, 25.156321598240602, 42.428648324635375, 51.349853172167983,
          56.178664896615999, 42.25478725711811, 11.200000000000124, -15.454787257117893, -33.778664896615815,
          -35.549853172167829, -22.22864832463527, -11.556321598240501, -0.28501879380013406, 8.5678824102056446,
          7.7840356645915474, 12.211227542260854, 13.964925777500191, 11.9947714531766, 9.1993799529918441}},
        {"SecondDiff SG D(2) P(7)",
         {6.8658925159060402, 4.9147075873512556, -0.5547514079525131, -9.0201097373941685, 3.347070961859826,
          10.149506652216584, 19.96087726905828, 41.275556033603863, 38.422523203391201, 19.278275974997772,
          -15.397123192783127, -66.027570190960461, -82.146306988168405, -64.456141619531905, -32.682837478497405,
          16.13541883214063, 35.279666060534083, 31.846984605032468, 29.389448697629749, 13.29236379507379,
          6.4899281047170163, 8.2656045483201694, -0.69760855080958351, -7.9424352697915133, -11.705536055522415}},
        {"Sm MA P(5)",
         {6.8003346444587223, 10.402800589836961, 16.419118095834911, 23.305520634613295, 26.871804426810236,
          32.115036000482064, 40.292834112521653, 51.034103179249058, 67.971306158366275, 90.501779716878985,
          115.05824923643665, 136.17476926460273, 146.84078820977297, 147.37476926460272, 139.65824923643663,
          124.10177971687895, 110.57130615836623, 102.63410317924902, 98.692834112521609, 99.515036000482013,
          103.27180442681019, 108.70552063461325, 115.21911809583487, 120.80280058983692, 124.80033464445869}},
        {"Sm GC P(7)",
         {3.1134091227093927, 12.237084102527492, 18.240307230082536, 21.057823024781442, 28.393624903725399,
          32.942308575980377, 35.621091542960812, 46.134717455661651, 61.780577403471511, 86.196563815618646,
          116.94144511791291, 143.8806063816414, 162.12085483353414, 159.0868164707087, 139.62004672700999,
          121.79928595382106, 106.38329954167395, 95.814084877421152, 95.941724121201318, 98.339586437777939,
          102.79090276552296, 108.37922141568436, 113.03423637968115, 122.25649580480913, 128.54682045051933}},
    };
    for (const Case& c : cases) {
        // A fresh block for each case, because a second filter on the same block would start from
        // data already filtered.
        CVamasBlock block;
        MakeBlock(block, kSpectrum, 100.0, 0.5);
        ProcessingOperationsApply(block, c.text);
        ProcessingOperationsExpectNear(Values(block), c.scipy, 1e-9, c.text);
        // Exact equality: the filter writes its result to the values and must leave the kept copy
        // of the input untouched, so that later steps such as the rebin can start from it.
        EXPECT_EQ(Originals(block), kSpectrum) << c.text;
    }
}

TEST(ProcessingFilters, SpecialSmoothers)
{
    // Outliers: a point between one and P/100 Poisson deviations from the mean
    // of its neighbours moves to that mean.
    struct Case {
        const char* text;
        std::vector<double> in, out;
    } cases[] = {
        {"Sm Outlier P ( 50 )", {100, 100, 106, 100, 100}, {100, 100, 100, 100, 100}},
        {"Sm Outlier P ( 50 )", {100, 100, 115, 100, 100}, {100, 107.5, 115, 107.5, 100}},
        {"Sm Outlier P ( 100 )", {100, 100, 106, 100, 100}, {100, 100, 106, 100, 100}},
        // The spike-replacing average takes out a lone spike and keeps the rest.
        {"Sm SA P(3)", {10, 10, 10, 10, 90, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        MakeBlock(block, c.in);
        ProcessingOperationsApply(block, c.text);
        ProcessingOperationsExpectNear(Values(block), c.out, 1e-12, c.text);
    }
}

TEST(ProcessingFilters, PolynomialSmoothingIsTheLeastSquaresPolynomial)
{
    // The fitted values do not depend on the start or step of the abscissa, because a quadratic in
    // the energy is also a quadratic in the point number. The reference list therefore holds for
    // any regular scale; start 100 and step 0.5 only make the powers in the fit larger.
    const std::vector<double> y = {0, 21, 56, 8, 71, 51, 45, 53, 75, 14, 64, 31, 12, 104, 16, 39, 76, 30, 95, 77};
    const std::vector<double> quadratic = {
        26.832467532469082, 29.148530416952781, 31.430644793803594, 33.67881066302175,  35.893028024607474,
        38.073296878560313, 40.219617224880494, 42.331989063568017, 44.410412394622881, 46.454887218045087,
        48.465413533834408, 50.441991341991297, 52.384620642515301, 54.293301435406647, 56.168033720665335,
        58.008817498291364, 59.815652768284963, 61.588539530645448, 63.327477785373276, 65.0324675324689};
    CVamasBlock block;
    MakeBlock(block, y, 100.0, 0.5);
    ProcessingOperationsApply(block, "Sm Poly D (2) ");
    ProcessingOperationsExpectNear(Values(block), quadratic, 1e-10, "numpy.polyfit degree 2");
    EXPECT_EQ(Originals(block), y);

    // An abscissa held in a variable, with the calibration shift: a cubic is
    // reproduced on the irregular points.
    CVamasBlock irregular;
    // Variable 0 carries the data and variable 1 the abscissa, so the fit has to read its x values
    // from the block instead of computing them from start and step.
    irregular.SetNumberOfCorrespondingVariables(2);
    irregular.InitialiseOrdinates(8);
    const std::vector<double> x = {1, 2, 4, 5, 7, 8, 11, 12};
    std::vector<double> cubic;
    // At v = 1 the shifted energy is 1.5 and the value 0.01 * 3.375 - 1.5 + 4 = 2.53375. Eight
    // points against four coefficients leave the fit no residual, so smoothing must hand back its
    // input.
    for (double v : x)
        cubic.push_back(0.01 * (v + 0.5) * (v + 0.5) * (v + 0.5) - (v + 0.5) + 4.0);
    // These nines are only there until the cubic is written over them, after the abscissa and the
    // shift have been set.
    SetValues(irregular, 0, {9, 9, 9, 9, 9, 9, 9, 9});
    SetValues(irregular, 1, x);
    irregular.SetAbscissaFromVariable(1);
    irregular.SetAbscissaVariableIndex(1);
    irregular.SetCalibrationShift(0.5, 0, 0, 0);
    SetValues(irregular, 0, cubic);
    ProcessingOperationsApply(irregular, "Sm Poly D(3)");
    ProcessingOperationsExpectNear(Values(irregular, 0), cubic, 1e-10, "cubic on an irregular abscissa");

    // Too many terms for the points, or 36 terms and more, change nothing.
    for (const char* text : {"Sm Poly D (18)", "Sm Poly D (35)", "Sm Poly D (-1)"}) {
        CVamasBlock refused;
        MakeBlock(refused, y, 100.0, 0.5);
        ProcessingOperationsApply(refused, text);
        EXPECT_EQ(Values(refused), y) << text;
    }
}

TEST(ProcessingFilters, SmoothingNeedsAsManyPointsAsTheWindow)
{
    // The window is 7 points: six points are too few and stay as they are through the three passes
    // asked for, while eight are smoothed.
    CVamasBlock short_block, long_block;
    MakeBlock(short_block, {1, 9, 2, 8, 3, 7});
    MakeBlock(long_block, {1, 9, 2, 8, 3, 7, 4, 6});
    ProcessingOperationsApply(short_block, "Sm SG D ( 2 ) P ( 7 ) I ( 3 )");
    ProcessingOperationsApply(long_block, "Sm SG D ( 2 ) P ( 7 ) I ( 3 )");
    EXPECT_EQ(Values(short_block), (std::vector<double>{1, 9, 2, 8, 3, 7}));
    EXPECT_NE(Values(long_block), (std::vector<double>{1, 9, 2, 8, 3, 7, 4, 6}));
    // No pass changes nothing but keeps the original copy.
    CVamasBlock block;
    MakeBlock(block, {1, 9, 2, 8, 3, 7, 4, 6});
    // The numbers 2, 5 and 0 stand where the text form has D, P and I. Zero passes counts as
    // success and not as a refusal, so the call returns true.
    EXPECT_TRUE(CProcessing().SmoothSavitzkyGolay(&block, 2, 5, 0));
    EXPECT_EQ(Values(block), Originals(block));
}

TEST(ProcessingFilters, IntegralAndAllVariableForms)
{
    CVamasBlock block;
    // The running integral starts at 0 on the first point, and each interval of width 0.5 under a
    // height of 1 adds 0.5; seven intervals reach 3.5.
    MakeBlock(block, std::vector<double>(8, 1.0), 0.0, 0.5);
    ProcessingOperationsApply(block, "Int");
    ProcessingOperationsExpectNear(Values(block), {0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}, 1e-12, "Int");
    CVamasBlock four;
    // Four points are too few for the integral, and the block keeps its data instead of receiving
    // a partial result.
    MakeBlock(four, {1, 1, 1, 1});
    ProcessingOperationsApply(four, "Int");
    EXPECT_EQ(Values(four), (std::vector<double>{1, 1, 1, 1}));

    // The all-variable forms leave the transmission variable alone; on an
    // abscissa held in a variable they differentiate per point and leave it too.
    CVamasBlock two;
    two.SetNumberOfCorrespondingVariables(2);
    two.InitialiseOrdinates(25);
    SetValues(two, 0, kSpectrum);
    SetValues(two, 1, std::vector<double>(25, 3.0));
    two.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    // The index is updated after the label has been given, because the all-variable steps use it
    // to know which variable to pass over.
    two.UpdateTransmissionVariableIndex();
    two.SetAbscissaIncrement(0.5);
    ProcessingOperationsApply(two, "DiffAll SG D ( 2 ) P ( 5 )");
    // The derivative of a constant 3 would be 0, so finding 3 again proves that the variable was
    // passed over and not merely differentiated without effect.
    EXPECT_EQ(Values(two, 1), std::vector<double>(25, 3.0));
    // The five-point quadratic slope at index 12 can be checked by hand: (2 * (137.118 - 119.118)
    // + (164.484 - 144.484)) / 10 = 5.6 per point, and divided by the step of 0.5 this is 11.2.
    EXPECT_NEAR(Values(two, 0)[12], 11.200000000000124, 1e-9);

    CVamasBlock irregular;
    irregular.SetNumberOfCorrespondingVariables(2);
    irregular.InitialiseOrdinates(25);
    SetValues(irregular, 0, kSpectrum);
    std::vector<double> x(25);
    // The same energies as a regular scale from 100 in steps of 0.5, but stored in a variable. The
    // data and spacing match the block above, so a different result comes from the kind of
    // abscissa alone.
    for (int i = 0; i < 25; ++i)
        x[static_cast<std::size_t>(i)] = 100.0 + 0.5 * i;
    SetValues(irregular, 1, x);
    irregular.SetAbscissaFromVariable(1);
    irregular.SetAbscissaVariableIndex(1);
    ProcessingOperationsApply(irregular, "DiffAll SG D ( 2 ) P ( 5 )");
    // Differentiating this variable would turn it into a constant 0.5 per point and destroy the
    // energy scale of the block.
    EXPECT_EQ(Values(irregular, 1), x);
    // The slope here stays at 5.6 per point, since it is not divided by a step when the abscissa
    // comes from a variable.
    EXPECT_NEAR(Values(irregular, 0)[12], 11.200000000000124 * 0.5, 1e-9);  // per point
    ProcessingOperationsApply(irregular, "AllCVSm SG D(2) P(5)");
    EXPECT_EQ(Values(irregular, 1), x);
}

TEST(ProcessingRebin, ResamplesFromTheOriginalChannels)
{
    // A Gaussian on a flat level of 5. The flat ends matter for the whole-channel case: a shift by
    // three pushes three channels of 5 out at one end, and the total holds only if three channels
    // of 5 come in at the other.
    std::vector<double> peak(200, 0.0);
    for (int i = 0; i < 200; ++i)
        peak[static_cast<std::size_t>(i)] = 1000.0 * std::exp(-((i - 100) / 8.0) * ((i - 100) / 8.0)) + 5.0;
    const double total = std::accumulate(peak.begin(), peak.end(), 0.0);
    // The four numbers are two pairs, old energy then new energy. 100 to 101 and 200 to 202 give a
    // gain of (202 - 101) / (200 - 100) = 1.01 and no offset; 100 to 103 and 200 to 203 give a
    // gain of 1 and an offset of 3.
    struct Case {
        const char* text;
        // A negative value marks the case that is checked point by point instead of by its sum.
        double channel_sum;  // what the channel sum becomes
    } cases[] = {
        {"rebin 100 100 200 200", total},   // identity: every count in place
        {"rebin 100 103 200 203", total},   // a whole-channel shift away from the ends keeps every count
        {"rebin 100 101 200 202", -1.0},    // a 1 % stretch, below
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        MakeBlock(block, peak, 0.0, 1.0);
        // Without this step the values and the kept originals would be equal, and the test could
        // not tell which of them the rebin reads.
        ProcessingOperationsApply(block, "Sm SG D(2) P(5)");  // replaced by the rebinned original
        ProcessingOperationsApply(block, c.text);
        const std::vector<double> got = Values(block);
        const double sum = std::accumulate(got.begin(), got.end(), 0.0);
        if (c.channel_sum >= 0.0) {
            EXPECT_NEAR(sum, c.channel_sum, 1e-9) << c.text;
        } else {
            // Point i takes channel floor(i / 1.01): counts per channel are
            // kept and the energy scale is stretched, so the channel sum
            // is not conserved here.
            for (int i = 0; i < 200; ++i) {
                // Point 150 takes channel 148, as 150 / 1.01 is 148.5, and the last point, 199,
                // takes 197. The counts are copied and not interpolated, so they must be exactly
                // equal.
                EXPECT_EQ(got[static_cast<std::size_t>(i)],
                          peak[static_cast<std::size_t>(std::floor(i / 1.01))]);
            }
        }
    }
    // |m2 - m1| of 0 does nothing.
    CVamasBlock block;
    MakeBlock(block, peak);
    // Both reference energies are 100, so a gain would need a division by zero; the step has to
    // leave the block alone.
    ProcessingOperationsApply(block, "rebin 100 200 100 300");
    EXPECT_EQ(Values(block), peak);
    // An abscissa held in a variable is mapped, the data stay.
    CVamasBlock irregular;
    irregular.SetNumberOfCorrespondingVariables(2);
    irregular.InitialiseOrdinates(3);
    SetValues(irregular, 0, {5, 6, 7});
    SetValues(irregular, 1, {100, 150, 200});
    irregular.SetAbscissaFromVariable(1);
    irregular.SetAbscissaVariableIndex(1);
    ProcessingOperationsApply(irregular, "rebin 100 101 200 202");
    // The gain of 1.01 moves 100 to 101, 150 to 151.5 and 200 to 202. With the energies stored
    // point by point no resampling is needed, so the counts stay in their places.
    ProcessingOperationsExpectNear(Values(irregular, 1), {101, 151.5, 202}, 1e-12, "irregular rebin");
    EXPECT_EQ(Values(irregular, 0), (std::vector<double>{5, 6, 7}));
}

TEST(ProcessingCalibration, FindPeakPosition)
{
    CVamasBlock block;
    // Ten points from 100 to 104.5. The two maxima of 9 sit at 101 and 102, and the smaller peak
    // of 5 at 104.
    MakeBlock(block, {1, 2, 9, 3, 9, 2, 1, 0, 5, 1}, 100.0, 0.5);
    CProcessing engine;
    double position = 0.0;
    // The first of two equal maxima wins; the range may come high to low.
    ASSERT_TRUE(engine.FindPeakPosition(&block, 100.0, 102.5, position));
    EXPECT_DOUBLE_EQ(position, 101.0);
    ASSERT_TRUE(engine.FindPeakPosition(&block, 102.5, 100.0, position));
    EXPECT_DOUBLE_EQ(position, 101.0);
    // This range shuts out both nines, so the 5 at 104 wins. Its lower bound of 103.2 falls
    // between two points and is still accepted.
    ASSERT_TRUE(engine.FindPeakPosition(&block, 103.2, 104.5, position));
    EXPECT_DOUBLE_EQ(position, 104.0);
    // A range that leaves the data fails.
    EXPECT_FALSE(engine.FindPeakPosition(&block, 99.0, 102.0, position));
    // A bound of 1e300 cannot be represented as an int channel number, so a change to the range
    // check must keep rejecting it before any such conversion.
    EXPECT_FALSE(engine.FindPeakPosition(&block, 103.0, 1e300, position));
    EXPECT_FALSE(engine.FindPeakPosition(nullptr, 100.0, 101.0, position));
}

// A step so small against the start that the data span no energy: no peak
// is found and the position is left as it was.
TEST(ProcessingCalibration, DataSpanningNoEnergyFindNoPeak)
{
    // Neighbouring doubles near 1000 are about 1.1e-13 apart. Nine steps of 1e-15 add less than
    // half of that, so the first and the last energy are the same number and an energy cannot be
    // turned into a channel by dividing by the span.
    for (const double step : {1e-15, 1e-25}) {
        CVamasBlock block;
        MakeBlock(block, {1, 2, 9, 3, 9, 2, 1, 0, 5, 1}, 1000.0, step);
        CProcessing engine;
        // A value no search could return, so that any write to the output on failure shows up.
        double position = -7.0;
        EXPECT_FALSE(engine.FindPeakPosition(&block, 999.0, 1001.0, position)) << step;
        EXPECT_FALSE(engine.FindCalibrationPeak(&block, 999.0, 1001.0, false, position)) << step;
        EXPECT_EQ(position, -7.0) << step;
    }
}

TEST(ProcessingIntensity, CorrectionsByEnergyAndTransmission)
{
    CScopedSettings settings;
    // KE 100, 200, 400; reference energy 1 without the C 1s option.
    CVamasBlock block;
    block.SetNumberOfCorrespondingVariables(2);
    block.InitialiseOrdinates(3);
    SetValues(block, 0, {10, 20, 40});
    SetValues(block, 1, {2, 4, 0});
    block.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    block.UpdateTransmissionVariableIndex();
    block.SetAbscissaStart(100.0);
    block.SetAbscissaIncrement(100.0);  // 100, 200, 300
    // At 100 the factor is 100^0.5 = 10, giving 10 / 2 * 10 = 50; at 200 it is 20 / 4 * 14.14 =
    // 70.7. The third point has a transmission of 0, so the division is left out there but the
    // energy factor still applies: 40 * 17.32 = 692.8.
    ProcessingOperationsApply(block, "InCalib 0.5 -2");
    ProcessingOperationsExpectNear(Values(block, 0), {10.0 / 2 * 10, 20.0 / 4 * std::sqrt(200.0), 40.0 * std::sqrt(300.0)}, 1e-12,
               "InCalib");  // a transmission of 0 is skipped
    // The correction reads the transmission and must not scale it, or a repeated step would divide
    // by altered values.
    EXPECT_EQ(Values(block, 1), (std::vector<double>{2, 4, 0}));

    // Dividing by the active variable itself does nothing; exponent 0 multiplies by 1.
    CVamasBlock same;
    MakeBlock(same, {3, 4, 5}, 100.0, 100.0);
    ProcessingOperationsApply(same, "InCalib 0 0");
    EXPECT_EQ(Values(same), (std::vector<double>{3, 4, 5}));

    // "KECalib" scales every variable but the transmission variable.
    CVamasBlock ke;
    ke.SetNumberOfCorrespondingVariables(3);
    ke.InitialiseOrdinates(2);
    SetValues(ke, 0, {1, 1});
    SetValues(ke, 1, {2, 2});
    SetValues(ke, 2, {7, 7});
    // The label is in lower case here and capitalised in the blocks around it. Both spellings have
    // to be recognised, or variable 2 would be scaled like the others.
    ke.SetCorrespondingVariable(2, "transmission", kUnitsDimensionless);
    ke.UpdateTransmissionVariableIndex();
    ke.SetAbscissaStart(4.0);
    ke.SetAbscissaIncrement(5.0);  // 4, 9
    // The factors are 4^0.5 = 2 and 9^0.5 = 3, applied alike to variables 0 and 1.
    ProcessingOperationsApply(ke, "KECalib 0.5 ");
    EXPECT_EQ(Values(ke, 0), (std::vector<double>{2, 3}));
    EXPECT_EQ(Values(ke, 1), (std::vector<double>{4, 6}));
    EXPECT_EQ(Values(ke, 2), (std::vector<double>{7, 7}));

    // "EALInCalib" with escape-depth type 0 divides by the transmission only.
    CVamasBlock eal;
    eal.SetNumberOfCorrespondingVariables(2);
    eal.InitialiseOrdinates(2);
    SetValues(eal, 0, {6, 8});
    SetValues(eal, 1, {2, 4});
    eal.SetCorrespondingVariable(1, "Transmission", kUnitsDimensionless);
    eal.UpdateTransmissionVariableIndex();
    eal.SetEscapeDepthType(0);
    eal.SetAbscissaStart(500.0);
    // Escape-depth type 0 contributes a factor of 1 at any energy, which leaves 6 / 2 and 8 / 4.
    ProcessingOperationsApply(eal, "EALInCalib");
    EXPECT_EQ(Values(eal, 0), (std::vector<double>{3, 2}));
    // "KECalib 0" applies only the escape depth: type 1 with exponent 0.5 and
    // reference energy 1 multiplies by sqrt(E).
    CVamasBlock escape;
    // Energies 100 and 400, so the expected factors are 10 and 20.
    MakeBlock(escape, {1, 1}, 100.0, 300.0);
    escape.SetEscapeDepthType(1);
    escape.SetMfpExponent(0.5, 1);
    ProcessingOperationsApply(escape, "KECalib 0 ");
    ProcessingOperationsExpectNear(Values(escape), {10.0, 20.0}, 1e-12, "KECalib 0");
}

TEST(ProcessingIntensity, EscapeDepthRatioAndOverlayerThickness)
{
    // The tests below match this curve with escape-depth type 2, imfp with type 3 and tpp2m with
    // type 5. They are written out here separately so that a slip in the engine's coefficients is
    // not repeated in the expectation.
    auto eal = [](double e) { return 0.65 + 0.007 * std::pow(e, 0.93); };
    auto imfp = [](double e) { return 0.73 + 0.0095 * std::pow(e, 0.872); };
    // TPP-2M for carbon: Nv 4, rho 3.513, M 12.01, Eg 5.4 (published form).
    auto tpp2m = [](double e) {
        // For carbon u is about 1.170 and ep2 about 970.4. The result is in angstrom, which drops
        // out of the ratios tested below; at 1000 eV it comes to about 28.2.
        const double u = 4 * 3.513 / 12.01, ep2 = 829.4 * u;
        const double beta = -0.1 + 0.944 / std::sqrt(ep2 + 5.4 * 5.4) + 0.069 * std::pow(3.513, 0.1);
        const double gamma = 0.191 / std::sqrt(3.513);
        return e / (ep2 * (beta * std::log(gamma * e) - (1.97 - 0.91 * u) / e + (53.4 - 20.8 * u) / (e * e)));
    };
    // The arguments are first energy, type, second energy and a parameter whose meaning follows
    // the type: an exponent for type 1, a thickness for types 4 and 6. Equal energies give exactly
    // 1.
    EXPECT_DOUBLE_EQ(CProcessing::EscapeDepthRatio(1000, 2, 1000, 0.3), 1.0);
    // Type 1 is the first energy over the second, raised to the exponent: (1000 / 500)^0.5. Types
    // 2, 3 and 5 below put the value at the second energy on top, so the direction cannot be
    // carried over from one to the other.
    EXPECT_NEAR(CProcessing::EscapeDepthRatio(1000, 1, 500, 0.5), std::sqrt(2.0), 1e-15);
    EXPECT_EQ(CProcessing::EscapeDepthRatio(1000, 1, 500, 0.0), 1.0);
    // With no thickness both 1 - exp(-t / l) terms vanish and the ratio would be 0 / 0; the result
    // is defined as 0.
    EXPECT_EQ(CProcessing::EscapeDepthRatio(800, 6, 1200, 0.0), 0.0);
    EXPECT_EQ(CProcessing::EscapeDepthRatio(800, 0, 1200, 2.0), 1.0);
    // A type that is not known behaves like type 0 and gives the neutral factor 1.
    EXPECT_EQ(CProcessing::EscapeDepthRatio(800, 9, 1200, 2.0), 1.0);
    EXPECT_NEAR(CProcessing::EscapeDepthRatio(800, 2, 1200, 0.0), eal(1200) / eal(800), 1e-15);
    EXPECT_NEAR(CProcessing::EscapeDepthRatio(800, 3, 1200, 0.0), imfp(1200) / imfp(800), 1e-15);
    EXPECT_NEAR(CProcessing::EscapeDepthRatio(800, 5, 1200, 0.0), tpp2m(1200) / tpp2m(800), 1e-12);
    // TPP-2M (in angstrom) of carbon at 1000 eV: about 29 angstrom.
    EXPECT_NEAR(tpp2m(1000.0), 29.0, 2.0);
    const double t = 2.0, l1 = eal(800), l2 = eal(1200);
    // Type 6 weighs each length l by the share 1 - exp(-t / l) that a layer of thickness t yields.
    EXPECT_NEAR(CProcessing::EscapeDepthRatio(800, 6, 1200, t),
                l2 * (1 - std::exp(-t / l2)) / (l1 * (1 - std::exp(-t / l1))), 1e-14);
    // Type 4 divides both lengths by this factor, about 1.69, inside the exponentials only; the
    // leading l2 / l1 stays as it is.
    const double k = std::pow(4.0, 0.38);
    EXPECT_NEAR(CProcessing::EscapeDepthRatio(800, 4, 1200, t),
                (l2 / l1) * std::exp(t / (l1 / k)) / std::exp(t / (l2 / k)), 1e-12);

    // An intensity of 0, or a last argument of 0, leaves no usable ratio. The failure value is -1,
    // which cannot be mistaken for a thickness.
    EXPECT_EQ(CProcessing::AttenuationLengthFormula(500, 0, 1200, 10, 1), -1.0);
    EXPECT_EQ(CProcessing::AttenuationLengthFormula(500, 10, 1200, 10, 0), -1.0);
    // A substrate signal at E1 under a layer whose own signal is at E2 < E1:
    // the thickness found reproduces the intensity ratio it came from.
    const double e1 = 1000, e2 = 600, thickness = 1.5;
    // The lengths are about 4.97 and 3.33, and a thickness of 1.5 gives intensities of about 1.295
    // and 1.208. The function has to invert that ratio of 1.07 and return to 1.5.
    const double a1 = eal(e1), a2 = eal(e2);
    const double i1 = 1.0 - std::exp(-thickness / a1), i2 = 1.0 - std::exp(-thickness / a2);
    const double intensity1 = i1 * a1, intensity2 = i2 * a2;
    EXPECT_NEAR(CProcessing::AttenuationLengthFormula(e1, intensity1, e2, intensity2, 1.0), thickness, 1e-6);
    // No thickness gives such a ratio: -1, not the end of the search range.
    EXPECT_EQ(CProcessing::AttenuationLengthFormula(e1, 1e-3, e2, 10.0, 1.0), -1.0);
}

TEST(ProcessingIntensity, TransmissionSetAndLabel)
{
    CVamasBlock block;
    block.SetNumberOfCorrespondingVariables(3);
    block.InitialiseOrdinates(2);
    // The first number fills the variable named by the second. Filling variable 2 with ones does
    // not make it the transmission variable; the index of -1 says that there is none.
    ProcessingOperationsApply(block, "TransmissionSet 1.0 2");
    EXPECT_EQ(Values(block, 2), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(block.GetTransmissionVariableIndex(), -1);
    ProcessingOperationsApply(block, "TransmissionLabel 1");  // not the last variable: labelled only
    std::string label;
    // Preset only because GetCorrespondingVariable returns both through its arguments; the units
    // are not checked.
    e_units units = kUnitsCountsPerSecond;
    block.GetCorrespondingVariable(1, label, units);
    EXPECT_EQ(label, "transmission");
    EXPECT_EQ(block.GetTransmissionVariableIndex(), -1);
    // With 0 as the first number the step appoints the variable, here the last of the three, and
    // the index moves from -1 to 2.
    ProcessingOperationsApply(block, "TransmissionSet 0 2");
    EXPECT_EQ(block.GetTransmissionVariableIndex(), 2);
}

TEST(ProcessingReplace, TestSpectra)
{
    // 401 points from 0 in steps of 0.05: centre 10.
    const std::vector<double> zeros(401, 0.0);
    // Lists the positions of the inner maxima. The rise must be strict on the left but equality is
    // allowed on the right, so a flat top counts once, at its first point. The two end points are
    // skipped because each lacks a neighbour.
    auto peaks = [](const std::vector<double>& v) {
        std::vector<double> at;
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            if (v[i] > v[i - 1] && v[i] >= v[i + 1])
                at.push_back(0.05 * static_cast<double>(i));
        }
        return at;
    };
    CVamasBlock pmma;
    MakeBlock(pmma, zeros, 0.0, 0.05);
    ProcessingOperationsApply(pmma, "Test 0");
    const std::vector<double> v = Values(pmma);
    // The first and the last point are left at 0, which is why the comparison below runs from 1 to
    // 399.
    EXPECT_EQ(v.front(), 0.0);
    EXPECT_EQ(v.back(), 0.0);
    // Peaks at the centre minus 2.0 and +0.2, +1.3, +2.0 from it, heights
    // 100, 100 26/21, 100 26/21 and 100 52/21 (product GL, width 1, mix 0.5).
    auto gl = [](double x, double c, double h) {
        const double u = (x - c) * (x - c);
        return h * std::exp(-0.5 * 4.0 * std::log(2.0) * u) / (1.0 + 2.0 * u);
    };
    for (int i = 1; i < 400; ++i) {
        const double x = 0.05 * i;
        const double want = gl(x, 8.0, 100.0) + gl(x, 10.2, 100.0 * 26 / 21) + gl(x, 11.3, 100.0 * 26 / 21) +
                            gl(x, 12.0, 100.0 * 52 / 21);
        EXPECT_NEAR(v[static_cast<std::size_t>(i)], want, 1e-9) << x;
    }
    // With the step background: 10 at the last point, a little above 20 at the first.
    CVamasBlock shirley;
    MakeBlock(shirley, zeros, 0.0, 0.05);
    ProcessingOperationsApply(shirley, "Test 4");
    const std::vector<double> w = Values(shirley);
    EXPECT_DOUBLE_EQ(w.back(), 10.0);
    EXPECT_GT(w.front(), 20.0);
    EXPECT_LT(w.front(), 23.0);
    // PMMA again outside 0..7; PVC has two peaks 1.1 apart.
    CVamasBlock other, pvc;
    MakeBlock(other, zeros, 0.0, 0.05);
    MakeBlock(pvc, zeros, 0.0, 0.05);
    ProcessingOperationsApply(other, "Test 9");
    ProcessingOperationsApply(pvc, "Test 2");
    // Exact equality with the first spectrum also shows that the test spectra hold no random part.
    EXPECT_EQ(Values(other), v);
    EXPECT_EQ(peaks(Values(pvc)).size(), 2u);
}

TEST(ProcessingReplace, PositiveAndReflectedCopies)
{
    // A negative value takes the last one before it that was not negative: -1 and -2 become 5 and
    // -4 becomes 3. A negative at the start has nothing before it and becomes 0.
    struct Case {
        const char* text;
        std::vector<double> in, out;
    } cases[] = {
        {"Replace by Positive", {5, -1, -2, 3, -4}, {5, 5, 5, 3, 3}},
        {"Replace by Positive", {-1, 2}, {0, 2}},
        {"Reflect Values", {-3, 2}, {3, 2}},
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        MakeBlock(block, c.in);
        ProcessingOperationsApply(block, c.text);
        EXPECT_EQ(Values(block), c.out) << c.text;
    }
    // Reflection about the background of a block with regions; mode 2 negates.
    CVamasBlock block;
    MakeBlock(block, {8, 12, 5});
    block.AddRegion(CQuantRegion(1));
    // The block owns its background, which needs one entry for every data point.
    block.m_background = std::make_unique<std::vector<double>>(std::vector<double>{10, 10, 10});
    EXPECT_TRUE(CProcessing().ReflectValues(&block, 4));
    // Mode 4 folds the data upwards about the background: 10 + |v - 10|. So 8 becomes 12, 12 stays
    // and 5 becomes 15; a plain mirror would have turned 12 into 8.
    EXPECT_EQ(Values(block), (std::vector<double>{12, 12, 15}));
    EXPECT_TRUE(CProcessing().ReflectValues(&block, 2));
    // Mode 2 works on the folded values left by the call before, so the order of the two calls
    // matters.
    EXPECT_EQ(Values(block), (std::vector<double>{-12, -12, -15}));
}

TEST(ProcessingScale, StandardizeAndScale)
{
    CVamasBlock block;
    MakeBlock(block, {4, 8});
    block.SetNumberOfScans(4);
    block.SetSignalCollectionTime(0.5);
    ProcessingOperationsApply(block, "calc standardize 2 10");
    EXPECT_EQ(Values(block), (std::vector<double>{10, 20}));
    // The kept copy is rescaled together with the values. Scans and collection time are set to 1
    // with it, since the data no longer belong to the old ones and a second conversion must not
    // divide by them again.
    EXPECT_EQ(Originals(block), (std::vector<double>{10, 20}));
    EXPECT_EQ(block.GetNumberOfScans(), 1);
    EXPECT_EQ(block.GetSignalCollectionTime(), 1.0);

    CVamasBlock scaled;
    MakeBlock(scaled, {15, 15});
    scaled.m_background = std::make_unique<std::vector<double>>(std::vector<double>{10, 10});
    ProcessingOperationsApply(scaled, "calc scale 2 1");
    // Only the signal above the background is scaled: 10 + 2 * (15 - 10) = 20, plus the offset of
    // 1. With the word image the background is ignored and the whole value is scaled: 2 * 15 + 1 =
    // 31.
    EXPECT_EQ(Values(scaled), (std::vector<double>{21, 21}));
    CVamasBlock image;
    MakeBlock(image, {15, 15});
    image.m_background = std::make_unique<std::vector<double>>(std::vector<double>{10, 10});
    ProcessingOperationsApply(image, "calc scale 2 1 image");
    EXPECT_EQ(Values(image), (std::vector<double>{31, 31}));
    // SIMS: divided by the sum of the data without a region.
    CVamasBlock sims;
    MakeBlock(sims, {1, 3});
    sims.SetTechnique(7);
    ProcessingOperationsApply(sims, "calc scale 2 0");
    // The sum is 4, so 1 becomes 2 * 1 / 4 and 3 becomes 2 * 3 / 4.
    EXPECT_EQ(Values(sims), (std::vector<double>{0.5, 1.5}));
}

TEST(ProcessingScale, Normalise)
{
    // With data 10, 20, 30 the Comp form subtracts the minimum and divides by the full height of
    // 20. The plain form comes out twice as large, a factor equal to the collection time set in
    // the loop. With an energy given, the height is 20 - 10 = 10.
    struct Case {
        const char* text;
        int technique;
        std::vector<double> out;
    } cases[] = {
        {"Normalise", 12, {0, 1, 2}},
        {"Normalise Comp", 12, {0, 0.5, 1}},
        {"Normalise Comp KE = 1", 12, {0, 1, 2}},  // height taken at the point of value 20
        {"Normalise", 0, {1, 2, 3}},                // "AES diff": divided without the minimum
    };
    for (const Case& c : cases) {
        CVamasBlock block;
        MakeBlock(block, {10, 20, 30});
        block.SetSignalCollectionTime(2.0);
        block.SetTechnique(c.technique);
        ProcessingOperationsApply(block, c.text);
        ProcessingOperationsExpectNear(Values(block), c.out, 1e-12, c.text);
    }
}

}  // namespace

namespace {

TEST(ProcessingCalibration, RefinedPeakPosition)
{
    // The top is at channel 10, so the exact answer is 50 + 10 * 0.5 = 55, and a least squares
    // parabola must find it without error.
    std::vector<double> parabola(21);
    for (int i = 0; i < 21; ++i)
        parabola[static_cast<std::size_t>(i)] = 1000.0 - 2.0 * (i - 10) * (i - 10);
    double position = 0.0;
    ASSERT_TRUE(CProcessing::RefinePeakPosition(parabola.data(), 21, 10, 50.0, 0.5, position));
    EXPECT_NEAR(position, 55.0, 1e-9);
    // Near the ends: the channel itself.
    ASSERT_TRUE(CProcessing::RefinePeakPosition(parabola.data(), 21, 2, 50.0, 0.5, position));
    EXPECT_DOUBLE_EQ(position, 51.0);
    // A vertex further than three channels away is not taken.
    ASSERT_TRUE(CProcessing::RefinePeakPosition(parabola.data(), 21, 16, 50.0, 0.5, position));
    EXPECT_DOUBLE_EQ(position, 58.0);
    // A sampled Gaussian between channels: the vertex of the fitted parabola.
    std::vector<double> peak(41);
    for (int i = 0; i < 41; ++i)
        peak[static_cast<std::size_t>(i)] = 100.0 + 5000.0 * std::exp(-((i - 20.3) / 4.0) * ((i - 20.3) / 4.0));
    // A Gaussian is not a parabola, so the vertex lies only close to 20.3; the tolerance of 0.02
    // channels allows for that.
    ASSERT_TRUE(CProcessing::RefinePeakPosition(peak.data(), 41, 20, 0.0, 1.0, position));
    EXPECT_NEAR(position, 20.3, 0.02);
}

TEST(ProcessingCalibration, KnownPeakIsMeasuredOnBothScales)
{
    // C 1s at BE 284.63 on Al K alpha, sampled every 0.1 eV on the KE scale.
    const double peak_ke = 1486.6 - 284.63;
    std::vector<double> data(121);
    for (int i = 0; i < 121; ++i) {
        const double ke = 1196.6 + 0.1 * i;
        data[static_cast<std::size_t>(i)] = 200.0 + 8000.0 * std::exp(-((ke - peak_ke) / 0.7) * ((ke - peak_ke) / 0.7));
    }
    CVamasBlock block;
    MakeBlock(block, data, 1196.6, 0.1);
    block.SetSourceEnergy(1486.6);
    double position = 0.0;
    // The bounds come high to low, as they do when a binding energy range is turned into kinetic
    // energy. The nearest sample is at 1202.0, 0.03 from the true 1201.97, so the tolerance of
    // 0.01 is met only if the position is refined between channels.
    ASSERT_TRUE(CProcessing().FindPeakPosition(&block, 1486.6 - 280.0, 1486.6 - 290.0, position));
    EXPECT_NEAR(1486.6 - position, 284.63, 0.01);
}

TEST(ProcessingNoise, PoissonAndEnvelopeNoise)
{
    CScopedSettings settings;
    // Spread about a given mean, which for the Poisson cases is the known input level and not the
    // mean of the sample.
    auto variance = [](const std::vector<double>& v, double mean) {
        double s = 0.0;
        for (double x : v)
            s += (x - mean) * (x - mean);
        return s / static_cast<double>(v.size() - 1);
    };
    CVamasBlock block;
    MakeBlock(block, std::vector<double>(20000, 10000.0));
    ProcessingOperationsApply(block, "Random Noise");
    const std::vector<double> first = Values(block);
    // The variance of Poisson counts equals their mean. Over 20000 points its own standard error
    // is 10000 * sqrt(2 / 20000) = 100, so the tolerance of 500 is five of them and a chance
    // failure is very unlikely.
    EXPECT_NEAR(variance(first, 10000.0), 10000.0, 500.0);
    EXPECT_EQ(Originals(block), std::vector<double>(20000, 10000.0));
    // Each step draws afresh; the Poisson factor scales the deviation.
    CVamasBlock again;
    MakeBlock(again, std::vector<double>(20000, 10000.0));
    settings.m_poisson_factor = 2.0;
    ProcessingOperationsApply(again, "Random Noise");
    EXPECT_NE(Values(again), first);
    // Doubling the deviation multiplies the variance by four; the tolerance is again five standard
    // errors, now of 400.
    EXPECT_NEAR(variance(Values(again), 10000.0), 40000.0, 2000.0);
    // Zero has no noise.
    CVamasBlock zero;
    MakeBlock(zero, {0.0, 0.0});
    ProcessingOperationsApply(zero, "Random Noise");
    EXPECT_EQ(Values(zero), (std::vector<double>{0.0, 0.0}));

    // With the Monte Carlo variables: the envelope plus the noise estimate
    // times a standard normal deviate.
    CVamasBlock mc;
    // The data are 1, far from the envelope of 500, so a draw made around the data instead of the
    // envelope would be seen at once.
    MakeBlock(mc, std::vector<double>(20000, 1.0));
    // The two calls add variables to the block and return their indices, which are needed to fill
    // them.
    const int envelope = mc.AddMonteCarloEnvelopeVariable();
    const int noise = mc.AddMonteCarloNoiseVariable();
    SetValues(mc, envelope, std::vector<double>(20000, 500.0));
    SetValues(mc, noise, std::vector<double>(20000, 3.0));
    ProcessingOperationsApply(mc, "Random Noise");
    const std::vector<double> drawn = Values(mc);
    double mean = 0.0;
    for (double v : drawn)
        mean += v / 20000.0;
    // The mean of 20000 draws with a deviation of 3 has a standard error of 0.021, so 0.1 is
    // nearly five of them. The variance below should be 3 squared.
    EXPECT_NEAR(mean, 500.0, 0.1);
    EXPECT_NEAR(variance(drawn, mean), 9.0, 0.5);
    EXPECT_EQ(Originals(mc), std::vector<double>(20000, 1.0));
}

}  // namespace
