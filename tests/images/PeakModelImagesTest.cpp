// Images of fitted peak models: the pixel order and geometry of the images,
// the header and labels of the new file, the per-pixel tag formulas against
// tests/tools/peak_model_images_reference.py, the component mode's figure
// of merit, stopping midway, and the false-colour variant's checks.
#include "images/PeakModelImages.h"


#include "fit/Component.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"

#include "ImageTestSupport.h"

#include <cmath>

namespace {

// Builds pixel spectra with a known Gaussian, runs peak models over them and checks the images
// that come out. A file has one block per image row and one variable per pixel; the run takes a
// reference block, whose regions or components decide the images, and a list of rows. It goes
// through Begin or BeginFalseColour, then ProcessRow for each row, then BuildFile, while
// CreateImagesFromPeakModels gives the finished file in one call. Because peak heights scale by a
// known factor from pixel to pixel, the tests can check ratios instead of absolute areas.
constexpr int kPeakImgChannels = 41;
// With steps of 1 the 41 channels run from 100 to 140, which puts the peak at 120 on the middle
// channel and well inside the region limits.
constexpr double kPeakImgStart = 100.0;

// Pixel (k, j) of a 3 x 2 image: a Gaussian at 120 eV of height 10 x scale.
double PeakImgScale(int k, int j) { return 1.0 + k + 3.0 * j; }

// A pixel-spectra file: one block per row, one variable per pixel (and a
// last abscissa variable when `abscissa`).
std::unique_ptr<CVamasFile> PeakImgPixelSpectra(int rows, int per_row, bool abscissa = false)
{
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(kModeMAP);
    file->GetExperiment().SetExperimentalVariable("Energy", kUnitsEV);
    file->SetNumberOfBlocks(rows);
    for (int j = 0; j < rows; ++j) {
        CVamasBlock& block = *file->GetBlock(j);
        std::vector<double> counts(kPeakImgChannels, 0.0);
        vamas_test::FillCounts(block, kPeakImgStart, 1.0, counts);
        const int variables = per_row + (abscissa ? 1 : 0);
        // The variable count is set before the ordinates are initialised, so that every variable,
        // the abscissa one included, has 41 values to fill.
        block.SetNumberOfCorrespondingVariables(variables);
        block.InitialiseOrdinates(kPeakImgChannels);
        for (int k = 0; k < variables; ++k) {
            int n = 0;
            double* y = nullptr;
            block.GetOrdinateArray(k, n, y);
            for (int i = 0; i < n; ++i) {
                const double x = kPeakImgStart + i;
                // Pixel variables get a Gaussian with sigma 2, so pixel (2,1) of scale 6 peaks at
                // 60; the extra variable holds the energies themselves.
                y[i] = k < per_row ? 10.0 * PeakImgScale(k, j) * std::exp(-0.5 * std::pow((x - 120.0) / 2.0, 2))
                                   : x;
            }
        }
        if (abscissa) {
            // The abscissa variable is the last one, index per_row, so pixel k stays variable k.
            block.SetAbscissaVariableIndex(per_row);
            block.SetAbscissaFromVariable(1);
        }
        block.SetBlockIdentifier("Row " + std::to_string(j));
        block.SetTechnique(kTechniqueXPS);
        // The tests turn kinetic into binding energy with this value: the peak at 120 lies at
        // 1366.6.
        block.SetSourceEnergy(1486.6);
    }
    return file;
}

// The region spans 110 to 130, five sigma on each side of the peak. Its tag picks the quantity
// that the image shows, such as height, area or binding energy.
CQuantRegion PeakImgRegion(const std::string& name, const std::string& tag, int type = 1)
{
    CQuantRegion region = vamas_test::FitRegion(type, 110.0, 130.0);
    region.SetName(name);
    region.SetTag(tag);
    return region;
}

// Region results and line shapes need the application object.
class PeakModelImages : public ::testing::Test {
protected:
    CScopedSettings settings;
};

TEST_F(PeakModelImages, PixelsPerRowLeavesOutTheAbscissaOrTransmission)
{
    auto plain = PeakImgPixelSpectra(1, 3);
    auto with_abscissa = PeakImgPixelSpectra(1, 3, true);
    EXPECT_EQ(images::PixelsPerRow(*plain->GetBlock(0)), 3);
    EXPECT_EQ(images::PixelsPerRow(*with_abscissa->GetBlock(0)), 3);
    plain->GetBlock(0)->SetTransmissionIndex(2);
    EXPECT_EQ(images::PixelsPerRow(*plain->GetBlock(0)), 2);
}

TEST_F(PeakModelImages, RegionImagesFollowThePixelOrderAndCarryTheReferenceHeader)
{
    auto file = PeakImgPixelSpectra(2, 3, true);
    CVamasBlock& reference = *file->GetBlock(0);
    reference.AddRegion(PeakImgRegion("C 1s", "height"));
    reference.AddRegion(PeakImgRegion("O 1s", "area"));
    reference.AddRegion(PeakImgRegion("Si 2p", "binding"));
    reference.AddCommentLine("pixel note");
    reference.SetFieldOfView(200.0, 100.0);
    reference.SetSampleIdentifier("wafer");
    file->GetBlock(1)->AddRegion(PeakImgRegion("C 1s", "height"));  // fewer regions than the reference
    CalculateBackground(reference, 0);
    CalculateRegionAreas(reference);
    // The position is worked out first and kept in a local, since the run below also goes through
    // row 0, the reference itself.
    const double reference_position = reference.GetRegion(0)->GetPosition();

    auto result = images::CreateImagesFromPeakModels(reference, *file, {0, 1}, images::kPeakModelRegions);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetExperiment().GetExperimentMode(), kModeMAPSV);
    EXPECT_EQ(result->GetExperiment().GetScanMode(), kScanMapping);
    ASSERT_EQ(result->GetNumberOfBlocks(), 3);
    // The height and area tags add a suffix to the region name, while binding leaves the name
    // alone.
    const char* const names[3] = {"C 1s:Height", "O 1s:Raw Area / RSF", "Si 2p"};
    for (int q = 0; q < 3; ++q) {
        const CVamasBlock& image = *result->GetBlock(q);
        images_test::ExpectSize(image, 3, 2);
        EXPECT_EQ(image.GetBlockIdentifier(), names[q]);
        std::string transition;
        image.GetTransitionLabel(transition);
        EXPECT_EQ(transition, " ");
        EXPECT_EQ(image.GetSampleIdentifier(), "wafer");
        std::vector<std::string> comments;
        image.GetCommentLines(comments);
        EXPECT_EQ(comments, std::vector<std::string>{"pixel note"});
        double fx = 0.0, fy = 0.0;
        image.GetFieldOfView(fx, fy);
        EXPECT_EQ(fx, 200.0);
        EXPECT_EQ(fy, 100.0);
    }
    double label = 0.0;
    result->GetBlock(0)->GetExperimentalVariableValue(result->GetExperiment(), 0, label);
    EXPECT_NEAR(label, reference_position, 1e-9);

    // Height and area grow with each pixel's scale, pixel (k, j) at j * 3 + k.
    const std::vector<double> heights = images_test::Values(*result->GetBlock(0));
    const std::vector<double> areas = images_test::Values(*result->GetBlock(1));
    const std::vector<double> binding = images_test::Values(*result->GetBlock(2));
    ASSERT_EQ(heights.size(), 6u);
    ASSERT_GT(heights[0], 0.0);
    ASSERT_GT(areas[0], 0.0);
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k) {
            const std::size_t n = static_cast<std::size_t>(j * 3 + k);
            // Pixel 0 has scale 1, so the ratio to it is the scale itself: pixel 5, which is
            // (2,1), gives 6.
            EXPECT_NEAR(heights[n] / heights[0], PeakImgScale(k, j), 1e-6) << n;
            if (j == 0) {
                EXPECT_NEAR(areas[n] / areas[0], PeakImgScale(k, j), 1e-6) << n;
                EXPECT_NEAR(binding[n], 1486.6 - 120.0, 0.6) << n;
            } else {
                // An image whose region is missing from a row keeps 0 there instead of stopping
                // the run.
                EXPECT_EQ(areas[n], 0.0) << "row 1 has one region only";
                EXPECT_EQ(binding[n], 0.0);
            }
        }
    // The rows keep variable 0 active and the reference's components.
    EXPECT_EQ(file->GetBlock(1)->GetActiveVariableIndex(), 0);
}

TEST_F(PeakModelImages, TagFormulasMatchTheReference)
{
    CVamasBlock xps;
    // Despite its name the block is UPS at 21.2, which the binding case uses: 21.2 - 5 = 16.2.
    xps.SetTechnique(kTechniqueUPS);
    xps.SetSourceEnergy(21.2);
    struct Case {
        int type;
        const char* tag;
        double height;
        double cross_b;
        double expected;
    };
    // area 50, RSF 2, position 5, FWHM 1.5
    const Case cases[] = {
        {54, "depth 100 2 0.5", 40.0, 0.0, 1.52165124753198},
        {54, "depth 100 2 0.5", 99.0, 0.0, 6.49999999999999},
        {54, "depth 100 2 -5", 10.0, 0.0, 0.0},
        {54, "depth 100 2", 40.0, 0.0, 0.0},
        {51, "height", 40.0, 0.0, 20.0},
        {51, "whatever", 40.0, 0.0, 25.0},
        {68, "rexp 1000 5 30", 40.0, 400.0, 7.18945997576116},
        {68, "texp 300 1 5 30", 40.0, 400.0, 25.0},
        {57, "b1", 40.0, 400.0, 400.0},
        {1, "binding", 40.0, 0.0, 21.2 - 5.0},
        {1, "fwhm", 40.0, 0.0, 1.5},
        {1, "peak to peak", 40.0, 0.0, 15.0},
        {1, "left edge", 40.0, 0.0, 5.0},
    };
    // The simple cases can be followed by hand: height gives 40 / 2 = 20, an unknown tag falls
    // back to area over RSF, 50 / 2 = 25, and peak to peak gives (40 - 10) / 2 = 15. The left edge
    // case returns the position 5 without turning it into a binding energy. A depth tag with a
    // negative or missing third number gives 0.
    for (const Case& c : cases) {
        CQuantRegion region(c.type);
        region.SetTag(c.tag);
        region.SetParameter(CQuantRegion::PARAM_RSF, 2.0);
        region.SetParameter(CQuantRegion::PARAM_AREA, 50.0);
        region.SetParameter(CQuantRegion::PARAM_FWHM, 1.5);
        region.SetParameter(CQuantRegion::PARAM_POSITION, 5.0);
        region.SetParameter(CQuantRegion::PARAM_MAX_HEIGHT, c.height);
        region.SetParameter(CQuantRegion::PARAM_MIN_HEIGHT, 10.0);
        region.SetCrossSection(c.cross_b, 0.0, 0.0, 0.0);
        EXPECT_NEAR(images::RegionImageValue(region, xps), c.expected, 1e-9) << c.type << " " << c.tag;
    }
}

TEST_F(PeakModelImages, ComponentModeWithoutComponentsGivesTheFigureOfMeritAlone)
{
    auto file = PeakImgPixelSpectra(2, 2);
    CVamasBlock& reference = *file->GetBlock(0);
    reference.AddRegion(PeakImgRegion("C 1s", "area"));
    auto result = images::CreateImagesFromPeakModels(reference, *file, {0, 1}, images::kPeakModelComponents);
    ASSERT_TRUE(result);
    // Component mode makes one image per component and adds the figure of merit last, so without
    // components just that one is left.
    ASSERT_EQ(result->GetNumberOfBlocks(), 1);
    EXPECT_EQ(result->GetBlock(0)->GetBlockIdentifier(), "Figure of Merit");
    std::string species;
    result->GetBlock(0)->GetSpeciesLabel(species);
    EXPECT_EQ(species, "Fig of Merit");
    images_test::ExpectSize(*result->GetBlock(0), 2, 2);
}

TEST_F(PeakModelImages, ComponentModeFitsEveryPixel)
{
    auto file = PeakImgPixelSpectra(1, 3);
    CVamasBlock& reference = *file->GetBlock(0);
    reference.AddRegion(PeakImgRegion("C 1s", "area"));
    // The same starting peak serves all three pixels, whose heights are 10, 20 and 30, so the area
    // ratios come out right only if each pixel is fitted anew.
    CComponent peak = vamas_test::FitPeak(30.0, 120.0, 4.0, 3.0);
    peak.SetName("C-C");
    reference.AppendComponents({peak});
    auto result = images::CreateImagesFromPeakModels(reference, *file, {0}, images::kPeakModelComponents);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetNumberOfBlocks(), 2);
    EXPECT_EQ(result->GetBlock(0)->GetBlockIdentifier(), "C-C");
    EXPECT_EQ(result->GetBlock(1)->GetBlockIdentifier(), "Figure of Merit");
    const std::vector<double> areas = images_test::Values(*result->GetBlock(0));
    ASSERT_EQ(areas.size(), 3u);
    ASSERT_GT(areas[0], 0.0);
    // The Gaussian's area is 10 x scale x 2 sqrt(2 pi): the fitted areas keep those ratios.
    for (int k = 1; k < 3; ++k)
        EXPECT_NEAR(areas[static_cast<std::size_t>(k)] / areas[0], PeakImgScale(k, 0), 0.05) << k;
}

TEST_F(PeakModelImages, NothingIsMadeWithoutImagesOrWhenStopped)
{
    auto file = PeakImgPixelSpectra(2, 2);
    CVamasBlock& reference = *file->GetBlock(0);
    EXPECT_FALSE(images::CreateImagesFromPeakModels(reference, *file, {0, 1}, images::kPeakModelRegions))
        << "no regions";
    EXPECT_FALSE(images::CreateImagesFromPeakModels(reference, *file, {}, images::kPeakModelComponents)) << "no rows";
    reference.AddRegion(PeakImgRegion("C 1s", "area"));
    images::CPeakModelImages run;
    ASSERT_TRUE(run.Begin(reference, *file, {0, 1}, images::kPeakModelRegions));
    int asked = 0;
    // The callback returns true on its first call, and true means stop. It is asked after the
    // first pixel, so that pixel has its value while the next is still 0 and the row reports
    // false.
    EXPECT_FALSE(run.ProcessRow(0, [&asked] { return ++asked == 1; }));
    EXPECT_EQ(asked, 1) << "the stop ends the row after its pixel";
    EXPECT_GT(run.Value(0, 0), 0.0);
    EXPECT_EQ(run.Value(0, 1), 0.0);
}

TEST_F(PeakModelImages, FalseColourChecksRefuseMismatchedTemplates)
{
    auto file = PeakImgPixelSpectra(2, 2);
    // Two blocks of one spectrum each: a label n picks the model of spectrum n.
    auto spectra = PeakImgPixelSpectra(2, 1);
    for (int b = 0; b < 2; ++b) {
        spectra->GetBlock(b)->AddRegion(PeakImgRegion("C 1s", "area"));
        CComponent peak = vamas_test::FitPeak(30.0, 120.0, 4.0, 3.0);
        peak.SetName("C-C");
        spectra->GetBlock(b)->AppendComponents({peak});
    }
    CVamasBlock& reference = *file->GetBlock(0);
    struct Case {
        int width, height;
        std::vector<int> labels;
        const char* message;
    };
    // The image is 2 x 2, so the first map fails on size. The others fit in size but name no class
    // or just one.
    const Case cases[] = {
        {3, 2, {0, 0, 0, 1, 1, 1}, "False colour template image is inconsistent with image sizes found in Active Tile."},
        {2, 2, {-1, -1, -1, -1}, "Invalid False Colour template image"},
        {2, 2, {0, 0, 0, 0}, "Invalid False Colour template image"},
    };
    for (const Case& c : cases) {
        images::CPeakModelImages run;
        std::string message;
        EXPECT_FALSE(run.BeginFalseColour(reference, *file, {0, 1}, *spectra, {c.width, c.height, &c.labels}, message));
        EXPECT_EQ(message, c.message);
    }
    spectra->GetBlock(1)->AddRegion(PeakImgRegion("O 1s", "area"));
    // These labels are valid, with both classes present, so the refusal comes from the models.
    const std::vector<int> labels{0, 1, -1, 1};
    images::CPeakModelImages run;
    std::string message;
    EXPECT_FALSE(run.BeginFalseColour(reference, *file, {0, 1}, *spectra, {2, 2, &labels}, message));
    EXPECT_EQ(message, "The same number of regions and components must exist for each peak-model.");

    // No lines, or a line the file does not hold: no run, and nothing to tell.
    for (const std::vector<int>& lines : {std::vector<int>{}, std::vector<int>{0, 7}}) {
        images::CPeakModelImages none;
        EXPECT_FALSE(none.BeginFalseColour(reference, *file, lines, *spectra, {2, 2, &labels}, message));
        EXPECT_EQ(message, "");
    }
}

TEST_F(PeakModelImages, FalseColourFitsEachPixelWithItsClassModel)
{
    auto file = PeakImgPixelSpectra(2, 2);
    auto spectra = PeakImgPixelSpectra(2, 1);
    for (int b = 0; b < 2; ++b) {
        spectra->GetBlock(b)->AddRegion(PeakImgRegion("C 1s", "area"));
        // The last argument 0 keeps the position from moving, so a pixel's result tells which
        // class model was used.
        CComponent peak = vamas_test::FitPeak(30.0, 120.0 + b, 4.0, 0.0);  // position fixed by class
        peak.SetName("C-C");
        // The position tag makes the component image show binding energies instead of areas.
        peak.SetTag("position");
        spectra->GetBlock(b)->AppendComponents({peak});
    }
    CVamasBlock& reference = *file->GetBlock(0);
    // Row 1 starts with variable 1 active; its pixels must still come out in order from variable
    // 0.
    file->GetBlock(1)->SetActiveVariableIndex(1);
    // Row after row: pixel (0,0) is class 0, (1,0) class 1, (0,1) has no class and (1,1) is class
    // 1.
    const std::vector<int> labels{0, 1, -1, 1};
    images::CPeakModelImages run;
    std::string message;
    ASSERT_TRUE(run.BeginFalseColour(reference, *file, {0, 1}, *spectra, {2, 2, &labels}, message)) << message;
    ASSERT_EQ(run.Images(), 2);
    for (int row = 0; row < run.Rows(); ++row)
        ASSERT_TRUE(run.ProcessRow(row));
    // Positions are binding energies of spectrum 0's source; class -1 takes spectrum 0.
    const double expected[4] = {1486.6 - 120.0, 1486.6 - 121.0, 1486.6 - 120.0, 1486.6 - 121.0};
    // The data peak at 120 in every pixel, so 1486.6 - 121 can come only from the fixed position
    // of class 1.
    for (int n = 0; n < 4; ++n)
        EXPECT_NEAR(run.Value(0, n), expected[n], 1e-9) << n;
    auto result = run.BuildFile();
    ASSERT_TRUE(result);
    // The reference is row 0, which now holds its class's model.
    EXPECT_EQ(result->GetBlock(0)->GetBlockIdentifier(), "C-C");
    EXPECT_EQ(result->GetBlock(1)->GetBlockIdentifier(), "Figure of Merit");
}

}  // namespace
