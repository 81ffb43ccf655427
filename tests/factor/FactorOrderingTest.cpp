// Ordering processes on block lists, through the command dispatcher and
// directly; rebuilds against numpy (tests/tools/pca_reference.py).
#include "factor/FactorCommands.h"
#include "factor/FactorOrdering.h"

#include "PCAReferenceData.h"
#include "factor/FactorImages.h"
#include "images/ImageFrame.h"
#include "platform/RecordingReporter.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Ordering: rebuilds with 2 factors of spectra 0 and 5 at channels 0, 10,
// 20, 30 (types 1, 3, 4), and the singular values of the type 4 scaling.
const double kOrderRebuild1[] = {10.635555459230646, 108.37015811024494, 2.267599245417358, 38.05898740103577,
                                 8.348078590988244,  23.887074655868613, 60.296623435828636, 70.5137474535227};
const double kOrderRebuild3[] = {10.533162925431725, 108.43224960216627, 7.996348128802674, 37.54627704177876,
                                 8.750311254831642,  27.05840410673549,  65.28645108929942, 72.24531726826193};
const double kOrderRebuild4[] = {10.796888880693741, 108.31605226908688, 3.050831919199945, 40.59697072494815,
                                 9.031725695046152,  25.337252416526624, 66.75533127122648, 75.46748864720118};
// Expected lengths of blocks 0 to 2 after a type 5 run with three factor copies.
const double kOrderFactorLengths5[] = {98.38218252397569, 32.92004192142346, 17.151947612861253};

// Gives each spectrum its own block with the same abscissa start and step. The spectra may differ
// in length, which the refusal test uses to build a file of 40 and 41 channels.
std::unique_ptr<CVamasFile> FactorOrderingMakeFile(const std::vector<Vec>& spectra)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(static_cast<int>(spectra.size()));
    for (std::size_t i = 0; i < spectra.size(); ++i)
        vamas_test::FillCounts(*file->GetBlock(static_cast<int>(i)), 100.0, 0.5, spectra[i]);
    return file;
}

std::unique_ptr<CVamasFile> FactorOrderingMixtureFile()
{
    std::vector<Vec> spectra;
    for (int j = 0; j < pca_ref::kSpectra; ++j)
        spectra.push_back(pca_ref::Spectrum(j));
    return FactorOrderingMakeFile(spectra);
}

// Has to name every block FactorOrderingMixtureFile makes, so it changes together with
// pca_ref::kSpectra.
const std::vector<int> kAll = {0, 1, 2, 3, 4, 5};

Vec FactorOrderingValues(CVamasFile& file, int block)
{
    int n = 0;
    double* y = nullptr;
    if (!file.GetBlockActiveOrdinate(block, n, y) || y == nullptr)
        return {};
    return Vec(y, y + n);
}

TEST(CFactorOrdering, NipalsRebuildsMatchNumpy)
{
    struct Case {
        const char* text;
        const double* expected;
    };
    // After the type come b, the number of factors to extract, and c, the number used for the
    // rebuild. The last row extracts three but still rebuilds from two.
    const Case cases[] = {{"PCA data NIPALS 1 2 2 NPL", kOrderRebuild1},
                          {"PCA data NIPALS 3 2 2 NPL", kOrderRebuild3},
                          {"  PCA data NIPALS 4 3 2 NPL", kOrderRebuild4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qx::CRecordingReporter reporter;
        auto file = FactorOrderingMixtureFile();
        std::string text = c.text;
        ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), kAll));
        // This command leaves its text alone, leading spaces included, whereas the 2x2 rotation
        // commands replace theirs with a report.
        EXPECT_EQ(text, c.text);
        const int channels[] = {0, 10, 20, 30};
        // The expected values are four channels of block 0 followed by the same four of block 5: k
        // = 6 reads block 5 at channel 20 and compares it with expected[6].
        for (int k = 0; k < 8; ++k) {
            const Vec y = FactorOrderingValues(*file, k < 4 ? 0 : 5);
            // NIPALS stops on a norm test, so its later factors are close to,
            // not exactly, the singular directions.
            EXPECT_NEAR(y[static_cast<std::size_t>(channels[k % 4])], c.expected[k], 0.6);
        }
        EXPECT_TRUE(reporter.Texts().empty());
    }
}

TEST(CFactorOrdering, FactorCopiesCarryTheSingularValues)
{
    qx::CRecordingReporter reporter;
    auto file = FactorOrderingMixtureFile();
    CFactorOrdering ordering(reporter);
    // Type 5 with b = 3 and c = 0 puts the factor copies in blocks 0 to 2. The c of 0 does not
    // empty them here, as it does for a type 1 rebuild.
    ASSERT_TRUE(ordering.OrderingProcess(*file, kAll, 5, 3, 0, 0));
    for (int f = 0; f < 3; ++f) {
        const Vec y = FactorOrderingValues(*file, f);
        double ss = 0.0;
        // A copied factor carries its singular value as its length, so the root of the summed
        // squares is compared; this also makes the test indifferent to the factor's sign.
        for (double v : y)
            ss += v * v;
        EXPECT_NEAR(std::sqrt(ss), kOrderFactorLengths5[f], 1e-3 * kOrderFactorLengths5[f]) << f;
    }
    // The later vectors keep their residuals, which are small.
    EXPECT_EQ(ordering.Process().Scores().size(), 3u * 6u);
}

// Takes ownership of each file the command opens, so that the images can still be read after
// CalculatePCA returns. Files and titles grow together, and one index serves both.
class FactorOrderingDocuments : public images::IImageDocuments {
public:
    bool OpenNewDocument(std::unique_ptr<CVamasFile> file, const std::string& title) override
    {
        files.push_back(std::move(file));
        titles.push_back(title);
        return true;
    }
    std::vector<std::unique_ptr<CVamasFile>> files;
    std::vector<std::string> titles;
};

// Three blocks of four corresponding variables: variable v of block k is
// mixture spectrum (v + k) scaled by (1 + 0.1 v).
std::unique_ptr<CVamasFile> FactorOrderingVariablesFile()
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(3);
    for (int k = 0; k < 3; ++k) {
        CVamasBlock& block = *file->GetBlock(k);
        const Vec first = pca_ref::Spectrum(k);
        // The variable count is set before the ordinates are initialised, so that each of the four
        // variables has an array for GetOrdinateArray to hand out.
        block.SetNumberOfCorrespondingVariables(4);
        block.InitialiseOrdinates(static_cast<int>(first.size()));
        for (int v = 0; v < 4; ++v) {
            // With six reference spectra the sum reaches at most 3 + 2 = 5, so the remainder never
            // wraps here. Neighbouring blocks share spectra at different scales: variable 1 of
            // block 0 and variable 0 of block 1 both use spectrum 1, times 1.1 and 1.0.
            const Vec spectrum = pca_ref::Spectrum((v + k) % pca_ref::kSpectra);
            int n = 0;
            double* y = nullptr;
            block.GetOrdinateArray(v, n, y);
            for (int i = 0; i < n; ++i)
                y[i] = spectrum[static_cast<std::size_t>(i)] * (1.0 + 0.1 * v);
        }
    }
    return file;
}

TEST(CFactorOrdering, FactorCopiesOpenTheScoresAsAbstractFactorImages)
{
    qx::CRecordingReporter reporter;
    FactorOrderingDocuments documents;
    auto file = FactorOrderingVariablesFile();
    std::string text = "PCA data NIPALS 5 2 0 NPL";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1, 2}, &documents));
    ASSERT_EQ(documents.titles.size(), 1u);
    // The number in the title is not fixed, so the pattern asks only for a positive integer
    // without leading zeros.
    EXPECT_TRUE(std::regex_match(documents.titles[0], std::regex("Abstract Factors [1-9][0-9]*_image")))
        << documents.titles[0];
    // The same analysis again gives the scores: 2 factors x 12 vectors,
    // vector v x 3 + k for variable v of block k.
    auto again = FactorOrderingVariablesFile();
    CFactorOrdering ordering(reporter);
    // The images are compared with scores from a second run on equal input, so both runs have to
    // use the same type, counts and block list.
    ASSERT_TRUE(ordering.OrderingProcess(*again, {0, 1, 2}, 5, 2, 0, 0));
    const Vec& scores = ordering.Process().Scores();
    ASSERT_EQ(scores.size(), 24u);
    CVamasFile& factor_images = *documents.files[0];
    EXPECT_EQ(factor_images.GetExperiment().GetExperimentMode(), 2);
    ASSERT_EQ(factor_images.GetNumberOfBlocks(), 2);
    for (int f = 0; f < 2; ++f) {
        // Image f: 4 rows (variables) by 3 columns (blocks), pixel (v, k) at k x 4 + v.
        const Vec image = FactorOrderingValues(factor_images, f);
        ASSERT_EQ(image.size(), 12u);
        // The two layouts run in different orders: scores step through blocks fastest, images
        // through variables. For f = 1, k = 1, v = 2 the pixel 1 * 4 + 2 = 6 must equal score 12 +
        // 2 * 3 + 1 = 19.
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 4; ++v)
                EXPECT_DOUBLE_EQ(image[static_cast<std::size_t>(k * 4 + v)],
                                 scores[static_cast<std::size_t>(f * 12 + v * 3 + k)]);
    }
    // A rebuild opens nothing, nor do factor copies of two blocks (an image
    // needs three columns).
    const std::pair<const char*, std::vector<int>> others[] = {{"PCA data NIPALS 1 2 2 NPL", {0, 1, 2}},
                                                               {"PCA data NIPALS 0 2 2 NPL", {0, 1}}};
    for (const auto& [other, list] : others) {
        auto source = FactorOrderingVariablesFile();
        text = other;
        // The same recorder is passed again, so the count of one below covers these runs too. Both
        // still return TRUE: not opening a document is no failure.
        ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, source.get(), list, &documents));
    }
    EXPECT_EQ(documents.files.size(), 1u);
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorOrdering, AllFactorsRebuildTheDataAndResidualsVanish)
{
    qx::CRecordingReporter reporter;
    // Six factors for six vectors leave nothing out, so each rebuild must return the input. Type
    // 12 stands after the type 1 and type 13 runs on the same spectra: a new CFactorOrdering
    // refuses it without a kept set, so the order of the texts should stay.
    for (const char* text_in : {"PCA data NIPALS 1 6 6 NPL", "PCA data NIPALS 13 6 6 NPL", "PCA data NIPALS 12 6 6",
                                "PCA data NIPALS 1 6 6 SVD"}) {
        SCOPED_TRACE(text_in);
        auto file = FactorOrderingMixtureFile();
        std::string text = text_in;
        ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), kAll));
        for (int j = 0; j < 6; ++j) {
            const Vec expected = pca_ref::Spectrum(j);
            const Vec y = FactorOrderingValues(*file, j);
            for (std::size_t i = 0; i < y.size(); ++i)
                EXPECT_NEAR(y[i], expected[i], 0.5);  // within 0.5 % of the peaks
        }
    }
    // Type 2 keeps the residuals: nothing is left after every factor.
    auto file = FactorOrderingMixtureFile();
    CFactorOrdering ordering(reporter);
    ASSERT_TRUE(ordering.OrderingProcess(*file, kAll, 2, 6, 0, 0));
    for (int j = 0; j < 6; ++j)
        for (double v : FactorOrderingValues(*file, j))
            EXPECT_NEAR(v, 0.0, 1e-8);
}

TEST(CFactorOrdering, CountsKeptSetAndEdgeCases)
{
    qx::CRecordingReporter reporter;
    {
        // One vector: b becomes 1 and type 1 writes the data back.
        auto file = FactorOrderingMakeFile({pca_ref::Spectrum(2)});
        CFactorOrdering ordering(reporter);
        // b = 4 asks for more factors than one vector can give and is lowered to 1, as the kept
        // count below confirms.
        ASSERT_TRUE(ordering.OrderingProcess(*file, {0}, 1, 4, 1, 0));
        const Vec expected = pca_ref::Spectrum(2);
        const Vec y = FactorOrderingValues(*file, 0);
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], expected[i], 1e-9 * expected[i]);
        EXPECT_EQ(ordering.KeptSet().KeptFactorCount(), 1);
        EXPECT_EQ(ordering.KeptSet().KeptFactorMode(), 1);
    }
    {
        // c = 0 zeros every vector; b = 2, c = 5 on 6 vectors makes b 5.
        auto file = FactorOrderingMixtureFile();
        CFactorOrdering ordering(reporter);
        ASSERT_TRUE(ordering.OrderingProcess(*file, kAll, 1, 2, 0, 0));
        for (double v : FactorOrderingValues(*file, 3))
            EXPECT_EQ(v, 0.0);
        auto second = FactorOrderingMixtureFile();
        // Reuses the object of the type 1 run, so the kept count of 0 also shows that nothing from
        // that run stays behind.
        ASSERT_TRUE(ordering.OrderingProcess(*second, kAll, 7, 2, 5, 0));
        // b was raised from 2 to c = 5, giving five factors of 40 channels, 200 values.
        EXPECT_EQ(ordering.Process().Factors().size(), 5u * 40u);
        EXPECT_EQ(ordering.KeptSet().KeptFactorCount(), 0);  // type 7 keeps nothing
    }
    {
        // Types 12 and 14 need a kept set; the first variable needs two blocks.
        auto file = FactorOrderingMixtureFile();
        CFactorOrdering ordering(reporter);
        // The object is new, so no earlier run has left a kept set. The refusals must not spoil
        // the object or the file, since the two-block call below goes on with both.
        EXPECT_FALSE(ordering.OrderingProcess(*file, kAll, 12, 2, 2, 0));
        EXPECT_FALSE(ordering.OrderingProcess(*file, kAll, 14, 2, 2, 0));
        EXPECT_FALSE(ordering.OrderingProcessFirstVariable(*file, {0}, 1, 2, 2));
        EXPECT_TRUE(ordering.OrderingProcessFirstVariable(*file, {0, 1}, 1, 2, 2));
        EXPECT_FALSE(ordering.OrderingProcessBasic(*file, {0}, 1, 2, 2));
    }
    {
        // Negative values go through the signed square root and back.
        auto file = FactorOrderingMakeFile({{-4.0, 1.0, 9.0, 2.0}, {3.0, -1.0, 0.5, 7.0}});
        CFactorOrdering ordering(reporter);
        // On signed roots -4 becomes -2 and is squared back to -4 with its sign, where a plain
        // root would give NaN. Two factors of two vectors lose nothing, so the negative inputs
        // must come back to within 1e-9.
        ASSERT_TRUE(ordering.OrderingProcessOrthoSort(*file, {0, 1}, 3, 2, 2));
        EXPECT_NEAR(FactorOrderingValues(*file, 0)[0], -4.0, 1e-9);
        EXPECT_NEAR(FactorOrderingValues(*file, 1)[1], -1.0, 1e-9);
    }
}

TEST(CFactorOrdering, BadListsGiveTheirMessagesAndLeaveTheData)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"PCA data NIPALS 1 2 2 NPL", "Vectors must have same number of data channels."},
        {"PCA data ORTHOSORT 1 2 2", "Vectors must have same number of data channels."},
        {"PCA CV=0 NIPALS 1 2 2", "Vectors must have same number of data channels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qx::CRecordingReporter reporter;
        Vec longer = pca_ref::Spectrum(1);
        longer.push_back(5.0);
        auto file = FactorOrderingMakeFile({pca_ref::Spectrum(0), longer});
        std::string text = c.text;
        EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1}));
        ASSERT_EQ(reporter.Texts().size(), 1u);
        EXPECT_NE(reporter.Texts()[0].find(c.message), std::string::npos);
        EXPECT_EQ(FactorOrderingValues(*file, 0), pca_ref::Spectrum(0));
        EXPECT_EQ(FactorOrderingValues(*file, 1), longer);
    }
    {
        qx::CRecordingReporter reporter;
        auto file = FactorOrderingMixtureFile();
        // Block 1 now has two corresponding variables against one in block 0, while the channel
        // counts still agree, so the variable check is the one that answers.
        AddTransmissionVariable(*file->GetBlock(1), 1.0);
        CFactorOrdering ordering(reporter);
        EXPECT_FALSE(ordering.OrderingProcess(*file, {0, 1}, 1, 2, 2, 0));
        ASSERT_EQ(reporter.Texts().size(), 1u);
        EXPECT_NE(reporter.Texts()[0].find("VAMAS blocks must have same number of corresponding variables."),
                  std::string::npos);
        EXPECT_EQ(FactorOrderingValues(*file, 0), pca_ref::Spectrum(0));
    }
    {
        // Texts short of numbers.
        qx::CRecordingReporter reporter;
        auto file = FactorOrderingMixtureFile();
        std::string text = "PCA data NIPALS 1 2";
        // The two forms differ on a short text: the data form refuses it, the CV=0 form returns
        // TRUE and does nothing. The closing comparison covers both.
        EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), kAll));
        text = "PCA CV=0 NIPALS 1";
        EXPECT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), kAll));
        EXPECT_EQ(FactorOrderingValues(*file, 0), pca_ref::Spectrum(0));
    }
}

TEST(CFactorOrdering, OrthoSortRebuildsAndFindsTheLeadingFactor)
{
    qx::CRecordingReporter reporter;
    auto file = FactorOrderingMixtureFile();
    std::string text = "PCA data ORTHOSORT 1 6 6";
    // All six factors again, so the rebuild is complete; the bound here is 1e-6 relative, far
    // tighter than the 0.5 allowed for NIPALS.
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), kAll));
    for (int j = 0; j < 6; ++j) {
        const Vec expected = pca_ref::Spectrum(j);
        const Vec y = FactorOrderingValues(*file, j);
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(y[i], expected[i], 1e-6 * (1.0 + std::fabs(expected[i])));
    }
    // Factor copies: the first factor is the leading singular direction.
    auto copies = FactorOrderingMixtureFile();
    CFactorOrdering ordering(reporter);
    // b = 0 is raised to c = 3, which is why three factors of 40 channels are there to count.
    ASSERT_TRUE(ordering.OrderingProcessOrthoSort(*copies, kAll, 0, 0, 3));
    EXPECT_EQ(ordering.Process().Factors().size(), 3u * 40u);
    double ss = 0.0;
    for (double v : FactorOrderingValues(*copies, 0))
        ss += v * v;
    // A squared singular value is an eigenvalue, so the squared length is compared without taking
    // a root.
    EXPECT_NEAR(ss, pca_ref::kEigenvalues[0], 1e-3 * pca_ref::kEigenvalues[0]);
}

}  // namespace
