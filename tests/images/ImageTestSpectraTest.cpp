// Synthetic image spectra; noise-free values from the test_spectra() part
// of tests/tools/image_ops_reference.py.
#include "images/ImageTestSpectra.h"
#include "multivariate/Random.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks a synthetic file of six sets of 96 x 96 pixel spectra, one block per row and one variable
// per pixel, so block 96 s + j is row j of set s. Set 0 has no noise and is compared with
// reference values; set 4 is checked by its scatter. The second test opens the file as a document
// and shows that the noise differs from call to call.
TEST(ImageTestSpectra, SetsRowsAndValues)
{
    CRandom random;
    auto file = images::BuildTestImageSpectra(random);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetNumberOfBlocks(), 576);
    const std::string labels[6] = {" Pure 0", " Noise 1", " Noise 2", " Noise 3", " Noise 4", " Noise 5"};
    const double times[6] = {0.5, 0.5, 1, 2, 4, 8};
    for (int s = 0; s < 6; ++s) {
        const CVamasBlock& block = *file->GetBlock(96 * s + 40);
        std::string label;
        block.GetTransitionLabel(label);
        EXPECT_EQ(label, labels[s]);
        EXPECT_EQ(block.GetBlockIdentifier(), "40");
        EXPECT_EQ(block.GetNumberOfCorrespondingVariables(), 96);
        EXPECT_DOUBLE_EQ(block.GetSignalCollectionTime(), times[s]);
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), 0.2);
    }
    const CVamasBlock& row0 = *file->GetBlock(0);
    const std::vector<double> pixel00 = Values(row0, 0);
    ASSERT_EQ(pixel00.size(), 100u);
    EXPECT_NEAR(pixel00[85], 28.006140952474873, 1e-9);
    EXPECT_NEAR(pixel00[37], 51.04291594111389, 1e-9);
    EXPECT_NEAR(Values(*file->GetBlock(40), 5)[50], 21.551590785697222, 1e-9);
    EXPECT_NEAR(Values(*file->GetBlock(95), 95)[0], 20.000001237137198, 1e-9);

    // Set 4 (gain 0.8, offset 160) scatters about its noise-free values with
    // a spread of sqrt(y).
    double sum = 0.0;
    double squares = 0.0;
    int n = 0;
    for (int j = 0; j < 96; ++j) {
        const CVamasBlock& block = *file->GetBlock(96 * 4 + j);
        for (int k = 0; k < 96; k += 5) {
            const std::vector<double> y = Values(block, k);
            for (int l = 0; l < 100; l += 3) {
                const double clean = images::TestSpectrumValue(k, j, 0.2 * l, 0.8, 160);
                // Dividing by sqrt(clean) turns each deviation into unit spread, so the mean
                // should come out near 0 and the mean square near 1.
                const double z = (y[l] - clean) / std::sqrt(clean);
                sum += z;
                squares += z * z;
                ++n;
            }
        }
    }
    // The loops take 96 x 20 x 34 = 65280 samples, so the mean has a standard error near 0.004 and
    // 0.05 leaves ample room.
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(squares / n, 1.0, 0.05);
    EXPECT_NEAR(images::TestSpectrumValue(5, 40, 10.0, 0.8, 160), 172.41272628557778, 1e-9);
}

TEST(ImageTestSpectra, NewDocumentAndContinuedNoise)
{
    Documents docs;
    EXPECT_EQ(images::CreateTestImageSpectra(nullptr), 0);
    ASSERT_EQ(images::CreateTestImageSpectra(&docs), 1);
    ASSERT_EQ(images::CreateTestImageSpectra(&docs), 1);
    EXPECT_EQ(docs.titles, (std::vector<std::string>{"Test Data", "Test Data"}));
    EXPECT_EQ(docs.files[0]->GetFileName(), "Test Data");
    // The generator goes on between calls: other noise, same clean set.
    EXPECT_NE(Values(*docs.files[0]->GetBlock(96), 0), Values(*docs.files[1]->GetBlock(96), 0));
    EXPECT_EQ(Values(*docs.files[0]->GetBlock(0), 0), Values(*docs.files[1]->GetBlock(0), 0));
    docs.refuse = true;
    // A refused document counts as none made, the same result as for no document holder at all.
    EXPECT_EQ(images::CreateTestImageSpectra(&docs), 0);
}

}  // namespace
