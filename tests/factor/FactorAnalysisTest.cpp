// Factor analyses of block lists against numpy (tests/tools/pca_reference.py).
#include "factor/FactorAnalysis.h"
#include "factor/FactorCommands.h"
#include "multivariate/FactorIndicators.h"

#include "PCAReferenceData.h"
#include "platform/RecordingReporter.h"
#include "processing/ReadVamasFile.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "support/TestPaths.h"
#include "quant/QuantRegion.h"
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

// Block i receives spectra[i], so positions in the list are the block indices the tests pass on.
// Spectra may differ in length, which the refusal tests use. With the defaults channel c lies at
// 100 + 0.5 c, so channel 10 is at 105.
std::unique_ptr<CVamasFile> FactorAnalysisMakeFile(const std::vector<Vec>& spectra, double x0 = 100.0, double step = 0.5)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(static_cast<int>(spectra.size()));
    for (std::size_t i = 0; i < spectra.size(); ++i)
        vamas_test::FillCounts(*file->GetBlock(static_cast<int>(i)), x0, step, spectra[i]);
    return file;
}

// The defaults must agree with those of pca_ref::Spectrum: tests compare these blocks with
// Spectrum(j) called without ripple or level, and the reference eigenvalues are checked against
// this file.
std::unique_ptr<CVamasFile> FactorAnalysisMixtureFile(double ripple = 0.5, double level = 10.0)
{
    std::vector<Vec> spectra;
    for (int j = 0; j < pca_ref::kSpectra; ++j)
        spectra.push_back(pca_ref::Spectrum(j, ripple, level));
    return FactorAnalysisMakeFile(spectra);
}

// Gives consecutive block indices: (6, 3) yields 6, 7, 8, and a count of 0 yields an empty list.
std::vector<int> FactorAnalysisRange(int first, int count)
{
    std::vector<int> list;
    for (int i = 0; i < count; ++i)
        list.push_back(first + i);
    return list;
}

// Returns a copy, so values taken here survive a later analysis that overwrites the block. A block
// without an active ordinate gives an empty vector, which makes a comparison with expected data
// fail instead of reading through a null pointer.
Vec FactorAnalysisValues(CVamasFile& file, int block)
{
    int n = 0;
    double* y = nullptr;
    if (!file.GetBlockActiveOrdinate(block, n, y) || y == nullptr)
        return {};
    return Vec(y, y + n);
}

// The tolerance is relative above 1 and absolute below it. With 1e-9 an expected 2000 may be off
// by 2e-6, while an expected 0.001 may be off by 1e-9, so values near zero do not ask for
// impossible precision.
void FactorAnalysisExpectRelative(double actual, double expected, double tolerance)
{
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected)));
}

// Each call adds one more region, even with the same limits. The refusal test relies on this to
// give a block two regions.
void AddRegion(CVamasBlock& block, double start, double end)
{
    CQuantRegion region;
    region.SetParameter(CQuantRegion::PARAM_START, start);
    region.SetParameter(CQuantRegion::PARAM_END, end);
    block.AddRegion(region);
}

// Checks that after PCAImage block j holds factor j together with its eigenvalue and loadings,
// that the factors and loadings multiply back to the spectra, and that the original data can be
// restored.
TEST(CFactorAnalysisPCAImage, FactorBlocksMatchNumpy)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorAnalysisMixtureFile();
    const auto blocks = FactorAnalysisRange(0, pca_ref::kSpectra);
    // The third argument comes back below as mode and the fourth as bg, so the unequal values 0
    // and 1 would reveal a swap.
    ASSERT_TRUE(analysis.PCAImage(*file, blocks, 0, 1));
    EXPECT_TRUE(reporter.Texts().empty());
    for (int j = 0; j < pca_ref::kSpectra; ++j) {
        const CVamasBlock& block = *file->GetBlock(j);
        double eigenvalue = 0.0;
        std::vector<int> list;
        Vec loadings;
        ASSERT_TRUE(block.GetFactorLoadings(eigenvalue, list, loadings));
        FactorAnalysisExpectRelative(eigenvalue, pca_ref::kEigenvalues[j], 1e-9);
        // Each block records the whole list of analysed blocks, not just its own index.
        EXPECT_EQ(list, blocks);
        ASSERT_EQ(loadings.size(), static_cast<std::size_t>(pca_ref::kSpectra));
        int bg = -1, mode = -1;
        double norm = 0.0;
        ASSERT_TRUE(block.GetPCADataSettings(bg, mode, norm));
        EXPECT_EQ(bg, 1);
        EXPECT_EQ(mode, 0);
        // The block now holds a factor, so the original spectrum is generated afresh to work out
        // the norm expected for it.
        const Vec raw = pca_ref::Spectrum(j);
        double ss = 0.0;
        for (double v : raw)
            ss += v * v;
        // The stored norm is the Euclidean length of the spectrum before analysis, the root of the
        // sum of its squares.
        FactorAnalysisExpectRelative(norm, std::sqrt(ss), 1e-12);
        // Its own abscissa is kept.
        double start = 0.0, step = 0.0;
        int count = 0;
        ASSERT_TRUE(block.GetAbscissa(start, step, count, 0));
        EXPECT_DOUBLE_EQ(start, 100.0);
        EXPECT_DOUBLE_EQ(step, 0.5);
    }
    // Factors up to one sign per factor; loading signs follow, so the
    // blocks' factors times each block's loadings rebuild its spectrum.
    for (int k = 0; k < 3; ++k) {
        const Vec f = FactorAnalysisValues(*file, k);
        // A factor and its loadings can both change sign without changing their product, so the
        // sign is taken from one channel. The table keeps four samples per factor, for channels 0,
        // 10, 20 and 30, so channel 20 is entry k * 4 + 2.
        const double sign = f[20] * pca_ref::kFactorSamples[k * 4 + 2] > 0 ? 1.0 : -1.0;
        const int channels[] = {0, 10, 20, 30};
        for (int c = 0; c < 4; ++c)
            FactorAnalysisExpectRelative(sign * f[channels[c]], pca_ref::kFactorSamples[k * 4 + c], 1e-8);
    }
    for (int j = 0; j < pca_ref::kSpectra; ++j) {
        double eigenvalue = 0.0;
        std::vector<int> list;
        Vec loadings;
        // Block j's loadings hold one coefficient per factor: loadings[k] is how much of the
        // factor in block k goes into spectrum j.
        file->GetBlock(j)->GetFactorLoadings(eigenvalue, list, loadings);
        const Vec raw = pca_ref::Spectrum(j);
        for (int i = 0; i < pca_ref::kChannels; ++i) {
            double y = 0.0;
            // The sum runs over all factors, not only the leading three, because only the full set
            // gives back the spectrum to rounding. The signs need no correction here, as each one
            // cancels in the product.
            for (int k = 0; k < pca_ref::kSpectra; ++k)
                y += FactorAnalysisValues(*file, k)[i] * loadings[k];
            EXPECT_NEAR(y, raw[i], 1e-9);
        }
    }
    // The dispatcher's way back.
    for (int j : blocks)
        file->GetBlock(j)->RestoreOriginalData();
    // Compared for exact equality: restoring copies saved values back and computes nothing, so no
    // tolerance is needed.
    EXPECT_EQ(FactorAnalysisValues(*file, 2), pca_ref::Spectrum(2));
}

// Mode 2 analyses square roots, so it has its own table of eigenvalues. Here bg is 0, the other
// value from the test above.
TEST(CFactorAnalysisPCAImage, SquareRootModeMatchesNumpy)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorAnalysisMixtureFile();
    ASSERT_TRUE(analysis.PCAImage(*file, FactorAnalysisRange(0, pca_ref::kSpectra), 2, 0));
    for (int j = 0; j < pca_ref::kSpectra; ++j) {
        double eigenvalue = 0.0;
        std::vector<int> list;
        Vec loadings;
        ASSERT_TRUE(file->GetBlock(j)->GetFactorLoadings(eigenvalue, list, loadings));
        FactorAnalysisExpectRelative(eigenvalue, pca_ref::kSqrtEigenvalues[j], 1e-9);
    }
}

// Covers the two refusals of PCAImage and the limit next to the first one: three spectra of two
// points are refused, two spectra of two points are accepted.
TEST(CFactorAnalysisPCAImage, BadInputShowsMessageAndChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<Vec> spectra;
        const char* message;
    };
    // In the second case two spectra against three and two points would pass the count check, so
    // the unequal lengths alone cause the refusal.
    const Case cases[] = {
        {"fewer points than spectra", {{1, 2}, {3, 4}, {5, 7}}, "Too many vectors for number of data channels."},
        {"different lengths", {{1, 2, 3}, {3, 4}}, "Spectra must have same number of data channels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::CRecordingReporter reporter;
        CFactorAnalysis analysis(reporter);
        auto file = FactorAnalysisMakeFile(c.spectra);
        const auto blocks = FactorAnalysisRange(0, static_cast<int>(c.spectra.size()));
        // Mode 2 makes the check on unchanged data stricter: roots already taken when the refusal
        // comes would show as 1.41 in place of 2.
        EXPECT_FALSE(analysis.PCAImage(*file, blocks, 2, 0));
        EXPECT_EQ(reporter.Texts(), std::vector<std::string>{c.message});
        for (int j : blocks) {
            EXPECT_EQ(FactorAnalysisValues(*file, j), c.spectra[j]);
            // A refused block must not be marked as holding a factor either, since unchanged data
            // alone would not show that.
            EXPECT_FALSE(file->GetBlock(j)->HasPCAAbscissa());
        }
    }
    // As many points as spectra is analysed.
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto square = FactorAnalysisMakeFile({{1, 2}, {3, 5}});
    EXPECT_TRUE(analysis.PCAImage(*square, FactorAnalysisRange(0, 2), 0, 0));
    EXPECT_TRUE(reporter.Texts().empty());
}

// Follows the region form: cut out the region, resample it to 40 points, scale it to unit length
// and analyse. The eigenvalues, the norms, the new abscissa and the resampled values are each
// compared with the reference.
TEST(CFactorAnalysisRegions, ResampledUnitLengthRegionsMatchNumpy)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorAnalysisMixtureFile();
    for (int j = 0; j < pca_ref::kSpectra; ++j)
        AddRegion(*file->GetBlock(j), 102.49, 117.01);  // channels 5 .. 34
    // The channels inside run from 102.5 to 117.0. The limits lie 0.01 outside them, so that
    // rounding in the abscissa cannot drop either end channel.
    ASSERT_TRUE(analysis.PCAFromRegions(*file, FactorAnalysisRange(0, pca_ref::kSpectra), 2, 0, 0));
    EXPECT_TRUE(reporter.Texts().empty());
    for (int j = 0; j < pca_ref::kSpectra; ++j) {
        const CVamasBlock& block = *file->GetBlock(j);
        double eigenvalue = 0.0;
        std::vector<int> list;
        Vec loadings;
        ASSERT_TRUE(block.GetFactorLoadings(eigenvalue, list, loadings));
        FactorAnalysisExpectRelative(eigenvalue, pca_ref::kRegionEigenvalues[j], 1e-8);
        int bg = -1, mode = -1;
        double norm = 0.0;
        ASSERT_TRUE(block.GetPCADataSettings(bg, mode, norm));
        // This norm belongs to the resampled region, not to the whole spectrum as in PCAImage.
        FactorAnalysisExpectRelative(norm, pca_ref::kRegionNorms[j], 1e-12);
        double start = 0.0, step = 0.0;
        int count = 0;
        ASSERT_TRUE(block.GetAbscissa(start, step, count, 0));
        EXPECT_NEAR(start, 102.5, 1e-12);
        // Unlike PCAImage, this form gives the block a new abscissa. The region spans 14.5 from
        // first to last channel, and 40 points have 39 intervals, so the step is about 0.372
        // instead of 0.5.
        EXPECT_NEAR(step, 14.5 / 39.0, 1e-12);
    }
    // The saved copy is the data from before; the resampled spectrum is
    // what numpy.interp gives.
    file->GetBlock(0)->RestoreOriginalData();
    // Restoring must bring back the full spectrum with all its channels, not just the part inside
    // the region.
    EXPECT_EQ(FactorAnalysisValues(*file, 0), pca_ref::Spectrum(0));
    // Only block 0 has been restored, so it is analysed alone. Its region has to survive the
    // restore, since a block without exactly one region is refused.
    ASSERT_TRUE(analysis.PCAFromRegions(*file, FactorAnalysisRange(0, 1), 0, 0, 0));
    // One spectrum: its single factor carries the whole resampled spectrum.
    const Vec f = FactorAnalysisValues(*file, 0);
    // Point 13 lies at 102.5 + 13 * 14.5 / 39 = 107.33, two thirds of the way between channels 14
    // and 15, so it tests the interpolation. Points 0 and 39 fall on the original channels 5 and
    // 34. The sign is fixed from point 13 as well.
    const double sign = f[13] * pca_ref::kRegionResampled0[1] > 0 ? 1.0 : -1.0;
    FactorAnalysisExpectRelative(sign * f[0], pca_ref::kRegionResampled0[0], 1e-12);
    FactorAnalysisExpectRelative(sign * f[13], pca_ref::kRegionResampled0[1], 1e-12);
    FactorAnalysisExpectRelative(sign * f[39], pca_ref::kRegionResampled0[2], 1e-12);
}

// Each case spoils one condition of PCAFromRegions and expects its message and unchanged data in
// all three blocks.
TEST(CFactorAnalysisRegions, RefusalsLeaveTheDataAsTheyWere)
{
    struct Case {
        const char* name;
        int regions;  // regions on block 1
        int channels;
        int background;
        const char* message;
    };
    // Three channels for three spectra are refused here, while PCAImage accepts a square set. The
    // background case fails because a background is asked for and none has been calculated for
    // these blocks.
    const Case cases[] = {
        {"no region", 0, 40, 0, "A Region MUST be defined for each spectrum."},
        {"two regions", 2, 40, 0, "A Region MUST be defined for each spectrum."},
        {"lengths differ", 1, 30, 0, "Spectra must have same number of data channels."},
        {"no background", 1, 40, 1, "Failed to get a valid background for a spectrum."},
        {"channels not above spectra", 1, 3, 0, "Error\nToo many spectra for number of acquisition steps."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::CRecordingReporter reporter;
        CFactorAnalysis analysis(reporter);
        std::vector<Vec> spectra;
        for (int j = 0; j < 3; ++j) {
            Vec s = pca_ref::Spectrum(j);
            // In the case of unequal lengths only block 1 is cut to 30 channels and its neighbours
            // keep 40; otherwise all three get c.channels. The name is compared as a std::string
            // because comparing two char pointers would compare addresses.
            s.resize(c.name == std::string("lengths differ") && j != 1 ? 40 : c.channels);
            spectra.push_back(s);
        }
        auto file = FactorAnalysisMakeFile(spectra);
        for (int j = 0; j < 3; ++j) {
            // Blocks 0 and 2 always have their one region, so a refusal must come from checking
            // each block and not just the first.
            const int regions = j == 1 ? c.regions : 1;
            for (int r = 0; r < regions; ++r)
                AddRegion(*file->GetBlock(j), 100.0, 101.0);
        }
        EXPECT_FALSE(analysis.PCAFromRegions(*file, FactorAnalysisRange(0, 3), 2, c.background, 0));
        EXPECT_EQ(reporter.Texts(), std::vector<std::string>{c.message});
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(FactorAnalysisValues(*file, j), spectra[j]);
    }
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorAnalysisMixtureFile();
    // A list of 201 blocks is refused without a message, unlike the cases above.
    EXPECT_FALSE(analysis.PCAFromRegions(*file, FactorAnalysisRange(0, 201), 0, 0, 0));
    EXPECT_TRUE(reporter.Texts().empty());
}

// Runs the same checks through both solvers. A negative sweeps value selects NIPALS and 0 the
// engine; the return value is the number of factors found. NIPALS converges by iteration, hence
// the looser tolerance of 1e-6.
TEST(CFactorAnalysisEigen, EngineAndNipalsGiveTheLeadingFactors)
{
    for (int nipals : {0, 1}) {
        SCOPED_TRACE(nipals ? "NIPALS" : "engine");
        qx::CRecordingReporter reporter;
        CFactorAnalysis analysis(reporter);
        auto file = FactorAnalysisMixtureFile();
        int passes = 0;
        int sweeps = nipals ? -1 : 0;
        ASSERT_EQ(analysis.PCAEigenanalysis(*file, FactorAnalysisRange(0, pca_ref::kSpectra), passes, sweeps, 3, 0, 1, 1), 3);
        // Only NIPALS reports passes; with the engine the count stays at 0.
        EXPECT_EQ(nipals != 0, passes > 0);
        for (int f = 0; f < 3; ++f) {
            const Vec factor = FactorAnalysisValues(*file, f);
            double ss = 0.0;
            for (double v : factor)
                ss += v * v;
            // The factors keep their length instead of being scaled to 1, so the sum of squares of
            // factor f is its eigenvalue.
            FactorAnalysisExpectRelative(ss, pca_ref::kEigenvalues[f], 1e-6);
        }
        // The first call left factors in the leading blocks. Without the restore the second
        // analysis would run on those instead of the spectra.
        for (int j = 0; j < pca_ref::kSpectra; ++j)
            file->GetBlock(j)->RestoreOriginalData();
        // Set again so that the second call takes the intended solver whatever the first one left
        // in sweeps.
        sweeps = nipals ? -1 : 0;
        ASSERT_EQ(analysis.PCAEigenanalysis(*file, FactorAnalysisRange(0, pca_ref::kSpectra), passes, sweeps, 3, 1, 1, 1), 3);
        // Every block rebuilt from three factors: close to its data, off
        // by what the last three eigenvalues hold.
        for (int j = 0; j < pca_ref::kSpectra; ++j) {
            const Vec rebuilt = FactorAnalysisValues(*file, j);
            const Vec raw = pca_ref::Spectrum(j);
            double ss = 0.0;
            for (int i = 0; i < pca_ref::kChannels; ++i)
                ss += (rebuilt[i] - raw[i]) * (rebuilt[i] - raw[i]);
            // The squared errors of all blocks together add up to the eigenvalues left out, so no
            // single block can exceed that sum. The 1e-6 allows for rounding.
            EXPECT_LT(ss, pca_ref::kEigenvalues[3] + pca_ref::kEigenvalues[4] + pca_ref::kEigenvalues[5] + 1e-6);
            std::vector<std::string> lines;
            file->GetBlock(j)->GetCommentLines(lines);
            ASSERT_FALSE(lines.empty());
            // A result of 0 from rfind with start 0 means that the line begins with the prefix.
            // Three commas and a final space show that each of the three values is followed by a
            // comma and a space, the last one too.
            EXPECT_EQ(lines.back().rfind("PCA Coefs = ", 0), 0u);
            EXPECT_EQ(std::count(lines.back().begin(), lines.back().end(), ','), 3);
            EXPECT_EQ(lines.back().back(), ' ');
        }
    }
}

// Coefficient lines accumulate: a run adds its line to each block's comment and leaves earlier
// ones in place. The second run works on the spectra rebuilt by the first, which still hold three
// factors, so 3 is returned again.
TEST(CFactorAnalysisEigen, ASecondRunAddsASecondCoefficientLine)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorAnalysisMixtureFile();
    for (int run = 1; run <= 2; ++run) {
        int passes = 0, sweeps = 0;
        ASSERT_EQ(analysis.PCAEigenanalysis(*file, FactorAnalysisRange(0, pca_ref::kSpectra), passes, sweeps, 3, 1, 1, 1), 3);
        for (int j = 0; j < pca_ref::kSpectra; ++j) {
            std::vector<std::string> lines;
            file->GetBlock(j)->GetCommentLines(lines);
            // Counts only the lines with this prefix, so other comment lines in the block do not
            // matter.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("PCA Coefs = ", 0) == 0; }),
                      run)
                << j;
        }
    }
}

// Covers the form that analyses square roots of the data, and what a failing call leaves in the
// blocks compared with a failing command.
TEST(CFactorAnalysisEigen, SquareRootFormAndBadInput)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    // Raw flag clear: -9 is analysed as 3 and comes back squared.
    auto file = FactorAnalysisMakeFile({{-9, 4, 1}, {-16, 1, 4}});
    int passes = 0, sweeps = -1;
    // Five factors are asked for, but two spectra can give only two, and 2 is returned. With all
    // factors kept the rebuilt spectrum has no truncation error, so it can be compared to 1e-9.
    ASSERT_EQ(analysis.PCAEigenanalysis(*file, FactorAnalysisRange(0, 2), passes, sweeps, 5, 1, 1, 0), 2);
    const Vec rebuilt = FactorAnalysisValues(*file, 0);
    ASSERT_EQ(rebuilt.size(), 3u);
    // The sign is lost on the way: -9 becomes 3, the root of its magnitude, and squaring gives +9.
    EXPECT_NEAR(rebuilt[0], 9.0, 1e-9);
    EXPECT_NEAR(rebuilt[1], 4.0, 1e-9);

    // A failing call has saved (and square-rooted) the blocks taken before
    // the failure; the caller restores them from those copies.
    auto uneven = FactorAnalysisMakeFile({{1, 4, 9}, {1, 2}});
    EXPECT_EQ(analysis.PCAEigenanalysis(*uneven, FactorAnalysisRange(0, 2), passes, sweeps, 2, 0, 0, 0), 0);
    EXPECT_EQ(reporter.Texts().back(), "Spectra must have same number of data channels.");
    // Block 0 was taken first and holds the roots of 1, 4, 9. Block 1 failed the length check
    // before its roots were taken: its 2 has not become 1.41.
    EXPECT_EQ(FactorAnalysisValues(*uneven, 0), (Vec{1, 2, 3}));
    EXPECT_EQ(FactorAnalysisValues(*uneven, 1), (Vec{1, 2}));
    auto single = FactorAnalysisMakeFile({{16, 25}});
    // A single spectrum gives 0 factors, yet its roots 4 and 5 have already replaced 16 and 25, so
    // a caller that gets 0 must restore.
    EXPECT_EQ(analysis.PCAEigenanalysis(*single, FactorAnalysisRange(0, 1), passes, sweeps, 2, 0, 0, 0), 0);
    EXPECT_EQ(FactorAnalysisValues(*single, 0), (Vec{4, 5}));
    single->GetBlock(0)->RestoreOriginalData();
    EXPECT_EQ(FactorAnalysisValues(*single, 0), (Vec{16, 25}));
    std::string text = "PCA Eigenanalysis 2 2 0 0";
    // The block still holds the roots 1, 2, 3 from the direct call when the command starts. The
    // command must bring back the original 1, 4, 9 and not the roots it was given.
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, uneven.get(), {0, 1}));
    EXPECT_EQ(FactorAnalysisValues(*uneven, 0), (Vec{1, 4, 9}));
}

// Without ripple and level the mixtures lie exactly in the space of the three components.
// Projecting a component onto the first three factors must therefore return it unchanged, to 1e-9.
TEST(CFactorAnalysisTarget, RecoversPlantedComponents)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    // Blocks 0..5: clean mixtures analysed; 6..8: the pure components.
    std::vector<Vec> spectra;
    for (int j = 0; j < pca_ref::kSpectra; ++j)
        spectra.push_back(pca_ref::Spectrum(j, 0.0, 0.0));
    for (int k = 0; k < 3; ++k)
        spectra.push_back(pca_ref::Component(k));
    auto file = FactorAnalysisMakeFile(spectra);
    // The factors must exist before the target analysis, which reads them from these blocks. The
    // pure components in blocks 6 to 8 are kept out of the list so that they do not shape the
    // factors.
    ASSERT_TRUE(analysis.PCAImage(*file, FactorAnalysisRange(0, pca_ref::kSpectra), 0, 0));
    // A target off the span: replaced by its projection; then the planted ones.
    ASSERT_TRUE(analysis.TargetFactorAnalysis(*file, FactorAnalysisRange(0, pca_ref::kSpectra), 3, FactorAnalysisRange(6, 3)));
    EXPECT_TRUE(reporter.Texts().empty());
    for (int k = 0; k < 3; ++k) {
        const Vec predicted = FactorAnalysisValues(*file, 6 + k);
        const Vec planted = pca_ref::Component(k);
        for (int i = 0; i < pca_ref::kChannels; ++i)
            EXPECT_NEAR(predicted[i], planted[i], 1e-9);
        // The target analysis leaves one history entry on each target block.
        int entries = file->GetBlock(6 + k)->GetNumberOfHistoryEntries();
        EXPECT_EQ(entries, 1);
    }
}

// Ripple tilts the three leading factors away from the components, so a prediction is only the
// closest fit and is compared with a least squares solution, not with the component itself.
TEST(CFactorAnalysisTarget, PredictionsOfNoisyMixturesMatchNumpyLstsq)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    std::vector<Vec> spectra;
    for (int j = 0; j < pca_ref::kSpectra; ++j)
        spectra.push_back(pca_ref::Spectrum(j));
    for (int k = 0; k < 3; ++k)
        spectra.push_back(pca_ref::Component(k));
    auto file = FactorAnalysisMakeFile(spectra);
    ASSERT_TRUE(analysis.PCAImage(*file, FactorAnalysisRange(0, pca_ref::kSpectra), 0, 0));
    ASSERT_TRUE(analysis.TargetFactorAnalysis(*file, FactorAnalysisRange(0, pca_ref::kSpectra), 3, FactorAnalysisRange(6, 3)));
    // One table per target, each with four samples for channels 0, 10, 20 and 30.
    const double* expected[] = {pca_ref::kTarget0Prediction, pca_ref::kTarget1Prediction,
                                pca_ref::kTarget2Prediction};
    for (int k = 0; k < 3; ++k) {
        const Vec predicted = FactorAnalysisValues(*file, 6 + k);
        const int channels[] = {0, 10, 20, 30};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(predicted[channels[c]], expected[k][c], 1e-8);
    }
    // The angle to the first factor: a target equal to it is at 0 degrees.
    std::vector<double> angles;
    // One angle comes back per target. The factor is block 0 and the targets are blocks 0 and 1: a
    // factor against itself gives 0 degrees, and two different factors are orthogonal and give 90.
    ASSERT_TRUE(analysis.TargetFactorAngles(*file, FactorAnalysisRange(0, 1), FactorAnalysisRange(0, 2), angles));
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_NEAR(angles[0], 0.0, 1e-6);
    EXPECT_NEAR(angles[1], 90.0, 1e-6);
}

// Refused calls must leave the target block alone. After them comes a fit on ordinary spectra,
// which goes ahead with a notice, and the component form, which does not.
TEST(CFactorAnalysisTarget, RefusalsAndMessages)
{
    struct Case {
        const char* name;
        std::vector<int> factors;
        int count;
        std::vector<int> targets;
        const char* message;  // null: no message
    };
    // The counts 0 and 2001 lie outside the accepted range. Three factors in three channels could
    // reproduce any target, so a fit would say nothing about it.
    const Case cases[] = {
        {"no targets", {}, 3, {}, "No Target Spectra Selected!"},
        {"no factors", {}, 3, {3}, "No Abstract Factor Selected!"},
        {"count 0", {0, 1}, 0, {3}, nullptr},
        {"count 2001", {0, 1}, 2001, {3}, nullptr},
        {"as many factors as channels", {0, 1, 2}, 3, {3}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::CRecordingReporter reporter;
        CFactorAnalysis analysis(reporter);
        // Ordinary spectra of 3 channels: not abstract factors.
        auto file = FactorAnalysisMakeFile({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, 6}});
        // Refusals are told by their messages; the result is TRUE on every path.
        EXPECT_TRUE(analysis.TargetFactorAnalysis(*file, c.factors, c.count, c.targets));
        if (c.message != nullptr) {
            EXPECT_EQ(reporter.Texts(), std::vector<std::string>{c.message});
        }
        EXPECT_EQ(FactorAnalysisValues(*file, 3), (Vec{4, 5, 6}));
    }
    // Ordinary spectra as factors: the two-line notice, then the fit.
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    auto file = FactorAnalysisMakeFile({{1, 0, 0}, {0, 1, 0}, {4, 5, 6}});
    // Five factors are requested but two are listed, and the fit uses those two.
    EXPECT_TRUE(analysis.TargetFactorAnalysis(*file, {0, 1}, 5, {2}));
    EXPECT_EQ(reporter.Texts(),
              std::vector<std::string>{
                  "First Block in Active Tile is not an PCA Abstract Factor\nContinuing with Blocks in the Active Tile."});
    const Vec predicted = FactorAnalysisValues(*file, 2);
    EXPECT_NEAR(predicted[0], 4.0, 1e-12);
    EXPECT_NEAR(predicted[1], 5.0, 1e-12);
    // The factors are the first two unit vectors, so the projection keeps 4 and 5 and drops the
    // third value, 6, which neither of them can describe.
    EXPECT_NEAR(predicted[2], 0.0, 1e-12);
    // The component form needs abstract factors.
    EXPECT_TRUE(analysis.TargetFactorComponent(*file, {0, 1}, 2, {2}, 0));
    EXPECT_EQ(reporter.Texts().back(), "First Block in Active Tile is not an Abstract Factor!");
}

}  // namespace

namespace {

// The shipped depth profile: Si 2p through a native oxide, made from three
// chemical states. PCA of the regions, background subtracted, finds three
// factors: the indicator function has its minimum there.
TEST(CFactorAnalysisExample, DepthProfileHoldsThreeChemicalStates)
{
    qx::CRecordingReporter reporter;
    CFactorAnalysis analysis(reporter);
    CVamasFile file;
    // The path starts from the source directory set at build time, so the test does not depend on
    // the working directory.
    ASSERT_EQ(ReadVamasFile(file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiOx-depth-profile.vms"), 1);
    const int blocks = file.GetNumberOfBlocks();
    ASSERT_EQ(blocks, 12);
    // The backgrounds must exist before the analysis, which is asked to subtract them and refuses
    // a spectrum without one.
    for (int j = 0; j < blocks; ++j)
        CalculateBackground(*file.GetBlock(j));
    ASSERT_TRUE(analysis.PCAFromRegions(file, FactorAnalysisRange(0, blocks), 0, 1, 0));
    std::vector<double> eigenvalues;
    for (int j = 0; j < blocks; ++j) {
        double e = 0.0;
        std::vector<int> list;
        Vec loadings;
        ASSERT_TRUE(file.GetBlock(j)->GetFactorLoadings(e, list, loadings));
        eigenvalues.push_back(e);
    }
    int points = 0;
    double* y = nullptr;
    // Read after the analysis on purpose: the indicator needs the number of points in the
    // resampled regions, not the channel count of the measured spectra.
    ASSERT_TRUE(file.GetBlockActiveOrdinate(0, points, y));
    const auto rows = CFactorIndicators::Compute(eigenvalues, points, 0.0);
    ASSERT_EQ(rows.size(), eigenvalues.size());
    int best = 0;
    // The last row is left out because with all twelve factors kept there is no residual left to
    // judge. The strict comparison keeps the smaller number of factors on a tie.
    for (int k = 1; k + 1 < blocks; ++k)
        if (rows[k].m_indicator < rows[best].m_indicator)
            best = k;
    // Row k stands for k + 1 factors, so the minimum is expected at index 2.
    EXPECT_EQ(best + 1, 3);
}

}  // namespace

#include "factor/FactorCommands.h"

namespace {

// Runs each command text on a fresh file and checks the result, the text afterwards and whether
// block 0 changed. A result of 0 always goes with unchanged data.
TEST(CFactorCommands, DispatchesTextsAndRestoresOnFailure)
{
    struct Case {
        const char* text;
        int result;
        const char* after;  // the text afterwards; null: unchanged
        bool changed;       // block 0's data changed
    };
    // An unknown text after "PCA" gives 0, while a text that is no PCA command at all gives 1 and
    // changes nothing. In the Eigenanalysis texts the third number selects the solver: 0 for iSVD,
    // 1 for NIPALS. A negative factor count such as -3 is accepted.
    const Case cases[] = {
        {"  PCA 0 0 Unit AF", 0, nullptr, false},  // no regions: refused, restored
        {"PCA Image 0 1", 1, nullptr, true},
        {"PCA Image 1", 0, nullptr, false},
        {"PCA Eigenanalysis 2 -3 0 1", 1, "PCA Eigenanalysis iSVD Iter = ", true},
        {"PCA Eigenanalysis 2 3 1 1", 1, "PCA Eigenanalysis NIPALS Iter = ", true},
        {"PCA Eigenanalysis 2 0 0 1", 0, "PCA Eigenanalysis iSVD Iter = 0 Factors = 0 ", false},
        {"PCA Hello", 0, nullptr, false},
        {"Mean Centre", 1, nullptr, true},
        {"Hello", 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qx::CRecordingReporter reporter;
        auto file = FactorAnalysisMixtureFile();
        // A modifiable copy is needed because Eigenanalysis replaces the text with a report of its
        // iterations and factors, even when it finds 0 factors and fails.
        std::string text = c.text;
        EXPECT_EQ(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorAnalysisRange(0, pca_ref::kSpectra)),
                  c.result);
        if (c.after == nullptr) {
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_EQ(text.rfind(c.after, 0), 0u) << text;
        }
        EXPECT_EQ(FactorAnalysisValues(*file, 0) != pca_ref::Spectrum(0), c.changed);
    }
    qx::CRecordingReporter reporter;
    std::string text = "PCA Image 0 0";
    // A missing file is answered with 0 before any block is touched.
    EXPECT_EQ(CFactorCommands::CalculatePCA(reporter, text, nullptr, {0}), 0);
}

}  // namespace

namespace {

// Three blocks are taken as the coordinates of a cloud with one point per channel. The nine axis
// values are stored row by row, with axis k starting at k * 3.
TEST(CFactorAnalysisAxes, PrincipalAxesOfTheCloudMatchNumpy)
{
    auto file = FactorAnalysisMixtureFile();
    std::vector<double> axes, sum, eigenvalues;
    ASSERT_TRUE(CFactorAnalysis::FactorSpaceAxes(*file, FactorAnalysisRange(0, 3), axes, sum, eigenvalues, 1, 1));
    ASSERT_EQ(axes.size(), 9u);
    ASSERT_EQ(eigenvalues.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        FactorAnalysisExpectRelative(eigenvalues[k], pca_ref::kAxesEigenvalues[k], 1e-9);
        // One sign per axis, as the SVD leaves it.
        const double sign = axes[k * 3] * pca_ref::kAxesRows[k * 3] > 0 ? 1.0 : -1.0;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sign * axes[k * 3 + i], pca_ref::kAxesRows[k * 3 + i], 1e-8);
    }
    // Entry i of the sum adds component i of the three axes, so it depends on their signs; it is
    // compared with the axes as returned, not with the reference.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sum[i], axes[i] + axes[3 + i] + axes[6 + i], 1e-12);
    // The blocks are read only.
    EXPECT_EQ(FactorAnalysisValues(*file, 0), pca_ref::Spectrum(0));
    // Appended to, never cleared.
    ASSERT_TRUE(CFactorAnalysis::FactorSpaceAxes(*file, FactorAnalysisRange(0, 3), axes, sum, eigenvalues, 0, 0));
    // Three eigenvalues from each of the two calls. A caller that reuses the vector must clear it
    // first.
    EXPECT_EQ(eigenvalues.size(), 6u);
}

TEST(CFactorAnalysisAxes, EdgeCases)
{
    std::vector<double> axes, sum, eigenvalues;
    // Two spectra of one shape: the second axis has no length when scaled
    // by singular values.
    auto same = FactorAnalysisMakeFile({{1, 2, 4, 3}, {2, 4, 8, 6}});
    // The second spectrum is twice the first, so one axis describes both and the second singular
    // value is 0. Entries 2 and 3 are the second row of the 2 by 2 result.
    ASSERT_TRUE(CFactorAnalysis::FactorSpaceAxes(*same, FactorAnalysisRange(0, 2), axes, sum, eigenvalues, 1, 1));
    EXPECT_NEAR(axes[2], 0.0, 1e-7);
    EXPECT_NEAR(axes[3], 0.0, 1e-7);
    // More spectra than channels: a zero matrix, no sum, no eigenvalues.
    auto wide = FactorAnalysisMakeFile({{1, 2}, {2, 1}, {3, 3}});
    // Needed because the previous call appended its values, and the check below expects none from
    // this one. The axes need no clearing: exactly nine zeros are expected after the earlier four
    // values.
    eigenvalues.clear();
    ASSERT_TRUE(CFactorAnalysis::FactorSpaceAxes(*wide, FactorAnalysisRange(0, 3), axes, sum, eigenvalues, 1, 1));
    EXPECT_EQ(axes, std::vector<double>(9, 0.0));
    EXPECT_TRUE(sum.empty());
    EXPECT_TRUE(eigenvalues.empty());
    // Unequal lengths and an empty list are refused.
    auto uneven = FactorAnalysisMakeFile({{1, 2, 3}, {1, 2}});
    EXPECT_FALSE(CFactorAnalysis::FactorSpaceAxes(*uneven, FactorAnalysisRange(0, 2), axes, sum, eigenvalues, 1, 1));
    EXPECT_FALSE(CFactorAnalysis::FactorSpaceAxes(*uneven, {}, axes, sum, eigenvalues, 1, 1));
    // A refused call leaves no axes from an earlier call behind.
    EXPECT_TRUE(axes.empty());
}

}  // namespace

namespace {

// Sum of squares over the first blocks of the file. A rotation among spectra keeps this total
// while moving it from one to another, so it detects lost or doubled data without knowing the
// angles.
double Energy(CVamasFile& file, int blocks)
{
    double ss = 0.0;
    for (int j = 0; j < blocks; ++j)
        for (double v : FactorAnalysisValues(file, j))
            ss += v * v;
    return ss;
}

// Takes the Vector command through its three forms: a pair of spectra, a longer list, and full
// mode with rebuilt spectra. One reporter serves all three, so the final check covers messages
// from each.
TEST(CFactorAnalysisRotate, PairAndVectorRotationsKeepTheEnergy)
{
    qx::CRecordingReporter reporter;
    // Pair, mode 0: minima subtracted, then a plane rotation.
    auto pair = FactorAnalysisMixtureFile();
    std::vector<Vec> shifted;
    double before = 0.0;
    for (int j = 0; j < 2; ++j) {
        Vec y = pca_ref::Spectrum(j);
        // The pair form subtracts each spectrum's own minimum, so the energy to compare with is
        // that of the shifted data, not of the raw spectra.
        const double low = *std::min_element(y.begin(), y.end());
        for (double& v : y) {
            v -= low;
            before += v * v;
        }
        shifted.push_back(y);
    }
    std::string text = "PCA Vector 0 3";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, pair.get(), FactorAnalysisRange(0, 2)));
    FactorAnalysisExpectRelative(Energy(*pair, 2), before, 1e-12);
    // Energy alone would also be kept if nothing were rotated; this shows that the data did change
    // beyond the shift.
    EXPECT_NE(FactorAnalysisValues(*pair, 0), shifted[0]);
    int bg = -1, mode = -1;
    double norm = 0.0;
    ASSERT_TRUE(pair->GetBlock(0)->GetPCADataSettings(bg, mode, norm));
    EXPECT_EQ(mode, 0);
    // The first spectrum ends on the direction of the pair's first factor:
    // its component along the second is gone.
    const Vec a = FactorAnalysisValues(*pair, 0), b = FactorAnalysisValues(*pair, 1);
    double ab = 0.0;
    for (int i = 0; i < pca_ref::kChannels; ++i)
        ab += a[i] * b[i];
    // After the rotation the two spectra are orthogonal. The limit scales with the energy because
    // rounding in the product grows with the size of the data.
    EXPECT_NEAR(ab, 0.0, 1e-6 * before);

    // Five spectra: leading vectors rotated against the later ones.
    auto five = FactorAnalysisMixtureFile();
    // Taken from the raw data: with more than two spectra no minimum is subtracted.
    const double energy = Energy(*five, 5);
    text = "PCA Vector 0 3";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, five.get(), FactorAnalysisRange(0, 5)));
    FactorAnalysisExpectRelative(Energy(*five, 5), energy, 1e-12);

    // Full mode with coefficients: factors in blocks 0..1, every block
    // rebuilt from them with a two-value coefficient line.
    auto full = FactorAnalysisMixtureFile();
    text = "PCA Vector 1 -2";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, full.get(), FactorAnalysisRange(0, pca_ref::kSpectra)));
    for (int j = 0; j < pca_ref::kSpectra; ++j) {
        std::vector<std::string> lines;
        full->GetBlock(j)->GetCommentLines(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("PCA Coefs = ", 0), 0u);
        // Two commas for two factors, as each value is followed by one.
        EXPECT_EQ(std::count(lines.back().begin(), lines.back().end(), ','), 2);
    }
    EXPECT_TRUE(reporter.Texts().empty());
}

// 2005 spectra reach past index 1999, so blocks 2001 and 2004 show whether the later spectra take
// part in the rotation.
TEST(CFactorAnalysisRotate, SpectraBeyondTwoThousandAreRotatedToo)
{
    qx::CRecordingReporter reporter;
    std::vector<Vec> spectra;
    // The third value grows with j, so no two spectra are equal. Four channels are enough for the
    // three vectors requested, however many spectra there are.
    for (int j = 0; j < 2005; ++j)
        spectra.push_back({2.0 + std::sin(0.37 * j), 2.0 + std::cos(0.11 * j), 1.0 + 0.001 * j, 3.0});
    auto file = FactorAnalysisMakeFile(spectra);
    const double energy = Energy(*file, 2005);
    std::string text = "PCA Vector 0 3";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorAnalysisRange(0, 2005)));
    FactorAnalysisExpectRelative(Energy(*file, 2005), energy, 1e-10);
    EXPECT_NE(FactorAnalysisValues(*file, 2004), spectra[2004]);
    EXPECT_NE(FactorAnalysisValues(*file, 2001), spectra[2001]);
}

// Uses the command and not the class, so it also checks that nothing is left changed once the
// command has failed.
TEST(CFactorAnalysisRotate, ShortOrUnevenSpectraAreRefusedUnchanged)
{
    qx::CRecordingReporter reporter;
    auto file = FactorAnalysisMakeFile({{3, 1}, {4, 2}});
    std::string text = "PCA Vector 0 2";
    // Two spectra of two channels are too short here, although PCAImage accepts the same shape.
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), FactorAnalysisRange(0, 2)));
    EXPECT_EQ(reporter.Texts().back(), "Too many vectors for number of data channels.");
    EXPECT_EQ(FactorAnalysisValues(*file, 0), (Vec{3, 1}));
    auto uneven = FactorAnalysisMakeFile({{1, 2, 3}, {1, 2}, {4, 5, 6}});
    // Block 1 is the short one, so the mismatch appears only after block 0 has been looked at, and
    // block 0 must still be unchanged.
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, uneven.get(), FactorAnalysisRange(0, 3)));
    EXPECT_EQ(reporter.Texts().back(), "Spectra must have same number of data channels.");
    EXPECT_EQ(FactorAnalysisValues(*uneven, 0), (Vec{1, 2, 3}));
    // One block: nothing to rotate.
    EXPECT_TRUE(CFactorCommands::CalculatePCA(reporter, text, uneven.get(), FactorAnalysisRange(0, 1)));
}

}  // namespace
