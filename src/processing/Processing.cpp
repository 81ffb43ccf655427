// The processing-history language: keyword recognition in a fixed order,
// parameter reading and the dispatch to the operations.
#include "processing/Processing.h"

#include "platform/StringUtil.h"
#include "processing/BlockNoise.h"
#include "processing/BlockPeakRegions.h"
#include "processing/BlockPropagation.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A fixed set of characters, so the result does not depend on the locale and negative char values
// do no harm.
bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

using qx::Contains;
using qx::StartsWith;

// The keywords in their order of recognition: the first prefix of the
// trimmed text wins, even when its parameters then do not read.
enum Keyword {
    kSmPoly,
    kSm,
    kAllCVSm,
    kSignalToNoise,
    kPoissonAdjust,
    kIrregularNoise,
    kPoissonFactor,
    kStripBg,
    kInt,
    kDiffAll,
    kDiff,
    kSecondDiff,
    kCalib,
    kShiftData,
    kEALInCalib,
    kInCalib,
    kKECalib,
    kTransmissionSet,
    kTransmissionLabel,
    kTest,
    kReplaceByPositive,
    kReflectValues,
    kReplaceByIrregularComps,
    kReplaceByComps,
    kReplaceByDerivativeIrregularComps,
    kReplaceByDerivativeComps,
    kLoopReplaceByIrregular,
    kLoopReplace,
    kReplaceByIrregular,
    kReplace,
    kBGCompsSubtractIrregular,
    kBGCompsSubtract,
    kSubtractBGComps,
    kRandomNoise,
    kNormaliseComp,
    kNormalise,
    kLayerBackground,
    kBackgroundSubtract,
    kDataMinusBGOverBG,
    kCalcStandardize,
    kCalcScale,
    kCalcAreaScale,
    kRebin,
    // Stays last, as it gives the size of the table and the end of the search.
    kNumberOfKeywords
};

// Indexed by the enumerators above, so both lists must change together. A longer keyword has to
// stand before any that is its prefix: with "Diff" ahead of "DiffAll", the text "DiffAll SG ..."
// would be taken for a plain "Diff" and fail to read.
constexpr const char* kKeywords[kNumberOfKeywords] = {
    "Sm Poly D",
    "Sm",
    "AllCVSm",
    "calc signaltonoise",
    "poissonadjust",
    "irregularnoise",
    "poissonfactor",
    "stripbg",
    "Int",
    "DiffAll",
    "Diff",
    "SecondDiff",
    "Calib",
    "ShiftData",
    "EALInCalib",
    "InCalib",
    "KECalib",
    "TransmissionSet",
    "TransmissionLabel",
    "Test",
    "Replace by Positive",
    "Reflect Values",
    "Replace by Irregular Comps",
    "Replace by Comps",
    "Replace by Derivative Irregular Comps",
    "Replace by Derivative Comps",
    "LOOP Replace by Irregular",
    "LOOP Replace",
    "Replace by Irregular",
    "Replace",
    "BG Comps Subtract Irregular",
    "BG Comps Subtract",
    "Subtract BG Comps",
    "Random Noise",
    "Normalise Comp",
    "Normalise",
    "LayerBackground",
    "BackgroundSubtract",
    "(Data-BG)/BG",
    "calc standardize",
    "calc scale",
    "calc areascale",
    "rebin",
};

// A linear search whose index doubles as the Keyword value; -1 matches no case in ApplyKeyword and
// ends in its default.
int FindKeyword(const std::string& trimmed)
{
    for (int k = 0; k < kNumberOfKeywords; ++k) {
        if (StartsWith(trimmed, kKeywords[k]))
            return k;
    }
    return -1;
}

// Savitzky-Golay width rule: an even width grows by one; degree below 1,
// width below 2 floor(D / 2) + 3 or above 101 refuse the step.
bool SavitzkyGolayWidth(int degree, int& width)
{
    long long w = width;
    if (w % 2 == 0)
        ++w;
    if (degree < 1)
        return false;
    // Degrees 2 and 3 need at least 5 points, degree 4 needs 7. A width of 4 with degree 2 is
    // first raised to 5 and so passes. The caller's width is changed only when the step is
    // accepted.
    const long long smallest = 2LL * (degree / 2) + 3;
    if (w < smallest || w > CProcessing::kMaxWidth)
        return false;
    width = static_cast<int>(w);
    return true;
}

// Convolution width rule: made odd, then within [lowest, 101].
bool KernelWidth(int lowest, int& width)
{
    long long w = width;
    if (w % 2 == 0)
        ++w;
    // The limits apply to the width after it is made odd: 2 passes a lowest of 3, and 100 becomes
    // 101 and passes, while 102 becomes 103 and is refused.
    if (w < lowest || w > CProcessing::kMaxWidth)
        return false;
    width = static_cast<int>(w);
    return true;
}

// Reads "<head> D ( %d ) P ( %d )" and, when present, " I ( %d )".
bool ReadDegreeWidthPasses(const std::string& t, const std::string& head, int& degree, int& width, int& passes)
{
    const std::string dp = head + " D ( %d ) P ( %d )";
    if (CProcessing::ScanText(t, dp, {&degree, &width}) != 2)
        return false;
    // The longer pattern is read into variables of its own, so an attempt that stops halfway
    // cannot disturb the degree and width already read. Without the "I" part one pass is made.
    int d = 0, p = 0, i = 0;
    passes = 1;
    if (CProcessing::ScanText(t, dp + " I ( %d )", {&d, &p, &i}) == 3)
        passes = std::min(i, CProcessing::kMaxPasses);
    return SavitzkyGolayWidth(degree, width);
}

// Reading and the width rule are joined, so a caller that chains its operation with && never
// starts it on parameters that were refused.
bool ReadDegreeWidth(const std::string& t, const char* pattern, int& degree, int& width)
{
    return CProcessing::ScanText(t, pattern, {&degree, &width}) == 2 && SavitzkyGolayWidth(degree, width);
}

// The number of a "%lg" keyword truncated toward zero to an int.
bool ReadTruncated(const std::string& t, const char* pattern, int& value)
{
    double v = 0.0;
    if (CProcessing::ScanText(t, pattern, {&v}) != 1)
        return false;
    const double r = std::trunc(v);
    // Converting a double outside the range of int is undefined, so the ends are clamped first. A
    // text value of 2.9 gives 2, and -2.9 gives -2.
    value = r >= INT_MAX ? INT_MAX : (r <= INT_MIN ? INT_MIN : static_cast<int>(r));
    return true;
}

// Reads the energy of a normalisation text: "<head> KE = %lg", else
// "<head> BE = %lg" (a binding energy), else none.
double ReadNormaliseEnergy(const std::string& t, const std::string& head, CVamasBlock* block)
{
    double e = 0.0;
    if (CProcessing::ScanText(t, head + " KE = %lg", {&e}) == 1)
        return e;
    if (CProcessing::ScanText(t, head + " BE = %lg", {&e}) == 1) {
        double source = 0.0;
        block->GetSourceEnergy(source);
        // A binding energy is turned into a kinetic one by subtracting it from the source energy:
        // 1486.6 - 284.6 = 1202.0. Both forms of the text thus reach Normalise on one scale.
        return source - e;
    }
    return CProcessing::kNoEnergy;
}

}  // namespace

CProcessing::~CProcessing()
{
    m_mc_table.clear();
    m_mc_rows = m_mc_columns = m_mc_filled = 0;
    m_mc_deviations.clear();
    m_mc_deviation_count = 0;
    m_pca_vectors.clear();
    m_pca_vector_count = 0;
}

// The entry point for one history line. The keyword is sought in a copy without leading white
// space, while the caller's own text goes along by reference for the operations that take it. The
// block is marked as modified only when the step reports success.
bool CProcessing::ApplyHistoryEntry(std::string& text, CVamasBlock* block)
{
    if (block == nullptr)
        return false;
    std::size_t first = 0;
    while (first < text.size() && IsWhite(text[first]))
        ++first;
    const std::string trimmed = text.substr(first);
    const bool applied = ApplyKeyword(text, trimmed, block);
    if (applied)
        block->SetModified(true);
    return applied;
}

// Tries the patterns in turn, and the first that reads settles the method. The width rule runs
// before the smoothing in each && chain, so a refused width means the filter is not called. The
// Gaussian needs at least 5 points, the other kernels 3.
bool CProcessing::ApplySmoothing(const std::string& t, CVamasBlock* block)
{
    int degree = 0, width = 0, passes = 1;
    // This scan only recognises the method; the call below reads the text again to pick up the
    // optional pass count and apply the width rule.
    if (ScanText(t, "Sm SG D ( %d ) P ( %d )", {&degree, &width}) == 2) {
        if (!ReadDegreeWidthPasses(t, "Sm SG", degree, width, passes))
            return false;
        return SmoothSavitzkyGolay(block, degree, width, passes);
    }
    if (ScanText(t, "Sm GC P ( %d )", {&width}) == 1)
        return KernelWidth(5, width) && SmoothGaussian(block, width);
    if (ScanText(t, "Sm MA P ( %d )", {&width}) == 1)
        return KernelWidth(3, width) && SmoothMovingAverage(block, width);
    if (ScanText(t, "Sm SA P ( %d )", {&width}) == 1)
        return KernelWidth(3, width) && SmoothSpikeAverage(block, width);
    if (ScanText(t, "Sm LC P ( %d )", {&width}) == 1)
        return KernelWidth(3, width) && SmoothCauchy(block, width);
    // The width goes on as read, without being made odd or held to the kernel limits.
    if (ScanText(t, "Sm Outlier P ( %d )", {&width}) == 1)
        return SmoothOutliers(block, width);
    return false;
}

// False means either that the parameters did not read or that the operation itself reported
// failure; the caller cannot tell which. Cases chained with && leave the operation uncalled when
// reading fails.
bool CProcessing::ApplyKeyword(std::string& text, const std::string& t, CVamasBlock* block)
{
    int degree = 0, width = 0, passes = 1, n = 0;
    double x = 0.0, y = 0.0;
    switch (FindKeyword(t)) {
    case kSmPoly:
        // SmoothPolynomial is given degree + 1, the number of coefficients of such a polynomial,
        // so degree 2 passes 3. INT_MAX is refused because adding 1 would overflow.
        if (ScanText(t, "Sm Poly D (%d) ", {&degree}) != 1 || degree >= INT_MAX)
            return false;
        return SmoothPolynomial(block, degree + 1);
    case kSm:
        return ApplySmoothing(t, block);
    case kAllCVSm:
        return ReadDegreeWidthPasses(t, "AllCVSm SG", degree, width, passes) &&
               SmoothAllVariables(block, degree, width, passes);
    case kSignalToNoise: {
        block->SaveOriginalData();
        double value = 0.0;
        return CalculateSignalToNoise(*block, value, 1) != 0;
    }
    case kPoissonAdjust:
    case kIrregularNoise:
    case kPoissonFactor: {
        block->SaveOriginalData();
        // Only "poissonadjust" sets the apply flag; the other two keywords share the calculation
        // with the flag at 0.
        const int apply = FindKeyword(t) == kPoissonAdjust ? 1 : 0;
        // The irregular variant is used when the keyword asks for it or when the block carries its
        // own abscissa variable, whichever of the three keywords was given.
        const bool irregular = FindKeyword(t) == kIrregularNoise || block->HasAbscissaVariable() == 1;
        const double chi = irregular ? CalculatePoissonScaleFactorIrregular(*block, text, apply)
                                     : CalculatePoissonScaleFactor(*block, text, apply);
        return chi > 0.0;
    }
    case kStripBg:
        block->SaveOriginalData();
        return FindPeakRegions(*block, m_libraries, 0) != 0;
    case kInt:
        return Integrate(block, StartsWith(t, "Int ZA"));
    case kDiffAll:
        return ReadDegreeWidth(t, "DiffAll SG D ( %d ) P ( %d )", degree, width) &&
               DifferentiateAll(block, degree, width);
    case kDiff:
        return ReadDegreeWidth(t, "Diff SG D ( %d ) P ( %d )", degree, width) &&
               Differentiate(block, degree, width);
    case kSecondDiff:
        return ReadDegreeWidth(t, "SecondDiff SG D ( %d ) P ( %d )", degree, width) &&
               SecondDifferentiate(block, degree, width);
    case kCalib:
        return ApplyCalibration(text, t, block);
    case kShiftData:
        block->SaveOriginalData();
        return ShiftData(*block, t) != 0;
    case kEALInCalib:
        return IntensityCalibrate(block, kEscapeDepthExponent, -2, 1);
    case kInCalib:
        return ScanText(t, "InCalib %lg %d", {&x, &n}) == 2 && IntensityCalibrate(block, x, n, 1);
    case kKECalib:
        if (ScanText(t, "KECalib %lg ", {&x}) != 1)
            return false;
        // An exponent of 0 selects the intensity calibration with the same fixed parameters as
        // "EALInCalib", but with the last argument 0 instead of 1.
        return x != 0.0 ? KineticEnergyCalibrate(block, x) : IntensityCalibrate(block, kEscapeDepthExponent, -2, 0);
    case kTransmissionSet:
        // The text gives the real number first and the integer second, while SetTransmission takes
        // them the other way round.
        return ScanText(t, "TransmissionSet %lg %d", {&x, &n}) == 2 && SetTransmission(block, n, x);
    case kTransmissionLabel:
        return ScanText(t, "TransmissionLabel %d", {&n}) == 1 && SetTransmission(block, n, -1.0);
    case kTest:
        return ScanText(t, "Test %d", {&n}) == 1 && CreateTestSpectrum(block, n);
    case kReplaceByPositive:
        return ReplaceByPositive(block);
    case kReflectValues:
        return ReflectValues(block, 4);
    case kReplaceByIrregularComps:
        // The number is read as a real and cut to an int, so a text holding "2.0" selects the same
        // as one holding "2".
        return ReadTruncated(t, "Replace by Irregular Comps %lg", n) && ReplaceByComponentsIrregular(block, n);
    case kReplaceByComps:
        return ReadTruncated(t, "Replace by Comps %lg", n) && ReplaceByComponents(block, n);
    case kReplaceByDerivativeIrregularComps:
        return ReadTruncated(t, "Replace by Derivative Irregular Comps %lg", n) &&
               ReplaceByDerivativeComponentsIrregular(block, n);
    case kReplaceByDerivativeComps:
        return ReadTruncated(t, "Replace by Derivative Comps %lg", n) && ReplaceByDerivativeComponents(block, n);
    case kLoopReplaceByIrregular:
    case kLoopReplace: {
        const bool irregular = FindKeyword(t) == kLoopReplaceByIrregular;
        if (ScanText(t, irregular ? "LOOP Replace by Irregular %d" : "LOOP Replace %d", {&n}) != 1 || n <= 0)
            return false;
        // Caps the count from the text, so that a huge number in a history line cannot keep the
        // replay busy without end.
        n = std::min(n, kMaxLoops);
        bool done = false;
        for (int k = 0; k < n; ++k) {
            // The replacement stands to the left of the || so that it runs in every pass; with
            // done first, it would be skipped after the first success. One successful pass is
            // enough for the step to count as applied.
            done = (irregular ? ReplaceByEnvelopeIrregular(block) : ReplaceByEnvelope(block)) || done;
            // The background is computed again after each replacement, so the next pass starts
            // from one that belongs to the new data.
            if (irregular)
                CalculateBackgroundIrregular(*block, 0);
            else
                CalculateBackground(*block, 0);
        }
        return done;
    }
    case kReplaceByIrregular:
        return ReplaceByEnvelopeIrregular(block);
    case kReplace:
        return ReplaceByEnvelope(block);
    case kBGCompsSubtractIrregular:
        return SubtractBackgroundComponentsIrregular(block);
    case kBGCompsSubtract:
        return SubtractBackgroundComponents(block);
    case kSubtractBGComps:
        return SubtractComponentBackground(block);
    case kRandomNoise:
        // A block with an envelope variable gets its noise from that envelope, after its original
        // data is saved here; any other block gets Poisson noise.
        if (block->FindMonteCarloEnvelopeVariable() >= 0) {
            block->SaveOriginalData();
            return AddNoiseToEnvelope(block);
        }
        return AddPoissonNoise(block);
    case kNormaliseComp:
        // Shares its routine with the plain "Normalise" below and differs in the mode, 3 against
        // 0, and in the head of the energy text. The peak model option counts wherever it stands
        // in the line.
        return Normalise(block, 3, Contains(t, "Scale Peak Model"), ReadNormaliseEnergy(t, "Normalise Comp", block));
    case kNormalise:
        return Normalise(block, 0, Contains(t, "Scale Peak Model"), ReadNormaliseEnergy(t, "Normalise", block));
    case kLayerBackground:
        return LayerBackground(block);
    case kBackgroundSubtract:
        return SubtractBackground(block);
    case kDataMinusBGOverBG:
        return DataMinusBackgroundOverBackground(block);
    case kCalcStandardize:
        return ScanText(t, "calc standardize %lg %lg", {&x, &y}) == 2 && CalcStandardize(block, x, y);
    case kCalcScale:
        return ScanText(t, "calc scale %lg %lg", {&x, &y}) == 2 &&
               CalcScale(block, x, y, Contains(t, "Scale Peak Model"), Contains(t, "image"));
    case kCalcAreaScale:
        return ScanText(t, "calc areascale %lg %lg", {&x, &y}) == 2 &&
               CalcAreaScale(block, x, y, Contains(t, "Scale Peak Model"));
    case kRebin: {
        double m2 = 0.0, a2 = 0.0;
        // All four numbers are required; a line with fewer is refused before Rebin is called.
        return ScanText(t, "rebin %lg %lg %lg %lg ", {&x, &y, &m2, &a2}) == 4 && Rebin(block, x, y, m2, a2);
    }
    // Text that starts with none of the keywords changes nothing and is reported as not applied.
    default:
        return false;
    }
}
