/*
 * Maps each background type code to its names, flags, starting coefficients and the functions that
 * compute it. The small adapters unpack a pass structure into the matching CQuantRegion call,
 * which gives them one signature per scan kind and lets the table hold them as plain function
 * pointers. The table is indexed directly by code, and compile-time checks keep its rows in step
 * with the codes. Other code reaches it through the lookup functions at the end, while
 * ApplyInitialCoefficients turns a row's symbolic starting values into numbers for a given region.
 */
#include "quant/BackgroundTypes.h"

#include "quant/QuantRegion.h"

#include <algorithm>
#include <cmath>

namespace {

using Pass = BackgroundPass;
using IrregularPass = IrregularBackgroundPass;
using Region = CQuantRegion;

// --- Regular scans ----------------------------------------------------------

// The lower end value.
void Constant(Region&, const Pass& p)
{
    Region::ConstantBackground(p.background, p.y2 > p.y1 ? p.y1 : p.y2, p.first, p.last);
}

void Linear(Region&, const Pass& p)
{
    Region::LinearBackground(p.background, p.y1, p.y2, p.first, p.last);
}

void Shirley(Region&, const Pass& p)
{
    Region::ShirleyBackground(p.background, p.data, p.y1, p.y2, p.first, p.last);
}

// The Tougaard pass with the kernel of the region's own type.
void OwnTougaard(Region& r, const Pass& p)
{
    r.TougaardBackground(p.background, p.data, p.x0, p.step, p.first, p.last, false, p.y1, p.y2,
                         r.GetBackgroundType());
}

// Same call as OwnTougaard with the fit flag set. Briggs and Grant uses it on regular scans, with
// its own code as the kernel.
void FittedOwnTougaard(Region& r, const Pass& p)
{
    r.TougaardBackground(p.background, p.data, p.x0, p.step, p.first, p.last, true, p.y1, p.y2,
                         r.GetBackgroundType());
}

// The kernel is named outright rather than taken from the region, because this pass is also the
// first stage of Spline Tougaard and Analytic Shirley, where the region's own code is that of the
// combined background.
void WTougaard(Region& r, const Pass& p)
{
    r.TougaardBackground(p.background, p.data, p.x0, p.step, p.first, p.last, false, p.y1, p.y2,
                         Region::BG_W_TOUGAARD);
}

// Used by the plain Tougaard type, which thus runs with the W Tougaard code and the fit flag set.
// On irregular scans the same type passes its own code instead.
void FittedTougaard(Region& r, const Pass& p)
{
    r.TougaardBackground(p.background, p.data, p.x0, p.step, p.first, p.last, true, p.y1, p.y2,
                         Region::BG_W_TOUGAARD);
}

// A Tougaard tail where the region falls, a line where it rises.
void TougaardWhereFalling(Region& r, const Pass& p)
{
    // Equal end values count as not falling and get the line. y1 and y2 already include the
    // offsets, unlike raw_y1 and raw_y2 in the next function.
    if (p.y1 > p.y2)
        OwnTougaard(r, p);
    else
        Linear(r, p);
}

// The same, deciding on and starting from the end values before the offsets.
void RawTougaardWhereFalling(Region& r, const Pass& p)
{
    // If offsets turn raw ends of 900 and 800 into 700 and 800, this still runs the Tougaard pass,
    // with 900 and 800, where TougaardWhereFalling would draw a line. The line in the other branch
    // uses the offset values y1 and y2.
    if (p.raw_y1 > p.raw_y2)
        r.TougaardBackground(p.background, p.data, p.x0, p.step, p.first, p.last, false, p.raw_y1, p.raw_y2,
                             r.GetBackgroundType());
    else
        Linear(r, p);
}

// Mode is a template argument so that each instance keeps the plain two-argument signature the
// table stores. Mode 0 serves U 4 and U PC, 1 serves C 4, 2 serves E and 3 serves V.
template <int Mode>
void CrossSectionTougaard(Region& r, const Pass& p)
{
    r.CrossSectionTougaardBackground(p.background, p.data, p.x0, p.step, p.first, p.last, p.y1, p.y2, Mode);
}

void FormulaCrossSectionTougaard(Region& r, const Pass& p)
{
    // The formulas are evaluated first so that the mode 0 pass runs on their result.
    r.EvaluateCrossSectionFormulas();
    CrossSectionTougaard<0>(r, p);
}

// Stands in the second slot of the U +, C + and E + rows, which have no regular or irregular pass
// of their own. The modes match those of CrossSectionTougaard for U 4, C 4 and E.
template <int Mode>
void AddedCrossSectionTougaard(Region& r, const Pass& p)
{
    r.AddCrossSectionTougaard(p.background, p.data, p.x0, p.step, p.first, p.last, p.y1, p.y2, Mode);
}

void Adjustable(Region& r, const Pass& p)
{
    r.AdjustableBackground(p.data, p.background, p.y1, p.y2, p.first, p.last);
}

// One function serves Max, Min, Mean, Zero, SP2SP3, FWHM and several others; the type code passed
// on tells LevelBackground which of them is wanted.
void Level(Region& r, const Pass& p)
{
    r.LevelBackground(r.GetBackgroundType(), p.background, p.data, p.first, p.last, p.y1, p.y2);
}

// A first pass refitted through the background spline unless it is kept.
template <void (*FirstPass)(Region&, const Pass&)>
void Spline(Region& r, const Pass& p)
{
    // The first pass fills the buffer and the spline then reshapes it in place, so the order
    // cannot be swapped. With keep_spline set, the buffer stays as the first pass left it.
    FirstPass(r, p);
    if (!p.keep_spline)
        r.ApplySplineShape(p.background, p.first, p.last);
}

void RamanLine(Region&, const Pass& p)
{
    // The scaled ends define the line: y1 = 200 and y2 = 100 give one from 300 to 150.
    // SplineLineIrregular<15> applies the same factor on irregular scans, so both have to change
    // together.
    Region::LinearBackground(p.background, 1.5 * p.y1, 1.5 * p.y2, p.first, p.last);
}

void AnalyticShirley(Region& r, const Pass& p)
{
    // The W Tougaard result has to be in the buffer first, because the second stage is handed the
    // same buffer and works on from it.
    WTougaard(r, p);
    r.AnalyticShirleyStage(p.background, p.data, p.step, p.y1, p.y2, p.first, p.last);
}

void KappaShirley(Region& r, const Pass& p)
{
    // BG_MIN replaces the region's own code here, so the first stage is the one of the Min type
    // although the region is set to Kappa Shirley.
    r.LevelBackground(Region::BG_MIN, p.background, p.data, p.first, p.last, p.y1, p.y2);
    r.KappaShirleyStage(p.background, p.data, p.step, p.y1, p.y2, p.first, p.last);
}

void ShTougaard(Region& r, const Pass& p)
{
    r.ShTougaardBackground(p.data, p.n, p.x0, p.step, p.background, p.first, p.last, p.y1, p.y2);
}

void Reference(Region& r, const Pass& p)
{
    r.ReferenceShapeBackground(p.background, p.data, p.x0, p.step, p.first, p.last);
}

void Extrapolate(Region& r, const Pass& p)
{
    r.ExtrapolateBackground(p.background, p.n, p.step, p.y1, p.y2, p.first, p.last);
}

void ClaesPak(Region&, const Pass& p)
{
    Region::ClaesPakBackground(p.background, p.data, p.y1, p.y2, p.first, p.last);
}

void Limits(Region&, const Pass& p)
{
    // Writes two channels and nothing between them, where the buffer keeps what it held. If first
    // and last coincide, y2 remains.
    p.background[p.first] = p.y1;
    p.background[p.last] = p.y2;
}

void StepUp(Region& r, const Pass& p)
{
    r.StepUpBackground(p.background, p.n, p.x0, p.step, p.first, p.last);
}

void StepDown(Region& r, const Pass& p)
{
    r.StepDownBackground(p.background, p.n, p.x0, p.step, p.first, p.last);
}

void EnergyPower(Region& r, const Pass& p)
{
    r.EnergyPowerBackground(p.background, p.x0, p.step, p.y1, p.first, p.last);
}

// Compress (1) and Offset (2) Shirley: the step's width index from T0 in
// abscissa units.
template <int Mode>
void CompressOffsetShirley(Region& r, const Pass& p)
{
    // T0 becomes a number of whole channels counted back from the last one. T0 = 5 with a step of
    // 0.5 gives 10, so last = 200 leads to k = 190, while T0 = 0 gives k = last. The cap of 1e9
    // keeps the conversion to int within range when T0 is huge or the step tiny.
    const double steps = std::floor(std::fabs(r.GetT0()) / p.step);
    int k = p.last - static_cast<int>(std::min(steps, 1e9));
    // However large T0 is, k stays at least one channel above first.
    if (k <= p.first)
        k = p.first + 1;
    r.CompressOffsetShirleyBackground(p.background, p.data, p.y1, p.y2, p.first, p.last, k, Mode);
}

void Fermi(Region& r, const Pass& p)
{
    r.FermiBackground(p.background, p.n, p.x0, p.step, p.y2, p.first, p.last);
}

void Quadratic(Region& r, const Pass& p)
{
    r.QuadraticBackground(p.background, p.data, p.n, p.x0, p.step, p.y1, p.y2, p.first, p.last);
}

void Regression(Region& r, const Pass& p)
{
    // The two ones take the places where ScaledRegression passes x0 and step, so the origin and
    // spacing of the abscissa do not enter this variant.
    r.RegressionBackground(p.background, p.data, p.first, p.last, p.y1, p.y2, 1.0, 1.0);
}

void ScaledRegression(Region& r, const Pass& p)
{
    r.RegressionBackground(p.background, p.data, p.first, p.last, p.y1, p.y2, p.x0, p.step);
}

void FullExtrapolate(Region&, const Pass& p)
{
    Region::FullExtrapolateBackground(p.background, p.n, p.y1, p.y2, p.first, p.last);
}

void ReducedShirley(Region& r, const Pass& p)
{
    r.ReducedShirleyBackground(p.background, p.data, p.y1, p.y2, p.first, p.last, p.x0, p.step);
}

void Curved(Region& r, const Pass& p)
{
    if (!p.skip_curved)
        r.CurvedBackground(p.background, p.data, p.step, p.first, p.last);
}

void HVFunction(Region& r, const Pass& p)
{
    r.HVFunctionBackground(p.background, p.n, p.x0, p.step, p.y1, p.y2, p.first, p.last);
}

// Mode 1 serves Extrap Linear and 2 Extrap Quadratic; -2 serves Extrap Both Quadratic, whose row
// has a regular pass but no irregular one.
template <int Mode>
void ExtrapPolynomial(Region& r, const Pass& p)
{
    r.ExtrapPolynomialBackground(Mode, p.background, p.data, p.n, p.step, p.first, p.last);
}

void PolyRegression(Region& r, const Pass& p)
{
    r.PolyRegressionBackground(p.background, p.data, p.n, p.first, p.last, p.step);
}

void IteratedShirley(Region& r, const Pass& p)
{
    r.IteratedShirleyBackground(p.background, p.data, p.y1, p.y2, p.first, p.last);
}

// Passes the end values before the offsets, as ExtrapShirley does; the other Shirley variants for
// regular scans get y1 and y2.
void LShirley(Region& r, const Pass& p)
{
    r.LShirleyBackground(p.background, p.data, p.n, p.raw_y1, p.raw_y2, p.first, p.last, p.x0, p.step);
}

void PowerFit(Region& r, const Pass& p)
{
    r.PowerFitBackground(p.background, p.data, p.n, p.first, p.last, p.x0, p.step);
}

void ExtrapShirley(Region& r, const Pass& p)
{
    r.ExtrapShirleyBackground(p.background, p.data, p.n, p.raw_y1, p.raw_y2, p.first, p.last, p.x0, p.step);
}

void FlexShirley(Region& r, const Pass& p)
{
    r.FlexShirleyBackground(p.background, p.data, p.n, p.y1, p.y2, p.first, p.last);
}

// --- Irregular scans ----------------------------------------------------------

void LinearIrregular(Region&, const IrregularPass& p)
{
    Region::LinearBackgroundIrregular(p.background, p.n, p.x, p.c, p.y1, p.y2);
}

// Also stands in the rows of Iterated Shirley and ClaesPak. The call carries neither the region
// nor its type, so on irregular scans these three types give the same background.
void ShirleyIrregular(Region&, const IrregularPass& p)
{
    Region::ShirleyBackgroundIrregular(p.background, p.data, p.n, p.y1, p.y2, p.x, p.c);
}

void FittedTougaardIrregular(Region& r, const IrregularPass& p)
{
    r.TougaardBackgroundIrregular(p.background, p.n, p.x, p.v, p.c, true, p.y1, p.y2, r.GetBackgroundType());
}

// Covers W, U 4, C 4, U 3A and the material kernels such as U Al: the type code passed on tells
// them apart, where regular scans use several different functions.
void TougaardIrregular(Region& r, const IrregularPass& p)
{
    r.TougaardBackgroundIrregular(p.background, p.n, p.x, p.v, p.c, false, p.y1, p.y2, r.GetBackgroundType());
}

void TougaardWhereFallingIrregular(Region& r, const IrregularPass& p)
{
    if (p.y1 > p.y2)
        TougaardIrregular(r, p);
    else
        LinearIrregular(r, p);
}

void RawTougaardWhereFallingIrregular(Region& r, const IrregularPass& p)
{
    if (p.raw_y1 > p.raw_y2)
        r.TougaardBackgroundIrregular(p.background, p.n, p.x, p.v, p.c, false, p.raw_y1, p.raw_y2,
                                      r.GetBackgroundType());
    else
        LinearIrregular(r, p);
}

void LevelIrregular(Region& r, const IrregularPass& p)
{
    r.LevelBackgroundIrregular(r.GetBackgroundType(), p.background, p.n, p.x, p.v, p.c, p.y1, p.y2);
}

// Spline Linear (1) and Spline Raman (1.5): a line through the scaled end
// values, refitted through the background spline unless it is kept.
template <int Tenths>
void SplineLineIrregular(Region& r, const IrregularPass& p)
{
    // The template argument is the factor in tenths, so 10 stands for 1.0 and 15 for 1.5. The
    // spline stage works on its own index range, spline_first to spline_last, which the caller has
    // to fill in besides the arguments of the line.
    const double factor = Tenths / 10.0;
    Region::LinearBackgroundIrregular(p.background, p.n, p.x, p.c, factor * p.y1, factor * p.y2);
    if (!p.keep_spline)
        r.ApplySplineShape(p.background, p.spline_first, p.spline_last);
}

void ReferenceIrregular(Region& r, const IrregularPass& p)
{
    r.ReferenceShapeBackgroundIrregular(p.background, p.n, p.x, p.v, p.c);
}

void StepUpIrregular(Region& r, const IrregularPass& p)
{
    r.StepUpBackgroundIrregular(p.background, p.n, p.x, p.c);
}

void StepDownIrregular(Region& r, const IrregularPass& p)
{
    r.StepDownBackgroundIrregular(p.background, p.n, p.x, p.c);
}

// Compress Shirley and Offset Shirley use this pass too. On irregular scans they therefore do not
// compute the index k from T0, and they start from the end values before the offsets.
void ExtrapShirleyIrregular(Region& r, const IrregularPass& p)
{
    r.ExtrapShirleyBackgroundIrregular(p.background, p.n, p.raw_y1, p.raw_y2, p.x, p.v, p.c);
}

void RegressionIrregular(Region& r, const IrregularPass& p)
{
    r.RegressionBackgroundIrregular(p.background, p.n, p.x, p.v, p.c, p.y1, p.y2);
}

void HVFunctionIrregular(Region& r, const IrregularPass& p)
{
    r.HVFunctionBackgroundIrregular(p.background, p.n, p.x, p.c, p.y1, p.y2);
}

template <int Mode>
void ExtrapPolynomialIrregular(Region& r, const IrregularPass& p)
{
    r.ExtrapPolynomialBackgroundIrregular(Mode, p.background, p.abscissa, p.offset, p.n, p.x, p.v, p.c);
}

void PolyRegressionIrregular(Region& r, const IrregularPass& p)
{
    r.PolyRegressionBackgroundIrregular(p.background, p.n, p.x, p.v, p.c);
}

void LShirleyIrregular(Region& r, const IrregularPass& p)
{
    r.LShirleyBackgroundIrregular(p.background, p.n, p.x, p.v, p.c, p.raw_y1, p.raw_y2);
}

void PowerFitIrregular(Region& r, const IrregularPass& p)
{
    r.PowerFitBackgroundIrregular(p.background, p.n, p.x, p.v, p.c);
}

// --- Initial coefficients -----------------------------------------------------

using Coefficient = InitialCoefficient;
using Initial = InitialCoefficients;

// A coefficient given as a literal number. The constants that follow name other sources, which
// CoefficientValue resolves against the region when the row is applied; their stored 0.0 is not
// read.
constexpr Coefficient V(double value)
{
    return {Coefficient::kValue, value};
}

constexpr Coefficient kKeep{Coefficient::kKeep, 0.0};
constexpr Coefficient kRange{Coefficient::kDataRange, 0.0};
constexpr Coefficient kMiddle{Coefficient::kMiddle, 0.0};
constexpr Coefficient kMinimum{Coefficient::kDataMinimum, 0.0};
constexpr Coefficient kFifteenth{Coefficient::kFifteenthWidth, 0.0};

constexpr Initial Assign(Coefficient b, Coefficient c, Coefficient d, Coefficient t0)
{
    return {Initial::kAssign, {b, c, d, t0}};
}

// The default of -1 leaves the region's start and end offsets alone, while zero or more sets both
// to that number. Passing 0.0 is therefore a real reset and not the same as leaving the argument
// out, which is the whole difference between kZeros and kSplineZeros.
constexpr Initial Set(Coefficient b, Coefficient c, Coefficient d, Coefficient t0, double offsets = -1.0)
{
    return {Initial::kSet, {b, c, d, t0}, offsets};
}

constexpr Initial kZeros = Set(V(0), V(0), V(0), V(0));
constexpr Initial kSplineZeros = Set(V(0), V(0), V(0), V(0), 0.0);
constexpr Initial kStep = Set(kRange, kMiddle, V(0.5), kMinimum);
constexpr Initial kCompressOffset = Set(V(0), V(0), V(0.1), V(0));
constexpr Initial kUnitThree = Set(V(0), V(551), V(436), V(3));

// --- The table ------------------------------------------------------------------

using Info = BackgroundTypeInfo;
constexpr unsigned kParameters = Info::kTakesParameters;
// Fixed Step Up and Fixed Step Down use this form; the adjustable steps and edges use the next
// one, with kFittedStep. Their rows add the rising or falling flag, by which
// CBGSimplex::InitialiseRegion chooses the side of the data maximum to fit.
constexpr unsigned kMovingStep = Info::kTakesParameters | Info::kCentreMoves;
constexpr unsigned kFittedMovingStep = kMovingStep | Info::kFittedStep;
constexpr unsigned kUnit = Info::kTakesParameters | Info::kUnitCrossSection;

// The type code is the index, so a new type needs its enumerator, a higher count and a row at the
// matching place. Designated initialisers must follow the order in which the fields are declared.
// Columns that do not apply are left out: Default, Skip and Lock have no pass at all, and Flex
// Shirley has none for irregular scans.
constexpr BackgroundTypeInfo kTypes[] = {
    {.code = Region::BG_NONE, .name = "None", .short_form = "N", .regular = Constant},
    {.code = Region::BG_LINEAR, .name = "Linear", .short_form = "L", .regular = Linear, .irregular = LinearIrregular},
    {.code = Region::BG_SHIRLEY, .name = "Shirley", .short_form = "S", .regular = Shirley,
     .irregular = ShirleyIrregular},
    {.code = Region::BG_TOUGAARD, .name = "Tougaard", .short_form = "T", .regular = FittedTougaard,
     .irregular = FittedTougaardIrregular},
    {.code = Region::BG_W_TOUGAARD, .name = "W Tougaard", .short_form = "W", .regular = WTougaard,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U_AL, .name = "U Al Tougaard", .short_form = "U Al", .regular = OwnTougaard,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U_SI, .name = "U Si Tougaard", .short_form = "U Si", .regular = OwnTougaard,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U_SIO2, .name = "U SiO2 Tougaard", .short_form = "U SiO2", .regular = OwnTougaard,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U_GE, .name = "U Ge Tougaard", .short_form = "U Ge", .regular = OwnTougaard,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U_POLY, .name = "U Poly Tougaard", .short_form = "U Poly", .regular = OwnTougaard,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U4_TOUGAARD, .name = "U 4 Tougaard", .short_form = "U 4", .regular = CrossSectionTougaard<0>,
     .irregular = TougaardIrregular},
    {.code = Region::BG_C4_TOUGAARD, .name = "C 4 Tougaard", .short_form = "C 4", .regular = CrossSectionTougaard<1>,
     .irregular = TougaardIrregular},
    {.code = Region::BG_U_PLUS_TOUGAARD, .name = "U + Tougaard", .short_form = "U +",
     .second = AddedCrossSectionTougaard<0>},
    {.code = Region::BG_C_PLUS_TOUGAARD, .name = "C + Tougaard", .short_form = "C +",
     .second = AddedCrossSectionTougaard<1>},
    {.code = Region::BG_E_TOUGAARD, .name = "E Tougaard", .short_form = "E", .initial = Assign(V(1), V(1), V(0), V(0)),
     .regular = CrossSectionTougaard<2>, .irregular = TougaardWhereFallingIrregular},
    {.code = Region::BG_E_PLUS_TOUGAARD, .name = "E + Tougaard", .short_form = "E +",
     .second = AddedCrossSectionTougaard<2>},
    {.code = Region::BG_DEFAULT, .name = "Default", .short_form = "D"},
    {.code = Region::BG_ADJUSTABLE, .name = "Adjustable", .short_form = "A", .regular = Adjustable},
    {.code = Region::BG_MAX, .name = "Max", .short_form = "Ma", .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_MIN, .name = "Min", .short_form = "Mi", .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_MEAN, .name = "Mean", .short_form = "Me", .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_ZERO, .name = "Zero", .short_form = "Z", .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_SMOOTH, .name = "Smooth", .short_form = "Sm"},
    {.code = Region::BG_SPLINE_LINEAR, .name = "Spline Linear", .short_form = "SL", .flags = kParameters,
     .initial = kSplineZeros, .regular = Spline<Linear>, .irregular = SplineLineIrregular<10>},
    {.code = Region::BG_SPLINE_SHIRLEY, .name = "Spline Shirley", .short_form = "SS", .flags = kParameters,
     .initial = kSplineZeros, .regular = Spline<Shirley>},
    {.code = Region::BG_SPLINE_TOUGAARD, .name = "Spline Tougaard", .short_form = "ST", .flags = kParameters,
     .initial = kSplineZeros, .regular = Spline<WTougaard>},
    {.code = Region::BG_SPLINE_NONE, .name = "Spline None", .short_form = "SN", .flags = kParameters,
     .initial = kSplineZeros, .regular = Spline<Constant>},
    {.code = Region::BG_SPLINE_RAMAN, .name = "Spline Raman", .short_form = "SR", .flags = kParameters,
     .initial = Set(V(0), V(0), V(0), V(0), 33.3), .regular = Spline<RamanLine>,
     .irregular = SplineLineIrregular<15>},
    {.code = Region::BG_ANALYTIC_SHIRLEY, .name = "Analytic Shirley", .short_form = "AS", .flags = kParameters,
     .initial = kSplineZeros, .regular = AnalyticShirley},
    {.code = Region::BG_KAPPA_SHIRLEY, .name = "Kappa Shirley", .short_form = "KS", .flags = kParameters,
     .initial = Set(V(1), V(0), V(0), V(0)), .regular = KappaShirley},
    {.code = Region::BG_SH_TOUGAARD, .name = "Sh Tougaard", .short_form = "SHT", .regular = ShTougaard},
    {.code = Region::BG_NULL, .name = "Null", .short_form = "Nu", .regular = Reference,
     .irregular = ReferenceIrregular},
    {.code = Region::BG_SKIP, .name = "Skip", .short_form = "Sk"},
    {.code = Region::BG_EXTRAPOLATE, .name = "Extrapolate", .short_form = "Ex", .regular = Extrapolate},
    {.code = Region::BG_CLAESPAK, .name = "ClaesPak", .short_form = "CP", .regular = ClaesPak,
     .irregular = ShirleyIrregular},
    {.code = Region::BG_LIMITS, .name = "Limits", .short_form = "Li", .regular = Limits},
    {.code = Region::BG_STEP_UP, .name = "Step Up", .short_form = "Su", .flags = kFittedMovingStep | Info::kRisingStep,
     .initial = kStep, .regular = StepUp, .irregular = StepUpIrregular},
    {.code = Region::BG_STEP_DOWN, .name = "Step Down", .short_form = "Sd", .flags = kFittedMovingStep | Info::kFallingStep,
     .initial = kStep, .regular = StepDown, .irregular = StepDownIrregular},
    {.code = Region::BG_ENERGY_POWER, .name = "Energy Power", .short_form = "Ep",
     .initial = Assign(kKeep, kKeep, V(-10), V(0)), .regular = EnergyPower},
    {.code = Region::BG_COMPRESS_SHIRLEY, .name = "Compress Shirley", .short_form = "Cs", .flags = kParameters,
     .initial = kCompressOffset, .regular = CompressOffsetShirley<1>, .irregular = ExtrapShirleyIrregular},
    {.code = Region::BG_OFFSET_SHIRLEY, .name = "Offset Shirley", .short_form = "Os", .flags = kParameters,
     .initial = kCompressOffset, .regular = CompressOffsetShirley<2>, .irregular = ExtrapShirleyIrregular},
    {.code = Region::BG_FIXED_STEP_UP, .name = "Fixed Step Up", .short_form = "FSu", .flags = kMovingStep,
     .initial = kStep, .regular = StepUp, .irregular = StepUpIrregular},
    {.code = Region::BG_FIXED_STEP_DOWN, .name = "Fixed Step Down", .short_form = "FSd", .flags = kMovingStep,
     .initial = kStep, .regular = StepDown, .irregular = StepDownIrregular},
    {.code = Region::BG_FERMI, .name = "Fermi Function", .short_form = "Ff",
     .flags = kParameters | Info::kFittedStep, .initial = Set(kRange, kMiddle, V(0.025), V(0)), .regular = Fermi},
    {.code = Region::BG_QUADRATIC, .name = "Quadratic", .short_form = "Qu", .regular = Quadratic},
    {.code = Region::BG_REGRESSION, .name = "Regression", .short_form = "R", .regular = Regression,
     .irregular = RegressionIrregular},
    {.code = Region::BG_FULL_EXTRAPOLATE, .name = "Full Extrapolate", .short_form = "FEx", .regular = FullExtrapolate},
    {.code = Region::BG_HEIGHT_LEFT, .name = "Height Left", .short_form = "Hl", .regular = Linear},
    {.code = Region::BG_HEIGHT_RIGHT, .name = "Height Right", .short_form = "Hr", .regular = Linear},
    {.code = Region::BG_P_MINUS_B, .name = "(P-B)/B", .short_form = "Pb", .regular = Linear},
    {.code = Region::BG_REDUCED_SHIRLEY, .name = "Reduced Shirley", .short_form = "RS", .regular = ReducedShirley},
    {.code = Region::BG_B_VALUE, .name = "B Value", .short_form = "B V"},
    {.code = Region::BG_BA_VALUE, .name = "B:A Value", .short_form = "BA"},
    {.code = Region::BG_C_VALUE, .name = "C Value", .short_form = "C V"},
    {.code = Region::BG_D_VALUE, .name = "D Value", .short_form = "D V"},
    {.code = Region::BG_CURVED, .name = "Curved", .short_form = "Cu", .flags = kParameters,
     .initial = Set(V(20), V(11), V(10), V(0)), .regular = Curved},
    {.code = Region::BG_BRIGGS_GRANT, .name = "Briggs and Grant Tougaard", .short_form = "B&G",
     .regular = FittedOwnTougaard, .irregular = FittedTougaardIrregular},
    {.code = Region::BG_U2_TOUGAARD, .name = "U 2 Tougaard", .short_form = "U 2", .flags = kUnit,
     .initial = Set(V(0), V(-650), V(0), V(0)), .regular = TougaardWhereFalling,
     .irregular = TougaardWhereFallingIrregular},
    {.code = Region::BG_UPC_TOUGAARD, .name = "U PC Tougaard", .short_form = "U PC",
     .regular = FormulaCrossSectionTougaard},
    {.code = Region::BG_LIMIT_OF_DETECTION, .name = "Limit of Detection", .short_form = "LOD",
     .initial = Assign(V(1), V(1), V(1), V(3))},
    {.code = Region::BG_V_TOUGAARD, .name = "V Tougaard", .short_form = "V", .initial = Assign(V(1), V(1), V(0), V(0)),
     .regular = CrossSectionTougaard<3>},
    {.code = Region::BG_HV_FUNCTION, .name = "HV Function", .short_form = "Hv", .flags = kFittedMovingStep,
     .initial = Set(V(0), kMiddle, V(0.3), V(0.44)), .regular = HVFunction, .irregular = HVFunctionIrregular},
    {.code = Region::BG_EXTRAP_LINEAR, .name = "Extrap Linear", .short_form = "EL", .regular = ExtrapPolynomial<1>,
     .irregular = ExtrapPolynomialIrregular<1>},
    {.code = Region::BG_EXTRAP_QUADRATIC, .name = "Extrap Quadratic", .short_form = "EQ",
     .regular = ExtrapPolynomial<2>, .irregular = ExtrapPolynomialIrregular<2>},
    {.code = Region::BG_POLY_REGRESSION, .name = "Poly Regression", .short_form = "PR", .flags = kParameters,
     .initial = Set(V(14), V(0), V(0), V(0), 0.0), .regular = PolyRegression, .irregular = PolyRegressionIrregular},
    {.code = Region::BG_SP2SP3, .name = "SP2SP3", .short_form = "SP", .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_FWHM, .name = "FWHM", .short_form = "FW", .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_FWHM_ZERO, .name = "FWHM ZERO", .short_form = "FZ", .regular = Level,
     .irregular = LevelIrregular},
    {.code = Region::BG_U3_TOUGAARD, .name = "U 3 Tougaard", .short_form = "U 3", .flags = kUnit,
     .initial = kUnitThree, .regular = TougaardWhereFalling, .irregular = TougaardWhereFallingIrregular},
    {.code = Region::BG_U3A_TOUGAARD, .name = "U 3A Tougaard", .short_form = "U 3A", .flags = kUnit,
     .initial = kUnitThree, .regular = OwnTougaard, .irregular = TougaardIrregular},
    {.code = Region::BG_BILINEAR, .name = "Bilinear", .short_form = "Bi", .regular = ScaledRegression,
     .irregular = RegressionIrregular},
    {.code = Region::BG_ITERATED_SHIRLEY, .name = "Iterated Shirley", .short_form = "ish", .regular = IteratedShirley,
     .irregular = ShirleyIrregular},
    {.code = Region::BG_EDGE_DOWN, .name = "Edge Down", .short_form = "Ed", .flags = kFittedMovingStep | Info::kFallingStep,
     .initial = kStep, .regular = StepDown, .irregular = StepDownIrregular},
    {.code = Region::BG_EDGE_UP, .name = "Edge Up", .short_form = "Eu", .flags = kFittedMovingStep | Info::kRisingStep,
     .initial = kStep, .regular = StepUp, .irregular = StepUpIrregular},
    {.code = Region::BG_LOCK, .name = "Lock", .short_form = "Lk"},
    {.code = Region::BG_MIN_LIMITS, .name = "Min Limits", .short_form = "ML", .regular = Level,
     .irregular = LevelIrregular},
    {.code = Region::BG_EXTRAP_BOTH_QUADRATIC, .name = "Extrap Both Quadratic", .short_form = "BQ",
     .regular = ExtrapPolynomial<-2>},
    {.code = Region::BG_L3_TOUGAARD, .name = "L 3 Tougaard", .short_form = "L 3", .flags = kUnit,
     .initial = kUnitThree, .regular = RawTougaardWhereFalling, .irregular = RawTougaardWhereFallingIrregular},
    {.code = Region::BG_LEIS, .name = "LEIS", .short_form = "LE", .flags = kParameters,
     .initial = Set(V(1), kMiddle, kFifteenth, V(0), 10.0),
     .regular = ScaledRegression,
     .irregular = RegressionIrregular},
    {.code = Region::BG_L_SHIRLEY, .name = "L Shirley", .short_form = "LS", .flags = kParameters, .initial = kZeros,
     .regular = LShirley, .irregular = LShirleyIrregular},
    {.code = Region::BG_D_PARAMETER, .name = "D Parameter", .short_form = "DP", .flags = kParameters,
     .initial = {Initial::kSet, {V(0.88), V(0), V(0), V(0)}, -1.0, "Initialise Percentage to 88%?"},
     .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_POWER_FIT, .name = "Power Fit", .short_form = "PF", .regular = PowerFit,
     .irregular = PowerFitIrregular},
    {.code = Region::BG_EXTRAP_SHIRLEY, .name = "Extrap Shirley", .short_form = "ES", .flags = kParameters,
     .initial = Set(V(2), V(25), V(0), V(0)), .regular = ExtrapShirley, .irregular = ExtrapShirleyIrregular},
    {.code = Region::BG_RETARDATION_RATIO, .name = "Retardation Ratio", .short_form = "RR", .alias = "Retard Ratio",
     .regular = Level, .irregular = LevelIrregular},
    {.code = Region::BG_FLEX_SHIRLEY, .name = "Flex Shirley", .short_form = "FS", .flags = kParameters,
     .initial = Set(V(0), V(5), V(0), V(0), 0.0), .regular = FlexShirley},
};

// Compares codes with positions at compile time, since FindBackgroundTypeInfo indexes by code
// without searching.
constexpr bool InCodeOrder()
{
    for (int i = 0; i < kNumberOfBackgroundTypes; ++i) {
        if (kTypes[i].code != i)
            return false;
    }
    return true;
}
// The size is tested first so that InCodeOrder is not evaluated on a table too short for its loop.
// A misplaced row stops the build instead of giving a type its neighbour's functions.
static_assert(std::size(kTypes) == kNumberOfBackgroundTypes && InCodeOrder(), "one row per code, in code order");

// Takes the pointers from the table, so the exported names cannot drift from the rows. The strings
// are literals and live as long as the program.
constexpr std::array<const char*, kNumberOfBackgroundTypes> NamesByCode()
{
    std::array<const char*, kNumberOfBackgroundTypes> names{};
    for (int i = 0; i < kNumberOfBackgroundTypes; ++i)
        names[static_cast<std::size_t>(i)] = kTypes[i].name;
    return names;
}

// Turns the source of a coefficient into a number for this region. With start 290 and end 260,
// kMiddle gives 290 - 15 = 275 and kFifteenthWidth gives 30 / 15 = 2, so descending limits work as
// well. The present value is returned for kKeep and also for a source outside the list.
double CoefficientValue(const Coefficient& coefficient, const Region& region, double present)
{
    const double start = region.GetStart(), end = region.GetEnd();
    switch (coefficient.source) {
    case Coefficient::kValue: return coefficient.value;
    case Coefficient::kKeep: return present;
    case Coefficient::kDataRange: return region.GetMaxData() - region.GetMinData();
    case Coefficient::kMiddle: return start + (end - start) / 2.0;
    case Coefficient::kDataMinimum: return region.GetMinData();
    case Coefficient::kFifteenthWidth: return std::fabs(end - start) / 15.0;
    }
    return present;
}

}  // namespace

// constinit makes the compiler insist on compile-time initialisation, so initialisers of other
// static objects may read the names whatever order they run in.
constinit const std::array<const char*, kNumberOfBackgroundTypes> BackgroundTypeNames = NamesByCode();

std::span<const BackgroundTypeInfo> BackgroundTypeTable()
{
    return kTypes;
}

// Returns null for a code outside the table, so callers have to test the pointer. Otherwise it
// points into the static table and must not be freed.
const BackgroundTypeInfo* FindBackgroundTypeInfo(int code)
{
    if (code < 0 || code >= kNumberOfBackgroundTypes)
        return nullptr;
    return &kTypes[code];
}

// An unknown code counts as having no flag, which spares callers such as
// CBGSimplex::InitialiseRegion the null test.
bool BackgroundTypeHas(int code, BackgroundTypeInfo::Flag flag)
{
    const BackgroundTypeInfo* info = FindBackgroundTypeInfo(code);
    return info != nullptr && info->Has(flag);
}

// Writes the starting values of the region's type into the region; unknown codes and types without
// an initial entry leave it unchanged. Some sources read the region's limits and data extremes, so
// these must be up to date before the call. The prompt text in the D Parameter row is not
// consulted here, and the values are written without asking.
void ApplyInitialCoefficients(CQuantRegion& region)
{
    const BackgroundTypeInfo* info = FindBackgroundTypeInfo(region.GetBackgroundType());
    if (info == nullptr || info->initial.mode == InitialCoefficients::kNone)
        return;
    const InitialCoefficients& initial = info->initial;
    double present[4] = {};
    // The present values are read before anything is written, because kKeep refers to them: Energy
    // Power keeps b and c and sets d = -10 and t0 = 0.
    region.GetCrossSection(present[0], present[1], present[2], present[3]);
    double values[4] = {};
    for (int i = 0; i < 4; ++i)
        values[i] = CoefficientValue(initial.bcdt0[static_cast<std::size_t>(i)], region, present[i]);
    // Assign changes just the four cross-section numbers. Set hands over six entries with zeros at
    // both ends and b, c, d and t0 at 1 to 4, the layout that CBGSimplex relies on when it fixes
    // parameters by index.
    if (initial.mode == InitialCoefficients::kAssign)
        region.SetCrossSection(values[0], values[1], values[2], values[3]);
    else
        region.SetBackgroundParameters({0.0, values[0], values[1], values[2], values[3], 0.0});
    // Spline Raman sets both offsets to 33.3 and LEIS to 10, while the step types carry -1 and
    // keep those the region has.
    if (initial.offsets >= 0.0) {
        region.SetParameter(CQuantRegion::PARAM_START_OFFSET, initial.offsets);
        region.SetParameter(CQuantRegion::PARAM_END_OFFSET, initial.offsets);
    }
}
