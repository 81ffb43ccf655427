// Block operations whose arrays cannot be had: each allocation of the
// operation is refused in turn, and the operation ends with 0 and leaves the
// block as it was, instead of letting the failure out to its caller.
#include "elements/ElementLibraries.h"
#include "numerics/Interpolate.h"
#include "processing/BlockPeakRegions.h"
#include "processing/Processing.h"
#include "processing/TransmissionFit.h"
#include "settings/Settings.h"
#include "quant/QuantRegion.h"
#include "sims/BlockToFModel.h"
#include "processing/ReadVamasFile.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// The allocation to refuse, counted from 1 after arming; 0 refuses none.
std::atomic<long long> g_countdown{0};

}  // namespace

// The countdown reaches the allocation to refuse.
bool RefuseAllocation()
{
    return g_countdown.load(std::memory_order_relaxed) > 0 && g_countdown.fetch_sub(1) == 1;
}

#include "support/ReplacedNew.h"

namespace {

// Runs f with allocation k refused; false when f made fewer than k allocations.
template <typename F>
bool WithAllocationRefused(long long k, F f)
{
    g_countdown = k;
    f();
    const bool refused = g_countdown.load() == 0;
    g_countdown = 0;
    return refused;
}

std::vector<double> Peaks(int count, int n, double sigma, double height)
{
    std::vector<double> y(static_cast<std::size_t>(n), 2.0);
    for (int p = 0; p < count; ++p) {
        const double centre = 100.0 + p * (n - 200.0) / count;
        for (int i = 0; i < n; ++i)
            y[static_cast<std::size_t>(i)] += height * std::exp(-0.5 * std::pow((i - centre) / sigma, 2));
    }
    return y;
}

std::vector<double> DataOf(const CVamasBlock& block)
{
    const double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y);
    return y == nullptr ? std::vector<double>() : std::vector<double>(y, y + n);
}

TEST(BlockAllocationFailure, PeakModelWorkArraysEndTheModelWithNothingChanged)
{
    CScopedSettings settings;
    // 25 peaks: the model makes no region or component, so every allocation
    // of the call belongs to its work arrays.
    const std::vector<double> y = Peaks(25, 5000, 4.0, 3000.0);
    long long k = 1;
    int failed = 0;
    for (;; ++k) {
        CVamasBlock block;
        block.SetTechnique(kTechniqueSIMS);
        vamas_test::FillCounts(block, 0.0, 1.0, y);
        block.AddRegion(vamas_test::FitRegion(1, 10.0, 20.0));
        block.SaveOriginalData();
        std::vector<int> centres, lower, upper;
        int result = -1;
        const bool refused = WithAllocationRefused(k, [&] {
            EXPECT_NO_THROW(result = CreatePeaksFromSecondDerivative(block, 10.0, 5, 2, centres, lower, upper)) << k;
        });
        if (!refused) {
            EXPECT_EQ(result, 1);
            EXPECT_GE(centres.size(), 20u);
            break;
        }
        // A smoothing pass that cannot have its buffer is left out; the
        // work arrays themselves end the model.
        if (result == 0) {
            ++failed;
            EXPECT_TRUE(centres.empty() && lower.empty() && upper.empty()) << k;
        } else {
            EXPECT_EQ(result, 1) << k;
        }
        EXPECT_EQ(block.GetNumberOfRegions(), 1) << k;
        EXPECT_EQ(block.GetNumberOfComponents(), 0) << k;
    }
    EXPECT_GT(failed, 0);
}

TEST(BlockAllocationFailure, PeakRegionBackgroundEstimateEndsWithZero)
{
    const std::vector<double> y = Peaks(1, 500, 8.5, 20000.0);
    long long k = 1;
    for (;; ++k) {
        CVamasBlock block;
        vamas_test::FillBlock(block, y, 500.0, 0.1);
        int result = -1;
        const bool refused =
            WithAllocationRefused(k, [&] { EXPECT_NO_THROW(result = FindPeakRegions(block, CElementLibraries(), 1)) << k; });
        if (!refused) {
            EXPECT_EQ(result, 1);
            break;
        }
        EXPECT_EQ(result, 0) << k;
        EXPECT_EQ(block.GetNumberOfRegions(), 0) << k;
    }
    EXPECT_GT(k, 1);
}

// The smoothings of the processing page: each ends with false and the data as
// they were when any of its allocations is refused, the filter's padded copy
// among them (the blocks grow from attempt to attempt, so that the copy the
// thread keeps never already fits). The blocks' original data are kept
// beforehand, as after a first processing step, so that every allocation
// counted is the smoothing's own.
TEST(BlockAllocationFailure, SmoothingsEndWithFalseAndTheDataAsTheyWere)
{
    struct Case {
        const char* name;
        bool (*run)(CProcessing&, CVamasBlock*);
    } cases[] = {
        {"Savitzky-Golay", [](CProcessing& e, CVamasBlock* b) { return e.SmoothSavitzkyGolay(b, 2, 7, 1); }},
        {"Gaussian", [](CProcessing& e, CVamasBlock* b) { return e.SmoothGaussian(b, 7); }},
        {"moving average", [](CProcessing& e, CVamasBlock* b) { return e.SmoothMovingAverage(b, 5); }},
    };
    int points = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long long k = 1;
        for (;; ++k) {
            points += 64;
            CVamasBlock block;
            vamas_test::FillCounts(block, 0.0, 1.0, Peaks(3, points, 4.0, 3000.0));
            block.SaveOriginalData();
            const std::vector<double> before = DataOf(block);
            CProcessing engine;
            bool result = false;
            const bool refused =
                WithAllocationRefused(k, [&] { EXPECT_NO_THROW(result = c.run(engine, &block)) << k; });
            if (!refused) {
                EXPECT_TRUE(result);
                EXPECT_NE(DataOf(block), before);
                break;
            }
            EXPECT_FALSE(result) << k;
            EXPECT_EQ(DataOf(block), before) << k;
        }
        EXPECT_GT(k, 1);
    }
}

// Interpolation tables whose arrays cannot be had: the load ends with false and
// an empty table, which answers every query with the empty-table value.
TEST(BlockAllocationFailure, InterpolationTableLoadLeavesAnEmptyTable)
{
    std::vector<double> x(1000), y(1000);
    for (int i = 0; i < 1000; ++i) {
        x[static_cast<std::size_t>(i)] = 999.0 - i;  // descending: the load sorts
        y[static_cast<std::size_t>(i)] = 2.0 * i;
    }
    const double previous[] = {5, 15, 25};
    for (const bool irregular : {false, true}) {
        SCOPED_TRACE(irregular ? "irregular" : "regular");
        int failed = 0;
        long long k = 1;
        for (;; ++k) {
            CInterpolate table;
            ASSERT_TRUE(table.LoadRegular(0.0, 10.0, 3, previous));
            bool result = false;
            const bool refused = WithAllocationRefused(k, [&] {
                EXPECT_NO_THROW(result = irregular ? table.LoadIrregular(x.data(), 1000, y.data(), 0.0)
                                                   : table.LoadRegular(0.0, 999.0, 1000, y.data()))
                    << k;
            });
            // A refused scratch buffer of the sort only slows it down.
            if (result) {
                EXPECT_DOUBLE_EQ(table.Interpolate(998.5, 0, 0), irregular ? 1.0 : 1997.0) << k;
            } else {
                ++failed;
                EXPECT_EQ(table.GetCount(), 0) << k;
                EXPECT_EQ(table.Interpolate(2.5, 0, 0), CInterpolate::kEmpty) << k;
                EXPECT_EQ(table.InterpolateClamped(2.5), CInterpolate::kEmpty) << k;
            }
            if (!refused) {
                EXPECT_TRUE(result);
                break;
            }
        }
        EXPECT_GT(failed, 0);
    }
}

// A transmission fit whose work arrays cannot be had is a failed fit with no
// coefficients, in either basis.
TEST(BlockAllocationFailure, TransmissionFitEndsWithoutCoefficients)
{
    std::vector<double> x, y;
    for (int i = 1; i <= 50; ++i) {
        x.push_back(i);
        y.push_back(3.0 * std::pow(i, -0.6));
    }
    for (const bool log_log : {false, true}) {
        SCOPED_TRACE(log_log ? "log-log" : "normalised");
        int failed = 0;
        long long k = 1;
        for (;; ++k) {
            std::vector<double> c = {9.0};
            bool result = false;
            const bool refused = WithAllocationRefused(k, [&] {
                EXPECT_NO_THROW(result = CTransmissionFit::Fit(3, x, y, c, log_log)) << k;
            });
            if (result) {
                EXPECT_EQ(c.size(), 4u) << k;
            } else {
                ++failed;
                EXPECT_TRUE(c.empty()) << k;
            }
            if (!refused) {
                EXPECT_TRUE(result);
                break;
            }
        }
        EXPECT_GT(failed, 0);
    }
}

// The converters' whole-file writer: an allocation refused anywhere in the
// save (the temporary file, the buffer, the text) ends it with 0 and the
// earlier file whole, never with the failure let out.
TEST(BlockAllocationFailure, WholeFileWriterEndsWithZeroAndTheEarlierFile)
{
    using namespace vamas_test;
    CScopedSettings settings;
    CScratchDir dir;
    CVamasFile file;
    ASSERT_EQ(ReadVamasFile(file, Fixture("vamas/minimal.vms")), 1);
    std::vector<CVamasBlock> blocks(static_cast<std::size_t>(file.GetNumberOfBlocks()));
    CVamasExp header = file.GetExperiment();
    for (int i = 0; i < file.GetNumberOfBlocks(); ++i)
        blocks[static_cast<std::size_t>(i)].CopyFrom(*file.GetBlock(i), header, i, 0, 1, 1);
    const std::string path = dir / "out.vms";
    const std::string whole = dir / "whole.vms";
    ASSERT_EQ(CVamasExp::WriteFile(whole, header, static_cast<int>(blocks.size()), blocks, 0), 1);
    const std::string written = ReadText(whole);
    int failed = 0;
    for (long long k = 1;; ++k) {
        WriteText(path, "earlier");
        int result = -1;
        const bool refused = WithAllocationRefused(k, [&] {
            EXPECT_NO_THROW(result = CVamasExp::WriteFile(path, header, static_cast<int>(blocks.size()), blocks, 0)) << k;
        });
        if (result == 0) {
            ++failed;
            EXPECT_EQ(ReadText(path), "earlier") << k;
        } else {
            EXPECT_EQ(result, 1) << k;
            EXPECT_EQ(ReadText(path), written) << k;
        }
        if (!refused)
            break;
    }
    EXPECT_GT(failed, 0);
}

}  // namespace
