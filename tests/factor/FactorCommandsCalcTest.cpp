// The calculator rows of the multi-block command language: scaling, block
// arithmetic through the data calculator and the transmission copy.
#include "factor/FactorCommands.h"

#include "platform/RecordingReporter.h"
#include "platform/headless/HeadlessDesktop.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Computed by the same expression on each call, so stored copies can be compared exactly. For j =
// 0 to 3 the values lie between 5 and 18, far from zero, which lets block 2 act as a divisor.
Vec Spectrum(int j)
{
    Vec y(40);
    for (int i = 0; i < 40; ++i)
        y[static_cast<std::size_t>(i)] = 10.0 + j + 5.0 * std::sin(0.2 * i + j);
    return y;
}

std::unique_ptr<CVamasFile> FactorCommandsCalcMakeFile(int count, double x0 = 100.0, double step = 0.5)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(count);
    for (int j = 0; j < count; ++j)
        vamas_test::FillCounts(*file->GetBlock(j), x0, step, Spectrum(j));
    return file;
}

// Returns a copy, so the numbers stay valid when the block is restored or changed later. A block
// without an active ordinate gives an empty vector, which fails the comparison instead of
// dereferencing null.
Vec FactorCommandsCalcValues(CVamasFile& file, int block)
{
    int n = 0;
    double* y = nullptr;
    if (!file.GetBlockActiveOrdinate(block, n, y) || y == nullptr)
        return {};
    return Vec(y, y + n);
}

std::vector<std::string> History(const CVamasFile& file, int block)
{
    std::vector<std::string> lines;
    const CVamasBlock& b = *file.GetBlock(block);
    for (int i = 0; i < b.GetNumberOfHistoryEntries(); ++i) {
        std::string text;
        b.GetHistoryEntry(i, text);
        lines.push_back(text);
    }
    return lines;
}

TEST(CFactorCommandsCalc, BlockArithmeticWithAnOperandBlock)
{
    qx::CRecordingReporter reporter;
    struct Case {
        const char* text;
        double (*expected)(double x, double operand);
    };
    const Case cases[] = {
        {"calc * vb 2", [](double x, double o) { return x * o; }},
        // The gain enters the expression with six significant digits.
        {"  calc - vb2 * 0.1234567 + 10", [](double x, double o) { return x - (o * 0.123457 + 10.0); }},
        {"calc / vb 2 * 2 + 1", [](double x, double o) { return x / (o * 2.0 + 1.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto file = FactorCommandsCalcMakeFile(4);
        // The dispatcher takes a string it may modify, and some commands overwrite it with a
        // report, so each row works on its own copy.
        std::string text = c.text;
        ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1, 2, 3}));
        const Vec operand = Spectrum(2);
        for (int j : {0, 1, 3}) {
            const Vec y = FactorCommandsCalcValues(*file, j), x = Spectrum(j);
            ASSERT_EQ(y.size(), x.size());
            // The tolerance is relative plus a floor of 1e-9, as the subtraction row can come
            // close to zero. It is still tight enough to see the rounded gain: 0.1234567 against
            // 0.123457 differs by 3e-7, which on an operand of 12 is 3.6e-6.
            for (std::size_t i = 0; i < x.size(); ++i)
                EXPECT_NEAR(y[i], c.expected(x[i], operand[i]), 1e-9 * std::fabs(y[i]) + 1e-9) << j << " " << i;
            // The entry is the command text verbatim; the second row keeps its two leading spaces.
            EXPECT_EQ(History(*file, j), std::vector<std::string>{c.text});
            file->GetBlock(j)->RestoreOriginalData();
            EXPECT_EQ(FactorCommandsCalcValues(*file, j), x);
        }
        // The operand itself is left alone.
        EXPECT_EQ(FactorCommandsCalcValues(*file, 2), operand);
        EXPECT_TRUE(History(*file, 2).empty());
    }
}

TEST(CFactorCommandsCalc, BadArithmeticChangesNothing)
{
    qx::CRecordingReporter reporter;
    auto file = FactorCommandsCalcMakeFile(3);
    // The texts fail for different reasons: no operator, block 7 in a file of three, and no block
    // number. One file serves all of them, since each refusal must leave data and history as they
    // were.
    for (const char* bad : {"calc vb 2", "calc * vb 7", "calc * vbx"}) {
        SCOPED_TRACE(bad);
        std::string text = bad;
        EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1, 2}));
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(FactorCommandsCalcValues(*file, j), Spectrum(j));
            EXPECT_TRUE(History(*file, j).empty());
        }
    }
}

TEST(CFactorCommandsCalc, Scaling)
{
    qx::CRecordingReporter reporter;
    auto file = FactorCommandsCalcMakeFile(2);
    // With one number and nothing after it the command returns TRUE but does nothing, so the
    // result alone does not show that a block was scaled.
    std::string text = "calc scale 2";
    EXPECT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1}));
    EXPECT_EQ(FactorCommandsCalcValues(*file, 0), Spectrum(0));
    EXPECT_TRUE(History(*file, 0).empty());
    text = "calc scale 2 3 image";
    ASSERT_TRUE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1}));
    for (int j = 0; j < 2; ++j) {
        const Vec y = FactorCommandsCalcValues(*file, j), x = Spectrum(j);
        // Gain first, then offset: channel 0 of block 0 starts at 10 and ends at 2 * 10 + 3 = 23.
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_DOUBLE_EQ(y[i], 2.0 * x[i] + 3.0);
        EXPECT_EQ(History(*file, j), std::vector<std::string>{"calc scale 2 3 image"});
    }
    // A missing block stops the scaling there; earlier blocks stay scaled.
    file = FactorCommandsCalcMakeFile(2);
    text = "calc scale 2 0 image";
    // Block 1 exists but stands after the missing 9, so the order of this list is what shows where
    // the scaling stopped.
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 9, 1}));
    EXPECT_NE(FactorCommandsCalcValues(*file, 0), Spectrum(0));
    EXPECT_EQ(FactorCommandsCalcValues(*file, 1), Spectrum(1));
}

TEST(CFactorCommandsCalc, TransmissionNeedsTheReferenceSpectrum)
{
    qx::CRecordingReporter reporter;
    // Without an application there is no reference spectrum: nothing changes.
    auto file = FactorCommandsCalcMakeFile(2);
    std::string text = "Transmission Raw Data";
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {0, 1}));
    // Still the single variable each block started with: nothing was added before the refusal.
    EXPECT_EQ(file->GetBlock(0)->GetNumberOfCorrespondingVariables(), 1);
    EXPECT_FALSE(CFactorCommands::CalculatePCA(reporter, text, file.get(), {}));
    std::tm time{};
    // std::tm counts years from 1900, and months and weekdays from 0 (Sunday), so 126, 11 and 6
    // mean 2026, December and Saturday. The minute 2 checks the zero padding to 02m.
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 12;
    time.tm_wday = 6;
    time.tm_hour = 18;
    time.tm_min = 2;
    time.tm_sec = 38;
    EXPECT_EQ(CFactorCommands::TransmissionStamp(time), "[ Saturday December 12 2026 18h02m38s ]");
}

}  // namespace
