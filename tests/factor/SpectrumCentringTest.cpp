// Centring and scaling of block lists before a factor analysis.
#include "factor/SpectrumCentring.h"

#include "platform/RecordingReporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vec = std::vector<double>;

// Makes one block per vector, with abscissae from 100 in steps of 1. The vectors may differ in
// length, which the refusal test relies on.
std::unique_ptr<CVamasFile> SpectrumCentringMakeFile(const std::vector<Vec>& spectra)
{
    auto file = std::make_unique<CVamasFile>();
    file->SetNumberOfBlocks(static_cast<int>(spectra.size()));
    for (std::size_t i = 0; i < spectra.size(); ++i)
        vamas_test::FillCounts(*file->GetBlock(static_cast<int>(i)), 100.0, 1.0, spectra[i]);
    return file;
}

// Returns a copy, so later changes to the block do not reach it. A failed access gives an empty
// vector, which then shows up as a size mismatch in ExpectNear.
Vec SpectrumCentringValues(CVamasFile& file, int block)
{
    int n = 0;
    double* y = nullptr;
    if (!file.GetBlockActiveOrdinate(block, n, y) || y == nullptr)
        return {};
    return Vec(y, y + n);
}

// The ASSERT on the sizes leaves this helper alone and keeps the loop from reading past the
// shorter vector. The calling test goes on.
void ExpectNear(const Vec& actual, const Vec& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "at " << i;
}

// One command with its spectra before and after; expected[i] belongs to block i.
struct CommandCase {
    const char* command;
    std::vector<Vec> input;
    std::vector<Vec> expected;
};

TEST(CSpectrumCentring, CommandsCentreAndScale)
{
    const double r2 = 1.0 / std::sqrt(2.0);
    const double r3 = 1.0 / std::sqrt(3.0);
    // "Mean Centre" works along one spectrum: 1, 2, 6 has mean 3 and becomes -2, -1, 3. "Centre
    // Data" works across the spectra at one channel: 1 and 3 have mean 2 and become -1 and 1.
    // Normalising then divides a spectrum by its own length, sqrt(2) for -1, 0, 1 and sqrt(3) for
    // -1, -1, -1.
    const CommandCase cases[] = {
        {"Mean Centre", {{1, 2, 6}, {5, 5, 5}}, {{-2, -1, 3}, {0, 0, 0}}},
        // A constant spectrum has no scale and is left as it was.
        {"Mean Centre and Normalise", {{1, 2, 3}, {5, 5, 5}}, {{-r2, 0, r2}, {5, 5, 5}}},
        // Mid-range centre (1 + 6) / 2, unit length about it.
        {"Mean Centre and Normalise by Range",
         {{1, 2, 6}},
         {{-2.5 / std::sqrt(14.75), -1.5 / std::sqrt(14.75), 2.5 / std::sqrt(14.75)}}},
        {"Centre Data", {{1, 2, 3}, {3, 4, 5}}, {{-1, -1, -1}, {1, 1, 1}}},
        {"Centre Data and Normalise", {{1, 2, 3}, {3, 4, 5}}, {{-r3, -r3, -r3}, {r3, r3, r3}}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        qx::CRecordingReporter reporter;
        auto file = SpectrumCentringMakeFile(c.input);
        std::vector<int> blocks;
        for (int i = 0; i < static_cast<int>(c.input.size()); ++i)
            blocks.push_back(i);
        ASSERT_TRUE(CSpectrumCentring(reporter).RunCommand(*file, blocks, c.command));
        for (int i = 0; i < static_cast<int>(c.expected.size()); ++i)
            ExpectNear(SpectrumCentringValues(*file, i), c.expected[i]);
        EXPECT_TRUE(reporter.Texts().empty());
        // The data were saved first, so the caller can restore them.
        file->GetBlock(0)->RestoreOriginalData();
        ExpectNear(SpectrumCentringValues(*file, 0), c.input[0]);
    }
}

// One mean is taken over the channels of both spectra, (1 + 3 + 5 + 7) / 4 = 4, so the difference
// in level between the spectra survives.
TEST(CSpectrumCentring, GrandMean)
{
    qx::CRecordingReporter reporter;
    auto file = SpectrumCentringMakeFile({{1, 3}, {5, 7}});
    ASSERT_TRUE(CSpectrumCentring(reporter).SubtractGrandMean(*file, {0, 1}));
    ExpectNear(SpectrumCentringValues(*file, 0), {-3, -1});
    ExpectNear(SpectrumCentringValues(*file, 1), {1, 3});
}

TEST(CSpectrumCentring, DivideBySquareRootUsesTheSavedCopy)
{
    qx::CRecordingReporter reporter;
    auto file = SpectrumCentringMakeFile({{10, 10, 9}});
    // Never saved: nothing changes.
    ASSERT_TRUE(CSpectrumCentring(reporter).RunCommand(*file, {0}, "divsqrt"));
    // The command still returns true here, so success does not tell a caller that the data were
    // changed.
    ExpectNear(SpectrumCentringValues(*file, 0), {10, 10, 9});

    file->GetBlock(0)->SaveOriginalData();
    int n = 0;
    double* y = nullptr;
    ASSERT_TRUE(file->GetBlockActiveOrdinate(0, n, y));
    // y points into the block's own data, so these writes change the active ordinate and leave the
    // saved 10, 10, 9 alone.
    y[0] = 4.0;
    y[1] = 0.5;
    y[2] = 1.0;
    ASSERT_TRUE(CSpectrumCentring::DivideBySquareRoot(*file, {0}));
    // The saved value is divided by the root of the current one: 10 / sqrt(4) = 5 and 9 / sqrt(1)
    // = 9. A current 0.5 gives 0 instead of a quotient.
    ExpectNear(SpectrumCentringValues(*file, 0), {5, 0, 9});
}

TEST(CSpectrumCentring, BadInputIsRefused)
{
    qx::CRecordingReporter reporter;
    CSpectrumCentring centring(reporter);
    auto file = SpectrumCentringMakeFile({{1, 2, 3}, {1, 2}});
    // An empty block list and an unknown command are refused without a message; the messages below
    // come from the data checks.
    EXPECT_FALSE(centring.RunCommand(*file, {}, "Mean Centre"));
    EXPECT_FALSE(centring.RunCommand(*file, {0}, "Rotate"));
    EXPECT_TRUE(reporter.Texts().empty());

    // Centring across spectra needs a partner for each channel, and these have 3 and 2. The
    // refusal comes before the first write, as the unchanged block 0 shows.
    EXPECT_FALSE(centring.CentreData(*file, {0, 1}, 0));
    EXPECT_EQ(reporter.Texts(), (std::vector<std::string>{"All data must have the same number of coordinates."}));
    ExpectNear(SpectrumCentringValues(*file, 0), {1, 2, 3});

    // Block 5 does not exist in a file of two. Reports accumulate in the reporter, hence the look
    // at the last one.
    EXPECT_FALSE(centring.MeanCentre(*file, {5}, 0, 0));
    EXPECT_EQ(reporter.Texts().back(), "Error in collecting data.");
}

}  // namespace
