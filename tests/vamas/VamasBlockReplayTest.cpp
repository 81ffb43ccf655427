// A file saved with a processing history holds the unprocessed data and the
// history; reading it back replays the history to the same processed data.
#include "app/QuorXPSApp.h"
#include "processing/Processing.h"
#include "vamas/VamasFile.h"
#include "VamasTestSupport.h"

#include <cmath>

using namespace vamas_test;

namespace {

std::vector<double> Current(const CVamasBlock& block)
{
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(block.GetActiveVariableIndex(), count, values);
    return values != nullptr ? std::vector<double>(values, values + count) : std::vector<double>();
}

// Integer counts of a C 1s-like peak on a sloping background, so that the
// saved text holds them exactly.
void VamasBlockReplayMakeBlock(CVamasBlock& block, double centre)
{
    block.SetNumberOfCorrespondingVariables(1);
    block.InitialiseOrdinates(120);
    int n = 0;
    double* y = nullptr;
    block.GetOrdinateArray(0, n, y);
    for (int i = 0; i < n; ++i) {
        const double e = 1186.0 + 0.1 * i;
        y[i] = std::round(400.0 + 2.0 * i + 5000.0 * std::exp(-std::pow((e - centre) / 0.6, 2)) + 7 * ((i * 13) % 5));
    }
    block.SetAbscissaStart(1186.0);
    block.SetAbscissaIncrement(0.1);
    block.SetSourceEnergy(1486.6);
    block.SetSignalCollectionTime(0.5);
    block.SetNumberOfScans(2);
    block.SetExperimentalVariableValue(0.0);
}

void Apply(CVamasBlock& block, const char* line)
{
    std::string text = line;
    CProcessing().ApplyHistoryEntry(text, &block);
    block.InsertHistoryEntry(-1, text);
}

}  // namespace

TEST(VamasBlockReplay, SavedHistoryReopensToTheSameProcessedData)
{
    CQuorXPSApp app;
    CScratchDir dir;
    CVamasFile file;
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(2);
    CVamasBlock& first = *file.GetBlock(0);
    CVamasBlock& second = *file.GetBlock(1);
    VamasBlockReplayMakeBlock(first, 1191.0);
    VamasBlockReplayMakeBlock(second, 1193.0);
    const std::vector<double> raw = Current(first);
    const std::vector<double> raw_second = Current(second);
    for (const char* line : {"Sm SG D(2) P(7) I(2)", "Calib M = 1191 A = 1191.8", "Sm MA P(5)", "Diff SG D(3) P(9)",
                             "Int ZA", "Normalise", "Sm GC P(7)"})
        Apply(first, line);
    // A "calc" step changes the unprocessed data and is applied once: the
    // file keeps its result in the data, not the line.
    for (const char* line : {"calc standardize 1 2", "Sm SG D(2) P(5)"})
        Apply(second, line);
    ASSERT_NE(Current(first), raw);
    const std::vector<double> processed_first = Current(first);
    const std::vector<double> processed_second = Current(second);
    const double shift = first.GetCalibrationShift();
    ASSERT_NEAR(shift, 0.8, 1e-12);

    ASSERT_EQ(file.Write(dir / "history.vms"), 1) << app.m_last_error_text;
    CVamasFile back;
    ASSERT_EQ(back.Read(dir / "history.vms", 0), 1) << app.m_last_error_text;
    ASSERT_EQ(back.GetNumberOfBlocks(), 2);
    const CVamasBlock& first_back = *back.GetBlock(0);
    const CVamasBlock& second_back = *back.GetBlock(1);

    // The file holds the unprocessed values and the history.
    const double* original = nullptr;
    int count = 0;
    ASSERT_TRUE(first_back.GetOriginalOrdinateArray(0, count, original));
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(std::vector<double>(original, original + count), raw);
    EXPECT_EQ(first_back.GetNumberOfHistoryEntries(), 7);
    EXPECT_EQ(second_back.GetNumberOfHistoryEntries(), 1);
    EXPECT_FALSE(second_back.HasHistoryEntry("calc"));
    ASSERT_TRUE(second_back.GetOriginalOrdinateArray(0, count, original));
    EXPECT_DOUBLE_EQ(original[5], 2.0 * raw_second[5]);

    auto expect_same = [](const std::vector<double>& got, const std::vector<double>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9 * (1.0 + std::fabs(want[i]))) << what << " [" << i << "]";
    };
    expect_same(Current(first_back), processed_first, "first block");
    expect_same(Current(second_back), processed_second, "second block");
    EXPECT_DOUBLE_EQ(first_back.GetCalibrationShift(), shift);
    EXPECT_FALSE(first_back.IsModified());
}

TEST(VamasBlockReplay, ReopenedComponentsHaveTheirConcentrations)
{
    CQuorXPSApp app;
    CScratchDir dir;
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    CVamasBlock& block = *file.GetBlock(0);
    VamasBlockReplayMakeBlock(block, 1191.0);
    block.SetNumberOfComponents(2);
    const double areas[2] = {300.0, 100.0};
    for (int i = 0; i < 2; ++i) {
        CComponent& c = *block.GetComponent(i);
        c.SetParameter(3, areas[i], 0.0);
        c.SetParameter(1, 1.0, 0.0);
        c.SetParameter(5, 1.0, 0.0);
        c.SetParameter(7, 1191.0, 0.0);
    }
    ASSERT_EQ(file.Write(dir / "components.vms"), 1) << app.m_last_error_text;
    CVamasFile back;
    ASSERT_EQ(back.Read(dir / "components.vms", 0), 1) << app.m_last_error_text;
    const CVamasBlock& reopened = *back.GetBlock(0);
    ASSERT_EQ(reopened.GetNumberOfComponents(), 2);
    EXPECT_DOUBLE_EQ(reopened.GetComponent(0)->GetPercentConc(), 75.0);
    EXPECT_DOUBLE_EQ(reopened.GetComponent(1)->GetPercentConc(), 25.0);
}
