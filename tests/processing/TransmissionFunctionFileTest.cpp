// Transmission functions fitted to selected spectra: the result file's fit
// and data blocks, its coefficient tables and parameter line, loading a
// table back into a block of the same pass energy, and the skipped blocks
// and failures.
#include "processing/TransmissionFunctionFile.h"

#include "../tiles/TileTestSupport.h"
#include "processing/TransmissionFit.h"
#include "quant/blocks/BlockTransmission.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Spectra of 41 channels from kinetic energy 100 by 10, a smooth
// transmission-like intensity, at the given pass energies, 2 scans of 0.5 s.
std::unique_ptr<CVamasFile> TransmissionFunctionFileMakeSource(std::initializer_list<double> passes)
{
    auto file = std::make_unique<CVamasFile>();
    int b = 0;
    for (double pe : passes) {
        std::vector<double> counts;
        for (int i = 0; i < 41; ++i) {
            const double e = 100.0 + 10.0 * i;
            counts.push_back(pe * pe * 50.0 * std::pow(e / pe, -0.7) * (1.0 + 0.02 * std::sin(0.3 * i)));
        }
        tile_test::AddXpsBlock(*file, counts, 100.0, 10.0, "Block " + std::to_string(b++), 1486.6, 2);
        file->m_blocks.back().SetSignalCollectionTime(0.5);
        file->m_blocks.back().SetAnalyserPassEnergy(pe);
    }
    file->GetExperiment().AddCommentLine("Source comment");
    return file;
}

std::vector<double> TransmissionFunctionFileValues(const CVamasBlock& block)
{
    int count = 0;
    const double* values = nullptr;
    block.GetOrdinateArray(block.GetActiveVariableIndex(), count, values);
    return std::vector<double>(values, values + count);
}

std::vector<std::string> Comments(const CVamasFile& file)
{
    std::vector<std::string> lines;
    file.GetExperiment().GetCommentLines(lines);
    return lines;
}

TEST(TransmissionFunctionFile, FitAndDataBlocksPerPassEnergy)
{
    const auto source = TransmissionFunctionFileMakeSource({20.0, 40.0, 80.0});
    // A curve the source holds already: loading the result must not take it
    // before the new tables, so it is not copied.
    for (const char* line : {"TC Coefficients (Retardation Ratio Reference = 5)", "3", "2", "1.0e+00", "-5.0e-01",
                             "End of TC Coefficients", "Transmission Curve Mean Relative Error = 1 %"})
        source->GetExperiment().AddCommentLine(line);
    CTransmissionFunctionFile::Result result;
    ASSERT_TRUE(CTransmissionFunctionFile::Create(*source, {0, 1, 2}, 3, result)) << result.failure;
    const CVamasFile& file = *result.file;
    ASSERT_EQ(file.GetNumberOfBlocks(), 6);
    std::string transition;
    file.GetBlock(3)->GetTransitionLabel(transition);
    EXPECT_EQ(transition, "TF Data");
    EXPECT_EQ(file.GetBlock(0)->GetSampleIdentifier().rfind("Sample TF Coefficients: ", 0), 0u);

    // The data block: counts per eV of pass energy per second.
    const std::vector<double> raw = TransmissionFunctionFileValues(*source->GetBlock(0)), data = TransmissionFunctionFileValues(*file.GetBlock(3));
    ASSERT_EQ(data.size(), raw.size());
    EXPECT_DOUBLE_EQ(data[5], raw[5] / (20.0 * 1.0));

    const std::vector<std::string> lines = Comments(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Source comment");
    EXPECT_EQ(lines[1], "TF Coefficients for Pass Energy 20");
    EXPECT_EQ(lines[2], "4");
    EXPECT_EQ(lines[2 + 1].rfind("4 ", 0), 0u);
    EXPECT_EQ(lines[8], "End of TF Parameters for Pass Energy 20");
    EXPECT_EQ(lines.back().rfind("TFCParameters: 1 , 1001 , PE 20 , 4 , 4 ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(" , PE 40 , 4 , 4 "), std::string::npos);

    // The fit block follows the data block within the fit's scatter.
    const std::vector<double> fitted = TransmissionFunctionFileValues(*file.GetBlock(0));
    for (std::size_t j = 0; j < fitted.size(); ++j)
        EXPECT_NEAR(fitted[j], data[j], 0.1 * data[j]) << j;

    // Loading the tables into a block of pass energy 40 uses the 40 table:
    // the transmission is the pass energy times the fitted function.
    CVamasBlock target;
    target.CopyFrom(*source->GetBlock(1), source->GetExperiment(), 0, 0, 0, 1);
    ASSERT_EQ(ApplyTransmissionTables(target, lines), 1);
    int count = 0;
    const double* transmission = nullptr;
    ASSERT_TRUE(target.GetOrdinateArray(1, count, transmission));
    const std::vector<double> fitted40 = TransmissionFunctionFileValues(*file.GetBlock(1));
    for (int j = 0; j < count; j += 10)
        EXPECT_NEAR(transmission[j], 40.0 * fitted40[static_cast<std::size_t>(j)], 1e-9 * transmission[j]) << j;
}

TEST(TransmissionFunctionFile, SkippedBlocksDegreesAndFailures)
{
    // A degree outside 3..14 is 4: five coefficients.
    auto source = TransmissionFunctionFileMakeSource({20.0, 40.0});
    source->GetBlock(1)->SetSignalCollectionTime(0.0);
    CTransmissionFunctionFile::Result result;
    ASSERT_TRUE(CTransmissionFunctionFile::Create(*source, {0, 1}, 20, result));
    std::vector<std::string> lines = Comments(*result.file);
    EXPECT_EQ(lines[3].rfind("5 ", 0), 0u) << lines[3];
    // The block without dwell time leaves its two places empty and no table.
    EXPECT_EQ(result.file->GetBlock(1)->GetNumberOfOrdinateValues(), 0);
    EXPECT_EQ(result.file->GetBlock(3)->GetNumberOfOrdinateValues(), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("TF Coefficients for", 0) == 0; }),
              1);

    // Four points, degree 4: five coefficients need five points.
    auto small = std::make_unique<CVamasFile>();
    tile_test::AddXpsBlock(*small, {1.0, 2.0, 3.0, 4.0}, 100.0, 1.0, "Small");
    small->m_blocks.back().SetAnalyserPassEnergy(20.0);
    EXPECT_FALSE(CTransmissionFunctionFile::Create(*small, {0}, 4, result));
    EXPECT_FALSE(result.file);
    EXPECT_FALSE(CTransmissionFunctionFile::Create(*small, {}, 4, result));
}

TEST(TransmissionFunctionFile, FitCurvesAsTheyStand)
{
    const auto source = TransmissionFunctionFileMakeSource({20.0});
    CTransmissionFunctionFile::Result result;
    ASSERT_TRUE(CTransmissionFunctionFile::FitCurves(*source, {0}, 3, result));
    const std::vector<std::string> lines = Comments(*result.file);
    EXPECT_EQ(lines[1], "TF Coefficients for Region Block 0");
    EXPECT_EQ(lines[8], "End of TF Coefficients for Region Block 0");
    EXPECT_EQ(lines.back(), "End of TF Coefficients for Region Block 0") << "no parameter line";
    EXPECT_EQ(TransmissionFunctionFileValues(*result.file->GetBlock(1)), TransmissionFunctionFileValues(*source->GetBlock(0)));
}

}  // namespace
