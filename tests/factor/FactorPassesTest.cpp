// Group rotations by the iterative SVD engine, windowed subspace passes,
// deflation and pair rotations of block lists, through the command
// dispatcher where it serves them; numbers from tests/tools/pca_reference.py.
#include "factor/FactorAnalysis.h"
#include "factor/FactorCommands.h"

#include "PCAReferenceData.h"
#include "platform/RecordingReporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

std::unique_ptr<CVamasFile> FactorPassesMakeFile(const std::vector<Vec>& spectra)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(static_cast<int>(spectra.size()));
    for (std::size_t i = 0; i < spectra.size(); ++i)
        vamas_test::FillCounts(*file->GetBlock(static_cast<int>(i)), 100.0, 0.5, spectra[i]);
    return file;
}

// The count may go past pca_ref::kSpectra: the window tests ask for 13 and 25 blocks, so
// pca_ref::Spectrum has to be defined for those indices as well.
std::unique_ptr<CVamasFile> FactorPassesMixtureFile(int count = pca_ref::kSpectra)
{
    std::vector<Vec> spectra;
    for (int j = 0; j < count; ++j)
        spectra.push_back(pca_ref::Spectrum(j));
    return FactorPassesMakeFile(spectra);
}

std::vector<int> FactorPassesRange(int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i)
        list.push_back(i);
    return list;
}

Vec FactorPassesValues(CVamasFile& file, int block)
{
    int n = 0;
    double* y = nullptr;
    if (!file.GetBlockActiveOrdinate(block, n, y) || y == nullptr)
        return {};
    return Vec(y, y + n);
}

double Dot(const Vec& a, const Vec& b)
{
    double s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

// The bound is relative for expected values above 1 and absolute below. At tolerance 1e-8 an
// expected 200 may be off by 2e-6, an expected 0.01 by 1e-8; a purely relative bound would be
// needlessly strict near zero.
void FactorPassesExpectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << "expected " << expected;
}

// Values at channels 0, 10, 20, 30, up to one sign.
void ExpectChannels(const Vec& values, const double* expected, double tolerance)
{
    ASSERT_EQ(values.size(), static_cast<std::size_t>(pca_ref::kChannels));
    // A singular direction is fixed only up to its sign. Channel 20 decides it for all four
    // values: if it reads -3 where 3 is expected, everything is flipped, so a result with mixed
    // signs still fails.
    const double sign = values[20] * expected[2] >= 0.0 ? 1.0 : -1.0;
    for (int c = 0; c < 4; ++c)
        FactorPassesExpectRelative(sign * values[static_cast<std::size_t>(c * 10)], expected[c], tolerance);
}

// The first `count` blocks hold mutually orthogonal vectors whose squared
// lengths are the given eigenvalues.
void ExpectFactors(CVamasFile& file, int count, const double* eigenvalues, double tolerance)
{
    for (int k = 0; k < count; ++k) {
        const Vec a = FactorPassesValues(file, k);
        FactorPassesExpectRelative(Dot(a, a), eigenvalues[k], tolerance);
        for (int l = k + 1; l < count; ++l) {
            const Vec b = FactorPassesValues(file, l);
            // Divided by both lengths this is the cosine of the angle, so the bound of 1e-6 means
            // the same for long and short factors.
            EXPECT_LT(std::fabs(Dot(a, b)), 1e-6 * std::sqrt(Dot(a, a) * Dot(b, b)));
        }
    }
}

// Compares exactly with freshly computed spectra, so a block that was worked on passes only if its
// saved data came back bit for bit. It fits files from FactorPassesMixtureFile; a smaller count
// leaves out trailing blocks that a test has altered.
bool Unchanged(CVamasFile& file, int count)
{
    for (int j = 0; j < count; ++j)
        if (FactorPassesValues(file, j) != pca_ref::Spectrum(j))
            return false;
    return true;
}

TEST(CFactorAnalysisIterative, EngineGivesTheLeadingFactorsAndATimingLine)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorPassesMixtureFile();
    int sweeps = -1;
    ASSERT_TRUE(analysis.IterativeSVD(*file, FactorPassesRange(6), 3, 3, sweeps));
    EXPECT_GT(sweeps, 0);
    ExpectFactors(*file, 3, pca_ref::kEigenvalues, 1e-8);
    for (int j = 0; j < 6; ++j) {
        const CVamasBlock& block = *file->GetBlock(j);
        std::vector<std::string> lines;
        block.GetCommentLines(lines);
        ASSERT_FALSE(lines.empty());
        const std::string& line = lines.back();
        // Finding the text at position 0 is a prefix test. The elapsed seconds vary from run to
        // run, so only the parts around them are compared.
        EXPECT_EQ(line.rfind("3 ## Total time ", 0), 0u) << line;
        EXPECT_NE(line.find(" s ## AF = 3 of 6 x 40"), std::string::npos) << line;
    }
    file->GetBlock(2)->RestoreOriginalData();
    EXPECT_EQ(FactorPassesValues(*file, 2), pca_ref::Spectrum(2));
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorAnalysisIterative, CommentLines)
{
    // The covar time and the percentage come and go together: 4 s out of 10 s gives 40%, and a
    // covar time of 0 leaves both out. This first line also has a total of 0.
    EXPECT_EQ(CFactorAnalysis::IterativeSVDCommentLine(11, 0, 0, 3, 5, 200), "11 ## Total time 0 s ## AF = 3 of 5 x 200");
    EXPECT_EQ(CFactorAnalysis::IterativeSVDCommentLine(12, 4, 10, 3, 5, 200),
              "12 ## Covar time : 4 s ## Total time 10 s ## 40% ## AF = 3 of 5 x 200");
    EXPECT_EQ(CFactorAnalysis::IterativeSVDCommentLine(3, 0, 7, 2, 4, 9), "3 ## Total time 7 s ## AF = 2 of 4 x 9");
}

TEST(CFactorAnalysisIterative, RefusalsLeaveTheDataAlone)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    int sweeps = 0;
    auto file = FactorPassesMixtureFile();
    EXPECT_FALSE(analysis.IterativeSVD(*file, {0}, 3, 1, sweeps));
    // Both calls refuse a single block, but only IterativeSVD reports it, which is why the four
    // refusals up to the comparison below give three messages.
    EXPECT_FALSE(analysis.PCAGroupRotation(*file, {0}, 0, 1, sweeps));
    // Block 5 shrinks to 12 channels against 40 in the others. It no longer holds its reference
    // spectrum, so the Unchanged call below stops at five blocks.
    vamas_test::FillCounts(*file->GetBlock(5), 100.0, 0.5, Vec(12, 1.0));
    EXPECT_FALSE(analysis.IterativeSVD(*file, FactorPassesRange(6), 3, 1, sweeps));
    EXPECT_FALSE(analysis.PCAGroupRotation(*file, FactorPassesRange(6), 0, 1, sweeps));
    EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{"More than one data vector is required to perform iSVD.",
                                                             "Data must have same number of data channels.",
                                                             "Spectra must have same number of data channels."}));
    EXPECT_TRUE(Unchanged(*file, 5));
    auto ones = FactorPassesMakeFile({Vec{1.0}, Vec{2.0}});
    EXPECT_FALSE(analysis.IterativeSVD(*ones, {0, 1}, 3, 1, sweeps));
    EXPECT_FALSE(analysis.PCAGroupRotation(*ones, {0, 1}, 0, 1, sweeps));
    EXPECT_EQ(reporter.Texts().size(), 3u);
}

TEST(CFactorCommandsGroupRotation, ReportsReplaceTheTexts)
{
    qx::CRecordingReporter reporter;
    struct Case {
        const char* text;
        const char* report;
        const double* eigenvalues;
        // A negative mode means that the stored setting is not compared for this row.
        int mode;
    };
    // The report replaces the 2x2 of the command: 3x3 for mode 0, 4x4 for modes 1 and 2.
    // Iterations and seconds vary, so the expected text ends before them. Mode 2 has its own
    // eigenvalues because it decomposes the square roots of the data.
    const Case cases[] = {
        {"PCA 2x2 0 3", "PCA 3x3 0 Factors = 3 3x3 Iterations = ", pca_ref::kEigenvalues, 0},
        {"PCA 2x2 1 3", "PCA 4x4 1 Factors = 3 4x4 Iterations = ", pca_ref::kEigenvalues, 1},
        {"PCA 2x2 2 3", "PCA 4x4 2 Factors = 3 4x4 Iterations = ", pca_ref::kSqrtEigenvalues, 2},
        {"PCA data 2x2 0 3", "PCA 3x3 0 Factors = 3 3x3 Iterations = ", pca_ref::kEigenvalues, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto file = FactorPassesMixtureFile();
        std::string text = c.text;
        ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
        EXPECT_EQ(text.rfind(c.report, 0), 0u) << text;
        EXPECT_NE(text.find(" Secs]"), std::string::npos) << text;
        ExpectFactors(*file, 3, c.eigenvalues, 1e-8);
        int bg = -1, mode = -1;
        double norm = 0.0;
        file->GetBlock(0)->GetPCADataSettings(bg, mode, norm);
        if (c.mode >= 0) {
            EXPECT_EQ(mode, c.mode);
        }
    }
    // Pivot limit 1 for the full form; its report is no command.
    auto file = FactorPassesMixtureFile();
    std::string text = "PCA full 2x2 5 9";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    EXPECT_EQ(text.rfind("PCA full 3x3 5 ", 0), 0u) << text;
    ExpectFactors(*file, 1, pca_ref::kEigenvalues, 1e-8);
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    // A pivot limit of 0 is 1.
    file = FactorPassesMixtureFile();
    text = "PCA data 2x2 1 0";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    // The report repeats the number as typed, 0, while the work is done with 1: one factor is in
    // place.
    EXPECT_EQ(text.rfind("PCA 4x4 1 Factors = 0 4x4 Iterations = ", 0), 0u) << text;
    ExpectFactors(*file, 1, pca_ref::kEigenvalues, 1e-8);
    // Too few blocks: restored and refused, the text kept.
    text = "PCA 2x2 0 3";
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0}));
    EXPECT_EQ(text, "PCA 2x2 0 3");
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorCommandsGroupRotation, AllVariablesOfEveryBlock)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    // Three blocks of two variables: six vectors, variable 0 of every block
    // first; the set is the mixture set, so its factors are numpy's.
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(3);
    for (int b = 0; b < 3; ++b) {
        CVamasBlock& block = *file->GetBlock(b);
        block.SetNumberOfCorrespondingVariables(2);
        block.InitialiseOrdinates(pca_ref::kChannels);
        for (int v = 0; v < 2; ++v) {
            int n = 0;
            double* y = nullptr;
            block.GetOrdinateArray(v, n, y);
            // Variable 0 of blocks 0 to 2 gets spectra 0 to 2 and variable 1 gets 3 to 5; block 2,
            // variable 1 holds 1 * 3 + 2 = 5. This matches the order in which the vectors are
            // taken.
            const Vec s = pca_ref::Spectrum(v * 3 + b);
            std::copy(s.begin(), s.end(), y);
        }
    }
    int sweeps = 0;
    ASSERT_TRUE(analysis.PCADataGroupRotation(*file, {0, 1, 2}, 0, 3, sweeps));
    double ss = 0.0;
    for (int b = 0; b < 3; ++b)
        for (int v = 0; v < 2; ++v) {
            int n = 0;
            double* y = nullptr;
            file->GetBlock(b)->GetOrdinateArray(v, n, y);
            double s = 0.0;
            for (int i = 0; i < n; ++i)
                s += y[i] * y[i];
            // With a limit of 3 the leading factors land in the first three vectors, which are
            // variable 0 of the three blocks. The variable 1 vectors are only counted in the sum.
            if (v == 0)
                FactorPassesExpectRelative(s, pca_ref::kEigenvalues[b], 1e-8);
            ss += s;
        }
    double total = 0.0;
    for (double e : pca_ref::kEigenvalues)
        total += e;
    // Rotations keep the total squared length, so the six vectors must add up to the sum of all
    // the eigenvalues, however far the remaining ones were turned.
    FactorPassesExpectRelative(ss, total, 1e-10);
    // Unequal variable counts: the message, nothing saved or changed.
    auto mixed = FactorPassesMixtureFile(3);
    // Only block 2 gets a second variable, and its ordinates are set up anew, so just blocks 0 and
    // 1 can be compared with their spectra.
    mixed->GetBlock(2)->SetNumberOfCorrespondingVariables(2);
    mixed->GetBlock(2)->InitialiseOrdinates(pca_ref::kChannels);
    EXPECT_FALSE(analysis.PCADataGroupRotation(*mixed, {0, 1, 2}, 0, 3, sweeps));
    EXPECT_EQ(reporter.Texts(),
              std::vector<std::string>{"VAMAS blocks must have same number of corresponding variables."});
    EXPECT_TRUE(Unchanged(*mixed, 2));
}

TEST(CFactorAnalysisWindows, SlidingWindowStarts)
{
    // The starts go back from count - window by half a window as long as they are not negative,
    // then a closing 0 is added. For 26 and 10 that is 16, 11, 6, 1 and 0; where 0 was already
    // reached, as for 25 and 10, it appears twice. A lone vector or a window longer than the list
    // has no starts.
    EXPECT_EQ(CFactorAnalysis::SlidingWindowStarts(25, 10), (std::vector<int>{15, 10, 5, 0, 0}));
    EXPECT_EQ(CFactorAnalysis::SlidingWindowStarts(26, 10), (std::vector<int>{16, 11, 6, 1, 0}));
    EXPECT_EQ(CFactorAnalysis::SlidingWindowStarts(4, 2), (std::vector<int>{2, 1, 0, 0}));
    EXPECT_EQ(CFactorAnalysis::SlidingWindowStarts(6, 6), (std::vector<int>{0, 0}));
    EXPECT_TRUE(CFactorAnalysis::SlidingWindowStarts(1, 1).empty());
    EXPECT_TRUE(CFactorAnalysis::SlidingWindowStarts(3, 4).empty());
}

TEST(CFactorAnalysisWindows, PCAOrderMatchesNumpy)
{
    qx::CRecordingReporter reporter;
    auto file = FactorPassesMixtureFile();
    std::string text = "  PCA Order 3 0";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    for (int j = 0; j < 6; ++j)
        FactorPassesExpectRelative(std::sqrt(Dot(FactorPassesValues(*file, j), FactorPassesValues(*file, j))), pca_ref::kOrderNorms[j], 1e-7);
    // A window above 200 is refused after the saves; the dispatcher restores.
    text = "PCA Order 201 0";
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    // The first command had already changed these blocks, yet they equal the reference spectra
    // again: the restore goes back to the original data, not to the result of the previous
    // command.
    EXPECT_TRUE(Unchanged(*file, 6));
    text = "PCA Order 7";
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorAnalysisWindows, WindowedDecompositionsMatchNumpy)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    // 25 spectra: windows of 10 from 15, 10, 5, 0 and 0, twice.
    auto file = FactorPassesMixtureFile(25);
    ASSERT_TRUE(analysis.PCAWindowedSVD(*file, FactorPassesRange(25), 0));
    // The passes gather the whole set in the first six blocks: their lengths are compared with the
    // reference, and the remaining 19 must be empty to within 1e-8.
    for (int j = 0; j < 6; ++j)
        FactorPassesExpectRelative(std::sqrt(Dot(FactorPassesValues(*file, j), FactorPassesValues(*file, j))), pca_ref::kWindowedNorms25[j], 1e-8);
    for (int j = 6; j < 25; ++j)
        EXPECT_LT(std::sqrt(Dot(FactorPassesValues(*file, j), FactorPassesValues(*file, j))), 1e-8);
    int bg = -1, mode = -1;
    double norm = 0.0;
    // Block 24 is almost zero by now, but its settings still give the length of the spectrum it
    // held before the passes.
    file->GetBlock(24)->GetPCADataSettings(bg, mode, norm);
    EXPECT_EQ(bg, 0);
    FactorPassesExpectRelative(norm, std::sqrt(Dot(pca_ref::Spectrum(24), pca_ref::Spectrum(24))), 1e-12);
    // Fewer vectors than a window: one window over all, the exact factors.
    file = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.PCAWindowedSVD(*file, FactorPassesRange(6), 0));
    ExpectFactors(*file, 6, pca_ref::kEigenvalues, 1e-8);
    file = FactorPassesMixtureFile();
    // A window of 15 is longer than the list of six and is cut down to it; SlidingWindowStarts
    // given such a pair as it stands would return no windows.
    ASSERT_TRUE(analysis.OrderWindowedSVD(*file, FactorPassesRange(6), 15));
    ExpectFactors(*file, 6, pca_ref::kEigenvalues, 1e-8);
    file = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.PCAWindowedSumAndDifference(*file, FactorPassesRange(6), 0));
    // The reference table holds four channels per block one after the other, so + 4 is the second
    // set, here for block 5.
    ExpectChannels(FactorPassesValues(*file, 0), pca_ref::kSumDifference, 1e-10);
    ExpectChannels(FactorPassesValues(*file, 5), pca_ref::kSumDifference + 4, 1e-9);
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorAnalysisWindows, GroupSortMatchesNumpy)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorPassesMixtureFile(13);
    ASSERT_TRUE(analysis.PCAGroupSort(*file, FactorPassesRange(13), 2));
    // Lengths again, so the order matters but the signs do not: block j must hold the j-th
    // reference length.
    for (int j = 0; j < 13; ++j) {
        SCOPED_TRACE(j);
        FactorPassesExpectRelative(std::sqrt(Dot(FactorPassesValues(*file, j), FactorPassesValues(*file, j))), pca_ref::kGroupSortNorms[j], 1e-6);
        EXPECT_TRUE(file->GetBlock(j)->HasPCAAbscissa());
    }
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorAnalysisWindows, AtLeastAsManySpectraAsChannelsArePreparedOnly)
{
    // 12 spectra of 10 channels: saved, scaled and recorded, nothing
    // decomposed, no message, TRUE. A single vector has no window.
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    std::vector<Vec> spectra;
    for (int j = 0; j < 12; ++j) {
        Vec s(10);
        for (int i = 0; i < 10; ++i)
            s[static_cast<std::size_t>(i)] = 1.0 + i * j;
        spectra.push_back(s);
    }
    for (int member = 0; member < 2; ++member) {
        auto file = FactorPassesMakeFile(spectra);
        EXPECT_TRUE(member == 0 ? analysis.PCAWindowedSVD(*file, FactorPassesRange(12), 2)
                                : analysis.PCAGroupSort(*file, FactorPassesRange(12), 2));
        for (int j = 0; j < 12; ++j) {
            Vec root = spectra[static_cast<std::size_t>(j)];
            for (double& v : root)
                v = std::sqrt(v);
            EXPECT_EQ(FactorPassesValues(*file, j), root) << member;
        }
        int bg = -1, mode = 0;
        double norm = 0.0;
        file->GetBlock(3)->GetPCADataSettings(bg, mode, norm);
        EXPECT_EQ(bg, 0);
        EXPECT_EQ(mode, 2);
        // The recorded length is that of the spectrum before the root. For spectrum 3 the squares
        // of 1, 4, ... 28 sum to 2845, so norm is about 53.34; from the rooted values it would be
        // the root of 145.
        double sum = 0.0;
        for (double v : spectra[3])
            sum += v * v;
        EXPECT_DOUBLE_EQ(norm, std::sqrt(sum));
        file->GetBlock(3)->RestoreOriginalData();
        EXPECT_EQ(FactorPassesValues(*file, 3), spectra[3]);
    }
    auto file = FactorPassesMakeFile(spectra);
    // Both calls return FALSE for a lone vector, without a message and with the block as it was,
    // unlike the TRUE of the prepared-only runs above.
    EXPECT_FALSE(analysis.PCAWindowedSumAndDifference(*file, {0}, 0));
    EXPECT_FALSE(analysis.OrderWindowedSVD(*file, {0}, 2));
    EXPECT_EQ(FactorPassesValues(*file, 0), spectra[0]);
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorAnalysisDeflate, GramSchmidtByTargetsMatchesQR)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorPassesMixtureFile();
    // The third argument is the number of target blocks at the head of the list, the last one
    // chooses Gram-Schmidt (1) or projection (0). Block 0, the first target, ends with unit
    // length.
    ASSERT_TRUE(analysis.DeflateByTargets(*file, FactorPassesRange(6), 2, 1));
    FactorPassesExpectRelative(Dot(FactorPassesValues(*file, 0), FactorPassesValues(*file, 0)), 1.0, 1e-12);
    ExpectChannels(FactorPassesValues(*file, 1), pca_ref::kDeflateGS, 1e-9);
    ExpectChannels(FactorPassesValues(*file, 4), pca_ref::kDeflateGS + 4, 1e-9);
    // No targets: only the saves.
    file = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.DeflateByTargets(*file, FactorPassesRange(6), 0, 1));
    EXPECT_TRUE(Unchanged(*file, 6));
    // A target of no length stops the deflation.
    auto zero = FactorPassesMakeFile({pca_ref::Spectrum(0), Vec(pca_ref::kChannels, 0.0), pca_ref::Spectrum(2)});
    // Block 1 is the second target and all zeros, so it cannot be brought to unit length.
    EXPECT_FALSE(analysis.DeflateByTargets(*zero, {0, 1, 2}, 2, 1));
    // Projection: a later block without a background becomes its
    // projection onto the unit target.
    file = FactorPassesMixtureFile(3);
    ASSERT_TRUE(analysis.DeflateByTargets(*file, {0, 1, 2}, 1, 0));
    // t already has unit length, so the dot product alone is the coefficient and the projection is
    // f * t, with no division by a squared length. f is taken from the original spectrum because
    // block 2 has been overwritten.
    const Vec t = FactorPassesValues(*file, 0);
    const Vec p = FactorPassesValues(*file, 2);
    const double f = Dot(t, pca_ref::Spectrum(2));
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_NEAR(p[i], f * t[i], 1e-9);
    EXPECT_TRUE(reporter.Texts().empty());
}

TEST(CFactorAnalysisDeflate, SummedGramSchmidtThroughTheTestCode)
{
    qx::CRecordingReporter reporter;
    auto file = FactorPassesMixtureFile();
    std::string text = "PCA data TEST CODE 2 ";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    ExpectChannels(FactorPassesValues(*file, 0), pca_ref::kSummedGS, 1e-10);
    ExpectChannels(FactorPassesValues(*file, 1), pca_ref::kSummedGS + 4, 1e-9);
    ExpectChannels(FactorPassesValues(*file, 5), pca_ref::kSummedGS + 8, 1e-9);
    // No number: nothing done, still TRUE.
    file = FactorPassesMixtureFile();
    text = "PCA data TEST CODE";
    // TRUE does not mean that anything was computed; only the comparison of the data below shows
    // that the command was a no-op.
    EXPECT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorPassesRange(6)));
    EXPECT_TRUE(Unchanged(*file, 6));
}

TEST(CFactorAnalysisDeflate, SummedVectorDeflationMatchesNumpy)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorPassesMixtureFile();
    // After the list come the type, the factor count F and a count r. Type 0 with F = 3 leaves
    // factors in blocks 0 to 2 and residuals in the rest, so block 5 is checked as a residual.
    ASSERT_TRUE(analysis.SummedVectorDeflation(*file, FactorPassesRange(6), 0, 3, 0));
    ExpectChannels(FactorPassesValues(*file, 0), pca_ref::kSVDFactors, 1e-9);
    ExpectChannels(FactorPassesValues(*file, 2), pca_ref::kSVDFactors + 4, 1e-8);
    ExpectChannels(FactorPassesValues(*file, 5), pca_ref::kSVDFactors + 8, 1e-7);
    file = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.SummedVectorDeflation(*file, FactorPassesRange(6), 2, 3, 0));
    ExpectChannels(FactorPassesValues(*file, 5), pca_ref::kSVDFactors + 8, 1e-7);
    file = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.SummedVectorDeflation(*file, FactorPassesRange(6), 1, 3, 2));
    ExpectChannels(FactorPassesValues(*file, 5), pca_ref::kSVDRebuild, 1e-9);
    // F = 0 with r = 2 extracts two factors: vector 1 is a factor, vector 2
    // a residual.
    auto two = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.SummedVectorDeflation(*two, FactorPassesRange(6), 0, 0, 2));
    auto three = FactorPassesMixtureFile();
    ASSERT_TRUE(analysis.SummedVectorDeflation(*three, FactorPassesRange(6), 0, 3, 0));
    for (int i = 0; i < pca_ref::kChannels; ++i)
        EXPECT_NEAR(FactorPassesValues(*two, 1)[static_cast<std::size_t>(i)], FactorPassesValues(*three, 1)[static_cast<std::size_t>(i)],
                    1e-9);
    // At this position one run holds a residual and the other its third factor, so the values have
    // to differ clearly; equality would mean that F = 0 did not stop at two factors.
    EXPECT_GT(std::fabs(FactorPassesValues(*two, 2)[20] - FactorPassesValues(*three, 2)[20]), 1.0);
}

TEST(CFactorAnalysisDeflate, PairRotations)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorPassesMixtureFile(4);
    ASSERT_TRUE(CFactorAnalysis::CyclicRotation(*file, FactorPassesRange(4)));
    ExpectChannels(FactorPassesValues(*file, 0), pca_ref::kCyclic, 1e-10);
    ExpectChannels(FactorPassesValues(*file, 3), pca_ref::kCyclic + 4, 1e-10);
    file->GetBlock(3)->RestoreOriginalData();
    EXPECT_EQ(FactorPassesValues(*file, 3), pca_ref::Spectrum(3));
    // Two blocks: saved, not rotated.
    file = FactorPassesMixtureFile(2);
    ASSERT_TRUE(CFactorAnalysis::CyclicRotation(*file, FactorPassesRange(2)));
    EXPECT_TRUE(Unchanged(*file, 2));

    // Adjacent pairs from the last back: the pair (0, 1) is turned last and
    // ends orthogonal; the total length is kept.
    file = FactorPassesMixtureFile(3);
    ASSERT_TRUE(analysis.RotateAdjacentPairs(*file, FactorPassesRange(3)));
    double before = 0.0, after = 0.0;
    for (int j = 0; j < 3; ++j) {
        before += Dot(pca_ref::Spectrum(j), pca_ref::Spectrum(j));
        after += Dot(FactorPassesValues(*file, j), FactorPassesValues(*file, j));
    }
    FactorPassesExpectRelative(after, before, 1e-12);
    EXPECT_LT(std::fabs(Dot(FactorPassesValues(*file, 0), FactorPassesValues(*file, 1))), 1e-8 * before);
    // The pairs are turned in the order (1, 2), (0, 1). The second turn changes block 1 again, so
    // what the first did for blocks 1 and 2 is lost; the opposite order would leave this pair
    // orthogonal and fail here.
    EXPECT_GT(std::fabs(Dot(FactorPassesValues(*file, 1), FactorPassesValues(*file, 2))), 1e-3 * before);

    // Channel columns: column 0 is turned against every later column over
    // all rows and ends orthogonal to the last; the total length is kept,
    // also when a column count past the channels is lowered.
    for (int columns : {1, 1000}) {
        file = FactorPassesMixtureFile(3);
        ASSERT_TRUE(analysis.RotateChannelPairs(*file, FactorPassesRange(3), columns));
        after = 0.0;
        double cross = 0.0;
        for (int j = 0; j < 3; ++j) {
            const Vec v = FactorPassesValues(*file, j);
            after += Dot(v, v);
            // The vectors here are channel columns: this sums column 0 times column 39, the last
            // of 40, over the three blocks.
            cross += v[0] * v[39];
        }
        FactorPassesExpectRelative(after, before, 1e-12);
        // Only a single pass leaves these columns orthogonal. With more columns the later passes
        // turn column 39 again, against columns 1, 2 and so on, so cross is free to differ from
        // zero.
        if (columns == 1) {
            EXPECT_LT(std::fabs(cross), 1e-8 * before);
        }
    }
    auto uneven = FactorPassesMakeFile({Vec(5, 1.0), Vec(6, 1.0)});
    EXPECT_FALSE(analysis.RotateAdjacentPairs(*uneven, {0, 1}));
    // One reporter has served the whole test, so this single text also shows that all the calls
    // before the uneven file were silent.
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"Spectra must have same number of data channels."});
}

}  // namespace
