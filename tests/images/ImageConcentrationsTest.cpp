// Percentage, overlayer, peak-minus-background and atomic-concentration
// images; overlayer references from tests/tools/image_ops_reference.py.
#include "images/ImageConcentrations.h"
#include "quant/QuantRegion.h"

#include "ImageTestSupport.h"

namespace {

using namespace images_test;

// Checks functions that turn a list of image blocks into a new document of derived images:
// percentage shares, overlayer depths, background-subtracted rates and atomic concentrations. The
// tests build small images in memory, attach regions whose name, tag and sensitivity decide how
// images are paired and scaled, and pass block indices with a source that ties the file to a
// recorder of documents. Results are read from the last recorded document. Refusals show in a
// false return, sometimes a message, and no added document.
void SetRegion(CVamasBlock& block, const std::string& name, const std::string& tag, double rsf = 1.0)
{
    CQuantRegion region;
    region.SetName(name);
    region.SetTag(tag);
    region.SetParameter(CQuantRegion::PARAM_RSF, rsf);
    block.AddRegion(region);
}

// Negative counts are taken as 0 before the shares are formed. Pixel 0 holds 2, 6 and -1, so its
// sum is 8 and the first share is 2 / 8 = 25 %. Pixel 1 has no positive count and must give 0
// rather than a division by 0.
TEST(PercentageImages, SharesOfThePositiveSum)
{
    auto file = MakeImageFile({{2, 2, {2, 0, 1, 4}}, {2, 2, {6, 0, 1, 4}}, {2, 2, {-1, -3, 2, 0}}});
    Documents documents;
    ASSERT_TRUE(images::PercentageImages(Source(*file, documents), {0, 1, 2}));
    EXPECT_EQ(documents.titles[0], "sample_AtomicConc");
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{25, 0, 25, 50}));
    EXPECT_EQ(Values(*documents.Last().GetBlock(2)), (std::vector<double>{0, 0, 50, 0}));
    EXPECT_EQ(documents.Last().GetBlock(1)->GetBlockIdentifier(), "Image 1 %At Conc");
    // One image, unequal sizes, a width of 1.
    auto odd = MakeImageFile({Img(2, 2), Img(4, 1), Img(1, 4), Img(1, 4)});
    EXPECT_FALSE(images::PercentageImages(Source(*odd, documents), {0}));
    // The 2 x 2 and 4 x 1 images both hold four values, so width and height have to be compared,
    // not just the number of values.
    EXPECT_FALSE(images::PercentageImages(Source(*odd, documents), {0, 1}));
    EXPECT_FALSE(images::PercentageImages(Source(*odd, documents), {2, 3}));
}

TEST(OverlayerImages, DepthAndCorrectedShares)
{
    auto file = MakeImageFile(
        {{2, 2, {40, 10, 0, 90}}, {2, 2, {30, 60, 5, 10}}, {2, 2, {30, 30, -1, 0}}});
    // The word in the identifier marks the overlayer image; the depth image takes its place in the
    // result, and the other images become corrected shares.
    file->GetBlock(0)->SetBlockIdentifier("Si 2p overlayer theta = 45");
    const double energies[] = {500, 1000, 1500};
    for (int i = 0; i < 3; ++i)
        file->GetBlock(i)->SetExperimentalVariableValueAt(0, energies[i]);
    Documents documents;
    ASSERT_TRUE(images::OverlayerCorrectedPercentageImages(Source(*file, documents), {0, 1, 2}));
    const CVamasFile& out = documents.Last();
    EXPECT_EQ(out.GetBlock(0)->GetBlockIdentifier(), "Overlayer depth (nm)");
    EXPECT_EQ(out.GetBlock(1)->GetBlockIdentifier(), "Image 1 %At Conc (Corrected)");
    // The expected depths follow -ln(1 - overlayer share) with one common factor of about 1.279: a
    // share of 40 % gives 0.511 and so 0.654 nm, 10 % gives 0.135 nm. Pixel 2 has no overlayer
    // counts and therefore depth 0.
    ExpectNear(Values(*out.GetBlock(0)), {0.6535127094458363, 0.13479048985157943, 0.0, 2.9457579119826347}, 1e-12);
    // Pixel 0 has equal counts of 30 in both images, yet they become 52.0 and 48.0: the image at
    // 1000 is attenuated more than the one at 1500 and gets the larger correction. The two shares
    // add up to 100 without the overlayer, and the -1 in pixel 2 counts as 0.
    ExpectNear(Values(*out.GetBlock(1)), {51.99947907395533, 67.03242847813868, 100.0, 100.0}, 1e-9);
    ExpectNear(Values(*out.GetBlock(2)), {48.00052092604467, 32.967571521861316, 0.0, 0.0}, 1e-9);
}

// Here the overlayer is the second image, so the depth is expected in block 1. A share of one half
// gives ln 2 = 0.693, which puts the factor at 1000 at about 3.066 nm. The one remaining image
// holds the whole corrected share, 100 %.
TEST(OverlayerImages, HalfSharesAtOneKilovolt)
{
    auto file = MakeImageFile({{2, 2, {5, 5, 5, 5}}, {2, 2, {5, 5, 5, 5}}});
    file->GetBlock(1)->SetBlockIdentifier("C overlayer");
    for (int i = 0; i < 2; ++i)
        file->GetBlock(i)->SetExperimentalVariableValueAt(0, 1000);
    Documents documents;
    ASSERT_TRUE(images::OverlayerCorrectedPercentageImages(Source(*file, documents), {0, 1}));
    ExpectNear(Values(*documents.Last().GetBlock(1)), std::vector<double>(4, 2.124933991192307), 1e-12);
    ExpectNear(Values(*documents.Last().GetBlock(0)), std::vector<double>(4, 100.0), 1e-12);
}

TEST(OverlayerImages, Refusals)
{
    auto file = MakeImageFile({Img(2, 2), Img(2, 2)});
    file->GetBlock(1)->SetBlockIdentifier("C Overlayer");
    Documents documents;
    EXPECT_FALSE(images::OverlayerCorrectedPercentageImages(Source(*file, documents), {0, 1}));
    // A label value of 0 gives no attenuation length.
    file->GetBlock(1)->SetBlockIdentifier("C overlayer");
    std::string message;
    EXPECT_FALSE(images::OverlayerCorrectedPercentageImages(Source(*file, documents), {0, 1}, &message));
    EXPECT_FALSE(message.empty());
    // Neither refusal may leave a partly filled document behind.
    EXPECT_TRUE(documents.files.empty());
}

// Peak C 1s (dwell 2 s), its background (1 s), peak O 1s without background.
std::unique_ptr<CVamasFile> ElementSet(double rsf_c = 0.5)
{
    auto file = MakeImageFile({{2, 2, {10, 5, 0, 8}}, {2, 2, {3, 6, 0, 1}}, {2, 2, {4, 0, 2, 6}}});
    // Two scans double the counting time, so these counts must be halved before the background of
    // one scan is subtracted.
    file->GetBlock(0)->SetNumberOfScans(2);
    SetRegion(*file->GetBlock(0), "C 1s", "NoTag", rsf_c);
    // Name and tag differ from "C 1s" and "bg" in case and blanks; the pairing has to ignore both
    // for this image to become the background of block 0.
    SetRegion(*file->GetBlock(1), "c1S", "BG ");
    SetRegion(*file->GetBlock(2), "O 1s", "", 2.0);
    return file;
}

// Three inputs give three results: one image for each of the two elements, then their total. The
// last argument switches the division by the sensitivity factor on.
TEST(PeakMinusBackground, RatesPerElementAndTotal)
{
    auto file = ElementSet();
    Documents documents;
    ASSERT_TRUE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 1, 2}, false));
    EXPECT_EQ(documents.titles[0], "sample_Peak_Minus_Bg");
    const CVamasFile& out = documents.Last();
    ASSERT_EQ(out.GetNumberOfBlocks(), 3);
    // Pixel 0 is 10 / 2 - 3 = 2. Pixel 1 would be 5 / 2 - 6 = -3.5 and is clamped to 0.
    EXPECT_EQ(Values(*out.GetBlock(0)), (std::vector<double>{2, 0, 0, 3}));
    EXPECT_EQ(Values(*out.GetBlock(1)), (std::vector<double>{4, 0, 2, 6}));
    EXPECT_EQ(Values(*out.GetBlock(2)), (std::vector<double>{6, 0, 2, 9}));
    EXPECT_EQ(out.GetBlock(2)->GetBlockIdentifier(), "Total Image");
    EXPECT_EQ(out.GetBlock(0)->GetNumberOfScans(), 1);
    ASSERT_TRUE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 1, 2}, true));
    // With sensitivity factors, C 1s is divided by 0.5 and O 1s by 2, so the rates 2 and 4 of
    // pixel 0 become 4 and 2.
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{4, 0, 0, 6}));
    EXPECT_EQ(Values(*documents.Last().GetBlock(1)), (std::vector<double>{2, 0, 1, 3}));
}

TEST(PeakMinusBackground, ZeroSensitivityKeepsTheRawCounts)
{
    // The counts stay, out of the total, and like every result they read
    // as 1 scan of 1 s.
    auto file = ElementSet(0.0);
    Documents documents;
    ASSERT_TRUE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 1, 2}, true));
    const CVamasFile& out = documents.Last();
    // The C 1s counts come back as they were, neither halved for the two scans nor reduced by the
    // background image.
    EXPECT_EQ(Values(*out.GetBlock(0)), (std::vector<double>{10, 5, 0, 8}));
    EXPECT_EQ(out.GetBlock(0)->GetNumberOfScans(), 1);
    EXPECT_EQ(out.GetBlock(0)->GetSignalCollectionTime(), 1.0);
    // The total is O 1s alone, 4 / 2 = 2 in pixel 0.
    EXPECT_EQ(Values(*out.GetBlock(2)), (std::vector<double>{2, 0, 1, 3}));
}

// The background is interpolated between its two energies at that of the peak: 10 + (285 - 280) /
// (295 - 280) x (4 - 10) = 8. So 20 becomes 12 and 9 becomes 1.
TEST(PeakMinusBackground, LinearBackgroundAtThePeakEnergy)
{
    auto file = MakeImageFile({{2, 2, {20, 20, 9, 20}}, {2, 2, {10, 10, 10, 10}}, {2, 2, {4, 4, 4, 4}}});
    const double energies[] = {285, 280, 295};
    for (int i = 0; i < 3; ++i) {
        file->GetBlock(i)->SetExperimentalVariableValueAt(0, energies[i]);
        SetRegion(*file->GetBlock(i), "C 1s", i == 0 ? "" : "bg");
    }
    Documents documents;
    ASSERT_TRUE(images::PeakMinusLinearBackgroundImages(Source(*file, documents), {0, 1, 2}, false));
    EXPECT_EQ(documents.titles[0], "sample_Peak_Minus_Weight_Bg");
    ExpectNear(Values(*documents.Last().GetBlock(0)), {12, 12, 1, 12}, 1e-12);
    // Equal background energies: the first background alone.
    file->GetBlock(2)->SetExperimentalVariableValueAt(0, 280);
    ASSERT_TRUE(images::PeakMinusLinearBackgroundImages(Source(*file, documents), {0, 1, 2}, false));
    // With both backgrounds at 280 the interpolation would divide by 0. The first one, 10, is
    // subtracted as it is, and 9 - 10 is clamped to 0.
    ExpectNear(Values(*documents.Last().GetBlock(0)), {10, 10, 0, 10}, 1e-12);
    // A third background, or a second in the single variant.
    std::string message;
    EXPECT_FALSE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 1, 2}, false, &message));
    EXPECT_EQ(message, "Error: Too many background regions per element.");
}

TEST(PeakMinusBackground, PairingErrors)
{
    auto file = MakeImageFile({Img(2, 2), Img(2, 2), Img(2, 2), Img(2, 2)});
    SetRegion(*file->GetBlock(0), "Fe 2p", "");
    // "fe2p" names the same element as "Fe 2p", which makes this a second peak and not a new
    // element.
    SetRegion(*file->GetBlock(1), "fe2p", "");
    SetRegion(*file->GetBlock(2), "N 1s", "bg");
    Documents documents;
    std::string message;
    EXPECT_FALSE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 1}, false, &message));
    EXPECT_EQ(message, "Error: Too many peak regions per element.");
    // Block 3 was given no region; the message quotes its block identifier so that the user can
    // find it.
    EXPECT_FALSE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 3}, false, &message));
    EXPECT_EQ(message, "Error: Please define one region on image in Image 3");
    // Image by image: the region count of an image is told before a later
    // image of another size, or a grid one pixel wide, fails silently.
    auto odd = MakeImageFile({Img(1, 4), Img(1, 4), Img(2, 2)});
    odd->GetBlock(1)->SetBlockIdentifier("Second");
    SetRegion(*odd->GetBlock(0), "Fe 2p", "");
    // Both lists reach the image without a region before any size check can end the run. With the
    // 2 x 2 image in the list or only the 1 x 4 grids, the same message must come out.
    for (const std::vector<int>& list : {std::vector<int>{0, 1, 2}, std::vector<int>{0, 1}}) {
        EXPECT_FALSE(images::PeakMinusBackgroundImages(Source(*odd, documents), list, false, &message));
        EXPECT_EQ(message, "Error: Please define one region on image in Second");
    }
    // An element with only a background fails silently.
    EXPECT_FALSE(images::PeakMinusBackgroundImages(Source(*file, documents), {0, 2}, false, &message));
    // The string still held the text of the previous refusal, so an empty one proves that a silent
    // failure clears it.
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(documents.files.empty());
}

// Builds two peaks of different elements on one grid, with a sensitivity of 1 and no backgrounds.
// Only the first image gets its own identifier; the second keeps the default "Image 1", which
// later shows in the result names.
std::unique_ptr<CVamasFile> TwoElements(std::vector<double> a, std::vector<double> b, int width, int height)
{
    auto file = MakeImageFile({{width, height, std::move(a)}, {width, height, std::move(b)}});
    SetRegion(*file->GetBlock(0), "Fe 2p", "");
    SetRegion(*file->GetBlock(1), "O 1s", "");
    file->GetBlock(0)->SetBlockIdentifier("Fe 2p map");
    return file;
}

// In mode 1 the parameter is the lowest total a pixel needs. The totals are 40, 0, 80 and 2: with
// 0 every pixel that has counts is quantified, with 50 only the third, as 60 / 80 = 75 %.
TEST(AtomicConcentration, MinimumTotal)
{
    auto file = TwoElements({30, 0, 60, 1}, {10, 0, 20, 1}, 2, 2);
    Documents documents;
    ASSERT_TRUE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 1, 0));
    EXPECT_EQ(documents.titles[0], "sample_AtomicConc");
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{75, 0, 75, 50}));
    EXPECT_EQ(Values(*documents.Last().GetBlock(1)), (std::vector<double>{25, 0, 25, 50}));
    EXPECT_EQ(documents.Last().GetBlock(0)->GetBlockIdentifier(), "Fe 2p map %At Conc");
    ASSERT_TRUE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 1, 50));
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{0, 0, 75, 0}));
    // Mode 0 with parameter 0 is mode 1 with parameter 0.
    ASSERT_TRUE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 0, 0));
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{75, 0, 75, 50}));
}

TEST(AtomicConcentration, RelativeThresholdOfTheBrightestPixels)
{
    // 30 pixels: element A has 25 pixels of 200 and one of 15; B is 5 everywhere.
    std::vector<double> a(30, 200.0);
    a[25] = 15.0;
    std::vector<double> b(30, 5.0);
    auto file = TwoElements(a, b, 6, 5);
    Documents documents;
    // In mode 0 the parameter is a fraction of each element's own bright level. For A that is 0.1
    // x 200 = 20, so its 15 is set to 0.
    ASSERT_TRUE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 0, 0.1));
    EXPECT_EQ(Values(*documents.Last().GetBlock(0))[25], 0.0);
    // B keeps its 5 because it is not measured against A's threshold of 20, and so it takes the
    // whole pixel.
    EXPECT_EQ(Values(*documents.Last().GetBlock(1))[25], 100.0);
    EXPECT_NEAR(Values(*documents.Last().GetBlock(0))[0], 100.0 * 200 / 205, 1e-12);
}

TEST(AtomicConcentration, ZeroSensitivityCountsShareTheOthersTotals)
{
    // O 1s has RSF 0: its counts stay unthresholded, out of the totals, and
    // become 100 x counts / total of Fe 2p.
    auto file = TwoElements({30, 0, 60, 1}, {10, 20, 20, 1}, 2, 2);
    file->GetBlock(1)->GetRegion(0)->SetParameter(CQuantRegion::PARAM_RSF, 0.0);
    file->GetBlock(1)->SetNumberOfScans(3);
    Documents documents;
    ASSERT_TRUE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 0, 0.5));
    const CVamasBlock& oxygen = *documents.Last().GetBlock(1);
    // Pixel 1 has 20 oxygen counts but no Fe 2p, so the total is 0 and so is the result. In pixel
    // 3 the single Fe 2p count falls below the threshold, with the same effect. The three scans do
    // not divide the counts: 10 / 30 uses them raw.
    EXPECT_EQ(Values(oxygen), (std::vector<double>{100.0 * 10 / 30, 0, 100.0 * 20 / 60, 0}));
    EXPECT_EQ(oxygen.GetBlockIdentifier(), "Image 1 %At Conc");
    EXPECT_EQ(oxygen.GetNumberOfScans(), 1);
    EXPECT_EQ(Values(*documents.Last().GetBlock(0)), (std::vector<double>{100, 0, 100, 0}));
}

TEST(AtomicConcentration, LargeGridsCreateNothing)
{
    auto file = TwoElements({1, 2, 3, 4}, {1, 2, 3, 4}, 2, 2);
    for (int i = 0; i < 2; ++i) {
        vamas_test::FillBlock(*file->GetBlock(i), std::vector<double>(12000000, 1.0));
        // 4000 x 3000 matches the 12000000 values just filled in, so the images are consistent and
        // it is their size that is refused.
        file->GetBlock(i)->SetImageDimensions(4000, 3000);
    }
    Documents documents;
    EXPECT_FALSE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 1, 0));
    EXPECT_TRUE(documents.files.empty());
    // The size is refused before the images are paired: two peaks of one
    // element tell nothing on such a grid.
    file->GetBlock(1)->GetRegion(0)->SetName("Fe 2p");
    // Starts non-empty so that the check below shows the call cleared it.
    std::string message = "unset";
    EXPECT_FALSE(images::QuantifyImagesAtomicConc(Source(*file, documents), {0, 1}, 1, 0, &message));
    EXPECT_EQ(message, "");
}

}  // namespace
