// Writes the example files of examples/ with the program's own model code:
// spectra synthesised from tabulated binding energies and photo-ionisation
// cross-sections, with Poisson noise from a fixed seed, then analysed as an
// analyst would (quantification regions on Shirley backgrounds, fitted
// synthetic components, annotations) and saved as VAMAS.
//
//   quorxps_make_examples <output folder>
//
// Physical data: binding energies of the native oxide on silicon with
// adventitious carbon (NIST XPS database ranges: C 1s 284.8, C-O 286.3,
// O-C=O 288.8; SiO2 O 1s 532.9, Si 2p 103.3; Si 2p3/2 99.4 with the 2p1/2
// 0.6 eV above at half the area); relative sensitivities are Scofield's
// photo-ionisation cross-sections for Al K-alpha relative to C 1s (C 1s
// 1.00, O 1s 2.93, Si 2p 0.817, Si 2s 0.955, O 2s 0.140); O KLL at 510 eV
// kinetic energy.
#include "annotations/Annotate.h"
#include "app/QuorXPSApp.h"
#include "fit/Component.h"
#include "fit/blocks/BlockFit.h"
#include "images/ImageZoneMap.h"
#include "multivariate/Random.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// An annotation command as the annotation pages write it: the kind and the
// position, then the colour, the font (Times New Roman, `height` tenths of a
// millimetre) and the angle.
std::string AnnotationCommand(const std::string& kind_and_position, int height)
{
    std::string command = kind_and_position;
    CAnnotate::AppendRGB(command, qx::RGB(0, 0, 0));
    qx::LogFont font;
    font.height = -height;
    font.weight = 400;
    font.face = "Times New Roman";
    font.out_precision = 4;
    font.quality = 2;
    font.pitch_and_family = 18;
    CAnnotate::AppendFont(command, font, false);
    CAnnotate::AppendAngle(command, 0);
    return command;
}

constexpr double kAlKAlpha = 1486.6;

struct Line {
    const char* name;
    double binding;  // eV
    double fwhm;     // eV, at the narrow scans' resolution
    double area;     // counts eV per second
    double loss;     // height of the inelastic step as a fraction of the peak area per eV
};

// Gaussian-Lorentzian product with 30 % Lorentzian character, unit area.
double GL30(double x, double centre, double fwhm)
{
    const double m = 0.3;
    const double d = (x - centre) / fwhm;
    const double f = std::exp(-4.0 * std::log(2.0) * (1.0 - m) * d * d) / (1.0 + 4.0 * m * d * d);
    // The product's area is fwhm * 1.04199 at m = 0.3 (numerical integral).
    return f / (fwhm * 1.04199);
}

// Intensity at binding energy `be` of the lines plus their inelastic tails
// (a step that builds up towards higher binding energy) and a slowly rising
// secondary background.
double Intensity(const std::vector<Line>& lines, double be, double broadening, double flat, double slope)
{
    double y = flat + slope * be;
    for (const Line& l : lines) {
        const double w = std::sqrt(l.fwhm * l.fwhm + broadening * broadening);
        y += l.area * GL30(be, l.binding, w);
        const double u = (be - l.binding) / w;
        const double step = 0.5 * std::erfc(-1.6 * u);
        y += l.area * l.loss * step * std::exp(-std::max(0.0, be - l.binding) / 120.0);
    }
    return y;
}

class CPoisson {
public:
    double operator()(double mean)
    {
        if (mean <= 0.0)
            return 0.0;
        if (mean > 50.0)
            return std::max(0.0, std::round(mean + std::sqrt(mean) * m_random.GaussianDeviate(0)));
        const double limit = std::exp(-mean);
        double product = m_random.UniformDeviate(0);
        int k = 0;
        while (product > limit && k < 1000) {
            product *= m_random.UniformDeviate(0);
            ++k;
        }
        return k;
    }
    explicit CPoisson(int seed) { m_random.UniformDeviate(seed); }

private:
    CRandom m_random;
};

// A regular XPS block on kinetic energy from `be_high` down to `be_low` in
// binding energy, holding counts per channel for `dwell` seconds x `scans`.
void FillSpectrum(CVamasBlock& block, const std::vector<Line>& lines, double be_low, double be_high, double step,
                  double broadening, double flat, double slope, double dwell, int scans, CPoisson& poisson)
{
    const int n = static_cast<int>(std::lround((be_high - be_low) / step)) + 1;
    block.SetNumberOfCorrespondingVariables(1);
    block.InitialiseOrdinates(n);
    int count = 0;
    double* y = nullptr;
    block.GetOrdinateArray(0, count, y);
    const double ke0 = kAlKAlpha - be_high;
    for (int i = 0; i < n; ++i) {
        const double be = kAlKAlpha - (ke0 + i * step);
        y[i] = poisson(Intensity(lines, be, broadening, flat, slope) * dwell * scans);
    }
    block.SetAbscissaLabel("Kinetic Energy");
    block.SetAbscissaUnits(kUnitsEV);
    block.SetAbscissaStart(ke0);
    block.SetAbscissaIncrement(step);
    block.SetSignalCollectionTime(dwell);
    block.SetNumberOfScans(scans);
}

void Describe(CVamasBlock& block, const std::string& id, const std::string& species, const std::string& transition,
              double pass_energy, int minute)
{
    block.SetBlockIdentifier(id);
    block.SetSampleIdentifier("Si(100) wafer, native oxide");
    block.SetDateTime(2026, 11, 20, 10, minute, 0);
    block.SetTechnique(kTechniqueXPS);
    block.SetAnalysisSourceLabel("Al");
    block.SetSourceEnergy(kAlKAlpha);
    block.SetSourceStrength(150.0);
    block.SetSourcePolarAngle(54.7);
    block.SetAnalyserMode(0);
    block.SetAnalyserPassEnergy(pass_energy);
    block.SetAnalyserTakeOffPolarAngle(0.0);
    block.SetSpeciesLabel(species);
    block.SetTransitionLabel(transition);
    block.SetExperimentalVariableValue(0.0);
}

double Ke(double be) { return kAlKAlpha - be; }

CQuantRegion Region(const char* name, double rsf, double be_low, double be_high)
{
    CQuantRegion r(CQuantRegion::BG_SHIRLEY);
    r.SetName(name);
    r.SetParameter(1, rsf);
    r.SetUncorrectedRSF(rsf);
    r.SetParameter(2, Ke(be_high));
    r.SetParameter(3, Ke(be_low));
    r.SetAverageWidth(4);
    return r;
}

CComponent Peak(const char* name, double rsf, double area, double be, double fwhm)
{
    CComponent c;
    c.SetName(name);
    c.m_lineshape_text = "GL(30)";
    c.m_lineshape.SetFromText("GL(30)", true, false);
    c.SetParameter(1, rsf, 0.0);
    c.SetUncorrectedRsf(rsf);
    c.SetParameter(3, area, 0.0);
    c.SetParameter(4, 0.0, 100.0 * area + 1.0);
    c.SetParameter(7, Ke(be), 0.0);
    c.SetParameter(8, Ke(be) - 1.0, Ke(be) + 1.0);
    c.SetParameter(5, fwhm, 0.0);
    c.SetParameter(6, 0.3, 3.0);
    return c;
}

bool MakeSiliconOxide(const std::string& path)
{
    // Atomic fractions: adventitious carbon over a 2 nm oxide on silicon.
    const double scale = 2.0e4;  // counts eV per second per unit of fraction x RSF
    const std::vector<Line> carbon = {
        {"C-C", 284.8, 1.1, scale * 0.20 * 1.00, 0.012},
        {"C-O", 286.3, 1.2, scale * 0.035 * 1.00, 0.012},
        {"O-C=O", 288.8, 1.2, scale * 0.015 * 1.00, 0.012},
    };
    const std::vector<Line> oxygen = {
        {"O 1s SiO2", 532.9, 1.5, scale * 0.33 * 2.93, 0.015},
        {"O 1s C-O", 532.0, 1.5, scale * 0.05 * 2.93, 0.015},
    };
    const std::vector<Line> silicon = {
        {"Si 2p3/2", 99.4, 0.55, scale * 0.16 * 0.817 * 2.0 / 3.0, 0.010},
        {"Si 2p1/2", 100.0, 0.55, scale * 0.16 * 0.817 / 3.0, 0.010},
        {"Si 2p SiO2", 103.3, 1.5, scale * 0.165 * 0.817, 0.010},
    };
    std::vector<Line> survey;
    for (const auto* set : {&carbon, &oxygen, &silicon})
        survey.insert(survey.end(), set->begin(), set->end());
    survey.push_back({"Si 2s", 150.5, 2.0, scale * 0.325 * 0.955, 0.012});
    survey.push_back({"O 2s", 24.0, 3.0, scale * 0.38 * 0.14, 0.01});
    survey.push_back({"O KLL", kAlKAlpha - 510.0, 6.0, scale * 0.38 * 1.2, 0.01});

    CVamasFile file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetInstitutionIdentifier("QuorXPS example data");
    exp.SetInstrumentModelIdentifier("Synthetic spectra (Al K-alpha, hemispherical analyser)");
    exp.SetOperatorIdentifier("QuorXPS");
    exp.SetExperimentIdentifier("Native oxide on Si(100) with adventitious carbon");
    exp.SetCommentLines({"Spectra synthesised from tabulated binding energies and Scofield cross-sections",
                         "with Poisson noise; regions, components and annotations made by QuorXPS."});
    exp.SetExperimentMode(kModeNORM);
    exp.SetScanMode(kScanRegular);
    exp.AddExperimentalVariable("Etch Time", kUnitsSecond);

    file.SetNumberOfBlocks(4);
    CPoisson poisson(4711);

    CVamasBlock& su = *file.GetBlock(0);
    Describe(su, "Survey", "Su", "None", 160.0, 0);
    FillSpectrum(su, survey, 0.0, 1100.0, 1.0, 1.8, 120.0, 0.25, 0.05, 2, poisson);
    su.AddRegion(Region("O 1s", 2.93, 526.0, 541.0));
    su.AddRegion(Region("C 1s", 1.00, 280.0, 293.0));
    su.AddRegion(Region("Si 2p", 0.817, 95.0, 108.0));
    su.InsertAnnotation(-1, AnnotationCommand("annot text Display 0.03 0.04", 42), "Si(100), native oxide: survey");
    su.InsertAnnotation(-1, AnnotationCommand("annot regions v2315 Display 0.05 0.15", 35), "");

    struct Narrow {
        const char* id;
        const char* species;
        const char* transition;
        const std::vector<Line>* lines;
        double low, high;
        double rsf;
    };
    const Narrow narrows[] = {
        {"C 1s", "C", "1s", &carbon, 279.0, 295.0, 1.00},
        {"O 1s", "O", "1s", &oxygen, 526.0, 540.0, 2.93},
        {"Si 2p", "Si", "2p", &silicon, 94.0, 110.0, 0.817},
    };
    for (int k = 0; k < 3; ++k) {
        const Narrow& nw = narrows[k];
        CVamasBlock& b = *file.GetBlock(k + 1);
        Describe(b, nw.id, nw.species, nw.transition, 20.0, 5 + 6 * k);
        FillSpectrum(b, *nw.lines, nw.low, nw.high, 0.05, 0.35, 40.0, 0.02, 0.1, 8, poisson);
        b.AddRegion(Region(nw.id, nw.rsf, nw.low + 1.0, nw.high - 1.0));
        b.m_weighting_mode = 0;
        const double total = b.GetNumberOfScans() * b.GetSignalCollectionTime();
        for (const Line& l : *nw.lines) {
            const double share = l.area * total;
            double rsf = nw.rsf;
            if (std::string(l.name) == "Si 2p3/2")
                rsf = nw.rsf * 2.0 / 3.0;
            else if (std::string(l.name) == "Si 2p1/2")
                rsf = nw.rsf / 3.0;
            // Start from rounded guesses, as an analyst would.
            b.m_components.push_back(Peak(l.name, rsf, std::round(share * 0.8), std::round(l.binding * 2) / 2 + 0.2,
                                          std::max(0.6, std::round(l.fwhm * 10) / 10 + 0.2)));
        }
        if (std::string(nw.id) == "O 1s") {
            // The organic oxygen shoulder: the oxide's width, within 0.3 eV of its position.
            CComponent& shoulder = b.m_components[1];
            shoulder.SetLink(5, 1.0, 0);
            shoulder.SetParameter(8, Ke(532.0) - 0.3, Ke(532.0) + 0.3);
        }
        if (std::string(nw.id) == "Si 2p") {
            // Spin-orbit doublet: half the area, 0.6 eV higher binding energy, the same width.
            CComponent& half = b.m_components[1];
            half.SetLink(3, 0.5, 0);
            half.SetLink(7, -0.6, 0);
            half.SetParameter(8, 0.0, 0.0);  // an exact offset, no link window
            half.SetLink(5, 1.0, 0);
        }
        CalculateBackground(b);
        FitComponents(b, 1, nullptr, 0, 1);
        RecalculateRegionResults(b);
        b.InsertAnnotation(-1, AnnotationCommand("annot text Display 0.03 0.04", 42),
                           std::string("Si(100), native oxide: ") + nw.id);
        b.InsertAnnotation(-1, AnnotationCommand("annot comps Display 0.03 0.15", 35), "");
    }
    CalculateBackground(su);
    RecalculateRegionResults(su);
    file.RenumberBlocks();
    return file.Write(path).Ok();
}

// A dynamic SIMS depth profile of a boron implant in silicon: 28Si (the
// matrix, 1e6 c/s) and 11B measured in turn, 1 s each per cycle at 1e-7
// cm/s, 150 cycles (300 nm). The implant: dose 1e15 atoms/cm2, range 100
// nm, straggle 25 nm, seen with an RSF of 3e22 atoms/cm3 over a background
// of 20 c/s, with Poisson noise. The columns are those of the dynamic SIMS
// profile readers (cycles, counts, etch time, RSF, cycle etch time, sputter
// rate, matrix index, interface index, collection time).
bool MakeDynamicSimsProfile(const std::string& path)
{
    constexpr int kCycles = 150;
    constexpr double kRate = 1e-7, kMatrix = 1e6, kDose = 1e15, kRange = 100.0, kStraggle = 25.0, kRsf = 3e22;
    static const struct {
        const char* label;
        e_units units;
    } kColumns[9] = {
        {"Cycles", kUnitsDimensionless},           {"Counts", kUnitsDimensionless},
        {"Etch Time", kUnitsSecond},               {"RSF (atoms/cc)", kUnitsDimensionless},
        {"Cycle Etch-time (Sec)", kUnitsDimensionless}, {"Sputter Rate cm/Sec", kUnitsDimensionless},
        {"Matrix Index", kUnitsDimensionless},     {"Interface Index", kUnitsDimensionless},
        {"Cycle Collection-time (Sec)", kUnitsDimensionless},
    };
    CVamasFile file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetInstitutionIdentifier("QuorXPS example data");
    exp.SetInstrumentModelIdentifier("Synthetic dynamic SIMS depth profile");
    exp.SetOperatorIdentifier("QuorXPS");
    exp.SetExperimentIdentifier("Boron implant in silicon, 1e15 atoms/cm2");
    exp.ResetForProfile(exp);
    exp.SetCommentLines({"Synthetic profile: Gaussian implant (range 100 nm, straggle 25 nm) with Poisson noise."});
    file.SetNumberOfBlocks(2);
    CPoisson poisson(1789);
    const char* species[2] = {"Si", "B"};
    const char* isotopes[2] = {"28", "11"};
    for (int k = 0; k < 2; ++k) {
        CVamasBlock& b = *file.GetBlock(k);
        b.SetBlockIdentifier(std::string(isotopes[k]) + species[k]);
        b.SetSampleIdentifier("Si(100) B implant");
        b.SetSpeciesLabel(species[k]);
        b.SetTransitionLabel(isotopes[k]);
        b.SetTechnique(kTechniqueSIMS);
        b.SetAnalysisSourceLabel("Ion Gun");
        b.SetSignalCollectionTime(1.0);
        b.SetNumberOfScans(1);
        b.SetNumberOfCorrespondingVariables(9);
        for (int v = 0; v < 9; ++v)
            b.SetCorrespondingVariable(v, kColumns[v].label, kColumns[v].units);
        b.SetActiveVariableIndex(1);
        b.SetAbscissaVariableIndex(0);
        b.SetAbscissaLabel("Cycles");
        b.SetAbscissaStart(0.0);
        b.SetAbscissaIncrement(1.0);
        b.AllocateOrdinates(kCycles);
        double* c[9] = {};
        for (int v = 0; v < 9; ++v) {
            int n = 0;
            b.GetOrdinateArray(v, n, c[v]);
        }
        for (int i = 0; i < kCycles; ++i) {
            // Si is measured first in each cycle, then B: each sits 1 nm deeper.
            const double depth = (2.0 * i + k + 1.0) * kRate * 1e7;
            const double density = kDose / (kStraggle * 1e-7 * std::sqrt(2.0 * M_PI)) *
                                   std::exp(-(depth - kRange) * (depth - kRange) / (2.0 * kStraggle * kStraggle));
            c[0][i] = i;
            c[1][i] = poisson(k == 0 ? kMatrix : density / kRsf * kMatrix + 20.0);
            c[2][i] = 2.0 * i + k + 1.0;
            c[3][i] = 1.0;
            c[4][i] = 1.0;
            c[5][i] = kRate;
            c[6][i] = 0.0;
            c[7][i] = -1.0;
            c[8][i] = 1.0;
        }
    }
    file.RenumberBlocks();
    return file.Write(path).Ok();
}

// A ToF-SIMS spectrum of 100000 time bins of a silicon wafer with
// hydrocarbon and salt contamination: mass = 2e-8 t^2 + 1e-7 t + 1e-6, a
// mass resolution of about 3000, peaks at the exact masses of common
// positive secondary ions over a flat background, Poisson noise. Three
// regions named by formula (CH3, Na, Si) let the calibration be refitted.
bool MakeToFSpectrum(const std::string& path)
{
    constexpr int kBins = 100000;
    constexpr double kAlpha = 2e-8, kBeta = 1e-7, kGamma = 1e-6;
    static const struct {
        const char* name;
        double mass;
        double height;
    } kIons[] = {{"H", 1.00728, 800},      {"C", 12.0, 150},      {"CH", 13.00728, 200},   {"CH2", 14.01511, 400},
                 {"CH3", 15.02293, 1500},  {"Na", 22.98922, 3000}, {"C2H3", 27.02293, 2000}, {"Si", 27.97638, 2500},
                 {"C2H5", 29.03858, 1200}, {"K", 38.96316, 1800},  {"C3H5", 41.03858, 900},  {"C3H7", 43.05423, 700},
                 {"SiOH", 44.97382, 600},  {"C4H7", 55.05423, 400}, {"C4H9", 57.06988, 350},  {"Si2", 55.95276, 120},
                 {"C7H7", 91.05423, 200},  {"Si2O5H", 136.93, 80}};
    CVamasFile file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetInstitutionIdentifier("QuorXPS example data");
    exp.SetInstrumentModelIdentifier("Synthetic ToF-SIMS spectrum");
    exp.SetOperatorIdentifier("QuorXPS");
    exp.SetExperimentIdentifier("Positive secondary ions of a contaminated silicon wafer");
    exp.SetCommentLines({"Synthetic time-bin spectrum: exact ion masses, resolution 3000, Poisson noise."});
    exp.SetExperimentMode(kModeNORM);
    exp.SetScanMode(kScanRegular);
    file.SetNumberOfBlocks(1);
    CVamasBlock& b = *file.GetBlock(0);
    b.SetBlockIdentifier("ToF positive ions");
    b.SetSampleIdentifier("Si wafer");
    b.SetSpeciesLabel("Positive");
    b.SetTransitionLabel("Ions");
    b.SetTechnique(kTechniqueSIMS);
    b.SetAnalysisSourceLabel("Ion Gun");
    b.SetSignalCollectionTime(1.0);
    b.SetNumberOfScans(1);
    b.SetAbscissaLabel("Time Bin");
    b.SetAbscissaUnits(kUnitsDimensionless);
    b.SetAbscissaStart(0.0);
    b.SetAbscissaIncrement(1.0);
    b.SetNumberOfCorrespondingVariables(1);
    b.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    b.SetActiveVariableIndex(0);
    b.AllocateOrdinates(kBins);
    b.SetToFMassCalibration(kAlpha, kBeta, kGamma);
    int n = 0;
    double* y = nullptr;
    b.GetOrdinateArray(0, n, y);
    std::vector<double> mean(kBins, 0.5);
    for (const auto& ion : kIons) {
        const double centre = b.MassToTimeBin(ion.mass);
        const double sigma = centre / (2.0 * 3000.0) / 1.1774;  // t / (2 R), R = m / FWHM
        for (int i = std::max(0, static_cast<int>(centre - 8 * sigma));
             i < std::min(kBins, static_cast<int>(centre + 8 * sigma) + 1); ++i)
            mean[static_cast<std::size_t>(i)] += ion.height * std::exp(-0.5 * std::pow((i - centre) / sigma, 2));
    }
    CPoisson poisson(2718);
    for (int i = 0; i < kBins; ++i)
        y[i] = poisson(mean[static_cast<std::size_t>(i)]);
    for (const char* name : {"CH3", "Na", "Si"}) {
        for (const auto& ion : kIons) {
            if (std::string(ion.name) != name)
                continue;
            const double centre = b.MassToTimeBin(ion.mass);
            const double half = 4.0 * centre / (2.0 * 3000.0);
            CQuantRegion region(0);
            region.SetName(name);
            region.SetParameter(2, std::floor(centre - half));
            region.SetParameter(3, std::ceil(centre + half));
            b.AddRegion(region);
        }
    }
    CalculateBackground(b);
    RecalculateRegionResults(b);
    file.RenumberBlocks();
    return file.Write(path).Ok();
}

// An XPS image set of three elements over a 64 x 64 pixel field of
// 400 um: peak-area images of Si 2p, O 1s and C 1s, each pixel a Poisson
// count of flux x atomic fraction x RSF x dwell. Three zones of known
// composition (written as the first image's zone lines) lie on a matrix of
// equal parts; the zone map reads them as the program does.
bool MakeSyntheticMap(const std::string& path)
{
    constexpr int kSide = 64;
    constexpr double kFlux = 2000.0;  // counts per second per unit of fraction x RSF
    constexpr double kDwell = 1.0;
    struct Element {
        const char* id;
        const char* species;
        const char* transition;
        double rsf;
        double binding;
    };
    const Element elements[3] = {
        {"Si 2p", "Si", "2p", 0.817, 99.4}, {"O 1s", "O", "1s", 2.93, 532.9}, {"C 1s", "C", "1s", 1.00, 284.8}};
    // Atomic fractions (Si, O, C) in zones 0, 1, 2 and outside every zone;
    // the rectangles are numbered before the circle.
    const std::array<std::array<double, 3>, 4> fractions = {{
        {0.60, 0.30, 0.10}, {0.10, 0.20, 0.70}, {0.20, 0.60, 0.20}, {0.34, 0.33, 0.33}}};
    const char* zones[3] = {"Image ZONE ( 4 , 4 ) ( 27 , 59 )", "Image ZONE ( 32 , 38 ) ( 59 , 59 )",
                            "Image CZONE ( 32 , 6 ) ( 58 , 32 )"};

    CVamasFile file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetInstitutionIdentifier("QuorXPS example data");
    exp.SetInstrumentModelIdentifier("Synthetic XPS images (Al K-alpha, imaging analyser)");
    exp.SetOperatorIdentifier("QuorXPS");
    exp.SetExperimentIdentifier("Three phases on a mixed matrix");
    exp.SetCommentLines({"Peak-area images: Poisson counts of 2000 c/s x atomic fraction x RSF, 1 s a pixel.",
                         "Zone 0 Si 60 O 30 C 10 %; zone 1 Si 10 O 20 C 70 %; zone 2 (circle) Si 20 O 60 C 20 %;",
                         "elsewhere Si 34 O 33 C 33 %."});
    exp.SetExperimentMode(kModeMAPSV);
    exp.SetScanMode(kScanMapping);
    exp.AddExperimentalVariable("Binding Energy", kUnitsEV);
    file.SetNumberOfBlocks(3);

    CVamasBlock zoned;
    for (const char* z : zones)
        zoned.InsertHistoryEntry(-1, z);
    CImageZoneMap map;
    map.FitTo(kSide, kSide);
    map.DefineFromZones(zoned);

    CPoisson poisson(1742);
    for (int k = 0; k < 3; ++k) {
        const Element& e = elements[k];
        CVamasBlock& b = *file.GetBlock(k);
        Describe(b, e.id, e.species, e.transition, 80.0, 30 + k);
        b.SetSampleIdentifier("Synthetic three-phase map");
        b.SetExperimentalVariableValue(e.binding);
        b.SetNumberOfCorrespondingVariables(1);
        b.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
        b.InitialiseOrdinates(kSide * kSide);
        int count = 0;
        double* y = nullptr;
        b.GetOrdinateArray(0, count, y);
        for (int i = 0; i < count; ++i) {
            const int zone = map.m_labels[static_cast<std::size_t>(i)];
            const double c = fractions[static_cast<std::size_t>(zone < 0 ? 3 : zone)][static_cast<std::size_t>(k)];
            y[i] = poisson(kFlux * c * e.rsf * kDwell);
        }
        b.SetAbscissaLabel("Pixel");
        b.SetAbscissaUnits(kUnitsDimensionless);
        b.SetAbscissaStart(0.0);
        b.SetAbscissaIncrement(1.0);
        b.SetSignalCollectionTime(kDwell);
        b.SetNumberOfScans(1);
        b.SetImageDimensions(kSide, kSide);
        b.SetFieldOfView(400.0, 400.0);
        b.AddRegion(Region(e.id, e.rsf, e.binding - 5.0, e.binding + 5.0));
        if (k == 0)
            for (const char* z : zones)
                b.InsertHistoryEntry(-1, z);
    }
    file.RenumberBlocks();
    return file.Write(path).Ok();
}


// A sputter depth profile through the native oxide: Si 2p narrow scans at
// 12 etch times, each a mixture of three chemical states whose shares
// follow the profile (oxide 103.3 eV falling, suboxide 101.6 eV at the
// interface, elemental 99.4 / 100.0 eV doublet rising). Each scan carries
// one region on a Shirley background, ready for factor analysis.
bool MakeDepthProfile(const std::string& path)
{
    const double scale = 2.0e4;
    const std::vector<Line> oxide = {{"Si 2p SiO2", 103.3, 1.5, scale * 0.165 * 0.817, 0.010}};
    const std::vector<Line> suboxide = {{"Si 2p SiOx", 101.6, 1.3, scale * 0.165 * 0.817, 0.010}};
    const std::vector<Line> element = {
        {"Si 2p3/2", 99.4, 0.55, scale * 0.165 * 0.817 * 2.0 / 3.0, 0.010},
        {"Si 2p1/2", 100.0, 0.55, scale * 0.165 * 0.817 / 3.0, 0.010},
    };
    CVamasFile file;
    CVamasExp& exp = file.GetExperiment();
    exp.SetInstitutionIdentifier("QuorXPS example data");
    exp.SetInstrumentModelIdentifier("Synthetic spectra (Al K-alpha, hemispherical analyser)");
    exp.SetOperatorIdentifier("QuorXPS");
    exp.SetExperimentIdentifier("Si 2p depth profile through a native oxide");
    exp.SetCommentLines({"Si 2p spectra synthesised from three chemical states (SiO2, SiOx, Si) mixed in",
                         "known shares at each etch time, with Poisson noise; made by QuorXPS."});
    exp.SetExperimentMode(kModeSDP);
    exp.SetScanMode(kScanRegular);
    exp.AddExperimentalVariable("Etch Time", kUnitsSecond);

    constexpr int kLevels = 12;
    file.SetNumberOfBlocks(kLevels);
    CPoisson poisson(1234);
    for (int level = 0; level < kLevels; ++level) {
        const double depth = level / (kLevels - 1.0);  // 0 surface .. 1 bulk
        const double share_oxide = 1.0 / (1.0 + std::exp((depth - 0.35) / 0.07));
        const double share_sub = 0.6 * std::exp(-0.5 * std::pow((depth - 0.4) / 0.1, 2.0));
        const double share_si = 1.0 / (1.0 + std::exp((0.45 - depth) / 0.08));
        std::vector<Line> lines;
        for (const auto& [set, share] : {std::pair{&oxide, share_oxide}, std::pair{&suboxide, share_sub},
                                         std::pair{&element, share_si}})
            for (Line l : *set) {
                l.area *= share;
                lines.push_back(l);
            }
        CVamasBlock& b = *file.GetBlock(level);
        Describe(b, "Si 2p", "Si", "2p", 20.0, level * 4);
        b.SetSampleIdentifier("Si(100) wafer, native oxide, Ar+ etched");
        FillSpectrum(b, lines, 94.0, 110.0, 0.1, 0.35, 40.0, 0.02, 0.1, 4, poisson);
        b.SetExperimentalVariableValue(30.0 * level);
        b.AddRegion(Region("Si 2p", 0.817, 95.0, 109.0));
        CalculateBackground(b);
        RecalculateRegionResults(b);
    }
    file.RenumberBlocks();
    return file.Write(path).Ok();
}


}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    CQuorXPSApp app;
    const std::string folder = argv[1];
    const std::string path = folder + "/SiO2-on-Si.vms";
    if (!MakeSiliconOxide(path)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    for (const auto& [name, make] : {std::pair{"/B-implant-in-Si.vms", &MakeDynamicSimsProfile},
                                     std::pair{"/ToF-SIMS-spectrum.vms", &MakeToFSpectrum}}) {
        const std::string out = folder + name;
        if (!make(out)) {
            std::fprintf(stderr, "could not write %s\n", out.c_str());
            return 1;
        }
        std::printf("%s\n", out.c_str());
    }
    const std::string map_path = folder + "/synthetic-map.vms";
    if (!MakeSyntheticMap(map_path)) {
        std::fprintf(stderr, "could not write %s\n", map_path.c_str());
        return 1;
    }
    std::printf("%s\n", map_path.c_str());
    const std::string profile = folder + "/SiOx-depth-profile.vms";
    if (!MakeDepthProfile(profile)) {
        std::fprintf(stderr, "could not write %s\n", profile.c_str());
        return 1;
    }
    std::printf("%s\n", profile.c_str());
    return 0;
}
