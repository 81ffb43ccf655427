// The spectrum and peak-model texts for the clipboard over the example's
// C 1s block (components, regions, background) and small blocks.
#include "exports/ExportTestSupport.h"
#include "processing/ReadVamasFile.h"
#include "support/TestPaths.h"

#include "exports/SpectrumClipboardText.h"
#include "fit/Component.h"
#include "platform/StringUtil.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using exporttest::Lines;

using Result = CSpectrumClipboardText::Result;

// The file is read anew for each test because the tests change the block, for instance its
// component indices and its abscissa. m_block is a borrowed pointer into m_file.
class ClipboardText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ReadVamasFile(m_file, std::string(QUORXPS_SOURCE_DIR) + "/examples/SiO2-on-Si.vms"), 1);
        m_block = m_file.GetBlock(kCarbon);
        ASSERT_EQ(m_block->GetBlockIdentifier(), "C 1s");
        // ComponentGroupSums puts component 0 in one group and the others in a second, so a block
        // with a single component would leave the second group empty.
        ASSERT_GT(m_block->GetNumberOfComponents(), 1);
        ASSERT_GT(m_block->GetNumberOfRegions(), 0);
    }
    static constexpr int kCarbon = 1;
    CVamasFile m_file;
    CVamasBlock* m_block = nullptr;
};

TEST_F(ClipboardText, SpectrumTableColumnsAndValues)
{
    std::string text;
    ASSERT_EQ(CSpectrumClipboardText::AppendSpectrumTabText(m_file, kCarbon, {}, text), Result::Appended);
    const std::vector<std::string> lines = Lines(text);
    const int n = m_block->GetPointsPerOrdinate();
    // Four lines come before the data: file name, block identifier, energy and time, column
    // titles. The text has no closing CR LF, since Lines would then return one more, empty, line.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(4 + n));
    EXPECT_EQ(lines[0], m_file.GetFileName());
    EXPECT_EQ(lines[1], "C 1s");
    // The result of the call is not checked; if it leaves the variable alone, the expected values
    // below are divided by 1.
    double time = 1.0;
    m_block->GetTotalDwellTime(time);
    EXPECT_EQ(lines[2], qx::Format("\tCharacteristic Energy eV\t1486.6\tAcquisition Time s\t%lg", time));
    const int N = m_block->GetNumberOfComponents();
    std::string titles = "KE_C 1s\tBE_C 1s\tCPS_C 1s";
    for (int k = 0; k < N; ++k)
        titles += "\t" + m_block->GetComponent(k)->GetName() + "_" + std::to_string(k + 1) + "_C 1s";
    titles += "\tBackground_C 1s\tEnvelope_C 1s\tNormalised_Residual_C 1s\tResidual_C 1s";
    EXPECT_EQ(lines[3], titles);

    const double* y = nullptr;
    const double* b = nullptr;
    int count = 0;
    ASSERT_TRUE(m_block->GetOrdinateArray(m_block->GetActiveVariableIndex(), count, y));
    ASSERT_TRUE(m_block->GetBackgroundArray(count, b));
    double* x = nullptr;
    ASSERT_TRUE(m_file.GetBlockAbscissaValues(kCarbon, count, x));
    // The first, middle and last rows are enough to show a shift or a wrong step in the abscissa.
    for (int i : {0, n / 2, n - 1}) {
        const std::vector<std::string> cells = qx::Split(lines[static_cast<std::size_t>(4 + i)], "\t");
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(3 + N + 4));
        double sum = 0.0;
        for (int k = 0; k < N; ++k)
            sum += m_block->GetComponent(k)->GetPeakValue(x[i]);
        // Peak values are counts per second while the background and the data are counts, so the
        // component sum is multiplied by the time first. The residual is model minus data, and its
        // normalised form is divided by the square root of the counts, which must not be zero in
        // the sampled rows.
        const double r = sum * time + b[i] - y[i];
        const double expected[] = {x[i], 1486.6 - x[i], y[i] / time, b[i] / time, sum + b[i] / time,
                                   r / std::sqrt(std::fabs(y[i])), r};
        // The N component columns start at cell 3 and are skipped here. With N = 2 the background
        // is cell 5, the envelope 6, the normalised residual 7 and the residual 8, the last of the
        // nine cells.
        const std::size_t at[] = {0, 1, 2, 3u + N, 4u + N, 5u + N, 6u + N};
        for (int c = 0; c < 7; ++c) {
            double value = 0.0;
            ASSERT_TRUE(qx::ParseDouble(cells[at[c]], value)) << cells[at[c]];
            // The relative part allows for the digits lost in printing; the small constant keeps
            // the check usable when the expected value is zero.
            EXPECT_NEAR(value, expected[c], 1e-5 * std::fabs(expected[c]) + 1e-12) << "row " << i << " cell " << at[c];
        }
    }
}

TEST_F(ClipboardText, ComponentGroupSums)
{
    // Index -1 marks component 0 as belonging to no group and the others share group 2, which
    // gives exactly two sum columns, -1 before 2.
    for (int k = 0; k < m_block->GetNumberOfComponents(); ++k)
        m_block->GetComponent(k)->SetCompIndex(k == 0 ? -1 : 2);
    std::string plain;
    std::string shared;
    CSpectrumClipboardText::AppendSpectrumTabText(m_file, kCarbon, {true, false}, plain);
    // The second option adds the components of index -1 to the sums of the other groups. Only the
    // last column may therefore differ between the two texts, and by the value of component 0.
    CSpectrumClipboardText::AppendSpectrumTabText(m_file, kCarbon, {true, true}, shared);
    const std::vector<std::string> a = Lines(plain);
    const std::vector<std::string> b = Lines(shared);
    EXPECT_NE(a[3].find("\tResidual_C 1s\tComp_Sum[-1]_C 1s\tComp_Sum[2]_C 1s"), std::string::npos);
    double x = 0.0;
    const std::vector<std::string> row_a = qx::Split(a[100], "\t");
    const std::vector<std::string> row_b = qx::Split(b[100], "\t");
    ASSERT_TRUE(qx::ParseDouble(row_a[0], x));
    const double first = m_block->GetComponent(0)->GetPeakValue(x);
    double group = 0.0, ungrouped = 0.0, shared_group = 0.0;
    qx::ParseDouble(row_a[row_a.size() - 1], group);
    qx::ParseDouble(row_b[row_b.size() - 2], ungrouped);
    qx::ParseDouble(row_b[row_b.size() - 1], shared_group);
    EXPECT_EQ(row_a[row_a.size() - 2], row_b[row_b.size() - 2]);
    EXPECT_NEAR(shared_group - group, first, 1e-5 * std::fabs(shared_group) + 1e-9);
}

TEST(ClipboardTextSmall, NoModelAndPointLimit)
{
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    CVamasBlock& block = *file.GetBlock(0);
    block.SetBlockIdentifier("B");
    block.SetAbscissaStart(10.0);
    block.SetAbscissaIncrement(1.0);
    // With no scans there is no dwell time to divide by, and the expected text shows an
    // acquisition time of 1.
    block.SetNumberOfScans(0);
    block.SetNumberOfCorrespondingVariables(1);
    block.SetCorrespondingVariable(0, "Intensity", kUnitsDimensionless);
    block.AllocateOrdinates(2);
    std::string text;
    ASSERT_EQ(CSpectrumClipboardText::AppendSpectrumTabText(file, 0, {}, text), Result::Appended);
    // The file has no name, so the first line is empty. The source energy is 0, so the binding
    // energy is 0 - 10 = -10. Without a model the component, background, envelope and residual
    // columns are left out.
    const char* expected = "\r\nB\r\n\tCharacteristic Energy eV\t0\tAcquisition Time s\t1\r\n"
                           "KE_B\tBE_B\tCPS_B\r\n10\t-10\t0\r\n11\t-11\t0";
    EXPECT_EQ(text, expected);
    // A peak model needs a background.
    text.clear();
    EXPECT_FALSE(CSpectrumClipboardText::BuildPeakModelTabText(file, 0, {}, 0.05, text));

    // The limit is inclusive: kMaxPoints is still written and one point more is refused.
    for (int points : {CSpectrumClipboardText::kMaxPoints, CSpectrumClipboardText::kMaxPoints + 1}) {
        block.AllocateOrdinates(points);
        // The earlier content shows that a refusal replaces the whole text with the message
        // instead of appending to it.
        text = "before";
        const Result result = CSpectrumClipboardText::AppendSpectrumTabText(file, 0, {}, text);
        EXPECT_EQ(result, points > CSpectrumClipboardText::kMaxPoints ? Result::Refused : Result::Appended);
        if (result == Result::Refused) {
            EXPECT_EQ(text, CSpectrumClipboardText::kTooManyPoints);
        }
    }
    // A block index outside the file is told apart from too many points: Failed, not Refused.
    EXPECT_EQ(CSpectrumClipboardText::AppendSpectrumTabText(file, 3, {}, text), Result::Failed);
}

TEST_F(ClipboardText, PeakModelGrid)
{
    // The block's 321 points spread over 100 eV and over 300 eV.
    const int n = m_block->GetPointsPerOrdinate();
    ASSERT_EQ(n, 321);
    // A step of 0.05 over 100 eV gives 100 / 0.05 = 2000 rows, the last one step short of the end
    // at 1099.95. Over 300 eV it would need 6000, so the count is held at 4096 and the rows are
    // spread to reach 1300 exactly, about 0.073 eV apart.
    struct Case {
        double span;
        int rows;
        double last;
    } cases[] = {{100.0, 2000, 1000.0 + 100.0 - 0.05}, {300.0, 4096, 1000.0 + 300.0}};
    for (const Case& c : cases) {
        m_block->SetAbscissaStart(1000.0);
        // There are n - 1 intervals between n points, so this increment puts the last point at
        // 1000 plus the span.
        m_block->SetAbscissaIncrement(c.span / (n - 1));
        std::string text;
        ASSERT_TRUE(CSpectrumClipboardText::BuildPeakModelTabText(m_file, kCarbon, {}, 0.05, text));
        const std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(4 + c.rows));
        EXPECT_NE(lines[2].find(qx::Format("\tNo Steps\t%d", c.rows)), std::string::npos) << lines[2];
        double first = 0.0;
        double last = 0.0;
        ASSERT_TRUE(qx::ParseDouble(qx::Split(lines[4], "\t")[0], first));
        ASSERT_TRUE(qx::ParseDouble(qx::Split(lines.back(), "\t")[0], last));
        EXPECT_DOUBLE_EQ(first, 1000.0);
        EXPECT_NEAR(last, c.last, 1e-6);
        // Background, envelope: one cell per component and two more.
        EXPECT_EQ(qx::Split(lines.back(), "\t").size(), static_cast<std::size_t>(2 + m_block->GetNumberOfComponents() + 2));
    }
    std::string scratch_text;
    // A step this small makes the build fail; it is not widened the way 0.05 is over the 300 eV
    // that the loop leaves set.
    EXPECT_FALSE(CSpectrumClipboardText::BuildPeakModelTabText(m_file, kCarbon, {}, 0.0005, scratch_text));
}

}  // namespace
