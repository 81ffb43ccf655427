// The target factor analysis and linear regression reports and the Monte
// Carlo tables.
#include "factor/FactorAnalysis.h"
#include "factor/FactorReports.h"
#include "fit/Component.h"
#include "platform/RecordingReporter.h"
#include "processing/Processing.h"

#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// AddBlock places channel i at 100.0 + 0.5 i, so 60 points run from 100.0 to 129.5. The tests also
// resample the region onto this many points.
constexpr int kPoints = 60;

// Gaussian of height 1 whose `width` is the standard deviation: one width away from the centre it
// returns exp(-0.5), about 0.607.
double Peak(int i, double centre, double width)
{
    return std::exp(-0.5 * std::pow((i - centre) / width, 2.0));
}

// The baseline of 10 is added once, whatever a, b and c are, so mixtures with different a + b need
// a component for the baseline besides the two peaks. The noise is a sine with phase seed * seed,
// not a random number, which keeps each run identical.
std::vector<double> Mixture(double a, double b, double c = 0.0, double noise = 0.0, int seed = 0)
{
    std::vector<double> y(kPoints);
    for (int i = 0; i < kPoints; ++i)
        y[static_cast<std::size_t>(i)] = 10.0 + a * 100.0 * Peak(i, 20.0, 3.0) + b * 80.0 * Peak(i, 38.0, 4.0) +
                                         c * 50.0 * Peak(i, 29.0, 2.0) + noise * std::sin(1.7 * i + seed * seed);
    return y;
}

// Appends one spectrum with a region and its background. The old block count is the index of the
// new block, so it has to be read before the count grows.
void AddBlock(CVamasFile& file, const std::vector<double>& y, const std::string& name)
{
    const int index = file.GetNumberOfBlocks();
    file.SetNumberOfBlocks(index + 1);
    CVamasBlock& block = *file.GetBlock(index);
    vamas_test::FillCounts(block, 100.0, 0.5, y);
    block.SetBlockIdentifier(name);
    CQuantRegion region;
    // The limits lie 0.01 outside channels 5 and 54 (102.5 and 127.0), so rounding cannot drop an
    // end channel: (102.49 - 100) / 0.5 = 4.98 and (127.01 - 100) / 0.5 = 54.02.
    region.SetParameter(CQuantRegion::PARAM_START, 102.49);  // channels 5 .. 54
    region.SetParameter(CQuantRegion::PARAM_END, 127.01);
    block.AddRegion(region);
    CalculateBackground(block, 0);
}

// Five noisy mixtures of two states analysed as blocks 0 .. 4; blocks 5 ..
// are targets: a new mixture of the two states and one with a third state.
std::unique_ptr<CVamasFile> FactorReportsAnalysedFile()
{
    auto file = std::make_unique<CVamasFile>();
    const double fractions[5][2] = {{1.0, 0.0}, {0.8, 0.3}, {0.5, 0.5}, {0.3, 0.9}, {0.1, 1.0}};
    // The index j goes in as the seed, giving the five spectra different noise phases (0, 1, 4, 9,
    // 16). The two targets added next have no noise.
    for (int j = 0; j < 5; ++j)
        AddBlock(*file, Mixture(fractions[j][0], fractions[j][1], 0.0, 0.05, j), "S" + std::to_string(j));
    AddBlock(*file, Mixture(0.6, 0.4), "in span");
    AddBlock(*file, Mixture(0.6, 0.4, 1.0), "third state");
    file->BuildSpectralRegionList();
    qx::CRecordingReporter reporter;
    // Only blocks 0 to 4 enter the analysis; 5 and 6 stay ordinary spectra. EXPECT is used since
    // GoogleTest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(CFactorAnalysis(reporter).PCAFromRegions(*file, {0, 1, 2, 3, 4}, 0, 0, 0));
    return file;
}

// The result holds raw pointers into `file`, which must outlive it. An empty tile makes block 0
// the active one, so a missing tile can be tested without a null active block.
CFactorReportSource Source(CVamasFile& file, std::vector<int> targets, std::vector<int> tile)
{
    CFactorReportSource source;
    source.file = &file;
    // Reads the front of `tile` before the vector is moved from below; in the other order its
    // contents would no longer be dependable.
    source.active = file.GetBlock(tile.empty() ? 0 : tile.front());
    source.targets = std::move(targets);
    source.tile = std::move(tile);
    return source;
}

// Reports on two targets with three factors and prediction off, then checks the columns against
// each other instead of against stored numbers.
TEST(CFactorReports, TargetFactorReportSeparatesTargetsInAndOutOfTheFactorSpace)
{
    qx::CRecordingReporter reporter;
    auto file = FactorReportsAnalysedFile();
    CResultsTable table;
    // Three factors span the baseline and the two states.
    ASSERT_TRUE(CFactorReports::FillTargetFactorReport(reporter, table, Source(*file, {5, 6}, {0, 1, 2, 3, 4}), 3, 0));
    EXPECT_TRUE(reporter.Texts().empty());
    ASSERT_TRUE(table.IsConsistent());
    ASSERT_EQ(table.GetRowCount(), 2);
    // Five titles do not depend on the factor count and each factor adds one: 5 + 3 = 8. The first
    // title heads the row labels, so m_titles[1] belongs to m_values[0].
    EXPECT_EQ(table.m_titles.size(), 8u);
    EXPECT_EQ(table.m_titles[1], "AET");
    const double aet_in = table.m_values[0][0], aet_out = table.m_values[0][1];
    // The mixture of the two states lies in the space of two factors up to
    // the interpolation onto the factors' grid; the third state does not.
    EXPECT_LT(aet_in, 0.05);
    // A ratio is compared rather than a fixed limit, because the in-span error comes from
    // interpolation and noise and has no exact value.
    EXPECT_GT(aet_out, 20.0 * aet_in);
    for (int t = 0; t < 2; ++t) {
        // Columns 0, 1 and 2 form a right triangle: with 5 in column 0 and 3 in column 1, column 2
        // is sqrt(25 - 9) = 4. When column 0 does not exceed column 1 the root would be of a
        // negative number or zero, and the report gives 0.
        const double rep = table.m_values[1][t], ret = table.m_values[2][t];
        EXPECT_GT(rep, 0.0);
        if (table.m_values[0][t] > rep)
            EXPECT_NEAR(ret, std::sqrt(table.m_values[0][t] * table.m_values[0][t] - rep * rep), 1e-12);
        else
            EXPECT_EQ(ret, 0.0);
        // Column 3 is the quotient of the two, 4 / 3 in that example, which is why column 1 was
        // first required to be positive.
        EXPECT_NEAR(table.m_values[3][t], ret / rep, 1e-12);
    }
    EXPECT_GT(table.m_values[3][1], table.m_values[3][0]);
    // Nothing was changed outside predict mode.
    EXPECT_FALSE(file->GetBlock(5)->HasPCAAbscissa());

    // A requested count above the analysis's spectra is cut to five factors.
    ASSERT_TRUE(CFactorReports::FillTargetFactorReport(reporter, table, Source(*file, {5}, {0}), 9, 0));
    // Nine factors were asked for, but 5 + 5 = 10 titles show that five were used.
    EXPECT_EQ(table.m_titles.size(), 10u);
}

// Runs the report with prediction on, then recomputes the first column from the replaced data and
// the saved original.
TEST(CFactorReports, TargetFactorPredictionReplacesTheTargetByItsProjection)
{
    qx::CRecordingReporter reporter;
    auto file = FactorReportsAnalysedFile();
    CResultsTable table;
    ASSERT_TRUE(CFactorReports::FillTargetFactorReport(reporter, table, Source(*file, {6}, {0}), 2, 1));
    CVamasBlock& target = *file->GetBlock(6);
    EXPECT_TRUE(target.HasPCAAbscissa());
    int n = 0;
    const double* y = nullptr;
    const double* original = nullptr;
    ASSERT_TRUE(target.GetOrdinateArray(0, n, y));
    ASSERT_TRUE(target.GetOriginalOrdinateArray(0, n, original));
    ASSERT_EQ(n, kPoints);
    // The projection on two factors is a mixture of the first two states
    // only: the residual is the third state's peak.
    std::vector<double> resampled(kPoints);
    // The prediction lives on the factors' grid, 60 points from 102.5 to 127.0 (step 24.5 / 59,
    // about 0.415), while the original has a step of 0.5. Without resampling, equal indices would
    // mean different energies.
    ASSERT_TRUE(CFactorReports::ResampleRange(original, n, 5, 54, 102.5, 127.0, kPoints, resampled.data()));
    double residual = 0.0;
    for (int i = 0; i < kPoints; ++i)
        residual += (resampled[i] - y[i]) * (resampled[i] - y[i]);
    // The mean square is taken over points less factors, 60 - 2 = 58, before the root.
    EXPECT_NEAR(std::sqrt(residual / (kPoints - 2)), table.m_values[0][0], 1e-9);
    // Keeps the test from passing on a prediction that merely left the target as it was, where the
    // residual would be close to zero.
    EXPECT_GT(residual, 1.0);
}

// Prediction is on in each call, so a refusal that came too late would show up as a changed block
// 5.
TEST(CFactorReports, TargetFactorReportRefusals)
{
    // A null message marks a refusal that must report nothing at all.
    struct Case {
        std::vector<int> targets, tile;
        int factors;
        const char* message;
    };
    // Factor counts of 0 and 201 are refused silently, unlike the 9 that is cut to the available
    // five. Block 6 took no part in the analysis and so cannot serve as a factor.
    const Case cases[] = {
        {{}, {0}, 2, "No Target Spectra Selected!"},
        {{5}, {}, 2, "No Abstract Factor Selected!"},
        {{5}, {0}, 0, nullptr},
        {{5}, {0}, 201, nullptr},
        {{5}, {6}, 2, "First Block in Active Tile is not an Abstract Factor!"},
    };
    for (const Case& c : cases) {
        qx::CRecordingReporter reporter;
        auto file = FactorReportsAnalysedFile();
        CResultsTable table;
        EXPECT_FALSE(
            CFactorReports::FillTargetFactorReport(reporter, table, Source(*file, c.targets, c.tile), c.factors, 1));
        EXPECT_EQ(reporter.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(table.GetRowCount(), 0);
        EXPECT_FALSE(file->GetBlock(5)->HasPCAAbscissa());
    }
    // A target without a region: the message, earlier targets keep their prediction.
    qx::CRecordingReporter reporter;
    auto file = FactorReportsAnalysedFile();
    // Targets are handled in list order: block 5 is already replaced when block 6 fails, and the
    // failure does not undo it.
    file->GetBlock(6)->RemoveRegion(0);
    CResultsTable table;
    EXPECT_FALSE(CFactorReports::FillTargetFactorReport(reporter, table, Source(*file, {5, 6}, {0}), 2, 1));
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"A Region MUST be defined for each spectrum."});
    EXPECT_TRUE(file->GetBlock(5)->HasPCAAbscissa());
}

// Basis spectra A and B on one grid and targets built from them.
std::unique_ptr<CVamasFile> RegressionFile()
{
    auto file = std::make_unique<CVamasFile>();
    AddBlock(*file, Mixture(1.0, 0.0), "A");
    AddBlock(*file, Mixture(0.0, 1.0), "B");
    std::vector<double> exact(kPoints), negative(kPoints);
    const auto a = Mixture(1.0, 0.0), b = Mixture(0.0, 1.0);
    for (int i = 0; i < kPoints; ++i) {
        // The baselines combine along with the peaks (20 + 30 = 50 here, 20 - 5 = 15 below), so
        // both targets are exact linear combinations of A and B and the fit needs no constant
        // term.
        exact[i] = 2.0 * a[i] + 3.0 * b[i];
        negative[i] = 2.0 * a[i] - 0.5 * b[i];
    }
    AddBlock(*file, exact, "exact");
    AddBlock(*file, negative, "negative");
    file->BuildSpectralRegionList();
    // The two sensitivities cover an ordinary division by 2 and the case where dividing by 0 has
    // to be avoided.
    file->GetBlock(0)->GetRegion(0)->SetParameter(CQuantRegion::PARAM_RSF, 2.0);
    file->GetBlock(1)->GetRegion(0)->SetParameter(CQuantRegion::PARAM_RSF, 0.0);
    return file;
}

// m_values is indexed by column, then row: column 0 is the RMS, 1 and 2 the coefficients of A and
// B, 3 and 4 the same divided by sensitivity. Row 0 is "exact", row 1 "negative".
TEST(CFactorReports, RegressionReportFitsTargetsOnTheBasis)
{
    qx::CRecordingReporter reporter;
    auto file = RegressionFile();
    CResultsTable table;
    ASSERT_TRUE(CFactorReports::FillRegressionReport(reporter, table, Source(*file, {2, 3}, {0, 1}), 0, 0, 0, 0));
    EXPECT_TRUE(reporter.Texts().empty());
    ASSERT_TRUE(table.IsConsistent());
    EXPECT_EQ(table.m_titles, (std::vector<std::string>{"Name", "RMS", "A", "B", "A / (RSF*T)", "B / (RSF*T)"}));
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.m_row_labels[1], "negative");
    EXPECT_NEAR(table.m_values[1][0], 2.0, 1e-9);
    EXPECT_NEAR(table.m_values[2][0], 3.0, 1e-9);
    EXPECT_NEAR(table.m_values[0][0], 0.0, 1e-9);
    EXPECT_NEAR(table.m_values[2][1], -0.5, 1e-9);
    // Coefficient per total sensitivity; a region of sensitivity 0 keeps 0.
    const CVamasBlock& a = *file->GetBlock(0);
    // Total sensitivity is RSF times transmission over the escape depth ratio, taken from the
    // basis block's region and not from the target's.
    const double s = 2.0 * a.GetRegion(0)->GetTransmission() /
                     CProcessing::EscapeDepthRatio(a.GetRegion(0)->GetPosition(), a.GetEscapeDepthType(), 1.0,
                                                   a.GetMfpExponent());
    EXPECT_NEAR(table.m_values[3][0], 2.0 / s, 1e-9);
    EXPECT_EQ(table.m_values[4][0], 0.0);

    // Positive: B's negative coefficient drops B and A is fitted alone.
    ASSERT_TRUE(CFactorReports::FillRegressionReport(reporter, table, Source(*file, {3}, {0, 1}), 0, 0, 0, 1));
    EXPECT_EQ(table.m_values[2][0], 0.0);
    int n = 0;
    const double *ya = nullptr, *yt = nullptr;
    ASSERT_TRUE(file->GetBlock(0)->GetOrdinateArray(0, n, ya));
    ASSERT_TRUE(file->GetBlock(3)->GetOrdinateArray(0, n, yt));
    std::vector<double> ra(kPoints), rt(kPoints);
    // Repeats the fit by hand on the report's own 60-point grid; raw channels would give slightly
    // different sums.
    CFactorReports::ResampleRange(ya, n, 5, 54, 102.5, 127.0, kPoints, ra.data());
    CFactorReports::ResampleRange(yt, n, 5, 54, 102.5, 127.0, kPoints, rt.data());
    double dot = 0.0, aa = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        dot += ra[i] * rt[i];
        aa += ra[i] * ra[i];
    }
    // One-spectrum least squares. As target = 2 A - 0.5 B, z is 2 - 0.5 (A.B) / (A.A), which is
    // below 2: A has to be fitted again, not just kept from the two-spectrum fit.
    const double z = dot / aa;
    EXPECT_NEAR(table.m_values[1][0], z, 1e-9 * z);
    // The divisor below stays at 60 - 2 = 58 although only A is left in the fit.
    double e = 0.0;
    for (int i = 0; i < kPoints; ++i)
        e += (rt[i] - z * ra[i]) * (rt[i] - z * ra[i]);
    // The RMS divides the root of the residual sum by the degrees of freedom.
    EXPECT_NEAR(table.m_values[0][0], std::sqrt(e) / (kPoints - 2), 1e-9);
}

TEST(CFactorReports, RegressionPredictionAndRefusals)
{
    qx::CRecordingReporter reporter;
    auto file = RegressionFile();
    CResultsTable table;
    // No selection, no basis, more basis spectra than points: nothing, silently.
    EXPECT_FALSE(CFactorReports::FillRegressionReport(reporter, table, Source(*file, {}, {0, 1}), 0, 0, 1, 0));
    EXPECT_FALSE(CFactorReports::FillRegressionReport(reporter, table, Source(*file, {2}, {}), 0, 0, 1, 0));
    EXPECT_TRUE(reporter.Texts().empty());
    int saved = 0;
    const double* unprocessed = nullptr;
    const CVamasBlock& untouched = *file->GetBlock(2);
    // Either a failed call or a null pointer counts as having no saved original, which shows that
    // the refused calls did not touch the target.
    EXPECT_FALSE(untouched.GetOriginalOrdinateArray(0, saved, unprocessed) && unprocessed != nullptr);

    ASSERT_TRUE(CFactorReports::FillRegressionReport(reporter, table, Source(*file, {2}, {0, 1}), 1, 0, 1, 0));
    const CVamasBlock& target = *file->GetBlock(2);
    // The regression leaves the target on its own abscissa, so the arrays can be compared index by
    // index without the resampling that the factor prediction needs.
    EXPECT_FALSE(target.HasPCAAbscissa());
    int n = 0;
    const double *y = nullptr, *original = nullptr;
    ASSERT_TRUE(target.GetOrdinateArray(0, n, y));
    // The comparison runs over channels 6 to 53, leaving out the region's end channels 5 and 54.
    // At the baseline of 50 the tolerance is 0.02 * 50 + 0.5 = 1.5.
    ASSERT_TRUE(target.GetOriginalOrdinateArray(0, n, original));
    // Inside the region the fit reproduces the target up to the resampling.
    for (int i = 6; i < 54; ++i)
        EXPECT_NEAR(y[i], original[i], 0.02 * std::fabs(original[i]) + 0.5) << i;

    // The region is taken from a basis spectrum this time: the rule covers the basis as well as
    // the targets.
    file->GetBlock(1)->RemoveRegion(0);
    EXPECT_FALSE(CFactorReports::FillRegressionReport(reporter, table, Source(*file, {3}, {0, 1}), 0, 0, 0, 0));
    EXPECT_EQ(reporter.Texts(), std::vector<std::string>{"A Region MUST be defined for each spectrum."});
}

}  // namespace
