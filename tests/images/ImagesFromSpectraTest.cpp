// Image sets from pixel spectra, placed by their labels or by the selection.
#include "images/ImagesFromSpectra.h"

#include "platform/StringUtil.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// A spectra file of blocks of `variables` spectra of 3 channels from kinetic
// energy 1202.6 in steps of 1; spectrum v of block b holds 100 b + 10 v + c.
std::unique_ptr<CVamasFile> SpectraFile(int blocks, int variables, bool pixel_labels, int per_block_y = 1)
{
    auto file = std::make_unique<CVamasFile>();
    // Mode 3 is accepted by the operations tested here; a later test sets 2 and is refused.
    file->GetExperiment().SetExperimentMode(3);
    file->SetNumberOfBlocks(blocks);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetTechnique(kTechniqueXPS);
        block.SetSourceEnergy(1486.6);
        block.SetBlockIdentifier("Pixels");
        block.SetNumberOfScans(2);
        block.SetSignalCollectionTime(0.5);
        // The variable count comes first, as the labels and the ordinates below are set per
        // variable.
        block.SetNumberOfCorrespondingVariables(variables);
        // Variable v gives x and the block gives y, so per_block_y = 2 leaves every other row
        // without a spectrum.
        for (int v = 0; v < variables; ++v)
            block.SetCorrespondingVariable(
                v, pixel_labels ? qx::Format("%d , %d Intensity", v, b * per_block_y) : std::string("Intensity"),
                kUnitsDimensionless);
        block.AllocateOrdinates(3);
        block.SetAbscissaStart(1202.6);
        block.SetAbscissaIncrement(1.0);
        for (int v = 0; v < variables; ++v) {
            double* y = nullptr;
            int n = 0;
            block.GetOrdinateArray(v, n, y);
            // Block 2, variable 3, channel 1 holds 200 + 30 + 1 = 231, so each digit tells where a
            // value came from.
            for (int c = 0; c < 3; ++c)
                y[c] = 100.0 * b + 10.0 * v + c;
        }
    }
    return file;
}

TEST(ImagesFromLUTPixelSpectra, PlacesEachSpectrumByItsLabel)
{
    auto file = SpectraFile(3, 4, true, 2);  // x 0..3, y 0, 2, 4
    Documents documents;
    ASSERT_TRUE(images::ImagesFromLUTPixelSpectra(Source(*file, documents)));
    // The title loses its .vms ending and gains _image.
    EXPECT_EQ(documents.titles[0], "sample_image");
    const CVamasFile& out = documents.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 3);
    EXPECT_EQ(out.GetExperiment().GetExperimentMode(), 2);
    const CVamasBlock& second = *out.GetBlock(1);
    // Each of the three channels becomes one image, sized by the largest labels plus one: x up to
    // 3 and y up to 4 give 4 x 5.
    ExpectSize(second, 4, 5);
    const std::vector<double> v = Values(second);
    EXPECT_EQ(v[4 * 4 + 3], 200 + 30 + 1);
    EXPECT_EQ(v[1 * 4 + 2], 0.0);  // no spectrum for y = 1
    double label = 0;
    ASSERT_TRUE(out.GetBlockLabelVariableValue(0, &label));
    // The kinetic energy becomes a binding energy: 1486.6 - 1202.6 = 284.
    EXPECT_NEAR(label, 284.0, 1e-9);
    // The spectra's 2 scans and 0.5 collection time are not carried over.
    EXPECT_EQ(second.GetNumberOfScans(), 1);
    EXPECT_EQ(second.GetSignalCollectionTime(), 1.0);
}

TEST(ImagesFromLUTPixelSpectra, RefusesWithoutUsableLabels)
{
    Documents documents;
    auto plain = SpectraFile(2, 3, false);
    EXPECT_FALSE(images::ImagesFromLUTPixelSpectra(Source(*plain, documents)));
    auto column = SpectraFile(3, 1, true);  // every x is 0
    EXPECT_FALSE(images::ImagesFromLUTPixelSpectra(Source(*column, documents)));
    auto huge = SpectraFile(2, 2, true);
    // This one label would ask for an image of about 10^10 pixels.
    huge->GetBlock(1)->SetCorrespondingVariable(1, "100000 , 100000 Intensity", kUnitsDimensionless);
    EXPECT_FALSE(images::ImagesFromLUTPixelSpectra(Source(*huge, documents)));
    auto set = SpectraFile(2, 2, true);
    set->GetExperiment().SetExperimentMode(2);
    EXPECT_FALSE(images::ImagesFromLUTPixelSpectra(Source(*set, documents)));
    // None of the four refusals may open a document.
    EXPECT_TRUE(documents.files.empty());
}

TEST(ImagesFromSelectedSpectra, RowsByBlockAndPixelsByVariable)
{
    auto file = SpectraFile(3, 2, false);
    file->GetBlock(0)->SetAnalysisSourceLabel("Laser RAMAN");
    Documents documents;
    ASSERT_TRUE(images::ImagesFromSelectedSpectra(Source(*file, documents), {2, 0}));
    const CVamasFile& out = documents.Last();
    ExpectSize(*out.GetBlock(0), 2, 2);
    // Rows follow the selection and not the block numbers: channel 2 of block 2 gives 202 and 212,
    // then block 0 gives 2 and 12.
    EXPECT_EQ(Values(*out.GetBlock(2)), (std::vector<double>{202, 212, 2, 12}));
    double label = 0;
    ASSERT_TRUE(out.GetBlockLabelVariableValue(2, &label));
    EXPECT_NEAR(label, 282.0, 1e-9);  // the reference (block 2) is plain XPS: binding energy
    // Swapping the selection makes block 0, the Raman one, the reference, so no source energy is
    // subtracted.
    ASSERT_TRUE(images::ImagesFromSelectedSpectra(Source(*file, documents), {0, 2}));
    ASSERT_TRUE(documents.Last().GetBlockLabelVariableValue(2, &label));
    EXPECT_NEAR(label, 1204.6, 1e-9);  // Raman: the abscissa as it stands
    EXPECT_EQ(documents.Last().GetBlock(0)->GetAbscissaLabel(), "Raman Shift (1/cm)");
    EXPECT_FALSE(images::ImagesFromSelectedSpectra(Source(*file, documents), {}));
}

}  // namespace
