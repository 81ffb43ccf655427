// A file saved with a processing history holds the unprocessed data and the
// history; reading it back replays the history to the same processed data.
#include "fit/Component.h"
#include "processing/Processing.h"
#include "processing/ReadVamasFile.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "quant/blocks/BlockConcentrations.h"
#include "quant/blocks/BlockQuantification.h"
#include "settings/Settings.h"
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
    CScopedSettings settings;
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

    ASSERT_TRUE(file.Write(dir / "history.vms").Ok()) << file.GetLastError();
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "history.vms"), 1) << back.GetLastError();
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
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    file.SetNumberOfBlocks(1);
    CVamasBlock& block = *file.GetBlock(0);
    VamasBlockReplayMakeBlock(block, 1191.0);
    block.SetNumberOfComponents(2);
    const double areas[2] = {300.0, 100.0};
    for (int i = 0; i < 2; ++i) {
        CComponent& c = *block.GetComponent(i);
        c.SetParameter(CComponent::PARAM_AREA, areas[i], 0.0);
        c.SetParameter(CComponent::PARAM_RSF, 1.0, 0.0);
        c.SetParameter(CComponent::PARAM_FWHM, 1.0, 0.0);
        c.SetParameter(CComponent::PARAM_POSITION, 1191.0, 0.0);
    }
    ASSERT_TRUE(file.Write(dir / "components.vms").Ok()) << file.GetLastError();
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "components.vms"), 1) << back.GetLastError();
    const CVamasBlock& reopened = *back.GetBlock(0);
    ASSERT_EQ(reopened.GetNumberOfComponents(), 2);
    EXPECT_DOUBLE_EQ(reopened.GetComponent(0)->GetPercentConc(), 75.0);
    EXPECT_DOUBLE_EQ(reopened.GetComponent(1)->GetPercentConc(), 25.0);
}

namespace {

bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// What the reports print of a block's analysis.
std::vector<double> AnalysisValues(const CVamasBlock& block)
{
    std::vector<double> values{block.GetCalibrationShift()};
    for (int i = 0; i < block.GetNumberOfRegions(); ++i) {
        const CQuantRegion& r = *block.GetRegion(i);
        values.insert(values.end(), {r.GetStart(), r.GetEnd(), r.GetArea(), r.GetRawArea(), r.GetConcentration(),
                                     r.GetPosition(), r.GetFwhm(), r.GetBackgroundArea(), r.GetPercentAreaStdDev()});
    }
    for (int i = 0; i < block.GetNumberOfComponents(); ++i) {
        const CComponent& c = *block.GetComponent(i);
        values.insert(values.end(), {c.GetPosition(), c.GetArea(), c.GetFwhm(), c.GetPercentConc()});
    }
    return values;
}

std::vector<std::string> History(const CVamasBlock& block)
{
    std::vector<std::string> lines(static_cast<std::size_t>(block.GetNumberOfHistoryEntries()));
    for (int i = 0; i < block.GetNumberOfHistoryEntries(); ++i)
        block.GetHistoryEntry(i, lines[static_cast<std::size_t>(i)]);
    return lines;
}

}  // namespace

// Two overlapping regions, the first of each background type and the second
// a Tougaard, under two components, calibrated twice with the regions and
// components moving along: a save and a reopen give back every value, and
// the history reads as before with its marks at the line ends. Region limits on data channels, moved by a
// calibration, lie a rounding error off the channel; saved to 8 digits they
// were put on it, and the reopened file counted one channel more. Component
// lines keep eight significant digits.
TEST(VamasBlockReplay, CalibratedOverlappingRegionsOfEveryBackgroundReopenAsSaved)
{
    CScopedSettings settings;
    CScratchDir dir;
    constexpr int kTypes = 85;
    CVamasFile file;
    file.SetNumberOfBlocks(kTypes);
    for (int type = 0; type < kTypes; ++type) {
        CVamasBlock& block = *file.GetBlock(type);
        VamasBlockReplayMakeBlock(block, 1191.0);
        block.AddRegion(FitRegion(type, 1187.2, 1195.0));
        block.AddRegion(FitRegion(CQuantRegion::BG_TOUGAARD, 1188.0, 1194.3));
        block.m_components.push_back(FitPeak(2500.0, 1190.9, 1.1, 1.0));
        block.m_components.push_back(FitPeak(600.0, 1191.7, 1.2, 1.0));
        CalculateBackground(block, 0);
        CalculateRegionAreas(block);
        CalculateComponentConcentrations(block);
        // As the calibration page applies them.
        Apply(block, "Calib M = 295.6 A = 296 Regions Comps BE ADD");
        Apply(block, "Calib M = 1190.6 A = 1190.93 Regions Comps ADD");
        CalculateBackground(block, 0);
        CalculateRegionAreas(block);
    }
    std::vector<std::vector<double>> saved;
    std::vector<std::vector<std::string>> history;
    for (int type = 0; type < kTypes; ++type) {
        saved.push_back(AnalysisValues(*file.GetBlock(type)));
        history.push_back(History(*file.GetBlock(type)));
    }
    ASSERT_EQ(history[0], (std::vector<std::string>{"Calib M = 295.6 A = 296 Regions Comps BE ADD",
                                                    "Calib M = 1190.6 A = 1190.93 Regions Comps ADD"}));

    ASSERT_TRUE(file.Write(dir / "regions.vms").Ok()) << file.GetLastError();
    CVamasFile back;
    ASSERT_EQ(ReadVamasFile(back, dir / "regions.vms"), 1) << back.GetLastError();
    for (int type = 0; type < kTypes; ++type) {
        SCOPED_TRACE("background type " + std::to_string(type));
        const CVamasBlock& saved_block = *file.GetBlock(type);
        const CVamasBlock& reopened = *back.GetBlock(type);
        EXPECT_EQ(History(saved_block), history[type]) << "saving leaves the block as it was";
        // The marks come back at the end of the lines.
        EXPECT_EQ(History(reopened), (std::vector<std::string>{"Calib M = 295.6 A = 296 BE ADD Regions Comps",
                                                               "Calib M = 1190.6 A = 1190.93 ADD Regions Comps"}));
        const std::vector<double> values = AnalysisValues(reopened);
        ASSERT_EQ(values.size(), saved[type].size());
        const std::size_t first_component = 1 + 9 * static_cast<std::size_t>(reopened.GetNumberOfRegions());
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (k < first_component)
                EXPECT_TRUE(SameValue(values[k], saved[type][k]))
                    << "value " << k << ": " << saved[type][k] << " -> " << values[k];
            else
                EXPECT_NEAR(values[k], saved[type][k], 5e-8 * std::fabs(saved[type][k])) << "value " << k;
        }
    }

    // Undone after the save or after the reopen, the calibration takes the
    // regions and components back to where they were placed.
    for (CVamasBlock* block : {file.GetBlock(2), back.GetBlock(2)}) {
        block->SetCalibrationShift(0.0, 1, 1, 0);
        EXPECT_NEAR(block->GetRegion(0)->GetStart(), 1187.2, 1e-9);
        EXPECT_NEAR(block->GetRegion(1)->GetEnd(), 1194.3, 1e-9);
        EXPECT_NEAR(block->GetComponent(0)->GetPosition(), 1190.9, 1e-9);
    }
}
