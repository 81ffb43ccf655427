// A small region analysis of five mixtures for the PCA results tables'
// layout: the source the tables read, over one file kept for the run.
#pragma once

#include "factor/FactorAnalysis.h"
#include "factor/FactorReports.h"
#include "platform/RecordingReporter.h"
#include "quant/QuantRegion.h"
#include "quant/blocks/BlockBackgrounds.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasFile.h"

#include <cmath>
#include <string>
#include <vector>

namespace test {

inline CVamasFile& PCAResultsFile()
{
    static CVamasFile file;
    if (file.GetNumberOfBlocks() > 0)
        return file;
    const int spectra = 5;
    file.SetNumberOfBlocks(spectra);
    std::vector<int> blocks;
    for (int j = 0; j < spectra; ++j) {
        CVamasBlock& block = *file.GetBlock(j);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(60);
        block.SetAbscissaStart(280.0);
        block.SetAbscissaIncrement(0.25);
        int n = 0;
        double* y = nullptr;
        block.GetOrdinateArray(0, n, y);
        for (int i = 0; i < n; ++i)
            y[i] = 20.0 + 100.0 * std::exp(-0.5 * std::pow((i - 20.0) / 3.0, 2.0)) / (1.0 + j) +
                   60.0 * j * std::exp(-0.5 * std::pow((i - 35.0) / 4.0, 2.0)) + 0.4 * std::sin(1.3 * i + j * j);
        block.SetBlockIdentifier("C 1s depth " + std::to_string(j + 1));
        CQuantRegion region;
        region.SetParameter(CQuantRegion::PARAM_START, 281.0);
        region.SetParameter(CQuantRegion::PARAM_END, 294.0);
        block.AddRegion(region);
        CalculateBackground(block, 0);
        blocks.push_back(j);
    }
    file.BuildSpectralRegionList();
    qx::CRecordingReporter reporter;
    CFactorAnalysis(reporter).PCAFromRegions(file, blocks, 2, 0, 0);
    return file;
}

inline auto PCAResultsSource()
{
    return [](CVamasFile*& file, const CVamasBlock*& block) {
        file = &PCAResultsFile();
        block = file->GetBlock(0);
        return block != nullptr;
    };
}

// The targets of the reports: the analysis's blocks 1 .. 4 against the
// factors shown in a tile of blocks 0 and 1.
inline auto FactorReportSource()
{
    return [] {
        CFactorReportSource source;
        source.file = &PCAResultsFile();
        source.active = source.file->GetBlock(0);
        source.targets = std::vector<int>{1, 2, 3, 4};
        source.tile = std::vector<int>{0, 1};
        return source;
    };
}

}  // namespace test
