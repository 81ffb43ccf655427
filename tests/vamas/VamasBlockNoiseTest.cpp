// Peak and noise statistics of a block, its histogram and the regions table.
#include "vamas/VamasBlock.h"
#include "annotations/Annotate.h"
#include "platform/LogFont.h"
#include "processing/BlockNoise.h"
#include "vamas/VamasTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace {

using vamas_test::FillBlock;

// Returns a copy of the active variable, so values taken before a processing step stay valid for
// comparison after the block's data are replaced.
std::vector<double> VamasBlockNoiseValues(const CVamasBlock& block)
{
    const double* y = nullptr;
    int n = 0;
    block.GetOrdinateArray(block.GetActiveVariableIndex(), n, y);
    return std::vector<double>(y, y + n);
}

TEST(VamasBlockNoise, FindPeaksKeepsTheLastSearch)
{
    std::vector<double> data(200);
    for (int i = 0; i < 200; ++i)
        data[static_cast<std::size_t>(i)] = 20.0 + 2000.0 * std::exp(-((i - 60) / 3.0) * ((i - 60) / 3.0)) +
                                            1000.0 * std::exp(-((i - 140) / 3.0) * ((i - 140) / 3.0));
    CVamasBlock block;
    FillBlock(block, data);
    // The indices are zero-based channels, equal to the i of the two Gaussian centres, with no
    // abscissa start or step applied.
    ASSERT_EQ(FindPeaks(block, 0), 1);
    ASSERT_EQ(block.GetPeakCount(), 2);
    EXPECT_EQ(block.GetPeakIndex(0), 60);
    EXPECT_EQ(block.GetPeakIndex(1), 140);
    // One value: no search, the lists stay.
    CVamasBlock single;
    FillBlock(single, {5.0});
    // Index 3 can't come from a block of one value, so finding it afterwards shows the seeded list
    // was kept. After a 0 result the peak count may therefore describe an earlier search.
    single.m_peak_indices = {3};
    single.m_peak_companions = {1};
    EXPECT_EQ(FindPeaks(single, 0), 0);
    EXPECT_EQ(single.GetPeakCount(), 1);
}

TEST(VamasBlockNoise, SignalToNoiseOfCountingData)
{
    // A fixed seed keeps the counts the same from run to run with a given library. At a mean of
    // 10000 one standard deviation is 100 counts, so a noise figure near 1 is in units of that
    // deviation, not in counts.
    std::mt19937 random(7);
    std::poisson_distribution<int> counts(10000.0);
    std::vector<double> data(400);
    for (double& v : data)
        v = counts(random);
    CVamasBlock block;
    FillBlock(block, data);
    double noise = 0.0;
    ASSERT_EQ(CalculateSignalToNoise(block, noise, 0), 1);
    // Residuals of Poisson data about a smooth curve are about one deviation.
    EXPECT_GT(noise, 0.6);
    EXPECT_LT(noise, 1.4);
    EXPECT_EQ(VamasBlockNoiseValues(block), data);
    // With a last argument of 0 the data stayed as they were; with 1 the block's values are
    // replaced by the residuals, which should average close to zero.
    ASSERT_EQ(CalculateSignalToNoise(block, noise, 1), 1);
    const std::vector<double> residuals = VamasBlockNoiseValues(block);
    const double mean = std::accumulate(residuals.begin(), residuals.end(), 0.0) / 400.0;
    EXPECT_LT(std::fabs(mean), 0.3);
    CVamasBlock one;
    FillBlock(one, {1.0});
    EXPECT_EQ(CalculateSignalToNoise(one, noise, 1), 0);
}

TEST(VamasBlockNoise, HistogramOfIntensities)
{
    // Multiplying by 17 modulo n visits each residue once because 17 shares no factor with 29, 30,
    // 31 or 40. An n that is a multiple of 17 would repeat values.
    auto ramp = [](int n) {
        std::vector<double> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = (i * 17) % n + 1;  // 1..n shuffled
        return v;
    };
    {
        CVamasBlock block;
        FillBlock(block, ramp(29));
        // With 29 values, one short of the 30 used below, the block receives its sorted data
        // instead of a histogram, and no boxplot comment. The deviation divides by n: (29² - 1) /
        // 12 = 70, whose root is 8.3666.
        EXPECT_EQ(ConvertToHistogram(block, 0), 1);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        ASSERT_EQ(comments.size(), 1u);
        EXPECT_EQ(comments[0], "StDev: Mean Average = 15, StDev = 8.3666");
        const std::vector<double> sorted = VamasBlockNoiseValues(block);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    }
    {
        CVamasBlock block;
        FillBlock(block, ramp(30));
        // Label and binding energy display are set beforehand so that the conversion has something
        // to replace.
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetBindingEnergyDisplay(1);
        EXPECT_EQ(ConvertToHistogram(block, 0), 1);
        std::vector<std::string> comments;
        block.GetCommentLines(comments);
        ASSERT_EQ(comments.size(), 2u);
        // Each median is the average of two neighbours in the sorted values: 8 and 9, 15 and 16,
        // 23 and 24.
        EXPECT_EQ(comments[0],
                  "Boxplot: min = 1, max = 30, lowermedian = 8.5, median = 15.5, uppermedian = 23.5");
        EXPECT_EQ(comments[1], "StDev: Mean Average = 15.5, StDev = 8.65544");
        // Ten bins over 1..30, bin trunc((y - 1) / 29 x 9), each count written
        // three times.
        const std::vector<double> bins = {4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4,
                                          3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1};
        // Bin 0 takes y = 1 to 4, since 4 x 9 / 29 is the first product to pass 1, and the last
        // bin is reached by y = 30 alone. Ten bins written three times fill the 30 channels
        // exactly.
        EXPECT_EQ(VamasBlockNoiseValues(block), bins);
        EXPECT_DOUBLE_EQ(block.GetAbscissaStart(), 1.0);
        EXPECT_DOUBLE_EQ(block.GetAbscissaIncrement(), 1.0);
        EXPECT_EQ(block.GetAbscissaLabel(), "Intensity");
        EXPECT_EQ(block.IsBindingEnergyAbscissa(), 0) << "an intensity axis is never shown as binding energy";
        std::string label;
        e_units units = kUnitsEV;
        block.GetCorrespondingVariable(0, label, units);
        EXPECT_EQ(label, "Frequency");
    }
    {
        CVamasBlock block;
        FillBlock(block, ramp(31));
        EXPECT_EQ(ConvertToHistogram(block, 0), 1);
        // 31 channels still give three per bin, which covers 30, and the one left over is set to
        // 0.
        EXPECT_EQ(VamasBlockNoiseValues(block).back(), 0.0);
    }
    CVamasBlock constant;
    FillBlock(constant, std::vector<double>(40, 2.0));
    // Equal values have no range to divide into bins, so the conversion is refused.
    EXPECT_EQ(ConvertToHistogram(constant, 0), 0);
    CVamasBlock with_nan;
    std::vector<double> odd = ramp(40);
    // A NaN compares false with every number and has no bin of its own. The result is left
    // unchecked on purpose: the call just has to return.
    odd[5] = std::nan("");
    FillBlock(with_nan, odd);
    ConvertToHistogram(with_nan, 0);  // must not fault
}

TEST(VamasBlockNoise, RegionsTableAnnotationOnce)
{
    qx::LogFont font;
    font.height = -12;
    font.weight = 400;
    font.face = "Arial";
    CVamasBlock block;
    // An annotation of another kind comes first, to show that it isn't mistaken for an existing
    // regions table.
    block.InsertAnnotation(-1, "annot ratio Display 0.1 0.1", "");
    AddRegionsTableAnnotation(block, qx::RGB(1, 2, 3), font, 1);
    ASSERT_EQ(block.GetNumberOfAnnotations(), 2);
    const std::string command = block.GetAnnotation(1)->GetCommand();
    // Searching backwards from position 0 can match at the start only, so a result of 0 means the
    // command begins with this text. The font description after it is not compared.
    EXPECT_EQ(command.rfind("annot regions v2315 ExArea ExPosition ExFWHM Display 0.05 0.05 RGB(1,2,3) Font(", 0),
              0u)
        << command;
    // The last argument differs from the first call, yet the table already present still prevents
    // a second one.
    AddRegionsTableAnnotation(block, qx::RGB(1, 2, 3), font, 0);
    EXPECT_EQ(block.GetNumberOfAnnotations(), 2);
}

}  // namespace
