// Micro factor analysis of spectra and image stacks, factor images and the
// Gaussian deconvolution; numbers from tests/tools/pca_reference.py.
#include "factor/FactorImages.h"
#include "factor/MicroFactorAnalysis.h"

#include "PCAReferenceData.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Stands in for the application's document list. It takes ownership of each file handed over and
// keeps it for inspection, with files[i] and titles[i] belonging together.
class Documents : public images::IImageDocuments {
public:
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override
    {
        // Refusing before anything is stored keeps both lists the same length; the file that was
        // handed over is destroyed when the parameter goes out of scope.
        if (refuse)
            return false;
        files.push_back(std::move(file));
        titles.push_back(title);
        return true;
    }
    bool refuse = false;
    std::vector<std::unique_ptr<CVamasFile>> files;
    std::vector<std::string> titles;
};

// Returns a copy, which stays valid when the block is later processed or restored. A missing block
// or unreadable variable gives an empty vector, so callers check the size before they index.
Vec MicroFactorAnalysisValues(const CVamasFile& file, int block, int variable = 0)
{
    int n = 0;
    const double* y = nullptr;
    const CVamasBlock* b = file.GetBlock(block);
    if (b == nullptr || !b->GetOrdinateArray(variable, n, y) || y == nullptr)
        return {};
    return Vec(y, y + n);
}

// The spectra share start and step, and differ only in their counts.
std::unique_ptr<CVamasFile> SpectraFile(int count)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(count);
    for (int j = 0; j < count; ++j)
        vamas_test::FillCounts(*file->GetBlock(j), 100.0, 0.5, pca_ref::Spectrum(j));
    return file;
}

// A smooth formula in place of stored pixels: tests can recompute any original value after
// processing. Image r changes both phase and frequency, so the images are not multiples of each
// other; pixel 0 of image 0 is 10 + 0 + 2 + 0 = 12.
double ImagePixel(int r, int i)
{
    return 10.0 + 5.0 * std::sin(0.3 * i + 0.7 * r) + 2.0 * std::cos(0.11 * i * (r + 1)) + 0.5 * r;
}

// An image file of `count` images of d1 x d2 pixels.
std::unique_ptr<CVamasFile> ImageFile(int count, int d1 = 4, int d2 = 5)
{
    auto file = std::make_unique<CVamasFile>();
    // Both modes are set to 2 to make this an image set; the stack analysis refuses the file once
    // the experiment mode is 0.
    file->GetExperiment().SetExperimentMode(2);
    file->GetExperiment().SetScanMode(2);
    file->SetNumberOfBlocks(count);
    for (int r = 0; r < count; ++r) {
        Vec values(static_cast<std::size_t>(d1 * d2));
        for (int i = 0; i < d1 * d2; ++i)
            values[static_cast<std::size_t>(i)] = ImagePixel(r, i);
        CVamasBlock& block = *file->GetBlock(r);
        vamas_test::FillBlock(block, values);
        block.SetImageDimensions(d1, d2);
    }
    return file;
}

// Block list 0 .. count - 1, the selection passed to the analyses.
std::vector<int> MicroFactorAnalysisRange(int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i)
        list.push_back(i);
    return list;
}

// Needs an existing block with at least one history entry, since the last entry is addressed as
// count - 1.
std::string LastHistory(const CVamasFile& file, int block)
{
    std::string text;
    const CVamasBlock& b = *file.GetBlock(block);
    b.GetHistoryEntry(b.GetNumberOfHistoryEntries() - 1, text);
    return text;
}

// Runs three modes on the same five spectra and compares the document that opens with reference
// numbers, while the source file must remain as it was.
TEST(CMicroFactorAnalysis, SpectraMatchNumpyInANewDocument)
{
    qx::CHeadlessDesktopScope desktop;
    struct Case {
        int mode;
        const double* expected;
    };
    const Case cases[] = {{2, pca_ref::kMicroFA2}, {4, pca_ref::kMicroFA4}, {3, pca_ref::kMicroFA3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // File and documents are made anew for each mode, so the single opened document belongs to
        // the mode under test.
        auto file = SpectraFile(5);
        Documents documents;
        ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysis(c.mode, {file.get(), "sample.vms", &documents},
                                                              MicroFactorAnalysisRange(5)));
        ASSERT_EQ(documents.files.size(), 1u);
        // The extension is removed from the source name before "_x4" is added.
        EXPECT_EQ(documents.titles[0], "sample_x4");
        const CVamasFile& out = *documents.files[0];
        ASSERT_EQ(out.GetNumberOfBlocks(), 5);
        // The reference holds 12 numbers per mode: blocks 0, 2 and 4, each at channels 0, 10, 20
        // and 30. Entry o * 4 + ch = 1 * 4 + 2 = 6 is therefore channel 20 of block 2.
        const int outputs[] = {0, 2, 4};
        for (int o = 0; o < 3; ++o) {
            const Vec v = MicroFactorAnalysisValues(out, outputs[o]);
            ASSERT_EQ(v.size(), static_cast<std::size_t>(pca_ref::kChannels));
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(v[static_cast<std::size_t>(ch * 10)], c.expected[o * 4 + ch], 1e-8);
        }
        // The source stays as it was.
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(MicroFactorAnalysisValues(*file, j), pca_ref::Spectrum(j));
    }
    // A successful run must not put up any message either.
    EXPECT_TRUE(desktop->Messages().empty());
}

// Three spectra are too few and four are enough, as the successful calls further down show.
TEST(CMicroFactorAnalysis, SpectraRefusals)
{
    auto file = SpectraFile(4);
    Documents documents;
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysis(2, {file.get(), "data", &documents}, MicroFactorAnalysisRange(3)));
    // Unequal lengths fail with nothing opened.
    vamas_test::FillCounts(*file->GetBlock(3), 100.0, 0.5, Vec(12, 1.0));
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysis(2, {file.get(), "data", &documents}, MicroFactorAnalysisRange(4)));
    EXPECT_TRUE(documents.files.empty());
    // Block 3 was cut to 12 channels above, so a fresh file is needed before the calls that should
    // succeed.
    file = SpectraFile(4);
    ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysis(1, {file.get(), "data", &documents}, MicroFactorAnalysisRange(4)));
    ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysis(1, {file.get(), ".vms", &documents}, MicroFactorAnalysisRange(4)));
    // A name that consists only of the extension is kept whole, as removing it would leave nothing
    // in front of "_x4".
    EXPECT_EQ(documents.titles, (std::vector<std::string>{"data_x4", ".vms_x4"}));
    // The computation itself would succeed here; the result also depends on the document being
    // accepted.
    documents.refuse = true;
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysis(1, {file.get(), "data", &documents}, MicroFactorAnalysisRange(4)));
}

// Unlike the spectra variant, the stack is processed in place: results are read from the same file
// and the originals are recovered from its blocks.
TEST(CMicroFactorAnalysis, ImageStacksMatchNumpy)
{
    qx::CHeadlessDesktopScope desktop;
    struct Case {
        int centring;
        int image_pass;
        const double* expected;
        const char* history;
    };
    // The flags show up in the history text: centring 0 adds "Mean Centred", and image_pass 1 adds
    // "and images".
    const Case cases[] = {
        {0, 1, pca_ref::kMicroFAImages0, "calc 3D MFA Mean Centred spectra and images"},
        {1, 0, pca_ref::kMicroFAImages1, "calc 3D MFA spectra only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        auto file = ImageFile(9);
        ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysisImages(c.centring, c.image_pass, *file, MicroFactorAnalysisRange(9)));
        // The reference has 40 numbers, 20 pixels of image 0 followed by 20 of image 8, hence the
        // offset of 20 for the last image.
        const Vec first = MicroFactorAnalysisValues(*file, 0), last = MicroFactorAnalysisValues(*file, 8);
        ASSERT_EQ(first.size(), 20u);
        for (int i = 0; i < 20; ++i) {
            EXPECT_NEAR(first[static_cast<std::size_t>(i)], c.expected[i], 1e-9) << i;
            EXPECT_NEAR(last[static_cast<std::size_t>(i)], c.expected[20 + i], 1e-9) << i;
        }
        // Block 4 is not compared with the reference, but its history must name the run as well.
        EXPECT_EQ(LastHistory(*file, 4), c.history);
        // Restoring brings back the pixel from before the analysis, so the in-place result can be
        // undone.
        file->GetBlock(0)->RestoreOriginalData();
        EXPECT_NEAR(MicroFactorAnalysisValues(*file, 0)[7], ImagePixel(0, 7), 1e-12);
    }
    EXPECT_TRUE(desktop->Messages().empty());
}

// Covers the smallest stacks and images that are accepted and the refusals just below them: nine
// images against eight for the full analysis, three against two for the images-only pass.
TEST(CMicroFactorAnalysis, ImageStackEdges)
{
    // 3 x 3 images: one window, which rebuilds the centre and the corner.
    auto file = ImageFile(9, 3, 3);
    ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysisImages(1, 0, *file, MicroFactorAnalysisRange(9)));
    for (int r = 0; r < 9; ++r) {
        const Vec v = MicroFactorAnalysisValues(*file, r);
        for (int i = 0; i < 9; ++i) {
            // Index 4 is the centre of a 3 x 3 image and index 0 its first corner. The comparison
            // below works both ways: these two must differ from the original, and the other seven
            // must equal it exactly.
            const bool rebuilt = i == 0 || i == 4;
            EXPECT_EQ(v[static_cast<std::size_t>(i)] == ImagePixel(r, i), !rebuilt) << r << " " << i;
        }
    }
    // Too few images, an image of other dimensions, or a file that is not
    // an image set: refused with the data unchanged.
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysisImages(1, 0, *file, MicroFactorAnalysisRange(8)));
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysisImagesOnly(1, *file, MicroFactorAnalysisRange(2)));
    file = ImageFile(9);
    // 5 x 4 has the same 20 pixels as 4 x 5, so a check of the pixel count alone would let this
    // image through.
    file->GetBlock(3)->SetImageDimensions(5, 4);
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysisImages(1, 0, *file, MicroFactorAnalysisRange(9)));
    file = ImageFile(9);
    file->GetExperiment().SetExperimentMode(0);
    EXPECT_FALSE(CMicroFactorAnalysis::MicroFactorAnalysisImagesOnly(1, *file, MicroFactorAnalysisRange(9)));
    // Looks at the last file, whose refused run must have changed neither pixels nor history.
    EXPECT_EQ(MicroFactorAnalysisValues(*file, 2)[3], ImagePixel(2, 3));
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfHistoryEntries(), 0);
    // Twice: two lines; the triple pass alone names itself.
    file = ImageFile(3, 2, 2);
    ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysisImagesOnly(0, *file, MicroFactorAnalysisRange(3)));
    ASSERT_TRUE(CMicroFactorAnalysis::MicroFactorAnalysisImagesOnly(1, *file, MicroFactorAnalysisRange(3)));
    // Each successful run adds one line instead of replacing the previous one.
    EXPECT_EQ(file->GetBlock(1)->GetNumberOfHistoryEntries(), 2);
    EXPECT_EQ(LastHistory(*file, 1), "calc 3D MFA Images only");
}

// Encodes vector, row and column in the decimal digits of each element, so a transposed or shifted
// pixel can be recognised from its value.
TEST(CFactorImages, AbstractFactorImagesAreNumberedDocuments)
{
    auto file = SpectraFile(1);
    CVamasBlock& reference = *file->GetBlock(0);
    reference.SetTechnique(kTechniqueXPS);
    reference.SetSourceEnergy(1486.6);
    reference.SetNumberOfScans(4);
    reference.SetSignalCollectionTime(0.5);
    // Two vectors over 3 variables x 4 blocks: element (l, k) = 100 i + 10 l + k.
    Vec vectors;
    // The loop order sets the layout: vector i starts at 12 i, with element (l, k) at 4 l + k
    // inside it.
    for (int i = 0; i < 2; ++i)
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < 4; ++k)
                vectors.push_back(100.0 * i + 10.0 * l + k);
    Documents documents;
    ASSERT_TRUE(CFactorImages::CreateAbstractFactorImages(*file, vectors.data(), 2, 12, 3, 4, &documents));
    ASSERT_EQ(documents.titles.size(), 1u);
    const std::string prefix = "Abstract Factors ", suffix = "_image";
    const std::string& title = documents.titles[0];
    ASSERT_TRUE(title.starts_with(prefix) && title.ends_with(suffix)) << title;
    // The number is read from the first title rather than assumed, because earlier calls in the
    // same process may have advanced the counter.
    const int first = std::stoi(title.substr(prefix.size(), title.size() - prefix.size() - suffix.size()));
    // Refused shapes take no number, nor does a document that does not open.
    EXPECT_FALSE(CFactorImages::CreateAbstractFactorImages(*file, vectors.data(), 2, 11, 3, 4, &documents));
    // 2 x 6 does match the length of 12, unlike the call above with 11, yet two variables are
    // still refused.
    EXPECT_FALSE(CFactorImages::CreateAbstractFactorImages(*file, vectors.data(), 2, 12, 2, 6, &documents));
    documents.refuse = true;
    EXPECT_FALSE(CFactorImages::CreateAbstractFactorImages(*file, vectors.data(), 2, 12, 3, 4, &documents));
    documents.refuse = false;
    ASSERT_TRUE(CFactorImages::CreateAbstractFactorImages(*file, vectors.data(), 1, 12, 3, 4, &documents));
    // The second title carries the very next number, which proves that the three failed calls in
    // between used none.
    EXPECT_EQ(documents.titles, (std::vector<std::string>{prefix + std::to_string(first) + suffix,
                                                          prefix + std::to_string(first + 1) + suffix}));
    const CVamasFile& out = *documents.files[0];
    EXPECT_EQ(out.GetExperiment().GetExperimentMode(), 2);
    EXPECT_EQ(out.GetExperiment().GetScanMode(), 2);
    ASSERT_EQ(out.GetNumberOfBlocks(), 2);
    // Checks the change from row order to column order: element (1, 2) of vector 1 is input 12 + 4
    // + 2 = 18 with value 112, and it must arrive at pixel 2 * 3 + 1 = 7.
    const Vec image = MicroFactorAnalysisValues(out, 1);
    ASSERT_EQ(image.size(), 12u);
    // Pixel (row l, column k) at k x 3 + l.
    EXPECT_EQ(image[2 * 3 + 1], 100.0 + 10.0 + 2.0);
    // The reference's 4 scans of 0.5 each are folded into one scan of 4 * 0.5 = 2.0, which
    // preserves the total collection time.
    EXPECT_EQ(out.GetBlock(1)->GetSignalCollectionTime(), 2.0);
    EXPECT_EQ(out.GetBlock(1)->GetNumberOfScans(), 1);
    // An image file gives nothing and succeeds.
    auto images = ImageFile(1);
    // True without a new document: the count of two below is still that of the two earlier
    // successes.
    EXPECT_TRUE(CFactorImages::CreateAbstractFactorImages(*images, vectors.data(), 2, 12, 3, 4, &documents));
    EXPECT_EQ(documents.files.size(), 2u);
}

// Turns spectra inside out: 3 blocks of 3 variables with 100 channels become 100 images, one per
// channel, of 3 x 3 pixels.
TEST(CFactorImages, ChannelImagesOfSpectraWithThreeVariables)
{
    auto file = std::make_unique<CVamasFile>();
    // A recognisable identifier, so that a header copied from the source would be noticed at the
    // end.
    file->GetExperiment().SetExperimentIdentifier("source header");
    file->SetNumberOfBlocks(3);
    for (int j = 0; j < 3; ++j) {
        CVamasBlock& block = *file->GetBlock(j);
        block.SetNumberOfCorrespondingVariables(3);
        block.InitialiseOrdinates(100);
        block.SetAbscissaStart(1100.0);
        block.SetAbscissaIncrement(1.0);
        for (int v = 0; v < 3; ++v) {
            int n = 0;
            double* y = nullptr;
            block.GetOrdinateArray(v, n, y);
            for (int p = 0; p < n; ++p)
                y[p] = 1000.0 * p + 10.0 * v + j;
        }
    }
    Documents documents;
    ASSERT_TRUE(CFactorImages::SpectraToChannelImages({file.get(), "set.vms", &documents}, MicroFactorAnalysisRange(3)));
    ASSERT_EQ(documents.titles, std::vector<std::string>{"set_image"});
    const CVamasFile& out = *documents.files[0];
    ASSERT_EQ(out.GetNumberOfBlocks(), 100);
    // In image 57 the pixel for block j and variable v is at 3 j + v; for j = 2 and v = 1 pixel 7
    // must hold 57000 + 10 + 2 = 57012.
    const Vec image = MicroFactorAnalysisValues(out, 57);
    ASSERT_EQ(image.size(), 9u);
    for (int j = 0; j < 3; ++j)
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(image[static_cast<std::size_t>(3 * j + v)], 57000.0 + 10.0 * v + j);
    // A fresh "MAPSV" / "MAPPING" header, whatever the source's.
    EXPECT_EQ(out.GetExperiment().GetExperimentMode(), 2);
    EXPECT_EQ(out.GetExperiment().GetScanMode(), 2);
    std::string identifier = "unset";
    out.GetExperiment().GetExperimentIdentifier(identifier);
    EXPECT_EQ(identifier, "Not Specified");
    EXPECT_FALSE(CFactorImages::SpectraToChannelImages({file.get(), "set.vms", &documents}, MicroFactorAnalysisRange(2)));
    // All blocks must have the same number of variables; with 3, 3 and 2 the images would have no
    // common row length.
    file->GetBlock(2)->SetNumberOfCorrespondingVariables(2);
    EXPECT_FALSE(CFactorImages::SpectraToChannelImages({file.get(), "set.vms", &documents}, MicroFactorAnalysisRange(3)));
}

// The source is marked as an image file here, which CreateAbstractFactorImages answers with no
// document but this conversion accepts.
TEST(CFactorImages, ChannelImagesKeepEveryVariableAndTakeImageFiles)
{
    // An image file whose 3 blocks hold 4 variables, the last of them the
    // abscissa: every variable is a pixel row (12 pixels, not 9), and the
    // photoelectron energy is source energy - abscissa.
    auto file = std::make_unique<CVamasFile>();
    file->GetExperiment().SetExperimentMode(2);
    file->GetExperiment().SetExperimentIdentifier("source header");
    file->SetNumberOfBlocks(3);
    for (int j = 0; j < 3; ++j) {
        CVamasBlock& block = *file->GetBlock(j);
        block.SetTechnique(kTechniqueXPS);
        block.SetSourceEnergy(1486.6);
        block.SetNumberOfCorrespondingVariables(4);
        block.InitialiseOrdinates(5);
        // Variables 0 to 2 carry counts that encode channel, variable and block; variable 3
        // carries energies 1200, 1202 .. 1208.
        for (int v = 0; v < 4; ++v) {
            int n = 0;
            double* y = nullptr;
            block.GetOrdinateArray(v, n, y);
            for (int p = 0; p < n; ++p)
                y[p] = v == 3 ? 1200.0 + 2.0 * p : 100.0 * p + 10.0 * v + j;
        }
        // These two settings make the block take its abscissa from variable 3 instead of from a
        // start and a step.
        block.SetAbscissaFromVariable(1);
        block.SetAbscissaVariableIndex(3);
    }
    Documents documents;
    ASSERT_TRUE(CFactorImages::SpectraToChannelImages({file.get(), "set.vms", &documents}, MicroFactorAnalysisRange(3)));
    const CVamasFile& out = *documents.files[0];
    std::string identifier = "unset";
    out.GetExperiment().GetExperimentIdentifier(identifier);
    EXPECT_EQ(identifier, "Not Specified");
    ASSERT_EQ(out.GetNumberOfBlocks(), 5);
    const Vec image = MicroFactorAnalysisValues(out, 2);
    ASSERT_EQ(image.size(), 12u);
    // With four variables the pixel is at 4 j + v: block 1, variable 2 gives pixel 6 with 221. The
    // next check finds the abscissa variable of block 2 at pixel 11, with 1200 + 2 * 2 = 1204.
    EXPECT_EQ(image[4 * 1 + 2], 200.0 + 20.0 + 1.0);
    EXPECT_EQ(image[4 * 2 + 3], 1204.0);
    // Channel 0 lies at 1200, so its image gets 1486.6 - 1200 = 286.6; channel 2 lies at 1204 and
    // gets 282.6.
    EXPECT_NEAR(out.GetBlock(0)->GetExperimentalVariableValueAt(0), 286.6, 1e-9);
    EXPECT_NEAR(out.GetBlock(2)->GetExperimentalVariableValueAt(0), 282.6, 1e-9);
}

// Deconvolves two overlapping peaks on a baseline of 5 with half-width 3. The tolerance is
// relative for values above 1 and an absolute 1e-7 below, so points near zero do not demand
// impossible precision.
TEST(CFactorImages, GaussianDeconvolutionMatchesNumpy)
{
    Vec y(40);
    for (int i = 0; i < 40; ++i)
        y[static_cast<std::size_t>(i)] = 50.0 * std::exp(-0.5 * std::pow((i - 15) / 2.0, 2.0)) +
                                         30.0 * std::exp(-0.5 * std::pow((i - 24) / 3.0, 2.0)) + 5.0;
    CVamasBlock block;
    vamas_test::FillCounts(block, 0.0, 1.0, y);
    ASSERT_TRUE(CFactorImages::SvdDeconvolveGaussian(&block, 3));
    int n = 0;
    const double* out = nullptr;
    ASSERT_TRUE(block.GetOrdinateArray(0, n, out));
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR(out[i], pca_ref::kDeconvolved[i], 1e-7 * std::max(1.0, std::fabs(pca_ref::kDeconvolved[i]))) << i;
    // Undoes the successful run, so the closing comparison with y shows that the refused calls
    // left the data untouched.
    block.RestoreOriginalData();
    // Half-widths outside 2..49, or a block shorter than the matrix.
    EXPECT_FALSE(CFactorImages::SvdDeconvolveGaussian(&block, 1));
    EXPECT_FALSE(CFactorImages::SvdDeconvolveGaussian(&block, 50));
    // A half-width of 10 is inside the permitted range; it fails because the matrix it needs is
    // longer than this block's 40 channels.
    EXPECT_FALSE(CFactorImages::SvdDeconvolveGaussian(&block, 10));
    EXPECT_FALSE(CFactorImages::SvdDeconvolveGaussian(nullptr, 3));
    ASSERT_TRUE(block.GetOrdinateArray(0, n, out));
    EXPECT_EQ(Vec(out, out + n), y);
}

}  // namespace
