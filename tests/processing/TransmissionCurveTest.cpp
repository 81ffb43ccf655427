// The transmission curves from region areas, from a reference block's regions
// and from spectra: series and bins, their scaling and the overall fit against
// an independent numpy computation (tests/tools/transmission_fit_reference.py),
// the result files' layout and comment lines, their naming, and the failures.
#include "processing/TransmissionCurve.h"
#include "processing/TransmissionFit.h"

#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "quant/blocks/BlockTransmission.h"
#include "settings/Settings.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// Position and area are set directly, so a test using this region needs no spectrum and no
// background or area calculation.
CQuantRegion TransmissionCurveRegion(const std::string& name, double position, double rate_area)
{
    CQuantRegion region(2);
    region.SetName(name);
    region.m_position = position;
    region.m_rate_area = rate_area;
    return region;
}

// Four blocks at pass energies 10, 20, 40 and 80, each with regions A at
// 1200 and B at 900 whose areas follow a power law of the retardation ratio.
std::unique_ptr<CVamasFile> TransmissionCurveMakeSource()
{
    auto owned = std::make_unique<CVamasFile>();
    CVamasFile& file = *owned;
    const double passes[] = {10.0, 20.0, 40.0, 80.0};
    for (int k = 0; k < 4; ++k) {
        file.m_blocks.emplace_back();
        CVamasBlock& block = file.m_blocks.back();
        const double pe = passes[k];
        block.SetAnalyserPassEnergy(pe);
        // The area is PE * 50 * (position / PE)^-0.8 * factor, about 10.9 for A at pass energy 10.
        // The extra 1% per block keeps the points off an exact power law, so the higher
        // coefficients of the fit do not simply vanish.
        for (const auto& [name, position, factor] : {std::tuple{"A", 1200.0, 1.0}, std::tuple{"B", 900.0, 1.3}})
            block.AddRegion(TransmissionCurveRegion(name, position, pe * 50.0 * std::pow(position / pe, -0.8) * factor * (1.0 + 0.01 * k)));
    }
    file.GetExperiment().SetInstrumentModelIdentifier("M1:x");
    return owned;
}

// Copies one column of a block into a vector; variable 0 holds the retardation ratios in the
// result blocks and variable 1 the values that belong to them.
std::vector<double> TransmissionCurveValues(const CVamasBlock& block, int variable)
{
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(variable, count, values);
    return std::vector<double>(values, values + count);
}

TEST(TransmissionCurve, FromRegionsAgreesWithAnIndependentComputation)
{
    // Coefficients in ascending powers of log10(E / PE), the constant first. The second lies close
    // to the exponent -0.8 used to build the areas.
    const double kCurveCoefficients[] = {1.2021149479848567, -0.81339742408153659, -0.00033377819005374495,
                                         3.0320124269103703e-05};
    const auto owned = TransmissionCurveMakeSource();
    const CVamasFile& source = *owned;
    CTransmissionCurve::Result result;
    ASSERT_TRUE(CTransmissionCurve::FromRegions(source, {0, 1, 2, 3}, 3, result)) << result.failure;
    // The reference is one of the eight ratios of the source: region A at pass energy 40, 1200 /
    // 40 = 30.
    EXPECT_DOUBLE_EQ(result.reference_ratio, 30.0);
    ASSERT_EQ(result.coefficients.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(result.coefficients[k], kCurveCoefficients[k], 1e-9 * std::fabs(kCurveCoefficients[k])) << k;

    const CVamasFile& file = *result.file;
    // Two region names in each of three series give six blocks, and the fitted curve comes last as
    // the seventh.
    ASSERT_EQ(file.GetNumberOfBlocks(), 7);
    const char* identifiers[] = {"A", "B", "A", "B", "A", "B", "Trans. Curve"};
    const char* labels[] = {"Area / PE : KE / PE", "Area / PE : KE / PE", "Raw Area / PE : KE / PE",
                            "Raw Area / PE : KE / PE", "Raw Area : RR", "Raw Area : RR", "Poly TC"};
    for (int b = 0; b < 7; ++b) {
        std::string species;
        file.GetBlock(b)->GetSpeciesLabel(species);
        EXPECT_EQ(file.GetBlock(b)->GetBlockIdentifier(), identifiers[b]);
        EXPECT_EQ(species, labels[b]);
    }
    EXPECT_EQ(file.GetBlock(6)->GetSampleIdentifier(), "A B");
    // The ratios keep the order of the selected blocks and are not sorted: 1200 / 10, 1200 / 20,
    // 1200 / 40 and 1200 / 80.
    EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(0), 0), (std::vector<double>{120.0, 60.0, 30.0, 15.0}));
    // Point 1 comes from source block 1 at pass energy 20. The "Raw Area / PE" series divides its
    // area by 20, the "Raw Area" series below takes it unchanged. Both are compared exactly,
    // without a tolerance.
    EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(2), 1)[1], source.GetBlock(1)->GetRegion(0)->GetRateArea() / 20.0);
    EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(4), 1)[1], source.GetBlock(1)->GetRegion(0)->GetRateArea());
    // The curve: 250 points from the smallest ratio to twice the largest minus it.
    const std::vector<double> grid = TransmissionCurveValues(*file.GetBlock(6), 0);
    ASSERT_EQ(grid.size(), 250u);
    // The smallest ratio is region B at pass energy 80, 900 / 80 = 11.25, and the largest is
    // region A at 10, 1200 / 10 = 120, so the grid ends at 228.75.
    EXPECT_DOUBLE_EQ(grid.front(), 11.25);
    EXPECT_DOUBLE_EQ(grid.back(), 2 * 120.0 - 11.25);

    std::vector<std::string> lines;
    file.GetExperiment().GetCommentLines(lines);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "TC Coefficients (Retardation Ratio Reference = 30)");
    EXPECT_EQ(lines[1], "3");
    EXPECT_EQ(lines[2], "4");
    EXPECT_EQ(lines[7], "End of TC Coefficients");
    // Only the start of the line is compared, so the error's value is left unchecked.
    EXPECT_EQ(lines[8].rfind("Transmission Curve Mean Relative Error = ", 0), 0u);
    EXPECT_EQ(lines[9], "Transmission Curve Pass Energies: 10 20 40 80");
    EXPECT_EQ(lines[10].rfind("TFCParameters: 1 , 1 , 8 , 120 , 60 ", 0), 0u) << lines[10];
    EXPECT_EQ(lines[11].rfind("TFCParameters: 1 , 1000 , 3 , 4 , 1.2021149479848", 0), 0u) << lines[11];

    // Loaded into a block, the curve is its pass energy times 10^p(log10(E / PE)).
    CVamasBlock target;
    // The target starts with a single ordinate variable; applying the tables provides the
    // transmission, which is read back below as variable 1.
    target.SetNumberOfCorrespondingVariables(1);
    target.InitialiseOrdinates(5);
    target.SetAbscissaStart(200.0);
    target.SetAbscissaIncrement(100.0);
    target.SetAnalyserPassEnergy(20.0);
    ASSERT_EQ(ApplyTransmissionTables(target, lines), 1);
    const std::vector<double> transmission = TransmissionCurveValues(target, 1);
    ASSERT_EQ(transmission.size(), 5u);
    for (int j = 0; j < 5; ++j) {
        // The energies 200 to 600 at pass energy 20 give ratios from 10 to 30. For j = 0, t is 1
        // and p is the sum of the coefficients, about 0.388, so the expected transmission is 20 *
        // 10^0.388, about 48.9.
        const double t = std::log10((200.0 + 100.0 * j) / 20.0);
        const double p = kCurveCoefficients[0] + t * (kCurveCoefficients[1] + t * (kCurveCoefficients[2] + t * kCurveCoefficients[3]));
        EXPECT_NEAR(transmission[j], 20.0 * std::pow(10.0, p), 1e-8 * transmission[j]) << j;
    }
}

TEST(TransmissionCurve, Failures)
{
    // Each case either spoils the source through `change` or passes a selection that cannot work:
    // block 9 of a four-block file, or three pass energies where a cubic has four coefficients to
    // find. The last case adds a region C to one block, so the selected blocks no longer share the
    // same region names.
    struct Case {
        const char* what;
        std::function<void(CVamasFile&)> change;
        std::vector<int> blocks;
    } cases[] = {
        {"no block selected", [](CVamasFile&) {}, {}},
        {"missing block", [](CVamasFile&) {}, {0, 1, 2, 9}},
        {"three pass energies for a cubic", [](CVamasFile&) {}, {0, 1, 2}},
        {"zero pass energy", [](CVamasFile& f) { f.GetBlock(1)->SetAnalyserPassEnergy(0.0); }, {0, 1, 2, 3}},
        {"negative area", [](CVamasFile& f) { f.GetBlock(2)->GetRegion(1)->m_rate_area = -1.0; }, {0, 1, 2, 3}},
        {"a name in one block only",
         [](CVamasFile& f) { f.GetBlock(3)->AddRegion(TransmissionCurveRegion("C", 500.0, 10.0)); }, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The source is built anew for each case, because `change` edits it and the damage must
        // not reach the next one.
        const auto owned = TransmissionCurveMakeSource();
        CVamasFile& source = *owned;
        c.change(source);
        CTransmissionCurve::Result result;
        EXPECT_FALSE(CTransmissionCurve::FromRegions(source, c.blocks, 3, result)) << c.what;
        // A failed call must leave neither a file nor coefficients behind, so a caller cannot pick
        // up half a result.
        EXPECT_FALSE(result.file) << c.what;
        EXPECT_TRUE(result.coefficients.empty()) << c.what;
    }
}

TEST(TransmissionCurve, ResultName)
{
    // The name is the title without its extension, the suffix, model, lens and stamp, with ':'
    // turned into '_' and "Not Specified" or empty parts left out. "_TF" goes before the model
    // unless the suffix already ends in it. A title that already contains the suffix is cut there,
    // so "run_TF_M1-Mar0524142530" gives "run_TF"; when nothing stands before the suffix, as in
    // "_TF.vms", the title is kept and the suffix added again.
    struct Case {
        const char* title;
        const char* suffix;
        const char* model;
        const char* lens;
        const char* stamp;
        const char* name;
    } cases[] = {
        {"scan1.vms", "_TransCurve", "M1:x", "L2", "-Mar0524142530", "scan1_TransCurve_TF_M1_x_L2-Mar0524142530"},
        {"run_TransCurve.vms", "_TransCurve", "Not Specified", "", "", "run_TransCurve"},
        {".vms", "_TransCurve", "", "", "", ".vms_TransCurve"},
        {"scan1.vms", "_TF", "M1", "L2", "-Mar0524142530", "scan1_TF_M1_L2-Mar0524142530"},
        {"run_TF_M1-Mar0524142530.vms", "_TF", "", "", "", "run_TF"},
        {"_TF.vms", "_TF", "", "", "", "_TF_TF"},
        {"a b.x.vms", "_RR_TF", "", "", "", "a b.x_RR_TF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTransmissionCurve::ResultName(c.title, c.suffix, c.model, c.lens, c.stamp), c.name) << c.title;
    const std::string stamp = CTransmissionCurve::TimeStamp(0);
    // Fourteen characters match the stamps in the table above: a hyphen, a three-letter month and
    // five two-digit numbers.
    EXPECT_EQ(stamp.size(), 14u) << stamp;
    EXPECT_EQ(stamp.find(':'), std::string::npos);
}

// Blocks at pass energies 10 .. 160 on `n` bins from 500 eV by 7 eV with a
// dwell of 2 x 0.5 s: intensity = D * PE * T(E / PE) * S(E), as in
// tests/tools/transmission_fit_reference.py.
std::unique_ptr<CVamasFile> MakeSpectra(int n)
{
    auto owned = std::make_unique<CVamasFile>();
    const double passes[] = {10.0, 20.0, 40.0, 80.0, 160.0};
    for (int k = 0; k < 5; ++k) {
        owned->m_blocks.emplace_back();
        CVamasBlock& block = owned->m_blocks.back();
        block.SetSampleIdentifier("S");
        block.SetAnalyserPassEnergy(passes[k]);
        // Two scans of 0.5 s make a dwell of exactly 1 s, so the factor D is 1 and does not appear
        // in the intensities below.
        block.SetNumberOfScans(2);
        block.SetSignalCollectionTime(0.5);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(n);
        block.SetAbscissaStart(500.0);
        block.SetAbscissaIncrement(7.0);
        int count = 0;
        double* y = nullptr;
        // The pointer is fetched after InitialiseOrdinates has sized the column, and the loop
        // writes the spectrum into the block through it.
        block.GetOrdinateArray(0, count, y);
        for (int i = 0; i < n; ++i) {
            const double e = 500.0 + 7.0 * i, rr = e / passes[k];
            // The factor in log10(rr) squared bends the curve slightly away from a pure power law,
            // which gives the higher coefficients something to describe.
            const double t = 3.0 * std::pow(rr, -0.7) * (1.0 + 0.02 * std::pow(std::log10(rr), 2));
            // The shape is a peak at 560 eV on a constant 1000. The term 5 * k makes it differ a
            // little between blocks, by 20 at the last one, so the bins do not agree perfectly.
            const double shape = 1000.0 + 300.0 * std::exp(-std::pow((e - 560.0) / 30.0, 2)) + 5.0 * k;
            y[i] = passes[k] * t * shape;
        }
    }
    owned->GetExperiment().AddCommentLine("source line");
    return owned;
}

TEST(TransmissionCurve, FromSpectraAgreesWithAnIndependentComputation)
{
    // The two sets differ because the bins cover different energies: 12 bins end at 577 eV and 25
    // bins at 668 eV.
    const double kSpectra12[] = {0.86544691230825543, -0.70736593202160791, 0.0098338532957715098,
                                 -0.00049881749225395529};
    const double kSpectra25[] = {0.87260722155899129, -0.70684258989535698, 0.0093353529819605614,
                                 -0.00043953651991370635};
    // The block count follows from the bins: 12 bins and the curve make 13, while 25 bins, the
    // curve and ten segment blocks make 36. The bin blocks come first, so the curve sits at index
    // `bins`.
    struct Case {
        int bins;
        const double* coefficients;
        int blocks;
        const char* bin_species;
    } cases[] = {{12, kSpectra12, 13, "Intensity : PE"}, {25, kSpectra25, 36, "Partial Norm"}};
    for (const Case& c : cases) {
        const auto owned = MakeSpectra(c.bins);
        CTransmissionCurve::Result result;
        ASSERT_TRUE(CTransmissionCurve::FromSpectra(*owned, {0, 1, 2, 3, 4}, 3, result)) << result.failure;
        ASSERT_EQ(result.coefficients.size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(result.coefficients[k], c.coefficients[k], 1e-9 * std::fabs(c.coefficients[k]))
                << c.bins << " " << k;
        const CVamasFile& file = *result.file;
        ASSERT_EQ(file.GetNumberOfBlocks(), c.blocks);
        std::string species;
        file.GetBlock(3)->GetSpeciesLabel(species);
        EXPECT_EQ(species, c.bin_species);
        EXPECT_EQ(file.GetBlock(3)->GetBlockIdentifier(), "S 3");
        // Block 3 holds the fourth bin, 500 + 3 * 7 = 521 eV, and its abscissae are 521 divided by
        // each pass energy.
        EXPECT_EQ(file.GetBlock(3)->GetExperimentalVariableValueAt(0), 521.0);
        EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(3), 0), (std::vector<double>{52.1, 26.05, 13.025, 6.5125, 3.25625}));
        EXPECT_EQ(file.GetBlock(c.bins)->GetBlockIdentifier(), "STrans. Curve");
        EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(c.bins), 0).size(), 250u);
        if (c.bins == 25) {
            // Ten segments of two bins, the last holding the remaining seven.
            EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(26), 1).size(), 10u);
            // A segment holds one point per bin and pass energy: two bins at five energies give 10
            // points, the last seven bins give 35.
            EXPECT_EQ(TransmissionCurveValues(*file.GetBlock(35), 1).size(), 35u);
            std::string transition;
            file.GetBlock(35)->GetTransitionLabel(transition);
            EXPECT_EQ(transition, "All");
        }
        std::vector<std::string> lines;
        file.GetExperiment().GetCommentLines(lines);
        ASSERT_GE(lines.size(), 10u);
        // The source's own comment lines come first and the pass energies precede the coefficient
        // table, unlike in the result of FromRegions, where they follow it.
        EXPECT_EQ(lines[0], "source line");
        EXPECT_EQ(lines[1], "Transmission Curve Pass Energies: 10 20 40 80 160");
        EXPECT_EQ(lines[2].rfind("TC Coefficients (Retardation Ratio Reference = ", 0), 0u);
        EXPECT_EQ(lines[3], "3");
        EXPECT_EQ(lines[4], "4");
        EXPECT_EQ(lines[9], "End of TC Coefficients");
        EXPECT_EQ(lines[10].rfind("Transmission Curve Mean Relative Error = ", 0), 0u);
    }
}

// Tables the source holds already (an earlier curve, a function for one pass
// energy) stay out of the result, whose loading then gives the new curve;
// other comment lines are kept.
TEST(TransmissionCurve, FromSpectraLeavesOutTheSourcesOldTables)
{
    const auto owned = MakeSpectra(12);
    // The lines hold a complete curve table, a complete function for one pass energy and a heading
    // with no end marker. The note after that broken heading must survive, so an unclosed table
    // may not swallow the lines behind it.
    for (const char* line :
         {"Transmission Curve Pass Energies: 5 10", "TC Coefficients (Retardation Ratio Reference = 9)", "3", "2",
          "2.0e+00", "-1.0e+00", "End of TC Coefficients", "Transmission Curve Mean Relative Error = 3 %",
          "TF Coefficients for Pass Energy 10", "4", "2 1.0e+00 0.0e+00 1.0e+00", "1.0e+00", "0.0e+00",
          "End of TF Parameters for Pass Energy 10", "TC Coefficients broken off", "kept note"})
        owned->GetExperiment().AddCommentLine(line);
    CTransmissionCurve::Result result;
    ASSERT_TRUE(CTransmissionCurve::FromSpectra(*owned, {0, 1, 2, 3, 4}, 3, result)) << result.failure;
    std::vector<std::string> lines;
    result.file->GetExperiment().GetCommentLines(lines);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "source line");
    EXPECT_EQ(lines[1], "kept note");
    EXPECT_EQ(lines[2], "Transmission Curve Pass Energies: 10 20 40 80 160");
    // The opening bracket limits the match to headings: the end marker "End of TC Coefficients"
    // has none and is not counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("TC Coefficients (") != std::string::npos; }),
              1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("TF Coefficients") != std::string::npos; }),
              0);
    // A block loading the result takes the new curve.
    CVamasBlock block;
    // Block 1 has pass energy 20 and starts at 500 eV, so the first transmission value belongs to
    // the ratio 500 / 20 = 25.
    block.CopyFrom(*owned->GetBlock(1), owned->GetExperiment(), 0, 0, 0, 1);
    ASSERT_EQ(ApplyTransmissionTables(block, lines), 1);
    int count = 0;
    const double* t = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(block.GetTransmissionVariableIndex(), count, t) && count > 0);
    const double e = 500.0, pe = 20.0;
    // The coefficients give the curve for a ratio, and the loaded column also carries the factor
    // of the pass energy, hence the multiplication.
    EXPECT_NEAR(t[0], pe * CTransmissionFit::Evaluate(result.coefficients, e / pe, true), 1e-9 * t[0]);
}

TEST(TransmissionCurve, FromSpectraFailures)
{
    // A null `message` means the call must succeed. An empty one means it must fail without giving
    // a text, which is not the same thing.
    struct Case {
        const char* what;
        std::function<void(CVamasFile&)> change;
        std::vector<int> blocks;
        const char* message;
    } cases[] = {
        {"another energy step", [](CVamasFile& f) { f.GetBlock(2)->SetAbscissaIncrement(7.01); }, {0, 1, 2, 3, 4},
         "Data must correspond to identical energy bins.\n\nPlease rebin data."},
        {"within the tolerance", [](CVamasFile& f) { f.GetBlock(2)->SetAbscissaStart(500.0002); }, {0, 1, 2, 3, 4},
         nullptr},
        {"three blocks for a cubic", [](CVamasFile&) {}, {0, 1, 2}, ""},
        {"no scans", [](CVamasFile& f) { f.GetBlock(1)->SetNumberOfScans(0); }, {0, 1, 2, 3, 4}, ""},
        {"zero pass energy", [](CVamasFile& f) { f.GetBlock(1)->SetAnalyserPassEnergy(0.0); }, {0, 1, 2, 3, 4},
         "A selected block has no pass energy."},
        {"negative intensity", [](CVamasFile& f) {
             int count = 0;
             double* y = nullptr;
             f.GetBlock(4)->GetOrdinateArray(0, count, y);
             // One negative point in one spectrum is enough to fail the whole calculation.
             y[3] = -1.0;
         }, {0, 1, 2, 3, 4}, ""},
    };
    for (const Case& c : cases) {
        const auto owned = MakeSpectra(25);
        c.change(*owned);
        CTransmissionCurve::Result result;
        const bool ok = CTransmissionCurve::FromSpectra(*owned, c.blocks, 3, result);
        // Success is compared with the case's expectation, so the tolerated shift is tested by the
        // same loop as the failures.
        EXPECT_EQ(ok, c.message == nullptr) << c.what;
        if (c.message) {
            EXPECT_EQ(result.failure, c.message) << c.what;
            EXPECT_FALSE(result.file) << c.what;
        }
    }
    // The "_re-binned" ending and the extension give way to "_Intensity_PE", and '/' becomes '_'.
    // In the second name the tag stands at the very start, so the title is kept whole, and a lens
    // without a model is added without "_TF".
    EXPECT_EQ(CTransmissionCurve::SpectraResultName("run_re-binned.vms", "M/1", "Not Specified", "-Mar0524142530"),
              "run_Intensity_PE_TF_M_1-Mar0524142530");
    EXPECT_EQ(CTransmissionCurve::SpectraResultName("_vb_regions_x", "", "L", ""), "_vb_regions_x_Intensity_PE_L");
}

// A block on 800..1300 eV by 1 eV with triangles of half-width 10 at 1200
// and 900 whose areas are `area_a` and `area_b`, and regions over both.
void TriangleBlock(CVamasBlock& block, double pe, double area_a, double area_b, bool regions)
{
    std::vector<double> counts;
    for (int i = 0; i <= 500; ++i) {
        const double e = 800.0 + i;
        // A triangle of height area / 10 and half-width 10 encloses exactly `area`, and so does
        // the sum over its 1 eV points. For an area of 400 the peak is 40 counts high.
        counts.push_back(std::max(0.0, 1.0 - std::fabs(e - 1200.0) / 10.0) * area_a / 10.0 +
                         std::max(0.0, 1.0 - std::fabs(e - 900.0) / 10.0) * area_b / 10.0);
    }
    vamas_test::FillCounts(block, 800.0, 1.0, counts);
    block.SetTechnique(kTechniqueAESDir);
    block.SetAnalyserPassEnergy(pe);
    // Blocks without regions stop here, before any background or area is calculated.
    if (!regions)
        return;
    // Each window reaches 5 eV beyond the feet of its triangle, 1190 to 1210 for A, so both ends
    // lie on zero counts and the linear background takes nothing from the area.
    CQuantRegion a = vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 1185.0, 1215.0),
                 b = vamas_test::FitRegion(CQuantRegion::BG_LINEAR, 885.0, 915.0);
    a.SetName("A");
    b.SetName("B");
    block.AddRegion(a);
    block.AddRegion(b);
    // The background comes first, since the region areas are measured above it.
    CalculateBackground(block);
    CalculateRegionAreas(block);
}

TEST(TransmissionCurve, FromReferenceRegionsScalesByTheReferenceAreas)
{
    const double kReferenceRegions[] = {1.4893805401988549, -0.38896437102022691, -0.25028218598772595,
                                        0.048596286810117635};
    CScopedSettings settings;  // region areas follow the settings
    CVamasFile file;
    // Three pass energies are enough for a cubic here, because the two regions together supply six
    // ratios.
    const double passes[] = {10.0, 20.0, 40.0};
    for (int k = 0; k < 3; ++k) {
        file.m_blocks.emplace_back();
        const double pe = passes[k];
        const auto area = [&](double position, double relative) {
            // B is half as strong as A, just as in the reference block with its areas 200 and 400.
            // Dividing by the reference areas therefore brings both regions onto one common curve.
            return pe * 50.0 * std::pow(position / pe, -0.8) * relative * (1.0 + 0.01 * k);
        };
        TriangleBlock(file.m_blocks.back(), pe, area(1200.0, 1.0), area(900.0, 0.5), false);
    }
    file.m_blocks.emplace_back();
    // The reference is block 3, outside the selection 0 to 2, and is the only block in the file
    // that has regions.
    TriangleBlock(file.m_blocks.back(), 20.0, 400.0, 200.0, true);

    CTransmissionCurve::Result result;
    ASSERT_TRUE(CTransmissionCurve::FromReferenceRegions(file, 3, {0, 1, 2}, 3, result)) << result.failure;
    ASSERT_EQ(result.coefficients.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(result.coefficients[k], kReferenceRegions[k], 1e-9 * std::fabs(kReferenceRegions[k])) << k;
    // Seven blocks again, as with four pass energies in FromRegions: the count depends on the
    // region names, while a pass energy only adds points to each series.
    ASSERT_EQ(result.file->GetNumberOfBlocks(), 7);
    std::vector<std::string> lines;
    result.file->GetExperiment().GetCommentLines(lines);
    ASSERT_FALSE(lines.empty());
    // With reference regions the heading names no retardation ratio reference and ends in a space,
    // so code that looks for the bracket would not find this table.
    EXPECT_EQ(lines[0], "TC Coefficients ");
    // The selected blocks themselves keep no regions.
    EXPECT_EQ(file.GetBlock(0)->GetNumberOfRegions(), 0);

    // A reference block without regions, or whose names repeat, fails.
    EXPECT_FALSE(CTransmissionCurve::FromReferenceRegions(file, 0, {0, 1, 2}, 3, result));
    // Renaming B gives the reference block two regions called A, so a name no longer picks out one
    // reference area.
    file.GetBlock(3)->GetRegion(1)->SetName("A");
    EXPECT_FALSE(CTransmissionCurve::FromReferenceRegions(file, 3, {0, 1, 2}, 3, result));
    // `result` held a file after the successful call above, and a failing call must clear it.
    EXPECT_FALSE(result.file);
}

}  // namespace
