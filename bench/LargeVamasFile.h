// The large VAMAS file of the read and write benchmarks: 2,000 blocks of
// 4,000 counts with one decimal (about 72 MB of text), the same bytes on
// every run.
#pragma once

#include "vamas/VamasFile.h"
#include "vamas/VamasVocabulary.h"

#include <cmath>
#include <string>

namespace bench {

constexpr int kLargeFileBlocks = 2000;
constexpr int kLargeFilePoints = 4000;

// Fills `file` with the blocks of the large file.
inline void FillLargeVamasFile(CVamasFile& file, int blocks = kLargeFileBlocks)
{
    file.GetExperiment().SetExperimentMode(kModeNORM);
    file.GetExperiment().AddExperimentalVariable("Etch Time", kUnitsSecond);
    file.SetNumberOfBlocks(blocks);
    for (int b = 0; b < blocks; ++b) {
        CVamasBlock& block = *file.GetBlock(b);
        block.SetBlockIdentifier("Block " + std::to_string(b));
        block.SetSpeciesLabel("C");
        block.SetTransitionLabel("1s");
        block.SetAbscissaLabel("Kinetic Energy");
        block.SetAbscissaUnits(kUnitsEV);
        block.SetAbscissaStart(1000.0);
        block.SetAbscissaIncrement(0.05);
        block.SetSourceEnergy(1486.6);
        block.SetSignalCollectionTime(0.1);
        block.SetExperimentalVariableValue(b * 10.0);
        block.SetNumberOfCorrespondingVariables(1);
        block.InitialiseOrdinates(kLargeFilePoints);
        int count = 0;
        double* values = nullptr;
        block.GetOrdinateArray(0, count, values);
        for (int i = 0; i < kLargeFilePoints; ++i) {
            const double u = (i - 2000.0) / 300.0;
            // Counts with one decimal, written exactly ("12345.6"): about 9 bytes a value.
            values[i] =
                std::round(10.0 * (10000.0 + 80000.0 * std::exp(-u * u)) + 37.0 * ((i * 7919 + b * 104729) % 997)) / 10.0;
        }
    }
}

// Writes the file at `path` (of `blocks` blocks, about 36 KB each); false
// when it could not be written.
inline bool WriteLargeVamasFile(const std::string& path, int blocks = kLargeFileBlocks)
{
    CVamasFile file;
    FillLargeVamasFile(file, blocks);
    return file.Write(path).Ok();
}

}  // namespace bench
